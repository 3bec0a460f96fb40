#pragma once
// The geometric, parametric and one-parameter operations of a curve, delegated to the splines of its
// ring through the generic dispatchers while the curve's box and its cursor bs follow; and the
// curve-level work on breakpoints: inserting breaks, and giving several curves a common domain, common
// breakpoints and, spline by spline, common knots.
struct og_curve;
struct og_box;
struct og_class_record;

// Fills the curve class record's geometric, parametric and one-parameter slots.
void og_curve_fill_slots(og_class_record* record);

// The cached box, recomputed from the splines' boxes when stale; null for dim <= 0 or when no spline
// has a box.
og_box* og_curve_get_box(og_curve* curve);
int og_curve_invalidate_box(og_curve* curve);
int og_curve_get_box_corners(og_curve* curve, double* min, double* max);
int og_curve_set_box(og_curve* curve, const double* min, const double* max);
int og_curve_dimension(og_curve* curve);
// Each spline in turn; -1 when any failed, else 0. Scaling and translation carry the cached box
// along, reflection and transforms invalidate it.
int og_curve_reflect(og_curve* curve, const double* point, const double* normal);
int og_curve_scale(og_curve* curve, const double* centre, double factor);
int og_curve_transform(og_curve* curve, double* const* rows);
int og_curve_translate(og_curve* curve, const double* vector);

// On the curve's only spline, or on a temporary spline joined from the ring; -1 without splines.
int og_curve_closest_parameter(og_curve* curve, const double* point, double* t);
// [t0, t1]: 0, or -1 when the splines do not join or are missing.
int og_curve_domain(og_curve* curve, double* t);
// 1 with the parameter of the nearest point written to result (a double, when given) when the point
// lies within distance of the curve; 0 when it does not; -1 for a missing point or no splines.
int og_curve_near_point(og_curve* curve, const double* point, double distance, void* result);
// 1 inside (always for a closed curve), 2 at an end, 3 just outside, 0 outside.
int og_curve_classify_parameter(og_curve* curve, double t);
// Position and derivatives on the spline holding t (side < 0 left-hand limits); -1 failure, the
// spline's non-zero result, 1 at a joint on the requested side, else 0.
int og_curve_evaluate(double t, og_curve* curve, int side, int nder, double* const* out);
int og_curve_span_count(og_curve* curve);
// The distinct breakpoints of the whole curve (shared joints once); their number, 0 for none, -1
// when a spline yields none.
int og_curve_breakpoints(og_curve* curve, double* out);
og_curve* og_curve_split_at(og_curve* curve, double t);

// Splits at each value not within tol of an existing break (tol < 0: max(1, domain length) 1e-10):
// 0, or the complement of the index of the value whose split failed.
int og_curve_insert_breaks(og_curve* curve, double tol, int n, const double* values);
// Common domain and breakpoints: 0; -1 for a null array; the complement of the index of a null curve
// or of one whose break insertion failed.
int og_curves_make_compatible(int n, og_curve** curves);
// The same, then corresponding splines made compatible: 0, 1 when any pair failed, or the result of
// og_curves_make_compatible when that was not 0.
int og_curves_make_splines_compatible(int n, og_curve** curves);
