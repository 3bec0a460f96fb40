// How a group turns its children into pixels: the composite cache in its colour image with the pages
// that went stale, pass-through compositing into the caller's image, clipped children, and the change
// notification that marks the caches of enclosing groups.
#include <algorithm>
#include <memory>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/PageTileManager.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "PaintOps/PaintOps.h"

namespace {

// An image that is not smart gives a box of zero width and height, which clearBox and
// CompositeChild both treat as nothing to do.
ilTile groupDataBounds(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    }
    return box;
}

// Writes the image's own fill value over the box, so cleared pixels read the same as pixels never
// painted. The fill is read after validate(), which brings the image's fields up to date.
void clearBox(ilImage* image, const ilTile& box) {
    if (image == nullptr || box.isEmpty()) {
        return;
    }
    image->validate();
    image->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, image->fill.data, nullptr, nullptr);
}

// Pages add up in the group until its next Composite takes and clears them. A null page set means
// the extent of the change is unknown, so the whole composite is rebuilt.
void markGroup(LayerGroup* group, const ilPageTileManager* pages) {
    if (pages != nullptr) {
        group->dirtyPages.merge(*pages);
    } else {
        group->needsFullComposite = true;
    }
}

bool isPassThroughGroup(Layer* layer) {
    return layer != nullptr && layer->IsGroup() && layer->blendMode == LayerBlend::kPassThrough;
}

}  // namespace

// Works in two passes. With descend set, it first goes down through pass-through groups, since
// their layers are drawn straight into an enclosing image and their page sets must cover the
// change too. Then it marks the layer itself if it is a group and, with climb set, each enclosing
// group up to the root. The recursive calls pass climb and markAncestorsChanged as false, so the
// way up is walked once, by the outermost call.
void Layer::InvalidateGroupComposites(Layer* layer, bool markAncestorsChanged, const ilPageTileManager* pages,
                                      bool climb, bool siblings, bool descend) {
    if (layer == nullptr) {
        return;
    }
    if (LayerGroup* group = descend ? LayerGroup::AsGroup(layer) : nullptr) {
        if (group->blendMode == LayerBlend::kPassThrough) {
            InvalidateGroupComposites(group->firstChild.get(), false, pages, false, true, true);
        } else {
            for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
                // A group with an image of its own passes the mark on to its pass-through children
                // alone; other child groups keep their caches, which do not depend on what
                // surrounds them.
                if (isPassThroughGroup(child)) {
                    InvalidateGroupComposites(child, false, pages, false, false, true);
                }
            }
        }
    }
    for (Layer* current = layer; current != nullptr;) {
        if (LayerGroup* group = LayerGroup::AsGroup(current)) {
            markGroup(group, pages);
        }
        if (siblings) {
            Layer* first = current;
            while (first->previous != nullptr) {
                first = first->previous;
            }
            for (Layer* other = first; other != nullptr; other = other->next.get()) {
                // The current layer was marked just above, so it is left out here. Its
                // pass-through neighbours draw into the same image and have to redraw the same
                // pages, along with the groups nested in them.
                if (other != current && isPassThroughGroup(other)) {
                    auto* group = static_cast<LayerGroup*>(other);
                    markGroup(group, pages);
                    InvalidateGroupComposites(group->firstChild.get(), false, pages, false, true, true);
                }
            }
        }
        current = current->parent;
        if (current == nullptr) {
            break;
        }
        // Layer::MarkChanged climbs to the root by itself, so an outer ancestor can have
        // changeCount raised more than once in one call. Read the count as "has it changed", not
        // as a number of edits.
        if (markAncestorsChanged) {
            current->MarkChanged();
        }
        if (!climb) {
            break;
        }
        // From the first step up, the neighbours of every ancestor are looked at, whatever the
        // caller asked for at the starting level.
        siblings = true;
    }
}

ilImage* LayerGroup::GetImage() {
    if (!colorImage) {
        colorImage = om::RefPtr<ilImage>(new ilSmartImage(nullptr));
    }
    return colorImage.get();
}

// A pass-through group draws its children into params.target and needs one; without it the result
// is null. Any other group draws into colorImage, which doubles as its cache, and returns that
// image itself, not a copy. Both then run the same child loop over dirtyPages.
om::RefPtr<ilImage> LayerGroup::Composite(const CompositeParams& params) {
    CompositeParams request = params;
    om::RefPtr<ilImage> output;
    if (blendMode == LayerBlend::kPassThrough) {
        if (!params.target) {
            return {};
        }
        if (params.dirtyPages != nullptr) {
            // For an offset target only the requested pages count, so they replace whatever the
            // group had gathered; otherwise the request is added to the pages already stale.
            if (params.targetIsOffset) {
                dirtyPages = *params.dirtyPages;
            } else {
                dirtyPages.merge(*params.dirtyPages);
            }
        }
        output = params.target;
    } else {
        // The request's own pages do not prevent this early return: with the same filter and
        // nothing marked stale, the cached pixels already answer for them.
        if (colorImage && params.layerFilter == compositeFilter && !needsFullComposite &&
            dirtyPages.pages().empty()) {
            return colorImage;
        }
        compositeFilter = params.layerFilter;
        if (!colorImage) {
            colorImage = om::RefPtr<ilImage>(new ilSmartImage(nullptr));
            needsFullComposite = true;
        }
        // The request's pages are cleared with the group's own, so that no child lands on stale pixels;
        // a full rebuild also redraws the whole requested region, since it clears everything.
        if (params.dirtyPages != nullptr) {
            dirtyPages.merge(*params.dirtyPages);
        }
        if (needsFullComposite) {
            dirtyPages.addTile(params.region);
            clearBox(colorImage.get(), groupDataBounds(colorImage.get()));
        } else {
            // Children are blended over what is there, so a stale page has to go back to the fill
            // first; a translucent layer would otherwise be laid over its own earlier result.
            for (const auto& [key, part] : dirtyPages.pages()) {
                clearBox(colorImage.get(), part);
            }
        }
        output = colorImage;
        // The group's own image is kept in canvas coordinates, so an offset meant for the caller's
        // target must not reach the children.
        request.targetIsOffset = false;
    }
    om::RefPtr<PaintOps> ops(new PaintOps(output.get(), true));
    ops->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    if (!dirtyPages.pages().empty()) {
        for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
            // A clipped layer is drawn by CompositeChild as part of the base below it in the list.
            // If no base precedes it, or the base returns early, it is not drawn at all.
            if (!child->clippingMask) {
                CompositeParams copy = request;
                CompositeChild(child, copy, ops.get(), output.get(), 0, 0, nullptr);
            }
        }
    }
    // Cleared only after the loop: CompositeChild reads this set for every child and hands nested
    // groups a pointer to it.
    dirtyPages.clear();
    needsFullComposite = false;
    return output;
}

// Finds the child's content, draws the clipped layers that follow into it, then blends the result
// into outputImage over this group's dirtyPages. originX and originY are zero for a direct child
// and the base's position for a clipped one, whose output is the base's image. The bounds worked
// out below only decide whether there is anything to blend; they do not limit the area.
void LayerGroup::CompositeChild(Layer* child, CompositeParams& params, PaintOps* output, ilImage* outputImage,
                                int32_t originX, int32_t originY, ilImage* clipAlpha) {
    if (outputImage == nullptr && output != nullptr) {
        outputImage = output->target();
    }
    if (child == nullptr || outputImage == nullptr || (child->flags & uint32_t(params.layerFilter)) == 0 ||
        !child->IsCompositable()) {
        return;
    }
    om::RefPtr<ilImage> content;
    ilTile bounds{0, 0, 0, 0, 0, 1};
    LayerGroup* group = AsGroup(child);
    const bool passThroughChild = group != nullptr && group->blendMode == LayerBlend::kPassThrough;
    bool blend = true;
    if (group != nullptr) {
        CompositeParams copy = params;
        copy.dirtyPages = &dirtyPages;
        if (passThroughChild) {
            // The nested group blends its layers one by one into the same output, so there is no
            // image left to blend afterwards.
            copy.target = outputImage;
            group->Composite(copy);
            blend = false;
        } else {
            // The nested group renders into its own image in canvas coordinates, so the caller's
            // target and offset are dropped from the copy.
            copy.target.reset();
            copy.targetIsOffset = false;
            content = group->Composite(copy);
            bounds = groupDataBounds(content.get());
        }
    } else if (child == params.strokeLayer && params.strokeSource != nullptr && params.dirtyPages != nullptr &&
               params.strokeOps != nullptr) {
        // The origin follows the output: an offset target takes the stroke at the canvas origin.
        const int32_t origin[2] = {params.targetIsOffset ? params.offsetX : 0,
                                   params.targetIsOffset ? params.offsetY : 0};
        CompositeLiveStroke(child, params.dirtyPages->bounds(), outputImage, origin, params.strokeSource,
                            params.strokeOps, params.strokeDirect);
        blend = false;
    } else {
        child->ShrinkWrap(false, true);
        content = child->GetImage();
        child->GetBounds(bounds, true, false);
        // A layer mask, and a layer whose untouched pixels are not transparent, act wherever they are
        // composited, data or not.
        if (child->blendMode == LayerBlend::kLayerMask || child->blendMode == LayerBlend::kLayerMaskInverse ||
            !ImageFillIsZero(content.get())) {
            bounds = dirtyPages.bounds();
        }
    }
    if (params.prepareLayers) {
        // Called for its side effect of bringing the stored thumbnail up to date; the returned
        // image is not used. It stands before the early return so that layers without pixels are
        // served too.
        child->GetThumbnail(&params.region, params.offsetX, params.offsetY, params.scale);
    }
    if (!blend || !content || bounds.isEmpty() || passThroughChild) {
        return;
    }
    const int32_t ox = params.targetIsOffset ? params.offsetX : 0;
    const int32_t oy = params.targetIsOffset ? params.offsetY : 0;
    const int32_t lx = child->GetPositionX(), ly = child->GetPositionY();
    auto blender = LayerBlender(child->blendMode);
    blender->set_option(child->HasOnlyPassThroughParents());
    // With an offset target at offsetX 256, a direct child gets 0 - 256 = -256. A clipped layer
    // gets its base's lx unchanged, because the offset is switched off while the base's clipped
    // layers are drawn.
    blender->set_output(outputImage, originX - ox, originY - oy);
    om::RefPtr<ilImage> source = child->CompositeStrokeOver(&dirtyPages);
    if (!child->clippingMask) {
        const bool saved = params.targetIsOffset;
        // The base's image is not offset, so the nested calls must not subtract the offset. The
        // saved value is put back before the function returns to its caller.
        params.targetIsOffset = false;
        om::RefPtr<PaintOps> clipOps;
        om::RefPtr<ilImage> alpha;
        for (Layer* sibling = child->next.get(); sibling != nullptr && sibling->clippingMask;
             sibling = sibling->next.get()) {
            if (!sibling->visible) {
                continue;
            }
            // Set up at the first visible clipped layer, so a base without any pays nothing. The
            // alpha is taken before a sibling is drawn, and every sibling gets that same mask.
            if (!clipOps) {
                clipOps = om::RefPtr<PaintOps>(new PaintOps(source.get(), true));
                clipOps->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
                ilTile area = dirtyPages.bounds();
                // Moves the stale area from canvas to layer coordinates: a page at x 512 on a
                // layer placed at 100 is at 412 in its image.
                area.x -= lx;
                area.y -= ly;
                alpha = AlphaChannelOf(source.get(), area);
            }
            CompositeChild(sibling, params, clipOps.get(), source.get(), lx, ly, alpha.get());
        }
        params.targetIsOffset = saved;
    }
    blender->set_source(source.get(), lx, ly, false);
    // A clipping layer drawn into its base takes only its own opacity: the pass-through groups' opacity
    // reaches it once, through the base.
    const bool intoBase = child->clippingMask && clipAlpha != nullptr;
    // In a pass-through group nobody blends the group as a whole, so its opacity is folded into
    // each layer: 0.5 in a group of 0.5 draws at 0.25. In any other group the layer uses its own
    // 0.5, and the group's opacity is applied when its image is blended.
    blender->set_opacity(blendMode == LayerBlend::kPassThrough && !intoBase ? child->GetEffectiveOpacity()
                                                                            : child->opacity);
    if (child->clippingMask && clipAlpha != nullptr) {
        blender->set_mask(clipAlpha, originX, originY, false);
    }
    blender->blend_tiles(dirtyPages);
}

void LayerGroup::ReleaseCachedPages() {
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        child->ReleaseCachedPages();
    }
}

void LayerGroup::UpdateComposite() {
    if (blendMode != LayerBlend::kPassThrough && (needsFullComposite || !dirtyPages.pages().empty())) {
        CompositeParams params;
        params.layerFilter = compositeFilter;
        // Composite merges the request into dirtyPages and later clears that set, so it is given a
        // copy instead of a pointer to the member itself.
        const ilPageTileManager pages = dirtyPages;
        params.dirtyPages = &pages;
        Composite(params);
    }
}

void LayerGroup::RebuildCachedImage(bool force) {
    if (blendMode == LayerBlend::kPassThrough) {
        return;
    }
    // The composite has to be current first, because the base class derives its cached image and
    // downsample levels from colorImage.
    UpdateComposite();
    Layer::RebuildCachedImage(force);
}

// Nested groups are settled first because the count below reads their results. Only the handles of
// plain layers are looked up; a child group is judged by its members.
void LayerGroup::MarkTransformSet(const std::vector<int64_t>& handles) {
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        if (LayerGroup* group = AsGroup(child)) {
            group->MarkTransformSet(handles);
        }
    }
    childrenInTransformSet = childrenOutsideTransformSet = 0;
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        if (LayerGroup* group = AsGroup(child)) {
            // A group that cannot move as one counts on both sides, which makes this group mixed
            // and so rendered child by child as well.
            if (!group->transformAsUnit) {
                ++childrenInTransformSet;
                ++childrenOutsideTransformSet;
            } else if (group->childrenInTransformSet < 1) {
                ++childrenOutsideTransformSet;
            } else {
                ++childrenInTransformSet;
            }
        } else if (std::find(handles.begin(), handles.end(), child->handle) != handles.end()) {
            ++childrenInTransformSet;
        } else {
            ++childrenOutsideTransformSet;
        }
    }
    // Two children in the set and one outside make a mixed group, giving false. All in, none in,
    // or no children at all give true, but never for a pass-through group, which has no single
    // image to transform.
    transformAsUnit = blendMode != LayerBlend::kPassThrough &&
                      !(childrenInTransformSet > 0 && childrenOutsideTransformSet > 0);
}

// Leaves transformAsUnit false throughout the subtree, so RenderTransformed takes the
// child-by-child way until MarkTransformSet runs again.
void LayerGroup::ClearTransformSet() {
    for (Layer* child = firstChild.get(); child != nullptr; child = child->next.get()) {
        if (LayerGroup* group = AsGroup(child)) {
            group->ClearTransformSet();
        }
    }
    childrenInTransformSet = childrenOutsideTransformSet = 0;
    transformAsUnit = false;
}
