#pragma once
// Knot vectors chosen from data (uniform, chord length, centripetal, averaged over sections, given), the
// Greville abscissae and refined parameter lists, and the normalisation of a spline's parametrisation.
// The knots are written on an existing node list: every value is newly allocated, runs share one.
struct og_spline;
struct og_snode;

// k (count - 1) + 1 values: each source value followed by k - 1 evenly spaced ones towards the next.
// Into out when given (null when *count_out is not 0 and differs), else a new array; *count_out is set.
double* og_refine_parameters(const double* values, int count, double* out, int* count_out, int k);
// The n + m Greville abscissae, into out when given (null when *count is not 0 and differs), else a new
// array; *count is set when given.
double* og_spline_greville(const og_spline* spline, double* out, int* count);
// Knots from the n + 1 data points of a chain (their Pw; the parameter of choice 3 as coordinate dim):
// choice 0 chord length, 1 uniform, 2 centripetal, 3 given parameters (uniform when they do not rise by
// at least 1e-10). Both ends clamped.
void og_spline_parametrise(og_spline* spline, const og_snode* points, int choice);
// Knots a, a + h, ..., b with h = (b - a) / n; clamped ends, or continued by h on a periodic spline.
void og_spline_uniform_knots(double a, double b, og_spline* spline);
// The k knots after node redistributed by the chord lengths through the k points of the chain.
void og_spline_chord_reparam_span(og_spline* spline, int k, const og_snode* points);
// target's knots: running averages of the knot spans of count splines of its degree and node structure.
void og_average_knots(int count, og_spline* const* splines, og_spline* target);
// target's clamped knots from the mean distances of corresponding control points of consecutive sections
// (the chain of splines from sections, target->n + 1 of them).
void og_average_chord_knots(og_spline* sections, og_spline* target);
// Sum of the distances between consecutive control points; 0 for null or missing nodes.
double og_control_polygon_length(const og_spline* spline);
// Any of: the domain mapped onto [0, control polygon length]; the speed made continuous across every
// C0 knot by rescaling the parameter to its right; every interior knot removed that can go within tol.
void og_spline_normalize(og_spline* spline, int chord, int speed, int remove, double tol);
