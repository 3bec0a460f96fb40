#pragma once
// The platform vocabulary of the native layer: handles, integer types and message records.
// Only this layer and the platform-facing classes above it use these names.

#include <cstdint>

namespace native {

class Window;  // a window record of the layer; handles are never dereferenced above it
using HWND = Window*;
struct Menu;         // a menu of the layer's menu model
using HMENU = Menu*;
struct AccelTable;   // an accelerator table
using HACCEL = AccelTable*;
struct CursorObject;  // a cursor
using HCURSOR = CursorObject*;
struct IconObject;    // an icon
using HICON = IconObject*;
struct DropRecord;   // the files of one drop
using HDROP = DropRecord*;
class Module;        // the program's resources or one mounted language library (native/Resources.h)
using HMODULE = Module*;
using HINSTANCE = HMODULE;

using UINT = unsigned int;
using DWORD = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;  // 0 success, negative failure (see Constants.h)
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;

struct POINT {
    LONG x = 0, y = 0;
};

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

// The 16-bit halves of message parameters; the signed forms read packed client or screen positions.
inline constexpr unsigned LOWORD(std::uintptr_t v) {
    return static_cast<unsigned>(v & 0xFFFF);
}
inline constexpr unsigned HIWORD(std::uintptr_t v) {
    return static_cast<unsigned>((v >> 16) & 0xFFFF);
}
inline constexpr int GET_X_LPARAM(std::intptr_t v) {
    return static_cast<std::int16_t>(v & 0xFFFF);
}
inline constexpr int GET_Y_LPARAM(std::intptr_t v) {
    return static_cast<std::int16_t>((v >> 16) & 0xFFFF);
}
inline constexpr std::intptr_t MAKELPARAM(int low, int high) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                                      ((static_cast<std::uint32_t>(high) & 0xFFFF) << 16));
}
inline constexpr std::uintptr_t MAKEWPARAM(unsigned low, unsigned high) {
    return static_cast<std::uintptr_t>(MAKELPARAM(static_cast<int>(low), static_cast<int>(high)) & 0xFFFFFFFF);
}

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
