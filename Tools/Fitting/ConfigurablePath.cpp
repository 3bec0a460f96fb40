/*
 * Supplies the point handling and plane geometry that the fitted shapes build on, plus a shared
 * diagnostic output. A shape first calls resample() to fill m_points, and the rotate and translate
 * steps then change those points in place. The free functions work on what they are passed and
 * keep no state; only the trace stream is shared by all shapes.
 */
#include "Tools/Fitting/ConfigurablePath.h"

#include <atomic>
#include <cmath>
#include <iostream>

namespace PredictedPath {

namespace {

// Atomic so that the stream can be swapped while another thread fits. Only the pointer is
// protected, not the writing, and the stream must outlive its use here.
std::atomic<std::ostream*> g_trace{&std::cout};

float distance(const PathPoint& a, const PathPoint& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void setFitTrace(std::ostream* stream) { g_trace.store(stream); }

void writeFitTrace(const char* label, double value) {
    // Loaded once, so the null test and the write use the same pointer even if setFitTrace() runs
    // in between.
    if (std::ostream* out = g_trace.load()) {
        *out << label << value << '\n';
    }
}

void writeFitTrace(const char* text) {
    if (std::ostream* out = g_trace.load()) {
        *out << text;
    }
}

PathPoint interpolatePoint(const PathPoint& a, const PathPoint& b, float t) {
    PathPoint p;
    p.x = (1 - t) * a.x + t * b.x;
    p.y = (1 - t) * a.y + t * b.y;
    // The result has as many attributes as a; any further ones in b are dropped.
    p.attributes.resize(a.attributes.size());
    for (std::size_t m = 0; m < a.attributes.size(); ++m) {
        // A point with fewer attributes than its neighbour keeps the neighbour's value.
        const float other = m < b.attributes.size() ? b.attributes[m] : a.attributes[m];
        p.attributes[m] = (1 - t) * a.attributes[m] + t * other;
    }
    return p;
}

void ConfigurablePath::resample(const std::vector<PathPoint>& input, float spacing) {
    m_points.clear();
    if (input.empty()) {
        return;
    }
    m_points.reserve(input.size());
    m_points.push_back(input.front());
    std::size_t last = 0;
    for (std::size_t i = 1; i < input.size(); ++i) {
        // Measured from the last kept input point, not the previous one, so many small steps add
        // up until they exceed spacing.
        const float d = distance(input[last], input[i]);
        if (i + 1 == input.size()) {
            m_points.push_back(input[i]);
        } else if (d > spacing) {
            // The gap is cut into k + 1 equal steps, and spacing must be above zero for the
            // conversion to int. With d = 25 and spacing = 10, k is 2 and the new points sit at t
            // = 1/3 and 2/3, about 8.3 apart.
            const int k = static_cast<int>(d / spacing);
            for (int j = 1; j <= k; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(k + 1);
                m_points.push_back(interpolatePoint(input[last], input[i], t));
            }
            m_points.push_back(input[i]);
            last = i;
        }
    }
}

void ConfigurablePath::rotatePoints(float angle, float cx, float cy) {
    // Returning early also spares the coordinates the rounding of subtracting and adding back the
    // centre.
    if (angle == 0) {
        return;
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (PathPoint& p : m_points) {
        const float x = p.x - cx;
        const float y = p.y - cy;
        p.x = c * x - s * y + cx;
        p.y = c * y + s * x + cy;
    }
}

void ConfigurablePath::translatePoints(float dx, float dy) {
    for (PathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
}

float boundingDiagonalSquared(const std::vector<PathPoint>& points) {
    float minX = 1e9f;
    float minY = 1e9f;
    float maxX = 0;
    float maxY = 0;
    for (const PathPoint& p : points) {
        if (p.x < minX) minX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.x > maxX) maxX = p.x;
        if (p.y > maxY) maxY = p.y;
    }
    const float w = maxX - minX;
    const float h = maxY - minY;
    return w * w + h * h;
}

double normalizedError(double sum, std::size_t n, float diagonalSquared) {
    const float denominator = static_cast<float>(n) * diagonalSquared;
    return sum / static_cast<double>(denominator);
}

float segmentDistance(Vec2f p, Vec2f a, Vec2f b) {
    const float ex = b.x - a.x;
    const float ey = b.y - a.y;
    const float length = std::sqrt(ex * ex + ey * ey);
    const auto to = [&p](float x, float y) {
        const float dx = p.x - x;
        const float dy = p.y - y;
        return std::sqrt(dx * dx + dy * dy);
    };
    if (length == 0) {
        return to(a.x, a.y);
    }
    // t is the position of p's projection along the segment, 0 at a and 1 at b; outside that range
    // the nearer end counts. For a = (0,0), b = (10,0) and p = (13,4), t is 1.3 and the distance
    // is 5, measured to b.
    const float t = (ex * (p.x - a.x) + ey * (p.y - a.y)) / (length * length);
    if (t < 0) {
        return to(a.x, a.y);
    }
    if (t > 1) {
        return to(b.x, b.y);
    }
    return to(a.x + t * ex, a.y + t * ey);
}

FarthestPoint farthestFromChord(const std::vector<PathPoint>& points, int i, int j) {
    FarthestPoint best;
    const Vec2f a = position(points[i]);
    const Vec2f b = position(points[j]);
    for (int k = i + 1; k < j; ++k) {
        const float d = segmentDistance(position(points[k]), a, b);
        if (d > best.distance) {
            best.distance = d;
            best.index = k;
        }
    }
    return best;
}

std::optional<Vec2f> lineIntersection(Vec2f p0, Vec2f a, Vec2f p1, Vec2f b) {
    const float det = (p0.x - a.x) * (p1.y - b.y) - (p0.y - a.y) * (p1.x - b.x);
    // The negated comparison also turns away a NaN determinant. The determinant grows with the
    // lengths of both point pairs as well as the angle between them, so short pairs reach the
    // limit at wider angles.
    if (!(std::fabs(det) >= 0.001f)) {
        return std::nullopt;
    }
    const float first = p0.x * a.y - p0.y * a.x;
    const float second = p1.x * b.y - p1.y * b.x;
    return Vec2f{(first * (p1.x - b.x) - (p0.x - a.x) * second) / det,
                 (first * (p1.y - b.y) - (p0.y - a.y) * second) / det};
}

float polylineLength(const std::vector<PathPoint>& points) {
    float length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        length += distance(points[i - 1], points[i]);
    }
    return length;
}

}  // namespace PredictedPath
