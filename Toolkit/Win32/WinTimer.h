#pragma once
// omUI::WinTimer: an omUI::Timer on a thread timer of the platform layer without a window; it fires
// from the thread's message dispatch (WM_TIMER). One process-wide table maps running timer ids to
// their timers.

#include "Toolkit/Platform/ToolkitImpl.h"
#include "native/Types.h"

namespace omUI {

class Timer;

class WinTimer : public ToolkitTimerImpl {
public:
    explicit WinTimer(Timer* owner);
    ~WinTimer() override;

    // Nothing while running. A timer the platform refuses stays stopped (a later start tries again).
    void start() override;
    void stop() override;

    native::UINT_PTR timerId() const { return m_id; }
    bool isRunning() const { return m_running; }

    // The interval in whole milliseconds: seconds x 1000 + 0.5, truncated.
    static native::UINT milliseconds(double seconds);
    // The timer of a running id, or null.
    static WinTimer* find(native::UINT_PTR id);

private:
    static void timerProc(native::HWND window, native::UINT message, native::UINT_PTR id, native::DWORD time);

    Timer* m_owner;
    native::UINT_PTR m_id = 0;
    bool m_running = false;
};

}  // namespace omUI
