#pragma once
// What the ruler tests share: the paint manager's host hooks of the program (a stack made with viewer
// parameters composites into their display image, a stack made without into memory of its own) over the
// paint manager's test host, a document of one layer made current, and readers of an image's pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Canvas/Render/ViewerParms.h"
#include "Image/Base/Image.h"
#include "Image/Memory/MemoryImg.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/tests/PaintManagerTestHost.h"

namespace guide_test {

struct GuideHost {
    GuideHost() {
        platformHooks.createHost = [](int32_t, void* hostData) -> void* { return hostData; };
        platformHooks.hostViewerParms = [](void* host) -> void* { return host; };
        platformHooks.hostDisplayImage = [](void* host) -> void* {
            return host != nullptr ? static_cast<ViewerParms*>(host)->displayImage.get() : nullptr;
        };
        platformHooks.imageSize = [](void* bitmap, int32_t& w, int32_t& h) {
            const auto* image = static_cast<const ilImage*>(bitmap);
            w = image != nullptr ? image->size.x : 2024;
            h = image != nullptr ? image->size.y : 2024;
        };
        platformHooks.imagePixels = [](void* bitmap) -> void* {
            auto* image = dynamic_cast<ilMemoryImg*>(static_cast<ilImage*>(bitmap));
            if (image == nullptr) {
                return nullptr;
            }
            image->validate();
            return image->pixelData;
        };
        document = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(document);
        pm.GetLayerStack(document)->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false,
                                             0, true);
    }
    ~GuideHost() {
        if (pm.GetLayerStack(document) != nullptr) {
            pm.DeleteLayerStack(document);
        }
    }
    int32_t stackCount() const {
        int32_t n = 0;
        for (int32_t slot = 0; slot < pm.GetSlotCount(); ++slot) {
            n += pm.GetLayerStack(slot) != nullptr;
        }
        return n;
    }

    PaintManagerTestHost host;  // installed first, the entries above replace some of its own
    PaintManager& pm = PaintManager::Instance();
    int32_t document = -1;
};

// The RGBA pixels of a 4-channel 8-bit image, row by row from its first row.
inline std::vector<uint8_t> rgba(ilImage* image) {
    std::vector<uint8_t> px;
    if (image == nullptr) {
        return px;
    }
    image->validate();
    const int32_t w = image->size.x, h = image->size.y;
    px.assign(size_t(w) * size_t(h) * 4, 0);
    image->getTile(0, 0, 0, w, h, 1, px.data(), 0, 0, 0, w, h, 1, nullptr);
    return px;
}

inline uint8_t alphaAt(const std::vector<uint8_t>& px, int32_t width, int32_t x, int32_t y) {
    return px[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3];
}

}  // namespace guide_test
