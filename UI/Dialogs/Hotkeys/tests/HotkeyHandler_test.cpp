// The hotkey handler against fakes of the program: key map, hold protocol, tool-state keys and texts.
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/CommandRegistry.h"

namespace {

// Drives a real handler with key codes and compares what it asks of the program with an expected
// journal. The fixture installs a fake program whose fields set the situation and whose methods
// append a line per order, so both the calls and their sequence are checked. Its press and release
// helpers imitate the routing that normally stands before the handler. Bindings and texts are
// tested on plain handlers without the fake, and the last test works on the process-wide handler,
// which it has to put back as it was.
constexpr int kCtrl = 0x04000000, kShift = 0x02000000, kAlt = 0x08000000;
constexpr int kSpace = 0x20, kAltKey = 0x01000023, kShiftKey = 0x01000020, kPageUp = 0x01000016;
constexpr int kRightKey = 0x01000014;

// Notes every call the handler makes on the program.
class FakeProgram : public TpHotkeyServices {
public:
    std::vector<std::string> journal;
    // The defaults describe a program in which nothing stops a key; a test changes only the
    // condition it is about.
    bool view = true, blocked = false, document = true, stroke = false, dragging = false;
    // Tool 0 is the brush in these tests, which is why Alt picks a colour unless a case sets
    // another tool.
    int32_t tool = 0;
    // The answer to every tool-state press and release. False lets the handler go on with the
    // key's own command, true ends the matter at the tool.
    bool toolTakesKeys = false;

    bool hasViewController() override { return view; }
    bool viewInputBlocked() override { return blocked; }
    bool hasDocument() override { return document; }
    bool strokeInProgress() override { return stroke; }
    int32_t currentToolId() override { return tool; }
    bool currentToolDragging() override { return dragging; }
    bool textEditorOpen() override { return false; }
    bool toolStateKeyPressed(int32_t c, bool snapFirst) override {
        // The prefix records which order the handler asked for: Shift and the arrows offer the key
        // to the snap guide first, Alt goes straight to the tool.
        note(std::string(snapFirst ? "snap+ " : "tool+ ") + std::to_string(c));
        return toolTakesKeys;
    }
    bool toolStateKeyReleased(int32_t c) override {
        note("tool- " + std::to_string(c));
        return toolTakesKeys;
    }
    void executeCommand(int32_t c) override { note("exec " + std::to_string(c)); }
    bool beginHoldCommand(int32_t c) override {
        note("begin " + std::to_string(c));
        return true;
    }
    // As the command manager: false for what it does not hold.
    bool endHoldCommand(int32_t c) override {
        note("end " + std::to_string(c));
        // Asks the real classification, because the answer steers the handler. For 9000, which is
        // no hold command, a release over tool 5 goes on to end the temporary tool; for 2040 it
        // does not.
        return TpCommandManager::isHoldCommand(c);
    }
    void endTemporaryTool() override { note("endTemporary"); }
    void resumeStrokeModifier() override { note("resume"); }
    void refreshHover() override { note("hover"); }
    void beginKeyAdjust(int32_t c) override { note("pad " + std::to_string(c)); }
    void endKeyAdjust() override { note("pad end"); }

private:
    void note(const std::string& s) { journal.push_back(s); }
};

class HotkeyHandlerTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp and destroyed after TearDown, so the installed
    // pointer stays valid for the whole test body.
    void SetUp() override { TpHotkeyServices::install(&program); }
    void TearDown() override { TpHotkeyServices::install(nullptr); }

    // The key routing's order for a press: a hold ends first and may take the press, then a hold key
    // is held and any other bound key typed. "swallowed" when the hold's end took it.
    std::string press(int key) {
        // Has to come before the key's own action: endHold both closes the running hold and
        // decides whether this press may still act. X after Space is swallowed, X after 2 goes on
        // to run 606.
        if (handler.endHold()) {
            return "swallowed";
        }
        if (handler.isHoldKey(key) || key == kAltKey) {  // Alt: the 20 ms timer has fired
            // Reached for Alt even where it is not a hold key, since keyHeld is what offers it to
            // the tool as 9000.
            handler.keyHeld(key);
        } else if (handler.isKeyBound(key)) {
            // A key without a binding does nothing, yet the press still counts as handled.
            handler.keyTyped(key);
        }
        return "handled";
    }
    void release(int key) {
        // Releases of other keys are dropped here, as the handler only needs those that can end
        // something.
        if (handler.isReleaseKey(key)) {
            handler.keyReleased(key);
        }
    }

    FakeProgram program;
    TpWinHotkeyHandler handler;
};

// All cases run on the same handler, so each one must leave it idle or the next would start inside
// a hold. A new case must therefore release its keys or end the hold in another way.
TEST_F(HotkeyHandlerTest, KeySequencesDriveCommandsHoldsAndToolsByTheirKind) {
    struct Step {
        // 'p' press, 'r' release, 'b' input blocked, 'u' unblocked, 'v' no view, 's' the hold state,
        // 'w' the window ends the hold (minimised, deactivated or blocked by a modal window)
        char what;
        // Used by 'p' and 'r' only; the other steps carry 0.
        int key;
    };
    struct Case {
        const char* name;
        int32_t tool;
        bool document;
        bool toolTakesKeys;
        std::vector<Step> steps;
        std::vector<std::string> swallowed;  // the result of every press, in order
        std::vector<std::string> journal;
    };
    // A hold ended by another press is closed in two parts. For Space, X and the release of Space,
    // the press of X gives only "endTemporary", and the release brings "end 502", "resume" and
    // "hover". When the window ends the hold, no release is expected, so all of these follow at
    // once. The brush pad differs: its drag already stops at the other press, and the release then
    // reports "pad end" a second time. With no document, Space begins nothing, but its release
    // still runs the end.
    const Case cases[] = {
        {"Space held, then X ends the pan and does nothing else", 0, true, false,
         {{'p', kSpace}, {'p', 'X'}, {'r', kSpace}},
         {"handled", "swallowed"},
         {"begin 502", "endTemporary", "end 502", "resume", "hover"}},
        {"2 held arms marking menu 0; X ends it and is still handled", 0, true, false,
         {{'p', '2'}, {'p', 'X'}, {'r', '2'}},
         {"handled", "handled"},
         {"begin 2551", "endTemporary", "exec 606", "end 2551", "hover"}},
        {"Alt held over the brush picks a colour until released", 0, true, false,
         {{'p', kAltKey}, {'r', kAltKey}},
         {"handled"},
         {"tool+ 9000", "begin 2040", "tool- 9000", "end 2040", "hover"}},
        {"Alt held over the fill tools picks a colour too", 28, true, false,
         {{'p', kAltKey}, {'r', kAltKey}},
         {"handled"},
         {"tool+ 9000", "begin 2040", "tool- 9000", "end 2040", "hover"}},
        {"Alt held over another tool only ends its temporary tool", 5, true, false,
         {{'p', kAltKey}, {'r', kAltKey}},
         {"handled"},
         {"tool+ 9000", "tool- 9000", "end 9000", "endTemporary", "hover"}},
        {"Alt taken by the tool goes no further", 0, true, true,
         {{'p', kAltKey}, {'r', kAltKey}},
         {"handled"},
         {"tool+ 9000", "tool- 9000"}},
        {"B held drives the brush pad", 0, true, false,
         {{'p', 'B'}, {'r', 'B'}},
         {"handled"},
         {"pad 2082", "pad end"}},
        {"without a document nothing is held", 0, false, false,
         {{'p', kSpace}, {'r', kSpace}, {'p', 'X'}},
         {"handled", "handled"},
         {"end 502", "resume", "hover", "exec 606"}},
        {"a release while input is blocked ends the hold when it comes", 0, true, false,
         {{'p', 'D'}, {'b', 0}, {'r', 'D'}, {'s', 0}, {'u', 0}, {'p', 'X'}},
         {"handled", "handled"},
         {"begin 2100", "end 2100", "hover", "idle", "exec 606"}},
        {"the brush pad's key drag ends at a release while input is blocked", 0, true, false,
         {{'p', 'B'}, {'b', 0}, {'r', 'B'}, {'s', 0}},
         {"handled"},
         {"pad 2082", "pad end", "idle"}},
        {"and at a release after the view has gone", 0, true, false,
         {{'p', 'O'}, {'v', 0}, {'r', 'O'}, {'s', 0}},
         {"handled"},
         {"pad 2083", "pad end", "idle"}},
        {"a modal window over the frame ends the pad's key drag while input is blocked", 0, true, false,
         {{'p', 'B'}, {'b', 0}, {'w', 0}, {'s', 0}, {'w', 0}, {'u', 0}, {'p', 'X'}},
         {"handled", "handled"},
         {"pad 2082", "endTemporary", "pad end", "idle", "exec 606"}},
        {"and the pan of the space bar, bringing the stroke modifiers back", 0, true, false,
         {{'p', kSpace}, {'b', 0}, {'w', 0}, {'s', 0}},
         {"handled"},
         {"begin 502", "endTemporary", "end 502", "resume", "hover", "idle"}},
        {"the window ends the layer transform's hold", 0, true, false,
         {{'p', 'V'}, {'w', 0}, {'s', 0}},
         {"handled"},
         {"begin 589", "endTemporary", "end 589", "resume", "hover", "idle"}},
        {"and the diagonal line", 0, true, false,
         {{'p', 'D'}, {'w', 0}, {'s', 0}},
         {"handled"},
         {"begin 2100", "endTemporary", "end 2100", "hover", "idle"}},
        {"and drawing without pressure", 0, true, false,
         {{'p', 'N'}, {'w', 0}, {'s', 0}},
         {"handled"},
         {"begin 2101", "endTemporary", "end 2101", "hover", "idle"}},
        {"and a held view mode, whose late release ends nothing more", 0, true, false,
         {{'p', '1'}, {'w', 0}, {'s', 0}, {'r', '1'}, {'p', '6'}, {'w', 0}},
         {"handled", "handled"},
         {"begin 2550", "endTemporary", "end 2550", "hover", "idle", "end 2550", "hover", "begin 2555",
          "endTemporary", "end 2555", "hover"}},
        {"and the colour picker, its temporary tool first so no colour is taken", 0, true, false,
         {{'p', kAltKey}, {'w', 0}, {'s', 0}},
         {"handled"},
         {"tool+ 9000", "begin 2040", "endTemporary", "end 2040", "hover", "idle"}},
        {"Alt that is no hold command only ends the temporary tool", 5, true, false,
         {{'p', kAltKey}, {'w', 0}, {'s', 0}},
         {"handled"},
         {"tool+ 9000", "endTemporary", "idle"}},
        {"an arrow the tool took is released to it when the window ends the hold, as Alt is", 0, true, true,
         {{'p', kRightKey}, {'w', 0}, {'p', kAltKey}, {'w', 0}, {'s', 0}},
         {"handled", "handled"},
         {"snap+ 9006", "tool- 9006", "tool+ 9000", "tool- 9000", "endTemporary", "idle"}},
        {"and a key the tool saw released is not released again", 0, true, true,
         {{'p', kShiftKey}, {'r', kShiftKey}, {'w', 0}},
         {"handled"},
         {"snap+ 9001", "tool- 9001"}},
        {"a press that ends the brush pad's hold ends its key drag", 0, true, false,
         {{'p', 'B'}, {'p', 'X'}, {'s', 0}, {'r', 'B'}},
         {"handled", "swallowed"},
         {"pad 2082", "endTemporary", "pad end", "idle", "pad end"}},
        {"Shift goes to the snap guide first, then runs nothing held", 0, true, false,
         {{'p', kShiftKey}, {'r', kShiftKey}},
         {"handled"},
         {"snap+ 9001", "exec 9001", "tool- 9001", "end 9001", "hover"}},
        {"Page Up runs Previous Image, Ctrl+0 Fit to View, 0 the rotation", 0, true, false,
         {{'p', kPageUp}, {'p', kCtrl | '0'}, {'p', '0'}, {'p', kAlt | '['}},
         {"handled", "handled", "handled", "handled"},
         {"exec 587", "exec 501", "exec 2155", "exec 2070"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a fresh fake clears the journal and all conditions while the object keeps its
        // address, so the installed pointer needs no renewal.
        program = FakeProgram();
        program.tool = c.tool;
        program.document = c.document;
        program.toolTakesKeys = c.toolTakesKeys;
        std::vector<std::string> results;
        for (const Step& s : c.steps) {
            switch (s.what) {
            case 'p': results.push_back(press(s.key)); break;
            // A release adds nothing to the results, only to the journal.
            case 'r': release(s.key); break;
            case 'b': program.blocked = true; break;
            case 'v': program.view = false; break;
            // Stands for the window events, after which the key's release may still arrive or not.
            // For the held view mode it does arrive, and repeats "end 2550" and "hover" without a
            // hold.
            case 'w': handler.endHoldWithoutRelease(); break;
            case 's':
                // Written into the same journal as the program's calls, so the case also fixes the
                // moment at which the hold is over: "idle" before the late release shows that the
                // window, not the key, ended it.
                program.journal.push_back(handler.holdActive() ? "held " + std::to_string(handler.heldCommand()) : "idle");
                break;
            // Takes 'u', the one letter without a label of its own.
            default: program.blocked = false; break;
            }
        }
        EXPECT_EQ(results, c.swallowed);
        EXPECT_EQ(program.journal, c.journal);
        // Checked for each case, also those without an 's' step, because the next case relies on
        // it.
        EXPECT_FALSE(handler.holdActive()) << "every sequence ends idle";
        EXPECT_EQ(handler.heldCommand(), -1);
    }
}

// Calls the handler directly, without the press helper, to see the held command between a press
// and its release.
TEST_F(HotkeyHandlerTest, HeldCommandNamesWhatTheBrushPadDragChanges) {
    handler.keyHeld('O');
    EXPECT_EQ(handler.heldCommand(), 2083);
    handler.keyReleased('O');
    handler.keyHeld(kAltKey);
    // The key's own command is 9000. The tool did not take it and the brush is current, so the
    // hold runs under 2040 instead.
    EXPECT_EQ(handler.heldCommand(), 2040) << "Alt over the brush is the colour picker";
    handler.keyReleased(kAltKey);
    // The Alt release must end the hold although it is held under another command than the key's
    // own.
    EXPECT_EQ(handler.heldCommand(), -1);
}

TEST_F(HotkeyHandlerTest, NoKeyActsWhileInputIsBlockedOrWithoutAView) {
    // Each setup is enough by itself to stop the keys. The plus sign turns each lambda into a
    // plain function pointer; without it the lambdas would have different types and the list could
    // not be deduced.
    for (auto setup : {+[](FakeProgram& p) { p.view = false; }, +[](FakeProgram& p) { p.blocked = true; },
                       +[](FakeProgram& p) { p.stroke = true; },
                       +[](FakeProgram& p) { p.tool = 5, p.dragging = true; }}) {
        program = FakeProgram();
        setup(program);
        // Both keys are bound by default, to 532 and 502, so an empty journal comes from the
        // blocking and not from a missing binding.
        handler.keyTyped(kCtrl | 'Z');
        handler.keyHeld(kSpace);
        // Empty also means that no end or hover refresh was sent for a hold that did not begin.
        EXPECT_TRUE(program.journal.empty());
        EXPECT_FALSE(handler.holdActive());
    }
    program = FakeProgram();
    // The counterpart of the last setup: dragging blocks tool 5 but not tool 0, so the tool id
    // matters as well as the flag.
    program.tool = 0, program.dragging = true;
    handler.keyTyped(kCtrl | 'Z');
    EXPECT_EQ(program.journal, std::vector<std::string>{"exec 532"}) << "the brush's drag does not block";
}

// Needs no fake program, as only bindings and lookups are used. The number is a guard: adding or
// removing a default binding has to be matched here.
TEST(HotkeyBindings, TheDefaultsAndTheKeyMapDerivedFromThem) {
    EXPECT_EQ(defaultHotkeys().size(), 79u);
    TpWinHotkeyHandler handler;
    // Modifier bits are part of the key, so Ctrl+0 is 0x04000030 and finds 501, while plain 0 is
    // 0x30 and finds 2155. Several keys may lead to one command, as Delete and Backspace do to
    // 534. An unbound key and the value 0 both give -1.
    const std::pair<int, int32_t> keys[] = {
        {kPageUp, 587},        {0x01000017, 585},     {kCtrl | '0', 501},    {'0', 2155},
        {kCtrl | '+', 2150},   {0x01000004, 9004},    {0x01000005, 9004},    {0x01000007, 534},
        {0x01000003, 534},     {'T', 2502},           {0x01000001, 2502},    {kCtrl | kShift | 'S', 2000},
        {'I', 2040},           {kSpace, 502},         {'Q', -1},             {0, -1},
    };
    for (const auto& [key, command] : keys) {
        EXPECT_EQ(handler.commandForKey(key), command) << std::hex << key;
    }
    // The default key is the first in a command's list: Delete for 534, though Backspace is bound
    // to it too.
    EXPECT_EQ(TpWinHotkeyHandler::defaultCommandKey(534), 0x01000007);
    EXPECT_EQ(TpWinHotkeyHandler::defaultCommandKey(2502), 'T');
    EXPECT_EQ(TpWinHotkeyHandler::defaultCommandKey(9004), 0x01000004);
    // 2125 has no default binding, so its default key is 0, and the Return and Enter keys listed
    // for its texts still lead to 9004 in the key map.
    EXPECT_EQ(TpWinHotkeyHandler::defaultCommandKey(2125), 0);
    EXPECT_EQ(handler.commandKeys(2125), (std::vector<int>{0x01000005, 0x01000004})) << "Play/Stop's texts only";
    // An unknown command gives an empty list, not a list holding 0.
    EXPECT_EQ(handler.commandKeys(4242), std::vector<int>{});

    // Clear moved: Delete goes, Backspace stays; a shared key goes to the lower id.
    EXPECT_TRUE(handler.setCommandKey(534, 'Q'));
    EXPECT_EQ(handler.commandForKey('Q'), 534);
    EXPECT_EQ(handler.commandForKey(0x01000003), 534);
    EXPECT_EQ(handler.commandForKey(0x01000007), -1);
    // 533 and 534 now both hold Q. The lower id gets the key, whatever the order in which they
    // were set.
    EXPECT_TRUE(handler.setCommandKey(533, 'Q'));
    EXPECT_EQ(handler.commandForKey('Q'), 533);
    EXPECT_FALSE(handler.setCommandKey(0, 'Z'));
    // Previous Image moved off Page Up: the page-up pseudo-command takes it.
    handler.setCommandKey(587, 0);
    EXPECT_EQ(handler.commandForKey(kPageUp), 9009);
    // The lookups below go through the key map, so they also prove that the reset rebuilds it.
    handler.resetToDefaults();
    EXPECT_EQ(handler.commandForKey(kPageUp), 587);
    EXPECT_EQ(handler.commandForKey('Q'), -1);

    // Keys that step something, such as [ and the left arrow, may repeat while held; undo may not,
    // or a long press would take back a whole row of steps.
    EXPECT_TRUE(handler.isRepeatableKey('['));
    EXPECT_TRUE(handler.isRepeatableKey(0x01000012));
    EXPECT_FALSE(handler.isRepeatableKey(kCtrl | 'Z'));
    // Shift has a release to report to the tool. Escape acts at the press alone.
    EXPECT_TRUE(handler.isReleaseKey(kShiftKey));
    EXPECT_FALSE(handler.isReleaseKey(0x01000000)) << "Escape";
    // The Tab key is refused bare, but with Ctrl the value is 0x05000001, which no longer equals
    // the reserved key.
    EXPECT_FALSE(TpWinHotkeyHandler::isAssignableKey(0x01000001));
    EXPECT_TRUE(TpWinHotkeyHandler::isAssignableKey(kCtrl | 0x01000001)) << "only bare reserved keys";
}

TEST(HotkeyTexts, KeyTextsCommandTextsAndLabels) {
    TpWinHotkeyHandler handler;
    // The bare key has a text of its own; with a modifier the ordinary key name is used.
    EXPECT_EQ(handler.keyTextAsQString(kSpace), QStringLiteral("Spacebar"));
    EXPECT_EQ(handler.keyTextAsQString(kShift | kSpace), QStringLiteral("Shift+Space"));
    EXPECT_EQ(handler.keyTextAsQString(0), QString());
    EXPECT_EQ(handler.keyTextAsQString(kShift | '1'), QStringLiteral("Shift+1"));
    // The first plus joins modifier and key, the second is the key itself, so splitting such a
    // text at "+" would go wrong.
    EXPECT_EQ(handler.keyTextAsQString(kCtrl | '+'), QStringLiteral("Ctrl++"));
    auto text = [](const omString::IString& s) { return QString::fromUtf16(s.c_str(), s.length()); };
    EXPECT_EQ(text(handler.commandHotkeyText(2040, false)), QStringLiteral("Alt"));
    EXPECT_EQ(text(handler.commandHotkeyText(532, false)), QStringLiteral("Ctrl+Z"));
    // With all keys asked for, the texts are joined by a slash in the order of the bindings, main
    // key first.
    EXPECT_EQ(text(handler.commandHotkeyText(534, true)), QStringLiteral("Del/Backspace"));
    // A command without keys has an empty text, which replaceHotkeyInLabel takes as the order to
    // remove the hotkey part.
    EXPECT_EQ(text(handler.commandHotkeyText(4242, true)), QString());

    struct Label {
        const char16_t* label;
        bool parenthesised;
        const char16_t* key;
        const char16_t* result;
    };
    // In the bracket form an old "(T)" is found with or without a space before it, and the new
    // part has one space, so "Toggle UI(T)" becomes "Toggle UI (U)". In the tab form brackets
    // belong to the label, which therefore keeps "(T)" and gains a tab and U. An empty hotkey text
    // removes the separator too, and an empty label still gets the leading space.
    const Label labels[] = {
        {u"Toggle UI (T)", true, u"U", u"Toggle UI (U)"},
        {u"Toggle UI(T)", true, u"U", u"Toggle UI (U)"},
        {u"Toggle UI(T)", false, u"U", u"Toggle UI(T)\tU"},
        {u"&Save\tCtrl+S", false, u"Ctrl+W", u"&Save\tCtrl+W"},
        {u"&Save\tCtrl+S", false, u"", u"&Save"},
        {u"Brush", true, u"", u"Brush"},
        {u"", true, u"B", u" (B)"},
    };
    for (const Label& l : labels) {
        EXPECT_EQ(text(TpWinHotkeyHandler::replaceHotkeyInLabel(l.label, l.parenthesised, l.key)),
                  QString::fromUtf16(l.result))
            << QString::fromUtf16(l.label).toStdString();
    }
}

}  // namespace

namespace {

// The process-wide handler as the program installs it: the registry's labels and the preference step.
TEST(HotkeyInstallation, TheRegistryTakesItsShortcutTextsFromTheInstalledHandler) {
    // The makers must be in place before createInstance, which asks the installed one for the
    // handler.
    installHotkeyHandler();
    TpHotkeyHandler::createInstance();
    // Proves that the layer hands out the same object the test changes below; with a second
    // handler the new key would not reach the registry.
    ASSERT_EQ(TpHotkeyHandler::instance(), &TpWinHotkeyHandler::processInstance());
    TpWinHotkeyHandler::processInstance().setCommandKey(2080, 'Q');
    // Carries the changed binding into the registry's texts, so it follows each change and comes
    // before the texts are read.
    commandRegistry().refreshCommandShortcuts(true);
    auto text = [](const omString::IString& s) { return QString::fromUtf16(s.c_str(), s.length()); };
    EXPECT_EQ(text(commandRegistry().command(2080)->shortcutText()), QStringLiteral("Q"));
    EXPECT_EQ(text(commandRegistry().command(2040)->shortcutText()), QStringLiteral("Alt"));
    // Takes what follows the first opening bracket, so the check covers the hotkey part and does
    // not depend on the label's wording.
    EXPECT_EQ(text(commandRegistry().commandLabel(2080)).section(u'(', 1), QStringLiteral("Q)"));
    // The handler and the registry outlive this test, so both are brought back to the default
    // texts.
    TpWinHotkeyHandler::processInstance().resetToDefaults();
    commandRegistry().refreshCommandShortcuts(true);
    EXPECT_EQ(text(commandRegistry().command(2080)->shortcutText()), QStringLiteral("["));
    // The makers go before the instance is forgotten, so later tests find neither this handler nor
    // a way to make it.
    TpHotkeyHandler::installMaker(nullptr);
    TpHotkeysIO::installMaker(nullptr);
    TpHotkeyHandler::forgetInstance();
}

}  // namespace
