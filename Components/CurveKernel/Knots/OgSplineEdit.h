#pragma once
// Editing one spline in place: moving and reversing its parameter, stepping a periodic spline's domain
// by one knot interval, cutting it in two or taking a piece, appending and joining splines, and
// extending or extrapolating its ends. Operations that change the knots or the control points release
// the spline's attachments and invalidate its box; those that may change its closedness reset its form.
struct og_spline;

// Moves the domain to start at t; the new rightmost knot value, 0 when nothing moved.
double og_spline_shift(double t, og_spline* spline);
// The same curve run backwards over [-t1, -t0]: 0; -1 for null, -2 for n < 1.
int og_spline_reverse(og_spline* spline);
// Reversed, then shifted back to its old start: 0; -1 for null.
int og_spline_reverse_keep(og_spline* spline);
// A periodic spline's domain one knot interval forward (back): 1 when moved, else 0.
int og_spline_shift_period(og_spline* spline);
int og_spline_shift_period_back(og_spline* spline);

// Cuts at t: returns the new left part [t0, t] linked before the spline, which keeps [t, t1]; null when
// t is at or before the start; the spline itself when t is at or beyond the end.
og_spline* og_spline_split(og_spline* spline, double t);
// A new spline for [a, b]; null when a is at or beyond the end or b at or before a.
og_spline* og_spline_sub(og_spline* spline, double a, double b);
// Appends *next (same degree and rational flag) at the spline's end with a C0 joint and releases it.
void og_spline_append(og_spline* spline, og_spline** next);
// Appends and returns the joined spline's form.
int og_spline_join(og_spline* spline, og_spline** next);
// The joined form; -1 when degrees or rational flags differ; -2 for null, other dimensions, ends more
// than 1e-6 apart or a closed spline.
int og_spline_join_if_continuous(og_spline* spline, og_spline** next);
// Sets a's last and b's first control point to their midpoint.
void og_spline_meet(og_spline* a, og_spline* b);

// Moves the start (end) of the domain to t, continuing or cutting the end span's polynomial, and clamps
// it there: 1 when changed, 0 when t is not more than 1e-10 outside the first (last) interior knot.
int og_spline_extend_start(og_spline* spline, double t);
int og_spline_extend_end(og_spline* spline, double t);
void og_spline_extend(double t0, double t1, og_spline* spline);
// Extends the end (at_end 1) or start along the end tangent by the distance to point, then makes the end
// control point the point: 1; 0 for null.
int og_spline_extend_to_point(og_spline* spline, const double* point, int at_end);

// The m + 1 control rows of an end span (width doubles each) and the 2m knots around it (the span is
// [U[m - 1], U[m]]) rewritten so that the span's start (at_end 0) or end knots all become x: the same
// polynomial, clamped at x, whose end row is the curve point at x.
void og_extrapolate_end(double* const* P, int width, double* U, int m, double x, int at_end);
