/*
 * Passes the read-out's text and visibility on to the canvas view's hooks, skipping a hook that is
 * unset, unless an installed read-out takes over.
 */
#include "Tools/Framework/HudText.h"

#include "Canvas/View/CanvasWidgets.h"

namespace {
TpHudReadout* g_installed = nullptr;
}  // namespace

void TpHudReadout::setHUDText(const omString::IString& text) {
    if (auto set = TpCanvasWidgetHooks::current().setHudText) {
        set(text);
    }
}

void TpHudReadout::showHUD() {
    if (auto show = TpCanvasWidgetHooks::current().showHud) {
        show(true);
    }
}

void TpHudReadout::hideHUD() {
    if (auto show = TpCanvasWidgetHooks::current().showHud) {
        show(false);
    }
}

TpHudReadout& TpHudReadout::instance() {
    static TpHudReadout overCanvasHooks;
    return g_installed != nullptr ? *g_installed : overCanvasHooks;
}

// Kept without ownership, so null must be installed before the read-out is destroyed, or
// instance() returns a dangling reference.
void TpHudReadout::install(TpHudReadout* readout) { g_installed = readout; }
