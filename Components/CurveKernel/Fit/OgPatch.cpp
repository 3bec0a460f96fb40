/*
 * Builds tensor-product B-spline patches, evaluates them and their derivatives, and gives their
 * storage back. A patch either owns a point block with clamped uniform knots or is laid over a
 * spline whose nodes keep the points; the source field records which, and release reads it to
 * decide what to free. Evaluation finds a knot span and degree + 1 basis values per direction,
 * turns the spans into one starting point index through the strides, and sums the weighted points
 * recursively. The shape arrays also give the sizes for freeing, so they must not change before
 * release.
 */
#include "CurveKernel/Fit/OgPatch.h"

#include <cmath>
#include <cstdlib>

#include "CurveKernel/Spline/OgBasis.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

constexpr int PATCH_BASIS_BLOCK = OG_PATCH_MAX_DEGREE + 1;

void set_patch_status(int* status, int value) {
    if (status != nullptr) {
        *status = value;
    }
}

// Knot indices run from -(degree - 1) to degree + spans - 1. Degree 3 with 4 spans gives -2 to 6,
// which is 2 * 3 + 4 - 1 = 9 knots.
int knot_count(int degree, int spans) {
    return 2 * degree + spans - 1;
}

bool shape_within_limits(int ndir, const int* degrees, const int* spans) {
    if (ndir < 1 || ndir > OG_PATCH_MAX_DIRS) {
        return false;
    }
    for (int d = 0; d < ndir; ++d) {
        if (degrees[d] < 1 || degrees[d] > OG_PATCH_MAX_DEGREE || spans[d] < 1) {
            return false;
        }
    }
    return true;
}

bool evaluable(const og_patch* patch) {
    return patch != nullptr && patch->points != nullptr &&
           shape_within_limits(patch->ndir, patch->degree, patch->spans);
}

// The per-direction int arrays of a patch, carved from one block.
void alloc_direction_arrays(og_patch* patch, int ndir) {
    auto* block = static_cast<int*>(og_alloc(sizeof(int) * 4 * static_cast<size_t>(ndir)));
    // degree holds the start of the block and the other three point into it, so release frees
    // through degree alone.
    patch->degree = block;
    patch->spans = block + ndir;
    patch->ncp = block + 2 * ndir;
    patch->periodic = block + 3 * ndir;
}

// Returns a pointer moved degree - 1 places into the allocation, so that index 0 is the domain
// start and negative indices reach the leading knots. release_knots has to undo the same shift
// before freeing.
double* alloc_knots(int degree, int spans) {
    return og_alloc_doubles(knot_count(degree, spans)) + (degree - 1);
}

void release_knots(double** knots, int degree, int spans) {
    double* base = *knots - (degree - 1);
    og_free_doubles(&base, knot_count(degree, spans));
    *knots = nullptr;
}

// Basis derivatives of one direction at t: the span and degree + 1 values.
void direction_basis(const og_patch* patch, int d, double t, int order, int* span, double* row) {
    double used = t;
    // The sign of order picks the side at a knot, its magnitude the derivative. The basis has to
    // be evaluated at used, not t, because a periodic parameter may have been wrapped into the
    // domain the span belongs to.
    og_knot_span(patch->knots[d], patch->spans[d], patch->periodic[d], t, span, &used, order);
    og_basis_deriv(patch->knots[d] + *span, patch->degree[d], used, row, std::abs(order));
}

// out = sum over the basis functions of direction d of value times the contraction of the remaining
// directions, starting at point index first.
void og_patch_contract(const og_patch* patch, int d, int first, const int* strides,
                       const double (*basis)[PATCH_BASIS_BLOCK], double* out) {
    int dim = patch->dim;
    og_vec_zero(out, dim);
    if (d >= OG_PATCH_MAX_DIRS) {
        return;
    }
    int p = patch->degree[d];
    // The innermost direction reads control points directly; outer ones weight the result of the
    // recursion. With degrees 2 and 1 this visits 3 * 2 = 6 points.
    if (d == patch->ndir - 1) {
        for (int k = 0; k <= p; ++k) {
            og_vec_add_scaled_in_place(basis[d][k], patch->points[first + k * strides[d]], out, dim);
        }
        return;
    }
    og_work_array inner(dim);
    for (int k = 0; k <= p; ++k) {
        og_patch_contract(patch, d + 1, first + k * strides[d], strides, basis, inner.get());
        og_vec_add_scaled_in_place(basis[d][k], inner.get(), out, dim);
    }
}

}  // namespace

og_patch* og_patch_new_uniform(int ndir, const int* degrees, const int* spans, int dim, int* status) {
    if (degrees == nullptr || spans == nullptr || dim < 1 || !shape_within_limits(ndir, degrees, spans)) {
        set_patch_status(status, -1);
        return nullptr;
    }
    auto* patch = static_cast<og_patch*>(og_alloc(sizeof(og_patch)));
    if (patch == nullptr) {
        set_patch_status(status, 1);
        return nullptr;
    }
    patch->ndir = ndir;
    patch->dim = dim;
    patch->rat = 0;
    patch->source = nullptr;
    alloc_direction_arrays(patch, ndir);
    patch->knots = static_cast<double**>(og_alloc(sizeof(double*) * static_cast<size_t>(ndir)));
    for (int d = 0; d < ndir; ++d) {
        int p = degrees[d];
        int s = spans[d];
        patch->degree[d] = p;
        patch->spans[d] = s;
        patch->ncp[d] = p + s;
        patch->periodic[d] = 0;
        double* U = alloc_knots(p, s);
        // Clamped ends come from cutting the index to [0, s]: for p = 2 and s = 3 the indices -1
        // to 4 receive 0, 0, 1, 2, 3, 3.
        for (int l = -(p - 1); l <= p + s - 1; ++l) {
            U[l] = l <= 0 ? 0.0 : (l >= s ? s : l);
        }
        patch->knots[d] = U;
    }
    int count = og_patch_point_count(patch);
    patch->points = static_cast<double**>(og_alloc(sizeof(double*) * static_cast<size_t>(count)));
    // The point pointers step through this one block by dim. Release frees it through points[0],
    // which must therefore keep the block's start.
    double* block = og_alloc_doubles(count * dim);
    for (int i = 0; i < count; ++i) {
        patch->points[i] = block + static_cast<size_t>(i) * dim;
    }
    set_patch_status(status, 0);
    return patch;
}

// Overwrites the record without releasing what it held, so a record that already owns storage has
// to be released first. The knots get a buffer of their own, but the spline must outlive the
// patch, and writing to the patch's points changes the spline.
int og_patch_from_spline(og_patch* patch, og_spline* spline, int* status) {
    if (patch == nullptr || spline == nullptr || spline->node0 == nullptr || spline->noden == nullptr ||
        spline->m < 1 || spline->m > OG_PATCH_MAX_DEGREE || spline->n < 1) {
        set_patch_status(status, -1);
        return -1;
    }
    int m = spline->m;
    int n = spline->n;
    patch->ndir = 1;
    patch->dim = spline->dim;
    patch->rat = spline->rat;
    patch->source = spline;
    alloc_direction_arrays(patch, 1);
    patch->degree[0] = m;
    patch->spans[0] = n;
    patch->ncp[0] = m + n;
    patch->periodic[0] = og_spline_form_cached(spline) == 2 ? 1 : 0;
    patch->knots = static_cast<double**>(og_alloc(sizeof(double*)));
    patch->knots[0] = alloc_knots(m, n);
    og_spline_get_knots(spline, patch->knots[0]);
    patch->points = static_cast<double**>(og_alloc(sizeof(double*) * static_cast<size_t>(m + n)));
    int i = 0;
    for (og_snode* p = spline->node0; p != nullptr && i < m + n; p = p->next) {
        patch->points[i++] = p->Pw;
    }
    // Too few nodes: release frees the knots and tables and empties the record. Because source is
    // already set, it leaves the spline's points alone.
    if (i < m + n) {
        og_patch_release(patch, nullptr);
        set_patch_status(status, -1);
        return -1;
    }
    set_patch_status(status, 0);
    return 0;
}

// A given target must agree in direction count, dim, degrees and spans; otherwise null is returned
// before anything is written. Copying goes through the target's point pointers, so a target laid
// over a spline has that spline's points rewritten.
og_patch* og_patch_copy(const og_patch* patch, og_patch* target) {
    if (patch == nullptr) {
        return nullptr;
    }
    if (target == nullptr) {
        target = og_patch_new_uniform(patch->ndir, patch->degree, patch->spans, patch->dim, nullptr);
        if (target == nullptr) {
            return nullptr;
        }
    } else {
        if (target->ndir != patch->ndir || target->dim != patch->dim) {
            return nullptr;
        }
        for (int d = 0; d < patch->ndir; ++d) {
            if (target->degree[d] != patch->degree[d] || target->spans[d] != patch->spans[d]) {
                return nullptr;
            }
        }
    }
    for (int d = 0; d < patch->ndir; ++d) {
        int p = patch->degree[d];
        og_vec_copy(patch->knots[d] - (p - 1), target->knots[d] - (p - 1), patch->ncp[d] + p - 1);
    }
    int count = og_patch_point_count(patch);
    for (int i = 0; i < count; ++i) {
        og_vec_copy(patch->points[i], target->points[i], patch->dim);
    }
    return target;
}

void og_patch_release(og_patch* patch, int* status) {
    set_patch_status(status, 0);
    if (patch == nullptr || patch->ndir <= 0) {
        return;
    }
    // The count is taken now because ncp disappears with the degree block. That block goes last,
    // since the knot lengths also need degree and spans.
    int count = og_patch_point_count(patch);
    if (patch->knots != nullptr) {
        for (int d = 0; d < patch->ndir; ++d) {
            if (patch->knots[d] != nullptr) {
                release_knots(&patch->knots[d], patch->degree[d], patch->spans[d]);
            }
        }
        og_release_ptr(&patch->knots, sizeof(double*) * static_cast<size_t>(patch->ndir));
    }
    if (patch->points != nullptr) {
        if (patch->source == nullptr && count > 0) {
            double* block = patch->points[0];
            og_free_doubles(&block, count * patch->dim);
        }
        og_release_ptr(&patch->points, sizeof(double*) * static_cast<size_t>(count));
    }
    og_release_ptr(&patch->degree, sizeof(int) * 4 * static_cast<size_t>(patch->ndir));
    patch->spans = patch->ncp = patch->periodic = nullptr;
    patch->ndir = 0;
    patch->dim = 0;
    patch->rat = 0;
    patch->source = nullptr;
}

void og_patch_free(og_patch** patch, int* status) {
    set_patch_status(status, 0);
    if (patch == nullptr || *patch == nullptr) {
        return;
    }
    og_patch_release(*patch, status);
    og_release_ptr(patch, sizeof(og_patch));
}

// No directions count as one point, the empty product, in line with the zero-direction case of
// og_patch_point.
int og_patch_point_count(const og_patch* patch) {
    if (patch == nullptr || patch->ndir <= 0) {
        return 1;
    }
    int count = 1;
    for (int d = 0; d < patch->ndir; ++d) {
        count *= patch->ncp[d];
    }
    return count;
}

// Folds the multi-index into a row-major position without checking bounds. With ncp = (4, 5), the
// index (2, 3) lands on 2 * 5 + 3 = 13. The written-out cases give the same result as the default
// loop.
double* og_patch_point(const og_patch* patch, const int* multi) {
    const int* n = patch->ncp;
    switch (patch->ndir) {
        case 0:
            return patch->points[0];
        case 1:
            return patch->points[multi[0]];
        case 2:
            return patch->points[multi[0] * n[1] + multi[1]];
        case 3:
            return patch->points[(multi[0] * n[1] + multi[1]) * n[2] + multi[2]];
        case 4:
            return patch->points[((multi[0] * n[1] + multi[1]) * n[2] + multi[2]) * n[3] + multi[3]];
        default: {
            int index = 0;
            for (int d = 0; d < patch->ndir; ++d) {
                index = index * n[d] + multi[d];
            }
            return patch->points[index];
        }
    }
}

void og_patch_strides(const og_patch* patch, int by_coordinate, int* strides) {
    int last = patch->ndir - 1;
    if (last < 0) {
        return;
    }
    strides[last] = by_coordinate != 0 ? patch->dim : 1;
    for (int i = last - 1; i >= 0; --i) {
        strides[i] = strides[i + 1] * patch->ncp[i + 1];
    }
}

// Digits whose mask is 0 keep their value. With limits (2, 3) and both digits active, (0, 2) steps
// to (1, 0), and (1, 2) rolls over to (0, 0) and returns 0.
int og_index_next(int ndir, const int* limits, int* multi, const int* mask) {
    for (int d = ndir - 1; d >= 0; --d) {
        if (mask[d] == 0) {
            continue;
        }
        if (++multi[d] < limits[d]) {
            return 1;
        }
        multi[d] = 0;
    }
    return 0;
}

int og_knot_span(const double* knots, int spans, int periodic, double t, int* span, double* t_used,
                 int order) {
    // For the left side the search runs slightly below t and the offset is added back afterwards.
    // At t = 2 on knots 0, 1, 2, 3 the offset is 1.2e-9, so the span is 1 instead of 2, while
    // t_used comes back as 2 up to rounding. In a periodic direction the shifted value is the one
    // wrapped, so a t at the domain start is handled at the end of the period.
    if (order < 0) {
        double c = std::fabs(t) * 1e-10 + 10 * 1e-10;
        double located = t - c;
        int s = og_knot_span(knots, spans, periodic, t - c, span, &located, 0);
        if (t_used != nullptr) {
            *t_used = located + c;
        }
        return s;
    }
    if (periodic != 0) {
        og_wrap_parameter(knots[0], knots[spans], &t);
    }
    int s;
    // Outside a non-periodic domain the first or last span is taken and t is left as it is, so the
    // end polynomial is continued there.
    if (spans <= 1 || t < knots[1]) {
        s = 0;
    } else if (t >= knots[spans - 1]) {
        s = spans - 1;
    } else {
        // The largest s with knots[s] <= t: the last of a run of equal knots.
        int lo = 1;
        int hi = spans - 1;
        // Keeps knots[lo] <= t < knots[hi], which the two tests above establish. With knots 0, 1,
        // 2, 2, 3, 4 and t = 2, lo moves from 1 to 2 to 3.
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            if (knots[mid] <= t) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        s = lo;
    }
    if (span != nullptr) {
        *span = s;
    }
    if (t_used != nullptr) {
        *t_used = t;
    }
    return s;
}

int og_patch_eval(const og_patch* patch, const double* params, const int* orders, double* out, int* status) {
    if (!evaluable(patch) || params == nullptr || orders == nullptr || out == nullptr) {
        set_patch_status(status, -1);
        return -1;
    }
    double basis[OG_PATCH_MAX_DIRS][PATCH_BASIS_BLOCK];
    int strides[OG_PATCH_MAX_DIRS];
    og_patch_strides(patch, 0, strides);
    // Index of the first control point that takes part: in each direction span s uses points s to
    // s + degree. Strides (5, 1) with spans (1, 2) give 7.
    int first = 0;
    for (int d = 0; d < patch->ndir; ++d) {
        int span = 0;
        direction_basis(patch, d, params[d], orders[d], &span, basis[d]);
        first += span * strides[d];
    }
    og_patch_contract(patch, 0, first, strides, basis, out);
    set_patch_status(status, 0);
    return 0;
}

int og_patch_dir_deriv(const og_patch* patch, const double* params, const double* direction, double* out) {
    if (!evaluable(patch) || direction == nullptr || out == nullptr) {
        return -1;
    }
    int orders[OG_PATCH_MAX_DIRS] = {};
    og_work_array partial(patch->dim);
    og_vec_zero(out, patch->dim);
    for (int i = 0; i < patch->ndir; ++i) {
        orders[i] = 1;
        int status = 0;
        og_patch_eval(patch, params, orders, partial.get(), &status);
        // Back to 0, or the next pass would ask for a mixed partial.
        orders[i] = 0;
        og_vec_add_scaled_in_place(direction[i], partial.get(), out, patch->dim);
    }
    return 0;
}

void og_patch_influence(const og_patch* patch, double t, int order, int want, int* range, int* status,
                        int dir) {
    if (!evaluable(patch) || want < 1 || dir < 0 || dir >= patch->ndir || range == nullptr) {
        set_patch_status(status, -2);
        return;
    }
    int p = patch->degree[dir];
    int span = 0;
    double used = t;
    og_knot_span(patch->knots[dir], patch->spans[dir], 0, t, &span, &used, order);
    double row[PATCH_BASIS_BLOCK];
    og_basis_deriv(patch->knots[dir] + span, p, used, row, std::abs(order));
    int lo = 0;
    // Trims negligible values from both ends. If the low end runs off the row, nothing qualifies
    // and range is left untouched; otherwise row[lo] is large enough to stop the search from the
    // high end.
    while (lo <= p && std::fabs(row[lo]) < OG_PATCH_INFLUENCE_MIN) {
        ++lo;
    }
    if (lo > p) {
        set_patch_status(status, -1);
        return;
    }
    int hi = p;
    while (std::fabs(row[hi]) < OG_PATCH_INFLUENCE_MIN) {
        --hi;
    }
    int qualified = hi - lo + 1;
    // Drops the weaker end until want indices are left, the high one on a tie. For the row 0.1,
    // 0.6, 0.3 with want 2 and span 4, index 0 goes and the range becomes (5, 5, 6).
    while (hi - lo + 1 > want) {
        if (std::fabs(row[hi]) <= std::fabs(row[lo])) {
            --hi;
        } else {
            ++lo;
        }
    }
    int mid = lo;
    for (int k = lo + 1; k <= hi; ++k) {
        if (std::fabs(row[k]) > std::fabs(row[mid])) {
            mid = k;
        }
    }
    range[0] = lo + span;
    range[1] = mid + span;
    range[2] = hi + span;
    set_patch_status(status, qualified < want ? 1 : 0);
}

// Writes through the point pointers, so a patch laid over a spline moves the spline's points.
// Coordinates beyond the direction count keep their values.
void og_patch_set_greville(og_patch* patch) {
    if (patch == nullptr || patch->ndir <= 0) {
        return;
    }
    int directions = patch->ndir < patch->dim ? patch->ndir : patch->dim;
    int multi[OG_PATCH_MAX_DIRS] = {};
    int mask[OG_PATCH_MAX_DIRS] = {1, 1, 1, 1};
    if (patch->ndir > OG_PATCH_MAX_DIRS) {
        return;
    }
    do {
        double* P = og_patch_point(patch, multi);
        for (int i = 0; i < directions; ++i) {
            int p = patch->degree[i];
            const double* U = patch->knots[i];
            double sum = 0.0;
            // Averages the p knots ending at the index. With p = 2 and knots 0, 0, 1, 2, 3, 3 the
            // five abscissae are 0, 0.5, 1.5, 2.5 and 3; the lowest and highest index reach
            // exactly the ends of the knot array.
            for (int l = multi[i] - p + 1; l <= multi[i]; ++l) {
                sum += U[l];
            }
            P[i] = sum / p;
        }
    } while (og_index_next(patch->ndir, patch->ncp, multi, mask) != 0);
}
