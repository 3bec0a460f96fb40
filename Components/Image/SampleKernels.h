#pragma once
// The 8-bit fixed-point sampling kernels that the resampled reads and the quad warp share. Pixels are bytes
// (one channel) or packed 32-bit words of four channels; weights and fractions are 8-bit (0..255 of 256).

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

namespace ilSample {

// (a·(256 − f) + b·f) >> 8 for each channel of two packed pixels, two channels per 32-bit operation.
inline uint32_t lerp4(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const uint32_t ga = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    return rb | (ga << 8);
}

// lerp4(lerp4(a, c, f1), lerp4(b, d, f1), f2) with SSE2, bit for bit: every product and sum of the 8-bit
// blends fits an unsigned 16-bit lane (at most 255 × 256), so the two first blends run side by side.
inline uint32_t lerp4Twice(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t f1, uint32_t f2) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))), zero);
    const __m128i second = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(c)), _mm_cvtsi32_si128(static_cast<int>(d))), zero);
    const __m128i g1 = _mm_set1_epi16(static_cast<int16_t>(256 - f1)), w1 = _mm_set1_epi16(static_cast<int16_t>(f1));
    const __m128i v =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(first, g1), _mm_mullo_epi16(second, w1)), 8);
    const __m128i g2 = _mm_set1_epi16(static_cast<int16_t>(256 - f2)), w2 = _mm_set1_epi16(static_cast<int16_t>(f2));
    const __m128i h = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(v, g2), _mm_mullo_epi16(_mm_unpackhi_epi64(v, v), w2)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, h)));
}

// ((p00·(256 − fx) + p10·fx)·(256 − fy) + (p01·(256 − fx) + p11·fx)·fy) >> 16: p00 at (col, row), p10 right
// of it, p01 and p11 the row after.
inline uint8_t bilinear1(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
    const uint32_t top = p00 * (256 - fx) + p10 * fx;
    const uint32_t bottom = p01 * (256 - fx) + p11 * fx;
    return static_cast<uint8_t>((top * (256 - fy) + bottom * fy) >> 16);
}

// The cubic B-spline over the 4 × 4 taps around (col, row) of one channel: each tap row reduced with the
// weights wx (byte k for the tap at k − 1) and cut to 8 bits, then the four row values with wy. Tap
// coordinates are clamped into the image, so a constant image gives its constant at the edges too.
inline uint8_t bspline(const uint8_t* data, int32_t width, int32_t height, int32_t channels, int32_t channel,
                       int32_t col, int32_t row, uint32_t wx, uint32_t wy) {
    const bool interior = col >= 1 && col <= width - 3 && row >= 1 && row <= height - 3;
    uint32_t sum = 0;
    for (int32_t k = 0; k < 4; ++k) {
        int32_t r = row - 1 + k;
        if (!interior)
            r = std::clamp(r, 0, height - 1);
        const uint8_t* line = data + int64_t{r} * width * channels + channel;
        uint32_t v = 0;
        for (int32_t i = 0; i < 4; ++i) {
            int32_t c = col - 1 + i;
            if (!interior)
                c = std::clamp(c, 0, width - 1);
            v += ((wx >> (8 * i)) & 0xFFu) * line[int64_t{c} * channels];
        }
        sum += ((wy >> (8 * k)) & 0xFFu) * ((v >> 8) & 0xFFu);
    }
    return static_cast<uint8_t>(sum >> 8);
}

}  // namespace ilSample
