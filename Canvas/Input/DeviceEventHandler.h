#pragma once
// TpDeviceEventHandler: a pen target that is not a native window of the window base (the toolkit's
// windows). An input handler bound to one delivers contact events only; hover is not delivered.

#include "Canvas/Input/PenEvent.h"
#include "native/Types.h"

class TpDeviceEventHandler {
public:
    virtual ~TpDeviceEventHandler() = default;
    virtual native::HWND windowHandle() = 0;
    virtual void onPenDown(const TpPenEvent&) {}
    virtual void onPenMove(const TpPenEvent&) {}
    virtual void onPenUp(const TpPenEvent&) {}
    virtual void onEraserBegin() {}
    virtual void onEraserEnd() {}
    // Whether tablet packets are wanted now (the owner asks for tablet input).
    virtual bool wantsTabletPackets() { return false; }
    // Whether the target's own Wintab handler is active.
    virtual bool isWintabActive() { return false; }
};
