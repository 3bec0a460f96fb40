/*
 * Gets its native panel from the factory and forwards modal calls to it.
 */
#include "Toolkit/Windows/PanelWindow.h"

#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Platform/ToolkitImpl.h"

namespace omUI {

void PanelWindow::createImplementation() {
    Factory* factory = Factory::instance();
    if (factory == nullptr) {
        return;
    }
    if (ToolkitPanelWindowImpl* made = factory->createPanelWindowImpl(this)) {
        // Attaching returns at once while nothing is bound, so binding comes first.
        bindImplementation(made);
        attachImplementation();
    }
}

int PanelWindow::runModal() {
    int result = 0;
    if (implementation() != nullptr) {
        // The platform's modal loop shows the native window.
        markShown();
        result = implementation()->runModal();
    }
    // Runs even without an implementation, to clear the visible flag; hide looks the
    // implementation up again, since the modal loop may have ended it.
    hide();
    return result;
}

void PanelWindow::endModal(int result) {
    if (implementation() != nullptr) {
        implementation()->endModal(result);
    }
}

void PanelWindow::cancelModal() {
    if (implementation() != nullptr) {
        implementation()->cancelModal();
    }
}

}  // namespace omUI
