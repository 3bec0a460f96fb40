#pragma once
// The brush-dynamics record of a stroke: spacing, jitters, the stroke timer, the stamp blend type and
// the stroke's blend mode and opacity. A plain value: presets fill it, tools adjust it, and every stroke
// renderer holds a copy. Header-only until the paint manager lands.

#include <cstdint>
#include <functional>

#include "Base/ReferenceCount.h"
#include "Base/Resource.h"

struct StrokeSettings {
    float spacing = 1.0f;  // multiplier of the spacing between dabs
    float spacingNoise = 0.0f;
    float rotationJitter = 0.0f;  // degrees
    float flowJitter = 0.0f;
    float strokeOpacityJitter = 0.0f;
    std::function<void()> strokeCallback;  // copied with the record; the renderers do not call it
    float radiusJitter = 0.0f;
    float maximumRadius = 32.0f;
    float maximumStrokeOpacity = 1.0f;
    float minimumStrokeOpacity = 1.0f;
    float extraScale = 1.0f;
    int32_t strokeTimerInterval = 1000;
    // The dab path: 0 straight segments, 1 smoothed, 2 along the guide curve in sharedObject.
    int32_t interpolate = 1;
    om::RefPtr<Resource> sharedObject;  // the guide curve; shared by copies
    bool markerMode = false;  // the stamp blend type is marker
    bool useStrokeTimer = false;
    bool rotateToStroke = false;
    bool scaleSaturation = false;
    // 0 normal, 1 marker, 2 smudge, 3 acrylic, 4 colourless marker, 5 oil painting, 6 pastel, 7 replace,
    // 8 eraser, 9 glow brush.
    int32_t stampBlendType = 0;
    float strokeOpacity = 1.0f;
    int32_t strokeBlendMode = 0;
    bool autoCleanStrokeTip = true;
    float tiltFactor = 1.0f;
};
