#pragma once
// Small plane-geometry functions on points given as pairs of floats, y axis up.

// ax*bx + ay*by.
float omDot2(float ax, float ay, float bx, float by);
// The length of (x, y).
float omLength2(float x, float y);
// (dx, dy) = P - Q.
void omVectorBetween(float px, float py, float qx, float qy, float& dx, float& dy);
// Distance of P from the line through A and B, positive to the left of the direction A to B and 0
// on the line. A and B must differ.
float omSignedDistanceToLine(float px, float py, float ax, float ay, float bx, float by);
// True when P lies strictly to the right of the direction A to B.
bool omIsRightOfLine(float px, float py, float ax, float ay, float bx, float by);
// True when P lies strictly inside the quadrilateral of the corners (x0, y0) to (x3, y3), which must
// run clockwise; points on an edge are outside.
bool omPointInQuad(float px, float py, float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                   float y3);
