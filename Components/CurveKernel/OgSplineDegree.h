#pragma once
// Changes of a spline's representation that keep its curve: so far making a polynomial spline rational.
struct og_spline;

// A polynomial spline gets rat 1 and weight 1 on every control point (each point array one double
// longer); its attachments are released. Rational splines are left alone.
void og_spline_make_rational(og_spline* spline);
