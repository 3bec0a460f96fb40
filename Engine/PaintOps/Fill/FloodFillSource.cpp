/*
 * Starts a flood fill for a layer stack, either over the current layer's own image or over a
 * composite of the sampled layers. startLayerStackFill picks the source and its data bounds, calls
 * composeFillSource when sampling is merged, and returns the operation after calling its fill.
 * Composing leaves one-channel layers out.
 */
#include "PaintOps/Fill/FloodFillSource.h"

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "Image/Smart/SmartImage.h"
#include "PaintOps/Fill/PindleFloodFill.h"

// Null means an empty canvas; if no layer qualifies, the result is still an image, holding just
// the zero fill pixel.
om::RefPtr<ilImage> composeFillSource(FloodFillStackSource& stack) {
    const ilTile canvas = stack.canvasRect();
    if (canvas.nx <= 0 || canvas.ny <= 0)
        return om::RefPtr<ilImage>();
    const uint32_t clear = 0;
    om::RefPtr<ilSmartImage> composite(new ilSmartImage(ilPixel(ilUChar, 4, &clear)));
    std::vector<FloodFillLayer> layers;
    // Layers are blended in the order of this vector.
    stack.sampledLayers(layers);
    for (const FloodFillLayer& layer : layers) {
        if (layer.image == nullptr || layer.oneChannel || !(layer.opacity > 0.0f))
            continue;
        // Only the part of the layer's data on the canvas.
        const ilTile placed{layer.dataBounds.x + layer.x, layer.dataBounds.y + layer.y, 0, layer.dataBounds.nx,
                            layer.dataBounds.ny, 1};
        // With a canvas starting at 0 and 200 wide, data 100 wide placed at x = -20 gives a box
        // from 0, 80 wide.
        const ilTile box = ilTile::intersection(placed, canvas);
        if (box.nx <= 0 || box.ny <= 0)
            continue;
        std::shared_ptr<npc::Blender> blender = npc::CreateBlender(0);
        auto* generic = dynamic_cast<npc::GenericBlender*>(blender.get());
        if (generic == nullptr)
            continue;
        generic->set_output(composite.get(), 0, 0);
        generic->set_source(layer.image, layer.x, layer.y, false);
        generic->set_opacity(layer.opacity);
        generic->blend_rect(ilTile{box.x, box.y, 0, box.nx, box.ny, 1});
    }
    return om::RefPtr<ilImage>(composite.get());
}

std::unique_ptr<PindleFloodFillOperation> startLayerStackFill(FloodFillStackSource& stack, int32_t seedX,
                                                              int32_t seedY, float tolerance, bool sampleMerged) {
    FloodFillLayer current;
    if (!stack.currentLayer(current) || current.image == nullptr)
        return nullptr;
    const ilTile canvas = stack.canvasRect();
    ilTile bounds = current.dataBounds;
    om::RefPtr<ilImage> source(current.image);
    bool oneChannel = current.oneChannel;
    // Without merging, source, bounds and channel flag all stay the current layer's own.
    if (sampleMerged) {
        // The merged fill runs in canvas coordinates over the composed image.
        bounds.x += current.x;
        // Data starting at 5 in a layer placed at 30 now starts at 35.
        bounds.y += current.y;
        source = composeFillSource(stack);
        // The composite has four channels even when the current layer has one, so the layer's flag
        // must not carry over.
        oneChannel = false;
        if (!source)
            return nullptr;
    }
    auto op = std::make_unique<PindleFloodFillOperation>(canvas, bounds, current.x, current.y, oneChannel,
                                                         sampleMerged, sampleMerged);
    op->fill(seedX, seedY, tolerance, source.get());
    return op;
}
