#pragma once
// What the canvas view controller asks of the document window controller it is attached to: the main
// frame that the canvas window fills, and the two settings the controller passes up. The window
// controller implements it.
//
// Main thread only.

#include "native/Types.h"

class TpViewWindowController {
public:
    virtual ~TpViewWindowController() = default;
    // The main frame window; null while it has no window.
    virtual native::HWND mainFrameWindow() = 0;
    // The view's zoom changed (the title shows it).
    virtual void setZoom(float scale) { (void)scale; }
    // Switches the frame to or from full screen.
    virtual void setFullScreen(bool on) { (void)on; }
};
