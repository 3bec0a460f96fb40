/*
 * Joins the one colour puck to the tool manager, the lagoon services and the application's start
 * steps. The adapters hold no puck state: each asks the shared puck, or its controller, at the
 * moment of the call. The services adapter and the panel control wrap a predecessor, answer for
 * the puck themselves and hand the rest on. The start step first runs the step it replaced, then
 * starts the puck and gives it the canvas's current colour.
 */
#include "UI/MarkingMenus/Puck/PuckInstall.h"

#include "Canvas/View/PindleViewController.h"
#include "Commands/CommandManager/Services/LagoonServices.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/MarkingMenus/Puck/ColorPad.h"

namespace {

TpColorPad& puck() { return *TpColorPad::instance(); }

// The tool manager's colour pad: the canvas view and the tools reach the puck through it.
class ColorPadHandler final : public TpPindleToolManager::PadHandler {
public:
    bool contains(int32_t x, int32_t y) const override { return puck().containsPoint(x, y); }
    bool containsEvent(const TpPenEvent& event) const override { return puck().containsEvent(event); }
    bool penDown(const TpPenEvent& event) override { return puck().onPress(event); }
    bool penMove(const TpPenEvent& event) override { return puck().onDrag(event); }
    bool penUp(const TpPenEvent& event) override { return puck().onRelease(event); }
    bool hover(const TpPenEvent& event) override { return puck().onHover(event); }
    // Goes to the controller and not to the puck, because the controller keeps the enabled state.
    // With quiet false the puck is told as well.
    void enableForTool(bool enabled) override { TpColorPadController::instance().enablePuck(enabled, false); }
    void windowResized(int32_t oldWidth, int32_t oldHeight) override { puck().followCanvasResize(oldWidth, oldHeight); }
};

// "Color Puck" toggles the puck; the brush resize pad's toggle stays with the services before.
class PuckLagoonServices final : public TpPindleLagoonServices {
public:
    bool isNub() override { return others().isNub(); }
    bool isLeftHanded() override { return others().isLeftHanded(); }
    bool showHotspots() override { return others().showHotspots(); }
    void setShowHotspots(bool on) override { others().setShowHotspots(on); }
    bool isColorPuckShown() override { return puck().isShown(); }
    void toggleColorPuck() override { puck().toggleShown(); }
    bool isBrushPuckShown() override { return others().isBrushPuckShown(); }
    void toggleBrushPuck() override { others().toggleBrushPuck(); }

    TpPindleLagoonServices* previous = nullptr;

private:
    // With nothing installed before, a plain default object answers. The test against this keeps a
    // call from being forwarded to itself without end.
    TpPindleLagoonServices& others() {
        static TpPindleLagoonServices none;
        return previous != nullptr && previous != this ? *previous : none;
    }
};

class PuckPanelControl final : public TpPanelControl {
public:
    bool isVisible(TpPanel panel) override {
        // For another panel the answer is false when there is no control to ask.
        return panel == TpPanel::ColorPuck ? puck().isShown() : others != nullptr && others->isVisible(panel);
    }
    void setVisible(TpPanel panel, bool visible) override {
        if (panel != TpPanel::ColorPuck) {
            if (others != nullptr) {
                others->setVisible(panel, visible);
            }
        } else if (visible != puck().isShown()) {
            // toggleShown only flips the state, so it is reached only when the wanted state
            // differs. Asking for the present state does nothing.
            puck().toggleShown();
        }
    }
    void storeShown(TpPanel panel, bool shown) override {
        if (panel == TpPanel::ColorPuck) {
            omUserPreference::lookupBool(u"Color Pad Visibility") = shown;
        } else if (others != nullptr) {
            others->storeShown(panel, shown);
        }
    }

    TpPanelControl* others = nullptr;
};

}  // namespace

void installColorPuck() {
    static ColorPadHandler handler;
    TpPindleToolManager::setPadHandler(TpCanvasToolManager::Pad::Color, &handler);

    static PuckLagoonServices services;
    // On a second call these services are already the current ones. Taking them as their own
    // predecessor would lose the real one.
    if (&TpPindleLagoonServices::current() != &services) {
        services.previous = TpPindleLagoonServices::isInstalled() ? &TpPindleLagoonServices::current() : nullptr;
    }
    TpPindleLagoonServices::install(&services);

    TpApplicationSteps& steps = TpApplication::steps();
    // The step found here is copied into the lambda before the assignment replaces it, so it still
    // runs, and runs first.
    steps.initializeColorPuck = [before = steps.initializeColorPuck] {
        if (before) {
            before();
        }
        TpColorPad::instance()->startUp();
        // The colour the canvas starts with; later ones arrive through the colour broadcast.
        if (TpPindleViewController* view = TpPindleViewController::current()) {
            TpColorPad::instance()->followCurrentColor(view->getCurrentColor());
        }
    };
}

TpPanelControl* colorPuckPanelControl(TpPanelControl* others) {
    static PuckPanelControl control;
    // There is one control for all callers: a later call changes the predecessor behind pointers
    // handed out earlier too.
    control.others = others;
    return &control;
}
