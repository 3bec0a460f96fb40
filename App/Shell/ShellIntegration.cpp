/*
 * Passes the marking-menu image steps on to the canvas; the browser and pointer steps do nothing
 * here.
 */
#include "App/Shell/ShellIntegration.h"

#include "Canvas/MarkingMenus/MarkingMenusInstall.h"

void registerBrowserEmulation() {}

void installMarkingMenuImages() {
    installMarkingMenuItemImages();
}

void releaseMarkingMenuImages() {
    releaseMarkingMenuItemImages();
}

void disablePointerFeedback(void* window) { (void)window; }
