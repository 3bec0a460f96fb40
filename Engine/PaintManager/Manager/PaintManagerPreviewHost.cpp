/*
 * Serves the image colour preview by forwarding its calls to one PaintManager and to that
 * manager's LayerStacks and Layers. Layers cross this boundary as handles that are looked up again
 * on use, and images are returned inside counted references. Pixel work takes one of three routes:
 * a temporary ilColorAdjustImg for colour adjustment, a GenericBlender for layer modes, and a
 * PaintOps object for fills and copies. The host is owned at file scope and registered by
 * installPaintManagerPreviewHost, which has to be called with null before the manager goes away.
 */
#include "PaintManager/Manager/PaintManagerPreviewHost.h"

#include <memory>

#include "BrushRendering/GenericBlender.h"
#include "Image/Adjust/ColorAdjustImg.h"
#include "Image/Adjust/ImageAdjustPreviewHost.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintOps/PaintOps.h"

namespace {

using LayerHandle = ImageAdjustPreviewHost::LayerHandle;

// A missing layer becomes kNoLayer, so a top-level layer's parent or the last layer's next can be
// passed straight in.
LayerHandle handleOf(const Layer* layer) {
    return layer != nullptr ? LayerHandle(layer->handle) : ImageAdjustPreviewHost::kNoLayer;
}

// The byte-wise paths below rest on this layout: a valid image with four channels of unsigned
// char. Other layouts are turned down rather than converted.
bool fourBytePixels(ilImage* image) {
    return image != nullptr && image->validate() == 0 && image->size.c == 4 && image->dataType == ilUChar;
}

// Inside this class the plain name Layer means the preview's own record inherited from
// ImageAdjustPreviewHost, so the paint manager's layer has to be written ::Layer.
class PaintManagerPreviewHost final : public ImageAdjustPreviewHost {
public:
    explicit PaintManagerPreviewHost(PaintManager& manager) : pm(manager) {}

    bool getLayerStack(int32_t stack) override { return pm.GetLayerStack(stack) != nullptr; }
    int32_t getCurrentLayerStackIndex() override { return pm.GetCurrentLayerStackIndex(); }
    void setCurrentLayerStack(int32_t stack) override { pm.SetCurrentLayerStack(stack); }
    void deleteLayerStack(int32_t stack) override { pm.DeleteLayerStack(stack); }
    int32_t createPreviewStack(void* viewParams, float scale, int32_t sourceStack) override {
        return pm.CreateDerivedLayerStack(viewParams, scale, sourceStack, true);
    }
    om::RefPtr<ilImage> getCurrentLayerImage(int32_t stack) override {
        return om::RefPtr<ilImage>(pm.GetCurrentLayerImage(stack));
    }
    int32_t getLayerCount(int32_t stack) override { return pm.GetLayerCount(stack, false); }
    // Passes the same false flag to LayerAt that getLayerCount passes to GetLayerCount. Keep the
    // two alike, since callers pair the count with these indices.
    LayerHandle getLayerHandle(int32_t stack, int32_t index) override {
        const LayerStack* s = pm.GetLayerStack(stack);
        return s != nullptr ? handleOf(s->LayerAt(index, false)) : kNoLayer;
    }
    void replaceLayerImage(int32_t stack, LayerHandle layer, ilImage* image) override {
        if (LayerStack* s = pm.GetLayerStack(stack); s != nullptr && layer != kNoLayer) {
            s->ReplaceLayerImage(image, layer, true, false);
        }
    }
    // Works on a copy and writes back only at the end, so each false return leaves the caller's
    // image untouched. The size test keeps an empty image from reaching the ilColorAdjustImg
    // constructor.
    bool adjustImageColors(ilImage* image, const ColorAdjustParm& parm, ColorAdjustAnalysis** cache) override {
        if (!fourBytePixels(image) || image->size.x < 1 || image->size.y < 1) {
            return false;
        }
        const int32_t w = image->size.x, h = image->size.y;
        om::RefPtr<ilColorAdjustImg> work(new ilColorAdjustImg(w, h, 1, 4, ilUChar, ilInterleaved));
        if (work->validate() != 0) {
            return false;
        }
        work->copyTile(0, 0, 0, w, h, 1, image, 0, 0, 0, nullptr, 1);
        work->adjust(&parm, cache);
        rectCopy(image, 1, 0, ilTile{0, 0, 0, w, h, 1}, work.get(), 0, 0);
        return true;
    }

    // The manager fills only position, width and height; the tile is preset to z 0 and depth 1 so
    // that it describes one flat plane.
    ilTile getCanvasRect(int32_t stack) override {
        ilTile t{0, 0, 0, 0, 0, 1};
        pm.GetCanvasRect(t.x, t.y, t.nx, t.ny, stack);
        return t;
    }
    // The stacks keep no floating layer beside their layer lists.
    bool hasActiveFloatingLayer(int32_t) override { return false; }
    void dropFloatingLayerCache(int32_t) override {}
    void setLayerImage(int32_t stack, ilImage* image, LayerHandle layer) override {
        LayerStack* s = pm.GetLayerStack(stack);
        ::Layer* l = s != nullptr && layer != kNoLayer ? s->FindLayerByHandle(layer) : nullptr;
        if (l == nullptr || image == nullptr) {
            return;
        }
        // The new image has to be in the layer before the stack is told of the change and its
        // paint operations are bound again. The whole canvas is invalidated last, because the
        // replacement may differ anywhere.
        l->SetColorImage(image);
        s->MarkLayerChanged(om::RefPtr<::Layer>(l), true);
        s->BindPaintOps();
        s->InvalidateRect(s->GetCanvasRect());
    }
    om::RefPtr<ilImage> belowComposite(int32_t stack) override {
        const LayerStack* s = pm.GetLayerStack(stack);
        return om::RefPtr<ilImage>(s != nullptr ? s->GetBelowComposite() : nullptr);
    }
    om::RefPtr<ilImage> aboveComposite(int32_t stack) override {
        const LayerStack* s = pm.GetLayerStack(stack);
        return om::RefPtr<ilImage>(s != nullptr ? s->GetAboveComposite() : nullptr);
    }
    bool aboveCompositeInUse(int32_t stack) override {
        const LayerStack* s = pm.GetLayerStack(stack);
        return s != nullptr && s->aboveAllNormal != 0 && s->GetAboveComposite() != nullptr;
    }
    // False means either no colour or a hidden background. In the hidden case rgba has already
    // been filled, so callers must go by the result and not by the values.
    bool backgroundColor(int32_t stack, float rgba[4]) override {
        const PaintColor* c = pm.GetBackgroundColor(stack);
        if (c == nullptr) {
            return false;
        }
        rgba[0] = c->red;
        rgba[1] = c->green;
        rgba[2] = c->blue;
        rgba[3] = c->alpha;
        return pm.IsBackgroundVisible(stack);
    }

    bool getLayer(LayerHandle handle, ImageAdjustPreviewHost::Layer& out) override {
        ::Layer* layer = find(handle);
        if (layer == nullptr) {
            return false;
        }
        // The record is a snapshot: links to the parent and the next layer are given as handles,
        // and only the image is held by reference. When the layer is not found, out is left as it
        // was.
        out.group = handleOf(layer->parent);
        out.next = handleOf(layer->next.get());
        out.isGroup = layer->IsGroup();
        out.blendMode = layer->blendMode;
        out.visible = layer->visible;
        out.opacity = layer->opacity;
        out.excluded = layer->isMask || layer->isStencil;
        layer->GetPosition(out.x, out.y);
        ilTile bounds{0, 0, 0, 0, 0, 1};
        layer->GetBounds(bounds, false, true);
        // Moves the bounds by the layer's position. With a position of (10, 20) and bounds
        // starting at (5, 5), the reported bounds start at (15, 25) with their size unchanged.
        bounds.x += out.x;
        bounds.y += out.y;
        out.bounds = bounds;
        out.image = om::RefPtr<ilImage>(layer->GetImage());
        return true;
    }
    // The layer as it composites (opacity, stencil and tint applied), drawn Normally over the target.
    void renderLayer(LayerHandle handle, const ilTile& rect, ilImage* target) override {
        ::Layer* layer = find(handle);
        if (layer == nullptr || target == nullptr || rect.isEmpty()) {
            return;
        }
        const om::RefPtr<ilImage> shown = layer->GetImageForCompositing(nullptr, false, false, true, true);
        if (!shown) {
            return;
        }
        int32_t x = 0, y = 0;
        layer->GetPosition(x, y);
        // The target's origin stands for the corner of rect, so the layer's position is made
        // relative to it. A layer at x 100 drawn for a rect starting at x 40 lands at x 60 in the
        // target.
        blendImage(target, shown.get(), LayerBlend::kNormal, false, ilTile{0, 0, 0, rect.nx, rect.ny, 1},
                   x - rect.x, y - rect.y);
    }

    void blendImage(ilImage* target, ilImage* source, int32_t blendMode, bool insidePassThrough,
                    const ilTile& region, int32_t sourceX, int32_t sourceY) override {
        if (target == nullptr || source == nullptr || region.isEmpty()) {
            return;
        }
        // Mode option, output and source must all be set before blend_rect, which does the drawing
        // with them.
        std::shared_ptr<npc::GenericBlender> blender = LayerBlender(blendMode);
        blender->set_option(insidePassThrough);
        blender->set_output(target, 0, 0);
        blender->set_source(source, sourceX, sourceY, false);
        blender->blend_rect(region);
    }

    void fillRect(ilImage* target, int32_t sourceFactor, int32_t destinationFactor, const ilTile& rect,
                  uint32_t pixel) override {
        if (!fourBytePixels(target) || rect.isEmpty()) {
            return;
        }
        // Unpacks the pixel lowest byte first, whatever the machine's byte order: 0x11223344 gives
        // the channel bytes 0x44, 0x33, 0x22, 0x11.
        const uint8_t bytes[4] = {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), uint8_t(pixel >> 24)};
        om::RefPtr<PaintOps> ops(new PaintOps(target, true));
        ops->set_blend_op(sourceFactor, destinationFactor);
        ops->begin_paint();
        ops->fill_rect(rect.x, rect.y, rect.nx, rect.ny, bytes, nullptr);
        ops->end_paint();
    }
    void rectCopy(ilImage* target, int32_t sourceFactor, int32_t destinationFactor, const ilTile& rect,
                  ilImage* source, int32_t sourceX, int32_t sourceY) override {
        if (target == nullptr || source == nullptr || rect.isEmpty()) {
            return;
        }
        om::RefPtr<PaintOps> ops(new PaintOps(target, true));
        ops->set_blend_op(sourceFactor, destinationFactor);
        ops->begin_paint();
        ops->rect_copy(rect.x, rect.y, rect.nx, rect.ny, source, sourceX, sourceY, nullptr, 1.0f, 1.0f);
        ops->end_paint();
    }

private:
    ::Layer* find(LayerHandle handle) const {
        // No stack index is needed: the manager first finds the stack that holds the handle, then
        // that stack finds the layer. The result is a borrowed pointer, null for kNoLayer or an
        // unknown handle.
        if (handle == kNoLayer) {
            return nullptr;
        }
        LayerStack* stack = pm.FindLayerStackOfLayer(handle);
        return stack != nullptr ? stack->FindLayerByHandle(handle) : nullptr;
    }

    PaintManager& pm;
};

// Sole owner of the host. The preview library gets just the raw pointer, so the registration must
// not outlast this object.
std::unique_ptr<PaintManagerPreviewHost> installedHost;

}  // namespace

void installPaintManagerPreviewHost(PaintManager* manager) {
    if (manager == nullptr) {
        // Withdraws the registration only if it still points at this host, so a host set by
        // someone else stays in place. It comes before the reset so that the library is not left
        // holding a deleted object.
        if (installedHost && imageAdjustPreviewHost() == installedHost.get()) {
            setImageAdjustPreviewHost(nullptr);
        }
        installedHost.reset();
        return;
    }
    installedHost = std::make_unique<PaintManagerPreviewHost>(*manager);
    setImageAdjustPreviewHost(installedHost.get());
}
