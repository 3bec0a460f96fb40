#pragma once
// Bounding box of a geometric kernel object. The box keeps no dimension: every operation takes it from
// the caller (the owning object's dimension). A box is invalid (to be recomputed) when min[0] > max[0];
// a new box has every min coordinate 1 and every max coordinate -1.
#include <cstdint>
#include <cstdio>

struct og_box {
    double* min;
    double* max;
};

// Life cycle and copies.
og_box* og_box_create(int dim);           // null for dim <= 0
void og_box_free(og_box** box, int dim);  // clears the pointer; null does nothing
void og_box_copy(const og_box* from, og_box* to, int dim);
int og_box_is_valid(const og_box* box);
// Marks the box invalid, so that its owner recomputes it; null (or a box without arrays) does nothing.
void og_box_invalidate(og_box* box);
int64_t og_box_byte_size(const og_box* box, int dim);

// Growth and combination into a result box the caller allocated (it may be an input).
void og_box_add_point(const og_box* box, const double* point, og_box* result, int dim);
void og_box_union(const og_box* a, const og_box* b, og_box* result, int dim);
// 1 with the overlap written to result (when given), 0 when the boxes are disjoint or one is null.
int og_box_intersection(const og_box* a, const og_box* b, og_box* result, int dim);

// Per-axis helpers.
double og_axis_distance(double x, double lo, double hi);
double og_interval_gap(double a_lo, double a_hi, double b_lo, double b_hi);
double og_interval_span(double a_lo, double a_hi, double b_lo, double b_hi);

// Tests and distances.
int og_box_contains_point(const double* point, const og_box* box, int dim);
// 1 when the point lies within the squared distance d2 of the box.
int og_box_near_point(const og_box* box, const double* point, double d2, int dim);
double og_box_distance_sq(const og_box* box, const double* point, int dim);
double og_box_box_distance_sq(const og_box* a, const og_box* b, int dim);
// An upper bound of the squared distance between any two points of the boxes.
double og_box_box_max_distance_sq(const og_box* a, const og_box* b, int dim);
int og_box_inside(const og_box* a, const og_box* b, int dim);
int og_boxes_overlap(const og_box* a, const og_box* b, double margin, int dim);
int og_box_equal(const og_box* a, const og_box* b, double tolerance, int dim);
// 0 equal within 1 % of a's diagonal (or a null box, or dim 0); 3 dim < 0; 4 min corners differ;
// 5 max corners differ.
int og_box_compare(const og_box* a, const og_box* b, int dim);
// 0 valid; 1 dim < 0; 2, 3 arrays present for dim 0; 4, 5 an array missing; 6 min above max.
int og_box_check(const og_box* box, int dim);
void og_box_center(const og_box* box, double* out, int dim);
// The corner farthest from the point, for dim 1 to 3.
void og_box_farthest_corner(const og_box* box, const double* point, double* corner, int dim);
// 1 when the segment p0-p1 meets the box grown by margin; touching a face from outside is a miss.
int og_box_hits_segment(const og_box* box, const double* p0, const double* p1, int dim, double margin);
// 1 when the plane through point with the unit normal passes within margin of the 3-D box.
int og_box_near_plane(const double* point, const double* normal, const og_box* box, double margin);

// Transforms of a kept box: 0, or -1 for a missing box, centre, vector or array, or dim <= 0. A negative
// factor leaves the box invalid, so that its owner recomputes it.
int og_box_scale(og_box* box, const double* centre, double factor, int dim);
int og_box_translate(og_box* box, const double* vector, int dim);

// Printing through the print hook, and the box's record in the object stream.
int og_box_dump(const og_box* box, int dim);
int og_box_write(const og_box* box, int dim, FILE* file);
og_box* og_box_read(FILE* file);
// The box record of an object of dimension dim: status 0 with the box, or with null for a record without
// coordinates; status -1 for a short record or one of another dimension.
og_box* og_box_read_dim(FILE* file, int dim, int* status);
