#pragma once
// The on-canvas read-out as the tools reach it: the ellipse guide and the layer transform show it while
// a handle is held and set its text after every change, the brush resize tool shows its size and
// opacity in it. The Qt window framework's HUD label answers it once installed; until then instance()
// answers one that hands the text to the canvas view's read-out hooks, which do nothing unless set.
//
// Main thread only.

#include "Base/String.h"

class TpHudReadout {
public:
    virtual ~TpHudReadout() = default;
    virtual void setHUDText(const omString::IString& text);
    virtual void showHUD();
    virtual void hideHUD();

    // The installed read-out, or the one over the canvas view's hooks.
    static TpHudReadout& instance();
    // Borrowed; null returns to the canvas view's hooks.
    static void install(TpHudReadout* readout);
};
