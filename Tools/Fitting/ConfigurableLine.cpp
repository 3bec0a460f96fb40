/*
 * Fits one straight line to a stroke and moves the stroke's points onto it. The constructor
 * resamples the input and runs fit(), which fixes the first point as origin, gets the normal from
 * fitLineNormal() and calls generatePoints(). That projects the points, may turn the normal to a
 * preferred direction and projects again, so origin and normal must be set beforehand.
 */
#include "Tools/Fitting/ConfigurableLine.h"

#include <Eigen/Eigenvalues>
#include <cmath>

namespace PredictedPath {

void fitLineNormal(const std::vector<PathPoint>& points, std::size_t first, std::size_t last, double ox,
                   double oy, double normal[2]) {
    double xx = 0;
    double xy = 0;
    double yy = 0;
    for (std::size_t i = first; i <= last && i < points.size(); ++i) {
        const double dx = points[i].x - ox;
        const double dy = points[i].y - oy;
        xx += dx * dx;
        xy += dx * dy;
        yy += dy * dy;
    }
    Eigen::Matrix2d scatter;
    scatter << xx, xy, xy, yy;
    const Eigen::EigenSolver<Eigen::Matrix2d> solver(scatter, true);
    // An eigenvalue is the sum of squared distances along its eigenvector, so the smaller one
    // marks the normal. Points (0,0), (1,0), (2,0) about the origin give xx = 5 and zeros
    // elsewhere, hence a normal along y.
    const Eigen::Index smaller =
        std::abs(solver.eigenvalues()[0]) < std::abs(solver.eigenvalues()[1]) ? 0 : 1;
    const Eigen::Vector2d n = solver.eigenvectors().col(smaller).real();
    normal[0] = n.x();
    normal[1] = n.y();
}

ConfigurableLine::ConfigurableLine(const std::vector<PathPoint>& input, bool angleSnap, float spacing)
    : ConfigurablePath(angleSnap) {
    resample(input, spacing);
    fit();
}

double ConfigurableLine::fit() {
    if (m_points.empty()) {
        return m_error;
    }
    m_origin[0] = m_points.front().x;
    m_origin[1] = m_points.front().y;
    fitLineNormal(m_points, 0, m_points.size() - 1, m_origin[0], m_origin[1], m_normal);
    m_error = generatePoints();
    writeFitTrace("line error ", m_error);
    return m_error;
}

void ConfigurableLine::project(double* sum) {
    // The line runs along the normal turned by 90 degrees. With origin (0,0) and normal (0,1),
    // point (3,4) adds 16 to the sum, gets t = -3 and lands on (3,0).
    const double dx = -m_normal[1];
    const double dy = m_normal[0];
    const double lengthSquared = dx * dx + dy * dy;
    for (PathPoint& p : m_points) {
        const double px = p.x - m_origin[0];
        const double py = p.y - m_origin[1];
        if (sum) {
            const double r = px * m_normal[0] + py * m_normal[1];
            *sum += r * r;
        }
        const double t = (px * dx + py * dy) / lengthSquared;
        p.x = static_cast<float>(m_origin[0] + t * dx);
        p.y = static_cast<float>(m_origin[1] + t * dy);
    }
}

double ConfigurableLine::generatePoints() {
    // Measured before project() overwrites the points, so the error is scaled by the stroke's
    // extent before projection.
    const float diagonal = boundingDiagonalSquared(m_points);
    double sum = 0;
    project(&sum);
    if (m_angleSnap) {
        const float tan5 = std::tan(0.08726646f);
        if (std::abs(m_normal[0]) < tan5) {
            m_normal[0] = 0;  // horizontal
            m_normal[1] = 1;
        }
        if (std::abs(m_normal[1]) < tan5) {
            m_normal[0] = 1;  // vertical
            m_normal[1] = 0;
        }
        const float c = 0.5f * std::sqrt(2.0f);
        if (std::abs(std::abs(m_normal[0]) - c) < 0.06) {
            // Keeping each sign preserves which of the two diagonals the line follows.
            m_normal[0] = m_normal[0] > 0 ? c : -c;
            m_normal[1] = m_normal[1] > 0 ? c : -c;
            writeFitTrace("enforcing 45 degree\n");
        }
        project(nullptr);
    }
    // The error measures the distance to the best line, not to the snapped one.
    return normalizedError(sum, m_points.size(), diagonal);
}

}  // namespace PredictedPath
