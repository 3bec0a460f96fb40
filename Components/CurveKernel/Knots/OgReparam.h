#pragma once
// Reparametrisation without a change of shape: linear maps of a spline's or curve's domain, and the
// rational (Moebius) map u -> u / ((1 - x) u + x) of a spline, which moves parameters along the curve and
// redistributes its weights; prescribed end weights are built on it. Knot values are rewritten once per
// run of shared knots.
struct og_spline;
struct og_curve;

// Knots mapped onto [0, 1] (a domain shorter than 2^-52 is only shifted to start at 0).
void og_spline_normalize_domain(og_spline* spline);
// Knots mapped linearly from the domain onto [a, b]; the end knots become exactly a and b.
void og_spline_map_domain(og_spline* spline, double a, double b);
// Each knot v becomes (1 - v) a + v b; the end knots become exactly a and b.
void og_spline_from_unit_domain(og_spline* spline, double a, double b);
// The Moebius map on a spline over [0, 1]: 1 done, 0 not (null spline, or the weight spline's spans
// differ from the spline's). A polynomial spline becomes rational.
int og_spline_mobius_unit(og_spline* spline, double x);
// The same on the spline's own domain.
int og_spline_mobius(og_spline* spline, double x);
// The point formerly at parameter a lies at b afterwards; the result of the Moebius map.
int og_spline_move_parameter(og_spline* spline, double a, double b);
// The first and last weights become a and b, the shape kept: 1 done (or nothing to do), 0 on failure.
int og_spline_set_end_weights(og_spline* spline, double a, double b);
// Every spline of the ring mapped from the curve's domain onto [a, b].
void og_curve_map_domain(og_curve* curve, double a, double b);
