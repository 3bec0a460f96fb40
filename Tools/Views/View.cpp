/*
 * Supplies the scaling, the state handling and the parent-to-child routing on which the canvas
 * views rest. Positions are kept in logical units and converted through viewScale when pixels are
 * needed. State, opacity and visibility changes are stored first and then announced through
 * virtual hooks, so an override reads the new values. A group remembers the child hit by a press
 * and sends the following drags and the release to it.
 */
#include "Tools/Views/View.h"

#include <cmath>

#include "Canvas/View/PindleViewController.h"
#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"

namespace {

int32_t roundHalfAway(double v) { return int32_t(std::lround(v)); }

}  // namespace

float viewScale() {
    TpPindleViewController* view = TpPindleViewController::current();
    const float s = view != nullptr ? view->uiScale() : 1.0f;
    // Zero, negative, infinite and NaN scales become 1, so callers can divide by the result.
    return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

TpViewPoint toCanvasPixels(const TpViewPoint& p) {
    const double s = viewScale();
    return {roundHalfAway(p.x * s), roundHalfAway(p.y * s)};
}

TpViewPoint fromCanvasPixels(const TpViewPoint& p) {
    const double s = viewScale();
    // Rounding can shift a pixel on the way there and back: at scale 1.5, pixel 4 becomes logical
    // 3, which converts to pixel 5.
    return {roundHalfAway(p.x / s), roundHalfAway(p.y / s)};
}

int32_t scaleToCanvasPixels(float length) { return roundHalfAway(double(length) * viewScale()); }

TpViewPoint roundedEventPoint(const TpPenEvent& event) {
    // Truncation is toward zero, so 10.6 gives 11 but -1.6 gives -1.
    return {int32_t(event.x + 0.5f), int32_t(event.y + 0.5f)};
}

om::RefPtr<ilImage> loadViewImage(const omString::IString& name) {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr || name.isEmpty()) {
        return nullptr;
    }
    // The resource manager is shared, so the guard restores its scale on every way out, after
    // loadImage has run and also if it throws.
    struct ScaleGuard {
        omResourceManager* resources;
        float previous;
        ~ScaleGuard() { resources->scaleFactor = previous; }
    } guard{resources, resources->scaleFactor};
    resources->scaleFactor = viewScale();
    return resources->loadImage(name, false);
}

// ---- TpView -----------------------------------------------------------------------------------------------

TpView::TpView(const TpViewPoint& position, int32_t id) : m_position(position), m_id(id) {}

TpView::~TpView() = default;

bool TpView::onPress(const TpPenEvent& event) {
    (void)event;
    setPressed(true);
    return false;
}

bool TpView::onRelease(const TpPenEvent& event) {
    if (isPressed()) {
        // onClick runs while the pressed flag is still set. The answer is false even for a click,
        // so a view that wants to take the release must override this.
        onClick(event);
        setPressed(false);
    }
    return false;
}

void TpView::refreshView() { drawOverlay(); }

void TpView::setShown(bool shown) {
    // Any state above 0 counts as shown, so showing a view in state 3 leaves it in state 3.
    if (isShown() == shown) {
        return;
    }
    m_state = shown ? 1 : 0;
    refreshView();
    onShownChanged(shown);
}

bool TpView::setEnabled(bool enabled) {
    const bool previous = m_enabled;
    if (enabled == previous) {
        return previous;
    }
    m_enabled = enabled;
    m_enableFactor = enabled ? 1.0f : kDisabledFactor;
    // The two factors stay separate, so enabling restores the old opacity: 0.5 drops to 0.15 while
    // disabled and returns to 0.5.
    onOpacityChanged(m_enableFactor * m_opacity);
    return previous;
}

void TpView::setOpacity(float opacity) {
    m_opacity = opacity;
    onOpacityChanged(effectiveOpacity());
}

void TpView::setPressed(bool pressed) { m_flags = pressed ? (m_flags | kPressedFlag) : (m_flags & ~kPressedFlag); }

TpViewPoint TpView::fallbackPosition() const {
    TpPindleViewController* view = TpPindleViewController::current();
    const int32_t W = view != nullptr ? view->viewWidth() : 0;
    const int32_t H = view != nullptr ? view->viewHeight() : 0;
    const int32_t w = scaleToCanvasPixels(float(viewWidth()));
    const int32_t h = scaleToCanvasPixels(float(viewHeight()));
    TpViewPoint p = pixelPosition();
    // Each axis is judged alone by the view's centre. With W = 800 and w = 95 at scale 1, x = -60
    // puts the centre at -13, so x is replaced; x = -40 puts it at 7 and x stays.
    const int32_t cx = p.x + w / 2, cy = p.y + h / 2;
    if (cx < 0 || cx > W) {
        p.x = omUserPreference::lookupBool(u"Left Handed") ? W - p.x - w : scaleToCanvasPixels(92);
    }
    if (cy < 0 || cy > H) {
        p.y = H - h - scaleToCanvasPixels(42);
    }
    return fromCanvasPixels(p);
}

// ---- TpViewGroup ------------------------------------------------------------------------------------------

void TpViewGroup::addChild(TpView* child) {
    if (child == nullptr) {
        return;
    }
    child->setParent(this);
    // The pointer goes into a unique_ptr, so the child must come from new and have no other owner.
    m_children.emplace_back(child);
}

TpView* TpViewGroup::childHitBy(const TpPenEvent& event) const {
    // Searched backwards, so where children overlap the one added last wins.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (*it && (*it)->hitTest(event)) {
            return it->get();
        }
    }
    return nullptr;
}

bool TpViewGroup::onHover(const TpPenEvent& event) {
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (*it && (*it)->onHover(event)) {
            return true;
        }
    }
    return false;
}

bool TpViewGroup::onPress(const TpPenEvent& event) {
    // Each press replaces the capture, with null when no child is hit. The capture holds even if
    // the child answers false.
    m_captured = childHitBy(event);
    if (m_captured != nullptr) {
        return m_captured->onPress(event);
    }
    return TpView::onPress(event);
}

bool TpViewGroup::onDrag(const TpPenEvent& event) { return m_captured != nullptr && m_captured->onDrag(event); }

bool TpViewGroup::onRelease(const TpPenEvent& event) {
    if (TpView* captured = m_captured) {
        // Cleared before the call, so the capture is already over while the child handles its
        // release.
        m_captured = nullptr;
        return captured->onRelease(event);
    }
    return TpView::onRelease(event);
}

void TpViewGroup::resetImages() {
    for (auto& child : m_children) {
        if (child) {
            child->resetImages();
        }
    }
}

void TpViewGroup::refreshView() {
    drawOverlay();
    for (auto& child : m_children) {
        if (child) {
            child->refreshView();
        }
    }
}

void TpViewGroup::setPosition(const TpViewPoint& position) {
    // The step is measured from the old position, so storePosition has to come last. Moving from
    // (10, 20) to (15, 18) takes a child at (30, 40) to (35, 38).
    const int32_t dx = position.x - viewPosition().x, dy = position.y - viewPosition().y;
    for (auto& child : m_children) {
        if (child) {
            const TpViewPoint p = child->viewPosition();
            child->setPosition({p.x + dx, p.y + dy});
        }
    }
    storePosition(position);
}

void TpViewGroup::onShownChanged(bool shown) {
    (void)shown;
    for (auto& child : m_children) {
        if (child) {
            // Children follow the group both ways, so one hidden on its own is shown again with
            // the group.
            child->setShown(isShown());
        }
    }
}
