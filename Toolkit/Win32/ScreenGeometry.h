#pragma once
// The back-end's screen geometry. Toolkit screen coordinates are bottom-up: y = H - y - 1 of the
// platform's top-down y, H being the height of the primary monitor's work area, looked up at every
// call. Every conversion goes through these functions. Rounding is the toolkit's, half away from zero.

#include <vector>

#include "Base/Linear/Vector2.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "native/Types.h"

namespace omUI {

// The primary monitor's work area size (the first monitor flagged primary); 0 x 0 without one.
void primaryWorkAreaSize(int& width, int& height);
// H - y - 1; each is its own inverse.
double flipScreenY(double y);
int flipScreenYInt(int y);
void flipScreenPoint(omLinear::Point2d& point);
// x rounded, y flipped and rounded.
void flipScreenPointInt(double& x, double& y);
// y := H - (y + height) - 1; the same formula converts both ways.
void flipScreenRect(Rectangle& rectangle);
// No flips.
Rectangle rectFromRECT(const native::RECT& rect);
native::RECT rectToRECT(const Rectangle& rectangle);
// A rectangle in the window's bottom-up pixels to a top-down client RECT.
native::RECT toolkitRectToClientRect(native::HWND window, const Rectangle& rectangle);
// The work area of the monitor nearest the window, top-down; false when there is none.
bool monitorWorkArea(native::HWND window, Rectangle& area);
bool monitorWorkAreaSize(native::HWND window, int& width, int& height);
// Appends every monitor's work area, top-down, in the platform's order.
void allMonitorWorkAreas(std::vector<Rectangle>& areas);

}  // namespace omUI
