#pragma once
// Knot insertion (Boehm's rule) on open and periodic splines, end clamping, and the upkeep of the
// knot-pointer structure: a multiple knot is one value shared by consecutive nodes, and a periodic
// spline keeps the knots outside its domain as copies of those inside shifted by the period.
struct og_spline;
struct og_snode;

// Inserts x until its multiplicity is r (a knot within tol of x counts as x); the number inserted, 0
// when none (x at an end of the domain, multiplicity already r, null spline). A periodic spline stays
// periodic. node is left on the span at or before x; a Bezier ctype becomes 0 when anything went in.
int og_spline_insert_knot(double x, int r, og_spline* spline, double tol);
// The same with tol 1e-10, without the follow-ups on node and ctype.
int og_spline_insert_knot_default(double x, int r, og_spline* spline);
// Insertion on the node list as it stands, regardless of periodicity.
int og_spline_insert_knot_open(double x, int r, og_spline* spline, double tol);
int og_spline_insert_knot_periodic(double x, int r, og_spline* spline, double tol);
// Only the nodes: up to r copies of x with zeroed control points for the caller to fill; their number.
int og_spline_insert_knot_nodes(double x, int r, og_spline* spline);
// Gives the start (side -1), the end (1) or both (0) full multiplicity without changing the curve:
// 0 done, 1 bad arguments, 2 the start cannot be clamped, 3 the end cannot be clamped.
int og_spline_clamp_ends(og_spline* spline, int side);
// Rewrites the knots outside the domain from those inside, shifted by the period.
void og_spline_wrap_knots(og_spline* spline);
// The run right of node takes node's knot pointer (the run's own value is released).
void og_snode_join_next_knot(og_snode* node);
// The run right of node gets a knot value of its own, equal to node's.
void og_snode_split_next_knot(og_snode* node);
// dst gets its own knot values with src's values and sharing (the lists have the same shape).
void og_spline_copy_knots(og_spline* dst, const og_spline* src);
// Releases every knot value of the list (each run's once) and clears the nodes' knot pointers.
void og_spline_clear_knots(og_spline* spline);
