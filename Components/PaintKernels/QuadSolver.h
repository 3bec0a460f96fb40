#pragma once
// Quadrilateral solvers: for a point of a target image, where it falls within a quadrilateral given by four
// corners, as normalised coordinates (s, t) of the unit square that the caller scales to a source image.
// The bilinear map Q(s, t) = p0 + s·(p3 − p0) + t·(p1 − p0) + s·t·(p0 − p1 + p2 − p3) takes (0, 0) to p0,
// (1, 0) to p3, (1, 1) to p2 and (0, 1) to p1: s runs along p0 → p3, t along p0 → p1.
// A solver is read-only after construction; several threads may call solve on one solver at once.

#include <cstdint>

struct QuadPoint {
    float x = 0.0f, y = 0.0f;
};

class QuadSolver {
public:
    // corners: p0, p1, p2, p3 as x0, y0, ..., x3, y3; width and height are the source's size; the caller
    // applies the exponents to s and t (1 means none).
    QuadSolver(float width, float height, double powerX, double powerY, const float corners[8]);
    virtual ~QuadSolver() = default;

    // Replaces (x, y) by (s, t) and answers true; false, changing nothing, when the point has no solution.
    virtual bool solve(float& x, float& y) const = 0;

    // The corners of the rectangle (x, y, w, h): (x, y), (x, y + h), (x + w, y + h), (x + w, y).
    static void quadFromRect(float x, float y, float w, float h, float corners[8]);
    // Whether the quadrilateral is a parallelogram (opposite sides equal within 1e-9).
    static bool isParallelogram(const float corners[8]);

    QuadPoint corners[4];
    float width, height;
    double powerX, powerY;
};

// The inverse of the bilinear map (corner pin), in single precision.
class CornerWarpSolver : public QuadSolver {
public:
    CornerWarpSolver(float width, float height, double powerX, double powerY, const float corners[8]);
    bool solve(float& x, float& y) const override;

    QuadPoint reordered[4];  // p0, p3, p2, p1
};

// The inverse of the projective map that takes the unit square's (0, 0), (1, 0), (1, 1), (0, 1) to p0, p3,
// p2, p1. Answers true for every point (positions beyond the horizon are marked as outside the source),
// unless the quad has no area and so no inverse.
class PerspectiveWarpSolver : public QuadSolver {
public:
    PerspectiveWarpSolver(float width, float height, double powerX, double powerY, const float corners[8]);
    bool solve(float& x, float& y) const override;

    double adjoint[9];  // rows of the adjoint of [[a, b, c], [d, e, f], [g, h, 1]]
    bool singular = false;
};
