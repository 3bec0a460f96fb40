/*
 * Registers one maker callback for the palette slot and one for the library slot of the window
 * manager. Each maker creates its window and gives it the shared controller before returning it,
 * so neither window is handed over without one.
 */
#include "UI/Panes/Brushes/InstallBrushWindows.h"

#include "UI/Panes/Brushes/BrushLibrary.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"
#include "UI/Panes/Brushes/BrushPalette.h"
#include "UI/Qt/QtWindowMgr.h"

void installBrushWindows() {
    TpQWindowMgr* windows = TpQWindowMgr::instance();
    // Each window is bound to its controller as it is made.
    windows->setWindowMaker(TpQWindowMgr::kBrushPaletteSlot, []() -> TpQWindow* {
        auto* palette = new TpBrushPalette;
        palette->setController(&TpBrushPaletteControllerImpl::instance());
        return palette;
    });
    windows->setWindowMaker(TpQWindowMgr::kBrushLibrarySlot, []() -> TpQWindow* {
        auto* library = new TpBrushLibrary;
        library->setController(&TpBrushLibraryController::instance());
        return library;
    });
}
