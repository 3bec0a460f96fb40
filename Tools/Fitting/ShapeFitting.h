#pragma once
// Stroke-to-shape fitting: a finished stroke comes back as the points of a straight line, an
// equilateral triangle, an axis-aligned rectangle or a square on a corner, an ellipse or circle, or a
// smoothed free curve, whichever the thresholds of the level accept first. Pure computation: no state
// between calls.

#include <vector>

#include "Tools/Fitting/PathPoint.h"

namespace PredictedPath {

// Inputs of more points than this come back unchanged.
inline constexpr std::size_t kMaxFitPoints = 20000;

// The points of the shape recognised in input (at least two points; the input is not changed). The
// line is tried first, then the triangle, then the rectangle and the ellipse together (a tie goes to
// the ellipse), and the free curve is the answer when none is accepted. angleSnap lets the line,
// triangle and ellipse snap onto the axis and 45-degree directions; the rectangle always snaps.
//
// Refused, and returned unchanged: more than kMaxFitPoints points, a coordinate that is not finite, a
// spacing that is not positive, or a stroke too long to resample (beyond a million units or a million
// spacings).
std::vector<PathPoint> fitStrokeToShape(const std::vector<PathPoint>& input, bool angleSnap,
                                        const ShapeFitParameters& parameters);

}  // namespace PredictedPath
