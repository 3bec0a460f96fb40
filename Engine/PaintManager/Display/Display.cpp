// Display state of the stacks: background, tints, the blur and sharpen overlays, batch updates, refresh
// and the selection flag.
#include "Base/PlatformHooks.h"
#include "Image/Adjust/ConvolutionImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

// The getters below fall back on these when no stack or layer is found; an existing stack or layer
// answers with its own values.
constexpr PaintColor kDefaultMaskTint{0.5f, 0.0f, 0.0f, 0.5f};
constexpr PaintColor kDefaultSelectionTint{0.0f, 0.0f, 0.5f, 0.5f};
constexpr float kDefaultTintStrength = 0.5f;
constexpr float kOverlaySigma = 1.0f / 3.0f;

// The comparison is exact and includes alpha, so the smallest difference counts as a change and
// costs a rebuild.
bool sameColor(const PaintColor& a, const PaintColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

void busyIndicator(int32_t on) {
    if (platformHooks.busyIndicator != nullptr) {
        platformHooks.busyIndicator(on);
    }
}

}  // namespace

// ---- background and tints -------------------------------------------------------------------------------

const PaintColor* PaintManager::GetBackgroundColor(int32_t stackIndex) const {
    LayerStack* stack = GetLayerStack(stackIndex);
    // The pointer leads into the stack itself and is valid only as long as the stack; the tint
    // getters return copies instead.
    return stack != nullptr ? &stack->GetBackgroundColor() : nullptr;
}

bool PaintManager::IsBackgroundVisible(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr && stack->backgroundHidden == 0;
}

void PaintManager::SetBackgroundColor(const PaintColor& color, bool visible, int32_t stackIndex, bool redraw) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    // Both values must be taken before the stack is updated, since it then holds the new state. A
    // flip of visibility shows as visible == wasHidden: a hidden background (true) that is to be
    // shown (true) has changed.
    const bool wasHidden = stack->backgroundHidden != 0;
    const bool changed = !sameColor(color, stack->backgroundColor) || visible == wasHidden;
    // The stack takes the new background first (dropping the composites that hold the old one), so the
    // lower composite is rebuilt with it.
    stack->SetBackgroundColor(color, visible, false);
    if (changed) {
        stack->RebuildBelowComposite();
    }
    // A background hidden before and after cannot alter the picture, so only that case skips the
    // redraw; an unchanged visible one is still redrawn on request.
    if (redraw && !(wasHidden && !visible)) {
        RedrawWholeCanvas(*stack);
    }
}

void PaintManager::SetBackgroundVisible(bool visible, int32_t stackIndex, bool redraw) {
    LayerStack* stack = GetLayerStack(stackIndex);
    // A request for the present state ends here, without a rebuild or a redraw even if redraw is
    // set.
    if (stack == nullptr || (stack->backgroundHidden == 0) == visible) {
        return;
    }
    stack->SetBackgroundVisible(visible, false);
    stack->RebuildBelowComposite();
    if (redraw) {
        RedrawWholeCanvas(*stack);
    }
}

PaintColor PaintManager::GetMaskTintColor(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->maskOverlayColor : kDefaultMaskTint;
}

void PaintManager::SetMaskTintColor(const PaintColor& color, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    stack->maskOverlayColor = color;
    const int32_t count = stack->LayerCount(true);
    // Layer indexes start at 1, and the count and the lookup pass the same flag so that they
    // number the same layers.
    for (int32_t i = 1; i <= count; ++i) {
        Layer* layer = stack->LayerAt(i, true);
        if (layer != nullptr && layer->isMask) {
            layer->maskColor = color;
        }
        // Stencils take the stack's tint strength but keep their own colour. The cached images
        // hold the old tint and have to go before the composites are rebuilt from the layers.
        if (layer != nullptr && (layer->isMask || layer->isStencil)) {
            layer->maskDisplayOpacity = stack->maskOverlayOpacity;
            layer->DropCachedImages(true);
        }
    }
    // Tinted layers may lie on either side of the current one, so both composites are rebuilt. No
    // redraw is requested here; that is left to the caller.
    stack->RebuildBelowComposite();
    stack->RebuildAboveComposite();
}

float PaintManager::GetMaskTintStrength(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->maskOverlayOpacity : kDefaultTintStrength;
}

void PaintManager::SetMaskTintStrength(float strength, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    stack->maskOverlayOpacity = strength;
    // The strength is stored first because SetMaskTintColor reads it back from the stack for each
    // mask and stencil. Passing the stack's own colour leaves the stack's tint as it was but runs
    // the whole update.
    SetMaskTintColor(stack->maskOverlayColor, stackIndex);
}

PaintColor PaintManager::GetSelectionTintColor(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->selectionOverlayColor : kDefaultSelectionTint;
}

void PaintManager::SetSelectionTintColor(const PaintColor& color, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    stack->selectionOverlayColor = color;
    // Without a selection layer the colour is only remembered on the stack; with one whose mask is
    // disabled, it is handed on but nothing is redrawn.
    if (stack->selectionLayer) {
        stack->selectionLayer->maskColor = color;
        if (stack->selectionLayer->maskEnabled) {
            RedrawWholeCanvas(*stack);
        }
    }
}

float PaintManager::GetSelectionTintStrength(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->selectionOverlayOpacity : kDefaultTintStrength;
}

void PaintManager::SetSelectionTintStrength(float strength, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    stack->selectionOverlayOpacity = strength;
    if (stack->selectionLayer) {
        stack->selectionLayer->maskDisplayOpacity = strength;
        // Only an enabled mask shows the tint, so only then are the composites rebuilt, and they
        // come before the redraw that uses them.
        if (stack->selectionLayer->maskEnabled) {
            stack->RebuildBelowComposite();
            stack->RebuildAboveComposite();
            RedrawWholeCanvas(*stack);
        }
    }
}

PaintColor PaintManager::GetLayerTintColor(int32_t layerIndex, int32_t stackIndex) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr ? layer->maskColor : kDefaultMaskTint;
}

void PaintManager::SetLayerTintColor(const PaintColor& color, int32_t layerIndex, int32_t stackIndex) {
    if (Layer* layer = LayerAtIndex(layerIndex, stackIndex)) {
        // Only this layer changes, not the stack's default; a later SetMaskTintColor overwrites
        // the colour if the layer is a mask.
        layer->maskColor = color;
        layer->DropCachedImages(true);
    }
}

float PaintManager::GetLayerTintStrength(int32_t layerIndex, int32_t stackIndex) const {
    const Layer* layer = LayerAtIndex(layerIndex, stackIndex);
    return layer != nullptr ? layer->maskDisplayOpacity : kDefaultTintStrength;
}

void PaintManager::SetLayerTintStrength(float strength, int32_t layerIndex, int32_t stackIndex) {
    if (Layer* layer = LayerAtIndex(layerIndex, stackIndex)) {
        layer->maskDisplayOpacity = strength;
        layer->DropCachedImages(true);
    }
}

// ---- overlays -------------------------------------------------------------------------------------------

void PaintManager::SetBlurOverlay(bool on, bool redraw) {
    const bool hasOverlay = overlayImage && overlayStack == currentStack.get();
    // An unchanged flag ends the call only when nothing is left to build: the overlay is off,
    // there is no stack, or the image belongs to the current stack. If it was built for another
    // stack, the call goes on and builds it anew.
    if (on == blurOverlayOn && (!on || !currentStack || hasOverlay)) {
        return;
    }
    blurOverlayOn = on;
    // Blur and sharpen share one overlay image, so switching one on or off here clears the other's
    // flag. Without redraw only the flags change and the old image stays.
    sharpenOverlayOn = false;
    if (redraw) {
        RemoveOverlay();
        BuildOverlay();
    }
}

void PaintManager::SetSharpenOverlay(bool on, bool redraw) {
    const bool hasOverlay = overlayImage && overlayStack == currentStack.get();
    // Asking for sharpen off while it is already off returns here, so it leaves an active blur
    // overlay alone.
    if (on == sharpenOverlayOn && (!on || !currentStack || hasOverlay)) {
        return;
    }
    sharpenOverlayOn = on;
    blurOverlayOn = false;
    if (redraw) {
        RemoveOverlay();
        BuildOverlay();
    }
}

void PaintManager::SetBlurRadius(float radius) {
    if (radius == blurRadius) {
        return;
    }
    blurRadius = radius;
    if (blurOverlayOn) {
        // Calling with true alone would return early, as the flag is set and the image exists.
        // Switching the flag off without a redraw gets past that test, and the second call then
        // replaces the image with one of the new radius.
        SetBlurOverlay(false, false);
        SetBlurOverlay(true, true);
    }
}

void PaintManager::SetSharpenRadius(float radius) {
    if (radius == sharpenRadius) {
        return;
    }
    sharpenRadius = radius;
    if (sharpenOverlayOn) {
        SetSharpenOverlay(false, false);
        SetSharpenOverlay(true, true);
    }
}

void PaintManager::SetSharpenAmount(float amount) {
    if (amount == sharpenAmount) {
        return;
    }
    sharpenAmount = amount;
    // With the overlay off the amount is just stored, and BuildOverlay picks it up the next time
    // sharpen is switched on.
    if (sharpenOverlayOn) {
        SetSharpenOverlay(false, false);
        SetSharpenOverlay(true, true);
    }
}

void PaintManager::RemoveOverlay() {
    overlayImage.reset();
    // The stack pointer serves only to tell which stack the image was built for; it holds no
    // reference and is cleared together with the image.
    overlayStack = nullptr;
}

void PaintManager::BuildOverlay() {
    // The early returns leave the overlay members untouched, so the setters call RemoveOverlay
    // first; otherwise an outdated image would remain.
    if (!currentStack || !currentStack->currentLayer) {
        return;
    }
    float amount = 0.0f, radius = 0.0f;
    // An amount of -1 selects the blur, while sharpen passes its own amount to the same kernel. An
    // overlay that is on but not allowed builds nothing.
    if (blurOverlayOn && blurAllowed) {
        amount = -1.0f;
        radius = blurRadius;
    } else if (sharpenOverlayOn && sharpenAllowed) {
        amount = sharpenAmount;
        radius = sharpenRadius;
    } else {
        return;
    }
    ilSmartImage* source = ilSmartImage::isSmartImage(currentStack->currentLayer->GetImage());
    if (source == nullptr) {
        return;
    }
    // No return lies between this call and the closing one, so the indicator is switched off even
    // when the layer has no pixels.
    busyIndicator(1);
    ilTile data{0, 0, 0, 0, 0, 1};
    source->getDataBounds(data);
    if (data.nx > 0 && data.ny > 0) {
        const ConvolutionKernel kernel(amount, radius, kOverlaySigma);
        // The margin lets pixels at the edge of the data be computed from real neighbours. For a
        // kernel of size 7 and data of 100 x 50 at (10, 20), the margin is 3 and the work image
        // covers 106 x 56 from (7, 17).
        const int32_t margin = kernel.getSize() / 2;
        const ilTile grown{data.x - margin, data.y - margin, 0, data.nx + 2 * margin, data.ny + 2 * margin, 1};
        om::RefPtr<ilConvolutionImg> work(
            new ilConvolutionImg(grown.nx, grown.ny, 1, source->size.c, ilUChar, ilInterleaved));
        source->copyTile(grown.x, grown.y, 0, grown.nx, grown.ny, 1, work.get(), 0, 0, 0, nullptr, 0);
        work->convolve(kernel);
        om::RefPtr<ilImage> overlay(new ilSmartImage(source->fill));
        // The work image starts at its own (0, 0), so the data lies at (margin, margin) in it, and
        // the margin itself is left out. In the example, 100 x 50 pixels go from (3, 3) back to
        // (10, 20), the place they have in the layer's image.
        overlay->copyTile(data.x, data.y, 0, data.nx, data.ny, 1, work.get(), margin, margin, 0, nullptr, 1);
        overlayImage = overlay;
        overlayStack = currentStack.get();
    }
    busyIndicator(0);
}

// ---- batch updates and refresh --------------------------------------------------------------------------

void PaintManager::BeginLayerStackUpdate(int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        // Calls may nest, so this is a count and not a flag; each needs its own
        // EndLayerStackUpdate.
        ++stack->updateNesting;
    }
}

void PaintManager::EndLayerStackUpdate(int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    // After two begins the first end only lowers the count to 1 and the second does the work. An
    // end without a begin is reset to 0, so it cannot swallow the next batch, though it still
    // rebuilds.
    if (--stack->updateNesting <= 0) {
        stack->updateNesting = 0;
        stack->RebuildBelowComposite();
        stack->RebuildAboveComposite();
        stack->InvalidateRect(stack->GetCanvasRect());
    }
}

bool PaintManager::IsBatchUpdating(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr && stack->updateNesting > 0;
}

void PaintManager::RefreshLayerStack(bool rebuildBelow, bool rebuildAbove, int32_t stackIndex, bool full) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    // The full path leaves the rest to the stack's own Refresh, after binding the paint
    // operations; the steps below it do not run.
    if (full) {
        stack->BindPaintOps();
        stack->Refresh(rebuildBelow, rebuildAbove);
        return;
    }
    if (rebuildBelow) {
        stack->RebuildBelowComposite();
    }
    if (rebuildAbove) {
        stack->RebuildAboveComposite();
    }
    // During a batch, or with no dirty tiles or current layer, nothing is composited.
    if (stack->updateNesting <= 0 && !stack->dirtyTiles.pages().empty() && stack->currentLayer) {
        stack->CompositeDirtyRegion();
    }
    // The rectangle is emptied during a batch as well; EndLayerStackUpdate later invalidates the
    // whole canvas anyway.
    stack->dirtyRect = ilTile{0, 0, 0, 0, 0, 1};
}

void PaintManager::InvalidateCanvasRect(const ilTile& rect, int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->InvalidateRect(rect);
    }
}

ilTile PaintManager::TakeUpdateRect(int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return ilTile{0, 0, 0, 0, 0, 0};
    }
    // Reading also clears, so each change is reported once. A dirty area of 40 x 40 at (-10, 5) on
    // a 100 x 100 canvas at the origin comes back as 30 x 40 at (0, 5).
    const ilTile rect = ilTile::intersection(stack->dirtyRect, stack->GetCanvasRect());
    stack->dirtyRect = ilTile{0, 0, 0, 0, 0, 1};
    return rect;
}

void PaintManager::SetLayerStackRedrawMode(int32_t stackIndex, bool hostDrawsItself,
                                           bool resetStrokeRegionAfterRender) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->hostDrawsStack = hostDrawsItself ? 1 : 0;
        stack->resetStrokeRegionAfterRender = resetStrokeRegionAfterRender ? 1 : 0;
    }
}

bool PaintManager::IsHostDrawingStack(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr && stack->hostDrawsStack != 0;
}

void PaintManager::SetHasSelection(bool value, int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->selectionActive = value ? 1 : 0;
    }
}

bool PaintManager::HasSelection(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    // This answers from the stored flag, which follows the selection only when
    // UpdateSelectionState or SetHasSelection is called.
    return stack != nullptr && stack->selectionActive != 0;
}

void PaintManager::UpdateSelectionState(int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        // While the selection layer itself is the current layer, the flag stays 0 even though a
        // selection exists.
        stack->selectionActive =
            stack->HasSelection() && stack->currentLayer.get() != stack->selectionLayer.get() ? 1 : 0;
    }
}

ilImage* PaintManager::GetLayerStackImage(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    // The stack keeps its reference to the image; the caller gets a plain pointer, null without a
    // stack.
    return stack != nullptr ? stack->displayImage.get() : nullptr;
}
