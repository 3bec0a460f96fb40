/*
 * Holds the kernel's tolerance settings in file-wide variables behind getters and checked setters.
 * og_set_resolution also writes the point tolerance and the values derived from it, while the
 * ceiling and floor setters test against the current resolution.
 */
#include "CurveKernel/Objects/OgSettings.h"

#include "CurveKernel/Objects/OgConstants.h"

namespace {

double s_resolution = 0.001;
double s_ceiling = 0.01;
double s_floor = 1e-10;
constexpr double kHalfSetting = 0.5;
constexpr double kMicroSetting = 1e-6;
int s_checking = 1;

}  // namespace

int og_get_resolution(double* x) {
    *x = s_resolution;
    return 0;
}

int og_get_tolerance_ceiling(double* x) {
    *x = s_ceiling;
    return 0;
}

int og_get_parameter_floor(double* x) {
    *x = s_floor;
    return 0;
}

int og_get_half_setting(double* x) {
    *x = kHalfSetting;
    return 0;
}

int og_get_micro_setting(double* x) {
    *x = kMicroSetting;
    return 0;
}

int og_set_resolution(double x, int force) {
    // The point tolerance is a thousandth of x: 0.001 gives 1e-6. The two range tests apply even
    // when forced, and the tests come before the writes so that a refused value leaves the
    // settings as they were.
    double p = x * 0.001;
    if (p >= 0.1) {
        return -1;
    }
    if (p <= OG_ROOT_EPS) {
        return -2;
    }
    if (!force && x > s_ceiling) {
        return -3;
    }
    og_point_tol = p;
    og_point_tol2 = p * p;
    og_ten_point_tol = 10.0 * p;
    s_resolution = x;
    return 0;
}

int og_set_tolerance_ceiling(double x, int force) {
    if (!force && x < s_resolution) {
        return -1;
    }
    s_ceiling = x;
    return 0;
}

int og_set_parameter_floor(double x) {
    if (x >= s_resolution) {
        return -1;
    }
    s_floor = x;
    return 0;
}

int og_checking_enabled() {
    return s_checking;
}

void og_checking_off() {
    s_checking = 0;
}
