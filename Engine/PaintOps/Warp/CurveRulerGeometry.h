#pragma once
// The curve ruler: a quadratic Bezier curve through a start point, a point it passes through and an end
// point, refitted whenever a point moves, and the test whether three points give a curve gentle enough
// for a ruler of a given width.

struct og_curve;

struct CurveRulerPoint {
    float x = 0.0f, y = 0.0f;
};

struct QuadraticCurve {
    CurveRulerPoint P0, P1, P2;

    CurveRulerPoint pointAt(float t) const;
    CurveRulerPoint derivativeAt(float t) const;
    CurveRulerPoint secondDerivative() const;
    // |B'' x B'| / |B'|^3; clampDenominator lifts a denominator in (0, 1e-5) to 1e-5.
    float curvatureAt(float t, bool clampDenominator) const;
};

class CurveRulerGeometry {
public:
    explicit CurveRulerGeometry(const CurveRulerPoint points[3]);

    void setPoint(int index, CurveRulerPoint p);
    const CurveRulerPoint* points() const { return points_; }
    const QuadraticCurve& curve() const { return curve_; }

    // A new kernel curve for the fitted quadratic (rational, one span on [0, 1]); the caller frees it.
    og_curve* makeKernelCurve() const;

    static bool isSmoothEnough(const CurveRulerPoint points[3], float width);

private:
    void fit();

    CurveRulerPoint points_[3];
    QuadraticCurve curve_;
};
