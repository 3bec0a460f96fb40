// The canvas fitted to a window that went full screen or came back.
// The paint manager first: its members are named like a keyword of Qt's.
#include "PaintManager/Manager/PaintManager.h"

#include "App/Windows/CanvasResize.h"
#include "App/Windows/Win32Window.h"
#include "Canvas/Render/LayerStackView.h"

namespace {
TpCanvasResize g_canvasResize;
}  // namespace

void TpCanvasResize::install(const TpCanvasResize& hooks) { g_canvasResize = hooks; }
const TpCanvasResize& TpCanvasResize::current() { return g_canvasResize; }

void TpWin32Window::rebuildCanvas() {
    const TpCanvasResize& canvas = TpCanvasResize::current();
    TpWinLayerStackView* view = canvas.currentView != nullptr ? canvas.currentView() : nullptr;
    PaintManager& pm = PaintManager::Instance();
    // Only a stack shown through the canvas window's view has a display to fit to the new size.
    if (view == nullptr || pm.GetLayerStackOwner(PaintManager::kCurrent) != static_cast<void*>(view)) {
        return;
    }
    if (canvas.markCanvasResized != nullptr) {
        canvas.markCanvasResized();
    }
    pm.BindDisplayBitmap(&view->viewerParms(), PaintManager::kCurrent);
    pm.RecreateDisplayImage(PaintManager::kCurrent, false);
    const ilTile client = view->clientBox();
    pm.InvalidateRect(client, PaintManager::kCurrent);
    pm.AddDirtyRect(client, PaintManager::kCurrent);
    pm.RefreshCurrentLayerStack();
    if (canvas.refresh != nullptr) {
        canvas.refresh();
    }
}
