#pragma once
// The transform record of a smart image's transformed drawing (the operations are ilSmartImage's, in
// SmartImageTransform.cpp), and the pieces that drawing is built from.

#include <cstdint>
#include <vector>

#include "Image/Resample/PolygonShader.h"

class ilSmartImage;
class ResampleFilter;

struct SmartImageResampleState {
    float scaleX = 1.0f, scaleY = 1.0f;
    float originX = 0.0f, originY = 0.0f;  // the rotation origin, source coordinates
    float angle = 0.0f;                    // degrees, 0 to 360
    int32_t minifyFilter = 1;              // both scales 1 or less
    int32_t magnifyFilter = 1;             // either scale above 1
};

// The filter the record chooses for its scales, with edge mode 0 and one reference for the caller.
ResampleFilter* chooseResampleFilter(const SmartImageResampleState& state);

// Draws triangles (groups of three corners: destination position, weight 1, source position, not yet
// moved to pixel centres) of image, or of proxy's pixels, into target. The filter's reference is taken
// over. Answers the status of writing into target.
int32_t renderSmartImageTriangles(ilSmartImage& image, std::vector<ShaderVertex> corners, ilImage* target,
                                  ilSmartImage* proxy, std::vector<omLinear::Point2f> clipPoints,
                                  float reductionFactor, bool debugDraw, ResampleFilter* filter);
