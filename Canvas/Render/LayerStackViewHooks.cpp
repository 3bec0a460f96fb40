#include "Canvas/Render/LayerStackViewHooks.h"

#include "Base/PlatformHooks.h"
#include "Canvas/Render/LayerStackView.h"
#include "Image/Memory/MemoryImg.h"

namespace {

TpWinLayerStackView* viewOf(void* host) {
    return static_cast<TpWinLayerStackView*>(host);
}

}  // namespace

void fillLayerStackViewHookEntries(PlatformHookTable& table) {
    table.createHost = [](int32_t slotIndex, void* hostData) -> void* {
        auto* parms = static_cast<ViewerParms*>(hostData);
        if (parms == nullptr) {
            return nullptr;
        }
        return parms->owner != nullptr ? parms->owner : new TpWinLayerStackView(slotIndex, *parms);
    };
    table.retainHost = [](void* host) {
        if (host != nullptr) {
            viewOf(host)->retain();
        }
    };
    table.releaseHost = [](void* host) {
        if (host != nullptr) {
            viewOf(host)->release();
        }
    };
    table.hostViewerParms = [](void* host) -> void* {
        return host != nullptr ? &viewOf(host)->viewerParms() : nullptr;
    };
    table.hostDisplayImage = [](void* host) -> void* {
        return host != nullptr ? viewOf(host)->displayImage() : nullptr;
    };
    // The display image is the view's own; binding its viewer parameters changes nothing here.
    table.setHostBitmap = [](void*, void*) {};
    table.imageSize = [](void* bitmap, int32_t& width, int32_t& height) {
        auto* image = static_cast<ilImage*>(bitmap);
        width = image->size.x;
        height = image->size.y;
    };
    table.imagePixels = [](void* bitmap) -> void* {
        auto* image = dynamic_cast<ilMemoryImg*>(static_cast<ilImage*>(bitmap));
        if (image == nullptr) {
            return nullptr;
        }
        image->validate();
        return image->pixelData;
    };
    table.refreshDirtyRegion = [](void* host) {
        if (host != nullptr) {
            viewOf(host)->refreshFromStack();
        }
    };
    table.startRefreshTimer = [](void* host, int32_t periodMs) {
        if (host != nullptr) {
            viewOf(host)->startRefreshTimer(periodMs);
        }
    };
    table.stopRefreshTimer = [](void* host) {
        if (host != nullptr) {
            viewOf(host)->stopRefreshTimer();
        }
    };
}
