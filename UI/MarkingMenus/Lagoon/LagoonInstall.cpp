/*
 * Connects the lagoon to the canvas, the marking menus, the tool manager and the command manager
 * through adapters and hooks. installLagoon registers a factory that gives a view controller its
 * CanvasLagoon, and currentLagoon finds the way back from the current controller to the
 * TpPindleLagoon inside it. The services and the panel control go through currentLagoon on each
 * lagoon request, so they follow a change of canvas without being told. Requests that do not
 * concern the lagoon are passed to an earlier implementation, if there is one.
 */
#include "UI/MarkingMenus/Lagoon/LagoonInstall.h"

#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/MarkingMenus/MarkingMenu.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/CommandManager/Services/LagoonServices.h"
#include "Session/Application/ApplicationSeams.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/MarkingMenus/Lagoon/PindleLagoon.h"

namespace {

// The view's seam over the lagoon.
class CanvasLagoon : public TpCanvasLagoon {
public:
    explicit CanvasLagoon(TpPindleViewController& controller) : lagoon(new TpPindleLagoon(controller)) {}

    bool penDown(const TpPenEvent& event) override { return lagoon->onPenDown(event); }
    bool penUp(const TpPenEvent& event) override { return lagoon->onPenUp(event); }
    bool hover(const TpPenEvent& event) override { return lagoon->onPenHover(event); }
    // A press held by the lagoon is what the view sees as a showing popup.
    bool popupShowing() const override { return lagoon->isHoldingPress(); }
    bool contains(int32_t x, int32_t y) const override { return lagoon->containsViewPoint(x, y); }
    int32_t width() const override { return lagoon->width(); }
    int32_t height() const override { return lagoon->height(); }
    // The lagoon counts as being on the right side exactly when it is set left-handed.
    bool onRightSide() const override { return lagoon->isLeftHanded(); }
    void windowResized() override { lagoon->updateViewSize(); }
    void relayout() override { lagoon->rebuild(); }
    void setLeftHanded(bool on) override { lagoon->setLeftHanded(on); }
    void setNub(bool on) override { lagoon->setCollapsed(on); }
    void setCurrentToolIconWithOutBK(const omString::IString& image) override {
        lagoon->SetCurrentToolIconWithOutBK(image);
    }

    // Public because currentLagoon reads it. This reference keeps the lagoon alive as long as the
    // adapter.
    om::RefPtr<TpPindleLagoon> lagoon;
};

// The command manager's questions about the lagoon, answered by the current canvas's.
class LagoonServices : public TpPindleLagoonServices {
public:
    // Without a current lagoon the answer is false, as for the other lagoon questions here, and
    // the setter does nothing.
    bool isNub() override {
        TpPindleLagoon* lagoon = currentLagoon();
        return lagoon != nullptr && lagoon->isCollapsed();
    }
    bool isLeftHanded() override {
        TpPindleLagoon* lagoon = currentLagoon();
        return lagoon != nullptr && lagoon->isLeftHanded();
    }
    bool showHotspots() override {
        TpPindleLagoon* lagoon = currentLagoon();
        return lagoon != nullptr && lagoon->showsHotSpots();
    }
    void setShowHotspots(bool on) override {
        if (TpPindleLagoon* lagoon = currentLagoon()) {
            lagoon->setShowHotSpots(on);
        }
    }
    // The pucks are not the lagoon's; whatever answered for them before still does.
    bool isColorPuckShown() override { return others != nullptr && others->isColorPuckShown(); }
    void toggleColorPuck() override {
        if (others != nullptr) {
            others->toggleColorPuck();
        }
    }
    bool isBrushPuckShown() override { return others != nullptr && others->isBrushPuckShown(); }
    void toggleBrushPuck() override {
        if (others != nullptr) {
            others->toggleBrushPuck();
        }
    }

    // Set by installLagoon to the services that were installed before. While it is null, pucks are
    // reported as not shown and toggling them has no effect.
    TpPindleLagoonServices* others = nullptr;
};

// The lagoon among the panels that drawing hides.
class LagoonPanelControl : public TpPanelControl {
public:
    bool isVisible(TpPanel panel) override {
        if (panel != TpPanel::Lagoon) {
            return others != nullptr && others->isVisible(panel);
        }
        TpPindleLagoon* lagoon = currentLagoon();
        return lagoon != nullptr && !lagoon->isHidden();
    }
    void setVisible(TpPanel panel, bool visible) override {
        if (panel != TpPanel::Lagoon) {
            if (others != nullptr) {
                others->setVisible(panel, visible);
            }
        } else if (TpPindleLagoon* lagoon = currentLagoon()) {
            lagoon->setHidden(!visible);
        }
    }
    // The shown state of the lagoon itself is not stored. Only other panels are passed on.
    void storeShown(TpPanel panel, bool shown) override {
        if (panel != TpPanel::Lagoon && others != nullptr) {
            others->storeShown(panel, shown);
        }
    }

    TpPanelControl* others = nullptr;
};

}  // namespace

// There is one control for the process, so a later call replaces the forwarding target for
// everyone who holds the pointer. The argument must not be this control itself, or forwarding
// would never end.
TpPanelControl* lagoonPanelControl(TpPanelControl* others) {
    static LagoonPanelControl control;
    control.others = others;
    return &control;
}

TpPindleLagoon* currentLagoon() {
    TpPindleViewController* controller = TpPindleViewController::current();
    // The cast gives null when the controller has no lagoon or has another implementation of the
    // seam. The result is borrowed from the adapter, so it should not be kept beyond the canvas.
    auto* canvas = controller != nullptr ? dynamic_cast<CanvasLagoon*>(controller->lagoon()) : nullptr;
    return canvas != nullptr ? canvas->lagoon.get() : nullptr;
}

void installLagoon() {
    TpPindleLagoonHooks hooks;
    // The menu hooks ask for the menu set at each call instead of capturing it here, so the set
    // may be absent at installation or replaced later.
    hooks.menu = [](int32_t index) -> TpMarkingMenu* {
        TpMM* set = markingMenuSet();
        return set != nullptr ? set->menu(index) : nullptr;
    };
    hooks.rebuildMenus = [] {
        if (TpMM* set = markingMenuSet()) {
            set->rebuildMenus(false);
        }
    };
    hooks.updateItemStates = [](TpMarkingMenu* menu) {
        if (TpMM* set = markingMenuSet()) {
            set->updateItemStates(menu);
        }
    };
    // Unlike its neighbours this hook uses the menu directly, so the caller must pass one that is
    // not null.
    hooks.showMenu = [](TpMarkingMenu* menu, int32_t x, int32_t y) { return menu->markMenu().show(x, y, true); };
    hooks.executeCommand = [](int32_t id) {
        if (TpMM* set = markingMenuSet()) {
            set->executeCommand(id);
        }
    };
    hooks.endTemporaryTool = [] { TpPindleToolManager::instance().endTemporaryTool(); };
    hooks.lagoonHover = [](const TpPenEvent& event) {
        TpPindleToolManager::instance().lagoonHoverCallbacks.emitArgs<const TpPenEvent&>(event);
    };
    TpPindleLagoonHooks::install(hooks);

    // Starts from the installed hooks and changes one entry, so the other canvas widgets keep
    // their factories.
    TpCanvasWidgetHooks widgets = TpCanvasWidgetHooks::current();
    widgets.makeLagoon = [](TpPindleViewController& controller) -> std::unique_ptr<TpCanvasLagoon> {
        return std::make_unique<CanvasLagoon>(controller);
    };
    TpCanvasWidgetHooks::install(widgets);

    static LagoonServices services;
    // On a second call the installed services are already this object. Without the comparison it
    // would become its own fallback, and a puck question would recurse without end. The object is
    // static because its address stays registered after the function returns.
    if (TpPindleLagoonServices::isInstalled() && &TpPindleLagoonServices::current() != &services) {
        services.others = &TpPindleLagoonServices::current();
    }
    TpPindleLagoonServices::install(&services);
}
