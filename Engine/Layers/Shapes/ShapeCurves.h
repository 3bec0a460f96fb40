#pragma once
// The curve services of the shapes, all through the curve kernel's program interface (the platform hook
// table's kernel entries, else the kernel's own): copying and freeing, and the box and the outline edges
// of a curve. The box and the edges come from installable services; the ones installed from the start
// polygonise the curve by arc length. With none installed a curve has no box and no edges, and its
// shape's fill mask stays empty.

#include <cstdint>
#include <memory>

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

}  // namespace shapecurves
