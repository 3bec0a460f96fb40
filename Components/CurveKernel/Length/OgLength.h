#pragma once
// Arc length of splines and curves to a tolerance, the length from the start to a parameter, and the
// parameter and point at a length. A spline keeps the lengths of its spans in an arc-length table
// (attachment type 21), released with its other attachments whenever it changes; a table serves every
// request whose tolerance is at least the table's minus 1e-6, so repeated queries integrate only the
// part of one span. Tolerances of 0 or less mean 1e-6.
struct og_spline;
struct og_snode;
struct og_curve;

struct og_arc_entry {
    og_arc_entry* next;  // closed ring in span order
    og_arc_entry* prev;
    og_snode* span;  // the node that starts the span
    double length;
};

struct og_arc_table {
    double tolerance;
    double total;
    og_arc_entry* first;
};

og_arc_table* og_arc_table_new(double tol);
// A new entry for the span, after prev (a ring of one when prev is null).
og_arc_entry* og_arc_table_add(og_arc_entry* prev, og_snode* span);
// og_arc_table_free (the release of attachment type 21) is declared in OgAttachment.h.
// Releases the spline's table alone: for edits that change its spans but keep its other attachments.
void og_spline_drop_lengths(og_spline* spline);

// Length with count = spans (splines) whose integration did not converge; 0 for null.
double og_spline_length(og_spline* spline, double tol, int* count);
double og_curve_length(og_curve* curve, double tol, int* count);
// The span starting at the spline's node; flag 1 when its integration did not converge.
double og_span_length(og_spline* spline, double tol, int* flag);
// Between two parameters of one span.
double og_length_between(og_spline* spline, double a, double b, double tol, int* flag);
// |C'(t)| over dim coordinates, on the span of the spline (context) at its node.
double og_speed(double t, void* context);
// Length of the circular arc through three points.
double og_arc_length3(const double* p, const double* q, const double* r, int dim);

// From the start of the curve (spline, span at node) to t; flag 1 when an integration behind it did
// not converge (the best estimate is still used).
double og_curve_length_to_param(og_curve* curve, double t, double tol, int* flag);
double og_spline_length_to_param(og_spline* spline, double t, double tol, int* flag);
double og_span_length_to_param(og_spline* spline, double t, double tol, int* flag);

// Point (dim doubles) and parameter at arc length s: 1 inside, 2 at the start, 3 at the end, 0 for
// null or when the point could not be evaluated; flag 1 when an integration did not converge or the
// search for the length did not settle.
int og_spline_point_at_length(og_spline* spline, double s, double tol, double* point, double* t, int* flag);
int og_curve_point_at_length(og_curve* curve, double s, double tol, double* point, double* t, int* flag);
// At length s beyond parameter t0.
int og_curve_point_at_length_from(og_curve* curve, double t0, double s, double tol, double* point, double* t,
                                  int* flag);
// At arc length ds (either sign) from the parameter t0 of the spline the curve's last query left
// current (curve->bs), integrating only the piece between them: 1, or 0 when the target leaves t0's
// span (or nothing could be evaluated), where the caller asks by the length from the start instead.
// tangent (dim doubles, may be null): the derivative there, as og_curve_eval_tangent gives it.
int og_curve_point_after(og_curve* curve, double t0, double ds, double tol, double* point, double* t, int* flag,
                         double* tangent = nullptr);
// At arc length s from the curve's start, as og_curve_point_at_length, with the span found by the kept
// span lengths and the rest stepped from the span's start as og_curve_point_after steps (on the span's
// kept form): 1, or 0 within tol of either end and wherever the step fails, where the caller asks
// og_curve_point_at_length instead. tangent (dim doubles, may be null) as og_curve_point_after gives it.
int og_curve_point_at_length_stepped(og_curve* curve, double s, double tol, double* point, double* t, int* flag,
                                     double* tangent = nullptr);
// At the fraction f of the whole length.
int og_spline_point_at_fraction(og_spline* spline, double f, double tol, double* point, double* t, int* flag);
int og_curve_point_at_fraction(og_curve* curve, double f, double tol, double* point, double* t, int* flag);
// Parameter and point at length s into the span at the spline's node, whose length is L: 1, 0 for null
// or when the point could not be evaluated.
int og_span_param_at_length(og_spline* spline, double s, double L, double tol, double* point, double* t,
                            int* flag);
// Parameter u in [0, 1] of the rational quadratic arc with end points p, r (weights wp, wr) and middle
// point q at the fraction f of its length from p; flag 1 and u = f for a degenerate arc.
double og_arc_param_at_length(const double* p, double wp, const double* q, const double* r, double wr, double f,
                              double* u, int dim, int* flag);
