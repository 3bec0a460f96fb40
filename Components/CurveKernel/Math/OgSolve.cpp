/*
 * Solves small linear systems, from closed 2 x 2 and 3 x 3 forms to dense, banded and tridiagonal
 * elimination, and applies them to plane and tangent geometry. The eliminations run forward over
 * the rows, stop at a pivot below OG_EPS, and then substitute backwards, replacing the caller's
 * data on the way. The tridiagonal pair keeps its right-hand sides in a linked chain walked
 * forward by next and back by prev. The nearest-point helpers set up 2 x 2 normal equations and
 * fall back to a simpler answer when those have no usable solution.
 */
#include "CurveKernel/Math/OgSolve.h"

#include <cmath>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Math/OgVector.h"

// Cramer's rule: 2x + y = 5 and x + 3y = 10 give det 5, nx 5, ny 15 and so (1, 3). The size test
// comes before the division and is strict, so det = 0 makes the limit 0 and fails without
// dividing.
int og_solve2(double* out, double a, double b, double c, double d, double e, double f) {
    double det = a * e - b * d;
    double nx = c * e - b * f;
    double ny = a * f - c * d;
    double limit = 1e10 * std::fabs(det);
    if (std::fabs(nx) < limit && std::fabs(ny) < limit) {
        out[0] = nx / det;
        out[1] = ny / det;
        return 1;
    }
    out[0] = 0.0;
    out[1] = 0.0;
    return 0;
}

// Cramer's rule with a, b and c as columns. Only an exactly zero determinant is refused; a nearly
// singular system yields large values, and det lets the caller judge them. The results are
// complete before out is written, so out may be one of the inputs.
int og_solve3(const double* a, const double* b, const double* c, const double* d, double* out, double* det) {
    double dt = og_det3(a, b, c);
    *det = dt;
    if (dt == 0.0) {
        og_vec_zero(out, 3);
        return 1;
    }
    double x = og_det3(d, b, c) / dt;
    double y = og_det3(a, d, c) / dt;
    double z = og_det3(a, b, d) / dt;
    og_vec_set3(out, x, y, z);
    return 0;
}

// x is written only in the final back substitution, so a failed solve leaves it untouched, while
// rows and rhs have changed by then.
int og_solve_dense(double** rows, double* rhs, double* x, int n) {
    for (int i = 0; i < n; ++i) {
        double s = og_vec_norm_l1(rows[i], n);
        if (std::fabs(rhs[i]) * OG_EPS > s || s < OG_EPS) {
            return 0;
        }
        // Brings the absolute sum of the row to n, an average entry size of 1, which makes pivots
        // comparable between rows and with OG_EPS. For n = 2, the row (2, 6) with right side 8 is
        // scaled by 0.25 to (0.5, 1.5) and 2.
        double scale = n / s;
        og_vec_scale(scale, rows[i], rows[i], n);
        rhs[i] *= scale;
    }
    for (int j = 0; j < n; ++j) {
        int r = j;
        for (int i = j + 1; i < n; ++i) {
            if (std::fabs(rows[i][j]) > std::fabs(rows[r][j])) {
                r = i;
            }
        }
        // Only the row pointers move, and rhs moves with them. Columns stay in place, so x keeps
        // the caller's order of unknowns.
        if (r != j) {
            double* t = rows[r];
            rows[r] = rows[j];
            rows[j] = t;
            double h = rhs[r];
            rhs[r] = rhs[j];
            rhs[j] = h;
        }
        double* row = rows[j];
        double p = row[j];
        if (std::fabs(p) < OG_EPS) {
            return 0;
        }
        // The pivot row is normalised to a leading 1, so the back substitution needs no division.
        row[j] = 1.0;
        for (int c = j + 1; c < n; ++c) {
            row[c] /= p;
        }
        rhs[j] /= p;
        for (int i = j + 1; i < n; ++i) {
            double m = rows[i][j];
            for (int c = j + 1; c < n; ++c) {
                rows[i][c] -= m * row[c];
            }
            rhs[i] -= m * rhs[j];
            rows[i][j] = 0.0;
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = rhs[i];
        for (int k = i + 1; k < n; ++k) {
            s -= rows[i][k] * x[k];
        }
        x[i] = s;
    }
    return 1;
}

void og_solve_band(int n, double* const* diagonals, int lower, int upper, double* const* rhs, int k,
                   int* status) {
    *status = 0;
    // Element (r, c) of the band lies in diagonal lower + (c - r) at index r.
    auto element = [&](int r, int c) -> double& { return diagonals[lower + c - r][r]; };
    // Rows are never exchanged, since that would push entries outside the stored diagonals; the
    // matrix has to provide usable pivots in its given order. With lower = 1, element (3, 2) is
    // diagonals[0][3]. Elimination from row i reaches at most lower rows down and upper columns
    // right, so it creates nothing outside the band.
    for (int i = 0; i < n; ++i) {
        double p = element(i, i);
        if (std::fabs(p) < OG_EPS) {
            *status = 1;
            return;
        }
        double inv = 1.0 / p;
        for (int c = i + 1; c <= i + upper && c < n; ++c) {
            element(i, c) *= inv;
        }
        og_vec_scale(inv, rhs[i], rhs[i], k);
        for (int r = i + 1; r <= i + lower && r < n; ++r) {
            double m = element(r, i);
            for (int c = i + 1; c <= i + upper && c < n; ++c) {
                element(r, c) -= m * element(i, c);
            }
            og_vec_sub_scaled_in_place(m, rhs[i], rhs[r], k);
        }
    }
    // Works by columns: once the vector of row i is final, its share is taken out of the rows
    // above that reach column i. The rows were normalised in the forward pass, so no division
    // follows. Row 0 has none above it, hence the stop at 1.
    for (int i = n - 1; i >= 1; --i) {
        for (int d = 1; d <= upper && i - d >= 0; ++d) {
            og_vec_sub_scaled_in_place(element(i - d, i), rhs[i], rhs[i - d], k);
        }
    }
}

namespace {

// The last of n chained nodes, or null when the chain is shorter.
og_result_node* chain_end(og_result_node* nodes, int n) {
    og_result_node* node = nodes;
    for (int i = 1; i < n && node != nullptr; ++i) {
        node = node->next;
    }
    return node;
}

}  // namespace

// lower[0] and upper[n-1] are not read. The routine itself writes nothing to status and only
// passes it to the error hook, so success is known from the return value.
int og_solve_tridiag(int n, const double* lower, double* diag, const double* upper, og_result_node* nodes,
                     int dim, int* status) {
    if (n < 1) {
        return 0;
    }
    og_result_node* last = chain_end(nodes, n);
    if (lower == nullptr || diag == nullptr || upper == nullptr || last == nullptr) {
        return -1;
    }
    og_result_node* node = nodes;
    for (int i = 0; i < n - 1; ++i, node = node->next) {
        if (std::fabs(diag[i]) < OG_EPS) {
            og_raise_error(OG_ERROR_TRIDIAG_PIVOT, OG_MODULE_GEOMETRY, 2, status);
            return OG_ERROR_TRIDIAG_PIVOT;
        }
        // Adds m times row i to row i + 1 to clear its sub-diagonal element. That element is not
        // stored as 0, because nothing reads it again.
        double m = -lower[i + 1] / diag[i];
        diag[i + 1] += m * upper[i];
        og_vec_add_scaled_in_place(m, node->data, node->next->data, dim);
    }
    if (std::fabs(diag[n - 1]) < OG_EPS) {
        og_raise_error(OG_ERROR_TRIDIAG_PIVOT, OG_MODULE_GEOMETRY, 2, status);
        return OG_ERROR_TRIDIAG_PIVOT;
    }
    og_vec_scale(1.0 / diag[n - 1], last->data, last->data, dim);
    node = last->prev;
    for (int i = n - 2; i >= 0; --i, node = node->prev) {
        double* v = node->data;
        const double* below = node->next->data;
        for (int c = 0; c < dim; ++c) {
            // upper was left unscaled in the forward pass, so the division by the pivot takes
            // place here. With diagonal (2, 2), off-diagonals 1 and right sides (3, 3), the pivots
            // are 2 and 1.5, the last value is 1 and the first is (3 - 1) / 2 = 1.
            v[c] = (v[c] - upper[i] * below[c]) / diag[i];
        }
    }
    return 0;
}

// Ordinary tridiagonal elimination, extended by the last column and the last row that the two
// corners fill. With n = 3, diagonal 4 and every other entry 1, the pivots become 4, 3.75 and 3.6.
// An n below 3 answers 0 before the arguments are looked at.
int og_solve_tridiag_cyclic(int n, double* lower, double* diag, const double* upper, og_result_node* nodes,
                            int dim, int* status) {
    if (n < 3) {
        return 0;
    }
    og_result_node* last = chain_end(nodes, n);
    if (lower == nullptr || diag == nullptr || upper == nullptr || last == nullptr) {
        return -1;
    }
    auto pivot_fails = [&](double p) {
        if (std::fabs(p) < OG_EPS) {
            og_raise_error(OG_ERROR_CYCLIC_PIVOT, OG_MODULE_GEOMETRY, 2, status);
            return true;
        }
        return false;
    };
    double* vlast = last->data;
    // Row i's element in the last column (its "fill") lives in lower[i]: row 0's is the corner
    // lower[0], each later one arrives with the elimination. The last row's element in column i is
    // carried in last_fill, starting with the corner upper[n-1].
    double last_fill = upper[n - 1];
    og_result_node* node = nodes;
    for (int i = 0; i <= n - 3; ++i, node = node->next) {
        if (pivot_fails(diag[i])) {
            return OG_ERROR_CYCLIC_PIVOT;
        }
        double* vi = node->data;
        double* vnext = node->next->data;
        // The sub-diagonal element must be read here, before lower[i + 1] is reused for the fill
        // of the next row.
        double m = -lower[i + 1] / diag[i];
        diag[i + 1] += m * upper[i];
        og_vec_add_scaled_in_place(m, vi, vnext, dim);
        double fill_i = lower[i];
        lower[i + 1] = m * fill_i;
        double ml = -last_fill / diag[i];
        diag[n - 1] += ml * fill_i;
        og_vec_add_scaled_in_place(ml, vi, vlast, dim);
        last_fill = ml * upper[i];
    }
    // node is now row n - 2.
    if (pivot_fails(diag[n - 2])) {
        return OG_ERROR_CYCLIC_PIVOT;
    }
    double* vprev = node->data;
    // In row n - 2 the super-diagonal lies in the last column, so it adds to the fill. Likewise
    // the last row's sub-diagonal lies in column n - 2 and joins last_fill in the next step.
    double corner = lower[n - 2] + upper[n - 2];  // row n-2, last column
    double ml = -(last_fill + lower[n - 1]) / diag[n - 2];
    diag[n - 1] += ml * corner;
    og_vec_add_scaled_in_place(ml, vprev, vlast, dim);
    if (pivot_fails(diag[n - 1])) {
        return OG_ERROR_CYCLIC_PIVOT;
    }
    og_vec_scale(1.0 / diag[n - 1], vlast, vlast, dim);
    for (int c = 0; c < dim; ++c) {
        vprev[c] = (vprev[c] - corner * vlast[c]) / diag[n - 2];
    }
    node = node->prev;
    for (int i = n - 3; i >= 0; --i, node = node->prev) {
        double* v = node->data;
        const double* below = node->next->data;
        for (int c = 0; c < dim; ++c) {
            // Every row above n - 2 still couples to the row below it and, through its fill, to
            // the last unknown, which is why the last row is solved first.
            v[c] = (v[c] - upper[i] * below[c] - lower[i] * vlast[c]) / diag[i];
        }
    }
    return 0;
}

namespace {

// (x, y) turned to x >= 0 and normalised.
void unit_right(double x, double y, double* out) {
    if (x < 0.0) {
        x = -x;
        y = -y;
    }
    out[0] = x;
    out[1] = y;
    og_vec_normalize(out, 2);
}

}  // namespace

int og_quadratic_form_null_dirs(double a, double b, double c, double tol, double* dir1, double* dir2) {
    double s = std::fabs(a) + std::fabs(b) + std::fabs(c);
    if (s < OG_ZERO_LENGTH2) {
        og_vec_zero(dir1, 2);
        og_vec_zero(dir2, 2);
        return -1;
    }
    // The tolerance is relative to the coefficients and never below OG_EPS. The next three tests
    // treat forms ruled by one coefficient: b alone leaves both axes, a alone the y axis, and c
    // alone the x axis.
    double e = tol > OG_EPS ? tol : OG_EPS;
    if (std::fabs(b) * e > std::fabs(a) + std::fabs(c)) {
        og_vec_set2(dir1, 1.0, 0.0);
        og_vec_set2(dir2, 0.0, 1.0);
        return 2;
    }
    if (std::fabs(a) * e > std::fabs(b) + std::fabs(c)) {
        og_vec_set2(dir1, 0.0, 1.0);
        og_vec_set2(dir2, 0.0, 1.0);
        return 1;
    }
    if (std::fabs(a) + std::fabs(b) < std::fabs(c) * e) {
        og_vec_set2(dir1, 1.0, 0.0);
        og_vec_set2(dir2, 1.0, 0.0);
        return 1;
    }
    double bn = b / s;
    double m = 4.0 * (a / s) * (c / s);
    double disc = bn * bn - m;
    // For positive m the product equals bn^2 - m but loses fewer digits when the two nearly agree,
    // which is where the choice between no, one and two directions is made.
    if (std::fabs(disc) <= e) {
        double t = std::sqrt(std::fabs(m));
        disc = (bn - t) * (bn + t);
    }
    if (disc < -e) {
        og_vec_zero(dir1, 2);
        og_vec_zero(dir2, 2);
        return 0;
    }
    double t = disc > 0.0 ? std::sqrt(disc) : 0.0;
    // The sign is chosen so that t and |bn| add up and do not cancel. One direction is (u, 2a),
    // the other (2c, u). For x^2 - 3xy + 2y^2, scaled by s = 6, t is 1/6 and u is 2/3, giving
    // directions along (2, 1) and (1, 1).
    double u = bn > 0.0 ? -(t + bn) : t - bn;
    unit_right(u, 2.0 * a / s, dir1);
    if (std::fabs(bn) * e > t) {
        og_vec_copy(dir1, dir2, 2);
        return 1;
    }
    unit_right(2.0 * c / s, u, dir2);
    if (dir1[1] > dir2[1]) {
        og_vec_swap(dir1, dir2, 2);
    }
    return 2;
}

int og_quadratic_form_null_dirs_default(double a, double b, double c, double* dir1, double* dir2) {
    return og_quadratic_form_null_dirs(a, b, c, 5.0 * OG_EPS, dir1, dir2);
}

// Solves the normal equations of the least-squares problem for p - q. If r and s are parallel, the
// longer one is used alone: with r = (2, 0, 0), s = (1, 0, 0) and p - q = (4, 0, 0), the result is
// (2, 0). The longer one also keeps the divisor above OG_TEN_EPS.
int og_plane_params(const double* p, const double* q, const double* r, const double* s, double* uv) {
    double w[3];
    og_vec_sub(p, q, w, 3);
    double rr = og_vec_dot(r, r, 3), rs = og_vec_dot(r, s, 3), ss = og_vec_dot(s, s, 3);
    double wr = og_vec_dot(w, r, 3), ws = og_vec_dot(w, s, 3);
    if (og_solve2(uv, rr, rs, wr, rs, ss, ws)) {
        return 1;
    }
    if (!(rr > OG_TEN_EPS) && !(ss > OG_TEN_EPS)) {
        og_vec_zero(uv, 2);
        return 0;
    }
    if (rr >= ss) {
        og_vec_set2(uv, wr / rr, 0.0);
    } else {
        og_vec_set2(uv, 0.0, ws / ss);
    }
    return 1;
}

int og_tangent_corner(const double* p, const double* q, const double* r, const double* s, double* c1,
                      double* c2) {
    double qs = og_vec_dot(q, s, 3);
    // Unit tangents in nearly the same direction form no corner, so the 2 x 2 solve is skipped.
    if (1.0 - qs > OG_ROOT_EPS) {
        double w[3], uv[2];
        og_vec_sub(r, p, w, 3);
        double qq = og_vec_dot(q, q, 3), ss = og_vec_dot(s, s, 3);
        if (og_solve2(uv, qq, qs, og_vec_dot(w, q, 3), qs, ss, og_vec_dot(w, s, 3))) {
            double u = uv[0], v = uv[1];
            og_vec_add_scaled(p, u, q, c1, 3);
            og_vec_sub_scaled(r, v, s, c2, 3);
            // The corner must lie ahead of p and behind r, and neither leg may take less than a
            // tenth of the total: u = 1 with v = 10 gives 0.09 and falls back to the midpoint. c1
            // and c2 are written before this test while the fallback still reads p and r, so they
            // must not share storage.
            if (u > 1e-5 && v > 1e-5 && 0.1 < u / (u + v) && u / (u + v) < 0.9) {
                return og_vec_dist2(c1, c2, 3) <= 1e-12 ? 1 : 2;
            }
        }
    }
    og_vec_mid(p, r, c1, 3);
    og_vec_copy(c1, c2, 3);
    return 0;
}

// Here the corner is the nearest point on the first line, without a test of the leg ratio or of
// the gap to the second line. For p = (0, 0), q = (1, 0), r = (2, 3), s = (0, 1): h = 1, u = 2, v
// = 3, and the corner is (2, 0).
int og_tangent_corner_n(const double* p, const double* q, const double* r, const double* s, double* out,
                        int n) {
    double ss = og_vec_dot(s, s, n), qq = og_vec_dot(q, q, n), qs = og_vec_dot(q, s, n);
    double wq = 0.0, ws = 0.0;
    for (int i = 0; i < n; ++i) {
        double w = r[i] - p[i];
        wq += w * q[i];
        ws += w * s[i];
    }
    // For unit tangents h is the squared sine of the angle between them, so parallel and opposite
    // directions both end at the midpoint.
    double h = ss * qq - qs * qs;
    if (std::fabs(h) > OG_ROOT_EPS) {
        double u = (ss * wq - ws * qs) / h;
        double v = (qq * ws - wq * qs) / h;
        if (u > 1e-5 && v > 1e-5) {
            og_vec_add_scaled(p, u, q, out, n);
            return 1;
        }
    }
    og_vec_mid(p, r, out, n);
    return 0;
}
