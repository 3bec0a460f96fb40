// On a real X server: a tool window dragged by its title strip snaps to the main frame's right edge,
// follows the frame when it moves, and is seen there on the screen; the HUD's read-out shows over the
// frame and a click on it reaches the frame underneath; decorated windows, one docked at the frame's left
// edge and one floating, in the program's style sheet.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "QtWindowFixture.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QHUDText.h"
#include "UI/Qt/QtWindowMgr.h"
#include "UI/Qt/DecoratedWindow.h"
#include "UI/Qt/VerticalResizableWindow.h"

using namespace qtwindow_fixture;

namespace {

// Runs Qt's events until the condition holds, for at most five seconds.
template <class Condition>
bool waitFor(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

class PaintedToolWindow : public TestToolWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x2b, 0x6c, 0xb0));
        painter.fillRect(grip->geometry(), QColor(0x1a, 0x3d, 0x66));
        painter.setPen(Qt::white);
        painter.drawText(grip->geometry().adjusted(6, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Tool window"));
    }
};

TEST(QtWindowOnScreen, DockedBesideTheMainFrame) {
    MainFrame frame(40, 60, 640, 480);
    QWidget* host = frame.widget();
    ASSERT_NE(host, nullptr);
    // The frame's client area as the program fills it: Qt widgets inside the host.
    auto* content = new QLabel(QStringLiteral("Main frame"), host);
    content->setAlignment(Qt::AlignCenter);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, QColor(0xd8, 0xd8, 0xd8));
    content->setPalette(palette);
    content->setGeometry(host->rect());
    content->show();
    // The toolkit knows the frame where the screen has it.
    ASSERT_TRUE(waitFor([&] {
        return host->isVisible() && host->frameGeometry().topLeft() == QPoint(40, 60) &&
               qtRectFromToolkit(toolkitMain()->pixelFrame()) == host->frameGeometry();
    }));

    PaintedToolWindow window;
    window.fallback = QRect(200, 200, 220, 300);
    window.open();
    ASSERT_TRUE(waitFor([&] { return window.isVisible() && window.pos() == QPoint(200, 200); }));
    EXPECT_EQ(window.height(), 300);

    // Drag the title strip until the window's right edge comes within a few pixels of the frame's.
    QPoint at = window.mapToGlobal(QPoint(20, 10));
    sendMouse(window.grip, QEvent::MouseButtonPress, at, Qt::LeftButton);
    const int right = host->frameGeometry().right();
    for (int step = 0; step < 10; ++step) {
        at += QPoint((right - 5 - window.geometry().right()) / (10 - step), 3);
        sendMouse(window.grip, QEvent::MouseMove, at, Qt::LeftButton);
    }
    sendMouse(window.grip, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(window.geometry().right(), right) << "snapped onto the frame's right edge";
    EXPECT_EQ(window.dockEdge(toolkitMain()), 8);

    const QPoint docked = window.pos();
    frame.moveTo(20, 30);
    ASSERT_TRUE(waitFor([&] { return host->frameGeometry().topLeft() == QPoint(20, 30); }));
    EXPECT_EQ(window.pos(), docked - QPoint(20, 30)) << "the window follows the frame";
    ASSERT_TRUE(waitFor([&] { return window.geometry().right() == host->frameGeometry().right(); }));

    // The screen as a person sees it, once the X server shows both windows drawn.
    const QPoint inside = window.geometry().center();
    const QPoint besideIt = host->frameGeometry().topLeft() + QPoint(20, 200);
    QImage image;
    const bool drawn = waitFor([&] {
        image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return image.pixelColor(inside) == QColor(0x2b, 0x6c, 0xb0) &&
               image.pixelColor(besideIt) == QColor(0xd8, 0xd8, 0xd8);
    });
    QDir().mkpath(QS_TEST_ARTIFACTS);
    ASSERT_TRUE(image.save(QString(QS_TEST_ARTIFACTS) + "/qtwindow-docked.png"));
    EXPECT_TRUE(drawn) << "the tool window where it is, the frame beside it";

    // The screen's height caps the window: 90 % of it, truncated.
    window.resize(window.width(), window.screen()->geometry().height());
    QMetaObject::invokeMethod(&window, "adjustWindowSize");
    EXPECT_EQ(window.height(), static_cast<int>(window.screen()->geometry().height() * 0.9));
}

// The frame's content, remembering where it was pressed.
class PressedLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::vector<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->globalPosition().toPoint()); }
};

TEST(QtWindowOnScreen, TheReadOutShowsOverTheFrameAndClicksPassThroughIt) {
    MainFrame frame(40, 60, 640, 480);
    QWidget* host = frame.widget();
    ASSERT_NE(host, nullptr);
    auto* content = new PressedLabel(QStringLiteral("Canvas"), host);
    content->setAlignment(Qt::AlignCenter);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    content->setPalette(palette);
    content->setGeometry(host->rect());
    content->show();
    ASSERT_TRUE(waitFor([&] {
        return host->isVisible() && qtRectFromToolkit(toolkitMain()->pixelFrame()) == host->frameGeometry();
    }));

    // The tool pane docked along the frame's bottom: the read-out goes to the bottom too.
    FakeToolPane pane;
    pane.visible = true;
    pane.screenFrame = QRect(60, 480, 600, 50);
    TpQWindowMgr manager;
    TpQHUDText* hud = manager.hudText();
    hud->setStyleSheet(QStringLiteral("QLabel#HUDLabel { color: white; background: rgb(40, 40, 40); padding: 4px; }"));
    hud->setHUDText(omString::IString(u"Zoom: 150%"));
    hud->showHUD();
    ASSERT_TRUE(waitFor([&] { return hud->isVisible() && hud->geometry() == host->frameGeometry(); }));
    const QRect label(hud->mapToGlobal(hud->label().pos()), hud->label().size());
    EXPECT_EQ(label.top(), host->frameGeometry().bottom() + 1 - 60);
    EXPECT_EQ(label.center().x(), host->frameGeometry().center().x()) << "centred, give or take the rounding";

    QImage image;
    const QPoint besideIt = label.center() - QPoint(0, 100);
    const bool drawn = waitFor([&] {
        image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return image.pixelColor(label.topLeft() + QPoint(1, 1)) == QColor(40, 40, 40) &&
               image.pixelColor(besideIt) == QColor(0xff, 0xff, 0xff);
    });
    QDir().mkpath(QS_TEST_ARTIFACTS);
    ASSERT_TRUE(image.save(QString(QS_TEST_ARTIFACTS) + "/qtwindow-hud.png"));
    EXPECT_TRUE(drawn) << "the label drawn, the frame seen around it";

    // A click of the X server's own pointer on the label lands on the frame under it.
    const QPoint at = label.center();
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                              QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(xdotool.waitForFinished(10000)) << "xdotool (scripts/setup installs it) did not run";
    ASSERT_EQ(xdotool.exitCode(), 0);
    ASSERT_TRUE(waitFor([&] { return !content->presses.empty(); })) << "the click stayed on the read-out";
    EXPECT_EQ(content->presses.front(), at);
    manager.closeAllWindows();
}

class TallWindow : public TpQVerticalResizableWindow {
public:
    TallWindow() : TpQVerticalResizableWindow(TpQWindowResizeGrip::kHeight) {}
    QRect savedGeometry() override { return QRect(kUnset, kUnset, kUnset, kUnset); }
    void saveGeometry() override {}
    QRect defaultGeometry() override { return QRect(300, 120, 220, 380); }
    void resetSavedGeometry() override {}
    int defaultDockEdge() override { return 4; }
};

class FloatingWindow : public TpQDecoratedWindow {
public:
    QRect savedGeometry() override { return QRect(kUnset, kUnset, kUnset, kUnset); }
    void saveGeometry() override {}
    QRect defaultGeometry() override { return QRect(760, 200, 260, 220); }
    void resetSavedGeometry() override {}
};

TEST(QtWindowOnScreen, DecoratedWindowsDockedLeftAndFloating) {
    QFile sheet(QStringLiteral(QS_STYLE_SHEET));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));
    MainFrame frame(200, 80, 700, 520);
    QWidget* host = frame.widget();
    ASSERT_NE(host, nullptr);
    auto* canvas = new QLabel(host);
    canvas->setAutoFillBackground(true);
    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    canvas->setPalette(palette);
    canvas->setGeometry(host->rect());
    canvas->show();
    ASSERT_TRUE(waitFor([&] {
        return host->isVisible() && qtRectFromToolkit(toolkitMain()->pixelFrame()) == host->frameGeometry();
    }));

    TallWindow docked;
    docked.setTitle(omString::IString(u"Brush Library"));
    auto* list = new QVBoxLayout(docked.contentFrame());
    for (const char* name : {"Pencil", "Ink Pen", "Airbrush"}) {
        list->addWidget(new QLabel(QString::fromLatin1(name)));
    }
    list->addStretch();
    docked.open();
    FloatingWindow floating;
    floating.setTitle(QStringLiteral("Color Editor"));
    floating.open();
    ASSERT_TRUE(waitFor([&] { return docked.isVisible() && floating.isVisible(); }));
    EXPECT_EQ(docked.x(), host->frameGeometry().left()) << "docked at the frame's left edge";
    EXPECT_EQ(docked.size(), QSize(220, 380));
    EXPECT_EQ(floating.geometry(), QRect(760, 200, 260, 220));
    EXPECT_EQ(docked.property("dock").toString(), QStringLiteral("left"));
    EXPECT_EQ(floating.dockEdge(toolkitMain()), 0);

    // The title bars, the content and the grip drawn in the style sheet's colours.
    const QPoint dockedTitle = docked.titleBar()->mapToGlobal(QPoint(8, 10));
    const QPoint dockedContent = docked.contentFrame()->mapToGlobal(docked.contentFrame()->rect().bottomRight() - QPoint(20, 20));
    const QPoint floatingTitle = floating.titleBar()->mapToGlobal(QPoint(8, 10));
    const QPoint floatingGrip = docked.resizeGrip()->mapToGlobal(QPoint(8, 6));
    QImage image;
    const bool drawn = waitFor([&] {
        image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return image.pixelColor(dockedTitle) == QColor(0xc9, 0xcc, 0xd1) &&
               image.pixelColor(floatingTitle) == QColor(0xc9, 0xcc, 0xd1) &&
               image.pixelColor(dockedContent) == QColor(0xec, 0xee, 0xf1) &&
               image.pixelColor(floatingGrip) == QColor(0xdc, 0xdf, 0xe3);
    });
    QDir().mkpath(QS_TEST_ARTIFACTS);
    ASSERT_TRUE(image.save(QString(QS_TEST_ARTIFACTS) + "/qtwindow-decorated.png"));
    EXPECT_TRUE(drawn) << "title bars, content and grip in the style sheet's colours";
    qApp->setStyleSheet(QString());
}

}  // namespace
