#pragma once
// The process-wide count of paint operations in progress, raised by the paint operations' beginPaint and
// lowered by their endPaint; 0 means that no paint operation runs. Header-only, so that the image library
// reads it without linking the paint operations.

#include <atomic>
#include <cstdint>

inline std::atomic<int32_t> paintOperationsInProgress{0};
