#pragma once
// Boxes and chord deviations estimated by sampling, for splines defined procedurally, whose control
// data does not bound them: the box grows by doubling the sample count until it stops growing, then
// is widened by a margin derived from the last growths. The same engine samples any function of the
// parameter given as a callback.
struct og_box;
struct og_spline;

// Writes the sampled values of the object at x; 0, or a failure that drops the sample.
using og_sampler = int (*)(void* object, double x, void* data, double* out);

// Optional per-coordinate limits: a sample that takes the box's min below lower[i] (check_min[i] set)
// or its max above upper[i] (check_max[i] set) stops the sampling.
struct og_sample_limits {
    const int* check_min;
    const int* check_max;
    const double* lower;
    const double* upper;
};

// A chord from the start point and its flatness: start receives dim doubles when not null.
struct og_chord_record {
    double* start;
    double direction[3];  // unit chord direction
    double length;
    double max_distance;  // largest distance of the curve from the chord
    double max_sin2;      // largest squared sine between tangent and chord
};

// c = 1: the box of the samples at a and b; c >= 2: the box grown by the samples at a + (b - a) i / c for
// odd i, growth the largest move of any side. n coordinates per sample; a null sampler takes the
// object's points. 1 when a limit stopped it, else 0; -1 without a box or coordinates.
int og_sample_box(void* object, double a, double b, int c, int n, og_sampler sampler, void* data, og_box* box,
                  double* growth, int limits_on, const og_sample_limits* limits);
// The box of [a, b] refined until it grows by less than tol, with its margin; 0, 1 stopped by a limit, -1
// without a box or coordinates.
int og_sampled_box(void* object, double a, double b, int n, og_sampler sampler, void* data, double tol, og_box* box,
                   int limits_on, const og_sample_limits* limits);
// The box of a procedural spline (only the span at its node when one_span is set), through its own
// bounds callback or by sampling each span. 0, or 1 without a definition, for an empty start span or
// one that starts at the domain's end.
int og_procedural_box(og_spline* spline, int one_span, og_box* box);
// The chord of [a, b] (clipped to the domain) with the curve's distance and angle from it, through the
// definition's deviation callback or by sampling. 0, 1 without a definition, -1 outside dimensions 1..3.
int og_procedural_deviation(og_spline* spline, double a, double b, og_chord_record* chord);
// Samplers: the squared distance from the point at x to the chord segment (data: two point pointers,
// start and end), and 1 - (T . direction)^2 of the right-hand unit tangent T (data: the direction).
int og_chord_distance_sq(void* object, double x, void* chord, double* out);
int og_chord_angle_sin_sq(void* object, double x, void* direction, double* out);
// Evaluates every point at the knot of each node from node0 on, then writes them into those nodes'
// coordinates; 0, or -1 when an evaluation failed (nothing written).
int og_spline_points_at_knots(og_spline* spline);
