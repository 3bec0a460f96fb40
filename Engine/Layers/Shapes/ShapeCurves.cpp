#include "Layers/Shapes/ShapeCurves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/PlatformHooks.h"
#include "CurveKernel/Objects/OgProgramApi.h"

namespace {

const og_program_calls& kernel() {
    return platformHooks.curveKernel != nullptr ? *platformHooks.curveKernel : og_program_calls_builtin();
}

// Points along the curve every quarter pixel of arc length (16 to 262,144 of them); empty when the curve
// has no finite length or a point cannot be evaluated.
std::vector<double> samplePoints(og_curve* curve) {
    const og_program_calls& k = kernel();
    int unconverged = 0;
    const double length = k.curve_length(curve, 1e-4, &unconverged);
    if (!std::isfinite(length) || length <= 0.0 || length > 1.0e6) {
        return {};
    }
    const int32_t n = std::clamp(int32_t(std::ceil(length / 0.25)), 16, 1 << 18);
    std::vector<double> points;
    points.reserve(size_t(n) * 2);
    for (int32_t i = 0; i < n; ++i) {
        double point[4] = {0, 0, 0, 0};
        double t = 0.0;
        int flag = 0;
        if (k.curve_point_at_length(curve, length * double(i) / double(n), 1e-4, point, &t, &flag) == 0 ||
            !std::isfinite(point[0]) || !std::isfinite(point[1])) {
            return {};
        }
        points.push_back(point[0]);
        points.push_back(point[1]);
    }
    return points;
}

bool kernelBoundingBox(og_curve* curve, ShapeCurveBox& box) {
    const std::vector<double> points = samplePoints(curve);
    if (points.empty()) {
        return false;
    }
    box.minimum[0] = box.maximum[0] = points[0];
    box.minimum[1] = box.maximum[1] = points[1];
    for (size_t i = 2; i < points.size(); i += 2) {
        box.minimum[0] = std::min(box.minimum[0], points[i]);
        box.maximum[0] = std::max(box.maximum[0], points[i]);
        box.minimum[1] = std::min(box.minimum[1], points[i + 1]);
        box.maximum[1] = std::max(box.maximum[1], points[i + 1]);
    }
    return true;
}

// A sample line through a vertex where the outline passes on meets both of its edges: points are kept off
// the quarter-pixel sample lines, as the selection keeps its polygons.
double offSampleLines(double v) {
    const double fraction = std::fabs(v - std::trunc(v));
    return fraction == 0.0 || fraction == 0.25 || fraction == 0.5 || fraction == 0.75 ? v + 0.003921569 : v;
}

// The curve as a closed polygon of its sample points; the box does not cut it (the rasteriser clamps).
ShapeEdge* kernelEdgeList(og_curve* curve, const ilTile&, int32_t& count) {
    std::vector<double> points = samplePoints(curve);
    for (double& v : points) {
        v = offSampleLines(double(float(v)));
    }
    const size_t n = points.size() / 2;
    if (n < 3) {
        return nullptr;
    }
    ShapeEdge* edges = new ShapeEdge[n];
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        edges[i] = ShapeEdge{float(points[2 * i]), float(points[2 * i + 1]), float(points[2 * j] - points[2 * i]),
                             float(points[2 * j + 1] - points[2 * i + 1])};
    }
    count = int32_t(n);
    return edges;
}

// Positions every ~spacing of arc length from start to end; a closed curve (its end on its start) does
// not repeat its start, so no spot gets two stamps.
bool kernelPointsAlong(og_curve* curve, double spacing, std::vector<double>& out) {
    out.clear();
    const og_program_calls& k = kernel();
    int unconverged = 0;
    const double length = k.curve_length(curve, 1e-4, &unconverged);
    if (!std::isfinite(length) || length <= 1e-9 || length > 1.0e6 || !(spacing > 0.0)) {
        return false;
    }
    const int32_t n = int32_t(std::clamp(std::ceil(length / std::max(spacing, 0.0625)), 1.0, double(1 << 22)));
    out.reserve(size_t(n + 1) * 2);
    for (int32_t i = 0; i <= n; ++i) {
        double point[4] = {0, 0, 0, 0};
        double t = 0.0;
        int flag = 0;
        if (k.curve_point_at_length(curve, length * double(i) / double(n), 1e-4, point, &t, &flag) == 0 ||
            !std::isfinite(point[0]) || !std::isfinite(point[1])) {
            out.clear();
            return false;
        }
        out.push_back(point[0]);
        out.push_back(point[1]);
    }
    const size_t last = out.size() - 2;
    if (n > 1 && std::hypot(out[last] - out[0], out[last + 1] - out[1]) < 1e-6) {
        out.resize(last);
    }
    return true;
}

ShapeCurveServices installed = kernelShapeCurveServices();

}  // namespace

const ShapeCurveServices& kernelShapeCurveServices() {
    static const ShapeCurveServices services{&kernelBoundingBox, &kernelEdgeList, &kernelPointsAlong};
    return services;
}

void installShapeCurveServices(const ShapeCurveServices* services) {
    installed = services != nullptr ? *services : ShapeCurveServices{};
}

namespace shapecurves {

og_curve* Copy(og_curve* curve) {
    return curve != nullptr ? kernel().curve_copy(curve, nullptr) : nullptr;
}

void Free(og_curve*& curve) {
    if (curve != nullptr) {
        kernel().free(&curve);
        curve = nullptr;
    }
}

bool BoundingBox(og_curve* curve, ShapeCurveBox& box) {
    return curve != nullptr && installed.boundingBox != nullptr && installed.boundingBox(curve, box);
}

std::unique_ptr<ShapeEdge[]> EdgeList(og_curve* curve, const ilTile& box, int32_t& count) {
    count = 0;
    if (curve == nullptr || installed.edgeList == nullptr) {
        return {};
    }
    int32_t n = 0;
    std::unique_ptr<ShapeEdge[]> edges(installed.edgeList(curve, box, n));
    // A stale or negative count never reaches an array that is not there.
    count = edges ? (n > 0 ? n : 0) : 0;
    if (count == 0) {
        edges.reset();
    }
    return edges;
}

std::vector<double> PointsAlong(og_curve* curve, double spacing) {
    std::vector<double> points;
    if (curve == nullptr || installed.pointsAlong == nullptr || !installed.pointsAlong(curve, spacing, points) ||
        points.size() % 2 != 0) {
        points.clear();
    }
    return points;
}

}  // namespace shapecurves
