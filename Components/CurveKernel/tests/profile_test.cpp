// Profile functions: values inside and outside [0, 1] for every kind, the Bernstein identity, the capacity
// limits, class ids, clones and comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Base/ReferenceCount.h"
#include "CurveKernel/Walkers/Profile.h"

namespace {

// A profile held the way its users hold one: retained, released at the end.
using Holder = om::RefPtr<GenericFunction>;

// Takes over the reference that clone() hands out.
Holder adopt(GenericFunction* retained) {
    // The holder adds its own reference first, taking the count from 1 to 2, and release() then
    // drops the one from clone(). In the other order the count would reach 0 and the object would
    // be gone before the holder had it.
    Holder h(retained);
    retained->release();
    return h;
}

// One row of the table that the value test and the clone test share. make is a factory and not a
// finished profile, so each test works on objects of its own.
struct Values {
    std::string name;
    std::function<Holder()> make;
    // (x, value) pairs.
    std::vector<std::pair<float, float>> expected;
};

// The arrays hold x, y pairs, so the count passed to a constructor is half the number of floats.
// kRamp + 2 skips one pair and starts at (0.5, 0.5).
const float kRamp[] = {0, 1, 0.5f, 0.5f, 1, 0};
const float kStep[] = {0, 1, 0.5f, 1, 0.5f, 0, 1, 0};  // 1 up to 0.5, then 0
const float kSpline3[] = {0, 1, 0.5f, 0.5f, 1, 0.25f};

// The kinds differ outside [0, 1]. A linear profile with several points gives 0 there, while one
// with a single point gives its y everywhere. Polynomials and splines simply continue their
// formula: the spline with n = 1 is 1 - x, hence 2 at -1 and -1 at 2. Empty profiles give 0.
std::vector<Values> valueTables() {
    // A solid profile with fraction a is 1 up to a and 1 - ((x - a) / (1 - a))^2 beyond: for a =
    // 0.5, x = 0.75 gives 1 - 0.5^2 = 0.75 and x = 1.5 gives 1 - 2^2 = -3. At a = 1 that quotient
    // would divide by zero, and the expected value is 1 even at x = 2. Splines take just the y of
    // each pair; the x values do not enter the result.
    return {
        {"linear ramp",
         [] { return Holder(new LinearProfile(3, kRamp)); },
         {{0, 1}, {0.25f, 0.75f}, {0.5f, 0.5f}, {1, 0}, {-0.1f, 0}, {1.5f, 0}}},
        // The point shared by the two segments of a step belongs to the earlier one; the step itself (no
        // width) gives its first y.
        {"linear step",
         [] { return Holder(new LinearProfile(4, kStep)); },
         {{0, 1}, {0.25f, 1}, {0.5f, 1}, {0.75f, 0}, {1, 0}, {-1, 0}, {2, 0}}},
        {"linear single point",
         [] { return Holder(new LinearProfile(1, kRamp + 2)); },
         {{0, 0.5f}, {0.5f, 0.5f}, {3, 0.5f}}},
        {"linear empty", [] { return Holder(new LinearProfile(0, nullptr)); }, {{0, 0}, {0.5f, 0}}},
        {"default falloff",
         [] { return Holder(new Poly1D(1, 0, 1.42525f, -7.01f, 4.587f, 0, 0, 0)); },
         {{0, 1}, {0.25f, 0.997465f}, {0.5f, 0.76675f}, {1, 0.00225f}, {-0.5f, 2.51925f}, {1.5f, 3.76975f}}},
        {"linear polynomial",
         [] { return Holder(new Poly1D(2, 3, 0, 0, 0, 0, 0, 0)); },
         {{0, 2}, {0.25f, 2.75f}, {0.5f, 3.5f}, {1, 5}, {-1, -1}}},
        {"zero polynomial",
         [] { return Holder(new Poly1D(0, 0, 0, 0, 0, 0, 0, 0)); },
         {{0, 0}, {0.5f, 0}, {7, 0}}},
        {"solid 0.5",
         [] { return Holder(new SolidProfile(0.5f)); },
         {{0, 1}, {0.25f, 1}, {0.5f, 1}, {0.75f, 0.75f}, {1, 0}, {-1, 1}, {1.5f, -3}}},
        {"solid 0",
         [] { return Holder(new SolidProfile(0)); },
         {{0, 1}, {0.25f, 0.9375f}, {0.5f, 0.75f}, {1, 0}}},
        {"solid 1", [] { return Holder(new SolidProfile(1)); }, {{0, 1}, {0.5f, 1}, {1, 1}, {2, 1}}},
        {"spline n=1",
         [] { return Holder(new SplineProfile(1, kRamp)); },
         {{0, 1}, {0.25f, 0.75f}, {0.5f, 0.5f}, {1, 0}, {-1, 2}, {2, -1}}},
        // (1 - x)^3 + 3 x (1 - x)^2 0.5 + 3 x^2 (1 - x) 0.25, with an implied last control value of 0.
        {"spline n=3",
         [] { return Holder(new SplineProfile(3, kSpline3)); },
         {{0, 1}, {0.25f, 0.66796875f}, {0.5f, 0.40625f}, {1, 0}, {-0.5f, 1.96875f}, {1.5f, -0.40625f}}},
        {"spline empty", [] { return Holder(new SplineProfile(0, nullptr)); }, {{0, 0}, {0.5f, 0}}},
    };
}

TEST(Profile, ValuesInsideAndOutsideTheUnitInterval) {
    for (const Values& table : valueTables()) {
        Holder p = table.make();
        for (auto [x, want] : table.expected) {
            // x is a float, so this call picks the float overload; the double one is reached
            // through the cast below.
            EXPECT_NEAR(p->evaluate(x), want, 2e-6f) << table.name << " at " << x;
            // The double form narrows, evaluates in float and widens.
            EXPECT_EQ(p->evaluate(static_cast<double>(x)), static_cast<double>(p->evaluate(x))) << table.name;
        }
    }
}

TEST(Profile, PolynomialDegreeSkipsZeroCoefficientsButNotNaN) {
    Poly1D p(1, 0, 1.42525f, -7.01f, 4.587f, 0, 0, 0);
    // The degree is the index of the highest coefficient that is not zero, here c4 = 4.587; the
    // zero c1 in between does not matter.
    EXPECT_EQ(p.degree(), 4);
    p.update(0, 0, 0, 0, 0, 0, 0, 0);
    // With all coefficients zero there is no such index, so the degree is -1 and the value 0.
    EXPECT_EQ(p.degree(), -1);
    EXPECT_EQ(p.evaluate(0.5f), 0);
    // NaN compares unequal to zero and so counts towards the degree, while -0.0 equals zero and
    // does not. That makes the degree 2 and not 7.
    p.update(0, 0, NAN, 0, 0, 0, 0, -0.0f);
    EXPECT_EQ(p.degree(), 2);
    EXPECT_TRUE(std::isnan(p.evaluate(0.5f)));
    EXPECT_EQ(p.evaluate(0.0f), 0);  // x = 0 answers c0 without touching the NaN
    EXPECT_EQ(p.evaluate(-0.0f), 0);
    // update() replaces all eight coefficients, so nothing of the NaN remains: 2 x^7 at 0.5 is 2 /
    // 128.
    p.update(0, 0, 0, 0, 0, 0, 0, 2);
    EXPECT_EQ(p.degree(), 7);
    EXPECT_FLOAT_EQ(p.evaluate(0.5f), 2.0f / 128);
}

// With every control value 1, the Bernstein sum lacks only its last term: 1 - x^n.
TEST(Profile, SplineWithAllValuesOneIsOneMinusXToTheN) {
    // 34 is the largest count a spline accepts; the next test covers the refusal from 35 on.
    for (int32_t n : {1, 2, 3, 5, 8, 16, 31, 34}) {
        std::vector<float> pairs;
        for (int32_t i = 0; i < n; ++i) {
            pairs.push_back(static_cast<float>(i) / static_cast<float>(n));
            pairs.push_back(1);
        }
        SplineProfile p(n, pairs.data());
        ASSERT_EQ(p.count(), n);
        double binomial = 1;  // C(n, i)
        // Each binomial follows from the one before, C(n, i + 1) = C(n, i) (n - i) / (i + 1); for
        // n = 5 that runs 1, 5, 10, 10, 5. The tolerance is relative because the values reach
        // about 2.3e9 at n = 34.
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(p.coefficient(i), binomial, binomial * 4e-6) << "n " << n << " i " << i;
            binomial = binomial * (n - i) / (i + 1);
        }
        for (float x : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
            EXPECT_NEAR(p.evaluate(x), 1 - std::pow(x, n), 2e-5) << "n " << n << " at " << x;
        }
    }
}

TEST(Profile, CountsBeyondTheCapacityAreRefused) {
    std::vector<float> pairs;
    // 61 pairs are one more than a linear profile holds, so the refusal of 61 comes from the count
    // and not from a short array.
    for (int i = 0; i < 61; ++i) {
        pairs.push_back(i / 60.0f);
        pairs.push_back(1);
    }
    LinearProfile full(LinearProfile::kMaxPoints, pairs.data());
    EXPECT_EQ(full.count(), 60);
    EXPECT_EQ(full.evaluate(0.5f), 1);
    for (int32_t count : {61, 1000, -1}) {
        // A count of 1000 is far more than the array holds, so it has to be refused before any
        // pair is read. A refused profile is empty and evaluates to 0.
        LinearProfile refused(count, pairs.data());
        EXPECT_EQ(refused.count(), 0) << count;
        EXPECT_EQ(refused.evaluate(0.5f), 0) << count;
    }
    EXPECT_EQ(LinearProfile(2, nullptr).count(), 0);

    // From 35 values on, n! leaves the float range and the coefficients would be infinite.
    for (int32_t n : {35, 60, 61, -1}) {
        // 34! is about 2.95e38 and still fits below the float limit of about 3.4e38; 35! is about
        // 1.03e40 and does not.
        SplineProfile refused(n, pairs.data());
        EXPECT_EQ(refused.count(), 0) << n;
        EXPECT_EQ(refused.evaluate(0.5f), 0) << n;
        // The constructor with two arrays keeps the same limits, and a null second array also
        // leaves the profile empty.
        EXPECT_EQ(SplineProfile(n, pairs.data(), pairs.data()).count(), 0) << n;
    }
    EXPECT_EQ(SplineProfile(2, nullptr).count(), 0);
    EXPECT_EQ(SplineProfile(2, pairs.data(), nullptr).count(), 0);
}

TEST(Profile, ClassIdsTellTheKindsApart) {
    EXPECT_EQ(LinearProfile::staticClassId(), 0);
    EXPECT_EQ(Poly1D::staticClassId(), 1);
    EXPECT_EQ(SolidProfile::staticClassId(), 2);
    EXPECT_EQ(SplineProfile::staticClassId(), 3);
    const int32_t next = GenericFunction::newClassId();
    // The four built-in kinds hold 0 to 3. The counter is shared by the whole process, so the
    // exact value depends on earlier calls; what can be checked is that it is past 3 and grows by
    // one.
    EXPECT_GE(next, 4);
    EXPECT_EQ(GenericFunction::newClassId(), next + 1);

    SolidProfile solid(0.25f);
    EXPECT_TRUE(solid.isSolid());
    EXPECT_EQ(solid.solidFraction(), 0.25f);
    EXPECT_EQ(solid.classId(), SolidProfile::staticClassId());
    // This constant polynomial has the value 1 everywhere, yet is not solid: the answer goes by
    // the kind of profile and not by its values.
    EXPECT_FALSE(Poly1D(1, 0, 0, 0, 0, 0, 0, 0).isSolid());
    EXPECT_FALSE(LinearProfile(3, kRamp).isSolid());
}

TEST(Profile, ClonesEqualTheirSourceAndAreNewObjects) {
    for (const Values& table : valueTables()) {
        Holder source = table.make();
        GenericFunction* raw = source->clone();
        // clone() returns an object that already carries one reference for the caller, which
        // adopt() relies on.
        EXPECT_EQ(raw->refCount(), 1) << table.name;
        Holder copy = adopt(raw);
        EXPECT_NE(copy.get(), source.get());
        EXPECT_NE(copy->id(), source->id());
        EXPECT_EQ(copy->classId(), source->classId());
        EXPECT_TRUE(copy->equals(*source)) << table.name;
        EXPECT_TRUE(source->equals(*copy)) << table.name;
        EXPECT_FALSE(copy->differs(*source)) << table.name;
        EXPECT_EQ(copy->isSolid(), source->isSolid());
        for (auto [x, want] : table.expected) {
            // Exact equality is right here, since the clone has the same parameters and runs the
            // same arithmetic.
            EXPECT_EQ(copy->evaluate(x), source->evaluate(x)) << table.name << " at " << x;
        }
    }
}

TEST(Profile, EqualsComparesClassAndParameters) {
    // Differs from kRamp in the last y alone, 0.01 against 0.
    const float moved[] = {0, 1, 0.5f, 0.5f, 1, 0.01f};
    // NaN is unequal to itself, so two profiles built from this same array do not compare equal.
    const float nan[] = {0, 1, 1, NAN};
    struct Case {
        const char* name;
        Holder a, b;
        bool equal;
    } cases[] = {
        {"same pairs, other class", Holder(new LinearProfile(3, kRamp)), Holder(new SplineProfile(3, kRamp)),
         false},
        {"linear, one y moved", Holder(new LinearProfile(3, kRamp)), Holder(new LinearProfile(3, moved)),
         false},
        {"linear, fewer points", Holder(new LinearProfile(3, kRamp)), Holder(new LinearProfile(2, kRamp)),
         false},
        {"linear, NaN never equal", Holder(new LinearProfile(2, nan)), Holder(new LinearProfile(2, nan)),
         false},
        {"spline, same pairs", Holder(new SplineProfile(3, kRamp)), Holder(new SplineProfile(3, kRamp)),
         true},
        {"spline, one y moved", Holder(new SplineProfile(3, kRamp)), Holder(new SplineProfile(3, moved)),
         false},
        {"spline, other count", Holder(new SplineProfile(3, kRamp)), Holder(new SplineProfile(2, kRamp)),
         false},
        {"poly, same", Holder(new Poly1D(1, 2, 3, 4, 5, 6, 7, 8)), Holder(new Poly1D(1, 2, 3, 4, 5, 6, 7, 8)),
         true},
        {"poly, last differs", Holder(new Poly1D(1, 2, 3, 4, 5, 6, 7, 8)),
         Holder(new Poly1D(1, 2, 3, 4, 5, 6, 7, 9)), false},
        {"solid, same", Holder(new SolidProfile(0.5f)), Holder(new SolidProfile(0.5f)), true},
        {"solid, other a", Holder(new SolidProfile(0.5f)), Holder(new SolidProfile(0.6f)), false},
        {"solid against poly", Holder(new SolidProfile(1)), Holder(new Poly1D(1, 0, 0, 0, 0, 0, 0, 0)),
         false},
    };
    for (const Case& c : cases) {
        // Each pair is asked from both sides, because an equality that looked at the class on one
        // side alone could answer differently when swapped. differs() must be the exact opposite.
        EXPECT_EQ(c.a->equals(*c.b), c.equal) << c.name;
        EXPECT_EQ(c.b->equals(*c.a), c.equal) << c.name;
        EXPECT_EQ(c.a->differs(*c.b), !c.equal) << c.name;
    }
}

}  // namespace
