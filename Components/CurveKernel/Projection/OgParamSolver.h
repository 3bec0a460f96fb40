#pragma once
// Drivers of Newton-like iterations on curve parameters. The geometry lives in callbacks; the drivers
// keep each parameter on its spline: a step that would leave the current span stops at the span
// boundary, the next one crosses into the neighbouring span (or wraps around a closed spline or curve
// ring), and steps that do not reduce the residual are halved. The solver moves the splines' current
// spans and the curves' current splines; nothing else may use them during a run.
struct og_spline;
struct og_curve;

struct og_param_solver {
    double residual;  // set by evaluate; <= 1 means converged
    int error;        // set nonzero by a callback to abort
    int nspline;      // parameters on single splines
    int ncurve;       // parameters on curves
    og_spline** splines;
    og_curve** curves;
    int* spline_wrap;  // >= 1 wraps around (closed spline, curve ring); < 1 clamps at the domain ends
    int* curve_wrap;
    double* spline_params;  // in and out
    double* curve_params;
    double* spline_targets;  // proposed by step
    double* curve_targets;
    void (*step)(og_param_solver* solver);      // targets from the current parameters
    void (*evaluate)(og_param_solver* solver);  // residual at the current parameters
    void* user;
    int max_iter;
    int extra_iter;  // iterations still allowed once the best residual is below 1
};

// 0 when the final residual is at most 1 in size, 1 when not, -1 when a callback set error.
int og_param_solver_run(og_param_solver* solver);
// Puts the spline's span at t, clamping t to the domain; side -1 at the span's start, 1 at its end,
// else 0. 0, or -1 for a spline without a domain.
int og_param_clamp(og_spline* spline, double* t, int* side);

// One parameter on one spline: step proposes the next parameter, value measures it (<= 1 converged);
// either sets *error to abort. 0 converged, 1 not, -1 on a callback error; t updated.
using og_param_step_fn = double (*)(og_spline* spline, double t, void* user, int* error);
int og_spline_param_search(og_spline* spline, double* t, og_param_step_fn step, og_param_step_fn value,
                           void* user, int max_iter, int max_after);
