// Kept apart from the Qt headers: the paint manager has a member named like one of Qt's keywords.
#include "App/Shell/HostViewHooks.h"

#include "Base/PlatformHooks.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/Render/ViewerParms.h"
#include "Image/Memory/MemoryImg.h"

namespace {

// The void pointer must have been stored as a TpWinLayerStackView pointer, since static_cast
// neither checks nor adjusts it.
TpWinLayerStackView* view(void* host) { return static_cast<TpWinLayerStackView*>(host); }

// Entry is deduced from both arguments and must come out the same. The unary plus before each
// lambda below turns it into a plain function pointer; without it the two deductions would differ
// and the call would not compile.
template <class Entry>
void fill(Entry& entry, Entry answer) {
    if (entry == nullptr) {
        entry = answer;
    }
}

}  // namespace

void fillHostViewHooks(PlatformHookTable& table) {
    fill(table.imageSize, +[](void* bitmap, int32_t& width, int32_t& height) {
        // The bitmap must have been passed as an ilImage pointer. Null gets a fixed size of 2024
        // by 2024 instead of leaving the outputs unset.
        const auto* image = static_cast<ilImage*>(bitmap);
        width = image != nullptr ? image->size.x : 2024;
        height = image != nullptr ? image->size.y : 2024;
    });
    fill(table.imagePixels, +[](void* bitmap) -> void* {
        // The cast goes through ilImage because dynamic_cast cannot start from void. Null and
        // images not held in memory both end as a null answer.
        auto* image = dynamic_cast<ilMemoryImg*>(static_cast<ilImage*>(bitmap));
        if (image == nullptr) {
            return nullptr;
        }
        // pixelData is read only after validate() has run, so the pointer returned is the one
        // valid from then on.
        image->validate();
        return image->pixelData;
    });
    // The parameters' own view when they have one, else a new view of the slot.
    fill(table.createHost, +[](int32_t slotIndex, void* data) -> void* {
        auto* parms = static_cast<ViewerParms*>(data);
        if (parms == nullptr) {
            return nullptr;
        }
        // Neither branch calls retain() here; holding and dropping the view go through the two
        // entries below.
        return parms->owner != nullptr ? parms->owner : new TpWinLayerStackView(slotIndex, *parms);
    });
    fill(table.retainHost, +[](void* host) {
        if (host != nullptr) {
            view(host)->retain();
        }
    });
    fill(table.releaseHost, +[](void* host) {
        if (host != nullptr) {
            view(host)->release();
        }
    });
    fill(table.hostViewerParms, +[](void* host) -> void* {
        return host != nullptr ? &view(host)->viewerParms() : nullptr;
    });
    fill(table.hostDisplayImage, +[](void* host) -> void* {
        return host != nullptr ? view(host)->displayImage() : nullptr;
    });
    fill(table.refreshDirtyRegion, +[](void* host) { view(host)->refreshFromStack(); });
    fill(table.startRefreshTimer, +[](void* host, int32_t periodMs) {
        if (host != nullptr) {
            view(host)->startRefreshTimer(periodMs);
        }
    });
    fill(table.stopRefreshTimer, +[](void* host) {
        if (host != nullptr) {
            view(host)->stopRefreshTimer();
        }
    });
}
