#pragma once
// ConfigurableLine: the straight line through the stroke's first point that best fits the stroke, with
// the stroke's points moved onto it. With angle snap, lines within 5 degrees of horizontal or vertical
// and lines near 45 degrees are turned onto those directions.

#include "Tools/Fitting/ConfigurablePath.h"

namespace PredictedPath {

class ConfigurableLine final : public ConfigurablePath {
public:
    ConfigurableLine(const std::vector<PathPoint>& input, bool angleSnap, float spacing);

    bool regularize() override { return true; }
    double fit() override;
    double generatePoints() override;

    // The unit normal of the fitted (and possibly snapped) line and the point it passes through.
    double normalX() const { return m_normal[0]; }
    double normalY() const { return m_normal[1]; }

private:
    // Moves every point onto the line through m_origin with the current normal; adds the squared
    // distances to *sum when given.
    void project(double* sum);

    double m_normal[2] = {0, 1};
    double m_origin[2] = {0, 0};
};

// The unit normal of the line through (ox, oy) that best fits the points first..last (inclusive): the
// eigenvector of the smaller eigenvalue of their 2 x 2 scatter matrix about that point (the second on
// a tie).
void fitLineNormal(const std::vector<PathPoint>& points, std::size_t first, std::size_t last, double ox,
                   double oy, double normal[2]);

}  // namespace PredictedPath
