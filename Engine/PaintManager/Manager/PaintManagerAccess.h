#pragma once
// Short names for the one paint manager, for the files that reach it on most lines. A file takes them
// into its anonymous namespace with using-declarations, which may repeat where files are compiled
// together, where a definition of its own per file would clash.

#include <cstdint>

#include "PaintManager/Manager/PaintManager.h"

namespace paint_manager_access {

inline PaintManager& pm() {
    return PaintManager::Instance();
}

inline constexpr int32_t kCurrent = PaintManager::kCurrent;

}  // namespace paint_manager_access
