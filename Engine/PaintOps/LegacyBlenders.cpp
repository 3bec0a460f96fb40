/*
 * Blends rows of premultiplied 32-bit pixels onto a destination, either through layer blend modes
 * or through mask-driven brushes. The layer modes pair a skip rule with a one-pixel formula, and a
 * shared row loop runs the pair; Normal adds a four-pixel path and the hue family a
 * constant-colour shortcut. An object must be given its rectangle by setup, or by setup_brush for
 * the brushes, before run walks the rows and hands them to the virtual apply functions. Those read
 * the constant-source flag from the object, because their signatures do not carry it. The factory
 * at the end maps operation numbers to objects.
 */
#include "PaintOps/LegacyBlenders.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

namespace blender {
namespace {

using u32 = uint32_t;
using i64 = int64_t;

// Returns a signed 64-bit value so that differences in the blend formulas may go negative without
// wrapping; i = 3 is the alpha.
inline i64 ch(u32 p, int i) {
    return (p >> (8 * i)) & 0xFF;
}
// Several formulas can leave 0..255 by a little; without the clamp the extra bits would spill into
// the neighbouring channel when pack joins the bytes.
inline u32 clampByte(i64 v) {
    return static_cast<u32>(std::clamp<i64>(v, 0, 255));
}
inline u32 pack(const i64 (&c)[4]) {
    return clampByte(c[0]) | clampByte(c[1]) << 8 | clampByte(c[2]) << 16 | clampByte(c[3]) << 24;
}
// Division truncated toward zero (C++ integer division already is).
inline i64 trunc0(i64 a, i64 b) {
    // Not interchangeable with >> 8 for negative values: trunc0(-300, 256) is -1, while -300 >> 8
    // is -2. The divisor must not be zero, so callers guard it.
    return a / b;
}
// The alpha of the union modes.
inline i64 unionAlpha(i64 sa, i64 da) {
    // Dividing by 256 instead of 255 makes two opaque alphas overshoot: 510 - 65025 / 256 = 510 -
    // 254 = 256, hence the cap at 255.
    return std::min<i64>(255, sa + da - (sa * da) / 256);
}

// A mode: its skip rule on the source word and its blend of one pixel.
template <class Op>
void applyMode(u32* d, const u32* s, int32_t count, bool constant) {
    // With a constant source only *s is read, so the skip rule is decided once for the whole row.
    if (constant) {
        const u32 c = *s;
        if (Op::skip(c)) {
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            d[i] = Op::blend(c, d[i]);
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!Op::skip(s[i])) {
            d[i] = Op::blend(s[i], d[i]);
        }
    }
}

// Channel-wise modes: f(s, d, sA, dA) per colour channel, the union alpha.
template <class F>
inline u32 separable(u32 s, u32 d, F f) {
    const i64 sa = ch(s, 3), da = ch(d, 3);
    i64 out[4];
    for (int i = 0; i < 3; ++i) {
        out[i] = f(ch(s, i), ch(d, i), sa, da);
    }
    out[3] = unionAlpha(sa, da);
    return pack(out);
}

// Skips only a word that is zero in all four bytes; black with some alpha still goes through the
// blend and can raise the destination alpha.
inline bool zeroWord(u32 s) {
    return s == 0;
}
// Also skips black of any alpha: for 0xFF000000 the destination keeps its alpha as well as its
// colour.
inline bool zeroColour(u32 s) {
    return s == 0 || (s & 0x00FFFFFFu) == 0;
}

struct NormalOp {
    // Tests alpha alone, so a word with colour bits but zero alpha draws nothing.
    static bool skip(u32 s) { return (s >> 24) == 0; }
    static u32 blend(u32 s, u32 d) { return select(s, d); }
    // Two channels per 32-bit lane pair ((d × (255 − s_A)) >> 8 stays below 255, a sum below 511), without
    // branches on the alpha, whose values vary from pixel to pixel.
    static u32 select(u32 s, u32 d) {
        const u32 sa = s >> 24;
        const u32 k = 255 - sa;
        // Each product is at most 255 * 255 = 65025, so the lower lane cannot carry into the upper
        // one. The mask after the shift removes the upper lane's fraction bits, which land in bits
        // 8-15.
        const u32 rb = (s & 0x00FF00FFu) + ((((d & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu);
        const u32 ga = ((s >> 8) & 0x00FF00FFu) + (((((d >> 8) & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu);
        // Bit 8 of a lane marks a sum above 255 and is spread to 0xFF: 300 = 0x12C becomes 0x1FF,
        // then 255 after the mask.
        const auto clamp = [](u32 lanes) { return (lanes | (((lanes >> 8) & 0x00010001u) * 0xFF)) & 0x00FF00FFu; };
        const u32 blended = clamp(rb) | clamp(ga) << 8;
        // An empty source must return d itself, because the formula with k = 255 would turn 255
        // into (255 * 255) >> 8 = 254.
        const u32 kept = sa == 0 ? d : blended;
        return sa == 255 ? s : kept;
    }
};

// Normal over a row, four pixels at a time: groups of four empty source words are skipped and four
// opaque ones copied; the others take the formula in 16-bit lanes (SSE2, the x86-64 baseline).
void applyNormal(u32* d, const u32* s, int32_t count, bool constant) {
    // A constant source may have fewer pixels than the row, so the four-pixel loads from s + i
    // would run past it; the scalar loop reads just the first one.
    if (constant) {
        applyMode<NormalOp>(d, s, count, true);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(255);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Unaligned loads, since a row may start at any pixel.
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i sa = _mm_srli_epi32(sv, 24);
        const __m128i empty = _mm_cmpeq_epi32(sa, zero);
        const __m128i full = _mm_cmpeq_epi32(sa, opaque);
        const int emptyBits = _mm_movemask_epi8(empty), fullBits = _mm_movemask_epi8(full);
        if (emptyBits == 0xFFFF) {
            continue;
        }
        if (fullBits == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i k = _mm_sub_epi32(opaque, sa);
        // The factor is copied into both 16-bit halves, and the unpacks then double each pixel's
        // pair, so all four channels are multiplied by their own pixel's factor.
        const __m128i k16 = _mm_or_si128(k, _mm_slli_epi32(k, 16));
        const __m128i kLo = _mm_unpacklo_epi32(k16, k16), kHi = _mm_unpackhi_epi32(k16, k16);
        // The products fit in 16 unsigned bits, so the low half kept by mullo is the whole product
        // and the logical shift is exact.
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), kLo), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), kHi), 8);
        // The saturating add does the work of the lane clamp in NormalOp::select.
        __m128i out = _mm_adds_epu8(sv, _mm_packus_epi16(lo, hi));
        // In mixed groups, empty pixels take the old destination and opaque ones the source. This
        // keeps the results equal to NormalOp::select, which handles the tail, so a pixel does not
        // depend on its place in the row.
        out = _mm_or_si128(_mm_and_si128(empty, dv), _mm_andnot_si128(empty, out));
        out = _mm_or_si128(_mm_and_si128(full, sv), _mm_andnot_si128(full, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
    // The last zero to three pixels.
    for (; i < count; ++i) {
        d[i] = NormalOp::select(s[i], d[i]);
    }
}

struct MultiplyOp {
    static bool skip(u32 s) {
        // Skips words whose four bytes are equal, which is premultiplied white at any coverage,
        // such as 0x80808080. Multiplying by white keeps the colour; the skip keeps the
        // destination alpha too.
        const u32 b = s & 0xFF;
        return s == 0 || s == (b | b << 8 | b << 16 | b << 24);
    }
    static u32 blend(u32 s, u32 d) {
        const i64 sa = ch(s, 3), da = ch(d, 3);
        const i64 oa = unionAlpha(sa, da);
        i64 out[4];
        for (int i = 0; i < 3; ++i) {
            const i64 dc = ch(d, i);
            // Opaque example with s = 100 and d = 200: (200 * 1 + 100 * (256 - 255 + 200)) >> 8 =
            // 20300 >> 8 = 79. The union alpha is needed here, so it is computed before the
            // colours.
            out[i] = (dc * (256 - sa) + ch(s, i) * (256 - oa + dc)) >> 8;
        }
        out[3] = oa;
        return pack(out);
    }
};

struct ScreenOp {
    static bool skip(u32 s) { return zeroColour(s); }
    static u32 blend(u32 s, u32 d) {
        // For 128 over 128 this gives 256 - 64 = 192.
        return separable(s, d, [](i64 sc, i64 dc, i64, i64) { return sc + dc - (sc * dc) / 256; });
    }
};

struct AddOp {
    static bool skip(u32 s) { return zeroColour(s); }
    static u32 blend(u32 s, u32 d) {
        return separable(s, d, [](i64 sc, i64 dc, i64 sa, i64 da) {
            // The subtracted part is zero until the weighted sum passes the product of the alphas.
            // Both opaque, 50 + 100 stays 150; 200 + 100 gives 300 - (99 + 199 - 254) = 256, which
            // pack clamps to 255.
            return sc + dc - std::max<i64>(0, ((dc * sa) >> 8) + ((sc * da) >> 8) - ((da * sa) >> 8));
        });
    }
};

// Lighten and Darken: the larger (smaller) of the two cross-weighted terms plus the union terms.
template <bool Larger>
struct ExtremeOp {
    static bool skip(u32 s) { return zeroWord(s); }
    static u32 blend(u32 s, u32 d) {
        return separable(s, d, [](i64 sc, i64 dc, i64 sa, i64 da) {
            // Premultiplied colours are comparable only after each is scaled by the other's alpha.
            // With s = 100 at alpha 128 and d = 100 at alpha 255, a = 99 and b = 50; Lighten gives
            // 99 + 0 + 50 = 149.
            const i64 a = (sc * da) >> 8, b = (dc * sa) >> 8;
            return (Larger ? std::max(a, b) : std::min(a, b)) + ((sc * (256 - da)) >> 8) +
                   ((dc * (256 - sa)) >> 8);
        });
    }
};

struct ColorDodgeOp {
    static bool skip(u32 s) { return zeroWord(s); }
    static u32 blend(u32 s, u32 d) {
        // A shortcut: with an all-zero destination every product below is zero and the formula
        // would return s as well.
        if (d == 0) {
            return s;
        }
        return separable(s, d, [](i64 sc, i64 dc, i64 sa, i64 da) {
            // A full-strength channel (sc equal to sa) would divide by zero; with 1 the quotient
            // becomes large and the min caps it at the alpha product. Opaque, s = 128 and d = 64:
            // 128 + 64 - 127 - 63 + min(254, 255 * 63 / 127 = 126) = 128.
            const i64 e = sa == sc ? 1 : sa - sc;
            return sc + dc - ((sc * da) >> 8) - ((dc * sa) >> 8) +
                   std::min<i64>((da * sa) >> 8, (sa * ((dc * sa) >> 8)) / e);
        });
    }
};

struct LinearBurnOp {
    static bool skip(u32 s) { return zeroWord(s); }
    static u32 blend(u32 s, u32 d) {
        if (d == 0) {
            return s;
        }
        return separable(s, d, [](i64 sc, i64 dc, i64 sa, i64 da) {
            // The cap at the alpha product is what lets bright pairs keep a remainder: opaque 200
            // and 100 give 300 - min(254, 298) = 46, while 50 and 100 give 150 - 148 = 2.
            return sc + dc - std::min<i64>((sa * da) >> 8, ((dc * sa) >> 8) + ((sc * da) >> 8));
        });
    }
};

struct ColorBurnOp {
    static bool skip(u32 s) { return zeroWord(s); }
    static u32 blend(u32 s, u32 d) {
        if (d == 0) {
            return s;
        }
        return separable(s, d, [](i64 sc, i64 dc, i64 sa, i64 da) {
            const i64 g = (sc * da) >> 8, h = (dc * sa) >> 8;
            // Below the threshold the burn term is zero. The + 1 keeps the divisor above zero for
            // a black source channel. Opaque, s = 128 and d = 200: 255 * 55 / 129 = 108, then 255
            // * 147 / 256 = 146, and the result is 328 - 127 - 199 + 146 = 148.
            const i64 burn = g + h >= ((sa * da) >> 8) ? trunc0(sa * (da - trunc0(sa * (da - dc), sc + 1)), 256) : 0;
            return sc + dc - g - h + burn;
        });
    }
};

template <bool Hard>
struct OverlayOp {
    static bool skip(u32 s) { return zeroWord(s); }
    static u32 blend(u32 s, u32 d) {
        return separable(s, d, [](i64 sc, i64 dc, i64 sa, i64 da) {
            // Overlay and Hard Light share the formula and differ only in whose colour is tested
            // against half its alpha. For opaque s = 200 and d = 100 the common sum is 78 + 78 =
            // 156. Overlay stops there (200 is not above 255); Hard Light subtracts 145 * -55 /
            // 256 = -31 and gives 187.
            const bool upper = Hard ? 2 * sc > sa : 2 * dc > da;
            return (((sc - sa + 256) * dc) >> 8) + (((dc - da + 256) * sc) >> 8) -
                   (upper ? trunc0((2 * sc - sa) * (2 * dc - da), 256) : 0);
        });
    }
};

struct SoftLightOp {
    static bool skip(u32 s) { return zeroWord(s); }
    static u32 blend(u32 s, u32 d) {
        if ((s >> 24) == 0) {
            return d;
        }
        // Also protects the division by da in the formula below.
        if ((d >> 24) == 0) {
            return s;
        }
        return separable(s, d, [](i64 sc, i64 dc, i64 sa, i64 da) {
            // An opaque mid-grey source is neutral: s = 128 and d = 100 give 100 + trunc0(-1 * 39,
            // 256) + 0 + 0 = 100. Truncation matters here, as a right shift would make the middle
            // term -1.
            return ((sc * dc) >> 7) + trunc0((sa - 2 * sc) * ((dc * dc) / da), 256) + ((sc * (256 - da)) >> 8) +
                   (((256 - sa) * dc) >> 8);
        });
    }
};

struct GlowOp {
    static bool skip(u32 s) { return zeroWord(s); }
    static u32 blend(u32 s, u32 d) {
        return separable(s, d, [](i64 sc, i64 dc, i64, i64 da) {
            // Avoids dividing by zero at sc = 255; the quotient is then capped at the destination
            // alpha. The source alpha affects only the resulting alpha, not the colours.
            const i64 e = sc == 255 ? 1 : 255 - sc;
            return std::min<i64>(da, (dc * 255) / e) + sc - (sc * da) / 256;
        });
    }
};

struct SoftGlowOp {
    static bool skip(u32 s) { return zeroWord(s); }
    static u32 blend(u32 s, u32 d) {
        // Adds the destination only up to the room the source leaves: with da = 255, 100 + 100
        // gives 200, while 200 + 100 gives 200 + min(100, 56) = 256, clamped to 255.
        return separable(s, d, [](i64 sc, i64 dc, i64, i64 da) { return sc + std::min<i64>(dc, da - ((sc * da) >> 8)); });
    }
};

// Hue, Color, Saturation, Luminosity on integer luminance with the weights 77, 150, 29.
enum class Hsl { Hue, Color, Saturation, Luminosity };

// The weights sum to 256, so a grey of value x has luminance exactly x.
inline i64 lum(const i64 (&c)[3]) {
    return (77 * c[0] + 150 * c[1] + 29 * c[2]) >> 8;
}

template <Hsl M>
struct HslOp {
    static bool skip(u32 s) { return zeroWord(s); }
    static u32 blend(u32 s, u32 d) {
        const i64 sa = ch(s, 3), da = ch(d, 3);
        i64 sc[3], dc[3];  // each side scaled by the other side's alpha
        for (int i = 0; i < 3; ++i) {
            sc[i] = (da * ch(s, i)) >> 8;
            dc[i] = (sa * ch(d, i)) >> 8;
        }
        const bool fromSource = M == Hsl::Hue || M == Hsl::Color;
        // Hue and Color start from the source colour, Saturation and Luminosity from the
        // destination's. Only Luminosity takes its target luminance from the source.
        i64 b[3] = {fromSource ? sc[0] : dc[0], fromSource ? sc[1] : dc[1], fromSource ? sc[2] : dc[2]};
        const i64 target = M == Hsl::Luminosity ? lum(sc) : lum(dc);
        // The highest value a scaled channel may reach, used as the upper bound when the colour is
        // fitted below.
        const i64 r = (da * sa) >> 8;
        i64 lo = std::min({b[0], b[1], b[2]}), hi = std::max({b[0], b[1], b[2]});
        i64 out[4];
        // A grey base has no hue to keep, so it becomes a grey of the target luminance. This also
        // rules out a zero hi - lo in the division below.
        if (hi == lo) {
            out[0] = out[1] = out[2] = target;
        } else {
            if (M == Hsl::Hue || M == Hsl::Saturation) {
                const i64(&other)[3] = M == Hsl::Hue ? dc : sc;
                const i64 sat = std::max({other[0], other[1], other[2]}) - std::min({other[0], other[1], other[2]});
                for (i64& x : b) {
                    // Moves the lowest channel to 0 and the spread to sat: 20, 60, 100 with sat 40
                    // become 0, 20, 40. The bounds must be taken again afterwards, since the
                    // fitting steps use them.
                    x = ((x - lo) * sat) / (hi - lo);
                }
                lo = std::min({b[0], b[1], b[2]});
                hi = std::max({b[0], b[1], b[2]});
            }
            const i64 u = lum(b);
            const i64 delta = target - u;
            for (int i = 0; i < 3; ++i) {
                // Shifts all channels to the target luminance, or scales them when the lowest
                // would go negative; the test uses lo, so the three channels take the same branch.
                // For 0, 20, 40 the luminance u is 16; with target 8 the result is 0, 10, 20
                // instead of -8, 12, 32.
                out[i] = lo + delta < 0 && u != 0 ? trunc0(target * (b[i] - lo), u) : b[i] + delta;
            }
            // If the highest channel would pass r, the channels are pulled toward the target
            // luminance. With r = 254, target = 200, u = 100 and hi = 180, the top channel goes
            // from 280 to 200 + 80 * 54 / 80 = 254. The hi != u test guards the division.
            if (hi + delta > r && hi != u) {
                for (int i = 0; i < 3; ++i) {
                    out[i] = target + trunc0((out[i] - target) * (r - target), hi - u);
                }
            }
        }
        for (int i = 0; i < 3; ++i) {
            // Adds the share of each colour that the other side's alpha leaves uncovered; the grey
            // case needs it too.
            out[i] += ((ch(s, i) * (256 - da)) >> 8) + ((ch(d, i) * (256 - sa)) >> 8);
        }
        out[3] = sa + da - r;
        return pack(out);
    }
};

// Color and Luminosity with a constant source set every pixel to the colour.
template <Hsl M>
void applyHsl(u32* d, const u32* s, int32_t count, bool constant) {
    if (constant && (M == Hsl::Color || M == Hsl::Luminosity)) {
        // The fill replaces alpha along with colour; an all-zero colour leaves the row alone, as
        // the skip rule does.
        if (*s != 0) {
            std::fill(d, d + count, *s);
        }
        return;
    }
    applyMode<HslOp<M>>(d, s, count, constant);
}

}  // namespace

template <class D, class S>
Base<D, S>::~Base() {
    // The object owns only this buffer; the row pointers remain the caller's.
    delete[] colorBuffer;
}

template <class D, class S>
void Base<D, S>::setup(int32_t w, int32_t r, D* dst, S* src, uint8_t constant, int32_t dstStride,
                       int32_t srcStride, const void* parameters) {
    width = w;
    rows = r;
    destination = dst;
    source = src;
    constantSource = constant;
    destinationStride = dstStride;
    sourceStride = srcStride;
    if (constant != 0) {
        // The buffer is kept for later setups while the fill uses the current length, so
        // colorBufferLength must not grow once the buffer exists.
        if (colorBuffer == nullptr) {
            colorBuffer = new S[colorBufferLength];
        }
        // The colour is copied here, so later changes at src have no effect until the next setup.
        // A null source gives a zero pixel, which the layer modes skip.
        std::fill(colorBuffer, colorBuffer + colorBufferLength, src != nullptr ? *src : S());
    }
    if (parameters != nullptr) {
        set_parameters(parameters);
    }
}

template <class D, class S>
void Base<D, S>::run() {
    if (width <= 0 || rows <= 0 || destination == nullptr) {
        return;
    }
    if (constantSource != 0) {
        // The source stride plays no part with a constant colour. Joined rows are counted in 32
        // bits, so width * rows must fit in int32_t.
        if (width == destinationStride) {
            apply(destination, colorBuffer, width * rows);
            return;
        }
        for (int32_t r = 0; r < rows; ++r) {
            // Widened before multiplying, so the offset of a far row does not overflow 32 bits.
            apply(destination + static_cast<int64_t>(r) * destinationStride, colorBuffer, width);
        }
        return;
    }
    if (source == nullptr) {
        return;
    }
    if (width == destinationStride && width == sourceStride) {
        apply(destination, source, width * rows);
        return;
    }
    for (int32_t r = 0; r < rows; ++r) {
        apply(destination + static_cast<int64_t>(r) * destinationStride,
              source + static_cast<int64_t>(r) * sourceStride, width);
    }
}

template <class D, class S>
void BrushBase<D, S>::setup_brush(int32_t w, int32_t r, D* dst, D* lowDst, S* src, S* lowSrc, uint8_t constant,
                                  uint8_t planes, const uint8_t* maskRows, int32_t dstStride, int32_t lowDstStride,
                                  int32_t srcStride, int32_t lowSrcStride, int32_t maskRowStride, float op,
                                  int32_t bias, const void* parameters) {
    // This may call set_parameters before the brush fields below are stored, so an override must
    // not rely on them.
    this->setup(w, r, dst, src, constant, dstStride, srcStride, parameters);
    twoPlane = planes;
    lowDestination = lowDst;
    lowSource = lowSrc;
    lowDestinationStride = lowDstStride;
    lowSourceStride = lowSrcStride;
    mask = maskRows;
    maskStride = maskRowStride;
    opacity = op;
    // Opacity as a 16-bit fraction, truncated: 1.0 becomes 65535 and 0.5 becomes 32767.
    opacity16 = static_cast<int32_t>(op * 65535.0f);
    roundingBias = bias;
}

template <class D, class S>
void BrushBase<D, S>::run() {
    if (this->width <= 0 || this->rows <= 0 || this->destination == nullptr) {
        return;
    }
    const bool constant = this->constantSource != 0;
    D* dst = this->destination;
    D* lowDst = lowDestination;
    // A constant colour is read from colorBuffer, and the source pointer then stays put from row
    // to row.
    S* src = constant ? this->colorBuffer : this->source;
    S* lowSrc = constant ? nullptr : lowSource;
    const uint8_t* maskRow = mask;
    for (int32_t r = 0; r < this->rows; ++r) {
        if (twoPlane != 0) {
            apply_brush_16(dst, lowDst, src, lowSrc, maskRow, this->width);
        } else {
            apply_brush(dst, src, maskRow, this->width);
        }
        dst += this->destinationStride;
        // Absent planes must stay null across rows, because the row functions test for null to
        // decide whether they can work.
        if (lowDst != nullptr) lowDst += lowDestinationStride;
        if (!constant) {
            if (src != nullptr) src += this->sourceStride;
            if (lowSrc != nullptr) lowSrc += lowSourceStride;
        }
        if (maskRow != nullptr) maskRow += maskStride;
    }
}

namespace {

// Splits each 16-bit channel over the two planes: 0x1234 puts 0x12 in hi and 0x34 in lo. Both
// words are cleared first, so r must already hold the finished values.
inline void store16(u32& hi, u32& lo, const u32 (&r)[4]) {
    hi = lo = 0;
    for (int i = 0; i < 4; ++i) {
        const u32 v = std::min<u32>(r[i], 65535);
        hi |= (v >> 8) << (8 * i);
        lo |= (v & 255) << (8 * i);
    }
}

// Without a low plane the low byte counts as zero.
inline u32 value16(const u32* hi, const u32* lo, int i) {
    return static_cast<u32>(256 * ch(*hi, i) + (lo != nullptr ? ch(*lo, i) : 0));
}

}  // namespace

template <class D, class S>
void BrushNormal<D, S>::apply_brush(D* d, S* s, const uint8_t* m, int32_t count) {
    if (m == nullptr || s == nullptr) {
        return;
    }
    const bool constant = this->constantSource != 0;
    for (int32_t i = 0; i < count; ++i) {
        const u32 sp = constant ? *s : s[i];
        // This skip is needed: the + 1 in k would otherwise give a zero mask a weight of 1.
        if (m[i] == 0) {
            continue;
        }
        // The + 1 makes up for the truncation: full mask and opacity give 254 + 1 = 255.
        const i64 k = ((static_cast<i64>(m[i]) * this->opacity16) >> 16) + 1;
        const i64 e = 256 - ((k * ch(sp, 3)) >> 8);
        i64 out[4];
        for (int c = 0; c < 4; ++c) {
            // The shift by 8 is split into 2 and 6 so that the bias is added in 64ths of a level.
            // At k = 255 with an opaque source e is 2; d = 100, s = 200 and no bias give (50 +
            // 12750) >> 6 = 200.
            out[c] = std::min<i64>(255, (this->roundingBias + ((ch(d[i], c) * e) >> 2) + ((ch(sp, c) * k) >> 2)) >> 6);
        }
        d[i] = pack(out);
    }
}

template <class D, class S>
void BrushNormal<D, S>::apply_brush_16(D* d, D* lowD, S* s, S* lowS, const uint8_t* m, int32_t count) {
    (void)lowS;
    if (this->opacity == 0.0f || m == nullptr || s == nullptr || lowD == nullptr) {
        return;
    }
    const bool constant = this->constantSource != 0;
    // The bias serves as the low byte of the 16-bit source value, in place of a low source plane.
    const u32 bias = static_cast<u32>(this->roundingBias) & 0xFF;
    for (int32_t i = 0; i < count; ++i) {
        if (m[i] == 0) {
            continue;
        }
        const u32 sp = constant ? *s : s[i];
        // Combined opacity and mask weight, at most (65535 * 255) >> 8 = 65279.
        const uint64_t g = (static_cast<uint64_t>(this->opacity16) * m[i]) >> 8;
        const uint64_t h = (256 * ch(sp, 3) + bias) * g;
        const uint64_t l = 65535 - (h >> 16);
        u32 r[4];
        for (int c = 0; c < 4; ++c) {
            const uint64_t dv = value16(&d[i], &lowD[i], c);
            const uint64_t sv = 256 * ch(sp, c) + bias;
            // For alpha, h already is g * sv. Sums above 65535 are capped by store16.
            r[c] = static_cast<u32>(c == 3 ? (h + dv * l) >> 16 : (g * sv + dv * l) >> 16);
        }
        store16(d[i], lowD[i], r);
    }
}

template <class D, class S>
void BrushEraser<D, S>::apply_brush(D* d, S* s, const uint8_t* m, int32_t count) {
    (void)s;
    if (m == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Without this skip an unmasked 255 would still drop to (255 * 255) >> 8 = 254.
        if (m[i] == 0) {
            continue;
        }
        // All four channels shrink by the same factor, which keeps the pixel premultiplied. Full
        // mask and opacity leave b = 1, and any byte times 1 shifted by 8 is 0.
        const i64 b = 255 - ((static_cast<i64>(m[i]) * this->opacity16) / 65536);
        i64 out[4];
        for (int c = 0; c < 4; ++c) {
            out[c] = (ch(d[i], c) * b) >> 8;
        }
        d[i] = pack(out);
    }
}

template <class D, class S>
void BrushEraser<D, S>::apply_brush_16(D* d, D* lowD, S* s, S* lowS, const uint8_t* m, int32_t count) {
    (void)s, (void)lowS;
    if (this->opacity == 0.0f || m == nullptr || lowD == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (m[i] == 0) {
            continue;
        }
        const uint64_t e = 65535 - ((static_cast<uint64_t>(this->opacity16) * m[i]) >> 8);
        u32 r[4];
        for (int c = 0; c < 4; ++c) {
            r[c] = static_cast<u32>((value16(&d[i], &lowD[i], c) * e) >> 16);
        }
        store16(d[i], lowD[i], r);
    }
}

template <class D, class S>
void BrushSmudge<D, S>::set_parameters(const void* parameters) {
    if (parameters != nullptr) {
        // Copying the bytes puts no alignment demand on the parameter pointer. A null pointer
        // keeps the previous rate.
        std::memcpy(&smudge, parameters, sizeof smudge);
        smudge16 = static_cast<int32_t>(smudge * 65535.0f);
    }
}

template <class D, class S>
void BrushSmudge<D, S>::apply_brush_16(D* d, D* lowD, S* s, S* lowS, const uint8_t* m, int32_t count) {
    // The buffer moves with the paint: it needs its own pixels (no constant) and a real mask row.
    if (this->constantSource != 0 || m == nullptr || s == nullptr || lowD == nullptr) {
        return;
    }
    const uint64_t a = static_cast<uint64_t>(smudge16);
    for (int32_t i = 0; i < count; ++i) {
        // A zero mask is not skipped: the buffer still picks up paint from the pixel under it.
        const uint64_t c = (static_cast<uint64_t>(m[i]) * this->opacity16) >> 8;
        const uint64_t f = 65535 - c;
        u32 nd[4], ns[4];
        for (int k = 0; k < 4; ++k) {
            const uint64_t dv = value16(&d[i], &lowD[i], k);
            const uint64_t sv = value16(&s[i], lowS != nullptr ? &lowS[i] : nullptr, k);
            // Both results come from the values read before either store, so the buffer picks up
            // the destination as it was before this deposit.
            nd[k] = static_cast<u32>((sv * c + dv * f) >> 16);
            ns[k] = static_cast<u32>((a * dv + sv * (65535 - a)) >> 16);
        }
        store16(d[i], lowD[i], nd);
        // With no low source plane the buffer's low bytes are discarded, and it carries 8-bit
        // precision between steps.
        u32 droppedLow = 0;
        store16(s[i], lowS != nullptr ? lowS[i] : droppedLow, ns);
    }
}

// Generates each mode's apply and passes on the flag from the last setup. A direct call to apply
// therefore needs that flag to match its source, or a single colour would be read as a row.
#define QS_LEGACY_APPLY(Name, Call)                                                      \
    template <class D, class S>                                                          \
    void Name<D, S>::apply(D* destination, const S* source, int32_t count) {             \
        Call(destination, source, count, this->constantSource != 0);                     \
    }
QS_LEGACY_APPLY(Normal, applyNormal)
QS_LEGACY_APPLY(Multiply, applyMode<MultiplyOp>)
QS_LEGACY_APPLY(Screen, applyMode<ScreenOp>)
QS_LEGACY_APPLY(Add, applyMode<AddOp>)
QS_LEGACY_APPLY(Lighten, applyMode<ExtremeOp<true>>)
QS_LEGACY_APPLY(Darken, applyMode<ExtremeOp<false>>)
QS_LEGACY_APPLY(ColorDodge, applyMode<ColorDodgeOp>)
QS_LEGACY_APPLY(LinearBurn, applyMode<LinearBurnOp>)
QS_LEGACY_APPLY(ColorBurn, applyMode<ColorBurnOp>)
QS_LEGACY_APPLY(Overlay, applyMode<OverlayOp<false>>)
QS_LEGACY_APPLY(HardLight, applyMode<OverlayOp<true>>)
QS_LEGACY_APPLY(SoftLight, applyMode<SoftLightOp>)
QS_LEGACY_APPLY(Hue, applyHsl<Hsl::Hue>)
QS_LEGACY_APPLY(Color, applyHsl<Hsl::Color>)
QS_LEGACY_APPLY(Saturation, applyHsl<Hsl::Saturation>)
QS_LEGACY_APPLY(Luminosity, applyHsl<Hsl::Luminosity>)
QS_LEGACY_APPLY(SoftGlow, applyMode<SoftGlowOp>)
QS_LEGACY_APPLY(Glow, applyMode<GlowOp>)
#undef QS_LEGACY_APPLY

template class Base<unsigned int, unsigned int>;
// The member bodies live in this .cpp, so another pixel type needs its own instantiations here to
// link.
template class BrushBase<unsigned int, unsigned int>;
template class BrushNormal<unsigned int, unsigned int>;
template class BrushEraser<unsigned int, unsigned int>;
template class BrushSmudge<unsigned int, unsigned int>;
template class Normal<unsigned int, unsigned int>;
template class Multiply<unsigned int, unsigned int>;
template class Screen<unsigned int, unsigned int>;
template class Add<unsigned int, unsigned int>;
template class Lighten<unsigned int, unsigned int>;
template class Darken<unsigned int, unsigned int>;
template class ColorDodge<unsigned int, unsigned int>;
template class LinearBurn<unsigned int, unsigned int>;
template class ColorBurn<unsigned int, unsigned int>;
template class Overlay<unsigned int, unsigned int>;
template class HardLight<unsigned int, unsigned int>;
template class SoftLight<unsigned int, unsigned int>;
template class Hue<unsigned int, unsigned int>;
template class Color<unsigned int, unsigned int>;
template class Saturation<unsigned int, unsigned int>;
template class Luminosity<unsigned int, unsigned int>;
template class SoftGlow<unsigned int, unsigned int>;
template class Glow<unsigned int, unsigned int>;

}  // namespace blender

om::RefPtr<blender::LegacyBlender> createLegacyBlender(int32_t number) {
    using namespace blender;
    using P = unsigned int;
    LegacyBlender* made = nullptr;
    // Callers rely on these numbers, so they must stay fixed; an unlisted number leaves the
    // pointer null.
    switch (number) {
        case 0: made = new Normal<P, P>(); break;
        case 1: made = new Multiply<P, P>(); break;
        case 2: made = new Screen<P, P>(); break;
        case 3: made = new Add<P, P>(); break;
        case 4: made = new Lighten<P, P>(); break;
        case 5: made = new Darken<P, P>(); break;
        // The brushes are returned as the base type, but their mask and opacity come only through
        // setup_brush. After a plain setup on a new brush the mask is null and run paints nothing.
        case 6: made = new BrushNormal<P, P>(); break;
        case 7: made = new BrushEraser<P, P>(); break;
        case 8: made = new BrushSmudge<P, P>(); break;
        case 10: made = new ColorDodge<P, P>(); break;
        case 11: made = new LinearBurn<P, P>(); break;
        case 12: made = new ColorBurn<P, P>(); break;
        case 13: made = new Overlay<P, P>(); break;
        case 14: made = new HardLight<P, P>(); break;
        case 15: made = new SoftLight<P, P>(); break;
        case 16: made = new Hue<P, P>(); break;
        case 17: made = new Color<P, P>(); break;
        case 18: made = new Saturation<P, P>(); break;
        case 19: made = new Luminosity<P, P>(); break;
        case 20: made = new SoftGlow<P, P>(); break;
        case 21: made = new Glow<P, P>(); break;
        default: break;
    }
    return om::RefPtr<LegacyBlender>(made);
}
