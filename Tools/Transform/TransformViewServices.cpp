/*
 * Answers the transform tools' questions by forwarding each call to the current canvas view
 * controller, looked up anew every time, so a change of view needs no notice here. Overlay calls
 * go one step further, to that controller's layer-stack view. The puck's two images and their
 * shared position live in a static record that outlasts single calls: setPuckPosition stores the
 * place, and showing an image reads it back. Callers reach all of this through current(), which
 * prefers an installed object to the built-in one.
 */
#include "Tools/Transform/TransformViewServices.h"

#include "Session/Application/Application.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/View/PindleViewController.h"
#include "Canvas/View/ViewWindowController.h"
#include "Platform/ResourceManager.h"
#include "Image/Base/Image.h"
#include "Tools/Framework/HudText.h"

namespace {
TpTransformViewServices* g_installed = nullptr;
TpPindleViewController* view() { return TpPindleViewController::current(); }
// Null without a controller, and the controller's own answer may be null too, so every user tests
// the result before calling it.
TpLSVBase* stackView() {
    TpPindleViewController* v = view();
    return v != nullptr ? v->layerStackView() : nullptr;
}

// The layer-stack view knows overlays only, so the puck on show is kept here as two of them.
struct PuckOnShow {
    // These references keep the shown images alive, so the pointer passed to removeOverlay later
    // is still valid even if the puck has dropped its own.
    om::RefPtr<ilImage> part, outline;
    int32_t x = 0, y = 0;
};
// Never destroyed: its images must not be released after the image library has shut down.
PuckOnShow& puckOnShow() {
    static PuckOnShow* puck = new PuckOnShow;
    return *puck;
}
// Swaps one of the two puck overlays. Passing null just takes the old one down; without a stack
// view only the slot changes.
void showPuckImage(om::RefPtr<ilImage>& slot, ilImage* image) {
    TpLSVBase* lsv = stackView();
    // Setting the image already in the slot is a no-op, so repeated calls don't add the same
    // overlay twice.
    if (slot.get() == image) {
        return;
    }
    if (lsv != nullptr && slot) {
        // Must come before the slot is overwritten, since the slot may hold the last reference to
        // the old image.
        lsv->removeOverlay(slot.get(), false, true);
    }
    slot = image;
    if (lsv != nullptr && slot) {
        // A newly shown image starts at the last stored puck position, so part and outline line up
        // whichever is set first.
        const int32_t position[2] = {puckOnShow().x, puckOnShow().y};
        lsv->addOverlay(slot.get(), position, false, 1.0f, true);
    }
}
}  // namespace

float TpTransformViewServices::uiScaleFactor() {
    TpPindleViewController* v = view();
    return v != nullptr ? v->uiScaleFactor() : 1.0f;
}

void TpTransformViewServices::viewSize(int32_t& width, int32_t& height) {
    // Zeroed first, so the caller's variables are defined even when there is no view.
    width = height = 0;
    if (TpPindleViewController* v = view()) {
        width = v->viewWidth();
        height = v->viewHeight();
    }
}

Transform2D TpTransformViewServices::viewTransform() {
    TpPindleViewController* v = view();
    return v != nullptr ? v->viewTransform() : Transform2D{};
}

void TpTransformViewServices::setViewTransform(const Transform2D& transform) {
    if (TpPindleViewController* v = view()) {
        v->storeViewTransform(transform);
    }
}

void TpTransformViewServices::viewTransformChanged() {
    if (TpPindleViewController* v = view()) {
        v->emitViewChanged();
    }
}

void TpTransformViewServices::redrawCanvas() {
    if (TpPindleViewController* v = view()) {
        v->redrawCanvas(true);
    }
}

void TpTransformViewServices::invalidateBox(const ilTile& box) {
    if (TpPindleViewController* v = view()) {
        v->invalidateBox(box);
    }
}

void TpTransformViewServices::updateScrollBars() {
    if (TpPindleViewController* v = view()) {
        v->updateScrollBars();
    }
}

void TpTransformViewServices::setCursorId(int32_t id) {
    if (TpPindleViewController* v = view()) {
        v->setCursorId(id);
    }
}

bool TpTransformViewServices::isCursorShowing() {
    TpPindleViewController* v = view();
    return v != nullptr && v->isSystemCursorShowing();
}

void TpTransformViewServices::cursorPosition(int32_t& x, int32_t& y) {
    x = y = 0;
    if (TpPindleViewController* v = view()) {
        float fx = 0, fy = 0;
        v->cursorPosition(fx, fy);
        // The casts cut toward zero: 12.9 becomes 12 and -0.5 becomes 0.
        x = int32_t(fx), y = int32_t(fy);
    }
}

bool TpTransformViewServices::canRotateCanvas() {
    // The existence test comes first so that instance() is asked only when there is an
    // application; otherwise the answer is false.
    return TpApplication::exists() && TpApplication::instance()->rotateCanvas();
}

void TpTransformViewServices::setWindowZoom(float zoom) {
    if (TpPindleViewController* v = view()) {
        // A view may have no window controller, which is checked separately from the view itself.
        if (TpViewWindowController* w = v->windowController()) {
            w->setZoom(zoom);
        }
    }
}

void TpTransformViewServices::flushPenInput() {
    if (TpPindleViewController* v = view()) {
        v->flushPenInput();
    }
}

int32_t TpTransformViewServices::currentStackIndex() {
    TpPindleViewController* v = view();
    return v != nullptr ? v->layerStackIndex() : -1;
}

om::RefPtr<ilImage> TpTransformViewServices::loadImage(const omString::IString& name, float scale) {
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr) {
        return {};
    }
    // The scale is the resource manager's for the duration of the load, also when the load throws.
    struct ScaleGuard {
        omResourceManager* r;
        float saved;
        ~ScaleGuard() { r->scaleFactor = saved; }
    } guard{resources, resources->scaleFactor};
    // Changed only after the guard has saved the old factor. The guard restores it once the
    // returned image has been made, so other loads keep their own scale.
    resources->scaleFactor = scale;
    return resources->loadImage(name, false);
}

void TpTransformViewServices::addOverlay(ilImage* image, int32_t x, int32_t y, float opacity) {
    if (TpLSVBase* lsv = stackView(); lsv != nullptr && image != nullptr) {
        const int32_t position[2] = {x, y};
        lsv->addOverlay(image, position, true, opacity, true);
    }
}

void TpTransformViewServices::moveOverlay(ilImage* image, int32_t x, int32_t y) {
    if (TpLSVBase* lsv = stackView(); lsv != nullptr && image != nullptr) {
        const int32_t position[2] = {x, y};
        lsv->moveOverlay(image, position, false);
    }
}

void TpTransformViewServices::setOverlayOpacity(ilImage* image, float opacity) {
    if (TpLSVBase* lsv = stackView(); lsv != nullptr && image != nullptr) {
        lsv->setOverlayOpacity(image, opacity, true);
    }
}

void TpTransformViewServices::removeOverlay(ilImage* image) {
    if (TpLSVBase* lsv = stackView(); lsv != nullptr && image != nullptr) {
        lsv->removeOverlay(image, false, true);
    }
}

void TpTransformViewServices::setPuckImage(ilImage* image) { showPuckImage(puckOnShow().part, image); }

void TpTransformViewServices::setPuckOutlineImage(ilImage* image) { showPuckImage(puckOnShow().outline, image); }

void TpTransformViewServices::setPuckPosition(int32_t x, int32_t y) {
    PuckOnShow& puck = puckOnShow();
    // Stored even without a stack view, because showPuckImage reads it when an image is put up
    // later.
    puck.x = x, puck.y = y;
    if (TpLSVBase* lsv = stackView()) {
        const int32_t position[2] = {x, y};
        // Both images move in the same call so the outline never parts from the puck; an empty
        // slot is skipped.
        for (ilImage* image : {puck.part.get(), puck.outline.get()}) {
            if (image != nullptr) {
                lsv->moveOverlay(image, position, false);
            }
        }
    }
}

void TpTransformViewServices::showHud(const omString::IString& text) {
    TpHudReadout::instance().setHUDText(text);
    TpHudReadout::instance().showHUD();
}

void TpTransformViewServices::hideHud() { TpHudReadout::instance().hideHUD(); }

TpTransformViewServices& TpTransformViewServices::current() {
    // Made on the first call. The choice is made per call, so a reference kept across install()
    // still names the earlier object.
    static TpTransformViewServices viewControllerServices;
    return g_installed != nullptr ? *g_installed : viewControllerServices;
}

void TpTransformViewServices::install(TpTransformViewServices* services) { g_installed = services; }
