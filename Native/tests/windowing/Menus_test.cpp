// The menu model with its by-position edits, the menu bar through a real QMenuBar (WM_INITMENU once
// per opening, WM_COMMAND per choice) and accelerator tables against real key events.
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "native/Input.h"
#include "native/Menus.h"

namespace {

using namespace native;
using namespace window_fixture;

// The first call supplies no buffer and learns the length from cch; the second fetches the text.
// For "&New\tCtrl+N" cch is 11, the buffer gets 12 places with the terminator, and cch comes back
// as 11 for the final cut.
std::u16string itemText(HMENU menu, UINT position) {
    MENUITEMINFOW info;
    info.fMask = MIIM_STRING;
    GetMenuItemInfoW(menu, position, true, &info);
    std::u16string text(info.cch + 1, u'\0');
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    GetMenuItemInfoW(menu, position, true, &info);
    text.resize(info.cch);
    return text;
}

bool insertItem(HMENU menu, UINT position, UINT id, const char16_t* text) {
    MENUITEMINFOW info;
    info.fMask = MIIM_STRING | MIIM_ID;
    info.wID = id;
    // The structure's text field is not const because reading an item writes through it. Here the
    // text is input, so the cast is needed for the type alone.
    info.dwTypeData = const_cast<char16_t*>(text);
    return InsertMenuItemW(menu, position, true, &info);
}

// File (New 33001, a separator, Recent submenu, Exit 33007) and Edit (Undo 33008).
struct MenuSet {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    // There is no destructor, so a test must destroy the menus itself. Destroying the bar takes
    // the submenus attached to it along; a menu that has been removed from its parent must be
    // destroyed on its own.
    MenuSet() {
        AppendMenuW(file, 0, 33001, u"&New\tCtrl+N");
        AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(recent, 0, 33024, u"Clear Recent");
        // With MF_POPUP the third argument is the submenu's handle and not a command id, so this
        // item has no id to be found by.
        AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"Open Recent");
        AppendMenuW(file, 0, 33007, u"E&xit");
        AppendMenuW(edit, 0, 33008, u"&Undo");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    }
};

TEST(NativeMenus, TheModelIsEditedByPositionAndByCommandThroughItsSubmenus) {
    MenuSet m;
    EXPECT_EQ(GetMenuItemCount(m.file), 4);
    EXPECT_EQ(GetMenuItemID(m.file, 0), 33001u);
    EXPECT_EQ(GetMenuItemID(m.file, 2), 0xFFFFFFFFu) << "a submenu item has no id";
    EXPECT_EQ(GetSubMenu(m.file, 2), m.recent);
    EXPECT_EQ(GetMenuItemID(m.file, 9), 0xFFFFFFFFu);
    EXPECT_EQ(itemText(m.file, 0), u"&New\tCtrl+N");

    // Inserting at 1 pushes the later items down, so File now reads New, Open, separator, Recent,
    // Exit. Positions used further down count from this order.
    ASSERT_TRUE(insertItem(m.file, 1, 33002, u"&Open..."));
    EXPECT_EQ(GetMenuItemID(m.file, 1), 33002u);
    EXPECT_EQ(GetMenuItemID(m.file, 2), 0u) << "the separator (id 0) moved down";
    ASSERT_TRUE(insertItem(m.file, 99, 33099, u"last"));
    EXPECT_EQ(GetMenuItemID(m.file, GetMenuItemCount(m.file) - 1), 33099u) << "past the end appends";

    // By command reaches into submenus, from the bar down.
    EXPECT_EQ(EnableMenuItem(m.bar, 33024, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(m.recent, 0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    // MF_BYCOMMAND is zero, so a call without MF_BYPOSITION searches by id. The next call finds
    // the same item by position and gets back the check mark set here.
    EXPECT_EQ(CheckMenuItem(m.bar, 33008, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(m.edit, 0, MF_BYPOSITION | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(m.bar, 12345, MF_GRAYED), 0xFFFFFFFFu);

    // RemoveMenu keeps a submenu alive, DeleteMenu destroys it.
    ASSERT_TRUE(RemoveMenu(m.file, 3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(m.recent));
    MENUITEMINFOW info;
    info.fMask = MIIM_STRING | MIIM_SUBMENU;
    info.hSubMenu = m.recent;
    info.dwTypeData = const_cast<char16_t*>(u"Open Recent");
    ASSERT_TRUE(InsertMenuItemW(m.file, 3, true, &info));
    EXPECT_EQ(GetSubMenu(m.file, 3), m.recent);
    // The id is searched from the bar and found in File. The second call fails because the item is
    // already gone.
    ASSERT_TRUE(RemoveMenu(m.bar, 33007, MF_BYCOMMAND));
    EXPECT_FALSE(RemoveMenu(m.bar, 33007, MF_BYCOMMAND));
    ASSERT_TRUE(DeleteMenu(m.file, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(m.recent));
    // The mask still includes MIIM_SUBMENU, so changing the handle alone makes this an attempt to
    // put File into itself.
    info.hSubMenu = m.file;
    EXPECT_FALSE(InsertMenuItemW(m.file, 0, true, &info)) << "a menu cannot hold itself";
    EXPECT_TRUE(DestroyMenu(m.bar));
    EXPECT_FALSE(IsMenu(m.file));
    // A destroyed menu gives -1, which keeps it apart from a living menu with no items.
    EXPECT_EQ(GetMenuItemCount(m.file), -1);
}

// The index is not checked here, so the caller must first know how many menus the bar has.
QMenu* topMenu(QMenuBar* bar, int index) {
    return bar->actions().at(index)->menu();
}

TEST(NativeMenus, TheBarSendsInitMenuOncePerOpeningShowsEditsMadeThenAndPostsTheChosenCommand) {
    log().clear();
    MenuSet m;
    Scoped frame(CreateWindowExW(0, testClass(), u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, m.bar,
                                 nullptr, nullptr));
    ShowWindow(frame, SW_SHOW);
    EXPECT_EQ(GetMenu(frame), m.bar);
    auto* qbar = hostWidget(frame)->findChild<QMenuBar*>();
    ASSERT_NE(qbar, nullptr);
    ASSERT_EQ(qbar->actions().size(), 2);
    EXPECT_EQ(qbar->actions().at(1)->text(), "&Edit");
    RECT client;
    GetClientRect(frame, &client);
    // The window is 300 high without counting a frame, so the client area is that height less the
    // menu bar's.
    EXPECT_EQ(client.bottom, 300 - qbar->sizeHint().height()) << "the bar is not client area";

    // While the bar opens, the window edits the File menu by position; the menu shows the edits.
    log().handlers[WM_INITMENU] = [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        EXPECT_EQ(reinterpret_cast<HMENU>(w), m.bar);
        insertItem(m.file, 0, 33074, u"/tmp/recent.qsp");
        EnableMenuItem(m.file, 33007, MF_GRAYED);
        return 0;
    };
    QMenu* file = topMenu(qbar, 0);
    QMenu* edit = topMenu(qbar, 1);
    file->popup(QPoint(0, 20));
    // Moving to the next menu of the open bar: one hides, the other shows in the same turn.
    file->hide();
    edit->popup(QPoint(40, 20));
    // The event loop has to turn for the bar to settle as open or closed. The same wait after
    // edit->hide() lets it count as closed, so the next popup is a new opening with its own
    // WM_INITMENU.
    testing_support::runFor(5);
    EXPECT_EQ(log().of(WM_INITMENU).size(), 1u);
    ASSERT_GE(file->actions().size(), 5);
    EXPECT_EQ(file->actions().at(0)->text(), "/tmp/recent.qsp");
    QAction* exit = file->actions().last();
    EXPECT_EQ(exit->text(), "E&xit");
    EXPECT_FALSE(exit->isEnabled());
    edit->hide();
    testing_support::runFor(5);
    file->popup(QPoint(0, 20));
    EXPECT_EQ(log().of(WM_INITMENU).size(), 2u) << "a new opening of the bar";

    file->actions().at(0)->trigger();
    file->hide();
    drain();
    ASSERT_EQ(log().of(WM_COMMAND).size(), 1u);
    // The high word of 0 marks a command chosen from a menu; accelerators send 1 there.
    EXPECT_EQ(log().of(WM_COMMAND)[0].wParam, MAKEWPARAM(33074, 0));

    // Changes to the bar itself show after this turn, or at once with DrawMenuBar.
    RemoveMenu(m.bar, 1, MF_BYPOSITION);
    EXPECT_EQ(qbar->actions().size(), 2);
    DrawMenuBar(frame);
    EXPECT_EQ(qbar->actions().size(), 1);
    SetMenu(frame, nullptr);
    GetClientRect(frame, &client);
    EXPECT_EQ(client.bottom, 300);
    // Edit was removed from the bar above and is no longer destroyed with it.
    DestroyMenu(m.edit);
    DestroyMenu(m.bar);
}

void key(QWidget* target, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(type, qtKey, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

// The filter receives nothing but the message, so its window and table are passed through these
// two variables.
HWND g_accelWindow = nullptr;
HACCEL g_table = nullptr;

// Without a table it lets messages through. A translated key counts as taken and does not reach
// the window as a key-down.
bool acceleratorFilter(MSG& msg) {
    return g_table != nullptr && TranslateAcceleratorW(g_accelWindow, g_table, &msg) != 0;
}

TEST(NativeMenus, AcceleratorsMatchKeyDownsWithExactModifiersInTableOrder) {
    log().clear();
    Scoped frame(createTop());
    ShowWindow(frame, SW_SHOW);
    QWidget* host = hostWidget(frame);
    const ACCEL entries[] = {{FVIRTKEY, static_cast<unsigned short>(VK_F1), 33016},
                             {FVIRTKEY, static_cast<unsigned short>(VK_BACK), 33013},
                             {FVIRTKEY | FCONTROL, 'S', 33003},
                             {FVIRTKEY, static_cast<unsigned short>(VK_F1), 1},  // shadowed by the first
                             {0, 'x', 33099}};
    g_table = CreateAcceleratorTableW(entries, 5);
    ASSERT_NE(g_table, nullptr);
    // A null buffer with room for 0 entries asks for the number of entries, shadowed ones
    // included.
    EXPECT_EQ(CopyAcceleratorTableW(g_table, nullptr, 0), 5);
    g_accelWindow = frame;
    const MessageFilter previous = setMessageFilter(&acceleratorFilter);

    key(host, QEvent::KeyPress, Qt::Key_F1);
    key(host, QEvent::KeyRelease, Qt::Key_F1);
    key(host, QEvent::KeyPress, Qt::Key_S);  // no Ctrl: no match
    key(host, QEvent::KeyRelease, Qt::Key_S);
    // Ctrl is pressed as a key of its own before S, as on a real keyboard, and released before
    // Backspace, whose entry asks for no modifier.
    key(host, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    key(host, QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    key(host, QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier);
    key(host, QEvent::KeyRelease, Qt::Key_Control);
    key(host, QEvent::KeyPress, Qt::Key_Backspace);
    // The queue must be emptied while the filter is still set, since the key messages pass it as
    // they are taken.
    drain();
    drain();
    setMessageFilter(previous);
    std::vector<WPARAM> commands;
    for (const Call& c : log().of(WM_COMMAND)) {
        commands.push_back(c.wParam);
    }
    // The commands follow the order of the key presses, so 33003 comes before 33013 although the
    // table lists them the other way round. F1 gives 33016 and not 1, because the first matching
    // entry wins.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(33016, 1), MAKEWPARAM(33003, 1), MAKEWPARAM(33013, 1)}));
    ASSERT_EQ(log().of(WM_KEYDOWN).size(), 2u) << "S without Ctrl and Ctrl itself reach the window";
    EXPECT_EQ(log().of(WM_KEYDOWN)[0].wParam, WPARAM{'S'});

    // An entry without FVIRTKEY is compared with a character, so the message is built by hand as a
    // WM_CHAR and passed straight to the translation.
    MSG character{frame, WM_CHAR, u'x', 0, 0};
    EXPECT_EQ(TranslateAcceleratorW(frame, g_table, &character), 1) << "a character entry matches WM_CHAR";
    EXPECT_TRUE(DestroyAcceleratorTable(g_table));
    EXPECT_EQ(TranslateAcceleratorW(frame, g_table, &character), 0) << "a destroyed table matches nothing";
    g_table = nullptr;
}

}  // namespace
