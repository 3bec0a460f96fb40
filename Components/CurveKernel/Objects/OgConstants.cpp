/*
 * Holds the kernel's tolerances and two sources of binomial coefficients: a packed Pascal's
 * triangle for direct indexing and a memoised recursion for single values. og_init_constants
 * prepares both and puts the tolerances back to their defaults, discarding values set earlier. The
 * table also builds itself on first request.
 */
#include "CurveKernel/Objects/OgConstants.h"

#include <cmath>

#include "CurveKernel/Objects/OgLimits.h"

double og_point_tol = 1e-6;
double og_point_tol2 = 1e-12;
double og_ten_point_tol = 10.0 * 1e-6;
double og_sin_angle_tol = std::sin(OG_HALF_DEGREE);
double og_cos_angle_tol = std::cos(OG_HALF_DEGREE);
double og_sin2_angle_tol = og_sin_angle_tol * og_sin_angle_tol;

namespace {

constexpr int kBinomialCount = OG_BINOMIAL_ROWS * (OG_BINOMIAL_ROWS + 1) / 2;  // 2,211 values

double s_binomial_values[kBinomialCount];
const double* s_binomial_rows[OG_BINOMIAL_ROWS];
// Memo of the recursion for odd n from 7 to 51, k <= n / 2; 0 means not yet computed.
double s_binomial_memo[OG_BINOMIAL_MEMO_ROWS][OG_BINOMIAL_MEMO_ROWS / 2 + 1];

void build_binomial_table() {
    double* row = s_binomial_values;
    double* previous = nullptr;
    for (int n = 0; n < OG_BINOMIAL_ROWS; ++n) {
        row[0] = 1.0;
        row[n] = 1.0;
        for (int k = 1; k < n; ++k) {
            // Rows 0 and 1 skip this loop, so the null previous row is not read.
            row[k] = previous[k - 1] + previous[k];
        }
        s_binomial_rows[n] = row;
        previous = row;
        row += n + 1;
    }
}

}  // namespace

void og_init_constants() {
    build_binomial_table();
    for (int n = 0; n < OG_BINOMIAL_MEMO_ROWS; ++n) {
        for (int k = 0; k < OG_BINOMIAL_MEMO_ROWS; ++k) {
            og_binomial(n, k);
        }
    }
    og_point_tol = 1e-6;
    og_point_tol2 = og_point_tol * og_point_tol;
    og_ten_point_tol = 10.0 * og_point_tol;
    og_sin_angle_tol = std::sin(OG_HALF_DEGREE);
    og_cos_angle_tol = std::cos(OG_HALF_DEGREE);
    og_sin2_angle_tol = og_sin_angle_tol * og_sin_angle_tol;
}

double og_binomial(int n, int k) {
    if (k < 0 || k > n) {
        return 0.0;
    }
    // Symmetry keeps k within the memo's half-width rows: C(7, 5) becomes C(7, 2) = 21.
    if (k > n / 2) {
        k = n - k;
    }
    if (k == 0) {
        return 1.0;
    }
    if (k == 1) {
        return n;
    }
    if (k == 2) {
        return n * (n - 1.0) / 2.0;
    }
    // Storing odd rows is enough, since an even n up to 52 reaches them in one step. Zero can mark
    // an empty entry because C(n, k) is at least 1 for the k that get here.
    const bool memo = (n & 1) != 0 && n >= 7 && n < OG_BINOMIAL_MEMO_ROWS;
    if (memo && s_binomial_memo[n][k] != 0.0) {
        return s_binomial_memo[n][k];
    }
    double value = og_binomial(n - 1, k - 1) + og_binomial(n - 1, k);
    if (memo) {
        s_binomial_memo[n][k] = value;
    }
    return value;
}

const double* const* og_binomial_table() {
    if (s_binomial_rows[0] == nullptr) {
        build_binomial_table();
    }
    return s_binomial_rows;
}
