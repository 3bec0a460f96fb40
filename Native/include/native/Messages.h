#pragma once
// Per-thread message queues and their pump on Qt's event loop.
//
// Every thread that calls into the layer has a queue. Any thread may post to it; the owning thread
// takes the messages in order, from its Qt event loop, passes each to the message filter and
// dispatches what the filter leaves.

#include "native/Types.h"

namespace native {

// The layer's id of the calling thread (never 0). The first call on a thread creates its queue.
DWORD GetCurrentThreadId();

// Queues a message for the thread (hwnd null) from any thread. False, with ERROR_INVALID_THREAD_ID,
// when no such thread has a queue.
bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Calls what the message is for: a WM_TIMER record calls its timer procedure, and only when that is
// the procedure of a live timer of the calling thread. Gives the procedure's result, else 0.
LRESULT DispatchMessage(const MSG* msg);

// Called by every pump for each message it takes, before dispatching; true means the filter handled
// it and it is not dispatched. Set before other threads pump. Returns the previous filter.
using MessageFilter = bool (*)(MSG& msg);
MessageFilter setMessageFilter(MessageFilter filter);

}  // namespace native
