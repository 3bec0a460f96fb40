#pragma once
// The paint manager's symmetry settings, read when a stroke begins, and the view-to-layer mapping the
// stroke interpolator asks for guide curves. Header-only until the paint manager lands; until it
// installs its mapping, view and layer coordinates are the same.

#include <cstdint>

struct Symmetry {
    static constexpr int32_t kY = 1 << 0;
    static constexpr int32_t kX = 1 << 1;
    static constexpr int32_t kRadial = 1 << 2;
    static constexpr int32_t kRadialMirror = 1 << 3;
    static constexpr int32_t kFree = 1 << 4;

    int32_t mode = 0;
    float centerX = 0.0f;  // view coordinates; layer coordinates subtract the layer's offsets
    float centerY = 0.0f;
    int32_t copies = 1;
    int32_t lock = 0;                       // draws only the first point's sector
    float angle = 1.5707964f;               // radians: the radial modes' axis (Symmetry::SetAngle)
    float freeAngle = 1.5707964f;           // radians: the free mirror axis
};

// Maps a view point in place into the local coordinates of a layer of a stack (-2: the current ones).
struct ViewToLayerHook {
    void (*map)(float point[2], int32_t stack, int32_t layer) = nullptr;
};

inline ViewToLayerHook viewToLayerHook;

inline void paintManagerViewToLayer(float point[2], int32_t stack, int32_t layer) {
    if (viewToLayerHook.map != nullptr) {
        viewToLayerHook.map(point, stack, layer);
    }
}
