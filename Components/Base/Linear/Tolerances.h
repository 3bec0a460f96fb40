#pragma once
// omLinear: the fixed tolerances, angle conversions and scalar helpers every geometry type shares.
//
// The tolerances are constant-initialised (no start-up code), so static objects anywhere in the
// program may read them during their own initialisation.

namespace omLinear {

// Absolute zero threshold of the double types (determinants, cross products, pivots, lengths).
inline constexpr double kEpsilon = 1e-12;
// Squared-length threshold of unit-vector normalisation and of ray parameter guards.
inline constexpr double kEpsilonSquared = 1e-24;
// Float tolerance: pivots of Affine2f inversion; also the float tolerance of the painting engine.
inline constexpr float kEpsilonF = 1e-6f;
// Squared-length threshold of Vector2f normalisation.
inline constexpr float kEpsilonSquaredF = 1e-12f;
// Angular tolerance in degrees from which the four values below derive.
inline constexpr double kAngleToleranceDegrees = 1e-5;
// sin(degreesToRadians(1e-5)) = 1.745329251994321e-07 (reserved).
inline constexpr double kSinAngleTolerance = 0x1.76ce7d8722e88p-23;
// Its square, 3.046174197867056e-14: the parallel test of lines and of a line against a plane.
inline constexpr double kSinAngleToleranceSquared = 0x1.125ffeaa8e846p-45;
// cos(degreesToRadians(1e-5)) = 0.9999999999999848: the same-direction test of unit vectors.
inline constexpr double kCosAngleTolerance = 0x1.fffffffffff77p-1;
// Its square, 0.9999999999999696 (reserved).
inline constexpr double kCosAngleToleranceSquared = 0x1.ffffffffffeeep-1;

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kTwoPi = 6.283185307179586;

// Both multiply by a stored factor, so a round trip is not exact to the last bit.
constexpr double radiansToDegrees(double angle) {
    return angle * 57.29577951308232;
}
constexpr double degreesToRadians(double angle) {
    return angle * 0.017453292519943295;
}

// The lower bound is tested first: with low > high, values below low give low, all others high.
constexpr double clamp(double value, double low, double high) {
    return value < low ? low : (value > high ? high : value);
}

// Folded left to right.
constexpr double min(double a, double b) {
    return b < a ? b : a;
}
constexpr double min(double a, double b, double c) {
    return min(min(a, b), c);
}
constexpr double min(double a, double b, double c, double d) {
    return min(min(a, b, c), d);
}
constexpr double max(double a, double b, double c) {
    double m = b > a ? b : a;
    return c > m ? c : m;
}
constexpr double max(double a, double b, double c, double d) {
    double m = max(a, b, c);
    return d > m ? d : m;
}

// A real function of one real argument, for solvers that take one. Nothing derives from it yet.
class evalFunction {
public:
    evalFunction() = default;
    virtual ~evalFunction();
    virtual double evaluate(double x) const = 0;
};

}  // namespace omLinear
