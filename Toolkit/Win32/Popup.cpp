/*
 * A panel's own flag can only turn the answer to true; g_popupDefault decides otherwise, also for
 * null, which dynamic_cast passes through as null.
 */
#include "Toolkit/Win32/Popup.h"

#include "Toolkit/Windows/PanelWindow.h"

namespace omUI {

namespace {

bool g_popupDefault = true;  // main thread

}  // namespace

bool isPopupWindow(const Window* window) {
    const auto* panel = dynamic_cast<const PanelWindow*>(window);
    if (panel != nullptr && panel->isPopup()) {
        return true;
    }
    return g_popupDefault;
}

void setPopupDefault(bool popup) {
    g_popupDefault = popup;
}

bool popupDefault() {
    return g_popupDefault;
}

}  // namespace omUI
