#include "Tools/Fitting/ConfigurableEllipse.h"

#include <Eigen/Dense>
#include <cmath>
#include <numbers>

namespace PredictedPath {

double ellipsePerimeter(double a, double b) {
    return std::numbers::pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
}

double ellipseRoot(double r0, double z0, double z1, double g) {
    const double q0 = r0 * z0;
    double s0 = z1 - 1;
    double s1 = g < 0 ? 0 : std::sqrt(q0 * q0 + z1 * z1) - 1;
    double s = 0;
    for (int i = 0; i < 100; ++i) {
        s = (s0 + s1) / 2;
        if (s == s0 || s == s1) {
            break;
        }
        const double ratio0 = q0 / (s + r0);
        const double ratio1 = z1 / (s + 1);
        const double value = ratio0 * ratio0 + ratio1 * ratio1 - 1;
        if (value > 0) {
            s0 = s;
        } else if (value < 0) {
            s1 = s;
        } else {
            break;
        }
    }
    return s;
}

EllipsePoint closestPointOnEllipse(double a, double b, double u, double v) {
    if (v > 0) {
        if (u > 0) {
            const double z0 = u / a;
            const double z1 = v / b;
            const double g = z0 * z0 + z1 * z1 - 1;
            if (g == 0) {
                return {0, u, v};
            }
            const double r0 = (a / b) * (a / b);
            const double s = ellipseRoot(r0, z0, z1, g);
            const double x = r0 * u / (s + r0);
            const double y = v / (s + 1);
            return {std::hypot(x - u, y - v), x, y};
        }
        return {std::fabs(v - b), 0, b};
    }
    const double spread = a * a - b * b;
    if (spread > a * u) {
        const double xHat = a * u / spread;
        const double x = a * xHat;
        const double y = b * std::sqrt(1 - xHat * xHat);
        return {std::sqrt((x - u) * (x - u) + y * y), x, y};
    }
    return {std::fabs(u - a), a, 0};
}

ConfigurableEllipse::ConfigurableEllipse(const std::vector<PathPoint>& input, bool angleSnap, float spacing,
                                         float circleMargin)
    : ConfigurablePath(angleSnap), m_circleMargin(circleMargin) {
    resample(input, spacing);
    fit();
}

double ConfigurableEllipse::fit() {
    const auto reject = [this] {
        m_error = kRejected;
        writeFitTrace("ellipse error ", m_error);
        return m_error;
    };
    if (m_points.empty()) {
        return reject();
    }
    const PathPoint start = m_points.front();

    // The scatter matrix is built about the centroid and in units of the points' spread: in raw view
    // coordinates its entries span thirteen orders of magnitude (x^4 against 1) and the fit of an
    // ordinary ellipse a few hundred units from the origin comes out wrong or not at all. The conic that
    // minimises the algebraic distance under 4AC - B^2 = 1 is the same in both frames (the objective
    // does not change and the constraint only scales by spread^4), so only rounding differs.
    double mx = 0;
    double my = 0;
    for (const PathPoint& p : m_points) {
        mx += p.x;
        my += p.y;
    }
    const auto count = static_cast<double>(m_points.size());
    mx /= count;
    my /= count;
    double spread = 0;
    for (const PathPoint& p : m_points) {
        spread += (p.x - mx) * (p.x - mx) + (p.y - my) * (p.y - my);
    }
    spread = std::sqrt(spread / (2 * count));
    if (!(spread > 0)) {
        return reject();
    }

    using Matrix6d = Eigen::Matrix<double, 6, 6>;
    using Vector6d = Eigen::Matrix<double, 6, 1>;
    Matrix6d scatter = Matrix6d::Zero();
    for (const PathPoint& p : m_points) {
        const double x = (p.x - mx) / spread;
        const double y = (p.y - my) / spread;
        Vector6d d;
        d << x * x, x * y, y * y, x, y, 1;
        scatter.selfadjointView<Eigen::Lower>().rankUpdate(d);
    }
    scatter = scatter.selfadjointView<Eigen::Lower>();
    Matrix6d constraint = Matrix6d::Zero();
    constraint(0, 2) = constraint(2, 0) = 2;
    constraint(1, 1) = -1;

    // Fewer than six distinct points, or points all on one line or one conic, leave the scatter matrix
    // singular: no ellipse.
    const Eigen::FullPivLU<Matrix6d> lu(scatter);
    if (!lu.isInvertible()) {
        return reject();
    }
    const Matrix6d system = lu.inverse() * constraint;
    if (!system.allFinite()) {
        return reject();
    }
    const Eigen::EigenSolver<Matrix6d> solver(system, true);
    if (solver.info() != Eigen::Success) {
        return reject();
    }
    Eigen::Index chosen = 0;
    for (Eigen::Index i = 1; i < 6; ++i) {
        if (std::abs(solver.eigenvalues()[i]) > std::abs(solver.eigenvalues()[chosen])) {
            chosen = i;
        }
    }
    const Vector6d conic = solver.eigenvectors().col(chosen).real();

    const double a = conic[0];
    const double b = conic[1] / 2;
    const double c = conic[2];
    const double d = conic[3] / 2;
    const double f = conic[4] / 2;
    const double g = conic[5];
    // The same conic in the caller's coordinates: x' = (x - mx) / spread, times spread^2.
    m_coefficients[0] = a;
    m_coefficients[1] = 2 * b;
    m_coefficients[2] = c;
    m_coefficients[3] = -2 * a * mx - 2 * b * my + 2 * d * spread;
    m_coefficients[4] = -2 * c * my - 2 * b * mx + 2 * f * spread;
    m_coefficients[5] = a * mx * mx + 2 * b * mx * my + c * my * my - 2 * d * spread * mx - 2 * f * spread * my +
                        g * spread * spread;

    const double j = b * b - a * c;
    const double n = 2 * (a * f * f + c * d * d + g * b * b - 2 * b * d * f - a * c * g);
    // (a - c) sqrt(1 + 4 b^2 / (a - c)^2), written so that it stays defined for a = c (a circle, or an
    // ellipse at 45 degrees), where it is the limit from a > c.
    const double root = std::sqrt((a - c) * (a - c) + 4 * b * b);
    const double q = a >= c ? root : -root;
    double axis1 = spread * std::sqrt(n / ((q - (a + c)) * j));
    double axis2 = spread * std::sqrt(n / ((-q - (a + c)) * j));
    m_center[0] = mx + spread * (c * d - b * f) / j;
    m_center[1] = my + spread * (a * f - b * d) / j;
    if (!std::isfinite(axis1) || !std::isfinite(axis2) || !(axis2 > 0) || !(axis1 > 0) ||
        !std::isfinite(m_center[0]) || !std::isfinite(m_center[1])) {
        return reject();
    }

    double theta;
    if (b != 0) {
        theta = 0.5 * std::atan2(2 * b, a - c);
        if (a >= c) {
            theta += std::numbers::pi / 2;
        }
    } else {
        theta = a < c ? 0 : std::numbers::pi / 2;
    }
    if (axis1 < axis2) {
        std::swap(axis1, axis2);
        theta += std::numbers::pi / 2;
    }
    m_rotation = theta;
    m_semiMajor = axis1;
    m_semiMinor = axis2;
    if (1 + static_cast<double>(m_circleMargin) > m_semiMajor / m_semiMinor) {
        m_semiMajor = m_semiMinor;  // a circle of the minor radius
    }
    if (m_semiMajor > 1000) {
        return reject();
    }

    m_error = generatePoints();
    writeFitTrace("ellipse error ", m_error);
    // A stroke whose points moved much closer together (a scribble along part of the ellipse) is put
    // back where it began.
    if (polylineLength(m_points) < 0.6 * ellipsePerimeter(m_semiMajor, m_semiMinor) && !m_points.empty()) {
        translatePoints(start.x - m_points.front().x, start.y - m_points.front().y);
    }
    return m_error;
}

double ConfigurableEllipse::generatePoints() {
    const float diagonal = boundingDiagonalSquared(m_points);
    const double length = polylineLength(m_points);
    const double perimeter = ellipsePerimeter(m_semiMajor, m_semiMinor);
    const bool full = length > 1.2 * perimeter;
    const double x0 = m_center[0];
    const double y0 = m_center[1];
    const double cosT = std::cos(m_rotation);
    const double sinT = std::sin(m_rotation);
    double sum = 0;
    for (PathPoint& p : m_points) {
        const double dx = p.x - x0;
        const double dy = p.y - y0;
        const double u = cosT * dx + sinT * dy;
        const double v = cosT * dy - sinT * dx;
        EllipsePoint q = closestPointOnEllipse(m_semiMajor, m_semiMinor, std::fabs(u), std::fabs(v));
        if (u < 0) q.x = -q.x;
        if (v < 0) q.y = -q.y;
        p.x = static_cast<float>(x0 + cosT * q.x - sinT * q.y);
        p.y = static_cast<float>(y0 + sinT * q.x + cosT * q.y);
        sum += q.distance * q.distance;
    }
    if (length < 0.75 * perimeter) {
        return kRejected;  // less than three quarters of an ellipse
    }

    const float theta = static_cast<float>(m_rotation);
    if (full) {
        // Circled more than once: a clean full ellipse of 181 points carrying the mean attributes.
        std::vector<float> mean(m_points.front().attributes.size(), 0.0f);
        for (const PathPoint& p : m_points) {
            for (std::size_t m = 0; m < mean.size() && m < p.attributes.size(); ++m) {
                mean[m] += p.attributes[m];
            }
        }
        for (float& value : mean) {
            value /= static_cast<float>(m_points.size());
        }
        const float cx = static_cast<float>(x0);
        const float cy = static_cast<float>(y0);
        const float a = static_cast<float>(m_semiMajor);
        const float b = static_cast<float>(m_semiMinor);
        const float cosF = std::cos(theta);
        const float sinF = std::sin(theta);
        m_points.assign(181, PathPoint{0, 0, mean});
        for (int l = 0; l <= 180; ++l) {
            const float t = 2 * (static_cast<float>(l) / 180 * std::numbers::pi_v<float>);
            const float ex = a * std::cos(t);
            const float ey = b * std::sin(t);
            m_points[l].x = cx + cosF * ex - sinF * ey;
            m_points[l].y = cy + sinF * ex + cosF * ey;
        }
    }

    // Axis snap: a major axis within 15 degrees of an axis direction is turned onto it.
    if (!m_angleSnap) {
        m_snapRotation = 0;
    } else {
        constexpr float kPi = std::numbers::pi_v<float>;
        const float w = theta * 57.29578f;
        if (std::fabs(w) < 15) {
            m_snapRotation = -theta;
        } else if (w > 0 && std::fabs(180 - w) < 15) {
            m_snapRotation = kPi - theta;
        } else if (w > 0 && std::fabs(w - 90) < 15) {
            m_snapRotation = kPi / 2 - theta;
        } else if (w < 0 && std::fabs(w + 90) < 15) {
            m_snapRotation = -(theta + kPi / 2);
        } else if (w > 0 && std::fabs(w - 270) < 15) {
            m_snapRotation = 3 * kPi / 2 - theta;
        }
    }
    rotatePoints(m_snapRotation, static_cast<float>(x0), static_cast<float>(y0));

    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const float dx = m_points[i].x - m_points[i - 1].x;
        const float dy = m_points[i].y - m_points[i - 1].y;
        if (dx * dx + dy * dy > 400) {
            return kRejected;  // points more than 20 units apart
        }
    }
    return normalizedError(sum, m_points.size(), diagonal);
}

}  // namespace PredictedPath
