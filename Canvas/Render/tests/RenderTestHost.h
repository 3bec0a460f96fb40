#pragma once
// A host for the renderer tests: the view's platform hook entries (a layer-stack view for every new
// stack) with timers that only record, a stack of known size shown in a window-sized DIB, and helpers that
// paint layers and read pixels. Installs itself for the life of a test and empties the paint manager's
// slots afterwards. The canvas benchmark uses it too.

#include <cstdint>
#include <array>
#include <cstring>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/Render/LayerStackViewHooks.h"
#include "Canvas/Render/Renderer.h"
#include "Image/Memory/MemoryImg.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintOps/PaintOps.h"
#include "Platform/WinDIB.h"

struct RenderTestHost {
    static constexpr int32_t kWindowWidth = 300;
    static constexpr int32_t kWindowHeight = 200;
    static constexpr int32_t kCanvasWidth = 160;
    static constexpr int32_t kCanvasHeight = 120;
    // Where the canvas sits in the window at zoom 1.
    static constexpr int32_t kCanvasX = 40;
    static constexpr int32_t kCanvasY = 30;

    PaintManager& pm = PaintManager::Instance();
    ViewerParms parms;
    omWinDIB* dib = nullptr;
    std::vector<uint8_t> viewPixels;  // the stack's view image (window pixels, RGBA)
    int32_t slot = -1;
    LayerStack* stack = nullptr;
    TpWinLayerStackView* view = nullptr;
    std::vector<int32_t> timersStarted;
    std::vector<int32_t> timersStopped;
    int32_t nextTimer = 1;

    static RenderTestHost*& active() {
        static RenderTestHost* host = nullptr;
        return host;
    }

    explicit RenderTestHost(int32_t canvasWidth = kCanvasWidth, int32_t canvasHeight = kCanvasHeight,
                            int32_t windowWidth = kWindowWidth, int32_t windowHeight = kWindowHeight) {
        active() = this;
        saved = platformHooks;
        fillLayerStackViewHookEntries(platformHooks);
        platformHooks.startTimer = [](int32_t, void (*)(void*), void*) -> int32_t {
            const int32_t handle = active()->nextTimer++;
            active()->timersStarted.push_back(handle);
            return handle;
        };
        platformHooks.stopTimer = [](int32_t handle) { active()->timersStopped.push_back(handle); };

        void* bits = nullptr;
        dib = new omWinDIB(32, windowWidth, windowHeight, &bits);
        parms.setDib(dib);
        parms.windowHeight = windowHeight;
        parms.displayImage =
            om::RefPtr<ilImage>(new ilKVMemoryImg(canvasWidth, canvasHeight, 1, 4, ilUChar, ilInterleaved));
        slot = pm.CreateLayerStack(&parms);
        pm.SetCurrentLayerStack(slot);
        stack = pm.GetLayerStack(slot);
        view = static_cast<TpWinLayerStackView*>(stack->hostCookie);
        pm.SetLayerStackRedrawMode(slot, true, true);
        viewPixels.assign(size_t(windowWidth) * size_t(windowHeight) * 4, 0);
        pm.SetDisplayBitmap(viewPixels.data(), windowWidth, windowHeight, slot);
        setView(1.0f, 0.0f);
    }

    ~RenderTestHost() {
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
        platformHooks = saved;
        active() = nullptr;
    }
    RenderTestHost(const RenderTestHost&) = delete;
    RenderTestHost& operator=(const RenderTestHost&) = delete;

    // Zoom and rotation about the window centre, the canvas corner at (kCanvasX, kCanvasY) at zoom 1.
    void setView(float zoom, float degrees) {
        Transform2D t;
        t.scaleX = t.scaleY = zoom;
        t.translateX = -float(kCanvasX);
        t.translateY = -float(kCanvasY);
        t.pivotX = float(dib->width) / 2;
        t.pivotY = float(dib->height) / 2;
        t.rotation = degrees;
        t.updateCache();
        pm.SetViewTransform(t, slot);
    }

    Layer* addLayer() {
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        return stack->currentLayer.get();
    }

    // A premultiplied RGBA box copied into the layer, marked changed and invalidated.
    void paintBox(Layer* layer, const ilTile& box, const uint8_t rgba[4]) {
        PaintOps ops(layer->GetImage(), true);
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(box.x, box.y, box.nx, box.ny, rgba, nullptr);
        stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
        stack->InvalidateRect(box);
    }

    // The paint manager's own composite (the display plane), RGBA.
    const uint8_t* composite(int32_t x, int32_t y) const {
        auto* plane = dynamic_cast<ilMemoryImg*>(view->displayImage());
        return static_cast<const uint8_t*>(plane->pixelData) + (size_t(y) * size_t(plane->size.x) + size_t(x)) * 4;
    }

    // A DIB pixel as R, G, B, A (the DIB holds B, G, R, A; row 0 is the bottom).
    std::array<uint8_t, 4> dibPixel(int32_t x, int32_t y) const {
        const auto* p = static_cast<const uint8_t*>(dib->bits) + (size_t(y) * size_t(dib->width) + size_t(x)) * 4;
        return {p[2], p[1], p[0], p[3]};
    }

    void drawFrame(const ilTile& box) { view->drawFrame(box, false, false, nullptr); }
    void drawWholeFrame() { drawFrame(ilTile{0, 0, 0, dib->width, dib->height, 1}); }

private:
    PlatformHookTable saved;
};
