// 2D and 3D affine transforms: composition order, modifiers, inversion, mapping of primitives.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Base/Linear/Affine3.h"

using namespace omLinear;

namespace {

// Checked during compilation, so the identity constants must stay usable in constant expressions.
static_assert(Affine2f::identity.a == 1 && Affine2d::identity.d == 1);
static_assert(Affine3d::identity.zAxis().z == 1);

// Stricter than a comparison of values: 0.0 and -0.0 are equal as floats but differ here.
bool bitwiseEqual(const Affine2f& p, const Affine2f& q) {
    return std::memcmp(&p, &q, sizeof p) == 0;
}

TEST(LinearAffine2, BasicMappings) {
    const Affine2f doubling(2);
    EXPECT_EQ(doubling.transformPoint(Point2f(1, 1)), Point2f(2, 2));
    EXPECT_EQ(doubling.transformVector(Vector2f(1, 1)), Vector2f(2, 2));
    EXPECT_EQ(Affine2f(), Affine2f::identity);
    EXPECT_EQ(Affine2f::identity.transformPoint(Point2f(3.5f, -2)), Point2f(3.5f, -2));

    // The arguments are the origin and the images of the two axes. Point (1, 2) goes to (10, 20) +
    // 1 * (0, 1) + 2 * (-1, 0) = (8, 21); a vector leaves out the origin and gives (-2, 1).
    const Affine2f frame(Point2f(10, 20), Vector2f(0, 1), Vector2f(-1, 0));
    EXPECT_EQ(frame.transformPoint(Point2f(1, 2)), Point2f(8, 21));
    EXPECT_EQ(frame.transformVector(Vector2f(1, 2)), Vector2f(-2, 1));  // no translation
    Point2f origin;
    Vector2f xAxis, yAxis;
    frame.getAxes(origin, xAxis, yAxis);
    EXPECT_EQ(Affine2f(origin, xAxis, yAxis), frame);
    EXPECT_EQ(frame.translation(), Point2f(10, 20));

    Point2f p(1, 2);
    // Both coordinates must be computed before either is stored. Were x written first, y would be
    // computed from the new x = 8 and come out as 20 + 8 = 28 instead of 21.
    frame.transformPoint(p, p);  // destination is the source
    EXPECT_EQ(p, Point2f(8, 21));
    Vector2f v(1, 2);
    frame.transformVector(v, v);
    EXPECT_EQ(v, Vector2f(-2, 1));
    Point2d pd(1, 2);
    Affine2d(Point2d(10, 20), Vector2d(0, 1), Vector2d(-1, 0)).transformPoint(pd, pd);
    EXPECT_EQ(pd, Point2d(8, 21));

    Affine2f zeroed = frame;
    // Clears the linear part and the translation alike, so the result maps each point to the
    // origin and is not the identity.
    zeroed.zero();
    EXPECT_EQ(zeroed, Affine2f(0, 0, 0, 0, 0, 0));
    zeroed.setIdentity();
    EXPECT_EQ(zeroed, Affine2f::identity);
}

TEST(LinearAffine2, CompositionIsFirstThenSecond) {
    Affine2f translate;
    translate.translate(1, 0);
    const Affine2f scale(2);
    // The left factor acts first: (0, 0) moves to (1, 0) and is then doubled to (2, 0). In the
    // other order the doubling leaves the origin alone and only the step to (1, 0) remains.
    EXPECT_EQ((translate * scale).transformPoint(Point2f(0, 0)), Point2f(2, 0));
    EXPECT_EQ((scale * translate).transformPoint(Point2f(0, 0)), Point2f(1, 0));

    Affine2f inPlace = translate;
    inPlace *= scale;  // this first, then scale
    EXPECT_EQ(inPlace, translate * scale);
    Affine2f prepended = translate;
    prepended.prepend(scale);  // scale first, then this
    EXPECT_EQ(prepended, scale * translate);
    Affine2f out = translate;
    // Two translations by (1, 0) add up to (2, 0). Operands and result share storage here, so the
    // operands must be read before they are overwritten.
    out.concatenate(out, out);  // every operand the same object
    EXPECT_EQ(out.transformPoint(Point2f(0, 0)), Point2f(2, 0));

    Affine2d translateD;
    translateD.translate(Vector2d(1, 0));
    const Affine2d scaleD(2);
    EXPECT_EQ((translateD * scaleD).transformPoint(Point2d(0, 0)), Point2d(2, 0));
    EXPECT_EQ((scaleD * translateD).transformPoint(Point2d(0, 0)), Point2d(1, 0));

    // Composition agrees with applying one after the other.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> n(-2, 2);
    for (int i = 0; i < 50; ++i) {
        // The order in which function arguments are evaluated is unspecified, so compilers may
        // hand the same random numbers to different coefficients. The property below therefore has
        // to hold for whatever values arrive.
        const Affine2d a(n(random), n(random), n(random), n(random), n(random), n(random));
        const Affine2d b(n(random), n(random), n(random), n(random), n(random), n(random));
        const Point2d p(n(random), n(random));
        EXPECT_TRUE((a * b).transformPoint(p).equals(b.transformPoint(a.transformPoint(p)), 1e-13));
    }
}

TEST(LinearAffine2, ModifiersActInTheTransformsOwnCoordinates) {
    Affine2f rotated;
    rotated.rotate(float(kHalfPi));
    // The nearest float to half pi has a cosine of about -4e-8 rather than 0, hence a tolerance
    // instead of equality.
    EXPECT_TRUE(rotated.transformPoint(Point2f(1, 0)).equals({0, 1}, 1e-7f));

    const Affine2f messy(0.3f, -1.7f, 2.9f, 0.1f, -5.5f, 1e-3f);
    Affine2f unchanged = messy;
    // A zero angle must leave each coefficient with the very same bits, not merely close to its
    // old value.
    unchanged.rotate(0.0f);
    EXPECT_TRUE(bitwiseEqual(unchanged, messy));

    // Each modifier is the matching transform applied first.
    Affine2f modified = messy;
    // Since a modifier acts before what is already there, the last one called is the first to meet
    // a point. The calls translate, scale, rotate therefore equal the product r * s * t * messy,
    // read from left to right.
    modified.translate(Vector2f(3, -2));
    modified.scale(2, 0.5f);
    modified.rotate(0.7f);
    Affine2f t, s, r;
    t.translate(3, -2);
    s.scale(2, 0.5f);
    r.rotate(0.7f);
    EXPECT_TRUE(modified.equals(r * s * t * messy, 1e-5f));

    Matrix2d m;
    m.rotate(kHalfPi);
    EXPECT_TRUE(m.transformVector(Vector2d(1, 0)).equals({0, 1}, 1e-15));
    Matrix2d n(1, 2, 3, 4);
    n.rotate(0);  // always computed
    EXPECT_EQ(n, Matrix2d(1, 2, 3, 4));
    // The columns (1, 2) and (3, 4) become (2, 4) and (6, 8), so (1, 1) maps to their sum (8, 12).
    n.scale(2);
    EXPECT_EQ(n.transformVector(Vector2d(1, 1)), Vector2d(8, 12));
}

TEST(LinearAffine2, SingularInversionLeavesTheTransform) {
    // The determinant is 1 * 4 - 2 * 2 = 0. A failed invert() reports false and must not leave a
    // half-eliminated matrix behind, which the exact comparison would reveal.
    Affine2f f(1, 2, 2, 4, 5, 5);
    EXPECT_FALSE(f.invert());
    EXPECT_EQ(f, Affine2f(1, 2, 2, 4, 5, 5));
    Affine2d d(1, 2, 2, 4, 5, 5);
    EXPECT_FALSE(d.invert());
    EXPECT_EQ(d, Affine2d(1, 2, 2, 4, 5, 5));
    // inverse() has no status to return: for a singular transform it hands back an unchanged copy.
    // A caller who needs to know must use invert().
    EXPECT_EQ(Affine2f(1, 2, 2, 4, 5, 5).inverse(), Affine2f(1, 2, 2, 4, 5, 5));

    // The float threshold is 1e-6, the double one 1e-12.
    Affine2f tinyF(1e-7f);
    EXPECT_FALSE(tinyF.invert());
    Affine2d tinyD(1e-7);
    // The determinant is 1e-14, below 1e-12, and the inversion still succeeds: the threshold
    // applies to the pivots, here 1e-7, and not to the determinant.
    EXPECT_TRUE(tinyD.invert());
    EXPECT_NEAR(tinyD.a, 1e7, 1e-3);
    Affine2d tooTinyD(1e-13);
    EXPECT_FALSE(tooTinyD.invert());
}

TEST(LinearAffine2, InversionByRowExchangeAndAgainstTheClosedForm) {
    // The first coefficient is 0 and cannot serve as a pivot, so elimination has to exchange rows.
    // The transform maps (x, y) to (y + 3, x + 4); undoing it gives (y - 4, x - 3), hence the
    // translation (-4, -3).
    Affine2f swap(0, 1, 1, 0, 3, 4);
    EXPECT_TRUE(swap.invert());
    EXPECT_EQ(swap, Affine2f(0, 1, 1, 0, -4, -3));

    std::mt19937 random(5);
    std::uniform_real_distribution<double> n(-3, 3);
    for (int i = 0; i < 200; ++i) {
        const Affine2d m(n(random), n(random), n(random), n(random), n(random), n(random));
        const double det = m.a * m.d - m.b * m.c;
        // Rejected samples still count towards the 200 rounds, so fewer transforms than that are
        // compared.
        if (std::fabs(det) < 0.5) {
            continue;  // keep it well conditioned
        }
        // The inverse of the linear part is its adjugate over the determinant, and the translation
        // is the negated old one taken through that inverse. For the exchange above det is -1, and
        // tx becomes (1 * 4 - 0 * 3) / -1 = -4.
        const Affine2d expected(m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.ty - m.d * m.tx) / det,
                                (m.b * m.tx - m.a * m.ty) / det);
        Affine2d inverse = m;
        ASSERT_TRUE(inverse.invert());
        EXPECT_TRUE(inverse.equals(expected, 1e-12));
        EXPECT_TRUE((m * inverse).equals(Affine2d::identity, 1e-12));

        // The float inversion starts from rounded coefficients and is held against the rounded
        // double result, so its tolerance is far wider.
        Affine2f mf(float(m.a), float(m.b), float(m.c), float(m.d), float(m.tx), float(m.ty));
        ASSERT_TRUE(mf.invert());
        EXPECT_TRUE(mf.equals(Affine2f(float(expected.a), float(expected.b), float(expected.c),
                                       float(expected.d), float(expected.tx), float(expected.ty)),
                              1e-4f));
    }
}

TEST(LinearAffine2, TransformBox) {
    Affine2f rotated;
    rotated.rotate(float(kPi / 4));
    // An unset box has no corners to map and must stay unset.
    EXPECT_TRUE(rotated.transformBox(Box2d()).isUnset());
    const Box2d box = rotated.transformBox(Box2d::unit);
    const Point2d centre(rotated.transformPoint(Point2f(0.5f, 0.5f)));
    const double half = std::sqrt(0.5);
    // Turned by 45 degrees, the unit square reaches half its diagonal, sqrt(0.5), from its centre
    // in each axis direction. The centre lands near (0, 0.707), so the box spans about -0.707 to
    // 0.707 in x and 0 to 1.414 in y. The rotation is in float, hence 1e-6.
    EXPECT_TRUE(box.equals(
        Box2d::fromMinMax({centre.x - half, centre.y - half}, {centre.x + half, centre.y + half}), 1e-6));
    Affine2d shift;
    shift.translate(1, 2);
    EXPECT_EQ(shift.transformBox(Box2d::unit), Box2d::fromMinMax({1, 2}, {2, 3}));
}

// Draws an origin and three axes with coordinates from -2 to 2. The result may be close to
// singular, so callers that invert it must check the determinant first. The generator is taken by
// reference, so successive calls continue one sequence.
Affine3d randomTransform(std::mt19937& random) {
    std::uniform_real_distribution<double> n(-2, 2);
    auto v = [&] { return Vector3d(n(random), n(random), n(random)); };
    return Affine3d(v(), v(), v(), v());
}

TEST(LinearAffine3, RotationsAboutTheAxes) {
    Affine3d z, x, y;
    z.rotateZ(kHalfPi);
    x.rotateX(kHalfPi);
    y.rotateY(kHalfPi);
    // Positive angles turn x to y, y to z and z to x, a right-handed cycle. A sign slip in one of
    // the three matrices would show as a negated coordinate.
    EXPECT_TRUE(z.transformPoint(Point3d(1, 0, 0)).equals({0, 1, 0}, 1e-15));
    EXPECT_TRUE(x.transformPoint(Point3d(0, 1, 0)).equals({0, 0, 1}, 1e-15));
    EXPECT_TRUE(y.transformPoint(Point3d(0, 0, 1)).equals({1, 0, 0}, 1e-15));

    Affine3d axisZ;
    axisZ.rotate(kHalfPi, UnitVector3d::zAxis);
    EXPECT_TRUE(axisZ.equals(z, 1e-15));
    // The axis form agrees with the point rotation for any axis.
    std::mt19937 random(9);
    std::uniform_real_distribution<double> n(-1, 1);
    for (int i = 0; i < 50; ++i) {
        const UnitVector3d axis(n(random), n(random), n(random));
        const Point3d p(n(random), n(random), n(random));
        // Angles lie between -3 and 3, so both directions of rotation are covered.
        const double angle = 3 * n(random);
        Affine3d r;
        r.rotate(angle, axis);
        EXPECT_TRUE(r.transformPoint(p).equals(rotateAboutAxis(p, axis, angle), 1e-14));
    }

    Affine3d untouched = randomTransform(random);
    const Affine3d before = untouched;
    // A default-constructed axis makes the rotation a no-op even though the angle is not zero, and
    // the transform must stay exactly equal.
    untouched.rotate(1.0, UnitVector3d());
    EXPECT_EQ(untouched, before);
}

TEST(LinearAffine3, RotateBetweenLineAndReflection) {
    Affine3d quarter;
    quarter.rotateBetween(UnitVector3d::xAxis, UnitVector3d::yAxis);
    EXPECT_TRUE(quarter.transformVector(Vector3d(1, 0, 0)).equals({0, 1, 0}, 1e-15));

    const UnitVector3d d(1, -2, 0.5);
    Affine3d half;
    // Opposite directions have a zero cross product and so define no rotation axis; any axis
    // perpendicular to d will do. Only the image of d is therefore checked, not the whole matrix.
    half.rotateBetween(d, -d);
    EXPECT_TRUE(half.transformVector(d).equals(-d.vector(), 1e-15));

    Affine3d same = Affine3d(2.0);
    // Equal directions have a zero cross product too, but here nothing may change, not even by
    // rounding.
    same.rotateBetween(d, d);
    EXPECT_EQ(same, Affine3d(2.0));

    const Line3d line(Point3d(1, 2, 3), Vector3d(1, 1, 0));
    Affine3d aboutLine;
    aboutLine.rotateAboutLine(line, 1.1);
    // Points on the line are fixed by the rotation, on both sides of its origin. The determinant
    // of 1 then excludes scaling and mirroring.
    for (double t : {-2.0, 0.0, 5.0}) {
        EXPECT_TRUE(aboutLine.transformPoint(line.pointAt(t)).equals(line.pointAt(t), 1e-14));
    }
    EXPECT_NEAR(aboutLine.determinant(), 1, 1e-14);

    Affine3d mirror;
    mirror.reflect(Plane3d(Point3d(0, 0, 1), UnitVector3d::zAxis));
    // The mirror plane is z = 1, so z = 5 goes to 2 * 1 - 5 = -3 and x and y stay. A reflection
    // reverses orientation, which shows as determinant -1.
    EXPECT_EQ(mirror.transformPoint(Point3d(3, 4, 5)), Point3d(3, 4, -3));
    EXPECT_EQ(mirror.determinant(), -1);
}

TEST(LinearAffine3, CompositionAndModifiersFollowTheTwoDimensionalRules) {
    Affine3d t, s;
    t.translate(1, 0, 0);
    s.scale(2);
    EXPECT_EQ((t * s).transformPoint(Point3d()), Point3d(2, 0, 0));
    EXPECT_EQ((s * t).transformPoint(Point3d()), Point3d(1, 0, 0));
    Affine3d inPlace = t;
    inPlace *= s;
    EXPECT_EQ(inPlace, t * s);
    Affine3d prepended = t;
    prepended.prepend(s);
    EXPECT_EQ(prepended, s * t);

    std::mt19937 random(13);
    const Affine3d a = randomTransform(random);
    const Affine3d b = randomTransform(random);
    const Point3d p(0.3, -1.2, 2.5);
    EXPECT_TRUE((a * b).transformPoint(p).equals(b.transformPoint(a.transformPoint(p)), 1e-13));

    // Each modifier is the matching transform applied first.
    Affine3d modified = a;
    modified.translate(Vector3d(1, -2, 0.5));
    modified.scale(2, 3, 0.5);
    modified.rotateX(0.3);
    modified.rotateY(-1.1);
    modified.rotateZ(2.0);
    modified.rotate(0.7, UnitVector3d(1, 2, 2));
    Affine3d mt, ms, rx, ry, rz, ra;
    mt.translate(1, -2, 0.5);
    ms.scale(2, 3, 0.5);
    rx.rotateX(0.3);
    ry.rotateY(-1.1);
    rz.rotateZ(2.0);
    ra.rotate(0.7, UnitVector3d(1, 2, 2));
    // The product lists the modifiers in reverse order of the calls above, with the original
    // transform last.
    EXPECT_TRUE(modified.equals(ra * rz * ry * rx * ms * mt * a, 1e-13));

    Point3d q = p;
    a.transformPoint(q, q);
    EXPECT_EQ(q, a.transformPoint(p));
    // This is p scaled by w = 2. The translation has to be weighted by w as well; otherwise
    // dividing by w afterwards would halve it and miss the image of p.
    const Point4d h = a.transformPoint4(Point4d(0.6, -2.4, 5, 2));
    EXPECT_EQ(h.w, 2);
    EXPECT_TRUE(h.toPoint3d().equals(a.transformPoint(p), 1e-13));

    // The planar transform gives x = 1 + 3 + 5 = 9 and y = 2 + 4 + 6 = 12, and z passes through
    // unchanged.
    EXPECT_EQ(Affine3d(Affine2d(1, 2, 3, 4, 5, 6)).transformPoint(Point3d(1, 1, 7)), Point3d(9, 12, 7));
    Matrix4d m;
    // Elements are stored column by column, so index 12 is the x translation and index 3 lies in
    // the bottom row.
    m.m[12] = 4;
    m.m[3] = 99;  // bottom row dropped
    EXPECT_EQ(Affine3d(m).translation(), Vector3d(4, 0, 0));
    Affine3f f;
    f.m[0] = 0.5f;
    EXPECT_EQ(Affine3d(f).xAxis(), Vector3d(0.5, 0, 0));
}

TEST(LinearAffine3, InversionMethodsAgree) {
    std::mt19937 random(17);
    int checked = 0;
    // Counts accepted transforms only, so exactly 200 are checked however many are rejected.
    while (checked < 200) {
        const Affine3d m = randomTransform(random);
        if (std::fabs(m.determinant()) < 0.5) {
            continue;
        }
        ++checked;
        EXPECT_NEAR(m.determinant4x4(), m.determinant(), 1e-13);
        Affine3d gauss = m, cofactors = m;
        ASSERT_TRUE(gauss.invert());
        ASSERT_TRUE(cofactors.invertByCofactors());
        // Elimination and cofactors are separate computations, so a mistake in one shows as a
        // disagreement. The products in both orders then check the result without relying on
        // either method.
        EXPECT_TRUE(gauss.equals(cofactors, 1e-11));
        EXPECT_TRUE((m * gauss).equals(Affine3d::identity, 1e-11));
        EXPECT_TRUE((gauss * m).equals(Affine3d::identity, 1e-11));
    }

    Affine3d rigid;
    rigid.translate(5, -3, 2);
    rigid.rotate(0.4, UnitVector3d(1, 1, 1));
    EXPECT_TRUE((rigid * rigid.inverse()).equals(Affine3d::identity, 1e-14));
}

TEST(LinearAffine3, SingularInversionLeavesTheTransform) {
    Affine3d flat;
    flat.translate(1, 2, 3);
    // A zero scale flattens y, which makes the determinant 0 whatever the other factors are.
    flat.scale(2, 0, 3);
    const Affine3d before = flat;
    EXPECT_FALSE(flat.isInvertible());
    EXPECT_FALSE(flat.invert());
    EXPECT_EQ(flat, before);
    EXPECT_FALSE(flat.invertByCofactors());
    EXPECT_EQ(flat, before);
    // Starts as true so that the false below must come from the call. On failure normalMatrix
    // returns the transform itself, so its result means nothing until ok has been read.
    bool ok = true;
    EXPECT_EQ(flat.normalMatrix(ok), before);
    EXPECT_FALSE(ok);

    Affine3d tiny(1e-5);  // determinant 1e-15, pivots still above 1e-12
    // The two tests differ: isInvertible() goes by the determinant and invert() by the pivots. A
    // false answer here does not predict that invert() will fail.
    EXPECT_FALSE(tiny.isInvertible());
    EXPECT_TRUE(tiny.invert());
}

TEST(LinearAffine3, NormalsPlanesFramesAndBoxes) {
    const Affine3d doubling(2.0);
    bool ok = false;
    // Normals go through the inverse transpose, so doubling the space halves them.
    EXPECT_EQ(doubling.normalMatrix(ok).transformVector(Vector3d(0, 0, 1)), Vector3d(0, 0, 0.5));
    EXPECT_TRUE(ok);
    const Plane3d plane = doubling.transformPlane(Plane3d(Point3d(0, 0, 1), UnitVector3d::zAxis));
    // The plane's normal is brought back to unit length, while its point is mapped like any other
    // point.
    EXPECT_EQ(plane.normal.vector(), Vector3d(0, 0, 1));
    EXPECT_EQ(plane.point, Point3d(0, 0, 2));

    // A shear keeps planes planar: transformed points stay on the transformed plane.
    const Affine3d shear(Vector3d(1, 0, 0), Vector3d(1, 0, 0), Vector3d(0.5, 1, 0), Vector3d(0, 0.3, 1));
    const Plane3d slanted(Point3d(1, 2, 3), UnitVector3d(1, 2, -1));
    const Plane3d mapped = shear.transformPlane(slanted);
    const Point3d onPlane = slanted.projectPoint(Point3d(4, -2, 7));
    // Under a shear a normal mapped like an ordinary vector would no longer be perpendicular to
    // the plane, and this distance would not be zero.
    EXPECT_NEAR(mapped.signedDistance(shear.transformPoint(onPlane)), 0, 1e-13);

    Affine3d mirror;
    mirror.scale(-1, 1, 1);
    // The determinant is -1. The oriented form compensates for that sign, so the normal (1, 0, 0)
    // keeps its direction, whereas the plain inverse transpose turns it to (-1, 0, 0).
    EXPECT_EQ(mirror.orientedNormalMatrix(ok).transformVector(Vector3d(1, 0, 0)), Vector3d(1, 0, 0));
    EXPECT_EQ(mirror.normalMatrix(ok).transformVector(Vector3d(1, 0, 0)), Vector3d(-1, 0, 0));

    const PlaneFrame3d frame = doubling.transformPlaneFrame(
        PlaneFrame3d::fromPoints(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0)));
    EXPECT_EQ(frame.u(), Vector3d(2, 0, 0));
    EXPECT_EQ(frame.v(), Vector3d(0, 2, 0));
    EXPECT_EQ(frame.normal().vector(), Vector3d(0, 0, 1));

    EXPECT_TRUE(doubling.transformBox(Box3d()).isUnset());
    Affine3d turn;
    turn.rotateZ(kHalfPi);
    // The quarter turn maps (x, y) to (-y, x), so x from 0 to 2 becomes the new y range and y from
    // 0 to 1 becomes x from -1 to 0.
    EXPECT_TRUE(turn.transformBox(Box3d::fromMinMax({0, 0, 0}, {2, 1, 1}))
                    .equals(Box3d::fromMinMax({-1, 0, 0}, {0, 2, 1}), 1e-15));
    // A ray keeps the scaled length of its direction, so a parameter t denotes corresponding
    // points before and after. A line's direction is a unit vector and is normalised again.
    const Ray3d ray = doubling.transformRay(Ray3d(Point3d(1, 0, 0), Vector3d(0, 1, 0)));
    EXPECT_EQ(ray.direction, Vector3d(0, 2, 0));
    EXPECT_EQ(doubling.transformLine(Line3d(Point3d(1, 0, 0), Vector3d(0, 1, 0))).direction.vector(),
              Vector3d(0, 1, 0));

    // The matrix multiplies from the right: applied to w it yields w x v, and the reverse order
    // would flip the sign.
    EXPECT_EQ(Affine3d::crossProductMatrix(Vector3d(1, 2, 3)).transformVector(Vector3d(-1, 0, 2)),
              cross(Vector3d(-1, 0, 2), Vector3d(1, 2, 3)));
    // Applied to w, the product gives dot(w, first) times the second vector: (1 + 2 + 3) * (0, 1,
    // 0).
    EXPECT_EQ(Affine3d::outerProduct(Vector3d(1, 2, 3), Vector3d(0, 1, 0)).transformVector(Vector3d(1, 1, 1)),
              Vector3d(0, 6, 0));
    // Transposing drops the translation, so doing it twice restores only the linear part.
    EXPECT_EQ(shear.transposedLinear().transposedLinear(), shear - Affine3d(shear.translation(), {}, {}, {}));
}

}  // namespace
