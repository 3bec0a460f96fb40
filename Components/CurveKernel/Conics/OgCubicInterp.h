#pragma once
// Cubic B-spline interpolation at the knots: the tridiagonal (or cyclic) system whose right-hand sides
// and unknowns are the control points of consecutive nodes, its coefficients from the knot spacing and
// the end conditions, and the ends of a one-span cubic from points and tangents. Beside it the best-fit
// plane of a 3-D point set from its principal axes of inertia, with a test for a clear plane.
//
// Point lists are vector lists (OgVectorList.h): len coordinates per node.
struct og_spline;
struct og_snode;
struct og_vec_list;
struct og_vec_node;

// End conditions: the neighbouring control point is given (the end tangent), or the natural end.
constexpr int OG_END_GIVEN = 1;
constexpr int OG_END_NATURAL = 3;

// Moments of a point set about a reference point.
struct og_moments {
    double count;
    double first[3];  // sums of x, y, z; 0 about the centroid
    double xx, yy, zz, zy, zx, yx;
};

// The one-span cubic's control points from its ends and end tangents (span length h): the second is
// P0 + (h/3) T0 for mode 1 or 3, else P0; the third P3 - (h/3) T3 for mode 2 or 3, else P3.
void og_cubic_set_ends(og_spline* spline, const double* P0, const double* T0, const double* P3,
                       const double* T3, int mode);
void og_cubic_set_end_tangents(og_spline* spline, const double* P0, const double* T0, const double* P3,
                               const double* T3);
// Copies count points of the list into the control points from the spline's current node.
void og_copy_points_to_nodes(og_spline* spline, int count, const og_vec_list* points);

// Coefficients of the n interpolation rows: row i is a[i] P(i-1) + b[i] P(i) + c[i] P(i+1) = D(i) at
// the knot e of the five consecutive knots d, f, e, g, h, the first row's d at span_node. Status 1 or 2
// for a vanishing left or right spacing product, 3 or 4 for a vanishing natural-end adjustment (each
// then taken as 1; the last one wins).
void og_cubic_interp_coefficients(int n, const og_snode* span_node, double* a, double* b, double* c,
                                  int start_cond, int end_cond, int* status);
void og_cubic_interp_coefficients_clamped(int n, const og_snode* span_node, double* a, double* b, double* c,
                                          int* status);
// Interpolates the n data points of the list at the interior knots of a clamped cubic: the end control
// points (and, for condition 1, their neighbours) must be in place; the spline's current node is the
// first one (node0 for the whole spline). The unknowns are the n control points from two nodes after
// it. Status 1 for a coefficient guard, 2 when the solve failed.
void og_cubic_interpolate(og_spline* spline, int n, const og_vec_list* points, int start_cond, int end_cond,
                          int* status);
// The tridiagonal system with rows a[i] x(i-1) + b[i] x(i) + c[i] x(i+1) on the control points of the n
// nodes from first_node, solved in place (b is overwritten). Status 1 at a vanishing elimination pivot,
// 2 at the last one.
void og_solve_tridiag_nodes(int n, const double* a, double* b, const double* c, og_snode* first_node, int dim,
                            int* status);
// The periodic form (a[0] couples row 0 to the last node, c[n-1] the last row to the first), n >= 3;
// a and b are overwritten. Status 1 at an elimination pivot, 2 at the one before last, 3 at the last.
void og_solve_cyclic_tridiag_nodes(int n, double* b, const double* c, double* a, og_snode* first_node,
                                   int dim, int* status);

// The best-fit plane of a 3-D point list: centroid, unit normal and the RMS distance from the plane.
// Status 0, 1 when the points show no clear plane (near a line, or spread evenly), -1 (result 0) when
// the list is not 3-D or the axes fail.
double og_point_list_fit_plane(const og_vec_list* list, double* centroid, double* normal, int* status);
double og_point_list_principal_plane(int count, const og_vec_node* first_node, double* centroid,
                                     double* normal, int* status);
double og_point_array_principal_plane(int count, const double* points, double* centroid, double* normal,
                                      int* status);
// Principal axes (unit, ordered to lie nearest the coordinate axes, largest component positive) and
// principal moments of inertia about point of the set whose moments are taken about reference. Status
// 0, or -1 when the diagonalisation fails.
void og_principal_axes(const og_moments* moments, const double* reference, const double* point, double tol,
                       double* axis1, double* axis2, double* axis3, double* m1, double* m2, double* m3,
                       int* status);
