#pragma once
// What the command manager asks of the current canvas view controller and its layer-stack view: zoom,
// rotation, full screen, the held view modes, the brush cursor and scroll-bar settings and the current
// colour. The view controller installs this when the main window exists; until then the built-in
// services stand for no view: every setting reads as off, the current colour is opaque black and every
// operation does nothing.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Commands/CommandManager/Services/BuiltInServices.h"

class ilImage;

class TpPindleViewControllerServices : public TpInstallableServices<TpPindleViewControllerServices> {
public:
    virtual ~TpPindleViewControllerServices() = default;

    virtual bool isFullScreen() { return false; }
    // Stores the full-screen flag and tells the window controller.
    virtual void setFullScreen(bool on) { (void)on; }
    // One zoom step in (up to 30) or out (down to 0.05); setZoom ignores factors outside that range.
    virtual void zoomIn() {}
    virtual void zoomOut() {}
    virtual void setZoom(float factor) { (void)factor; }
    // Adds (positive) or subtracts the angle from the view rotation about the window centre.
    virtual void rotateCanvas(bool positive, float degrees) { (void)positive, (void)degrees; }
    // The held view mode 0 to 6 of the view-mode keys, and whether it is active.
    virtual void setHeldViewMode(int32_t mode) { (void)mode; }
    virtual void setHeldViewModeActive(bool on) { (void)on; }
    // 1 shows the crosshair.
    virtual int32_t brushCursorMode() { return 0; }
    virtual void setBrushCursorMode(int32_t mode) { (void)mode; }
    // The scroll-bars preference.
    virtual bool scrollBars() { return false; }
    virtual void setScrollBars(bool on) { (void)on; }
    // Redraws the canvas window.
    virtual void redraw() {}
    // The redraw block of the canvas window: while set, redraw() and the canvas view's own redraws do
    // nothing.
    virtual bool isRedrawBlocked() { return false; }
    virtual void setRedrawBlocked(bool blocked) { (void)blocked; }
    // The view takes the canvas size of the current stack (scroll range, zoom limits), shows the whole
    // canvas at zoom 1, and brings its window up to date.
    virtual void canvasSizeChanged() {}
    // The canvas view shows the image (referenced while it needs it) as the current stack's display image,
    // whose size is the canvas size; false without a view, when the caller binds it to the stack itself.
    virtual bool takeDisplayImage(ilImage* image) { return (void)image, false; }
    virtual void zoomToActualSize() {}
    virtual void zoomToFit() {}
    // The lagoon's collapsed state, full-screen mode and left-handed placement; the canvas redraws.
    virtual void setNubState(bool isNub, bool isFullScreen, bool isLeftHanded) {
        (void)isNub, (void)isFullScreen, (void)isLeftHanded;
    }
    // The canvas window's height in pixels.
    virtual int32_t canvasWindowHeight() { return 0; }
    virtual void updateView() {}
    // The current paint colour (alpha 1), or (0, 0, 0, 0) while the transparent colour is selected.
    virtual PaintColor getCurrentColor() { return PaintColor{0, 0, 0, 1}; }

    // The layer-stack view's coordinate-system display.
    virtual bool showsCoordinateSystems() { return false; }
    virtual void setShowCoordinateSystems(bool on) { (void)on; }

    // The canvas window's tablet input object.
    virtual bool hasWintabInput() { return false; }
    virtual void disableWintabInput() {}
    virtual void enableWintabInput() {}
};
