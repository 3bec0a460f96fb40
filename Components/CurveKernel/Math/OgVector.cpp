/*
 * Does the curve kernel's numeric groundwork on plain arrays of doubles: element-wise arithmetic,
 * sums and lengths, products, normalisation, rational point conversion, tolerance tests, and some
 * scalar and sorted-list helpers. The functions keep no state and work in storage the caller owns,
 * so array sizes and room in the output are the caller's duty. Larger operations are built from
 * smaller ones: lengths go through og_vec_dot, and normalising goes through a length and
 * og_vec_scale. Several functions compare a length with an OG_ constant before dividing by it, and
 * report the degenerate case as a return code, a status or a fallback value.
 */
#include "CurveKernel/Math/OgVector.h"

#include <cmath>
#include <numbers>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Objects/OgHooks.h"

// Element-wise family: element i of the result depends only on elements i of the inputs, so writing the
// output over an input is safe.

void og_vec_copy(const double* a, double* out, int n) {
    // Copies in ascending order, so out may equal a or start below it; an out that starts inside
    // a, past its first element, would read values already overwritten.
    for (int i = 0; i < n; ++i) {
        out[i] = a[i];
    }
}

void og_vec_fill(double* out, double value, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = value;
    }
}

void og_vec_zero(double* out, int n) {
    og_vec_fill(out, 0.0, n);
}

void og_vec_swap(double* a, double* b, int n) {
    for (int i = 0; i < n; ++i) {
        double t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

void og_vec_add(const double* a, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = a[i] + b[i];
    }
}

void og_vec_sub(const double* a, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = a[i] - b[i];
    }
}

void og_vec_mul(const double* a, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = a[i] * b[i];
    }
}

void og_vec_mid(const double* a, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = (a[i] + b[i]) * 0.5;
    }
}

void og_vec_negate(const double* a, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = -a[i];
    }
}

void og_vec_scale(double x, const double* a, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = x * a[i];
    }
}

void og_vec_add_scalar(double x, const double* a, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = a[i] + x;
    }
}

void og_vec_add_scaled(const double* a, double x, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = a[i] + x * b[i];
    }
}

void og_vec_sub_scaled(const double* a, double x, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = a[i] - x * b[i];
    }
}

// An x outside 0..1 extrapolates. With a = 2, b = 6 and x = 0.25 the result is 2 + 0.25 * 4 = 3. x
// = 0 gives a exactly for finite input, while x = 1 can differ from b by rounding.
void og_vec_lerp(const double* a, double x, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = a[i] + x * (b[i] - a[i]);
    }
}

// Here x scales the first vector, a; in og_vec_add_scaled it scales the second, b. Mixing the two
// up compiles without complaint, because the arrays have the same type.
void og_vec_scale_add(double x, const double* a, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = x * a[i] + b[i];
    }
}

void og_vec_scale_sub(double x, const double* a, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = x * a[i] - b[i];
    }
}

void og_vec_mul_scaled(double x, const double* a, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = x * a[i] * b[i];
    }
}

void og_vec_combine2(double x, const double* a, double y, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = x * a[i] + y * b[i];
    }
}

void og_vec_combine2_sub(double x, const double* a, double y, const double* b, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = x * a[i] - y * b[i];
    }
}

void og_vec_combine2_plus(double x, const double* a, double y, const double* b, const double* c, double* out,
                          int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = x * a[i] + y * b[i] + c[i];
    }
}

void og_vec_combine2_minus(double x, const double* a, double y, const double* b, const double* c, double* out,
                           int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = x * a[i] + y * b[i] - c[i];
    }
}

void og_vec_add2_scaled(const double* a, double x, const double* b, double y, const double* c, double* out,
                        int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = a[i] + x * b[i] + y * c[i];
    }
}

void og_vec_combine3(double x, const double* a, double y, const double* b, double z, const double* c,
                     double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = x * a[i] + y * b[i] + z * c[i];
    }
}

void og_vec_combine4(double x, const double* a, double y, const double* b, double z, const double* c,
                     double w, const double* d, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = x * a[i] + y * b[i] + z * c[i] + w * d[i];
    }
}

// Accumulates into q, so q must hold valid values on entry. Passing q as a too multiplies it by 1
// + x.
void og_vec_add_scaled_in_place(double x, const double* a, double* q, int n) {
    for (int i = 0; i < n; ++i) {
        q[i] += x * a[i];
    }
}

void og_vec_sub_scaled_in_place(double x, const double* a, double* q, int n) {
    for (int i = 0; i < n; ++i) {
        q[i] -= x * a[i];
    }
}

void og_vec_clean(const double* a, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        // The threshold is absolute, not relative to the vector's size. A value of exactly OG_EPS
        // is kept, and so is a NaN, since its comparison is false.
        out[i] = std::fabs(a[i]) < OG_EPS ? 0.0 : a[i];
    }
}

void og_vec_set2(double* out, double x, double y) {
    out[0] = x;
    out[1] = y;
}

void og_vec_set3(double* out, double x, double y, double z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void og_vec_set4(double* out, double x, double y, double z, double w) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// Reductions: the short cases are written out (x, then y, then z, then w).

double og_vec_dot(const double* a, const double* b, int n) {
    switch (n) {
        case 2:
            return a[0] * b[0] + a[1] * b[1];
        case 3:
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        case 4:
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
        // Also takes n = 1, and n <= 0, where the loop does not run and the sum stays 0.
        default: {
            double s = 0.0;
            for (int i = 0; i < n; ++i) {
                s += a[i] * b[i];
            }
            return s;
        }
    }
}

double og_vec_length2(const double* a, int n) {
    return og_vec_dot(a, a, n);
}

double og_vec_length(const double* a, int n) {
    return std::sqrt(og_vec_length2(a, n));
}

double og_vec_norm_l1(const double* a, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        s += std::fabs(a[i]);
    }
    return s;
}

double og_vec_sum(const double* a, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        s += a[i];
    }
    return s;
}

double og_vec_dist2(const double* a, const double* b, int n) {
    // Sums the squared differences directly, so no scratch vector is needed for b - a. The order
    // of subtraction does not matter once squared.
    switch (n) {
        case 2: {
            double x = b[0] - a[0], y = b[1] - a[1];
            return x * x + y * y;
        }
        case 3: {
            double x = b[0] - a[0], y = b[1] - a[1], z = b[2] - a[2];
            return x * x + y * y + z * z;
        }
        case 4: {
            double x = b[0] - a[0], y = b[1] - a[1], z = b[2] - a[2], w = b[3] - a[3];
            return x * x + y * y + z * z + w * w;
        }
        default: {
            double s = 0.0;
            for (int i = 0; i < n; ++i) {
                double d = b[i] - a[i];
                s += d * d;
            }
            return s;
        }
    }
}

double og_vec_dist(const double* a, const double* b, int n) {
    return std::sqrt(og_vec_dist2(a, b, n));
}

double og_vec_dist_l1(const double* a, const double* b, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        s += std::fabs(b[i] - a[i]);
    }
    return s;
}

// Subtracts before multiplying: when p and q are close together but far from the origin, this
// loses fewer digits than the difference of two large dot products would.
double og_vec_dot_diff(const double* p, const double* q, const double* v, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        s += (p[i] - q[i]) * v[i];
    }
    return s;
}

int og_vec_argmax(const double* a, int n) {
    if (n <= 0) {
        return -1;
    }
    int best = 0;
    for (int i = 1; i < n; ++i) {
        // The strict comparison keeps the earliest of equal values: {2, 5, 5} gives index 1.
        if (a[i] > a[best]) {
            best = i;
        }
    }
    return best;
}

int og_vec_argmin(const double* a, int n) {
    if (n <= 0) {
        return -1;
    }
    int best = 0;
    for (int i = 1; i < n; ++i) {
        if (a[i] < a[best]) {
            best = i;
        }
    }
    return best;
}

double og_vec_angle(const double* a, const double* b, int n) {
    double la = og_vec_length(a, n);
    double lb = og_vec_length(b, n);
    // Guards the division below, as a vector this short has no usable direction.
    if (la < OG_TEN_EPS || lb < OG_TEN_EPS) {
        return 0.0;
    }
    double c = og_vec_dot(a, b, n) / (la * lb);
    // Rounding can push the quotient slightly past 1 or -1 for parallel vectors, where acos would
    // return NaN, so both ends are answered without calling it.
    if (c >= 1.0) {
        return 0.0;
    }
    if (c <= -1.0) {
        return std::numbers::pi;
    }
    return std::acos(c);
}

// Three-dimensional and planar products.

void og_vec_cross(const double* a, const double* b, double* out) {
    // All three components are computed before the first write, so out may be a or b.
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

int og_vec_cross_classified(const double* a, const double* b, double* out) {
    // Both lengths are taken before the cross product, because out may overwrite a or b.
    double la = og_vec_length(a, 3);
    double lb = og_vec_length(b, 3);
    og_vec_cross(a, b, out);
    int result = 0;
    // The comparisons are relative and include equality, so two zero vectors satisfy both and give
    // 1 + 2 = 3.
    if (la <= OG_TEN_EPS * lb) {
        result += 1;
    }
    if (lb <= OG_TEN_EPS * la) {
        result += 2;
    }
    // The length of a x b is la * lb * sin(angle), so this bounds the sine by OG_ROOT_EPS.
    // Opposite vectors have a zero sine too and also give 4.
    if (result == 0 && og_vec_length(out, 3) <= OG_ROOT_EPS * la * lb) {
        result = 4;
    }
    return result;
}

// Positive when b lies counter-clockwise from a: (1, 0) and (0, 1) give 1. The value is the signed
// area of the parallelogram the two span.
double og_cross2(const double* a, const double* b) {
    return a[0] * b[1] - a[1] * b[0];
}

// Expands a . (b x c), which is 0 when the three vectors lie in one plane and changes sign when
// two of them are exchanged.
double og_det3(const double* a, const double* b, const double* c) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// For dim 2 a is not read and the result comes from b and c alone; any other dim is treated as 3.
double og_det(const double* a, const double* b, const double* c, int dim) {
    return dim == 2 ? og_cross2(b, c) : og_det3(a, b, c);
}

double og_cross_length2(const double* a, const double* b) {
    double c[3];
    og_vec_cross(a, b, c);
    return og_vec_length2(c, 3);
}

double og_cross_length(const double* a, const double* b) {
    return std::sqrt(og_cross_length2(a, b));
}

// The result is not scaled to unit length. For dim 2 a is never read; for a dim other than 2 or 3
// out is left as it was.
void og_vec_normal(const double* a, int negate, const double* b, double* out, int dim) {
    if (dim == 3) {
        og_vec_cross(a, b, out);
        if (negate) {
            og_vec_negate(out, out, 3);
        }
    } else if (dim == 2) {
        // Both coordinates are saved first, so out may be b. For b = (1, 0) the result is (0, 1),
        // or (0, -1) with the flag.
        double x = b[0], y = b[1];
        if (negate) {
            out[0] = y;
            out[1] = -x;
        } else {
            out[0] = -y;
            out[1] = x;
        }
    }
}

// Normalises v into u, builds w1 perpendicular to it by a quarter turn in a coordinate plane, and
// gets w2 as u x w1. For v = (0, 0, 2), k is 2 and m is 0, so u = (0, 0, 1), w1 = (1, 0, 0) and w2
// = (0, 1, 0). A v too short to normalise leaves u zeroed and w1 and w2 untouched. The three
// outputs must be separate arrays.
int og_vec_frame(const double* v, double* u, double* w1, double* w2) {
    og_vec_copy(v, u, 3);
    if (!og_vec_normalize(u, 3)) {
        return 0;
    }
    // The largest component and the next one cyclically span the plane in which w1 is turned.
    int k = std::fabs(u[1]) > std::fabs(u[0]) ? 1 : 0;
    if (std::fabs(u[2]) > std::fabs(u[k])) {
        k = 2;
    }
    int m = (k + 1) % 3;
    // Since u has unit length, its largest component is at least 1 / sqrt(3) in size, which keeps
    // r well away from 0 for the divisions below.
    double r = std::sqrt(u[k] * u[k] + u[m] * u[m]);
    w1[k] = -u[m] / r;
    w1[m] = u[k] / r;
    w1[(k + 2) % 3] = 0.0;
    og_vec_cross(u, w1, w2);
    return 1;
}

// Normalisation.

int og_vec_normalize(double* a, int n) {
    // Tests the squared length, so the root is taken just for vectors that will be scaled.
    double l2 = og_vec_length2(a, n);
    if (l2 < OG_ZERO_LENGTH2) {
        og_vec_zero(a, n);
        return 0;
    }
    og_vec_scale(1.0 / std::sqrt(l2), a, a, n);
    return 1;
}

void og_vec_normalize_or_axis(const double* a, double* out, int n, int* status) {
    *status = 0;
    if (n < 1) {
        return;
    }
    // The vector is normalised in place in out, so a itself stays unchanged unless the caller
    // passed the same array.
    if (out != a) {
        og_vec_copy(a, out, n);
    }
    if (!og_vec_normalize(out, n)) {
        og_vec_zero(out, n);
        out[n - 1] = 1.0;
        *status = -1;
    }
}

int og_vec_normalize_min(const double* a, double* out, int n, double tolerance) {
    double l = og_vec_length(a, n);
    // The OG_EPS test still protects the division when the caller passes a zero or negative
    // tolerance.
    if (l < tolerance || l < OG_EPS) {
        if (out != a) {
            og_vec_copy(a, out, n);
        }
        return 0;
    }
    og_vec_scale(1.0 / l, a, out, n);
    return 1;
}

void og_vec_normalize_sum(const double* a, double* out, int n, int* status) {
    // Dividing by the sum of absolute values keeps the signs: (1, -3) becomes (0.25, -0.75). An
    // empty vector also sums to 0 and raises the error. On success status is not written.
    double s = og_vec_norm_l1(a, n);
    if (s == 0.0) {
        og_raise_error(7122, OG_MODULE_VECTOR, 2, status);
        return;
    }
    og_vec_scale(1.0 / s, a, out, n);
}

// Rational point conversions.

void og_point_to_homogeneous(const double* a, double* out, int n) {
    // Both arrays need n + 1 elements, with the weight last. Multiplying in place works, as the
    // loop leaves index n alone.
    double w = a[n];
    for (int i = 0; i < n; ++i) {
        out[i] = a[i] * w;
    }
    out[n] = w;
}

void og_point_from_homogeneous(const double* a, double* out, int n) {
    // The weight must not be 0, because every coordinate is divided by it. With n = 2, (6, 4, 2)
    // becomes (3, 2, 2).
    double w = a[n];
    for (int i = 0; i < n; ++i) {
        out[i] = a[i] / w;
    }
    out[n] = w;
}

// Picks a multiplication, a division or a plain copy from the two forms. Converting from form -1
// to 0 divides by the weight and then drops it, while form 1 to 0 just copies the coordinates.
void og_point_convert(const double* a, int from_form, double* out, int to_form, int n) {
    if (from_form == 0) {
        og_vec_copy(a, out, n);
        if (to_form != 0) {
            // A point without a weight gets weight 1, for which forms 1 and -1 hold the same
            // numbers. out needs n + 1 elements whenever to_form is not 0.
            out[n] = 1.0;
        }
        return;
    }
    // Read before out is written, so the conversion also works in place.
    double w = a[n];
    if (from_form == 1 && to_form == -1) {
        og_vec_scale(w, a, out, n);
    } else if (from_form == -1 && to_form != -1) {
        og_vec_scale(1.0 / w, a, out, n);
    } else {
        og_vec_copy(a, out, n);
    }
    if (to_form != 0) {
        out[n] = w;
    }
}

// Tests.

int og_vec_equal(const double* a, const double* b, int n) {
    for (int i = 0; i < n; ++i) {
        // Exact comparison: a NaN makes the vectors unequal, even a vector to itself, while 0.0
        // and -0.0 count as equal.
        if (!(a[i] == b[i])) {
            return 0;
        }
    }
    return 1;
}

int og_mat_equal(const double* const* a, const double* const* b, int rows, int cols) {
    for (int r = 0; r < rows; ++r) {
        if (!og_vec_equal(a[r], b[r], cols)) {
            return 0;
        }
    }
    return 1;
}

// Compares the squared distance with OG_EPS times the larger of n * n and the two squared lengths
// added together. The bound is thus relative for large vectors and absolute for small ones; with n
// = 3 it does not drop below 9 * OG_EPS. As the distance is squared and OG_EPS is not, the
// distance itself may reach about the root of OG_EPS times the scale.
int og_vec_equal_rel(const double* a, const double* b, int n) {
    double diff = 0.0, size = 0.0;
    for (int i = 0; i < n; ++i) {
        double d = a[i] - b[i];
        diff += d * d;
        size += a[i] * a[i] + b[i] * b[i];
    }
    // Widened to double before the multiplication, so a large n cannot overflow an int.
    double n2 = static_cast<double>(n) * n;
    return diff <= (size > n2 ? size : n2) * OG_EPS ? 1 : 0;
}

int og_points_within(const double* a, const double* b, double d, int n) {
    double d2 = d * d;
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        double e = b[i] - a[i];
        s += e * e;
        // The sum cannot shrink, so the loop can stop as soon as it passes the limit.
        if (s > d2) {
            return 0;
        }
    }
    return 1;
}

// Takes the limit already squared, unlike og_points_within; og_vec_within2 and og_vec_within
// differ in the same way.
int og_points_within2(const double* a, const double* b, double d2, int n) {
    return og_vec_dist2(a, b, n) <= d2 ? 1 : 0;
}

int og_points_within_l1(const double* a, const double* b, double d, int n) {
    return og_vec_dist_l1(a, b, n) <= d ? 1 : 0;
}

int og_vec_within(const double* v, double d, int n) {
    return og_vec_length2(v, n) <= d * d ? 1 : 0;
}

int og_vec_within2(const double* v, double d2, int n) {
    return og_vec_length2(v, n) <= d2 ? 1 : 0;
}

int og_vec_within_l1(const double* v, double d, int n) {
    return og_vec_norm_l1(v, n) <= d ? 1 : 0;
}

// The bounds may come in either order, and tol widens the range at both ends: 5.05 lies within a =
// 5, b = 2 for tol = 0.1.
int og_in_range_tol(double x, double a, double b, double tol) {
    double lo = a < b ? a : b;
    double hi = a < b ? b : a;
    return x >= lo - tol && x <= hi + tol ? 1 : 0;
}

int og_equal_digits(double a, double b, int k) {
    if (a == b) {
        return 1;
    }
    // Computes 10 to the power -k; a k of 0 or less falls back to OG_TEN_EPS.
    double tol = k > 0 ? std::exp(-k * std::log(10.0)) : OG_TEN_EPS;
    // Puts the value of larger magnitude in a, so the result does not depend on argument order.
    // With k = 3, 1000 and 999.5 agree: the allowance is about 0.001 * 1000 = 1 and the difference
    // is 0.5.
    if (std::fabs(a) < std::fabs(b)) {
        double t = a;
        a = b;
        b = t;
    }
    if (b != 0.0) {
        return tol * std::fabs(a) >= std::fabs(a - b) ? 1 : 0;
    }
    // Against zero the difference equals the value itself, so a relative test would fail for any
    // tol below 1; tol is used as an absolute limit instead.
    return tol >= std::fabs(a) ? 1 : 0;
}

int og_compare_directions(const double* a, const double* b, double tol, int n) {
    double la = og_vec_length(a, n);
    double lb = og_vec_length(b, n);
    // a is tested first, so two zero vectors give 3. Past both tests neither length is 0, and the
    // division below is defined.
    if (la <= lb * OG_EPS) {
        return 3;
    }
    if (lb <= la * OG_EPS) {
        return 2;
    }
    double c = og_vec_dot(a, b, n) / (la * lb);
    if (c >= 1.0 - tol) {
        return 1;
    }
    if (c <= tol - 1.0) {
        return -1;
    }
    return 0;
}

int og_compare_directions_default(const double* a, const double* b, int n) {
    // For a small angle, 1 - cos(angle) is close to sin^2(angle) / 2, which turns the squared-sine
    // tolerance into one on the cosine.
    return og_compare_directions(a, b, og_sin2_angle_tol / 2.0, n);
}

// Scalar helpers.

double og_clamp(double a, double lo, double hi) {
    // A NaN fails both comparisons and is returned as it is.
    if (a < lo) {
        return lo;
    }
    if (a > hi) {
        return hi;
    }
    return a;
}

int og_clamp_report(double* t, double lo, double hi) {
    // A value already equal to a bound is reported as if clamped, and the lower bound wins when lo
    // equals hi.
    if (lo >= *t) {
        *t = lo;
        return -1;
    }
    if (*t >= hi) {
        *t = hi;
        return 1;
    }
    return 0;
}

double og_wrap(double a, double lo, double hi) {
    if (lo <= a && a < hi) {
        return a;
    }
    // fmod keeps the sign of its first argument, so a negative remainder needs one more period; d
    // + hi is d + (hi - lo) + lo. On [2, 5), 9 gives remainder 1 and result 3, while 1 gives -1
    // and result 4. hi must be greater than lo.
    double d = std::fmod(a - lo, hi - lo);
    return d < 0.0 ? d + hi : d + lo;
}

void og_wrap_parameter(double lo, double hi, double* t) {
    double given = *t;
    if (lo <= given && given <= hi) {
        return;
    }
    double wrapped = og_wrap(given, lo, hi);
    // On [0, 1], 3 wraps to 0 but came from above, so it becomes 1; -2 also wraps to 0 and stays
    // there. The relative margin catches remainders that rounding leaves just above lo.
    if (given >= hi && std::fabs(wrapped - lo) <= (hi - lo) * OG_EPS) {
        wrapped = hi;
    }
    *t = wrapped;
}

double og_fmod_period(double a, double b) {
    double r = std::fmod(a, b);
    // 6 with period 3 gives 3, but 3 with period 3 gives 0, because a must lie strictly beyond b.
    // When the signs differ the plain remainder is returned.
    if (r == 0.0 && ((a > b && b > 0.0) || (a < b && b < 0.0))) {
        return b;
    }
    return r;
}

double og_pow_int(double x, int k) {
    if (k == 0) {
        return 1.0;
    }
    // Negated as unsigned, because negating the most negative int would overflow.
    unsigned e = k < 0 ? 0u - static_cast<unsigned>(k) : static_cast<unsigned>(k);
    double r;
    if (e <= 7) {
        r = x;
        for (unsigned i = 1; i < e; ++i) {
            r *= x;
        }
    } else {
        r = 1.0;
        double base = x;
        // Binary powering: base holds x, x^2, x^4 and so on, and r collects those whose bit is set
        // in e. For e = 10 it multiplies x^2 by x^8.
        while (e != 0) {
            if (e & 1u) {
                r *= base;
            }
            e >>= 1;
            // Skips the squaring after the last bit, whose result nothing would use.
            if (e != 0) {
                base *= base;
            }
        }
    }
    return k < 0 ? 1.0 / r : r;
}

int og_value_interval(int* i, double x, const double* values, int count) {
    // count is the number of intervals and must be at least 1, with count + 1 values. The two end
    // intervals are settled first, and an x outside the array still gets the nearest interval's
    // index.
    if (x < values[1]) {
        *i = 0;
        return x >= values[0] ? 0 : -1;
    }
    if (x >= values[count - 1]) {
        *i = count - 1;
        // The last interval includes its upper end, so x equal to values[count] is found in it
        // rather than reported as above.
        return x <= values[count] ? 0 : 1;
    }
    // values[lo] <= x < values[hi]
    int lo = 1, hi = count - 1;
    // Bisection that keeps the bracket above true. Repeated values resolve to the last of the run:
    // for {0, 1, 1, 2, 3} with count 4, x = 1 gives i = 2.
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        if (values[mid] <= x) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    *i = lo;
    return 0;
}

int og_lerp_unless_unset(double a, double b, double* t) {
    // t is both the fraction going in and the result coming out, so it has to be tested before it
    // is overwritten.
    if (*t == OG_UNSET) {
        return 1;
    }
    *t = (1.0 - *t) * a + *t * b;
    return 0;
}

namespace {

// A cursor over one rising list: its current value and the first value not yet skipped.
struct KnotCursor {
    const double* v;
    int n;
    int current;
    int next;
};

// Makes the next value current and skips the following values within tol of it; false when the list
// has run out.
bool advance_knot(KnotCursor& c, double tol) {
    if (c.next >= c.n) {
        return false;
    }
    c.current = c.next;
    c.next = c.current + 1;
    // Measured from the current value, not from the previous neighbour, so a chain of small steps
    // does not collapse into one: with tol 0.1, {0, 0.06, 0.12} skips 0.06 but keeps 0.12.
    while (c.next < c.n && tol >= c.v[c.next] - c.v[c.current]) {
        ++c.next;
    }
    return true;
}

// Writes the current value, then everything from next on as it stands, leaving out the values the
// cursor has already skipped.
int copy_rest(const KnotCursor& c, double* out) {
    int written = 0;
    out[written++] = c.v[c.current];
    for (int i = c.next; i < c.n; ++i) {
        out[written++] = c.v[i];
    }
    return written;
}

}  // namespace

// Walks both lists together, writing the smaller current value or the average of two that agree.
// With tol 0.1, {0, 1, 2} and {0, 1.05, 3} give {0, 1.025, 2, 3} and a count of 4. Both lists must
// be rising; out must not overlap them and needs room for na + nb values.
int og_knots_merge(double tol, const double* a, int na, const double* b, int nb, double* out) {
    if (na < 1) {
        og_vec_copy(b, out, nb);
        return nb > 0 ? nb : 0;
    }
    if (nb < 1) {
        og_vec_copy(a, out, na);
        return na;
    }
    KnotCursor ca{a, na, 0, 1};
    KnotCursor cb{b, nb, 0, 1};
    bool has_a = true, has_b = true;
    int written = 0;
    while (has_a) {
        if (!has_b) {
            return written + copy_rest(ca, out + written);
        }
        double va = a[ca.current], vb = b[cb.current];
        if (vb - tol > va) {
            out[written++] = va;
            has_a = advance_knot(ca, tol);
        } else if (va - tol > vb) {
            out[written++] = vb;
            has_b = advance_knot(cb, tol);
        } else {
            out[written++] = (va + vb) * 0.5;
            has_a = advance_knot(ca, tol);
            has_b = advance_knot(cb, tol);
        }
    }
    // Reached when a ran out first; whatever b still holds is appended.
    if (has_b) {
        written += copy_rest(cb, out + written);
    }
    return written;
}

int og_vec_is_finite(const double* a, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(a[i])) {
            return 0;
        }
    }
    return 1;
}
