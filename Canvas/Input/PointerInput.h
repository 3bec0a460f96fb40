#pragma once
// TpPointerInput: the pen pointers of a native window (WM_POINTER* messages of pen pointers) as pen
// events of kind 2, with sub-pixel positions from the HIMETRIC location, conditioned pressure, tilt
// and barrel rotation. In-contact updates are drained from the frame history in one go, thinned when
// long; hover reaches the window at most 60 times a second.

#include <map>

#include "Canvas/Input/DeviceInputBase.h"
#include "Canvas/Input/HoverLimiter.h"
#include "native/Pointer.h"

// A digitiser's HIMETRIC-to-screen mapping.
struct TpPointerDeviceRects {
    float scaleX = 0.0f;  // HIMETRIC units per screen pixel
    float scaleY = 0.0f;
    bool valid = false;
    int displayLeft = 0;  // screen pixels
    int displayTop = 0;
    int deviceLeft = 0;   // HIMETRIC
    int deviceTop = 0;
};

// Tilt in degrees (each -90..90) to altitude and azimuth in degrees; azimuth in [0, 360).
void tiltToAltitudeAzimuth(float tiltX, float tiltY, float& altitude, float& azimuth);

class TpPointerInput : public TpDeviceInputBase {
public:
    explicit TpPointerInput(TpPenInputWindow* window);

    // False before Windows 6.2; otherwise builds the pressure mapping and becomes active.
    bool enable();
    // The pointer-input conditioner over [0, 1024 / "Pen Pressure Multiplier"].
    void rebuildPressureMapping();
    // The display layout changed: every digitiser is measured again.
    void forgetDevices();
    // True when the message was taken.
    bool handleMessage(native::UINT message, native::WPARAM wParam, native::LPARAM lParam);

    // The step of the history walk for a number of frames: 1, 2, 4, 8 or 16.
    static unsigned historyStep(unsigned frames);

private:
    TpPointerDeviceRects& measureDevice(const native::POINTER_INFO& info);
    void screenPosition(const native::POINTER_INFO& info, float& sx, float& sy);
    TpPenEvent makeEvent(const native::POINTER_PEN_INFO& info);
    bool deliverHistory(native::UINT32 pointerId);

    std::map<native::HANDLE, TpPointerDeviceRects> m_devices;
    TpHoverLimiter m_hover;
};
