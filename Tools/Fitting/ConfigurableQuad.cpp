#include "Tools/Fitting/ConfigurableQuad.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Tools/Fitting/ConfigurableTriangle.h"

namespace PredictedPath {

namespace {

float length(Vec2f v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vec2f minus(Vec2f a, Vec2f b) { return {a.x - b.x, a.y - b.y}; }

// The angle in degrees between the directions from corner to a and from corner to b.
float cornerAngle(Vec2f corner, Vec2f a, Vec2f b) {
    const Vec2f u = unitOrZero(minus(a, corner));
    const Vec2f w = unitOrZero(minus(b, corner));
    return std::acos(std::clamp(u.x * w.x + u.y * w.y, -1.0f, 1.0f)) * 57.29578f;
}

float sign(float z) { return z > 0 ? 1.0f : -1.0f; }

}  // namespace

int ConfigurableQuad::cornerCount(const std::vector<PathPoint>& points, int i, int j, float tol, int limit) {
    // Depth-first over the pieces still to split, with a stack of our own: a stroke of thousands of
    // points can split as deep as it is long.
    int count = 0;
    std::vector<std::pair<int, int>> pending{{i, j}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        if (to - from <= 1) {
            continue;
        }
        const FarthestPoint b = farthestFromChord(points, from, to);
        if (b.index < 0 || !(b.distance > tol)) {
            continue;
        }
        if (++count > limit) {
            break;
        }
        pending.emplace_back(b.index, to);
        pending.emplace_back(from, b.index);
    }
    return count;
}

std::vector<int> ConfigurableQuad::cornerIndices(const std::vector<PathPoint>& points, int i, int j, float tol) {
    // The split points of (i, b) all lie before b and those of (b, j) after it, so the ordered result is
    // i, j and every split point, sorted.
    std::vector<int> result{i, j};
    std::vector<std::pair<int, int>> pending{{i, j}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        if (to - from <= 1) {
            continue;
        }
        const FarthestPoint b = farthestFromChord(points, from, to);
        if (b.index < 0 || !(b.distance > tol)) {
            continue;
        }
        result.push_back(b.index);
        pending.emplace_back(b.index, to);
        pending.emplace_back(from, b.index);
    }
    std::sort(result.begin(), result.end());
    return result;
}

float ConfigurableQuad::cornerTolerance(const std::vector<PathPoint>& points) {
    const int n = static_cast<int>(points.size());
    if (n < 2) {
        return -1;
    }
    const float d = n < 3 ? 0.0f : farthestFromChord(points, 0, n - 1).distance;
    float hi = d;
    float lo = 0;
    float tol = d;
    // The bracket halves every round, so it reaches 1 unit long before this bound.
    for (int round = 0; round < 1000; ++round) {
        const int c = cornerCount(points, 0, n - 1, tol, 3);
        if (c == 3) {
            return tol;
        }
        if (c < 3) {
            if (tol - lo <= 1) {
                return -1;
            }
            hi = tol;
            tol = (lo + tol) / 2;
        } else {
            if (hi - tol <= 1) {
                return -1;
            }
            lo = tol;
            tol = (tol + hi) / 2;
        }
    }
    return -1;
}

ConfigurableQuad::ConfigurableQuad(const std::vector<PathPoint>& input, bool angleSnap, float spacing)
    : ConfigurablePath(angleSnap) {
    resample(input, spacing);
    fit();
}

double ConfigurableQuad::fit() {
    const int n = static_cast<int>(m_points.size());
    if (n < 9 || !m_angleSnap) {
        return m_error;
    }
    const auto reject = [this] {
        m_error = kRejected;
        return m_error;
    };
    const float tol = cornerTolerance(m_points);
    if (tol < 0) {
        return reject();
    }
    const Vec2f first = position(m_points.front());
    const Vec2f last = position(m_points.back());
    if (length(minus(first, last)) > 150) {
        return reject();  // not closed
    }
    const std::vector<int> indices = cornerIndices(m_points, 0, n - 1, tol);
    if (indices.size() != 5) {
        return reject();
    }
    m_corner1Index = indices[1];
    m_corner2Index = indices[2];
    m_corner3Index = indices[3];
    m_corner1 = position(m_points[m_corner1Index]);
    m_corner2 = position(m_points[m_corner2Index]);
    m_corner3 = position(m_points[m_corner3Index]);
    // The vertex is where the first side, extended, meets the last; nearly parallel sides have none.
    const std::optional<Vec2f> vertex = lineIntersection(first, m_corner1, last, m_corner3);
    if (!vertex) {
        return reject();
    }
    m_vertex = *vertex;

    const float largest = std::max({cornerAngle(m_vertex, m_corner1, m_corner3),
                                    cornerAngle(m_corner1, m_corner2, m_vertex),
                                    cornerAngle(m_corner2, m_corner3, m_corner1),
                                    cornerAngle(m_corner3, m_vertex, m_corner2)});
    if (largest - 90 > 20) {
        return reject();
    }
    if (!regularize()) {
        return reject();
    }
    const std::array<Vec2f, 4> corners = {m_vertex, m_corner1, m_corner2, m_corner3};
    const int sides[3] = {m_corner1Index, m_corner2Index, m_corner3Index};
    m_error = sideError(m_points, corners.data(), sides, 4);
    generatePoints();
    rotatePoints(m_snapRotation, (m_vertex.x + m_corner1.x + m_corner2.x + m_corner3.x) / 4,
                 (m_vertex.y + m_corner1.y + m_corner2.y + m_corner3.y) / 4);
    translatePoints(first.x - m_vertex.x, first.y - m_vertex.y);
    writeFitTrace("quad error ", m_error);
    return m_error;
}

bool ConfigurableQuad::regularize() {
    const float sides[4] = {length(minus(m_vertex, m_corner1)), length(minus(m_corner1, m_corner2)),
                            length(minus(m_corner2, m_corner3)), length(minus(m_corner3, m_vertex))};
    float longest = 0;
    float shortest = 1000000;
    for (float s : sides) {
        longest = std::max(longest, s);
        shortest = std::min(shortest, s);
    }
    const Vec2f u = unitOrZero(minus(m_corner1, m_vertex));
    // The direction of the first side against the x axis, 0 to 180 degrees.
    const float r = std::acos(std::clamp(u.x, -1.0f, 1.0f)) * 57.29578f;

    if (r < 15 || r > 165 || (75 < r && r < 105)) {
        // Axis-aligned rectangle with the mean lengths of the opposite sides, each scaled by the drawn
        // side's component along its axis.
        const Vec2f w = unitOrZero(minus(m_corner3, m_vertex));
        const float l1 = (sides[0] + sides[2]) / 2;
        const float l2 = (sides[1] + sides[3]) / 2;
        if (std::fabs(u.x) > std::fabs(u.y)) {
            m_corner1 = {m_vertex.x + u.x * l1, m_vertex.y};
            m_corner3 = {m_vertex.x, m_vertex.y + w.y * l2};
        } else {
            m_corner1 = {m_vertex.x, m_vertex.y + u.y * l1};
            m_corner3 = {m_vertex.x + w.x * l2, m_vertex.y};
        }
    } else if ((0.3 * static_cast<double>(longest) > static_cast<double>(longest) - shortest && 25 < r && r < 65) ||
               (115 < r && r < 155)) {
        // Square on a corner whose side is the mean of the four drawn sides.
        const float h = 0.5f * 1.4142135f * (sides[0] + sides[1] + sides[2] + sides[3]) / 4;
        m_corner1 = {m_vertex.x + sign(m_corner1.x - m_vertex.x) * h, m_vertex.y + sign(m_corner1.y - m_vertex.y) * h};
        m_corner3 = {m_vertex.x + sign(m_corner3.x - m_vertex.x) * h, m_vertex.y + sign(m_corner3.y - m_vertex.y) * h};
    } else {
        return false;
    }
    m_corner2 = {m_corner1.x + m_corner3.x - m_vertex.x, m_corner1.y + m_corner3.y - m_vertex.y};
    m_snapRotation = 0;
    return true;
}

double ConfigurableQuad::generatePoints() {
    const std::array<Vec2f, 4> corners = {m_vertex, m_corner1, m_corner2, m_corner3};
    m_points = outlinePoints(m_points, corners.data(), 4);
    return kRejected;
}

}  // namespace PredictedPath
