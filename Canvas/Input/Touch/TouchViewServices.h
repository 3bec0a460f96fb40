#pragma once
// TpTouchViewServices: what the gestures and the touch devices ask of the current canvas view. The
// view controller implements it and installs it while it exists; without it touch does nothing.
//
// The gesture threads call canvasAreaWidth, canvasAreaHeight, getViewParameters,
// isOpenGLCanvasUsable, clampZoom and mainFrameWindow when a transform starts: those answer from any
// thread. Everything else is called on the main thread.

#include "native/Types.h"

class IWin32TouchHandler;
class TpPenEvent;

class TpTouchViewServices {
public:
    virtual ~TpTouchViewServices() = default;

    // The main frame, which the gesture messages 0x800B to 0x800E go to; null while there is none.
    virtual native::HWND mainFrameWindow() = 0;
    virtual int canvasAreaWidth() = 0;
    virtual int canvasAreaHeight() = 0;
    // Scale, angle (degrees) and translation of the view.
    virtual void getViewParameters(float& scale, float& angle, float& x, float& y) = 0;
    // Rotation of the view needs the OpenGL canvas.
    virtual bool isOpenGLCanvasUsable() = 0;
    // The pan-zoom tool's clamp of a zoom factor.
    virtual float clampZoom(float scale) = 0;
    // Ends a gesture at once (the caller is on the main thread).
    virtual void endGesture(bool commit) = 0;

    // A screen point in canvas-window client pixels, y from the bottom; false without a canvas window.
    virtual bool screenToCanvas(int screenX, int screenY, float& x, float& y) = 0;
    // Whether the canvas window is the canvas window class (one finger draws only there).
    virtual bool canvasIsDrawable() = 0;
    // One finger drawing: the canvas window's pen-down and pen-up forwarding and its pen move.
    virtual void canvasPenDown(const TpPenEvent& event) = 0;
    virtual void canvasPenMove(const TpPenEvent& event) = 0;
    virtual void canvasPenUp(const TpPenEvent& event) = 0;
    // Installs (or removes, null) the canvas window's touch message filter; false without a window.
    virtual bool setTouchMessageFilter(IWin32TouchHandler* filter) = 0;
};

// The installed services, or null. Install and remove on the main thread, while no transform runs.
TpTouchViewServices* currentTouchViewServices();
void setCurrentTouchViewServices(TpTouchViewServices* services);
