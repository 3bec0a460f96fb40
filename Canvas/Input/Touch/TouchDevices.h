#pragma once
// Touch devices: the sources of TouchData. The Windows touch device reads the touch pointers of the
// canvas window's pointer messages and lets one finger draw; the Wacom device reads multi-touch
// tablets through the WacomMT library's callbacks. This system has no WacomMT library: its entry
// points are stand-bys that fail unless a caller installs others (tests do).

#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "Base/CallbackList.h"
#include "Canvas/Input/PenEvent.h"
#include "Canvas/Input/TouchMessageFilter.h"
#include "Canvas/Input/Touch/TouchData.h"
#include "Platform/Timer.h"

class TpTouchDevice {
public:
    virtual ~TpTouchDevice() = default;
    virtual bool start() = 0;
    virtual void stop() = 0;
};

// The touch pen event of a finger that draws: kind 3, pressure 1, upright.
TpPenEvent touchPenEvent(const TouchData& sample);

class TpWindowsTouchDevice : public TpTouchDevice {};

class TpWinWindowsTouchDevice : public TpWindowsTouchDevice, public IWin32TouchHandler {
public:
    enum Mode { kDrawing = 0, kGesture = 1, kUndecided = 2 };
    static constexpr int kIdleMs = 150;

    TpWinWindowsTouchDevice();
    ~TpWinWindowsTouchDevice() override;

    // Needs Windows 6.2, a multi-input digitiser that is ready, and a canvas window to filter.
    bool start() override;
    void stop() override;
    bool handlePointerMessage(native::UINT message, native::WPARAM wParam, native::LPARAM lParam) override;

    int mode() const { return m_mode; }
    // The handle of the device's recogniser, -1 while stopped.
    int recognizerHandle() const { return m_recognizer; }
    // 150 ms after the last gesture finger left: undecided again.
    void idleTimeout();

private:
    void routeToCanvas(const TouchData& sample);
    void routeToGestures(const TouchData& sample);
    bool pendingHoldsDown() const;

    CallbackList m_connections;
    int m_recognizer = -1;
    std::vector<TouchData> m_pending;
    int m_mode = kUndecided;
    int m_drawingPointer = -1;
    std::unordered_set<int> m_contacts = std::unordered_set<int>(10);  // 10 buckets
    omTimer m_idleTimer;
};

// The parts of the WacomMT interface this system relies on.
struct WacomMTCapability {
    int DeviceID = 0;
    int Type = 0;  // 0 opaque (a touchpad), otherwise integrated (a display)
    int FingerMax = 0;
    float LogicalWidth = 0;
    float LogicalHeight = 0;
    float PhysicalSizeX = 0;  // millimetres
    float PhysicalSizeY = 0;
};

struct WacomMTFinger {
    int FingerID = 0;
    float X = 0;  // screen pixels (integrated) or 0..1 (opaque)
    float Y = 0;
    float Width = 0;
    float Height = 0;
    int Confidence = 0;
    int TouchState = 0;  // 1 down, 2 hold, 3 up
};

struct WacomMTFingerCollection {
    int DeviceID = 0;
    int FingerCount = 0;
    const WacomMTFinger* Fingers = nullptr;
};

struct WacomMTHitRect {
    float originX = 0, originY = 0, width = 0, height = 0;
};

using WacomMTAttachCallback = void (*)(WacomMTCapability capability, void* userData);
using WacomMTDetachCallback = void (*)(int deviceId, void* userData);
using WacomMTFingerCallback = int (*)(WacomMTFingerCollection* fingers, void* userData);

// The twelve entry points; only Initialize, Quit and the attach, detach and finger registrations
// are called. All must be present for the library to count as loaded.
struct TpWacomMTEntryPoints {
    int (*initialize)(int version) = nullptr;
    void (*quit)() = nullptr;
    int (*getAttachedDeviceIDs)(int* ids, int size) = nullptr;
    int (*getDeviceCapabilities)(int id, WacomMTCapability* capability) = nullptr;
    int (*registerAttachCallback)(WacomMTAttachCallback callback, void* userData) = nullptr;
    int (*registerDetachCallback)(WacomMTDetachCallback callback, void* userData) = nullptr;
    int (*registerFingerReadCallback)(int id, const WacomMTHitRect* hitRect, int mode,
                                      WacomMTFingerCallback callback, void* userData) = nullptr;
    int (*registerBlobReadCallback)(int, const WacomMTHitRect*, int, void*, void*) = nullptr;
    int (*registerRawReadCallback)(int, int, void*, void*) = nullptr;
    int (*registerFingerReadHWND)(int, int, native::HWND, int) = nullptr;
    int (*registerBlobReadHWND)(int, int, native::HWND, int) = nullptr;
    int (*registerRawReadHWND)(int, int, native::HWND, int) = nullptr;
};

// Installs the entry points a later load finds (null: none, the system's case).
void setWacomMTLibrary(const TpWacomMTEntryPoints* library);

// Whether a finger is a real finger: confirmed after 40 ms resting within 5 mm (and at least 5 mm
// wide and high when the size is reported); once confirmed until it lifts.
class TpFingerConfirmation {
public:
    bool confident(const TouchData& sample, int deviceConfidence);

private:
    std::map<int, TouchData> m_first;
    std::map<int, bool> m_confirmed;
};

class TpWacomTouchDevice : public TpTouchDevice {
public:
    TpWacomTouchDevice() = default;
    ~TpWacomTouchDevice() override;

    bool start() override;
    void stop() override;
    // False: no hit rectangle, the whole device.
    virtual bool hitRectangle(WacomMTHitRect&) { return false; }

    bool isStarted() const { return m_started; }

    // The library's callbacks (on its own thread).
    void attach(const WacomMTCapability& capability);
    void detach(int deviceId);
    void fingers(const WacomMTFingerCollection& collection);

    // The sample of one finger of a device (the device's lock held).
    TouchData sampleOf(int deviceId, const WacomMTFinger& finger, double time);

private:
    void removeDevice(int deviceId);

    std::recursive_mutex m_mutex;  // the tables, shared with the library's thread
    std::map<int, WacomMTCapability> m_devices;
    std::map<int, int> m_recognizers;
    bool m_started = false;
    std::map<int, TpFingerConfirmation> m_trackers;
};

class TpWinWacomTouchDevice : public TpWacomTouchDevice {
public:
    bool hitRectangle(WacomMTHitRect&) override { return false; }
};
