#include "Toolkit/Windows/FakeMainWindow.h"

#include "Toolkit/Placement/WindowPosDockAlg.h"

namespace omUI {

void FakeMainWindow::initialize() {
    FakeWindow::initialize();
    // Attaching again (after the platform re-bound the window) must not stack a second algorithm.
    for (const auto& algorithm : positionAlgorithms().algorithms()) {
        if (dynamic_cast<WindowPosDockAlg*>(algorithm.get()) != nullptr) {
            return;
        }
    }
    positionAlgorithms().append(new WindowPosDockAlg());
}

}  // namespace omUI
