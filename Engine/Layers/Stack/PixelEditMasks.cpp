/*
 * Prepares masks, bounds and colour bytes for pixel edits. dataBox finds the area worth visiting,
 * freeCoverage inverts a mask over such an area, cutToRect clears what lies outside a rectangle,
 * and packColour gives the fill bytes.
 */
#include "Layers/Stack/PixelEditMasks.h"

#include <algorithm>
#include <vector>

#include "Image/Smart/SmartImage.h"

namespace pixeledit {

ilTile dataBox(ilImage* image) {
    ilTile box = kEmptyBox;
    if (image == nullptr) {
        return box;
    }
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
        return box;
    }
    image->validate();
    return ilTile{0, 0, 0, image->size.x, image->size.y, 1};
}

om::RefPtr<ilSmartImage> freeCoverage(ilImage* mask, const ilTile& box) {
    mask->validate();
    const uint8_t outside = uint8_t(255 - mask->fill.data[0]);
    om::RefPtr<ilSmartImage> free(new ilSmartImage(ilPixel(ilUChar, 1, &outside)));
    if (box.isEmpty()) {
        return free;
    }
    // A strip of page rows at a time keeps the buffer small for canvas-sized boxes.
    constexpr int32_t kStrip = 128;
    // Sized for a full strip and reused; a box 300 rows high is read as 128, 128 and 44 rows.
    std::vector<uint8_t> row(size_t(box.nx) * kStrip);
    for (int32_t y = box.y; y < box.y + box.ny; y += kStrip) {
        const int32_t h = std::min(kStrip, box.y + box.ny - y);
        mask->getTile(box.x, y, 0, box.nx, h, 1, row.data(), box.x, y, 0, box.nx, h, 1, nullptr);
        for (size_t i = 0, n = size_t(box.nx) * size_t(h); i < n; ++i) {
            row[i] = uint8_t(255 - row[i]);
        }
        free->setTile(box.x, y, 0, box.nx, h, 1, row.data(), box.x, y, 0, box.nx, h, 1, nullptr);
    }
    return free;
}

void cutToRect(ilImage* image, const ilTile& keep, const void* value) {
    ilSmartImage* smart = ilSmartImage::isSmartImage(image);
    if (smart == nullptr) {
        return;
    }
    ilTile data;
    smart->getDataBounds(data);
    // An empty keep rectangle keeps nothing, so all the data is filled; a rectangle that already
    // contains the data leaves nothing to do.
    if (data.isEmpty() || (!keep.isEmpty() && ilTile::contains(keep, data))) {
        return;
    }
    smart->validate();
    const ilPixel own = smart->fill;
    smart->fillTile(data.x, data.y, 0, data.nx, data.ny, 1, value != nullptr ? value : own.data, nullptr,
                    keep.isEmpty() ? nullptr : &keep);
}

void packColour(const PaintColor& colour, bool oneChannel, uint8_t out[4]) {
    const uint32_t word = colour.toRGBA8();
    for (int i = 0; i < 4; ++i) {
        // The word 0x80402010 gives 0x10, 0x20, 0x40, 0x80, or 0x80 four times for one channel.
        out[i] = oneChannel ? uint8_t(word >> 24) : uint8_t(word >> (8 * i));
    }
}

}  // namespace pixeledit
