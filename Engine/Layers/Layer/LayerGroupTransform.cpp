// A group under transformation: rebuilt from another group's children transformed, and rendered through
// the view either as one image (every member takes part) or child by child.
#include <algorithm>

#include "BrushRendering/GenericBlender.h"
#include "Image/Smart/ImagePyramid.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Layer/LayerViewRecord.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"

// Duplicates and transforms each layer of the chain in order; a nested group rebuilds its own
// children through its TransformWithPivot. On failure the copies linked so far stay in first and
// last, while a failure on the very first layer, or a null source, leaves both untouched.
bool LayerGroup::DuplicateTransformedChain(Layer* source, const LayerPivot& pivot, const Transform2D& t,
                                           const int32_t offset[2], bool allowDownsampled, LayerLink& first,
                                           LayerLink& last, LayerGroup* parent) {
    // The source chain may be the one first and last hold: keep it alive while it is walked.
    om::RefPtr<Layer> keep(source);
    for (Layer* layer = source; layer != nullptr; layer = layer->next.get()) {
        om::RefPtr<Layer> copy = layer->Duplicate();
        if (!copy->TransformWithPivot(layer, pivot, t, offset, allowDownsampled)) {
            return false;
        }
        if (layer == source) {
            // Assigning first can release the chain it held before, which is why the source is
            // kept alive above. The first copy starts a new chain, so both its links are emptied.
            first = copy;
            last = copy;
            copy->previous = nullptr;
            copy->next.reset();
        } else {
            // The next link owns the following layer, while previous and parent are plain
            // pointers; this keeps the chain free of reference cycles.
            last->next = copy;
            copy->previous = last.get();
            last = copy;
        }
        copy->parent = parent;
    }
    return true;
}

// Replaces this group's children with transformed copies of the source's. A source that is not a
// group gives false and changes nothing. An empty source group succeeds and leaves the present
// children in place.
bool LayerGroup::TransformWithPivot(Layer* source, const LayerPivot& pivot, const Transform2D& t,
                                    const int32_t offset[2], bool allowDownsampled) {
    LayerGroup* group = LayerGroup::AsGroup(source);
    if (group == nullptr) {
        return false;
    }
    needsFullComposite = true;
    if (!group->firstChild) {
        return true;
    }
    return DuplicateTransformedChain(group->firstChild.get(), pivot, t, offset, allowDownsampled, firstChild,
                                     lastChild, this);
}

namespace {

ilTile boundsOf(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    }
    return box;
}

// Four byte channels with a zero fill, so everything not drawn on is transparent.
om::RefPtr<ilSmartImage> emptyImage() {
    const uint8_t zero[4] = {0, 0, 0, 0};
    return om::RefPtr<ilSmartImage>(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
}

}  // namespace

// Returns the image together with its offset in the view. A group moving as one transforms its
// finished composite; otherwise each child is transformed and blended in order. A pass-through
// group draws into target, and the image it returns stays empty.
om::RefPtr<ilImage> LayerGroup::RenderTransformed(const LayerViewRecord& view, float outOffset[2], ilImage* target) {
    const bool passThrough = blendMode == LayerBlend::kPassThrough;
    if (!cachedComposite) {
        cachedComposite = GetImageForCompositing(nullptr, false, true, false, true);
    }
    ilSmartImage* source = ilSmartImage::isSmartImage(cachedComposite.get());
    if (!cachedComposite) {
        source = ilSmartImage::isSmartImage(colorImage.get());
    }
    if (source == nullptr && !passThrough) {
        return nullptr;
    }
    // The stored result is reused only while the source's downsample levels are current and both
    // view and transform match. A pass-through group is excluded, since its pixels go into the
    // caller's target and have to be drawn each time.
    if (!passThrough && IsDownsampleCacheCurrent(source) && transformCache && transformCache->image &&
        transformCache->Matches(view, transform)) {
        outOffset[0] = transformCacheOffset[0];
        outOffset[1] = transformCacheOffset[1];
        return transformCache->image;
    }
    outOffset[0] = outOffset[1] = 0;
    transformedComposite = om::RefPtr<ilImage>(emptyImage().get());
    const float effectiveOpacity = GetEffectiveOpacity();
    if (transformAsUnit && source != nullptr) {
        RefreshDownsampleCache(source, false);
        float levelScale = 1;
        // The level is chosen by the larger of the two axis scales, so neither axis starts from
        // too little detail: a view at 0.5 with a layer scaled 0.5 by 0.8 asks for 0.4.
        ilSmartImage* raw = downsampleCache->pickLevel(
            std::max(view.view.scaleX * transform.scaleX, view.view.scaleY * transform.scaleY), levelScale);
        om::RefPtr<ilSmartImage> level(raw);
        if (raw != nullptr) {
            // The level pointer has taken its own reference by now, so the one that came with raw
            // is given back.
            raw->release();
        }
        om::RefPtr<ilSmartImage> image =
            RenderImageThroughView(source, view, transform, pivotX, pivotY, float(int32_t(transformBaseX)),
                                   float(int32_t(transformBaseY)), 0, 0, float(resampleParamA),
                                   float(resampleParamB), level.get(), outOffset);
        // The composite was made without the group's opacity; a translucent group previews translucent.
        if (effectiveOpacity < kLayerOpaqueOpacity) {
            om::RefPtr<ilSmartImage> faded = emptyImage();
            PaintOps ops(faded.get(), true);
            const ilTile box = boundsOf(image.get());
            ComposeLayerImage(&box, ops, image.get(), nullptr, effectiveOpacity, false, false, maskColor, 1.0f);
            image = faded;
        }
        transformedComposite = om::RefPtr<ilImage>(image.get());
        // Turns the offset into view coordinates. The loop below relies on this: it subtracts the
        // view origin for plain layers but not for groups.
        outOffset[0] -= view.originX;
        outOffset[1] -= view.originY;
    } else {
        ilImage* working = passThrough ? target : transformedComposite.get();
        if (working == nullptr) {
            return nullptr;
        }
        for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
            if (!child->IsCompositable()) {
                continue;
            }
            if (view.stack != nullptr) {
                child->SetResampleParams(view.stack->canvasOriginX, view.stack->canvasOriginY);
            }
            float childOffset[2] = {0, 0};
            om::RefPtr<ilImage> image = child->RenderTransformed(view, childOffset, working);
            const ilTile bounds = boundsOf(image.get());
            // A pass-through child has already drawn itself into the working image, so its
            // returned image must not be blended again.
            if (!image || child->blendMode == LayerBlend::kPassThrough || bounds.nx <= 0 || bounds.ny <= 0) {
                continue;
            }
            // The blend places the corner of the data, not of the image. With an offset of 120,
            // data starting at 8 and a view origin of 100, a plain layer lands at 28. The
            // conversion below drops the fraction.
            childOffset[0] += float(bounds.x);
            childOffset[1] += float(bounds.y);
            if (!child->IsGroup()) {
                childOffset[0] -= view.originX;
                childOffset[1] -= view.originY;
            }
            auto blender = LayerBlender(child->blendMode);
            blender->set_option(child->HasOnlyPassThroughParents());
            blender->set_output(working, 0, 0);
            const int32_t at[2] = {int32_t(childOffset[0]), int32_t(childOffset[1])};
            BlendImageInPages(blender.get(), view.width, at, image.get(), &view.pageMask);
        }
        // The children were gathered at full strength, so the group's opacity is applied once to
        // the whole; fading each child separately would let overlapping ones show through each
        // other.
        if (!passThrough) {
            om::RefPtr<ilSmartImage> result = emptyImage();
            PaintOps ops(result.get(), true);
            const ilTile box{0, 0, 0, view.width, view.height, 1};
            ComposeLayerImage(&box, ops, working, nullptr, effectiveOpacity, false, false, maskColor, 1.0f);
            transformedComposite = om::RefPtr<ilImage>(result.get());
        }
    }
    if (!transformCache) {
        transformCache = {new LayerTransformCache, [](LayerTransformCache* c) { delete c; }};
    }
    // The view, transform, image and offsets are stored together, because the early return above
    // hands out the image and the offsets as a pair.
    transformCache->view = view;
    transformCache->layerTransform = transform;
    transformCache->image = transformedComposite;
    transformCacheOffset[0] = outOffset[0];
    transformCacheOffset[1] = outOffset[1];
    return transformedComposite;
}
