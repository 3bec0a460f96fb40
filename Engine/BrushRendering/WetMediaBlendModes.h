#pragma once
// The per-pixel formulas of the wet-media brush modes, as pure functions: Marker (25), MarkerColorless
// (26), Smudge (27), GlowBrush (28) and Pastel (29). Notation of BasicBlendModes.h; in addition P_X is a
// channel of the 16-bit pick-up (or smudge) pair (ph, pl), stored like the destination. All arithmetic is
// on unsigned 32-bit integers and every sum below fits.

#include <algorithm>
#include <cstdint>

#include "BrushRendering/BasicBlendModes.h"

namespace npc::pixel {

// Marker: each dab moves every channel toward T_X = (min(256 D_X, s_X A) + s_X (65535 − A)) >> 8 (A = D_A)
// by w = (m × strength) >> 8 of 65536, r_X = (D_X × W + w × T_X) >> 16 with W = 65535 − w: over an empty
// canvas the ink, in between a mix weighted by the canvas alpha; the target alpha is the ink's,
// α = (s_A × 65535) >> 8. Below α the alpha rises by at least one unit a dab (truncation would stall it
// a few units short, where the ink term would go on adding colour without alpha). A canvas at least as
// opaque as the ink (an opaque one above all) takes no more ink: it keeps its alpha and each colour
// channel moves only toward the darker of canvas and ink, T_X = min(256 D_X, s_X A) >> 8, by
// r_X = D_X − (((D_X − T_X) × w) >> 16), so it never gets lighter. m = 0 leaves the pixel.
inline void marker_16_masked(uint32_t s, uint32_t& hi, uint32_t& lo, uint32_t m, uint32_t strength) {
    if (m == 0) {
        return;
    }
    const uint32_t w = (m * strength) >> 8;
    const uint32_t W = 65535 - w;
    const uint32_t A = channel16(hi, lo, 3);
    const uint32_t inkAlpha = (channel(s, 3) * 65535) >> 8;
    uint32_t r[4];
    if (A >= inkAlpha) {
        for (int x = 0; x < 3; ++x) {
            const uint32_t D = channel16(hi, lo, x);
            const uint32_t T = std::min(256 * D, channel(s, x) * A) >> 8;
            r[x] = D - (((D - T) * w) >> 16);
        }
        r[3] = A;
    } else {
        for (int x = 0; x < 4; ++x) {
            const uint32_t D = channel16(hi, lo, x);
            const uint32_t sx = channel(s, x);
            const uint32_t T = (std::min(256 * D, sx * A) + sx * (65535 - A)) >> 8;
            r[x] = (D * W + w * T) >> 16;
        }
        r[3] = std::max(r[3], A + 1);
    }
    store16(hi, lo, r);
}

// MarkerColorless: the pick-up moves c/4096 of the way to the canvas (both of its planes written, for
// every pixel); under the mask the canvas then moves toward the pick-up's colour, never lighter than the
// canvas, fading by 16/65536 per dab. c = pickup_ratio >> 5.
inline void marker_colorless_16_masked(uint32_t& hi, uint32_t& lo, uint32_t& ph, uint32_t& pl, uint32_t m,
                                       uint32_t c, uint32_t strength) {
    const uint32_t e = 4096 - c;
    uint32_t p[4];
    for (int x = 0; x < 4; ++x) {
        const uint32_t sum = c * channel16(hi, lo, x) + e * channel16(ph, pl, x);
        p[x] = sum > 268435455u ? 65535 : sum >> 12;
    }
    store16(ph, pl, p);
    if (m == 0) {
        return;
    }
    const uint32_t F = (channel16(hi, lo, 3) * 65520) >> 16;
    const uint32_t H = 65535 - F;
    uint32_t G[4], T[4];
    for (int x = 0; x < 3; ++x) {
        G[x] = (channel16(hi, lo, x) * 65520) >> 16;
    }
    G[3] = F;
    for (int x = 0; x < 4; ++x) {
        const uint32_t q = p[x] >> 8;
        T[x] = (std::min(256 * G[x] + 127, q * F + 127) + q * H) >> 8;
    }
    const uint32_t qA = p[3] >> 8;
    if (T[3] < F) {
        // The target would lower the alpha: every target is pulled back toward the canvas.
        for (int x = 0; x < 4; ++x) {
            T[x] = (qA * T[x] + G[x] * (255 - qA)) >> 8;
        }
    }
    const uint32_t w = (m * strength) >> 8;
    const uint32_t W = 65535 - w;
    uint32_t r[4];
    for (int x = 0; x < 4; ++x) {
        r[x] = (G[x] * W + w * T[x]) >> 16;
    }
    store16(hi, lo, r);
}

// Smudge: the destination takes c = (m × op16) >> 8 of the smudge buffer, and the buffer takes `a` of the
// destination as it was before the dab. The buffer is stored for every pixel, the destination where c > 0.
inline void smudge_16_masked(uint32_t& hi, uint32_t& lo, uint32_t& sh, uint32_t& sl, uint32_t m, uint32_t op16,
                             uint32_t a) {
    const uint32_t c = (m * op16) >> 8;
    const uint32_t f = 65535 - c;
    uint32_t d[4], b[4];
    for (int x = 0; x < 4; ++x) {
        const uint32_t D = channel16(hi, lo, x);
        const uint32_t S = channel16(sh, sl, x);
        d[x] = (S * c + D * f) >> 16;
        b[x] = (a * D + S * (65535 - a)) >> 16;
    }
    if (c != 0) {
        store16(hi, lo, d);
    }
    store16(sh, sl, b);
}

// GlowBrush: a colour dodge of the premultiplied destination by the covered source, never brighter than
// the destination's alpha allows, plus the covered source where the destination is transparent; alpha
// grows as in over compositing. s = 0, m = 0 or op16 = 0 leaves d (the + 256 lifts a positive coverage
// only).
inline uint32_t glow_brush_masked(uint32_t s, uint32_t d, uint32_t m, uint32_t op16) {
    if (s == 0 || m == 0 || op16 == 0) {
        return d;
    }
    const uint32_t k = ((m * op16) >> 8) + 256;
    const uint32_t dA = channel(d, 3);
    uint32_t out = 0;
    for (int x = 0; x < 3; ++x) {
        const uint32_t S = ((k * channel(s, x)) >> 8) + 256;  // at most 65535: the divisor is at least 1
        const uint32_t q = (channel(d, x) * 65536) / (65536 - S);
        out |= std::min<uint32_t>(255, std::min(dA, q) + ((S * (256 - dA)) >> 16)) << (8 * x);
    }
    const uint32_t SA = ((k * channel(s, 3)) >> 8) + 256;
    out |= std::min<uint32_t>(255, dA + ((256 - dA) * SA) / 65536) << 24;
    return out;
}

// Pastel: the pick-up mixes toward the brush colour (scaled by the canvas alpha and mixed with the canvas
// by the canvas share, or scaled by the deposit where the canvas is empty) by the mix rate, then the
// destination takes g = e >> 8 of the pick-up, e = m × op16. Coverage below 1/256 (e < 256) leaves the
// pixel and its pick-up alone. K is the packed brush colour; c, b, dd the mix rate, canvas share and
// deposit in 16 bits.
inline void pastel_16_masked(uint32_t& hi, uint32_t& lo, uint32_t& ph, uint32_t& pl, uint32_t m, uint32_t op16,
                             uint32_t K, uint32_t c, uint32_t b, uint32_t dd) {
    const uint32_t e = m * op16;
    if (e < 256) {
        return;
    }
    const uint32_t g = e >> 8;
    const uint32_t A = channel16(hi, lo, 3);
    uint32_t p[4], r[4];
    for (int x = 0; x < 4; ++x) {
        const uint32_t K16 = 256 * channel(K, x);
        const uint32_t D = channel16(hi, lo, x);
        // At most 65535 for valid premultiplied pixels; a colour above its alpha could pass it and spill
        // into the next channel of the pick-up.
        const uint32_t X = std::min<uint32_t>(
            65535, (((((A * K16) >> 16) * (65535 - b)) + b * D) >> 16) + (((65535 - A) * ((dd * K16) >> 16)) >> 16));
        p[x] = (channel16(ph, pl, x) * (65535 - c) + c * X) >> 16;
        r[x] = (g * p[x] + (65536 - g) * D) >> 16;
    }
    store16(ph, pl, p);
    store16(hi, lo, r);
}

}  // namespace npc::pixel
