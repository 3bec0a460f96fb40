#pragma once
// TpViewCommandServices: the command manager's view services answered by a canvas view controller and
// its canvas window. The window controller installs them once the main window and the canvas window
// exist, and removes them before the view controller goes.
//
// The held view modes are the marking-menu keys: their mode and flag arm the view's marking menu for
// the next pen press. The coordinate-system display has no counterpart in the view yet and keeps the
// built-in answer.
//
// Main thread only.

#include "Commands/CommandManager/Services/ViewControllerServices.h"

class TpWinPindleViewController;

class TpViewCommandServices final : public TpPindleViewControllerServices {
public:
    explicit TpViewCommandServices(TpWinPindleViewController& view) : m_view(view) {}

    bool isFullScreen() override;
    void setFullScreen(bool on) override;
    void zoomIn() override;
    void zoomOut() override;
    void setZoom(float factor) override;
    void rotateCanvas(bool positive, float degrees) override;
    void setHeldViewMode(int32_t mode) override;
    void setHeldViewModeActive(bool on) override;
    int32_t brushCursorMode() override;
    void setBrushCursorMode(int32_t mode) override;
    bool scrollBars() override;
    void setScrollBars(bool on) override;
    void redraw() override;
    bool isRedrawBlocked() override;
    void setRedrawBlocked(bool blocked) override;
    void canvasSizeChanged() override;
    bool takeDisplayImage(ilImage* image) override;
    void zoomToActualSize() override;
    void zoomToFit() override;
    void setNubState(bool isNub, bool isFullScreen, bool isLeftHanded) override;
    int32_t canvasWindowHeight() override;
    void updateView() override;
    PaintColor getCurrentColor() override;
    bool hasWintabInput() override;
    void disableWintabInput() override;
    void enableWintabInput() override;

private:
    TpWinPindleViewController& m_view;
};
