#pragma once
// Curves made from splines and splines from curves: loops added to a curve, copies, appending and
// concatenation, reversal and reparametrisation, splitting, trimming and cutting out, joining the
// splines of a curve, chains of connected splines, tangent breaks with their splits, and walking the
// knots of a whole curve. A curve owns the splines of its ring.
struct og_spline;
struct og_snode;
struct og_curve;
struct og_curve_list;

// A new curve holding the spline's whole loop (a spline missing next or prev becomes a lone loop),
// each spline shifted to start where its predecessor ends; null for null.
og_curve* og_curve_from_spline(og_spline* spline);
// Appends the spline's loop after the curve's last spline, shifted to follow on in parameter.
void og_curve_add_loop(og_curve* curve, og_spline* spline);
// Copy into into (an empty curve) or a new curve; null for null.
og_curve* og_curve_copy(og_curve* curve, og_curve* into);
// a holding b's splines after its own (shifted to follow on unless a's splines do not join); b is
// left empty. A null a gives a copy of b.
og_curve* og_curve_append(og_curve* a, og_curve* b);
// The two curves joined where their ends meet (the second reversed or put first as needed); the
// emptied curve is released and both pointers cleared. Null, nothing changed, when no ends meet.
og_curve* og_curve_concat(og_curve** a, og_curve** b);
// Splines shifted to start at t one after the other; the last spline's rightmost knot.
double og_curve_reparametrize(double t, og_curve* curve);
// The ring run backwards over [-t1, -t0]; reverse keeps the old start.
void og_curve_reverse_raw(og_curve* curve);
void og_curve_reverse(og_curve* curve);
// Knots v -> v - (t1 + t0): a reversed domain [-t1, -t0] back onto [t0, t1].
void og_curve_mirror_domain(og_curve* curve);
// A new curve for [t0, t] (the curve keeps [t, t1]); the curve itself when t is at the end; null at
// the start or outside.
og_curve* og_curve_split(og_curve* curve, double t);
// A new curve for [a, b] clamped to the domain, or null.
og_curve* og_curve_trim(og_curve* curve, double a, double b);
// A new curve without [a, b]; the part after b follows the part before a with its parameter gap.
og_curve* og_curve_cut_out(og_curve* curve, double a, double b);
// Neighbouring splines that meet joined into one; the curve reparametrised to start at t; the last
// spline's rightmost knot.
double og_curve_join_splines(double t, og_curve* curve);
// The first spline of a joined copy (common degree and rational form first), taken out of the copy.
og_spline* og_curve_to_spline(og_curve* curve);
// 1 when bs0 moved to the spline with the lowest start, else 0.
int og_curve_start_at_lowest(og_curve* curve);
// Splits every spline at its interior knots where the tangent breaks; the number of splits.
int og_curve_split_at_corners(og_curve* curve);
// One curve per connected chain of the curve's splines into *list (created when null), joined
// (join set) or reparametrised from t; the source is left empty unless it was copied whole.
og_curve_list* og_curve_split_chains(double t, og_curve* curve, int join, og_curve_list** list);
void og_curve_list_append(og_curve_list* list, og_curve* curve);
// One new curve holding the splines of every curve of the list in order; the list's entries are
// released. Null for a missing or empty list.
og_curve* og_curve_list_merge(og_curve_list* list);

// Tangent breaks: 1 with t at a break, else 0.
int og_spline_corner_at_node(og_spline* spline, double* t);
int og_curve_find_corner(og_curve* curve, double* t, int check_end);
int og_curve_end_corner(og_curve* curve, double* t);
int og_curve_list_next_corner(og_curve_list* list, double* t);
// The current curve split at t: the left part stays in the entry, the right part goes into a new
// entry after it, which becomes current. 0, or -1 when the split fails.
int og_curve_list_split_current(og_curve_list* list, double t);
void og_curve_list_split_corners(og_curve_list* list);

// [start of bs0, end of the last spline]: 0, or -1 for a missing curve, first spline or output.
int og_curve_domain_of(og_curve* curve, double* t);
// The knot walk across the splines of a curve: 1 moved, 0 at the end of an open curve (or bad input).
int og_curve_next_knot(og_curve* curve, og_spline** spline, og_snode** node);
int og_curve_prev_knot(og_curve* curve, og_spline** spline, og_snode** node);
// -1 clamped to the start, 1 to the end, 0 inside, -2 null.
int og_curve_clamp_param(og_curve* curve, double* t);
