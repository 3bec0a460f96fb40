/*
 * Resizes images, mostly by setting a read scale on an in-memory image and letting its resampled
 * read write straight into the destination's pixels. The ilScaleImage functions share one path:
 * copy the source, set the scale, settle the size, allocate, read, mark. fitImageInto uses the
 * same read but on the source itself, while reduceImage and rescaleTileable compute pixels in
 * their own loops. Scale, filters and transform are state of the image being read, so they have to
 * be set before its bounds are asked for or it is read. Failures come back as null, false or a
 * status.
 */
#include "Image/Memory/ImageScaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Base/PlatformHooks.h"

namespace {

constexpr int64_t kMaxSide = 30000;

// An 8-bit interleaved working copy of source's first plane, filters bilinear.
om::RefPtr<ilKVMemoryImg> workingCopy(ilImage* source) {
    // Working on a copy keeps the filter and scale changes off the caller's image.
    if (source == nullptr || source->validate() != 0 || source->size.x < 1 || source->size.y < 1)
        return nullptr;
    const ilXYZCstruct<int32_t> s = source->size;
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(s.x, s.y, 1, s.c, ilUChar, ilInterleaved));
    if (copy->validate() != 0 ||
        copy->copyTile(0, 0, 0, s.x, s.y, 1, source, 0, 0, 0, nullptr, 1) != 0)
        return nullptr;
    copy->minifyFilter = copy->magnifyFilter = 1;
    return copy;
}

om::RefPtr<ilKVMemoryImg> imageScalingNewImage(int64_t w, int64_t h, int32_t c) {
    // Sizes arrive in 64 bits so that an oversized one is refused here, before the narrowing to
    // int32_t.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return nullptr;
    om::RefPtr<ilKVMemoryImg> image(
        new ilKVMemoryImg(static_cast<int32_t>(w), static_cast<int32_t>(h), 1, c, ilUChar, ilInterleaved));
    return image->validate() == 0 ? image : nullptr;
}

bool goodFactor(float f) {
    return f > 0 && std::isfinite(f);
}

// The scaled read of source into a new image of (w, h), told a buffer of (bw, bh); null when w or h is
// unusable.
om::RefPtr<ilKVMemoryImg> scaled(ilImage* source, float sx, float sy, int64_t w, int64_t h, int64_t bw, int64_t bh,
                                 bool sized) {
    om::RefPtr<ilKVMemoryImg> copy = workingCopy(source);
    if (!copy)
        return nullptr;
    ilImage::setReadScale(copy.get(), sx, sy);
    // Without a given size, w and h are ignored on entry and come from the bounds under the scale
    // just set. Cutting bw and bh to them keeps the read's buffer no larger than the result's
    // pixels.
    if (!sized) {
        int32_t boxW, boxH, boxX, boxY;
        copy->transformedBounds(0, 0, static_cast<float>(copy->size.x), static_cast<float>(copy->size.y), boxW, boxH,
                                boxX, boxY);
        w = boxW;
        h = boxH;
        bw = std::min(bw, w);
        bh = std::min(bh, h);
    }
    om::RefPtr<ilKVMemoryImg> result = imageScalingNewImage(w, h, copy->size.c);
    if (!result)
        return nullptr;
    copy->readResampledToOrigin(0, 0, static_cast<float>(copy->size.x), static_cast<float>(copy->size.y),
                                result->pixelData, static_cast<int32_t>(bw), static_cast<int32_t>(bh));
    // The pixels were written through pixelData, so the image has to be told that they changed.
    result->mark(ilPixelsChanged);
    return result;
}

bool eightBit(ilKVMemoryImg* image) {
    return image != nullptr && image->validate() == 0 && image->pixelData != nullptr && image->dataType == ilUChar &&
           image->size.x > 0 && image->size.y > 0;
}

}  // namespace

om::RefPtr<ilKVMemoryImg> ilScaleImage(ilImage* source, float sx, float sy) {
    if (!goodFactor(sx) || !goodFactor(sy))
        return nullptr;
    return scaled(source, sx, sy, 0, 0, kMaxSide, kMaxSide, false);
}

om::RefPtr<ilKVMemoryImg> ilScaleImage(ilImage* source, int32_t width, int32_t height) {
    if (source == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        source->validate() != 0 || source->size.x < 1 || source->size.y < 1)
        return nullptr;
    // ⌈W · (width ÷ W)⌉ can come out one above width in floating point; the result keeps the size asked for.
    return scaled(source, static_cast<float>(width) / static_cast<float>(source->size.x),
                  static_cast<float>(height) / static_cast<float>(source->size.y), width, height, width, height, true);
}

om::RefPtr<ilKVMemoryImg> ilScaleImageInto(ilImage* source, float sx, float sy, int32_t bufferWidth,
                                           int32_t bufferHeight) {
    if (!goodFactor(sx) || !goodFactor(sy) || bufferWidth < 0 || bufferHeight < 0)
        return nullptr;
    return scaled(source, sx, sy, 0, 0, bufferWidth, bufferHeight, false);
}

bool fitImageInto(ilKVMemoryImg* source, ilKVMemoryImg* target) {
    if (!eightBit(source) || !eightBit(target) || source->size.c != target->size.c ||
        (source->size.c != 1 && source->size.c != 4))
        return false;
    source->minifyFilter = source->magnifyFilter = 1;
    const int32_t W = source->size.x, H = source->size.y, c = source->size.c;
    int32_t p = 0;
    // Counts halvings while the next half is still larger than target in both directions. For 1000
    // × 800 into 200 × 150, the halves 500 × 400 and 250 × 200 are larger but the width 125 is
    // not, so p = 2. A counted half exceeds a target side of at least 1, so W >> p and H >> p
    // never reach 0.
    for (int32_t a = W / 2, b = H; target->size.x < a;) {
        b /= 2;
        if (target->size.y >= b)
            break;
        a /= 2;
        ++p;
    }
    om::RefPtr<ilKVMemoryImg> intermediate;
    ilKVMemoryImg* from = source;
    if (p > 0) {
        intermediate = new ilKVMemoryImg(W >> p, H >> p, 1, c, ilUChar, ilInterleaved);
        if (intermediate->validate() != 0 || intermediate->pixelData == nullptr)
            return false;
        const float half = std::ldexp(1.0f, -p);
        ilImage::setReadScale(source, half, half);
        source->readResampledToOrigin(0, 0, static_cast<float>(W), static_cast<float>(H), intermediate->pixelData,
                                      W >> p, H >> p);
        intermediate->mark(ilPixelsChanged);
        from = intermediate.get();
    }
    // The smaller ratio makes the whole picture fit: an intermediate of 250 × 200 into 200 × 150
    // gives min(0.8, 0.75) = 0.75. With p = 0 the ratio can exceed 1 and enlarge.
    const float f = std::min(static_cast<float>(target->size.x) / static_cast<float>(from->size.x),
                             static_cast<float>(target->size.y) / static_cast<float>(from->size.y));
    ilImage::setReadScale(from, f, f);
    from->minifyFilter = from->magnifyFilter = 1;
    from->readResampledToOrigin(0, 0, static_cast<float>(from->size.x), static_cast<float>(from->size.y),
                                target->pixelData, target->size.x, target->size.y);
    target->mark(ilPixelsChanged);
    return true;
}

om::RefPtr<ilKVMemoryImg> reduceImage(ilKVMemoryImg* source, float factor) {
    if (!(factor > 1e-5f && factor < 1.0f) || !eightBit(source) || source->size.c != 4)
        return nullptr;
    // A factor of 0.3 is above 1/4 but not above 1/2, so k = 2; a factor above 1/2 leaves k at 0.
    const int32_t k = factor <= 1.0f / 16 ? 16 : factor <= 1.0f / 8 ? 8 : factor <= 1.0f / 4 ? 4 : factor <= 0.5f ? 2 : 0;
    if (k == 0)
        return nullptr;
    // The shift is log2(k · k), dividing by the box's pixel count: for k = 4, 16 pixels and a
    // shift of 4. The largest sum, 256 · 255 = 65280 for k = 16, shifts back to 255, so the result
    // fits a byte.
    const int32_t shift = k == 2 ? 2 : k == 4 ? 4 : k == 8 ? 6 : 8;
    const int32_t W = source->size.x, H = source->size.y;
    // Integer division drops the columns and rows that do not fill a box: W = 10 with k = 4 gives
    // 2, and the last two columns are not read. A side below k gives 0, which is refused.
    om::RefPtr<ilKVMemoryImg> result = imageScalingNewImage(W / k, H / k, 4);
    if (!result)
        return nullptr;
    const auto* in = static_cast<const uint8_t*>(source->pixelData);
    auto* out = static_cast<uint8_t*>(result->pixelData);
    for (int32_t i = 0; i < H / k; ++i) {
        for (int32_t j = 0; j < W / k; ++j) {
            uint32_t sum[4] = {};
            for (int32_t y = i * k; y < (i + 1) * k; ++y) {
                const uint8_t* p = in + (int64_t{y} * W + int64_t{j} * k) * 4;
                for (int32_t x = 0; x < k * 4; ++x)
                    sum[x & 3] += p[x];
            }
            for (int32_t ch = 0; ch < 4; ++ch)
                out[(int64_t{i} * (W / k) + j) * 4 + ch] = static_cast<uint8_t>(sum[ch] >> shift);
        }
    }
    result->mark(ilPixelsChanged);
    return result;
}

om::RefPtr<ilKVMemoryImg> rescaleTileable(ilKVMemoryImg* source, float sx, float sy) {
    if (!goodFactor(sx) || !goodFactor(sy) || !eightBit(source) || source->size.c != 1)
        return nullptr;
    const int32_t W = source->size.x, H = source->size.y;
    const auto* in = static_cast<const uint8_t*>(source->pixelData);
    // The tile with one wrapped pixel on every side: padded (x + 1, y + 1) is tile (x mod W, y mod H).
    const int64_t PW = W + 2;
    std::vector<uint8_t> padded(static_cast<size_t>(PW * (H + 2)));
    // Row -1 maps to H - 1 and row H to 0, so the bilinear reads below find their wrapped
    // neighbours without a modulo per pixel.
    for (int32_t r = -1; r <= H; ++r) {
        const uint8_t* row = in + int64_t{(r + H) % H} * W;
        uint8_t* dst = padded.data() + (r + 1) * PW;
        dst[0] = row[W - 1];
        std::memcpy(dst + 1, row, static_cast<size_t>(W));
        dst[W + 1] = row[0];
    }
    const double rw = std::floor(static_cast<double>(W) * sx + 0.5), rh = std::floor(static_cast<double>(H) * sy + 0.5);
    // Clamping first keeps the conversion to int64_t in range; sides over kMaxSide are then
    // refused, and tiny ones become 1.
    om::RefPtr<ilKVMemoryImg> result = imageScalingNewImage(static_cast<int64_t>(std::clamp(rw, 1.0, 1e9)), static_cast<int64_t>(std::clamp(rh, 1.0, 1e9)), 1);
    if (!result)
        return nullptr;
    auto* out = static_cast<uint8_t*>(result->pixelData);
    const int32_t outW = result->size.x, outH = result->size.y;
    const float stepX = 1.0f / sx, stepY = 1.0f / sy;
    // The output centre i + 0.5 divided by sy, less 0.5 for the tile's pixel centre, plus 1 for
    // the padding. With sy = 2 the first position is 0.75: a quarter of the wrapped last row and
    // three quarters of the first.
    float py = 0.5f + 0.5f * stepY;
    for (int32_t i = 0; i < outH; ++i, py += stepY) {
        // Positions beyond the padding (a result far larger than the tile's reduction) stay on its last pixel.
        const auto qy = std::clamp(static_cast<int64_t>(std::floor(py)), int64_t{0}, int64_t{H});
        const float fy = std::clamp(py - static_cast<float>(qy), 0.0f, 1.0f);
        float px = 0.5f + 0.5f * stepX;
        for (int32_t j = 0; j < outW; ++j, px += stepX) {
            // Stopping at W leaves r0[1] at most in column W + 1, the last one of the padding; qy
            // stops at H for the same reason, so that r1 is still a padded row.
            const auto qx = std::clamp(static_cast<int64_t>(std::floor(px)), int64_t{0}, int64_t{W});
            const float fx = std::clamp(px - static_cast<float>(qx), 0.0f, 1.0f);
            const uint8_t* r0 = padded.data() + qy * PW + qx;
            const uint8_t* r1 = r0 + PW;
            const float v = (r0[0] * (1 - fx) + r0[1] * fx) * (1 - fy) + (r1[0] * (1 - fx) + r1[1] * fx) * fy;
            out[int64_t{i} * outW + j] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
    result->mark(ilPixelsChanged);
    return result;
}

void transformedBoundsOf(float x, float y, float width, float height, float sx, float sy, float angle, float ox,
                         float oy, int32_t& boxWidth, int32_t& boxHeight, int32_t& boxX, int32_t& boxY) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg());
    ilImage::setReadTransform(image.get(), sx, sy, angle, ox, oy);
    const auto whole = [](float v) { return std::isfinite(v) ? std::trunc(v + 0.5f) : 0.0f; };
    image->transformedBounds(whole(x), whole(y), whole(width), whole(height), boxWidth, boxHeight, boxX, boxY);
}

int32_t resamplePixels(const ilResampleRequest& r) {
    // Null pointers are an error even when the sizes are empty; an empty block with non-null
    // pointers is a success that writes nothing.
    if (r.source == nullptr || r.dest == nullptr)
        return ilStatusBadInput;
    if (r.sourceWidth < 1 || r.sourceHeight < 1 || r.destWidth < 1 || r.destHeight < 1)
        return 0;
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(const_cast<void*>(r.source), r.sourceWidth, r.sourceHeight,
                                                      1, 4, ilUChar, ilInterleaved));
    switch (platformDiagnosticsCode()) {
        case 8220: image->minifyFilter = image->magnifyFilter = 1; break;
        case 8221: image->minifyFilter = image->magnifyFilter = 2; break;
        case 8222: image->minifyFilter = image->magnifyFilter = 0; break;
        default:
            image->minifyFilter = r.minifyFilter;
            image->magnifyFilter = r.magnifyFilter;
    }
    ilKVMemoryImg::setRemapColors(image.get(), r.remapHigh[0], r.remapHigh[1], r.remapHigh[2], r.remapHigh[3],
                                  r.remapLow[0], r.remapLow[1], r.remapLow[2], r.remapLow[3]);
    if (r.rotate) {
        // The request's source rectangle, destX and destY are ignored here: the whole block is
        // read, and the corner of its turned bounds takes the place of destX and destY. The
        // transform has to be set first, since the bounds follow from it.
        ilImage::setReadTransform(image.get(), r.sx, r.sy, r.angle, r.ox, r.oy);
        int32_t bw, bh, bx, by;
        const auto w = static_cast<float>(r.sourceWidth), h = static_cast<float>(r.sourceHeight);
        image->transformedBounds(0, 0, w, h, bw, bh, bx, by);
        return image->readResampled(0, 0, w, h, r.dest, bx, by, r.destWidth, r.destHeight);
    }
    ilImage::setReadScale(image.get(), r.sx, r.sy);
    return image->readResampled(r.x, r.y, r.width, r.height, r.dest, r.destX, r.destY, r.destWidth, r.destHeight);
}
