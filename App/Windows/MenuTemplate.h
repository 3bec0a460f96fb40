#pragma once
// Menus and accelerator tables from the program's resources (language library first). A menu
// resource is XML: <menu> holding <popup text> (a submenu), <item id text> and <separator/>; an
// accelerator resource is <accelerators> holding <accel key virt cmd> with numbers in decimal or
// "0x" hexadecimal.

#include <cstddef>

#include "native/Constants.h"
#include "native/Menus.h"

// A new menu bar built from the menu resource; null when the resource is missing or malformed.
native::HMENU loadMenuResource(const char16_t* name);
native::HMENU loadMenuResource(unsigned id);
// The same from bytes already read.
native::HMENU menuFromTemplate(const void* data, std::size_t size);

// A new accelerator table from the resource; null when it is missing or malformed.
native::HACCEL loadAcceleratorResource(const char16_t* name);
native::HACCEL acceleratorsFromTemplate(const void* data, std::size_t size);
