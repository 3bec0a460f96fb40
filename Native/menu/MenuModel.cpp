// The menu model: items by position, edits by position or by command.
#include "Native/menu/MenuModel.h"

#include <algorithm>
#include <unordered_set>

#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/LastError.h"

namespace native {

namespace {

// Holds the menus behind HMENU and the functions that create, edit, query and destroy them. A
// handle is the Menu's own address, valid only while it is in liveMenus(), and menuFromHandle
// makes that check before a menu is read. Most edits find their item with locate, change it and
// then call menuChanged with the menu that really holds it, which may be a submenu of the one the
// caller named. SetMenu ties a menu to a window and has the bar built.
std::unordered_set<Menu*>& liveMenus() {
    static auto* menus = new std::unordered_set<Menu*>;
    return *menus;
}

HMENU newMenu(bool bar) {
    auto* menu = new Menu;
    menu->bar = bar;
    liveMenus().insert(menu);
    return menu;
}

// The item by position, or by command searched depth first through the submenus; its menu too.
MenuItem* locate(HMENU handle, UINT item, bool byPosition, HMENU* owner = nullptr) {
    // A dead submenu handle yields null here, so a search by command passes over it and goes on
    // with the next entry.
    Menu* menu = menuFromHandle(handle);
    if (menu == nullptr) {
        return nullptr;
    }
    if (byPosition) {
        if (item >= menu->items.size()) {
            return nullptr;
        }
        if (owner != nullptr) {
            *owner = handle;
        }
        // Points into the vector, so it is good only until an item is inserted into or erased from
        // that menu.
        return &menu->items[item];
    }
    for (MenuItem& entry : menu->items) {
        // Entries that open a submenu and separators are never found by command, only by position.
        if (entry.subMenu == nullptr && !entry.separator && entry.id == item) {
            if (owner != nullptr) {
                *owner = handle;
            }
            return &entry;
        }
        if (entry.subMenu != nullptr) {
            if (MenuItem* found = locate(entry.subMenu, item, false, owner)) {
                return found;
            }
        }
    }
    return nullptr;
}

UINT menuModelStateOf(const MenuItem& item) {
    return (item.grayed ? MF_GRAYED : 0) | (item.checked ? MF_CHECKED : 0) | (item.subMenu ? MF_POPUP : 0) |
           (item.separator ? MF_SEPARATOR : 0);
}

bool takeOut(HMENU handle, UINT item, UINT flags, bool destroySubMenu) {
    HMENU owner = nullptr;
    MenuItem* entry = locate(handle, item, (flags & MF_BYPOSITION) != 0, &owner);
    if (entry == nullptr) {
        return false;
    }
    Menu* menu = menuFromHandle(owner);
    // Saved first, because the erase below leaves entry pointing at a different item or past the
    // end.
    const HMENU subMenu = entry->subMenu;
    menu->items.erase(menu->items.begin() + (entry - menu->items.data()));
    // DeleteMenu destroys the submenu along with its item; RemoveMenu leaves it alive for the
    // caller to reuse or destroy.
    if (destroySubMenu && subMenu != nullptr) {
        DestroyMenu(subMenu);
    }
    menuChanged(owner);
    return true;
}

void applyInfo(MenuItem& item, const MENUITEMINFOW& info) {
    // Only fields named in fMask change, so SetMenuItemInfoW can alter one property and keep the
    // rest. The type goes first because the MIIM_TYPE text test below relies on the new separator
    // value.
    const bool typeSet = (info.fMask & (MIIM_TYPE | MIIM_FTYPE)) != 0;
    if (typeSet) {
        item.separator = (info.fType & MFT_SEPARATOR) != 0;
    }
    if ((info.fMask & MIIM_STRING) != 0 || ((info.fMask & MIIM_TYPE) != 0 && !item.separator)) {
        // A null string clears the text.
        item.text = info.dwTypeData != nullptr ? std::u16string(info.dwTypeData) : std::u16string();
    }
    if ((info.fMask & MIIM_ID) != 0) {
        item.id = info.wID;
    }
    if ((info.fMask & MIIM_SUBMENU) != 0) {
        // A handle that is not live is stored as null, which makes the item a plain command.
        item.subMenu = menuFromHandle(info.hSubMenu);
    }
    if ((info.fMask & MIIM_STATE) != 0) {
        item.grayed = (info.fState & MFS_GRAYED) != 0;
        item.checked = (info.fState & MFS_CHECKED) != 0;
    }
}

}  // namespace

Menu* menuFromHandle(HMENU menu) {
    return menu != nullptr && liveMenus().count(menu) != 0 ? menu : nullptr;
}

HMENU CreateMenu() {
    return newMenu(true);
}

HMENU CreatePopupMenu() {
    return newMenu(false);
}

bool IsMenu(HMENU menu) {
    return menuFromHandle(menu) != nullptr;
}

bool DestroyMenu(HMENU handle) {
    Menu* menu = menuFromHandle(handle);
    if (menu == nullptr) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    // Leaves the live set before the recursion, so a menu reached again through its own submenus
    // is refused instead of being deleted twice.
    liveMenus().erase(menu);
    for (MenuItem& item : menu->items) {
        if (item.subMenu != nullptr) {
            DestroyMenu(item.subMenu);
        }
    }
    // Only compares handles and schedules; by the time a bar showing this menu rebuilds, the
    // handle is dead and the bar comes out empty.
    menuChanged(handle);
    delete menu;
    return true;
}

bool InsertMenuItemW(HMENU handle, UINT item, bool byPosition, const MENUITEMINFOW* info) {
    Menu* menu = menuFromHandle(handle);
    if (menu == nullptr || info == nullptr) {
        SetLastError(menu == nullptr ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_PARAMETER);
        return false;
    }
    // A null submenu is accepted as none. A menu inside itself is refused, since locate would
    // descend into it without end.
    if ((info->fMask & MIIM_SUBMENU) != 0 && info->hSubMenu != nullptr &&
        (info->hSubMenu == handle || menuFromHandle(info->hSubMenu) == nullptr)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    // Must start as handle: locate leaves owner untouched when it finds nothing, and the item is
    // then appended to the menu named by the caller.
    HMENU owner = handle;
    std::size_t position = menu->items.size();
    if (byPosition) {
        // Positions past the end append: 7 in a menu of three items becomes 3.
        position = std::min<std::size_t>(item, menu->items.size());
    } else if (MenuItem* before = locate(handle, item, false, &owner)) {
        position = static_cast<std::size_t>(before - menuFromHandle(owner)->items.data());
    }
    MenuItem entry;
    applyInfo(entry, *info);
    Menu* target = menuFromHandle(owner);
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
    menuChanged(owner);
    return true;
}

bool AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, const char16_t* text) {
    MENUITEMINFOW info;
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    info.fType = (flags & MF_SEPARATOR) != 0 ? MFT_SEPARATOR : MFT_STRING;
    info.fState = ((flags & MF_GRAYED) != 0 ? MFS_GRAYED : 0) | ((flags & MF_CHECKED) != 0 ? MFS_CHECKED : 0);
    if ((flags & MF_SEPARATOR) == 0) {
        info.fMask |= MIIM_STRING;
        // The cast only satisfies the field's type; applyInfo reads the text and copies it.
        info.dwTypeData = const_cast<char16_t*>(text);
    }
    if ((flags & MF_POPUP) != 0) {
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = reinterpret_cast<HMENU>(idOrSubMenu);
    } else {
        info.fMask |= MIIM_ID;
        info.wID = static_cast<UINT>(idOrSubMenu);
    }
    // The largest position is clamped to the item count, which puts the item last.
    return InsertMenuItemW(menu, 0xFFFFFFFF, true, &info);
}

bool RemoveMenu(HMENU menu, UINT item, UINT flags) {
    return takeOut(menu, item, flags, false);
}

bool DeleteMenu(HMENU menu, UINT item, UINT flags) {
    return takeOut(menu, item, flags, true);
}

int GetMenuItemCount(HMENU handle) {
    Menu* menu = menuFromHandle(handle);
    return menu != nullptr ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuItem* item = position < 0 ? nullptr : locate(menu, static_cast<UINT>(position), true);
    // An item with a submenu has no command to report, so it gives the same value as a missing
    // one.
    return item == nullptr || item->subMenu != nullptr ? 0xFFFFFFFF : item->id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuItem* item = position < 0 ? nullptr : locate(menu, static_cast<UINT>(position), true);
    return item != nullptr ? item->subMenu : nullptr;
}

bool GetMenuItemInfoW(HMENU menu, UINT item, bool byPosition, MENUITEMINFOW* info) {
    MenuItem* entry = info != nullptr ? locate(menu, item, byPosition) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    if ((info->fMask & (MIIM_TYPE | MIIM_FTYPE)) != 0) {
        info->fType = entry->separator ? MFT_SEPARATOR : MFT_STRING;
    }
    if ((info->fMask & MIIM_ID) != 0) {
        info->wID = entry->id;
    }
    if ((info->fMask & MIIM_SUBMENU) != 0) {
        info->hSubMenu = entry->subMenu;
    }
    if ((info->fMask & MIIM_STATE) != 0) {
        info->fState = (entry->grayed ? MFS_GRAYED : 0) | (entry->checked ? MFS_CHECKED : 0);
    }
    if ((info->fMask & MIIM_STRING) != 0 || ((info->fMask & MIIM_TYPE) != 0 && !entry->separator)) {
        const UINT length = static_cast<UINT>(entry->text.size());
        // The check for a positive cch also keeps cch - 1 from wrapping round. For "Open", a cch
        // of 3 copies "Op" and a terminator and sets cch to 2; a null buffer sets it to 4, so the
        // caller needs room for 5.
        if (info->dwTypeData != nullptr && info->cch > 0) {
            const UINT n = std::min(length, info->cch - 1);
            std::copy_n(entry->text.data(), n, info->dwTypeData);
            info->dwTypeData[n] = 0;
            info->cch = n;
        } else {
            info->cch = length;
        }
    }
    return true;
}

bool SetMenuItemInfoW(HMENU menu, UINT item, bool byPosition, const MENUITEMINFOW* info) {
    HMENU owner = nullptr;
    MenuItem* entry = info != nullptr ? locate(menu, item, byPosition, &owner) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    // Overwrites the submenu handle without destroying the menu it held before, which remains the
    // caller's.
    applyInfo(*entry, *info);
    menuChanged(owner);
    return true;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    HMENU owner = nullptr;
    MenuItem* entry = locate(menu, item, (flags & MF_BYPOSITION) != 0, &owner);
    if (entry == nullptr) {
        return 0xFFFFFFFF;
    }
    const UINT previous = entry->grayed ? MF_GRAYED : MF_ENABLED;
    // Grayed and disabled share one flag, so an item disabled with MF_DISABLED later reports
    // MF_GRAYED.
    entry->grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
    menuChanged(owner);
    return previous;
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    HMENU owner = nullptr;
    MenuItem* entry = locate(menu, item, (flags & MF_BYPOSITION) != 0, &owner);
    if (entry == nullptr) {
        return 0xFFFFFFFF;
    }
    const UINT previous = entry->checked ? MF_CHECKED : MF_UNCHECKED;
    // Without MF_CHECKED in flags the mark is removed, so the call sets the state and does not
    // toggle it.
    entry->checked = (flags & MF_CHECKED) != 0;
    menuChanged(owner);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* entry = locate(menu, item, (flags & MF_BYPOSITION) != 0);
    return entry != nullptr ? menuModelStateOf(*entry) : 0xFFFFFFFF;
}

bool SetMenu(HWND window, HMENU menu) {
    Window* record = ownWindow(window);
    // Only a window without a parent can carry a menu bar. Null is allowed and removes the bar;
    // the menu set before is not destroyed.
    if (record == nullptr || record->parent != nullptr || (menu != nullptr && menuFromHandle(menu) == nullptr)) {
        return false;
    }
    record->menu = menu;
    bindMenuBar(window, menu);
    return true;
}

HMENU GetMenu(HWND window) {
    Window* record = ownWindow(window);
    // The record may still hold a menu destroyed since SetMenu, so the handle is checked again and
    // reads as null.
    return record != nullptr ? menuFromHandle(record->menu) : nullptr;
}

}  // namespace native
