/*
 * Puts the colour palette pane into service: it registers the pane's maker and the shared
 * controller with the pane manager, then installs two adapters that forward to that controller.
 * One lets the gradient tool drive the pane and sends edited stops back through stopsEdited; the
 * other takes over two colour calls of the pane services and links back to the services installed
 * before. Both adapters are function statics, because their addresses are handed over and have to
 * stay valid after the call returns.
 */
#include "UI/Panes/ColorPalette/ColorPaletteInstall.h"

#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Tools/Fill/GradientFillTool.h"
#include "UI/Panes/ColorPalette/ColorPalettePane.h"
#include "UI/Panes/ColorPalette/ColorPalettePaneController.h"

namespace {

using Controller = TpColorPalettePaneController;

// The gradient fill tool edits its stops in the pane's gradient mode.
class GradientPalette final : public TpGradientColorPalette {
public:
    void setMode(int32_t mode) override {
        connect();
        Controller::instance().setBaseMode(mode);
    }
    void setStops(const std::vector<GradientStop>& stops, int32_t selected) override {
        connect();
        Controller::instance().setGradient(selected, stops);
    }
    void setSelectedStop(int32_t index) override { Controller::instance().selectStop(index); }
    int32_t opacity() const override { return Controller::instance().opacity(); }
    void setOpacity(int32_t percent) override { Controller::instance().setOpacity(percent, false); }
    bool isPopupOpen() const override { return Controller::instance().isOpen(); }
    void showPopup(float x, float y) override {
        Controller::instance().showAt(x, y);
        Controller::instance().refreshPane();
    }
    void closePopup() override { Controller::instance().closeIfOpen(); }

    CallbackList trackingCallbacks;

private:
    void connect() {
        // Subscribes on the first setMode or setStops. The flag keeps later calls from adding a
        // second subscription, which would emit stopsEdited twice for one edit.
        if (!m_connected) {
            m_connected = true;
            omRTB::connect(Controller::instance().gradientChangedCallbacks, this, &GradientPalette::gradientApplied);
        }
    }
    void gradientApplied(const std::vector<GradientStop>& stops) {
        stopsEdited.emitArgs<const std::vector<GradientStop>&>(stops);
    }
    bool m_connected = false;
};

// The change-colour command's colour and the transparent-colour toggle (2041) go to the controller;
// everything else to the services installed before.
class PaletteServices final : public TpPaneControllerServicesLink {
public:
    void adaptCommandColor(PaintColor& color) override { Controller::instance().prepareCommandColor(color); }
    void toggleTransparentColor() override { Controller::instance().transparentClicked(); }
};

}  // namespace

void installColorPalettePane(bool popupPanes) {
    TpColorPalettePane::setPopupPanes(popupPanes);
    TpPaneMgr& panes = TpPaneMgr::instance();
    panes.registerMaker(
        TpPaneMgr::kColorPalettePane, [] { return new TpColorPalettePane; },
        [](TpPane* pane) { return dynamic_cast<TpColorPalettePane*>(pane) != nullptr; });
    panes.registerController(TpPaneMgr::kColorPalettePane, &Controller::instance());

    static GradientPalette gradient;
    TpGradientColorPalette::install(&gradient);

    static PaletteServices services;
    // On a repeated call the services may already be the current ones. Linking them to themselves
    // would send a forwarded call round without end, so the earlier link is kept. With nothing
    // installed yet, the previous link is null.
    if (&TpPaneControllerServices::current() != &services) {
        services.setPrevious(TpPaneControllerServices::isInstalled() ? &TpPaneControllerServices::current() : nullptr);
    }
    TpPaneControllerServices::install(&services);
}
