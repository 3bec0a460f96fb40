#pragma once
// One stroke point or one dab: nine floats in this order.

namespace npc {

struct DrawStampParams {
    float x = 0.0f;  // centre in destination pixels (pixel i covers [i, i + 1))
    float y = 0.0f;
    float radius = 0.0f;
    float flow = 0.0f;         // blend opacity and the stamp's flow, 0..1
    float opacity = 0.0f;      // alpha limit of the Paint and SolidColorPaint modes
    float angle = 0.0f;        // degrees
    float scaleX = 0.0f;       // horizontal scale; negative for a mirrored stamp
    float scaleY = 0.0f;       // vertical scale, the stamp's squish
    float textureDepth = 1.0f; // factor of the paper-texture multiplication

    bool operator==(const DrawStampParams&) const = default;
};

// Stamp radii are held to 0.0625..511 pixels (NaN gives the smallest).
constexpr float kMaxDabRadius = 511.0f;
inline float clampDabRadius(float r) {
    if (!(r >= 0.0625f)) {
        return 0.0625f;
    }
    return r < kMaxDabRadius ? r : kMaxDabRadius;
}

// A soft edge widens the stamp's radius by up to 1.3 (the hardness factor of hardness 0), so a drawn dab
// reaches 511 × 1.3 = 664.3 pixels, 665 on the whole-pixel grid; drawn radii are held to 0.0625..665.
constexpr float kMaxDrawnRadius = 665.0f;
inline float clampDrawnRadius(float r) {
    if (!(r >= 0.0625f)) {
        return 0.0625f;
    }
    return r < kMaxDrawnRadius ? r : kMaxDrawnRadius;
}

// Brings an angle into [0, 360) by whole turns.
inline float wrapDegrees(float angle) {
    if (!(angle == angle) || angle > 1e7f || angle < -1e7f) {
        return 0.0f;  // NaN or beyond the range where whole turns still change the value
    }
    while (angle >= 360.0f) {
        angle -= 360.0f;
    }
    while (angle < 0.0f) {
        angle += 360.0f;
    }
    return angle;
}

}  // namespace npc
