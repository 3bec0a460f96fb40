/*
 * Takes the process-wide pane manager through one life: a fake main window is installed, panes are
 * made on request, shown and hit-tested through controllers and seams, then released.
 * HoldingFactory plays the platform side and keeps the main window and the panels'
 * implementations. NamedPane reports its own deletion to g_events, which lets the test check the
 * order of the teardown. Dropping the main window releases the panes for good, so whatever needs a
 * live pane has to come before that step.
 */
#include "Toolkit/Panes/PaneController.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Panes/PaneMainWindow.h"
#include "Toolkit/Panes/PaneSeams.h"
#include "Toolkit/Platform/Factory.h"
#include "Toolkit/tests/FakeResources.h"
#include "Toolkit/tests/WindowTestSupport.h"

namespace {

using omUI::Rectangle;

// Written by pane destructors that run inside the manager's release, so it has to outlive the
// panes.
std::vector<std::string> g_events;

// A factory that holds its main window as the back-end does, and gives panels recording
// implementations.
class HoldingFactory final : public omUI::Factory {
public:
    // Takes a reference of its own, which dropMainWindow gives back. The counter lets the test see
    // a second installation that should not happen.
    void setMainWindow(omUI::Window* window) override {
        ++mainWindowsSet;
        if (window != nullptr) {
            window->retain();
        }
        main = window;
    }
    omUI::Window* mainWindow() override { return main; }
    omUI::ToolkitPanelWindowImpl* createPanelWindowImpl(omUI::PanelWindow* window) override {
        implementations.push_back(std::make_unique<toolkit_test::FakeWindowImpl>(window, screen, log));
        return implementations.back().get();
    }
    omUI::ToolkitTimerImpl* createTimerImpl(omUI::Timer*) override { return nullptr; }
    omUI::ToolkitCursorImpl* createCursorImpl(omUI::Cursor*) override { return nullptr; }
    omUI::ToolkitEditBoxImpl* createEditBoxImpl(omUI::EditBox*) override { return nullptr; }
    // The last reference goes while mainWindow still answers, as when the back-end lets it go.
    void dropMainWindow() {
        if (main != nullptr) {
            main->release();
            // Cleared after the release, because NamedPane's destructor asks mainWindow whether
            // the proxy is still there. Clearing it first would turn the recorded text into "after
            // the proxy".
            main = nullptr;
        }
    }

    toolkit_test::FakeScreen screen;
    std::vector<std::string> log;
    // Held by pointer so that the addresses handed to the windows stay valid when the vector
    // grows. Declared after screen and log, which the implementations use, and so destroyed before
    // them.
    std::vector<std::unique_ptr<toolkit_test::FakeWindowImpl>> implementations;
    omUI::Window* main = nullptr;
    int mainWindowsSet = 0;
};

class NamedPane : public TpPane {
public:
    explicit NamedPane(std::string name) : m_name(std::move(name)) {}
    // Records whether the pane still had its window and whether the proxy was still set. The plain
    // "tool pane deleted before the proxy" therefore also says that the window had gone first.
    ~NamedPane() override {
        const bool proxyAlive = omUI::Factory::instance()->mainWindow() != nullptr;
        g_events.push_back(m_name + (hasImplementation() ? " deleted with its window" : " deleted") +
                           (proxyAlive ? " before the proxy" : " after the proxy"));
    }

private:
    std::string m_name;
};

class NamedController : public TpPaneController {
public:
    explicit NamedController(int index) : m_index(index) {}
    // Looks the pane up on each call and keeps no pointer, so after the release it returns null
    // instead of a deleted pane.
    TpPane* pane() override {
        TpPane* p = TpPaneMgr::instance().paneAt(m_index);
        if (p != nullptr) {
            p->setController(this);
        }
        return p;
    }

private:
    int m_index;
};

// The manager is one per process and stays released once its panes went, so its whole life is one
// test.
TEST(PaneManager, MakesPanesOnRequestAndLetsThemGoBeforeTheProxy) {
    toolkit_test::FakeResources resources;
    HoldingFactory factory;
    installFakeMainWindow();
    installFakeMainWindow();
    EXPECT_EQ(factory.mainWindowsSet, 1) << "one proxy however often it is installed";
    auto* proxy = dynamic_cast<TpFakeMainWindow*>(factory.mainWindow());
    ASSERT_NE(proxy, nullptr);
    toolkit_test::FakeWindowImpl proxyImplementation(proxy, factory.screen, factory.log);
    proxy->bindImplementation(&proxyImplementation);
    proxy->createImplementation();
    proxy->setPixelFrame(Rectangle(0, 0, 1600, 1000));

    TpPaneMgr& manager = TpPaneMgr::instance();
    // A request without a maker gives null and is not remembered: the same call succeeds once the
    // maker is registered.
    EXPECT_EQ(manager.toolPane(), nullptr) << "no maker yet";
    EXPECT_FALSE(manager.hasMakers());
    manager.registerMaker(TpPaneMgr::kToolPane, [] { return new NamedPane("tool pane"); });
    manager.registerMaker(TpPaneMgr::kLayerPane, [] { return new NamedPane("layer pane"); });
    EXPECT_TRUE(manager.hasMakers());
    TpPane* tool = manager.toolPane();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(manager.toolPane(), tool) << "made once";
    EXPECT_EQ(manager.timelinePanel(), nullptr);

    // The seams reach the panes through their registered controllers.
    NamedController toolController(TpPaneMgr::kToolPane);
    NamedController layerController(TpPaneMgr::kLayerPane);
    // Registered by address, so the controllers have to stay alive as long as the seams are used.
    manager.registerController(TpPaneMgr::kToolPane, &toolController);
    manager.registerController(TpPaneMgr::kLayerPane, &layerController);
    TpPanePanelControl panels;
    TpPaneCommandServices commands;
    EXPECT_FALSE(panels.isVisible(TpPanel::ToolPane));
    commands.showPane(TpCommandWindow::ToolPane);
    EXPECT_TRUE(panels.isVisible(TpPanel::ToolPane));
    EXPECT_TRUE(commands.isPaneVisible(TpCommandWindow::ToolPane));
    // The test has not asked for the layer pane before, so this path also has to bring it into
    // being.
    panels.setVisible(TpPanel::LayerPane, true);
    EXPECT_TRUE(manager.layerPane()->isVisible());
    EXPECT_FALSE(panels.isVisible(TpPanel::BrushPalette)) << "not a pane, and nothing answers for the others";

    tool->setPixelFrame(Rectangle(10, 20, 100, 50));
    EXPECT_TRUE(manager.hitsVisiblePane(10, 20));
    // The frame covers x from 10 to 109 and y from 20 to 69, so this is its last point and x = 110
    // is already outside. The static form has to give the answer of the same manager.
    EXPECT_TRUE(TpPaneMgr::hitsVisiblePaneAt(109, 69));
    EXPECT_FALSE(manager.hitsVisiblePane(110, 20));
    commands.hidePane(TpCommandWindow::ToolPane);
    EXPECT_FALSE(manager.hitsVisiblePane(10, 20)) << "hidden panes do not count";

    factory.log.clear();
    factory.dropMainWindow();
    EXPECT_EQ(g_events, (std::vector<std::string>{"tool pane deleted before the proxy",
                                                  "layer pane deleted before the proxy"}));
    // The tool pane is hidden by now but still has a window to destroy, so hiding does not tear
    // the implementation down. The log was cleared just before, so earlier entries cannot count.
    EXPECT_EQ(std::count(factory.log.begin(), factory.log.end(), "destroy"), 2) << "both windows destroyed";
    // The makers of the tool and layer panes were registered, yet asking again after the release
    // does not make new panes.
    for (TpPane* pane : {manager.toolPane(), manager.layerPane(), manager.toolOptionsPanel(), manager.timelinePanel(),
                         manager.colorPalettePane()}) {
        EXPECT_EQ(pane, nullptr);
    }
    EXPECT_FALSE(panels.isVisible(TpPanel::LayerPane));
    manager.releaseAll();  // again, as at exit: nothing left to do
    EXPECT_EQ(g_events.size(), 2u);
}

}  // namespace
