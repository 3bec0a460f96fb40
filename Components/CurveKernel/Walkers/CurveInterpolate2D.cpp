#include "CurveKernel/Walkers/CurveInterpolate2D.h"

#include <cmath>
#include <utility>

#include "Base/PlatformHooks.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgProgramApi.h"

namespace {

// Kernel outputs of a planar curve: up to three coordinates.
constexpr int kPointDoubles = 3;
// Points carried on from the last one before a lookup from the curve's start. Each adds at most the
// kernel's length tolerance (1e-6) to the error, so the drift stays within 3e-4 of a pixel (in practice
// a carried step is exact to about 1e-12).
constexpr int kMaxCarried = 256;
// Lengths this close to an end are looked up, where the kernel returns the end knot itself.
constexpr double kEndMargin = 1e-6;

bool planar(const og_curve* curve) {
    return curve != nullptr && curve->dim >= 2 && curve->dim <= kPointDoubles;
}

}  // namespace

const og_program_calls& CurveInterpolate2D::kernel() {
    return platformHooks.curveKernel != nullptr ? *platformHooks.curveKernel : og_program_calls_builtin();
}

CurveInterpolate2D::CurveInterpolate2D(om::RefPtr<OgCurveRef> curve) : curve_(std::move(curve)) {
    reset();
}

CurveInterpolate2D::CurveInterpolate2D(om::RefPtr<OgSplineRef> spline) {
    if (spline && spline->get() != nullptr) {
        const og_program_calls& k = kernel();
        og_curve* c = k.curve_from_spline(k.copy_spline(spline->get(), nullptr, nullptr));
        if (c != nullptr) {
            curve_ = new OgCurveRef(c);
        }
    }
    reset();
}

void CurveInterpolate2D::reset() {
    a_ = b_ = s_ = 0.0;
    started_ = false;
    carried_ = -1;
    tangentKnown_ = false;
    if (curve_ && !planar(curve_->get())) {
        curve_.reset();
    }
    closed_ = curve_ && kernel().curve_is_closed(curve_->get()) != 0;
}

void CurveInterpolate2D::addPoint(const float point[2]) {
    ++count_;
    if (!curve_) {
        return;
    }
    const og_program_calls& k = kernel();
    const double p[kPointDoubles] = {point[0], point[1], 0.0};
    double r = 0.0;
    k.curve_length_to_point(curve_->get(), p, nullptr, &r);
    if (count_ == 1) {
        a_ = b_ = s_ = r;
        int problems = 0;
        length_ = k.curve_length(curve_->get(), 0.0, &problems);
        return;
    }
    if (r == s_) {
        return;
    }
    if (length_ > 0.0) {
        while (s_ < 0.0) {
            s_ += length_;
        }
        while (s_ > length_) {
            s_ -= length_;
        }
    }
    a_ = s_;
    b_ = r;
    if (closed_ && std::fabs(s_ - r) > 0.5 * length_) {
        b_ = s_ > 0.5 * length_ ? r + length_ : r - length_;
    }
}

void CurveInterpolate2D::emit(float point[2]) {
    double at = s_;
    if (closed_ && length_ > 0.0) {
        while (at < 0.0) {
            at += length_;
        }
        while (at > length_) {
            at -= length_;
        }
    } else {
        at = at < 0.0 ? 0.0 : (at > length_ ? length_ : at);
    }
    double P[kPointDoubles] = {0.0, 0.0, 0.0};
    int flag = 0;
    const og_program_calls& k = kernel();
    // Carried on from the last point inside its span: only the piece between is integrated. The ends
    // stay exact, and a lookup by length now and then keeps the carried errors from adding up; it starts
    // from the kept span lengths, so only the piece into the span is integrated again.
    const bool inside = at > kEndMargin && at < length_ - kEndMargin;
    if (inside && carried_ >= 0 && carried_ < kMaxCarried && k.curve_point_after != nullptr &&
        k.curve_point_after(curve_->get(), t_, at - at_, 0.0, P, &t_, &flag, tangent_) != 0) {
        ++carried_;
        tangentKnown_ = true;
    } else if (inside && k.curve_point_at_length_stepped != nullptr &&
               k.curve_point_at_length_stepped(curve_->get(), at, 0.0, P, &t_, &flag, tangent_) != 0) {
        carried_ = 0;
        tangentKnown_ = true;
    } else {
        k.curve_point_at_length(curve_->get(), at, 0.0, P, &t_, &flag);
        carried_ = inside ? 0 : -1;
        tangentKnown_ = false;
    }
    at_ = at;
    point[0] = static_cast<float>(P[0]);
    point[1] = static_cast<float>(P[1]);
}

bool CurveInterpolate2D::nextPoint(float step, float point[2], float* fraction) {
    if (!curve_ || count_ < 1) {
        return false;
    }
    if (!started_) {
        started_ = true;
        emit(point);
        if (fraction != nullptr) {
            *fraction = 0.0f;
        }
        return true;
    }
    double d = step;
    if (a_ > b_) {
        d = -d;
    }
    // Also refuses a step that is not a number.
    if (!(std::fabs(d) <= std::fabs(b_ - a_))) {
        return false;
    }
    const double next = s_ + d;
    float f = 0.0f;
    if (a_ != b_) {
        f = static_cast<float>((next - a_) / (b_ - a_));
        if (!(f >= 0.0f && f <= 1.0f)) {
            return false;
        }
    }
    s_ = next;
    emit(point);
    if (fraction != nullptr) {
        *fraction = f;
    }
    return true;
}

bool CurveInterpolate2D::endPoint(float point[2], float* fraction) {
    if (!curve_ || count_ < 2) {
        return false;
    }
    s_ = b_;
    emit(point);
    if (fraction != nullptr) {
        *fraction = 1.0f;
    }
    return true;
}

bool CurveInterpolate2D::direction(float* dx, float* dy) {
    if (!curve_) {
        return false;
    }
    double D[kPointDoubles] = {0.0, 0.0, 0.0};
    if (tangentKnown_) {
        D[0] = tangent_[0];
        D[1] = tangent_[1];
    } else {
        kernel().curve_eval_tangent(curve_->get(), t_, D);
    }
    float x = static_cast<float>(D[0]);
    float y = static_cast<float>(D[1]);
    if (a_ > b_) {
        x = -x;
        y = -y;
    }
    const float norm = std::sqrt(x * x + y * y);
    // Where the curve stands still (a cusp, a repeated control point) it has no direction.
    if (!(norm > 0.0f) || !std::isfinite(norm)) {
        return false;
    }
    const float inverse = 1.0f / norm;
    *dx = x * inverse;
    *dy = y * inverse;
    return true;
}
