/*
 * Looks up the function pointers in platformHooks afresh at each call, so a changed entry takes
 * effect with the next call and no state is kept here. Queries that answer through reference
 * parameters write their fallback first, so a hook that leaves them alone still yields usable
 * values. Hosts and bitmaps pass through as opaque pointers; some wrappers stop at a null one,
 * others hand it on to the hook.
 */
#pragma once
// The platform hook entries a layer stack calls, each with the answer the stack assumes when the host
// left the entry empty.

#include <cstdint>

#include "Base/PlatformHooks.h"

namespace stackhooks {

// The fallback has all four bytes at 255, which the stack's constructor turns into opaque white.
inline uint32_t backgroundColor() {
    return platformHooks.backgroundColor != nullptr ? platformHooks.backgroundColor() : 0xFFFFFFFFu;
}

// A null bitmap gets the 2024 x 2024 fallback too, without the hook being asked.
inline void imageSize(void* bitmap, int32_t& width, int32_t& height) {
    width = height = 2024;
    if (bitmap != nullptr && platformHooks.imageSize != nullptr) {
        platformHooks.imageSize(bitmap, width, height);
    }
}

// Null can mean no bitmap, no hook or a hook without pixels; BuildDisplayPlane answers all three
// with memory of its own.
inline void* imagePixels(void* bitmap) {
    return bitmap != nullptr && platformHooks.imagePixels != nullptr ? platformHooks.imagePixels(bitmap) : nullptr;
}

inline void* createHost(int32_t slotIndex, void* hostData) {
    return platformHooks.createHost != nullptr ? platformHooks.createHost(slotIndex, hostData) : nullptr;
}

// Pairs with releaseHost: both constructors of the stack retain once and its destructor releases
// once. A null host is passed on.
inline void retainHost(void* host) {
    if (platformHooks.retainHost != nullptr) {
        platformHooks.retainHost(host);
    }
}

inline void releaseHost(void* host) {
    if (platformHooks.releaseHost != nullptr) {
        platformHooks.releaseHost(host);
    }
}

inline void* hostViewerParms(void* host) {
    return platformHooks.hostViewerParms != nullptr ? platformHooks.hostViewerParms(host) : nullptr;
}

inline void* hostDisplayImage(void* host) {
    return platformHooks.hostDisplayImage != nullptr ? platformHooks.hostDisplayImage(host) : nullptr;
}

inline void layersChanged(bool structural) {
    if (platformHooks.layersChanged != nullptr) {
        platformHooks.layersChanged(structural ? 1 : 0);
    }
}

inline void layersChangedAfter() {
    if (platformHooks.layersChangedAfter != nullptr) {
        platformHooks.layersChangedAfter();
    }
}

inline void canvasLayersChanged() {
    if (platformHooks.canvasLayersChanged != nullptr) {
        platformHooks.canvasLayersChanged();
    }
}

inline void screenSize(int32_t& width, int32_t& height) {
    width = 1920;
    height = 1280;
    if (platformHooks.displaySize != nullptr) {
        platformHooks.displaySize(width, height);
    }
}

// Like the two timer calls below, this does nothing for a null host, so a stack whose createHost
// gave null can call it.
inline void refreshDirtyRegion(void* host) {
    if (host != nullptr && platformHooks.refreshDirtyRegion != nullptr) {
        platformHooks.refreshDirtyRegion(host);
    }
}

inline void startRefreshTimer(void* host, int32_t periodMs) {
    if (host != nullptr && platformHooks.startRefreshTimer != nullptr) {
        platformHooks.startRefreshTimer(host, periodMs);
    }
}

inline void stopRefreshTimer(void* host) {
    if (host != nullptr && platformHooks.stopRefreshTimer != nullptr) {
        platformHooks.stopRefreshTimer(host);
    }
}

// Without a hook the answer is true, whereas isRefreshSuspended answers false, so a host that
// fills in neither gets its refreshes.
inline bool strokeRefreshRequest(void* host) {
    return platformHooks.strokeRefreshRequest != nullptr ? platformHooks.strokeRefreshRequest(host) : true;
}

inline bool isRefreshSuspended() {
    return platformHooks.isRefreshSuspended != nullptr && platformHooks.isRefreshSuspended();
}

inline void* hostBitmap(void* host) {
    return hostDisplayImage(host);
}

inline void setHostBitmap(void* host, void* bitmap) {
    if (platformHooks.setHostBitmap != nullptr) {
        platformHooks.setHostBitmap(host, bitmap);
    }
}

inline void displayUpdated(void* bitmap) {
    if (platformHooks.displayUpdated != nullptr) {
        platformHooks.displayUpdated(bitmap);
    }
}

// The rectangle is passed on unchecked, so an empty one reaches the hook as well.
inline void regionInvalidated(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (platformHooks.regionInvalidated != nullptr) {
        platformHooks.regionInvalidated(-2, -2, x, y, width, height);
    }
}

inline void layerRegionInvalidated(int64_t handle, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (platformHooks.layerRegionInvalidated != nullptr) {
        platformHooks.layerRegionInvalidated(handle, 0, x, y, width, height);
    }
}

// The fallback is the identity view: scale 1 and no offset.
inline void viewScale(void* host, float& scaleX, float& scaleY, float& offsetX, float& offsetY) {
    scaleX = scaleY = 1.0f;
    offsetX = offsetY = 0.0f;
    if (platformHooks.viewScale != nullptr) {
        platformHooks.viewScale(host, scaleX, scaleY, offsetX, offsetY);
    }
}

}  // namespace stackhooks
