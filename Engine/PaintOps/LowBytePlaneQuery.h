#pragma once
// The paint manager's answer to whether the current stroke paints with 16-bit precision (a low-byte plane
// beside the layer image), asked by the software paint operations at every begin_paint. Header-only: the
// paint manager installs its query at start-up; until it does, strokes paint with 8-bit precision.

struct LowBytePlaneQuery {
    bool (*usesLowBytePlane)() = nullptr;
};

inline LowBytePlaneQuery lowBytePlaneQuery;

inline bool paintManagerUsesLowBytePlane() {
    return lowBytePlaneQuery.usesLowBytePlane != nullptr && lowBytePlaneQuery.usesLowBytePlane();
}
