#pragma once
// The layer stack as the fill tool's flood fill reads it: the canvas rectangle, the current layer and the
// visible image layers a merged fill samples, bottom first.

#include "PaintOps/Fill/FloodFillSource.h"

class Layer;
class LayerStack;

class StackFillSource : public FloodFillStackSource {
public:
    explicit StackFillSource(LayerStack& stack) : stack(stack) {}

    ilTile canvasRect() override;
    bool currentLayer(FloodFillLayer& out) override;
    void sampledLayers(std::vector<FloodFillLayer>& out) override;

private:
    LayerStack& stack;
    static bool describe(Layer& layer, FloodFillLayer& out);
};
