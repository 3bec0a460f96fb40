#include "CurveKernel/Walkers/SmoothInterpolate2D.h"

#include "Base/MemoryHooks.h"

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

// SpringFilter2D

SpringFilter2D::SpringFilter2D(float a, float b, int32_t n) : x_(a, b), y_(a, b) {
    if (n < 1) {
        return;
    }
    const size_t bytes = sizeof(float) * static_cast<size_t>(n);
    xs_ = static_cast<float*>(omMalloc(bytes));
    ys_ = static_cast<float*>(omMalloc(bytes));
    if (xs_ == nullptr || ys_ == nullptr) {
        omFree(xs_);
        omFree(ys_);
        xs_ = ys_ = nullptr;
        return;
    }
    n_ = n;
}

SpringFilter2D::~SpringFilter2D() {
    omFree(xs_);
    omFree(ys_);
}

// The x filter may set the produced count to 0 (its first step), and the y filter then only places itself
// as well. Once both run, they step side by side: the same operations in the same order as two separate
// steps, but the two dependency chains overlap.
void SpringFilter2D::addPoint(const float point[2]) {
    produced_ = n_;
    if (!x_.started || !y_.started || n_ <= 0) {
        x_.step(point[0], produced_, xs_);
        y_.step(point[1], produced_, ys_);
        read_ = n_ - produced_;
        return;
    }
    const float m = static_cast<float>(n_);
    const float sum = 0.5f * m * (m + 1.0f);
    const float targetX = (1.0f - x_.damping) * ((point[0] - x_.position) * x_.k + x_.velocity);
    const float targetY = (1.0f - y_.damping) * ((point[1] - y_.position) * y_.k + y_.velocity);
    const float ax = (targetX - x_.velocity - m * x_.increment) / sum;
    const float ay = (targetY - y_.velocity - m * y_.increment) / sum;
    float ix = x_.increment, vx = x_.velocity, px = x_.position;
    float iy = y_.increment, vy = y_.velocity, py = y_.position;
    for (int32_t i = 0; i < n_; ++i) {
        ix += ax;
        iy += ay;
        vx += ix;
        vy += iy;
        px += vx;
        py += vy;
        xs_[i] = px;
        ys_[i] = py;
    }
    x_.increment = ix;
    x_.velocity = vx;
    x_.position = px;
    y_.increment = iy;
    y_.velocity = vy;
    y_.position = py;
    read_ = 0;
}

bool SpringFilter2D::nextPoint(float point[2]) {
    if (read_ >= produced_) {
        return false;
    }
    point[0] = xs_[read_];
    point[1] = ys_[read_];
    ++read_;
    return true;
}

// SmoothInterpolate2D

SmoothInterpolate2D::SmoothInterpolate2D(float a, float b, int32_t n, int32_t levels) : filter_(a, b, n) {
    if (levels > 1) {
        inner_ = new SmoothInterpolate2D(a, b, n, levels - 1);
        innerKind_ = Inner::Smoothing;
    } else {
        inner_ = new FltInterpolate2D(true);
        innerKind_ = Inner::Polyline;
    }
    inner_->retain();
}

SmoothInterpolate2D::SmoothInterpolate2D(float a, float b, int32_t n, Interpolate2D* inner)
    : filter_(a, b, n), inner_(inner) {
    if (inner_ != nullptr) {
        inner_->retain();
    }
}

SmoothInterpolate2D::~SmoothInterpolate2D() {
    if (inner_ != nullptr) {
        inner_->release();
    }
}

void SmoothInterpolate2D::addPoint(const float point[2]) {
    const int32_t n = filter_.count();
    if (filter_.produced() != n && n > 0) {
        inverse_n_ = 1.0f / static_cast<float>(n);
    }
    filter_.addPoint(point);
}

// Asks the inner walker; while it has nothing due, feeds it filtered sub-samples, until those of the last
// pen sample are used up.
template <class Ask, class Feed>
bool SmoothInterpolate2D::walk(Ask ask, Feed feed, float point[2], float* fraction) {
    while (!ask(point, fraction)) {
        if (!feed()) {
            return false;
        }
    }
    if (fraction != nullptr) {
        const float f = (static_cast<float>(filter_.read() - 1) + *fraction) * inverse_n_;
        *fraction = f < 0.0f ? 0.0f : f;
    }
    return true;
}

namespace {

// Feeds the next sub-sample to an inner walker of a known type, without a virtual call.
template <class Walker>
bool feedOne(SpringFilter2D& filter, Walker* inner) {
    float sub[2];
    if (!filter.nextPoint(sub)) {
        return false;
    }
    inner->Walker::addPoint(sub);
    return true;
}

// Feeds the next sub-sample to a given inner walker, through its interface.
bool feedGiven(SpringFilter2D& filter, Interpolate2D* inner) {
    float sub[2];
    if (!filter.nextPoint(sub)) {
        return false;
    }
    inner->addPoint(sub);
    return true;
}

}  // namespace

// A polyline walker built here takes every sub-sample up to the next point due in one call.
bool SmoothInterpolate2D::nextPoint(float step, float point[2], float* fraction) {
    switch (innerKind_) {
    case Inner::Polyline: {
        auto* inner = static_cast<FltInterpolate2D*>(inner_);
        // Not due, nextPoint would only answer false.
        return walk([inner, step](float* p, float* f) {
                        return inner->due(step) && inner->FltInterpolate2D::nextPoint(step, p, f);
                    },
                    [this, inner, step] {
                        const int32_t read = filter_.read();
                        const int32_t left = filter_.produced() - read;
                        if (left <= 0) {
                            return false;
                        }
                        filter_.advance(inner->addPointsUntilDue(filter_.xs() + read, filter_.ys() + read, left, step));
                        return true;
                    },
                    point, fraction);
    }
    case Inner::Smoothing: {
        auto* inner = static_cast<SmoothInterpolate2D*>(inner_);
        return walk([inner, step](float* p, float* f) { return inner->SmoothInterpolate2D::nextPoint(step, p, f); },
                    [this, inner] { return feedOne(filter_, inner); }, point, fraction);
    }
    case Inner::Given:
        break;
    }
    if (inner_ == nullptr) {
        return false;
    }
    return walk([this, step](float* p, float* f) { return inner_->nextPoint(step, p, f); },
                [this] { return feedGiven(filter_, inner_); }, point, fraction);
}

bool SmoothInterpolate2D::endPoint(float point[2], float* fraction) {
    switch (innerKind_) {
    case Inner::Polyline: {
        auto* inner = static_cast<FltInterpolate2D*>(inner_);
        return walk([inner](float* p, float* f) { return inner->FltInterpolate2D::endPoint(p, f); },
                    [this, inner] { return feedOne(filter_, inner); }, point, fraction);
    }
    case Inner::Smoothing: {
        auto* inner = static_cast<SmoothInterpolate2D*>(inner_);
        return walk([inner](float* p, float* f) { return inner->SmoothInterpolate2D::endPoint(p, f); },
                    [this, inner] { return feedOne(filter_, inner); }, point, fraction);
    }
    case Inner::Given:
        break;
    }
    if (inner_ == nullptr) {
        return false;
    }
    return walk([this](float* p, float* f) { return inner_->endPoint(p, f); },
                [this] { return feedGiven(filter_, inner_); }, point, fraction);
}

bool SmoothInterpolate2D::direction(float* dx, float* dy) {
    return inner_ != nullptr && inner_->direction(dx, dy);
}
