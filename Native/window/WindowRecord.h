#pragma once
// The window records behind HWND, internal to the layer.

#include "native/Types.h"
#include "native/Windows.h"

namespace native {

// What the layer knows of a window; the handle is the record's address, but callers only compare
// it and the layer looks every handle up before it touches a record.
class Window {
public:
    Window(DWORD thread, WNDPROC procedure) : thread(thread), procedure(procedure) {}

    const DWORD thread;
    const WNDPROC procedure;
};

// Calls the procedure of a message's window when it is a live window of the calling thread; the
// procedure's result, else 0.
LRESULT dispatchToWindow(const MSG& msg);

// Destroys every window of the thread; called when the thread's layer state goes.
void destroyWindowsOfThread(DWORD thread);

}  // namespace native
