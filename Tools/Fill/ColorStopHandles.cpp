/*
 * Shows gradient colour handles as items of the view that overlayView() returns, and keeps their
 * place, state and visibility in members so that a handle can be changed before it has an item.
 * build() comes first: it fixes the size, gets the state images, adds the item and then calls
 * createExtras(). Later moves enter through setPosition(), which carries the delete button and
 * stem along, and state changes only swap the item's image. Colour handles paint their images from
 * the swatch instead of loading them. Without a view the helpers skip the view call.
 */
#include "Tools/Fill/ColorStopHandles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Canvas/Render/LayerStackView.h"
#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Manipulators/Manipulator.h"

namespace {

TpLSVBase* overlayView() { return TpToolViewServices::current().overlayView(); }

// Rounds to the nearest pixel, halves away from zero: 42 at a DPI scale of 1.25 is 52.5 and gives
// 53.
int32_t scaled(int32_t size) { return int32_t(std::lround(float(size) * TpToolViewServices::current().dpiScale())); }

// Loads by resource name at the interface scale, which is put back afterwards.
om::RefPtr<ilImage> loadAtUiScale(const char16_t* name) {
    // instance() is called for its effect on current, which is read again below and may still be
    // null.
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr || name == nullptr) {
        return nullptr;
    }
    const float saved = resources->scaleFactor;
    // The factor belongs to the shared resource manager. A return added between here and the
    // restoring line would leave later loads at this scale.
    resources->scaleFactor = TpToolViewServices::current().uiScaleFactor();
    om::RefPtr<ilImage> image = resources->loadImage(omString::IString(name), false);
    resources->scaleFactor = saved;
    if (image != nullptr) {
        image->validate();
    }
    return image;
}

// Pulls values within 0.0001 of either end onto exactly 0 or 1. An 8-bit step is about 0.0039, so
// no other level of a packed colour is touched.
float snap(float v) { return v < 0.0001f ? 0.0f : v > 0.9999f ? 1.0f : v; }

// Takes the caller's pointer by reference and clears it even when there is no view, so a second
// removal does nothing.
void removeItem(TpOverlayItem*& item) {
    if (item == nullptr) {
        return;
    }
    if (TpLSVBase* view = overlayView()) {
        view->removeOverlayItem(item, false, true);
    }
    item = nullptr;
}

void placeItem(TpOverlayItem* item, int32_t x, int32_t y) {
    if (item != nullptr) {
        if (TpLSVBase* view = overlayView()) {
            const int32_t at[2] = {x, y};
            view->moveOverlayItem(item, at, false);
        }
    }
}

// Hiding sets the opacity to 0 and leaves the item in the view, so it can still be moved or given
// a new image while hidden.
void showItem(TpOverlayItem* item, bool shown) {
    if (item != nullptr) {
        if (TpLSVBase* view = overlayView()) {
            view->setOverlayItemOpacity(item, shown ? 1.0f : 0.0f, false);
        }
    }
}

}  // namespace

// ---- TpFillManipulator -----------------------------------------------------------------------------------

TpFillManipulator::TpFillManipulator() = default;

// The call is qualified because virtual dispatch in a destructor no longer reaches derived
// classes. A colour handle has already removed its stem in its own destructor, and this call then
// finds nothing left to remove.
TpFillManipulator::~TpFillManipulator() { TpFillManipulator::removeFromView(); }

void TpFillManipulator::updateSize() { m_size[0] = m_size[1] = scaled(42); }

void TpDeleteColorManipulator::updateSize() { m_size[0] = m_size[1] = scaled(16); }

// The index in m_images is the state number, so state 3 shares the hover image of state 1.
void TpFillManipulator::loadStateImages() {
    m_images[0] = loadAtUiScale(normalImageName());
    m_images[1] = loadAtUiScale(hoverImageName());
    m_images[2] = loadAtUiScale(selectedImageName());
    m_images[3] = m_images[1];
}

// The order matters: the scaled size is only a fallback that the normal image's own size replaces,
// topLeft() needs the final size, and the extras are placed from it. Calling it again reloads the
// images but adds no second item.
void TpFillManipulator::build() {
    updateSize();
    loadStateImages();
    if (m_images[0] != nullptr && m_images[0]->size.x > 0) {
        m_size[0] = m_images[0]->size.x;
        m_size[1] = m_images[0]->size.y;
    }
    if (m_item == nullptr && m_images[0] != nullptr) {
        if (TpLSVBase* view = overlayView()) {
            int32_t at[2];
            topLeft(at[0], at[1]);
            // The opacity follows m_shown, so a handle hidden before build() starts out invisible.
            m_item = view->addOverlay(m_images[m_state].get(), at, false, m_shown ? 1.0f : 0.0f, true);
        }
    }
    createExtras();
}

// The item leaves the view before the images it was given are released. Clearing m_child lets a
// later build() create a new delete button.
void TpFillManipulator::removeFromView() {
    removeItem(m_item);
    for (auto& image : m_images) {
        image = nullptr;
    }
    if (m_child != nullptr) {
        m_child->removeFromView();
        m_child = nullptr;
    }
}

void TpFillManipulator::show() {
    m_shown = true;
    showItem(m_item, true);
}

// Hides the child too, while show() leaves the child alone: whether it returns is up to the colour
// handle's m_extrasShown.
void TpFillManipulator::hide() {
    m_shown = false;
    showItem(m_item, false);
    if (m_child != nullptr) {
        m_child->hide();
    }
}

void TpFillManipulator::topLeft(int32_t& x, int32_t& y) const {
    x = m_centre[0] - m_size[0] / 2;
    y = m_centre[1] - m_size[1] / 2;
}

// The centre must be stored first, as topLeft() and extrasPosition() both compute from it.
void TpFillManipulator::setPosition(int32_t x, int32_t y) {
    m_centre[0] = x, m_centre[1] = y;
    int32_t tx, ty;
    topLeft(tx, ty);
    placeItem(m_item, tx, ty);
    if (m_child != nullptr) {
        int32_t cx, cy;
        extrasPosition(cx, cy);
        m_child->setPosition(cx, cy);
    }
}

// Clearing m_hitPart first makes a miss leave 0. With a width of 42, offsets from -21 to 21 hit,
// which is 43 pixel columns.
bool TpFillManipulator::hitTest(int32_t x, int32_t y) {
    m_hitPart = 0;
    if (m_child != nullptr && m_child->isShown() && m_child->hitTest(x, y)) {
        m_hitPart = m_child->kind();
        return true;
    }
    if (std::abs(x - m_centre[0]) <= m_size[0] / 2 && std::abs(y - m_centre[1]) <= m_size[1] / 2) {
        m_hitPart = kind();
        return true;
    }
    return false;
}

// The state indexes the four images, so other values are ignored. It is stored even without an
// item, and build() then starts with that state's image.
void TpFillManipulator::setState(int32_t state) {
    if (state < 0 || state > 3) {
        return;
    }
    m_state = state;
    showStateImage();
}

void TpFillManipulator::showStateImage() {
    if (m_item == nullptr || m_images[m_state] == nullptr) {
        return;
    }
    if (TpLSVBase* view = overlayView()) {
        view->replaceOverlayItemImage(m_item, m_images[m_state].get(), false);
    }
}

// ---- the swatch ------------------------------------------------------------------------------------------

TpColorManipulatorOverlay::TpColorManipulatorOverlay() {
    m_frames[0] = loadAtUiScale(u"fill_color_point.png");
    m_frames[1] = loadAtUiScale(u"fill_color_point_over.png");
    m_frames[2] = loadAtUiScale(u"fill_color_point_over.png");
    m_mask = loadAtUiScale(u"fill_color_point_mask.png");
}

void TpColorManipulatorOverlay::setColor(const PaintColor& c) {
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f) & 0xFFu; };
    // Adding 0.5 before the cast rounds to the nearest level. Red 1, green 0.5, blue 0 and alpha 1
    // pack to 0xFF0080FF.
    m_packed = byte(c.red) | byte(c.green) << 8 | byte(c.blue) << 16 | byte(c.alpha) << 24;
}

// Builds the picture in three steps: a coverage mask, the colour multiplied by it, then the frame
// on top. The side comes from the mask's width, and null is returned when it is not positive.
om::RefPtr<ilImage> TpColorManipulatorOverlay::draw(int32_t state) const {
    const int32_t side = m_mask != nullptr && m_mask->size.x > 0 ? m_mask->size.x : scaled(42);
    if (side <= 0) {
        return nullptr;
    }
    float c[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = snap(float((m_packed >> (8 * k)) & 0xFFu) / 255.0f);
    }
    // The mask's alpha when there is one; a disc of the swatch's side otherwise.
    std::vector<uint8_t> mask(size_t(side) * side, 0);
    if (m_mask != nullptr) {
        const int32_t channels = std::max(1, m_mask->size.c);
        std::vector<uint8_t> raw(size_t(side) * side * channels, 0);
        // Reads no more rows than the mask has; the missing rows of a shorter mask stay 0 and come
        // out transparent.
        m_mask->getTile(0, 0, 0, side, std::min(side, m_mask->size.y), 1, raw.data(), 0, 0, 0, side, side, 1,
                        nullptr);
        for (size_t i = 0; i < mask.size(); ++i) {
            // The last channel is the coverage, so a one-channel mask serves directly and a
            // four-channel one gives its alpha.
            mask[i] = raw[i * channels + (channels - 1)];
        }
    } else {
        const float r = side / 2.0f;
        for (int32_t y = 0; y < side; ++y) {
            for (int32_t x = 0; x < side; ++x) {
                const float dx = x + 0.5f - r, dy = y + 0.5f - r;
                // Measures from pixel centres with a radius one pixel short of half the side: side
                // 42 gives radius 20, with a hard edge.
                mask[size_t(y) * side + x] = dx * dx + dy * dy <= (r - 1.0f) * (r - 1.0f) ? 255 : 0;
            }
        }
    }
    // Premultiplied pixels, red in the low byte.
    std::vector<uint32_t> pixels(size_t(side) * side, 0);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Colour alpha and coverage combine before the components are multiplied, so none exceeds
        // its alpha: opaque red under mask value 128 becomes red 128, alpha 128.
        const float a = c[3] * float(mask[i]) / 255.0f;
        auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        pixels[i] = byte(c[0] * a) | byte(c[1] * a) << 8 | byte(c[2] * a) << 16 | byte(a) << 24;
    }
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(side, side, 1, 4, 2, 1));
    image->setTile(0, 0, 0, side, side, 1, pixels.data(), 0, 0, 0, side, side, 1, nullptr);
    ilImage* frame = m_frames[state >= 2 ? 2 : 0].get();
    if (frame != nullptr) {
        ImageBlender blender(image.get());
        blender.set_blend_op(1);
        // The copied area is limited to the smaller of both images, so a frame of another size
        // does not run past either.
        blender.rect_copy(0, 0, std::min(side, frame->size.x), std::min(side, frame->size.y), frame, 0, 0, nullptr);
    }
    return image;
}

// ---- TpColorManipulator ----------------------------------------------------------------------------------

TpColorManipulator::TpColorManipulator(const PaintColor& color, float position)
    : m_color(color), m_position(position) {
    m_swatch.setColor(color);
}

TpColorManipulator::~TpColorManipulator() { TpColorManipulator::removeFromView(); }

// The argument picks the frame, not the index: states 1 to 3 all get the selected frame, only
// state 0 the normal one.
void TpColorManipulator::loadStateImages() {
    m_images[0] = m_swatch.draw(0);
    m_images[1] = m_swatch.draw(2);
    m_images[2] = m_swatch.draw(3);
    m_images[3] = m_swatch.draw(3);
}

// The child must be assigned before extrasPosition() runs, which reads its height. It starts
// hidden and appears through showExtras().
void TpColorManipulator::createExtras() {
    addStemItem();
    if (m_child == nullptr) {
        m_child = om::RefPtr<TpFillManipulator>(new TpDeleteColorManipulator(this));
        m_child->build();
        m_child->hide();
        int32_t x, y;
        extrasPosition(x, y);
        m_child->setPosition(x, y);
    }
}

// m_stem is kept, so a later build() can add the stem again, unrotated until the next
// rotateStem().
void TpColorManipulator::removeFromView() {
    removeItem(m_stemItem);
    m_rotatedStem = nullptr;
    TpFillManipulator::removeFromView();
}

// The turned copy came from the previous stem and is dropped. An item already in the view keeps
// its picture until rotateStem() replaces it.
void TpColorManipulator::setStemImage(ilImage* stem) {
    m_stem = om::RefPtr<ilImage>(stem);
    m_rotatedStem = nullptr;
}

void TpColorManipulator::addStemItem() {
    if (m_stemItem != nullptr || m_stem == nullptr) {
        return;
    }
    if (TpLSVBase* view = overlayView()) {
        int32_t at[2];
        stemPosition(at[0], at[1]);
        ilImage* shown = m_rotatedStem != nullptr ? m_rotatedStem.get() : m_stem.get();
        m_stemItem = view->addOverlay(shown, at, false, m_extrasShown ? 1.0f : 0.0f, true);
    }
}

// Along the normal of the line, one half-handle and one half-button away from the centre.
void TpColorManipulator::extrasPosition(int32_t& x, int32_t& y) const {
    // The angle stays between -90 and 90 degrees, so the cosine is not negative and the button
    // never lies below the centre. With sizes 42 and 16 the distance is 29: slope 0 gives an
    // offset of (0, 29), slope 1 gives (-20, 20).
    const float a = std::atan(m_slope);
    // The nominal size stands in until the button exists, as when createExtras() places the stem
    // first.
    const int32_t button = m_child != nullptr ? m_child->height() : scaled(16);
    const float f = float(m_size[1]) / 2.0f + float(button) / 2.0f;
    x = m_centre[0] - int32_t(std::sin(a) * f);
    y = m_centre[1] + int32_t(std::cos(a) * f);
}

// The stem's top-left corner, its centre halfway between the handle and its delete button.
void TpColorManipulator::stemPosition(int32_t& x, int32_t& y) const {
    int32_t bx, by;
    extrasPosition(bx, by);
    const int32_t cx = (m_centre[0] + bx) / 2, cy = (m_centre[1] + by) / 2;
    const int32_t w = m_stem != nullptr ? m_stem->size.x : 0, h = m_stem != nullptr ? m_stem->size.y : 0;
    x = cx - w / 2;
    y = cy - h / 2;
}

void TpColorManipulator::setPosition(int32_t x, int32_t y) {
    TpFillManipulator::setPosition(x, y);
    int32_t sx, sy;
    stemPosition(sx, sy);
    placeItem(m_stemItem, sx, sy);
}

void TpColorManipulator::show() {
    TpFillManipulator::show();
    if (m_extrasShown) {
        showExtras();
    }
}

// m_extrasShown is left as it is, so show() can bring the extras back.
void TpColorManipulator::hide() {
    TpFillManipulator::hide();
    showItem(m_stemItem, false);
}

void TpColorManipulator::showExtras() {
    if (m_pinned) {
        hideExtras();
        return;
    }
    m_extrasShown = true;
    if (m_child != nullptr) {
        m_child->show();
    }
    showItem(m_stemItem, true);
}

void TpColorManipulator::hideExtras() {
    m_extrasShown = false;
    if (m_child != nullptr) {
        m_child->hide();
    }
    showItem(m_stemItem, false);
}

// Unpinning does not show the extras; the next showExtras() does.
void TpColorManipulator::setPinned(bool pinned) {
    m_pinned = pinned;
    if (pinned) {
        hideExtras();
    }
}

// The swatch needs the new colour before the images are redrawn, and the item changes only when
// showStateImage() hands it the new one.
void TpColorManipulator::setColor(const PaintColor& color) {
    m_color = color;
    m_swatch.setColor(color);
    loadStateImages();
    showStateImage();
}

// Stores the slope even without a stem, since extrasPosition() uses it for the button. Nothing
// moves here; the next setPosition() applies the slope to the positions.
void TpColorManipulator::rotateStem(float slope) {
    m_slope = slope;
    if (m_stem == nullptr) {
        return;
    }
    float degrees = float(std::atan(double(slope)) * 180.0 / std::numbers::pi);
    degrees = std::fmod(degrees, 360.0f);
    // Brings falling lines into the range from 0 to 360: slope -1 is -45 degrees and becomes 315.
    if (degrees < 0.0f) {
        degrees += 360.0f;
    }
    // Each turn starts from m_stem, so resampling losses do not add up, and a level line uses it
    // without a copy.
    m_rotatedStem = degrees < 0.001f ? m_stem : rotatedCopy(m_stem.get(), degrees);
    if (m_stemItem != nullptr && m_rotatedStem != nullptr) {
        if (TpLSVBase* view = overlayView()) {
            view->replaceOverlayItemImage(m_stemItem, m_rotatedStem.get(), false);
        }
    }
}

// The button is tested first. While the pointer is over it, the handle's own state and extras stay
// unchanged, so the button does not vanish under the pointer. Off both, a selected handle keeps
// its extras and an unselected one loses them.
void TpColorManipulator::hoverAt(int32_t x, int32_t y) {
    auto* button = m_child.get();
    if (button != nullptr && button->isShown() && button->hitTest(x, y)) {
        button->setState(1);
        return;
    }
    if (button != nullptr) {
        button->setState(0);
    }
    if (TpFillManipulator::hitTest(x, y)) {
        setState(1);
        showExtras();
    } else if (m_selected) {
        setState(2);
        showExtras();
    } else {
        setState(0);
        hideExtras();
    }
}
