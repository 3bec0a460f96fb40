/*
 * Supplies the default behaviour of a rep: it stores the visual state, the colour and the image,
 * and turns changes of state or visibility into a dirty flag that update clears. The red/blue swap
 * is pushed into the colour and image held at the time of the change, and setColor applies it to
 * colours that arrive later.
 */
#include "Toolkit/Layout/WindowLayoutItemRep.h"

#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"

namespace omUI {

WindowLayoutItemRep::WindowLayoutItemRep(const omString::CString& name) : m_name(name) {}

WindowLayoutItemRep::~WindowLayoutItemRep() = default;

void WindowLayoutItemRep::setSwapRedBlue(bool swap) {
    if (swap == m_swapRedBlue) {
        return;
    }
    m_swapRedBlue = swap;
    if (m_currentColor) {
        m_currentColor->setBgrOrder(swap ? 1 : 0);
    }
    if (m_currentImage) {
        m_currentImage->setSwapRedBlue(swap);
    }
}

void WindowLayoutItemRep::setState(std::int32_t state) {
    if (state == m_state) {
        return;
    }
    m_state = state;
    markDirty();
}

void WindowLayoutItemRep::setDisabled(bool disabled, WindowLayoutItem*) {
    // Enabling ends in the normal state whatever came before, so a pressed or hovered state is not
    // restored.
    setState(disabled ? kDisabled : kNormal);
}

void WindowLayoutItemRep::resetImages() {
    m_currentImage.reset();
    markDirty();
}

void WindowLayoutItemRep::update(WindowLayoutItem*) {
    m_dirty = false;
}

bool WindowLayoutItemRep::hasHitShape(const omLinear::Point2d&) const {
    // False lets the frame alone decide a hit, and the item then does not ask hitTestLocal. A
    // subclass with a shape has to override both, as hitTestLocal refuses by default.
    return false;
}

bool WindowLayoutItemRep::hitTestLocal(WindowLayoutItem*, std::int32_t, std::int32_t) const {
    return false;
}

void WindowLayoutItemRep::setColor(Color* color) {
    m_currentColor = color;
    if (color != nullptr) {
        color->setBgrOrder(m_swapRedBlue ? 1 : 0);
    }
}

Color* WindowLayoutItemRep::currentColor() const {
    return m_currentColor.get();
}

Image* WindowLayoutItemRep::currentImage() const {
    return m_currentImage.get();
}

void WindowLayoutItemRep::setCurrentImage(Image* image) {
    m_currentImage = image;
}

void WindowLayoutItemRep::setHidden(bool hidden) {
    if (hidden == m_hidden) {
        return;
    }
    m_hidden = hidden;
    markDirty();
}

}  // namespace omUI
