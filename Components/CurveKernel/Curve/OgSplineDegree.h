#pragma once
// Changes of a spline's representation that keep its curve: degree elevation, piecewise Bezier form and
// de Casteljau on one Bezier span, adding and dropping a coordinate, making a spline rational and
// normalising its weights; and on top of them the compatibility of two splines, of a loop and of the
// splines of a curve (common degree, rational form, domain and knots).
struct og_spline;
struct og_curve;

// A new lone spline of degree m + 1 for the same curve; the input is unchanged. The spline must be
// clamped at both ends (null otherwise, and for a spline without a domain).
og_spline* og_spline_elevate(og_spline* spline);
// Clamps both ends and elevates until the degree is reached: 0 done or nothing to do, -1 a degree
// below the current one, 1 the ends cannot be clamped (or the elevation failed), 2 null.
int og_spline_raise_degree(og_spline* spline, int degree);
// A spline in Bezier form (clamped, every interior knot of multiplicity m) one degree higher, in place.
void og_bezier_elevate(og_spline* spline);
// Clamps both ends and raises every interior knot to multiplicity m.
void og_spline_to_bezier(og_spline* spline);
// De Casteljau on the last (first) m + 1 control rows as stored: the part over [0, u] ([u, 1]) of the
// segment; u outside [0, 1] extrapolates.
void og_bezier_keep_left(og_spline* spline, double u);
void og_bezier_keep_right(og_spline* spline, double u);
// A one-span Bezier's end (start) knot moved to t, the geometry kept.
void og_bezier_set_end(og_spline* spline, double t);
void og_bezier_set_start(og_spline* spline, double t);

// One more coordinate of the value after the dim coordinates (the weight stays last); coordinate k
// (from 0) dropped. The box follows when valid and is released when stale; attachments are released.
void og_spline_add_coordinate(og_spline* spline, double value);
void og_spline_drop_coordinate(og_spline* spline, int k);
void og_curve_add_coordinate(og_curve* curve, double value);
void og_curve_drop_coordinate(og_curve* curve, int k);

// A polynomial spline gets rat 1 and weight 1 on every control point (each point array one double
// longer); its attachments are released. Rational splines are left alone.
void og_spline_make_rational(og_spline* spline);
// A rational spline's weights scaled so that their mean absolute value is 1; the curve is unchanged.
void og_spline_normalize_weights(og_spline* spline);

// Common degree, clamping, rational form with end weights 1, domain (the mean of the two) and knots:
// 0 done, 1 failure or null. The knot tolerances are relative to each spline's old domain.
int og_spline_make_compatible(og_spline* a, double tol_a, og_spline* b, double tol_b);
int og_spline_make_compatible_tol(og_spline* a, og_spline* b);
// Each spline gets the distinct interior knots of the other that it lacks (within tol), on a common
// domain ([0, 1] when the domains differ): 0 done, 1 null, negative tol or empty domain.
int og_spline_merge_knots(og_spline* a, og_spline* b, double tol);
// At knots within tol of each other the lower multiplicity is raised to the higher one (up to the
// spline's degree): 0 done, 1 bad arguments.
int og_spline_merge_multiplicities(og_spline* a, og_spline* b, double tol);
// Knots of a and b closer than tol_a + tol_b meet, each moving in proportion to its tolerance.
void og_spline_snap_knots(og_spline* a, double tol_a, og_spline* b, double tol_b);
// The ring of the spline made one compatible chain: common dimension, degree and rational form, each
// spline starting where its predecessor ends, closed joins merged, knots tidied; returns the spline.
og_spline* og_loop_unify(og_spline* spline);
// Every spline of the curve given the first spline's knots: 0 done, 1 failure.
int og_curve_make_compatible(og_curve* curve, double tol);
// Neighbouring splines of the curve that meet tangent-continuously are joined into one.
void og_curve_join_smooth(og_curve* curve);
