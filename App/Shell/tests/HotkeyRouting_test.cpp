// Key messages through the program's event filter to the real hotkey handler, with the program behind the
// handler faked: auto-repeat only for repeatable commands, Alt held alone against Alt with a key, the
// input block, holds across keys, and nothing under a modal box but the release of a held key.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <string>
#include <vector>

#include "App/Shell/HotkeyRoutingAnswers.h"
#include "App/Windows/HotkeyRouting.h"
#include "App/Windows/WinEventFilter.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Native/input/KeyState.h"
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"
#include "native/Constants.h"
#include "native/Input.h"

namespace {

using namespace native;

// Stands in for everything behind the handler. The calls that matter are written to the journal as
// a word and a command id, such as "exec 532", so a test can compare both what was called and in
// which order. The stroke flag lets a test switch the input block on and off.
class Program : public TpHotkeyServices {
public:
    std::vector<std::string> journal;
    bool stroke = false;
    bool hasViewController() override { return true; }
    bool viewInputBlocked() override { return false; }
    bool hasDocument() override { return true; }
    bool strokeInProgress() override { return stroke; }
    int32_t currentToolId() override { return 0; }
    bool currentToolDragging() override { return false; }
    bool textEditorOpen() override { return false; }
    // The comma operator writes the entry first and then answers false. With that answer the
    // handler goes on to the hold command, which is why "begin 2040" follows "tool+ 9000" below.
    bool toolStateKeyPressed(int32_t c, bool) override { return note("tool+", c), false; }
    bool toolStateKeyReleased(int32_t c) override { return note("tool-", c), false; }
    void executeCommand(int32_t c) override { note("exec", c); }
    bool beginHoldCommand(int32_t c) override { return note("begin", c), true; }
    bool endHoldCommand(int32_t c) override { return note("end", c), TpCommandManager::isHoldCommand(c); }
    void endTemporaryTool() override { journal.push_back("endTemporary"); }
    void resumeStrokeModifier() override {}
    void refreshHover() override {}
    void beginKeyAdjust(int32_t c) override { note("pad", c); }
    void endKeyAdjust() override { journal.push_back("pad end"); }

private:
    void note(const char* what, int32_t c) { journal.push_back(std::string(what) + " " + std::to_string(c)); }
};

class HotkeyRouting : public ::testing::Test {
protected:
    // The handler is one per process and keeps its key bindings between cases, and one case binds
    // command 532 to Q, so the defaults are restored here. The key state is cleared too, or a
    // modifier left down by one case would alter the next one's keys.
    void SetUp() override {
        installHotkeys();
        TpWinHotkeyHandler::processInstance().resetToDefaults();
        TpHotkeyServices::install(&program);
        filter.install();
        resetKeyboardState();
    }
    void TearDown() override {
        // The filter and the services are members of the fixture, so both are taken out before
        // they are destroyed.
        filter.uninstall();
        TpHotkeyServices::install(nullptr);
        TpHotkeyRouting::install(nullptr);
        resetKeyboardState();
    }
    // As the queue hands the message out: the key state follows it, then the filter sees it.
    bool send(UINT message, UINT vk, bool repeat = false) {
        const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
        // A first press carries the count 1 alone, an auto-repeat adds KF_REPEAT_BIT, and a
        // release sets both bits because the key was down before it.
        MSG m{nullptr, message, vk, LPARAM(1) | ((repeat || up) ? KF_REPEAT_BIT : 0) | (up ? KF_UP_BIT : 0), 0};
        noteKeyMessage(m);
        return filter.nativeEventFilter(m);
    }
    bool down(UINT vk, bool repeat = false) { return send(WM_KEYDOWN, vk, repeat); }
    bool up(UINT vk) { return send(WM_KEYUP, vk); }

    Program program;
    TpWinEventFilter filter;
};

TEST_F(HotkeyRouting, AutoRepeatReachesOnlyRepeatableCommands) {
    EXPECT_TRUE(down(VK_OEM_4));
    EXPECT_TRUE(down(VK_OEM_4, true));
    EXPECT_TRUE(down(VK_OEM_4, true));
    up(VK_OEM_4);
    down(VK_CONTROL);
    EXPECT_TRUE(down('Z'));
    EXPECT_TRUE(down('Z', true)) << "a repeat of Undo is swallowed";
    EXPECT_TRUE(down('Z', true));
    up('Z');
    up(VK_CONTROL);
    // Three presses of the bracket run 2080 three times, while three of Ctrl+Z run 532 once,
    // though all of them are reported as handled.
    EXPECT_EQ(program.journal, (std::vector<std::string>{"exec 2080", "exec 2080", "exec 2080", "exec 532"}));
}

TEST_F(HotkeyRouting, ShiftedDigitsAndTheEqualsKeyAreTheirDefaults) {
    down(VK_CONTROL);
    EXPECT_TRUE(down(VK_OEM_PLUS)) << "Ctrl with the =/+ key is Ctrl++";
    up(VK_OEM_PLUS);
    up(VK_CONTROL);
    EXPECT_TRUE(down('1'));
    EXPECT_TRUE(up('1'));
    EXPECT_EQ(program.journal, (std::vector<std::string>{"exec 2150", "begin 2550", "end 2550"}));
}

TEST_F(HotkeyRouting, AltHeldAloneIsTheColourPickerAndAltWithAKeyIsNot) {
    EXPECT_FALSE(send(WM_SYSKEYDOWN, VK_MENU)) << "Alt goes on to the system";
    EXPECT_TRUE(filter.isAltHoldPending());
    // Called by hand in place of the timer, so the case neither waits nor depends on timing.
    filter.altHoldExpired();  // the 20 ms timer, Alt still down
    EXPECT_FALSE(send(WM_SYSKEYUP, VK_MENU)) << "a modifier's release is not swallowed";
    EXPECT_EQ(program.journal,
              (std::vector<std::string>{"tool+ 9000", "begin 2040", "tool- 9000", "end 2040"}));

    program.journal.clear();
    send(WM_SYSKEYDOWN, VK_MENU);
    EXPECT_TRUE(send(WM_SYSKEYDOWN, VK_OEM_4)) << "Alt+[ within the 20 ms";
    // The bracket key has already cancelled the pending hold, so this late expiry adds no "tool+"
    // or "begin" entry.
    filter.altHoldExpired();
    send(WM_SYSKEYUP, VK_OEM_4);
    send(WM_SYSKEYUP, VK_MENU);
    EXPECT_EQ(program.journal, (std::vector<std::string>{"exec 2070", "tool- 9000", "end 2040"}))
        << "no colour picker began; the release still reaches the tool and ends any pick";
}

TEST_F(HotkeyRouting, AHoldEndsAtTheNextPressAndTheInputBlockStopsCommands) {
    EXPECT_TRUE(down(VK_SPACE));
    EXPECT_TRUE(down(VK_SPACE, true)) << "the key's own repeat";
    EXPECT_TRUE(down('X')) << "ends the pan and does nothing else";
    EXPECT_TRUE(up(VK_SPACE));
    // X ends the pan through endTemporary and runs no command of its own. The later release of
    // Space still sends "end 502".
    EXPECT_EQ(program.journal, (std::vector<std::string>{"begin 502", "endTemporary", "end 502"}));

    program.journal.clear();
    program.stroke = true;
    EXPECT_FALSE(down('X')) << "left to the window while a stroke is painted";
    EXPECT_TRUE(down(VK_ESCAPE)) << "Escape passes the block";
    program.stroke = false;
    EXPECT_TRUE(down(VK_ESCAPE));
    // Both Escape presses are taken, but 9003 may run only once.
    EXPECT_EQ(program.journal, (std::vector<std::string>{"exec 9003"}));
}

TEST_F(HotkeyRouting, KeysUnderAModalBoxNeverReachTheHandler) {
    QMessageBox box;
    box.setModal(true);
    // show, unlike exec, returns at once, so the case can send keys while the box is up.
    box.show();
    EXPECT_FALSE(down(VK_DELETE));
    EXPECT_FALSE(down('B'));
    box.close();
    EXPECT_TRUE(program.journal.empty());
    EXPECT_FALSE(TpWinHotkeyHandler::processInstance().holdActive());
}

TEST_F(HotkeyRouting, AHeldKeyLetGoUnderAModalBoxEndsItsHoldAndTheBoxGetsTheRelease) {
    EXPECT_TRUE(down(VK_SPACE));
    QMessageBox box;
    box.setModal(true);
    box.show();
    EXPECT_FALSE(up('B')) << "a hold key, but not the held one: the box's alone";
    EXPECT_TRUE(TpWinHotkeyHandler::processInstance().holdActive());
    // The result and the effect differ here: false lets the message travel on to the box, yet the
    // handler has seen it and ended the hold.
    EXPECT_FALSE(up(VK_SPACE)) << "the box gets the release too";
    box.close();
    EXPECT_FALSE(TpWinHotkeyHandler::processInstance().holdActive());
    EXPECT_EQ(program.journal, (std::vector<std::string>{"begin 502", "end 502"}));
}

TEST_F(HotkeyRouting, MenusShowTheHandlersKeysAndRegistryLabels) {
    TpHotkeyRouting* routing = TpHotkeyRouting::current();
    ASSERT_NE(routing, nullptr);
    TpWinHotkeyHandler::processInstance().setCommandKey(532, 'Q');
    EXPECT_EQ(routing->commandForKey('Q'), 532);
    // The text before the tab is kept and the key after it replaced: Ctrl+Z gives way to Q.
    const omString::IString label = routing->labelWithKey(u"&Undo\tCtrl+Z", 0, 'Q');
    EXPECT_EQ(std::u16string(label.c_str()), u"&Undo\tQ");
    bool found = false;
    for (const auto& [command, key] : routing->firstKeys()) {
        found = found || (command == 532 && key == 'Q');
    }
    EXPECT_TRUE(found);
}

}  // namespace
