#pragma once
// PaintColor: the colour value of the painting core, four single-precision floats in the order red,
// green, blue, alpha (the order in every record and document that embeds one). Not premultiplied.
//
// Header-only, so that the foundation's colour conversion can use it without linking this library.

#include <cstdint>

struct PaintColor {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;

    // Per component, red first: below 0.0001 becomes 0, above 0.9999 becomes 1, the rest stays. This
    // clamps to [0, 1] and snaps values near either end to it; NaN fails both ordered tests and stays.
    void clamp() {
        clampComponent(red);
        clampComponent(green);
        clampComponent(blue);
        clampComponent(alpha);
    }

    // From a packed word with red in the low byte, then alpha in the high byte; never swaps red and
    // blue. Each byte is scaled by the float nearest 1/255, so 255 gives exactly 1. Then clamp.
    void fromRGBA8(std::uint32_t word) {
        constexpr float kByteScale = 0.003921569f;
        red = float(word & 0xFFu) * kByteScale;
        green = float((word >> 8) & 0xFFu) * kByteScale;
        blue = float((word >> 16) & 0xFFu) * kByteScale;
        alpha = float((word >> 24) & 0xFFu) * kByteScale;
        clamp();
    }

    // Packs red | green << 8 | blue << 16 | alpha << 24, each byte (int)(c × 255 + 0.5) of the clamped c.
    std::uint32_t toRGBA8() const {
        return packComponent(red) | packComponent(green) << 8 | packComponent(blue) << 16 |
               packComponent(alpha) << 24;
    }
    // The same bytes with blue in the low byte and red in bits 16-23.
    std::uint32_t toBGRA8() const {
        return packComponent(blue) | packComponent(green) << 8 | packComponent(red) << 16 |
               packComponent(alpha) << 24;
    }
    // The platform's 32-bit pixel: BGRA when isBGRAOrder is set, else RGBA.
    std::uint32_t toPixel32() const { return isBGRAOrder ? toBGRA8() : toRGBA8(); }
    // From a platform pixel: each byte scaled by the float nearest 1/255, red and blue swapped in the BGRA
    // order, then clamp.
    void fromPixel32(std::uint32_t word) {
        fromRGBA8(word);
        if (isBGRAOrder) {
            const float r = red;
            red = blue;
            blue = r;
        }
    }

    // The process-wide pixel order of the platform's 32-bit pixels (RGBA here).
    static inline bool isBGRAOrder = false;

private:
    // (int)(c × 255 + 0.5) of the component held to [0, 1] first (NaN as 0): a value just past 1 packs to
    // 255, not to a wrapped low byte. In-range values pack as the plain conversion.
    static std::uint32_t packComponent(float c) {
        if (!(c > 0.0f)) {
            return 0u;
        }
        if (c >= 1.0f) {
            return 0xFFu;
        }
        return static_cast<std::uint32_t>(static_cast<int>(c * 255.0f + 0.5f)) & 0xFFu;
    }
    static void clampComponent(float& c) {
        if (c < 0.0001f) {
            c = 0.0f;
        } else if (c > 0.9999f) {
            c = 1.0f;
        }
    }
};
