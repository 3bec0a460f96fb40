#pragma once
// Paths of a device context (the background shapes of the toolkit's windows): one figure at a time
// between BeginPath and EndPath, then filled, stroked or both with the DC's brush and pen colours.
// Coordinates are the DC's, top-down; angles are degrees counter-clockwise from the positive x axis as
// on the screen. The pen is one pixel wide and drawn inside the path's bounds (PS_INSIDEFRAME).
// Memory DCs only (a window's paint DC ignores paths). Main thread only.

#include "native/Gdi.h"

namespace native {

inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

bool BeginPath(HDC dc);
bool EndPath(HDC dc);
bool MoveToEx(HDC dc, int x, int y, POINT* previous);
bool LineTo(HDC dc, int x, int y);
// A line from the current point to the start of the arc, then the arc about (x, y).
bool AngleArc(HDC dc, int x, int y, DWORD radius, float startAngle, float sweepAngle);
bool CloseFigure(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
// The colours of the DC's brush and pen (DC_BRUSH, DC_PEN); each answers the previous one.
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
// Draw the ended path (opaque, replacing what lies under it) and discard it.
bool StrokeAndFillPath(HDC dc);
bool StrokePath(HDC dc);
bool FillPath(HDC dc);

}  // namespace native
