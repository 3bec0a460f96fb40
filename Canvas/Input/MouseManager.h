#pragma once
// TpMouseMgr: the mouse of a native window as pen events (device kind 1). Mouse messages are ignored
// for 50 ms after pen activity (the tablet handlers call suppressMouse), and while a tablet handler is
// active a click is held back for 20 ms, so that a pen-down arriving meanwhile cancels it.

#include <vector>

#include "Base/CallbackList.h"
#include "Canvas/Input/DeviceInputBase.h"
#include "Platform/Timer.h"

class TpMouseMgr : public TpDeviceInputBase {
public:
    static constexpr int kSuppressionMs = 50;
    static constexpr int kReplayMs = 20;

    explicit TpMouseMgr(TpPenInputWindow* window);
    ~TpMouseMgr() override;

    // WM_LBUTTONDOWN, WM_LBUTTONUP and WM_MOUSEMOVE.
    void buttonDown(native::LPARAM lParam, native::WPARAM wParam);
    void buttonUp(native::LPARAM lParam, native::WPARAM wParam);
    void move(native::LPARAM lParam, native::WPARAM wParam);
    // WM_POINTERDOWN, before the touch filter and the pointer handler; the position is the message's
    // client point packed like a mouse lParam.
    bool pointerDown(native::LPARAM packedClientPosition, native::WPARAM wParam);

    // Mouse messages are ignored for the next 50 ms (each call restarts the interval).
    void suppressMouse();
    // Drops a held-back click: a tablet pen-down takes its place.
    void cancelQueue();

    bool isSuppressed() const { return m_suppressed; }
    bool isQueuing() const { return m_queuing; }

    // The timers' expiry operations.
    void endSuppression();
    void replay();

private:
    enum QueuedKind { kUp = 0, kDown = 1, kMove = 2 };
    struct Queued {
        int kind;
        TpPenEvent event;
    };

    TpPenEvent mouseEvent(native::LPARAM lParam, float pressure) const;
    bool tabletContactDown() const;
    bool tabletActive() const;

    CallbackList m_connections;
    omTimer m_suppressionTimer;
    bool m_suppressed = false;
    bool m_queuing = false;
    std::vector<Queued> m_queue;
    omTimer m_replayTimer;
};
