#pragma once
// Lane helpers and row drivers shared by the SSE2 kernel files (include only from those .cpp files).
//
// A 32-bit pixel is widened to four unsigned 16-bit lanes, byte k to lane k (alpha in lane 3); one
// register holds two pixels. Every lane formula runs on the alpha lane too, with s = Sa and d = Da.
// Masked kernels of the separable modes work in 8.8 lanes: coverage f = ((m × opacity16) >> 8) + 256,
// S = min(65535, ((s × f) >> 8) + 256) and D = d << 8. Results are packed with signed-to-unsigned
// saturation, so each lane is clamped to 0..255.
//
// The row drivers apply the per-pixel tests the same way in the one-pixel and the four-pixel forms, so
// that both give identical pixels for any split of a row.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "BrushRendering/EngineMath.h"
#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/LayerModes.h"

namespace npc::lanes {

inline __m128i zero() {
    return _mm_setzero_si128();
}
inline __m128i all_ones() {
    return _mm_set1_epi32(-1);
}
inline __m128i k16(int v) {
    return _mm_set1_epi16(static_cast<short>(v));
}
// 65535 − x.
inline __m128i inv(__m128i x) {
    return _mm_xor_si128(x, all_ones());
}
inline __m128i mul(__m128i a, __m128i b) {
    return _mm_mullo_epi16(a, b);
}
inline __m128i mulhi(__m128i a, __m128i b) {
    return _mm_mulhi_epu16(a, b);
}
inline __m128i mulhs(__m128i a, __m128i b) {
    return _mm_mulhi_epi16(a, b);
}
inline __m128i adds(__m128i a, __m128i b) {
    return _mm_adds_epu16(a, b);
}
inline __m128i subs(__m128i a, __m128i b) {
    return _mm_subs_epu16(a, b);
}
inline __m128i add(__m128i a, __m128i b) {
    return _mm_add_epi16(a, b);
}
inline __m128i sub(__m128i a, __m128i b) {
    return _mm_sub_epi16(a, b);
}
template <int n>
inline __m128i shr(__m128i a) {
    return _mm_srli_epi16(a, n);
}
template <int n>
inline __m128i shl(__m128i a) {
    return _mm_slli_epi16(a, n);
}
inline __m128i select(__m128i mask, __m128i a, __m128i b) {  // mask ? a : b
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Alpha broadcast: each pixel's lane 3 into its four lanes.
inline __m128i alpha(__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
}

inline __m128i widen(uint32_t p) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero());
}
inline uint32_t narrow(__m128i lanes) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
}

// Per-pixel lane masks from four packed words: all ones in the four lanes of each pixel whose word is 0.
inline void zero_words(__m128i words, __m128i& lo, __m128i& hi) {
    const __m128i z = _mm_cmpeq_epi32(words, zero());
    lo = _mm_unpacklo_epi16(z, z);
    hi = _mm_unpackhi_epi16(z, z);
}

// The 8.8 coverage of the separable modes, one value per pixel.
inline uint32_t coverage(uint32_t m, uint32_t op16) {
    return ((m * op16) >> 8) + 256;
}
// The same for four mask bytes, broadcast to the four lanes of each pixel (pixels 0, 1 in lo, 2, 3 in hi).
inline void coverage4(uint32_t maskWord, uint32_t op16, __m128i& lo, __m128i& hi) {
    const __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(maskWord)), zero());
    const __m128i f = adds(mulhi(shl<8>(m), k16(static_cast<int>(op16))), k16(256));
    const __m128i pairs = _mm_unpacklo_epi16(f, f);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}
// S = min(65535, ((s × f) >> 8) + 256).
inline __m128i covered(__m128i s, __m128i f) {
    return adds(mulhi(shl<8>(s), f), k16(256));
}

// Eight lanes as two groups of four floats, and back with rounding to nearest (ties to even) and the
// clamp to −32768..32767.
inline __m128 float_lo(__m128i x) {
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(x, zero()));
}
inline __m128 float_hi(__m128i x) {
    return _mm_cvtepi32_ps(_mm_unpackhi_epi16(x, zero()));
}
inline __m128i round_pack(__m128 lo, __m128 hi) {
    return _mm_packs_epi32(_mm_cvtps_epi32(lo), _mm_cvtps_epi32(hi));
}

inline uint32_t load_mask4(const uint8_t* mask, std::size_t maskStep) {
    if (maskStep == 0) {
        return 0x01010101u * mask[0];
    }
    uint32_t w;
    std::memcpy(&w, mask, 4);
    return w;
}
inline __m128i load_src4(const uint32_t* src, std::size_t step) {
    return step == 0 ? _mm_set1_epi32(static_cast<int>(*src)) : _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
}

// A 16-bit destination is a pair of planes (high bytes, low bytes): one pixel of the pair in lanes
// 0..3 as D_X = 256 hi_X + lo_X.
inline __m128i load16(uint32_t hi, uint32_t lo) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(lo)), _mm_cvtsi32_si128(static_cast<int>(hi)));
}
inline void store16(__m128i v, uint32_t& hi, uint32_t& lo) {
    hi = narrow(shr<8>(v));
    lo = narrow(_mm_and_si128(v, k16(0xFF)));
}

// Four pixels of a plane pair: pixels 0, 1 in lo and 2, 3 in hi. Only the high plane of the destination
// is aligned, so every plane is read and written unaligned.
struct Pair16 {
    __m128i lo, hi;
};
inline Pair16 load16x4(const uint32_t* hi, const uint32_t* lo) {
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi));
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo));
    return {_mm_unpacklo_epi8(l, h), _mm_unpackhi_epi8(l, h)};
}
inline void store16x4(const Pair16& v, uint32_t* hi, uint32_t* lo) {
    const __m128i ff = k16(0xFF);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hi), _mm_packus_epi16(shr<8>(v.lo), shr<8>(v.hi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lo),
                     _mm_packus_epi16(_mm_and_si128(v.lo, ff), _mm_and_si128(v.hi, ff)));
}
inline Pair16 select(const Pair16& keep, const Pair16& a, const Pair16& b) {
    return {select(keep.lo, a.lo, b.lo), select(keep.hi, a.hi, b.hi)};
}

// Four per-pixel 16-bit values in lanes 0..3, each spread over its pixel's four lanes.
inline Pair16 spread(__m128i v) {
    const __m128i pairs = _mm_unpacklo_epi16(v, v);
    return {_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)};
}
// Four mask bytes as 16-bit lanes 0..3.
inline __m128i mask_lanes(uint32_t maskWord) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(maskWord)), zero());
}
// Four 8-bit source pixels as 8-bit lanes.
inline Pair16 source_lanes(const uint32_t* src, std::size_t step) {
    const __m128i s = load_src4(src, step);
    return {_mm_unpacklo_epi8(s, zero()), _mm_unpackhi_epi8(s, zero())};
}

// Modes with kLiftBlack first give a non-zero destination whose colour bytes are all 0 the colour 1 in
// each (alpha kept) before blending, so that black can be brightened.
template <class Op>
concept LiftsBlack = requires { requires Op::kLiftBlack; };

template <class Op>
inline uint32_t lift_black(uint32_t d) {
    if constexpr (LiftsBlack<Op>) {
        if (d != 0 && (d & 0x00FFFFFFu) == 0) {
            return d | 0x00010101u;
        }
    }
    return d;
}

// Row drivers of the separable layer modes over a lane formula Op:
//   Op::blend(s, d)            unmasked, 8-bit lanes of two pixels;
//   Op::masked(s, d, f, dz)    masked, with the coverage f per pixel and dz all ones for a pixel whose
//                              destination word is 0.
// Unmasked: a source word of 0 leaves the pixel, a destination word of 0 takes the source. Masked: a
// mask byte or source word of 0 leaves the pixel. The four-pixel forms skip a group whose source bytes
// (or mask bytes) are all 0 and copy the source into a group whose destination bytes are all 0.

template <class Op>
void row(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    layer::each_pixel(b, dst, src, n, [](uint32_t s, uint32_t d) {
        return narrow(Op::blend(widen(s), widen(lift_black<Op>(d))));
    });
}

template <class Op>
void row_masked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask, std::size_t n) {
    const uint32_t op16 = static_cast<uint32_t>(b.opacity16());
    layer::each_pixel_masked(b, dst, src, mask, n, [op16](uint32_t s, uint32_t d, uint32_t m) {
        const __m128i dz = d == 0 ? all_ones() : zero();
        return narrow(Op::masked(widen(s), widen(lift_black<Op>(d)), k16(static_cast<int>(coverage(m, op16))), dz));
    });
}

template <class Op>
void row_aligned(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step) {
        const __m128i s = load_src4(src, step);
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_load_si128(p);
        const __m128i sZero = _mm_cmpeq_epi32(s, zero());
        if (_mm_movemask_epi8(sZero) == 0xFFFF) {
            continue;
        }
        const __m128i dZero = _mm_cmpeq_epi32(d, zero());
        if (_mm_movemask_epi8(dZero) == 0xFFFF) {
            _mm_store_si128(p, s);
            continue;
        }
        const __m128i r = _mm_packus_epi16(Op::blend(_mm_unpacklo_epi8(s, zero()), _mm_unpacklo_epi8(d, zero())),
                                           Op::blend(_mm_unpackhi_epi8(s, zero()), _mm_unpackhi_epi8(d, zero())));
        _mm_store_si128(p, select(sZero, d, select(dZero, s, r)));
    }
}

template <class Op>
void row_masked_aligned(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                        std::size_t n) {
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    const uint32_t op16 = static_cast<uint32_t>(b.opacity16());
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step, mask += 4 * maskStep) {
        const uint32_t m = load_mask4(mask, maskStep);
        if (m == 0) {
            continue;
        }
        const __m128i s = load_src4(src, step);
        const __m128i sZero = _mm_cmpeq_epi32(s, zero());
        if (_mm_movemask_epi8(sZero) == 0xFFFF) {
            continue;
        }
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_load_si128(p);
        const __m128i mZero = _mm_cmpeq_epi32(
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(m)), zero()), zero()), zero());
        __m128i fLo, fHi, dzLo, dzHi;
        coverage4(m, op16, fLo, fHi);
        zero_words(d, dzLo, dzHi);
        const __m128i r =
            _mm_packus_epi16(Op::masked(_mm_unpacklo_epi8(s, zero()), _mm_unpacklo_epi8(d, zero()), fLo, dzLo),
                             Op::masked(_mm_unpackhi_epi8(s, zero()), _mm_unpackhi_epi8(d, zero()), fHi, dzHi));
        _mm_store_si128(p, select(_mm_or_si128(sZero, mZero), d, r));
    }
}

}  // namespace npc::lanes
