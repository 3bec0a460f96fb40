#pragma once
// The paint core's table of platform hooks: the questions the core asks its host. The application shell
// fills it once at start-up, before any layer stack exists; nothing writes it afterwards. Header-only and
// in the foundation, below every library that reads it (the image library, the curve kernel, the brush
// engine, the layers, the paint manager), none of which links the shell. An entry left empty gives the
// core's default answer.

#include <cstdint>
#include <string>

struct og_program_calls;  // CurveKernel/OgProgramApi.h

struct PlatformHookTable {
    // A diagnostic code: the core prints extra lines for particular values (8111: each in-memory image
    // created and destroyed). Empty: 0, no diagnostics.
    int32_t (*diagnosticsCode)() = nullptr;
    // Total and currently available physical memory in KiB. Empty: the foundation's system information.
    uint64_t (*totalMemoryKB)() = nullptr;
    uint64_t (*availableMemoryKB)() = nullptr;
    // A new path for a swap file (UTF-8), or an empty text. The image library creates the file itself,
    // exclusively and readable by its owner only, and removes its name at once. Empty: a name in the
    // process's private temporary folder.
    std::string (*swapFileName)() = nullptr;
    // The display's width and height in pixels. Empty: 1920 x 1280.
    void (*displaySize)(int32_t& width, int32_t& height) = nullptr;
    // A repeating timer on the calling (painting) thread's message loop: every period the callback runs
    // with the context on that thread until the timer is stopped. Answers a handle of 1 or more, or -1
    // when no timer slot is free. Empty: no timer (-1).
    int32_t (*startTimer)(int32_t milliseconds, void (*callback)(void* context), void* context) = nullptr;
    // Stops the timer of a handle. Empty: nothing.
    void (*stopTimer)(int32_t handle) = nullptr;
    // The curve kernel's entries that the path walkers call. Empty: the kernel's own
    // (og_program_calls_builtin).
    const og_program_calls* curveKernel = nullptr;

    // ---- layer stacks and the views that show them ----
    // A new stack's background, four bytes with red in the lowest. Empty: opaque white.
    uint32_t (*backgroundColor)() = nullptr;
    // The size of a host bitmap. Empty, and for a null bitmap: 2024 x 2024.
    void (*imageSize)(void* bitmap, int32_t& width, int32_t& height) = nullptr;
    // The pixel memory of a host bitmap (four bytes a pixel). Empty: none.
    void* (*imagePixels)(void* bitmap) = nullptr;
    // The view of a new stack in a slot, and the references on it. Empty: no view.
    void* (*createHost)(int32_t slotIndex, void* hostData) = nullptr;
    void (*retainHost)(void* host) = nullptr;
    void (*releaseHost)(void* host) = nullptr;
    // The view object behind a host, and the bitmap it currently shows. Empty: none.
    void* (*hostViewerParms)(void* host) = nullptr;
    void* (*hostDisplayImage)(void* host) = nullptr;
    // The layer list (1) or only the current layer (0) changed; the second entry follows the first
    // after insertions; the third after current-layer changes with redraw and after duplications.
    void (*layersChanged)(int32_t structural) = nullptr;
    void (*layersChangedAfter)() = nullptr;
    void (*canvasLayersChanged)() = nullptr;

    // ---- the paint manager ----
    // The current layer stack changed. Empty: nothing.
    void (*stackChanged)() = nullptr;
    // 1 before a long piece of work (an overlay image being built), 0 after. Empty: nothing.
    void (*busyIndicator)(int32_t on) = nullptr;
    // True while the user interacts with the canvas; deferred work waits. Empty: false.
    bool (*isHostBusy)() = nullptr;
    // The layer thumbnails are due for a refresh. Empty: nothing.
    void (*refreshThumbnails)() = nullptr;

    // ---- the display refresh of a stack's view ----
    // The host repaints the stack's dirty region now. Empty: nothing.
    void (*refreshDirtyRegion)(void* host) = nullptr;
    // A host timer that calls refreshDirtyRegion every period until stopped. Empty: no timer.
    void (*startRefreshTimer)(void* host, int32_t periodMs) = nullptr;
    void (*stopRefreshTimer)(void* host) = nullptr;
    // A repaint request during a stroke; the answer is handed back as is. Empty: true.
    bool (*strokeRefreshRequest)(void* host) = nullptr;
    // True while the view controller holds refreshes back (a canvas gesture). Empty: false.
    bool (*isRefreshSuspended)() = nullptr;
    // Makes a bitmap the one the host view shows. Empty: nothing.
    void (*setHostBitmap)(void* host, void* bitmap) = nullptr;
    // The stack composited new pixels into the bitmap. Empty: nothing.
    void (*displayUpdated)(void* bitmap) = nullptr;
    // A canvas rectangle became dirty (layer index -2 and handle -2: the current one); a layer's box became
    // dirty (canvas coordinates). Optional: called only when filled.
    void (*regionInvalidated)(int32_t layerIndex, int64_t handle, int32_t x, int32_t y, int32_t width,
                              int32_t height) = nullptr;
    void (*layerRegionInvalidated)(int64_t handle, int32_t flag, int32_t x, int32_t y, int32_t width,
                                   int32_t height) = nullptr;
    // The scale and offset the host applies to the view image. Empty: scale 1, offset 0.
    void (*viewScale)(void* host, float& scaleX, float& scaleY, float& offsetX, float& offsetY) = nullptr;
    // ---- the paint undo ----
    // Whether the stack in a slot may be swapped by an undo record (the host lets only the stack of the
    // document that owns the current stack change). Empty: true.
    bool (*canChangeStack)(int32_t stackIndex) = nullptr;
    // The user is told that an operation could not run (text, stack index, 0, a value). Empty: nothing.
    void (*message)(const char* text, int32_t stackIndex, int32_t zero, int32_t value) = nullptr;

    // ---- brush strokes ----
    // A brush stroke began or ended (only while the paint manager is asked to tell). Empty: nothing.
    void (*strokeBegan)() = nullptr;
    void (*strokeEnded)() = nullptr;

    // ---- the view of a stack during strokes ----
    // An interaction of the kind begins on the view of the host (17: a brush stroke), and a stroke on it
    // ended. Empty: nothing.
    void (*viewInteraction)(void* host, int32_t kind) = nullptr;
    void (*viewStrokeEnded)(void* host) = nullptr;
};

inline PlatformHookTable platformHooks;

inline int32_t platformDiagnosticsCode() {
    return platformHooks.diagnosticsCode != nullptr ? platformHooks.diagnosticsCode() : 0;
}

inline int32_t platformStartTimer(int32_t milliseconds, void (*callback)(void* context), void* context) {
    return platformHooks.startTimer != nullptr ? platformHooks.startTimer(milliseconds, callback, context) : -1;
}

// A handle below 1 is ignored.
inline void platformStopTimer(int32_t handle) {
    if (handle >= 1 && platformHooks.stopTimer != nullptr) {
        platformHooks.stopTimer(handle);
    }
}
