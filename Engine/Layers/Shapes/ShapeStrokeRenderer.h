#pragma once
// ShapeStrokeRenderer: the coverage mask of a shape's stroke, the band along its stroke curve, and the
// composite of the stroke generator's image through it. The mask build lays the parameters' brush stamp
// (maximum radius, stroke flow, the brush engine's spacing for that radius) in white along the curve and
// draws the stamps' coverage onto the mask, restricted to the region (or an 8192-pixel box) and to the
// stroke's box.

#include "Layers/Shapes/ShapeRenderer.h"

class ShapeStrokeRenderer : public ShapeRenderer {
public:
    ShapeStrokeRenderer() = default;
    explicit ShapeStrokeRenderer(const ShapeRenderer* source);

    void BuildMask(Shape* shape) override;
    void Composite(PaintOps* target, Shape* shape) override;
    // The stroke curve's box grown by the brush's maximum radius and a few pixels; all zero without one.
    ilTile GetBounds(Shape* shape) override;
};
