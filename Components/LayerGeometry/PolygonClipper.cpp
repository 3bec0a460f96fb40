#include "LayerGeometry/PolygonClipper.h"

#include <cmath>
#include <functional>

namespace {

using Point = PolygonClipper::Point;
using Edge = PolygonClipper::Edge;

// Inclusive; every comparison with NaN is false, so a NaN coordinate is outside.
bool isInside(Edge edge, float bound, const Point& p) {
    switch (edge) {
        case Edge::MaxX:
            return p.x <= bound;
        case Edge::MaxY:
            return p.y <= bound;
        case Edge::MinX:
            return p.x >= bound;
        case Edge::MinY:
            return p.y >= bound;
    }
    return false;
}

// Where q -> p crosses the bound line, in single precision and in this order of operations: the
// difference quotient, then the product, then the sum.
Point intersection(Edge edge, float bound, const Point& q, const Point& p) {
    if (edge == Edge::MaxX || edge == Edge::MinX) {
        const float slope = (p.y - q.y) / (p.x - q.x);
        return {bound, slope * (bound - q.x) + q.y};
    }
    const float slope = (p.x - q.x) / (p.y - q.y);
    return {slope * (bound - q.y) + q.x, bound};
}

}  // namespace

PolygonClipper::PolygonClipper(float minXBound, float minYBound, float maxXBound, float maxYBound) {
    maxX.edge = Edge::MaxX;
    maxX.bound = maxXBound;
    maxX.next = &maxY;
    maxY.edge = Edge::MaxY;
    maxY.bound = maxYBound;
    maxY.next = &minX;
    minX.edge = Edge::MinX;
    minX.bound = minXBound;
    minX.next = &minY;
    minY.edge = Edge::MinY;
    minY.bound = minYBound;
    minY.next = nullptr;
}

void PolygonClipper::Begin(std::vector<Point>& output) {
    output.clear();
    sink = &output;
    // Ready again, so that a clipper used twice does not join the second polygon to the first.
    for (Stage* stage : {&maxX, &maxY, &minX, &minY}) {
        stage->isFirst = true;
    }
}

void PolygonClipper::Clip(std::span<const Point> points, std::vector<Point>& output) {
    // Clipping a list in place: emptying the output first would lose the input. std::less orders
    // pointers into different arrays too.
    const std::less<const Point*> before;
    if (!points.empty() && !before(points.data(), output.data()) &&
        before(points.data(), output.data() + output.size())) {
        const std::vector<Point> copy(points.begin(), points.end());
        Clip(copy, output);
        return;
    }
    Begin(output);
    for (const Point& p : points) {
        feed(maxX, p);
    }
    Close();
}

void PolygonClipper::Close() {
    // In chain order, so that what closing one stage emits reaches the next before it closes. A stage
    // that never received a point has no edge to close.
    for (Stage* stage : {&maxX, &maxY, &minX, &minY}) {
        if (!stage->isFirst) {
            feed(*stage, stage->firstPoint);
        }
    }
}

void PolygonClipper::feed(Stage& stage, const Point& p) {
    const bool inside = isInside(stage.edge, stage.bound, p);
    if (stage.isFirst) {
        stage.firstPoint = p;
        stage.isFirst = false;
    } else {
        if (inside != stage.previousInside) {
            // An edge with a NaN or infinite end may have no crossing point; it is left out rather
            // than passed on as a NaN vertex.
            const Point crossing = intersection(stage.edge, stage.bound, stage.previousPoint, p);
            if (std::isfinite(crossing.x) && std::isfinite(crossing.y)) {
                output(stage, crossing);
            }
        }
        if (inside) {
            output(stage, p);
        }
    }
    stage.previousPoint = p;
    stage.previousInside = inside;
}

void PolygonClipper::output(Stage& stage, const Point& p) {
    if (stage.next) {
        feed(*stage.next, p);
    } else if (sink) {
        sink->push_back(p);
    }
}
