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

enum class ClosedShapeChoice { Quad, Ellipse, Neither };

// Of a fitted rectangle and ellipse: the rectangle when its error is below its threshold, unless the
// ellipse's is below its own and not larger than the rectangle's (a tie goes to the ellipse); otherwise
// the ellipse when its error is below its threshold. Comparisons are strict and in 64-bit float, so a
// rejected shape (largest finite error) or a NaN error never passes.
ClosedShapeChoice chooseClosedShape(double quadError, double ellipseError, const ShapeFitParameters& parameters);

}  // namespace PredictedPath
