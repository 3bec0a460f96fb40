#pragma once
// The process-wide count of paint operations in progress, raised by PaintOps::begin_paint and lowered by
// PaintOps::end_paint (never below 0); 0 means that no paint operation runs. It lives below the image
// library, whose page store reads it, so that the image library need not link the paint operations.

#include <atomic>
#include <cstdint>

inline std::atomic<int32_t> paintOperationsInProgress{0};
