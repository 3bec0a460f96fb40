#pragma once
// Tablet PC ink input. The ink collector calls its event sink on threads of its own; the sink turns
// the events into private messages (0x8001 to 0x8007) to its window, and the window's ink handler
// turns those into pen events of kind 2 on the window's thread. A watchdog ends a stroke whose end
// event never came.
//
// This system has no ink collector: omInkCapture::open fails, so enabling fails (after the tablet-PC
// test, which this system answers no unless configured). The sink's arithmetic (omInkEvents) and the
// window side are complete; the sink is driven through plain calls in place of the collector's.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Base/CallbackList.h"
#include "Canvas/Input/DeviceInputBase.h"
#include "Platform/Timer.h"
#include "native/Types.h"

inline constexpr native::UINT WM_INK_PEN_DOWN = 0x8001;     // lParam the cursor id
inline constexpr native::UINT WM_INK_PACKET = 0x8003;       // wParam sub-pixel bytes and raw pressure
inline constexpr native::UINT WM_INK_ERASER_BEGIN = 0x8004;  // sent
inline constexpr native::UINT WM_INK_IN_AIR = 0x8005;
inline constexpr native::UINT WM_INK_ERASER_END = 0x8006;    // sent
inline constexpr native::UINT WM_INK_PEN_UP = 0x8007;        // lParam the last pixel position

// The event sink's state and arithmetic. The conversion from ink space to pixels is the renderer's;
// here a scale per axis (pixels per ink unit) measured from it.
class omInkEvents {
public:
    // Ink space (0.01 mm) to screen pixels.
    using InkToPixel = void (*)(int inkX, int inkY, int& pixelX, int& pixelY);

    void setWindow(native::HWND window) { m_window = window; }
    void setConverter(InkToPixel converter) { m_converter = converter; }
    // The scale from 256 conversions per axis at most (see the measurement in the source).
    void measureScale();

    // Events, by the collector's names. A cursor down of a tablet without hard proximity (a mouse,
    // a touch screen) posts no pen-down.
    void cursorDown(int cursorId, bool inverted, bool hardProximity, int pressureMinimum, int pressureMaximum);
    // values: packetCount packets of the same number of values (x, y, then pressure when present).
    void newPackets(int packetCount, const std::int32_t* values, int valueCount);
    void newInAirPackets(int packetCount, const std::int32_t* values, int valueCount, bool inverted);
    void stroke(int cursorId);
    void cursorOutOfRange(int cursorId);
    // The pressed button of the stroke is up (or unknown): the stroke ends.
    void cursorButtonUp(int cursorId, bool pressedButtonUp);

    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }
    int activityStamp() const { return m_activity.load(); }
    void pressureRange(int& minimum, int& maximum) const {
        minimum = m_pressureMinimum;
        maximum = m_pressureMaximum;
    }
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }

private:
    void postPenUp();
    void checkEraser(bool inverted);
    native::LPARAM lastPixel() const;

    native::HWND m_window = nullptr;
    InkToPixel m_converter = nullptr;
    bool m_paused = false;
    int m_cursorId = 0;
    bool m_penDown = false;
    bool m_eraser = false;
    std::atomic<int> m_activity{0};
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int m_lastPixelX = 0;
    int m_lastPixelY = 0;
    int m_lastRawX = -1;
    int m_lastRawY = -1;
    int m_pressureMaximum = 0;
    int m_pressureMinimum = 0;
    int m_packetCounter = 0;
    int m_inAirCounter = 0;
};

// The ink capture: the collector and its sink. No collector exists here: open fails.
class omInkCapture {
public:
    native::HRESULT open(native::HWND window);
    omInkEvents& events() { return m_events; }

private:
    omInkEvents m_events;
};

// The watchdog: every 100 ms, when the sink showed no activity for a whole period, a pen-up at the
// cursor is posted.
class omInkHelper {
public:
    omInkHelper(native::HWND window, omInkCapture* capture);
    ~omInkHelper();
    void start();
    void stop();
    void tick();
    bool isRunning() const { return m_timer.isRunning(); }

private:
    CallbackList m_connections;
    native::HWND m_window;
    omInkCapture* m_capture;
    int m_lastStamp = 0;
    omTimer m_timer;
};

class TpInkInput : public TpDeviceInputBase {
public:
    explicit TpInkInput(TpPenInputWindow* window) : TpDeviceInputBase(window) {}
    explicit TpInkInput(TpDeviceEventHandler* handler) : TpDeviceInputBase(handler) {}
    ~TpInkInput() override;

    // False unless a tablet PC, the target does not use Wintab, and the capture opens.
    bool enable();
    // As enable, with a capture made elsewhere (tests: a sink without a collector).
    void enableWith(std::unique_ptr<omInkCapture> capture);
    void rebuildPressureMapping();

    // The private messages.
    void penDown();
    void packet(native::LPARAM lParam, unsigned subPixelPair, unsigned rawPressure);
    void eraserBegin();
    void eraserEnd();
    void penUp(native::LPARAM lParam);

    void pauseInput();
    void resumeInput();

    omInkCapture* capture() { return m_capture.get(); }
    omInkHelper* watchdog() { return m_watchdog.get(); }

private:
    TpPenEvent inkEvent(native::LPARAM lParam, unsigned subPixelPair, float pressure) const;

    std::unique_ptr<omInkCapture> m_capture;
    std::unique_ptr<omInkHelper> m_watchdog;
};
