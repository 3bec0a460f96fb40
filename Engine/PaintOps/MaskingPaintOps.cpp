/*
 * Forwards writes to another PaintOps while keeping what a mask image covers from changing. The
 * write, copy and fill overrides wrap their forwarding call in a closure and hand it to
 * maskedWrite, which picks one of two ways. A one-channel mask acts as coverage: the bytes under
 * it are saved, the write runs, and the pixels are blended back by the mask's value. Otherwise the
 * target is snapshotted, the write runs, and the mask is blended over the written area with the
 * snapshot as stencil. Both ways have to prepare before the write, because afterwards the earlier
 * pixels are gone.
 */
#include "PaintOps/MaskingPaintOps.h"

#include <cmath>

#include "Image/Smart/SmartImage.h"
#include "PaintOps/SoftPaintOps.h"

namespace {

// Acts on smart images only; a plain ilImage is left as it is.
void shrinkWrapped(ilImage& image) {
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(&image)) {
        smart->shrinkWrap(true);
    }
}

}  // namespace

// The base is default-constructed here, so there is no target until set_inner installs innerOps;
// target() then answers with that object's target.
MaskingPaintOps::MaskingPaintOps(PaintOps* innerOps, ilImage* maskImage, int32_t offsetX, int32_t offsetY) {
    set_inner(innerOps);
    set_mask(maskImage, offsetX, offsetY);
}

// The base builds its own software implementation on image and owns it, so inner stays empty in
// this form.
MaskingPaintOps::MaskingPaintOps(ilImage* image, ilImage* maskImage, int32_t offsetX, int32_t offsetY)
    : PaintOps(image, true) {
    set_mask(maskImage, offsetX, offsetY);
}

MaskingPaintOps::~MaskingPaintOps() {
    // A section still open at destruction is closed here, so that the process-wide paint depth
    // raised by begin_paint comes down again.
    if (sectionOpen) {
        MaskingPaintOps::end_paint();
    }
}

void MaskingPaintOps::set_inner(PaintOps* ops) {
    // The reference in inner belongs to this wrapper; the false below marks the implementation as
    // not owned.
    inner = ops;
    setImplementation(ops, false);
}

void MaskingPaintOps::set_mask(ilImage* image, int32_t offsetX, int32_t offsetY) {
    // The offsets change even when the image is refused, so passing null moves the current mask
    // rather than removing it. While a snapshot exists the mask stays, because the pending overlay
    // has to use the mask the write started with.
    maskOffsetX = offsetX;
    maskOffsetY = offsetY;
    if (image == nullptr || hasSnapshot) {
        return;
    }
    mask = image;
    // refreshedMask remembers the last image shrink-wrapped, so setting the same mask again, for
    // instance just to move it, skips that work.
    if (image != refreshedMask.get()) {
        shrinkWrapped(*image);
        refreshedMask = image;
    }
}

// The first byte of the mask's fill stands for every point beside its data. Requires a mask;
// callers test for one first.
uint8_t MaskingPaintOps::maskOutsideValue() {
    mask->validate();
    return mask->fill.data[0];
}

bool MaskingPaintOps::skipWrite(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!mask || maskOutsideValue() != 255) {
        return false;
    }
    // Target to mask coordinates: with an offset of 10 a write at x = 5 is compared at mask x =
    // 15.
    const ilTile moved{x + maskOffsetX, y + maskOffsetY, 0, w, h, 1};
    return ilTile::intersection(moved, imageDataRegion(*mask)).isEmpty();
}

namespace {

// The target box a write of (x, y, w, h) can reach at the paint scale: every pixel any rounding of the
// scaled edges takes. Empty when a scaled edge is no usable coordinate (the write then fails anyway).
ilTile scaledReach(float sx, float sy, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (sx == 1.0f && sy == 1.0f) {
        return ilTile{x, y, 0, w, h, 1};
    }
    // Widening to 64 bits keeps x + w from overflowing. For sx = 0.5, x = 3, w = 4 the edges 1.5
    // and 3.5 become 1 and 4, and the box takes pixels 1 to 4, one more than the difference.
    const double x0 = std::floor(double(sx) * x), x1 = std::ceil(double(sx) * (int64_t{x} + w));
    const double y0 = std::floor(double(sy) * y), y1 = std::ceil(double(sy) * (int64_t{y} + h));
    constexpr double kLimit = 1 << 30;
    for (double v : {x0, x1, y0, y1}) {
        if (!std::isfinite(v) || std::fabs(v) > kLimit) {
            return ilTile{0, 0, 0, 0, 0, 1};
        }
    }
    return ilTile{int32_t(std::fmin(x0, x1)), int32_t(std::fmin(y0, y1)), 0, int32_t(std::fabs(x1 - x0)) + 1,
                  int32_t(std::fabs(y1 - y0)) + 1, 1};
}

// A fixed pixel order for every buffer of one restore, whatever orientation each image keeps.
ilPixelLayout bufferLayout(ilImage& image) {
    ilPixelLayout layout;
    ilPixelLayout::fromImage(layout, image);
    layout.orientation = ilLowerLeft;
    return layout;
}

bool readBox(ilImage& image, const ilTile& b, uint8_t* out) {
    const ilPixelLayout layout = bufferLayout(image);
    // The buffer is described by the same box as the image area, so its first pixel is the box's
    // corner and it must hold nx * ny * channels bytes.
    return image.getTile(b.x, b.y, 0, b.nx, b.ny, 1, out, b.x, b.y, 0, b.nx, b.ny, 1, &layout) == 0;
}

bool writeBox(ilImage& image, const ilTile& b, const uint8_t* in) {
    const ilPixelLayout layout = bufferLayout(image);
    return image.setTile(b.x, b.y, 0, b.nx, b.ny, 1, in, b.x, b.y, 0, b.nx, b.ny, 1, &layout) == 0;
}

// An 8-bit image of up to four channels, the only kind whose bytes the restore blends.
bool blendable(ilImage* image, int32_t channels) {
    if (image == nullptr) {
        return false;
    }
    // Type and size are read only after validate has brought them up to date.
    image->validate();
    return image->dataType == ilUChar && image->size.c == channels && channels >= 1 && channels <= 4;
}

}  // namespace

bool MaskingPaintOps::oneChannelMask() {
    if (!mask) {
        return false;
    }
    mask->validate();
    return mask->size.c == 1;
}

ilTile MaskingPaintOps::reachedUnderMask(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The box is narrowed in the order the write meets it: first the scale, then the innermost
    // clip, which is in target coordinates, and last the mask's data moved back by the offsets.
    // Only pixels in the result need saving.
    float sx = 1.0f, sy = 1.0f;
    get_scale(sx, sy);
    ilTile reach = scaledReach(sx, sy, x, y, w, h);
    const PaintOps& innermost = innermostPaintOps(*this);
    if (innermost.clipEnabled != 0) {
        reach = ilTile::intersection(reach, innermost.clip);
    }
    const ilTile data = imageDataRegion(*mask);
    reach = ilTile::intersection(reach, ilTile{data.x - maskOffsetX, data.y - maskOffsetY, 0, data.nx, data.ny, 1});
    // The box is used as a single plane by the buffer reads, whatever depth the intersections
    // left.
    reach.z = 0;
    reach.nz = 1;
    return reach;
}

// Has to run before the write. False means the old pixels could not be kept, and coverageWrite
// then refuses to write.
bool MaskingPaintOps::saveRegion(const ilTile& b, SavedRegion& saved) {
    ilImage* image = target();
    if (image == nullptr) {
        return false;
    }
    image->validate();
    saved.box = b;
    saved.channels = image->size.c;
    if (!blendable(image, saved.channels)) {
        return false;
    }
    const size_t bytes = size_t(b.nx) * size_t(b.ny) * size_t(saved.channels);
    saved.high.resize(bytes);
    if (!readBox(*image, b, saved.high.data())) {
        return false;
    }
    ilImage* low = low_byte_plane();
    // The low-byte plane is optional: if it is absent, has another channel count or cannot be
    // read, saved.low stays empty and the restore works on the high bytes alone.
    if (blendable(low, saved.channels)) {
        saved.low.resize(bytes);
        if (!readBox(*low, b, saved.low.data())) {
            saved.low.clear();
        }
    }
    return true;
}

void MaskingPaintOps::restoreByCoverage(const SavedRegion& saved) {
    ilImage* image = target();
    const ilTile& b = saved.box;
    const int32_t channels = saved.channels;
    if (!blendable(image, channels)) {
        return;
    }
    const size_t pixels = size_t(b.nx) * size_t(b.ny);
    // Coverage has one byte per pixel, which is why this path is limited to one-channel masks.
    std::vector<uint8_t> coverage(pixels), high(pixels * channels), low;
    const ilTile inMask{b.x + maskOffsetX, b.y + maskOffsetY, 0, b.nx, b.ny, 1};
    if (!readBox(*mask, inMask, coverage.data()) || !readBox(*image, b, high.data())) {
        return;
    }
    // The low plane takes part only if it was saved before the write and can still be read now;
    // otherwise there is no 16-bit old value to return to.
    ilImage* lowPlane = saved.low.empty() ? nullptr : low_byte_plane();
    if (blendable(lowPlane, channels)) {
        low.resize(pixels * channels);
        if (!readBox(*lowPlane, b, low.data())) {
            lowPlane = nullptr;
        }
    } else {
        lowPlane = nullptr;
    }
    // Each channel moves back by m / 255 of its change: 255 gives the old value, 0 keeps the new one.
    bool changed = false;
    for (size_t p = 0; p < pixels; ++p) {
        const uint32_t m = coverage[p];
        if (m == 0) {
            continue;
        }
        for (size_t i = p * channels; i < (p + 1) * channels; ++i) {
            if (lowPlane != nullptr) {
                // High and low byte are joined before blending, so that a fraction of the high
                // byte carries into the low one. Before 0x8000, after 0 and m = 51 give 6554, or
                // 0x199A, stored as 0x19 and 0x9A. The largest product, 65535 * 255, fits in 32
                // bits.
                const uint32_t before = uint32_t(saved.high[i]) << 8 | saved.low[i];
                const uint32_t after = uint32_t(high[i]) << 8 | low[i];
                if (before != after) {
                    const uint32_t value = (after * (255 - m) + before * m + 127) / 255;
                    high[i] = uint8_t(value >> 8);
                    low[i] = uint8_t(value);
                    changed = true;
                }
            } else if (saved.high[i] != high[i]) {
                // The 127 rounds to nearest: old 200, new 100 and m = 51 give (20400 + 10200 +
                // 127) / 255 = 120, a fifth of the way back.
                high[i] = uint8_t((uint32_t(high[i]) * (255 - m) + uint32_t(saved.high[i]) * m + 127) / 255);
                changed = true;
            }
        }
    }
    // Nothing is written back when no masked pixel changed value.
    if (changed) {
        writeBox(*image, b, high.data());
        if (lowPlane != nullptr) {
            writeBox(*lowPlane, b, low.data());
        }
    }
}

template <class Write>
int32_t MaskingPaintOps::coverageWrite(int32_t x, int32_t y, int32_t w, int32_t h, Write write) {
    if (skipWrite(x, y, w, h)) {
        return 0;
    }
    SavedRegion saved;
    // Worked out before the clip is narrowed below, from the limits the caller set.
    const ilTile reach = reachedUnderMask(x, y, w, h);
    if (!reach.isEmpty() && !saveRegion(reach, saved)) {
        return -1;  // pixels it cannot blend back are not written at all
    }
    // With an outside value of 255 everything beside the mask's data stays: the write keeps to the data.
    struct LimitsKept {
        PaintOps& ops;
        ilTile clip;
        int32_t enabled;
        ~LimitsKept() {
            ops.clip = clip;
            ops.clipEnabled = enabled;
        }
    } kept{innermostPaintOps(*this), innermostPaintOps(*this).clip, innermostPaintOps(*this).clipEnabled};
    // Narrowing the innermost clip makes the write itself leave out everything beside the data, so
    // those pixels need no saving. The caller's own limits still hold, through the intersection,
    // and kept puts them back on return.
    if (maskOutsideValue() == 255) {
        const ilTile data = imageDataRegion(*mask);
        const ilTile onData{data.x - maskOffsetX, data.y - maskOffsetY, 0, data.nx, data.ny, 1};
        kept.ops.clip = kept.enabled != 0 ? ilTile::intersection(kept.clip, onData) : onData;
        kept.ops.clipEnabled = 1;
    }
    const int32_t result = write();
    // Runs whatever the write answered, so pixels changed by a write that then failed are blended
    // back too.
    if (!reach.isEmpty()) {
        restoreByCoverage(saved);
    }
    return result;
}

void MaskingPaintOps::takeSnapshot(const ilTile& rect) {
    ilImage* image = target();
    if (image == nullptr) {
        return;
    }
    // The first rectangle creates the snapshot; later ones, while it exists, only widen the region
    // that finishWrite will overlay.
    if (!hasSnapshot) {
        snapshot = om::RefPtr<ilImage>(new ilSmartImage(image));
        snapshotRegion = rect;
        hasSnapshot = true;
    } else {
        snapshotRegion = ilTile::unionBox(snapshotRegion, rect);
    }
    snapshot->validate();
    // The rectangle about to be written is set to the snapshot's own fill; the rest of the
    // snapshot is not touched.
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
    // With an outside value of 0 the blend is trimmed to the mask's data, moved into target
    // coordinates. Otherwise the mask's fill has to be laid over the whole region as well.
    if (maskOutsideValue() == 0) {
        cover = ilTile::intersection(region, ilTile{data.x - maskOffsetX, data.y - maskOffsetY, 0, data.nx, data.ny, 1});
    }
    if (cover.isEmpty()) {
        return;
    }
    int32_t sourceFactor = kFactorOne, destinationFactor = kFactorZero;
    // The caller's pair is read before it is replaced and put back after the copy, so the next
    // write blends as it was set up to.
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

// Zero is the answer for a skipped write, the same as for success, since a fully covered rectangle
// rightly changes nothing.
template <class Write>
int32_t MaskingPaintOps::maskedWrite(int32_t x, int32_t y, int32_t w, int32_t h, Write write) {
    if (oneChannelMask()) {
        return coverageWrite(x, y, w, h, write);
    }
    if (skipWrite(x, y, w, h)) {
        return 0;
    }
    takeSnapshot(ilTile{x, y, 0, w, h, 1});
    const int32_t result = write();
    finishWrite();
    return result;
}

void MaskingPaintOps::finishWrite() {
    // The overlay needs the snapshot as its stencil, so the snapshot is dropped only afterwards;
    // clearing hasSnapshot lets the next write start a new one.
    overlay(snapshotRegion, *this);
    snapshot = nullptr;
    snapshotRegion = ilTile{0, 0, 0, 0, 0, 1};
    hasSnapshot = false;
}

int32_t MaskingPaintOps::write_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* buffer,
                                    const ilPixelLayout* layout) {
    // The call names PaintOps explicitly to reach the plain forwarding version; a virtual call
    // would come back to this override without end.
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
    // Reads go through paint_image instead of the implementation, so while a snapshot exists the
    // caller sees the mask already laid over the pixels.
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
    // Sections do not nest: a second begin closes the first, so one end_paint is enough to finish.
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
        // A snapshot still pending at the end of the section gets its overlay now.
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
    // The temporary image and its operations are made once and reused, so a later call writes into
    // the image an earlier call returned.
    if (!tempImage) {
        image->validate();
        uint8_t fill[4] = {0, 0, 0, 0};
        for (int32_t i = 0; i < 4 && i < image->fill.count; ++i) fill[i] = image->fill.data[i];
        tempImage = om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, 4, fill)));
        tempOps = om::RefPtr<PaintOps>(new PaintOps(tempImage.get(), true));
        tempOps->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    }
    // The target's pixels are copied in first and the mask blended over the copy, which leaves the
    // target itself unchanged.
    tempImage->copyTileCfg(region.x, region.y, 0, region.nx, region.ny, 1, image, region.x, region.y, 0, nullptr, 1);
    overlay(region, *tempOps);
    return tempImage.get();
}
