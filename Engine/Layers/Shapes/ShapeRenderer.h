#pragma once
// ShapeRenderer: the base of the renderers that turn one part of a shape (its fill, its stroke) into
// pixels. Each keeps a one-channel coverage mask, rebuilt only while maskDirty is set, and composites the
// image of the part's generator multiplied by that mask into a target. Owned by its shape; not counted.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class PaintOps;
class Shape;

class ShapeRenderer {
public:
    ShapeRenderer();
    virtual ~ShapeRenderer();
    ShapeRenderer(const ShapeRenderer&) = delete;
    ShapeRenderer& operator=(const ShapeRenderer&) = delete;

    // Rebuilds maskImage while maskDirty is set; the base does nothing.
    virtual void BuildMask(Shape* shape);
    // Draws the generated image through maskImage into target; the base does nothing.
    virtual void Composite(PaintOps* target, Shape* shape);
    // The box the renderer covers; the base covers nothing.
    virtual ilTile GetBounds(Shape* shape);
    // Builds the mask when dirty (clipped to the parameters' region when enabled), then composites.
    virtual void Render(PaintOps* target, Shape* shape);

    // maskDirty and the shared mask of source; without a source both are cleared.
    void CopyStateFrom(const ShapeRenderer* source);
    // A new mask (referenced); null or the current mask changes nothing.
    void SetMaskImage(ilImage* image);
    // Sets every stored mask pixel outside the region to the mask's fill value.
    void ClipMaskToRegion(const ilTile& region);
    // generated (from its origin) times the mask's coverage, drawn over target at the mask's data origin.
    static void CompositeThroughMask(ilImage* mask, ilImage* generated, PaintOps* target);
    // A one-channel luminance copy of a four-channel image (an all-ones pixel gives 255).
    static om::RefPtr<ilImage> ConvertToSingleChannel(ilImage* image);

    // Renderers constructed and not yet destroyed (for the traces).
    static int32_t LiveCount();

    bool maskDirty = false;
    om::RefPtr<ilImage> maskImage;
};

// A new empty one-channel byte smart image of fill 0: the start of every mask build.
om::RefPtr<ilImage> NewShapeMask();
