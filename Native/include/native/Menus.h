#pragma once
// Menus and accelerator tables.
//
// A menu is the layer's model (items by position: text, id, submenu, separator, state); a menu bar set
// on a top-level window is shown by a QMenuBar at the top of its host, read from the model whenever a
// menu opens, so edits by position made before or while handling WM_INITMENU show. Opening the bar
// sends WM_INITMENU once (moving between its menus sends no second one); choosing an item posts
// WM_COMMAND with the item's id and 0 in the high word. Main thread only.

#include "native/Types.h"

namespace native {

struct MENUITEMINFOW {
    UINT cbSize = sizeof(MENUITEMINFOW);
    UINT fMask = 0;   // MIIM_*
    UINT fType = 0;   // MFT_STRING or MFT_SEPARATOR (with MIIM_TYPE or MIIM_FTYPE)
    UINT fState = 0;  // MFS_* (with MIIM_STATE)
    UINT wID = 0;     // with MIIM_ID
    HMENU hSubMenu = nullptr;  // with MIIM_SUBMENU
    void* hbmpChecked = nullptr;
    void* hbmpUnchecked = nullptr;
    UINT_PTR dwItemData = 0;
    // With MIIM_STRING (or MIIM_TYPE and MFT_STRING): the text to set, or the buffer to fill, cch
    // units long; reading with a null buffer gives the text's length in cch.
    char16_t* dwTypeData = nullptr;
    UINT cch = 0;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its submenus; a window showing it as its bar shows none.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);

// Inserts before the item at the position (or with the id), or at the end for a position past it.
bool InsertMenuItemW(HMENU menu, UINT item, bool byPosition, const MENUITEMINFOW* info);
// MF_STRING (0), MF_SEPARATOR or MF_POPUP (idOrSubMenu is then the submenu), with MF_GRAYED/MF_CHECKED.
bool AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, const char16_t* text);
// Takes an item out (MF_BYPOSITION or MF_BYCOMMAND, searching submenus); RemoveMenu keeps its
// submenu alive, DeleteMenu destroys it.
bool RemoveMenu(HMENU menu, UINT item, UINT flags);
bool DeleteMenu(HMENU menu, UINT item, UINT flags);

int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
// The id at the position; 0xFFFFFFFF for a submenu item or a bad position.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
bool GetMenuItemInfoW(HMENU menu, UINT item, bool byPosition, MENUITEMINFOW* info);
bool SetMenuItemInfoW(HMENU menu, UINT item, bool byPosition, const MENUITEMINFOW* info);
// MF_ENABLED / MF_GRAYED / MF_DISABLED and MF_CHECKED / MF_UNCHECKED, by command or position; the
// previous state, or 0xFFFFFFFF when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

// The window's menu bar (null removes it; the old menu is not destroyed).
bool SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
// Shows the bar's current model now (changes to the bar itself show after the next turn of the loop
// otherwise).
bool DrawMenuBar(HWND window);

// Accelerator tables: entries matched against key-down messages in table order.
struct ACCEL {
    unsigned char fVirt = 0;  // FVIRTKEY with FSHIFT, FCONTROL, FALT; without FVIRTKEY key is a character
    unsigned short key = 0;
    unsigned short cmd = 0;
};
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
bool DestroyAcceleratorTable(HACCEL table);
// The entries of a table (all of them when the buffer is null: the count).
int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count);
// When the key message matches an entry (a virtual-key entry: WM_KEYDOWN or WM_SYSKEYDOWN with that
// key and exactly the entry's Shift, Ctrl and Alt as the key state has them; a character entry:
// WM_CHAR with that character) sends WM_COMMAND with the entry's id and 1 in the high word to the
// window, and answers 1; else 0.
int TranslateAcceleratorW(HWND window, HACCEL table, MSG* msg);

}  // namespace native
