#pragma once
// The entry points through which the program uses the kernel: building and copying splines, curves
// from splines, releasing, the curve queries of the guide tools and the curve walker, end points, and
// the curve ruler's end extensions (og_spline_extend_start and og_spline_extend_end, OgSplineEdit.h).
// Codes are as each entry lists; none prints. Also the table of the entries the paint core calls
// through its platform hooks, with the kernel's own functions in it.
struct og_spline;
struct og_curve;

// A lone spline of degree m with n spans (empty ones included). knots (optional): the n + 2m - 1
// stored knots from the leftmost; values within 1e-10 (times the domain length when above 1) of the
// current distinct knot share it, at most m times; without, uniform clamped knots 0..n. points
// (optional): n + m points of dim coordinates, then the weight when rational, stride doubles apart
// (packed for a stride of 0 or less); without, point i is (i, 0, ...) of weight 1. status 0; null
// with status -1 for m < 1, -2 for n < 1, -3 for a bad knot array (a knot not finite included), -4 for
// dim < 1, -5 for a coordinate or weight that is not finite.
og_spline* og_spline_from_data(int m, int n, const double* knots, int stride, const double* points, int dim,
                               int rational, int* status);
// A copy of the spline (form determined first, box copied, no attachments) linked between next and
// prev, before next, after prev, or alone; null for null.
og_spline* og_copy_spline(og_spline* spline, og_spline* next, og_spline* prev);
// 1 when the curve's start and end points lie within 1e-6 of each other, else 0 (also for null).
int og_curve_is_closed(og_curve* curve);

// Evaluation at t (right-hand limits at knots), into the caller's arrays of the curve's dimension:
// 0; -1 an output missing, -2 no curve, -3 the evaluation failed. og_curve_eval_d2 answers -3, -4 or
// -5 when the point, the first or the second derivative fails.
int og_curve_eval_point(og_curve* curve, double t, double* point);
int og_curve_eval_tangent(og_curve* curve, double t, double* derivative);
int og_curve_eval_second(og_curve* curve, double t, double* second);
int og_curve_eval_d2(og_curve* curve, double t, double* point, double* derivative, double* second);

// Arc length from the curve's start to *t, or with t null to the curve's point nearest to point; an
// object other than a curve goes through a temporary curve. 0; -1 no length output, -2 no object,
// -3 no curve could be made, -4 no nearest point, -5 / -6 the length did not converge (the best
// estimate is still written).
int og_curve_length_to_point(void* object, const double* point, double* t, double* length);
// The first or last point of a spline or curve: 0. og_start_point: -1 no point, -2 no object or
// another class. og_end_point: -1 no object, -2 another class, -3 no point.
int og_start_point(void* object, double* point);
int og_end_point(void* object, double* point);

// The kernel entries the paint core reaches through its platform hooks.
struct og_program_calls {
    int (*free)(void* obj_address);
    int (*curve_is_closed)(og_curve* curve);
    og_curve* (*curve_from_spline)(og_spline* spline);
    double (*curve_length)(og_curve* curve, double tol, int* count);
    int (*curve_eval_tangent)(og_curve* curve, double t, double* derivative);
    int (*curve_length_to_point)(void* object, const double* point, double* t, double* length);
    int (*curve_point_at_length)(og_curve* curve, double s, double tol, double* point, double* t, int* flag);
    og_curve* (*curve_copy)(og_curve* curve, og_curve* into);
    og_spline* (*copy_spline)(og_spline* spline, og_spline* next, og_spline* prev);
    double (*spline_length)(og_spline* spline, double tol, int* count);
    int (*spline_point_at_length)(og_spline* spline, double s, double tol, double* point, double* t,
                                  int* flag);
    // Null in a table that lacks it: callers then ask by the length from the start. tangent may be null.
    int (*curve_point_after)(og_curve* curve, double t0, double ds, double tol, double* point, double* t,
                             int* flag, double* tangent);
    // Null in a table that lacks it: callers then ask curve_point_at_length. tangent may be null.
    int (*curve_point_at_length_stepped)(og_curve* curve, double s, double tol, double* point, double* t,
                                         int* flag, double* tangent);
};
// The table of the kernel's own entries.
const og_program_calls& og_program_calls_builtin();
