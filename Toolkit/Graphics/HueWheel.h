#pragma once
// The colour wheel of the colour editor's harmonies: evenly spaced wheel angles are not evenly spaced
// hues. hueWheelMap relates the wheel angles i x pi / 6 (i = 0 to 12, radians) to fixed hues in
// degrees; the two conversions interpolate it linearly piece by piece and keep whole turns. Beside
// them, the clamped conversions between unit values, degrees and percentages.

#include <map>

namespace omUI {

// Wheel angle (radians) to hue (degrees), 13 points, filled on first use.
const std::map<double, double>& hueWheelMap();

// Hue in degrees of a wheel angle in radians, whole turns kept (-pi / 2 gives 235 - 360).
double wheelAngleToHue(double angle);
// Wheel angle in radians of a hue in degrees, whole turns kept.
double hueToWheelAngle(double hue);

// int(value x 360 + 0.5) within 0..360.
int unitToDegrees(double value);
// degrees x 0.0027777778 within 0..1.
double degreesToUnit(double degrees);
// int(value x 100 + 0.5) within 0..100.
int unitToPercent(double value);
// percent x 0.01 within 0..1.
double percentToUnit(double percent);

}  // namespace omUI
