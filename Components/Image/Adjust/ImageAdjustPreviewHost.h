#pragma once
// What the Image Color preview asks of the folders above the image library: the paint manager, its layer
// stacks and layers, the blenders and the paint operations. The paint manager implements this interface
// and installs it at start-up; while none is installed the preview makes nothing.
//
// Stacks are the paint manager's layer-stack indices, layers its handles (kNoLayer for none). Images are
// unsigned 8-bit, interleaved, four premultiplied channels unless said otherwise; coordinates are canvas
// pixels with the canvas at the origin. Main thread only; nothing here is locked.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"

class ColorAdjustAnalysis;
class ColorAdjustParm;
class ilImage;

class ImageAdjustPreviewHost {
public:
    using LayerHandle = int64_t;
    static constexpr LayerHandle kNoLayer = -1;
    // Layer index of the stack's current layer.
    static constexpr int32_t kCurrentLayer = -2;

    // What the preview reads of one layer.
    struct Layer {
        LayerHandle group = kNoLayer;  // the enclosing group, kNoLayer at the top of the stack
        LayerHandle next = kNoLayer;   // the next layer of its list (drawn above it)
        bool isGroup = false;
        int32_t blendMode = 0;
        bool visible = true;
        float opacity = 1.0f;
        bool excluded = false;
        ilTile bounds{0, 0, 0, 0, 0, 1};
        om::RefPtr<ilImage> image;
        int32_t x = 0, y = 0;  // position of the image's pixel (0, 0) on the canvas
    };

    virtual ~ImageAdjustPreviewHost() = default;

    // ---- paint manager ---------------------------------------------------------------------------------
    // Whether the stack exists.
    virtual bool getLayerStack(int32_t stack) = 0;
    virtual int32_t getCurrentLayerStackIndex() = 0;
    virtual void setCurrentLayerStack(int32_t stack) = 0;
    virtual void deleteLayerStack(int32_t stack) = 0;
    // A reduced copy of the document of sourceStack at scale for the dialog's view parameters (the preview's
    // request, flag 1); answers the new stack's index, or -1.
    virtual int32_t createPreviewStack(void* viewParams, float scale, int32_t sourceStack) = 0;
    // The paint image of the stack's current layer; null without one.
    virtual om::RefPtr<ilImage> getCurrentLayerImage(int32_t stack) = 0;
    virtual int32_t getLayerCount(int32_t stack) = 0;
    // The handle of the layer at index (kCurrentLayer: the current layer), kNoLayer when there is none.
    virtual LayerHandle getLayerHandle(int32_t stack, int32_t index) = 0;
    // The layer's pixels replaced by the image's, without recording undo.
    virtual void replaceLayerImage(int32_t stack, LayerHandle layer, ilImage* image) = 0;
    // The adjustment applied to a copy of the image (a colour adjustment image, adjusted with the cache
    // slot) and written back over it with the copy operation; false when nothing ran.
    virtual bool adjustImageColors(ilImage* image, const ColorAdjustParm& parm, ColorAdjustAnalysis** cache) = 0;

    // ---- layer stack -----------------------------------------------------------------------------------
    virtual ilTile getCanvasRect(int32_t stack) = 0;
    // The extra layer beside the layer list exists, is enabled and holds pixels.
    virtual bool hasActiveFloatingLayer(int32_t stack) = 0;
    virtual void dropFloatingLayerCache(int32_t stack) = 0;
    // The image itself becomes the layer's image.
    virtual void setLayerImage(int32_t stack, ilImage* image, LayerHandle layer) = 0;
    // The cached composites of the layers below and above the current layer; either may be null.
    virtual om::RefPtr<ilImage> belowComposite(int32_t stack) = 0;
    virtual om::RefPtr<ilImage> aboveComposite(int32_t stack) = 0;
    virtual bool aboveCompositeInUse(int32_t stack) = 0;
    // The background colour (R, G, B, A in 0..1); answers whether the background is shown.
    virtual bool backgroundColor(int32_t stack, float rgba[4]) = 0;

    // ---- layers ----------------------------------------------------------------------------------------
    // False for a handle that names no layer.
    virtual bool getLayer(LayerHandle layer, Layer& out) = 0;
    // The layer's pixels of the canvas rectangle rect rendered into target, rect's origin at target's (0, 0).
    virtual void renderLayer(LayerHandle layer, const ilTile& rect, ilImage* target) = 0;

    // ---- blenders --------------------------------------------------------------------------------------
    // The source blended over the target's region with a blender of the blend mode; source's pixel (0, 0)
    // lies at (sourceX, sourceY) of the target. insidePassThrough is the blender's option: every group
    // enclosing the layer passes its layers through (blend mode 0xFFFF).
    virtual void blendImage(ilImage* target, ilImage* source, int32_t blendMode, bool insidePassThrough,
                            const ilTile& region, int32_t sourceX, int32_t sourceY) = 0;

    // ---- paint operations ------------------------------------------------------------------------------
    // The paint operations' writes with the blend operation (sourceFactor, destinationFactor): (1, 0) copies,
    // (1, 7) paints over. The rectangle lies inside the target.
    virtual void fillRect(ilImage* target, int32_t sourceFactor, int32_t destinationFactor, const ilTile& rect,
                          uint32_t pixel) = 0;
    // The source's pixels from (sourceX, sourceY) written into the target's rectangle (both opacity factors 1).
    virtual void rectCopy(ilImage* target, int32_t sourceFactor, int32_t destinationFactor, const ilTile& rect,
                          ilImage* source, int32_t sourceX, int32_t sourceY) = 0;
};

// The installed host (null for none). The paint manager installs itself once at start-up.
void setImageAdjustPreviewHost(ImageAdjustPreviewHost* host);
ImageAdjustPreviewHost* imageAdjustPreviewHost();
