#pragma once
// TpCanvasWindow: what the Windows view controller and the tools ask of the canvas window that shows the
// canvas. The canvas window (TpWin32PindleView, a later library) implements it; the controller owns it.
// Positions are client pixels with y counted from the bottom unless said.
//
// Main thread only.

#include <cstdint>

#include "Base/String.h"
#include "Base/Tile.h"
#include "Canvas/Render/ViewerParms.h"
#include "native/Types.h"

class IWin32TouchHandler;
class TpPenEvent;
class TpWinLayerStackView;

class TpCanvasWindow {
public:
    virtual ~TpCanvasWindow() = default;

    // Creates the native child window over the parent's client area and starts its tablet input.
    virtual bool create(native::HWND parent) = 0;
    virtual native::HWND handle() const = 0;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    // The DPI of the window's screen divided by 96.
    virtual float displayScale() const = 0;

    // ---- the canvas ------------------------------------------------------------------------
    // Viewer parameters for a size; a size below 1 stands for the client size (at least 512).
    virtual ViewerParms createViewerParms(int width, int height) = 0;
    // A layer stack in the paint manager for the window's viewer parameters; its index, -1 on failure.
    virtual int createLayerStack(int width, int height) = 0;
    // The view of the window's stack; null before createLayerStack.
    virtual TpWinLayerStackView* layerStackView() const = 0;
    // The view's hold-display flag: sets it and answers the previous one (false without a view).
    virtual bool setDrawingHeld(bool held) = 0;
    virtual bool drawingHeld() const = 0;
    // The frozen picture shown while input is suspended.
    virtual void takeSnapshot() = 0;
    virtual void dropSnapshot() = 0;
    virtual bool hasSnapshot() const = 0;
    // Recomputes the canvas rectangle and repaints at once.
    virtual void refreshCanvasNow() = 0;
    // Invalidates and repaints the whole canvas.
    virtual void redrawAll() = 0;
    // A box counted from the bottom is invalidated (and repainted at once).
    virtual void invalidateRect(const ilTile& box) = 0;
    virtual void invalidateRectNow(const ilTile& box) = 0;
    virtual void updateWindow() = 0;

    // ---- scroll bars -----------------------------------------------------------------------
    virtual bool setScrollBar(bool vertical, float position, float page) = 0;
    virtual bool hideScrollBar(bool vertical) = 0;
    // The thumb fraction of the bar.
    virtual float scrollPosition(bool vertical) = 0;
    // Width of the vertical bar and height of the horizontal one at the window's scale.
    virtual void scrollBarSizes(int& width, int& height) const = 0;

    // ---- pointer and pen input -------------------------------------------------------------
    // The cursor in client pixels; false when it cannot be read.
    virtual bool cursorPosition(float& x, float& y) = 0;
    // Re-arms mouse tracking (the pointer entered again).
    virtual void trackMouse() = 0;
    // Drops the pen input queued for the window (pressed packets, ink messages).
    virtual void drainPenInput() = 0;
    // Removes every queued message of one kind.
    virtual void discardMessages(native::UINT message) = 0;
    // Stops the active pen devices (mouse manager, Wintab, pointer input).
    virtual void cancelPenInput() = 0;
    // Switches the tablet input (Wintab context and pointer input) off and on again.
    virtual void pauseTabletInput() = 0;
    virtual void resumeTabletInput() = 0;
    // The pen is read through the legacy ink interface / through Wintab / through pointer input.
    virtual bool usesLegacyInk() const = 0;
    virtual bool usesWintab() const = 0;
    virtual bool usesPointerInput() const { return false; }
    // The display configuration changed.
    virtual void displayChanged() = 0;
    // One-finger drawing of the touch devices.
    virtual void touchDown(const TpPenEvent& event) = 0;
    virtual void touchMove(const TpPenEvent& event) = 0;
    virtual void touchUp(const TpPenEvent& event) = 0;
    virtual void setTouchMessageFilter(IWin32TouchHandler* filter) = 0;

    // ---- tooltip -----------------------------------------------------------------------------
    virtual void setTooltipText(const omString::IString& text) = 0;
    virtual void hideTooltip(bool now) = 0;
};
