// Copying a layer's pixels out of the stack (optionally through the selection), putting an image back into
// a layer, and the canvas box of the visible layers.
#include "BrushRendering/GenericBlender.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PixelEditMasks.h"
#include "PaintOps/PaintOps.h"

using pixeledit::dataBox;
using pixeledit::freeCoverage;
using pixeledit::kEmptyBox;

namespace {

// Moves pixels between layers and free-standing images by translating boxes among canvas, layer
// and selection coordinates. Copying out picks one of three routes: the selection layer itself, a
// copy cut by the selection, or a whole copy reduced by the paint mask. Putting back makes the
// target layer current for the time of the edit, writes through the selection or replaces
// everything, then restores the former current layer and invalidates the canvas. The bounds query
// walks the layers, enters pass-through groups and joins the boxes it finds.
ilTile layerStackImageCopyMoved(ilTile box, int32_t dx, int32_t dy) {
    box.x += dx;
    box.y += dy;
    return box;
}

// A copy of the image that keeps its pixels when the source is changed later: a smart copy reads its pages
// from the source on demand, so it takes them all now.
om::RefPtr<ilSmartImage> layerStackImageCopyDetachedCopy(ilImage* source) {
    om::RefPtr<ilSmartImage> copy(new ilSmartImage(source));
    copy->realizeAllPages();
    return copy;
}

// The new image has the source's fill and no pixels. The source is validated first, before its
// fill is read.
om::RefPtr<ilSmartImage> emptyLike(ilImage* source) {
    source->validate();
    ilPixel fill = source->fill;
    return om::RefPtr<ilSmartImage>(new ilSmartImage(fill));
}

}  // namespace

// x and y receive the canvas position of the copy's pixel 0,0, and stay 0 when nothing is
// returned. Returns null if the handle names no layer or the layer yields no image.
om::RefPtr<ilImage> LayerStack::CopyLayerImage(int64_t handle, bool limitToSelection, int32_t& x, int32_t& y) {
    x = y = 0;
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr) {
        return nullptr;
    }
    om::RefPtr<ilImage> source;
    // A mask gives its own refreshed image, while another layer gives the image it would be
    // composited with.
    if (layer->isMask) {
        layer->RefreshImage(false, false);
        source = om::RefPtr<ilImage>(layer->GetImage());
    } else {
        source = layer->GetImageForCompositing(nullptr, true, true, false, true);
    }
    if (!source) {
        return nullptr;
    }
    const int32_t lx = layer->GetPositionX(), ly = layer->GetPositionY();
    const ilTile sourceBox = dataBox(source.get());
    om::RefPtr<ilSmartImage> copy;

    if (layer == selectionLayer.get()) {
        // Here the pixels are rewritten in canvas coordinates and the bounds are set to the
        // canvas, so x and y stay 0. With the layer at 5,5, a pixel at 10,20 ends up at 15,25.
        if (layer->IsMaskAllRevealing()) {
            copy = emptyLike(source.get());
            if (!sourceBox.isEmpty()) {
                copy->copyTile(sourceBox.x + lx, sourceBox.y + ly, 0, sourceBox.nx, sourceBox.ny, 1, source.get(),
                               sourceBox.x, sourceBox.y, 0, nullptr, 1);
            }
            copy->setBounds(GetCanvasRect(), true);
        } else {
            // Otherwise the copy keeps the layer's coordinates and reports the layer's position.
            copy = layerStackImageCopyDetachedCopy(source.get());
            copy->shrinkWrap(true);
            x = lx;
            y = ly;
        }
        return om::RefPtr<ilImage>(copy.get());
    }

    ilImage* selection = selectionLayer ? selectionLayer->colorImage.get() : nullptr;
    // A missing, disabled or empty selection does not limit the copy. Such a call goes on to the
    // whole copy at the end, which applies the paint mask; this branch does not.
    if (limitToSelection && selection != nullptr && selectionLayer->maskEnabled && !dataBox(selection).isEmpty()) {
        source->validate();
        const uint8_t zero[4] = {0, 0, 0, 0};
        // A single-channel source stays single-channel and others get four channels. The zero fill
        // is what shows where the selection lets nothing through.
        copy = om::RefPtr<ilSmartImage>(new ilSmartImage(ilPixel(ilUChar, source->size.c == 1 ? 1 : 4, zero)));
        const int32_t sx = selectionLayer->GetPositionX(), sy = selectionLayer->GetPositionY();
        const bool allMasked = selectionLayer->IsMaskAllRevealing();
        // Canvas boxes. A selection whose fill frees every pixel outside its box limits nothing there.
        ilTile box = layerStackImageCopyMoved(sourceBox, lx, ly);
        // In this case nothing outside the selection's box is freed, so the copy needs no more
        // than the overlap.
        if (allMasked) {
            box = ilTile::intersection(box, layerStackImageCopyMoved(dataBox(selection), sx, sy));
        }
        if (!box.isEmpty()) {
            // The coverage is asked for in the selection's own coordinates, hence the shift back
            // by its position.
            om::RefPtr<ilSmartImage> free = freeCoverage(selection, layerStackImageCopyMoved(box, -sx, -sy));
            auto blender = LayerBlender(LayerBlend::kReplace);
            blender->set_output(copy.get(), 0, 0);
            // The copy's origin is the corner of box. With the layer at 100,50 and the box at
            // 120,60, the offset is -20,-10, so copy pixel 0,0 takes source pixel 20,10. The mask
            // is shifted by the same rule.
            blender->set_source(source.get(), lx - box.x, ly - box.y, false);
            blender->set_mask(free.get(), sx - box.x, sy - box.y, false);
            blender->blend_rect(ilTile{0, 0, 0, box.nx, box.ny, 1});
            copy->shrinkWrap(true);
            if (allMasked) {
                // Only what the selection frees can hold pixels.
                free->shrinkWrap(true);
                const ilTile freed = layerStackImageCopyMoved(dataBox(free.get()), sx - box.x, sy - box.y);
                copy->setBounds(ilTile::intersection(dataBox(copy.get()), freed), true);
            }
        }
        // Set for an empty box too, where the copy comes back without pixels.
        x = box.x;
        y = box.y;
        return om::RefPtr<ilImage>(copy.get());
    }

    copy = layerStackImageCopyDetachedCopy(source.get());
    const ilTile maskBox = dataBox(paintMask.get());
    if (paintMask && !maskBox.isEmpty()) {
        // The paint mask takes away what it masks off, as a stroke would not reach it.
        const ilTile region =
            ilTile::unionBox(sourceBox, ilTile::unionBox(layerStackImageCopyMoved(maskBox, -lx, -ly), layerStackImageCopyMoved(canvasRect, -lx, -ly)));
        PaintOps ops(copy.get(), true);
        // The mask adds no colour; it only scales what is there by one minus its alpha. An alpha
        // of 255 clears a pixel and an alpha of 0 leaves it unchanged.
        ops.set_blend_op(kFactorZero, kFactorOneMinusSourceAlpha);
        // The region is in the layer's coordinates, whereas the paint mask is read in canvas
        // coordinates, so the layer's position is added for the source.
        ops.rect_copy(region.x, region.y, region.nx, region.ny, paintMask.get(), region.x + lx, region.y + ly, nullptr,
                      1.0f, 1.0f);
    }
    x = lx;
    y = ly;
    // Shrunk last, because the paint mask may have emptied pixels at the edges.
    copy->shrinkWrap(true);
    return om::RefPtr<ilImage>(copy.get());
}

// The image is taken in the layer's own coordinates: its pixel 0,0 goes to the layer's pixel 0,0.
// A null image, an unknown handle or a shape layer makes the call do nothing.
void LayerStack::ReplaceLayerImage(ilImage* image, int64_t handle, bool redraw, bool onlyInSelection) {
    Layer* layer = FindLayerByHandle(handle);
    if (image == nullptr || layer == nullptr || Layer::AsShapeLayer(layer) != nullptr) {
        return;
    }
    // Keeps the layer alive through the switches of the current layer and the change notice below.
    om::RefPtr<Layer> hold(layer);
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    // Stays -1 when the target is current already, which tells the end of the method that there is
    // nothing to restore.
    int32_t previous = -1;
    if (layer != currentLayer.get()) {
        previous = IndexOfLayer(currentLayer.get(), true);
        SetCurrentLayer(IndexOfLayer(layer, true), false, false, true);
    }
    layer->EnsureStencilImage();
    // Has to come after the switch above, so that the paint operations belong to the target layer.
    PaintOps* ops = BindPaintOps();
    ilImage* target = layer->GetImage();
    if (target == nullptr) {
        return;
    }
    const int32_t lx = layer->GetPositionX(), ly = layer->GetPositionY();
    // Editing the selection layer itself is not limited by the selection; it takes the full
    // replacement below.
    if (onlyInSelection && selectionLayer.get() != currentLayer.get() && HasSelection()) {
        layer->ShrinkWrap(false, false);
        ilImage* selection = selectionLayer->colorImage.get();
        // The selection's position relative to the layer, as the blend runs in the layer's
        // coordinates.
        const int32_t sx = selectionLayer->GetPositionX() - lx, sy = selectionLayer->GetPositionY() - ly;
        // Outside its box a selection of fill 0 frees every pixel.
        ilTile rect = layerStackImageCopyMoved(dataBox(selection), sx, sy);
        if (!selectionLayer->IsMaskAllRevealing()) {
            // The target's box is included so that old pixels the new image does not cover are
            // replaced as well.
            rect = ilTile::unionBox(rect, ilTile::unionBox(dataBox(image), dataBox(target)));
        }
        if (!rect.isEmpty()) {
            om::RefPtr<ilSmartImage> free = freeCoverage(selection, layerStackImageCopyMoved(rect, -sx, -sy));
            auto blender = LayerBlender(LayerBlend::kReplace);
            blender->set_output(target, 0, 0);
            blender->set_source(image, 0, 0, false);
            blender->set_mask(free.get(), sx, sy, false);
            blender->blend_rect(rect);
            if (ops != nullptr) {
                // The blend writes to the image directly, so the bound paint operations are told
                // which area changed.
                addChangedRect(*ops, rect);
            }
        }
    } else {
        DropStrokeBuffers(layer);
        image->validate();
        const ilPixel fill = image->fill;
        const ilTile old = dataBox(target);
        if (!old.isEmpty()) {
            // The old area takes the new image's fill first; otherwise old pixels outside the new
            // image's box would remain. The copy must follow, or this fill would wipe it out.
            target->fillTile(old.x, old.y, 0, old.nx, old.ny, 1, fill.data, nullptr, nullptr);
        }
        layer->ShrinkWrap(false, true);
        const ilTile box = dataBox(image);
        if (!box.isEmpty()) {
            target->copyTile(box.x, box.y, 0, box.nx, box.ny, 1, image, box.x, box.y, 0, nullptr, 1);
        }
    }
    layer->MarkChanged();
    InvalidateLayerImage(layer);
    MarkLayerChanged(hold, false);
    // Bound again now that the image has its new content, before the former layer is made current.
    BindPaintOps();
    if (previous > 0) {
        SetCurrentLayer(previous, selectionLayer.get() != currentLayer.get(), false, true);
    }
    // The selection's tint is part of the composite kept above the current layer: a new selection image
    // (a moved selection) is shown only once that composite is made again.
    if (layer == selectionLayer.get() && layer != currentLayer.get()) {
        RebuildAboveComposite();
    }
    InvalidateRect(canvasRect);
    // Without redraw the canvas is only marked as invalid, and showing it is left to a later
    // refresh.
    if (redraw) {
        RefreshScreen();
    }
}

// Gives a box in canvas coordinates, starting from the group's children or, for a null group, from
// the whole stack. If nothing visible holds pixels, the result is kEmptyBox.
ilTile LayerStack::GetVisibleContentBounds(LayerGroup* group, LayerStack* otherStack) {
    ilTile box = kEmptyBox;
    for (Layer* layer = group != nullptr ? group->firstChild.get() : firstLayer.get(); layer != nullptr;
         layer = layer->next.get()) {
        // Written as a negated comparison, so an opacity that is not a number is skipped too.
        if (!(double(layer->opacity) > kLayerInvisibleOpacity) || !layer->IsEffectivelyVisible()) {
            continue;
        }
        // A pass-through group is measured child by child, so its hidden children do not count.
        // Groups with another blend mode are measured by their own bounds. The inner call gets no
        // other stack, so that one is joined once, at the outer level.
        if (LayerGroup* inner = LayerGroup::AsGroup(layer); inner != nullptr &&
                                                            inner->GetBlendMode() == LayerBlend::kPassThrough) {
            box = ilTile::unionBox(box, GetVisibleContentBounds(inner, nullptr));
            continue;
        }
        layer->ShrinkWrap(false, false);
        ilTile bounds;
        layer->GetBounds(bounds, false, false);
        if (!bounds.isEmpty()) {
            // Bounds are relative to the layer: a box at 10,0 in a layer at 200,100 counts as
            // 210,100.
            box = ilTile::unionBox(box, layerStackImageCopyMoved(bounds, layer->GetPositionX(), layer->GetPositionY()));
        }
    }
    if (otherStack != nullptr) {
        // The other stack's box is joined without a shift, so both stacks must share one canvas
        // coordinate system.
        box = ilTile::unionBox(box, otherStack->GetVisibleContentBounds(nullptr, nullptr));
    }
    return box;
}
