/*
 * Puts the brush palette and the brush library behind two seams: the commands' window services and
 * the window controller's brush hooks. A request for one of these two windows goes to its
 * controller, and a request for another window passes to the services installed earlier. A brush
 * change arrives through one hook and fans out to the palette, the library, the brush editor
 * services and last the text editor's callbacks. installBrushWindows runs before either seam is
 * filled.
 */
#include "App/Shell/BrushWindowParts.h"

#include "App/WindowController/PindleWindowController.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"
#include "UI/Panes/Brushes/BrushPalette.h"
#include "UI/Panes/Brushes/BrushWindowsSeams.h"
#include "UI/Dialogs/Text/TextEditorSeams.h"
#include "UI/Panes/Brushes/InstallBrushWindows.h"
#include "UI/Qt/QtWindowMgr.h"

namespace {

// Null means the window is not one of the two handled here. The service methods below take it as
// the signal to pass the request on to previous().
TpQWindowController* brushWindowController(TpCommandWindow window) {
    switch (window) {
        case TpCommandWindow::BrushPalette:
            return &TpBrushPaletteControllerImpl::instance();
        case TpCommandWindow::BrushLibrary:
            return &TpBrushLibraryController::instance();
        default:
            return nullptr;
    }
}

// The brush windows' part of the commands' window services; the rest goes to the services installed
// before.
class BrushWindowServices final : public TpPaneControllerServicesLink {
public:
    explicit BrushWindowServices(TpPaneControllerServices* others) : TpPaneControllerServicesLink(others) {}

    bool isPaneVisible(TpCommandWindow window) override {
        if (TpQWindowController* controller = brushWindowController(window))
            return controller->isWindowVisible();
        return previous().isPaneVisible(window);
    }
    void showPane(TpCommandWindow window) override {
        if (TpQWindowController* controller = brushWindowController(window))
            return controller->openWindow();
        previous().showPane(window);
    }
    void hidePane(TpCommandWindow window) override {
        if (TpQWindowController* controller = brushWindowController(window))
            return controller->closeWindow();
        previous().hidePane(window);
    }
    void collectWindow(TpCommandWindow window) override {
        // The controller is only tested, not used: collecting is done by the window manager for
        // its windows as a whole, whichever of the two brush windows was named.
        if (brushWindowController(window) != nullptr)
            return TpQWindowMgr::instance()->keepWindowsInMainWindow();
        previous().collectWindow(window);
    }
};

bool isBrushPackage(const omString::IString& path) {
    return TpBrushLibraryController::isBrushPackageFile(path);
}

int importBrushPackage(const omString::IString& path) {
    return TpBrushLibraryController::instance().importFile(path, -1);
}

void brushChanged(const void* sender, int32_t flags) {
    TpBrushPaletteControllerImpl::instance().brushChanged(sender, flags);
    TpBrushLibraryController::instance().onBrushChanged(sender, flags);
    TpBrushWindowEditorServices::current().brushChanged(sender, flags);
    // After the brush windows: the window controller's brush-changed list, which the text editor hears.
    textEditorBrushChangedCallbacks.emitVoid();
}

}  // namespace

void installBrushWindowParts() {
    installBrushWindows();
    // The link must read current() before install() replaces it, or it would name itself as its
    // predecessor and forward without end. Being static, it outlives this function and is built
    // only once, so a second run keeps the first predecessor.
    static BrushWindowServices services(TpPaneControllerServices::isInstalled() ? &TpPaneControllerServices::current()
                                                                                : nullptr);
    TpPaneControllerServices::install(&services);
    TpWinPindleWindowController::BrushWindowHooks hooks;
    hooks.isBrushPackage = &isBrushPackage;
    hooks.importBrushPackage = &importBrushPackage;
    hooks.brushChanged = &brushChanged;
    TpWinPindleWindowController::setBrushWindowHooks(hooks);
}
