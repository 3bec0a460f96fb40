#include "CurveKernel/Walkers/Interpolate2D.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The lengths of up to four consecutive segments: from (px, py) to (xs[0], ys[0]), from there to
// (xs[1], ys[1]) and so on, k of them (1 to 4), each rounded exactly as addPoint rounds it (the packed
// square root rounds like the scalar one, lane by lane); a NaN length counts as 0, as there.
void interpolate_measure(float px, float py, const float* xs, const float* ys, int32_t k, float length[4]) {
#if defined(__SSE2__)
    // Loaded one by one: the filter has just stored them one by one, and a wide load of narrow stores
    // would wait for them to reach the cache. Unused lanes repeat the last point: zero-length segments
    // nobody reads.
    const int32_t i1 = k > 1 ? 1 : 0, i2 = k > 2 ? 2 : i1, i3 = k > 3 ? 3 : i2;
    const __m128 x = _mm_setr_ps(xs[0], xs[i1], xs[i2], xs[i3]);
    const __m128 y = _mm_setr_ps(ys[0], ys[i1], ys[i2], ys[i3]);
    // Each lane starts at the previous lane's point, the first lane at the given start.
    const __m128 sx = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(x), 4)), _mm_set_ss(px));
    const __m128 sy = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(y), 4)), _mm_set_ss(py));
    const __m128 dx = _mm_sub_ps(x, sx);
    const __m128 dy = _mm_sub_ps(y, sy);
    const __m128 l = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
    _mm_storeu_ps(length, _mm_and_ps(_mm_cmpgt_ps(l, _mm_setzero_ps()), l));
#else
    for (int32_t j = 0; j < k; ++j) {
        const float dx = xs[j] - px;
        const float dy = ys[j] - py;
        const float l = std::sqrt(dx * dx + dy * dy);
        length[j] = l > 0.0f ? l : 0.0f;
        px = xs[j];
        py = ys[j];
    }
#endif
}

}  // namespace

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

// Once the walk is under way in continuous mode, a sample that leaves it short of a step only adds its
// length to what is left, so only the last sample taken needs the whole state: the rest of a run is
// measured four segments at a time and summed in the order addPoint would sum it, and only the last
// segment gets its inverse length and direction.
int32_t FltInterpolate2D::addPointsUntilDue(const float* xs, const float* ys, int32_t count, float step) {
    int32_t taken = 0;
    if (!continuous_ || count_ < 2 || first_) [[unlikely]] {
        taken = addPointsOneByOne(xs, ys, count, step);
        if (taken == count || due(step)) {
            return taken;
        }
    }
    if (taken >= count) {
        return taken;
    }
    float px = last_[0];
    float py = last_[1];
    float remaining = remaining_;
    float carried = carried_;
    float length[4];
    int32_t i = taken;
    int32_t j;
    for (;;) {
        const int32_t k = std::min(count - i, int32_t{4});
        interpolate_measure(px, py, xs + i, ys + i, k, length);
        j = 0;
        do {
            carried = remaining;
            remaining = carried + length[j];
        } while (!(remaining >= step) && ++j < k);
        if (j < k) {
            i += j;
            break;
        }
        i += k;
        if (i == count) {
            --i;
            --j;
            break;
        }
        px = xs[i - 1];
        py = ys[i - 1];
    }
    // The last sample taken: its segment in full, as addPoint leaves it.
    const float sx = i == taken ? last_[0] : xs[i - 1];
    const float sy = i == taken ? last_[1] : ys[i - 1];
    count_ += i + 1 - taken;
    start_[0] = sx;
    start_[1] = sy;
    last_[0] = xs[i];
    last_[1] = ys[i];
    length_ = length[j];
    if (length_ > 0.0f) {
        inverse_length_ = 1.0f / length_;
        unit_[0] = (xs[i] - sx) * inverse_length_;
        unit_[1] = (ys[i] - sy) * inverse_length_;
    } else {
        inverse_length_ = 0.0f;
        unit_[0] = unit_[1] = 0.0f;
    }
    carried_ = carried;
    current_[0] = sx - carried * unit_[0];
    current_[1] = sy - carried * unit_[1];
    remaining_ = remaining;
    return i + 1;
}

// Until the walk is under way (and always without carry), samples are taken through addPoint.
int32_t FltInterpolate2D::addPointsOneByOne(const float* xs, const float* ys, int32_t count, float step) {
    int32_t taken = 0;
    while (taken < count && (!continuous_ || count_ < 2 || first_)) {
        const float point[2] = {xs[taken], ys[taken]};
        addPoint(point);
        ++taken;
        if (due(step)) {
            break;
        }
    }
    return taken;
}
