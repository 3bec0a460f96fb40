/*
 * Works directly on the bytes of in-memory images, either building a new image or editing the
 * block in place. Each operation obtains the block through pixelsOf, which validates first because
 * the block may not exist earlier. The channel conversions share convertChannels, which copies,
 * converts or refuses by channel count. The stripe and outline routines keep to a clipped region
 * of the first slice, with coordinates and indices still those of the whole image.
 */
#include "Image/Memory/PixelUtilities.h"

#include <algorithm>
#include <vector>

#include "Image/Base/ImageTypes.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImagePage.h"

namespace ilPixelUtils {
namespace {

// The pixel block after validation, null when there is none.
uint8_t* pixelsOf(ilKVMemoryImg* image) {
    if (image == nullptr) return nullptr;
    image->validate();
    return static_cast<uint8_t*>(image->pixelData);
}

// Computed in 64 bits so that large images do not overflow; a depth of 0 counts as one slice.
int64_t pixelCount(const ilKVMemoryImg* image) {
    return static_cast<int64_t>(image->size.x) * image->size.y * std::max(image->size.z, 1);
}

// A new 8-bit interleaved image of source's sizes with the given channel count, validated; empty when its
// block could not be allocated.
om::RefPtr<ilKVMemoryImg> newLike(ilKVMemoryImg* source, int32_t channels, uint8_t*& pixels) {
    om::RefPtr<ilKVMemoryImg> result(
        new ilKVMemoryImg(source->size.x, source->size.y, source->size.z, channels, ilUChar, ilInterleaved));
    pixels = pixelsOf(result.get());
    if (pixels == nullptr) return nullptr;
    return result;
}

om::RefPtr<ilKVMemoryImg> copyOf(ilKVMemoryImg* source) {
    om::RefPtr<ilKVMemoryImg> result(new ilKVMemoryImg(source));
    if (pixelsOf(result.get()) == nullptr) return nullptr;
    return result;
}

// The region clipped to the image's data bounds (the whole block).
ilTile clippedRegion(const ilKVMemoryImg* image, const ilTile* region) {
    ilTile bounds;
    bounds.nx = image->size.x;
    bounds.ny = image->size.y;
    bounds.nz = 1;
    if (region == nullptr) return bounds;
    ilTile r = *region;
    r.z = 0;
    r.nz = 1;
    return ilTile::intersection(bounds, r);
}

uint8_t clampByte(float v) {
    // The negated test also sends NaN to 0, and the upper test keeps the cast in range. The cast
    // drops the fraction, so 191.5 becomes 191.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

// A copy when the source already has `keep` channels; a new image of `keep` channels made pixel by pixel
// from a source of `from` channels; empty otherwise.
template <class PerPixel>
om::RefPtr<ilKVMemoryImg> convertChannels(ilKVMemoryImg* source, int32_t keep, int32_t from, PerPixel perPixel) {
    const uint8_t* in = pixelsOf(source);
    if (in == nullptr) return nullptr;
    if (source->size.c == keep) return copyOf(source);
    if (source->size.c != from) return nullptr;
    uint8_t* out = nullptr;
    om::RefPtr<ilKVMemoryImg> result = newLike(source, keep, out);
    if (out == nullptr) return nullptr;
    const int64_t n = pixelCount(source);
    for (int64_t i = 0; i < n; ++i) perPixel(in + i * from, out + i * keep);
    return result;
}

}  // namespace

om::RefPtr<ilKVMemoryImg> extractFirstChannel(ilKVMemoryImg* source) {
    return convertChannels(source, 1, 4, [](const uint8_t* p, uint8_t* out) { *out = p[0]; });
}

om::RefPtr<ilKVMemoryImg> toGreyOverWhite(ilKVMemoryImg* source) {
    return convertChannels(source, 1, 4, [](const uint8_t* p, uint8_t* out) {
        // The weights add up to 256, so an opaque grey keeps its value. Capping at a keeps the sum
        // within a byte even when colour exceeds alpha. With R = G = B = 64 and A = 128, l is 64
        // and the result is 255 - 128 + 64 = 191.
        const uint32_t l = (77u * p[0] + 151u * p[1] + 28u * p[2]) >> 8;
        const uint32_t a = p[3];
        *out = static_cast<uint8_t>(255u - a + std::min(a, l));
    });
}

om::RefPtr<ilKVMemoryImg> toFourChannels(ilKVMemoryImg* source) {
    return convertChannels(source, 4, 1, [](const uint8_t* p, uint8_t* out) {
        out[0] = out[1] = out[2] = p[0];
        out[3] = 255;
    });
}

void invert(ilKVMemoryImg* image) {
    uint8_t* pixels = pixelsOf(image);
    if (pixels == nullptr) return;
    const int64_t n = pixelCount(image);
    if (image->size.c == 1) {
        for (int64_t i = 0; i < n; ++i) pixels[i] = static_cast<uint8_t>(255 - pixels[i]);
        return;
    }
    if (image->size.c != 4) return;
    for (int64_t i = 0; i < n; ++i) {
        uint8_t* p = pixels + 4 * i;
        const uint32_t a = p[3];
        // Fully clear pixels stay; pixels without a defined straight colour are left as they are.
        if (a == 0 || p[0] > a || p[1] > a || p[2] > a) continue;
        // Dividing by alpha recovers the straight colour: 64 at alpha 128 gives 64 * 255 / 128 =
        // 127, stored as 128. The test above rules out a zero divisor and keeps the quotient at
        // most 255, so the subtraction cannot wrap.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(255u - p[c] * 255u / a);
    }
}

void adjustBrightnessContrast(ilKVMemoryImg* image, int32_t brightness, int32_t contrast) {
    uint8_t* pixels = pixelsOf(image);
    if (pixels == nullptr || image->size.c != 1) return;
    const float b = static_cast<float>(brightness);
    const float c = static_cast<float>(contrast);
    uint8_t table[256];
    for (int p = 0; p < 256; ++p) {
        float v;
        if (contrast > 0) {
            // Contrast 100 would divide by zero, so a fixed steep factor makes a step instead:
            // with brightness 0, 128 gives 0 and 129 gives 255. At contrast 50 the factor is 2,
            // and 64, 128 and 192 become 0, 128 and 255.
            const float f = contrast == 100 ? 512.0f : 100.0f / (100.0f - c);
            v = (static_cast<float>(p) + b - 1.28f * c) * f;
        } else {
            // At contrast -50 and brightness 0 the range shrinks towards the middle: 0, 128 and
            // 255 become 64, 128 and 191.
            v = static_cast<float>(p) * (c + 100.0f) / 100.0f + b - 1.28f * c;
        }
        table[p] = clampByte(v);
    }
    const int64_t n = pixelCount(image);
    for (int64_t i = 0; i < n; ++i) pixels[i] = table[pixels[i]];
}

void repairPremultiplied(ilKVMemoryImg* image) {
    uint8_t* pixels = pixelsOf(image);
    if (pixels == nullptr || image->size.c != 4) return;
    SmartImagePage::normalizePixels(reinterpret_cast<uint32_t*>(pixels),
                                    static_cast<int64_t>(image->size.x) * image->size.y);
}

void drawMaskStripes(ilKVMemoryImg* image, const uint8_t* mask, int32_t phase, const ilTile* region) {
    uint8_t* pixels = pixelsOf(image);
    if (pixels == nullptr || mask == nullptr || image->size.c != 4) return;
    const ilTile r = clippedRegion(image, region);
    if (r.isEmpty()) return;
    uint32_t* words = reinterpret_cast<uint32_t*>(pixels);
    const int64_t width = image->size.x;
    for (int32_t y = r.y; y < r.y + r.ny; ++y) {
        // Rows count from the top of the clipped region but x is the image column, so regions
        // drawn separately with one phase line up only when their tops differ by a multiple of 8.
        // The pattern repeats every 8 steps, so keeping the low 8 bits of the phase does not
        // disturb it.
        const int32_t i = y - r.y;
        const int32_t rowPhase = static_cast<int32_t>(static_cast<uint32_t>(phase + i) & 0xFFu);
        for (int32_t x = r.x; x < r.x + r.nx; ++x) {
            const int64_t index = x + y * width;
            uint32_t value = 0;
            // Bit 2 of the sum flips every four steps. With a row phase of 0, columns 0 to 2 are
            // black, 3 to 6 white and 7 to 10 black; the next row is shifted one pixel to the
            // left.
            if (mask[index] != 0) value = ((rowPhase + x + 1) & 4) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
            words[index] = value;
        }
    }
}

int32_t traceThresholdOutline(ilKVMemoryImg* image, int32_t threshold, const ilTile* region, ilTile* bounds) {
    uint8_t* pixels = pixelsOf(image);
    if (bounds != nullptr) *bounds = ilTile();
    if (pixels == nullptr || image->size.c != 1) return 0;
    const ilTile r = clippedRegion(image, region);
    if (r.isEmpty()) return 0;
    const int64_t width = image->size.x;
    // The states come from the bytes as they were: marks written by the row pass must not count as
    // bright pixels in the column pass.
    std::vector<uint8_t> marked(static_cast<size_t>(r.nx) * r.ny, 0);
    // A threshold of 0 or less, or above 255, gives every pixel the same state, so nothing is
    // marked and the region is cleared.
    const auto below = [&](int32_t x, int32_t y) { return pixels[x + y * width] < threshold; };
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    const auto mark = [&](int32_t x, int32_t y) {
        marked[static_cast<size_t>(x - r.x) + static_cast<size_t>(y - r.y) * r.nx] = 1;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    };
    for (int32_t y = r.y; y < r.y + r.ny; ++y) {
        // Starting from the first pixel's own state keeps the region's edge from counting as a
        // change. With threshold 128 the row 0, 0, 200, 200, 0 is marked at its third and fifth
        // pixels, the first after each change.
        bool previous = below(r.x, y);
        for (int32_t x = r.x; x < r.x + r.nx; ++x) {
            const bool state = below(x, y);
            if (state != previous) mark(x, y);
            previous = state;
        }
    }
    for (int32_t x = r.x; x < r.x + r.nx; ++x) {
        bool previous = below(x, r.y);
        for (int32_t y = r.y; y < r.y + r.ny; ++y) {
            const bool state = below(x, y);
            if (state != previous) mark(x, y);
            previous = state;
        }
    }
    for (int32_t y = r.y; y < r.y + r.ny; ++y) {
        for (int32_t x = r.x; x < r.x + r.nx; ++x) {
            pixels[x + y * width] = marked[static_cast<size_t>(x - r.x) + static_cast<size_t>(y - r.y) * r.nx] ? 255 : 0;
        }
    }
    // The limits still hold their starting extremes when nothing was marked.
    if (x1 < x0) return 0;
    if (bounds != nullptr) {
        bounds->x = x0;
        bounds->y = y0;
        bounds->nx = x1 - x0 + 1;
        bounds->ny = y1 - y0 + 1;
        bounds->nz = 1;
    }
    return x1 - x0 + 1;
}

}  // namespace ilPixelUtils
