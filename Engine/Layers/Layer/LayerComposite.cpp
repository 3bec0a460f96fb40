// Compositing one layer into a target: the blend of a layer with its clipping run, the clipping run
// itself and the live-stroke step.
#include "Layers/Layer/LayerComposite.h"

#include <algorithm>
#include <memory>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/PageTileManager.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "PaintOps/LayerChainImageCache.h"
#include "PaintOps/MaskingPaintOps.h"
#include "PaintOps/PaintOps.h"

namespace {

// A smart image reports the box of its stored data, which may start anywhere; a plain image counts
// as full from (0, 0) to its size. Null gives the empty box, so callers need only test isEmpty().
ilTile dataBounds(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    } else if (image != nullptr) {
        image->validate();
        box = ilTile{0, 0, 0, image->size.x, image->size.y, 1};
    }
    return box;
}

ilTile moved(ilTile box, int32_t dx, int32_t dy) {
    box.x += dx;
    box.y += dy;
    return box;
}

// A null list means no restriction, while an empty list admits no layer. Layers are matched by
// handle and not by address, so an exact copy of a listed layer, which keeps its handle, matches
// too.
bool inList(const std::vector<Layer*>* layers, const Layer* layer) {
    if (layers == nullptr) {
        return true;
    }
    return std::any_of(layers->begin(), layers->end(),
                       [layer](const Layer* l) { return l != nullptr && l->handle == layer->handle; });
}

// Untouched pixels that are not transparent, and the layer-mask modes, act on the whole region.
bool actsOnWholeRegion(Layer* layer) {
    return !ImageFillIsZero(layer->GetImage()) || layer->blendMode == LayerBlend::kLayerMask ||
           layer->blendMode == LayerBlend::kLayerMaskInverse;
}

// Called for its effect on the layer: GetThumbnail brings the stored thumbnail up to date for this
// region and origin, and the copy it hands back is dropped at once.
void refreshThumbnail(Layer* layer, const ilTile& region, const int32_t origin[2]) {
    layer->GetThumbnail(&region, origin[0], origin[1], 1.0f);
}

}  // namespace

// A mode whose blender is missing or is not a GenericBlender falls back to mode 0, normal, because
// the callers need set_source, set_mask and set_opacity from that class.
std::shared_ptr<npc::GenericBlender> LayerBlender(int32_t mode) {
    auto blender = std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(mode));
    return blender ? blender : std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(0));
}

// Gives a one-channel image at the same coordinates as the source. Its fill is zero, so pixels
// outside box read as no coverage; a null image or an empty box gives an image that is zero
// throughout.
om::RefPtr<ilImage> AlphaChannelOf(ilImage* image, const ilTile& box) {
    const uint8_t zero = 0;
    om::RefPtr<ilImage> alpha(new ilSmartImage(ilPixel(ilUChar, 1, &zero)));
    if (image == nullptr || box.isEmpty()) {
        return alpha;
    }
    // Working in strips bounds the buffers by the width of the box, not its height. A box 300 rows
    // high is read as strips of 128, 128 and 44 rows.
    constexpr int32_t kRows = 128;
    std::vector<uint8_t> rgba(size_t(box.nx) * kRows * 4);
    std::vector<uint8_t> a(size_t(box.nx) * kRows);
    for (int32_t y = box.y; y < box.y + box.ny; y += kRows) {
        const int32_t rows = std::min(kRows, box.y + box.ny - y);
        image->getTile(box.x, y, 0, box.nx, rows, 1, rgba.data(), box.x, y, 0, box.nx, rows, 1, nullptr);
        const size_t n = size_t(box.nx) * size_t(rows);
        for (size_t i = 0; i < n; ++i) {
            a[i] = rgba[i * 4 + 3];
        }
        alpha->setTile(box.x, y, 0, box.nx, rows, 1, a.data(), box.x, y, 0, box.nx, rows, 1, nullptr);
    }
    return alpha;
}

// The first 32-bit word of a four-channel fill, the first byte of a one-channel one: zero means the
// untouched pixels are transparent.
bool ImageFillIsZero(ilImage* image) {
    if (image == nullptr) {
        return true;
    }
    image->validate();
    const ilPixel& fill = image->fill;
    const int32_t bytes = fill.count >= 4 ? 4 : 1;
    for (int32_t i = 0; i < bytes && i < int32_t(sizeof(fill.data)); ++i) {
        if (reinterpret_cast<const uint8_t*>(fill.data)[i] != 0) {
            return false;
        }
    }
    return true;
}

// Tests the layer's own opacity, not the product with its groups. The comparison is in double
// precision, so an opacity stored as 0.002f, slightly more than 0.002 once widened, still passes.
bool Layer::IsCompositable() const {
    return IsEffectivelyVisible() && double(opacity) > kLayerInvisibleOpacity && !isMask && !isStencil;
}

// Blends one layer into the target, whose pixel (0, 0) lies at the destination layer's position on
// the canvas. With clipBase the target is instead the base image, region is in the base's
// coordinates and origin says where that image lies. force draws a clipping mask like an ordinary
// layer, unclipped, and leaves out the clipping run above the layer. The result is false when
// there was nothing to blend.
bool CompositeLayer(Layer* layer, PaintOps* target, const ilTile& region, const int32_t origin[2],
                    bool updateThumbnail, int32_t layerFilter, Layer* destination, bool ownOpacity,
                    ilImage* clipBase, bool force, const std::vector<Layer*>* onlyLayers) {
    if (layer == nullptr || target == nullptr || target->target() == nullptr) {
        return false;
    }
    if (!force && clipBase == nullptr && layer->clippingMask) {
        return false;  // a clipping mask is only ever drawn onto its base
    }
    ilImage* targetImage = target->target();
    ilPageTileManager pages;
    pages.addTile(region);
    const int32_t dx = destination != nullptr ? destination->GetPositionX() : 0;
    const int32_t dy = destination != nullptr ? destination->GetPositionY() : 0;
    const int32_t ox = origin[0], oy = origin[1];
    const bool clipped = !force && clipBase != nullptr && layer->clippingMask;

    bool blended = false;
    ilTile rect{0, 0, 0, 0, 0, 1};
    LayerGroup* group = LayerGroup::AsGroup(layer);
    if (group != nullptr) {
        CompositeParams params;
        params.layerFilter = layerFilter;
        params.region = region;
        params.prepareLayers = updateThumbnail;
        params.offsetX = ox;
        params.offsetY = oy;
        params.dirtyPages = &pages;
        params.destinationX = dx;
        params.destinationY = dy;
        // A pass-through group has no image of its own here: its children blend straight into the
        // target, so this branch returns before the blender is set up, and reports true whatever
        // the children drew.
        if (group->blendMode == LayerBlend::kPassThrough) {
            params.target = targetImage;
            if (dx != 0 || dy != 0) {
                // The children land in the destination's coordinates: the target's origin lies at -d.
                params.targetIsOffset = true;
                params.offsetX = -dx;
                params.offsetY = -dy;
            }
            group->Composite(params);
            if (updateThumbnail) {
                refreshThumbnail(layer, region, origin);
            }
            return true;
        }
        // Any other group is composited into an image first, and the data box of that image
        // decides where to blend.
        rect = dataBounds(group->Composite(params).get());
    } else if (clipped) {
        // The whole region is taken, since the coverage mask set below confines the result to the
        // base.
        rect = region;
    } else {
        // The bounds are read after ShrinkWrap and for data only. Layers that also change pixels
        // outside their data are caught by actsOnWholeRegion; without that test a layer-mask mode
        // would stop at the edge of the layer's own pixels.
        layer->ShrinkWrap(false, false);
        layer->GetBounds(rect, false, true);
        if (actsOnWholeRegion(layer)) {
            rect = region;
        } else {
            rect = moved(rect, layer->GetPositionX(), layer->GetPositionY());
        }
    }

    if (!rect.isEmpty() && !(group != nullptr && group->blendMode == LayerBlend::kPassThrough)) {
        auto blender = LayerBlender(layer->blendMode);
        blender->set_option(layer->HasOnlyPassThroughParents());
        const int32_t px = layer->GetPositionX(), py = layer->GetPositionY();
        // Blend coordinates are canvas coordinates less the destination shift; in the clipped placement
        // the target is the base image, whose origin lies at the shift.
        ilTile blendRect;
        // Example: a base at x = 100 and a destination at x = 20 give ox = 80. A region starting
        // at 0 in the base then blends from 80, and strokeRegion starts at 80 + 20 = 100, its
        // canvas position. A clipping layer at x = 130 has its source placed at 110, which is 30
        // pixels into the base.
        if (clipped) {
            blender->set_output(targetImage, ox, oy);
            blendRect = moved(rect, ox, oy);
        } else {
            blender->set_output(targetImage, 0, 0);
            blendRect = ilTile::intersection(moved(rect, -dx, -dy), moved(region, -dx, -dy));
            if (group == nullptr && !ImageFillIsZero(layer->GetImage())) {
                blendRect = moved(rect, -dx, -dy);
            }
        }
        // A target whose bounds do not grow takes only what lands inside them.
        if (ilSmartImage* smart = ilSmartImage::isSmartImage(targetImage); smart != nullptr && !smart->autoGrows()) {
            // fixedBounds is in the target's own coordinates, so in the clipped placement it needs
            // the same shift as set_output.
            blendRect = ilTile::intersection(blendRect, clipped ? moved(smart->fixedBounds, ox, oy) : smart->fixedBounds);
        }
        ilTile strokeRegion = moved(blendRect, dx, dy);  // canvas coordinates
        om::RefPtr<ilImage> source;
        if (layer->isMask || layer->isStencil) {
            // A one-channel layer shows through its tinted display image.
            ilTile local = moved(strokeRegion, -px, -py);
            // Opacity is left out of the display image because the blender applies it below;
            // applied in both places, 0.5 would act as 0.25.
            source = layer->GetImageForCompositing(&local, false, true, false, false);
        } else {
            source = layer->CompositeStrokeInRegion(&strokeRegion);
        }
        // The clipping run is drawn into source before source is blended, so the layer's blend
        // mode and opacity act on the base and its clipping layers as one picture. A clipping
        // layer does not enter here, which keeps the run from starting again from each of its
        // members.
        if (!force && !layer->clippingMask) {
            const int32_t shift[2] = {px - dx, py - dy};
            // The run's region is in the layer's own coordinates, wherever the result lands.
            layer->CompositeClippingLayers(source.get(), moved(region, -px, -py), shift, updateThumbnail,
                                           layerFilter, destination, ownOpacity, nullptr, nullptr, false,
                                           onlyLayers);
        }
        // A group's image is already in canvas coordinates, so only the destination shift applies;
        // adding the group's position would move it twice.
        if (group != nullptr) {
            blender->set_source(source.get(), -dx, -dy, false);
        } else {
            blender->set_source(source.get(), px - dx, py - dy, false);
        }
        // Drawn into its base, a clipping layer takes its own opacity: its groups' reaches it through the base.
        blender->set_opacity(ownOpacity || clipped ? layer->opacity : layer->GetEffectiveOpacity());
        if (clipped) {
            // The coverage was taken in the base's coordinates, hence the same shift as the
            // output.
            blender->set_mask(clipBase, ox, oy, false);
        }
        if (!blendRect.isEmpty()) {
            blender->blend_rect(blendRect);
        }
        blended = true;
    }
    if (updateThumbnail) {
        refreshThumbnail(layer, region, origin);
    }
    return blended;
}

// Foretells whether an unforced CompositeLayer without a clip base can leave the target alone,
// without drawing. The answer leans to false: a group is reported as drawing even when it may turn
// out empty, and the region is not considered. The bounds steps mirror the plain-layer branch of
// CompositeLayer and have to change together with it.
bool CompositeLayerBlendsNothing(Layer* layer) {
    if (layer == nullptr || layer->clippingMask) {
        return true;
    }
    if (LayerGroup::AsGroup(layer) != nullptr) {
        return false;
    }
    layer->ShrinkWrap(false, false);
    ilTile rect{0, 0, 0, 0, 0, 1};
    layer->GetBounds(rect, false, true);
    return rect.isEmpty() && !actsOnWholeRegion(layer);
}

void Layer::CompositeClippingLayers(ilImage* baseImage, const ilTile& area, const int32_t shift[2],
                                    bool updateThumbnail, int32_t layerFilter, Layer* destination, bool ownOpacity,
                                    LayerChainImageCache* cache, Layer* stopLayer, bool storeInCache,
                                    const std::vector<Layer*>* onlyLayers) {
    if (baseImage == nullptr || !next || !next->clippingMask || area.isEmpty()) {
        return;
    }
    // A clipping layer acts on its base only. Where the base holds no pixels (its untouched pixels being
    // transparent) nothing may change: a layer-mask mode would otherwise turn the transparent pixels
    // around the base into the background there, and the display, which blends the base over whole pages,
    // would show what the merges and the flattened stack, which blend only the base's box, do not.
    ilTile region = area;
    if (ImageFillIsZero(baseImage)) {
        region = ilTile::intersection(region, dataBounds(baseImage));
        if (region.isEmpty()) {
            return;
        }
    }
    Layer* start = next.get();
    std::vector<int32_t> ids;
    if (cache != nullptr) {
        std::vector<int32_t> key;
        // Hidden layers are part of the key too. The key ends before the stop layer, so a stored
        // result that includes that layer is not asked for.
        for (Layer* l = next.get(); l != nullptr && l->clippingMask && l != stopLayer; l = l->next.get()) {
            key.push_back(l->id());
        }
        int32_t lastId = 0;
        if (!key.empty() && cache->FindLongestPrefix(key, &lastId, om::RefPtr<ilImage>(baseImage))) {
            // Rebuilds ids up to the last layer the stored result covers, so that later entries
            // are filed under the full prefix. With a run of ids 1, 2, 3 and lastId 2, ids becomes
            // 1, 2 and drawing resumes at 3.
            Layer* l = next.get();
            for (; l != nullptr && l->clippingMask; l = l->next.get()) {
                ids.push_back(l->id());
                if (l->id() == lastId) {
                    break;
                }
            }
            if (l == nullptr || !l->clippingMask) {
                return;  // the run ended before the stored prefix did
            }
            start = l->next.get();
        }
    }
    om::RefPtr<ilImage> coverage;
    om::RefPtr<PaintOps> ops;
    bool beforeStop = true;
    for (Layer* l = start; l != nullptr && l->clippingMask; l = l->next.get()) {
        // Once the stop layer is reached this stays false: that layer and those above it are still
        // drawn, but their results are not offered to the cache.
        beforeStop = beforeStop && l != stopLayer;
        // The id is recorded before the visibility test, to match the lookup key, which includes
        // hidden layers. With layer 2 of 1, 2, 3 hidden, results are stored under (1) and (1, 2,
        // 3).
        ids.push_back(l->id());
        if (!l->visible || !inList(onlyLayers, l)) {
            continue;
        }
        // Made on the first layer that is drawn, so a run with nothing to show costs no alpha
        // copy. It must come before that first draw, which changes baseImage.
        if (!coverage) {
            // Every clipping layer is clipped to the base as it was before the run.
            coverage = AlphaChannelOf(baseImage, region);
            ops = om::RefPtr<PaintOps>(new PaintOps(baseImage, true));
            ops->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
        }
        CompositeLayer(l, ops.get(), region, shift, updateThumbnail, layerFilter, destination, ownOpacity,
                       coverage.get(), false, nullptr);
        if (cache != nullptr && storeInCache && beforeStop) {
            cache->Add(ids, om::RefPtr<ilImage>(baseImage));
        }
    }
}

// Shows one canvas page of a layer with the unfinished stroke in it. The stroked pixels are made
// in layer coordinates, joined with the layer's display settings by one of two routes, then
// blended into output, where the canvas origin lies at origin.
void CompositeLiveStroke(Layer* layer, const ilTile& page, ilImage* output, const int32_t origin[2],
                         MaskingPaintOps* strokeSource, PaintOps* strokeOps, bool strokeDirect) {
    if (layer == nullptr || output == nullptr || strokeSource == nullptr || page.isEmpty()) {
        return;
    }
    const int32_t px = layer->GetPositionX(), py = layer->GetPositionY();
    const ilTile local{page.x - px, page.y - py, 0, page.nx, page.ny, 1};
    ilImage* stroked = strokeSource->paint_image(local);
    if (stroked == nullptr) {
        return;
    }
    om::RefPtr<ilImage> source;
    if (strokeDirect) {
        // Both routes ask for the effective opacity in the source itself, which is why no opacity
        // is set on the blender further down.
        source = layer->GetCompositeImage(&local, stroked, true, true);
    } else {
        if (strokeOps == nullptr || strokeOps->target() == nullptr) {
            return;
        }
        om::RefPtr<ilImage> colour(stroked);
        stroked->validate();
        if (stroked->size.c == 1) {
            // A mask or stencil layer being painted: its strokes show in its mask colour.
            om::RefPtr<ilImage> tinted(new ilSmartImage(nullptr));
            PaintOps tint(tinted.get(), true);
            const uint32_t word = layer->maskColor.toRGBA8();
            // Split from the low byte up by shifts, so the order of the bytes does not depend on
            // the machine.
            const uint8_t pixel[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
            tint.set_blend_op(kFactorOne, kFactorZero);
            tint.fill_rect(local.x, local.y, local.nx, local.ny, pixel, nullptr);
            // These factors drop the source's colour and scale what is already there by the
            // source's alpha, so the fill with the mask colour has to come first.
            tint.set_blend_op(kFactorZero, kFactorSourceAlpha);
            tint.rect_copy(local.x, local.y, local.nx, local.ny, stroked, local.x, local.y, nullptr, 1.0f, 1.0f);
            colour = tinted;
        }
        // Factors one and zero overwrite, so nothing left in the stroke target from an earlier
        // page shows through in this rectangle.
        strokeOps->set_blend_op(kFactorOne, kFactorZero);
        strokeOps->rect_copy(local.x, local.y, local.nx, local.ny, colour.get(), local.x, local.y, nullptr, 1.0f,
                             1.0f);
        layer->RenderInto(&local, strokeOps, true, true);
        source = om::RefPtr<ilImage>(strokeOps->target());
    }
    auto blender = LayerBlender(layer->blendMode);
    blender->set_option(layer->HasOnlyPassThroughParents());
    blender->set_output(output, 0, 0);
    // Example: with the page at x = 128, the layer at 100 and origin 10, local starts at 28 and
    // the source lies at 110, so its pixel 28 lands on 138, the left edge of the rectangle blended
    // below.
    blender->set_source(source.get(), origin[0] + px, origin[1] + py, false);
    blender->blend_rect(ilTile{page.x + origin[0], page.y + origin[1], 0, page.nx, page.ny, 1});
}

// Places the top left corner of the image's data box at offset. pages holds one byte per 128-pixel
// page, row by row for a canvas of the given width, and only pages with a non-zero byte are
// blended. A null or empty list blends the whole box in one go.
void BlendImageInPages(npc::Blender* blender, int32_t width, const int32_t offset[2], ilImage* image,
                       const std::vector<uint8_t>* pages) {
    if (blender == nullptr || image == nullptr) {
        return;
    }
    ilTile bounds = dataBounds(image);
    auto* generic = dynamic_cast<npc::GenericBlender*>(blender);
    const auto setSource = [&](int32_t x, int32_t y) {
        if (generic != nullptr) {
            generic->set_source(image, x, y, false);
        } else {
            blender->set_input(npc::GenericBlender::kSource, image, x, y, false);
        }
    };
    if (pages == nullptr || pages->empty()) {
        setSource(offset[0] - bounds.x, offset[1] - bounds.y);
        blender->blend_rect(ilTile{offset[0], offset[1], 0, bounds.nx, bounds.ny, 1});
        return;
    }
    int32_t x = offset[0], y = offset[1];
    // Parts left of or above the canvas are cut off first, because integer division rounds towards
    // zero and would count them into page 0. The placement is unchanged: offset -30 with a box
    // from 5, 100 wide, becomes a box from 35, 70 wide, at 0, and the source shift is -35 either
    // way.
    if (x < 0) {
        bounds.x -= x;
        bounds.nx += x;
        x = 0;
    }
    if (y < 0) {
        bounds.y -= y;
        bounds.ny += y;
        y = 0;
    }
    if (bounds.nx <= 0 || bounds.ny <= 0) {
        return;
    }
    setSource(x - bounds.x, y - bounds.y);
    // Rounded up, so a partial last page counts: a width of 300 gives 3 pages per row.
    const int32_t perRow = (std::max(width, 0) + 127) / 128;
    const ilTile rect{x, y, 0, bounds.nx, bounds.ny, 1};
    for (int32_t row = y / 128; row < (y + bounds.ny + 127) / 128; ++row) {
        for (int32_t col = x / 128; col < (x + bounds.nx + 127) / 128; ++col) {
            const int64_t index = int64_t(row) * perRow + col;
            // Without the column test, a page past the right edge would read the flag of the next
            // row: with 3 pages per row, column 3 of row 0 has index 3, which is column 0 of row
            // 1. Pages beyond the end of the list count as not flagged.
            if (col >= perRow || index >= int64_t(pages->size()) || (*pages)[size_t(index)] == 0) {
                continue;
            }
            // Edge pages are cut to the image's rectangle, so nothing outside the data box is
            // blended.
            const ilTile part = ilTile::intersection(rect, ilTile{col * 128, row * 128, 0, 128, 128, 1});
            if (!part.isEmpty()) {
                blender->blend_rect(part);
            }
        }
    }
}
