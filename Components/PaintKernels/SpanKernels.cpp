#include "PaintKernels/SpanKernels.h"

#include <emmintrin.h>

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
    const uint32_t evens = ((pixel & 0x00ff00ffu) * factor >> 8) & 0x00ff00ffu;
    const uint32_t odds = (((pixel >> 8) & 0x00ff00ffu) * factor >> 8) & 0x00ff00ffu;
    return evens | (odds << 8);
}

inline uint32_t behind(uint32_t d, uint32_t s) {
    if (d == 0)
        return s;
    const uint32_t a = alphaOf(d);
    if (a == 255)
        return d;
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t v = std::min<uint32_t>(255, channel(d, k) + ((channel(s, k) * (255 - a)) >> 8));
        out |= v << (8 * k);
    }
    return out;
}

// The vector forms of the per-pixel rules above, bit for bit: four pixels per register, channels widened
// to 16 bits (every product fits: at most 255 x 256). SSE2 is the x86-64 baseline.

// Pixels before the span's first 16-byte boundary (all of them when the span is shorter).
inline int64_t headLength(const uint32_t* span, int64_t n) {
    const auto misalignment = reinterpret_cast<uintptr_t>(span) & 15;
    return std::min<int64_t>(n, static_cast<int64_t>(((16 - misalignment) & 15) >> 2));
}

// Every channel c becomes (c x f) >> 8 with f the pixel's 16-bit factor in all four lanes of its half.
inline __m128i scaleFour(__m128i d, __m128i factorsLow, __m128i factorsHigh) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), factorsLow), 8);
    const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), factorsHigh), 8);
    return _mm_packus_epi16(low, high);
}

// Pixel k's channels scaled by 256 - m_k, m holding pixel k's mask byte in all four of its bytes.
inline __m128i eraseFour(__m128i d, __m128i m) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    return scaleFour(d, _mm_sub_epi16(full, _mm_unpacklo_epi8(m, zero)),
                     _mm_sub_epi16(full, _mm_unpackhi_epi8(m, zero)));
}

// behind() on four pixels: d + ((s x (255 - alpha_d)) >> 8) saturated per channel, s where d is 0. An
// opaque d gains 0, so it needs no case of its own.
inline __m128i behindFour(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(0xff);
    const __m128i low = _mm_unpacklo_epi8(d, zero), high = _mm_unpackhi_epi8(d, zero);
    // Alpha is lane 3 of each pixel's four: spread it over the pixel and take 255 - alpha.
    const __m128i lowFactors = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(low, 0xff), 0xff), ones);
    const __m128i highFactors = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(high, 0xff), 0xff), ones);
    const __m128i added = _mm_adds_epu8(d, scaleFour(s, lowFactors, highFactors));
    const __m128i clear = _mm_cmpeq_epi32(d, zero);
    return _mm_or_si128(_mm_and_si128(clear, s), _mm_andnot_si128(clear, added));
}

// Whether every pixel of the four has alpha 255.
inline bool opaqueFour(__m128i d) {
    constexpr int alphaBytes = 0x8888;
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_set1_epi32(-1))) & alphaBytes) == alphaBytes;
}

// The behind kernels over a span: pixel by pixel up to the span's first 16-byte boundary and after its last
// group of four, aligned stores between; eight (at the end four) opaque pixels are skipped without a store.
template <class Source>
void behindRun(uint32_t* span, int64_t n, const Source& source) {
    const int64_t head = headLength(span, n);
    int64_t i = 0;
    for (; i < head; ++i)
        span[i] = behind(span[i], source.pixel(i));
    for (; i + 8 <= n; i += 8) {
        auto* at = reinterpret_cast<__m128i*>(span + i);
        const __m128i d0 = _mm_load_si128(at), d1 = _mm_load_si128(at + 1);
        if (opaqueFour(_mm_and_si128(d0, d1)))
            continue;
        _mm_store_si128(at, behindFour(d0, source.four(i)));
        _mm_store_si128(at + 1, behindFour(d1, source.four(i + 4)));
    }
    for (; i + 4 <= n; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(span + i);
        const __m128i d = _mm_load_si128(at);
        if (!opaqueFour(d))
            _mm_store_si128(at, behindFour(d, source.four(i)));
    }
    for (; i < n; ++i)
        span[i] = behind(span[i], source.pixel(i));
}

struct ColourSource {
    uint32_t colour;
    __m128i colours;
    uint32_t pixel(int64_t) const { return colour; }
    __m128i four(int64_t) const { return colours; }
};

struct SpanSource {
    const uint32_t* span;
    uint32_t pixel(int64_t i) const { return span[i]; }
    __m128i four(int64_t i) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + i)); }
};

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
    if (rect->width <= 0 || rect->height <= 0)
        return 1;
    const T* origin = page + rect->y * kPageSide + rect->x;
    const T first = origin[0];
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
    if ((value == 0 || value == 0xffffffffu) && n > 7) {
        std::memset(span, static_cast<int>(value & 0xff), static_cast<size_t>(n) * 4);
        return;
    }
    // Pairs of words per store: the loop the compiler turns into wide stores.
    const uint64_t pair = value | (uint64_t{value} << 32);
    auto* bytes = reinterpret_cast<uint8_t*>(span);
    int64_t i = 0;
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
    const uint32_t factor = 255u - a;
    for (int64_t i = 0; i < n; ++i)
        span[i] = scaleChannels(span[i], factor);
}

void eraseSpanByMask(uint32_t* span, const uint8_t* mask, int64_t n) {
    const int64_t head = headLength(span, n);
    int64_t i = 0;
    for (; i < head; ++i)
        span[i] = scaleChannels(span[i], 256u - mask[i]);
    // Eight mask bytes at a time: all 0 leave the pixels, all 255 clear them.
    for (; i + 8 <= n; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, mask + i, 8);
        if (eight == 0)
            continue;
        auto* at = reinterpret_cast<__m128i*>(span + i);
        if (eight == ~uint64_t{0}) {
            _mm_store_si128(at, _mm_setzero_si128());
            _mm_store_si128(at + 1, _mm_setzero_si128());
            continue;
        }
        __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i));
        m = _mm_unpacklo_epi8(m, m);
        _mm_store_si128(at, eraseFour(_mm_load_si128(at), _mm_unpacklo_epi16(m, m)));
        _mm_store_si128(at + 1, eraseFour(_mm_load_si128(at + 1), _mm_unpackhi_epi16(m, m)));
    }
    for (; i < n; ++i)
        span[i] = scaleChannels(span[i], 256u - mask[i]);
}

void behindColourSpan(uint32_t* span, uint32_t colour, int64_t n) {
    behindRun(span, n, ColourSource{colour, _mm_set1_epi32(static_cast<int>(colour))});
}

void behindSpan(uint32_t* span, const uint32_t* source, int64_t n) {
    behindRun(span, n, SpanSource{source});
}

void setAlphaSplit16(int32_t x, int32_t y, int32_t w, int32_t h, int32_t alphaStride, int32_t targetStride,
                     uint32_t* targetHigh, uint32_t* targetLow, const uint32_t* alphaHigh,
                     const uint32_t* alphaLow) {
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t j = 0; j < w; ++j) {
            const int64_t t = int64_t{y + r} * targetStride + x + j;
            const int64_t a = int64_t{y + r} * alphaStride + x + j;
            const uint32_t hi = targetHigh[t], lo = targetLow != nullptr ? targetLow[t] : 0;
            const uint32_t g = alphaOf(hi) * 256 + alphaOf(lo);
            if (g == 0)
                continue;
            const uint32_t l = alphaOf(alphaHigh[a]) * 256 + (alphaLow != nullptr ? alphaOf(alphaLow[a]) : 0);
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
