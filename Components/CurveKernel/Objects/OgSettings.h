#pragma once
// Kernel-wide tolerance settings. The resolution sets the point tolerance (resolution / 1000) and its
// derived constants; a ceiling stands above the resolution and a floor below it. Plain process-wide
// values: change them only while no kernel computation runs.

int og_get_resolution(double* x);
int og_get_tolerance_ceiling(double* x);
int og_get_parameter_floor(double* x);
int og_get_half_setting(double* x);
int og_get_micro_setting(double* x);

// 0; -1 when the point tolerance would reach 0.1, -2 when it would be at or below 2^-26, -3 when x is
// above the ceiling and not forced.
int og_set_resolution(double x, int force);
// 0; -1 when x is below the resolution and not forced.
int og_set_tolerance_ceiling(double x, int force);
// 0; -1 when x is at or above the resolution.
int og_set_parameter_floor(double x);

// Whether conversions check their results (on at start; it can only be switched off).
int og_checking_enabled();
void og_checking_off();
