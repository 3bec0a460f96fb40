#pragma once
// The entries of the paint core's platform hook table that belong to the owners above the core: the
// layer-stack view (hosts, their bitmaps and refreshes), the view controller and the layer pane. Each
// owner writes its entries here during start-up, before the shell installs the table; the shell then
// copies them into the one table it installs, next to its own answers (timers, memory, screen, swap
// names). An entry nobody wrote keeps the core's default answer. Main thread only.

#include "Base/PlatformHooks.h"

inline PlatformHookTable& platformHookEntries() {
    static PlatformHookTable entries;
    return entries;
}
