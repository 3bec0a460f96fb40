#pragma once
// Generic geometric operations on any OG_GOB object: each checks the class level and its arguments,
// answers -1 (null for a box) without calling anything when they fail, else calls the object's slot.
struct og_box;

og_box* og_get_box(void* obj);
int og_get_box_corners(void* obj, double* min, double* max);
int og_set_box(void* obj, const double* min, const double* max);
int og_invalidate_box(void* obj);
int og_dimension(void* obj);
// Mirror in the plane through point with the unit normal; dimension above 1.
int og_reflect(void* obj, const double* point, const double* normal);
int og_scale(void* obj, const double* centre, double factor);
int og_translate(void* obj, const double* vector);
// rows: dimension + 1 row pointers of a homogeneous matrix.
int og_transform(void* obj, double* const* rows);
