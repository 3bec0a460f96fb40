// The main frame under the offscreen platform: menus built from the menu resource and adapted to the
// environment and the document, states shown when a menu opens, hotkey texts, the recent files,
// accelerators and edit commands through real key events and menu choices, drops, the wheel,
// closing and the saved placement.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"
#include "App/Windows/ModelessDialogManager.h"
#include "native/GlobalMemory.h"
#include "native/Input.h"
#include "native/Resources.h"

namespace {

using namespace native;
using namespace frame_test;

// Sets or clears an environment variable for one scope. The destructor unsets it in either case.
// Only the pointer to the name is kept, so the name has to outlive the object, as the string
// literals used here do.
class ScopedEnv {
public:
    ScopedEnv(const char* name, bool set) : m_name(name) {
        if (set) {
            setenv(name, "", 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() { unsetenv(m_name); }

private:
    const char* m_name;
};

// A frame that notes the commands it is given before handling them.
class RecordingFrame : public TpWin32PindleWindow {
public:
    // The vector is held by reference, so the test sees each command as soon as it is given.
    RecordingFrame(TpFrameController* controller, std::vector<int>& commands)
        : TpWin32PindleWindow(controller), m_commands(commands) {}
    // The id is noted first, so it is listed whether or not the base class has anything to do for
    // it.
    void onCommand(int id, int code) override {
        m_commands.push_back(id);
        TpWin32PindleWindow::onCommand(id, code);
    }

private:
    std::vector<int>& m_commands;
};

// Only the A key carries text; the others are sent with an empty string, as keys that type
// nothing. sendEvent delivers before it returns, so the event can live on the stack.
void key(QWidget* target, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(type, qtKey, modifiers, qtKey == Qt::Key_A ? QStringLiteral("a") : QString());
    QCoreApplication::sendEvent(target, &event);
}

// Draining afterwards lets whatever the key posted run before the test looks at the result.
void press(QWidget* target, int qtKey) {
    key(target, QEvent::KeyPress, qtKey);
    key(target, QEvent::KeyRelease, qtKey);
    window_fixture::drain();
}

using MainFrame = FrameFixture;
using Scoped_window = window_fixture::Scoped;

// The Action menu belongs between View and Window and the Debug menu after Help, so the rows check
// places as well as presence.
TEST_F(MainFrame, TheBarHoldsTheMenusTheEnvironmentAsksFor) {
    struct Case {
        bool action, debug;
        std::vector<std::string> bar;
    };
    const Case cases[] = {
        {false, false, {"&File", "&Edit", "&Image", "&View", "&Window", "&Help"}},
        {true, false, {"&File", "&Edit", "&Image", "&View", "&Action", "&Window", "&Help"}},
        {true, true, {"&File", "&Edit", "&Image", "&View", "&Action", "&Window", "&Help", "&Debug"}},
    };
    for (const Case& c : cases) {
        // The variables are set before makeFrame() because the bar is built as the frame is
        // created. Each row destroys its frame, so the next one is built under its own variables.
        ScopedEnv action("QSP_ACTION", c.action);
        ScopedEnv debug("QSP_SHOW_DEBUG_MENU", c.debug);
        makeFrame();
        EXPECT_EQ(texts(frame->menuBar()), c.bar);
        EXPECT_EQ(frame->actionMenu() != nullptr, c.action);
        if (c.debug) {
            const std::vector<std::string> debugItems = texts(frame->debugMenu());
            ASSERT_GE(debugItems.size(), 6u);
            EXPECT_EQ(std::vector<std::string>(debugItems.begin(), debugItems.begin() + 7),
                      (std::vector<std::string>{"Load Brushes...", "Export Brushes...", "God UI...", "QSS Editor...",
                                                "Crash", "-", "&DovezUdod Info"}));
        }
        frame.reset();
    }
}

TEST_F(MainFrame, TheFrameShowsTheProgramsIcon) {
    makeFrame();
    const HICON icon = LoadIconW(nullptr, MAKEINTRESOURCE(201));
    ASSERT_NE(icon, nullptr);
    // Asking with no module or with the program's own gives the same handle, so the icon is not
    // decoded a second time. An id without a resource gives null.
    EXPECT_EQ(LoadIconW(GetModuleHandle(nullptr), MAKEINTRESOURCE(201)), icon) << "decoded once";
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCE(202)), nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(frame->handle(), WM_GETICON, ICON_BIG, 0)), icon);
    QWidget* host = hostWidget(frame->handle());
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->windowIcon().isNull());
    WNDCLASSEXW windowClass;
    ASSERT_TRUE(GetClassInfoExW(nullptr, TpWin32PindleWindow::windowClassName(), &windowClass));
    EXPECT_EQ(windowClass.hIcon, icon);
    // A small icon alone stands in for the big one; WM_SETICON answers the icon it replaced.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(frame->handle(), WM_SETICON, ICON_BIG, 0)), icon);
    // The big icon has just been cleared and no small one is set, so the host has nothing left to
    // show.
    EXPECT_TRUE(host->windowIcon().isNull());
    SendMessage(frame->handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    EXPECT_FALSE(host->windowIcon().isNull());
}

TEST_F(MainFrame, HelpAndFileMenusAreAdaptedAtCreation) {
    makeFrame();
    EXPECT_EQ(texts(frame->helpMenu()),
              (std::vector<std::string>{"Quillstead Help\tF1", "Quillstead &Blog", "-", "Download Free Extras", "-",
                                        "&About Quillstead Pro", "&What's New"}));
    const std::vector<std::string> file = texts(frame->fileMenu());
    // These are positions 4 to 10, just after the submenu of recent files at position 3.
    EXPECT_EQ(std::vector<std::string>(file.begin() + 4, file.begin() + 11),
              (std::vector<std::string>{"Open previous &recovery", "-", "&Save\tCtrl+S", "Save &As...\tCtrl+Shift+S",
                                        "Save a &Copy As...", "-", "Add &Image..."}))
        << "the export items are out; recovery stays until the first document";
    // A position of -1 means that the command is not in the menu.
    EXPECT_EQ(TpWin32Window::findCommandPosition(frame->windowMenu(), 33208), -1);
}

TEST_F(MainFrame, DocumentsOfEitherKindBringTheirItemsOnceAndTakeThemAway) {
    makeFrame();
    StillDocument still;
    FlipbookDocument flipbook;
    // The File menu with a still document is the yardstick: after each visit of a flipbook it must
    // read exactly the same, separators included.
    const std::vector<std::string> stillFile = [&] {
        setDocument(&still);
        return texts(frame->fileMenu());
    }();
    EXPECT_EQ(TpWin32Window::findCommandPosition(frame->fileMenu(), 33025), -1) << "recovery hidden";
    for (int round = 0; round < 2; ++round) {
        // Setting the same document twice must change nothing the second time. The second round
        // then shows that items taken away can come back, still once.
        setDocument(&flipbook);
        setDocument(&flipbook);
        const std::vector<std::string> file = texts(frame->fileMenu());
        const int copy = TpWin32Window::findCommandPosition(frame->fileMenu(), 33022);
        ASSERT_GE(copy, 0);
        // Beside the still document's menu the flipbook adds three entries, two exports and a
        // separator, which is why two separators stand next to each other.
        EXPECT_EQ(std::vector<std::string>(file.begin() + copy, file.begin() + copy + 6),
                  (std::vector<std::string>{"Save a &Copy As...", "Export Current Frame...", "Export Flipbook...", "-",
                                            "-", "Add &Image..."}));
        const std::vector<std::string> window = texts(frame->windowMenu());
        EXPECT_EQ(std::count(window.begin(), window.end(), "Animation Timeline"), 1);
        EXPECT_EQ(TpWin32Window::findCommandPosition(frame->windowMenu(), 33208), 13);
        EXPECT_EQ(window.at(14), "-");
        setDocument(&still);
        setDocument(&still);
        EXPECT_EQ(texts(frame->fileMenu()), stillFile) << "round " << round;
        EXPECT_EQ(TpWin32Window::findCommandPosition(frame->windowMenu(), 33208), -1);
    }
    ScopedEnv recovery("QSP_ENABLE_RECOVERY_MENU_ITEM", true);
    frame.reset();
    // The old document is taken out of the slot first, so that the new frame starts without one
    // and setting the still document is a real first document. With the variable set, the recovery
    // item then stays.
    currentDocumentSlot()->document = nullptr;
    makeFrame();
    setDocument(&still);
    EXPECT_GE(TpWin32Window::findCommandPosition(frame->fileMenu(), 33025), 0);
}

TEST_F(MainFrame, OpeningAMenuGreysAndChecksItemsByTheDocumentAndTheSavedPanels) {
    TpAppModelessDialogManager& panels = TpAppModelessDialogManager::instance();
    // The flags are written before the frame is made because the first opening takes its check
    // marks from them. Later openings ask the panes, so 33177 loses its mark below although its
    // flag is still set.
    panels.setFlag(TpAppModelessDialogManager::kToolPaletteVisible, true);
    panels.setFlag(TpAppModelessDialogManager::kLayersEditorVisible, false);
    makeFrame();
    HMENU bar = frame->menuBar();
    QMenu* file = openMenu(0);
    // The states are looked up from the bar by command id, so one opening of the File menu is
    // enough to check items wherever they stand.
    EXPECT_TRUE(greyed(bar, 33006)) << "Print without a document";
    EXPECT_TRUE(greyed(bar, 33003));
    EXPECT_TRUE(checked(bar, 33177)) << "first opening: the saved tool palette state";
    EXPECT_FALSE(checked(bar, 33179));
    // The action is searched for by its text on each call instead of being kept, so a menu opened
    // later is asked for its own. The cast on the last return gives both returns the same type,
    // which the lambda needs.
    auto print = [&] {
        for (QAction* a : file->actions()) {
            if (a->text().startsWith("&Print")) {
                return a;
            }
        }
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(print(), nullptr);
    EXPECT_FALSE(print()->isEnabled()) << "the Qt menu shows the state";
    closeMenu(file);

    StillDocument still;
    still.modified = true;
    setDocument(&still);
    file = openMenu(0);
    EXPECT_FALSE(greyed(bar, 33006));
    EXPECT_FALSE(greyed(bar, 33003)) << "Save: the document is modified";
    EXPECT_TRUE(print()->isEnabled());
    EXPECT_FALSE(checked(bar, 33177)) << "later openings ask the panes";
    closeMenu(file);

    ShowWindow(frame->handle(), SW_MINIMIZE);
    // An unmodified document would grey Save if the states were refreshed. It stays enabled from
    // the opening before, which shows that the refresh is skipped.
    still.modified = false;
    file = openMenu(0);
    EXPECT_FALSE(greyed(bar, 33003)) << "nothing changes while the frame is minimised";
    closeMenu(file);
}

TEST_F(MainFrame, RecentFilesAreRebuiltOnEveryOpeningAndGreyedWhenThereAreNone) {
    makeFrame();
    HMENU recent = GetSubMenu(frame->fileMenu(), 3);
    ASSERT_NE(recent, nullptr);
    QMenu* file = openMenu(0);
    // The submenu is addressed by its position, as it has no command id of its own.
    EXPECT_TRUE((GetMenuState(frame->fileMenu(), 3, MF_BYPOSITION) & MF_GRAYED) != 0);
    closeMenu(file);
    for (int i = 1; i <= 5; ++i) {
        controller.recent.push_back(omString::IString(QString("/tmp/r%1.tif").arg(i).toStdU16String().c_str()));
    }
    // The second opening must give the same seven entries; a list that was only added to would
    // grow.
    for (int opening = 0; opening < 2; ++opening) {
        file = openMenu(0);
        // The path added last comes first: r5 has 33078 and r1 has 33074. Below them come a
        // separator, listed as 0, and the fixed item 33024.
        EXPECT_EQ(ids(recent), (std::vector<UINT>{33078, 33077, 33076, 33075, 33074, 0, 33024}));
        EXPECT_EQ(texts(recent).front(), "/tmp/r5.tif");
        EXPECT_FALSE((GetMenuState(frame->fileMenu(), 3, MF_BYPOSITION) & MF_GRAYED) != 0);
        closeMenu(file);
    }
}

TEST_F(MainFrame, HotkeyTextsFollowTheBindingsAndMenuTextsDropTheirShortcutPart) {
    // The bindings are in place before the frame is made, as its menu texts take them up. Command
    // 535 has key 0x43, which is 67, and so Copy reads "Key67".
    hotkeys.keysOfCommands = {{535, 0x43}, {543, 0x53}, {9999, 1}};
    makeFrame();
    EXPECT_EQ(texts(frame->editMenu()).at(4), "&Copy\tKey67");
    // The part after the tab goes, but the mnemonic ampersand stays. A command that is in no menu
    // gives an empty text.
    EXPECT_EQ(narrow(frame->menuTextForCommand(543)), "&Save");
    EXPECT_EQ(narrow(frame->menuTextForCommand(1)), "");
    frame->updateMenuHotkeyLabel(606, 0x58);
    EXPECT_EQ(narrow(frame->menuTextForCommand(606)), "Symmetry X");
    EXPECT_EQ(texts(frame->imageMenu()).back(), "Free Symmetry");

    // A parenthesised mnemonic is dropped, other parentheses and ampersands stay.
    HMENU file = frame->fileMenu();
    MENUITEMINFOW info;
    // "(&v)" and "(&S)" hold an ampersand and one character and are dropped. "(&Xy)" holds two
    // characters and stays, as does the ampersand standing alone, which leaves "Sae (&Xy) & more".
    std::u16string text = u"Sa(&v)e (&Xy) & more(&S)\tCtrl+S";
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    // The item is 33003 as a menu id and 543 as a command; the text set under the first is read
    // back under the second.
    SetMenuItemInfoW(file, 33003, false, &info);
    EXPECT_EQ(narrow(frame->menuTextForCommand(543)), "Sae (&Xy) & more");
}

TEST_F(MainFrame, AcceleratorsAndMenuChoicesReachTheFrameAsCommands) {
    std::vector<int> commands;
    frame = std::make_unique<RecordingFrame>(&controller, commands);
    ASSERT_TRUE(frame->create());
    ShowWindow(frame->handle(), SW_SHOW);
    QWidget* host = hostWidget(frame->handle());
    // The focus is set on both sides, in Qt and in the native layer, so that the keys sent to the
    // host count as typed into the frame.
    host->setFocus();
    SetFocus(frame->handle());
    press(host, Qt::Key_Backspace);
    press(host, Qt::Key_F1);
    press(host, Qt::Key_Delete);
    // Three keys are pressed and two commands arrive: Backspace gives 33013 and F1 gives 33016.
    EXPECT_EQ(commands, (std::vector<int>{33013, 33016})) << "Delete is never an accelerator";

    commands.clear();
    QMenu* view = openMenu(3);
    view->actions().at(0)->trigger();
    closeMenu(view);
    window_fixture::drain();
    EXPECT_EQ(commands, (std::vector<int>{33311}));
}

TEST_F(MainFrame, TheActionCommandsRunOnlyWithTheActionMenu) {
    struct Recorder : omActionRecorderServices {
        void startRecording() override { ++started; }
        int started = 0;
    } recorder;
    omActionRecorderServices::install(&recorder);
    // The command is given directly, so the menu's absence alone cannot stop it; without the
    // variable the frame itself has to refuse.
    for (const bool actionMenu : {false, true}) {
        SCOPED_TRACE(actionMenu ? "QSP_ACTION set" : "QSP_ACTION unset");
        ScopedEnv env("QSP_ACTION", actionMenu);
        recorder.started = 0;
        makeFrame();
        frame->onCommand(33222, 0);  // Start Recording, posted whether or not the menu shows it
        EXPECT_EQ(recorder.started, actionMenu ? 1 : 0);
        // The frame is destroyed and its posted messages are drained while the variable still has
        // this round's setting.
        frame.reset();
        window_fixture::drain();
    }
    // The recorder is local to the test, so it is taken out before it goes out of scope.
    omActionRecorderServices::install(nullptr);
}

TEST_F(MainFrame, InATextFieldBackspaceAndDeleteEditTheTextAndTheEditItemsActOnIt) {
    std::vector<int> commands;
    frame = std::make_unique<RecordingFrame>(&controller, commands);
    ASSERT_TRUE(frame->create());
    ShowWindow(frame->handle(), SW_SHOW);
    // Both keys are bound to a command, so the missing "trigger" entry below shows that the field
    // came first and not that there was nothing to run.
    hotkeys.bindings[Qt::Key_Delete] = 534;
    hotkeys.bindings[Qt::Key_Backspace] = 534;
    auto* field = new QLineEdit(hostWidget(frame->handle()));
    field->setText("abcdef");
    field->show();
    field->setFocus();
    // Qt reports a focus widget only within the active window, so the host is activated before the
    // focus is checked.
    QApplication::setActiveWindow(hostWidget(frame->handle()));
    ASSERT_EQ(QApplication::focusWidget(), field);
    // The cursor stands between c and d: Backspace removes the c and Delete the d, which leaves
    // "abef".
    field->setCursorPosition(3);
    press(field, Qt::Key_Backspace);
    press(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "abef");
    EXPECT_TRUE(commands.empty()) << "no accelerator";
    EXPECT_FALSE(journal.has("trigger " + std::to_string(Qt::Key_Delete))) << "no hotkey";

    // The Edit menu follows the field: Copy and Clear need a selection, Paste text on the clipboard.
    QApplication::clipboard()->setText("pasted");
    field->setSelection(0, 2);
    QMenu* edit = openMenu(1);
    EXPECT_FALSE(greyed(frame->menuBar(), 33011));
    EXPECT_FALSE(greyed(frame->menuBar(), 33013));
    EXPECT_FALSE(greyed(frame->menuBar(), 33012));
    closeMenu(edit);
    // The edit commands act on the focused field, so the focus is put back after the menu has been
    // open.
    field->setFocus();
    frame->onCommand(33011, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), "ab");
    // The selection is still "ab", so Clear leaves "ef", and undo brings back the text as it was
    // before.
    frame->onCommand(33013, 0);
    EXPECT_EQ(field->text(), "ef");
    frame->onCommand(33008, 0);
    EXPECT_EQ(field->text(), "abef") << "undo in the field";
    frame->onCommand(33009, 0);
    EXPECT_EQ(field->text(), "abef") << "redo does nothing";
    field->deselect();
    edit = openMenu(1);
    // Without a selection Copy is greyed, while 33014 stays available because it does not depend
    // on one.
    EXPECT_TRUE(greyed(frame->menuBar(), 33011));
    EXPECT_FALSE(greyed(frame->menuBar(), 33014));
    closeMenu(edit);
    delete field;
}

TEST_F(MainFrame, DroppedRegularFilesOpenInDropOrderAndNothingElseIsHandedOn) {
    makeFrame();
    QTemporaryDir dir;
    const QString a = dir.filePath("a.tif"), b = dir.filePath("b.png"), fifo = dir.filePath("pipe");
    for (const QString& f : {a, b}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A pipe is a local path that exists and is no folder, yet opening one can wait for a writer
    // without end. It must be sorted out by its file type.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // event() is protected in QWidget but public in QObject, hence the cast; the call still
        // reaches the widget's own override.
        static_cast<QObject*>(hostWidget(frame->handle()))->event(&event);
        window_fixture::drain();
    };
    // Six addresses go in and two come out, b before a as dropped. The folder, the pipe, the web
    // address and the missing file are left out without stopping the rest.
    drop({QUrl::fromLocalFile(b), QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(fifo),
          QUrl("https://example.org/c.tif"), QUrl::fromLocalFile(a), QUrl::fromLocalFile(dir.filePath("missing"))});
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"openDroppedFiles " + b.toStdString() + " " + a.toStdString()}));
    journal.lines.clear();
    // With no usable file the controller is not called at all, instead of being given an empty
    // list.
    drop({QUrl::fromLocalFile(dir.path())});
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(MainFrame, TheWheelIsHandedOnInNotchesOfTheScrollLines) {
    makeFrame();
    QApplication::setWheelScrollLines(3);
    // With 3 scroll lines the unit is 120 / 3 = 40. From 40 upwards the delta is counted in units
    // times 3: 120 gives 3 * 3 = 9 and 240 gives 18. Smaller deltas are multiplied directly: 20
    // gives 60 and -39 gives -117.
    const std::pair<int, int> cases[] = {{120, 9}, {-120, -9}, {240, 18}, {20, 60}, {-39, -117}, {40, 3}};
    for (const auto& [delta, amount] : cases) {
        journal.lines.clear();
        // A negative delta is cut to 16 bits to fit the high word and is read back with its sign.
        // The point in lParam is signed as well, as on a screen left of the primary one, so -5 has
        // to survive.
        SendMessage(frame->handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(delta) & 0xFFFF),
                    MAKELPARAM(-5, 7));
        EXPECT_EQ(journal.lines, (std::vector<std::string>{"wheelAt -5 7 " + std::to_string(amount)})) << delta;
    }
    // At 200 lines, 120 / 200 leaves no whole unit, and nothing is handed on.
    QApplication::setWheelScrollLines(200);
    journal.lines.clear();
    SendMessage(frame->handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_TRUE(journal.lines.empty());
    // The setting belongs to the whole application, so it goes back to 3 for the tests that
    // follow.
    QApplication::setWheelScrollLines(3);
}

TEST_F(MainFrame, ClosingAsksTheControllerAndKeepsThePlacementOnlyWhenItAgrees) {
    omPreferenceRect& saved = omUserPreference::lookupRect(u"Pindle Window Normal Position");
    // An empty rectangle makes it visible whether closing has written to the preference, which
    // outlives the frame.
    saved = omPreferenceRect{0, 0, 0, 0};
    makeFrame();
    HWND h = frame->handle();
    ShowWindow(h, SW_SHOWNORMAL);
    MoveWindow(h, 20, 30, 400, 300, false);
    // A refusal must leave both the window and the saved rectangle alone; the same message is then
    // sent again with consent.
    controller.agreeToClose = false;
    SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(saved, (omPreferenceRect{0, 0, 0, 0}));
    controller.agreeToClose = true;
    SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(saved.right - saved.left, 400);
    EXPECT_EQ(saved.bottom - saved.top, 300);
    // Two entries, because the controller is asked each time, the refused close included.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"closeDocument 1", "closeDocument 1"}));
}

// The frame's end is the program's: it ends the loops running then, a modal dialog's with the
// application's, and leaves none behind that ends a later loop at once.
TEST_F(MainFrame, DestroyingTheFrameEndsTheLoopsRunningThenAndNoLaterOne) {
    makeFrame();
    QTimer stuck;
    stuck.setSingleShot(true);
    // A safeguard: if the loops did not end, the application would exit with -1 after a minute,
    // and the comparison with 0 would fail instead of the test hanging.
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    stuck.start(60000);
    bool dialogEnded = false;
    // The loops are nested: the application's loop runs this timer, which opens a dialog with a
    // loop of its own, and the frame is destroyed from inside that one. Both have to end for the
    // test to go on.
    QTimer::singleShot(0, [&] {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] { frame.reset(); });
        dialog.exec();
        dialogEnded = true;
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(dialogEnded);
    stuck.stop();

    // Destroyed outside any loop: the next modal run stays until it is answered.
    makeFrame();
    frame.reset();
    window_fixture::drain();  // the posted quit meets no loop and goes
    QDialog dialog;
    // The dialog answers itself after 20 ms with 5. A quit left over from the frame would end it
    // earlier with another result. The plain event loop below checks the same with 7.
    QTimer::singleShot(20, &dialog, [&dialog] { dialog.done(5); });
    EXPECT_EQ(dialog.exec(), 5);
    QEventLoop loop;
    QTimer::singleShot(20, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

TEST_F(MainFrame, TheFrameOpensAtItsSavedPlaceMovedOntoTheScreen) {
    omPreferenceRect& saved = omUserPreference::lookupRect(u"Pindle Window Normal Position");
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The saved rectangle is 300 by 200 and starts 100 to the left of the work area. The frame
    // must be moved right to the area's edge with its size and top unchanged.
    saved = omPreferenceRect{work.x() - 100, work.y() + 50, work.x() + 200, work.y() + 250};
    frame = std::make_unique<TpWin32PindleWindow>(&controller);
    ASSERT_TRUE(frame->create());
    RECT r;
    GetWindowRect(frame->handle(), &r);
    EXPECT_EQ(r.left, work.x());
    EXPECT_EQ(r.top, work.y() + 50);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
    // The frame also has the maximised style, although its rectangle is the saved one.
    EXPECT_TRUE((GetWindowLongPtrW(frame->handle(), GWL_STYLE) & WS_MAXIMIZE) != 0);
    frame.reset();
    saved = omPreferenceRect{0, 0, 0, 0};
    omPreferenceResetEventHandler::broadcastReset(8, false);
}

TEST_F(MainFrame, WithCtrlHeldAtStartTheSavedPlaceIsIgnored) {
    omPreferenceRect& saved = omUserPreference::lookupRect(u"Pindle Window Normal Position");
    saved = omPreferenceRect{10, 20, 310, 220};
    // The frame does not exist yet when Ctrl has to go down, so another window receives the key.
    // GetKeyState then reports it as held while the frame is created.
    Scoped_window other(window_fixture::createTop());
    ShowWindow(other, SW_SHOW);
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(hostWidget(other), &ctrl);
    window_fixture::drain();
    ASSERT_LT(GetKeyState(VK_CONTROL), 0);
    frame = std::make_unique<TpWin32PindleWindow>(&controller);
    ASSERT_TRUE(frame->create());
    RECT r;
    GetWindowRect(frame->handle(), &r);
    // Where the system puts the frame is not fixed, so the test asks only that it is not exactly
    // the saved rectangle.
    EXPECT_FALSE(r.left == 10 && r.top == 20 && r.right == 310 && r.bottom == 220) << "the system's place";
    // Ctrl is released again, so that a frame made later does not ignore its saved place.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(hostWidget(other), &release);
    window_fixture::drain();
    saved = omPreferenceRect{0, 0, 0, 0};
}

TEST_F(MainFrame, ApplicationMessagesOpenPathsAndSnapshotsAndIgnoreEmptyOnes) {
    makeFrame();
    HWND h = frame->handle();
    // calloc fills the buffer with zeros, so the copied text is terminated without a further step.
    auto* path = static_cast<char16_t*>(std::calloc(261, sizeof(char16_t)));
    std::u16string text = u"/tmp/sent.tif";
    std::copy(text.begin(), text.end(), path);
    SendMessage(h, 0x8009, 0, reinterpret_cast<LPARAM>(path));
    // A message without a path leaves no entry, not even "showMainWindow": the journal below has
    // one such line for the path and one for the snapshot.
    SendMessage(h, 0x8009, 0, 0);
    // The 48 bytes come back as the number in "insertSnapshot 48". The block belongs to the frame
    // once the message is sent, so the test does not free it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 48);
    SendMessage(h, 0x8008, 8, reinterpret_cast<LPARAM>(block));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"showMainWindow", "openPath /tmp/sent.tif", "showMainWindow",
                                                       "insertSnapshot 48"}));
    EXPECT_EQ(GlobalSize(block), 0u) << "the frame freed the block";
}

}  // namespace
