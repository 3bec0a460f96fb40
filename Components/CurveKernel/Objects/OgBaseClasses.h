#pragma once
// The five abstract classes above the concrete ones (OG_OB, OG_GOB, OG_POB, OG_POB1, OG_POB2) with their
// default slots, the entry points of the two-parameter level, the signed-order partial-derivative
// evaluator, the grid density and the chain of evaluation scratch blocks. An object of these classes is
// its 32-bit class id alone. No concrete two-parameter class exists, so the surface entry points reach
// only defaults unless a host registers one.
#include <cstddef>
#include <cstdint>

// Each stores its parent id into its record and the record into the class table; 0.
int og_register_ob_class();
int og_register_gob_class();
int og_register_pob_class();
int og_register_pob1_class();
int og_register_pob2_class();

// Two-parameter entry points: -1 (or null) unless the object is an OG_POB2 or a descendant.
int og_surface_evaluate(double u, double v, void* obj, int side, int nder, double* const* out);
int og_surface_point(double u, double v, void* obj, double* p);
int og_surface_point_d1(double u, double v, void* obj, double* p, double* su, double* sv);
int og_surface_point_d2(double u, double v, void* obj, double* p, double* su, double* sv, double* suu,
                        double* suv, double* svv);
int og_surface_point_d3(double u, double v, void* obj, double* p, double* su, double* sv, double* suu,
                        double* suv, double* svv, double* suuu, double* suuv, double* suvv, double* svvv);
// The iso-parameter curve at t in direction 1 (u) or 2 (v); null outside the domain.
void* og_surface_iso_curve(void* obj, double t, int direction);
int og_surface_span_counts(void* obj, int* nu, int* nv);
int og_surface_breakpoints(void* obj, double* u_out, double* v_out);
// Draws the iso-parameter grid: every breakpoint but the first and last of each direction, and
// density curves inside each span. 0, or -1.
int og_surface_draw_grid(void* obj);

// One partial derivative; a negative order asks for the left-hand limit in that parameter. params holds
// t, or u and v; orders one or two signed orders.
int og_evaluate_partial(const double* params, void* obj, const int* orders, double* out);

int og_get_grid_density();
void og_set_grid_density(int n);

// Work areas of evaluation: blocks taken directly from the C runtime heap (not through the allocation
// hooks), kept on a chain that og_scratch_free_all releases at once.
struct og_scratch_record {
    og_scratch_record* previous;
    void* block;
};
void* og_scratch_alloc(og_scratch_record** chain, size_t bytes);
void og_scratch_free_all(og_scratch_record** chain);
