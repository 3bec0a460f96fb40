#pragma once
// Point, line, segment, plane and parallelogram distances. Segments are a start point, a unit direction
// and a length (parameters 0..length) unless a routine takes two end points; parallelograms are a
// corner, two unit edge directions with their lengths and a unit normal. Work is 3-D unless a dimension
// is passed.

// Distance from P to the line Q + s D (D unit).
double og_point_line_distance(const double* p, const double* q, const double* d);
// out = the foot of P on the plane through Q with unit normal N; answers the signed offset (P - Q) . N.
double og_project_point_plane(const double* p, const double* q, const double* normal, double* out);
double og_point_plane_distance_abs(const double* p, const double* q, const double* normal, int n);
// Foot of P on the line A-B with t its parameter (unclamped); status 1 when A and B coincide (foot A,
// t 0). Answers the distance from P to the foot.
double og_project_point_segment(const double* a, const double* b, const double* p, double* foot, double* t,
                                int n, int* status);
// The same, clamped to the segment: status 2 when the foot was moved to an end.
double og_project_point_segment_clamped(const double* a, const double* b, const double* p, double* foot,
                                        double* t, int n, int* status);
// Squared distance between P + t U (t in [0, len1]) and Q + o V (o in [0, len2]). For parallel segments
// that overlap along their line, single is 0 and both (t, o) and (t2, o2) bound the closest stretch.
double og_segment_segment_distance2(const double* p, const double* u, double len1, const double* q,
                                    const double* v, double len2, double* t, double* o, double* t2,
                                    double* o2, int* parallel, int* single, int n);
// Squared distance between P + g U and Q + l V for unit U and V and a unit S perpendicular to both;
// params receives (g, l).
double og_segment_segment_distance2_plane(const double* p, const double* u, const double* v, const double* s,
                                          double len1, double len2, const double* q, double* params);
// Distance from the segment P + s D (s in [0, len]) to the parallelogram C + a E1 + b E2.
double og_segment_parallelogram_distance(const double* c, const double* normal, const double* e1,
                                         const double* e2, double len1, double len2, const double* p,
                                         const double* d, double len);
// 1 when the two parallelograms come within tol of each other.
int og_parallelograms_within(const double* c1, const double* e1, const double* f1, double len_e1,
                             double len_f1, const double* n1, const double* c2, const double* e2,
                             const double* f2, const double* n2, double len_e2, double len_f2, double tol);
