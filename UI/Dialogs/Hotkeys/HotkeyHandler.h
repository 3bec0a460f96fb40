#pragma once
// The seam of the hotkey handler and its file as the preferences reach them, whose makers the hotkeys
// install, declared in the library below that reads it. No library includes this header.

#include "XML/PreferenceOwners/HotkeyHandler.h"
