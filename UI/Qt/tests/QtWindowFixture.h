#pragma once
// A native main frame attached to the toolkit's fake main window, and a tool window derived from
// TpQWindow whose saved and default geometry the test sets. Main thread.

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "Toolkit/Docking/WindowDockStyle.h"
#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Win32/WinFactory.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "UI/Qt/DockableObject.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QtWindow.h"
#include "UI/Qt/QtWindowController.h"
#include "native/Constants.h"
#include "native/Windows.h"

namespace qtwindow_fixture {

constexpr int kUnset = TpQWindow::unsetGeometryValue;

class TestToolWindow : public TpQWindow {
public:
    explicit TestToolWindow(QWidget* parent = nullptr) : TpQWindow(parent) {
        grip = new QWidget(this);
        grip->setObjectName("grip");
        grip->setGeometry(0, 0, 400, 24);
        addMoveGrip(grip);
        // As the decorated and left/right windows set up their dock style.
        proxy()->dockStyle()->addMainWindowDock(0, 12);
    }

    QRect savedGeometry() override { return saved; }
    void saveGeometry() override { ++saves; }
    QRect defaultGeometry() override { return fallback; }
    void resetSavedGeometry() override { saved = QRect(kUnset, kUnset, kUnset, kUnset); }
    int defaultDockEdge() override { return edge; }
    void onDockChanged(omUI::DockAttribute* attribute, bool docked) override {
        dockEvents.emplace_back(attribute != nullptr ? attribute->edges() : -1, docked);
    }

    QWidget* grip = nullptr;
    QRect saved{kUnset, kUnset, kUnset, kUnset};
    QRect fallback{100, 120, 150, 200};
    int edge = 0;
    int saves = 0;
    std::vector<std::pair<int, bool>> dockEvents;
};

struct CountingController : TpQWindowController {
    TpQWindow* controlled = nullptr;
    int hides = 0;
    int closes = 0;
    TpQWindow* window() override { return controlled; }
    void hideWindow() override { ++hides; }
    void closeWindow() override {
        ++closes;
        TpQWindowController::closeWindow();
    }
};

// The program's main frame as a native window of the layer, attached to the toolkit.
class MainFrame {
public:
    MainFrame(int x, int y, int width, int height) {
        static const bool registered = [] {
            native::WNDCLASSEXW windowClass;
            windowClass.lpfnWndProc = native::DefWindowProcW;
            windowClass.lpszClassName = u"qs.test.QtWindowsFrame";
            return native::RegisterClassExW(&windowClass) != 0;
        }();
        EXPECT_TRUE(registered);
        handle = native::CreateWindowExW(0, u"qs.test.QtWindowsFrame", u"Main", native::WS_POPUP, x, y, width,
                                         height, nullptr, nullptr, nullptr, nullptr);
        native::ShowWindow(handle, native::SW_SHOW);
        omUI::WinFactory::instance()->attachMainFrame(handle);
        QApplication::processEvents();
    }
    ~MainFrame() { native::DestroyWindow(handle); }
    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

    QWidget* widget() const { return native::widgetForHandle(handle); }
    void moveTo(int x, int y) {
        native::SetWindowPos(handle, nullptr, x, y, 0, 0, native::SWP_NOSIZE | native::SWP_NOZORDER);
        QApplication::processEvents();
    }

    native::HWND handle = nullptr;
};

inline omUI::Window* toolkitMain() {
    return omUI::Factory::instance()->mainWindow();
}

// A tool pane of the test's, at a frame given in Qt's screen coordinates.
class FakeToolPane : public TpToolPaneController {
public:
    FakeToolPane() { TpToolPaneController::install(this); }
    ~FakeToolPane() override { TpToolPaneController::install(nullptr); }
    void toolStateChanged(int32_t, bool) override {}
    bool isToolPaneVisible() override { return visible; }
    omUI::Rectangle toolPaneFrame() override { return toolkitRectFromQt(screenFrame); }

    bool visible = false;
    QRect screenFrame;
};

// A mouse event at a global position, sent to the grip as the window system would deliver it.
inline void sendMouse(QWidget* grip, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    const QPointF local = grip->mapFromGlobal(QPointF(global));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(grip, &event);
}

}  // namespace qtwindow_fixture
