#pragma once
// The whole-pixel box around a list of points, such as the mapped corners of a canvas or a layer.

#include <span>

#include "Base/Linear/Vector2.h"
#include "Base/Tile.h"

// With the minimum (x0, y0) and maximum (x1, y1) of the points: x = trunc(x0 + 0.5), width =
// trunc(x1 + 0.5) - x, the same for y; z 0, depth 1; trunc rounds toward zero. NaN coordinates are
// passed over (all NaN gives 0) and the box is held to the 32-bit range. No points: an empty box at 0.
ilTile boundingTile(std::span<const omLinear::Point2f> points);
