#pragma once
// Windows of the layer. So far only message-only windows: a window procedure on the thread that
// created the window, with nothing on screen, for code that must receive posted messages on one
// thread (the web client's notify window). Windows with a class, geometry and a host widget extend
// these records later.

#include "native/Types.h"

namespace native {

// The procedure of a window: called on the window's thread for each message dispatched to it.
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A new message-only window of the calling thread with its procedure; null, with
// ERROR_INVALID_WINDOW_HANDLE, when the procedure is null. The window lives until DestroyWindow or
// until its thread ends.
HWND CreateMessageWindow(WNDPROC procedure);

// Destroys a window of the calling thread; messages still queued for it are dropped when they come
// up. False, with ERROR_INVALID_WINDOW_HANDLE, for a handle that is no live window of this thread.
bool DestroyWindow(HWND window);

// The handle names a live window.
bool IsWindow(HWND window);

// Queues a message for the window on its thread, from any thread; the pump there dispatches it to
// the window's procedure. False, with ERROR_INVALID_WINDOW_HANDLE, when the handle is no live
// window (null included), or with ERROR_INVALID_THREAD_ID when its thread has no queue any more.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace native
