#pragma once
// Locating the span that holds a parameter: on a spline (the node that starts the span, kept in its
// node field), on a curve (first the spline, kept in bs, then the span), and in a sorted knot array;
// with the small queries over knot runs that knot operations and fitting use. Two nodes share a knot
// only when they hold the same knot pointer.
struct og_spline;
struct og_snode;
struct og_curve;

// Each sets spline->node; 1 when x lies in the domain, else 0. The closed search takes the span that
// contains x at either end; the left flavour gives a knot to the span on its left, the right flavour to
// the span on its right. A periodic spline wraps x into its domain for the search.
int og_spline_find_span(double x, og_spline* spline);
int og_spline_find_span_left(double x, og_spline* spline);
int og_spline_find_span_right(double x, og_spline* spline);
// The node starting the span of x (a knot belongs to the span on its right), x wrapped for a closed
// spline and written back; node is not changed. Null for a null or incomplete spline.
og_snode* og_spline_node_at(og_spline* spline, double* x);
og_snode* og_spline_node_at_value(og_spline* spline, double x);

// Sets bs and its node; x wrapped for a closed curve and written back. 1 inside, 0 outside, -1 for a
// null curve, bs0 or x.
int og_curve_find_span(og_curve* curve, double* x);
// Sets bs; 1 found, 0 not (find_spline then leaves bs on the last spline).
int og_curve_find_spline(double x, og_curve* curve);
int og_curve_find_spline_left(double x, og_curve* curve);
int og_curve_find_spline_right(double x, og_curve* curve);

// Index lo of a sorted knot array with U[lo] <= x < U[lo + 1]: -2 for count < 2, -1 below U[0], count
// above U[count - 1], count - 1 at it, count - 2 at or above U[count - 2].
int og_find_interval(double x, const double* U, int count);
int og_knot_multiplicity(const og_snode* node);
int og_nodes_for_spans(const og_snode* node, int k, int offset);
int og_spline_distinct_spans(const og_spline* spline);
int og_curve_distinct_spans(const og_curve* curve);
// The knots of every node, leftmost first, to U[1 - m], U[2 - m], ...; U[0] gets node0's knot.
void og_spline_get_knots(const og_spline* spline, double* U);
double* og_spline_last_point(const og_spline* spline);
