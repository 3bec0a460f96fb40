#pragma once
// Keyboard and mouse input of hosted windows, and cursors.
//
// Key messages: WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held, and for F10)
// with the virtual key in wParam. lParam holds the repeat count (bits 0-15, always 1), the scan code
// (16-23), Alt held (29), the key was already down (30, KF_REPEAT_BIT: an auto-repeated key-down) and
// key up (31); its bits 32-63 carry the key's text, up to two UTF-16 units, which TranslateMessage
// posts as WM_CHAR. Mouse messages carry client coordinates and MK_* bits; the wheel carries screen
// coordinates and a signed delta in 120ths of a notch.

#include "native/Types.h"

class QKeyEvent;

namespace native {

// The layer's key table: Qt key code to virtual key (0 when none), and back (0 when none; letters and
// digits map to their Qt codes, which equal their virtual keys).
UINT virtualKeyFromQtKey(int qtKey);
int qtKeyFromVirtualKey(UINT virtualKey);
// The Qt key a hotkey counts for a virtual key: that of qtKeyFromVirtualKey, except that each punctuation
// key gives one fixed character of its engraving (';', '+', ',', '-', '.', '/', '`', '[', '\\', ']', '\'':
// the "=/+" key is '+', so Ctrl with it is the zoom-in key Ctrl++), and a code between '0' and 'Z'
// without an entry gives itself. 0 when the key has none.
int hotkeyQtKeyFromVirtualKey(UINT virtualKey);
// The virtual key of a Qt key event, independent of the shift state as the virtual keys are: Shift+1
// is '1' (Qt reports '!'), the "=/+" key is VK_OEM_PLUS. On X11 from the event's key code through the
// keyboard map at shift level 0; for events without one (offscreen, synthetic) from the Qt key with
// the shifted characters of the US layout put back on their keys. 0 when the key has none.
UINT virtualKeyOf(const QKeyEvent& event);

// The key state of the calling thread's messages: updated as key messages are taken from the queue,
// so it describes the key message being handled. The result's sign bit (negative value) means down,
// bit 0 that a toggle key (Caps Lock, Num Lock, Scroll Lock) is on.
short GetKeyState(int virtualKey);
// Now, not as of the message: Shift, Ctrl and Alt (also their left and right forms) from the window
// system's modifiers, every other key from the table. Negative when down.
short GetAsyncKeyState(int virtualKey);
// The 256 entries of the table; bit 0x80 down, bit 0x01 toggled.
bool GetKeyboardState(unsigned char* state);
// Clears the table (a window lost the keyboard and the key-ups went elsewhere).
void resetKeyboardState();

// Keys that Qt delivers to its own widgets (a Qt tool window with the focus) pass the message filter
// too, as WM_KEYDOWN / WM_KEYUP records for the window hosting the widget (null outside hosts); a
// record the filter takes is not delivered to the widget. Keys of hosts are messages already and
// are not seen twice. Off by default; main thread only.
void setQtKeyForwarding(bool on);

// Mouse tracking: WM_MOUSELEAVE when the pointer leaves the window (at once when it is outside
// already), WM_MOUSEHOVER when it rests for the hover time; each arming yields at most one of each.
struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;  // TME_LEAVE, TME_HOVER, TME_CANCEL
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;  // milliseconds; HOVER_DEFAULT is 400
};
bool TrackMouseEvent(TRACKMOUSEEVENT* track);

// Cursors. System cursors by id; a window's cursor is set by its WM_SETCURSOR handling (the class
// cursor by default) and by SetCursor, which applies to the window under the pointer (or holding
// the capture) and answers the previous cursor.
#define NATIVE_CURSOR_ID(n) reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(n))
inline const char16_t* const IDC_ARROW = NATIVE_CURSOR_ID(1);
inline const char16_t* const IDC_IBEAM = NATIVE_CURSOR_ID(2);
inline const char16_t* const IDC_WAIT = NATIVE_CURSOR_ID(3);
inline const char16_t* const IDC_CROSS = NATIVE_CURSOR_ID(4);
inline const char16_t* const IDC_SIZEALL = NATIVE_CURSOR_ID(5);
inline const char16_t* const IDC_SIZENS = NATIVE_CURSOR_ID(6);
inline const char16_t* const IDC_SIZEWE = NATIVE_CURSOR_ID(7);
inline const char16_t* const IDC_HAND = NATIVE_CURSOR_ID(8);
inline const char16_t* const IDC_NO = NATIVE_CURSOR_ID(9);
inline const char16_t* const IDC_APPSTARTING = NATIVE_CURSOR_ID(10);
#undef NATIVE_CURSOR_ID
// A system cursor (instance null); null for an unknown id. The handles live as long as the process.
HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* id);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
bool GetCursorPos(POINT* point);
bool SetCursorPos(int x, int y);
// Whether a cursor handle is one of LoadCursorW's or a live one of the two makers below.
bool isCursor(HCURSOR cursor);
// A cursor from a picture: width x height premultiplied BGRA pixels, rows top-down, stride bytes
// apart, with the hot spot in pixels from its top-left corner. Null for an empty picture.
HCURSOR CreateCursorFromPixels(const void* pixels, int width, int height, int stride, int hotX, int hotY);
// A cursor from a .cur file (its first image and hot spot); null when the file is missing or no
// cursor file.
HCURSOR LoadCursorFromFileW(const char16_t* path);
// The same from the bytes of a .cur file (a cursor resource).
HCURSOR CreateCursorFromCurBytes(const void* bytes, DWORD size);
// Frees a cursor of the two makers above (a current one is replaced by the arrow first); false for
// any other handle.
bool DestroyCursor(HCURSOR cursor);

}  // namespace native
