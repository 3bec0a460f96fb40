#include "PaintOps/MaskingPaintOps.h"

#include "Image/Smart/SmartImage.h"
#include "PaintOps/SoftPaintOps.h"

namespace {

void shrinkWrapped(ilImage& image) {
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(&image)) {
        smart->shrinkWrap(true);
    }
}

}  // namespace

MaskingPaintOps::MaskingPaintOps(PaintOps* innerOps, ilImage* maskImage, int32_t offsetX, int32_t offsetY) {
    set_inner(innerOps);
    set_mask(maskImage, offsetX, offsetY);
}

MaskingPaintOps::MaskingPaintOps(ilImage* image, ilImage* maskImage, int32_t offsetX, int32_t offsetY)
    : PaintOps(image, true) {
    set_mask(maskImage, offsetX, offsetY);
}

MaskingPaintOps::~MaskingPaintOps() {
    if (sectionOpen) {
        MaskingPaintOps::end_paint();
    }
}

void MaskingPaintOps::set_inner(PaintOps* ops) {
    inner = ops;
    setImplementation(ops, false);
}

void MaskingPaintOps::set_mask(ilImage* image, int32_t offsetX, int32_t offsetY) {
    maskOffsetX = offsetX;
    maskOffsetY = offsetY;
    if (image == nullptr || hasSnapshot) {
        return;
    }
    mask = image;
    if (image != refreshedMask.get()) {
        shrinkWrapped(*image);
        refreshedMask = image;
    }
}

uint8_t MaskingPaintOps::maskOutsideValue() {
    mask->validate();
    return mask->fill.data[0];
}

bool MaskingPaintOps::skipWrite(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!mask || maskOutsideValue() != 255) {
        return false;
    }
    const ilTile moved{x + maskOffsetX, y + maskOffsetY, 0, w, h, 1};
    return ilTile::intersection(moved, imageDataRegion(*mask)).isEmpty();
}

void MaskingPaintOps::takeSnapshot(const ilTile& rect) {
    ilImage* image = target();
    if (image == nullptr) {
        return;
    }
    if (!hasSnapshot) {
        snapshot = om::RefPtr<ilImage>(new ilSmartImage(image));
        snapshotRegion = rect;
        hasSnapshot = true;
    } else {
        snapshotRegion = ilTile::unionBox(snapshotRegion, rect);
    }
    snapshot->validate();
    snapshot->fillTile(rect.x, rect.y, 0, rect.nx, rect.ny, 1, snapshot->fill.data, nullptr, nullptr);
}

void MaskingPaintOps::overlay(const ilTile& region, PaintOps& ops) {
    if (!mask) {
        return;
    }
    const ilTile data = imageDataRegion(*mask);
    if (data.isEmpty()) {
        return;
    }
    ilTile cover = region;
    if (maskOutsideValue() == 0) {
        cover = ilTile::intersection(region, ilTile{data.x - maskOffsetX, data.y - maskOffsetY, 0, data.nx, data.ny, 1});
    }
    if (cover.isEmpty()) {
        return;
    }
    int32_t sourceFactor = kFactorOne, destinationFactor = kFactorZero;
    ops.get_blend_op(sourceFactor, destinationFactor);
    ops.set_stencil(snapshot.get());
    ops.set_stencil_enabled(true);
    ops.set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    // The plain forwarding write: the overlay itself is not masked.
    ops.PaintOps::rect_copy(cover.x, cover.y, cover.nx, cover.ny, mask.get(), cover.x + maskOffsetX,
                            cover.y + maskOffsetY, nullptr, 1.0f, 1.0f);
    ops.set_stencil_enabled(false);
    ops.set_blend_op(sourceFactor, destinationFactor);
}

template <class Write>
int32_t MaskingPaintOps::maskedWrite(int32_t x, int32_t y, int32_t w, int32_t h, Write write) {
    if (skipWrite(x, y, w, h)) {
        return 0;
    }
    takeSnapshot(ilTile{x, y, 0, w, h, 1});
    const int32_t result = write();
    finishWrite();
    return result;
}

void MaskingPaintOps::finishWrite() {
    overlay(snapshotRegion, *this);
    snapshot = nullptr;
    snapshotRegion = ilTile{0, 0, 0, 0, 0, 1};
    hasSnapshot = false;
}

int32_t MaskingPaintOps::write_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* buffer,
                                    const ilPixelLayout* layout) {
    return maskedWrite(x, y, w, h, [&] { return PaintOps::write_rect(x, y, w, h, buffer, layout); });
}

int32_t MaskingPaintOps::rect_copy(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* source, int32_t sourceX,
                                   int32_t sourceY, const ilPixelLayout* layout, float sx, float sy) {
    return maskedWrite(x, y, w, h, [&] { return PaintOps::rect_copy(x, y, w, h, source, sourceX, sourceY, layout, sx, sy); });
}

int32_t MaskingPaintOps::fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* value,
                                   const ilPixelLayout* layout) {
    return maskedWrite(x, y, w, h, [&] { return PaintOps::fill_rect(x, y, w, h, value, layout); });
}

int32_t MaskingPaintOps::read_rect(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer,
                                   const ilPixelLayout* layout) {
    ilImage* image = paint_image(ilTile{x, y, 0, w, h, 1});
    if (image == nullptr) {
        return -1;
    }
    return image->getTile(x, y, 0, w, h, 1, buffer, x, y, 0, w, h, 1, layout) == 0 ? 0 : -1;
}

ilTile& MaskingPaintOps::bounds(ilTile& out) {
    PaintOps::bounds(out);
    if (mask && maskOutsideValue() == 255) {
        shrinkWrapped(*mask);
        out = ilTile::intersection(out, imageDataRegion(*mask));
    }
    return out;
}

void MaskingPaintOps::begin_paint() {
    if (sectionOpen) {
        end_paint();
    }
    sectionOpen = true;
    PaintOps::begin_paint();
}

void MaskingPaintOps::end_paint() {
    PaintOps::end_paint();
    if (sectionOpen) {
        sectionOpen = false;
        if (hasSnapshot) {
            finishWrite();
        }
    }
}

ilImage* MaskingPaintOps::paint_image(const ilTile& region) {
    ilImage* image = target();
    if (!hasSnapshot || image == nullptr) {
        return image;
    }
    if (!tempImage) {
        image->validate();
        uint8_t fill[4] = {0, 0, 0, 0};
        for (int32_t i = 0; i < 4 && i < image->fill.count; ++i) fill[i] = image->fill.data[i];
        tempImage = om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, 4, fill)));
        tempOps = om::RefPtr<PaintOps>(new PaintOps(tempImage.get(), true));
        tempOps->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    }
    tempImage->copyTileCfg(region.x, region.y, 0, region.nx, region.ny, 1, image, region.x, region.y, 0, nullptr, 1);
    overlay(region, *tempOps);
    return tempImage.get();
}
