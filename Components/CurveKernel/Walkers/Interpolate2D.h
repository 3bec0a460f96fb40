#pragma once
// Path walkers of the brush engine: pen samples go in one at a time, and points come out at a fixed
// spacing along the path, each with its position within the input segment that holds it (to
// interpolate pressure and the other parameters) and the direction of travel. Walkers run per stamp on
// painting threads: single precision, no allocation, no locking. A walker serves one stroke and is used by
// one thread at a time; its holders retain and release it.
#include <cstdint>

#include "Base/Resource.h"

class Interpolate2D : public Resource {
public:
    Interpolate2D() = default;
    ~Interpolate2D() override;

    // Takes the next pen sample (x, y).
    virtual void addPoint(const float point[2]) = 0;
    // Emits the end of the current segment; false when none is due.
    virtual bool endPoint(float point[2], float* fraction) = 0;
    // Advances by one step along the path; false when the path added so far is used up. The fraction
    // is the point's position within the current input segment, 0 at its first sample, 1 at the new one.
    virtual bool nextPoint(float step, float point[2], float* fraction) = 0;
    // The unit direction of travel; false when there is none.
    virtual bool direction(float* dx, float* dy) = 0;
    // 0 polyline walker, 1 smoothing walker, 2 curve walker.
    virtual int32_t kind() const = 0;
};

// Walks the polyline through the samples. With continuous spacing, what is left of one segment is
// carried into the next, so emitted points stay one step apart measured along the polyline; without it,
// each new segment starts where the walk stopped.
class FltInterpolate2D : public Interpolate2D {
public:
    explicit FltInterpolate2D(bool continuous);

    void addPoint(const float point[2]) override;
    bool endPoint(float point[2], float* fraction) override;
    bool nextPoint(float step, float point[2], float* fraction) override;
    bool direction(float* dx, float* dy) override;
    int32_t kind() const override { return 0; }

    // Takes the samples (xs[i], ys[i]) in order, each as addPoint would, and stops after the first one that
    // leaves nextPoint(step) a point due; returns how many it took (count when none does). The smoothing
    // walker feeds its sub-samples this way: in continuous mode a run of them that leaves the walk short of
    // a step is passed over in one go.
    int32_t addPointsUntilDue(const float* xs, const float* ys, int32_t count, float step);
    // Whether nextPoint(step) has a point due.
    bool due(float step) const { return count_ >= 2 && (first_ || remaining_ >= step); }

private:
    void emit(float point[2], float* fraction) const;
    int32_t addPointsOneByOne(const float* xs, const float* ys, int32_t count, float step);

    int32_t count_ = 0;
    float start_[2] = {0.0f, 0.0f};    // P0, the segment start
    float last_[2] = {0.0f, 0.0f};     // P1, the last sample
    float current_[2] = {0.0f, 0.0f};  // C, the walk's position
    float length_ = 0.0f;              // d
    float inverse_length_ = 0.0f;      // 1/d, 0 when d is 0
    float remaining_ = 0.0f;           // R, distance left to walk
    float unit_[2] = {0.0f, 0.0f};     // u
    float carried_ = 0.0f;
    bool first_ = true;
    bool continuous_;
};
