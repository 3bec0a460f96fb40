#pragma once
// A fill prepared by the fill tool: its rectangle (layer coordinates) and, once prepared, the fill state
// it owns. Running or finishing the fill releases the state.

#include <memory>

#include "PaintOps/Fill/GradientFill.h"

struct FillOperation {
    ilTile rect{0, 0, 0, 0, 0, 1};
    std::unique_ptr<GradientFillParams> state;

    bool IsPrepared() const { return state != nullptr; }
    void Release() { state.reset(); }
};
