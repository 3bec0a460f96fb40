#pragma once
// What the tool framework asks of the current canvas view controller, in one narrow interface: the
// program's answers go to TpPindleViewController::current(); tests install a recording fake. Without a
// view controller every operation does nothing and the cursor is at (0, 0) with scale 1.
//
// Main thread only.

#include <cstdint>

#include "Base/String.h"
#include "Base/Tile.h"

struct TpScrollBarMessage;
class TpLSVBase;

class TpToolViewServices {
public:
    virtual ~TpToolViewServices() = default;

    // Redraws the whole canvas.
    virtual void redrawCanvas();
    // The view that shows the current layer stack, or null (no view controller, or it shows another stack).
    virtual TpLSVBase* currentStackView();
    // The canvas window's dots per inch / 96; 1 without a view controller.
    virtual float dpiScale();
    // Redraws a box of the current stack's view (view pixels) when there is one.
    virtual void invalidateCanvas(const ilTile& box);
    // The lagoon's current-tool indicator shows the image.
    virtual void setModeIndicator(const omString::IString& image);
    // The cursor in the canvas window (view pixels divided by the pixel scale, y from the bottom) and the
    // pixel scale.
    virtual void cursorPosition(float& x, float& y, float& pixelScale);
    // The window point (view pixels, y from the bottom) lies on the lagoon.
    virtual bool lagoonContains(int32_t x, int32_t y);
    // The view's scroll handling: moves, clamps and stores the view translation and redraws.
    virtual void scroll(const TpScrollBarMessage& message);
    virtual void updateScrollBars();
    // The canvas cursor by the view controller's cursor id.
    virtual void setCursorId(int32_t id);
    // The view that shows the tools' overlay images; null without one.
    virtual TpLSVBase* overlayView();
    // The canvas window's size in view pixels; 0 by 0 without a view.
    virtual void canvasWindowSize(int32_t& width, int32_t& height);
    // The interface scale on-canvas controls are drawn at.
    virtual float uiScaleFactor();

    static TpToolViewServices& current();
    // Borrowed; null returns to the view controller's answers.
    static void install(TpToolViewServices* services);
};
