#pragma once
// What a window that changes size by going full screen asks of the canvas it shows: the view
// controller's layer-stack view, and that the controller reallocate its canvas and redraw. Filled by
// the canvas view controller; empty, a change of full screen leaves the canvas alone.

class TpWinLayerStackView;

struct TpCanvasResize {
    // The view the canvas window draws through, or null.
    TpWinLayerStackView* (*currentView)() = nullptr;
    // The next paint reallocates the canvas for the new size.
    void (*markCanvasResized)() = nullptr;
    // Redraws the canvas window.
    void (*refresh)() = nullptr;

    static void install(const TpCanvasResize& hooks);
    static const TpCanvasResize& current();
};
