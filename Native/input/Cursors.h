#pragma once
// The window under the pointer, told by the hosts' mouse events, for SetCursor.

#include "native/Types.h"

namespace native {

void noteWindowUnderPointer(HWND window);

}  // namespace native
