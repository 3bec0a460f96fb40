// The QML window host under the software scene graph: the page's load reaching Ready (and a page that
// fails never reaching it), the scene made again on a scale change, the capture mode handed to the key
// routing with the touch keyboard shown and hidden for it, the keys given back when the window loses
// activation, and one screen-change signal for moves on one screen.
#include <QMoveEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

#include "UI/Qt/QmlWindow.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

namespace {

class TestQmlWindow : public TpQmlWindow {
public:
    explicit TestQmlWindow(const QString& page) { loadQml(page); }
    QRect savedGeometry() override { return QRect(10, 10, 100, 100); }
    void saveGeometry() override {}
    QRect defaultGeometry() override { return QRect(10, 10, 100, 100); }
    void resetSavedGeometry() override {}
    void capture(InputCapture mode) { setInputCapture(mode); }

    int loads = 0;

protected:
    void onQmlLoaded() override { ++loads; }
};

// What the window asked of the application.
std::vector<int> g_modes;
int g_keyboardShows = 0;
int g_keyboardHides = 0;
bool g_physicalKeyboard = true;

class QmlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_modes.clear();
        g_keyboardShows = g_keyboardHides = 0;
        g_physicalKeyboard = true;
        TpQmlWindow::Hooks hooks;
        hooks.setInputCaptureMode = [](int mode) { g_modes.push_back(mode); };
        hooks.hasPhysicalKeyboard = [] { return g_physicalKeyboard; };
        hooks.showTouchKeyboard = [] { ++g_keyboardShows; };
        hooks.hideTouchKeyboard = [] { ++g_keyboardHides; };
        TpQmlWindow::setHooks(hooks);
    }
    void TearDown() override {
        TpQmlWindow::setHooks({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(QmlWindowTest, ThePageLoadsFromTheQmlTreeAndAFailedPageNeverReachesReady) {
    TestQmlWindow window(QStringLiteral("Controls/HorizontalSeparatorLine.qml"));
    EXPECT_EQ(window.source(), QStringLiteral("qrc:/qml/Controls/HorizontalSeparatorLine.qml"));
    ASSERT_NE(window.quickWidget(), nullptr);
    EXPECT_EQ(window.quickWidget()->status(), QQuickWidget::Ready);
    EXPECT_NE(window.quickWidget()->rootObject(), nullptr);
    EXPECT_EQ(window.loads, 1);

    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    TestQmlWindow broken(QStringLiteral("Controls/NoSuchPage.qml"));
    qInstallMessageHandler(previous);
    EXPECT_EQ(broken.quickWidget()->status(), QQuickWidget::Error);
    EXPECT_EQ(broken.loads, 0);
}

TEST_F(QmlWindowTest, AScaleChangeMakesTheSceneAgain) {
    TestQmlWindow window(QStringLiteral("Controls/HorizontalSeparatorLine.qml"));
    QQuickWidget* first = window.quickWidget();
    QSignalSpy scale(&window, &TpQWindow::scaleFactorChanged);
    TpQScaleFactorChangedEvent event;
    QCoreApplication::sendEvent(&window, &event);
    EXPECT_NE(window.quickWidget(), first);
    EXPECT_EQ(window.quickWidget()->status(), QQuickWidget::Ready);
    EXPECT_EQ(window.loads, 2);
    EXPECT_GE(scale.count(), 2);
    // The old scene goes through the event loop and is no longer shown.
    QPointer<QQuickWidget> old(first);
    EXPECT_TRUE(old->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(QmlWindowTest, CaptureModesReachTheKeyRoutingAndTheTouchKeyboard) {
    using C = TpQmlWindow::InputCapture;
    TestQmlWindow window(QStringLiteral("Controls/HorizontalSeparatorLine.qml"));
    // With a hardware keyboard no touch keyboard is shown.
    window.capture(C::Full);
    window.capture(C::None);
    EXPECT_EQ(g_keyboardShows, 0);
    EXPECT_EQ(g_keyboardHides, 0);
    // Without one, Full shows it; Slider hides the one this window showed, and a second Slider does not.
    g_physicalKeyboard = false;
    window.capture(C::Full);
    EXPECT_EQ(g_keyboardShows, 1);
    window.capture(C::Slider);
    window.capture(C::Slider);
    EXPECT_EQ(g_keyboardHides, 1);
    EXPECT_EQ(g_modes, (std::vector<int>{1, 0, 1, 2, 2}));
    EXPECT_EQ(TpQmlWindow::currentInputCapture(), C::Slider);

    // Losing activation while a field has the keys gives them back to the program.
    window.capture(C::Full);
    ASSERT_FALSE(window.isActiveWindow());
    QEvent deactivated(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&window, &deactivated);
    EXPECT_EQ(g_modes.back(), 0);
    EXPECT_EQ(TpQmlWindow::currentInputCapture(), C::None);
    EXPECT_EQ(g_keyboardHides, 2);
}

TEST_F(QmlWindowTest, MovesOnOneScreenSignalAScreenChangeOnce) {
    TestQmlWindow window(QStringLiteral("Controls/HorizontalSeparatorLine.qml"));
    QSignalSpy scale(&window, &TpQWindow::scaleFactorChanged);
    QMoveEvent first(QPoint(20, 20), QPoint(10, 10));
    QCoreApplication::sendEvent(&window, &first);
    QMoveEvent second(QPoint(40, 30), QPoint(20, 20));
    QCoreApplication::sendEvent(&window, &second);
    EXPECT_EQ(scale.count(), 1);
}

}  // namespace
