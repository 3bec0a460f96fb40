#pragma once
// ConfigurableQuad: recognises a closed stroke drawn with four corners and replaces it by an
// axis-aligned rectangle or by a square standing on a corner, its vertex on the point where the stroke
// began. The corners come from a Douglas-Peucker split whose tolerance is searched until exactly three
// corners lie between the stroke's ends. Fitting always runs with angle snap; without it every stroke
// is rejected.

#include <array>

#include "Tools/Fitting/ConfigurablePath.h"

namespace PredictedPath {

class ConfigurableQuad final : public ConfigurablePath {
public:
    ConfigurableQuad(const std::vector<PathPoint>& input, bool angleSnap, float spacing);

    bool regularize() override;
    double fit() override;
    double generatePoints() override;

    std::array<Vec2f, 4> corners() const { return {m_vertex, m_corner1, m_corner2, m_corner3}; }

    // The number of split points between i and j at the tolerance: a point strictly farther than tol
    // from the chord splits it, and both halves are split again. Counting stops above limit.
    static int cornerCount(const std::vector<PathPoint>& points, int i, int j, float tol, int limit = 1 << 30);
    // i, the split points in order, and j.
    static std::vector<int> cornerIndices(const std::vector<PathPoint>& points, int i, int j, float tol);
    // The tolerance at which exactly three corners appear between the first and the last point, found by
    // bisection in 32-bit float; -1 when the bracket shrinks to 1 unit first.
    static float cornerTolerance(const std::vector<PathPoint>& points);

private:
    Vec2f m_vertex;
    Vec2f m_corner1;
    Vec2f m_corner2;
    Vec2f m_corner3;
    int m_corner1Index = 0;
    int m_corner2Index = 0;
    int m_corner3Index = 0;
};

}  // namespace PredictedPath
