/*
 * Paints into il images by handing copies and fills to an ImageBlender. The drawing methods check
 * that the images exist, set the blend mode, round the rectangle and then call the blender. Tiling
 * runs from tileImageRegion, which cuts the region out into a temporary, to tileIlImage, which
 * walks columns and rows with forEachTile. The bool results are true even when an image is missing
 * and nothing is drawn. Image also exchanges red and blue bytes in place, in setSwapRedBlue and
 * setImage.
 */
#include "Toolkit/Graphics/Image.h"

#include "Image/Base/ImageTypes.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Graphics/Color.h"

namespace omUI {

namespace {

// ImageBlender's modes: 0 copies, 1 blends the source over the target.
constexpr std::int32_t kCopyMode = 0;
constexpr std::int32_t kOverMode = 1;

// The cast gives null for a null image and for any kind other than ilKVMemoryImg, and such an
// image keeps its bytes as they are.
void swapRedBlueOf(ilImage* image) {
    if (auto* memory = dynamic_cast<ilKVMemoryImg*>(image)) {
        ilKVMemoryImg::swapRedBlue(memory);
    }
}

std::int32_t roundHalfUp(double value) {
    return std::int32_t(value + 0.5);
}

// The column (or row) widths of tiles of size tile over length: full tiles, then what remains.
template <class F>
void forEachTile(std::int32_t length, std::int32_t tile, F&& visit) {
    // A tile size of zero would divide by zero below, so an empty source or an empty rectangle
    // visits nothing.
    if (tile <= 0 || length <= 0) {
        return;
    }
    // Length 10 with tile 4 gives 3 visits: 4 at 0, 4 at 4 and 2 at 8. Length 8 gives 2 full
    // visits, since no remainder is left for the last one.
    const std::int32_t count = length / tile + (length % tile != 0 ? 1 : 0);
    for (std::int32_t i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        visit(i * tile, last && length % tile != 0 ? length % tile : tile);
    }
}

}  // namespace

Image::Image(ilImage* image, float scale) : m_image(image), m_scale(scale) {}

Image::~Image() = default;

om::RefPtr<Image> Image::create(std::int32_t width, std::int32_t height, void* pixels) {
    om::RefPtr<ilImage> image;
    if (pixels != nullptr) {
        image = new ilKVMemoryImg(pixels, width, height, 1, 4, ilUChar, ilInterleaved);
    } else {
        image = new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved);
    }
    return om::RefPtr<Image>(new Image(image.get(), 1.0f));
}

std::int32_t Image::pixelWidth() const {
    return m_image ? m_image->getWidth() : 0;
}

std::int32_t Image::pixelHeight() const {
    return m_image ? m_image->getHeight() : 0;
}

std::int32_t Image::width() const {
    // At scale 2.0, 5 pixels give 2.5 + 0.5, so 3 logical units.
    return std::int32_t(float(pixelWidth()) / m_scale + 0.5f);
}

std::int32_t Image::height() const {
    return std::int32_t(float(pixelHeight()) / m_scale + 0.5f);
}

void Image::setImage(ilImage* image) {
    // Setting the held image again must not reach the swap below, which would turn bytes already
    // exchanged back to their old order.
    if (image == m_image.get()) {
        return;
    }
    m_image = image;
    if (m_swapRedBlue) {
        swapRedBlueOf(image);
    }
}

void Image::setSwapRedBlue(bool swapped) {
    // Exchanging twice restores the original order, so a repeated call with the same value has to
    // leave the pixels alone.
    if (swapped == m_swapRedBlue) {
        return;
    }
    m_swapRedBlue = swapped;
    swapRedBlueOf(m_image.get());
}

bool Image::drawImage(Image* source, std::int32_t x, std::int32_t y) {
    if (!m_image) {
        return true;
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(m_image.get()));
    blender->set_blend_op(kOverMode);
    if (source != nullptr && source->image() != nullptr) {
        blender->rect_copy(x, y, source->pixelWidth(), source->pixelHeight(), source->image(), 0, 0, nullptr);
    }
    return true;
}

bool Image::fillRect(const Color& color, const Rectangle& rectangle, bool replace) {
    if (!m_image) {
        return true;
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(m_image.get()));
    blender->set_blend_op(replace ? kCopyMode : kOverMode);
    const std::uint32_t pixel = color.pixel();
    // Position and size are rounded separately: x 0.4 and width 1.4 become 0 and 1, which covers
    // column 0 alone.
    blender->fill_rect(roundHalfUp(rectangle.x()), roundHalfUp(rectangle.y()), roundHalfUp(rectangle.width()),
                       roundHalfUp(rectangle.height()), &pixel);
    return true;
}

bool Image::fill(const Color& color, bool replace) {
    // Pixel sizes are used, not the logical ones, so the scale has no influence on the area
    // covered.
    return fillRect(color, Rectangle(0, 0, pixelWidth(), pixelHeight()), replace);
}

bool Image::tileImage(Image* source, const Rectangle& rectangle, std::int32_t sourceX, std::int32_t sourceY,
                      bool replace) {
    if (source != nullptr && source->image() != nullptr) {
        tileIlImage(m_image.get(), source->image(), rectangle, sourceX, sourceY, replace);
    }
    return true;
}

bool tileIlImage(ilImage* target, ilImage* source, const Rectangle& rectangle, std::int32_t sourceX,
                 std::int32_t sourceY, bool replace) {
    if (target == nullptr || source == nullptr) {
        return true;
    }
    const std::int32_t x = roundHalfUp(rectangle.x());
    const std::int32_t y = roundHalfUp(rectangle.y());
    const std::int32_t tileWidth = source->getWidth();
    const std::int32_t tileHeight = source->getHeight();
    om::RefPtr<ImageBlender> blender(new ImageBlender(target));
    blender->set_blend_op(replace ? kCopyMode : kOverMode);
    forEachTile(roundHalfUp(rectangle.width()), tileWidth, [&](std::int32_t column, std::int32_t width) {
        forEachTile(roundHalfUp(rectangle.height()), tileHeight, [&](std::int32_t row, std::int32_t height) {
            blender->rect_copy(x + column, y + row, width, height, source, sourceX, sourceY, nullptr);
        });
    });
    return true;
}

bool tileImageRegion(ilImage* target, ilImage* source, const Rectangle& targetRectangle,
                     const Rectangle& sourceRectangle, bool replace) {
    if (target == nullptr || source == nullptr) {
        return true;
    }
    // These values are truncated where tileIlImage rounds, so a region 3.9 wide is cut to 3, and
    // one 0.9 wide counts as empty.
    const std::int32_t width = std::int32_t(sourceRectangle.width());
    const std::int32_t height = std::int32_t(sourceRectangle.height());
    if (width <= 0 || height <= 0) {
        return true;
    }
    // tileIlImage takes its tile size from the whole source image, so the region has to become an
    // image of its own; it is then read from (0, 0).
    om::RefPtr<ilKVMemoryImg> region(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    // Direction 1: the temporary receives the source's pixels.
    region->copyTile(0, 0, 0, width, height, 1, source, std::int32_t(sourceRectangle.x()),
                     std::int32_t(sourceRectangle.y()), 0, nullptr, 1);
    return tileIlImage(target, region.get(), targetRectangle, 0, 0, replace);
}

void copyImageRegion(ImageBlender& blender, ilImage* source, std::int32_t x, std::int32_t y,
                     const Rectangle& sourceRectangle) {
    blender.rect_copy(x, y, std::int32_t(sourceRectangle.width()), std::int32_t(sourceRectangle.height()), source,
                      std::int32_t(sourceRectangle.x()), std::int32_t(sourceRectangle.y()), nullptr);
}

}  // namespace omUI
