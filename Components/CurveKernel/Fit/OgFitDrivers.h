#pragma once
// Curve fitting on top of the least-squares fitter: the control points of an existing spline (its
// degree, knots and parametrisation stay) are fitted to points, tangent directions and derivative
// values, with hard end conditions and two fairing terms that penalise the first and second derivative
// along the spline; the single-condition helpers that add one geometric condition to a fit; the span
// sampler that places fairing samples; and small matrix helpers. Data arrays hold one pointer per
// item; null items are skipped.
struct og_fit;
struct og_spline;
struct og_snode;

// Sample parameters of a spline, span by span: k sub-intervals per non-empty span, their midpoints
// (mode 1) or start points (mode 2).
struct og_span_sampler {
    double value;
    int mode;
    int state;  // -1 before the first value, 0 running, 1 finished
    og_spline* spline;
    og_snode* span;  // the node starting the current span
    double end;      // the domain end
    int index;       // sub-interval within the span
    int k;
    double step;
};

// k = 0: (m + n - 1) / (distinct spans) + 1; k < 0: m - k. 0, or -1 for a spline without spans.
int og_span_sampler_init(og_spline* spline, int k, og_span_sampler* it, int mode);
// Nonzero while a value is available: -1 for the first value of a span, 1 within it (mode 2: also the
// domain end after the last span); 0 when finished.
int og_span_sampler_next(og_span_sampler* it);

// Fit to N points at params; a start and end point (held exactly) and start and end tangent directions
// are optional, w1 and w2 weight the fairing of the first and second derivative (1e-20 or less: off).
// 0 success, 1 failure.
int og_fit_spline_points(og_spline* spline, int N, const double* const* points, const double* params,
                         const double* P_start, const double* T_start, const double* P_end,
                         const double* T_end, double w1, double w2);
// Soft points, tangent directions and first derivatives at params (N of each, any array may be null),
// hard ones at hard_params (M of each). 0; 4 periodic closure failed; 10 no room for a hard row; 1, 3,
// 2 a hard point, derivative or tangent failed; 1 preparation failed; -s for a solve status s.
int og_spline_fit_general(og_spline* spline, int N, const double* const* points,
                          const double* const* tangents, const double* const* derivs, const double* params,
                          int M, const double* const* hard_points, const double* const* hard_tangents,
                          const double* const* hard_derivs, const double* hard_params, double w1, double w2);
int og_spline_fit_simple(og_spline* spline, int N, const double* const* points, const double* const* derivs,
                         const double* params, int M, const double* const* hard_points,
                         const double* const* hard_derivs, const double* hard_params, double w1, double w2);

// Row pointers to one block of rows x cols doubles; null for rows <= 0.
double** og_alloc_matrix(int rows, int cols);
void og_free_matrix(double*** m, int rows, int cols);

// count parameters evenly over S1's domain, each point projected onto S2: pairs (an n x 2 matrix, null
// when n is 0) of (t on S1, parameter on S2) for the samples whose projection was found. 0, or -1.
int og_spline_projection_samples(og_spline* S1, og_spline* S2, int count, double*** pairs, int* n);

// Single conditions on fit object i at *t. Status -1 outside coordinates mode; -2 (tangent direction)
// when object i is not a spline; -3 (tangent direction, point on line) for a dimension other than 2 or
// 3; otherwise the largest commit status.
void og_fit_tangent_direction_hard(og_fit* fit, int i, const double* t, const double* dir, int* status);
void og_fit_tangent_direction_soft(og_fit* fit, int i, const double* t, const double* dir, double w,
                                   int* status);
void og_fit_point_on_line_hard(og_fit* fit, int i, const double* t, const double* q, const double* dir,
                               int* status);
void og_fit_point_on_line_soft(og_fit* fit, int i, const double* t, const double* q, const double* dir,
                               double w, int* status);
void og_fit_point_on_plane_hard(og_fit* fit, int i, const double* t, const double* q, const double* n,
                                int* status);
void og_fit_point_on_plane_soft(og_fit* fit, int i, const double* t, const double* q, const double* n,
                                double w, int* status);
// S''(t) = 0 softly (weight w / m) at every midpoint sample of spline i; status 1 when it is not a spline.
void og_fit_soft_fairing(og_fit* fit, int i, double w, int* status);
// Fit object 0 at t follows object 1 at uv: one combination, right-hand side S_i(t) - S_j(uv) evaluated
// now from objects i and j; hard when w is null.
void og_fit_tie_to_surface(og_fit* fit, int i, double t, int j, const double* uv, const double* w,
                           int* status);
// +1/count object 0 at t and -1/count object 1 at each of count points (at most 49), right-hand side
// S_i(t) minus the mean of S_j at the points.
void og_fit_tie_to_mean(og_fit* fit, int i, int count, double t, int j, const double* uv_list,
                        const double* w, int* status);
// No surface class is registered: status 1 for every object.
void og_fit_surface_closure(og_fit* fit, int i, int* status);
