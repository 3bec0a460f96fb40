#pragma once
// ConfigurableTriangle: recognises a closed stroke drawn as a triangle and replaces it by the
// equilateral triangle of the same area, its vertex on the point where the stroke began. Also the two
// polygon operations the rectangle fit shares: the side error and the outline sampling.

#include <array>

#include "Tools/Fitting/ConfigurablePath.h"

namespace PredictedPath {

class ConfigurableTriangle final : public ConfigurablePath {
public:
    ConfigurableTriangle(const std::vector<PathPoint>& input, bool angleSnap, float spacing);

    bool regularize() override;
    double fit() override;
    double generatePoints() override;

    // The corners in stroke order: the vertex where the stroke starts and ends, then the other two.
    std::array<Vec2f, 3> corners() const { return {m_vertex, m_corner1, m_corner2}; }

private:
    Vec2f m_vertex;
    Vec2f m_corner1;
    Vec2f m_corner2;
    int m_corner1Index = 0;
    int m_corner2Index = 0;
};

// A polygon is its vertex followed by the other corners in stroke order, closed back to the vertex.

// normalizedError of the squared distances of the points to their sides: points before
// cornerIndices[0] belong to the first side (vertex to corner 1), points before the next index to the
// next side, and the points from the last index on to the closing side.
double sideError(const std::vector<PathPoint>& points, const Vec2f* corners, const int* cornerIndices,
                 std::size_t cornerCount);

// The outline of the polygon, about one point every 20 units: each side of length L emits L / 20
// (truncated) + 1 points from its start corner on, then a closing point at the vertex. The output point
// q of T takes the attributes of resampled point q x n / T, so the attributes walk through the stroke.
std::vector<PathPoint> outlinePoints(const std::vector<PathPoint>& resampled, const Vec2f* corners,
                                     std::size_t cornerCount);

// The turn in degrees (between -45 and 45, positive from x towards y) that brings the direction w onto
// the nearest axis direction; 0 for the zero vector.
float axisAlignment(Vec2f w);

// The unit vector of v, or the zero vector when its length is not above 1e-6.
Vec2f unitOrZero(Vec2f v);

}  // namespace PredictedPath
