// SSE2 kernels of Normal (0), Replace (24), Paint (30) and SolidColorPaint (32).
//
// Normal's 8-bit kernels are the plain integer formulas in 16-bit lanes and give the same pixels on
// premultiplied input. The 16-bit kernels hold a pixel of a plane pair as four lanes D_X = 256 hi_X +
// lo_X and form each product as mulhi(x, y) = (x × y) >> 16, truncated separately; Normal and Replace
// add 1 (saturating) before storing, and Normal gives a fully covered opaque source exactly. Paint divides through the processor's approximate reciprocal and
// SolidColorPaint's four-pixel forms take the coverage without its + 1, so those lie a few units from the
// plain kernels. Replace's four-pixel masked form mixes against 255 instead of 256, so that full coverage
// gives exactly the source.

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "BrushRendering/BasicBlendModes.h"
#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/VectorKernels.h"
#include "BrushRendering/VectorLanes.h"

namespace npc {

namespace {

using namespace lanes;

std::size_t sourceStep(const GenericBlender& b) {
    return static_cast<std::size_t>(b.source_step());
}
std::size_t maskStep(const GenericBlender& b) {
    return static_cast<std::size_t>(b.mask_step());
}
uint32_t op16(const GenericBlender& b) {
    return static_cast<uint32_t>(b.opacity16());
}
__m128i* group(uint32_t* dst) {
    return reinterpret_cast<__m128i*>(dst);
}
bool allZero(__m128i x) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(x, zero())) == 0xFFFF;
}

// One pixel at a time: a mask byte of 0 leaves the pixel, else it becomes f(s, d, m) (the words).
template <class F>
void eachCovered(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask, std::size_t n,
                 F&& f) {
    const std::size_t step = sourceStep(b), mstep = maskStep(b);
    for (std::size_t i = 0; i < n; ++i, src += step, mask += mstep) {
        if (*mask != 0) {
            dst[i] = f(*src, dst[i], static_cast<uint32_t>(*mask));
        }
    }
}

// The same over a 16-bit destination pair: the pair becomes f(D, s, m) on lanes.
template <class F>
void eachCoveredPair(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint8_t* mask,
                     std::size_t n, F&& f) {
    const std::size_t step = sourceStep(b), mstep = maskStep(b);
    for (std::size_t i = 0; i < n; ++i, src += step, mask += mstep) {
        if (*mask != 0) {
            store16(f(load16(hi[i], lo[i]), widen(*src), static_cast<uint32_t>(*mask)), hi[i], lo[i]);
        }
    }
}

// The same with the coverage c = (m × op16) >> 8: a pixel of coverage 0 keeps its pair, the others
// become f(D, s, c) with c in every lane.
template <class F>
void eachCoveredPair16(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint8_t* mask,
                       std::size_t n, F&& f) {
    const uint32_t op = op16(b);
    const std::size_t step = sourceStep(b), mstep = maskStep(b);
    for (std::size_t i = 0; i < n; ++i, src += step, mask += mstep) {
        const uint32_t c = (static_cast<uint32_t>(*mask) * op) >> 8;
        if (c != 0) {
            store16(f(load16(hi[i], lo[i]), widen(*src), k16(static_cast<int>(c))), hi[i], lo[i]);
        }
    }
}

// Four pixels of a 16-bit destination pair at a time: a group of four zero mask bytes is skipped and a
// pixel of coverage c = (m × op16) >> 8 = 0 keeps its pair; the others become f(D, s, c).
template <class F>
void coveredPairGroups(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                       const uint8_t* mask, std::size_t n, F&& f) {
    const __m128i op = k16(static_cast<int>(op16(b)));
    const std::size_t step = sourceStep(b), mstep = maskStep(b);
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step, mask += 4 * mstep) {
        const uint32_t m = load_mask4(mask, mstep);
        if (m == 0) {
            continue;
        }
        const __m128i c16 = mulhi(shl<8>(mask_lanes(m)), op);
        const Pair16 c = spread(c16);
        const Pair16 uncovered = spread(_mm_cmpeq_epi16(c16, zero()));
        const Pair16 s = source_lanes(src, step);
        const Pair16 D = load16x4(hi + i, lo + i);
        const Pair16 r{f(D.lo, s.lo, c.lo), f(D.hi, s.hi, c.hi)};
        store16x4(select(uncovered, D, r), hi + i, lo + i);
    }
}

// ---- Normal ---------------------------------------------------------------------------------------------

// t over d: t + d − ((d × (t_A + 1)) >> 8), clamped by the pack; exact in 16-bit lanes. A zero t leaves
// d, a zero d gives t.
struct NormalOver {
    static __m128i blend(__m128i t, __m128i d) { return add(t, sub(d, shr<8>(mul(d, add(alpha(t), k16(1)))))); }
};

// Skips a group of four zero source words and copies the source into a group of four zero destination
// words; otherwise the formula alone, which already leaves a pixel of source 0 and gives a destination
// of 0 the source.
void normalRowAligned(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    const std::size_t step = sourceStep(b);
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step) {
        const __m128i s = load_src4(src, step);
        if (allZero(s)) {
            continue;
        }
        __m128i* p = group(dst + i);
        const __m128i d = _mm_load_si128(p);
        if (allZero(d)) {
            _mm_store_si128(p, s);
            continue;
        }
        _mm_store_si128(p, _mm_packus_epi16(
                               NormalOver::blend(_mm_unpacklo_epi8(s, zero()), _mm_unpacklo_epi8(d, zero())),
                               NormalOver::blend(_mm_unpackhi_epi8(s, zero()), _mm_unpackhi_epi8(d, zero()))));
    }
}

// The same formula on eight pixels a register where the processor has AVX2 (the lanes and their order
// within each 128-bit half are those of the SSE2 form, so the pixels are the same), sixteen pixels at a
// time: a block of zero source words is skipped, any other goes through the formula alone. The rest of
// the row, and a constant source, take the SSE2 form.
__attribute__((target("avx2"))) inline __m256i normalOver16(__m256i t, __m256i d) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(t, 0xFF), 0xFF);
    const __m256i scaled = _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_add_epi16(a, _mm256_set1_epi16(1))), 8);
    return _mm256_add_epi16(t, _mm256_sub_epi16(d, scaled));
}

__attribute__((target("avx2"))) inline __m256i normalOver8(__m256i s, __m256i d) {
    const __m256i z = _mm256_setzero_si256();
    return _mm256_packus_epi16(normalOver16(_mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(d, z)),
                               normalOver16(_mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(d, z)));
}

__attribute__((target("avx2"))) void normalRowAlignedAvx2(const GenericBlender& b, uint32_t* dst,
                                                           const uint32_t* src, std::size_t n) {
    std::size_t i = 0;
    if (sourceStep(b) == 1) {
        for (; i + 16 <= n; i += 16, src += 16) {
            const auto* in = reinterpret_cast<const __m256i*>(src);
            const __m256i s0 = _mm256_loadu_si256(in), s1 = _mm256_loadu_si256(in + 1);
            const __m256i any = _mm256_or_si256(s0, s1);
            if (_mm256_testz_si256(any, any) != 0) {
                continue;
            }
            auto* p = reinterpret_cast<__m256i*>(dst + i);
            _mm256_storeu_si256(p, normalOver8(s0, _mm256_loadu_si256(p)));
            _mm256_storeu_si256(p + 1, normalOver8(s1, _mm256_loadu_si256(p + 1)));
        }
        // Upper register halves left dirty would slow every SSE instruction after this one.
        _mm256_zeroupper();
    }
    normalRowAligned(b, dst + i, src, n - i);
}

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2") != 0;
    return yes;
}

// The covered source t = (k × s) >> 8 with k = (((m + 1) × op16) >> 16) + 1 (1..256). A mask byte of 0
// gives k = 1 and t = 0, which leaves the pixel as the plain kernel does.
uint32_t normalCoverage(uint32_t m, uint32_t op) {
    return (((m + 1) * op) >> 16) + 1;
}

// A zero mask byte leaves the pixel; the source word is not tested (a zero source leaves it anyway).
void normalRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                     std::size_t n) {
    const uint32_t op = op16(b);
    eachCovered(b, dst, src, mask, n, [op](uint32_t s, uint32_t d, uint32_t m) {
        const __m128i t = shr<8>(mul(widen(s), k16(static_cast<int>(normalCoverage(m, op)))));
        return narrow(d == 0 ? t : NormalOver::blend(t, widen(d)));
    });
}

// Skips a group of four zero mask bytes and stores the covered source into a group of four zero
// destination words; pixels of mask 0 come out unchanged from the formula itself.
void normalRowMaskedAligned(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                            std::size_t n) {
    const __m128i op = k16(static_cast<int>(op16(b)));
    const std::size_t step = sourceStep(b), mstep = maskStep(b);
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step, mask += 4 * mstep) {
        const uint32_t m = load_mask4(mask, mstep);
        if (m == 0) {
            continue;
        }
        const Pair16 k = spread(add(mulhi(add(mask_lanes(m), k16(1)), op), k16(1)));
        const Pair16 s = source_lanes(src, step);
        const __m128i tLo = shr<8>(mul(k.lo, s.lo)), tHi = shr<8>(mul(k.hi, s.hi));
        __m128i* p = group(dst + i);
        const __m128i d = _mm_load_si128(p);
        if (allZero(d)) {
            _mm_store_si128(p, _mm_packus_epi16(tLo, tHi));
            continue;
        }
        _mm_store_si128(p, _mm_packus_epi16(NormalOver::blend(tLo, _mm_unpacklo_epi8(d, zero())),
                                            NormalOver::blend(tHi, _mm_unpackhi_epi8(d, zero()))));
    }
}

// The masked formula on eight pixels a register where the processor has AVX2, the lanes as the SSE2 form
// has them (so the pixels are the same): a block of eight zero mask bytes is skipped; any other goes
// through the formula alone, which leaves a pixel of mask 0 and gives a destination of 0 the covered
// source, as the SSE2 form's shortcuts do. The rest of the row, and other steps, take the SSE2 form.
__attribute__((target("avx2"))) void normalRowMaskedAlignedAvx2(const GenericBlender& b, uint32_t* dst,
                                                                 const uint32_t* src, const uint8_t* mask,
                                                                 std::size_t n) {
    const std::size_t step = sourceStep(b);
    std::size_t i = 0;
    if (maskStep(b) == 1 && step <= 1) {
        const __m128i op = k16(static_cast<int>(op16(b)));
        const __m256i z = _mm256_setzero_si256();
        const __m256i constant = _mm256_set1_epi32(static_cast<int>(*src));
        // At opacity 1 a mask byte of 255 gives k = 256, and an opaque source then covers the destination
        // exactly: eight such pixels are the source words, stored without reading the destination.
        const bool fullOpacity = op16(b) == 65535;
        const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        for (; i + 8 <= n; i += 8) {
            uint64_t m8;
            std::memcpy(&m8, mask + i, 8);
            if (m8 == 0) {
                continue;
            }
            if (fullOpacity && m8 == ~uint64_t(0)) {
                const __m256i sv =
                    step == 0 ? constant : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
                if (_mm256_testc_si256(sv, alphaBytes) != 0) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), sv);
                    continue;
                }
            }
            // k = (((m + 1) × op16) >> 16) + 1 per pixel, spread over its four lanes: pixels 0, 1 | 4, 5 in
            // the low register and 2, 3 | 6, 7 in the high one, as the byte unpacks place them.
            const __m128i m = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i)), zero());
            const __m128i k = add(mulhi(add(m, k16(1)), op), k16(1));
            const __m128i k03 = _mm_unpacklo_epi16(k, k), k47 = _mm_unpackhi_epi16(k, k);
            const __m256i kLo = _mm256_set_m128i(_mm_unpacklo_epi32(k47, k47), _mm_unpacklo_epi32(k03, k03));
            const __m256i kHi = _mm256_set_m128i(_mm_unpackhi_epi32(k47, k47), _mm_unpackhi_epi32(k03, k03));
            const __m256i sv =
                step == 0 ? constant : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
            const __m256i tLo = _mm256_srli_epi16(_mm256_mullo_epi16(kLo, _mm256_unpacklo_epi8(sv, z)), 8);
            const __m256i tHi = _mm256_srli_epi16(_mm256_mullo_epi16(kHi, _mm256_unpackhi_epi8(sv, z)), 8);
            auto* p = reinterpret_cast<__m256i*>(dst + i);
            const __m256i d = _mm256_loadu_si256(p);
            _mm256_storeu_si256(p, _mm256_packus_epi16(normalOver16(tLo, _mm256_unpacklo_epi8(d, z)),
                                                       normalOver16(tHi, _mm256_unpackhi_epi8(d, z))));
        }
        _mm256_zeroupper();
    }
    normalRowMaskedAligned(b, dst + i, src + i * step, mask + i * maskStep(b), n - i);
}

// 16-bit: g = (c × s) >> 8 with c = (m × op16) >> 8, r = sat16(sat16(mulhi(65535 − g_A, D) + g) + 1).
// No case for a transparent destination: it gives g + 1.
__m128i normal16(__m128i D, __m128i s, __m128i c) {
    const __m128i g = mulhi(c, shl<8>(s));
    return adds(adds(mulhi(inv(alpha(g)), D), g), k16(1));
}
// The same where full coverage (c = 65280, mask 255 at opacity 1) of an opaque source gives exactly the
// source, 257 × s.
__m128i normal16Full(__m128i D, __m128i s, __m128i c) {
    const __m128i exact = _mm_and_si128(_mm_cmpeq_epi16(c, k16(static_cast<int>(pixel::kFullCoverage16))),
                                        _mm_cmpeq_epi16(alpha(s), k16(255)));
    return select(exact, mul(s, k16(257)), normal16(D, s, c));
}

void normalRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t*,
                       const uint8_t* mask, std::size_t n) {
    if (b.opacity16() == 65535) {
        eachCoveredPair16(b, hi, lo, src, mask, n, normal16Full);
    } else {
        eachCoveredPair16(b, hi, lo, src, mask, n, normal16);
    }
}

// At opacity 1 only a group with a mask byte of 255 can hold a fully covered pixel: such groups take the
// exact form, the others the formula alone. A group of four mask bytes of 255 under one opaque colour is
// that colour exactly, 257 × s, which is the colour word in both planes: it is stored without reading the
// pair (the inside of every hard dab), as the one-pixel form gives it.
void normalRow16MaskedAligned(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                              const uint32_t*, const uint8_t* mask, std::size_t n) {
    if (b.opacity16() != 65535) {
        coveredPairGroups(b, hi, lo, src, mask, n, normal16);
        return;
    }
    const __m128i op = k16(65535);
    const std::size_t step = sourceStep(b), mstep = maskStep(b);
    const bool solid = step == 0 && (*src >> 24) == 255;
    const __m128i colour = _mm_set1_epi32(static_cast<int>(*src));
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step, mask += 4 * mstep) {
        const uint32_t m = load_mask4(mask, mstep);
        if (m == 0) {
            continue;
        }
        if (solid && m == 0xFFFFFFFFu) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(hi + i), colour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lo + i), colour);
            continue;
        }
        const __m128i c16 = mulhi(shl<8>(mask_lanes(m)), op);
        const Pair16 c = spread(c16);
        const Pair16 uncovered = spread(_mm_cmpeq_epi16(c16, zero()));
        const Pair16 s = source_lanes(src, step);
        const Pair16 D = load16x4(hi + i, lo + i);
        const uint32_t notM = ~m;
        const bool full = ((notM - 0x01010101u) & ~notM & 0x80808080u) != 0;  // a mask byte of 255
        const Pair16 r = full ? Pair16{normal16Full(D.lo, s.lo, c.lo), normal16Full(D.hi, s.hi, c.hi)}
                              : Pair16{normal16(D.lo, s.lo, c.lo), normal16(D.hi, s.hi, c.hi)};
        store16x4(select(uncovered, D, r), hi + i, lo + i);
    }
}

// ---- Replace --------------------------------------------------------------------------------------------

// The source copied, or the constant colour stored four pixels per step; nothing when both rows are the
// same memory.
void replaceRowAligned(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    if (dst == src) {
        return;
    }
    if (b.source_step() == 0) {
        const __m128i c = _mm_set1_epi32(static_cast<int>(*src));
        for (std::size_t i = 0; i < n; i += 4) {
            _mm_store_si128(group(dst + i), c);
        }
        return;
    }
    // The library copy moves large rows faster than a loop of 16-byte steps.
    std::memcpy(dst, src, n * sizeof(uint32_t));
}

// t = ((m × op16) >> 16) + 1 (1..255); one pixel: out = sat16((256 − t) × d + t × s) >> 8.
__m128i replaceMix(__m128i s, __m128i d, __m128i t) {
    return shr<8>(adds(mul(sub(k16(256), t), d), mul(t, s)));
}
// Four pixels mix against 255 and divide with rounding: x = sat16((255 − t) × d + t × s) + 128,
// out = (x + (x >> 8)) >> 8, so that t = 255 gives exactly s. This lies up to two units from the
// one-pixel form.
__m128i replaceMix255(__m128i s, __m128i d, __m128i t) {
    const __m128i x = add(adds(mul(sub(k16(255), t), d), mul(t, s)), k16(128));
    return shr<8>(add(x, shr<8>(x)));
}

// At opacity 0 nothing is covered: the + 1 lifts a positive coverage only.
void replaceRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                      std::size_t n) {
    const uint32_t op = op16(b);
    if (dst == src || op == 0) {
        return;
    }
    eachCovered(b, dst, src, mask, n, [op](uint32_t s, uint32_t d, uint32_t m) {
        return narrow(replaceMix(widen(s), widen(d), k16(static_cast<int>(((m * op) >> 16) + 1))));
    });
}

void replaceRowMaskedAligned(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                             std::size_t n) {
    if (dst == src || b.opacity16() == 0) {
        return;
    }
    const __m128i op = k16(static_cast<int>(op16(b)));
    const std::size_t step = sourceStep(b), mstep = maskStep(b);
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step, mask += 4 * mstep) {
        const uint32_t m = load_mask4(mask, mstep);
        if (m == 0) {
            continue;
        }
        const __m128i m16 = mask_lanes(m);
        const Pair16 t = spread(add(mulhi(m16, op), k16(1)));
        const Pair16 uncovered = spread(_mm_cmpeq_epi16(m16, zero()));
        const Pair16 s = source_lanes(src, step);
        __m128i* p = group(dst + i);
        const __m128i d = _mm_load_si128(p);
        const Pair16 D{_mm_unpacklo_epi8(d, zero()), _mm_unpackhi_epi8(d, zero())};
        const Pair16 mixed{replaceMix255(s.lo, D.lo, t.lo), replaceMix255(s.hi, D.hi, t.hi)};
        const Pair16 r = select(uncovered, D, mixed);
        _mm_store_si128(p, _mm_packus_epi16(r.lo, r.hi));
    }
}

// 16-bit: e = (m × op16) >> 8, r = sat16(sat16(mulhi(65535 − e, D) + mulhi(s << 8, e)) + 1); e = 0 leaves
// the pair.
__m128i replace16(__m128i D, __m128i s, __m128i e) {
    return adds(adds(mulhi(inv(e), D), mulhi(shl<8>(s), e)), k16(1));
}

void replaceRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t*,
                        const uint8_t* mask, std::size_t n) {
    if (hi == src) {
        return;
    }
    eachCoveredPair16(b, hi, lo, src, mask, n, replace16);
}

void replaceRow16MaskedAligned(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                               const uint32_t*, const uint8_t* mask, std::size_t n) {
    if (hi != src) {
        coveredPairGroups(b, hi, lo, src, mask, n, replace16);
    }
}

// ---- Paint ----------------------------------------------------------------------------------------------

// Installed only by their own classes, so the blender is known.
uint32_t paintLimit(const GenericBlender& b) {
    return static_cast<uint32_t>(static_cast<const PaintBlender&>(b).alpha_limit16());
}
uint32_t solidLimit(const GenericBlender& b) {
    return static_cast<uint32_t>(static_cast<const SolidColorPaintBlender&>(b).alpha_limit16());
}

// The 16-bit coverage k = ((((L × op16) >> 16) × m) >> 8); the covered source g = (s × k) >> 8 as
// mulhi(s << 8, k). The share of the destination that gives way is x = rint(g_A × 65536 / max(L, D_A))
// through the unrefined reciprocal, clamped to 0..65535; r = sat16(mulhi(65535 − x, D) + g). Since g_A
// stays below max(L, D_A), alpha grows toward L and not past it; at or above L it keeps its value and
// the colour moves toward the source.
struct PaintStep {
    __m128i Lop;  // (L × op16) >> 16 in every lane
    __m128 L;
    explicit PaintStep(const GenericBlender& b)
        : Lop(k16(static_cast<int>((paintLimit(b) * op16(b)) >> 16))), L(_mm_set1_ps(static_cast<float>(paintLimit(b)))) {}

    // The coverages of four mask bytes in lanes 0..3.
    __m128i coverage(uint32_t maskWord) const { return mulhi(shl<8>(mask_lanes(maskWord)), Lop); }

    // Four pixels at once (lanes of pixels whose k is 0 come out as garbage for the caller to drop); each
    // pixel's lanes depend on that pixel alone, so any grouping of a row gives the same pixels.
    Pair16 blend(const Pair16& D, const Pair16& s, __m128i k) const {
        const Pair16 kk = spread(k);
        const Pair16 g{mulhi(shl<8>(s.lo), kk.lo), mulhi(shl<8>(s.hi), kk.hi)};
        const __m128 r = _mm_rcp_ps(_mm_max_ps(_mm_cvtepi32_ps(alphas(D)), L));
        const __m128 x = _mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(alphas(g)), _mm_set1_ps(65536.0f)), r);
        const __m128i xi = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(65535.0f)));
        // 0..65535 into unsigned 16-bit lanes through the signed pack.
        const __m128i x16 = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(xi, _mm_set1_epi32(32768)), zero()), k16(0x8000));
        const Pair16 w = spread(inv(x16));
        return {adds(mulhi(w.lo, D.lo), g.lo), adds(mulhi(w.hi, D.hi), g.hi)};
    }

    // The alpha lanes of four pixels as 32-bit integers.
    static __m128i alphas(const Pair16& p) {
        const __m128i lo = _mm_shuffle_epi32(_mm_srli_epi64(p.lo, 48), _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i hi = _mm_shuffle_epi32(_mm_srli_epi64(p.hi, 48), _MM_SHUFFLE(3, 1, 2, 0));
        return _mm_unpacklo_epi64(lo, hi);
    }
};

// Zero coverage leaves the pixel; the source word is not tested. Every pixel is its own (there is no
// group test), computed four at a time where the row allows: unaligned rows, the same lanes as one.
void paintRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                    std::size_t n) {
    const PaintStep paint(b);
    const std::size_t step = sourceStep(b), mstep = maskStep(b);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i k = paint.coverage(load_mask4(mask + i * mstep, mstep));
        const __m128i alone = _mm_cmpeq_epi16(k, zero());
        if ((_mm_movemask_epi8(alone) & 0xFF) == 0xFF) {
            continue;
        }
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(p);
        const Pair16 d8{_mm_unpacklo_epi8(d, zero()), _mm_unpackhi_epi8(d, zero())};
        const Pair16 r = paint.blend({shl<8>(d8.lo), shl<8>(d8.hi)}, source_lanes(src + i * step, step), k);
        const Pair16 out = select(spread(alone), d8, {shr<8>(r.lo), shr<8>(r.hi)});
        _mm_storeu_si128(p, _mm_packus_epi16(out.lo, out.hi));
    }
    for (; i < n; ++i) {
        const __m128i k = paint.coverage(mask[i * mstep]);
        if (_mm_cvtsi128_si32(k) != 0) {
            dst[i] = narrow(shr<8>(paint.blend({shl<8>(widen(dst[i])), zero()}, {widen(src[i * step]), zero()}, k).lo));
        }
    }
}

void paintRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t*,
                      const uint8_t* mask, std::size_t n) {
    const PaintStep paint(b);
    const std::size_t step = sourceStep(b), mstep = maskStep(b);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i k = paint.coverage(load_mask4(mask + i * mstep, mstep));
        const __m128i alone = _mm_cmpeq_epi16(k, zero());
        if ((_mm_movemask_epi8(alone) & 0xFF) == 0xFF) {
            continue;
        }
        const Pair16 D = load16x4(hi + i, lo + i);
        const Pair16 r = paint.blend(D, source_lanes(src + i * step, step), k);
        store16x4(select(spread(alone), D, r), hi + i, lo + i);
    }
    for (; i < n; ++i) {
        const __m128i k = paint.coverage(mask[i * mstep]);
        if (_mm_cvtsi128_si32(k) != 0) {
            store16(paint.blend({load16(hi[i], lo[i]), zero()}, {widen(src[i * step]), zero()}, k).lo, hi[i], lo[i]);
        }
    }
}

// ---- SolidColorPaint ------------------------------------------------------------------------------------

// Each channel rises toward the target T = trunc(L / 255.0) × s by the coverage k and never falls:
// r = sat16(mulhi(subs(T, D), k) + D). The source is read per pixel as the plain kernels read it (callers
// give a constant colour, where that is the same).
__m128i solid(__m128i T, __m128i D, __m128i k) {
    return adds(mulhi(subs(T, D), k), D);
}

struct SolidTarget {
    __m128i scale;
    explicit SolidTarget(const GenericBlender& b)
        : scale(k16(static_cast<int>(pixel::solid_color_target_scale(solidLimit(b))))) {}
    __m128i operator()(__m128i s) const { return mul(s, scale); }
};

// One pixel: c = (op16 + 1) × m, c ≤ 255 leaves the pixel, k = c >> 8.
uint32_t solidCoverage(uint32_t m, uint32_t op) {
    const uint32_t c = (op + 1) * m;
    return c <= 255 ? 0 : c >> 8;
}

void solidRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                    std::size_t n) {
    const SolidTarget target(b);
    const uint32_t op = op16(b);
    eachCovered(b, dst, src, mask, n, [&target, op](uint32_t s, uint32_t d, uint32_t m) {
        const auto k = static_cast<int>(solidCoverage(m, op));
        return k == 0 ? d : narrow(shr<8>(solid(target(widen(s)), shl<8>(widen(d)), k16(k))));
    });
}

// Four pixels take k = (m × op16) >> 8 (no + 1, no per-pixel test: k = 0 changes nothing), up to one unit
// below the one-pixel coverage.
void solidRowMaskedAligned(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                           std::size_t n) {
    const SolidTarget target(b);
    const __m128i op = k16(static_cast<int>(op16(b)));
    const std::size_t step = sourceStep(b), mstep = maskStep(b);
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step, mask += 4 * mstep) {
        const uint32_t m = load_mask4(mask, mstep);
        if (m == 0) {
            continue;
        }
        const Pair16 k = spread(mulhi(shl<8>(mask_lanes(m)), op));
        const Pair16 s = source_lanes(src, step);
        __m128i* p = group(dst + i);
        const __m128i d = _mm_load_si128(p);
        const __m128i rLo = solid(target(s.lo), shl<8>(_mm_unpacklo_epi8(d, zero())), k.lo);
        const __m128i rHi = solid(target(s.hi), shl<8>(_mm_unpackhi_epi8(d, zero())), k.hi);
        _mm_store_si128(p, _mm_packus_epi16(shr<8>(rLo), shr<8>(rHi)));
    }
}

void solidRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t*,
                      const uint8_t* mask, std::size_t n) {
    const SolidTarget target(b);
    const uint32_t op = op16(b);
    eachCoveredPair(b, hi, lo, src, mask, n, [&target, op](__m128i D, __m128i s, uint32_t m) {
        return solid(target(s), D, k16(static_cast<int>(solidCoverage(m, op))));
    });
}

void solidRow16MaskedAligned(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                             const uint32_t*, const uint8_t* mask, std::size_t n) {
    const SolidTarget target(b);
    coveredPairGroups(b, hi, lo, src, mask, n,
                      [&target](__m128i D, __m128i s, __m128i k) { return solid(target(s), D, k); });
}

}  // namespace

void install_basic_vector_kernels(int mode, KernelTable& k) {
    switch (mode) {
        case 0:
            k.blend_row = row<NormalOver>;
            k.blend_row_aligned = hasAvx2() ? normalRowAlignedAvx2 : normalRowAligned;
            k.blend_row_masked = normalRowMasked;
            k.blend_row_masked_aligned = hasAvx2() ? normalRowMaskedAlignedAvx2 : normalRowMaskedAligned;
            k.blend_row_16_masked = normalRow16Masked;
            k.blend_row_16_masked_aligned = normalRow16MaskedAligned;
            break;
        // blend_row stays plain for the head and tail.
        case 24:
            k.blend_row_aligned = replaceRowAligned;
            k.blend_row_masked = replaceRowMasked;
            k.blend_row_masked_aligned = replaceRowMaskedAligned;
            k.blend_row_16_masked = replaceRow16Masked;
            k.blend_row_16_masked_aligned = replaceRow16MaskedAligned;
            break;
        // The 8-bit aligned entry keeps the default, which calls the one-pixel kernel.
        case 30:
            k.blend_row_masked = paintRowMasked;
            k.blend_row_16_masked = paintRow16Masked;
            k.blend_row_16_masked_aligned = paintRow16Masked;
            break;
        // blend_row and its aligned default stay plain.
        case 32:
            k.blend_row_masked = solidRowMasked;
            k.blend_row_masked_aligned = solidRowMaskedAligned;
            k.blend_row_16_masked = solidRow16Masked;
            k.blend_row_16_masked_aligned = solidRow16MaskedAligned;
            break;
        default: break;
    }
}

}  // namespace npc
