// Clearing, filling and filtering layer images through the stack: the clears, the colour and flood fills,
// the flood selection for the fill tools, the colour adjustment and the trim of a baked layer to the
// canvas. Where the selection restricts an edit, the blends take its free coverage (see PixelEditMasks.h).
#include <algorithm>
#include <cmath>

#include "BrushRendering/GenericBlender.h"
#include "Image/Adjust/ColorAdjustImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PixelEditMasks.h"
#include "PaintOps/Fill/PagedFloodFill.h"
#include "PaintOps/Fill/PindleFloodFill.h"
#include "PaintOps/ImageBlender.h"
#include "PaintOps/PaintOps.h"

using pixeledit::dataBox;
using pixeledit::freeCoverage;
using pixeledit::kEmptyBox;

// Edits whole layer images: clears, fills, flood selections, colour adjustment and trimming. Most
// edits find the layer, turn canvas boxes into layer coordinates by subtracting the layer's
// position, change the pixels, then mark the layer changed and invalidate the area. The current
// layer can be written through the operations from BindPaintOps, while other layers are written
// directly or through a blender. A selection restricts an edit by its free coverage, computed just
// for the box at hand. Bounds are tightened around the edits, because later steps take the data
// box as the extent of the content.
void FillOperationDeleter::operator()(PindleFloodFillOperation* operation) const {
    delete operation;
}

namespace {

// The first byte also serves as the zero of a one-channel mask.
const uint8_t kClearPixel[4] = {0, 0, 0, 0};

// Subtracting a layer's position takes a canvas box into layer coordinates, and adding it takes
// the box back. With a layer at (30, 10), the canvas box at (0, 0) lies at (-30, -10) in the
// layer.
ilTile movedForPixels(ilTile box, int32_t dx, int32_t dy) {
    box.x += dx;
    box.y += dy;
    return box;
}

bool isShape(Layer* layer) {
    return Layer::AsShapeLayer(layer) != nullptr;
}

// The image's fill value becomes the clear pixel and its data bounds shrink to the pages that hold more
// than that value.
void settleCleared(ilImage* image) {
    if (image == nullptr) {
        return;
    }
    image->validate();
    // The fill is set before the bounds are tightened, because pages are compared with it. A
    // one-channel image takes one byte, the others four.
    image->setFill(ilPixel(ilUChar, image->size.c == 1 ? 1 : 4, kClearPixel));
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->tightenBounds();
    }
}

// A Replace blend of a constant pixel into the target (its own coordinates) over the box, through the
// free coverage of a selection placed at (maskX, maskY) in the target's coordinates when one is given.
void replaceWithPixel(ilImage* target, const uint8_t pixel[4], const ilTile& box, ilImage* selection, int32_t maskX,
                      int32_t maskY) {
    if (box.isEmpty()) {
        return;
    }
    auto blender = LayerBlender(LayerBlend::kReplace);
    blender->set_output(target, 0, 0);
    // The first channel goes into the lowest byte: 11, 22, 33, 44 in hex become 44332211.
    blender->set_colour(uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 |
                        uint32_t(pixel[3]) << 24);
    // Declared outside the branch, so the coverage is still held when blend_rect reads it.
    om::RefPtr<ilSmartImage> free;
    if (selection != nullptr) {
        // The coverage is asked for in the selection's own coordinates: a box at x 50 with maskX
        // 20 starts at 30 there.
        free = freeCoverage(selection, movedForPixels(box, -maskX, -maskY));
        blender->set_mask(free.get(), maskX, maskY, false);
    }
    blender->blend_rect(box);
}

// The canvas-sized trim of one layer image, in the layer's coordinates, down to its own fill value.
void trimToRect(Layer& layer, const ilTile& keep) {
    pixeledit::cutToRect(layer.colorImage.get(), keep, nullptr);
    pixeledit::cutToRect(layer.stencilImage.get(), keep, nullptr);
}

// Moves the colour and stencil pixels by the layer's position (each sum truncated toward zero) and sets
// the position to (0, 0).
void bakeLayerPosition(Layer& layer) {
    if (layer.positionX == 0.0f && layer.positionY == 0.0f) {
        return;
    }
    // Tightens the bounds first, so that the copy below moves no more than the box that holds
    // data.
    layer.ShrinkWrap(true, false);
    for (ilImage* image : {layer.colorImage.get(), layer.stencilImage.get()}) {
        ilSmartImage* smart = ilSmartImage::isSmartImage(image);
        if (smart == nullptr) {
            continue;
        }
        const ilTile box = dataBox(smart);
        if (box.isEmpty()) {
            continue;
        }
        // A copy reads its pages from the source on demand: it takes them all before the source is changed.
        om::RefPtr<ilSmartImage> snapshot(new ilSmartImage(smart));
        snapshot->realizeAllPages();
        smart->validate();
        const ilPixel fill = smart->fill;
        // The old place is wiped before the copy, or pixels that the new place does not cover
        // would stay behind.
        smart->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, fill.data, nullptr, nullptr);
        // The sum is truncated, not the position alone: -10 + 3.5 is -6.5 and gives -6, while 10 +
        // 3.5 gives 13.
        const int32_t tx = int32_t(std::trunc(double(box.x) + double(layer.positionX)));
        const int32_t ty = int32_t(std::trunc(double(box.y) + double(layer.positionY)));
        smart->copyTile(tx, ty, 0, box.nx, box.ny, 1, snapshot.get(), box.x, box.y, 0, nullptr, 1);
    }
    layer.ShrinkWrap(true, false);
    // Reset after the loop, since both images are moved by the same position.
    layer.positionX = layer.positionY = 0.0f;
}

}  // namespace

// ---- clearing ------------------------------------------------------------------------------------------

void LayerStack::ClearLayer(bool redraw) {
    Layer* layer = currentLayer.get();
    // Shape layers are left alone by every clear and fill here.
    if (layer == nullptr || isShape(layer)) {
        return;
    }
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    layer->ApplyStencil();
    layer->ShrinkWrap(false, false);
    PaintOps* ops = BindPaintOps();
    DropStrokeBuffers(layer);
    ilImage* image = layer->GetImage();
    // Read before the clear, which shrinks the bounds; the repaint at the end needs the area that
    // was covered before.
    const ilTile box = dataBox(image);
    if (selectionActive) {
        // No refresh is asked for here, because the redraw is handled at the end of this method.
        ClearInsideSelection(layer->handle, false);
    } else if (paintMask && !dataBox(paintMask.get()).isEmpty()) {
        // The paint mask (canvas coordinates) masks off what the clear must keep, as it does for a copy.
        replaceWithPixel(image, kClearPixel, box, paintMask.get(), -layer->GetPositionX(), -layer->GetPositionY());
    } else if (ops != nullptr && !box.isEmpty()) {
        // Source times one plus target times zero replaces the pixels; an ordinary blend of a
        // transparent pixel would leave them as they are.
        ops->set_blend_op(kFactorOne, kFactorZero);
        ops->fill_rect(box.x, box.y, box.nx, box.ny, kClearPixel, nullptr);
    }
    settleCleared(image);
    MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    if (redraw && !box.isEmpty()) {
        // The box is in layer coordinates, and adding the position gives the canvas area to
        // repaint.
        InvalidateRect(movedForPixels(box, layer->GetPositionX(), layer->GetPositionY()));
        RefreshScreen();
    }
}

// Shares its steps with ClearLayer, but marks and repaints the layer itself only through
// ClearInsideSelection, which is asked to refresh here.
void LayerStack::EraseCurrentLayer() {
    Layer* layer = currentLayer.get();
    if (layer == nullptr || isShape(layer)) {
        return;
    }
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    layer->ApplyStencil();
    PaintOps* ops = BindPaintOps();
    DropStrokeBuffers(layer);
    ilImage* image = layer->GetImage();
    const ilTile box = dataBox(image);
    if (selectionActive) {
        // Repaints on its own, as the second argument asks.
        ClearInsideSelection(layer->handle, true);
    } else if (ops != nullptr && !box.isEmpty() && !(paintMask && !dataBox(paintMask.get()).isEmpty())) {
        ops->set_blend_op(kFactorOne, kFactorZero);
        ops->fill_rect(box.x, box.y, box.nx, box.ny, kClearPixel, nullptr);
    }
    settleCleared(image);
}

void LayerStack::ClearInsideSelection(int64_t handle, bool refresh) {
    // The named layer is cleared: the undo record of the caller is made of it.
    Layer* layer = FindLayerByHandle(handle);
    // The selection layer is refused because its own pixels decide what would be cleared.
    if (layer == nullptr || isShape(layer) || layer == selectionLayer.get()) {
        return;
    }
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    layer->ResetStencil();
    PaintOps* ops = BindPaintOps();
    DropStrokeBuffers(layer);
    ilImage* image = layer->GetImage();
    const ilTile box = dataBox(image);
    const int32_t lx = layer->GetPositionX(), ly = layer->GetPositionY();
    ilImage* selection = selectionLayer ? selectionLayer->colorImage.get() : nullptr;
    const ilTile selectionBox = dataBox(selection);
    if (selection != nullptr && selectionLayer->maskEnabled && !selectionBox.isEmpty()) {
        // Where the selection's origin lies in the layer: a selection at x 0 and a layer at x 40
        // give -40.
        const int32_t sx = selectionLayer->GetPositionX() - lx, sy = selectionLayer->GetPositionY() - ly;
        const ilTile region = ilTile::unionBox(ilTile::unionBox(box, movedForPixels(selectionBox, sx, sy)),
                                               movedForPixels(canvasRect, -lx, -ly));
        // The blend covers no more than the layer's data box, since there are no stored pixels to
        // clear beyond it.
        replaceWithPixel(image, kClearPixel, ilTile::intersection(region, box), selection, sx, sy);
    } else {
        if (!box.isEmpty()) {
            // The bound operations draw into the current layer; a clear of another layer has to
            // write to that layer's image directly.
            if (layer == currentLayer.get() && ops != nullptr) {
                ops->set_blend_op(kFactorOne, kFactorZero);
                ops->fill_rect(box.x, box.y, box.nx, box.ny, kClearPixel, nullptr);
            } else {
                image->fillTile(box.x, box.y, 0, box.nx, box.ny, 1, kClearPixel, nullptr, nullptr);
            }
        }
        // Without a usable selection the whole layer is cleared, so its fill can become clear as
        // well.
        settleCleared(image);
    }
    if (layer != currentLayer.get()) {
        // An edit of a layer other than the current one shows through the stored composites below
        // and above, which are out of date now.
        RebuildBelowComposite();
        RebuildAboveComposite();
    }
    InvalidateRect(canvasRect);
    MarkLayerChanged(om::RefPtr<Layer>(currentLayer.get()), true);
    if (layer != currentLayer.get()) {
        MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    }
    if (refresh) {
        RefreshScreen();
    }
}

void LayerStack::ClearOutsideRect(const ilTile& rect, int64_t handle, bool) {
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr || isShape(layer)) {
        return;
    }
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    layer->ResetStencil();
    // The rectangle comes in canvas coordinates and the cut is made in the layer's.
    const ilTile keep = movedForPixels(rect, -layer->GetPositionX(), -layer->GetPositionY());
    // An empty rectangle keeps nothing.
    const ilTile none{keep.x, keep.y, 0, 0, 0, 1};
    // The clear pixel is passed, so what is cut off becomes transparent whatever the fill of the
    // image is; the trims pass null and keep that fill.
    pixeledit::cutToRect(layer->colorImage.get(), keep.isEmpty() ? none : keep, kClearPixel);
    MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    if (layer != currentLayer.get()) {
        RebuildBelowComposite();
        RebuildAboveComposite();
    }
}

// ---- filling -------------------------------------------------------------------------------------------

void LayerStack::FillCurrentLayer() {
    PaintOps* ops = BindPaintOps();
    Layer* layer = currentLayer.get();
    if (layer == nullptr || isShape(layer)) {
        return;
    }
    uint8_t pixel[4];
    // Masks and stencils take the colour in another form than colour layers, hence the flag.
    pixeledit::packColour(fillColor, layer->isMask || layer->isStencil, pixel);
    const int32_t lx = layer->GetPositionX(), ly = layer->GetPositionY();
    const ilTile canvasInLayer = movedForPixels(canvasRect, -lx, -ly);
    ilImage* image = layer->GetImage();
    if (layer->isMask) {
        // The fill of a mask layer goes through the bound operations and so through the paint
        // mask, if one wraps them; it covers the canvas alone.
        if (ops != nullptr) {
            ops->set_blend_op(kFactorOne, kFactorZero);
            ops->fill_rect(canvasInLayer.x, canvasInLayer.y, canvasInLayer.nx, canvasInLayer.ny, pixel, nullptr);
        }
    } else if (image != nullptr) {
        // The canvas joins the box: an empty layer (or one with a small blob) is filled as a whole.
        ilTile box = ilTile::unionBox(dataBox(image), canvasInLayer);
        ilImage* selection = nullptr;
        int32_t sx = 0, sy = 0;
        if (selectionActive && selectionLayer) {
            selection = selectionLayer->colorImage.get();
            sx = selectionLayer->GetPositionX() - lx;
            sy = selectionLayer->GetPositionY() - ly;
            // The selection's box joins too, so the blend also reaches selected parts that lie
            // beyond the canvas and the layer's data.
            box = ilTile::unionBox(box, movedForPixels(dataBox(selection), sx, sy));
        }
        // With no selection the pointer is still null and the whole box is replaced.
        replaceWithPixel(image, pixel, box, selection, sx, sy);
        layer->MarkChanged();
    }
    Refresh(false, false);
    stackhooks::canvasLayersChanged();
}

void LayerStack::FloodFill(int32_t x, int32_t y, float tolerance, const PaintColor& color, bool sampleMerged,
                           ilImage* sample, LayerStack* sampleStack, int64_t handle) {
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr || isShape(layer)) {
        return;
    }
    float vx = float(x), vy = float(y);
    // The point comes in view coordinates and is rounded to a layer pixel: 12.4 gives 12 and 12.6
    // gives 13.
    ViewToLayer(vx, vy, IndexOfLayer(layer, true));
    int32_t px = int32_t(vx + 0.5f), py = int32_t(vy + 0.5f);
    const int32_t lx = layer->GetPositionX(), ly = layer->GetPositionY();
    const ilTile canvas = movedForPixels(GetCanvasRect(), -lx, -ly);
    if (px < canvas.x || py < canvas.y || px > canvas.x + canvas.nx || py > canvas.y + canvas.ny) {
        return;
    }
    om::RefPtr<ilImage> source;
    if (sampleMerged) {
        source = sample != nullptr ? om::RefPtr<ilImage>(sample) : CompositeLayersWithFlags(-1);
    } else {
        source = om::RefPtr<ilImage>(layer->GetImage());
        // Without a merged sample the flood reads the layer's own image, which has to be a smart
        // image.
        if (!source || ilSmartImage::isSmartImage(source.get()) == nullptr) {
            return;
        }
    }
    ilSmartImage* target = ilSmartImage::isSmartImage(layer->GetImage());
    if (!source || target == nullptr) {
        return;
    }
    // A colour that is not premultiplied is made so; values at either end snap to it.
    PaintColor colour = color;
    // A premultiplied channel does not exceed alpha, and the small allowance absorbs rounding. Red
    // 0.8 with alpha 0.5 is above 0.502, so it becomes 0.4.
    if (colour.red > colour.alpha + 0.002f || colour.green > colour.alpha + 0.002f ||
        colour.blue > colour.alpha + 0.002f) {
        colour.red *= colour.alpha;
        colour.green *= colour.alpha;
        colour.blue *= colour.alpha;
        colour.clamp();
    }
    // Stored before the flood, because FillCurrentLayer reads it when the layer turns out to be
    // empty.
    fillColor = colour;
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(source.get())) {
        smart->shrinkWrap(false);
    }
    ilTile bounds;
    if (sampleMerged) {
        bounds = GetVisibleContentBounds(nullptr, sampleStack);
        // The merged sample lies in canvas coordinates, so the seed goes back there: pixel 12 of a
        // layer at x 40 is 52.
        px += lx;
        py += ly;
    } else {
        layer->GetBounds(bounds, false, false);
        if (bounds.isEmpty()) {
            FillCurrentLayer();
            return;
        }
    }
    hostDrawsStack = 1;
    resetStrokeRegionAfterRender = 1;
    fillOperation.reset(new PindleFloodFillOperation(canvasRect, bounds, lx, ly, layer->isMask, sampleMerged,
                                                     sampleMerged));
    // The region is found in the source first, and the colour then goes into the target; with a
    // merged sample these are different images.
    fillOperation->fill(px, py, tolerance, source.get());
    fillOperation->applyColour(colour, target);
    layer->MarkChanged();
    // Reads the mask bounds of the operation, so it has to run before the operation is released
    // below.
    InvalidateFillBox(layer, sampleMerged);
    // In proxy mode the operation is kept after the fill.
    if (!IsInProxyMode()) {
        fillOperation.reset();
    }
}

bool LayerStack::ApplyFillRecord(GradientFillParams& record, int64_t handle) {
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr || isShape(layer)) {
        return false;
    }
    ilSmartImage* image = ilSmartImage::isSmartImage(layer->GetImage());
    if (image == nullptr) {
        return false;
    }
    image->shrinkWrap(false);
    const bool done = record.render(image);
    // A record that fails to render marks and invalidates nothing, and the caller gets false.
    if (done) {
        layer->MarkChanged();
        InvalidateRecordBox(record, handle);
    }
    return done;
}

ilPageAccessCache* LayerStack::FloodSelect(int32_t x, int32_t y, int32_t tolerance, FillRegionRecord& out,
                                           bool sampleMerged, ilImage* sample, LayerStack*, int64_t handle) {
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr || isShape(layer)) {
        return nullptr;
    }
    const int32_t lx = layer->GetPositionX(), ly = layer->GetPositionY();
    const ilTile canvas = movedForPixels(GetCanvasRect(), -lx, -ly);
    // The point is already in layer coordinates here, unlike the one FloodFill takes, so it is
    // compared without a conversion.
    if (x < canvas.x || y < canvas.y || x > canvas.x + canvas.nx || y > canvas.y + canvas.ny) {
        return nullptr;
    }
    const uint8_t zero = 0;
    om::RefPtr<ilSmartImage> mask(new ilSmartImage(ilPixel(ilUChar, 1, &zero)));
    // A selection whose mask is disabled does not count, and the flood decides the region instead.
    ilImage* shown = selectionLayer && selectionLayer->maskEnabled ? selectionLayer->colorImage.get() : nullptr;
    if (shown != nullptr && !dataBox(shown).isEmpty()) {
        // The shown selection's free area is the region: the record blends through its mask as coverage.
        const int32_t sx = selectionLayer->GetPositionX() - lx, sy = selectionLayer->GetPositionY() - ly;
        om::RefPtr<ilSmartImage> free = freeCoverage(shown, movedForPixels(canvas, -sx, -sy));
        mask->setBounds(canvas, false);
        // Reads in the selection's coordinates and writes in the layer's. In this branch the start
        // point and the tolerance have no say in the region.
        mask->copyTile(canvas.x, canvas.y, 0, canvas.nx, canvas.ny, 1, free.get(), canvas.x - sx, canvas.y - sy, 0,
                       nullptr, 1);
        out.fromSelection = true;
    } else {
        FloodSelectIntoMask(x, y, tolerance, mask.get(), sampleMerged, sample, layer);
        out.fromSelection = false;
    }
    mask->shrinkWrap(false);
    // The half moves the point to the centre of its pixel.
    out.startX = out.endX = float(x) + 0.5f;
    out.startY = out.endY = float(y) + 0.5f;
    const ilTile box = dataBox(mask.get());
    out.setRegion(box);
    // With x 12, y 7 and a box at x 4 that is 20 wide, the start is (12.5, 7.5). In this mode the
    // end becomes (4.5, 8.0) and the third point (24.5, 8.5); in the others the end stays on the
    // start and the third point is (24.5, 8.0).
    if (out.mode == 1) {
        out.endY += 0.5f;
        out.endX = float(box.x) + 0.5f;
    }
    out.thirdX = float(box.x + box.nx) + 0.5f;
    out.thirdY = out.endY + 0.5f;
    out.setMask(mask.get());
    // Read after setMask, so that it belongs to the mask just handed over.
    return out.maskCache;
}

void LayerStack::FloodSelectIntoMask(int32_t x, int32_t y, int32_t tolerance, ilSmartImage* mask, bool sampleMerged,
                                     ilImage* sample, Layer* layer) {
    if (mask == nullptr || layer == nullptr) {
        return;
    }
    const int32_t lx = layer->GetPositionX(), ly = layer->GetPositionY();
    const ilTile canvas = movedForPixels(GetCanvasRect(), -lx, -ly);
    mask->setBounds(canvas, false);
    // The flood walks a copy in layer coordinates on a transparent ground, so both kinds of sample
    // reach it in the same form.
    om::RefPtr<ilSmartImage> source(new ilSmartImage(ilPixel(ilUChar, 4, kClearPixel)));
    ImageBlender blender(source.get());
    blender.set_blend_op(1);
    if (sampleMerged) {
        // A given sample is in canvas coordinates, the display plane in the canvas moved by the origin.
        ilImage* merged = sample != nullptr ? sample : displayImage.get();
        const int32_t ox = sample != nullptr ? 0 : canvasOriginX, oy = sample != nullptr ? 0 : canvasOriginY;
        if (merged != nullptr && !canvas.isEmpty()) {
            // Adding the layer's position undoes the shift in canvas.x. For a canvas at 0 and a
            // layer at x 40 that is -40 + 40, so a given sample is read from 0 and the display
            // plane from its origin.
            blender.rect_copy(canvas.x, canvas.y, canvas.nx, canvas.ny, merged, canvas.x + lx + ox, canvas.y + ly + oy,
                              nullptr);
        }
    } else {
        ilSmartImage* own = ilSmartImage::isSmartImage(layer->GetImage());
        // No flood is run in this case; the mask has its bounds but no region.
        if (own == nullptr) {
            return;
        }
        own->shrinkWrap(false);
        const ilTile box = dataBox(own);
        if (!box.isEmpty()) {
            blender.rect_copy(box.x, box.y, box.nx, box.ny, own, box.x, box.y, nullptr);
        }
    }
    // The flood fill walks only the source's data bounds: the clear canvas around the copied pixels (an
    // empty layer's whole canvas) is part of the region too.
    if (!canvas.isEmpty()) {
        source->growBounds(ilTile{canvas.x, canvas.y, 0, canvas.nx, canvas.ny, 1});
    }
    hostDrawsStack = 1;
    resetStrokeRegionAfterRender = 1;
    SmartImageFloodFillAlg fill;
    fill.setImages(source.get(), mask);
    fill.setSeed(x, y);
    // Clamped before the cast, as a byte would wrap: 300 would become 44 instead of 255.
    fill.setTolerance(uint8_t(std::clamp(tolerance, 0, 255)));
    fill.run();
}

// ---- filtering and trimming ----------------------------------------------------------------------------

bool LayerStack::AdjustLayerColors(int64_t handle, const ColorAdjustParm* params, ColorAdjustAnalysis** analysis) {
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr || isShape(layer) || layer == selectionLayer.get()) {
        return false;
    }
    ilTile bounds;
    layer->GetBounds(bounds, false, false);
    if (bounds.isEmpty()) {
        return false;
    }
    hostDrawsStack = 1;
    resetStrokeRegionAfterRender = 1;
    layer->ShrinkWrap(false, false);
    // Read again, because shrinking may have made the bounds smaller.
    layer->GetBounds(bounds, false, false);
    PaintOps* ops = BindPaintOps();
    if (ops == nullptr) {
        return false;
    }
    DropStrokeBuffers(layer);
    // The clip is taken from the operations inside any masking wrapper. When it is empty no pixel
    // is adjusted, yet the method still returns true.
    const ilTile limits = innermostPaintOps(*ops).clip;
    // The named layer's own image is adjusted, whichever layer the operations are bound to.
    ilImage* image = layer->GetImage();
    if (!limits.isEmpty() && image != nullptr) {
        const int32_t lx = layer->GetPositionX(), ly = layer->GetPositionY();
        ilTile region = bounds;
        ilImage* selection = nullptr;
        int32_t sx = 0, sy = 0;
        if (HasSelection()) {
            selection = selectionLayer->colorImage.get();
            sx = selectionLayer->GetPositionX() - lx;
            sy = selectionLayer->GetPositionY() - ly;
            // Outside its box a selection of fill 255 frees nothing.
            if (selectionLayer->IsMaskAllRevealing()) {
                region = ilTile::intersection(region, movedForPixels(dataBox(selection), sx, sy));
            }
        }
        if (!region.isEmpty()) {
            om::RefPtr<ilColorAdjustImg> adjusted(
                new ilColorAdjustImg(region.nx, region.ny, 1, 4, ilUChar, ilInterleaved));
            adjusted->validate();
            // If the working copy gets no memory, the method gives up before any pixel of the
            // layer is changed.
            if (adjusted->pixelData == nullptr) {
                return false;
            }
            // The region is copied to (0, 0) of an image just its size, so the adjustment runs on
            // a copy and the layer is written once, by the blend.
            adjusted->copyTile(0, 0, 0, region.nx, region.ny, 1, image, region.x, region.y, 0, nullptr, 1);
            adjusted->adjust(params, analysis);
            auto blender = LayerBlender(LayerBlend::kReplace);
            blender->set_output(image, 0, 0);
            // Placed at the region's corner, so that pixel (0, 0) of the copy lands where it came
            // from.
            blender->set_source(adjusted.get(), region.x, region.y, false);
            om::RefPtr<ilSmartImage> free;
            if (selection != nullptr) {
                // Partly selected pixels end up between the old and the adjusted colour, in
                // proportion to the coverage.
                free = freeCoverage(selection, movedForPixels(region, -sx, -sy));
                blender->set_mask(free.get(), sx, sy, false);
            }
            blender->blend_rect(region);
            // The operations are bound to the current layer, so a change in another layer is not
            // recorded with them.
            if (layer == currentLayer.get()) {
                addChangedRect(*ops, region);
            }
            layer->MarkChanged();
        }
    }
    InvalidateLayerBox(limits, layer, false);
    return true;
}

void LayerStack::BakeAndTrimLayerImages(int64_t handle) {
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr || isShape(layer)) {
        return;
    }
    // Baking comes first, so the images are cut at the coordinates they keep: afterwards the
    // position is (0, 0) and layer and canvas coordinates agree.
    bakeLayerPosition(*layer);
    MarkLayerChanged(om::RefPtr<Layer>(layer), false);
    const ilTile canvas = GetCanvasRect();
    trimToRect(*layer, movedForPixels(canvas, -layer->GetPositionX(), -layer->GetPositionY()));
}

// ---- fill invalidation ---------------------------------------------------------------------------------

void LayerStack::InvalidateFillBox(Layer* layer, bool inCanvas) {
    // Does nothing once the operation has been released.
    if (fillOperation) {
        InvalidateLayerBox(fillOperation->maskBounds(), layer, inCanvas);
    }
}

void LayerStack::InvalidateRecordBox(const GradientFillParams& record, int64_t handle) {
    Layer* layer = FindLayerByHandle(handle);
    InvalidateLayerRect(record.fillRegion, layer);
    // The region is in layer coordinates and is moved to the canvas; if the handle finds no layer,
    // it is taken as it stands.
    InvalidateBox(layer != nullptr
                      ? movedForPixels(record.fillRegion, layer->GetPositionX(), layer->GetPositionY())
                      : record.fillRegion);
}
