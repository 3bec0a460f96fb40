#pragma once
// A canvas view controller for pad tests: its canvas window double reports a chosen interface scale and
// keeps a real layer-stack view, whose overlay list the pads draw into; the controller is the current one
// for the test's life.

#include <memory>

#include "Canvas/View/tests/ViewTestSupport.h"

namespace pad_test {

struct ScaledWindow : FakeCanvasWindow {
    float scale = 1.0f;
    float displayScale() const override { return scale; }
};

struct CanvasFixture {
    PlatformHookTable saved = platformHooks;
    ScaledWindow* window = nullptr;
    std::unique_ptr<TpWinPindleViewController> controller;
    FakeDocument document;

    explicit CanvasFixture(float scale = 1.0f, int width = 600, int height = 400) {
        fillLayerStackViewHookEntries(platformHooks);
        document.canvas = om::RefPtr<ilImage>(new ilKVMemoryImg(160, 120, 1, 4, ilUChar, ilInterleaved));
        controller = std::make_unique<TpWinPindleViewController>([&](TpWinPindleViewController& c) {
            auto w = std::make_unique<ScaledWindow>();
            w->scale = scale;
            w->width = width;
            w->height = height;
            w->controller = &c;
            window = w.get();
            return std::unique_ptr<TpCanvasWindow>(std::move(w));
        });
        controller->setDocument(&document, true, false);
        controller->canvasWindowResized(width, height);
        TpPindleViewController::setCurrent(controller.get());
    }
    ~CanvasFixture() {
        TpPindleViewController::setCurrent(nullptr);
        controller->setDocument(nullptr, false, false);
        controller.reset();
        PaintManager& pm = PaintManager::Instance();
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
        platformHooks = saved;
    }
    TpLSVBase* view() const { return controller->layerStackView(); }
    // The overlay showing the image: its position and opacity; false when none shows it.
    bool overlay(ilImage* image, int32_t position[2], float* opacity = nullptr, int32_t* z = nullptr) const {
        return image != nullptr && view()->overlayInfo(image, position, nullptr, opacity, z);
    }
};

// A pen sample at canvas pixels.
inline TpPenEvent penAt(float x, float y) { return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, 0, 0, 1.0f); }

}  // namespace pad_test
