#pragma once
// ShapeFillRenderer: turns a closed outline of straight edges into a one-channel coverage mask with
// graded borders (255 inside, 0 outside). A scan-line rasteriser with four sub-samples per pixel along
// rows, a column pass that corrects border pixels where the rows are weak (edges near horizontal), and a
// pass that smooths one-pixel steps. Crossings are counted even-odd, so self-intersecting outlines
// alternate inside and outside.
//
// A shape's fill renderer builds its mask from the shape's fill curve through the curve services; the
// selection builds one straight from a polygon with the edge-list constructor.

#include <cstdint>
#include <memory>
#include <vector>

#include "Layers/Shapes/ShapeCurves.h"
#include "Layers/Shapes/ShapeRenderer.h"

class ShapeImageParms;

class ShapeFillRenderer : public ShapeRenderer {
public:
    ShapeFillRenderer();
    // The base state (mask dirty flag, shared mask) of source.
    explicit ShapeFillRenderer(const ShapeRenderer* source);
    // Rasterises the edges within the box at once into maskImage (at the box position). Takes the edges.
    ShapeFillRenderer(std::unique_ptr<ShapeEdge[]> edges, int32_t edgeCount, const ilTile& box);
    ~ShapeFillRenderer() override;

    void BuildMask(Shape* shape) override;
    void Composite(PaintOps* target, Shape* shape) override;
    // The fill curve's box grown by 2 pixels below and 3 above (whole pixels); all zero without one.
    ilTile GetBounds(Shape* shape) override;

    // Replaces the edges by those of the curve within the box; nothing for a null curve.
    void SetEdgesFromCurve(og_curve* curve, const ilTile& box);
    void SetEdges(std::unique_ptr<ShapeEdge[]> edges, int32_t edgeCount);
    // Rasterises the edges over the box into buffer (nx x ny bytes, row j at j x nx, every byte written):
    // the row pass, then the column pass with the smoothing.
    void Rasterise(const ilTile& box, uint8_t* buffer);
    // The buffer scaled by the fill opacity (below 0.997) and written into maskImage at the box.
    void ApplyOpacityAndStore(const ShapeImageParms* parms, const ilTile& box, uint8_t* buffer);

    int32_t EdgeCount() const { return edgeCount; }

private:
    struct PartialBlocks;
    void ScanRows(const ilTile& box, uint8_t* out, PartialBlocks& partial);
    void ScanColumns(const ilTile& box, uint8_t* out, PartialBlocks& partial);

    std::unique_ptr<ShapeEdge[]> edges;
    std::unique_ptr<float[]> inverseSteps;  // 1/dx, 1/dy per edge
    int32_t edgeCount = 0;
};
