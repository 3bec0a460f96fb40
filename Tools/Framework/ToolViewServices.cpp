/*
 * Forwards the tools' requests to the view controller that is current at the time of the call,
 * fetched anew by each method. Without one, the commands do nothing and the queries return neutral
 * values. current() picks between an installed replacement and this default.
 */
#include "Tools/Framework/ToolViewServices.h"

#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/View/PindleViewController.h"
#include "Canvas/View/ScrollBarMessage.h"
#include "Canvas/Render/LayerStackView.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {
TpToolViewServices* g_toolViewServicesInstalled = nullptr;
TpPindleViewController* view() { return TpPindleViewController::current(); }
}  // namespace

void TpToolViewServices::redrawCanvas() {
    if (TpPindleViewController* v = view()) {
        v->redrawCanvas(true);
    }
}

TpLSVBase* TpToolViewServices::currentStackView() {
    TpPindleViewController* v = view();
    // The controller may be showing a different stack from the paint manager's current one. Null
    // then keeps invalidateCanvas from redrawing a box in the wrong stack's view.
    if (v == nullptr || v->layerStackIndex() != PaintManager::Instance().GetCurrentLayerStackIndex()) {
        return nullptr;
    }
    return v->layerStackView();
}

float TpToolViewServices::dpiScale() {
    TpPindleViewController* v = view();
    const float scale = v != nullptr ? v->displayScale() : 1.0f;
    // A scale outside the open range 0 to 16 falls back to 1; NaN fails both comparisons and does
    // so too.
    return scale > 0.0f && scale < 16.0f ? scale : 1.0f;
}

void TpToolViewServices::invalidateCanvas(const ilTile& box) {
    if (TpLSVBase* view = currentStackView()) {
        view->invalidate(box, false);
    }
}

void TpToolViewServices::setModeIndicator(const omString::IString& image) {
    if (TpPindleViewController* v = view()) {
        if (TpCanvasLagoon* lagoon = v->lagoon()) {
            lagoon->setCurrentToolIconWithOutBK(image);
        }
    }
}

void TpToolViewServices::cursorPosition(float& x, float& y, float& pixelScale) {
    // Set before the lookup, so callers have a usable position and a non-zero scale even without a
    // view.
    x = 0, y = 0, pixelScale = 1;
    if (TpPindleViewController* v = view()) {
        v->cursorPosition(x, y);
        pixelScale = v->viewScaleFactor();
    }
}

bool TpToolViewServices::lagoonContains(int32_t x, int32_t y) {
    TpPindleViewController* v = view();
    return v != nullptr && v->lagoon() != nullptr && v->lagoon()->contains(x, y);
}

void TpToolViewServices::scroll(const TpScrollBarMessage& message) {
    if (TpPindleViewController* v = view()) {
        v->scroll(message);
    }
}

void TpToolViewServices::updateScrollBars() {
    if (TpPindleViewController* v = view()) {
        v->updateScrollBars();
    }
}

void TpToolViewServices::setCursorId(int32_t id) {
    if (TpPindleViewController* v = view()) {
        v->setCursorId(id);
    }
}

// Unlike currentStackView, this does not ask which stack is shown.
TpLSVBase* TpToolViewServices::overlayView() {
    TpPindleViewController* v = view();
    return v != nullptr ? v->layerStackView() : nullptr;
}

void TpToolViewServices::canvasWindowSize(int32_t& width, int32_t& height) {
    width = 0, height = 0;
    if (TpPindleViewController* v = view()) {
        width = v->windowWidth();
        height = v->windowHeight();
    }
}

float TpToolViewServices::uiScaleFactor() {
    TpPindleViewController* v = view();
    return v != nullptr ? v->uiScaleFactor() : 1.0f;
}

// The default object is made on first use and lives until the program ends. An installed one is
// not owned, so its installer has to take it out before destroying it.
TpToolViewServices& TpToolViewServices::current() {
    static TpToolViewServices viewControllerServices;
    return g_toolViewServicesInstalled != nullptr ? *g_toolViewServicesInstalled : viewControllerServices;
}

void TpToolViewServices::install(TpToolViewServices* services) { g_toolViewServicesInstalled = services; }
