#pragma once
// PolygonClipper: streaming Sutherland-Hodgman clipping of a closed polygon against an axis-aligned
// rectangle. Four edge stages are chained max-x -> max-y -> min-x -> min-y -> sink; each stage hands a
// point on as soon as it is known, so no intermediate polygon is built. The bounds are inclusive; a
// point with a NaN coordinate is outside.
//
// Clip() runs the whole sequence. A user that feeds points itself calls Begin(), AddPoint() for each
// point and Close(), which runs the closing sequence of the stages.

#include <cstdint>
#include <span>
#include <vector>

#include "Base/Linear/Vector2.h"

class PolygonClipper {
public:
    using Point = omLinear::Point2f;

    enum class Edge : std::uint8_t { MaxX, MaxY, MinX, MinY };

    struct Stage {
        Edge edge = Edge::MaxX;
        float bound = 0;        // the clip coordinate of the edge
        Stage* next = nullptr;  // the stage receiving this one's output; null: the clipper's sink
        bool isFirst = true;    // no point received yet
        Point firstPoint;
        Point previousPoint;
        bool previousInside = false;
    };

    // Keeps minX <= x <= maxX and minY <= y <= maxY; the stages linked in order and ready.
    PolygonClipper(float minX, float minY, float maxX, float maxY);

    // The stages point at each other: a copy would feed the original's stages.
    PolygonClipper(const PolygonClipper&) = delete;
    PolygonClipper& operator=(const PolygonClipper&) = delete;

    // Empties output and writes into it the clipped polygon; the last input point connects back to
    // the first. Fewer than three points come out when nothing, or only a point or a line, remains.
    // The output may be the input's own list.
    void Clip(std::span<const Point> points, std::vector<Point>& output);

    // Empties output, makes it the sink and readies every stage.
    void Begin(std::vector<Point>& output);
    // Feeds one point into the first (max-x) stage.
    void AddPoint(const Point& p) { feed(maxX, p); }
    // Closes the chain: each stage, in order, is fed its own first point.
    void Close();

    std::vector<Point>* sink = nullptr;
    Stage maxX;
    Stage maxY;
    Stage minX;
    Stage minY;

private:
    void feed(Stage& stage, const Point& p);
    void output(Stage& stage, const Point& p);
};
