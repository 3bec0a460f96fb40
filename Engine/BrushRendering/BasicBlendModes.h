#pragma once
// The per-pixel formulas of the Normal, Replace, Paint and SolidColorPaint modes, as pure functions.
//
// Notation: s is the source pixel, d the destination pixel, both premultiplied 32-bit words with the
// channels R, G, B, A in bits 0-7, 8-15, 16-23 and 24-31; s_X and d_X are channels 0..255, and "every
// channel" means all four, alpha included, by the same expression. A 16-bit destination pixel is a pair
// of words (hi, lo) with D_X = 256 × hi_X + lo_X; a 16-bit result r stores r >> 8 in hi and r & 255 in lo.
// m is the mask byte, op16 the opacity as trunc(opacity × 65535), L an alpha limit as trunc(limit × 65535)
// (0..65535). All arithmetic is on unsigned integers; every product below fits in 32 bits.

#include <algorithm>
#include <cstdint>

namespace npc::pixel {

inline uint32_t channel(uint32_t p, int x) {
    return (p >> (8 * x)) & 0xFF;
}
inline uint32_t channel16(uint32_t hi, uint32_t lo, int x) {
    return 256 * channel(hi, x) + channel(lo, x);
}
inline void store16(uint32_t& hi, uint32_t& lo, const uint32_t (&r)[4]) {
    hi = (r[0] >> 8) | ((r[1] >> 8) << 8) | ((r[2] >> 8) << 16) | ((r[3] >> 8) << 24);
    lo = (r[0] & 255) | ((r[1] & 255) << 8) | ((r[2] & 255) << 16) | ((r[3] & 255) << 24);
}

// Two channels at a time: the channels 0 and 2 (or 1 and 3) of a word sit in the 16-bit lanes of
// 0x00FF00FF, where a product by at most 256 and a sum of two channels fit without reaching the next lane.
inline uint32_t lanesScaled(uint32_t lanes, uint32_t k) {  // (k × c) >> 8 per lane, k <= 256
    return ((lanes * k) >> 8) & 0x00FF00FF;
}
inline uint32_t lanesClamped(uint32_t lanes) {  // min(255, c) per lane, c <= 511
    return (lanes | (((lanes >> 8) & 0x00010001) * 0xFF)) & 0x00FF00FF;
}

// t over d: out_X = min(255, t_X + d_X − ((d_X × (t_A + 1)) >> 8)).
inline uint32_t over(uint32_t t, uint32_t d) {
    const uint32_t k = (t >> 24) + 1;
    const uint32_t rb = d & 0x00FF00FF;
    const uint32_t ga = (d >> 8) & 0x00FF00FF;
    const uint32_t outRb = lanesClamped((t & 0x00FF00FF) + rb - lanesScaled(rb, k));
    const uint32_t outGa = lanesClamped(((t >> 8) & 0x00FF00FF) + ga - lanesScaled(ga, k));
    return outRb | (outGa << 8);
}

// Normal, unmasked: premultiplied over, out_X = min(255, s_X + d_X − ((d_X × (s_A + 1)) >> 8)).
// An all-zero source leaves d; an all-zero destination takes s; s_A = 255 gives exactly s.
inline uint32_t normal(uint32_t s, uint32_t d) {
    if (s == 0) {
        return d;
    }
    if (d == 0) {
        return s;
    }
    return over(s, d);
}

// Normal, masked: coverage k = (((m + 1) × op16) >> 16) + 1 (1..256), covered source t_X = (k × s_X) >> 8,
// then t over d as above; a destination of alpha 0 takes t whatever its colour bits. s = 0 or m = 0
// leaves d.
inline uint32_t normal_masked(uint32_t s, uint32_t d, uint32_t m, uint32_t op16) {
    if (s == 0 || m == 0) {
        return d;
    }
    const uint32_t k = (((m + 1) * op16) >> 16) + 1;
    const uint32_t t = lanesScaled(s & 0x00FF00FF, k) | (lanesScaled((s >> 8) & 0x00FF00FF, k) << 8);
    if ((d >> 24) == 0) {
        return t;
    }
    return over(t, d);
}

// Normal onto a 16-bit destination: c = (m × op16) >> 8, g_X = c × s_X; D_A = 0 gives r_X = g_X >> 8,
// otherwise u = 65535 − (g_A >> 8) and r_X = (g_X >> 8) + ((u × D_X) >> 16) (never above 65535).
// Full coverage (c = 65280) of an opaque source gives the source exactly, r_X = 257 s_X. s = 0, m = 0
// or c = 0 leaves the pixel.
constexpr uint32_t kFullCoverage16 = (255 * 65535) >> 8;
inline void normal_16_masked(uint32_t s, uint32_t& hi, uint32_t& lo, uint32_t m, uint32_t op16) {
    if (s == 0 || m == 0) {
        return;
    }
    const uint32_t c = (m * op16) >> 8;
    if (c == 0) {
        return;
    }
    uint32_t r[4];
    if (c == kFullCoverage16 && channel(s, 3) == 255) {
        for (int x = 0; x < 4; ++x) {
            r[x] = 257 * channel(s, x);
        }
    } else if (channel16(hi, lo, 3) == 0) {
        for (int x = 0; x < 4; ++x) {
            r[x] = (c * channel(s, x)) >> 8;
        }
    } else {
        const uint32_t u = 65535 - ((c * channel(s, 3)) >> 8);
        for (int x = 0; x < 4; ++x) {
            r[x] = ((c * channel(s, x)) >> 8) + ((u * channel16(hi, lo, x)) >> 16);
        }
    }
    store16(hi, lo, r);
}

// Replace, masked: a = ((m × op16) >> 16) + 1 (1..255); out_X = (((a × s_X) >> 2) + (((256 − a) × d_X) >> 2)) >> 6.
// Full coverage gives (255 s + d) / 256, not exactly s. m = 0 or op16 = 0 leaves d (the + 1 lifts a
// positive coverage only).
inline uint32_t replace_masked(uint32_t s, uint32_t d, uint32_t m, uint32_t op16) {
    if (m == 0 || op16 == 0) {
        return d;
    }
    const uint32_t a = ((m * op16) >> 16) + 1;
    uint32_t out = 0;
    for (int x = 0; x < 4; ++x) {
        out |= ((((a * channel(s, x)) >> 2) + (((256 - a) * channel(d, x)) >> 2)) >> 6) << (8 * x);
    }
    return out;
}

// Replace onto a 16-bit destination: e = (m × op16) >> 8, f = 65535 − e, r_X = (256 × s_X × e + D_X × f) >> 16.
// e = 0 leaves the pixel.
inline void replace_16_masked(uint32_t s, uint32_t& hi, uint32_t& lo, uint32_t m, uint32_t op16) {
    const uint32_t e = (m * op16) >> 8;
    if (e == 0) {
        return;
    }
    const uint32_t f = 65535 - e;
    uint32_t r[4];
    for (int x = 0; x < 4; ++x) {
        r[x] = (256 * channel(s, x) * e + channel16(hi, lo, x) * f) >> 16;
    }
    store16(hi, lo, r);
}

// Paint, masked: alpha approaches the limit L without passing it while the colour mixes toward the
// source. Coverage c8 = (op16 × ((L × (m + 1)) >> 16)) >> 16, g_X = c8 × s_X. With d_A > 0:
// v = 65535 − (g_A × 65536) / max(L, 256 × d_A) and r_X = g_X + ((v × 256 × d_X) >> 16); else r_X = g_X.
// out_X = 255 when r_X > 65535, else r_X >> 8. s = 0, m = 0 or c8 = 0 leaves d. The divisor is at least
// 256 when d_A > 0, and g_A stays below it, so v never goes negative.
inline uint32_t paint_masked(uint32_t s, uint32_t d, uint32_t m, uint32_t op16, uint32_t L) {
    if (s == 0 || m == 0) {
        return d;
    }
    const uint32_t c8 = (op16 * ((L * (m + 1)) >> 16)) >> 16;
    if (c8 == 0) {
        return d;
    }
    const uint32_t da = channel(d, 3);
    const uint32_t v = da > 0 ? 65535 - (c8 * channel(s, 3) * 65536) / std::max(L, 256 * da) : 0;
    uint32_t out = 0;
    for (int x = 0; x < 4; ++x) {
        const uint32_t g = c8 * channel(s, x);
        const uint32_t r = da > 0 ? g + ((v * 256 * channel(d, x)) >> 16) : g;
        out |= (r > 65535 ? 255 : r >> 8) << (8 * x);
    }
    return out;
}

// Paint onto a 16-bit destination: c16 = (op16 × ((L × (m + 1)) >> 8)) >> 16, h_X = c16 × s_X. With
// D_A > 0: v = 65535 − ((h_A >> 8) << 16) / max(L, D_A) and r_X = min(65535, (h_X >> 8) + ((v × D_X) >> 16));
// else r_X = h_X >> 8. s = 0, m = 0 or c16 = 0 leaves the pixel.
inline void paint_16_masked(uint32_t s, uint32_t& hi, uint32_t& lo, uint32_t m, uint32_t op16, uint32_t L) {
    if (s == 0 || m == 0) {
        return;
    }
    const uint32_t c16 = (op16 * ((L * (m + 1)) >> 8)) >> 16;
    if (c16 == 0) {
        return;
    }
    const uint32_t da = channel16(hi, lo, 3);
    const uint32_t v = da > 0 ? 65535 - (((c16 * channel(s, 3)) >> 8) << 16) / std::max(L, da) : 0;
    uint32_t r[4];
    for (int x = 0; x < 4; ++x) {
        const uint32_t h = c16 * channel(s, x);
        r[x] = da > 0 ? std::min(65535u, (h >> 8) + ((v * channel16(hi, lo, x)) >> 16)) : h >> 8;
    }
    store16(hi, lo, r);
}

// SolidColorPaint, unmasked: each channel rises to the target T_X = (L × s_X) >> 8 and never falls:
// out_X = (256 d_X + max(T_X − 256 d_X, 0)) >> 8 = max(d_X, T_X >> 8). No pixel is skipped.
inline uint32_t solid_color_paint(uint32_t s, uint32_t d, uint32_t L) {
    uint32_t out = 0;
    for (int x = 0; x < 4; ++x) {
        const uint32_t t = (L * channel(s, x)) >> 8;
        const uint32_t d8 = 256 * channel(d, x);
        out |= ((d8 + (t > d8 ? t - d8 : 0)) >> 8) << (8 * x);
    }
    return out;
}

// The target of the masked forms: trunc(L / 255.0) × s_X (257 s_X at L = 65535; it rounds differently
// from the unmasked (L × s_X) >> 8).
inline uint32_t solid_color_target_scale(uint32_t L) {
    return static_cast<uint32_t>(static_cast<double>(L) / 255.0);
}

// SolidColorPaint, masked: coverage c = ((op16 + 1) × m) >> 8 (0..65280), target T_X = scale × s_X,
// out_X = min(255, (256 d_X + ((max(T_X − 256 d_X, 0) × c) >> 16)) >> 8). c = 0 leaves d.
inline uint32_t solid_color_paint_masked(uint32_t s, uint32_t d, uint32_t m, uint32_t op16, uint32_t scale) {
    const uint32_t c = ((op16 + 1) * m) >> 8;
    if (c == 0) {
        return d;
    }
    uint32_t out = 0;
    for (int x = 0; x < 4; ++x) {
        const uint32_t t = scale * channel(s, x);
        const uint32_t d8 = 256 * channel(d, x);
        const uint32_t rise = t > d8 ? ((t - d8) * c) >> 16 : 0;
        out |= std::min(255u, (d8 + rise) >> 8) << (8 * x);
    }
    return out;
}

// SolidColorPaint onto a 16-bit destination: c as above, r_X = min(65535, D_X + ((max(T_X − D_X, 0) × c) >> 16)).
inline void solid_color_paint_16_masked(uint32_t s, uint32_t& hi, uint32_t& lo, uint32_t m, uint32_t op16,
                                        uint32_t scale) {
    const uint32_t c = ((op16 + 1) * m) >> 8;
    if (c == 0) {
        return;
    }
    uint32_t r[4];
    for (int x = 0; x < 4; ++x) {
        const uint32_t t = scale * channel(s, x);
        const uint32_t dx = channel16(hi, lo, x);
        r[x] = std::min(65535u, dx + (t > dx ? ((t - dx) * c) >> 16 : 0));
    }
    store16(hi, lo, r);
}

}  // namespace npc::pixel
