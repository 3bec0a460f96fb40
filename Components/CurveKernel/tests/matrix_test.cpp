// Transform matrices, inversion, Jacobi eigenvalues and rotation analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "CurveKernel/Math/OgMatrix.h"
#include "CurveKernel/Math/OgVector.h"

namespace {

// A dense n x m matrix with row pointers.
struct Mat {
    // A negative m means a square matrix. The body uses this->m because the parameter m may still
    // be -1. The vector value-initializes the block, so tests set only the nonzero entries. The
    // row pointers address the heap block of data, which a move hands over unchanged, so a Mat
    // returned from a function keeps valid rows.
    Mat(int n, int m = -1) : n(n), m(m < 0 ? n : m), data(static_cast<size_t>(n * this->m)), rows(n) {
        og_mat_rows_from_block(rows.data(), data.data(), n, this->m);
    }
    double& operator()(int i, int j) { return rows[i][j]; }
    int n, m;
    std::vector<double> data;
    std::vector<double*> rows;
};

Mat product(Mat& a, Mat& b) {
    Mat c(a.n, b.m);
    og_mat_mul(a.rows.data(), b.rows.data(), c.rows.data(), a.n, a.m, b.m);
    return c;
}

// Returns the largest absolute deviation of an entry from the identity, so one bound in a test
// covers the whole matrix.
double distance_to_identity(Mat& a) {
    double worst = 0.0;
    for (int i = 0; i < a.n; ++i) {
        for (int j = 0; j < a.m; ++j) {
            worst = std::max(worst, std::fabs(a(i, j) - (i == j ? 1.0 : 0.0)));
        }
    }
    return worst;
}

// Determinant by partial-pivot elimination in long double, the reference for og_mat_invert.
long double reference_det(Mat a) {
    // Elimination runs on the long double copy m, so the caller's values stay as they are. The
    // matrix must be nonsingular, because each pivot is used as a divisor for the rows below it.
    int n = a.n;
    std::vector<std::vector<long double>> m(n, std::vector<long double>(n));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            m[i][j] = a(i, j);
        }
    }
    long double det = 1;
    for (int j = 0; j < n; ++j) {
        int p = j;
        for (int i = j + 1; i < n; ++i) {
            if (std::fabs(m[i][j]) > std::fabs(m[p][j])) {
                p = i;
            }
        }
        // A row swap negates the determinant. For {{0, 1}, {1, 0}} row 1 becomes the pivot row,
        // det turns to -1, and both pivots are 1, so the result is -1.
        if (p != j) {
            std::swap(m[p], m[j]);
            det = -det;
        }
        // After elimination the matrix is triangular, so the determinant is the product of the
        // pivots.
        det *= m[j][j];
        for (int i = j + 1; i < n; ++i) {
            long double f = m[i][j] / m[j][j];
            for (int k = j; k < n; ++k) {
                m[i][k] -= f * m[j][k];
            }
        }
    }
    return det;
}

TEST(MatrixBuilders, IdentityStopsAtAMissingRow) {
    // The 9s show which rows were written: rows 0 and 1 become identity rows before the null row 2
    // ends the call, and row 3 keeps its 9s.
    double r0[4] = {9, 9, 9, 9}, r1[4] = {9, 9, 9, 9}, r3[4] = {9, 9, 9, 9};
    double* rows[4] = {r0, r1, nullptr, r3};
    EXPECT_EQ(og_mat_identity(rows, 4), -1);
    EXPECT_EQ(r0[0], 1);
    EXPECT_EQ(r0[1], 0);
    EXPECT_EQ(r1[1], 1);
    EXPECT_EQ(r3[3], 9);
    EXPECT_EQ(og_mat_identity(nullptr, 4), -1);
    EXPECT_EQ(og_mat_identity(rows, 0), -1);
    double axis[3] = {0, 0, 1}, centre[3] = {0, 0, 0};
    // The 3D builders work on four homogeneous rows, so the same null row 2 makes them fail as
    // well. The translation call also lacks its vector.
    EXPECT_EQ(og_mat_rotation(axis, 1.0, rows), -1);
    EXPECT_EQ(og_mat_scaling_3d(centre, 2.0, rows), -1);
    EXPECT_EQ(og_mat_translation(nullptr, rows, 3), -1);
    EXPECT_EQ(og_mat_reflection(centre, axis, rows, 3), -1);
}

TEST(MatrixBuilders, TransformsMapPoints) {
    // All cases build into this one matrix, so a builder has to overwrite whatever the previous
    // case left behind.
    Mat m(4);
    double out[3];
    struct Case {
        const char* name;
        // The lambdas capture nothing, which lets them convert to this plain function pointer.
        // Each one therefore holds its own parameters.
        int (*build)(double* const*);
        double in[3], expected[3];
    } cases[] = {
        {"rotation about (1,0,0)",
         [](double* const* r) {
             double c[3] = {1, 0, 0}, a[3] = {0, 0, 1};
             // Relative to the centre the input is (1, 0, 0). A quarter turn about z gives (0, 1,
             // 0), and adding the centre back gives (1, 1, 0).
             return og_mat_rotation_about_point(c, a, std::numbers::pi / 2, r);
         },
         {2, 0, 0},
         {1, 1, 0}},
        {"mirror in x = 1",
         [](double* const* r) {
             double p[3] = {1, 5, 5}, n[3] = {1, 0, 0};
             // Only x changes: 3 lies 2 beyond the plane x = 1, so it lands 2 before it, at -1.
             return og_mat_reflection(p, n, r, 3);
         },
         {3, 2, 1},
         {-1, 2, 1}},
        {"mirror in x + y = 0",
         [](double* const* r) {
             // The normal has unit length. The distance of (1, 0, 4) from the plane is sqrt(0.5),
             // and subtracting twice that along the normal removes (1, 1, 0), which leaves (0, -1,
             // 4).
             double p[3] = {0, 0, 0}, n[3] = {std::sqrt(0.5), std::sqrt(0.5), 0};
             return og_mat_reflection(p, n, r, 3);
         },
         {1, 0, 4},
         {0, -1, 4}},
        {"scaling about (1,1,1) by 3",
         [](double* const* r) {
             double c[3] = {1, 1, 1};
             // Offsets from the centre are tripled: 1 + 3 * (2 - 1) = 4, 1 + 3 * 0 = 1 and 1 + 3 *
             // (0 - 1) = -2.
             return og_mat_scaling_3d(c, 3.0, r);
         },
         {2, 1, 0},
         {4, 1, -2}},
        {"translation",
         [](double* const* r) {
             double v[3] = {1, -2, 3};
             return og_mat_translation(v, r, 3);
         },
         {1, 1, 1},
         {2, -1, 4}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.build(m.rows.data()), 0) << c.name;
        ASSERT_EQ(og_mat_apply_affine(m.rows.data(), c.in, out, 3, 3), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(out[i], c.expected[i], 1e-15) << c.name << " coordinate " << i;
        }
        // An affine transform keeps 0 0 0 1 as its last row. og_mat_apply_affine yields three
        // coordinates and no weight, so the row is checked directly.
        EXPECT_EQ(m(3, 0), 0);
        EXPECT_EQ(m(3, 3), 1);
    }
    // A mirror applied twice is the identity.
    double p[3] = {0.3, -1, 2}, n[3] = {0, 0.6, 0.8};
    og_mat_reflection(p, n, m.rows.data(), 3);
    Mat twice = product(m, m);
    EXPECT_LT(distance_to_identity(twice), 1e-15);
}

TEST(MatrixApply, ProjectiveDividesByTheWeight) {
    Mat m(3);
    og_mat_identity(m.rows.data(), 3);
    m(2, 0) = 1;  // w = x + 1
    double p[2] = {1, 4}, out[2];
    // The weight is 1 + 1 = 2, so (1, 4) becomes (0.5, 2). For x = -1 the weight is 0, there is no
    // finite image, and the call reports -1.
    EXPECT_EQ(og_mat_apply_projective(m.rows.data(), p, out, 2, 2), 0);
    EXPECT_EQ(out[0], 0.5);
    EXPECT_EQ(out[1], 2);
    double at_infinity[2] = {-1, 4};
    EXPECT_EQ(og_mat_apply_projective(m.rows.data(), at_infinity, out, 2, 2), -1);

    Mat a(2, 3);
    a(0, 0) = 1, a(0, 1) = 2, a(0, 2) = 3, a(1, 0) = 4, a(1, 1) = 5, a(1, 2) = 6;
    double v[3] = {1, 0, -1}, w[2];
    // Row 0 gives 1 - 3 = -2 and row 1 gives 4 - 6 = -2. The _nm variant below takes the same two
    // counts in the opposite order, columns first.
    og_mat_vec_mul(a.rows.data(), v, w, 2, 3);
    EXPECT_EQ(w[0], -2);
    EXPECT_EQ(w[1], -2);
    og_mat_vec_mul_nm(a.rows.data(), v, w, 3, 2);
    EXPECT_EQ(w[1], -2);

    Mat sq(3), t(3), copy(3);
    for (int i = 0; i < 9; ++i) {
        // data is the row-major block behind the rows, so sq(i, j) is 3 * i + j. All entries
        // differ, which makes a misplaced one visible.
        sq.data[i] = i;
    }
    og_mat_copy(sq.rows.data(), copy.rows.data(), 3, 3);
    og_mat_transpose(sq.rows.data(), 3, 3, t.rows.data());
    // Source and destination are the same rows here, so the values must be exchanged pairwise. sq
    // stays untouched as the reference for both results.
    og_mat_transpose(copy.rows.data(), 3, 3, copy.rows.data());  // in place
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(t(i, j), sq(j, i));
            EXPECT_EQ(copy(i, j), sq(j, i));
        }
    }
}

TEST(MatrixInvert, StatedCases) {
    Mat a(2), inv(2);
    a(0, 0) = 2, a(1, 1) = 4;
    double det = 0;
    ASSERT_EQ(og_mat_invert(a.rows.data(), 2, inv.rows.data(), &det), 0);
    EXPECT_EQ(det, 8);
    EXPECT_EQ(inv(0, 0), 0.5);
    EXPECT_EQ(inv(1, 1), 0.25);
    EXPECT_EQ(inv(0, 1), 0);

    Mat s(2);
    s(0, 0) = 1, s(0, 1) = 2, s(1, 0) = 2, s(1, 1) = 4;
    // det starts at 5 to prove that the singular case writes 0 to it. The determinant is 1 * 4 - 2
    // * 2 = 0. Status 1 means singular, while -1 stands for a missing argument.
    det = 5;
    EXPECT_EQ(og_mat_invert(s.rows.data(), 2, inv.rows.data(), &det), 1);
    EXPECT_EQ(det, 0);
    Mat zero(3), inv3(3);
    EXPECT_EQ(og_mat_invert(zero.rows.data(), 3, inv3.rows.data(), &det), 1);
    EXPECT_EQ(og_mat_invert(zero.rows.data(), 3, nullptr, &det), -1);
}

TEST(MatrixInvert, RandomMatricesAgainstTheReference) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> dist(-3, 3);
    for (int n = 1; n <= 7; ++n) {
        for (int trial = 0; trial < 20; ++trial) {
            Mat a(n), work(n), inv(n);
            for (double& x : a.data) {
                x = dist(rng);
            }
            for (int i = 0; i < n; ++i) {
                a(i, i) += 4.0 * (trial % 2 ? 1 : -1);  // keep them well conditioned
            }
            // Inversion gets its own copy because a is needed afterwards for the product and the
            // reference. Only the values are copied: both blocks have n * n elements, so work's
            // rows keep pointing into its own block.
            work.data = a.data;
            double det = 0;
            ASSERT_EQ(og_mat_invert(work.rows.data(), n, inv.rows.data(), &det), 0);
            Mat p = product(a, inv);
            EXPECT_LT(distance_to_identity(p), 1e-12) << "n " << n;
            long double ref = reference_det(a);
            // The ratio gives a relative error, since the size of the determinant varies widely
            // with n and an absolute bound would not suit every size.
            EXPECT_NEAR(det / static_cast<double>(ref), 1.0, 1e-12) << "n " << n;
        }
        // A row that is the sum of two others makes the matrix singular.
        if (n >= 3) {
            // This needs n >= 3 so that the last row differs from rows 0 and 1, which it is the
            // sum of.
            Mat a(n), inv(n);
            for (double& x : a.data) {
                x = dist(rng);
            }
            for (int j = 0; j < n; ++j) {
                a(n - 1, j) = a(0, j) + a(1, j);
            }
            double det = 1;
            EXPECT_EQ(og_mat_invert(a.rows.data(), n, inv.rows.data(), &det), 1) << "n " << n;
            EXPECT_EQ(det, 0);
        }
    }
}

TEST(Jacobi, TwoByTwoConvergesInOneRotation) {
    Mat a(2), v(2);
    a(0, 0) = 2, a(0, 1) = 1, a(1, 0) = 1, a(1, 1) = 2;
    int status = 9;
    // The solver overwrites a with the diagonalised matrix and puts the eigenvectors in the
    // columns of v. The return value and status are separate results, and both are checked.
    ASSERT_EQ(og_jacobi_eigen(a.rows.data(), v.rows.data(), 2, 0, 1e-12, &status), 0);
    EXPECT_EQ(status, 0);  // one rotation is allowed even with a limit of 0
    double d0 = a(0, 0), d1 = a(1, 1);
    // The eigenvalues are 1 and 3, but their order on the diagonal is not prescribed, hence min
    // and max. Eigenvector signs are equally free, so only magnitudes are compared below.
    EXPECT_NEAR(std::min(d0, d1), 1, 1e-15);
    EXPECT_NEAR(std::max(d0, d1), 3, 1e-15);
    EXPECT_EQ(a(1, 0), 0);
    for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(std::fabs(v(0, c)), std::sqrt(0.5), 1e-15);
        // Column c is an eigenvector for a(c, c): 2 x + y = d x.
        EXPECT_NEAR(2 * v(0, c) + v(1, c), a(c, c) * v(0, c), 1e-15);
    }
}

TEST(Jacobi, RandomSymmetricMatricesDiagonalise) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> dist(-2, 2);
    for (int n = 2; n <= 6; ++n) {
        Mat a(n), original(n), v(n);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j <= i; ++j) {
                // Filling the lower triangle and mirroring it makes the matrix exactly symmetric.
                a(i, j) = a(j, i) = dist(rng);
            }
        }
        // Keeps the input for the A V = V D check, because the solver replaces a.
        original.data = a.data;
        int status = 9;
        ASSERT_EQ(og_jacobi_eigen(a.rows.data(), v.rows.data(), n, 200, 1e-13, &status), 0);
        ASSERT_EQ(status, 0) << "n " << n;
        // A V = V D and V^T V = I.
        Mat av = product(original, v);
        Mat vt(n);
        og_mat_transpose(v.rows.data(), n, n, vt.rows.data());
        Mat vtv = product(vt, v);
        EXPECT_LT(distance_to_identity(vtv), 1e-13);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < n; ++c) {
                EXPECT_NEAR(av(i, c), v(i, c) * a(c, c), 1e-12);
            }
            for (int j = 0; j < i; ++j) {
                EXPECT_LE(std::fabs(a(i, j)), 1e-13);
            }
        }
    }
    // Too few rotations: status 1.
    Mat a(4), v(4);
    double values[16] = {4, 1, 2, 0.3, 1, 3, 0.7, -1, 2, 0.7, 1.3, 0.2, 0.3, -1, 0.2, 2};
    // Sixteen values fit the existing 4 x 4 block, so the row pointers stay valid.
    a.data.assign(values, values + 16);
    int status = 0;
    og_jacobi_eigen(a.rows.data(), v.rows.data(), 4, 1, 1e-15, &status);
    EXPECT_EQ(status, 1);
}

TEST(RotationAnalysis, AxisAngle) {
    Mat r(4);
    double axis[3], s = 9, c = 9;
    double z[3] = {0, 0, 1};
    og_mat_identity(r.rows.data(), 3);
    // Without a turn there is no axis to find, so the x axis is reported with sine 0 and cosine 1.
    // Only the upper 3 x 3 part of r was set for this.
    og_mat_axis_angle(r.rows.data(), axis, &s, &c);
    EXPECT_EQ(axis[0], 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(c, 1);

    Mat half(3);
    half(0, 0) = -1, half(1, 1) = -1, half(2, 2) = 1;  // exactly 180 degrees about z: no antisymmetric part
    // The axis falls back to x as it does for the identity, and only the cosine of -1 tells the
    // two apart.
    og_mat_axis_angle(half.rows.data(), axis, &s, &c);
    EXPECT_EQ(axis[0], 1);
    EXPECT_EQ(c, -1);

    // Close to a half turn the antisymmetric part is small but not zero: sin(179.99 degrees) is
    // about 1.7e-4, still enough to recover z.
    og_mat_rotation(z, 179.99 * std::numbers::pi / 180, r.rows.data());
    og_mat_axis_angle(r.rows.data(), axis, &s, &c);
    EXPECT_NEAR(axis[0], 0, 1e-9);
    EXPECT_NEAR(axis[1], 0, 1e-9);
    EXPECT_NEAR(axis[2], 1, 1e-9);

    std::mt19937 rng(3);
    std::uniform_real_distribution<double> dist(-1, 1);
    for (int i = 0; i < 50; ++i) {
        double a[3] = {dist(rng), dist(rng), dist(rng)};
        og_vec_normalize(a, 3);
        // The angle stays between 0.05 and 3.05 radians, below pi. Its sine is thus positive, so
        // atan2 returns the angle itself and the axis comes back as a, not -a.
        double angle = 0.05 + 3.0 * (dist(rng) + 1) / 2;  // up to about 172 degrees
        og_mat_rotation(a, angle, r.rows.data());
        og_mat_axis_angle(r.rows.data(), axis, &s, &c);
        EXPECT_NEAR(std::atan2(s, c), angle, 1e-12);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(axis[k], a[k], 1e-10);
        }
        // The same rotation applied to a point directly.
        double p[3] = {dist(rng), dist(rng), dist(rng)}, direct[3], through[3];
        og_point_rotate_axis(p, angle, a, direct);
        og_mat_apply_affine(r.rows.data(), p, through, 3, 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(direct[k], through[k], 1e-14);
        }
    }
    double x[3] = {1, 0, 0}, out[3];
    og_point_rotate_axis(x, std::numbers::pi / 2, z, out);
    // The cosine of the double nearest to pi / 2 is about 6e-17 instead of 0, which this tolerance
    // just admits.
    EXPECT_NEAR(out[0], 0, 1e-16);
    EXPECT_NEAR(out[1], 1, 1e-16);
    EXPECT_EQ(out[2], 0);
}

TEST(RotationAnalysis, NearestAxisPermutation) {
    Mat r(4);
    double z[3] = {0, 0, 1};
    int perm[3], signs[3];
    og_mat_rotation(z, 80 * std::numbers::pi / 180, r.rows.data());
    // Entry k describes column k: perm is the row of its dominant element and signs that element's
    // sign. At 80 degrees column 0 has +0.98 in row 1 and column 1 has -0.98 in row 0.
    og_mat_nearest_axis_permutation(r.rows.data(), perm, signs);
    EXPECT_EQ(perm[0], 1);
    EXPECT_EQ(perm[1], 0);
    EXPECT_EQ(perm[2], 2);
    EXPECT_EQ(signs[0], 1);
    EXPECT_EQ(signs[1], -1);
    EXPECT_EQ(signs[2], 1);

    // At 10 degrees the diagonal dominates with cos = 0.98, so the axes keep their places.
    og_mat_rotation(z, 10 * std::numbers::pi / 180, r.rows.data());
    og_mat_nearest_axis_permutation(r.rows.data(), perm, signs);
    EXPECT_EQ(perm[0], 0);
    EXPECT_EQ(perm[1], 1);
    EXPECT_EQ(signs[0], 1);

    // A mirror (det -1) swapping x and y picks the signed permutation of the same determinant.
    Mat m(3);
    m(0, 1) = 1, m(1, 0) = 1, m(2, 2) = 1;
    og_mat_nearest_axis_permutation(m.rows.data(), perm, signs);
    EXPECT_EQ(perm[0], 1);
    EXPECT_EQ(perm[1], 0);
    EXPECT_EQ(perm[2], 2);
    // Swapping two axes already contributes a determinant of -1, so the signs must multiply to +1
    // to match the matrix.
    EXPECT_EQ(signs[0] * signs[1] * signs[2], 1);
    EXPECT_EQ(signs[0], 1);
    EXPECT_EQ(signs[1], 1);
}

}  // namespace
