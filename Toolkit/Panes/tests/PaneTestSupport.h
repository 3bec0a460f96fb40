#pragma once
// Panes on the fake platform: a pane with one drag handle ("grip") beside its close button, a
// controller that counts close requests and hides the pane, mouse events built from screen points the
// way the platform window builds them, and a fixture with the main window attached at (100, 100,
// 1200, 800) on a 1920 x 1040 work area.

#include <memory>

#include "Toolkit/Docking/DockAttribute.h"
#include "Toolkit/Docking/WindowDockStyle.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Panes/PaneController.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Windows/FakeMainWindow.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/tests/FakeResources.h"
#include "Toolkit/tests/WindowTestSupport.h"

namespace pane_test {

class TestPane : public TpPane {
public:
    void initialize() override {
        TpPane::initialize();
        if (grip) {
            return;
        }
        grip = new omUI::WindowLayoutItem("grip");
        grip->setSize(20, 20);
        setItemImages(grip.get(), omString::IString(u"grip.png"), {}, {}, {}, false);
        rootLayout()->addItem(grip.get());
        rootLayout()->addItem(closeButton());
        dockStyle()->addMainWindowDock(omUI::kDockAligned, 15);
    }
    bool isDragHandle(omUI::WindowLayoutItem* item) override { return item != nullptr && item == grip.get(); }
    std::int32_t dockEdges() override { return edges; }
    // Away from the main window's edges unless a test clears it, so that placement does not dock by
    // touching.
    bool storedFrame(omUI::Rectangle& frame) override {
        if (!useStored) {
            return false;
        }
        frame = omUI::Rectangle(600, 400, this->frame().width(), this->frame().height());
        return true;
    }
    bool useStored = true;

    om::RefPtr<omUI::WindowLayoutItem> grip;
    std::int32_t edges = 0;
};

class TestController : public TpPaneController {
public:
    explicit TestController(TpPane* pane) : m_pane(pane) {
        if (pane != nullptr) {
            pane->setController(this);
        }
    }
    TpPane* pane() override { return m_pane; }
    void paneCloseRequested() override {
        ++closes;
        hidePane();
    }
    void paneMoved() override { ++moves; }
    int closes = 0;
    int moves = 0;

private:
    TpPane* m_pane;
};

// A mouse event at a point of the pane's local logical coordinates (scale 1), with the window and
// screen positions the platform would give for the pane's current frame.
inline omUI::MouseEvent mouseAt(omUI::Window& pane, double x, double y, int button, int buttons, int clicks = 0) {
    const omUI::Rectangle frame = pane.pixelFrame();
    const omLinear::Point2d window(x, frame.height() - 1 - y);
    const omLinear::Point2d screen(frame.x() + x, frame.y() + y);
    return omUI::MouseEvent(omLinear::Point2d(x, y), window, screen, button, buttons, clicks, 0);
}

// The same press point dragged to a screen point.
inline omUI::MouseEvent dragTo(const omUI::MouseEvent& press, double screenX, double screenY, int buttons) {
    omUI::MouseEvent event(press.localPosition(), press.windowPosition(), omLinear::Point2d(screenX, screenY), 0,
                           buttons, 0, 0);
    return event;
}

class PaneTest : public toolkit_test::WindowTest {
protected:
    PaneTest() { attachMainWindow(main, omUI::Rectangle(100, 100, 1200, 800)); }
    ~PaneTest() override { main.destroyImplementation(); }

    toolkit_test::FakeResources resources;
    omUI::FakeMainWindow main;
};

}  // namespace pane_test
