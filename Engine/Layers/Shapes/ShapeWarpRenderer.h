#pragma once
// ShapeWarpRenderer: the renderer of warp shapes. It carries what lay along the shape's reference curve
// onto its current stroke curve: point pairs sampled along both curves are fitted by a multilevel
// B-spline grid (WarpSpline), and the shape layer's picture is resampled through it in place, optionally
// after drawing a reference grid onto it so that the grid bends with the picture. A shape makes one on
// the spot whenever it measures or renders a warp shape.

#include <cstdint>
#include <vector>

#include "Layers/Shapes/ShapeRenderer.h"

struct og_curve;

class ShapeWarpRenderer : public ShapeRenderer {
public:
    ShapeWarpRenderer() = default;

    // The canvas rectangle with the warp grid shown; otherwise the fitted grid's interior clipped to the
    // canvas; empty without samples.
    ilTile GetBounds(Shape* shape) override;
    // Warps target's own image along the shape's curve pairs; without samples target is left untouched.
    void Render(PaintOps* target, Shape* shape) override;
};

// The point pairs of a warp: (x, y) samples of the stroke curve and the reference curve's samples at the
// corresponding parameters, the same count in both (at least one); false when there are none.
using WarpPairSampler = bool (*)(og_curve* strokeCurve, og_curve* referenceCurve, std::vector<float>& strokeSamples,
                                 std::vector<float>& referenceSamples);

// Installs the sampler; null removes it, and warp shapes then neither measure nor render.
void installWarpPairSampler(WarpPairSampler sampler);
// The curve kernel's sampler: both curves at the same fractions of their arc length, about every 4 pixels
// of the longer one (2 to 4096 pairs). Installed from the start.
bool kernelWarpPairSamples(og_curve* strokeCurve, og_curve* referenceCurve, std::vector<float>& strokeSamples,
                           std::vector<float>& referenceSamples);
