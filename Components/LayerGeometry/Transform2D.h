#pragma once
// Transform2D: the 2D transform record of layers and of a layer stack's view (canvas pixels to window
// pixels): scale, then translation, then a rotation in degrees about a pivot. A plain value copied as
// a whole, caches included; the field order is part of the record (draw-cache keys compare its first
// seven floats).
//
// The reciprocal scales and the sines and cosines are cached so that mapping a point, which happens
// for every pen sample and every refresh, is only multiplications and additions. Whoever changes
// scaleX, scaleY or rotation calls updateCache() before the record is used again.

#include <cstdint>

struct Transform2D {
    float translateX = 0;  // subtracted after scaling
    float translateY = 0;
    float scaleX = 1;
    float scaleY = 1;
    float pivotX = 0;  // centre of the rotation
    float pivotY = 0;
    float rotation = 0;  // degrees
    float invScaleX = 1;  // 1 / scaleX, 0 for a scale of 0
    float invScaleY = 1;
    float sinRot = 0;
    float cosRot = 1;
    float sinNegRot = 0;  // of -rotation
    float cosNegRot = 1;
    // Carried with the record for its users; 0 in a new record, never read here.
    std::int32_t extra[2] = {0, 0};

    // Recomputes the reciprocal scales and the sines and cosines of plus and minus the rotation.
    void updateCache();

    // Forward mapping in place: scale (skipped for a unit scale), subtract the translation, then, unless
    // skipRotation or the rotation is 0, rotate about the pivot.
    void apply(float& x, float& y, bool skipRotation) const;
    // The inverse of apply with the same skipRotation. A scale of 0 maps its axis to 0.
    void applyInverse(float& x, float& y, bool skipRotation) const;
};
