/*
 * Accepts only a visible window that is not minimized, and rejects null.
 */
#include "Toolkit/Placement/WindowResizeLimitedAlg.h"

#include "Toolkit/Windows/Window.h"

namespace omUI {

bool WindowResizeLimitedAlg::adjust(Window* window) {
    return window != nullptr && !window->isMinimized() && window->isVisible();
}

}  // namespace omUI
