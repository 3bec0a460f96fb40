/*
 * Keeps an ellipse as two unrotated axis end points plus a rotation angle, and derives the rest
 * from them: centre, far ends, bounding box, outline, handle positions and the projection of a
 * point onto the curve. Rotation is applied only on the way out, so edits work on an axis-aligned
 * shape. After a change, computeBoxSize has to run before updateBoxPosition, which uses the box
 * size, and both before projectPoint, which takes its centre from the box. Scaling works from
 * reference half axes, and a saved state allows an edit to be taken back.
 */
#include "Tools/Guides/EllipseDefinition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "PaintManager/Manager/PaintManager.h"

namespace {

constexpr double kEllipseDefinitionPi = std::numbers::pi;

double radians(float degrees) {
    return double(degrees) * kEllipseDefinitionPi / 180.0;
}

// The point (dx, dy) turned by phi radians about the origin.
void turn(double phi, double& dx, double& dy) {
    const double c = std::cos(phi), s = std::sin(phi);
    // Held in a local because the next line still needs the old dx.
    const double x = dx * c - dy * s;
    dy = dx * s + dy * c;
    dx = x;
}

// A float extent as a whole-pixel count that any later arithmetic can hold.
int64_t whole(float v) {
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so non-finite
    // extents become a huge size instead.
    if (!std::isfinite(v)) {
        return std::numeric_limits<int32_t>::max();
    }
    return int64_t(std::clamp(double(v), -2e9, 2e9));
}

}  // namespace

bool TpEllipseDefinition::isAllowedSize(int64_t width, int64_t height) {
    // The range test comes before the casts, which would otherwise cut a 64-bit size down to a
    // wrong 32-bit one.
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int32_t>::max() ||
        height > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    return PaintManager::Instance().IsCanvasSizeAllowed(int32_t(width), int32_t(height));
}

float TpEllipseDefinition::halfAxisX() const { return std::fabs(m_xAxisEnd.x - m_center.x); }

float TpEllipseDefinition::halfAxisY() const { return std::fabs(m_yAxisEnd.y - m_center.y); }

// The centre shares its x with the y-axis end and its y with the x-axis end, so moving either end
// moves the centre too.
void TpEllipseDefinition::updateDerivedPoints() {
    m_center = {m_yAxisEnd.x, m_xAxisEnd.y};
    m_xAxisFarEnd = {2.0f * m_center.x - m_xAxisEnd.x, m_xAxisEnd.y};
    m_yAxisFarEnd = {m_center.x, m_center.y - std::fabs(m_center.y - m_yAxisEnd.y)};
}

void TpEllipseDefinition::updateBoxPosition() {
    m_boxPosition[0] = int32_t(m_yAxisEnd.x) - (m_boxWidth >> 1);
    m_boxPosition[1] = int32_t(m_xAxisEnd.y) - (m_boxHeight >> 1);
}

// Measures the box around the rotated bounding rectangle, not the tighter one around the curve.
// Two neighbouring corners are enough by symmetry: the one further out in y gives the height, the
// other the width. Half axes 300 and 100 at 30 degrees give about 620 by 473.
void TpEllipseDefinition::extent(float& width, float& height) const {
    const float rx = halfAxisX(), ry = halfAxisY();
    const double phi = radians(-m_rotation);
    double p1x = rx, p1y = m_yAxisEnd.y - m_center.y;
    double p2x = rx, p2y = -ry;
    turn(phi, p1x, p1y);
    turn(phi, p2x, p2y);
    const double f = std::fabs(p1y), g = std::fabs(p2y);
    double h, x;
    if (f > g) {
        h = 2.0 * f;
        x = p2x;
    } else {
        h = 2.0 * g;
        x = p1x;
    }
    width = float(2.0 * std::fabs(x));
    height = float(h);
}

void TpEllipseDefinition::computeBoxSize(int32_t& width, int32_t& height) {
    float w = 0, h = 0;
    extent(w, h);
    // Halving the limit leaves room for the extra fifth added below: 600 becomes 720, and the
    // largest value still fits 32 bits.
    const int64_t iw = std::clamp<int64_t>(whole(w), 0, std::numeric_limits<int32_t>::max() / 2);
    const int64_t ih = std::clamp<int64_t>(whole(h), 0, std::numeric_limits<int32_t>::max() / 2);
    m_boxWidth = int32_t(iw + iw / 5);
    m_boxHeight = int32_t(ih + ih / 5);
    width = m_boxWidth;
    height = m_boxHeight;
}

bool TpEllipseDefinition::fitsTripleSize() const {
    float w = 0, h = 0;
    extent(w, h);
    return isAllowedSize(3 * whole(w), 3 * whole(h));
}

void TpEllipseDefinition::validateSize() {
    if (isAllowedSize(m_boxWidth, m_boxHeight)) {
        return;
    }
    // Falls back to half axes 300 and 100 around (700, 500). Rotation and box size stay as they
    // were until computeBoxSize runs again.
    m_xAxisEnd = {400, 500};
    m_yAxisEnd = {700, 600};
    m_center = {700, 500};
    m_xAxisFarEnd = {1000, 500};
    m_yAxisFarEnd = {700, 400};
    m_referenceHalfAxisX = 300;
    m_referenceHalfAxisY = -100;
}

void TpEllipseDefinition::applyProportion(float factor) {
    m_scaleY = factor;
    m_yAxisEnd.y = m_center.y - factor * m_referenceHalfAxisY;
}

// Scales from the reference, not the current size, so repeated calls during a drag don't
// accumulate. With the default shape, factor 1.5 puts the ends at x 250 and y 650.
void TpEllipseDefinition::applyScale(float factor) {
    m_scaleX = factor;
    m_xAxisEnd.x = m_center.x - factor * m_referenceHalfAxisX;
    m_yAxisEnd.y = m_center.y - factor * m_referenceHalfAxisY;
}

void TpEllipseDefinition::saveState() {
    m_savedAxisEnds[0] = m_xAxisEnd;
    m_savedAxisEnds[1] = m_yAxisEnd;
    m_savedCenter = m_center;
    m_savedRotation = m_rotation;
    m_savedBoxPosition[0] = m_boxPosition[0];
    m_savedBoxPosition[1] = m_boxPosition[1];
}

void TpEllipseDefinition::restoreState() {
    m_xAxisEnd = m_savedAxisEnds[0];
    m_yAxisEnd = m_savedAxisEnds[1];
    m_center = m_savedCenter;
    m_rotation = m_savedRotation;
    m_boxPosition[0] = m_savedBoxPosition[0];
    m_boxPosition[1] = m_savedBoxPosition[1];
}

TpGuidePoint TpEllipseDefinition::rotateAboutCenter(const TpGuidePoint& p, float degrees) const {
    if (degrees == 0.0f) {
        return p;
    }
    double dx = p.x - m_center.x, dy = p.y - m_center.y;
    turn(radians(-degrees), dx, dy);
    return {float(m_center.x + dx), float(m_center.y + dy)};
}

// Projects along the ray from the centre, which is not in general the nearest point. With half
// axes 300 and 100, an offset of (300, 300) lands at about (95, 95). The centre itself has no
// direction and is left unchanged.
void TpEllipseDefinition::projectPoint(float& x, float& y) const {
    const float rx = halfAxisX(), ry = halfAxisY();
    double dx = x - m_center.x, dy = y - m_center.y;
    turn(radians(m_rotation), dx, dy);
    if (dx == 0.0 && dy == 0.0) {
        return;
    }
    double t;
    if (ry == 0.0f) {
        // A flat ellipse is its first axis: the nearer end of it along x.
        t = dx < 0.0 ? kEllipseDefinitionPi : 0.0;
    } else if (dx == 0.0) {
        t = dy > 0.0 ? kEllipseDefinitionPi / 2.0 : 3.0 * kEllipseDefinitionPi / 2.0;
    } else {
        // Gives the ellipse parameter, not the polar angle, hence the axis ratio. atan covers only
        // the right half, so a negative dx adds half a turn.
        t = std::atan((dy / dx) * (double(rx) / double(ry)));
        if (dx < 0.0) {
            t += kEllipseDefinitionPi;
        } else if (dy < 0.0) {
            t += 2.0 * kEllipseDefinitionPi;
        }
    }
    double lx = rx * std::cos(t), ly = ry * std::sin(t);
    turn(radians(-m_rotation), lx, ly);
    x = float(m_boxPosition[0] + (m_boxWidth / 2) + lx);
    y = float(m_boxPosition[1] + (m_boxHeight / 2) + ly);
}

// Points are relative to the box corner. Steps are one degree within ten degrees of an axis end,
// where a long ellipse bends most, and two elsewhere; 360 is included to close the outline.
void TpEllipseDefinition::buildOutline(std::vector<TpGuidePoint>& points) const {
    points.clear();
    const float rx = halfAxisX(), ry = halfAxisY();
    const double phi = radians(-m_rotation);
    const float ox = float(m_boxWidth / 2), oy = float(m_boxHeight / 2);
    int t = 0;
    while (t <= 360) {
        const double a = double(t) * kEllipseDefinitionPi / 180.0;
        double lx = rx * std::cos(a), ly = ry * std::sin(a);
        turn(phi, lx, ly);
        points.push_back({float(lx + ox), float(ly + oy)});
        const bool sparse = (t >= 10 && t < 80) || (t >= 100 && t < 170) || (t >= 190 && t < 260) ||
                            (t >= 280 && t < 350);
        t += sparse ? 2 : 1;
    }
}

// The margin m is added before rotation, so handles move outward along the turned axes. The signs
// expect the x-axis end at lower x and the y-axis end at higher y than the centre.
void TpEllipseDefinition::handlePoints(int32_t m, TpGuidePoint out[4]) {
    updateDerivedPoints();
    const float mm = float(m);
    out[0] = rotateAboutCenter({m_yAxisEnd.x, m_yAxisEnd.y + mm}, m_rotation);
    out[1] = rotateAboutCenter({m_xAxisEnd.x - mm, m_xAxisEnd.y}, m_rotation);
    out[2] = rotateAboutCenter({m_xAxisFarEnd.x + mm, m_xAxisFarEnd.y}, m_rotation);
    out[3] = rotateAboutCenter({m_yAxisFarEnd.x, m_yAxisFarEnd.y - mm}, m_rotation);
}
