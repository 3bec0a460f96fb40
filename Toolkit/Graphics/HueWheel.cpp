#include "Toolkit/Graphics/HueWheel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace omUI {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTurn = 2 * kPi;
constexpr double kWheelHues[13] = {0, 23, 34, 47, 60, 78, 117, 191, 208, 235, 277, 323, 360};

// Whole turns of period taken out of x as a loop would take them one at a time: adding while x < 0
// (ending in 0..period), subtracting while x > period (ending in 0..period, period itself included).
// The remainder is computed at once, so that a huge value does not spin; the turns saturate.
double intoOneTurn(double x, double period, int& turns) {
    turns = 0;
    if (!std::isfinite(x) || (x >= 0 && x <= period)) {
        return x;
    }
    double rest = std::fmod(x, period);
    if (x < 0 && rest < 0) {
        rest += period;
    } else if (x > period && rest == 0) {
        rest = period;
    }
    const double count = std::round((x - rest) / period);
    turns = int(std::clamp(count, -2147483647.0, 2147483647.0));
    return rest;
}

// int(v + 0.5) within low..high; the clamp first, so that no value overflows the conversion.
int roundedWithin(double v, int low, int high) {
    if (std::isnan(v)) {
        return low;
    }
    return std::clamp(int(std::clamp(v + 0.5, double(low) - 1.0, double(high) + 1.0)), low, high);
}

}  // namespace

const std::map<double, double>& hueWheelMap() {
    static const std::map<double, double> map = [] {
        std::map<double, double> points;
        for (int i = 0; i <= 12; ++i) {
            points[i * kPi / 6] = kWheelHues[i];
        }
        return points;
    }();
    return map;
}

double wheelAngleToHue(double angle) {
    int turns = 0;
    const double x = intoOneTurn(angle, kTurn, turns);
    const auto& map = hueWheelMap();
    for (auto low = map.begin(), high = std::next(low); high != map.end(); ++low, ++high) {
        if (low->first <= x && x < high->first) {
            return (high->second - low->second) / (kPi / 6) * (x - low->first) + low->second + 360.0 * turns;
        }
    }
    return x / kPi * 180;
}

double hueToWheelAngle(double hue) {
    int turns = 0;
    const double x = intoOneTurn(hue, 360, turns);
    const auto& map = hueWheelMap();
    for (auto low = map.begin(), high = std::next(low); high != map.end(); ++low, ++high) {
        if (low->second <= x && x < high->second) {
            return (high->first - low->first) / (high->second - low->second) * (x - low->second) + low->first +
                   kTurn * turns;
        }
    }
    return x / 180 * kPi;
}

int unitToDegrees(double value) {
    return roundedWithin(value * 360, 0, 360);
}

double degreesToUnit(double degrees) {
    return std::clamp(degrees * 0.0027777778, 0.0, 1.0);
}

int unitToPercent(double value) {
    return roundedWithin(value * 100, 0, 100);
}

double percentToUnit(double percent) {
    return std::clamp(percent * 0.01, 0.0, 1.0);
}

}  // namespace omUI
