#pragma once
// Knot removal, the inverse of insertion: an interior knot taken out once when the spline can do
// without it, exactly or within a distance tolerance, with the repeated data of periodic splines kept
// consistent; and the clean-up of empty end spans and knot copies beyond the degree. One removal works
// on fixed local arrays: splines of degree above OG_REMOVE_MAX_DEGREE or point width above
// OG_REMOVE_MAX_WIDTH are refused (answer 0, nothing changed).
struct og_spline;

// Removes the knot at node once. Mode 0: 1 when it could go within tol, nothing changed; mode 1: removed
// when within tol (1), else 0; mode 2: removed regardless (1); other modes 0. 0 when node is not at an
// interior knot. The removal error is the L1 distance between the recomputed and the kept point.
int og_spline_remove_knot_here(og_spline* spline, double tol, int mode);
// The same for any form; a periodic spline keeps its periodic data.
int og_spline_remove_knot(og_spline* spline, double tol, int mode);
int og_spline_remove_knot_periodic(og_spline* spline, double tol, int mode);
// 1 when the knot at node lies far enough inside a periodic spline for a removal to leave its repeated
// data alone.
int og_spline_removal_is_interior(const og_spline* spline);
// Rewrites the repeated knots and control points of a periodic spline from those around x.
void og_spline_rewrap_periodic(og_spline* spline, double x);
// Periodic removal by refitting; 1 done, 0 not done.
int og_spline_remove_knot_refit(og_spline* spline);
// Nodes removed; -1 for an empty domain.
int og_spline_drop_empty_end_spans(og_spline* spline);
int og_spline_drop_excess_knots(og_spline* spline);
// Removes, left to right, every interior knot that can go within tol, as often as it can: 1 when any
// went, else 0; node ends at node0.
int og_spline_remove_knots(og_spline* spline, double tol);
