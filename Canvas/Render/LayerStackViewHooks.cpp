/*
 * Connects the paint core's platform hook table to the Windows layer stack view. Each hook
 * receives the view as an untyped host pointer, casts it back and forwards to one of its methods.
 * Hosts come from createHost, and retainHost and releaseHost adjust their reference count. Most
 * hooks tolerate a null host or image.
 */
#include "Canvas/Render/LayerStackViewHooks.h"

#include "Base/PlatformHooks.h"
#include "Canvas/Render/LayerStackView.h"
#include "Image/Memory/MemoryImg.h"

namespace {

// The cast checks nothing at run time, so host must point to a TpWinLayerStackView.
TpWinLayerStackView* viewOf(void* host) {
    return static_cast<TpWinLayerStackView*>(host);
}

// An entry another owner wrote first is kept.
template <class Entry>
void fill(Entry& entry, Entry answer) {
    if (entry == nullptr) {
        entry = answer;
    }
}

}  // namespace

// The + turns each lambda into a plain function pointer; without it, fill could not deduce one
// Entry type from both arguments.
void fillLayerStackViewHookEntries(PlatformHookTable& table) {
    fill(table.createHost, +[](int32_t slotIndex, void* hostData) -> void* {
        auto* parms = static_cast<ViewerParms*>(hostData);
        if (parms == nullptr) {
            return nullptr;
        }
        // The view's constructor sets the owner, so a second call with the same parameters returns
        // the existing view, with no extra retain here.
        return parms->owner != nullptr ? parms->owner : new TpWinLayerStackView(slotIndex, *parms);
    });
    fill(table.retainHost, +[](void* host) {
        if (host != nullptr) {
            viewOf(host)->retain();
        }
    });
    fill(table.releaseHost, +[](void* host) {
        if (host != nullptr) {
            viewOf(host)->release();
        }
    });
    fill(table.hostViewerParms, +[](void* host) -> void* {
        // Points into the view itself, so it is valid only while the host lives.
        return host != nullptr ? &viewOf(host)->viewerParms() : nullptr;
    });
    fill(table.hostDisplayImage, +[](void* host) -> void* {
        return host != nullptr ? viewOf(host)->displayImage() : nullptr;
    });
    // The display image is the view's own; binding its viewer parameters changes nothing here.
    fill(table.setHostBitmap, +[](void*, void*) {});
    fill(table.imageSize, +[](void* bitmap, int32_t& width, int32_t& height) {
        const auto* image = static_cast<const ilImage*>(bitmap);
        // A null bitmap reports 2024 x 2024 rather than leaving the outputs unset.
        width = image != nullptr ? image->size.x : 2024;
        height = image != nullptr ? image->size.y : 2024;
    });
    fill(table.imagePixels, +[](void* bitmap) -> void* {
        // Images not held in memory fail this cast and yield null pixels.
        auto* image = dynamic_cast<ilMemoryImg*>(static_cast<ilImage*>(bitmap));
        if (image == nullptr) {
            return nullptr;
        }
        // Must precede the pixelData read.
        image->validate();
        return image->pixelData;
    });
    fill(table.refreshDirtyRegion, +[](void* host) {
        if (host != nullptr) {
            viewOf(host)->refreshFromStack();
        }
    });
    fill(table.startRefreshTimer, +[](void* host, int32_t periodMs) {
        if (host != nullptr) {
            viewOf(host)->startRefreshTimer(periodMs);
        }
    });
    fill(table.stopRefreshTimer, +[](void* host) {
        if (host != nullptr) {
            viewOf(host)->stopRefreshTimer();
        }
    });
}
