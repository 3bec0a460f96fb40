/*
 * Draws the pictures and colours of layout items into a target image while a pane redraws. bind
 * has to come first: it pairs the target with a blender, and the drawing calls do nothing until
 * both exist. drawItem and drawItemClipped both end in drawItemPart, which picks a tiled, clipped
 * or plain image draw and then lays the rep's colour on top. drawOverlay bypasses the blender and
 * tiles straight into the target. TpResourceImageScale stands apart from the surface and changes
 * the scale factor of the shared resource manager for as long as it lives.
 */
#include "Toolkit/Panes/PaneImage.h"

#include "Image/Base/ImageTypes.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/Color.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Layout/WindowLayoutItem.h"
#include "Toolkit/Panes/PaneItemReps.h"

namespace {

constexpr std::int32_t kCopyMode = 0;
constexpr std::int32_t kOverMode = 1;

// The surface draws at scale 1: every value rounded half away from zero.
int px(double value) {
    return omUI::roundToInt(value);
}

// Floor modulo, so that a clip origin left of or below the item still finds its place in the pattern.
int floorMod(int value, int modulus) {
    const int r = value % modulus;
    // A C++ remainder takes the sign of the dividend, so -3 % 10 gives -3, which becomes 7 here.
    return r < 0 ? r + modulus : r;
}

// Copies of the tile over (x, y, width, height) of the target, laid from (x, y).
void tileInto(ImageBlender& blender, ilImage* tile, int x, int y, int width, int height) {
    const int tw = tile->getWidth();
    const int th = tile->getHeight();
    // An empty tile has to be turned away, since a step of zero would keep the loops below from
    // ending.
    if (tw <= 0 || th <= 0) {
        return;
    }
    for (int row = 0; row < height; row += th) {
        for (int column = 0; column < width; column += tw) {
            // The last column and row are cut to the area: a tile 10 wide over a width of 25 gives
            // copies of 10, 10 and 5 at offsets 0, 10 and 20.
            const int w = column + tw > width ? width - column : tw;
            const int h = row + th > height ? height - row : th;
            blender.rect_copy(x + column, y + row, w, h, tile, 0, 0, nullptr);
        }
    }
}

}  // namespace

TpPaneImage::TpPaneImage(TpPane* pane) : m_pane(pane) {}

TpPaneImage::~TpPaneImage() = default;

bool TpPaneImage::isBoundTo(omUI::Image* image) const {
    ilImage* wanted = image != nullptr ? image->image() : nullptr;
    return wanted == m_target.get();
}

void TpPaneImage::bind(omUI::Image* image) {
    ilImage* target = image != nullptr ? image->image() : nullptr;
    if (target == nullptr) {
        // The blender was made on the target, so it is let go before the target is.
        m_blender = nullptr;
        m_target = nullptr;
        return;
    }
    // The il images are compared, not their wrappers, so two toolkit images around the same il
    // image count as one target.
    if (target == m_target.get()) {
        return;
    }
    m_target = target;
    m_blender = new ImageBlender(target);
    m_blender->set_blend_op(kOverMode);
}

bool TpPaneImage::fillRect(omUI::Color* colour, int x, int y, int width, int height) {
    if (colour == nullptr || !m_blender || width <= 0 || height <= 0) {
        return true;
    }
    const std::uint32_t pixel = colour->pixel();
    m_blender->fill_rect(px(x), px(y), px(width), px(height), &pixel);
    return true;
}

bool TpPaneImage::fillItemFrame(omUI::WindowLayoutItem* item, omUI::Color* colour, int x, int y) {
    int width = 0;
    int height = 0;
    if (item == nullptr || !item->pixelSize(width, height)) {
        return true;
    }
    return fillRect(colour, x, y, width, height);
}

bool TpPaneImage::fillClipped(omUI::Color* colour, int x, int y, const omUI::Rectangle& rect) {
    return fillRect(colour, x + px(rect.x()), y + px(rect.y()), px(rect.width()), px(rect.height()));
}

bool TpPaneImage::drawImage(omUI::Image* image, int x, int y) {
    if (image == nullptr || image->image() == nullptr || !m_blender) {
        return true;
    }
    m_blender->rect_copy(px(x), px(y), image->pixelWidth(), image->pixelHeight(), image->image(), 0, 0, nullptr);
    return true;
}

bool TpPaneImage::drawImageClipped(omUI::Image* image, int x, int y, const omUI::Rectangle& rect) {
    if (image == nullptr || image->image() == nullptr || !m_blender) {
        return true;
    }
    const int rx = px(rect.x());
    const int ry = px(rect.y());
    // The same offset goes into the target position and the source position, so a pixel lands
    // where the unclipped draw would have put it. With x 100 and rect.x 20, source column 20 goes
    // to target column 120.
    m_blender->rect_copy(x + rx, y + ry, px(rect.width()), px(rect.height()), image->image(), rx, ry, nullptr);
    return true;
}

bool TpPaneImage::drawTiled(omUI::Image* image, int x, int y, const omUI::Rectangle& rect) {
    if (image == nullptr || image->image() == nullptr || !m_blender) {
        return true;
    }
    const int tw = image->pixelWidth();
    const int th = image->pixelHeight();
    const int rx = px(rect.x());
    const int ry = px(rect.y());
    const int rw = px(rect.width());
    const int rh = px(rect.height());
    if (tw <= 0 || th <= 0 || rw <= 0 || rh <= 0) {
        return true;
    }
    // A clip that starts at the item's origin also starts on a tile edge, so the tiles can be
    // blended straight into the target without a scratch image.
    if (rx == 0 && ry == 0) {
        tileInto(*m_blender, image->image(), x, y, rw, rh);
        return true;
    }
    // Lay the pattern from the item's origin into a scratch image, then blend the clipped part of it.
    const int ox = floorMod(rx, tw);
    const int oy = floorMod(ry, th);
    // The scratch is larger than the clip by the offset into the first tile. With a tile 10 wide,
    // rx 23 and rw 15, ox is 3: the scratch is 18 wide, starts on a tile edge, and its columns 3
    // to 17 are the part the clip shows.
    om::RefPtr<ilKVMemoryImg> scratch(new ilKVMemoryImg(rw + ox, rh + oy, 1, 4, ilUChar, ilInterleaved));
    scratch->validate();
    {
        ImageBlender copier(scratch.get());
        // Copy mode brings the tiles' transparency into the scratch unchanged, so blending happens
        // just once, when the scratch is drawn into the target.
        copier.set_blend_op(kCopyMode);
        const std::uint32_t clear = 0;
        copier.fill_rect(0, 0, rw + ox, rh + oy, &clear);
        tileInto(copier, image->image(), 0, 0, rw + ox, rh + oy);
    }
    m_blender->rect_copy(x + rx, y + ry, rw, rh, scratch.get(), ox, oy, nullptr);
    return true;
}

bool TpPaneImage::drawItemPart(omUI::WindowLayoutItem* item, int x, int y, const omUI::Rectangle* clip) {
    if (item == nullptr || !item->isVisible() || item->rep() == nullptr || item->rep()->isHidden()) {
        return true;
    }
    omUI::WindowLayoutItemRep* rep = item->rep();
    int width = 0;
    int height = 0;
    item->pixelSize(width, height);
    const omUI::Rectangle whole(0, 0, width, height);
    const omUI::Rectangle& area = clip != nullptr ? *clip : whole;
    omUI::Image* image = rep->currentImage();
    // isGeneric has to be tested before the cast, because the image mode belongs to generic reps;
    // other reps draw their image once.
    const bool tiled = rep->isGeneric() &&
                       static_cast<omUI::GenericLayoutItemRep*>(rep)->imageMode() == omUI::GenericLayoutItemRep::kImageTiled;
    if (tiled) {
        drawTiled(image, x, y, area);
    } else if (clip != nullptr) {
        drawImageClipped(image, x, y, area);
    } else {
        drawImage(image, x, y);
    }
    // The colour goes last so that it lies over the image. It fills the whole area, even where the
    // image is smaller than the item.
    fillClipped(rep->currentColor(), x, y, area);
    return true;
}

bool TpPaneImage::drawItem(omUI::WindowLayoutItem* item, int x, int y) {
    return drawItemPart(item, x, y, nullptr);
}

bool TpPaneImage::drawItemClipped(omUI::WindowLayoutItem* item, int x, int y, const omUI::Rectangle& rect) {
    return drawItemPart(item, x, y, &rect);
}

bool TpPaneImage::drawOverlay(const omString::IString& name, const omUI::Rectangle& rect) {
    if (!m_target) {
        return true;
    }
    m_overlay = loadPaneImage(name, false);
    if (!m_overlay) {
        return true;
    }
    omUI::Rectangle area = rect;
    if (area.isEmpty()) {
        area = omUI::Rectangle(0, 0, m_target->getWidth(), m_target->getHeight());
    }
    omUI::tileIlImage(m_target.get(), m_overlay.get(), area, 0, 0, true);
    return true;
}

TpResourceImageScale::TpResourceImageScale(float scale) {
    // Without a manager nothing is changed and m_set stays false, which tells the destructor to
    // leave the scale alone.
    if (omResourceManager* resources = uiResourceManager()) {
        m_previous = resources->scaleFactor;
        resources->scaleFactor = scale;
        m_set = true;
    }
}

TpResourceImageScale::~TpResourceImageScale() {
    // Scopes may nest, as the inner one ends first: with 1 outside, 2 in the outer scope and 3 in
    // the inner one, the factor runs 1, 2, 3, 2, 1.
    if (m_set && omResourceManager::current != nullptr) {
        omResourceManager::current->scaleFactor = m_previous;
    }
}
