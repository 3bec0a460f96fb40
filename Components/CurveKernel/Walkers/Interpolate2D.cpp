#include "CurveKernel/Walkers/Interpolate2D.h"

#include <cmath>

Interpolate2D::~Interpolate2D() = default;

FltInterpolate2D::FltInterpolate2D(bool continuous) : continuous_(continuous) {}

void FltInterpolate2D::addPoint(const float point[2]) {
    ++count_;
    if (count_ == 1) {
        last_[0] = current_[0] = point[0];
        last_[1] = current_[1] = point[1];
        return;
    }
    if (continuous_) {
        current_[0] = last_[0];
        current_[1] = last_[1];
        carried_ = remaining_;
    }
    start_[0] = current_[0];
    start_[1] = current_[1];
    last_[0] = point[0];
    last_[1] = point[1];
    float dx = last_[0] - start_[0];
    float dy = last_[1] - start_[1];
    length_ = std::sqrt(dx * dx + dy * dy);
    if (length_ > 0.0f) {
        inverse_length_ = 1.0f / length_;
        unit_[0] = dx * inverse_length_;
        unit_[1] = dy * inverse_length_;
    } else {
        length_ = inverse_length_ = 0.0f;
        unit_[0] = unit_[1] = 0.0f;
    }
    if (continuous_) {
        // Step back along the new direction by the unwalked rest, so the next step lands step - carried
        // beyond the corner.
        current_[0] -= carried_ * unit_[0];
        current_[1] -= carried_ * unit_[1];
        remaining_ = carried_ + length_;
    } else {
        remaining_ = length_;
    }
}

void FltInterpolate2D::emit(float point[2], float* fraction) const {
    point[0] = current_[0];
    point[1] = current_[1];
    if (fraction != nullptr) {
        *fraction = length_ != 0.0f ? 1.0f - remaining_ * inverse_length_ : 0.0f;
    }
}

bool FltInterpolate2D::nextPoint(float step, float point[2], float* fraction) {
    if (count_ < 2) {
        return false;
    }
    if (first_) {
        first_ = false;
    } else {
        if (!(remaining_ >= step)) {  // also false for NaN
            return false;
        }
        float moved = step > carried_ ? step : carried_;
        carried_ = 0.0f;
        remaining_ -= moved;
        current_[0] += moved * unit_[0];
        current_[1] += moved * unit_[1];
    }
    emit(point, fraction);
    return true;
}

bool FltInterpolate2D::endPoint(float point[2], float* fraction) {
    if (count_ < 2) {
        return false;
    }
    if (first_) {
        first_ = false;
        point[0] = current_[0];
        point[1] = current_[1];
        if (fraction != nullptr) {
            *fraction = 0.0f;
        }
        return true;
    }
    if (remaining_ > 0.0f) {
        current_[0] = last_[0];
        current_[1] = last_[1];
        remaining_ = 0.0f;
        point[0] = current_[0];
        point[1] = current_[1];
        if (fraction != nullptr) {
            *fraction = 1.0f;
        }
        return true;
    }
    return false;
}

bool FltInterpolate2D::direction(float* dx, float* dy) {
    if (count_ < 2 || length_ == 0.0f) {
        return false;
    }
    *dx = unit_[0];
    *dy = unit_[1];
    return true;
}
