/*
 * Keeps one borrowed pointer to the current tool manager and gives the base class its working
 * parts: the pan-zoom rule and the brush-display accessors. The accessors hold no state of their
 * own. They read and write the user preferences by name, so two instances that use them see the
 * same values.
 */
#include "Canvas/View/ToolManagerSeam.h"

#include <algorithm>
#include <cmath>

#include "XML/UserPreferences.h"

namespace {
TpCanvasToolManager* g_toolManager = nullptr;
}

TpCanvasToolManager::~TpCanvasToolManager() {
    // A manager that is not the installed one can be destroyed without disturbing the pointer.
    if (g_toolManager == this) {
        g_toolManager = nullptr;
    }
}

TpCanvasToolManager* TpCanvasToolManager::current() { return g_toolManager; }
void TpCanvasToolManager::setCurrent(TpCanvasToolManager* manager) { g_toolManager = manager; }

float TpCanvasToolManager::panZoomClamp(float scale) {
    static const float& maxZoom = omUserPreference::registerFloat(u"Max Zoom Level", 30.0f);
    // A twentieth of the last digit absorbs the float noise of the scale (1.02f is 1.0199999...).
    double v = std::trunc(double(scale) * 10000.0 + 0.05) / 10000.0;
    v = std::min(v, double(maxZoom));
    // The floor comes after the cap, so 0.05 holds even against a smaller preference. The snap
    // comes last: 0.9995 becomes 1.
    v = std::max(v, 0.05);
    if (v > 0.999 && v < 1.001) {
        v = 1.0;
    }
    return float(v);
}

bool TpCanvasToolManager::brushOutlineAutomatic() const {
    return omUserPreference::lookupBool(u"Automatically Display Brush Outline");
}
void TpCanvasToolManager::setBrushOutlineAutomatic(bool on) {
    omUserPreference::lookupBool(u"Automatically Display Brush Outline") = on;
}
bool TpCanvasToolManager::brushOutlineAlways() const {
    return omUserPreference::lookupBool(u"Always Display Brush Outline");
}
void TpCanvasToolManager::setBrushOutlineAlways(bool on) {
    omUserPreference::lookupBool(u"Always Display Brush Outline") = on;
}
bool TpCanvasToolManager::brushStampDisplayed() const {
    return omUserPreference::lookupBool(u"Display Brush Stamp");
}
void TpCanvasToolManager::setBrushStampDisplayed(bool on) {
    omUserPreference::lookupBool(u"Display Brush Stamp") = on;
}
