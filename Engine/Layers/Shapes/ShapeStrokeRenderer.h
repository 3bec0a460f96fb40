#pragma once
// ShapeStrokeRenderer: the coverage mask of a shape's stroke, the band along its stroke curve, and the
// composite of the stroke generator's image through it. The mask build prepares the stroke's stamp and a
// paint operation on the mask restricted to the region (or an 8192-pixel box) but lays no stamps along
// the curve yet, so the stroke mask stays empty.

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
