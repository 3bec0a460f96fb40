#pragma once
// Kernel-wide numeric constants and tolerances, and the binomial coefficients.

// A squared length below this counts as zero (2^-104).
constexpr double OG_ZERO_LENGTH2 = 0x1p-104;
// Relative and absolute zero tests (2^-52).
constexpr double OG_EPS = 0x1p-52;
// Zero-length tests on lengths.
constexpr double OG_TEN_EPS = 10.0 * OG_EPS;
// Near-parallel and near-zero tests (2^-26).
constexpr double OG_ROOT_EPS = 0x1p-26;
// Relative tolerance on parameter intervals (times the interval length).
constexpr double OG_PARAM_TOL = 1e-10;
// Weight comparisons of conic classification.
constexpr double OG_WEIGHT_RATIO_TOL = 1e-20;
// Tangent directions agree within half a degree.
constexpr double OG_HALF_DEGREE = 0.008726646259971648;
// A parameter holding this value is unset.
constexpr double OG_UNSET = 1e15;

// The point tolerance and its derived values follow the resolution setting (OgSettings.h).
extern double og_point_tol;      // 1e-6: distance below which two points coincide
extern double og_point_tol2;     // its square
extern double og_ten_point_tol;  // ten times it
// sin, cos and sin^2 of half a degree.
extern double og_sin_angle_tol;
extern double og_cos_angle_tol;
extern double og_sin2_angle_tol;

// Builds the binomial table, fills the memo of og_binomial, then sets the constants above.
void og_init_constants();

// C(n, k) as a double: 0 for k < 0 or k > n.
double og_binomial(int n, int k);
// Rows 0..65 of Pascal's triangle: og_binomial_table()[n][k] = C(n, k) for 0 <= k <= n.
const double* const* og_binomial_table();
