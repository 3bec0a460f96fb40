/*
 * Draws the lagoon or its collapsed nub into one memory image, with overlays for icons, colour
 * indicators and hot-spot outlines on top. Each overlay renders its own picture for its current
 * state, and the composite blends these over a background and a base picture in list order. A
 * change to an overlay only marks its owner dirty; the drawing waits until image() is called.
 * Overlays and composite point at each other without owning, so their links are cleared when an
 * overlay is removed or the composite goes away.
 */
#include "UI/MarkingMenus/Lagoon/LagoonOverlays.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "Base/PaintColor.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/UIImages.h"

namespace {

// Makes a zeroed image with one byte per channel. Sizes of zero or less and failed allocations
// give null, so callers must check the result.
om::RefPtr<ilKVMemoryImg> newImage(int32_t width, int32_t height, int32_t channels) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    if (image->validate() != 0 || image->pixelData == nullptr) {
        return nullptr;
    }
    std::memset(image->pixelData, 0, size_t(width) * size_t(height) * size_t(channels));
    return image;
}

// Writes source into target at (x, y) with the blender mode over the source's full size.
void blendAt(ilImage* target, ilImage* source, int32_t x, int32_t y, int32_t mode) {
    // Pictures that failed to load arrive here as null and are simply not drawn.
    if (target == nullptr || source == nullptr) {
        return;
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(target));
    blender->set_blend_op(mode);
    blender->rect_copy(x, y, source->size.x, source->size.y, source, 0, 0, nullptr);
}

void fillWithValue(ilImage* target, uint32_t value) {
    uint8_t pixel[4];
    // The bytes are taken in memory order, so the value must already be packed in the channel
    // order of the image.
    std::memcpy(pixel, &value, 4);
    om::RefPtr<ImageBlender> blender(new ImageBlender(target));
    blender->set_blend_op(0);
    blender->fill_rect(0, 0, target->size.x, target->size.y, pixel);
}

// The resource image of the name at the resource manager's scale set to scale (restored after).
om::RefPtr<ilImage> loadAtScale(const std::string& name, float scale) {
    if (name.empty()) {
        return nullptr;
    }
    omResourceManager* manager = uiResourceManager();
    // The scale belongs to the shared manager, so leaving it changed would affect later loads
    // elsewhere.
    const float saved = manager->scaleFactor;
    manager->scaleFactor = scale;
    om::RefPtr<ilImage> image = manager->loadImage(omString::IString(name.c_str(), omString::kUTF8Encoding), false);
    manager->scaleFactor = saved;
    return image;
}

om::RefPtr<ilImage> loadCurrentScale(const std::string& name) {
    return name.empty() ? nullptr : uiResourceManager()->loadImage(omString::IString(name.c_str(), omString::kUTF8Encoding), false);
}

}  // namespace

// ---- TpLagoonOverlay ---------------------------------------------------------------------------------

TpLagoonOverlay::~TpLagoonOverlay() = default;

void TpLagoonOverlay::setState(int32_t state) {
    m_state = state;
    markOwnerDirty();
}

void TpLagoonOverlay::setPosition(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
    markOwnerDirty();
}

void TpLagoonOverlay::setValue(int32_t value) {
    m_value = value;
    markOwnerDirty();
}

// An overlay can be set up before it belongs to a composite, as the colour indicator's constructor
// does. There is then nothing to mark.
void TpLagoonOverlay::markOwnerDirty() {
    if (m_owner != nullptr) {
        m_owner->markDirty();
    }
}

// Gives the overlay pixels of its own, so later drawing into the source does not show. A null or
// invalid source gives null.
om::RefPtr<ilImage> TpLagoonOverlay::copyImage(ilImage* image) {
    if (image == nullptr || image->validate() != 0) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> copy = newImage(image->size.x, image->size.y, image->size.c);
    if (!copy) {
        return nullptr;
    }
    blendAt(copy.get(), image, 0, 0, 0);
    return copy;
}

// When no copy can be made the old picture stays, so passing null does not clear it. The
// rolled-over picture and the mask behave the same way.
void TpLagoonOverlay::setNormalImage(ilImage* image) {
    if (om::RefPtr<ilImage> copy = copyImage(image)) {
        m_normal = copy;
        markOwnerDirty();
    }
}

void TpLagoonOverlay::setRolledOverImage(ilImage* image) {
    if (om::RefPtr<ilImage> copy = copyImage(image)) {
        m_rolledOver = copy;
        markOwnerDirty();
    }
}

void TpLagoonOverlay::setMaskImage(ilImage* image) {
    if (om::RefPtr<ilKVMemoryImg> mask = createAlphaMask(image)) {
        m_mask = mask;
        markOwnerDirty();
    }
}

// Keeps the given image itself, not a copy, and accepts null.
void TpLagoonOverlay::setIconImage(ilImage* image) {
    m_normal = image;
    markOwnerDirty();
}

void TpLagoonOverlay::applyMask() {
    if (!m_output || !m_mask) {
        return;
    }
    // Limits the copy to the area both images have. An output of 24 by 24 with a mask of 20 by 30
    // is masked over 20 by 24.
    const int32_t w = std::min(m_output->size.x, m_mask->size.x);
    const int32_t h = std::min(m_output->size.y, m_mask->size.y);
    om::RefPtr<ImageBlender> blender(new ImageBlender(m_output.get()));
    blender->set_blend_op(3);
    blender->rect_copy(0, 0, w, h, m_mask.get(), 0, 0, nullptr);
}

// ---- TpMMLagoonOverlay -------------------------------------------------------------------------------

TpMMLagoonOverlay::TpMMLagoonOverlay(ilImage* normal, ilImage* disabled, ilImage* rolledOver, ilImage* pressed)
    : m_images{normal, disabled, rolledOver, pressed} {}

TpMMLagoonOverlay::TpMMLagoonOverlay(const std::vector<std::string>& names) : m_names(names) {
    // Names after the fourth get no picture but can still be read through imageName. With fewer
    // than four names, or an empty one, the states concerned have no picture.
    for (size_t i = 0; i < 4 && i < names.size(); ++i) {
        m_images[i] = loadCurrentScale(names[i]);
    }
}

om::RefPtr<ilImage> TpMMLagoonOverlay::render() {
    const int32_t state = getState();
    // Hands out the stored picture without copying it. A state outside 0 to 3 gives null, which
    // the composite skips.
    return state >= 0 && state < 4 ? m_images[state] : nullptr;
}

std::string TpMMLagoonOverlay::imageName(size_t index) const {
    return index < m_names.size() ? m_names[index] : std::string();
}

ilImage* TpMMLagoonOverlay::stateImage(int32_t state) const {
    return state >= 0 && state < 4 ? m_images[state].get() : nullptr;
}

// ---- TpColorIndicatorLagoonOverlay ---------------------------------------------------------------------

TpColorIndicatorLagoonOverlay::TpColorIndicatorLagoonOverlay(int32_t x, int32_t y, float imageScale,
                                                             const std::string& frame,
                                                             const std::string& rolledOverFrame,
                                                             const std::string& mask,
                                                             const std::string& transparentFrame,
                                                             const std::string& transparentRolledOverFrame) {
    setPosition(x, y);
    om::RefPtr<ilImage> images[5] = {loadAtScale(frame, imageScale), loadAtScale(rolledOverFrame, imageScale),
                                     loadAtScale(mask, imageScale), loadAtScale(transparentFrame, imageScale),
                                     loadAtScale(transparentRolledOverFrame, imageScale)};
    setNormalImage(images[0].get());
    setRolledOverImage(images[1].get());
    setMaskImage(images[2].get());
    // The frames for the transparent case have no setter, so they are copied directly. The loaded
    // originals are released when the constructor ends.
    m_transparentFrame = copyImage(images[3].get());
    m_transparentRolledOverFrame = copyImage(images[4].get());
}

om::RefPtr<ilImage> TpColorIndicatorLagoonOverlay::render() {
    const int32_t state = getState();
    if (state == kLagoonOverlayHidden) {
        return nullptr;
    }
    // The output is reused between renders, but setMaskImage may have brought a mask of another
    // size. The old output is then dropped and made again to fit; without a mask it is 24 by 24.
    if (m_output && m_mask && (m_output->size.x != m_mask->size.x || m_output->size.y != m_mask->size.y)) {
        m_output = nullptr;
    }
    if (!m_output) {
        m_output = m_mask ? newImage(m_mask->size.x, m_mask->size.y, 4) : newImage(24, 24, 4);
        if (!m_output) {
            return nullptr;
        }
    }
    const uint32_t value = uint32_t(getValue());
    // The order matters: the colour fills the whole output, the mask shapes it, and the frame
    // comes last so that the mask does not cut it.
    fillWithValue(m_output.get(), value);
    applyMask();
    const bool over = state == kLagoonOverlayRolledOver || state == kLagoonOverlayPressed;
    // Only a value with all four bytes zero counts as transparent. Opaque black still has a
    // nonzero alpha byte, so it gets the normal frame.
    if (value != 0) {
        blendAt(m_output.get(), over ? m_rolledOver.get() : m_normal.get(), 0, 0, 2);
    } else {
        blendAt(m_output.get(), over ? m_transparentRolledOverFrame.get() : m_transparentFrame.get(), 0, 0, 1);
    }
    return m_output;
}

// ---- TpToolIndicatorLagoonOverlay ----------------------------------------------------------------------

om::RefPtr<ilImage> TpToolIndicatorLagoonOverlay::render() {
    const int32_t state = getState();
    if (state == kLagoonOverlayHidden) {
        return nullptr;
    }
    // The rolled-over picture decides the output size even when the pointer is elsewhere. Without
    // that picture there is no output, and the result is null.
    if (!m_output && m_rolledOver) {
        m_output = newImage(m_rolledOver->size.x, m_rolledOver->size.y, 4);
    }
    if (!m_output || !m_normal) {
        return m_output;
    }
    // Both branches replace what the last render left, since otherwise the previous icon would
    // show through the new one.
    if (state == kLagoonOverlayRolledOver || state == kLagoonOverlayPressed) {
        blendAt(m_output.get(), m_rolledOver.get(), 0, 0, 0);
    } else {
        fillWithValue(m_output.get(), 0);
    }
    const int32_t w = m_output->size.x, h = m_output->size.y;
    const int32_t iw = m_normal->size.x, ih = m_normal->size.y;
    // Odd differences: x rounds up, y down.
    const int32_t dx = w - iw + 1, dy = h - ih;
    // Centres the icon. With an output of 24 by 24 and an icon of 19 by 19, dx is 6 and gives 3,
    // while dy is 5 and gives 2. Integer division rounds toward zero, so the negative case is
    // written out to round down: an icon 3 taller than the output gives dy -3 and an offset of -2.
    blendAt(m_output.get(), m_normal.get(), dx >= 0 ? dx / 2 : -((-dx + 1) / 2),
            dy >= 0 ? dy / 2 : -((-dy + 1) / 2), 1);
    return m_output;
}

// ---- hot-spot outline ------------------------------------------------------------------------------------

om::RefPtr<ilImage> omWinHotSpotOverlay::render() {
    const int32_t r = std::max(radius(), 0);
    // A one-pixel pen around a rectangle of side 2r covers 2r + 1 pixels, and one more is spare.
    // Radius 5 gives a side of 12. A negative radius counts as 0.
    const int32_t side = 2 * r + 2;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the pixels are read.
        QPainter painter(&picture);
        painter.setPen(QPen(QColor(255, 0, 0, 255), 1));
        painter.drawEllipse(0, 0, 2 * r, 2 * r);
    }
    om::RefPtr<ilKVMemoryImg> image = newImage(side, side, 4);
    if (!image) {
        return nullptr;
    }
    auto* out = static_cast<uint8_t*>(image->pixelData);
    for (int32_t row = 0; row < side; ++row) {
        // The picture counts rows from the top, the image from the bottom.
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(side - 1 - row));
        for (int32_t x = 0; x < side; ++x) {
            uint8_t* p = out + (size_t(row) * side + x) * 4;
            const QRgb c = in[x];
            const uint8_t red = uint8_t(qRed(c)), green = uint8_t(qGreen(c)), blue = uint8_t(qBlue(c));
            // QRgb is read by colour name and stored in the channel order the paint code uses. The
            // colours stay premultiplied by alpha, as in the picture.
            p[0] = PaintColor::isBGRAOrder ? blue : red;
            p[1] = green;
            p[2] = PaintColor::isBGRAOrder ? red : blue;
            p[3] = uint8_t(qAlpha(c));
        }
    }
    return image;
}

// The position is the centre of the circle, because the composite centres every overlay picture on
// its position.
omHotSpotOverlay* createHotSpotOverlay(int32_t x, int32_t y, int32_t radius) {
    auto* overlay = new omWinHotSpotOverlay(radius);
    overlay->setPosition(x, y);
    return overlay;
}

// ---- TpLagoonComposite ----------------------------------------------------------------------------------

TpLagoonComposite::TpLagoonComposite(ilImage* rightLagoon, ilImage* leftLagoon, ilImage* rightNub, ilImage* leftNub,
                                     uint32_t background)
    : m_leftLagoon(leftLagoon),
      m_rightLagoon(rightLagoon),
      m_leftNub(leftNub),
      m_rightNub(rightNub),
      m_background(background) {
    rebuildComposedImage();
}

TpLagoonComposite::~TpLagoonComposite() {
    for (TpLagoonOverlay* overlay : m_overlays) {
        // An overlay that has since been added to another composite keeps that owner. Overlays
        // still in the list must be alive here, because the list holds plain pointers.
        if (overlay->owner() == this) {
            overlay->setOwner(nullptr);
        }
    }
}

// Returns the new count, not an index: the first overlay gets 1 and is found with overlayAt(0).
// The pointer must not be null, and an overlay added twice is drawn twice.
int32_t TpLagoonComposite::addOverlay(TpLagoonOverlay* overlay) {
    m_overlays.push_back(overlay);
    overlay->setOwner(this);
    m_dirty = true;
    return int32_t(m_overlays.size());
}

bool TpLagoonComposite::removeOverlay(TpLagoonOverlay* overlay) {
    auto it = std::find(m_overlays.begin(), m_overlays.end(), overlay);
    if (it == m_overlays.end()) {
        return false;
    }
    m_overlays.erase(it);
    if (overlay->owner() == this) {
        overlay->setOwner(nullptr);
    }
    m_dirty = true;
    return true;
}

// The new overlay takes the old one's place in the list, so the drawing order is kept. If the old
// one is not found, nothing changes.
bool TpLagoonComposite::replaceOverlay(TpLagoonOverlay* oldOverlay, TpLagoonOverlay* newOverlay) {
    auto it = std::find(m_overlays.begin(), m_overlays.end(), oldOverlay);
    if (it == m_overlays.end()) {
        return false;
    }
    *it = newOverlay;
    m_dirty = true;
    return true;
}

TpLagoonOverlay* TpLagoonComposite::overlayAt(size_t index) const {
    return index < m_overlays.size() ? m_overlays[index] : nullptr;
}

// The nub and the full lagoon may differ in size, so a change of mode needs a new image. Asking
// for the current mode costs nothing.
void TpLagoonComposite::showLagoon() {
    if (m_nubMode) {
        m_nubMode = false;
        rebuildComposedImage();
        m_dirty = true;
    }
}

void TpLagoonComposite::showNub() {
    if (!m_nubMode) {
        m_nubMode = true;
        rebuildComposedImage();
        m_dirty = true;
    }
}

void TpLagoonComposite::setLeftHanded(bool leftHanded) {
    if (leftHanded == m_leftHanded) {
        return;
    }
    m_leftHanded = leftHanded;
    // Only the nub is measured per hand. The full lagoon takes its size from the left picture for
    // both hands, so its two pictures need the same size.
    if (m_nubMode) {
        rebuildComposedImage();
    }
    m_dirty = true;
}

// The pointer is borrowed and may become stale at the next change of mode or hand, so callers
// should ask again. It is null when the base picture for the size is missing or invalid.
ilImage* TpLagoonComposite::image() {
    if (m_dirty) {
        render();
    }
    return m_composed.get();
}

void TpLagoonComposite::rebuildComposedImage() {
    ilImage* model = m_nubMode ? (m_leftHanded ? m_leftNub.get() : m_rightNub.get()) : m_leftLagoon.get();
    if (model == nullptr || model->validate() != 0) {
        m_composed = nullptr;
        return;
    }
    m_composed = newImage(model->size.x, model->size.y, 4);
}

void TpLagoonComposite::render() {
    ++m_renders;
    // Cleared even when there is nothing to draw into, so image() does not try again until
    // something changes.
    m_dirty = false;
    if (!m_composed) {
        return;
    }
    // The image still holds the last drawing, so the background has to cover it before anything is
    // blended.
    fillWithValue(m_composed.get(), m_background);
    ilImage* base = m_nubMode ? (m_leftHanded ? m_leftNub.get() : m_rightNub.get())
                              : (m_leftHanded ? m_leftLagoon.get() : m_rightLagoon.get());
    blendAt(m_composed.get(), base, 0, 0, 1);
    for (TpLagoonOverlay* overlay : m_overlays) {
        om::RefPtr<ilImage> picture = overlay->render();
        if (!picture) {
            continue;
        }
        const int32_t w = picture->size.x, h = picture->size.y;
        // The overlay position is the centre of its picture. At (100, 50) a picture of 24 by 24
        // starts at (88, 38). Later overlays in the list cover earlier ones.
        blendAt(m_composed.get(), picture.get(), overlay->x() - w / 2, overlay->y() - h / 2, 1);
    }
    // Overlays rendering may have marked the composite dirty again; what was drawn is current.
    m_dirty = false;
}
