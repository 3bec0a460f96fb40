#pragma once
// Thread timers. A timer fires on the thread that set it, only while that thread runs its Qt event
// loop: each firing queues a WM_TIMER record {null, WM_TIMER, id, procedure} in the thread's queue,
// which the pump dispatches to the procedure. A timer keeps firing every interval until it is
// killed; while one of its records waits in the queue it queues no second one.

#include "native/Types.h"

namespace native {

// Sets a thread timer (window null; window timers come with windows, a window gives 0 and
// ERROR_INVALID_WINDOW_HANDLE). Without a window the event id is ignored and a new id, never 0 and
// never reused, is returned. The interval is raised to USER_TIMER_MINIMUM. Returns 0, with
// ERROR_NO_MESSAGE_LOOP, on a thread that has no Qt event dispatcher.
UINT_PTR SetTimer(HWND window, UINT_PTR eventId, UINT elapse, TIMERPROC procedure);

// Stops a timer of the calling thread and drops its record if one waits in the queue. False when
// the calling thread has no such timer.
bool KillTimer(HWND window, UINT_PTR timerId);

// Queues the records of the calling thread's due timers and dispatches every WM_TIMER record in its
// queue, leaving all other messages queued; for loops that must run timers and nothing else.
// Returns the number of records dispatched.
int pumpTimersOnly();

}  // namespace native
