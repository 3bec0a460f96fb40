#pragma once
// The snap decision of the perspective guides: a stroke's first position fixes a few candidate lines
// through it, and once the pen has moved far enough the candidate nearest in angle to the movement
// becomes the stroke's line, onto which every later point is projected. All in view pixels.
//
// Main thread only; plain values.

#include <cstdint>

namespace tppg {

// A candidate of zero length takes no part in any choice.
bool isDirection(const float v[2]);
// Index of the vector nearest in angle to v (angles folded into [0, pi]); the first of equal minima wins;
// -1 when no vector is a direction.
int32_t nearestDirection(const float (*vectors)[2], int32_t count, const float v[2]);
// The same over four and over six vectors: two and three lines, each in both senses.
int32_t nearestDirection4(const float (*vectors)[2], const float v[2]);
int32_t nearestDirection6(const float (*vectors)[2], const float v[2]);
// Of lines entered as direction and negation, the nearest one (the nearest vector's index / 2).
int32_t nearestLine(const float (*directions)[2], int32_t count, const float v[2]);
// Smallest angle between two of the lines, folded into [0, pi/2]; pi/2 with fewer than two lines.
double smallestSeparation(const float (*directions)[2], int32_t count);
// How far the pen goes from the start before one of three lines is chosen: 30 - 15 x (smallest
// separation / (pi / 3)) pixels.
float snapDecisionDistance(const float (*directions)[2]);
// Onto the line through p along d: vertical and horizontal lines set one coordinate exactly.
void projectOntoLine(const float p[2], const float d[2], float& x, float& y);

}  // namespace tppg

// The decision between two lines: no decision within 0.01 of the start or nearer than 15 pixels.
struct TpTwoDirectionCalculator {
    static constexpr float kDistance = 15.0f;
    float directions[2][2] = {};
    int32_t chosen = -1;
    float start[2] = {};

    void setUp(const float s[2], const float d0[2], const float d1[2]);
    bool decide(const float p[2]);
    void project(float& x, float& y) const;
};

// Three candidate lines. The decision distance shrinks as the lines spread: 30 pixels for parallel
// lines, 15 at 60 degrees, 7.5 for perpendicular ones.
class TpSnapCalculator {
public:
    void setUp(const float s[2], const float d0[2], const float d1[2], const float d2[2]);
    // With the straight modifier: two lines decided by the two-direction rule.
    void setUpStraight(const float s[2], const float d0[2], const float d1[2]);
    bool decide(const float p[2]);
    void project(float& x, float& y) const;
    void setForced(int32_t index) { m_forced = index; }
    int32_t forced() const { return m_forced; }
    int32_t chosen() const { return m_straight ? m_two.chosen : m_chosen; }
    bool isStraight() const { return m_straight; }
    float decisionDistance() const { return m_distance; }
    // Straight line always.
    int32_t kind() const { return 0; }

private:
    float m_candidates[3][2] = {};
    int32_t m_chosen = -1;
    float m_start[2] = {};
    float m_distance = 30.0f;
    int32_t m_forced = -1;
    bool m_straight = false;
    bool m_decided = false;
    TpTwoDirectionCalculator m_two;
};

// A circle in view pixels; radius 0 when three points gave none (then the arc is its straight axis).
struct TpPGCircle {
    float center[2] = {};
    float radius = 0;
};

// The fisheye: inside the circle a stroke follows the radial line through its start or one of the two
// arcs through the start and the ends of an axis; a stroke started outside stays free.
class TpFishEyeSnapCalculator {
public:
    static constexpr float kDistance = 30.0f;
    // c, R: the fisheye circle; axes: the unit directions of the two axes (view rotation and +90).
    void setUp(const float s[2], const float c[2], float R, const float axes[2][2]);
    void setUpStraight(const float s[2], const float axes[2][2]);
    bool decide(const float p[2]);
    void project(float& x, float& y) const;
    void setForced(int32_t index) { m_forced = index; }
    int32_t forced() const { return m_forced; }
    // -1 free, 0 radial line, 1 and 2 the arcs.
    int32_t chosen() const { return m_straight ? m_two.chosen : m_chosen; }
    bool isStraight() const { return m_straight; }
    bool isOutside() const { return m_outside; }
    // 0 straight (straight modifier, radial line or an arc that is its axis), 1 free, 2 along an arc.
    int32_t kind() const;
    const TpPGCircle& arc(int32_t i) const { return m_arcs[i]; }
    // The ends of arc i (1 or 2) on the fisheye circle, in the order the arc runs.
    void arcEnds(int32_t i, float a[2], float b[2]) const;

    // The circle through p and the ends of axis i of the circle (c, R); radius 0 when they are collinear.
    static TpPGCircle arcThrough(const float p[2], const float c[2], float R, const float axis[2]);

private:
    // Onto the chosen arc (1 or 2): its closest point, or its axis when the arc is straight.
    void projectOnCurve(float& x, float& y) const;

    float m_directions[6][2] = {};
    TpPGCircle m_arcs[3];
    float m_ends[3][2][2] = {};
    float m_axes[2][2] = {};
    float m_start[2] = {};
    int32_t m_chosen = -1;
    bool m_outside = false;
    float m_distance = kDistance;
    int32_t m_forced = -1;
    bool m_straight = false;
    bool m_decided = false;
    TpTwoDirectionCalculator m_two;
};
