#pragma once
// Construction of splines (a header linked into a loop, a node list of the right shape with its point
// arrays, uniform knots or knots taken from a template) and the node-list utilities that editing is
// built from: end nodes, cursor steps over knot runs, loop copies and splices, taking over another
// spline's data, and the type and weight tidy-up after an edit.
struct og_spline;
struct og_snode;

// A spline without nodes, linked between next and prev (either may be null; neither: a lone spline).
og_spline* og_spline_alloc(int dim, og_spline* next, og_spline* prev, int ctype, int m, int n, int rat, int form);
og_spline* og_spline_new(int dim, og_spline* next, og_spline* prev, int ctype, int m, int n, int rat, int form);
// With with_knots, node i from node0 gets knot i and the outer nodes are clamped (form 2: continued
// with distinct values); without, every knot pointer is null for the caller to fill.
og_spline* og_spline_new_knots(int dim, og_spline* next, og_spline* prev, int ctype, int m, int n, int rat, int form,
                               int with_knots);
// The template's degree, spans and knots, knots within the tolerance merged into multiple knots.
og_spline* og_spline_new_like(const og_spline* templ, int dim, og_spline* next, og_spline* prev, int ctype, int rat,
                              int form, double tolerance);
// A one-span source copied into destination, or into a new Bezier spline on [0, 1] from the pool.
og_spline* og_spline_copy_into(og_spline* source, og_spline* destination);
// spline takes over other's data and keeps its place in its loop; other is released.
void og_spline_replace(og_spline* spline, og_spline** other);
og_spline* og_loop_copy(og_spline* spline);
void og_loop_splice(og_spline* a, og_spline* b);

og_snode* og_spline_first_node(const og_spline* spline);
// Walks count nodes along next (count < 0: along prev); null when the list ends first.
og_snode* og_snode_walk(og_snode* node, int count);
// 1 when degree and spans are at least 1 and node0 and noden exist with their knots, else 0.
int og_spline_has_domain(const og_spline* spline);
og_snode* og_spline_last_node(const og_spline* spline);
// Codes 1, 2, 3, -1, -2, -3; the cursor defaults to the spline's node. 1 moved, 0 not.
int og_spline_step_node(og_spline* spline, og_snode** cursor, int code);
// Moves node out of its knot run: 1 to the last node of the next run, -1 to the nearest of the previous.
int og_spline_step_run(og_spline* spline, int direction);
void og_spline_reset_type(og_spline* spline);
