#pragma once
// The compositing primitives every picture of the layers is built from: one layer (with the clipping
// masks on it) blended into a target through the blender of its blend mode, the live-stroke step that
// shows a stroke in progress, and the request record a group's compositing receives.
//
// Blend coordinates are canvas coordinates less the destination shift; an input placed at (x, y)
// supplies its pixel (bx - x, by - y) at blend point (bx, by).

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class ilPageTileManager;
class Layer;
class MaskingPaintOps;
class PaintOps;

namespace npc {
class Blender;
class GenericBlender;
}

struct CompositeParams {
    int32_t layerFilter = -1;  // a layer takes part when its flag word shares a bit with this
    ilTile region{0, 0, 0, 0, 0, 1};
    om::RefPtr<ilImage> target;  // where a pass-through group composites its children
    bool targetIsOffset = false;  // the target's origin lies at (offsetX, offsetY)
    const ilPageTileManager* dirtyPages = nullptr;
    int32_t destinationX = 0, destinationY = 0;
    bool prepareLayers = false;  // refresh each composited layer's thumbnail for region first
    int32_t offsetX = 0, offsetY = 0;
    float scale = 1.0f;
    Layer* strokeLayer = nullptr;  // the layer whose stroke is in progress
    PaintOps* strokeOps = nullptr;
    MaskingPaintOps* strokeSource = nullptr;
    bool strokeDirect = false;  // the stroke paints the layer's stencil image
};

// Blends the layer (its pixels with any pending stroke, and its clipping run) into the target's image
// over region. A clipping-mask layer is drawn only onto its base (clipBase: the base's coverage, borrowed)
// unless force. With a destination layer the result lands in that layer's local coordinates. True when
// something was blended, or a pass-through group composited its children into the target.
bool CompositeLayer(Layer* layer, PaintOps* target, const ilTile& region, const int32_t origin[2],
                    bool updateThumbnail, int32_t layerFilter, Layer* destination, bool ownOpacity,
                    ilImage* clipBase, bool force, const std::vector<Layer*>* onlyLayers);

// Whether CompositeLayer at stack level (no clip base, not forced, no destination) blends nothing of the
// layer: a clipping mask, or a layer that is no group, whose pixels and stroke have an empty data box, whose
// untouched pixels are transparent and whose mode acts on that box only. Shrink-wraps the layer's images
// as CompositeLayer does; nothing else of it is touched (the caller refreshes a thumbnail when it wants).
bool CompositeLayerBlendsNothing(Layer* layer);
// Whether the pixels an image holds no data for are transparent (its fill value is zero).
bool ImageFillIsZero(ilImage* image);

// One dirty page (canvas coordinates) of a layer whose stroke is in progress, blended into output at the
// origin shift: the stroke source gives the layer's pixels with the stroke; the layer's stencil, tint and
// effective opacity are rendered through the scratch operation (or the stroke is the stencil override).
void CompositeLiveStroke(Layer* layer, const ilTile& page, ilImage* output, const int32_t origin[2],
                         MaskingPaintOps* strokeSource, PaintOps* strokeOps, bool strokeDirect);

// Blends image into the blender's output with the image's data origin at offset: whole, or only over the
// marked 128-pixel pages of a page mask (one byte a page, ceil(width / 128) pages a row).
void BlendImageInPages(npc::Blender* blender, int32_t width, const int32_t offset[2], ilImage* image,
                       const std::vector<uint8_t>* pages);

// A fresh blender of a blend-mode number (Normal for numbers without one): blends nest, so none is shared.
std::shared_ptr<npc::GenericBlender> LayerBlender(int32_t mode);

// Channel 3 of a four-channel image over a box, as a one-channel smart image in the same coordinates.
om::RefPtr<ilImage> AlphaChannelOf(ilImage* image, const ilTile& box);
