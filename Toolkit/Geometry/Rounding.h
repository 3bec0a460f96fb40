#pragma once
// The one rounding rule of every logical-to-pixel conversion in the toolkit: halves go away from
// zero (2.5 gives 3, -2.5 gives -3), the conversion itself truncating towards zero.

namespace omUI {

constexpr int roundToInt(double x) {
    return x >= 0 ? int(x + 0.5) : int(x - 0.5);
}

// Two logical values are the same within this tolerance, two scale factors within the next.
inline constexpr double kLogicalTolerance = 1e-12;
inline constexpr double kScaleTolerance = 1e-6;

}  // namespace omUI
