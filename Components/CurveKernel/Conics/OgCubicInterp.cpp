/*
 * Solves for the control points of cubic splines that pass through given points, and fits planes
 * to point sets. og_cubic_interpolate builds tridiagonal rows from the knots, loads the points
 * into the nodes as right-hand sides and solves in place, so the same node storage holds first the
 * data and then the answer. The tridiagonal solvers wrap the nodes in a NodeChain to reach the
 * shared routines, and read the failing row back from the diagonal. The plane fits gather moments
 * about the centroid and pass them to og_principal_axes, taking the direction of least spread as
 * the normal. Spline changes run inside an edit scope, and failures are reported through status
 * words.
 */
#include "CurveKernel/Conics/OgCubicInterp.h"

#include <cmath>

#include "CurveKernel/Objects/OgArgs.h"
#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Math/OgMatrix.h"
#include "CurveKernel/Math/OgSolve.h"
#include "CurveKernel/Objects/OgSort.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgVectorList.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// x, or 1 with the status set when x vanishes.
double guarded(double x, int code, int* status) {
    // Returning 1 lets the caller's division go on with finite numbers, so a whole set of rows is
    // still filled in. A later failure overwrites the code of an earlier one, and success leaves
    // the status untouched.
    if (std::fabs(x) < OG_EPS) {
        *status = code;
        return 1.0;
    }
    return x;
}

// A missing node or a node without a knot reads as 0, so a walk that runs off the chain yields
// zeros and does not stop.
double knot(const og_snode* node) {
    return node != nullptr && node->t != nullptr ? *node->t : 0.0;
}

// The n nodes from first as a result chain over their control points, for the shared solvers.
class NodeChain {
public:
    // The links borrow each node's Pw and copy no coordinates, so what a solver writes through
    // data lands directly in the control points. The nodes must outlive the chain. A missing node
    // or Pw ends the build with complete_ false, and first() must not be used then.
    NodeChain(og_snode* first, int n) : links_(n) {
        og_snode* node = first;
        for (int i = 0; i < n; ++i, node = node != nullptr ? node->next : nullptr) {
            if (node == nullptr || node->Pw == nullptr) {
                complete_ = false;
                return;
            }
            links_[i].data = node->Pw;
            links_[i].prev = i > 0 ? &links_[i - 1] : nullptr;
            links_[i].next = nullptr;
            if (i > 0) {
                links_[i - 1].next = &links_[i];
            }
        }
    }
    bool complete() const { return complete_; }
    og_result_node* first() { return links_.get(); }

private:
    og_local_array<og_result_node, 64> links_;
    bool complete_ = true;
};

// The index of the first pivot below epsilon.
int failed_pivot(const double* diag, int n) {
    // Meant for the diagonal as the solver left it, since elimination changes it. When no entry is
    // small the failure is put down to the last row.
    for (int i = 0; i < n; ++i) {
        if (std::fabs(diag[i]) < OG_EPS) {
            return i;
        }
    }
    return n - 1;
}

// A natural end: middle = d outer + (1 - d) inner with d from the knots k0 (outer), k1, k2.
void natural_end(const og_snode* outer, og_snode* middle, const og_snode* inner, double k0, double k1,
                 double k2, int dim) {
    // Zero second derivative at the end requires (middle - outer) / (k1 - k0) = (inner - middle) /
    // (k2 - k0), which gives this weighting. Knots 0, 1, 2 give d = 2/3. At the far end the knots
    // descend, as in 5, 4, 3, and both differences turn negative, so d is again 2/3.
    double span = (k1 - k0) + (k2 - k0);
    // Coincident knots leave the middle point as it was.
    if (std::fabs(span) < OG_EPS) {
        return;
    }
    double d = (k2 - k0) / span;
    og_vec_combine2(d, outer->Pw, 1.0 - d, inner->Pw, middle->Pw, dim);
}

// The plane of the moments' principal axes; count points.
double principal_plane(const og_moments* moments, const double* centroid, double* normal, int* status) {
    double axes[3][3], I[3];
    int axes_status = 0;
    og_principal_axes(moments, centroid, centroid, OG_EPS, axes[0], axes[1], axes[2], &I[0], &I[1], &I[2],
                      &axes_status);
    // The normal is not written in this case.
    if (axes_status != 0) {
        *status = -1;
        return 0.0;
    }
    // Twice the sum of squares along each axis.
    double spread[3] = {std::fabs(I[1] + I[2] - I[0]), std::fabs(I[0] + I[2] - I[1]),
                        std::fabs(I[0] + I[1] - I[2])};
    // The normal is the axis along which the points spread least.
    int k = og_vec_argmin(spread, 3);
    double g = spread[k], e = spread[(k + 1) % 3], f = spread[(k + 2) % 3];
    og_vec_copy(axes[k], normal, 3);
    // The plane counts as well defined, status 0, when the smaller in-plane spread exceeds the
    // geometric mean of the least and greatest spreads. Spreads 0, 4, 9 pass because 16 > 0;
    // points on one line (0, 0, 9) or spread evenly in space (4, 4, 4) give status 1, with normal
    // and distance still delivered.
    double low = std::fmin(e, f), high = std::fmax(e, f);
    *status = low * low > g * high ? 0 : 1;
    // Root mean square distance of the points from the plane: g is twice the sum of squares, so g
    // = 8 over 4 points gives 1.
    return std::sqrt(g / 2.0 / moments->count);
}

// Centroid and moments of count points read by point(i).
template <class Points>
double fit_plane(int count, Points point, double* centroid, double* normal, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (count < 1) {
        *st = -1;
        return 0.0;
    }
    double C[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < count; ++i) {
        og_vec_add(C, point(i), C, 3);
    }
    og_vec_scale(1.0 / count, C, C, 3);
    // The first moments stay zero because the sums below are taken about the centroid, which is
    // also the point passed on as reference. Subtracting it first also limits cancellation for
    // points far from the origin.
    og_moments m{};
    m.count = count;
    for (int i = 0; i < count; ++i) {
        double x[3];
        og_vec_sub(point(i), C, x, 3);
        m.xx += x[0] * x[0];
        m.yy += x[1] * x[1];
        m.zz += x[2] * x[2];
        m.zy += x[2] * x[1];
        m.zx += x[2] * x[0];
        m.yx += x[1] * x[0];
    }
    og_vec_copy(C, centroid, 3);
    return principal_plane(&m, C, normal, st);
}

}  // namespace

void og_cubic_set_ends(og_spline* spline, const double* P0, const double* T0, const double* P3,
                       const double* T3, int mode) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || spline->node0 == nullptr || spline->noden == nullptr) {
        return;
    }
    og_snode* p[4];
    p[0] = spline->node0;
    // All four nodes must exist before anything is written, so a shorter spline is left unchanged.
    for (int i = 1; i < 4; ++i) {
        p[i] = p[i - 1]->next;
        if (p[i] == nullptr) {
            return;
        }
    }
    const int dim = spline->dim;
    // A cubic over a span of length h has end derivative 3 (P1 - P0) / h, hence the step of h / 3
    // along the tangent: h = 6 and T0 = (1, 0) put the second point at P0 + (2, 0).
    double h = knot(spline->noden) - knot(spline->node0);
    og_vec_copy(P0, p[0]->Pw, dim);
    // Mode 1 uses the start tangent, 2 the end tangent and 3 both. An end without a tangent gets
    // its inner control point placed on the end point itself.
    if (mode == 1 || mode == 3) {
        og_vec_add_scaled(P0, h / 3.0, T0, p[1]->Pw, dim);
    } else {
        og_vec_copy(P0, p[1]->Pw, dim);
    }
    if (mode == 2 || mode == 3) {
        og_vec_add_scaled(P3, -h / 3.0, T3, p[2]->Pw, dim);
    } else {
        og_vec_copy(P3, p[2]->Pw, dim);
    }
    og_vec_copy(P3, p[3]->Pw, dim);
}

void og_cubic_set_end_tangents(og_spline* spline, const double* P0, const double* T0, const double* P3,
                               const double* T3) {
    const og_spline_edit_scope edit(spline);
    og_cubic_set_ends(spline, P0, T0, P3, T3, 3);
}

void og_copy_points_to_nodes(og_spline* spline, int count, const og_vec_list* points) {
    const og_spline_edit_scope edit(spline);
    if (spline == nullptr || points == nullptr) {
        return;
    }
    // Only the coordinates common to both sides are copied; further node coordinates keep their
    // values.
    const int dim = spline->dim < points->len ? spline->dim : points->len;
    // Copying starts at the spline's current node when one is set, which lets a caller fill a run
    // in the middle. The shortest of count, nodes and points ends it.
    og_snode* node = spline->node != nullptr ? spline->node : spline->node0;
    const og_vec_node* p = points->first;
    for (int i = 0; i < count && node != nullptr && p != nullptr; ++i, node = node->next, p = p->next) {
        og_vec_copy(p->v, node->Pw, dim);
    }
}

void og_cubic_interp_coefficients(int n, const og_snode* span_node, double* a, double* b, double* c,
                                  int start_cond, int end_cond, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    const og_snode* node = span_node;
    double k[5];
    // Four knots are preloaded and the fifth is read in each row, so the window of five slides by
    // one knot per row.
    for (int j = 0; j < 4; ++j, node = node != nullptr ? node->next : nullptr) {
        k[j] = knot(node);
    }
    for (int i = 0; i < n; ++i) {
        k[4] = knot(node);
        node = node != nullptr ? node->next : nullptr;
        const double d = k[0], f = k[1], e = k[2], g = k[3], h = k[4];
        double l = guarded((g - d) * (g - f), 1, st);
        double m = guarded((h - f) * (g - f), 2, st);
        // Row i holds the values at knot e of the three cubic basis functions that are nonzero
        // there. Evenly spaced knots give 1/6, 4/6, 1/6; with sound divisors the three add up to
        // 1.
        a[i] = (g - e) * (g - e) / l;
        b[i] = (h - e) * (e - f) / m + (e - d) * (g - e) / l;
        c[i] = (e - f) * (e - f) / m;
        // The natural condition writes the second control point as a blend of the outer one and
        // the first unknown. Its share of the unknown moves into b[0], and a[0] then multiplies
        // the outer point. Knots 0, 0, 1, 2, 3 turn a = 1/4, b = 7/12 into a = 1/6, b = 2/3.
        if (i == 0 && start_cond == OG_END_NATURAL) {
            double o = guarded((e - f) + (g - f), 3, st);
            b[0] += (e - f) * a[0] / o;
            a[0] = (g - f) * a[0] / o;
        }
        // Mirror image of the start case. With n = 1 both adjustments apply to the same row.
        if (i == n - 1 && end_cond == OG_END_NATURAL) {
            double o = guarded((g - f) + (g - e), 4, st);
            b[i] += (g - e) * c[i] / o;
            c[i] = (g - f) * c[i] / o;
        }
        for (int j = 0; j < 4; ++j) {
            k[j] = k[j + 1];
        }
    }
}

void og_cubic_interp_coefficients_clamped(int n, const og_snode* span_node, double* a, double* b, double* c,
                                          int* status) {
    og_cubic_interp_coefficients(n, span_node, a, b, c, OG_END_GIVEN, OG_END_GIVEN, status);
}

void og_cubic_interpolate(og_spline* spline, int n, const og_vec_list* points, int start_cond, int end_cond,
                          int* status) {
    const og_spline_edit_scope edit(spline);
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (spline == nullptr || points == nullptr || n < 1 || spline->m != 3 || points->count < n) {
        *st = 1;
        return;
    }
    // From N0 the nodes are N0, N1, the n unknowns first to last, then after and end, with one
    // more node needed before N0 for its knot. Point i is met at the knot two nodes after the i-th
    // node counted from N0->prev, so the first one is met at N1's knot.
    og_snode* N0 = spline->node != nullptr ? spline->node : spline->node0;
    og_snode* N1 = N0->next;
    og_snode* first = N1 != nullptr ? N1->next : nullptr;
    og_snode* last = first;
    for (int i = 1; i < n && last != nullptr; ++i) {
        last = last->next;
    }
    og_snode* after = last != nullptr ? last->next : nullptr;
    og_snode* end = after != nullptr ? after->next : nullptr;
    // A missing last node makes end null too, so this order of tests never dereferences a null
    // last. Nothing has been written yet when it fails.
    if (N0->prev == nullptr || end == nullptr || last->prev == nullptr || last->prev->prev == nullptr) {
        *st = 1;
        return;
    }
    const int dim = spline->dim;
    og_work_array a(n), b(n), c(n);
    int coefficient_status = 0;
    og_cubic_interp_coefficients(n, N0->prev, a.get(), b.get(), c.get(), start_cond, end_cond,
                                 &coefficient_status);
    if (coefficient_status != 0) {
        *st = 1;
    }
    // The control point that the outermost coefficient multiplies, which the caller must have set
    // beforehand: the outer one for a natural end, otherwise its inner neighbour. This choice must
    // match the rewriting done in og_cubic_interp_coefficients.
    const double* before = start_cond == OG_END_NATURAL ? N0->Pw : N1->Pw;
    const double* beyond = end_cond == OG_END_NATURAL ? end->Pw : after->Pw;
    // The current node is moved only so that the copy starts at the first unknown, then set to N0.
    spline->node = first;
    og_copy_points_to_nodes(spline, n, points);
    spline->node = N0;
    // The known neighbours go to the right-hand side. This has to follow the copy, which would
    // overwrite it, and precede the solve; for n = 1 both terms come off the same node.
    og_vec_sub_scaled_in_place(a[0], before, first->Pw, dim);
    og_vec_sub_scaled_in_place(c[n - 1], beyond, last->Pw, dim);
    if (n == 1) {
        og_vec_scale(1.0 / guarded(b[0], 2, st), first->Pw, first->Pw, dim);
    } else {
        int solve_status = 0;
        og_solve_tridiag_nodes(n, a.get(), b.get(), c.get(), first, dim, &solve_status);
        if (solve_status != 0) {
            *st = 2;
        }
    }
    // The blend needs the solved neighbour, so the second and second-last control points can be
    // set only now. Given ends keep the caller's values.
    if (start_cond == OG_END_NATURAL) {
        natural_end(N0, N1, first, knot(N0), knot(N1), knot(first), dim);
    }
    if (end_cond == OG_END_NATURAL) {
        natural_end(end, after, last, knot(last), knot(last->prev), knot(last->prev->prev), dim);
    }
}

void og_solve_tridiag_nodes(int n, const double* a, double* b, const double* c, og_snode* first_node, int dim,
                            int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    if (n < 1) {
        return;
    }
    NodeChain chain(first_node, n);
    if (!chain.complete()) {
        *st = 1;
        return;
    }
    int error = 0;
    // Status 1 means a short chain or a vanishing pivot before the last row, 2 a failure put down
    // to the last row. b is working storage and does not keep its input values.
    if (og_solve_tridiag(n, a, b, c, chain.first(), dim, &error) != 0) {
        *st = failed_pivot(b, n) < n - 1 ? 1 : 2;
    }
}

void og_solve_cyclic_tridiag_nodes(int n, double* b, const double* c, double* a, og_snode* first_node,
                                   int dim, int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    // Fewer than three rows are left unsolved with status 0.
    if (n < 3) {
        return;
    }
    NodeChain chain(first_node, n);
    if (!chain.complete()) {
        *st = 1;
        return;
    }
    int error = 0;
    // The arguments are reordered here: this function takes b, c, a, the shared solver a, b, c.
    if (og_solve_tridiag_cyclic(n, a, b, c, chain.first(), dim, &error) != 0) {
        // The last two rows have their own codes: for n = 5, pivots 0 to 2 give 1, pivot 3 gives 2
        // and pivot 4 gives 3.
        int i = failed_pivot(b, n);
        *st = i <= n - 3 ? 1 : i == n - 2 ? 2 : 3;
    }
}

double og_point_list_fit_plane(const og_vec_list* list, double* centroid, double* normal, int* status) {
    if (list == nullptr || list->len != 3) {
        if (status != nullptr) {
            *status = -1;
        }
        return 0.0;
    }
    return og_point_list_principal_plane(list->count, list->first, centroid, normal, status);
}

double og_point_list_principal_plane(int count, const og_vec_node* first_node, double* centroid,
                                     double* normal, int* status) {
    // The fit reads the points twice, for the centroid and for the moments, so the list is first
    // turned into indexable pointers. They refer to the list's own vectors.
    og_local_array<const double*, 64> rows(count);
    const og_vec_node* p = first_node;
    for (int i = 0; i < count; ++i, p = p->next) {
        if (p == nullptr) {
            if (status != nullptr) {
                *status = -1;
            }
            return 0.0;
        }
        rows[i] = p->v;
    }
    return fit_plane(
        count, [&](int i) { return rows[i]; }, centroid, normal, status);
}

double og_point_array_principal_plane(int count, const double* points, double* centroid, double* normal,
                                      int* status) {
    return fit_plane(
        count, [&](int i) { return points + 3 * i; }, centroid, normal, status);
}

void og_principal_axes(const og_moments* moments, const double* reference, const double* point, double tol,
                       double* axis1, double* axis2, double* axis3, double* m1, double* m2, double* m3,
                       int* status) {
    int local = 0;
    int* st = og_status_word(status, &local);
    *st = 0;
    // Second moments about point: the reference's sums shifted by delta = reference - point.
    double delta[3];
    og_vec_sub(reference, point, delta, 3);
    const double* s1 = moments->first;
    const double N = moments->count;
    double S[3][3] = {{moments->xx, moments->yx, moments->zx},
                      {moments->yx, moments->yy, moments->zy},
                      {moments->zx, moments->zy, moments->zz}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // With x - point = (x - reference) + delta, the product expands into these terms. The
            // two mixed ones vanish when the reference is the centroid.
            S[r][c] += s1[r] * delta[c] + delta[r] * s1[c] + N * delta[r] * delta[c];
        }
    }
    double trace = S[0][0] + S[1][1] + S[2][2];
    double I[3][3], V[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Inertia tensor: the trace on the diagonal less the second moments. Points along the
            // x axis with xx = 2 give diagonal 0, 2, 2, so the smallest moment belongs to the
            // direction of greatest spread.
            I[r][c] = (r == c ? trace : 0.0) - S[r][c];
        }
    }
    double* rows[3] = {I[0], I[1], I[2]};
    double* vrows[3] = {V[0], V[1], V[2]};
    int jacobi_status = 0;
    // The tolerance is relative to the tensor's size, so large coordinates still converge.
    double scale = std::fmax(1.0, std::fabs(trace));
    // On failure the axes and moments are left unwritten.
    if (og_jacobi_eigen(rows, vrows, 3, 100, tol * scale, &jacobi_status) != 0 || jacobi_status != 0) {
        *st = -1;
        return;
    }
    int perm[3], signs[3];
    // Eigenvectors come in no useful order, so each goes to the output slot that the permutation
    // assigns, and its moment follows it.
    og_mat_nearest_axis_permutation(vrows, perm, signs);
    double* axes[3] = {axis1, axis2, axis3};
    double* values[3] = {m1, m2, m3};
    for (int c = 0; c < 3; ++c) {
        double* axis = axes[perm[c]];
        for (int r = 0; r < 3; ++r) {
            // Eigenvectors are the columns of V, hence the row index running first.
            axis[r] = V[r][c];
        }
        double largest = 0.0;
        for (int r = 0; r < 3; ++r) {
            if (std::fabs(axis[r]) > std::fabs(largest)) {
                largest = axis[r];
            }
        }
        // An eigenvector's sign is arbitrary; making its largest component positive fixes it, so
        // (0.1, -0.9, 0.2) becomes (-0.1, 0.9, -0.2). Each axis is flipped on its own, so the
        // three need not form a right-handed frame.
        if (largest < 0.0) {
            og_vec_negate(axis, axis, 3);
        }
        *values[perm[c]] = I[c][c];
    }
}
