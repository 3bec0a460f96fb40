#pragma once
// Straight pieces as degree-1 splines: a segment between two points over its length or a given domain,
// and a polyline through the points of a vector list with chord-length knots.
struct og_curve;
struct og_spline;
struct og_vec_list;

// The segment over [0, |P1 - P0|] (curve type OG_LINE); null when the points lie within 1e-6.
og_spline* og_line_segment(const double* P0, const double* P1, int dim);
// The segment over [t0, t1]; null when the domain is empty.
og_spline* og_line_segment_param(double t0, double t1, const double* P0, const double* P1, int dim);
// One span per pair of consecutive points of the list (len coordinates each); null for fewer than two
// points or two consecutive ones within 1e-6.
og_spline* og_polyline(const og_vec_list* points);
// The segment, the segment over a domain (null when the points lie within 1e-6) and the polyline as new
// curves; null where the spline would be.
og_curve* og_line_curve(const double* P0, const double* P1, int dim);
og_curve* og_line_curve_param(double t0, double t1, const double* P0, const double* P1, int dim);
og_curve* og_polyline_curve(const og_vec_list* points);
