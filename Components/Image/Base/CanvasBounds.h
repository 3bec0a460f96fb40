#pragma once
// The canvas rectangle of a layer stack, as the paint manager answers it. Declared here, in the lowest
// library that asks (the selection masks and the outline tracer; the layers ask too): the paint manager
// installs its query at start-up. While none is installed every stack answers an empty rectangle at (0, 0).

#include <cstdint>

struct CanvasRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The index of the current layer stack in a canvas query.
inline constexpr int32_t kCurrentLayerStack = -2;

using CanvasRectQuery = CanvasRect (*)(int32_t stackIndex);

inline CanvasRectQuery canvasRectQuery = nullptr;

inline CanvasRect canvasRectOf(int32_t stackIndex) {
    return canvasRectQuery != nullptr ? canvasRectQuery(stackIndex) : CanvasRect{};
}
