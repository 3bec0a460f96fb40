/*
 * Stands in for the platform's host by filling the global hook table with functions that answer
 * from one object and count the calls. The constructor saves the table before changing it and the
 * destructor puts it back, so the host must outlive the stacks that use it. Only one may exist at
 * a time, because all instances share the active() pointer.
 */
#pragma once
// A recording host for layer stacks: it owns one display bitmap, counts the references on its view and the
// layer-change notifications, and installs itself in the platform hook table for the life of a test.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Base/PlatformHooks.h"

struct StackTestHost {
    int32_t width = 256;
    int32_t height = 192;
    std::vector<uint8_t> pixels;
    int retains = 0;
    int releases = 0;
    int created = 0;
    int structuralChanges = 0;
    int currentChanges = 0;

    // The hooks are plain function pointers and cannot capture an object; those that receive no
    // host pointer find it here.
    static StackTestHost*& active() {
        static StackTestHost* host = nullptr;
        return host;
    }

    StackTestHost() {
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        active() = this;
        saved = platformHooks;
        platformHooks.createHost = [](int32_t, void*) -> void* {
            ++active()->created;
            return active();
        };
        platformHooks.retainHost = [](void* host) { ++static_cast<StackTestHost*>(host)->retains; };
        platformHooks.releaseHost = [](void* host) { ++static_cast<StackTestHost*>(host)->releases; };
        // The same pointer serves as host, viewer parameters and display image, which is why the
        // casts in the size and pixel hooks hold.
        platformHooks.hostViewerParms = [](void* host) -> void* { return host; };
        platformHooks.hostDisplayImage = [](void* host) -> void* { return host; };
        platformHooks.imageSize = [](void* bitmap, int32_t& w, int32_t& h) {
            w = static_cast<StackTestHost*>(bitmap)->width;
            h = static_cast<StackTestHost*>(bitmap)->height;
        };
        platformHooks.imagePixels = [](void* bitmap) -> void* {
            return static_cast<StackTestHost*>(bitmap)->pixels.data();
        };
        platformHooks.layersChanged = [](int32_t structural) {
            ++(structural ? active()->structuralChanges : active()->currentChanges);
        };
    }
    ~StackTestHost() {
        platformHooks = saved;
        active() = nullptr;
    }
    // A copy would restore the table and clear active() a second time, while the first host is
    // still in use.
    StackTestHost(const StackTestHost&) = delete;
    StackTestHost& operator=(const StackTestHost&) = delete;

private:
    PlatformHookTable saved;
};
