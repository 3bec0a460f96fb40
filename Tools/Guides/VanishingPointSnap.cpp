/*
 * Picks one line or arc for a stroke and pulls the stroke's points onto it. A calculator is set up
 * with the start, decide is fed pen positions until it answers true, and project then works from
 * the stored choice. A new set-up clears that choice but leaves a forced index in place. While the
 * straight modifier is on, the two larger calculators hand deciding and projecting to an embedded
 * two-direction calculator.
 */
#include "Tools/Guides/VanishingPointSnap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kVanishingPointSnapPi = std::numbers::pi;
constexpr float kAxisEpsilon = 1.1920929e-7f;

// Two atan2 results can differ by up to a full turn, so a difference over pi is taken the other
// way round: 170 and -170 degrees differ by 340, which gives 20.
double angleBetween(const float a[2], const float b[2]) {
    double d = std::fabs(std::atan2(double(a[1]), double(a[0])) - std::atan2(double(b[1]), double(b[0])));
    return d > kVanishingPointSnapPi ? 2 * kVanishingPointSnapPi - d : d;
}

bool near(const float p[2], const float q[2]) {
    return std::fabs(p[0] - q[0]) < 0.01f && std::fabs(p[1] - q[1]) < 0.01f;
}

float vanishingPointSnapDistance(const float p[2], const float q[2]) { return float(std::hypot(p[0] - q[0], p[1] - q[1])); }

void copy2(float out[2], const float in[2]) { out[0] = in[0], out[1] = in[1]; }

// Angle t within the counter-clockwise sweep from a of length sweep (all radians).
bool inSweep(double t, double a, double sweep) {
    // fmod keeps the sign of t - a, so a negative remainder is raised by one turn before the
    // comparison. With t at -170 and a at 170 degrees, -340 becomes 20, which lies in a sweep of
    // 30.
    double d = std::fmod(t - a, 2 * kVanishingPointSnapPi);
    if (d < 0) {
        d += 2 * kVanishingPointSnapPi;
    }
    return d <= sweep;
}

}  // namespace

namespace tppg {

bool isDirection(const float v[2]) { return v[0] != 0.0f || v[1] != 0.0f; }

int32_t nearestDirection(const float (*vectors)[2], int32_t count, const float v[2]) {
    int32_t best = -1;
    double bestAngle = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!isDirection(vectors[i])) {
            continue;
        }
        const double a = angleBetween(vectors[i], v);
        if (best < 0 || a < bestAngle) {
            best = i, bestAngle = a;
        }
    }
    return best;
}

int32_t nearestDirection4(const float (*vectors)[2], const float v[2]) { return nearestDirection(vectors, 4, v); }

int32_t nearestDirection6(const float (*vectors)[2], const float v[2]) { return nearestDirection(vectors, 6, v); }

int32_t nearestLine(const float (*directions)[2], int32_t count, const float v[2]) {
    float both[6][2];
    count = std::min(count, 3);
    for (int32_t i = 0; i < count; ++i) {
        both[2 * i][0] = directions[i][0], both[2 * i][1] = directions[i][1];
        both[2 * i + 1][0] = -directions[i][0], both[2 * i + 1][1] = -directions[i][1];
    }
    const int32_t k = count == 3   ? nearestDirection6(both, v)
                      : count == 2 ? nearestDirection4(both, v)
                                   : nearestDirection(both, 2 * count, v);
    return k < 0 ? -1 : k / 2;
}

double smallestSeparation(const float (*directions)[2], int32_t count) {
    double smallest = kVanishingPointSnapPi / 2;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            if (!isDirection(directions[i]) || !isDirection(directions[j])) {
                continue;
            }
            double a = angleBetween(directions[i], directions[j]);
            if (a > kVanishingPointSnapPi / 2) {
                a = kVanishingPointSnapPi - a;
            }
            smallest = std::min(smallest, a);
        }
    }
    return smallest;
}

// Three real directions are at most 60 degrees apart at their closest, which gives 15 pixels or
// more. Smaller results need a zero candidate: two perpendicular lines and a zero one give 30 - 15
// x 1.5 = 7.5.
float snapDecisionDistance(const float (*directions)[2]) {
    return float(30.0 - 15.0 * (smallestSeparation(directions, 3) / (kVanishingPointSnapPi / 3)));
}

// d need not be a unit vector, since t is divided by its squared length: from p (0, 0) along (1,
// 1), the point (4, 2) has t = 6 / 2 = 3 and lands on (3, 3). A zero d leaves the point as it was.
void projectOntoLine(const float p[2], const float d[2], float& x, float& y) {
    if (std::fabs(d[0]) < kAxisEpsilon) {
        if (std::fabs(d[1]) >= kAxisEpsilon) {
            x = p[0];
        }
        return;
    }
    if (std::fabs(d[1]) < kAxisEpsilon) {
        y = p[1];
        return;
    }
    const double dx = d[0], dy = d[1];
    const double t = ((x - p[0]) * dx + (y - p[1]) * dy) / (dx * dx + dy * dy);
    x = float(p[0] + t * dx);
    y = float(p[1] + t * dy);
}

}  // namespace tppg

// ---- two directions ----------------------------------------------------------------------------------------

void TpTwoDirectionCalculator::setUp(const float s[2], const float d0[2], const float d1[2]) {
    copy2(start, s);
    copy2(directions[0], d0);
    copy2(directions[1], d1);
    chosen = -1;
}

bool TpTwoDirectionCalculator::decide(const float p[2]) {
    if (chosen >= 0) {
        return true;
    }
    if (near(p, start) || vanishingPointSnapDistance(p, start) < kDistance) {
        return false;
    }
    const float v[2] = {p[0] - start[0], p[1] - start[1]};
    chosen = tppg::nearestLine(directions, 2, v);
    return true;
}

void TpTwoDirectionCalculator::project(float& x, float& y) const {
    if (chosen >= 0) {
        tppg::projectOntoLine(start, directions[chosen], x, y);
    }
}

// ---- three lines -------------------------------------------------------------------------------------------

void TpSnapCalculator::setUp(const float s[2], const float d0[2], const float d1[2], const float d2[2]) {
    m_straight = false;
    m_decided = false;
    m_chosen = -1;
    copy2(m_start, s);
    copy2(m_candidates[0], d0);
    copy2(m_candidates[1], d1);
    copy2(m_candidates[2], d2);
    m_distance = tppg::snapDecisionDistance(m_candidates);
}

void TpSnapCalculator::setUpStraight(const float s[2], const float d0[2], const float d1[2]) {
    m_straight = true;
    m_decided = false;
    m_chosen = -1;
    copy2(m_start, s);
    m_two.setUp(s, d0, d1);
}

bool TpSnapCalculator::decide(const float p[2]) {
    if (m_straight) {
        return m_two.decide(p);
    }
    if (m_decided) {
        return true;
    }
    // A forced line needs no movement: it is chosen on the first call, even with the pen still at
    // the start.
    if (m_forced >= 0) {
        m_chosen = m_forced;
        return m_decided = true;
    }
    if (near(p, m_start) || vanishingPointSnapDistance(p, m_start) < m_distance) {
        return false;
    }
    const float v[2] = {p[0] - m_start[0], p[1] - m_start[1]};
    m_chosen = tppg::nearestLine(m_candidates, 3, v);
    return m_decided = true;
}

void TpSnapCalculator::project(float& x, float& y) const {
    if (m_straight) {
        m_two.project(x, y);
        return;
    }
    // The forced index is read again for each point, so changing it during a stroke moves the
    // following points to the other line.
    const int32_t index = m_forced >= 0 ? m_forced : m_chosen;
    if (index >= 0 && index < 3 && tppg::isDirection(m_candidates[index])) {
        tppg::projectOntoLine(m_start, m_candidates[index], x, y);
    }
}

// ---- fisheye -----------------------------------------------------------------------------------------------

TpPGCircle TpFishEyeSnapCalculator::arcThrough(const float p[2], const float c[2], float R, const float axis[2]) {
    // The circle through p, a = c + R u and b = c - R u: its centre lies on the chord's bisector, the line
    // through c perpendicular to u, at c + k n with |c + k n - p| = |k n| ... solved for k.
    const double ux = axis[0], uy = axis[1];
    const double nx = -uy, ny = ux;
    const double qx = double(p[0]) - c[0], qy = double(p[1]) - c[1];
    const double qn = qx * nx + qy * ny;
    TpPGCircle circle;
    // p on the axis line: the three points are collinear and the arc is the axis itself.
    if (std::fabs(qn) < 1e-6 * std::max(1.0, double(R))) {
        return circle;
    }
    // |q - k n|^2 = R^2 + k^2  =>  |q|^2 - 2 k (q.n) = R^2
    const double k = (qx * qx + qy * qy - double(R) * R) / (2 * qn);
    // Example: c (0, 0), R 100, axis (1, 0) and p (0, 50) give k = (2500 - 10000) / 100 = -75, so
    // the centre is (0, -75) and the radius sqrt(10000 + 5625) = 125, which is also the distance
    // from there to p.
    circle.center[0] = float(c[0] + k * nx);
    circle.center[1] = float(c[1] + k * ny);
    circle.radius = float(std::sqrt(double(R) * R + k * k));
    return circle;
}

void TpFishEyeSnapCalculator::setUp(const float s[2], const float c[2], float R, const float axes[2][2]) {
    m_straight = false;
    m_decided = false;
    m_chosen = -1;
    copy2(m_start, s);
    m_outside = vanishingPointSnapDistance(s, c) > R;
    // The directions and arcs of an earlier stroke stay in place, so decide and project must test
    // m_outside before using them. A start exactly on the circle counts as inside.
    if (m_outside) {
        return;
    }
    // At the centre there is no radial direction: only the axes compete.
    float radial[2] = {s[0] - c[0], s[1] - c[1]};
    copy2(m_directions[0], radial);
    m_directions[1][0] = -radial[0], m_directions[1][1] = -radial[1];
    for (int i = 0; i < 2; ++i) {
        copy2(m_axes[i], axes[i]);
        // The radial pair is 0-1 and the axis pairs are 2-3 and 4-5, so a vector's index / 2 is
        // the value of m_chosen. The arcs compete by the direction of their axis, not by their
        // tangent at the start.
        m_directions[2 + 2 * i][0] = R * axes[i][0], m_directions[2 + 2 * i][1] = R * axes[i][1];
        m_directions[3 + 2 * i][0] = -R * axes[i][0], m_directions[3 + 2 * i][1] = -R * axes[i][1];
        m_arcs[1 + i] = arcThrough(s, c, R, axes[i]);
        float* a = m_ends[1 + i][0];
        float* b = m_ends[1 + i][1];
        a[0] = c[0] + R * axes[i][0], a[1] = c[1] + R * axes[i][1];
        b[0] = c[0] - R * axes[i][0], b[1] = c[1] - R * axes[i][1];
        // Orders the ends so that going from a through the start to b follows rising atan2 angles
        // about the arc's centre. With c (0, 0), R 100 and axis (1, 0), a start at (0, 50) gives
        // -10000 and keeps a at (100, 0); (0, -50) gives 10000 and swaps.
        if ((s[1] - a[1]) * (b[0] - a[0]) - (b[1] - a[1]) * (s[0] - a[0]) > 0.00001f) {
            std::swap(a[0], b[0]);
            std::swap(a[1], b[1]);
        }
    }
    m_distance = kDistance;
}

void TpFishEyeSnapCalculator::setUpStraight(const float s[2], const float axes[2][2]) {
    m_straight = true;
    m_decided = false;
    m_chosen = -1;
    m_outside = false;
    copy2(m_start, s);
    m_two.setUp(s, axes[0], axes[1]);
}

bool TpFishEyeSnapCalculator::decide(const float p[2]) {
    if (m_straight) {
        return m_two.decide(p);
    }
    if (m_decided) {
        return true;
    }
    // Being outside wins over a forced index and is settled at once, so a free stroke is not held
    // back until the pen has moved.
    if (m_outside) {
        m_chosen = -1;
        return m_decided = true;
    }
    if (m_forced >= 0) {
        m_chosen = m_forced;
        return m_decided = true;
    }
    if (near(p, m_start) || vanishingPointSnapDistance(p, m_start) < m_distance) {
        return false;
    }
    const float v[2] = {p[0] - m_start[0], p[1] - m_start[1]};
    const int32_t k = tppg::nearestDirection6(m_directions, v);
    m_chosen = k < 0 ? -1 : k / 2;
    return m_decided = true;
}

int32_t TpFishEyeSnapCalculator::kind() const {
    if (m_straight) {
        return 0;
    }
    if (m_chosen < 0) {
        return 1;
    }
    return m_chosen == 0 || m_arcs[m_chosen].radius <= 0 ? 0 : 2;
}

void TpFishEyeSnapCalculator::arcEnds(int32_t i, float a[2], float b[2]) const {
    copy2(a, m_ends[i][0]);
    copy2(b, m_ends[i][1]);
}

void TpFishEyeSnapCalculator::project(float& x, float& y) const {
    if (m_straight) {
        m_two.project(x, y);
        return;
    }
    // Unlike the three-line calculator, this one reads the choice made in decide, so a setForced
    // after that has no effect until the next set-up.
    if (m_outside || m_chosen < 0) {
        return;
    }
    if (m_chosen == 0) {
        if (tppg::isDirection(m_directions[0])) {
            tppg::projectOntoLine(m_start, m_directions[0], x, y);
        }
        return;
    }
    projectOnCurve(x, y);
}

void TpFishEyeSnapCalculator::projectOnCurve(float& x, float& y) const {
    const TpPGCircle& arc = m_arcs[m_chosen];
    if (arc.radius <= 0) {
        tppg::projectOntoLine(m_start, m_axes[m_chosen - 1], x, y);
        return;
    }
    // The closest point of the arc piece from one axis end through the start to the other.
    const double cx = arc.center[0], cy = arc.center[1];
    const float* a = m_ends[m_chosen][0];
    const float* b = m_ends[m_chosen][1];
    const double ta = std::atan2(a[1] - cy, a[0] - cx), tb = std::atan2(b[1] - cy, b[0] - cx);
    const double ts = std::atan2(m_start[1] - cy, m_start[0] - cx);
    double from = ta, sweep = std::fmod(tb - ta + 4 * kVanishingPointSnapPi, 2 * kVanishingPointSnapPi);
    // The wanted piece is the one that holds the start; if the sweep from a misses it, the rest of
    // the circle, beginning at b, is used.
    if (!inSweep(ts, from, sweep)) {
        from = tb, sweep = 2 * kVanishingPointSnapPi - sweep;
    }
    const double dx = x - cx, dy = y - cy;
    if (dx == 0 && dy == 0) {
        x = m_start[0], y = m_start[1];
        return;
    }
    const double t = std::atan2(dy, dx);
    // Moves the point along its radius onto the arc: with centre (0, -75) and radius 125, a pen at
    // (0, 175) is 250 away and goes to (0, 50).
    if (inSweep(t, from, sweep)) {
        const double d = std::hypot(dx, dy);
        x = float(cx + dx / d * arc.radius);
        y = float(cy + dy / d * arc.radius);
        return;
    }
    // Past either end the point sticks to the nearer end, so the stroke does not leave the fisheye
    // circle; equal distances take a.
    const double da = std::hypot(x - a[0], y - a[1]), db = std::hypot(x - b[0], y - b[1]);
    const float* end = da <= db ? a : b;
    x = end[0], y = end[1];
}
