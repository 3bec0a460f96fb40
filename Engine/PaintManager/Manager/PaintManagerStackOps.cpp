// The paint manager's thin calls onto the layer stack's own operations: proxy mode, derived stacks and
// content copies, display bitmaps, hit testing, layer transforms, the layer objects (text, label image,
// shapes) and a few switches. A missing stack or layer gives the neutral answer.
#include <memory>

#include "BrushRendering/StampRenderer.h"
#include "Image/Adjust/ConvolutionImg.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintOps/Texture/TextureGenerator.h"

namespace {

// Deleter for the manager's kernel pointer. As a plain function it fits the function-pointer
// deleter type used in SetConvolutionKernel.
void deleteKernel(ConvolutionKernel* kernel) {
    delete kernel;
}

// Both tests must pass: AsShapeLayer has to accept the layer, and the cast has to find a real
// ShapeLayer. A null layer gives null as long as AsShapeLayer turns it down.
ShapeLayer* asShapeLayer(Layer* layer) {
    return Layer::AsShapeLayer(layer) != nullptr ? dynamic_cast<ShapeLayer*>(layer) : nullptr;
}

}  // namespace

// ---- proxy mode, derived stacks and content copies -------------------------------------------------------

void* PaintManager::EnterProxyMode(LayerProxyParams& params, int32_t count, const int32_t* indices,
                                   int32_t stackIndex) {
    // Entering proxy mode cancels an exit that was still pending, and does so even when the stack
    // is not found. The return value is null in either case and says nothing about success.
    proxyExitPending = false;
    if (LayerStack* stack = ResolveLayerStack(stackIndex)) {
        stack->EnterProxyMode(params, count, indices);
    }
    return nullptr;
}

// Builds a scaled preview of the source in a free slot and returns that slot's index, or -1 if
// there is no source, no free slot or the build fails.
int32_t PaintManager::CreateDerivedLayerStack(void* hostCookie, float scale, int32_t sourceStackIndex,
                                              bool allowDownsampled) {
    LayerStack* source = ResolveLayerStack(sourceStackIndex);
    if (source == nullptr) {
        return -1;
    }
    // Holds the source for the rest of the call, so that leaving proxy mode or filling the new
    // slot cannot release it.
    om::RefPtr<LayerStack> keepSource(source);
    const int32_t slot = FindFreeSlot();
    if (slot < 0 || slot >= slotCount) {
        return -1;
    }
    // The source leaves proxy mode before it is read, so the preview is built from its ordinary
    // layers.
    if (source->IsInProxyMode()) {
        ExitProxyMode(sourceStackIndex);
    }
    om::RefPtr<LayerStack> stack(new LayerStack(hostCookie, slot));
    stack->SetStackMode(stackMode);
    // The stack is entered in its slot and counted before the preview is built. A failed build
    // therefore has to undo both steps, or the slot would stay taken and the count one too high.
    stackSlots[slot] = stack;
    ++stackCount;
    if (!stack->BuildScaledPreview(source, scale, allowDownsampled)) {
        stackSlots[slot].reset();
        --stackCount;
        return -1;
    }
    return slot;
}

void PaintManager::CopyLayerStackContents(int32_t destinationStackIndex, int32_t sourceStackIndex) {
    LayerStack* destination = ResolveLayerStack(destinationStackIndex);
    LayerStack* source = ResolveLayerStack(sourceStackIndex);
    // Copying a stack onto itself is skipped. The destination is held by a reference while its
    // content is being replaced.
    if (destination != nullptr && source != nullptr && destination != source) {
        om::RefPtr<LayerStack> keep(destination);
        destination->AssignContentFrom(*source);
    }
}

// ---- display bitmaps -------------------------------------------------------------------------------------

void PaintManager::BindDisplayBitmap(void* hostBitmap, int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->BindHostBitmap(hostBitmap);
    }
}

void PaintManager::SetDisplayBitmap(void* pixels, int32_t width, int32_t height, int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->SetDisplayBitmap(pixels, width, height);
    }
}

// Reports whether this bitmap was already bound with the same size, offset and view size, and
// binds it if not. A false result therefore does not mean the bitmap is unbound afterwards: a
// first call returns false and binds, and a second with equal arguments returns true if the stack
// recorded them. Null arrays or a missing stack return false without binding.
bool PaintManager::IsDisplayBitmapBound(void* pixels, const int32_t size[2], const int32_t offset[2],
                                        const int32_t viewSize[2], int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr || size == nullptr || offset == nullptr || viewSize == nullptr) {
        return false;
    }
    // Null pixels never count as bound, so passing null goes on to BindDisplayBitmap each time.
    const bool bound = pixels != nullptr && stack->bitmapBound != 0 && stack->boundBitmap == pixels &&
                       stack->bitmapWidth == size[0] && stack->bitmapHeight == size[1] &&
                       stack->viewOffsetX == offset[0] && stack->viewOffsetY == offset[1] &&
                       stack->viewWidth == viewSize[0] && stack->viewHeight == viewSize[1];
    if (!bound) {
        stack->BindDisplayBitmap(pixels, size, offset, viewSize);
    }
    return bound;
}

void PaintManager::RecreateDisplayImage(int32_t stackIndex, bool redraw) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->RebuildDisplayPlane(redraw);
    }
}

ilImage* PaintManager::RenderLayerStackDisplay(int32_t stackIndex, bool wantView) {
    LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->RenderView(wantView) : nullptr;
}

ilTile PaintManager::GetUpdateRect(int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    // A missing stack gives a tile with zero size in every direction, depth included.
    return stack != nullptr ? stack->dirtyRect : ilTile{0, 0, 0, 0, 0, 0};
}

ilPageTileManager* PaintManager::GetDirtyPages(int32_t stackIndex) const {
    LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->GetDirtyTiles() : nullptr;
}

void PaintManager::SetStackRenderOption(uint8_t value, int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->renderOption = value;
    }
}

// ---- hit testing and transforms --------------------------------------------------------------------------

bool PaintManager::SelectLayerAtPoint(float x, float y, bool skipShapeLayers, int32_t alphaThreshold,
                                      int32_t stackIndex) {
    LayerStack* stack = ResolveLayerStack(stackIndex);
    if (stack == nullptr) {
        return false;
    }
    const int32_t index = stack->HitTestLayer(x, y, skipShapeLayers, alphaThreshold);
    // Indices below 1 count as no hit, so the entry at index 0 cannot be selected this way. The
    // lookup and SetCurrentLayer must both read the index in the same numbering.
    const Layer* layer = index >= 1 ? stack->LayerAt(index, true) : nullptr;
    if (layer == nullptr || !layer->visible) {
        return false;
    }
    SetCurrentLayer(index, stackIndex, true, false, true);
    return true;
}

void PaintManager::TransformProxyLayersWithPivot(const Transform2D& transform, int32_t filterA, int32_t filterB,
                                                 int32_t stackIndex) {
    // Has an effect only in proxy mode; otherwise the transform is dropped without notice.
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack != nullptr && stack->IsInProxyMode()) {
        stack->PreviewProxyTransform(transform, filterA, filterB);
    }
}

void PaintManager::TransformProxyLayers(const float quad[8], int32_t filter, int32_t option, double sampleScaleX,
                                        double sampleScaleY, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr || !stack->IsInProxyMode() || quad == nullptr) {
        return;
    }
    // Each proxied layer gets the canvas origin before its preview is scaled, because the
    // resampling parameters must be in place by then. Indices that no longer lead to a layer are
    // skipped.
    for (int32_t index : stack->proxyIndices) {
        if (Layer* layer = stack->LayerAt(index, true)) {
            layer->SetResampleParams(stack->canvasOriginX, stack->canvasOriginY);
            layer->PreviewScaleToQuad(quad, filter, option, sampleScaleX, sampleScaleY);
        }
    }
    // With a second proxied layer that is not the current one the caches no longer match the picture.
    if (stack->proxyIndices.size() > 1 && stack->LayerAt(stack->proxyIndices[1], true) != stack->currentLayer.get()) {
        stack->RebuildBelowComposite();
        stack->RebuildAboveComposite();
    }
    // Binding comes after any rebuild of the composites, and the whole canvas is then marked for
    // redrawing.
    stack->BindPaintOps();
    stack->InvalidateRect(stack->canvasRect);
}

void PaintManager::RebindProxyLayers(int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        // The paint operations are bound again before the proxy layers restart.
        stack->BindPaintOps();
        stack->RestartProxyLayers();
    }
}

void PaintManager::SetLayerTransform(const Transform2D& transform, int32_t count, const int32_t* indices,
                                     int32_t filterA, int32_t stackIndex, int32_t filterB, bool redraw) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (stack == nullptr) {
        return;
    }
    stack->TransformLayers(transform, count, indices, filterA, filterB, redraw);
    // The test concerns the current stack, which need not be the one just transformed. With no
    // current stack, or one outside proxy mode, the cache timer is restarted.
    if (!(currentStack && currentStack->IsInProxyMode())) {
        RestartCacheTimer();
    }
}

// ---- layer objects ---------------------------------------------------------------------------------------

LayerTextObj* PaintManager::GetLayerTextObj(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr ? layer->textObject.get() : nullptr;
}

void PaintManager::SetLayerTextObj(LayerTextObj* textObject, int64_t handle, int32_t stackIndex) {
    LayerStack* stack = GetLayerStack(stackIndex);
    if (const Layer* layer = LayerByHandle(handle, stackIndex)) {
        // The stack sets text by index, so the layer found by handle is turned back into one. The
        // true flag has to match the numbering that SetLayerTextObj expects.
        stack->SetLayerTextObj(textObject, stack->IndexOfLayer(layer, true));
    }
}

ilImage* PaintManager::GetLayerLabelImage(int64_t handle, int32_t stackIndex) const {
    const Layer* layer = LayerByHandle(handle, stackIndex);
    return layer != nullptr ? layer->labelImage.get() : nullptr;
}

void PaintManager::SetLayerLabelImage(ilImage* image, int64_t handle, int32_t stackIndex) {
    if (Layer* layer = LayerByHandle(handle, stackIndex)) {
        layer->SetLabelImage(image);
    }
}

// Null for a missing layer and for a layer of another kind, which lets the shape queries below do
// without a kind test of their own.
ShapeLayer* PaintManager::GetShapeList(int32_t layerIndex, int32_t stackIndex) const {
    return asShapeLayer(LayerAtIndex(layerIndex, stackIndex));
}

Shape* PaintManager::GetLayerShape(int32_t layerIndex, int32_t stackIndex) const {
    // Yields the bottom shape, while GetShapeLayerHead yields the top one. Both are null for a
    // shape layer without shapes.
    const ShapeLayer* layer = GetShapeList(layerIndex, stackIndex);
    return layer != nullptr ? layer->bottomShape.get() : nullptr;
}

Shape* PaintManager::GetShapeLayerHead(int32_t layerIndex, int32_t stackIndex) const {
    const ShapeLayer* layer = GetShapeList(layerIndex, stackIndex);
    return layer != nullptr ? layer->topShape.get() : nullptr;
}

bool PaintManager::LayerHasShapes(int32_t layerIndex, int32_t stackIndex) const {
    return GetLayerShape(layerIndex, stackIndex) != nullptr;
}

bool PaintManager::IsWarpShapeLayer(int32_t layerIndex, int32_t stackIndex) const {
    // Only the bottom shape is examined, so a warp shape higher up does not make this true.
    const Shape* first = GetLayerShape(layerIndex, stackIndex);
    return first != nullptr && first->GetParms() != nullptr &&
           first->GetParms()->kind == ShapeImageParms::kWarpShape;
}

bool PaintManager::AreLayerTogglesInitialized(int32_t layerIndex, int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    // A missing stack reads the same as a flag that was never set.
    return stack != nullptr && stack->GetLayerPaneFlag(layerIndex) != 0;
}

void PaintManager::SetLayerTogglesInitialized(bool value, int32_t layerIndex, int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        stack->SetLayerPaneFlag(value ? 1 : 0, layerIndex);
    }
}

// The first three arguments are ignored; the count comes from the stack's stale thumbnails alone.
int32_t PaintManager::CountStaleLayerImages(void*, float, int32_t, int32_t stackIndex) const {
    const LayerStack* stack = GetLayerStack(stackIndex);
    return stack != nullptr ? stack->CountStaleThumbnails() : 0;
}

void PaintManager::SetLayerShown(bool shown, int32_t layerIndex, int32_t stackIndex) {
    if (LayerStack* stack = GetLayerStack(stackIndex)) {
        // Shown here means the layer's mask switch, not the layer's own visible field.
        stack->SetLayerMaskEnabled(shown, layerIndex);
    }
}

// ---- settings --------------------------------------------------------------------------------------------

void PaintManager::ResetLayerHandles() {
    // Handles are given out from 1 again, so handles kept from before the reset may come to match
    // new layers.
    Layer::SetHandleCounter(1);
}

void PaintManager::UpdatePaintTexture(om::RefPtr<ilImage>& image) {
    // The generator is created on first use and kept for later calls.
    if (!textureGenerator) {
        textureGenerator = om::RefPtr<TextureGenerator>(new TextureGenerator);
    }
    om::RefPtr<BrushTextureParameters> parameters = paintParams.getTextureParameters();
    // Parameters and source texture both go in before GetTexture is asked for the result, which is
    // then stored in the paint parameters. The caller's image is only released; it does not
    // receive the generated texture.
    textureGenerator->SetParameters(parameters);
    om::RefPtr<ilImage> current = paintParams.getTextureImage();
    textureGenerator->SetTexture(current);
    om::RefPtr<ilImage> generated = textureGenerator->GetTexture();
    paintParams.setTextureImage(generated);
    image.reset();
}

// Keeps a private copy, so the caller may change or free its kernel afterwards. Null clears the
// stored kernel, and assigning the new pointer deletes the previous one.
void PaintManager::SetConvolutionKernel(const ConvolutionKernel* kernel) {
    convolutionKernel = std::unique_ptr<ConvolutionKernel, void (*)(ConvolutionKernel*)>(
        kernel != nullptr ? new ConvolutionKernel(*kernel) : nullptr, deleteKernel);
}

void PaintManager::ClearStrokeTarget(om::RefPtr<ilImage>& image) {
    // The renderer is touched only if both renderers exist and the caller's image is already
    // empty. Its first image is then cleared, while the second is read back and passed in again
    // because setImages sets the pair together.
    if (stampRenderer && mainStrokeRenderer && !image) {
        stampRenderer->setImages(om::RefPtr<ilImage>(), om::RefPtr<ilImage>(stampRenderer->getSecondTargetImage()));
    }
    image.reset();
}
