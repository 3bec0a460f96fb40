#include "Toolkit/Panes/PaneMainWindow.h"

#include "Base/ReferenceCount.h"
#include "Toolkit/Panes/PaneController.h"
#include "Toolkit/Platform/Factory.h"

TpFakeMainWindow::~TpFakeMainWindow() {
    TpPaneMgr::instance().releaseAll();
}

void installFakeMainWindow() {
    static const bool installed = [] {
        omUI::Factory* factory = omUI::Factory::instance();
        if (factory == nullptr) {
            return false;
        }
        // The factory's main-window holder keeps the proxy; this reference only bridges the hand-over.
        om::RefPtr<TpFakeMainWindow> window(new TpFakeMainWindow);
        factory->setMainWindow(window.get());
        return true;
    }();
    (void)installed;
}
