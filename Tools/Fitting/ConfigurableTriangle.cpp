/*
 * Fits a triangle to a closed stroke while the object is being constructed. fit picks two corners
 * from the resampled stroke, gets the vertex by intersecting two sides, and lets regularize
 * replace all three by equal-sided ones. sideError then scores the stroke against that regular
 * triangle, and only afterwards does generatePoints overwrite m_points with the outline, because
 * the score and the corner indices refer to the resampled points. A stroke that fails a test keeps
 * its resampled points and gets the error kRejected.
 */
#include "Tools/Fitting/ConfigurableTriangle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace PredictedPath {

namespace {

constexpr float kDegree = 0.017453292f;  // radians per degree

float triangleLength(Vec2f v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vec2f triangleMinus(Vec2f a, Vec2f b) {
    return {a.x - b.x, a.y - b.y};
}

Vec2f rotated(Vec2f v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

Vec2f unitOrZero(Vec2f v) {
    const float l = triangleLength(v);
    // The negated comparison also sends a NaN length to the zero vector; l <= 1e-6f would let it
    // through to the division.
    if (!(l > 1e-6f)) {
        return {0, 0};
    }
    return {v.x / l, v.y / l};
}

// Folds w into an angle a of 0 to 90 degrees from the x axis, then takes the sign of the turn from
// the quadrant. At 60 degrees the y axis is nearer and the turn is 90 - 60 = +30; at 150 degrees a
// is 30 and the turn is +30, onto the negative x axis. A zero x makes the quotient infinite, so a
// is 90 and the turn 0.
float axisAlignment(Vec2f w) {
    if (w.x == 0 && w.y == 0) {
        return 0;
    }
    const float a = std::atan(std::fabs(w.y / w.x)) * 57.29578f;
    const bool sameSigns = (w.x > 0 && w.y > 0) || (w.x <= 0 && w.y <= 0);
    if (a < 45) {
        return sameSigns ? -a : a;
    }
    const float b = 90 - a;
    return sameSigns ? b : -b;
}

double sideError(const std::vector<PathPoint>& points, const Vec2f* corners, const int* cornerIndices,
                 std::size_t cornerCount) {
    double sum = 0;
    std::size_t side = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The bound is tested first, so only cornerCount - 1 indices are read and the closing side
        // keeps all remaining points. A loop is needed because two corners may share an index.
        while (side + 1 < cornerCount && static_cast<int>(i) >= cornerIndices[side]) {
            ++side;
        }
        const Vec2f a = corners[side];
        const Vec2f b = corners[(side + 1) % cornerCount];
        const double d = segmentDistance(position(points[i]), a, b);
        sum += d * d;
    }
    return normalizedError(sum, points.size(), boundingDiagonalSquared(points));
}

std::vector<PathPoint> outlinePoints(const std::vector<PathPoint>& resampled, const Vec2f* corners,
                                     std::size_t cornerCount) {
    std::vector<PathPoint> out;
    if (resampled.empty() || cornerCount == 0) {
        return out;
    }
    std::vector<std::int64_t> steps(cornerCount);
    std::int64_t total = static_cast<std::int64_t>(cornerCount);
    for (std::size_t j = 0; j < cornerCount; ++j) {
        steps[j] = static_cast<std::int64_t>(
            triangleLength(triangleMinus(corners[(j + 1) % cornerCount], corners[j])) / 20);
        total += steps[j];
    }
    const auto n = static_cast<std::int64_t>(resampled.size());
    out.reserve(static_cast<std::size_t>(total + 1));
    std::int64_t q = 0;
    for (std::size_t j = 0; j < cornerCount; ++j) {
        const Vec2f start = corners[j];
        const Vec2f end = corners[(j + 1) % cornerCount];
        for (std::int64_t v = 0; v <= steps[j]; ++v, ++q) {
            // Dividing by steps + 1 keeps t below 1, so the end corner is emitted only once, as
            // the start of the next side. A side of 100 units has 5 steps and gives 6 points, at t
            // = 0, 1/6 up to 5/6.
            const float t = static_cast<float>(v) / static_cast<float>(steps[j] + 1);
            PathPoint p;
            p.x = (1 - t) * start.x + t * end.x;
            p.y = (1 - t) * start.y + t * end.y;
            // total counts all points except the closing one, so q stays below total and the index
            // below n.
            p.attributes = resampled[static_cast<std::size_t>(q * n / total)].attributes;
            out.push_back(std::move(p));
        }
    }
    PathPoint closing;
    closing.x = corners[0].x;
    closing.y = corners[0].y;
    closing.attributes = resampled.front().attributes;
    out.push_back(std::move(closing));
    return out;
}

ConfigurableTriangle::ConfigurableTriangle(const std::vector<PathPoint>& input, bool angleSnap, float spacing)
    : ConfigurablePath(angleSnap) {
    resample(input, spacing);
    fit();
}

double ConfigurableTriangle::fit() {
    const int n = static_cast<int>(m_points.size());
    if (n < 4) {
        return m_error;
    }
    const Vec2f first = position(m_points.front());
    const Vec2f last = position(m_points.back());
    const auto reject = [this] {
        m_error = kRejected;
        return m_error;
    };
    if (triangleLength(triangleMinus(first, last)) > 150) {
        return reject();  // not closed
    }

    // The first corner lies farthest from the chord between the stroke's ends; the second farthest from
    // the two sides that meet there.
    const FarthestPoint farthest = farthestFromChord(m_points, 0, n - 1);
    // With at least four points, the fallback index 1 is still an interior point.
    const int a = farthest.index < 0 ? 1 : farthest.index;
    const Vec2f cornerA = position(m_points[a]);
    float best = 0;
    int m = 1;
    // Both loops share best, so m ends as the farthest point on either side of a; on a tie the
    // earlier point stays.
    for (int k = 1; k < a; ++k) {
        const float d = segmentDistance(position(m_points[k]), first, cornerA);
        if (d > best) {
            best = d;
            m = k;
        }
    }
    for (int k = a + 1; k <= n - 2; ++k) {
        const float d = segmentDistance(position(m_points[k]), last, cornerA);
        if (d > best) {
            best = d;
            m = k;
        }
    }
    // Corner 1 must come first along the stroke, since sideError walks the indices in ascending
    // order.
    if (m >= a) {
        m_corner1 = cornerA;
        m_corner1Index = a;
        m_corner2 = position(m_points[m]);
        m_corner2Index = m;
    } else {
        m_corner1 = position(m_points[m]);
        m_corner1Index = m;
        m_corner2 = cornerA;
        m_corner2Index = a;
    }

    // The vertex is where the first side, extended, meets the last; nearly parallel sides have none.
    const std::optional<Vec2f> vertex = lineIntersection(first, m_corner1, last, m_corner2);
    if (!vertex) {
        return reject();
    }
    m_vertex = *vertex;

    const float s1 = triangleLength(triangleMinus(m_vertex, m_corner1));
    const float s2 = triangleLength(triangleMinus(m_corner1, m_corner2));
    const float s3 = triangleLength(triangleMinus(m_corner2, m_vertex));
    const float longest = std::max({s1, s2, s3});
    const float shortest = std::min({s1, s2, s3});
    // With a longest side of 100, a shortest of 70 passes and 69 does not. NaN lengths fail the
    // comparison and are rejected too.
    if (!(static_cast<double>(longest) - shortest <= 0.3 * static_cast<double>(longest))) {
        return reject();  // the shortest side is under 70 percent of the longest
    }

    // regularize must precede the error, which judges the stroke against the equilateral triangle
    // and not the corners found above. The snap turn and the final shift come later and do not
    // enter the error.
    regularize();
    const std::array<Vec2f, 3> corners = {m_vertex, m_corner1, m_corner2};
    const int indices[2] = {m_corner1Index, m_corner2Index};
    m_error = sideError(m_points, corners.data(), indices, 3);
    generatePoints();
    if (m_angleSnap) {
        rotatePoints(m_snapRotation, (m_vertex.x + m_corner1.x + m_corner2.x) / 3,
                     (m_vertex.y + m_corner1.y + m_corner2.y) / 3);
    }
    translatePoints(first.x - m_vertex.x, first.y - m_vertex.y);
    writeFitTrace("triangle error ", m_error);
    return m_error;
}

bool ConfigurableTriangle::regularize() {
    const Vec2f v = m_vertex;
    const Vec2f c1 = m_corner1;
    const Vec2f c2 = m_corner2;
    // Half the absolute cross sum, so the drawing direction does not matter. An area of 4676.5
    // gives a radius of 60.
    const float area = std::fabs(((c1.y - c2.y) * v.x + (c2.y - v.y) * c1.x + (v.y - c1.y) * c2.x) * 0.5f);
    // The circumradius of the equilateral triangle of that area: area = 3 sqrt(3) / 4 R^2.
    const float radius = std::sqrt(area * (4.0f / 3.0f) / std::sqrt(3.0f));

    const Vec2f u1 = unitOrZero(triangleMinus(c1, v));
    const Vec2f u2 = unitOrZero(triangleMinus(c2, c1));
    // The sign of the cross product keeps the drawn turning sense. With the wrong sign corners 1
    // and 2 would trade places, and points would be measured against the wrong sides.
    const float step = u1.x * u2.y - u1.y * u2.x < 0 ? -120.0f : 120.0f;

    const Vec2f centroid = {(v.x + c1.x + c2.x) / 3, (v.y + c1.y + c2.y) / 3};
    const Vec2f u = unitOrZero(triangleMinus(v, centroid));
    Vec2f* corners[3] = {&m_vertex, &m_corner1, &m_corner2};
    float snap = 0;
    for (int i = 0; i < 3; ++i) {
        const Vec2f w = rotated(u, static_cast<float>(i) * step * kDegree);
        *corners[i] = {centroid.x + radius * w.x, centroid.y + radius * w.y};
        const float turn = axisAlignment(w);
        // The first corner seeds snap, as no turn could be smaller than the initial 0. Corners at
        // 80, 200 and 320 degrees need turns of 10, -20 and 40, so 10 is kept.
        if (i == 0 || std::fabs(turn) < std::fabs(snap)) {
            snap = turn;
        }
    }
    m_snapRotation = snap * kDegree;
    return true;
}

double ConfigurableTriangle::generatePoints() {
    const std::array<Vec2f, 3> corners = {m_vertex, m_corner1, m_corner2};
    m_points = outlinePoints(m_points, corners.data(), 3);
    return kRejected;
}

}  // namespace PredictedPath
