#pragma once
// ConfigurableEllipse: recognises a stroke drawn as an ellipse or a circle. A direct least-squares
// conic fit under the ellipse constraint 4AC - B^2 = 1, nearly round ellipses turned into circles,
// every point moved onto the ellipse by an exact closest-point computation, a stroke that circles more
// than once replaced by a clean full ellipse, and with angle snap axes near the horizontal and vertical
// turned onto them.

#include "Tools/Fitting/ConfigurablePath.h"

namespace PredictedPath {

class ConfigurableEllipse final : public ConfigurablePath {
public:
    ConfigurableEllipse(const std::vector<PathPoint>& input, bool angleSnap, float spacing, float circleMargin);

    bool regularize() override { return true; }
    double fit() override;
    double generatePoints() override;

    double centerX() const { return m_center[0]; }
    double centerY() const { return m_center[1]; }
    double semiMajor() const { return m_semiMajor; }
    double semiMinor() const { return m_semiMinor; }
    double rotation() const { return m_rotation; }  // radians, direction of the major axis
    // A, B, C, D, E, F of A x^2 + B xy + C y^2 + D x + E y + F = 0.
    const double* coefficients() const { return m_coefficients; }

private:
    double m_coefficients[6] = {};
    double m_center[2] = {};
    double m_semiMajor = 0;
    double m_semiMinor = 0;
    double m_rotation = 0;
    float m_circleMargin;
};

struct EllipsePoint {
    double distance;
    double x;
    double y;
};

// The point of x^2/a^2 + y^2/b^2 = 1 nearest to (u, v) and its distance, for a >= b > 0 and a query in
// the first quadrant (u >= 0, v >= 0), by the robust bisection of the distance equation.
EllipsePoint closestPointOnEllipse(double a, double b, double u, double v);

// The root s of (r0 z0 / (s + r0))^2 + (z1 / (s + 1))^2 = 1 by bisection: until the midpoint equals an
// end of the bracket, at most 100 evaluations.
double ellipseRoot(double r0, double z0, double z1, double g);

// Ramanujan's first approximation of the perimeter of the ellipse with semi-axes a and b.
double ellipsePerimeter(double a, double b);

}  // namespace PredictedPath
