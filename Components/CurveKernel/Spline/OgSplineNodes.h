#pragma once
// Node helpers of og_spline (creating, linking and releasing nodes with their points and shared knots),
// the conversions between rational forms, span extraction to Bezier form and the conversions between
// Bezier and power forms of one-span splines.
#include "CurveKernel/Spline/OgSpline.h"

struct og_result_node;

// Nodes come from the allocation hook; points and knots are separate arrays of doubles.
og_snode* og_snode_new(og_snode* next, og_snode* prev, double* Pw, double* t);
// A node with a new point copied from n coordinates (none when coords is null) and no knot.
og_snode* og_snode_new_copy(og_snode* next, og_snode* prev, int n, const double* coords);
// A new point array of n coordinates, copied from coords or zero.
void og_snode_set_point(og_snode* node, int n, const double* coords);
double* og_snode_new_knot(og_snode* node, double value);
void og_snode_share_knot(og_snode* node, const og_snode* from);
void og_snode_clear_knot(og_snode* node);
void og_snode_free_point(og_snode* node, int n);
void og_snode_free_knot(og_snode* node);
// Unlinks the node, releases its point (n doubles), its knot unless a neighbour shares it, and the
// node; clears the pointer.
void og_snode_free(og_snode** node, int n);
// Releases every node reachable forward, then backward, then the node itself.
void og_snode_free_list(og_snode** node, int n);

// Rational forms: (x, w) <-> (w x, w).
void og_spline_to_homogeneous(og_spline* spline);
void og_spline_to_nonhomogeneous(og_spline* spline);
// On up to count nodes from node: direction 1 multiplies the first d coordinates by the weight at d,
// any other divides them; weights 0 and 1 and d <= 0 are skipped.
void og_snodes_convert_rational(int direction, og_snode* node, int count, int d);

// One-span conversions between Bezier and power form.
void og_bezier_to_power(og_spline* spline);
void og_power_to_bezier(og_spline* spline);
void og_power_std_toggle(og_spline* spline);

// Bezier points of the non-empty span that starts at node, (m + 1) * width doubles, homogeneous for a
// rational spline; 0, or 1 when there is no such span.
int og_spline_span_bezier(const og_spline* spline, const og_snode* node, double* out);
// The point at the start (end 0) or end (end 1) of the domain as width doubles, homogeneous for a
// rational spline, from the first or last non-empty span; 0, or 1 without a span.
int og_spline_end_value(const og_spline* spline, int end, double* out);

// The span at the spline's current node as a one-span Bezier spline (target, or one from the pool).
og_spline* og_spline_extract_span(og_spline* spline, og_spline* target);
// The same points into caller storage: one flat array (degree up to 50) or m + 1 row pointers.
int og_spline_span_points(og_spline* spline, double* out, int pointer_rows);
og_spline* og_span_to_power(og_spline* spline, og_spline* target, int* status);
// dst[i] = src[i] / i! for i = 0..k.
void og_taylor_scale(const double* src, double* dst, int k);
// Position and derivatives up to order k of a one-span power-form spline into the result chain; work
// holds max(k, m) + 1 arrays of width doubles, one after the other.
int og_power_eval_core(double t, int k, og_spline* spline, og_result_node* results, double* work);
