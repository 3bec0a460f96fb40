/*
 * Passes the command manager's requests to the view controller and keeps no state beyond the
 * reference to it, so the view must outlive this object. A few calls do more than forward. A
 * canvas size change marks the tile textures, resets the zoom and updates the window, in that
 * order. The tablet and display-image calls look up the canvas window first, since it may be null.
 */
#include "Canvas/View/ViewCommandServices.h"

#include "Canvas/View/WinPindleViewController.h"

bool TpViewCommandServices::isFullScreen() { return m_view.isFullScreen(); }
void TpViewCommandServices::setFullScreen(bool on) { m_view.setFullScreen(on); }
void TpViewCommandServices::zoomIn() { m_view.zoomIn(); }
void TpViewCommandServices::zoomOut() { m_view.zoomOut(); }
void TpViewCommandServices::setZoom(float factor) { m_view.setZoom(factor); }
void TpViewCommandServices::rotateCanvas(bool positive, float degrees) { m_view.rotateBy(positive, degrees); }
void TpViewCommandServices::setHeldViewMode(int32_t mode) { m_view.setMarkingMenuIndex(mode); }
void TpViewCommandServices::setHeldViewModeActive(bool on) { m_view.setMarkingMenuArmed(on); }
int32_t TpViewCommandServices::brushCursorMode() { return m_view.showBrushCursor(); }
void TpViewCommandServices::setBrushCursorMode(int32_t mode) { m_view.setShowBrushCursor(mode); }
bool TpViewCommandServices::scrollBars() { return m_view.useScrollBar(); }
void TpViewCommandServices::setScrollBars(bool on) { m_view.setUseScrollBar(on); }

// The canvas window's own redraw already gives way to the hold-display flag that the block sets.
void TpViewCommandServices::redraw() { m_view.redraw(true); }
bool TpViewCommandServices::isRedrawBlocked() { return m_view.isDrawingSuspended(); }
// The previous state that the view returns is dropped here, so blocks do not nest through this
// call.
void TpViewCommandServices::setRedrawBlocked(bool blocked) { m_view.setDrawingSuspended(blocked); }

void TpViewCommandServices::canvasSizeChanged() {
    // The tile textures follow the new display image on the next paint.
    TpPindleViewController::markCanvasResized();
    // False leaves a canvas taller than the view at offset 0 instead of aligning its top edge.
    m_view.zoomToActualSize(false);
    m_view.updateWindow();
}

// A false answer means the view was left untouched. The image is handed on only when a document, a
// canvas window and its layer stack view are all there.
bool TpViewCommandServices::takeDisplayImage(ilImage* image) {
    TpCanvasWindow* window = m_view.canvasWindow();
    if (image == nullptr || m_view.document() == nullptr || window == nullptr || window->layerStackView() == nullptr)
        return false;
    m_view.setDisplayImage(image);
    return true;
}

void TpViewCommandServices::zoomToActualSize() { m_view.zoomToActualSize(false); }
void TpViewCommandServices::zoomToFit() { m_view.fitToView(); }

void TpViewCommandServices::setNubState(bool isNub, bool isFullScreen, bool isLeftHanded) {
    // The options also switch full screen, so the redraw waits until the whole new state is set.
    m_view.setLagoonOptions(isNub, isFullScreen, isLeftHanded);
    m_view.redraw(true);
}

int32_t TpViewCommandServices::canvasWindowHeight() { return m_view.windowHeight(); }
void TpViewCommandServices::updateView() { m_view.updateWindow(); }
PaintColor TpViewCommandServices::getCurrentColor() { return m_view.getCurrentColor(); }

bool TpViewCommandServices::hasWintabInput() {
    return m_view.canvasWindow() != nullptr && m_view.canvasWindow()->usesWintab();
}

void TpViewCommandServices::disableWintabInput() {
    if (TpCanvasWindow* window = m_view.canvasWindow())
        window->pauseTabletInput();
}

void TpViewCommandServices::enableWintabInput() {
    if (TpCanvasWindow* window = m_view.canvasWindow())
        window->resumeTabletInput();
}
