#pragma once
// Strokes along a guide curve: the stroke interpolator's guide-curve walker factory, filled with one that
// walks a copy of the stroke's guide curve (a GuideCurve of the curve kernel) mapped from view to
// layer coordinates. The application's start-up calls the installer once.

class Interpolate2D;
class Resource;

namespace npc {

// A curve walker over the guide curve's copy in the current layer's coordinates; null for anything
// that is not a GuideCurve holding a spline or curve.
Interpolate2D* makeGuideCurveWalker(Resource* guideCurve);
void installGuideCurveWalkers();

}  // namespace npc
