#pragma once
// Profile functions y = f(x) of the brush engine: the falloff of a stamp from its centre (x = 0) to its rim
// (x = 1), and the variation of a stroke parameter between two pen samples. They are evaluated per stamp
// and per sample on painting threads: single precision over fixed storage inside the object, no
// allocation, no locking. A profile never changes after construction (Poly1D::update aside, which only its
// owner calls), so several threads may evaluate one at once; retain and release stay on the owner's thread.
#include <cstdint>

#include "Base/Resource.h"

class GenericFunction : public Resource {
public:
    // Narrows x to float, evaluates, widens the result.
    virtual double evaluate(double x) const;
    virtual float evaluate(float x) const = 0;
    // A new object of the same class and parameters, already retained once for the caller.
    virtual GenericFunction* clone() const = 0;
    // False for another class; otherwise the parameters compare equal (float equality, NaN never equal).
    virtual bool equals(const GenericFunction& other) const = 0;
    virtual bool differs(const GenericFunction& other) const;
    virtual bool isSolid() const;

    int32_t classId() const { return classId_; }
    // Takes the next id of the counter shared by every class of functions. The four profile classes
    // below take 0 to 3 in order, before any other class gets one.
    static int32_t newClassId();

protected:
    explicit GenericFunction(int32_t classId) : classId_(classId) {}

private:
    int32_t classId_;
};

// Piecewise linear through up to 60 (x, y) points in ascending x. Outside the points (or with fewer than
// two) the value is the last point's y; with no points it is 0.
class LinearProfile final : public GenericFunction {
public:
    static constexpr int32_t kMaxPoints = 60;

    // Copies count (x, y) pairs. A count outside 0..kMaxPoints, or no array for a positive count, is
    // refused: the profile is built empty and evaluates to 0.
    LinearProfile(int32_t count, const float* points);

    using GenericFunction::evaluate;
    float evaluate(float x) const override;
    GenericFunction* clone() const override;
    bool equals(const GenericFunction& other) const override;

    int32_t count() const { return count_; }
    static int32_t staticClassId();

private:
    int32_t count_ = 0;
    float points_[2 * kMaxPoints];
};

// c0 + c1 x + ... + c7 x^7 by Horner's rule from the highest coefficient that is not zero.
class Poly1D final : public GenericFunction {
public:
    Poly1D(float c0, float c1, float c2, float c3, float c4, float c5, float c6, float c7);
    // Replaces the coefficients; the stroke interpolator calls it on its own polynomials per sample.
    void update(float c0, float c1, float c2, float c3, float c4, float c5, float c6, float c7);

    using GenericFunction::evaluate;
    float evaluate(float x) const override;
    GenericFunction* clone() const override;
    bool equals(const GenericFunction& other) const override;

    // The index of the highest coefficient that is not zero (a NaN counts as not zero); -1 when all are.
    int32_t degree() const { return degree_; }
    static int32_t staticClassId();

private:
    float c_[8];
    int32_t degree_;
};

// A flat core of 1 up to x = a, then a quadratic rim 1 - (x - a)^2 / (1 - a)^2 that reaches 0 at x = 1 and
// keeps falling beyond. With a = 1 the profile is 1 everywhere.
class SolidProfile final : public GenericFunction {
public:
    explicit SolidProfile(float a);

    using GenericFunction::evaluate;
    float evaluate(float x) const override;
    GenericFunction* clone() const override;
    bool equals(const GenericFunction& other) const override;
    bool isSolid() const override;
    virtual float solidFraction() const;

    static int32_t staticClassId();

private:
    float a_;
    float k_;  // 1 / (1 - a)^2, 0 when a is 1
};

// The Bernstein polynomial of degree n whose control values are y_0 .. y_(n-1) and an implied 0, so it
// reaches 0 at x = 1. The x of each pair is stored, cloned and compared but takes no part in evaluation.
class SplineProfile final : public GenericFunction {
public:
    // The binomial coefficients are computed as n (n-1) ... (i+1) in single precision, which leaves the
    // float range from 35 values on; larger counts are refused.
    static constexpr int32_t kMaxValues = 34;

    // Copies n (x, y) pairs and computes the coefficients. A count outside 0..kMaxValues, or no array for
    // a positive count, is refused: the profile is built empty and evaluates to 0.
    SplineProfile(int32_t n, const float* pairs);
    // Copies the stored pairs and n coefficients as they are (refused as above).
    SplineProfile(int32_t n, const float* pairs, const float* coefficients);

    using GenericFunction::evaluate;
    float evaluate(float x) const override;
    GenericFunction* clone() const override;
    bool equals(const GenericFunction& other) const override;

    int32_t count() const { return n_; }
    float coefficient(int32_t i) const { return b_[i]; }
    static int32_t staticClassId();

private:
    float pairs_[2 * kMaxValues];
    float b_[kMaxValues];
    int32_t n_ = 0;
};
