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

// Called by every pump and every native loop for each message it takes, before dispatching; true
// means the filter handled it and it is not dispatched. The filter may change the record (another
// window) before it is dispatched. Set before other threads pump. Returns the previous filter.
using MessageFilter = bool (*)(MSG& msg);
MessageFilter setMessageFilter(MessageFilter filter);

// A window procedure that throws never unwinds into Qt or the caller: the layer catches the exception
// where it called the procedure (dispatch, sends, paint and input from Qt's events), gives the handler
// the message and the exception's text (null when it is no std::exception) and answers 0. Without a
// handler one line goes to standard error. Returns the previous handler.
using ProcedureExceptionHandler = void (*)(UINT message, const char* what);
ProcedureExceptionHandler setProcedureExceptionHandler(ProcedureExceptionHandler handler);

// Takes (PM_REMOVE) or looks at (PM_NOREMOVE) the first queued message of the calling thread for the
// window (null: any window and the thread) whose number lies in [first, last] (0, 0: any). Messages
// sent from other threads are handled first. False when none waits.
bool PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
// Waits for and takes the next message as PeekMessage does. 0 for WM_QUIT, else 1. While it waits
// Qt's events are delivered, the layer's pump leaves the queue to it, and a Qt modal loop opened
// meanwhile drains the queue as the pump does.
int GetMessage(MSG* msg, HWND window, UINT first, UINT last);
// Waits until a message is queued for the calling thread (Qt's events are delivered meanwhile).
bool WaitMessage();
// Posts WM_CHAR for the text of a key-down taken from the queue; true when it posted one.
bool TranslateMessage(const MSG* msg);
// Queues WM_QUIT with the exit code for the calling thread. The pump, taking it outside any native
// loop, ends Qt's event loop with that code.
void PostQuitMessage(int exitCode);

// The filter, then TranslateMessage and DispatchMessage for one message taken by a loop.
void deliverMessage(MSG& msg);

// Runs a native loop nested in whatever runs now: takes the calling thread's messages in order and
// delivers them until done() holds after a message, or WM_QUIT arrives, which is re-posted so that
// the loop outside ends too. Gives true when done() ended it, false for WM_QUIT.
bool runNestedLoop(bool (*done)(void* context), void* context);

// While one of these lives, a native loop of the calling thread is innermost: the pump leaves the
// queue to it unless a Qt event loop is opened inside (a modal box), which then drains the queue.
class NativeLoopScope {
public:
    NativeLoopScope();
    ~NativeLoopScope();
    NativeLoopScope(const NativeLoopScope&) = delete;
    NativeLoopScope& operator=(const NativeLoopScope&) = delete;
};

// Shutdown has begun: every cross-thread SendMessage waiting now ends with 0 and later ones end at
// once with 0. Called by the main thread before it joins threads that may be sending to it.
void beginShutdown();
// Sends across threads wait again (a shutdown that was called off).
void cancelShutdown();
bool isShuttingDown();

}  // namespace native
