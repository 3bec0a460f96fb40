/*
 * Runs a real frame and the real event filter against fakes that write the actions they receive,
 * as text lines, into one shared journal. A test compares those lines, and so checks what was
 * called, with which arguments and in which order, across both fakes. The answers the fakes give
 * come from public fields that the test sets beforehand. The fixture installs pointers to its own
 * members in process-wide places, so teardown has to take them out again before the members die.
 */
#pragma once
// Stand-ins for what the main frame and key routing reach above them (the window controller, the
// hotkey handler, the open document), and a fixture that installs a command context, the event
// filter and a created frame.

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../Native/tests/windowing/WindowFixture.h"
#include "App/Windows/FrameController.h"
#include "App/Windows/HotkeyRouting.h"
#include "App/Windows/PindleWindow.h"
#include "App/Windows/WinEventFilter.h"
#include "Commands/CommandManager/AnimDocument.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "native/Menus.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace frame_test {

using namespace native;

// The length is passed explicitly, so a NUL inside the string does not cut it short. The result is
// UTF-8, which lets tests compare with plain literals.
inline std::string narrow(const omString::IString& s) {
    return QString::fromStdU16String(std::u16string(s.c_str(), static_cast<std::size_t>(s.length()))).toStdString();
}

struct Journal {
    std::vector<std::string> lines;
    void note(const std::string& line) { lines.push_back(line); }
    // Matches a whole line, arguments included: "trigger" does not find "trigger 65".
    bool has(const std::string& line) const {
        for (const auto& l : lines) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
};

// Keeps only a reference to the journal, which must therefore outlive it.
class FakeController : public TpFrameController {
public:
    explicit FakeController(Journal& j) : j(j) {}
    // The answer closeDocument gives; false plays a user who cancels the close. The call is noted
    // either way.
    bool agreeToClose = true;
    std::vector<omString::IString> recent;

    bool closeDocument(bool quitting) override {
        j.note(std::string("closeDocument ") + (quitting ? "1" : "0"));
        return agreeToClose;
    }
    void showMainWindow() override { j.note("showMainWindow"); }
    void openPath(const omString::IString& path) override { j.note("openPath " + narrow(path)); }
    void openDroppedFiles(const std::vector<omString::IString>& paths) override {
        // One drop makes one line, with the paths in the order given: a and b become
        // "openDroppedFiles a b".
        std::string line = "openDroppedFiles";
        for (const auto& p : paths) {
            line += " " + narrow(p);
        }
        j.note(line);
    }
    void insertSnapshot(const std::vector<unsigned char>& dib) override {
        // Only the byte count is recorded, so a test sees a lost or added byte but not a changed
        // one.
        j.note("insertSnapshot " + std::to_string(dib.size()));
    }
    std::vector<omString::IString> recentFiles() override { return recent; }
    void wheelAt(int x, int y, int amount) override {
        j.note("wheelAt " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(amount));
    }
    void flushTabletQueue() override { j.note("flushTabletQueue"); }
    void displayScaleUpdated() override { j.note("displayScaleUpdated"); }
    void saveDocumentAs() override { j.note("saveDocumentAs"); }

private:
    Journal& j;
};

// Keys bound to commands; every operation noted with the Qt key it got.
class FakeHotkeys : public TpHotkeyRouting {
public:
    explicit FakeHotkeys(Journal& j) : j(j) {}
    // Maps a Qt key to its command; a key without an entry yields -1.
    std::map<int, int32_t> bindings;
    std::map<int, bool> holding;
    bool blocked = false;
    // Arms a single endPendingHold call. It is not tied to a key: the first key asked about uses
    // it up.
    bool pendingHold = false;
    std::vector<std::pair<int32_t, int>> keysOfCommands;

    int32_t commandForKey(int key) override {
        auto it = bindings.find(key);
        return it != bindings.end() ? it->second : -1;
    }
    // Indexing adds a false entry for an unknown key, so a key that was never held reads as not
    // held.
    bool isHoldActive(int key) override { return holding[key]; }
    bool shortcutsBlocked() override { return blocked; }
    // Returns true once and clears the flag, so a second release finds nothing pending and leaves
    // no line in the journal.
    bool endPendingHold(int key) override {
        if (pendingHold) {
            j.note("endPendingHold " + std::to_string(key));
            pendingHold = false;
            return true;
        }
        return false;
    }
    void trigger(int key) override { j.note("trigger " + std::to_string(key)); }
    void holdBegin(int key) override {
        j.note("holdBegin " + std::to_string(key));
        holding[key] = true;
    }
    void holdEnd(int key) override {
        j.note("holdEnd " + std::to_string(key));
        holding[key] = false;
    }
    void releaseHeldKey() override {
        j.note("releaseHeldKey");
        // Drops the holds of all keys at once, without a holdEnd line for each.
        holding.clear();
    }
    omString::IString labelWithKey(const omString::IString& text, int, int key) override {
        std::u16string t(text.c_str(), static_cast<std::size_t>(text.length()));
        // Cuts an existing key label at the tab before adding the new one, so repeated labelling
        // does not pile up: "Undo\tCtrl+Z" with key 90 becomes "Undo\tKey90". Text without a tab
        // is kept whole, because substr accepts the npos that find returns.
        t = t.substr(0, t.find(u'\t'));
        return omString::IString((t + u"\tKey" + QString::number(key).toStdU16String()).c_str());
    }
    std::vector<std::pair<int32_t, int>> firstKeys() override { return keysOfCommands; }

private:
    Journal& j;
};

// A document that remembers its modified flag, so tests can set the state and read back what the
// frame made of it.
class StillDocument : public TpPindleDocument {
public:
    bool modified = false;
    void setModified(bool on) override { modified = on; }
    bool isModified() const override { return modified; }
    omString::IString path() const override { return u"/tmp/still.tif"; }
};

// An animation with fixed answers: 12 frames, the first one current, the view range covering them
// all. It ignores changes to its state, setModified included.
class FlipbookDocument : public TpAnimDocument {
public:
    void setModified(bool) override {}
    int32_t getCurrentFrame() const override { return 1; }
    int32_t getFrameCount() const override { return 12; }
    int32_t getFrameRate() const override { return 12; }
    void getFrameRegion(int32_t region[4]) const override { region[0] = region[1] = region[2] = region[3] = 0; }
    bool isEditingBackground() const override { return false; }
    void beginPlayback() override {}
    void endPlayback() override {}
    int32_t getViewRangeStart() const override { return 1; }
    int32_t getViewRangeEnd() const override { return 12; }
    void showFrame(int32_t) override {}
};

// The texts of a menu's items in order ("-" for a separator).
inline std::vector<std::string> texts(HMENU menu) {
    std::vector<std::string> out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        MENUITEMINFOW info;
        // The first query passes no buffer and learns the item's type and text length. The second
        // fills a buffer one unit longer, for the terminator: "Open" reports 4 and needs 5.
        info.fMask = MIIM_STRING | MIIM_FTYPE;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), true, &info);
        if (info.fType & MFT_SEPARATOR) {
            // A separator still takes a place in the list, so indexes match the menu positions and
            // the list from ids().
            out.push_back("-");
            continue;
        }
        std::u16string text(info.cch + 1, u'\0');
        info.dwTypeData = text.data();
        info.cch = static_cast<UINT>(text.size());
        GetMenuItemInfoW(menu, static_cast<UINT>(i), true, &info);
        // Trims the buffer to the text before its NUL; otherwise the terminator would stay in the
        // string and break comparisons with literals.
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        out.push_back(QString::fromStdU16String(text).toStdString());
    }
    return out;
}

inline std::vector<UINT> ids(HMENU menu) {
    std::vector<UINT> out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        out.push_back(GetMenuItemID(menu, i));
    }
    return out;
}

inline bool greyed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
inline bool checked(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// A command context, the event filter, the fakes and a created frame; everything is taken out again.
class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TpCommandContext::install(&context);
        context.commandManager = &manager;
        TpHotkeyRouting::install(&hotkeys);
        filter.install();
    }
    void TearDown() override {
        // The frame goes first, while the controller, hotkeys and filter it may call are still in
        // place. Draining then deals with the messages its destruction left behind.
        frame.reset();
        window_fixture::drain();
        // The frame's destruction ends the loop; leave no quit behind for the next test.
        MSG m;
        while (PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        filter.uninstall();
        TpHotkeyRouting::install(nullptr);
        // The slot outlives the test, so a pointer left in it would lead the next test to a
        // document that is gone.
        currentDocumentSlot()->document = nullptr;
        TpCommandContext::install(nullptr);
    }
    // Creates and shows the frame.
    TpWin32PindleWindow& makeFrame() {
        frame = std::make_unique<TpWin32PindleWindow>(&controller);
        EXPECT_TRUE(frame->create());
        ShowWindow(frame->handle(), SW_SHOW);
        return *frame;
    }
    // May be called before makeFrame(), when only the slot is set. The slot holds a bare pointer,
    // so the document still belongs to the test.
    void setDocument(TpPindleDocument* document) {
        currentDocumentSlot()->document = document;
        if (frame) {
            frame->refreshDocumentMenus();
        }
    }
    // Needs a frame made by makeFrame(); the handle is read without a check.
    QMenuBar* qtBar() const { return hostWidget(frame->handle())->findChild<QMenuBar*>(); }
    // Opens the bar's top menu at the position as a user would, and closes it again.
    QMenu* openMenu(int position) {
        QMenuBar* bar = qtBar();
        QMenu* menu = bar->actions().at(position)->menu();
        // popup() returns at once, where exec() would wait in a loop of its own until the menu
        // closed. The short run afterwards lets the pending events take effect.
        menu->popup(QPoint(0, 20));
        testing_support::runFor(5);
        return menu;
    }
    void closeMenu(QMenu* menu) {
        menu->hide();
        testing_support::runFor(5);
    }

    // The order of declaration matters: both fakes bind to the journal when constructed, so it
    // comes first, and the frame comes last so that it is destroyed before everything it uses.
    Journal journal;
    FakeController controller{journal};
    FakeHotkeys hotkeys{journal};
    TpCommandManager manager;
    TpCommandContext context;
    TpWinEventFilter filter;
    std::unique_ptr<TpWin32PindleWindow> frame;
};

}  // namespace frame_test
