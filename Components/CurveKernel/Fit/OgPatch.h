#pragma once
// The fitter's working form of a tensor-product B-spline with any number of parametric directions: one
// for a spline, two for a surface. Control points are addressed by multi-index in row-major order (the
// last direction varies fastest); per direction the knots are addressable from -(degree - 1) to
// ncp - 1 and the domain is [knots[0], knots[spans]]. A patch made from a spline shares its control
// points; a uniform patch owns one block of them. Evaluation works on at most OG_PATCH_MAX_DIRS
// directions of degree up to OG_PATCH_MAX_DEGREE, checked on entry.
#include "CurveKernel/Objects/OgLimits.h"

struct og_spline;

// Basis values below this do not count towards a parameter's influence.
constexpr double OG_PATCH_INFLUENCE_MIN = 1e-10;

struct og_patch {
    int ndir;
    int dim;  // coordinates per control point, not counting a weight
    int rat;  // nonzero when each control point carries its weight at coordinate dim
    int* degree;
    int* spans;
    int* ncp;  // degree + spans
    int* periodic;
    double** points;  // product of ncp pointers
    double** knots;   // per direction, index 0 at the domain start
    void* source;     // the object whose points the patch shares, or null when it owns them
};

// A patch owning N * dim uninitialised coordinates with clamped uniform knots on [0, spans]. Null with
// status 1 on allocation failure, -1 for a direction count or degree outside the limits or no spans.
og_patch* og_patch_new_uniform(int ndir, const int* degrees, const int* spans, int dim, int* status);
// Fills a caller's record from the spline (sharing its points); status 0, 1 on allocation failure, -1
// for a null or incomplete spline or a degree outside the limits (record untouched).
int og_patch_from_spline(og_patch* patch, og_spline* spline, int* status);
// Knots and the first dim coordinates of every point into target of the same shape (null: a new
// uniform patch); null for another shape.
og_patch* og_patch_copy(const og_patch* patch, og_patch* target);
void og_patch_release(og_patch* patch, int* status);
void og_patch_free(og_patch** patch, int* status);

int og_patch_point_count(const og_patch* patch);
double* og_patch_point(const og_patch* patch, const int* multi);
// strides[ndir - 1] = dim (by coordinate) or 1; strides[i] = strides[i + 1] * ncp[i + 1].
void og_patch_strides(const og_patch* patch, int by_coordinate, int* strides);
// Odometer step over the masked directions, last first; 1 while a new combination was produced, 0
// (every masked digit back at 0) after the last.
int og_index_next(int ndir, const int* limits, int* multi, const int* mask);

// Span of t in one direction's knots (index 0 at the domain start): periodic t wraps by whole periods,
// a negative order takes the span left of a knot. t_used (may be null) receives the parameter used.
int og_knot_span(const double* knots, int spans, int periodic, double t, int* span, double* t_used,
                 int order);

// Partial derivative of the given order per direction (negative: left-sided) at params into out (dim
// doubles, control points combined as stored). 0, or -1 with status -1 outside the limits.
int og_patch_eval(const og_patch* patch, const double* params, const int* orders, double* out, int* status);
// Sum over directions i of direction[i] times the first partial in direction i. 0, or -1.
int og_patch_dir_deriv(const og_patch* patch, const double* params, const double* direction, double* out);
// range = (lo, mid, hi) control indices in direction dir whose basis derivative of order |order| at t
// reaches OG_PATCH_INFLUENCE_MIN, at most want of them, mid the largest. status 0; 1 fewer than want
// qualified; -1 none; -2 bad arguments.
void og_patch_influence(const og_patch* patch, double t, int order, int want, int* range, int* status,
                        int dir);
// Coordinate i of every control point (i < min(ndir, dim)) becomes the Greville abscissa of its index in
// direction i: the patch maps the parameter space onto itself.
void og_patch_set_greville(og_patch* patch);
