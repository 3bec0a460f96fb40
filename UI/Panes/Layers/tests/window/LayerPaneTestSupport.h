#pragma once
// The layer pane as the program has it, on the platform layer's windows (offscreen): the process-wide
// controller over a real document of the paint manager, the pane made by the pane manager and shown, and
// the mouse as Qt delivers it to the pane's host widget, at points of the pane's items. One pane lives
// for the whole program (the pane manager keeps it); each test opens a document of its own in it.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "../../../../../Commands/tests/ActionTestSupport.h"
#include "../../../../../Commands/tests/DocumentTestSupport.h"
#include "Canvas/MarkingMenus/WinMarkMenu.h"
#include "Native/tests/EventLoop.h"
#include "Toolkit/Layout/WindowLayoutItem.h"
#include "Toolkit/Panes/PaneController.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Panes/PaneScrolling.h"
#include "Toolkit/Platform/Timer.h"
#include "Toolkit/Win32/WinTimer.h"
#include "Toolkit/Visit/LayoutItemVisitContext.h"
#include "Toolkit/Win32/WinPanelWindow.h"
#include "UI/Panes/Layers/LayerPane.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "UI/Panes/Layers/LayerLayoutItem.h"
#include "UI/Panes/Layers/LayerRows.h"
#include "UI/Panes/Layers/LayersLayout.h"
#include "native/Windows.h"

namespace layerpane_test {

constexpr int32_t kCurrent = PaintManager::kCurrent;

// Handles differ between a run and its replay; the rest must not.
inline doctest::DocumentPrint withoutHandles(doctest::DocumentPrint p) {
    for (auto& layer : p.layers) {
        layer.handle = 0;
    }
    return p;
}

// The program lets its panes go with the main window, before anything else ends; so do the tests, before
// the environments (the Qt application among them) are torn down.
class ReleasePanesAtTheEnd : public ::testing::EmptyTestEventListener {
public:
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest&) override { TpPaneMgr::instance().releaseAll(); }
    static void installOnce() {
        static const bool installed = [] {
            ::testing::UnitTest::GetInstance()->listeners().Append(new ReleasePanesAtTheEnd);
            return true;
        }();
        (void)installed;
    }
};

class LayerPaneTest : public doctest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        setActionTimeSource(&clock);
        omActionRecorder::instance().setMessagePump(&pump);
        resetActionRecorder();
        // A marking menu opened by a press closes at once with nothing chosen.
        omMarkMenuScript::install({});
        controller = &TpLayerPaneControllerImpl::instance();
        TpLayerPaneController::install(controller);
        controller->setLayerStack(slot);
        window = shownPane();
        ASSERT_NE(window, nullptr);
        rows = window->layersLayout();
        controller->onDocumentOpened();
        settle();
    }
    void TearDown() override {
        releaseButtons();
        window->dropTimer()->stop();
        window->autoScrollTimer()->stop();
        omMarkMenuScript::uninstall();
        TpLayerPaneControllerImpl::renameDialog() = nullptr;
        resetActionRecorder();
        omActionRecorder::instance().setMessagePump(nullptr);
        setActionTimeSource(nullptr);
        DocumentTest::TearDown();
        // The next document's rows come with its own opening.
        window->clearLayersLayoutState();
    }

    // Made and shown once: the pane manager keeps its panes for the life of the program.
    static TpLayerPane* shownPane() {
        static TpLayerPane* made = [] {
            ReleasePanesAtTheEnd::installOnce();
            TpPaneMgr::instance().registerMaker(TpPaneMgr::kLayerPane, [] {
                auto* pane = new TpLayerPane();
                pane->setController(&layerPaneController());
                return static_cast<TpPane*>(pane);
            });
            layerPaneController().showPane();
            return dynamic_cast<TpLayerPane*>(TpPaneMgr::instance().existingPane(TpPaneMgr::kLayerPane));
        }();
        return made;
    }

    QWidget* host() const {
        auto* impl = dynamic_cast<omUI::WinPanelWindow*>(window->implementation());
        return impl != nullptr ? native::hostWidget(impl->nativeHandle()) : nullptr;
    }

    // Pending events and timers run for a while.
    void settle(int ms = 80) { testing_support::runFor(ms); }

    // The host's point of the item's point (dx, dy from its bottom-left corner, logical units, y up).
    QPoint pointOf(omUI::WindowLayoutItem* item, double dx, double dy) {
        omUI::Rectangle frame;
        EXPECT_TRUE(omUI::findLayoutItemFrame(window, item, frame)) << item->name().c_str();
        const double height = window->frame().height();
        return QPoint(int(frame.x() + dx), int(height - 1 - (frame.y() + dy)));
    }
    QPoint centreOf(omUI::WindowLayoutItem* item) {
        omUI::Rectangle frame;
        omUI::findLayoutItemFrame(window, item, frame);
        return pointOf(item, frame.width() / 2, frame.height() / 2);
    }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* widget = host();
        ASSERT_NE(widget, nullptr);
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(widget, &event);
        m_held = buttons;
    }
    // The pane coalesces motion behind a 0.05 s timer; the motion is delivered at once here, so that what
    // follows sees it however late a loaded machine runs that timer.
    void moveTo(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(QEvent::MouseMove, at, Qt::NoButton, m_held, modifiers);
        QCoreApplication::processEvents();
        window->flushDeferredEvents();
        settle();
    }
    void press(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        moveTo(at, modifiers);
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        settle();
    }
    void release(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
        settle();
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(at, modifiers);
        release(at, modifiers);
    }
    // The left button held from one point through the others, released at the last.
    void drag(const std::vector<QPoint>& path) {
        press(path.front());
        for (std::size_t i = 1; i < path.size(); ++i) {
            moveTo(path[i]);
        }
        release(path.back());
        // The drop commits from a 0 s timer.
        testing_support::runUntil([this] { return !running(window->dropTimer()); }, 5000);
        settle();
    }
    void releaseButtons() {
        if (m_held != Qt::NoButton && host() != nullptr) {
            send(QEvent::MouseButtonRelease, QPoint(0, 0), Qt::LeftButton, Qt::NoButton);
            settle();
        }
    }

    static bool running(omUI::Timer* timer) {
        auto* impl = dynamic_cast<omUI::WinTimer*>(timer->implementation());
        return impl != nullptr && impl->isRunning();
    }

    TpLayerItem* rowOf(int32_t layer) const { return rows->rowForLayer(layer); }
    int32_t count() const { return pm.GetLayerCount(kCurrent, true); }
    int32_t current() const { return pm.GetCurrentLayerIndex(kCurrent); }
    std::string nameAt(int32_t index) const { return pm.GetLayerName(index, kCurrent).asUTF8(); }
    void makeCurrent(int32_t index) { pm.SetCurrentLayer(index, kCurrent, false, false, true); }
    // The document as the tests set it up: no undo step, the rows rebuilt.
    void rebuild() {
        manager->clearAllGroups();
        controller->setLayersChanged(true);
        controller->refresh(true, true);
        settle();
    }
    std::vector<int32_t> selected() const { return rows->selectedLayers(); }

    FakeClock clock;
    FakePump pump{clock};
    TpLayerPaneControllerImpl* controller = nullptr;
    TpLayerPane* window = nullptr;
    TpLayersLayout* rows = nullptr;

private:
    Qt::MouseButtons m_held = Qt::NoButton;
};

}  // namespace layerpane_test
