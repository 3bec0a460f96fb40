#pragma once
// Synthetic strokes for the fitting tests: lines, polygons and ellipses sampled every few units along
// their outline, with optional Gaussian noise from a fixed seed. Every point carries three attributes
// as the brush tool's samples do: pressure rising along the stroke, altitude and azimuth.

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Tools/Fitting/ConfigurableLine.h"

namespace stroke {

using PredictedPath::PathPoint;
using PredictedPath::Vec2f;

inline PathPoint at(float x, float y, float pressure = 0.5f) { return {x, y, {pressure, 1.2f, 0.3f}}; }

// Gives the points their pressures (0.1 rising to 0.9 along the stroke) and noise of the given
// standard deviation.
inline std::vector<PathPoint> finish(std::vector<PathPoint> points, double noise, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> jitter(0, noise > 0 ? noise : 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (noise > 0) {
            points[i].x += static_cast<float>(jitter(random));
            points[i].y += static_cast<float>(jitter(random));
        }
        points[i].attributes[0] = 0.1f + 0.8f * static_cast<float>(i) / static_cast<float>(points.size() - 1);
    }
    return points;
}

// From (x0, y0) to (x1, y1), a point every step units.
inline std::vector<PathPoint> line(double x0, double y0, double x1, double y1, double step = 2, double noise = 0,
                                   unsigned seed = 1) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    const int count = std::max(1, static_cast<int>(std::round(length / step)));
    std::vector<PathPoint> points;
    for (int i = 0; i <= count; ++i) {
        const double t = static_cast<double>(i) / count;
        points.push_back(at(static_cast<float>(x0 + t * (x1 - x0)), static_cast<float>(y0 + t * (y1 - y0))));
    }
    return finish(std::move(points), noise, seed);
}

// Through the corners in order and back to the first (or, with an open end, to a point that far short of
// it along the last side), a point every step units.
inline std::vector<PathPoint> polygon(const std::vector<Vec2f>& corners, double step = 2, double noise = 0,
                                      unsigned seed = 1, double openEnd = 0) {
    std::vector<PathPoint> points;
    for (std::size_t j = 0; j < corners.size(); ++j) {
        const Vec2f a = corners[j];
        const Vec2f b = corners[(j + 1) % corners.size()];
        double length = std::hypot(b.x - a.x, b.y - a.y);
        const bool closing = j + 1 == corners.size();
        const double reach = closing ? length - openEnd : length;
        const int count = std::max(1, static_cast<int>(std::round(reach / step)));
        for (int i = 0; i < count + (closing ? 1 : 0); ++i) {
            const double t = reach / length * i / count;
            points.push_back(at(static_cast<float>(a.x + t * (b.x - a.x)), static_cast<float>(a.y + t * (b.y - a.y))));
        }
    }
    return finish(std::move(points), noise, seed);
}

// Corners of a polygon turned by degrees about (cx, cy).
inline std::vector<Vec2f> turned(std::vector<Vec2f> corners, double degrees, double cx, double cy) {
    const double r = degrees * std::numbers::pi / 180;
    for (Vec2f& c : corners) {
        const double x = c.x - cx;
        const double y = c.y - cy;
        c = {static_cast<float>(cx + std::cos(r) * x - std::sin(r) * y),
             static_cast<float>(cy + std::sin(r) * x + std::cos(r) * y)};
    }
    return corners;
}

// The corners of the rectangle with centre (cx, cy) and sides w and h turned by degrees, starting at the
// corner (-w/2, -h/2) and going towards (+w/2, -h/2).
inline std::vector<Vec2f> rectangle(double cx, double cy, double w, double h, double degrees = 0) {
    const float x0 = static_cast<float>(cx - w / 2);
    const float x1 = static_cast<float>(cx + w / 2);
    const float y0 = static_cast<float>(cy - h / 2);
    const float y1 = static_cast<float>(cy + h / 2);
    return turned({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, degrees, cx, cy);
}

// The equilateral triangle with centroid (cx, cy) and circumradius r, the first corner in direction
// degrees from the centroid.
inline std::vector<Vec2f> equilateral(double cx, double cy, double r, double degrees = 90) {
    std::vector<Vec2f> corners;
    for (int i = 0; i < 3; ++i) {
        const double a = (degrees + 120.0 * i) * std::numbers::pi / 180;
        corners.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
    }
    return corners;
}

// The ellipse with centre (cx, cy), semi-axes a and b and its a axis turned by degrees, from the
// parameter angle start through sweep (both in degrees), a point every step units of arc or so.
inline std::vector<PathPoint> ellipse(double cx, double cy, double a, double b, double degrees, double start = 0,
                                      double sweep = 360, double step = 2, double noise = 0, unsigned seed = 1) {
    const double r = degrees * std::numbers::pi / 180;
    const double arc = sweep * std::numbers::pi / 180 * (a + b) / 2;
    const int count = std::max(2, static_cast<int>(std::round(arc / step)));
    std::vector<PathPoint> points;
    for (int i = 0; i <= count; ++i) {
        const double t = (start + sweep * i / count) * std::numbers::pi / 180;
        const double x = a * std::cos(t);
        const double y = b * std::sin(t);
        points.push_back(at(static_cast<float>(cx + std::cos(r) * x - std::sin(r) * y),
                            static_cast<float>(cy + std::sin(r) * x + std::cos(r) * y)));
    }
    return finish(std::move(points), noise, seed);
}

// The points the shared resampling of the line, triangle, rectangle and ellipse makes of the input.
inline std::vector<PathPoint> resampled(const std::vector<PathPoint>& input, float spacing = 10) {
    PredictedPath::ConfigurableLine line(input, false, spacing);
    line.resample(input, spacing);
    return line.points();
}

inline double length(const std::vector<PathPoint>& points) {
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
    return total;
}

}  // namespace stroke
