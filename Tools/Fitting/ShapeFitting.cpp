/*
 * Tries shapes on a stroke from the strictest to the freest: line, triangle, then quad against
 * ellipse, and last the smoothed curve. Each shape fits itself in its constructor, so the code
 * here only compares errors with the level's thresholds. The first stage to accept wins, even if a
 * later shape would have a smaller error.
 */
#include "Tools/Fitting/ShapeFitting.h"

#include <cmath>

#include "Tools/Fitting/ConfigurableEllipse.h"
#include "Tools/Fitting/ConfigurableLine.h"
#include "Tools/Fitting/ConfigurableQuad.h"
#include "Tools/Fitting/ConfigurableTriangle.h"
#include "Tools/Fitting/Kcurve.h"

namespace PredictedPath {

namespace {

// Resampling fills every gap with points about one spacing apart (one unit apart near the free curve's
// corners), so the stroke's length bounds the work and the memory of every shape.
constexpr double kMaxStrokeLength = 1e6;

bool canBeFitted(const std::vector<PathPoint>& input, float spacing) {
    if (!(spacing > 0) || !std::isfinite(spacing)) {
        return false;
    }
    double length = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (!std::isfinite(input[i].x) || !std::isfinite(input[i].y)) {
            return false;
        }
        // Differences are taken in double, so two far-apart finite floats cannot overflow to
        // infinity.
        if (i > 0) {
            length += std::hypot(static_cast<double>(input[i].x) - input[i - 1].x,
                                 static_cast<double>(input[i].y) - input[i - 1].y);
        }
    }
    // The second limit bounds the number of gaps: at spacing 0.5 a length of 600000 passes the
    // first test but makes 1200000 gaps and is refused.
    return length <= kMaxStrokeLength && length / spacing <= kMaxStrokeLength;
}

}  // namespace

// An ellipse must pass its own threshold before it can compete, and it wins ties. With level 3
// limits (quad 0.02, ellipse 0.0016), errors of 0.001 and 0.0012 give the quad, while 0.01 and
// 0.001 give the ellipse.
ClosedShapeChoice chooseClosedShape(double quadError, double ellipseError, const ShapeFitParameters& parameters) {
    const bool ellipseAccepted = ellipseError < static_cast<double>(parameters.ellipseThreshold);
    if (quadError < static_cast<double>(parameters.quadThreshold)) {
        return ellipseAccepted && ellipseError <= quadError ? ClosedShapeChoice::Ellipse : ClosedShapeChoice::Quad;
    }
    return ellipseAccepted ? ClosedShapeChoice::Ellipse : ClosedShapeChoice::Neither;
}

std::vector<PathPoint> fitStrokeToShape(const std::vector<PathPoint>& input, bool angleSnap,
                                        const ShapeFitParameters& parameters) {
    // The size is checked first, so an oversized stroke is returned unchanged without being
    // walked.
    if (input.size() > kMaxFitPoints || input.empty() || !canBeFitted(input, parameters.spacing)) {
        return input;
    }
    const float spacing = parameters.spacing;
    {
        const ConfigurableLine line(input, angleSnap, spacing);
        if (line.error() < static_cast<double>(parameters.lineThreshold)) {
            return line.points();
        }
    }
    {
        const ConfigurableTriangle triangle(input, angleSnap, spacing);
        if (triangle.error() < static_cast<double>(parameters.triangleThreshold)) {
            return triangle.points();
        }
    }
    {
        const ConfigurableQuad quad(input, true, spacing);
        const ConfigurableEllipse ellipse(input, angleSnap, spacing, parameters.circleMargin);
        switch (chooseClosedShape(quad.error(), ellipse.error(), parameters)) {
            case ClosedShapeChoice::Quad:
                return quad.points();
            case ClosedShapeChoice::Ellipse:
                return ellipse.points();
            case ClosedShapeChoice::Neither:
                break;
        }
    }
    // No threshold applies here: if the curve's fit rejects the stroke, its points are still the
    // resampled ones.
    const Kcurve curve(input, spacing, static_cast<double>(parameters.smoothingFactor) * 200);
    return curve.points();
}

}  // namespace PredictedPath
