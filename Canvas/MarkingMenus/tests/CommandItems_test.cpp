// The command item table as one table of look-ups: aliases, second label items, the brush fallback,
// tooltip cuts, known commands, the brush-command map, the tooltip list; and the hotkey texts with
// their change notices, the empty binding list included.
#include <gtest/gtest.h>

#include "Canvas/MarkingMenus/CommandItems.h"
#include "XML/PreferenceOwners/HotkeyHandler.h"

namespace {

// Exercises the process-wide command item table through its free functions: look-ups, tooltips,
// brush registration and hotkey changes. Because the table, the brush services and the hotkey
// handler outlive a test, the fixture resets and installs them before each case and drops them
// afterwards. A test that wants its own bindings fills a fake handler and installs it before its
// first look-up.
class FakeHotkeys : public TpHotkeyHandler {
public:
    void resetToDefaults() override {}
    // Turns the code into a one-character string, so 'U' gives "U"; only 32 gets a word. Codes
    // therefore have to fit one ASCII byte.
    omString::IString keyText(int32_t keyCode) override {
        return keyCode == 32 ? omString::IString(u"Spacebar")
                             : omString::IString(std::string(1, char(keyCode)).c_str(), omString::kUTF8Encoding);
    }
    const std::map<int32_t, std::vector<int32_t>>& bindings() const override { return keys; }
    std::map<int32_t, std::vector<int32_t>> keys;
};

// The maker lambda captures nothing, so it reaches the test's handler through this pointer.
FakeHotkeys* g_hotkeys = nullptr;

class CommandItems : public testing::Test {
protected:
    void SetUp() override {
        resetCommandItemTable();
        installCommandItemTable();
        TpMMBrushServices::install({});
    }
    // A test's handler is a local that has already died here, so both the instance and the maker
    // that returns it are dropped before the next test.
    void TearDown() override {
        TpHotkeyHandler::forgetInstance();
        TpHotkeyHandler::installMaker(nullptr);
        resetCommandItemTable();
        TpCommandItemRegistry::install(nullptr);
    }
    static void useHotkeys(FakeHotkeys& handler) {
        g_hotkeys = &handler;
        TpHotkeyHandler::installMaker([]() -> TpHotkeyHandler* { return g_hotkeys; });
        TpHotkeyHandler::createInstance();
    }
};

// The key asked for and the id returned can differ: 688 answers with the item of 506, while 647
// and 639 share id 639 yet keep separate images.
TEST_F(CommandItems, LookUpTable) {
    struct Case {
        int32_t asked;
        int32_t id;
        const char* image;
        const char* tooltip;
    } cases[] = {
        {688, 506, "select_rectangle.png", "Rectangle (M)"},
        {689, 503, "tool_lasso.png", "Lasso (L)"},
        {647, 639, "layer_label_nocolor.png", "No Color"},
        {639, 639, "layer_label_nocolor_on.png", "No Color"},
        {9013, 9011, "", "Image:"},
        {532, 532, "tool_undo.png", "Undo (Ctrl+Z)"},
    };
    for (const Case& c : cases) {
        const TpMMItemInfo* info = commandItem(c.asked);
        ASSERT_NE(info, nullptr) << c.asked;
        EXPECT_EQ(info->commandId, c.id) << c.asked;
        EXPECT_EQ(info->image, c.image) << c.asked;
        EXPECT_EQ(info->tooltip, c.tooltip) << c.asked;
    }
    // Counted with empty brush services, so adding or removing a built-in item changes this
    // number.
    EXPECT_EQ(commandItemsByKey().size(), 166u);

    struct Tip {
        int32_t id;
        bool cut;
        const char* text;
    } tips[] = {{532, true, "Undo"}, {542, true, "Open..."}, {2022, true, "Magic Wand"}, {99999, false, ""},
                {688, true, "Rectangle"}, {502, false, "Zoom/Rotate/Move Canvas (Spacebar)"}};
    // Cutting drops the bracketed shortcut, as in "Rectangle (M)" to "Rectangle"; an id with no
    // item gives an empty text.
    for (const Tip& t : tips) {
        EXPECT_EQ(commandItemTooltip(t.id, t.cut), t.text) << t.id;
    }

    // Having an item does not make a command known: 9011 is found by the look-up above but is
    // refused here.
    for (const auto& [id, known] : std::vector<std::pair<int32_t, bool>>{
             {499, false}, {500, true}, {9010, true}, {9011, false}, {9999, false}, {10000, false}}) {
        EXPECT_EQ(isKnownCommand(id), known) << id;
    }
    std::int32_t number = -1;
    EXPECT_TRUE(brushCommandFromCommandId(800, number));
    EXPECT_EQ(number, 201);
    EXPECT_FALSE(brushCommandFromCommandId(513, number));
    EXPECT_EQ(number, 201);  // untouched
    std::uint32_t id = 0;
    EXPECT_TRUE(commandIdFromBrushCommand(0, id));
    EXPECT_EQ(id, 514u);
    EXPECT_TRUE(commandIdFromBrushCommand(303, id));
    EXPECT_EQ(id, 879u);

    std::map<int32_t, std::pair<std::string, int32_t>> all;
    commandItemTooltips(all);
    EXPECT_EQ(all.count(2022), 0u);
    int32_t expected = 0;
    // The second value numbers the entries from 0 in key order without gaps; 2022 is left out
    // although it has a tooltip.
    for (const auto& [key, entry] : all) {
        (void)key;
        EXPECT_EQ(entry.second, expected++);
    }
}

TEST_F(CommandItems, BrushItemsAndTheFallback) {
    EXPECT_EQ(commandItem(12345), nullptr);  // no brush 0 in the library: no fallback
    TpBrushCommandInfo brush;
    brush.id = 514;
    brush.name = omString::IString(u"Pencil");
    brush.icon = omString::IString(u"db_img");
    registerCommandItem(brush);  // through the brush layer's seam
    const TpMMItemInfo* fallback = commandItem(12345);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->commandId, 514);
    EXPECT_EQ(fallback->tooltip, "Pencil");
    // The exact look-up skips the fallback, so the unknown id still finds nothing.
    EXPECT_EQ(commandItemExact(12345), nullptr);
    std::vector<int32_t> ids;
    brushCommandItemIds(ids);
    EXPECT_EQ(ids, std::vector<int32_t>{514});

    // Past the fixed range, 10000 is known only while a brush holds it.
    brush.id = 10000;
    registerCommandItem(brush);
    EXPECT_TRUE(isKnownCommand(10000));
    unregisterCommandItem(10000);
    EXPECT_FALSE(isKnownCommand(10000));
}

TEST_F(CommandItems, HotkeysRenameTooltipsAndAnnounceOnlyAfterTheBuild) {
    FakeHotkeys hotkeys;
    hotkeys.keys[532] = {'U'};
    // An empty list differs from a missing entry: it removes the shortcut, leaving "Open...".
    hotkeys.keys[542] = {};  // the user removed the shortcut
    useHotkeys(hotkeys);
    std::vector<uint32_t> announced;
    struct Listener {
        std::vector<uint32_t>* out;
        CallbackList trackingCallbacks;
        void changed(uint32_t id) { out->push_back(id); }
    } listener{&announced, {}};
    omRTB::connect(commandItemChanged(), &listener, &Listener::changed);

    EXPECT_EQ(commandItem(532)->tooltip, "Undo (U)");
    EXPECT_EQ(commandItem(542)->tooltip, "Open...");
    // "Undo (Ctrl+Z)" has become "Undo (U)" by now, but changes made while building send no
    // notice.
    EXPECT_TRUE(announced.empty());

    setCommandItemHotkey(532, 'K');
    EXPECT_EQ(commandItem(532)->tooltip, "Undo (K)");
    setCommandItemHotkey(532, 'K');  // the same text: no notice
    setCommandItemHotkey(502, 32);
    EXPECT_EQ(commandItemTooltip(502, false), "Zoom/Rotate/Move Canvas (Spacebar)");
    setCommandItemHotkey(688, 'R');  // the alias renames the item of 506
    EXPECT_EQ(commandItemTooltip(506, false), "Rectangle (R)");
    // Four calls give two notices: the repeated 'K' and the Spacebar that 502 already had change
    // no text, and 688 is announced under 506.
    EXPECT_EQ(announced, (std::vector<uint32_t>{532, 506}));
    // Disconnects the local listener before it goes out of scope.
    listener.trackingCallbacks.clear();
}

}  // namespace
