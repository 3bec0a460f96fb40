#pragma once
// The platform vocabulary of the native layer: handles, integer types and message records.
// Only this layer and the platform-facing classes above it use these names.

#include <cstdint>

namespace native {

class Window;  // a window record of the layer; handles are never dereferenced above it
using HWND = Window*;

using UINT = unsigned int;
using DWORD = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;  // 0 success, negative failure (see Constants.h)
using ULONG = std::uint32_t;

// One queued message: the window it is for (null for a message to the thread), the message number
// and its two parameters, and the tick count (milliseconds) at which it was queued.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
};

// Timer procedure of thread timers (used by omTimer): window, WM_TIMER, timer id, tick count.
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR timerId, DWORD tickCount);

}  // namespace native
