#pragma once
// The 8-bit fixed-point sampling kernels that the resampled reads and the quad warp share. Pixels are bytes
// (one channel) or packed 32-bit words of four channels; weights and fractions are 8-bit (0..255 of 256).

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// lerp4Twice(a, b, c, d, fx, fy) for a and c side by side at top (c right of a) and b and d the same at
// bottom: the two pixels of each row come in one 8-byte load.
inline uint32_t lerp4Rows(const uint8_t* top, const uint8_t* bottom, uint32_t fx, uint32_t fy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)), zero);
    const __m128i g1 = _mm_set1_epi16(static_cast<int16_t>(256 - fx)), w1 = _mm_set1_epi16(static_cast<int16_t>(fx));
    const __m128i v = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi64(t, b), g1), _mm_mullo_epi16(_mm_unpackhi_epi64(t, b), w1)), 8);
    const __m128i g2 = _mm_set1_epi16(static_cast<int16_t>(256 - fy)), w2 = _mm_set1_epi16(static_cast<int16_t>(fy));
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

// Four weights of 8 bits (byte k for tap k) spread over 16-bit lanes: [w0 × 4, w1 × 4] and [w2 × 4, w3 × 4].
inline void spreadWeights(uint32_t w, __m128i& w01, __m128i& w23) {
    const __m128i lanes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(w)), _mm_setzero_si128());
    const __m128i pairs = _mm_unpacklo_epi16(lanes, lanes);
    w01 = _mm_unpacklo_epi32(pairs, pairs);
    w23 = _mm_unpackhi_epi32(pairs, pairs);
}

// [t0·w0 + t2·w2 | t1·w1 + t3·w3] for four taps of four channels (16 bytes) in 16-bit lanes.
inline __m128i tapHalves(const uint8_t* taps, __m128i w01, __m128i w23) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps));
    return _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), w01), _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), w23));
}

// The tap-row values of two tapHalves, cut to 8 bits: [a | b] in 16-bit lanes.
inline __m128i foldHalves(__m128i a, __m128i b) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 8);
}

// bspline of all four channels of packed pixels at once: rows[k] points at the four taps (16 bytes) of tap
// row k. Bit for bit the same as long as each weight set adds up to at most 256, as the B-spline table's do:
// then every tap-row sum and the final sum stay below 2^16 and unsigned 16-bit lanes hold them exactly.
inline uint32_t bspline4(const uint8_t* const rows[4], __m128i x01, __m128i x23, __m128i y01, __m128i y23) {
    const __m128i r01 = foldHalves(tapHalves(rows[0], x01, x23), tapHalves(rows[1], x01, x23));
    const __m128i r23 = foldHalves(tapHalves(rows[2], x01, x23), tapHalves(rows[3], x01, x23));
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(r01, y01), _mm_mullo_epi16(r23, y23));
    const __m128i v = _mm_srli_epi16(_mm_add_epi16(sum, _mm_unpackhi_epi64(sum, sum)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

inline uint32_t bspline4(const uint8_t* const rows[4], uint32_t wx, uint32_t wy) {
    __m128i x01, x23, y01, y23;
    spreadWeights(wx, x01, x23);
    spreadWeights(wy, y01, y23);
    return bspline4(rows, x01, x23, y01, y23);
}

// bspline4 around (col, row) of a four-channel image, the taps clamped into it near the edges.
inline uint32_t bspline4At(const uint8_t* data, int32_t width, int32_t height, int32_t col, int32_t row, uint32_t wx,
                           uint32_t wy) {
    const uint8_t* rows[4];
    if (col >= 1 && col <= width - 3 && row >= 1 && row <= height - 3) {
        for (int32_t k = 0; k < 4; ++k)
            rows[k] = data + (int64_t{row - 1 + k} * width + col - 1) * 4;
        return bspline4(rows, wx, wy);
    }
    alignas(16) uint8_t taps[4][16];
    for (int32_t k = 0; k < 4; ++k) {
        const uint8_t* line = data + int64_t{std::clamp(row - 1 + k, 0, height - 1)} * width * 4;
        for (int32_t i = 0; i < 4; ++i)
            std::memcpy(taps[k] + 4 * i, line + int64_t{std::clamp(col - 1 + i, 0, width - 1)} * 4, 4);
        rows[k] = taps[k];
    }
    return bspline4(rows, wx, wy);
}

}  // namespace ilSample
