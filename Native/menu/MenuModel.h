#pragma once
// The menu model behind HMENU, internal to the layer.

#include <string>
#include <vector>

#include "native/Menus.h"
#include "native/Types.h"

namespace native {

struct MenuItem {
    std::u16string text;
    UINT id = 0;
    HMENU subMenu = nullptr;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
};

struct Menu {
    bool bar = false;
    std::vector<MenuItem> items;
};

// The menu when the handle is live, else null.
Menu* menuFromHandle(HMENU menu);

// Shows the menu bar on the window's host (a new QMenuBar) or removes it (null).
void bindMenuBar(HWND window, HMENU menu);
// The menu's model changed: a window showing it as its bar refreshes after this turn of the loop.
void menuChanged(HMENU menu);

}  // namespace native
