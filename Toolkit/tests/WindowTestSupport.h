#pragma once
// Windows on a recording fake platform: an implementation that logs every call the portable window
// makes and answers monitor queries from a screen whose work areas the test sets, a factory fixture
// that hands such implementations to panel windows, and a panel window that logs its hooks.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Platform/ToolkitImpl.h"
#include "Toolkit/Windows/FakeMainWindow.h"
#include "Toolkit/Windows/PanelWindow.h"
#include "ToolkitTestSupport.h"

namespace toolkit_test {

// The monitors of the fake platform: work areas in toolkit coordinates (bottom-up), the one nearest
// every window, and the height the y flip works against.
struct FakeScreen {
    std::vector<omUI::Rectangle> workAreas{omUI::Rectangle(0, 0, 1920, 1040)};
    std::size_t nearest = 0;
    double flipHeight = 1080;
    float deviceScale = 1.0f;
};

class FakeWindowImpl final : public omUI::ToolkitPanelWindowImpl {
public:
    FakeWindowImpl(omUI::Window* window, const FakeScreen& screen, std::vector<std::string>& log)
        : window(window), m_screen(screen), m_log(log) {}

    void create() override { record("create"); }
    void show() override { record("show"); }
    int runModal() override {
        record("runModal");
        return modalResult;
    }
    void endModal(int result) override { record("endModal " + std::to_string(result)); }
    void cancelModal() override { record("cancelModal"); }
    void hide() override { record("hide"); }
    void destroy() override { record("destroy"); }
    void setMinimizedState(bool minimized, bool flag) override {
        record(std::string("minimized ") + (minimized ? "1" : "0") + (flag ? "1" : "0"));
    }
    void setFrame(const omUI::Rectangle& frame) override {
        ++frames;
        lastFrame = frame;
    }
    omUI::Window* refresh(omUI::Window* w) override {
        record("refresh");
        return w;
    }
    void updateToolTips() override { record("updateToolTips"); }
    void invalidate(bool, const omUI::Rectangle&) override { record("invalidate"); }
    void flipScreenY(omLinear::Point2d& point) override { point.y = m_screen.flipHeight - point.y - 1; }
    bool monitorFrame(omUI::Rectangle& frame) override {
        if (m_screen.nearest >= m_screen.workAreas.size()) {
            return false;
        }
        frame = m_screen.workAreas[m_screen.nearest];
        return true;
    }
    bool monitorSize(int& width, int& height) override {
        omUI::Rectangle frame;
        if (!monitorFrame(frame)) {
            return false;
        }
        width = int(frame.width());
        height = int(frame.height());
        return true;
    }
    void monitorFrames(std::vector<omUI::Rectangle>& frames) override {
        frames.insert(frames.end(), m_screen.workAreas.begin(), m_screen.workAreas.end());
    }
    void updateNow() override { record("updateNow"); }
    void setMaximumSize(int width, int height) override {
        record("maximum " + std::to_string(width) + "x" + std::to_string(height));
    }
    void setMinimumSize(int width, int height) override {
        record("minimum " + std::to_string(width) + "x" + std::to_string(height));
    }
    void setResizable(bool resizable) override { record(resizable ? "resizable 1" : "resizable 0"); }
    float deviceScaleFactor() override { return m_screen.deviceScale; }

    omUI::Window* window;
    int modalResult = 0;
    int frames = 0;
    omUI::Rectangle lastFrame;

private:
    void record(const std::string& call) { m_log.push_back(call); }

    const FakeScreen& m_screen;
    std::vector<std::string>& m_log;
};

// A panel window that logs its hooks into the same log as its implementation.
class LoggingPanel : public omUI::PanelWindow {
public:
    explicit LoggingPanel(std::vector<std::string>& log) : m_log(log) {}

    void initialize() override { m_log.push_back("initialize"); }
    void onImplementationCreated() override { m_log.push_back("onImplementationCreated"); }
    void onScaleFactorChanged() override { m_log.push_back("onScaleFactorChanged"); }
    bool preVisit(omUI::ILayoutItemVisitContext&) override {
        m_log.push_back("preVisit");
        return preVisitAnswer;
    }
    void postVisit(omUI::ILayoutItemVisitContext&) override { m_log.push_back("postVisit"); }

    bool preVisitAnswer = true;

private:
    std::vector<std::string>& m_log;
};

// Installs the fake factory; panel windows get recording implementations owned by the fixture, and
// a main window can be attached to a fake implementation of its own.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        factory.makePanelImplementation = [this](omUI::PanelWindow* window) -> omUI::ToolkitPanelWindowImpl* {
            if (!giveImplementations) {
                return nullptr;
            }
            implementations.push_back(std::make_unique<FakeWindowImpl>(window, screen, log));
            return implementations.back().get();
        };
    }

    // The implementation bound to the window, or null.
    FakeWindowImpl* implementationOf(omUI::Window& window) {
        return dynamic_cast<FakeWindowImpl*>(window.implementation());
    }

    // Makes the window the factory's main window, attached to a fake implementation, at the frame.
    void attachMainWindow(omUI::FakeMainWindow& main, const omUI::Rectangle& pixelFrame) {
        implementations.push_back(std::make_unique<FakeWindowImpl>(&main, screen, log));
        main.bindImplementation(implementations.back().get());
        factory.setMainWindow(&main);
        main.createImplementation();
        main.show();
        main.setPixelFrame(pixelFrame);
    }

    // A visible panel at the frame, attached.
    void openPanel(omUI::PanelWindow& panel, const omUI::Rectangle& pixelFrame) {
        panel.createImplementation();
        panel.show();
        panel.setPixelFrame(pixelFrame);
    }

    FakeScreen screen;
    std::vector<std::string> log;
    bool giveImplementations = true;
    // Declared before the factory so that they go after it; the windows of a test go before both.
    std::vector<std::unique_ptr<FakeWindowImpl>> implementations;
    FakeFactory factory;
};

}  // namespace toolkit_test
