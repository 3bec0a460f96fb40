#pragma once
// A curve (class OG_CURVE): a closed ring of splines, linked through the splines' own next and prev,
// that follow each other in parameter. The curve owns its splines and its box.
#include <cstdint>
#include <cstdio>

struct og_spline;
struct og_box;

struct og_curve {
    uint32_t class_id;  // OG_CURVE
    int32_t dim;
    int32_t nbs;   // splines in the ring
    int32_t form;  // -2 undetermined, -1 splines do not join, 0 open, 1 closed, 2 periodic
    og_spline* bs0;
    og_spline* bs;  // cursor: null or a member of the ring
    og_box* box;
};

int og_register_curve_class();
// A new empty curve of the dimension through the generic create.
og_curve* og_curve_new(int dim);

int og_curve_check(og_curve* curve);
int og_curve_report(og_curve* curve, int indent);
int og_curve_compare(og_curve* a, og_curve* b);
og_curve* og_curve_duplicate(const og_curve* curve);
og_curve* og_curve_create();
int og_curve_free(og_curve** curve);
int og_curve_dump(og_curve* curve, int level);
int og_curve_read(FILE* file, og_curve* curve);
int og_curve_write(og_curve* curve, FILE* file);
og_spline* og_curve_item(const og_curve* curve, int n);
int og_curve_count(const og_curve* curve);
int64_t og_curve_byte_size(const og_curve* curve);
int og_curve_draw(og_curve* curve);

// Plain-function forms of the generic free and invalidate-box for callers holding a curve pointer.
int og_curve_release(og_curve** curve);
int og_curve_invalidate(og_curve* curve);
