/*
 * Each call asks window() afresh and, when that gives null, does nothing or reports the window as
 * not visible.
 */
#include "UI/Qt/QtWindowController.h"

#include "UI/Qt/QtWindow.h"

void TpQWindowController::openWindow() {
    if (TpQWindow* w = window()) {
        w->open();
    }
}

void TpQWindowController::closeWindow() {
    if (TpQWindow* w = window()) {
        w->hide();
    }
}

bool TpQWindowController::isWindowVisible() {
    TpQWindow* w = window();
    return w != nullptr && w->isVisible();
}
