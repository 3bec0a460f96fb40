#pragma once
// Whether a spline or curve is open, closed or closed with periodic control data (kept lazily in its
// form field, -2 until asked), the clamped-end and single-Bezier predicates that decide it, the exact
// end points, and the recognition of lines and conics among one-span splines.
struct og_spline;
struct og_curve;

// 0 open, 1 closed, 2 closed with periodic control data, for a spline or a curve, with a knot and a
// point tolerance.
int og_spline_form(const void* object, double knot_tol, double point_tol);
// Computes and stores the form with tolerances scaled to the spline's box and domain.
int og_spline_form_compute(og_spline* spline);
int og_spline_form_cached(og_spline* spline);
void og_spline_form_reset(og_spline* spline);
void og_spline_set_form(og_spline* spline, int value);

int og_spline_is_clamped(const og_spline* spline);
int og_spline_end_clamped(const og_spline* spline, int at_end);
int og_spline_is_bezier(const og_spline* spline);
// Sets and returns ctype: line, parabola, ellipse or hyperbola for one-span splines of degree 1 and 2.
int og_spline_classify_type(og_spline* spline);

// The first (end 0) or last (end 1) point of the spline, dim coordinates: the end control point of a
// clamped end, else the point of the end span at the end knot.
void og_spline_end_point(og_spline* spline, int end, double* P);

// -1 when the splines do not join, else 0, 1 or 2; stored only when the form was -2.
int og_curve_form_compute(og_curve* curve);
int og_curve_form_cached(og_curve* curve);
void og_curve_form_reset(og_curve* curve);
void og_curve_set_form(og_curve* curve, int value);
// Counts the ring's splines from bs0 (stopping at a missing next) into nbs; returns the count.
int og_curve_count_splines(og_curve* curve);
