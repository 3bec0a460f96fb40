#pragma once
// What the layer transform asks of the selection tools, which live above it: the selected pixels it
// lifts off the current layer when a selection is transformed, the mask reset and its mirroring, and the
// hand-back to the tool that drove it. The selection library installs the answers; null members mean no
// selection tool.

#include <cstdint>

#include "Base/ReferenceCount.h"

class ilImage;

struct TpSelectionLift {
    // The selected pixels of the current layer (RGBA, coverage applied) and their canvas origin; null when
    // nothing is selected.
    om::RefPtr<ilImage> (*selectedPixels)(int32_t& x, int32_t& y) = nullptr;
    // Clears the process-wide selection mask.
    void (*resetMask)() = nullptr;
    // The process-wide selection mask was changed here: the selection tool shows it on the layer stack.
    void (*maskChanged)() = nullptr;
    // A transform started by the quick transform tool has ended; that tool goes back to selecting.
    void (*handBack)() = nullptr;
};
inline TpSelectionLift selectionLift;
