/*
 * Shifts a value in place by a random offset scaled by amount, spending one omRand draw per call
 * even when amount is 0.
 */
#include "BrushRendering/EngineMath.h"

#include "Base/Random.h"

namespace npc {

float jitter_symmetric(float& value, float amount) {
    const float q = static_cast<float>(omRand());
    value = value - ((q * 2.0f) / 32767.0f - 1.0f) * amount;
    return value;
}

float jitter_down(float& value, float amount) {
    const float q = static_cast<float>(omRand());
    value = value - (q / 32767.0f) * amount;
    return value;
}

}  // namespace npc
