#pragma once
// The transformed duplicate that scaled preview stacks are built from: the target (a duplicate of source)
// is rendered from source through a pivot, a transform and a whole-pixel offset. The layer geometry code
// installs the full transform; until it does, an identity transform only moves the target by the offset,
// a layer without pixels takes any transform, and every other transform is refused (false).

#include <cstdint>

class Layer;
struct LayerPivot;
struct Transform2D;

using LayerTransformWithPivotFn = bool (*)(Layer& target, Layer* source, const LayerPivot& pivot,
                                           const Transform2D& transform, const int32_t offset[2],
                                           bool allowDownsampled);

// Null restores the built-in identity-only form.
void SetLayerTransformWithPivot(LayerTransformWithPivotFn fn);
bool TransformLayerWithPivot(Layer& target, Layer* source, const LayerPivot& pivot, const Transform2D& transform,
                             const int32_t offset[2], bool allowDownsampled);
