#include "CurveKernel/SmoothInterpolate2D.h"

#include "Base/MemoryHooks.h"

namespace {

// Both arrays, or none (n becomes 0) when n < 1 or the memory is not there.
int32_t allocateSamples(int32_t n, float*& xs, float*& ys) {
    if (n < 1) {
        return 0;
    }
    const size_t bytes = sizeof(float) * static_cast<size_t>(n);
    xs = static_cast<float*>(omMalloc(bytes));
    ys = static_cast<float*>(omMalloc(bytes));
    if (xs == nullptr || ys == nullptr) {
        omFree(xs);
        omFree(ys);
        xs = ys = nullptr;
        return 0;
    }
    return n;
}

// Filters one pen sample into the n sub-samples of both coordinates. The x filter may set the produced
// count to 0 (its first step), and the y filter then only places itself as well.
void filterSample(SpringFilter& fx, SpringFilter& fy, int32_t n, float* xs, float* ys, int32_t& read,
                  int32_t& produced, const float point[2]) {
    produced = n;
    fx.step(point[0], produced, xs);
    fy.step(point[1], produced, ys);
    read = n - produced;
}

}  // namespace

// SpringFilter

SpringFilter::SpringFilter(float a, float b) : k(a != 0.0f ? 1.0f / a : 0.0f), damping(b) {}

// V = (1 - d) ((x - p) k + v) is the velocity at the end of the interval. With the increment growing by A
// at each of the m sub-steps, the velocity gains m c + (1 + ... + m) A, so A = (V - v - m c) / S.
void SpringFilter::step(float target, int32_t& count, float* out) {
    if (!started || count <= 0) {
        position = target;
        started = true;
        count = 0;
        return;
    }
    const float m = static_cast<float>(count);
    const float targetVelocity = (1.0f - damping) * ((target - position) * k + velocity);
    const float sum = 0.5f * m * (m + 1.0f);
    const float a = (targetVelocity - velocity - m * increment) / sum;
    for (int32_t i = 0; i < count; ++i) {
        increment += a;
        velocity += increment;
        position += velocity;
        out[i] = position;
    }
}

// Smooth2D

Smooth2D::Smooth2D(float a, float b, int32_t n) : x_(a, b), y_(a, b) {
    n_ = allocateSamples(n, xs_, ys_);
}

Smooth2D::~Smooth2D() {
    omFree(xs_);
    omFree(ys_);
}

void Smooth2D::addPoint(const float point[2]) {
    filterSample(x_, y_, n_, xs_, ys_, read_, produced_, point);
}

bool Smooth2D::nextPoint(float point[2]) {
    if (read_ >= produced_) {
        return false;
    }
    point[0] = xs_[read_];
    point[1] = ys_[read_];
    ++read_;
    return true;
}

// SmoothInterpolate2D

SmoothInterpolate2D::SmoothInterpolate2D(float a, float b, int32_t n, int32_t levels) : x_(a, b), y_(a, b) {
    n_ = allocateSamples(n, xs_, ys_);
    if (levels > 1) {
        inner_ = new SmoothInterpolate2D(a, b, n, levels - 1);
    } else {
        inner_ = new FltInterpolate2D(true);
    }
    inner_->retain();
}

SmoothInterpolate2D::SmoothInterpolate2D(float a, float b, int32_t n, Interpolate2D* inner)
    : x_(a, b), y_(a, b), inner_(inner) {
    n_ = allocateSamples(n, xs_, ys_);
    if (inner_ != nullptr) {
        inner_->retain();
    }
}

SmoothInterpolate2D::~SmoothInterpolate2D() {
    omFree(xs_);
    omFree(ys_);
    if (inner_ != nullptr) {
        inner_->release();
    }
}

void SmoothInterpolate2D::addPoint(const float point[2]) {
    if (produced_ != n_ && n_ > 0) {
        inverse_n_ = 1.0f / static_cast<float>(n_);
    }
    filterSample(x_, y_, n_, xs_, ys_, read_, produced_, point);
}

// Asks the inner walker; while it has nothing due, feeds it the next filtered sub-sample, until those of
// the last pen sample are used up.
template <class Ask>
bool SmoothInterpolate2D::walk(Ask ask, float point[2], float* fraction) {
    if (inner_ == nullptr) {
        return false;
    }
    while (!ask(point, fraction)) {
        if (read_ >= produced_) {
            return false;
        }
        const float sub[2] = {xs_[read_], ys_[read_]};
        inner_->addPoint(sub);
        ++read_;
    }
    if (fraction != nullptr) {
        const float f = (static_cast<float>(read_ - 1) + *fraction) * inverse_n_;
        *fraction = f < 0.0f ? 0.0f : f;
    }
    return true;
}

bool SmoothInterpolate2D::nextPoint(float step, float point[2], float* fraction) {
    return walk([this, step](float* p, float* f) { return inner_->nextPoint(step, p, f); }, point, fraction);
}

bool SmoothInterpolate2D::endPoint(float point[2], float* fraction) {
    return walk([this](float* p, float* f) { return inner_->endPoint(p, f); }, point, fraction);
}

bool SmoothInterpolate2D::direction(float* dx, float* dy) {
    return inner_ != nullptr && inner_->direction(dx, dy);
}
