#pragma once
// The spline class's geometric and one-parameter slots: drawing as Bezier segments, the cached box
// (with the box of a rational Bezier segment whose weights change sign), reflection, scaling,
// translation and homogeneous transforms of the control points, the closest parameter, parameter
// classification and the split.
struct og_spline;
struct og_box;

// Hands every non-empty span to the draw hook as Bezier points in homogeneous 4-vectors; 0, or -1.
int og_spline_draw(og_spline* spline);

og_box* og_spline_get_box(og_spline* spline);
int og_spline_invalidate_box(og_spline* spline);
int og_spline_get_box_corners(og_spline* spline, double* min, double* max);
int og_spline_set_box(og_spline* spline, const double* min, const double* max);
// The box of k + 1 Bezier points of dimension d (each followed by its weight when rational): 0; -1 for
// end weights of different signs or zero, -2 beyond 64 nested halvings.
int og_bezier_box(int d, int rational, int k, const double* points, double* min, double* max);
// The k + 1 points (width doubles each) halved at the parameter midpoint into 2k + 1 points, the middle
// one shared: 0; -1 width below 1, -2 degree below 1, -3 no input, -4 no output.
int og_bezier_halve(int width, int k, const double* in, double* out);

// Each releases the attachments and answers 0, or -1 without dimension, points or control data.
int og_spline_reflect(og_spline* spline, const double* point, const double* normal);
int og_spline_scale(og_spline* spline, const double* centre, double factor);
int og_spline_translate(og_spline* spline, const double* vector);
// rows: dim + 1 rows of a homogeneous matrix; a projective one makes the spline rational.
int og_spline_transform(og_spline* spline, double* const* rows);

// 0 with t the parameter of the point of the spline nearest to point, or -1.
int og_spline_closest_parameter(og_spline* spline, const double* point, double* t);
// 1 inside (always for a closed spline), 2 at an end, 3 just outside, 0 outside.
int og_spline_classify_parameter(og_spline* spline, double t);
og_spline* og_spline_split_at(og_spline* spline, double t);
