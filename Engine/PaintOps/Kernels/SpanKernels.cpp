/*
 * Fills, fades, erases and composites runs of packed 8-bit four-channel pixels, and tests whole
 * pages or boxes of them for a single value. The erase and behind loops take four pixels at a
 * time, so that empty, full or opaque groups skip the arithmetic, and finish the rest one by one.
 * Scaling shifts by 8 instead of dividing by 255, so results can land one below the exact value.
 * The last function works on 16-bit channels split into a high and a low word per pixel.
 */
#include "PaintOps/Kernels/SpanKernels.h"

#include <algorithm>
#include <cstring>

namespace {

inline uint32_t channel(uint32_t pixel, int k) {
    return (pixel >> (8 * k)) & 0xffu;
}

inline uint32_t alphaOf(uint32_t pixel) {
    return pixel >> 24;
}

// Two channels per multiply: channels 0 and 2 in one word, 1 and 3 in the other.
inline uint32_t scaleChannels(uint32_t pixel, uint32_t factor) {
    // Each 8-bit channel has 16 bits of room, and with a factor up to 256 the product is at most
    // 255 * 256 = 65280, so nothing carries into the neighbour. Factor 256 returns the pixel
    // unchanged.
    const uint32_t evens = ((pixel & 0x00ff00ffu) * factor >> 8) & 0x00ff00ffu;
    const uint32_t odds = (((pixel >> 8) & 0x00ff00ffu) * factor >> 8) & 0x00ff00ffu;
    return evens | (odds << 8);
}

inline uint32_t behind(uint32_t d, uint32_t s) {
    // An empty pixel takes s exactly; the formula below would turn a channel of 255 into 255 * 255
    // >> 8 = 254.
    if (d == 0)
        return s;
    const uint32_t a = alphaOf(d);
    if (a == 255)
        return d;
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        // Adds the share of s that d leaves uncovered: d = 100 under alpha 200 with s = 250 gives
        // 100 + (250 * 55 >> 8) = 153. The cap keeps a sum above 255 from spilling into the next
        // channel.
        const uint32_t v = std::min<uint32_t>(255, channel(d, k) + ((channel(s, k) * (255 - a)) >> 8));
        out |= v << (8 * k);
    }
    return out;
}

// Answers 1 when all values in the box are equal, else 0. A null box means the whole page; other
// boxes are not clipped, so they must lie inside the page.
template <class T>
int32_t uniform(const T* page, const PageRect* rect) {
    if (rect == nullptr || (rect->x == 0 && rect->y == 0 && rect->width == kPageSide && rect->height == kPageSide)) {
        const T first = page[0];
        // Corners and a few inner samples reject most pages at once.
        constexpr int32_t samples[] = {kPageSide - 1, kPagePixels - kPageSide, kPagePixels - 1,
                                       64 * kPageSide + 64, 32 * kPageSide + 96, 96 * kPageSide + 32};
        for (int32_t s : samples) {
            if (page[s] != first)
                return 0;
        }
        for (int32_t i = 1; i < kPagePixels; ++i) {
            if (page[i] != first)
                return 0;
        }
        return 1;
    }
    // An empty box counts as uniform and returns before any pixel is read.
    if (rect->width <= 0 || rect->height <= 0)
        return 1;
    const T* origin = page + rect->y * kPageSide + rect->x;
    const T first = origin[0];
    // Offsets of the last column and the last row from the origin, so that the other three corners
    // can reject the box before the full scan.
    const int32_t right = rect->width - 1, top = (rect->height - 1) * kPageSide;
    if (origin[right] != first || origin[top] != first || origin[top + right] != first)
        return 0;
    for (int32_t r = 0; r < rect->height; ++r) {
        const T* row = origin + r * kPageSide;
        for (int32_t i = 0; i < rect->width; ++i) {
            if (row[i] != first)
                return 0;
        }
    }
    return 1;
}

}  // namespace

void fillPixelSpan(uint32_t* span, uint32_t value, int64_t n) {
    if (value == 0 && n > 7) {
        std::memset(span, 0, static_cast<size_t>(n) * 4);
        return;
    }
    for (int64_t i = 0; i < n; ++i)
        span[i] = value;
}

void fillWordSpan(uint32_t* span, uint32_t value, int64_t n) {
    // memset repeats one byte, so it only suits words whose four bytes are equal, like these two.
    if ((value == 0 || value == 0xffffffffu) && n > 7) {
        std::memset(span, static_cast<int>(value & 0xff), static_cast<size_t>(n) * 4);
        return;
    }
    // Pairs of words per store: the loop the compiler turns into wide stores.
    const uint64_t pair = value | (uint64_t{value} << 32);
    auto* bytes = reinterpret_cast<uint8_t*>(span);
    int64_t i = 0;
    // memcpy stores eight bytes without asking for 8-byte alignment; an odd n leaves one word for
    // the line after the loop.
    for (; i + 2 <= n; i += 2)
        std::memcpy(bytes + 4 * i, &pair, 8);
    if (i < n)
        span[i] = value;
}

void fillWordPage(uint32_t* page, uint32_t value) {
    if (value == 0) {
        std::memset(page, 0, kPagePixels * 4);
        return;
    }
    fillWordSpan(page, value, kPagePixels);
}

int32_t isUniformPage32(const uint32_t* page, const PageRect* rect) {
    return uniform(page, rect);
}

int32_t isUniformPage8(const uint8_t* page, const PageRect* rect) {
    return uniform(page, rect);
}

void fadeSpan(uint32_t* span, uint8_t a, int64_t n) {
    // With a = 0 the factor is 255, not 256, so even then every nonzero channel drops by one; a =
    // 255 clears the span.
    const uint32_t factor = 255u - a;
    for (int64_t i = 0; i < n; ++i)
        span[i] = scaleChannels(span[i], factor);
}

void eraseSpanByMask(uint32_t* span, const uint8_t* mask, int64_t n) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t four;
        std::memcpy(&four, mask + i, 4);
        if (four == 0)
            continue;
        // Same result as the scaling, only faster: mask 255 gives factor 1, which shifts every
        // channel down to 0.
        if (four == 0xffffffffu) {
            std::memset(span + i, 0, 16);
            continue;
        }
        for (int64_t j = i; j < i + 4; ++j)
            span[j] = scaleChannels(span[j], 256u - mask[j]);
    }
    for (; i < n; ++i)
        span[i] = scaleChannels(span[i], 256u - mask[i]);
}

void behindColourSpan(uint32_t* span, uint32_t colour, int64_t n) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        if ((span[i] | span[i + 1] | span[i + 2] | span[i + 3]) == 0) {
            span[i] = span[i + 1] = span[i + 2] = span[i + 3] = colour;
            continue;
        }
        // The ANDed alpha is 255 only when all four alphas are 255; nothing shows from behind
        // opaque pixels.
        if ((span[i] & span[i + 1] & span[i + 2] & span[i + 3]) >> 24 == 0xff)
            continue;
        for (int64_t j = i; j < i + 4; ++j)
            span[j] = behind(span[j], colour);
    }
    for (; i < n; ++i)
        span[i] = behind(span[i], colour);
}

void behindSpan(uint32_t* span, const uint32_t* source, int64_t n) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        if ((span[i] | span[i + 1] | span[i + 2] | span[i + 3]) == 0) {
            // The copy requires that source and span do not overlap here.
            std::memcpy(span + i, source + i, 16);
            continue;
        }
        if ((span[i] & span[i + 1] & span[i + 2] & span[i + 3]) >> 24 == 0xff)
            continue;
        for (int64_t j = i; j < i + 4; ++j)
            span[j] = behind(span[j], source[j]);
    }
    for (; i < n; ++i)
        span[i] = behind(span[i], source[i]);
}

// Replaces the target's alpha and rescales its colour by new alpha over old. Both strides count
// pixels, and the same x and y address both images. A null low plane reads as zero low bytes.
void setAlphaSplit16(int32_t x, int32_t y, int32_t w, int32_t h, int32_t alphaStride, int32_t targetStride,
                     uint32_t* targetHigh, uint32_t* targetLow, const uint32_t* alphaHigh,
                     const uint32_t* alphaLow) {
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t j = 0; j < w; ++j) {
            const int64_t t = int64_t{y + r} * targetStride + x + j;
            const int64_t a = int64_t{y + r} * alphaStride + x + j;
            const uint32_t hi = targetHigh[t], lo = targetLow != nullptr ? targetLow[t] : 0;
            const uint32_t g = alphaOf(hi) * 256 + alphaOf(lo);
            // Without old alpha there is no ratio to form, and the division below would be by
            // zero; the pixel keeps its old alpha too.
            if (g == 0)
                continue;
            const uint32_t l = alphaOf(alphaHigh[a]) * 256 + (alphaLow != nullptr ? alphaOf(alphaLow[a]) : 0);
            // The ratio in 16.16 fixed point: l = 0x4000 over g = 0x8000 gives q = 0x8000, one
            // half. The 32-bit product v * q below relies on colour not exceeding alpha, which
            // keeps it within l << 16.
            const auto q = static_cast<uint32_t>((uint64_t{l} << 16) / g);
            uint32_t newHigh = (l >> 8) << 24, newLow = (l & 0xff) << 24;
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = channel(hi, k) * 256 + channel(lo, k);
                const uint32_t scaled = static_cast<uint32_t>(v * q) >> 16;
                newHigh |= ((scaled >> 8) & 0xff) << (8 * k);
                newLow |= (scaled & 0xff) << (8 * k);
            }
            targetHigh[t] = newHigh;
            if (targetLow != nullptr)
                targetLow[t] = newLow;
        }
    }
}
