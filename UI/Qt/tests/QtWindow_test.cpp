// The Qt tool window over its docking proxy: first placement from saved and default geometry at the
// display's scale, mapped already at its place, docking at first placement, dragging by a grip with
// snapping to the main frame and following it, pen input on the canvas cancelling a drag, close
// requests, the proxy's own rules.
#include <QCloseEvent>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/View/WinPindleViewController.h"
#include "QtWindowFixture.h"
#include "Toolkit/Docking/WindowDockTargets.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "native/Monitors.h"

using namespace qtwindow_fixture;

namespace {

// The saved and default rectangles are in unscaled units, the expected one in screen pixels. A
// component equal to kUnset in the saved rectangle is taken from the default.
struct PlacementCase {
    const char* name;
    QRect saved;
    QRect fallback;
    // 96 stands for scale 1, so 144 is 1.5 and 192 is 2.
    unsigned dpi;
    QRect expected;
};

TEST(QtWindowPlacement, SavedOrDefaultPerComponentTimesTheScaleWithTheHeightHeldToTheScreen) {
    MainFrame frame(0, 0, 500, 400);
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const int limit = static_cast<int>(screenHeight * 0.9);
    // In the mixed case x and height come from the saved rectangle, y and width from the default:
    // 21, 33, 151 and 101 times 1.5 are 31.5, 49.5, 226.5 and 151.5, each cut to the whole number
    // below. The height limit is applied after scaling and is itself not scaled, so both tall
    // cases end at the same value.
    const PlacementCase cases[] = {
        {"all unset", QRect(kUnset, kUnset, kUnset, kUnset), QRect(100, 120, 150, 200), 96, QRect(100, 120, 150, 200)},
        {"position saved", QRect(30, 40, kUnset, kUnset), QRect(100, 120, 150, 200), 96, QRect(30, 40, 150, 200)},
        {"size saved", QRect(kUnset, kUnset, 90, 80), QRect(100, 120, 150, 200), 96, QRect(100, 120, 90, 80)},
        {"mixed at 1.5, truncated", QRect(21, kUnset, kUnset, 101), QRect(100, 33, 151, 200), 144,
         QRect(31, 49, 226, 151)},
        {"all saved at 2", QRect(10, 20, 60, 70), QRect(100, 120, 150, 200), 192, QRect(20, 40, 120, 140)},
        {"taller than 90 % at 2", QRect(kUnset, kUnset, kUnset, kUnset), QRect(5, 5, 50, screenHeight), 192,
         QRect(10, 10, 100, limit)},
        {"taller than 90 % at 1", QRect(0, 0, 50, screenHeight + 7), QRect(), 96, QRect(0, 0, 50, limit)},
    };
    for (const PlacementCase& c : cases) {
        // Set before the window is made, so that its whole first placement sees this scale.
        native::setDisplayDpiOverride(c.dpi);
        TestToolWindow window;
        window.saved = c.saved;
        window.fallback = c.fallback;
        window.open();
        EXPECT_EQ(window.geometry(), c.expected) << c.name;
        EXPECT_TRUE(window.isInitialized()) << c.name;
        // The proxy stands where the window is.
        EXPECT_EQ(qtRectFromToolkit(window.proxy()->pixelFrame()), QRect(window.mapToGlobal(QPoint(0, 0)), window.size()))
            << c.name;
    }
    // The override belongs to no window and would outlast the loop, so it is set back to 0 for the
    // tests that follow.
    native::setDisplayDpiOverride(0);
}

// The native window's geometry at each moment it becomes visible, which is what the screen first shows.
class MapNotingWindow : public TestToolWindow {
public:
    // Needs the native window to exist once the base constructor has run, since windowHandle() is
    // null before that. Connecting here, ahead of open(), catches the very first showing.
    MapNotingWindow() {
        QObject::connect(windowHandle(), &QWindow::visibleChanged, this, [this](bool visible) {
            if (visible) {
                mappedAt.push_back(windowHandle()->geometry());
            }
        });
    }
    std::vector<QRect> mappedAt;
};

TEST(QtWindowPlacement, TheFirstOpenMapsTheWindowAtItsPlaceAlready) {
    MainFrame frame(0, 0, 500, 400);
    // Edge 0 places the window without docking, edge 4 docks it at the left. Docking may change
    // the position, so the mapped geometry is compared with the final one and not with the saved
    // point.
    for (int edge : {0, 4}) {
        MapNotingWindow window;
        window.edge = edge;
        window.saved = QRect(30, 40, kUnset, kUnset);
        window.open();
        // Exactly one entry: a window shown, hidden and shown again during placement would leave
        // two.
        ASSERT_EQ(window.mappedAt.size(), 1u) << edge;
        EXPECT_EQ(window.mappedAt.front(), window.geometry()) << edge;
        EXPECT_EQ(window.geometry().size(), QSize(150, 200)) << edge;
        EXPECT_EQ(qtRectFromToolkit(window.proxy()->pixelFrame()), window.geometry()) << edge;
        EXPECT_EQ(window.saves, 0) << "placing is no change of the user's";
    }
}

TEST(QtWindowPlacement, ASecondOpenKeepsTheGeometryAndReappliesTheDock) {
    MainFrame frame(0, 0, 500, 400);
    TestToolWindow window;
    window.open();
    EXPECT_EQ(window.saves, 0) << "placing is no change of the user's";
    window.move(60, 70);
    EXPECT_GT(window.saves, 0) << "moves after the first open are saved";
    window.hide();
    // A saved rectangle unlike the current geometry, so that a second open() reading it again
    // would show up at once.
    window.saved = QRect(1, 2, 3, 4);
    window.open();
    EXPECT_EQ(window.geometry(), QRect(60, 70, 150, 200));
    // For a top-level window this index gives the owner, not a parent.
    EXPECT_EQ(native::GetWindowLongPtrW(nativeWindowHandle(&window), native::GWLP_HWNDPARENT),
              reinterpret_cast<native::LONG_PTR>(frame.handle))
        << "the main frame owns the window";
}

TEST(QtWindowPlacement, OnlyEdgesOneTo255DockAtFirstPlacement) {
    MainFrame frame(0, 0, 500, 400);
    // Values outside 1 to 255 leave the window at its default geometry, and no dock event is sent.
    for (int edge : {0, 256, 1000}) {
        TestToolWindow window;
        window.edge = edge;
        window.open();
        EXPECT_EQ(window.dockEdge(toolkitMain()), 0) << edge;
        EXPECT_EQ(window.geometry(), window.fallback) << edge;
        EXPECT_TRUE(window.dockEvents.empty()) << edge;
    }
    for (int edge : {4, 8}) {
        TestToolWindow window;
        window.edge = edge;
        window.open();
        EXPECT_EQ(window.dockEdge(toolkitMain()), edge);
        const QRect main = frame.widget()->frameGeometry();
        // 4 is the left edge and 8 the right. QRect::right() is the last column inside, 499 for
        // this frame, and both sides of the comparison count that way.
        if (edge == 4) {
            EXPECT_EQ(window.x(), main.left());
        } else {
            EXPECT_EQ(window.geometry().right(), main.right());
        }
        ASSERT_FALSE(window.dockEvents.empty());
        EXPECT_EQ(window.dockEvents.back(), std::make_pair(edge, true));
        // A later open tells the window its dock again.
        window.dockEvents.clear();
        window.hide();
        window.open();
        EXPECT_EQ(window.dockEvents, (std::vector<std::pair<int, bool>>{{edge, true}}));
    }
}

TEST(QtWindowDrag, AGripDragSnapsToTheFrameEdgeAndTheWindowFollowsTheFrame) {
    MainFrame frame(0, 0, 500, 400);
    TestToolWindow window;
    window.fallback = QRect(100, 120, 150, 200);
    window.open();
    QWidget* grip = window.grip;
    QPoint at = window.mapToGlobal(QPoint(10, 10));

    // A move without a press is not consumed and moves nothing.
    sendMouse(grip, QEvent::MouseMove, at + QPoint(30, 0), Qt::NoButton);
    EXPECT_EQ(window.pos(), QPoint(100, 120));

    sendMouse(grip, QEvent::MouseButtonPress, at, Qt::LeftButton);
    EXPECT_TRUE(window.isDragging());
    at += QPoint(20, 15);
    sendMouse(grip, QEvent::MouseMove, at, Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(120, 135)) << "free motion, y down on the screen";
    // The window's right edge 4 pixels short of the frame's right edge snaps onto it.
    const int right = frame.widget()->frameGeometry().right();
    // The window now spans x 120 to 269 and the frame ends at 499, so the cursor moves 226 and
    // would leave the right edge at 495, near enough to snap.
    at += QPoint(right - window.geometry().right() - 4, 0);
    sendMouse(grip, QEvent::MouseMove, at, Qt::LeftButton);
    EXPECT_EQ(window.geometry().right(), right);
    sendMouse(grip, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_FALSE(window.isDragging());
    EXPECT_EQ(window.dockEdge(toolkitMain()), 8);

    // Moving the frame drags the docked window along.
    const QPoint before = window.pos();
    // The frame started at (0, 0), so its new position is also the distance the docked window must
    // travel.
    frame.moveTo(40, 25);
    EXPECT_EQ(window.pos(), before + QPoint(40, 25));
}

TEST(QtWindowDrag, APenDownOnTheCanvasCancelsTheDrag) {
    MainFrame frame(0, 0, 500, 400);
    TestToolWindow window;
    window.open();
    QPoint at = window.mapToGlobal(QPoint(10, 10));
    auto view = std::make_unique<TpWinPindleViewController>();
    sendMouse(window.grip, QEvent::MouseButtonPress, at, Qt::LeftButton);
    ASSERT_TRUE(window.isDragging());
    EXPECT_TRUE(view->windowDragActive()) << "the canvas ignores the pen while a grip is held";
    // The pen goes down while the grip is still held. The drag is checked only after the next grip
    // move, which must end it and leave the window in place.
    view->penDownPreview(TpPenEvent());
    ASSERT_TRUE(view->penIsDown());
    sendMouse(window.grip, QEvent::MouseMove, at + QPoint(30, 30), Qt::LeftButton);
    EXPECT_FALSE(window.isDragging());
    EXPECT_EQ(window.pos(), QPoint(100, 120));
    // With the view gone its pen no longer counts, so what holds the window still in the next move
    // is the ended drag. The button is still reported down, but there was no new press.
    view.reset();
    sendMouse(window.grip, QEvent::MouseMove, at + QPoint(40, 40), Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(100, 120)) << "the cancelled drag does not come back";
}

TEST(QtWindowDrag, AMoveTheDockAlgorithmCancelsLeavesWindowAndDragPositionAlone) {
    MainFrame frame(0, 0, 500, 400);
    TestToolWindow window;
    window.open();
    const int left = frame.widget()->frameGeometry().left();
    QPoint at = window.mapToGlobal(QPoint(10, 10));
    sendMouse(window.grip, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Freely to 12 pixels off the frame's left edge, then 6 closer: the snap pulls it onto the edge.
    at += QPoint(left + 12 - window.x(), 0);
    sendMouse(window.grip, QEvent::MouseMove, at, Qt::LeftButton);
    ASSERT_EQ(window.x(), left + 12);
    at -= QPoint(6, 0);
    sendMouse(window.grip, QEvent::MouseMove, at, Qt::LeftButton);
    ASSERT_EQ(window.x(), left);
    // One more pixel: the snap cancels the whole move, the window stays.
    at -= QPoint(1, 0);
    sendMouse(window.grip, QEvent::MouseMove, at, Qt::LeftButton);
    EXPECT_EQ(window.x(), left);
    // The cursor's motion since the snap took hold (7 left, then 60 right) is applied at once.
    at += QPoint(60, 0);
    sendMouse(window.grip, QEvent::MouseMove, at, Qt::LeftButton);
    EXPECT_EQ(window.x(), left + 53);
    sendMouse(window.grip, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

TEST(QtWindowLifecycle, CloseRequestsGoToTheControllerAndTheWindowStays) {
    MainFrame frame(0, 0, 500, 400);
    TestToolWindow window;
    CountingController controller;
    controller.controlled = &window;
    window.setController(&controller);
    window.open();
    // QWidget::close() returns false when the close event was refused. The controller's
    // hideWindow() only counts, so the window stays visible.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(controller.hides, 1);
    // The slot is called by name through Qt's meta-object. It reaches closeWindow(), whose base
    // version hides the window without relying on the overridden hideWindow().
    QMetaObject::invokeMethod(&window, "closeButtonClicked");
    EXPECT_EQ(controller.closes, 1);
    EXPECT_FALSE(window.isVisible()) << "the controller's close hides";
    EXPECT_TRUE(controller.isWindowVisible() == false);
    controller.openWindow();
    EXPECT_TRUE(window.isVisible());
}

TEST(QtWindowLifecycle, TheMaskIsTheWindowRectangleAtRatioOneAndTheHeightFollowsTheScreen) {
    MainFrame frame(0, 0, 500, 400);
    TestToolWindow window;
    window.open();
    window.applyWindowMask();
    EXPECT_EQ(window.mask().boundingRect(), window.rect());
    // Starts above the screen's height so that adjustWindowSize() has something to cut.
    window.resize(150, window.screen()->geometry().height() + 50);
    QMetaObject::invokeMethod(&window, "adjustWindowSize");
    EXPECT_EQ(window.height(), static_cast<int>(window.screen()->geometry().height() * 0.9));
}

TEST(QtDockableObject, FirstFrameTruncatedPointsAndQuietFrames) {
    MainFrame frame(0, 0, 500, 400);
    TestToolWindow window;
    TpQDockableObject* proxy = window.proxy();
    // Before the first open() the proxy has a one by one frame at the origin, yet already counts
    // as visible and is owned by the main window.
    EXPECT_EQ(proxy->frame(), omUI::Rectangle(0, 0, 1, 1));
    EXPECT_TRUE(proxy->isVisible());
    EXPECT_EQ(proxy->owner(), toolkitMain());
    EXPECT_FALSE(proxy->hasImplementation());
    // Despite the method's name y keeps its sign; both coordinates are cut towards zero, so -2.7
    // becomes -2 where rounding down would give -3. The point is changed in place, hence the copy
    // in the loop.
    const struct {
        omLinear::Point2d in, out;
    } points[] = {{{2.7, -2.7}, {2, -2}}, {{-0.5, 0.5}, {0, 0}}, {{3, 4}, {3, 4}}};
    for (const auto& p : points) {
        omLinear::Point2d point = p.in;
        EXPECT_TRUE(proxy->flipScreenY(point));
        EXPECT_EQ(point.x, p.out.x);
        EXPECT_EQ(point.y, p.out.y);
    }
    int announced = 0;
    struct Counter {
        int* count;
        CallbackList trackingCallbacks;
        void frameMoved(omUI::Window*) { ++*count; }
    } counter{&announced, {}};
    omRTB::connect(proxy->frameChanged, &counter, &Counter::frameMoved);
    // The quiet setter stores the frame with its fractions and tells no listener; setPixelFrame()
    // below announces its change exactly once.
    proxy->setFrameQuiet(omUI::Rectangle(10.5, 20.25, 30, 40));
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(proxy->pixelFrame(), omUI::Rectangle(10.5, 20.25, 30, 40)) << "not rounded";
    proxy->setPixelFrame(omUI::Rectangle(11, 21, 30, 40));
    EXPECT_EQ(announced, 1);
}

}  // namespace
