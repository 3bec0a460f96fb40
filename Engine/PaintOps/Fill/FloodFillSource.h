#pragma once
// What the fill tool's flood fill reads of a layer stack, filled by the stack (which sits above the paint
// operations): the canvas, the current layer the fill paints, and the layers a merged fill samples. With it,
// the start of a layer-stack fill: the merged source is composed here from the sampled layers, so the fill
// does not depend on how the stack composites its display.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class PindleFloodFillOperation;

struct FloodFillLayer {
    ilImage* image = nullptr;  // not counted: valid while the stack is unchanged
    int32_t x = 0, y = 0;      // the layer's position in the canvas
    ilTile dataBounds{0, 0, 0, 0, 0, 1};  // in the layer's own coordinates
    float opacity = 1.0f;
    bool oneChannel = false;
};

class FloodFillStackSource {
public:
    virtual ~FloodFillStackSource() = default;
    virtual ilTile canvasRect() = 0;
    // The layer the fill paints; false when there is none (or it has no image).
    virtual bool currentLayer(FloodFillLayer& out) = 0;
    // The visible image layers a merged fill samples, bottom first.
    virtual void sampledLayers(std::vector<FloodFillLayer>& out) = 0;
};

// The sampled layers composed (normal blend, each at its opacity) into a four-channel image of the canvas,
// in canvas coordinates; empty when the canvas is empty.
om::RefPtr<ilImage> composeFillSource(FloodFillStackSource& stack);

// A fill from the seed (canvas coordinates when sampleMerged, else the current layer's) with the tolerance
// (0..1), sampling the current layer or the composed stack; the layer stack keeps the operation to apply,
// recolour or recompute it. Null without a current layer.
std::unique_ptr<PindleFloodFillOperation> startLayerStackFill(FloodFillStackSource& stack, int32_t seedX,
                                                              int32_t seedY, float tolerance, bool sampleMerged);
