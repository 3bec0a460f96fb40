#pragma once
// Small numeric helpers of the engine: the refined four-lane reciprocal of the vector kernels, the
// random jitters of the stroke interpolators and the radian-to-degree conversion.

#include <xmmintrin.h>

namespace npc {

// 1 / x lane by lane: the processor's approximate reciprocal r (relative error up to 1.5 × 2^-12)
// refined by one Newton step, 2r − r·r·x. The last bits depend on the processor.
inline __m128 rcp_ps(__m128 x) {
    const __m128 r = _mm_rcp_ps(x);
    return _mm_sub_ps(_mm_add_ps(r, r), _mm_mul_ps(_mm_mul_ps(r, r), x));
}

// value −= (2q / 32767 − 1) × amount for the thread's next random q in 0..32767: an offset in
// [−amount, amount]. Stores and answers the new value.
float jitter_symmetric(float& value, float amount);
// value −= (q / 32767) × amount: an offset in [0, amount], always downwards. Stores and answers it.
float jitter_down(float& value, float amount);

// x / π × 180 in single precision, the division first.
inline float radians_to_degrees(float x) {
    return x / 3.1415927f * 180.0f;
}

}  // namespace npc
