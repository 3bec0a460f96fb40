/*
 * Extends two things already installed, the current-colour handler and the eyedropper platform, by
 * wrapping each and calling the earlier one. A committed colour goes through the earlier handler
 * first and then to the puck and the lagoon, while a previewed colour goes to those two only. The
 * palette pane gets its answers from the current view at each question, with fixed answers when
 * there is no view. The wrapping relies on order: each predecessor is saved before its slot is
 * overwritten.
 */
#include "App/Shell/ColorPuckSetup.h"

#include "App/WindowController/PindleWindowController.h"
#include "Canvas/View/PindleViewController.h"
#include "Session/Application/Application.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/EyeDropper.h"
#include "Toolkit/Win32/Popup.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/Colors/Editors/ColorEditorWindowController.h"
#include "UI/MarkingMenus/Lagoon/LagoonInstall.h"
#include "UI/MarkingMenus/Lagoon/PindleLagoon.h"
#include "UI/MarkingMenus/Puck/ColorPad.h"
#include "UI/MarkingMenus/Puck/PuckInstall.h"
#include "UI/Panes/ColorPalette/ColorPaletteInstall.h"
#include "UI/Panes/ColorPalette/ColorPalettePaneController.h"

namespace {

TpBrush* paintingBrush() { return dynamic_cast<TpBrush*>(TpPindleToolManager::instance().getTool(TpToolId::kBrush)); }

// The eyedropper over the current tool, a temporary one over the fill tool group.
TpEyeDropperTool* activateEyeDropper() {
    TpPindleToolManager& tools = TpPindleToolManager::instance();
    if (tools.isFloodFillCurrent()) {
        tools.beginTemporaryTool(TpToolId::kEyeDropper);
    } else {
        tools.setCurrentTool(TpToolId::kEyeDropper);
    }
    // Null when the registered tool is not a TpEyeDropperTool, although the tool switch above has
    // been made by then.
    return dynamic_cast<TpEyeDropperTool*>(tools.getTool(TpToolId::kEyeDropper));
}

// The puck and the lagoon's swatch show a colour.
void showColor(const void* source, const PaintColor& color) {
    TpColorPadController::instance().onCurrentColorChanged(source, color);
    // The lagoon may not exist yet, and then only the puck is updated.
    if (TpPindleLagoon* lagoon = currentLagoon()) {
        lagoon->setColor(color);
    }
}

// The handler that held the slot before followColorOnPuck. Null means there was none.
void (*g_followBefore)(const void*, const PaintColor&, const void*) = nullptr;

void followColorOnPuck(const void* source, const PaintColor& color, const void* extra) {
    // The earlier handler runs first, so the brush, the paint manager and the editor already have
    // the colour when the puck and the lagoon show it.
    if (g_followBefore != nullptr) {
        g_followBefore(source, color, extra);
    }
    showColor(source, color);
}

// The pick's answers from the platform installed before, except what the puck and the pane take.
class PickerPlatform final : public TpEyeDropperPlatform {
public:
    // Only a reference is kept, so the earlier platform must live as long as this one, which is
    // static and lasts to the program's end.
    explicit PickerPlatform(TpEyeDropperPlatform& before) : m_before(before) {}
    native::HWND canvasWindow() override { return m_before.canvasWindow(); }
    bool screenPixel(int32_t x, int32_t y, uint32_t& out) override { return m_before.screenPixel(x, y, out); }
    bool foregroundLost() override { return m_before.foregroundLost(); }
    int32_t commandForKey(uint32_t virtualKey) override { return m_before.commandForKey(virtualKey); }
    bool overProgramWindow(int32_t x, int32_t y) override { return m_before.overProgramWindow(x, y); }
    double nowMs() override { return m_before.nowMs(); }
    // The result tells the pick whether the pane took the colour for itself.
    bool paletteTakesColor(const PaintColor& color) override {
        return TpColorPalettePaneController::instance().takePickedColor(color);
    }
    // A preview bypasses the current-colour handler, so the brush and the paint manager keep their
    // colour while the pointer moves. The earlier platform's address serves only as the sender's
    // identity.
    void previewColor(const PaintColor& color) override { showColor(&m_before, color); }

private:
    TpEyeDropperPlatform& m_before;
};

}  // namespace

void installColorPuckAndPalette() {
    installColorPalettePane(omUI::popupDefault());
    TpColorPalettePaneController::Hooks palette;
    palette.currentColor = [] {
        TpPindleViewController* view = TpPindleViewController::current();
        // With no view the pane still needs a colour to show, so this and the paint colour below
        // answer with the same fixed value.
        return view != nullptr ? view->getCurrentColor() : PaintColor{0, 0, 0, 1};
    };
    palette.paintColor = [] {
        TpPindleViewController* view = TpPindleViewController::current();
        return view != nullptr ? view->paintColor() : PaintColor{0, 0, 0, 1};
    };
    palette.isTransparentSelected = [] {
        TpPindleViewController* view = TpPindleViewController::current();
        return view != nullptr && view->isTransparentColorSelected();
    };
    palette.brushUsesPaintColor = [] {
        TpPindleViewController* view = TpPindleViewController::current();
        // With no view the brush counts as using the paint colour, whereas the transparent
        // question above then answers false.
        return view == nullptr || view->brushUsesPaintColor(paintingBrush());
    };
    palette.setColorEditorMode = [](int32_t mode) { TpQColorEditorWindowController::instance()->setEditorMode(mode); };
    palette.startScreenPick = [] {
        if (TpEyeDropperTool* eyedropper = activateEyeDropper()) {
            eyedropper->beginScreenPick(false);
        }
    };
    palette.setColorPopupOpen = &TpApplication::setColorPopupOpen;
    TpColorPalettePaneController::setHooks(palette);

    TpColorPadController::Hooks pad;
    pad.activateEyeDropper = [] { activateEyeDropper(); };
    TpColorPadController::setHooks(pad);
    installColorPuck();

    // Running twice in a row must not save followColorOnPuck as its own predecessor, since it
    // would then call itself without end.
    if (TpWinPindleWindowController::followCurrentColor != &followColorOnPuck) {
        g_followBefore = TpWinPindleWindowController::followCurrentColor;
        TpWinPindleWindowController::followCurrentColor = &followColorOnPuck;
    }
    // current() is read while the static is built, before install() below, so the picker wraps the
    // earlier platform and not itself.
    static PickerPlatform picker(TpEyeDropperPlatform::current());
    TpEyeDropperPlatform::install(&picker);
}
