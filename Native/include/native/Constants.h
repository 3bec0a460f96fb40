#pragma once
// Message numbers, limits and error codes of the native layer. Values are the layer's own; where
// the program's messages or stored data fix a value, that value is used.

#include "native/Types.h"

namespace native {

// Messages.
inline constexpr UINT WM_TIMER = 0x0113;  // a due thread timer, taken from the queue like any message
inline constexpr UINT WM_APP = 0x8000;    // the program's own messages start above this

// The program's own messages, posted to its main window.
// 0x8010: a web request has ended; wParam is its request record, lParam 0.
inline constexpr UINT WM_APP_HTTP_RESPONSE = WM_APP + 16;

// Thread timers (omTimer): shorter intervals, 0 included, are raised to the minimum.
inline constexpr UINT USER_TIMER_MINIMUM = 10;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// Codes of GetLastError.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_NO_MESSAGE_LOOP = 1;        // the calling thread runs no Qt event loop
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 2;  // no such window
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 3;      // no such thread, or it has no queue
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 4;         // no such file
inline constexpr DWORD ERROR_BAD_FORMAT = 5;             // the file is not what the call reads
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;         // no such memory block or graphics object
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;      // an allocation failed
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;     // a header or size out of range

// Results of the COM-style calls (streams, shell folders).
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = -1;
inline constexpr HRESULT E_OUTOFMEMORY = -2;
inline constexpr HRESULT E_INVALIDARG = -3;
inline constexpr bool SUCCEEDED(HRESULT result) {
    return result >= 0;
}
inline constexpr bool FAILED(HRESULT result) {
    return result < 0;
}

}  // namespace native
