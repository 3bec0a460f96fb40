#pragma once
// End points of splines and curves, the normal of the plane through three points, and the curve list:
// a chain or ring of links each holding a curve (class OG_CURVE_LIST, a minimal record: create, free
// and byte size).
#include <cstdint>

struct og_spline;
struct og_curve;

struct og_curve_link {
    og_curve_link* next;
    og_curve_link* prev;
    og_curve* curve;
};

struct og_curve_list {
    int32_t class_id;  // OG_CURVE_LIST
    int32_t count;
    og_curve_link* first;
    og_curve_link* current;
};

int og_register_curve_list_class();

// The curve's start point (end 0, of bs0) or end point (end 1, of its last spline).
void og_curve_terminal_point(og_curve* curve, int end, double* P);
// Joins first's end to second's start: both clamped there and moved towards their midpoint along their
// tangents, the meeting control points set equal. 0 joined by extension, 1 a tangent shorter than 1e-6
// at a meeting end, 2 a gap too large for extension (the points still set equal), -1 other dimensions.
int og_spline_join_ends(og_spline* first, og_spline* second);
// N = unit normal of the plane through P, Q, R; 0 regular, 1 degenerate (N a fallback).
int og_plane_normal(const double* P, const double* Q, const double* R, int dim, double* N);
int og_plane_normal3(const double* P, const double* Q, const double* R, double* N);
// ends points at two consecutive link pointers (first, last): the chain from first is reversed and the
// two are swapped.
void og_link_ring_reverse(og_curve_link** ends);
og_curve_list* og_curve_list_new(og_curve* curve);
og_curve_link* og_curve_link_new(og_curve_link* next, og_curve_link* prev, og_curve* curve);
// Frees every link of the chain or ring with its curve; clears the pointer.
void og_curve_links_free(og_curve_link** first);
int og_object_free(void* obj_address);
