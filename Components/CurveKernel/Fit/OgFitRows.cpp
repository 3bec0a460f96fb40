/*
 * Builds the equation rows of a least-squares fit whose unknowns are the control points of curves
 * and patches. The adding functions accumulate terms, right-hand side and parameter parts in the
 * single open row held by fit->system, and a commit then closes that row as a hard condition or a
 * weighted soft one. So the terms of one row must be added together and committed before the next
 * row begins. In coordinates mode a slot is one coordinate and a vector condition takes one row
 * per coordinate; in points mode a slot is a whole point and one row carries a vector right-hand
 * side. The hard and soft condition functions near the end are thin fronts for shared row
 * builders, which fold the commit statuses into the largest one.
 */
#include "CurveKernel/Fit/OgFitRows.h"

#include <cmath>
#include <cstdlib>

#include "CurveKernel/Spline/OgBasis.h"
#include "CurveKernel/Fit/OgFit.h"
#include "CurveKernel/Fit/OgLsq.h"
#include "CurveKernel/Fit/OgPatch.h"
#include "CurveKernel/Fit/OgRowMatrix.h"
#include "CurveKernel/Math/OgVector.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

// A degree p has p + 1 nonzero basis functions on a span, and derivative orders 0 to p also make p
// + 1 rows, so one size serves both dimensions of the local tables. Degrees and orders must be
// checked against OG_PATCH_MAX_DEGREE before these arrays are filled.
constexpr int BASIS_BLOCK = OG_PATCH_MAX_DEGREE + 1;
// Coordinate rows of the soft points that skip the slot calls: a space curve's at most.
constexpr int FAST_POINT_ROWS = 4;
// Difference windows of polygon fairing hold at most this many points.
constexpr int FAIRING_WINDOW_MAX = 64;

bool prepared(const og_fit* fit) {
    return fit != nullptr && fit->system != nullptr;
}

bool coords_mode(const og_fit* fit) {
    return fit->mode == OG_FIT_COORDS;
}

// The weight w matters only for soft rows; callers with hard rows pass 0.0 as a filler.
int commit(og_fit* fit, bool soft, double w) {
    int st = 0;
    if (soft) {
        og_fit_commit_soft(fit, w, &st);
    } else {
        og_fit_commit_hard(fit, &st);
    }
    return st;
}

// Statuses are ordered by size, so folding the commits of a multi-row condition with this keeps
// the largest one.
int worse(int a, int b) {
    return a > b ? a : b;
}

// The slot of control point index k of object i, coordinate c in coordinates mode.
int point_slot(const og_fit* fit, int i, int k, int c) {
    // Coordinates of one control point lie next to each other. With dim 3, k = 5 and c = 1 the
    // slot is first_slot + 16 in coordinates mode and first_slot + 5 in points mode, where c is
    // ignored.
    if (coords_mode(fit)) {
        return fit->first_slot[i] + k * fit->objects[i]->dim + c;
    }
    return fit->first_slot[i] + k;
}

// Curve objects: the degree + 1 (rational) basis derivatives of order |order| at t.
int curve_eval(og_fit* fit, double x, int i, double t, int order, int c) {
    const og_patch* patch = fit->objects[i];
    int p = patch->degree[0];
    int a = std::abs(order);
    // The check comes before any term is added, so a refused degree or order leaves the open row
    // unchanged.
    if (p > OG_PATCH_MAX_DEGREE || a > OG_PATCH_MAX_DEGREE) {
        return -1;
    }
    int span = 0;
    double used = t;
    // The sign of order matters only to this call; the basis evaluation works with its absolute
    // value. The basis is then evaluated at used, the parameter this call hands back, and not at
    // t.
    og_knot_span(patch->knots[0], patch->spans[0], patch->periodic[0], t, &span, &used, order);
    // Shifting the knot pointer by span makes the numbering local: basis function k belongs to
    // control point span + k. For degree 3 and span 4 the terms go to points 4 to 7.
    const double* U = patch->knots[0] + span;
    double row[BASIS_BLOCK];
    if (patch->rat == 0) {
        og_basis_deriv(U, p, used, row, a);
    } else {
        double N[BASIS_BLOCK][BASIS_BLOCK];
        double R[BASIS_BLOCK][BASIS_BLOCK];
        double* n_rows[BASIS_BLOCK];
        double* r_rows[BASIS_BLOCK];
        for (int j = 0; j <= a; ++j) {
            n_rows[j] = N[j];
            r_rows[j] = R[j];
        }
        double w[BASIS_BLOCK];
        // The weight is stored behind the dim coordinates of each control point. It is read from
        // the current points and enters the rows as a constant, which keeps the condition linear
        // in the unknowns.
        for (int k = 0; k <= p; ++k) {
            w[k] = patch->points[span + k][patch->dim];
        }
        og_basis_derivs(U, p, used, n_rows, a);
        og_rational_basis_derivs(p, n_rows, a, w, r_rows);
        // Homogeneous points store w x: their coefficients are those of x divided by the constant w.
        for (int k = 0; k <= p; ++k) {
            // With a zero weight the coefficient becomes 0 instead of a division by zero, and
            // og_fit_add_slot then drops the term.
            row[k] = patch->rat > 0 ? R[a][k] : (w[k] != 0.0 ? R[a][k] / w[k] : 0.0);
        }
    }
    for (int k = 0; k <= p; ++k) {
        og_fit_add_slot(fit, x * row[k], point_slot(fit, i, span + k, c));
    }
    return 0;
}

// Objects of several directions: every combination of one basis function per direction adds x times the
// product of their values to its slot.
void add_products(og_fit* fit, int d, int ndir, int slot, double x, const int* degrees, const int* strides,
                  const double (*basis)[BASIS_BLOCK]) {
    // Ends the recursion at the size of the local arrays if the last direction was not met before.
    if (d >= OG_PATCH_MAX_DIRS) {
        return;
    }
    for (int k = 0; k <= degrees[d]; ++k) {
        double v = x * basis[d][k];
        int s = slot + k * strides[d];
        // Only the innermost direction holds the complete product and slot number, so terms are
        // entered here alone. Degrees 2 and 3 in two directions give 3 x 4 = 12 terms.
        if (d == ndir - 1) {
            og_fit_add_slot(fit, v, s);
        } else {
            add_products(fit, d + 1, ndir, s, v, degrees, strides, basis);
        }
    }
}

int patch_eval(og_fit* fit, double x, int i, const double* params, const int* orders, int c) {
    const og_patch* patch = fit->objects[i];
    int ndir = patch->ndir;
    if (ndir > OG_PATCH_MAX_DIRS) {
        return -1;
    }
    double basis[OG_PATCH_MAX_DIRS][BASIS_BLOCK];
    int strides[OG_PATCH_MAX_DIRS];
    // The flag tells the stride computation whether slots count coordinates or points; the start
    // slot below makes the same distinction by adding c only in coordinates mode.
    og_patch_strides(patch, coords_mode(fit) ? 1 : 0, strides);
    int slot = fit->first_slot[i] + (coords_mode(fit) ? c : 0);
    for (int d = 0; d < ndir; ++d) {
        int p = patch->degree[d];
        int a = std::abs(orders[d]);
        // A degree that is too large in a later direction returns before add_products has run, so
        // the open row has received nothing.
        if (p > OG_PATCH_MAX_DEGREE) {
            return -1;
        }
        int span = 0;
        double used = params[d];
        og_knot_span(patch->knots[d], patch->spans[d], patch->periodic[d], params[d], &span, &used,
                     orders[d]);
        og_basis_deriv(patch->knots[d] + span, p, used, basis[d], a);
        // Moves the start slot to the first control point of the span in this direction;
        // add_products then only needs the local offsets 0 to p.
        slot += span * strides[d];
    }
    add_products(fit, 0, ndir, slot, x, patch->degree, strides, basis);
    return 0;
}

// A soft point on a polynomial curve whose basis functions all fall on unknowns: the row's terms go to
// the system in one call each (og_lsq_commit_soft_terms) instead of a slot call per basis function and
// a right-hand side call, with the same values: curve_eval's basis and x = 1, target_rows' right-hand
// sides and statuses. False, nothing entered, for anything else (rational or multi-direction objects,
// fixed or parameter slots), which the general rows take.
bool soft_curve_point(og_fit* fit, const double* P, int i, const double* params, double w, int* result) {
    if (!prepared(fit) || P == nullptr || params == nullptr || i < 0 || i >= fit->nobj) {
        return false;
    }
    const og_patch* patch = fit->objects[i];
    const int p = patch->degree[0];
    if (patch->ndir != 1 || patch->rat != 0 || p < 0 || p > OG_PATCH_MAX_DEGREE) {
        return false;
    }
    const int rows = coords_mode(fit) ? patch->dim : 1;
    if (rows > FAST_POINT_ROWS) {
        return false;
    }
    int span = 0;
    double used = params[0];
    og_knot_span(patch->knots[0], patch->spans[0], patch->periodic[0], params[0], &span, &used, 0);
    // The unknown numbers of all rows are collected before the first commit. A fixed or parameter
    // slot found in the last coordinate can therefore still return false, and the general path
    // starts without rows already entered twice.
    int unknowns[FAST_POINT_ROWS][BASIS_BLOCK];
    for (int c = 0; c < rows; ++c) {
        for (int k = 0; k <= p; ++k) {
            const int slot = point_slot(fit, i, span + k, c);
            if (slot < 0 || slot >= fit->nslot || fit->state[slot] < 0) {
                return false;
            }
            unknowns[c][k] = fit->state[slot];
        }
    }
    double row[BASIS_BLOCK];
    // The basis values do not depend on the coordinate, so one evaluation serves all the rows.
    og_basis_deriv(patch->knots[0] + span, p, used, row, 0);
    int status = 0;
    for (int c = 0; c < rows; ++c) {
        int st = 0;
        // In coordinates mode the right-hand side is the single number P[c]; in points mode it is
        // the whole point P.
        og_lsq_commit_soft_terms(fit->system, p + 1, unknowns[c], row, coords_mode(fit) ? &P[c] : P, w, &st);
        status = worse(status, st);
    }
    *result = status;
    return true;
}

// Rows of target-valued conditions: one point-valued row in points mode, one row per coordinate of dim
// in coordinates mode; add_terms(c) enters the terms of coordinate c (0 in points mode). The soft
// combinations stop after an interrupted commit when stop_on_interrupt is set.
template <class AddTerms>
int target_rows(og_fit* fit, int dim, const double* target, bool soft, double w, bool stop_on_interrupt,
                AddTerms&& add_terms) {
    // A null target adds nothing to the right-hand side here, and the loop below adds 0.0 for it,
    // so in both modes it stands for a zero target.
    if (!coords_mode(fit)) {
        add_terms(0);
        if (target != nullptr) {
            og_fit_add_rhs_vec(fit, target);
        }
        return commit(fit, soft, w);
    }
    int result = 0;
    for (int c = 0; c < dim; ++c) {
        add_terms(c);
        og_fit_add_rhs(fit, target != nullptr ? target[c] : 0.0);
        result = worse(result, commit(fit, soft, w));
        // Leaves the remaining coordinates out, so after an interruption a condition may be
        // present for only some of its coordinates.
        if (stop_on_interrupt && result == OG_ROW_INTERRUPTED) {
            break;
        }
    }
    return result;
}

int eval_rows(og_fit* fit, double x, const double* target, int i, const double* params, const int* orders,
              bool soft, double w) {
    if (!prepared(fit) || i < 0 || i >= fit->nobj) {
        return -1;
    }
    // The number of rows follows the dimension of object i. A target, when given, needs that many
    // values in coordinates mode.
    return target_rows(fit, fit->objects[i]->dim, target, soft, w, false,
                       [&](int c) { og_fit_add_eval(fit, x, i, params, orders, c); });
}

int combination_rows(og_fit* fit, int n, const double* coefs, const int* objs, const double* const* params,
                     const int* const* orders, const double* target, bool soft, double w) {
    if (!prepared(fit) || n <= 0 || objs[0] < 0 || objs[0] >= fit->nobj) {
        return -1;
    }
    // The first object's dimension sets the row count for the whole combination, so the other
    // objects must have the same dimension. Passing soft as the stop flag makes only soft
    // combinations end early on an interruption.
    return target_rows(fit, fit->objects[objs[0]]->dim, target, soft, w, soft, [&](int c) {
        for (int j = 0; j < n; ++j) {
            og_fit_add_eval(fit, coefs[j], objs[j], params[j], orders[j], c);
        }
    });
}

int points_rows(og_fit* fit, int n, const double* coefs, const int* objs, const int* const* multis,
                const double* target, bool soft, double w) {
    if (!prepared(fit) || n <= 0 || objs[0] < 0 || objs[0] >= fit->nobj) {
        return -1;
    }
    return target_rows(fit, fit->objects[objs[0]]->dim, target, soft, w, soft, [&](int c) {
        for (int j = 0; j < n; ++j) {
            // Adding c to the point's slot relies on the coordinates being adjacent; in points
            // mode c is 0 and the slot is the point itself.
            og_fit_add_slot(fit, coefs[j], og_fit_point_slot(fit, objs[j], multis[j]) + c);
        }
    });
}

// One row stating that the derivative of object i has a zero dot product with v. No right-hand
// side is added, and coordinates mode is required because the product mixes coordinates within a
// row.
int perp_row(og_fit* fit, int i, const double* params, const int* orders, const double* v, bool soft,
             double w) {
    if (!prepared(fit) || !coords_mode(fit)) {
        return -1;
    }
    og_fit_add_deriv_dot(fit, 1.0, v, i, params, orders);
    return commit(fit, soft, w);
}

int normal_rows(og_fit* fit, int i, const double* params, const double* v, bool soft, double w) {
    if (!prepared(fit) || !coords_mode(fit)) {
        return -1;
    }
    int ndir = fit->objects[i]->ndir;
    if (ndir > OG_PATCH_MAX_DIRS) {
        return -1;
    }
    int result = 0;
    // One row per parameter direction, each with a single first partial derivative dotted with v.
    // When all of them hold, v is normal to the object at params.
    for (int d = 0; d < ndir; ++d) {
        int orders[OG_PATCH_MAX_DIRS] = {};
        orders[d] = 1;
        og_fit_add_deriv_dot(fit, 1.0, v, i, params, orders);
        result = worse(result, commit(fit, soft, w));
    }
    return result;
}

// With D the derivative and s = v . v, row r states v[r] (v . D) - s D[r] = 0, which holds for all
// r exactly when D is a multiple of v. For v = (3, 4), s is 25 and the rows are (-16, 12) and (12,
// -9); D = (3, 4) gives 0 in both.
int parallel_rows(og_fit* fit, int i, const double* params, const int* orders, const double* v, bool soft,
                  double w) {
    if (!prepared(fit) || !coords_mode(fit)) {
        return -1;
    }
    int dim = fit->objects[i]->dim;
    // Index of the component of v that is largest in absolute value, the row that the hard form
    // leaves out.
    int a = 0;
    for (int c = 1; c < dim; ++c) {
        if (std::fabs(v[c]) > std::fabs(v[a])) {
            a = c;
        }
    }
    double s = og_vec_dot(v, v, dim);
    // A zero v gives no direction to follow, so no row is entered and the call counts as
    // successful.
    if (s == 0.0) {
        return 0;
    }
    int result = 0;
    for (int r = 0; r < dim; ++r) {
        // The rows weighted by v[r] sum to zero, so one of them is redundant. Row a can be dropped
        // because v[a] is not zero: it follows from the others. For v = (3, 4) the row (-16, 12)
        // remains. The soft form keeps all rows, so that their squared residuals add up to s
        // squared times the squared part of D across v, whichever axis v leans to.
        if (r == a && !soft) {
            continue;
        }
        for (int c = 0; c < dim; ++c) {
            og_fit_add_eval(fit, v[r] * v[c] - (r == c ? s : 0.0), i, params, orders, c);
        }
        result = worse(result, commit(fit, soft, w));
    }
    return result;
}

// The two unit vectors completing v to an orthonormal 3-D frame; false for a zero v.
bool complete_frame(const double* v, double* e1, double* e2) {
    double u[3];
    return og_vec_frame(v, u, e1, e2) != 0;
}

// Two hard rows from the unit vectors e_k completing v: with coef, sum_d coef[d] (dS/du_d . e_k) = 0;
// with r, sum_d e_k[d] (dS/du_d . r) = 0. None for a zero v.
int frame_rows(og_fit* fit, int i, const double* params, const double* v, const double* coef,
               const double* r) {
    if (!prepared(fit) || !coords_mode(fit)) {
        return -1;
    }
    double e[2][3];
    if (!complete_frame(v, e[0], e[1])) {
        return 0;
    }
    int result = 0;
    for (const auto& ek : e) {
        if (coef != nullptr) {
            og_fit_add_partials_dot(fit, 1.0, ek, coef, i, params);
        } else {
            og_fit_add_partials_dot(fit, 1.0, r, ek, i, params);
        }
        result = worse(result, commit(fit, false, 0.0));
    }
    return result;
}

// Coefficients of one difference window: unit-length forward differences, or divided differences on the
// window's current points.
void window_weights(const og_fit* fit, int i, const int* indices, int n, int chordal, double* out) {
    // Window n has n + 1 coefficients; for n = 2 the plain form is 1, -2, 1. The chordal form
    // takes its spacing from the current control points, so the coefficients are constants of this
    // fit and do not follow the points as they are solved for.
    if (chordal == 0) {
        og_difference_weights(nullptr, n, out, nullptr, 0);
        return;
    }
    const og_patch* patch = fit->objects[i];
    // The callers' limit n < FAIRING_WINDOW_MAX makes room for all n + 1 points.
    const double* window[FAIRING_WINDOW_MAX];
    for (int k = 0; k <= n; ++k) {
        window[k] = patch->points[indices[k]];
    }
    og_difference_weights(window, n, out, nullptr, patch->dim);
}

// One soft row sum_k c_k P_{indices[k]} = 0 (per coordinate in coordinates mode).
int window_row(og_fit* fit, int i, const int* indices, int n, int chordal, double w) {
    og_work_array c(n + 1);
    window_weights(fit, i, indices, n, chordal, c.get());
    int per = coords_mode(fit) ? fit->objects[i]->dim : 1;
    int result = 0;
    // The same coefficients are used for each coordinate, because the window's weights belong to
    // points and not to single coordinates.
    for (int d = 0; d < per; ++d) {
        for (int k = 0; k <= n; ++k) {
            og_fit_add_slot(fit, c[k], point_slot(fit, i, indices[k], d));
        }
        result = worse(result, commit(fit, true, w));
    }
    return result;
}

}  // namespace

// Routes one term x * slot by the slot's state. A fixed slot is a known value and moves to the
// right-hand side, a parameter slot goes into the parameter part of the row, and an unknown
// becomes a matrix term. Returns -1 without changing the row for a bad slot number or an unhandled
// state.
int og_fit_add_slot(og_fit* fit, double x, int slot) {
    if (!prepared(fit) || slot < 0 || slot >= fit->nslot) {
        return -1;
    }
    // Skipping zero coefficients keeps empty terms out of the row. It happens before the state is
    // looked at, so a zero term succeeds for any slot in range.
    if (x == 0.0) {
        return 0;
    }
    og_lsq_system* sys = fit->system;
    int st = fit->state[slot];
    if (st == OG_SLOT_FIXED) {
        // The known term changes sides, hence the subtraction: x = 2 with a fixed value of 5
        // lowers the right-hand side by 10.
        og_vec_sub_scaled_in_place(x, og_fit_slot_value(fit, slot), sys->row_rhs, sys->rhs_len);
    } else if (st <= -3) {
        *og_row_matrix_at(sys->row_params, 0, -3 - st) -= x;
    } else if (st >= 0) {
        // A state of 0 or more is itself the column number of the unknown.
        og_lsq_add_term(sys, st, x);
    } else {
        return -1;
    }
    return 0;
}

int og_fit_add_point(og_fit* fit, double x, int i, const int* multi_c) {
    return og_fit_add_slot(fit, x, og_fit_coord_slot(fit, i, multi_c));
}

// Adds x times a derivative of object i, or its position for orders of 0, to the open row without
// committing it.
int og_fit_add_eval(og_fit* fit, double x, int i, const double* params, const int* orders, int c) {
    if (!prepared(fit) || i < 0 || i >= fit->nobj || params == nullptr || orders == nullptr) {
        return -1;
    }
    if (!coords_mode(fit)) {
        // In points mode the slots have no coordinates, so a c passed by a caller must not shift
        // them.
        c = 0;
    }
    if (fit->objects[i]->ndir == 1) {
        return curve_eval(fit, x, i, params[0], orders[0], c);
    }
    return patch_eval(fit, x, i, params, orders, c);
}

// Adds x times the dot product of v and a derivative, one coordinate after the other, all into the
// same open row. A failing coordinate does not stop the loop; terms already added stay in the row
// and -1 is returned.
int og_fit_add_deriv_dot(og_fit* fit, double x, const double* v, int i, const double* params,
                         const int* orders) {
    if (!prepared(fit) || i < 0 || i >= fit->nobj) {
        return -1;
    }
    int result = 0;
    for (int c = 0; c < fit->objects[i]->dim; ++c) {
        if (og_fit_add_eval(fit, x * v[c], i, params, orders, c) != 0) {
            result = -1;
        }
    }
    return result;
}

// Adds x times the sum over directions of coef[d] (dS/du_d . v), so coef needs one entry per
// parameter direction and v one per coordinate. As above, a failure is reported only after all
// directions have been tried.
int og_fit_add_partials_dot(og_fit* fit, double x, const double* v, const double* coef, int i,
                            const double* params) {
    if (!prepared(fit) || i < 0 || i >= fit->nobj || fit->objects[i]->ndir > OG_PATCH_MAX_DIRS) {
        return -1;
    }
    int result = 0;
    for (int d = 0; d < fit->objects[i]->ndir; ++d) {
        int orders[OG_PATCH_MAX_DIRS] = {};
        orders[d] = 1;
        if (og_fit_add_deriv_dot(fit, x * coef[d], v, i, params, orders) != 0) {
            result = -1;
        }
    }
    return result;
}

// The control point counterpart of the derivative dot product. It steps through consecutive
// coordinate slots, so it suits coordinates mode.
int og_fit_add_point_dot(og_fit* fit, double x, const double* v, int i, const int* multi) {
    if (!prepared(fit) || i < 0 || i >= fit->nobj) {
        return -1;
    }
    int first = og_fit_point_slot(fit, i, multi);
    for (int c = 0; c < fit->objects[i]->dim; ++c) {
        og_fit_add_slot(fit, x * v[c], first + c);
    }
    return 0;
}

int og_fit_add_rhs(og_fit* fit, double x) {
    if (!prepared(fit)) {
        return -1;
    }
    // Accumulates instead of assigning, because fixed slots may already have moved their share to
    // this side of the row.
    fit->system->row_rhs[0] += x;
    return 0;
}

int og_fit_add_rhs_vec(og_fit* fit, const double* v) {
    if (!prepared(fit)) {
        return -1;
    }
    og_vec_add(fit->system->row_rhs, v, fit->system->row_rhs, fit->system->rhs_len);
    return 0;
}

int og_fit_add_param(og_fit* fit, double x, int k) {
    if (!prepared(fit) || fit->system->row_params == nullptr || k < 0) {
        return -1;
    }
    *og_row_matrix_at(fit->system->row_params, 0, k) -= x;
    return 0;
}

void og_fit_commit_hard(og_fit* fit, int* status) {
    og_lsq_commit_hard(prepared(fit) ? fit->system : nullptr, status);
}

void og_fit_commit_soft(og_fit* fit, double w, int* status) {
    og_lsq_commit_soft(prepared(fit) ? fit->system : nullptr, w, status);
}

int og_fit_hard_eval(og_fit* fit, double x, const double* target, int i, const double* params,
                     const int* orders) {
    return eval_rows(fit, x, target, i, params, orders, false, 0.0);
}

int og_fit_soft_eval(og_fit* fit, double x, const double* target, int i, const double* params,
                     const int* orders, double w) {
    return eval_rows(fit, x, target, i, params, orders, true, w);
}

int og_fit_hard_point(og_fit* fit, const double* P, int i, const double* params) {
    // Orders of zero in all directions select the position itself.
    const int orders[OG_PATCH_MAX_DIRS] = {};
    return eval_rows(fit, 1.0, P, i, params, orders, false, 0.0);
}

int og_fit_soft_point(og_fit* fit, const double* P, int i, const double* params, double w) {
    int result = 0;
    // Tries the direct path first. When it returns false it has entered nothing, so the general
    // rows below build the whole condition.
    if (soft_curve_point(fit, P, i, params, w, &result)) {
        return result;
    }
    const int orders[OG_PATCH_MAX_DIRS] = {};
    return eval_rows(fit, 1.0, P, i, params, orders, true, w);
}

int og_fit_hard_combination(og_fit* fit, int n, const double* coefs, const int* objs,
                            const double* const* params, const int* const* orders, const double* target) {
    return combination_rows(fit, n, coefs, objs, params, orders, target, false, 0.0);
}

int og_fit_soft_combination(og_fit* fit, int n, const double* coefs, const int* objs,
                            const double* const* params, const int* const* orders, const double* target,
                            double w) {
    return combination_rows(fit, n, coefs, objs, params, orders, target, true, w);
}

int og_fit_hard_points(og_fit* fit, int n, const double* coefs, const int* objs, const int* const* multis,
                       const double* target) {
    return points_rows(fit, n, coefs, objs, multis, target, false, 0.0);
}

int og_fit_soft_points(og_fit* fit, int n, const double* coefs, const int* objs, const int* const* multis,
                       const double* target, double w) {
    return points_rows(fit, n, coefs, objs, multis, target, true, w);
}

int og_fit_hard_perp(og_fit* fit, int i, const double* params, const int* orders, const double* v) {
    return perp_row(fit, i, params, orders, v, false, 0.0);
}

int og_fit_soft_perp(og_fit* fit, int i, const double* params, const int* orders, const double* v, double w) {
    return perp_row(fit, i, params, orders, v, true, w);
}

int og_fit_hard_normal(og_fit* fit, int i, const double* params, const double* v) {
    return normal_rows(fit, i, params, v, false, 0.0);
}

int og_fit_soft_normal(og_fit* fit, int i, const double* params, const double* v, double w) {
    return normal_rows(fit, i, params, v, true, w);
}

int og_fit_hard_parallel(og_fit* fit, int i, const double* params, const int* orders, const double* v) {
    return parallel_rows(fit, i, params, orders, v, false, 0.0);
}

int og_fit_soft_parallel(og_fit* fit, int i, const double* params, const int* orders, const double* v,
                         double w) {
    return parallel_rows(fit, i, params, orders, v, true, w);
}

int og_fit_hard_dir_parallel(og_fit* fit, int i, const double* params, const double* coef, const double* v) {
    return frame_rows(fit, i, params, v, coef, nullptr);
}

int og_fit_hard_dir_perp2(og_fit* fit, int i, const double* params, const double* v, const double* r) {
    return frame_rows(fit, i, params, v, nullptr, r);
}

// Penalises n-th differences of the control polygon with one soft condition per window of n + 1
// neighbouring control points. The current polygon shape matters only when chordal is nonzero.
int og_fit_soft_polygon_fairing(og_fit* fit, int i, double w, int n, int chordal) {
    if (!prepared(fit) || i < 0 || i >= fit->nobj || n < 1 || n >= FAIRING_WINDOW_MAX) {
        return -1;
    }
    if (w == 0.0) {
        return 0;
    }
    const og_patch* patch = fit->objects[i];
    int indices[FAIRING_WINDOW_MAX];  // one window as control point numbers
    int result = 0;
    if (patch->ndir == 1) {
        int N = patch->ncp[0];
        // An object with N points has N - n windows: for N = 10 and n = 2 they run from 0, 1, 2 to
        // 7, 8, 9, each with weight w / 10. With N <= n no window fits and the result is 0.
        for (int last = n; last < N; ++last) {
            for (int k = 0; k <= n; ++k) {
                indices[k] = last - n + k;
            }
            result = worse(result, window_row(fit, i, indices, n, chordal, w / N));
        }
        return result;
    }
    if (patch->ndir != 2) {
        return 1;
    }
    int N0 = patch->ncp[0];
    int N1 = patch->ncp[1];
    // Dividing by the point count keeps the total weight comparable between coarse and dense nets.
    // The cast makes the product floating-point, so it cannot overflow an int.
    double wn = w / (static_cast<double>(N0) * N1);
    // Windows along direction 1, along the diagonal and along direction 0.
    const int steps[3][2] = {{0, 1}, {1, 1}, {1, 0}};
    for (const auto& step : steps) {
        for (int a = 0; a + n * step[0] < N0; ++a) {
            for (int b = 0; b + n * step[1] < N1; ++b) {
                for (int k = 0; k <= n; ++k) {
                    // Control points are numbered with direction 1 running fastest. For N1 = 5,
                    // the diagonal window at a = 1, b = 2 with n = 2 takes points 7, 13 and 19.
                    indices[k] = (a + k * step[0]) * N1 + b + k * step[1];
                }
                result = worse(result, window_row(fit, i, indices, n, chordal, wn));
            }
        }
    }
    return result;
}

// Adds for each unknown slot of object i a soft row saying that it equals its present value, which
// pulls the solution towards the current shape.
int og_fit_soft_keep(og_fit* fit, int i, double w) {
    if (!prepared(fit) || i < 0 || i >= fit->nobj) {
        return -1;
    }
    int result = 0;
    for (int s = fit->first_slot[i]; s < fit->first_slot[i] + fit->slot_count[i]; ++s) {
        // Fixed and parameter slots have no unknown of their own to hold, so they get no row.
        if (fit->state[s] < 0) {
            continue;
        }
        og_fit_add_slot(fit, 1.0, s);
        const double* value = og_fit_slot_value(fit, s);
        // The slot value is a single number in coordinates mode and a whole point in points mode,
        // so the right-hand side is filled to match.
        if (coords_mode(fit)) {
            og_fit_add_rhs(fit, *value);
        } else {
            og_fit_add_rhs_vec(fit, value);
        }
        result = worse(result, commit(fit, true, w));
        if (result == OG_ROW_INTERRUPTED) {
            break;
        }
    }
    return result;
}
