#pragma once
// TpWintabInput: the Wintab handler of a window: each packet message becomes a pen event of kind 2
// for its window or event handler. Only the newest packet counts: the driver's queue is emptied up to
// the current packet on every message.

#include "Canvas/Input/DeviceInputBase.h"
#include "Canvas/Input/HoverLimiter.h"
#include "Canvas/Input/WintabDevice.h"

class TpWintabInput : public TpDeviceInputBase {
public:
    explicit TpWintabInput(TpPenInputWindow* window);
    explicit TpWintabInput(TpDeviceEventHandler* handler);
    ~TpWintabInput() override;

    // Loads the library and opens a context on the target window; false when either fails.
    bool enableWintabInput();
    void disableWintabInput();
    void closeContexts();
    // WT_PACKET: wParam the packet serial, lParam the context.
    void handlePacket(native::WPARAM serial, native::LPARAM context);
    // The Wintab conditioner over [pressure minimum, maximum / "Pen Pressure Multiplier"].
    void rebuildPressureMapping();
    // The pointer entered the window: stale packets go, the context comes to the top.
    void pointerEntered();
    void pauseInput();
    void resumeInput();
    // Removes the queued packet messages whose packets have a button pressed.
    void drainPressedPackets();

    omWintabDevice& device() { return m_device; }

private:
    omWintabDevice m_device;
    wintab::HCTX m_current = nullptr;
    TpHoverLimiter m_hover;
};
