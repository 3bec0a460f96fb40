/*
 * Ties the custom colours window to the tools, the action recorder and the start-up steps. A pick
 * in the window becomes a recorded action, and the current-colour broadcast later reaches the
 * window's controller through a chained handler. The eyedropper is switched on from the window and
 * reports its end through a second chained callback. Both chains keep the previous function in a
 * file-level pointer, so installCustomColors must run once, after the installers whose handlers it
 * extends. The stored-panels step is chained too, but carries its predecessor inside the lambda.
 */
#include "App/Shell/CustomColorsSetup.h"

#include "App/WindowController/PindleWindowController.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Session/Application/Application.h"
#include "Tools/Fill/EyeDropper.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/Colors/Editors/CustomColorsEditorWindow.h"
#include "XML/Help.h"
#include "XML/UserPreferences.h"

namespace {

using CustomColors = TpQCustomColorsEditorWindowController;

// Answers for the custom colours window alone and forwards requests for other windows to the
// services it was linked to when built.
class CustomColorsWindowServices final : public TpPaneControllerServicesLink {
public:
    explicit CustomColorsWindowServices(TpPaneControllerServices* others) : TpPaneControllerServicesLink(others) {}
    bool isPaneVisible(TpCommandWindow window) override {
        return window == TpCommandWindow::CustomColors ? CustomColors::instance()->isWindowVisible()
                                                       : previous().isPaneVisible(window);
    }
    void showPane(TpCommandWindow window) override {
        window == TpCommandWindow::CustomColors ? CustomColors::instance()->showWindow() : previous().showPane(window);
    }
    void hidePane(TpCommandWindow window) override {
        window == TpCommandWindow::CustomColors ? CustomColors::instance()->hideWindow() : previous().hidePane(window);
    }
};

// A swatch or picture pick is one recorded colour change, so that a recording replays it.
bool recordCustomColor(const void* sender, const PaintColor& color, const omColor::HSL* hsl) {
    // Without a view there is no canvas to change, so nothing is recorded and false tells the
    // window that the colour was not set.
    if (TpPindleViewController::current() == nullptr) {
        return false;
    }
    omActionRecorder::instance().submit(new TpChangeColorAction(color, sender, hsl), true);
    return true;
}

// Starts a screen pick with the eyedropper, or leaves the tool again. The magnifier flag matters
// only when starting.
void switchCustomColorsEyeDropper(bool active, bool magnifier) {
    TpPindleToolManager& tools = TpPindleToolManager::instance();
    auto* eyedropper = dynamic_cast<TpEyeDropperTool*>(tools.getTool(TpToolId::kEyeDropper));
    if (active) {
        if (tools.isFloodFillCurrent()) {
            tools.beginTemporaryTool(TpToolId::kEyeDropper);
        } else {
            tools.setCurrentTool(TpToolId::kEyeDropper);
        }
        if (eyedropper != nullptr) {
            // Asked from a press held on a picture: the button is down as the pick starts.
            eyedropper->setMagnifier(magnifier);
            eyedropper->beginScreenPick(true);
            // The tool is fetched again instead of reusing the pointer from before the pick.
            // Setting the magnifier back to true keeps a pick started without it from changing
            // later picks begun elsewhere.
            if (auto* after = dynamic_cast<TpEyeDropperTool*>(tools.getTool(TpToolId::kEyeDropper))) {
                after->setMagnifier(true);
            }
        }
    } else if (tools.currentToolId() == TpToolId::kEyeDropper) {
        // A temporary eyedropper gives way to the tool beneath it. One set as the current tool has
        // nothing beneath it to return to, so the brush is chosen.
        if (tools.isTemporaryTool(TpToolId::kEyeDropper)) {
            tools.endTemporaryTool();
        } else {
            tools.setCurrentTool(TpToolId::kBrush);
        }
    }
}

// The handlers that held the two slots before this window's own; null means there was none.
void (*g_followOthers)(const void*, const PaintColor&, const void*) = nullptr;
void (*g_eyeDropperOthers)(bool) = nullptr;

// The other colour windows first, then this one, which skips the changes it made itself.
void followCurrentColorToo(const void* source, const PaintColor& color, const void* extra) {
    if (g_followOthers != nullptr) {
        g_followOthers(source, color, extra);
    }
    if (CustomColors* controller = CustomColors::existing()) {
        controller->onCurrentColorChanged(source, color, static_cast<const omColor::HSL*>(extra));
    }
}

// The program's web site, without its closing slash.
QString paletteSite() {
    QString site = QString::fromUtf8(TpHelp::linkForTopic(omString::IString(TpHelp::kApplicationHelpDocument)).asUTF8());
    // Removes every closing slash, not just one: "site//" becomes "site". The loop also ends on
    // text made only of slashes, because an empty string does not end with a slash.
    while (site.endsWith(u'/')) {
        site.chop(1);
    }
    return site;
}

}  // namespace

void installCustomColors() {
    installCustomColorsWindowMaker();

    TpQCustomColorsEditorWindow::Hooks window;
    window.setCurrentColor = &recordCustomColor;
    window.setEyeDropperToolActive = &switchCustomColorsEyeDropper;
    window.paletteDownloadAddress = &paletteSite;
    TpQCustomColorsEditorWindow::setHooks(window);
    // When there is no view it returns false and leaves the colour argument as it was.
    CustomColors::canvasColor = [](PaintColor& color) {
        TpPindleViewController* view = TpPindleViewController::current();
        if (view == nullptr) {
            return false;
        }
        color = view->getCurrentColor();
        return true;
    };

    // The slot must be read before it is overwritten. A second run would save this window's own
    // handler as the predecessor, and each broadcast would then call itself without end.
    g_followOthers = TpWinPindleWindowController::followCurrentColor;
    TpWinPindleWindowController::followCurrentColor = &followCurrentColorToo;
    g_eyeDropperOthers = TpEyeDropperTool::editorEyeDropperActive;
    // The callback is a plain function pointer, which a capturing lambda cannot become, so the
    // predecessor is read from the file-level variable.
    TpEyeDropperTool::editorEyeDropperActive = [](bool active) {
        if (g_eyeDropperOthers != nullptr) {
            g_eyeDropperOthers(active);
        }
        // Only the end of a pick matters here: the controller is told to drop its eyedropper
        // state, and one that was never made is left unmade.
        if (CustomColors* controller = CustomColors::existing(); controller != nullptr && !active) {
            controller->deactivateEyeDropper();
        }
    };

    // Static because the installed pointer must stay valid after this function returns; its
    // predecessor is read before install() replaces it.
    static CustomColorsWindowServices panes(TpPaneControllerServices::isInstalled() ? &TpPaneControllerServices::current()
                                                                                  : nullptr);
    TpPaneControllerServices::install(&panes);
    // Made with the stored panels when the window was open at the last exit, so that it comes back.
    TpApplication::steps().showStoredPanels = [previous = TpApplication::steps().showStoredPanels] {
        if (omUserPreference::lookupBool(u"Custom Colors Editor Visible")) {
            CustomColors::instance();
        }
        if (previous) {
            previous();
        }
    };
    // Looks for an existing controller only, so asking whether the window is open never makes one.
    TpApplication::steps().isCustomColorsOpen = [] {
        CustomColors* controller = CustomColors::existing();
        return controller != nullptr && controller->isWindowVisible();
    };
}
