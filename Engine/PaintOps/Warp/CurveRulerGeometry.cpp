/*
 * Fits a quadratic Bezier curve through three points and measures how sharply it bends. The
 * constructor and setPoint both end in fit, which keeps curve_ in step with points_. fit first
 * places the middle point by chord length, then may shift its parameter to the curvature peak that
 * climb finds. isSmoothEnough is static and judges only the chord-length curve, without that
 * shift.
 */
#include "PaintOps/Warp/CurveRulerGeometry.h"

#include <cmath>

#include "CurveKernel/Conics/OgConicBuild.h"
#include "CurveKernel/Curve/OgCurveBuild.h"

namespace {

using P = CurveRulerPoint;

P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(float s, P a) { return {s * a.x, s * a.y}; }

float length(P a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// A zero vector stays zero.
P unit(P a) {
    const float l = length(a);
    return l > 0.0f ? P{a.x / l, a.y / l} : P{};
}

// The control point that puts B(t) on q.
P controlThrough(P p, P q, P r, float t) {
    // Solves B(t) = q for the middle control point; k is -1 / (2t(1 - t)), hence the reversed
    // signs in the sum. At t = 0.5, k is -2 and the result is 2q - p/2 - r/2. t must lie strictly
    // between 0 and 1, or the divisor is zero.
    const float k = 1.0f / (2.0f * t * t - 2.0f * t);
    return k * ((1.0f - t) * (1.0f - t) * p + (t * t) * r - q);
}

// Hill climb from t = 0 with a halving step; best enters as the curvature at 0.
void climb(const QuadraticCurve& c, float& s, float& best) {
    s = 0.0f;
    float step = 0.01f;
    while (s <= 1.0f) {
        const float t = s + step;
        if (t >= 1.0f)
            break;
        const float k = c.curvatureAt(t, true);
        if (step < 1e-5f)
            break;
        if (k > best) {
            s = t;
            best = k;
        } else {
            // No gain at this distance, so look closer. Ten halvings take 0.01 below 1e-5 and end
            // the search.
            step *= 0.5f;
        }
    }
}

}  // namespace

CurveRulerPoint QuadraticCurve::pointAt(float t) const {
    const float a = 1.0f - t;
    return (a * a) * P0 + (2.0f * t * a) * P1 + (t * t) * P2;
}

CurveRulerPoint QuadraticCurve::derivativeAt(float t) const {
    return (-2.0f * (1.0f - t)) * P0 + (2.0f * (1.0f - 2.0f * t)) * P1 + (2.0f * t) * P2;
}

CurveRulerPoint QuadraticCurve::secondDerivative() const {
    return 2.0f * (P0 - 2.0f * P1 + P2);
}

float QuadraticCurve::curvatureAt(float t, bool clampDenominator) const {
    const P d = derivativeAt(t), dd = secondDerivative();
    float denominator = std::pow(d.x * d.x + d.y * d.y, 1.5f);
    if (clampDenominator && denominator > 0.0f && denominator < 1e-5f)
        denominator = 1e-5f;
    return std::fabs(dd.y * d.x - dd.x * d.y) / denominator;
}

CurveRulerGeometry::CurveRulerGeometry(const CurveRulerPoint points[3]) {
    for (int i = 0; i < 3; ++i)
        points_[i] = points[i];
    fit();
}

void CurveRulerGeometry::setPoint(int index, CurveRulerPoint p) {
    // An index outside 0 to 2 is ignored, and the curve stays as it was.
    if (index < 0 || index > 2)
        return;
    points_[index] = p;
    fit();
}

void CurveRulerGeometry::fit() {
    const P p = points_[0], q = points_[1], r = points_[2];
    curve_.P0 = p;
    curve_.P2 = r;
    const float d0 = length(p - q), d1 = length(q - r);
    // The parameter is q's share of the path p-q-r: distances 3 and 1 give t = 0.75. If all three
    // points coincide this is 0/0, and the negated test below also catches that NaN.
    const float t = d0 / (d1 + d0);
    // Coincident points leave no parameter for q (t is 0, 1 or undefined): the straight case.
    if (!(t > 0.0f && t < 1.0f)) {
        curve_.P1 = q;
        return;
    }
    P c = controlThrough(p, q, r, t);
    const P u1 = unit(p - q), u2 = unit(r - q);
    // The cross product of the unit arms is the sine of the angle at q. Below 0.28, about 16
    // degrees from straight or from fully folded, the chord-length fit is kept.
    if (std::fabs(u1.x * u2.y - u1.y * u2.x) < 0.28f) {
        curve_.P1 = c;
        return;
    }
    // Move q's parameter to where the curvature peaks, so the through point is the curve's apex.
    QuadraticCurve trial{p, c, r};
    float best = trial.curvatureAt(0.0f, true);
    float previous = -0.0f;
    for (;;) {
        float s = 0.0f;
        climb(trial, s, best);
        // On the first pass previous is zero, so a curve whose peak curvature is under 0.001 is
        // not refitted.
        if (best - previous < 0.001f)
            break;
        float ts = s;
        // climb leaves s at 0 when curvature falls from the start, and controlThrough cannot
        // divide at 0 or 1.
        if (ts >= 0.0f && ts < 1e-5f)
            ts = 1e-5f;
        else if (ts > 0.99999f && ts <= 1.0f)
            ts = 0.99999f;
        c = controlThrough(p, q, r, ts);
        trial.P1 = c;
        // climb compares against the value passed in, so it must be seeded with the curvature at
        // 0; afterwards previous holds the refitted curve's peak.
        previous = trial.curvatureAt(0.0f, true);
        float ignored = 0.0f;
        climb(trial, ignored, previous);
        best = trial.curvatureAt(0.0f, true);
    }
    curve_.P1 = c;
}

og_curve* CurveRulerGeometry::makeKernelCurve() const {
    const double p0[2] = {curve_.P0.x, curve_.P0.y};
    const double p1[2] = {curve_.P1.x, curve_.P1.y};
    const double p2[2] = {curve_.P2.x, curve_.P2.y};
    const double t0 = 0.0, t1 = 1.0;
    return og_curve_from_spline(og_conic_arc(p0, p1, p2, 1.0, &t0, &t1, 2, -1));
}

bool CurveRulerGeometry::isSmoothEnough(const CurveRulerPoint points[3], float width) {
    const P p0 = points[0], p1 = points[1], p2 = points[2];
    const P u1 = unit(p0 - p1), u2 = unit(p2 - p1);
    // A dot product near 1 means both arms leave the middle point in nearly the same direction, so
    // the path folds back on itself.
    if (std::fabs(u1.x * u2.x + u1.y * u2.y - 1.0f) < 0.001f)
        return false;
    const float t = length(p0 - p1) / (length(p1 - p2) + length(p0 - p1));
    if (!(t > 0.0f && t < 1.0f))
        return false;  // coincident points fit no curve
    const QuadraticCurve c{p0, controlThrough(p0, p1, p2, t), p2};
    float v = c.curvatureAt(0.0f, false);
    float s = 0.0f, step = 0.01f;
    while (step > 1e-5f) {
        const float k = c.curvatureAt(s + step, false);
        if (k > v) {
            s += step;
            v = k;
        } else {
            step *= 0.5f;
        }
    }
    // The limit is 0.475 times the curvature of a circle whose radius is half the width. For width
    // 40 it is 0.05 * 0.475 = 0.02375, so the tightest radius found must exceed about 42.1.
    return v < (1.0f / (width * 0.5f)) * 0.475f;
}
