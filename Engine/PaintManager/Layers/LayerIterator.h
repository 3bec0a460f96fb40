#pragma once
// Walks over a stack's layers for code outside the painting core. LayerIterator hands out a flat list built
// when it is made (or reset): the top-level layers in list order, each group after its members, with the
// nesting depth and, on request, a marker entry before each group's members. MaskLayerIterator walks the
// mask layers that follow one layer. Both hold plain pointers: the stack must not change during a walk.

#include <cstdint>
#include <vector>

class Layer;
class LayerStack;

class LayerIterator {
public:
    LayerIterator(int32_t stackIndex, bool skipMasks, bool backward, bool skipStencils, bool fourthOption,
                  bool groupMarkers);

    void Reset();
    // The next layer's handle with its stack, index (groups counted) and depth; 0 when the walk is over. A
    // group marker answers 0 with index -1 and its depth.
    int64_t Next(int32_t& stackIndex, int32_t& layerIndex, int32_t* depth, Layer** layer);

    int32_t Total() const { return total; }
    int32_t Remaining() const { return remaining; }

private:
    void Add(Layer* layer, int32_t depth);

    int32_t stackIndex;
    bool skipMasks;
    bool skipStencils;
    bool backward;
    bool fourthOption;
    bool groupMarkers;
    LayerStack* stack = nullptr;
    std::vector<Layer*> layers;  // null: a group marker
    std::vector<int32_t> depths;
    int32_t cursor = 0;
    int32_t total = 0;
    int32_t remaining = 0;
};

class MaskLayerIterator {
public:
    MaskLayerIterator(int64_t layerHandle, bool backward);

    void Reset();
    // The next mask's handle and index; -1 when no further mask follows.
    int64_t Next(int32_t& stackIndex, int32_t& layerIndex);

    int32_t Count() const { return count; }

private:
    int32_t startIndex = -1;
    int32_t index = -1;
    int32_t stackIndex = -1;
    LayerStack* stack = nullptr;
    Layer* walk = nullptr;
    int32_t count = 0;
    int32_t remaining = 0;
    bool backward;
};

// The layer a mask or stencil belongs to: steps back over the masks and stencils before it. The layer's
// own handle when it is neither; -1 when no stack holds the handle.
int64_t FindMaskOwnerLayer(int64_t layerHandle);
