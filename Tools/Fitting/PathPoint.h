#pragma once
// The point type of stroke-to-shape fitting and the parameter sets of its five levels.

#include <array>
#include <vector>

namespace PredictedPath {

// One point of a stroke or of a fitted shape, in the caller's coordinates (the brush tool passes view
// coordinates). The attributes (pressure, altitude and azimuth for the brush tool) travel with the
// point and never influence the geometry; every point of one input carries the same number of them.
struct PathPoint {
    float x = 0;
    float y = 0;
    std::vector<float> attributes;
};

// The parameters of one predicted-stroke level. The thresholds bound the normalised error of each shape
// (sum of squared distances / (points x squared bounding diagonal)).
struct ShapeFitParameters {
    float spacing;          // resampling distance
    float smoothingFactor;  // the free curve is smoothed with smoothingFactor x 200
    float lineThreshold;
    float ellipseThreshold;
    float circleMargin;  // an ellipse whose axis ratio is below 1 + circleMargin becomes a circle
    float triangleThreshold;
    float quadThreshold;
};

// Levels 1 to 5 of the "Predicted Stroke Level" preference: a higher level accepts larger errors and
// smooths the free curve more.
inline constexpr std::array<ShapeFitParameters, 5> kShapeFitLevels = {{
    {10, 2, 0.00005f, 0.0002f, 0.2f, 0.0002f, 0.005f},
    {10, 4, 0.00005f, 0.0008f, 0.2f, 0.0008f, 0.01f},
    {10, 6, 0.0001f, 0.0016f, 0.2f, 0.0016f, 0.02f},
    {10, 8, 0.0002f, 0.0032f, 0.3f, 0.0032f, 0.04f},
    {10, 10, 0.0003f, 0.0064f, 0.3f, 0.0064f, 0.08f},
}};

// The parameters of a level; levels outside 1 to 5 take the nearest one.
constexpr const ShapeFitParameters& shapeFitParameters(int level) {
    return kShapeFitLevels[level < 1 ? 0 : level > 5 ? 4 : level - 1];
}

}  // namespace PredictedPath
