#pragma once
// The platform hook entries a layer stack calls, each with the answer the stack assumes when the host
// left the entry empty.

#include <cstdint>

#include "App/Platform/PlatformHooks.h"

namespace stackhooks {

inline uint32_t backgroundColor() {
    return platformHooks.backgroundColor != nullptr ? platformHooks.backgroundColor() : 0xFFFFFFFFu;
}

inline void imageSize(void* bitmap, int32_t& width, int32_t& height) {
    width = height = 2024;
    if (bitmap != nullptr && platformHooks.imageSize != nullptr) {
        platformHooks.imageSize(bitmap, width, height);
    }
}

inline void* imagePixels(void* bitmap) {
    return bitmap != nullptr && platformHooks.imagePixels != nullptr ? platformHooks.imagePixels(bitmap) : nullptr;
}

inline void* createHost(int32_t slotIndex, void* hostData) {
    return platformHooks.createHost != nullptr ? platformHooks.createHost(slotIndex, hostData) : nullptr;
}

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

}  // namespace stackhooks
