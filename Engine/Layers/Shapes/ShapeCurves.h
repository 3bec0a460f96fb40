#pragma once
// The curve services of the shapes, all through the curve kernel's program interface (the platform hook
// table's kernel entries, else the kernel's own): copying and freeing, the box and the outline edges of
// a curve, and the points along it where the stroke lays its stamps. These come from installable
// services; the ones installed from the start measure the curve by arc length. With none installed a
// curve has no box, no edges and no points, and its shape's masks stay empty.

#include <cstdint>
#include <memory>
#include <vector>

struct og_curve;
struct ilTile;

// One straight edge of an outline: start point and the vector to the end point, in mask pixels.
struct ShapeEdge {
    float x = 0.0f, y = 0.0f, dx = 0.0f, dy = 0.0f;
};

struct ShapeCurveBox {
    double minimum[2] = {0.0, 0.0};
    double maximum[2] = {0.0, 0.0};
};

struct ShapeCurveServices {
    // The curve's box; false when it has none.
    bool (*boundingBox)(og_curve* curve, ShapeCurveBox& box) = nullptr;
    // The closed outline of the curve within the box as new[]-allocated edges (count written); null for none.
    ShapeEdge* (*edgeList)(og_curve* curve, const ilTile& box, int32_t& count) = nullptr;
    // Points along the curve at even arc-length steps of about spacing pixels, both ends included (a
    // closed curve's end only once), as x, y pairs in out; false (out empty) for a curve of no length.
    bool (*pointsAlong)(og_curve* curve, double spacing, std::vector<double>& out) = nullptr;
};

// Installs the services (copied); null removes them.
void installShapeCurveServices(const ShapeCurveServices* services);
// The kernel polygonisation: sample points every quarter pixel of arc length, joined into a closed outline.
const ShapeCurveServices& kernelShapeCurveServices();

namespace shapecurves {

// A deep copy; null for null.
og_curve* Copy(og_curve* curve);
// Frees the curve and clears the pointer; nothing for null.
void Free(og_curve*& curve);
bool BoundingBox(og_curve* curve, ShapeCurveBox& box);
// The edges within the box; empty (count 0) when the service gives none.
std::unique_ptr<ShapeEdge[]> EdgeList(og_curve* curve, const ilTile& box, int32_t& count);
// The stroke's dab centres along the curve; empty when the service gives none.
std::vector<double> PointsAlong(og_curve* curve, double spacing);

}  // namespace shapecurves
