#pragma once
// The per-pixel formulas of the modes that remove or mask colour: Clear (33, destination-out by the
// source alpha), LayerMask (34) and LayerMaskInverse (35, the source alpha decides how much of the
// destination stays, the rest turning into the background bg), and MaskMultiply (100, the source scaled
// by a mask, the destination never read). Notation of BasicBlendModes.h; f16 is factor 1 in 16 bits.

#include <cmath>
#include <cstdint>

#include "BrushRendering/BasicBlendModes.h"

namespace npc::pixel {

// Clear, unmasked: out_X = (d_X × (256 − s_A)) >> 8; a zero source or destination leaves d.
inline uint32_t clear(uint32_t s, uint32_t d) {
    if (s == 0 || d == 0) {
        return d;
    }
    const uint32_t k = 256 - channel(s, 3);
    return lanesScaled(d & 0x00FF00FF, k) | (lanesScaled((d >> 8) & 0x00FF00FF, k) << 8);
}

// Clear, masked: S_A = ((k × s_A) >> 8) + 256 with k = ((m × op16) >> 8) + 256, q = 65535 − S_A,
// out_X = min(255, (d_X × q) >> 16). s = 0 or m = 0 leaves d.
inline uint32_t clear_masked(uint32_t s, uint32_t d, uint32_t m, uint32_t op16) {
    if (s == 0 || m == 0) {
        return d;
    }
    const uint32_t k = ((m * op16) >> 8) + 256;
    const uint32_t q = 65535 - (((k * channel(s, 3)) >> 8) + 256);
    uint32_t out = 0;
    for (int x = 0; x < 4; ++x) {
        out |= std::min<uint32_t>(255, (channel(d, x) * q) >> 16) << (8 * x);
    }
    return out;
}

// round-to-nearest(from + x × (to − from)) per channel, clamped to 0..255, x = a × (1/255).
inline uint32_t mix_toward_float(uint32_t from, uint32_t to, uint32_t a) {
    const float x = static_cast<float>(a) * 0.003921569f;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const float f = static_cast<float>(channel(from, c));
        const float t = static_cast<float>(channel(to, c));
        const long v = std::lrint(f + x * (t - f));
        out |= static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v) << (8 * c);
    }
    return out;
}

// The 8-bit coverage of the masked layer-mask kernels: a8 = (k8 × s_A) >> 8, k8 = (((m + 1) × op16) >> 16) + 1.
inline uint32_t layer_mask_alpha(uint32_t s, uint32_t m, uint32_t op16) {
    const uint32_t k8 = (((m + 1) * op16) >> 16) + 1;
    return (k8 * channel(s, 3)) >> 8;
}

// LayerMask: source alpha 255 keeps the destination, 0 turns it into the background. In the float form
// the vector kernel uses, so both give the same bytes: the integer shortcut bg + ((d − bg) × a >> 8) strays
// up to two units from it.
inline uint32_t layer_mask(uint32_t s, uint32_t d, uint32_t bg) {
    return mix_toward_float(bg, d, channel(s, 3));
}
inline uint32_t layer_mask_masked(uint32_t s, uint32_t d, uint32_t m, uint32_t op16, uint32_t bg) {
    return mix_toward_float(bg, d, layer_mask_alpha(s, m, op16));
}

// LayerMaskInverse: source alpha 255 turns the destination into the background, 0 keeps it.
inline uint32_t layer_mask_inverse(uint32_t s, uint32_t d, uint32_t bg) {
    return mix_toward_float(d, bg, channel(s, 3));
}
inline uint32_t layer_mask_inverse_masked(uint32_t s, uint32_t d, uint32_t m, uint32_t op16, uint32_t bg) {
    return mix_toward_float(d, bg, layer_mask_alpha(s, m, op16));
}

// MaskMultiply, masked: w = ((f16 × m) >> 8) + (65535 − f16), out_X = (s_X × w) >> 16.
inline uint32_t mask_multiply_masked(uint32_t s, uint32_t m, uint32_t f16) {
    const uint32_t w = ((f16 * m) >> 8) + (65535 - f16);
    uint32_t out = 0;
    for (int x = 0; x < 4; ++x) {
        out |= ((channel(s, x) * w) >> 16) << (8 * x);
    }
    return out;
}

// MaskMultiply on one-byte images: ((((f8 × m) >> 8) + (255 − f8)) × s) >> 8, f8 = f16 >> 8.
inline uint8_t mask_multiply_8(uint32_t s, uint32_t m, uint32_t f8) {
    return static_cast<uint8_t>(((((f8 * m) >> 8) + (255 - f8)) * s) >> 8);
}

}  // namespace npc::pixel
