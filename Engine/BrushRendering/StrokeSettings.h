#pragma once
// The brush-dynamics record of a stroke: spacing, jitters, the stroke timer, the stamp blend type and
// the stroke's blend mode and opacity. A plain value: presets fill it, tools adjust it and install it in
// the paint manager, and the stroke renderer reads the paint manager's record for the whole stroke.
// Header-only, in the brush engine, the lowest library that reads it.

#include <cstdint>
#include <functional>

#include "Base/ReferenceCount.h"
#include "Base/Resource.h"

struct StrokeSettings {
    StrokeSettings() = default;
    // Copies every field: the callback is cloned, the shared object retained once more.
    StrokeSettings(const StrokeSettings&) = default;
    // The new callback is built before it is swapped in and the new shared object retained before the
    // old one is released, so assigning a record to itself changes nothing.
    StrokeSettings& operator=(const StrokeSettings&) = default;
    // Releases the shared object and destroys the callback.
    ~StrokeSettings() = default;

    float spacing = 1.0f;  // stamp spacing; raised to 0.1 when a stroke begins with less
    float spacingNoise = 0.0f;
    float rotationJitter = 0.0f;  // degrees
    float flowJitter = 0.0f;
    float strokeOpacityJitter = 0.0f;  // other than 0: the stroke paints through a stroke image
    std::function<void()> strokeCallback;  // handed to the renderer with the record
    float radiusJitter = 0.0f;
    float maximumRadius = 32.0f;
    float maximumStrokeOpacity = 1.0f;  // at the highest pressure; other than 1: a stroke image
    float minimumStrokeOpacity = 1.0f;  // at the lowest pressure; the same rule
    float extraScale = 1.0f;
    int32_t strokeTimerInterval = 1000;  // ms; presets set 10 with the stroke timer, else 0
    // The dab path: 0 the points as given, 1 interpolated between them, 2 along the guide curve in
    // sharedObject.
    int32_t interpolate = 1;
    om::RefPtr<Resource> sharedObject;  // shared with the renderer (the guide curve)
    bool markerMode = false;  // the stamp blend type is marker: the paint operations get type 1
    bool useStrokeTimer = false;  // the stroke builds up while the pen rests
    bool rotateToStroke = false;
    bool scaleSaturation = false;
    // 0 normal, 1 marker, 2 smudge, 3 acrylic, 4 colourless marker, 5 oil painting, 6 pastel, 7 replace,
    // 8 eraser, 9 glow brush.
    int32_t stampBlendType = 0;
    float strokeOpacity = 1.0f;  // of the stroke image over the layer
    int32_t strokeBlendMode = 0;  // of the stroke image over the layer; 33 (clear) for the eraser
    bool autoCleanStrokeTip = true;
    float tiltFactor = 1.0f;  // stamp stretch under pen tilt
};
