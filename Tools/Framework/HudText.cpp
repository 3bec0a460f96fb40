#include "Tools/Framework/HudText.h"

#include "Canvas/View/CanvasWidgets.h"

namespace {
TpQHUDText* g_installed = nullptr;
}  // namespace

void TpQHUDText::setHUDText(const omString::IString& text) {
    if (auto set = TpCanvasWidgetHooks::current().setHudText) {
        set(text);
    }
}

void TpQHUDText::showHUD() {
    if (auto show = TpCanvasWidgetHooks::current().showHud) {
        show(true);
    }
}

void TpQHUDText::hideHUD() {
    if (auto show = TpCanvasWidgetHooks::current().showHud) {
        show(false);
    }
}

TpQHUDText& TpQHUDText::instance() {
    static TpQHUDText overCanvasHooks;
    return g_installed != nullptr ? *g_installed : overCanvasHooks;
}

void TpQHUDText::install(TpQHUDText* label) { g_installed = label; }
