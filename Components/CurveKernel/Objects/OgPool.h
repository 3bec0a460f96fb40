#pragma once
// Free lists of one-span splines (by degree and point width) and of boxes (by dimension) for the
// short-lived spans of projection, root finding and reparametrisation. Pooling is on while an enter
// hook is installed; every pool access runs between the enter and leave hooks. A pool is set up by the
// first return to it and flushed at kernel exit.
struct og_spline;
struct og_box;

// A one-span spline on [0, 1], clamped at both ends, its current node node0.
og_spline* og_pool_spline_new(int m, int rat, int ctype, int dim);
void og_pool_spline_free(og_spline** spline);
og_spline* og_pool_spline_build(int dim, int ctype, int m, int rat);
og_spline* og_pool_take_spline(int m, int rat, int ctype, int dim);
void og_pool_return_spline(og_spline** spline);

// An invalid box (min[0] = 1, max[0] = -1).
og_box* og_pool_box(int dim);
og_box* og_pool_take_box(int dim);
void og_pool_box_free(og_box** box, int dim);
void og_pool_return_box(og_box** box, int dim);

void og_pool_init_splines();
void og_pool_init_boxes();
void og_pool_flush_splines();
void og_pool_flush_boxes();
