#pragma once
// Internal: the stack a layered write stores and the document summary the writer gives it, shared by
// the writer and the post-save check so that both compare the same stack.

#include <cstdint>

#include "FileFormats/Framework/PaintManagerAccess.h"

namespace layeredtiff {

struct StackSummary {
    int32_t stack = -1;       // -1: the descriptor names no stack
    int32_t shownStack = -1;  // frame mode: the stack of the frame shown at the first exported frame
    int32_t layerCount = 0;
    int32_t current = 0;
    uint32_t background = 0xFFFFFFFFu;
    bool backgroundVisible = true;
};

// The descriptor's layerStack, or in frame mode the background frame's stack with the layers of the
// shown frame counted in.
StackSummary stackSummary(omPaintManagerAccess& access, const omImageFileDescriptor& descriptor);

}  // namespace layeredtiff
