/*
 * Keeps an image and a colour for each of four visual states and makes those of the current state
 * the rep's current ones. Setters store the entries and mark the rep dirty; the next update
 * resolves both, hands them on and clears the mark.
 */
#include "Toolkit/Layout/GenericLayoutItemRep.h"

#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"

namespace omUI {

namespace {

// A state outside the four has no entry of its own and shows the normal one.
template <class T>
T* entryFor(const om::RefPtr<T> (&entries)[4], std::int32_t state) {
    // The range test comes before the indexing, so a state of 7 or -1 never reads past the array.
    // The result is null only when the normal entry is null too.
    T* entry = state >= 0 && state < 4 ? entries[state].get() : nullptr;
    return entry != nullptr ? entry : entries[0].get();
}

}  // namespace

GenericLayoutItemRep::GenericLayoutItemRep(const omString::CString& name) : WindowLayoutItemRep(name) {}

GenericLayoutItemRep::~GenericLayoutItemRep() = default;

void GenericLayoutItemRep::resetImages() {
    WindowLayoutItemRep::resetImages();
    for (auto& image : m_stateImages) {
        image.reset();
    }
}

void GenericLayoutItemRep::update(WindowLayoutItem*) {
    if (!isDirty()) {
        return;
    }
    setColor(currentStateColor());
    setImage(currentStateImage());
    // Cleared last, so a mark set during the two calls above would be dropped with it.
    clearDirty();
}

void GenericLayoutItemRep::setStateImages(ilImage* normal, ilImage* over, ilImage* pressed, ilImage* disabled) {
    auto wrap = [](ilImage* image) { return image != nullptr ? om::RefPtr<Image>(new Image(image, 1.0f)) : nullptr; };
    // These references keep the new images alive until the other overload has stored its own; they
    // are released on return.
    const om::RefPtr<Image> images[4] = {wrap(normal), wrap(over), wrap(pressed), wrap(disabled)};
    setStateImages(images[0].get(), images[1].get(), images[2].get(), images[3].get());
}

void GenericLayoutItemRep::setStateImages(Image* normal, Image* over, Image* pressed, Image* disabled) {
    m_stateImages[kNormal] = normal;
    m_stateImages[kOver] = over;
    m_stateImages[kPressed] = pressed;
    m_stateImages[kDisabled] = disabled;
    markDirty();
}

void GenericLayoutItemRep::setStateColors(Color* normal, Color* over, Color* pressed, Color* disabled) {
    m_stateColors[kNormal] = normal;
    m_stateColors[kOver] = over;
    m_stateColors[kPressed] = pressed;
    m_stateColors[kDisabled] = disabled;
    markDirty();
}

Image* GenericLayoutItemRep::currentStateImage() {
    return entryFor(m_stateImages, state());
}

Color* GenericLayoutItemRep::currentStateColor() {
    return entryFor(m_stateColors, state());
}

void GenericLayoutItemRep::setImage(Image* image) {
    setCurrentImage(image);
    // The swap flag is set on the image object itself, so others sharing that image see the
    // change.
    if (image != nullptr) {
        image->setSwapRedBlue(swapRedBlue());
    }
}

// Unlike currentStateImage, this does not fall back to the normal entry: null means that the state
// has no image of its own.
Image* GenericLayoutItemRep::stateImage(std::int32_t state) const {
    return state >= 0 && state < 4 ? m_stateImages[state].get() : nullptr;
}

Color* GenericLayoutItemRep::stateColor(std::int32_t state) const {
    return state >= 0 && state < 4 ? m_stateColors[state].get() : nullptr;
}

}  // namespace omUI
