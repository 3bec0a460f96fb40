#pragma once
// TpPenInputWindow: what the pen input handlers of a native window need of it. The window base
// implements it: it owns the four handlers (ink, mouse manager, Wintab, pointer), hands them their
// messages, and receives their events through the pen operations below, whose defaults do nothing.

#include "Canvas/Input/PenEvent.h"
#include "native/Types.h"

class TpMouseMgr;
class TpWintabInput;
class TpInkInput;

class TpPenInputWindow {
public:
    virtual ~TpPenInputWindow() = default;

    virtual native::HWND windowHandle() const = 0;
    // The client height recorded from WM_SIZE; y of events counts up from it.
    virtual int clientHeight() const = 0;
    // Mouse tracking is armed and the pointer is known to be inside.
    virtual bool pointerInside() const = 0;
    // Arms mouse tracking (and tells an active Wintab handler the pointer entered).
    virtual void trackMouse() = 0;

    // The window's sibling handlers; null when it has none of that kind.
    virtual TpMouseMgr* mouseManager() = 0;
    virtual TpWintabInput* wintabInput() = 0;
    virtual TpInkInput* inkInput() = 0;

    // Pen operations.
    virtual bool acceptPointerDown(const TpPenEvent&) { return false; }
    virtual void onPenDown(const TpPenEvent&) {}
    virtual void onPenMove(const TpPenEvent&) {}
    virtual void onPenHover(const TpPenEvent&) {}
    virtual void onPenUp(const TpPenEvent&) {}
    virtual void onEraserBegin() {}
    virtual void onEraserEnd() {}
    virtual void onEnter() {}
    virtual void onLeave() {}
    // Packed top-down client position and MK_* key state.
    virtual void onRightButtonDown(native::LPARAM, native::WPARAM) {}
};
