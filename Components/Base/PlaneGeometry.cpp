/*
 * Provides point and line tests built from dot and cross products, with the quadrilateral test
 * combining four side-of-line tests.
 */
#include "Base/PlaneGeometry.h"

#include <cmath>

float omDot2(float ax, float ay, float bx, float by) {
    return ax * bx + ay * by;
}

float omLength2(float x, float y) {
    return std::sqrt(x * x + y * y);
}

void omVectorBetween(float px, float py, float qx, float qy, float& dx, float& dy) {
    dx = px - qx;
    dy = py - qy;
}

float omSignedDistanceToLine(float px, float py, float ax, float ay, float bx, float by) {
    float ux, uy, wx, wy;
    omVectorBetween(px, py, ax, ay, ux, uy);
    omVectorBetween(bx, by, ax, ay, wx, wy);
    // Projects P onto the line: for A (0, 0), B (2, 0), P (1, 3), t is 0.5, the remainder (0, 3),
    // and the positive cross product 6 keeps the distance +3.
    const float t = omDot2(ux, uy, wx, wy) / omDot2(wx, wy, wx, wy);
    const float distance = omLength2(ux - t * wx, uy - t * wy);
    return wx * uy - wy * ux < 0 ? -distance : distance;
}

bool omIsRightOfLine(float px, float py, float ax, float ay, float bx, float by) {
    return (py - ay) * (bx - ax) - (px - ax) * (by - ay) < 0;
}

bool omPointInQuad(float px, float py, float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                   float y3) {
    // Being right of all four edges describes the inside of a convex shape only.
    return omIsRightOfLine(px, py, x0, y0, x1, y1) && omIsRightOfLine(px, py, x1, y1, x2, y2) &&
           omIsRightOfLine(px, py, x2, y2, x3, y3) && omIsRightOfLine(px, py, x3, y3, x0, y0);
}
