/*
 * Builds homogeneous transforms, applies and combines them, and works on small dense matrices:
 * inversion, symmetric eigenvalues and the reading of rotations. The rotation about a point is
 * composed from the translation, rotation and product routines through scratch matrices on the
 * stack. The eigenvalue loop picks an off-diagonal element and hands it to the single-rotation
 * routine, which updates the matrix and the accumulated vectors together. No state is kept between
 * calls; inversion and diagonalisation overwrite their input matrix.
 */
#include "CurveKernel/Math/OgMatrix.h"

#include <cmath>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

// Checks the row pointers, not the length of the rows. A count of 0 with a non-null array passes,
// so callers test their dimensions themselves.
bool rows_present(const double* const* rows, int count) {
    if (rows == nullptr) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (rows[i] == nullptr) {
            return false;
        }
    }
    return true;
}

// The identity of size n, rows known to be present.
void set_identity(double* const* rows, int n) {
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            rows[i][j] = i == j ? 1.0 : 0.0;
        }
    }
}

}  // namespace

// Here n is the full row count, whereas the reflection, scaling and translation builders take the
// space dimension and fill n + 1 rows. Rows are checked as they are filled, so after -1 the rows
// before the null one already hold identity values.
int og_mat_identity(double* const* rows, int n) {
    if (rows == nullptr || n <= 0) {
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        if (rows[i] == nullptr) {
            return -1;
        }
        for (int j = 0; j < n; ++j) {
            rows[i][j] = i == j ? 1.0 : 0.0;
        }
    }
    return 0;
}

// Linear part I - 2 N N^T with translation 2 (P . N) N, which leaves points of the plane fixed;
// this holds for a unit normal. For the plane x = 3 with normal (1, 0, 0), row 0 becomes (-1, 0,
// 0, 6), so x = 1 maps to 5.
int og_mat_reflection(const double* point, const double* normal, double* const* rows, int n) {
    if (point == nullptr || normal == nullptr || n < 1 || !rows_present(rows, n + 1)) {
        return -1;
    }
    double pn = og_vec_dot(point, normal, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            rows[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * normal[i] * normal[j];
        }
        rows[i][n] = 2.0 * normal[i] * pn;
    }
    for (int j = 0; j < n; ++j) {
        rows[n][j] = 0.0;
    }
    rows[n][n] = 1.0;
    return 0;
}

// Rodrigues formula, counter-clockwise when the axis points at the viewer: about z by 90 degrees,
// (1, 0, 0) goes to (0, 1, 0). The axis must have unit length, otherwise the linear part is no
// rotation.
int og_mat_rotation(const double* axis, double angle, double* const* rows) {
    if (axis == nullptr || !rows_present(rows, 4)) {
        return -1;
    }
    double x = axis[0], y = axis[1], z = axis[2];
    double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    double m[4][4] = {
        {x * x * t + c, x * y * t - z * s, x * z * t + y * s, 0.0},
        {x * y * t + z * s, y * y * t + c, y * z * t - x * s, 0.0},
        {x * z * t - y * s, y * z * t + x * s, z * z * t + c, 0.0},
        {0.0, 0.0, 0.0, 1.0},
    };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            rows[i][j] = m[i][j];
        }
    }
    return 0;
}

// Composes T(centre) R T(-centre): the centre moves to the origin, the turn happens there, and the
// result moves back. Arguments are checked up front, so the inner return codes need no test.
int og_mat_rotation_about_point(const double* centre, const double* axis, double angle, double* const* rows) {
    if (centre == nullptr || axis == nullptr || !rows_present(rows, 4)) {
        return -1;
    }
    double rb[4][4], tb[4][4], wb[4][4];
    double* r[4] = {rb[0], rb[1], rb[2], rb[3]};
    double* t[4] = {tb[0], tb[1], tb[2], tb[3]};
    double* w[4] = {wb[0], wb[1], wb[2], wb[3]};
    og_mat_rotation(axis, angle, r);
    double back[3] = {-centre[0], -centre[1], -centre[2]};
    og_mat_translation(back, t, 3);
    // The first product goes to scratch w because the product routine may not write into its own
    // factors; t is then free to be refilled with the opposite translation.
    og_mat_mul(r, t, w, 4, 4, 4);
    og_mat_translation(centre, t, 3);
    og_mat_mul(t, w, rows, 4, 4, 4);
    return 0;
}

// Maps P to centre + factor (P - centre), hence the translation (1 - factor) centre. With centre
// 10 and factor 3 the translation is -20, and 12 maps to 36 - 20 = 16. A factor of 0 collapses
// everything onto the centre.
int og_mat_scaling(const double* centre, double factor, double* const* rows, int n) {
    if (centre == nullptr || n < 1 || !rows_present(rows, n + 1)) {
        return -1;
    }
    set_identity(rows, n + 1);
    for (int i = 0; i < n; ++i) {
        rows[i][i] = factor;
        rows[i][n] = (1.0 - factor) * centre[i];
    }
    return 0;
}

int og_mat_scaling_3d(const double* centre, double factor, double* const* rows) {
    return og_mat_scaling(centre, factor, rows, 3);
}

int og_mat_translation(const double* vector, double* const* rows, int n) {
    if (vector == nullptr || n < 1 || !rows_present(rows, n + 1)) {
        return -1;
    }
    set_identity(rows, n + 1);
    for (int i = 0; i < n; ++i) {
        rows[i][n] = vector[i];
    }
    return 0;
}

// Uses the first m rows, each holding n linear entries followed by the translation in column n.
// The row (0, ..., 0, 1) is neither read nor needed.
int og_mat_apply_affine(const double* const* rows, const double* point, double* out, int n, int m) {
    if (point == nullptr || out == nullptr || !rows_present(rows, m)) {
        return -1;
    }
    for (int i = 0; i < m; ++i) {
        out[i] = og_vec_dot(rows[i], point, n) + rows[i][n];
    }
    return 0;
}

int og_mat_apply_projective(const double* const* rows, const double* point, double* out, int n, int m) {
    if (point == nullptr || out == nullptr || !rows_present(rows, m + 1)) {
        return -1;
    }
    // Row m gives the homogeneous weight. It is taken before the affine part is written, and only
    // an exact 0 is refused; in that case out already holds the undivided affine values.
    double w = og_vec_dot(rows[m], point, n) + rows[m][n];
    og_mat_apply_affine(rows, point, out, n, m);
    if (w == 0.0) {
        return -1;
    }
    for (int i = 0; i < m; ++i) {
        out[i] /= w;
    }
    return 0;
}

// Plain m x n product without the translation column, so applied to a homogeneous transform with
// its space dimension it carries directions rather than points.
int og_mat_vec_mul(const double* const* rows, const double* v, double* out, int m, int n) {
    if (v == nullptr || out == nullptr || !rows_present(rows, m)) {
        return -1;
    }
    for (int i = 0; i < m; ++i) {
        out[i] = og_vec_dot(rows[i], v, n);
    }
    return 0;
}

int og_mat_vec_mul_nm(const double* const* rows, const double* v, double* out, int n, int m) {
    return og_mat_vec_mul(rows, v, out, m, n);
}

// Entries of C are stored as soon as they are summed. If C shared rows with A, c[j][0] would
// overwrite a[j][0], which the later columns of row j still read.
int og_mat_mul(const double* const* a, const double* const* b, double* const* c, int m, int k, int n) {
    if (!rows_present(a, m) || !rows_present(b, k) || !rows_present(c, m)) {
        return -1;
    }
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int t = 0; t < k; ++t) {
                s += a[j][t] * b[t][i];
            }
            c[j][i] = s;
        }
    }
    return 0;
}

int og_mat_copy(const double* const* from, double* const* to, int m, int n) {
    if (!rows_present(from, m) || !rows_present(to, m)) {
        return -1;
    }
    for (int i = 0; i < m; ++i) {
        og_vec_copy(from[i], to[i], n);
    }
    return 0;
}

int og_mat_transpose(const double* const* a, int m, int n, double* const* b) {
    if (!rows_present(a, m) || !rows_present(b, m)) {
        return -1;
    }
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j <= i && j < n; ++j) {
            // Both mirrored entries are read before either is written, so b may be the same matrix
            // as a.
            double upper = a[j][i], lower = a[i][j];
            b[i][j] = upper;
            b[j][i] = lower;
        }
    }
    return 0;
}

// The stride is counted in doubles from one row start to the next and may exceed the number of
// columns in use. The rows only point into the block, which must outlive them.
void og_mat_rows_from_block(double** rows, double* block, int m, int stride) {
    for (int i = 0; i < m; ++i) {
        rows[i] = block + static_cast<long>(i) * stride;
    }
}

// Reduces a to the identity while applying the same row operations to inverse. The determinant is
// the product of the pivots, corrected for row exchanges and row scalings. For diag(4, 3): s = 4
// and o = 0.5 turn the second row into (0, 1.5) and d into 2, then the pivots 4 and 1.5 give 12.
// After a singular return inverse is only partly built.
int og_mat_invert(double* const* a, int n, double* const* inverse, double* det) {
    if (n <= 0 || det == nullptr || !rows_present(a, n) || !rows_present(inverse, n)) {
        return -1;
    }
    const double e100 = 100.0 * OG_EPS;
    double d = 1.0;
    set_identity(inverse, n);
    for (int j = 0; j < n; ++j) {
        int f = j;
        double s = 0.0;
        for (int r = j; r < n; ++r) {
            double v = std::fabs(a[r][j]);
            s += v;
            if (v > std::fabs(a[f][j])) {
                f = r;
            }
        }
        // s sums the column from the diagonal down. The first column is still in the caller's
        // units, so its limit is far smaller; later columns were rescaled by the steps before and
        // can be held to an absolute limit per row.
        bool singular = j == 0 ? s < n * e100 * e100 : s < (n - j) * e100;
        if (singular) {
            *det = 0.0;
            return 1;
        }
        if (f != j) {
            // Columns left of j are already zero in both rows, so the exchange in a can start at
            // j. The inverse rows have no such zeros and are swapped whole; the exchange flips the
            // sign of the determinant.
            for (int c = j; c < n; ++c) {
                double t = a[j][c];
                a[j][c] = a[f][c];
                a[f][c] = t;
            }
            og_vec_swap(inverse[j], inverse[f], n);
            d = -d;
        }
        // Scaling the rows below keeps the pivot search fair between rows of different size.
        double o = (n - j) / s;
        // Multiplying a row by o multiplies the determinant by o, so d is divided by o once per
        // scaled row. The pivot row itself is left unscaled.
        for (int r = j + 1; r < n; ++r) {
            for (int c = j; c < n; ++c) {
                a[r][c] *= o;
            }
            og_vec_scale(o, inverse[r], inverse[r], n);
            d /= o;
        }
        double u = a[j][j];
        for (int c = j + 1; c < n; ++c) {
            a[j][c] /= u;
        }
        for (int c = 0; c < n; ++c) {
            inverse[j][c] /= u;
        }
        a[j][j] = 1.0;
        // Clears column j above the pivot as well as below, which makes a back substitution
        // unnecessary. Results smaller than e100 are set to exact 0, so rounding residue does not
        // pass for a pivot later; the cut is absolute and also applies to the inverse.
        for (int l = 0; l < n; ++l) {
            if (l == j) {
                continue;
            }
            double g = a[l][j];
            a[l][j] = 0.0;
            for (int c = j + 1; c < n; ++c) {
                double v = a[l][c] - g * a[j][c];
                a[l][c] = std::fabs(v) < e100 ? 0.0 : v;
            }
            for (int c = 0; c < n; ++c) {
                double v = inverse[l][c] - g * inverse[j][c];
                inverse[l][c] = std::fabs(v) < e100 ? 0.0 : v;
            }
        }
        d *= u;
    }
    *det = d;
    return 0;
}

// Takes the half angle from cos 2t = |beta| / r, which keeps the turn within 45 degrees. For
// a[p][p] = a[q][q] = 2 and a[p][q] = 1: beta = 0, s = -0.7071, c = 0.7071, and the diagonal
// becomes 3 and 1. The matrix must be symmetric, since a[p][q] alone decides the angle. Column p
// of v turns with row and column p of a.
void og_jacobi_rotate(double* const* v, double* const* a, int p, int q, int n) {
    double alpha = -a[p][q];
    double beta = (a[p][p] - a[q][q]) / 2.0;
    double r = std::sqrt(alpha * alpha + beta * beta);
    if (r == 0.0) {
        return;  // nothing to rotate away
    }
    double s = alpha / r;
    if (beta < 0.0) {
        s = -s;
    }
    s /= std::sqrt(2.0 * (1.0 + std::fabs(beta) / r));
    double c = std::sqrt(1.0 - s * s);
    for (int k = 0; k < n; ++k) {
        double vp = v[k][p], vq = v[k][q];
        v[k][p] = c * vp - s * vq;
        v[k][q] = s * vp + c * vq;
        // v is updated in every row, but the four entries of a where p and q cross are left for
        // the closed formulas below, which need their old values.
        if (k == p || k == q) {
            continue;
        }
        double kp = a[k][p], kq = a[k][q];
        a[k][p] = c * kp - s * kq;
        a[k][q] = s * kp + c * kq;
        double pk = a[p][k], qk = a[q][k];
        a[p][k] = c * pk - s * qk;
        a[q][k] = s * pk + c * qk;
    }
    double t = a[p][p], o = a[q][q];
    double g = 2.0 * c * s * a[p][q];
    a[p][p] = c * c * t - g + s * s * o;
    a[q][q] = s * s * t + g + c * c * o;
    a[p][q] = 0.0;
    a[q][p] = 0.0;
}

// On convergence a[k][k] is an eigenvalue and column k of v its unit eigenvector; the pairs are
// not sorted. Both outcomes, converged or not, answer 0, so the caller has to look at status.
int og_jacobi_eigen(double* const* a, double* const* v, int n, int max_rotations, double tol, int* status) {
    if (n <= 0 || status == nullptr || !rows_present(a, n) || !rows_present(v, n)) {
        return -1;
    }
    *status = 0;
    set_identity(v, n);
    for (int i = 0;; ++i) {
        int p = 1, q = 0;
        double largest = 0.0;
        // Searches the lower triangle only, relying on symmetry. Taking the largest element
        // removes the most off-diagonal weight per rotation; a rotation may refill elements zeroed
        // earlier, hence the repeated search.
        for (int r = 1; r < n; ++r) {
            for (int c = 0; c < r; ++c) {
                double m = std::fabs(a[r][c]);
                if (m > largest) {
                    largest = m;
                    p = r;
                    q = c;
                }
            }
        }
        if (tol >= largest) {
            return 0;
        }
        if (i > max_rotations) {
            *status = 1;
            return 0;
        }
        og_jacobi_rotate(v, a, p, q, n);
    }
}

void og_mat_axis_angle(const double* const* r, double* axis, double* sine, double* cosine) {
    // For a rotation, v is 2 sin(angle) times the axis, and the trace is 1 + 2 cos(angle). A 90
    // degree turn about z gives v = (0, 0, 2), sine 1 and cosine 0. The sine is never negative: a
    // turn by -30 degrees comes back as +30 degrees about the opposite axis.
    double v[3] = {r[2][1] - r[1][2], r[0][2] - r[2][0], r[1][0] - r[0][1]};
    double a = og_vec_length(v, 3);
    *sine = a / 2.0;
    *cosine = (r[0][0] + r[1][1] + r[2][2] - 1.0) / 2.0;
    if (a == 0.0) {
        og_vec_set3(axis, 1.0, 0.0, 0.0);
    } else if (a >= 0.001 || *cosine >= 0.0) {
        og_vec_scale(1.0 / a, v, axis, 3);
    } else {
        // Near 180 degrees the antisymmetric part vanishes; the diagonal gives the axis up to sign.
        for (int k = 0; k < 3; ++k) {
            // A rotation has r[k][k] = cosine + (1 - cosine) axis[k]^2, solved here for axis[k];
            // fabs absorbs a slightly negative rounding result. The sign comes from the small
            // antisymmetric part.
            double x = std::sqrt(std::fabs(r[k][k] - *cosine) / (1.0 - *cosine));
            axis[k] = v[k] < 0.0 ? -x : x;
        }
    }
}

// All signed permutations have the same norm, so the nearest one has the largest sum of the
// entries of r it selects, each times its sign. The search starts from the identity, and a tie
// keeps the earlier candidate.
void og_mat_nearest_axis_permutation(const double* const* r, int* perm, int* signs) {
    const double* rows[3] = {r[0], r[1], r[2]};
    int target = og_det3(rows[0], rows[1], rows[2]) >= 0.0 ? 1 : -1;
    perm[0] = 0, perm[1] = 1, perm[2] = 2;
    signs[0] = 1, signs[1] = 1, signs[2] = 1;
    double best = r[0][0] + r[1][1] + r[2][2];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (j == i) {
                continue;
            }
            int k = 3 - i - j;
            // Parity of the permutation (i, j, k): even when it is a cyclic shift of (0, 1, 2).
            int parity = (j == (i + 1) % 3) ? 1 : -1;
            for (int m = -1; m <= 1; m += 2) {
                for (int o = -1; o <= 1; o += 2) {
                    // Two signs are free; the third is forced so that the candidate's determinant
                    // has the sign of that of r. A rotation-like r is thus not matched with a
                    // mirrored candidate.
                    int l = target * m * o * parity;
                    double score = m * r[i][0] + o * r[j][1] + l * r[k][2];
                    if (score > best) {
                        best = score;
                        perm[0] = i, perm[1] = j, perm[2] = k;
                        signs[0] = m, signs[1] = o, signs[2] = l;
                    }
                }
            }
        }
    }
}

// Splits the point along the right-handed frame (v, u, axis) and turns its v and u parts. With the
// z axis, v is x and u is y, so (1, 0, 0) turned by 90 degrees gives (0, 1, 0). The three products
// are taken before out is written, so out may be the point itself.
void og_point_rotate_axis(const double* point, double angle, const double* axis, double* out) {
    double h[3] = {1.0, 0.0, 0.0};
    // Picks a helper direction well away from the axis; for a near-parallel one the cross product
    // would almost vanish and u would be ill-defined.
    if (std::fabs(axis[0]) > 0.5) {
        og_vec_set3(h, 0.0, 1.0, 0.0);
    } else if (std::fabs(axis[1]) > 0.5) {
        og_vec_set3(h, 0.0, 0.0, 1.0);
    }
    double u[3], v[3];
    og_vec_cross(axis, h, u);
    og_vec_normalize_min(u, u, 3, OG_TEN_EPS);
    og_vec_cross(u, axis, v);
    double c = std::cos(angle), s = std::sin(angle);
    double pv = og_vec_dot(point, v, 3), pu = og_vec_dot(point, u, 3), pa = og_vec_dot(point, axis, 3);
    for (int i = 0; i < 3; ++i) {
        out[i] = (c * pv - s * pu) * v[i] + (s * pv + c * pu) * u[i] + pa * axis[i];
    }
}
