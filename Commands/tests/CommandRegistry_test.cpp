// The command registry: the whole id table against the registry, the label and menu-text caches, the
// shortcut texts from the hotkey handler and their notifications, and the neutral answers for ids that
// are not registered.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Commands/CommandManager/CommandRegistry.h"
#include "XML/PreferenceOwners/HotkeyHandler.h"

namespace {

using omString::IString;

// Returns a std::string so that comparisons with literals are by characters and a failed check
// prints readable text.
std::string utf8(const IString& text) { return text.asUTF8(); }

// Key texts by key code and hotkey texts by command id.
class FakeHotkeys : public TpHotkeyHandler {
public:
    void resetToDefaults() override {}
    IString keyText(int32_t keyCode) override {
        // Code 32 gives "Spacebar"; any other code becomes the one-character text of that code, so
        // 'S' (83) gives "S". The expected labels below rest on this mapping.
        return keyCode == 32 ? IString(u"Spacebar") : IString(std::u16string(1, char16_t(keyCode)).c_str());
    }
    // The EXPECT_FALSE turns a look-up that asks for all texts into a test failure. An id missing
    // from the map gives an empty text, which is how a command without a shortcut looks to the
    // registry.
    IString commandHotkeyText(int32_t id, bool all) override {
        EXPECT_FALSE(all);
        const auto found = texts.find(id);
        return found != texts.end() ? IString(found->second.c_str()) : IString();
    }
    std::map<int32_t, std::u16string> texts;
};

// The maker lambda in SetUp has no captures, so it can reach the fixture's fake handler only
// through this pointer.
FakeHotkeys* g_hotkeys = nullptr;

// Ids in the order of their shortcut notifications.
struct Listener {
    // Connected to shortcutChanged in SetUp. Ids are appended in call order, repeats included, so
    // a test can check the number and the order of notifications.
    void changed(int32_t id) { ids.push_back(id); }
    std::vector<int32_t> ids;
    CallbackList trackingCallbacks;
};

// Each test gets its own registry, apart from the shared commandRegistry(). Ids and shortcuts set
// here therefore cannot disturb the entry count checked on the shared one.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the maker is installed, so the maker cannot hand out null or the object of an
        // earlier test.
        g_hotkeys = &hotkeys;
        TpHotkeyHandler::installMaker([]() -> TpHotkeyHandler* { return g_hotkeys; });
        TpHotkeyHandler::forgetInstance();
        omRTB::connect(registry.shortcutChanged, &listener, &Listener::changed);
    }
    void TearDown() override {
        // The fake handler is a member of the fixture and is destroyed soon after this call, so
        // the handler class has to let go of it and of its maker first.
        TpHotkeyHandler::forgetInstance();
        TpHotkeyHandler::installMaker(nullptr);
    }

    // Members are destroyed in reverse order: the registry goes first, while the listener it is
    // connected to and the fake handler still exist.
    FakeHotkeys hotkeys;
    Listener listener;
    TpCommandRegistry registry;
};

TEST(CommandIdTable, EveryRegisteredIdHasOneControlWithItsName) {
    int32_t count = 0;
    const TpRegisteredCommand* table = registeredCommands(count);
    // The size is pinned, so adding or removing a table entry means changing this number too.
    ASSERT_EQ(count, 93);
    std::set<int32_t> ids;
    std::map<std::u16string, std::vector<int32_t>> byName;
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].id);
        EXPECT_TRUE(ids.insert(table[i].id).second) << "registered twice";
        EXPECT_TRUE(table[i].id >= 500 && table[i].id <= 2555);
        // Ids are collected in table order, not sorted, so the pairs expected below must follow
        // the table: 688 comes before 609.
        byName[table[i].name].push_back(table[i].id);
        const om::RefPtr<TpCommandControl> control = commandRegistry().command(table[i].id);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->id(), table[i].id);
        EXPECT_EQ(control->name(), IString(table[i].name));
        EXPECT_EQ(control->group(), 0);
        EXPECT_TRUE(control->iconName().isEmpty());
    }
    // With the ids proved unique and each one found, an equal count shows that the shared registry
    // holds nothing beyond the table.
    EXPECT_EQ(commandRegistry().commandCount(), count);

    // Names are unique but for the four selection and drawing pairs.
    const std::map<std::u16string, std::vector<int32_t>> repeated = {
        {u"Select", {506, 742}}, {u"Rectangle", {688, 609}}, {u"Oval", {2020, 610}}, {u"Polyline", {2021, 611}}};
    for (const auto& [name, withName] : byName) {
        if (withName.size() > 1) {
            const auto pair = repeated.find(name);
            // Must stop the test on failure, because the next line dereferences the iterator.
            ASSERT_NE(pair, repeated.end()) << utf8(IString(name.c_str())) << " repeats";
            EXPECT_EQ(withName, pair->second);
        }
    }
    EXPECT_EQ(utf8(commandRegistry().commandName(2000)), "Save As...");
    // Without a language library the localized name is the English one.
    EXPECT_EQ(utf8(commandRegistry().localizedCommandName(2115)), "Add keyframe (on next frame)");
}

TEST(CommandIdTable, UnknownIdsAreRefusedWithNeutralAnswers) {
    TpCommandRegistry& registry = commandRegistry();
    // 499 and 2556 lie just outside the range the table test allows, while 524 and 682 are gaps
    // inside it.
    for (int32_t id : {-1, 0, 499, 524, 682, 2556, 9003, 10000}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(registry.command(id));
        EXPECT_TRUE(registry.commandName(id).isEmpty());
        EXPECT_TRUE(registry.localizedCommandName(id).isEmpty());
        EXPECT_TRUE(registry.commandLabel(id).isEmpty());
        EXPECT_TRUE(registry.commandMenuText(id).isEmpty());
        EXPECT_EQ(registry.commandGroup(id), 0);
        IString normal, over, pressed;
        EXPECT_FALSE(registry.commandButtonImages(id, normal, over, pressed));
        EXPECT_FALSE(registry.setCommandShortcutFromKey(id, 'K', false));
    }
}

TEST_F(RegistryTest, LabelFollowsTheShortcutAndIsRebuiltOnlyOnAChange) {
    registry.fillCommandRegistry();
    EXPECT_EQ(utf8(registry.commandLabel(543)), "Save");
    EXPECT_EQ(utf8(registry.commandMenuText(543)), "Save");

    EXPECT_TRUE(registry.setCommandShortcutFromKey(543, 'S', false));
    EXPECT_EQ(utf8(registry.commandLabel(543)), "Save (S)");
    EXPECT_EQ(utf8(registry.commandMenuText(543)), "Save\tS");
    EXPECT_EQ(listener.ids, (std::vector<int32_t>{543}));

    // The same text again changes nothing and tells nobody.
    const om::RefPtr<TpCommandControl> save = registry.command(543);
    // The buffer address is kept to tell a cached label from a rebuilt one, since a rebuilt label
    // would have the same characters.
    const char16_t* cached = save->label().c_str();
    // The result is true although nothing changes: it says that the id is known, not that the
    // shortcut is new.
    EXPECT_TRUE(registry.setCommandShortcutFromKey(543, 'S', false));
    EXPECT_EQ(save->label().c_str(), cached);
    EXPECT_EQ(listener.ids.size(), 1u);

    EXPECT_TRUE(registry.setCommandShortcutFromKey(502, 32, true));
    EXPECT_EQ(utf8(registry.commandLabel(502)), "Zoom/Rotate/Move Canvas (Spacebar)");
    EXPECT_EQ(listener.ids.size(), 1u) << "a silent change notifies nobody";
}

TEST_F(RegistryTest, StartUpRefreshIsSilentALaterOneNotifiesInIdOrder) {
    registry.fillCommandRegistry();
    hotkeys.texts = {{2040, u"Alt"}, {541, u"Ctrl+N"}, {532, u"Ctrl+Z"}};
    // True makes the refresh silent, yet the labels must still be brought up to date, as the check
    // on 2040 shows.
    registry.refreshCommandShortcuts(true);
    EXPECT_TRUE(listener.ids.empty());
    EXPECT_EQ(utf8(registry.commandLabel(2040)), "Color Picker (Alt)");

    hotkeys.texts = {{2040, u"Alt"}, {541, u"Ctrl+Shift+N"}, {505, u"X"}};
    registry.refreshCommandShortcuts(false);
    // 532 lost its text, 505 gained one, 541 changed; 2040 kept its text.
    EXPECT_EQ(listener.ids, (std::vector<int32_t>{505, 532, 541}));
    EXPECT_EQ(utf8(registry.commandLabel(532)), "Undo");
    EXPECT_EQ(utf8(registry.commandMenuText(541)), "New\tCtrl+Shift+N");
}

TEST_F(RegistryTest, WithoutAHotkeyHandlerShortcutsAreEmpty) {
    TpHotkeyHandler::installMaker(nullptr);
    registry.fillCommandRegistry();
    // The id is known, so the call succeeds. The key text comes back empty, equal to the empty
    // text the command started with, so even this call, which is not silent, notifies nobody.
    EXPECT_TRUE(registry.setCommandShortcutFromKey(541, 'N', false));
    EXPECT_EQ(utf8(registry.commandLabel(541)), "New");
    EXPECT_TRUE(listener.ids.empty());
}

TEST_F(RegistryTest, FirstRegistrationStaysAndIconsFollowTheGroupBits) {
    registry.registerCommand(7000, 0, IString(u"First"), IString(u"first_icon"));
    // The second registration of an id is ignored as a whole: neither its name nor its group
    // replaces the first.
    registry.registerCommand(7000, 1, IString(u"Second"), IString(u"second_icon"));
    EXPECT_EQ(utf8(registry.commandName(7000)), "First");
    EXPECT_EQ(registry.commandGroup(7000), 0);

    struct Case {
        int32_t group;
        const char* pressed;
    };
    // The rows fix a precedence for the pressed image. Bit 1 gives the press image even together
    // with bit 2 (group 3). Otherwise bit 2 keeps the normal image even together with bit 8 (group
    // 10). Otherwise 8 or 16 gives the active image, and group 0 falls back to the press image.
    const Case cases[] = {
        {0, "bk_tool_press.png"},  {1, "bk_tool_press.png"},  {2, "tool.png"},
        {3, "bk_tool_press.png"},  {8, "bk_tool_active.png"}, {16, "bk_tool_active.png"},
        {10, "tool.png"},
    };
    // Each row needs a new id: since the first registration stays, a reused id would answer with
    // the group of the first row.
    int32_t id = 7100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        registry.registerCommand(id, c.group, IString(u"Tool"), IString(u"tool"));
        IString normal, over, pressed;
        ASSERT_TRUE(registry.commandButtonImages(id, normal, over, pressed));
        EXPECT_EQ(utf8(normal), "tool.png");
        EXPECT_EQ(utf8(over), "bk_tool_over.png");
        EXPECT_EQ(utf8(pressed), c.pressed);
        ++id;
    }
    // Without an icon name there are no images to derive, and the answer is false as for an
    // unknown id.
    registry.registerCommand(7200, 8, IString(u"No icon"), IString());
    IString normal, over, pressed;
    EXPECT_FALSE(registry.commandButtonImages(7200, normal, over, pressed));

    registry.registerCommand(7300, 0, IString(), IString());
    // The shortcut itself is accepted; only the label stays empty instead of becoming a bare
    // "(Q)".
    EXPECT_TRUE(registry.setCommandShortcutFromKey(7300, 'Q', true));
    EXPECT_TRUE(registry.commandLabel(7300).isEmpty()) << "no name gives no label";
}

}  // namespace
