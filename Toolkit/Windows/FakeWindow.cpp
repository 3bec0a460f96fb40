/*
 * Creation only attaches an implementation bound earlier; no factory is involved.
 */
#include "Toolkit/Windows/FakeWindow.h"

namespace omUI {

void FakeWindow::createImplementation() {
    attachImplementation();
}

}  // namespace omUI
