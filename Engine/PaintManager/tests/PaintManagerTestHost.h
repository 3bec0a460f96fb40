#pragma once
// A recording host for the paint manager's tests: display bitmaps of a fixed size, a manual clock whose
// timers fire only when a test advances it, a busy switch and counters of the notifications. It installs
// itself in the platform hook table for the life of a test and afterwards empties the process-wide paint
// manager's slots and gives back its table size, overlays and blur radius.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

struct PaintManagerTestHost {
    struct Timer {
        int32_t period = 0;
        int64_t due = 0;
        void (*callback)(void*) = nullptr;
        void* context = nullptr;
    };

    int32_t width = 200;
    int32_t height = 150;
    std::vector<uint8_t> pixels;
    int stackChanges = 0;
    int structuralChanges = 0;
    int currentChanges = 0;
    int thumbnailRefreshes = 0;
    int busyOn = 0;
    int busyOff = 0;
    bool busy = false;
    int64_t now = 0;
    int32_t nextTimer = 1;
    std::map<int32_t, Timer> timers;

    static PaintManagerTestHost*& active() {
        static PaintManagerTestHost* host = nullptr;
        return host;
    }

    PaintManagerTestHost() {
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        active() = this;
        saved = platformHooks;
        savedBlurRadius = PaintManager::Instance().blurRadius;
        platformHooks.createHost = [](int32_t, void*) -> void* { return active(); };
        platformHooks.hostViewerParms = [](void* host) -> void* { return host; };
        platformHooks.hostDisplayImage = [](void* host) -> void* { return host; };
        platformHooks.imageSize = [](void* bitmap, int32_t& w, int32_t& h) {
            w = static_cast<PaintManagerTestHost*>(bitmap)->width;
            h = static_cast<PaintManagerTestHost*>(bitmap)->height;
        };
        platformHooks.imagePixels = [](void* bitmap) -> void* {
            return static_cast<PaintManagerTestHost*>(bitmap)->pixels.data();
        };
        platformHooks.layersChanged = [](int32_t structural) {
            ++(structural != 0 ? active()->structuralChanges : active()->currentChanges);
        };
        platformHooks.stackChanged = [] { ++active()->stackChanges; };
        platformHooks.refreshThumbnails = [] { ++active()->thumbnailRefreshes; };
        platformHooks.isHostBusy = [] { return active()->busy; };
        platformHooks.busyIndicator = [](int32_t on) { ++(on != 0 ? active()->busyOn : active()->busyOff); };
        platformHooks.startTimer = [](int32_t ms, void (*callback)(void*), void* context) -> int32_t {
            PaintManagerTestHost& h = *active();
            const int32_t handle = h.nextTimer++;
            h.timers[handle] = Timer{ms, h.now + ms, callback, context};
            return handle;
        };
        platformHooks.stopTimer = [](int32_t handle) { active()->timers.erase(handle); };
    }

    ~PaintManagerTestHost() {
        PaintManager& pm = PaintManager::Instance();
        pm.StopCacheTimer();
        pm.SetBlurOverlay(false, false);
        pm.SetSharpenOverlay(false, false);
        pm.RemoveOverlay();
        pm.blurRadius = savedBlurRadius;
        pm.brushStrokeInProgress = false;
        for (int32_t slot = 0; slot < pm.GetSlotCount(); ++slot) {
            pm.DeleteLayerStack(slot);
        }
        if (pm.slotCount != PaintManager::kInitialSlotCount) {  // a test grew the table: the next starts small
            pm.stackSlots.reset(new om::RefPtr<LayerStack>[PaintManager::kInitialSlotCount]);
            pm.slotCount = PaintManager::kInitialSlotCount;
        }
        platformHooks = saved;
        active() = nullptr;
    }
    PaintManagerTestHost(const PaintManagerTestHost&) = delete;
    PaintManagerTestHost& operator=(const PaintManagerTestHost&) = delete;

    // Moves the clock on, firing every timer that falls due on the way (a repeating timer again each period).
    void advance(int64_t ms) {
        const int64_t end = now + ms;
        for (;;) {
            int32_t next = -1;
            int64_t due = end + 1;
            for (const auto& [handle, t] : timers) {
                if (t.due < due) {
                    due = t.due;
                    next = handle;
                }
            }
            if (next < 0) {
                break;
            }
            now = due;
            Timer& t = timers[next];
            t.due += t.period;
            t.callback(t.context);
        }
        now = end;
    }

private:
    PlatformHookTable saved;
    float savedBlurRadius = 0.0f;
};
