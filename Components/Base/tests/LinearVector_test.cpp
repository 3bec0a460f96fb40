// Tolerances, scalar helpers, and the 2D and 3D point and vector types.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Base/Linear/Vector3.h"

using namespace omLinear;

namespace {

// NaN compares unequal even to itself, which the comparison test uses to show that == and != stay
// exact opposites.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Tolerances and named constants are compile-time values, so static objects elsewhere can read them
// during their own initialisation whatever the order of initialisation.
static_assert(kSinAngleToleranceSquared > 0 && kCosAngleTolerance < 1);
// If one of these constants stopped being usable in a constant expression, the build would fail
// here.
static_assert(UnitVector3d::zAxis.isValid() && UnitVector3d::zAxis.z() == 1);
static_assert(Vector2d::zero.x == 0 && Point3d::origin.z == 0);

// The comparisons are exact, so a constant that differs from the computed sine or cosine in its
// last bit fails.
TEST(LinearTolerances, DerivedConstantsMatchTheirDefinition) {
    const double angle = degreesToRadians(kAngleToleranceDegrees);
    EXPECT_EQ(kSinAngleTolerance, std::sin(angle));
    EXPECT_EQ(kSinAngleToleranceSquared, std::sin(angle) * std::sin(angle));
    EXPECT_EQ(kCosAngleTolerance, std::cos(angle));
    EXPECT_EQ(kCosAngleToleranceSquared, std::cos(angle) * std::cos(angle));
    // Widening a float to double is exact, so these long decimals show the float values nearest to
    // 1e-6 and 1e-12.
    EXPECT_EQ(double(kEpsilonF), 9.999999974752427e-07);
    EXPECT_EQ(double(kEpsilonSquaredF), 9.999999960041972e-13);
}

TEST(LinearTolerances, AngleRoundTripIsWithinOneUlp) {
    const double back = radiansToDegrees(degreesToRadians(90));
    // The gap from 90 to the next double is 2^-46, about 1.4e-14. The two conversions each round,
    // so exact equality can't be demanded.
    EXPECT_LE(std::fabs(back - 90), std::nextafter(90.0, 100.0) - 90.0);
}

TEST(LinearTolerances, ClampTestsTheLowerBoundFirst) {
    struct Case {
        double value, low, high, expected;
    };
    // With the bounds swapped, low = 1 and high = 0, the value 0.5 gives 1 because it is below
    // low. Testing high first would return 0, so reordering the comparisons changes the result.
    const Case cases[] = {{5, 0, 1, 1}, {-5, 0, 1, 0}, {0.5, 0, 1, 0.5}, {0.5, 1, 0, 1}, {-1, 1, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(clamp(c.value, c.low, c.high), c.expected) << c.value << " in " << c.low << ".." << c.high;
    }
    EXPECT_EQ(min(3, 1, 2), 1);
    EXPECT_EQ(min(3, 4, 2, 5), 2);
    EXPECT_EQ(max(3, 1, 2), 3);
    EXPECT_EQ(max(3, 4, 2, 5), 5);
}

// Callers must not assume one failure rule: Vector2d keeps its small value when normalize fails,
// while Vector2f and Vector3d are set to zero.
TEST(LinearVector, NormalisationRulesDifferPerType) {
    // Vector2f: float squared length must exceed 1e-12f, otherwise zeroed.
    Vector2f f(3, 4);
    EXPECT_TRUE(f.normalize());
    EXPECT_TRUE(f.equals({0.6f, 0.8f}, 1e-7f));
    Vector2f tinyF(1e-7f, 0);
    // The squared length is 1e-14, below the limit of 1e-12, although the length itself is easily
    // represented in a float.
    EXPECT_FALSE(tinyF.normalize());
    EXPECT_EQ(tinyF, Vector2f(0, 0));

    // Vector2d: length must reach 1e-12, otherwise left unchanged.
    Vector2d d(3, 4);
    EXPECT_TRUE(d.normalize());
    EXPECT_TRUE(d.equals({0.6, 0.8}, 1e-15));
    Vector2d tinyD(1e-13, 0);
    EXPECT_FALSE(tinyD.normalize());
    EXPECT_EQ(tinyD, Vector2d(1e-13, 0));

    // UnitVector2d: squared length must exceed 1e-24, otherwise (0, 0) and invalid.
    const UnitVector2d zero(0, 0);
    EXPECT_FALSE(zero.isValid());
    EXPECT_EQ(zero.vector(), Vector2d(0, 0));
    const UnitVector2d small(1e-11, 0);
    // 1e-11 squared is 1e-22, still above 1e-24, so even this short input yields a full unit
    // vector.
    EXPECT_TRUE(small.isValid());
    EXPECT_TRUE(small.vector().equals({1, 0}, 1e-15));

    // UnitVector3d and Vector3d::normalize share one rule; a failure zeroes.
    const UnitVector3d up(0, 0, 2);
    EXPECT_TRUE(up.isValid());
    EXPECT_EQ(up.vector(), Vector3d(0, 0, 1));
    const UnitVector3d tiny3(1e-13, 0, 0);
    EXPECT_FALSE(tiny3.isValid());
    EXPECT_EQ(tiny3.vector(), Vector3d(0, 0, 0));
    Vector3d v3(1e-13, 0, 0);
    EXPECT_FALSE(v3.normalize());
    EXPECT_EQ(v3, Vector3d(0, 0, 0));
}

TEST(LinearVector, UnitVectorsRenormaliseOnCopyButNotWhenTrusted) {
    const UnitVector2d trusted = UnitVector2d::trusted(2, 0);
    EXPECT_TRUE(trusted.isValid());
    // The returned value initialises the variable directly, with no copy constructor in between,
    // so the unnormalised 2 survives.
    EXPECT_EQ(trusted.x(), 2);
    const UnitVector2d copy = trusted;
    // Copying a named unit vector normalises again, which turns (2, 0) into (1, 0).
    EXPECT_EQ(copy.vector(), Vector2d(1, 0));

    const UnitVector3d trusted3 = UnitVector3d::trusted(0, 0, 0);
    EXPECT_TRUE(trusted3.isValid());
    UnitVector3d assigned;
    assigned = trusted3;
    // Assignment recomputes the flag as well: the zero vector was marked valid by trusted(), but
    // normalising it fails, so the target becomes invalid.
    EXPECT_FALSE(assigned.isValid());

    // Negation keeps the flag, in place and as a copy.
    UnitVector3d invalid;
    invalid.negate();
    EXPECT_FALSE(invalid.isValid());
    EXPECT_FALSE((-invalid).isValid());
    EXPECT_EQ((-UnitVector3d::xAxis).vector(), Vector3d(-1, 0, 0));
}

TEST(LinearVector, AngleToRunsCounterClockwiseInAllQuadrants) {
    const Vector2f from(2, 0);
    for (double degrees : {0.0, 30.0, 90.0, 120.0, 180.0, 210.0, 270.0, 300.0, 330.0}) {
        const double a = degreesToRadians(degrees);
        // The lengths 2 and 3 differ from each other and from 1, so the angle comes out right only
        // if both lengths are divided out.
        const Vector2f to(float(3 * std::cos(a)), float(3 * std::sin(a)));
        EXPECT_NEAR(from.angleTo(to), a, 1e-6) << degrees;
    }
    // Turning counter-clockwise from +y to +x takes three quarter turns, not the shorter quarter
    // turn back.
    EXPECT_NEAR(Vector2f(0, 1).angleTo(Vector2f(1, 0)), 3 * kHalfPi, 1e-6);
    EXPECT_EQ(Vector2f(0, -3).angleTo(Vector2f(0, -1)), 0);
    // The float dot product of two normalised diagonals falls just short of 1.
    EXPECT_NEAR(Vector2f(1, 1).angleTo(Vector2f(1, 1)), 0, 4e-4);
    // A cross product just below zero but above -1e-6 still counts as counter-clockwise.
    EXPECT_LT(Vector2f(1, 0).angleTo(Vector2f(1, -1e-7f)), 1e-6);
    // Here the cross product is -1e-5, beyond the -1e-6 margin, so the direction counts as
    // clockwise and the result lies just under a full turn.
    EXPECT_GT(Vector2f(1, 0).angleTo(Vector2f(1, -1e-5f)), kTwoPi - 1e-4);
}

// A zero vector has no direction. The overload with an output reports false but still writes a
// right angle, and the overload that returns the angle gives the same value with no sign of
// failure.
TEST(LinearVector, AngleToWithAZeroVector) {
    double angle = 0;
    EXPECT_FALSE(Vector2f(0, 0).angleTo(Vector2f(1, 0), angle));
    EXPECT_EQ(angle, kHalfPi);
    EXPECT_FALSE(Vector2f(1, 0).angleTo(Vector2f(0, 0), angle));
    EXPECT_EQ(angle, kHalfPi);
    EXPECT_TRUE(Vector2f(1, 0).angleTo(Vector2f(-1, 0), angle));
    EXPECT_NEAR(angle, kPi, 1e-7);
    EXPECT_NEAR(Vector2f(1, 0).angleTo(Vector2f(0, 0)), kHalfPi, 1e-12);
}

TEST(LinearVector, SignedAngleInAllQuadrants) {
    const Vector2d from(1, 0);
    struct Case {
        Vector2d to;
        double expected;
    };
    // Results run from -pi to pi. The exactly opposite direction gives +pi, and a zero vector on
    // either side gives 0.
    const Case cases[] = {{{1, 1}, kPi / 4},   {{-1, 1}, 3 * kPi / 4}, {{-1, -1}, -3 * kPi / 4},
                          {{1, -1}, -kPi / 4}, {{0, -1}, -kHalfPi},    {{0, 0}, 0},
                          {{-2, 0}, kPi},      {{1e-13, 0}, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(signedAngle(from, c.to), c.expected, 1e-12) << c.to.x << ", " << c.to.y;
    }
    EXPECT_EQ(signedAngle(Vector2d(0, 0), Vector2d(1, 0)), 0);
}

TEST(LinearVector, ExactAndTolerantComparison) {
    EXPECT_TRUE(Point2d(1, 2) == Point2d(1, 2));
    EXPECT_FALSE(Point2d(1, 2) != Point2d(1, 2));
    // A bitwise comparison would call these points equal; comparing the coordinates as numbers
    // does not.
    EXPECT_FALSE(Point2d(kNaN, 2) == Point2d(kNaN, 2));
    EXPECT_TRUE(Point2d(kNaN, 2) != Point2d(kNaN, 2));
    EXPECT_FALSE(Point3d(kNaN, 0, 0) == Point3d(kNaN, 0, 0));

    // Strictly less than the tolerance: a difference equal to it fails, and tolerance 0 always fails.
    EXPECT_TRUE(Point2d(0, 0).equals(Point2d(0.25, 0), 0.5));
    // 0.5 has an exact binary form, so the difference equals the tolerance with no rounding, and
    // the strict comparison must fail.
    EXPECT_FALSE(Point2d(0, 0).equals(Point2d(0.5, 0), 0.5));
    // Even identical points fail with tolerance 0, so exact equality needs == instead.
    EXPECT_FALSE(Point2d(1, 1).equals(Point2d(1, 1), 0));
    EXPECT_FALSE(Vector2f(0, 0).equals(Vector2f(0, 0.5f), 0.5f));
    EXPECT_FALSE(Point3f(0, 0, 0).equals(Point3f(0, 0, 0.5f), 0.5f));
    EXPECT_TRUE(Point3f(0, 0, 0).equals(Point3f(0, 0, 1e-7f), kEpsilonF));
}

TEST(LinearVector, MeasuresAndConversions) {
    EXPECT_EQ(distance(Point2f(0, 0), Point2f(3, 4)), 5.0f);
    EXPECT_EQ(distanceSquared(Point2d(1, 1), Point2d(4, 5)), 25.0);
    // In 2D the cross product is a single number, positive when the second vector lies
    // counter-clockwise from the first.
    EXPECT_EQ(cross(Vector2d(1, 0), Vector2d(0, 1)), 1.0);
    EXPECT_EQ(cross(Vector2d(0, 1), Vector2d(1, 0)), -1.0);
    // perpendicular is a quarter turn counter-clockwise that keeps the length: (x, y) becomes (-y,
    // x).
    EXPECT_EQ(Vector2d(2, 3).perpendicular(), Vector2d(-3, 2));
    EXPECT_EQ(Vector2f(3, 4).length(), 5.0f);
    EXPECT_EQ(Vector2d(1, 2) / 4.0, Vector2d(0.25, 0.5));
    EXPECT_EQ(Point2f(3, 7), Point2f(3.0f, 7.0f));  // integer coordinates
    EXPECT_EQ(Point3d(Point2d(1, 2)), Point3d(1, 2, 0));
    EXPECT_EQ(Vector3f(Vector2f(1, 2)), Vector3f(1, 2, 0));
    EXPECT_EQ(Point2f(Point2d(0.1, 0.2)), Point2f(0.1f, 0.2f));
    // Converting to a 3D point divides by the fourth coordinate: (2, 4, 6) / 2 = (1, 2, 3).
    EXPECT_EQ(Point4d(2, 4, 6, 2).toPoint3d(), Point3d(1, 2, 3));
    Point3d p(1, 2, 3);
    p[2] = 9;
    EXPECT_EQ(p[0] + p[1] + p[2], 12);
    double x = 0, y = 0;
    Point2d q;
    q.set(3, 4);
    q.get(x, y);
    EXPECT_EQ(x + y, 7);
}

TEST(LinearVector, Combinations) {
    const Point2d points[] = {{1, 2}, {3, 6}, {5, 1}};
    const double weights[] = {0.5, 0.25, 0.25};
    EXPECT_EQ(average(1, points), points[0]);
    // Weights are used as given and not scaled to sum to 1, so a single weight of 0.5 halves the
    // point.
    EXPECT_EQ(weightedSum(1, weights, points), Point2d(0.5, 1));
    EXPECT_EQ(average(3, points), Point2d(3, 3));
    // x is 0.5 + 0.75 + 1.25 = 2.5 and y is 1 + 1.5 + 0.25 = 2.75.
    EXPECT_EQ(weightedSum(3, weights, points), Point2d(2.5, 2.75));
    EXPECT_EQ(midpoint(Point2f(0, 0), Point2f(1, 3)), Point2f(0.5f, 1.5f));
    EXPECT_EQ(combine(2.0, Vector3d(1, 0, 0), 3.0, Vector3d(0, 1, 0)), Vector3d(2, 3, 0));
    const Point4d homogeneous[] = {{0, 0, 0, 1}, {2, 4, 6, 3}};
    // The fourth coordinate is averaged like the others and nothing is divided by it, so the
    // result stays homogeneous with weight (1 + 3) / 2 = 2.
    EXPECT_EQ(midpoint(homogeneous[0], homogeneous[1]), Point4d(1, 2, 3, 2));
    EXPECT_EQ(average(2, homogeneous), Point4d(1, 2, 3, 2));
}

TEST(LinearVector3, PerpendicularAndClosestAxis) {
    EXPECT_EQ(Vector3d(1, 1, 1).perpendicular(), Vector3d(0, 2, -2));
    EXPECT_EQ(Vector3d().perpendicular(), Vector3d());
    // A fixed seed repeats the same vectors on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-2, 2);
    for (int i = 0; i < 200; ++i) {
        const Vector3d v(coordinate(random), coordinate(random), coordinate(random));
        const Vector3d p = v.perpendicular();
        EXPECT_NEAR(dot(p, v), 0, 1e-12);
        // A right angle alone would also be met by a zero vector. This bound shows that the result
        // keeps a usable length relative to v.
        EXPECT_GT(p.length(), 0.1 * v.length());
    }
    // Sign patterns that make (c, a, b) parallel to v without the flip.
    for (const Vector3d& v : {Vector3d(1, 1, 1), Vector3d(-1, -1, -1), Vector3d(2, 2, 2)}) {
        EXPECT_GT(v.perpendicular().length(), 1);
    }

    struct Case {
        Vector3d v;
        int index;
        Vector3d axis;
    };
    // Magnitudes decide the index and the sign goes into the axis. On ties y wins over x and z,
    // and z wins over x: (2, 2, 1) gives 1 and (2, 1, -2) gives 2. The zero vector still gets
    // index 1, so the validity of closestAxis is what tells it apart.
    const Case cases[] = {{{-0.2, 3, 1}, 1, {0, 1, 0}}, {{-3, 1, 1}, 0, {-1, 0, 0}},
                          {{2, 2, 1}, 1, {0, 1, 0}},    {{2, 1, -2}, 2, {0, 0, -1}},
                          {{1, 2, -2}, 1, {0, 1, 0}},   {{0, 0, 0}, 1, {0, 0, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(dominantAxisIndex(c.v), c.index) << c.v.x << ", " << c.v.y << ", " << c.v.z;
        EXPECT_EQ(closestAxis(c.v).vector(), c.axis);
    }
    EXPECT_FALSE(closestAxis(Vector3d()).isValid());
}

TEST(LinearVector3, RotationAndInterpolation) {
    // Rotation is right-handed: a quarter turn about +z takes +x to +y.
    EXPECT_TRUE(rotateAboutAxis(Point3d(1, 0, 0), UnitVector3d::zAxis, kHalfPi).equals({0, 1, 0}, 1e-15));
    // A half turn about the diagonal of the xy plane swaps x and y and negates z.
    EXPECT_TRUE(rotateAboutAxis(Point3d(1, 2, 3), UnitVector3d(1, 1, 0), kPi).equals({2, 1, -3}, 1e-14));
    // An invalid axis leaves the point where it is.
    EXPECT_EQ(rotateAboutAxis(Point3d(1, 2, 3), UnitVector3d(), 1.0), Point3d(1, 2, 3));

    // Opposite directions turn about the perpendicular of a, (0, 0, -1).
    const UnitVector3d half = slerp(UnitVector3d::xAxis, UnitVector3d(-1, 0, 0), 0.5);
    // Half of the half turn about (0, 0, -1) is a clockwise quarter turn as seen from +z, which
    // takes +x to -y.
    EXPECT_TRUE(half.vector().equals({0, -1, 0}, 1e-15));
    for (double t : {0.0, 0.3, 1.0}) {
        // The usual slerp formula divides by the sine of the angle between the inputs, which is
        // zero here. Equal inputs must come back exactly, for each t.
        EXPECT_EQ(slerp(UnitVector3d(1, 2, 3), UnitVector3d(1, 2, 3), t), UnitVector3d(1, 2, 3));
    }
    const UnitVector3d a(1, 0, 0), b(0, 1, 0);
    EXPECT_TRUE(slerp(a, b, 0).vector().equals(a, 1e-15));
    EXPECT_TRUE(slerp(a, b, 1).vector().equals(b, 1e-15));
    EXPECT_TRUE(slerp(a, b, 1.0 / 3).vector().equals({std::cos(kPi / 6), std::sin(kPi / 6), 0}, 1e-15));
    EXPECT_TRUE(slerp(a, b, 2).vector().equals({-1, 0, 0}, 1e-15));  // extrapolates
    // When the second direction is invalid there is nothing to turn towards, so the first one is
    // returned.
    EXPECT_EQ(slerp(a, UnitVector3d(), 0.5), a);

    // Direction and length are interpolated separately: the direction turns halfway, to 45
    // degrees, and the length goes from 2 to 4 by way of 3. A plain linear blend would give (1, 2,
    // 0).
    EXPECT_TRUE(interpolate(Vector3d(2, 0, 0), Vector3d(0, 4, 0), 0.5)
                    .equals({3 * std::sqrt(0.5), 3 * std::sqrt(0.5), 0}, 1e-14));
    // A zero start has no direction to turn from, so the result is zero rather than half of the
    // other vector.
    EXPECT_EQ(interpolate(Vector3d(), Vector3d(0, 4, 0), 0.5), Vector3d());
}

TEST(LinearVector3, DirectionTests) {
    const UnitVector3d x = UnitVector3d::xAxis;
    double angle = 0;
    EXPECT_FALSE(x.angleTo(UnitVector3d(), angle));
    EXPECT_EQ(angle, kHalfPi);
    EXPECT_TRUE(x.angleTo(UnitVector3d(1, 1, 0), angle));
    EXPECT_NEAR(angle, kPi / 4, 1e-15);
    // Opposite directions count as parallel.
    EXPECT_TRUE(x.isParallel(UnitVector3d(-1, 0, 0), kCosAngleTolerance));
    EXPECT_FALSE(x.isParallel(UnitVector3d(1, 1e-5, 0), kCosAngleTolerance));
    // The dot product with an invalid vector is 0, which would meet a threshold of 0, so validity
    // has to be tested as well.
    EXPECT_FALSE(x.isParallel(UnitVector3d(), 0));
    EXPECT_TRUE(x.isPerpendicular(UnitVector3d::yAxis, 1e-12));
    EXPECT_NEAR(angleBetweenUnit(Vector3f(1, 0, 0), Vector3f(0, 1, 0)), float(kHalfPi), 1e-7f);

    const Vector3d u(1, 0, 0), v(0, 1, 0);
    // The last argument selects the range: false gives a signed angle, true adds a full turn to
    // negative ones, so -90 degrees becomes 270.
    EXPECT_NEAR(UnitVector3d(0, -1, 0).angleInPlane(u, v, false), -kHalfPi, 1e-15);
    EXPECT_NEAR(UnitVector3d(0, -1, 0).angleInPlane(u, v, true), 3 * kHalfPi, 1e-15);
    EXPECT_EQ(UnitVector3d().angleInPlane(u, v, true), 0);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-1, 1);
    for (int i = 0; i < 100; ++i) {
        const UnitVector3d d(coordinate(random), coordinate(random), coordinate(random));
        const double a = d.angleInPlane(u, v, true);
        EXPECT_GE(a, 0);
        // The upper bound is strict. Adding a full turn to a tiny negative angle could round to
        // exactly two pi, which must not be returned.
        EXPECT_LT(a, kTwoPi);
    }

    // The two component functions split a vector along and across the axis, and their results add
    // up to the original.
    EXPECT_EQ(componentAlong(Vector3d(1, 2, 3), UnitVector3d::zAxis), Vector3d(0, 0, 3));
    EXPECT_EQ(componentPerpendicular(Vector3d(1, 2, 3), UnitVector3d::zAxis), Vector3d(1, 2, 0));
    EXPECT_EQ(projectionParameter(Vector3d(1, 5, 0), Vector3d(2, 0, 0)), 0.5);
    // Dividing by the squared length 1e-26 would give about 1e13; a vector this short gives 0
    // instead.
    EXPECT_EQ(projectionParameter(Vector3d(1, 5, 0), Vector3d(1e-13, 0, 0)), 0);
}

}  // namespace
