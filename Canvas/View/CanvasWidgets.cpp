/*
 * Keeps the installed widget hooks in one shared copy, replaced as a whole.
 */
#include "Canvas/View/CanvasWidgets.h"

namespace {
TpCanvasWidgetHooks g_hooks;
}

void TpCanvasWidgetHooks::install(const TpCanvasWidgetHooks& hooks) { g_hooks = hooks; }
const TpCanvasWidgetHooks& TpCanvasWidgetHooks::current() { return g_hooks; }
