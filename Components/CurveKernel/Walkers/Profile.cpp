#include "CurveKernel/Walkers/Profile.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int32_t> nextClassId{0};

// The profile classes take the first ids of the shared counter, in this order, the first time any class
// id is asked for; a braced list is evaluated left to right.
struct ProfileClassIds {
    int32_t linear, poly, solid, spline;
};

const ProfileClassIds& profileClassIds() {
    static const ProfileClassIds ids{nextClassId++, nextClassId++, nextClassId++, nextClassId++};
    return ids;
}

// Taken at program start, so the ids do not depend on which profile is built first.
[[maybe_unused]] const ProfileClassIds& startupIds = profileClassIds();

}  // namespace

// GenericFunction

double GenericFunction::evaluate(double x) const {
    return static_cast<double>(evaluate(static_cast<float>(x)));
}

bool GenericFunction::differs(const GenericFunction& other) const {
    return !equals(other);
}

bool GenericFunction::isSolid() const {
    return false;
}

int32_t GenericFunction::newClassId() {
    profileClassIds();
    return nextClassId++;
}

// LinearProfile

LinearProfile::LinearProfile(int32_t count, const float* points) : GenericFunction(staticClassId()) {
    if (count < 0 || count > kMaxPoints || (count > 0 && points == nullptr)) {
        return;
    }
    count_ = count;
    std::copy_n(points, 2 * count, points_);
}

int32_t LinearProfile::staticClassId() {
    return profileClassIds().linear;
}

// The first segment with x_i <= x <= x_(i+1) wins, so a shared end point belongs to the earlier segment.
// A segment of no width (a step) gives its first y rather than 0/0.
float LinearProfile::evaluate(float x) const {
    for (int32_t i = 0; i + 1 < count_; ++i) {
        const float x0 = points_[2 * i], y0 = points_[2 * i + 1];
        const float x1 = points_[2 * i + 2], y1 = points_[2 * i + 3];
        if (x0 <= x && x <= x1) {
            const float width = x1 - x0;
            if (width == 0.0f) {
                return y0;
            }
            return ((x - x0) / width) * (y1 - y0) + y0;
        }
    }
    return count_ > 0 ? points_[2 * count_ - 1] : 0.0f;
}

GenericFunction* LinearProfile::clone() const {
    GenericFunction* copy = new LinearProfile(count_, points_);
    copy->retain();
    return copy;
}

bool LinearProfile::equals(const GenericFunction& other) const {
    if (other.classId() != classId()) {
        return false;
    }
    const auto* o = dynamic_cast<const LinearProfile*>(&other);
    if (o == nullptr || o->count_ != count_) {
        return false;
    }
    for (int32_t i = 0; i < 2 * count_; ++i) {
        if (!(points_[i] == o->points_[i])) {
            return false;
        }
    }
    return true;
}

// Poly1D

Poly1D::Poly1D(float c0, float c1, float c2, float c3, float c4, float c5, float c6, float c7)
    : GenericFunction(staticClassId()) {
    update(c0, c1, c2, c3, c4, c5, c6, c7);
}

int32_t Poly1D::staticClassId() {
    return profileClassIds().poly;
}

void Poly1D::update(float c0, float c1, float c2, float c3, float c4, float c5, float c6, float c7) {
    c_[0] = c0;
    c_[1] = c1;
    c_[2] = c2;
    c_[3] = c3;
    c_[4] = c4;
    c_[5] = c5;
    c_[6] = c6;
    c_[7] = c7;
    degree_ = -1;
    for (int32_t i = 7; i >= 0; --i) {
        if (c_[i] != 0.0f) {  // true for NaN
            degree_ = i;
            break;
        }
    }
}

float Poly1D::evaluate(float x) const {
    if (x == 0.0f || degree_ <= 0) {
        return c_[0];
    }
    float r = c_[degree_];
    for (int32_t k = degree_ - 1; k >= 0; --k) {
        r = r * x + c_[k];
    }
    return r;
}

GenericFunction* Poly1D::clone() const {
    GenericFunction* copy = new Poly1D(c_[0], c_[1], c_[2], c_[3], c_[4], c_[5], c_[6], c_[7]);
    copy->retain();
    return copy;
}

bool Poly1D::equals(const GenericFunction& other) const {
    if (other.classId() != classId()) {
        return false;
    }
    const auto* o = dynamic_cast<const Poly1D*>(&other);
    if (o == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < 8; ++i) {
        if (!(c_[i] == o->c_[i])) {
            return false;
        }
    }
    return true;
}

// SolidProfile

SolidProfile::SolidProfile(float a) : GenericFunction(staticClassId()), a_(a) {
    if (a != 1.0f) {
        const float rim = 1.0f - a;
        k_ = 1.0f / (rim * rim);
    } else {
        k_ = 0.0f;
    }
}

int32_t SolidProfile::staticClassId() {
    return profileClassIds().solid;
}

// 1 on the core x <= a, then 1 - (x - a)^2 k.
float SolidProfile::evaluate(float x) const {
    if (x <= a_) {
        return 1.0f;
    }
    const float t = x - a_;
    return 1.0f - (t * k_) * t;
}

GenericFunction* SolidProfile::clone() const {
    GenericFunction* copy = new SolidProfile(a_);
    copy->retain();
    return copy;
}

bool SolidProfile::equals(const GenericFunction& other) const {
    if (other.classId() != classId()) {
        return false;
    }
    const auto* o = dynamic_cast<const SolidProfile*>(&other);
    return o != nullptr && a_ == o->a_;
}

bool SolidProfile::isSolid() const {
    return true;
}

float SolidProfile::solidFraction() const {
    return a_;
}

// SplineProfile

SplineProfile::SplineProfile(int32_t n, const float* pairs) : GenericFunction(staticClassId()) {
    if (n < 0 || n > kMaxValues || (n > 0 && pairs == nullptr)) {
        return;
    }
    n_ = n;
    std::copy_n(pairs, 2 * n, pairs_);
    // b_i = n (n-1) ... (i+1) / ((n-i) (n-i-1) ... 2) = C(n, i), in single precision.
    for (int32_t i = 0; i < n; ++i) {
        float b = 1.0f;
        for (int32_t f = n; f > i; --f) {
            b *= static_cast<float>(f);
        }
        for (int32_t f = n - i; f >= 2; --f) {
            b /= static_cast<float>(f);
        }
        b_[i] = b;
    }
}

SplineProfile::SplineProfile(int32_t n, const float* pairs, const float* coefficients)
    : GenericFunction(staticClassId()) {
    if (n < 0 || n > kMaxValues || (n > 0 && (pairs == nullptr || coefficients == nullptr))) {
        return;
    }
    n_ = n;
    std::copy_n(pairs, 2 * n, pairs_);
    std::copy_n(coefficients, n, b_);
}

int32_t SplineProfile::staticClassId() {
    return profileClassIds().spline;
}

// sum over i < n of b_i x^i (1-x)^(n-i) y_i, in order from i = 0. The powers of (1 - x) are built once by
// repeated multiplication, which rounds exactly as building each of them afresh would.
float SplineProfile::evaluate(float x) const {
    const float u = 1.0f - x;
    float rest[kMaxValues + 1];  // rest[j] = (1 - x)^j
    rest[0] = 1.0f;
    for (int32_t j = 1; j <= n_; ++j) {
        rest[j] = rest[j - 1] * u;
    }
    float sum = 0.0f;
    float power = 1.0f;  // x^i
    for (int32_t i = 0; i < n_; ++i) {
        sum += b_[i] * power * rest[n_ - i] * pairs_[2 * i + 1];
        power *= x;
    }
    return sum;
}

GenericFunction* SplineProfile::clone() const {
    GenericFunction* copy = new SplineProfile(n_, pairs_, b_);
    copy->retain();
    return copy;
}

bool SplineProfile::equals(const GenericFunction& other) const {
    if (other.classId() != classId()) {
        return false;
    }
    const auto* o = dynamic_cast<const SplineProfile*>(&other);
    if (o == nullptr || o->n_ != n_) {
        return false;
    }
    for (int32_t i = 0; i < 2 * n_; ++i) {
        if (!(pairs_[i] == o->pairs_[i])) {
            return false;
        }
    }
    return true;
}
