#pragma once
// Spring-smoothed pen paths. Each coordinate of the pen position goes through a damped spring, and every
// pen sample is split into n filtered sub-samples so that the smoothed path stays smooth between samples.
// The sub-sample arrays are allocated once, at construction; adding samples and walking never allocate.
#include <cstdint>

#include "Base/ReferenceCount.h"
#include "CurveKernel/Walkers/Interpolate2D.h"

// One coordinate of the filter: the spring pulls the velocity towards (target - position) k, damping keeps
// the fraction 1 - d of that, and the change of velocity is spread over the m sub-steps of one pen interval
// with a linearly growing increment, so that the velocity reaches its target at the last sub-step.
struct SpringFilter {
    // k = 1/a (0 when a is 0), d = b.
    SpringFilter(float a, float b);

    // Moves towards target in count sub-steps and writes the count positions to out. The first step (or
    // a count of 0 or less) places the filter on target and sets count to 0: nothing is written.
    void step(float target, int32_t& count, float* out);

    float k;
    float damping;
    float velocity = 0.0f;
    float increment = 0.0f;
    float position = 0.0f;
    bool started = false;
};

// Both coordinate filters and the sub-samples of the last pen sample, n of them per pen sample. The arrays
// are allocated once, at construction; n < 1 (or no memory) gives a filter that never produces any.
class SpringFilter2D {
public:
    SpringFilter2D(float a, float b, int32_t n);
    ~SpringFilter2D();
    SpringFilter2D(const SpringFilter2D&) = delete;
    SpringFilter2D& operator=(const SpringFilter2D&) = delete;

    // Filters one pen sample into n sub-samples; the first sample only places the filter on the pen.
    void addPoint(const float point[2]);
    // The next sub-sample of the last pen sample; false once all of them have been read.
    bool nextPoint(float point[2]);

    int32_t count() const { return n_; }
    int32_t read() const { return read_; }
    int32_t produced() const { return produced_; }

    // The sub-samples of the last pen sample, read() of them already read, for readers that take several
    // at once and then advance by as many.
    const float* xs() const { return xs_; }
    const float* ys() const { return ys_; }
    void advance(int32_t count) { read_ += count; }

private:
    SpringFilter x_;
    SpringFilter y_;
    int32_t n_ = 0;
    float* xs_ = nullptr;
    float* ys_ = nullptr;
    int32_t read_ = 0;
    int32_t produced_ = 0;
};

// The filter on its own: the paint manager's path smoother reads the filtered sub-samples of every pen
// sample. Built as Smooth2D(0.9, 0.921, 6) there.
class Smooth2D : public om::ReferenceCount {
public:
    // n sub-samples per pen sample; n < 1 gives a filter that never produces any.
    Smooth2D(float a, float b, int32_t n) : filter_(a, b, n) {}

    // Filters one pen sample into n sub-samples; the first sample only places the filter on the pen.
    void addPoint(const float point[2]) { filter_.addPoint(point); }
    // The next sub-sample of the last pen sample; false once all of them have been read.
    bool nextPoint(float point[2]) { return filter_.nextPoint(point); }

private:
    SpringFilter2D filter_;
};

// A path walker over the filtered path: the sub-samples of each pen sample are fed one by one to an inner
// walker, which walks them at the requested spacing. The brush engine builds it as
// SmoothInterpolate2D(0.9, 0.921, 6, 2): every pen sample becomes 6 sub-samples, each of which the inner
// smoothing walker splits into 6 more for its polyline walker.
class SmoothInterpolate2D : public Interpolate2D {
public:
    // With levels > 1 the inner walker is SmoothInterpolate2D(a, b, n, levels - 1), otherwise a continuous
    // FltInterpolate2D. n < 1 gives a walker that never produces points.
    SmoothInterpolate2D(float a, float b, int32_t n, int32_t levels);
    // Walks with the given inner walker and holds one reference to it (none: no points at all).
    SmoothInterpolate2D(float a, float b, int32_t n, Interpolate2D* inner);
    ~SmoothInterpolate2D() override;

    void addPoint(const float point[2]) override;
    bool endPoint(float point[2], float* fraction) override;
    // The fraction is the point's position within the current pen interval, measured in sub-samples:
    // never negative, and it may exceed 1.
    bool nextPoint(float step, float point[2], float* fraction) override;
    bool direction(float* dx, float* dy) override;
    int32_t kind() const override { return 1; }

private:
    // What the inner walker is: built here (a polyline or smoothing walker, called directly and fed in
    // blocks where it can be) or given (called through its interface, one sub-sample at a time).
    enum class Inner : uint8_t { Given, Polyline, Smoothing };

    template <class Ask, class Feed>
    bool walk(Ask ask, Feed feed, float point[2], float* fraction);

    SpringFilter2D filter_;
    float inverse_n_ = 0.0f;
    Interpolate2D* inner_ = nullptr;
    Inner innerKind_ = Inner::Given;
};
