#pragma once
// TpDeviceInputBase: the head every pen input handler shares. A handler serves either a toolkit
// window (through its TpDeviceEventHandler) or a native window (through its TpPenInputWindow);
// exactly one of the two is set. Events go to whichever it is; hover reaches windows only.

#include "Canvas/Input/DeviceEventHandler.h"
#include "Canvas/Input/PenInputWindow.h"

class TpDeviceInputBase {
public:
    explicit TpDeviceInputBase(TpPenInputWindow* window) : m_window(window) {}
    explicit TpDeviceInputBase(TpDeviceEventHandler* handler) : m_handler(handler) {}
    virtual ~TpDeviceInputBase() = default;
    TpDeviceInputBase(const TpDeviceInputBase&) = delete;
    TpDeviceInputBase& operator=(const TpDeviceInputBase&) = delete;

    bool isActive() const { return m_active; }
    bool contactDown() const { return m_contactDown; }
    void setContactDown(bool down) { m_contactDown = down; }
    bool eraserEnd() const { return m_eraserEnd; }
    // Clears the eraser-end flag, delivering eraser end when it was set.
    void withdrawEraserEnd() { setEraserEnd(false); }

    TpPenInputWindow* window() const { return m_window; }
    TpDeviceEventHandler* eventHandler() const { return m_handler; }

    native::HWND windowHandle() const;
    // For y: the window's recorded client height, or the handler window's client rectangle.
    int clientHeight() const;

protected:
    void deliverPenDown(const TpPenEvent& event);
    void deliverPenMove(const TpPenEvent& event);
    void deliverPenUp(const TpPenEvent& event);
    void deliverPenHover(const TpPenEvent& event);
    // Set or clear the eraser-end flag, delivering eraser begin or end only on a change.
    void setEraserEnd(bool eraser);

    bool m_active = false;
    bool m_contactDown = false;

private:
    TpDeviceEventHandler* m_handler = nullptr;
    TpPenInputWindow* m_window = nullptr;
    bool m_eraserEnd = false;
};
