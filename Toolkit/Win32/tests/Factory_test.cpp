// The factory, the popup default, screen geometry, timers, cursors and the back buffer's own rules.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

#include "Native/tests/EventLoop.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Platform/Cursor.h"
#include "Toolkit/Platform/CursorFile.h"
#include "Toolkit/Platform/Timer.h"
#include "Toolkit/Win32/Popup.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "Toolkit/Win32/WinCursor.h"
#include "Toolkit/Win32/WinDibDrawImpl.h"
#include "Toolkit/Win32/WinFactory.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "Toolkit/Win32/WinTimer.h"
#include "Toolkit/Windows/FakeMainWindow.h"
#include "Toolkit/Windows/PanelWindow.h"
#include "native/Input.h"
#include "native/Monitors.h"

namespace {

using omUI::Rectangle;

TEST(WinFactory, IsInstalledAndCachesNamedCursors) {
    omUI::WinFactory* factory = omUI::WinFactory::instance();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->namedCursor(omUI::Cursor::kCross), factory->namedCursor(omUI::Cursor::kCross));
    omUI::Cursor* dont = factory->namedCursor(omUI::Cursor::kDont);
    ASSERT_NE(dont, nullptr);
    EXPECT_EQ(dont, factory->namedCursor(omUI::Cursor::kDont));
    EXPECT_EQ(std::string(dont->resourceName().asUTF8()), "dont.cur");
    EXPECT_EQ(dont->hotspot().x, 0);
    EXPECT_EQ(dont->hotspot().y, 0);
    EXPECT_EQ(dont->kind(), omUI::Cursor::kFile);
    for (int kind : {-1, 6, 7, 9}) {
        EXPECT_EQ(factory->namedCursor(kind), nullptr) << kind;
    }
}

TEST(WinFactory, FakeMainWindowIsMadeOnceAndHoldsTheMainWindow) {
    omUI::WinFactory* factory = omUI::WinFactory::instance();
    factory->releaseFakeMainWindow();
    EXPECT_EQ(factory->mainWindow(), nullptr);
    omUI::WinFakeMainWindow* fake = factory->fakeMainWindow();
    EXPECT_EQ(fake, factory->fakeMainWindow());
    EXPECT_EQ(fake, omUI::WinFakeMainWindow::instance());
    om::RefPtr<omUI::FakeMainWindow> main(new omUI::FakeMainWindow);
    factory->setMainWindow(main.get());
    EXPECT_EQ(factory->mainWindow(), main.get());
    EXPECT_EQ(main->implementation(), fake);
    factory->releaseFakeMainWindow();
    EXPECT_EQ(omUI::WinFakeMainWindow::instance(), nullptr);
    EXPECT_EQ(main->implementation(), nullptr);
}

TEST(WinFactory, PopupWindowsByFlagOrDefault) {
    om::RefPtr<omUI::PanelWindow> panel(new omUI::PanelWindow);
    om::RefPtr<omUI::FakeMainWindow> other(new omUI::FakeMainWindow);
    for (bool fallback : {true, false}) {
        omUI::setPopupDefault(fallback);
        EXPECT_EQ(omUI::isPopupWindow(nullptr), fallback);
        EXPECT_EQ(omUI::isPopupWindow(other.get()), fallback);
        panel->setPopup(false);
        EXPECT_EQ(omUI::isPopupWindow(panel.get()), fallback);
        panel->setPopup(true);
        EXPECT_TRUE(omUI::isPopupWindow(panel.get()));
    }
    omUI::setPopupDefault(true);
}

// A primary monitor whose task bar takes the top 40 pixels, and a second one to its right.
class ScreenGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        native::MONITORINFO monitors[2];
        monitors[0].rcMonitor = native::RECT{0, 0, 1000, 800};
        monitors[0].rcWork = native::RECT{0, 40, 1000, 800};
        monitors[0].dwFlags = native::MONITORINFOF_PRIMARY;
        monitors[1].rcMonitor = native::RECT{1000, 0, 1600, 600};
        monitors[1].rcWork = native::RECT{1000, 0, 1600, 560};
        native::setMonitorsForTesting(monitors, 2);
    }
    void TearDown() override { native::setMonitorsForTesting(nullptr, 0); }
};

TEST_F(ScreenGeometry, FlipsAgainstThePrimaryWorkAreaHeight) {
    int width = 0;
    int height = 0;
    omUI::primaryWorkAreaSize(width, height);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 760);
    EXPECT_EQ(omUI::flipScreenY(0.0), 759);
    EXPECT_EQ(omUI::flipScreenYInt(100), 659);
    EXPECT_EQ(omUI::flipScreenY(omUI::flipScreenY(123.25)), 123.25);
    Rectangle frame(10, 20, 300, 200);
    omUI::flipScreenRect(frame);
    EXPECT_EQ(frame, Rectangle(10, 760 - 220 - 1, 300, 200));
    omUI::flipScreenRect(frame);
    EXPECT_EQ(frame, Rectangle(10, 20, 300, 200));
    double x = 2.5;
    double y = 10.4;
    omUI::flipScreenPointInt(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 749);
}

TEST_F(ScreenGeometry, RectanglesAndWorkAreas) {
    const native::RECT rect = omUI::rectToRECT(Rectangle(1.5, -1.5, 10.4, 2.5));
    EXPECT_EQ(rect.left, 2);
    EXPECT_EQ(rect.top, -2);
    EXPECT_EQ(rect.right, 12);
    EXPECT_EQ(rect.bottom, 1);
    EXPECT_EQ(omUI::rectFromRECT(native::RECT{5, 6, 15, 26}), Rectangle(5, 6, 10, 20));
    std::vector<Rectangle> areas;
    omUI::allMonitorWorkAreas(areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], Rectangle(0, 40, 1000, 760));
    EXPECT_EQ(areas[1], Rectangle(1000, 0, 600, 560));
}

TEST(WinTimer, IntervalsInWholeMilliseconds) {
    const std::pair<double, unsigned> table[] = {{0.0004, 0}, {0.0006, 1}, {2.0, 2000}, {0.05, 50}, {-1.0, 0}};
    for (const auto& [seconds, ms] : table) {
        EXPECT_EQ(omUI::WinTimer::milliseconds(seconds), ms) << seconds;
    }
}

TEST(WinTimer, StartsOnceStopsOnceAndFires) {
    om::RefPtr<omUI::Timer> timer(new omUI::Timer(0.0));
    timer->start();
    auto* impl = dynamic_cast<omUI::WinTimer*>(timer->implementation());
    ASSERT_NE(impl, nullptr);
    const native::UINT_PTR id = impl->timerId();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(omUI::WinTimer::find(id), impl);
    timer->start();
    EXPECT_EQ(impl->timerId(), id);
    timer->stop();
    EXPECT_EQ(impl->timerId(), 0u);
    EXPECT_EQ(omUI::WinTimer::find(id), nullptr);
    timer->stop();
    EXPECT_FALSE(impl->isRunning());
}

// A one-shot timer is stopped before its signal: a handler that starts it again gets a fresh id.
TEST(WinTimer, OneShotRestartedInsideItsHandlerGetsANewId) {
    om::RefPtr<omUI::Timer> timer(new omUI::Timer(0.0));
    std::vector<native::UINT_PTR> idsSeen;
    struct Receiver {
        omUI::Timer* timer;
        std::vector<native::UINT_PTR>* ids;
        void onFired(omUI::Timer*) {
            auto* impl = static_cast<omUI::WinTimer*>(timer->implementation());
            ids->push_back(impl->timerId());
            if (ids->size() < 2) {
                timer->start();
                ids->push_back(impl->timerId());
            }
        }
        CallbackList trackingCallbacks;
    } receiver{timer.get(), &idsSeen, {}};
    omRTB::connect(timer->fired, &receiver, &Receiver::onFired);
    timer->start();
    const native::UINT_PTR first = static_cast<omUI::WinTimer*>(timer->implementation())->timerId();
    ASSERT_TRUE(testing_support::runUntil([&] { return idsSeen.size() >= 3; }));
    EXPECT_EQ(idsSeen[0], 0u);  // stopped before the signal
    EXPECT_NE(idsSeen[1], 0u);
    EXPECT_NE(idsSeen[1], first);
    EXPECT_EQ(idsSeen[2], 0u);
    EXPECT_FALSE(static_cast<omUI::WinTimer*>(timer->implementation())->isRunning());
}

TEST(WinCursor, SystemCursorsSetAndRestore) {
    om::RefPtr<omUI::Cursor> cross(new omUI::Cursor(omUI::Cursor::kCross));
    ASSERT_TRUE(cross->ensureImplementation());
    auto* impl = static_cast<omUI::WinCursor*>(cross->implementation());
    const native::HCURSOR before = native::GetCursor();
    impl->set();
    EXPECT_EQ(native::GetCursor(), impl->currentHandle());
    EXPECT_EQ(impl->previousHandle(), before);
    impl->set();  // the same cursor again: the remembered one stays
    EXPECT_EQ(impl->previousHandle(), before);
    impl->restore();
    EXPECT_EQ(native::GetCursor(), before);
    impl->set();  // forgotten until loaded again
    EXPECT_EQ(native::GetCursor(), before);
    EXPECT_TRUE(impl->load());
    om::RefPtr<omUI::Cursor> none(new omUI::Cursor(omUI::Cursor::kDont + 1));
    EXPECT_FALSE(none->ensureImplementation());
}

TEST(WinCursor, FileAndImageCursors) {
    QTemporaryDir dir;
    // A cursor file: an icon file whose type word says cursor and whose entry holds the hot spot.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString iconPath = dir.filePath("made.ico");
    ASSERT_TRUE(QImageWriter(iconPath, "ico").write(picture));
    QFile file(iconPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    bytes[2] = 2;
    bytes[10] = 3;
    bytes[11] = 0;
    bytes[12] = 4;
    bytes[13] = 0;
    const QString cursorPath = dir.filePath("made.CUR");
    QFile out(cursorPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    om::RefPtr<omUI::Cursor> fromFile(new omUI::Cursor(omString::IString(u"made"),
                                                       omString::IString(cursorPath.toStdU16String().c_str()),
                                                       omLinear::Point2d(0, 0)));
    EXPECT_TRUE(fromFile->ensureImplementation());
    om::RefPtr<omUI::Cursor> missing(new omUI::Cursor(omString::IString(u"gone"),
                                                      omString::IString(u"/nonexistent/gone.cur"),
                                                      omLinear::Point2d(0, 0)));
    EXPECT_FALSE(missing->ensureImplementation());

    om::RefPtr<omUI::Image> image = omUI::Image::create(8, 6);
    image->fill(*omUI::Color::create(0, 0, 255, 255), true);
    om::RefPtr<omUI::Cursor> fromImage(new omUI::Cursor(omString::IString(u"picture"), image.get(),
                                                        omLinear::Point2d(2, 3)));
    EXPECT_TRUE(fromImage->ensureImplementation());
    EXPECT_EQ(fromImage->size().x, 8);
    EXPECT_EQ(fromImage->size().y, 6);
}

TEST(WinCursor, TheProgramsCursorResourcesLoadAndPassTheFileCheck) {
    // Every cursor the canvas, the tools and the panes ask the resources for.
    const char16_t* const names[] = {
        u"empty.cur", u"brush.cur", u"select.cur", u"select_add.cur", u"select_remove.cur", u"lasso.cur",
        u"lasso_add.cur", u"lasso_remove.cur", u"polygonalLasso.cur", u"polygonalLasso_add.cur",
        u"polygonalLasso_remove.cur", u"polygonalLasso_end.cur", u"magicWand.cur", u"magicWand_add.cur",
        u"magicWand_remove.cur", u"pan.cur", u"move.cur", u"rotate.cur", u"scale.cur", u"zoom.cur", u"resize.cur",
        u"scaleCursor_diagonal_L.cur", u"scaleCursor_diagonal_R.cur", u"scaleCursor_horizontal.cur",
        u"scaleCursor_vertical.cur", u"crop.cur", u"eyedropper.cur", u"eyedropper_unavailable.cur", u"dont.cur",
        u"floodfill.cur", u"fillSolid.cur", u"fillLinear.cur", u"fillRadial.cur", u"fillAdd.cur",
        u"manipSelectCursor.cur", u"fillMove.cur", u"drag.cur"};
    QTemporaryDir dir;
    for (const char16_t* name : names) {
        const QString text = QString::fromUtf16(name);
        const native::HCURSOR cursor = omUI::loadCursorResource(name);
        EXPECT_NE(cursor, nullptr) << text.toStdString();
        EXPECT_EQ(omUI::loadCursorResource(name), cursor) << "loaded once";
        // Resource names match whatever their letter case.
        QFile resource(":/res/CURSOR/" + text.toUpper());
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << text.toStdString();
        const QString copy = dir.filePath(text);
        QFile out(copy);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(resource.readAll());
        out.close();
        omLinear::Point2d hotspot;
        omLinear::Vector2d size;
        EXPECT_TRUE(omUI::checkCursorFile(omString::IString(copy.toStdU16String().c_str()), hotspot, size))
            << text.toStdString();
        EXPECT_EQ(size.x, 32);
        EXPECT_EQ(size.y, 32);
    }
    EXPECT_EQ(omUI::loadCursorResource(u"nothing.cur"), nullptr);
    // The named "dont" cursor is the resource, its hot spot at the arrow's tip.
    omUI::Cursor* dont = omUI::WinFactory::instance()->namedCursor(omUI::Cursor::kDont);
    ASSERT_NE(dont, nullptr);
    EXPECT_TRUE(dont->ensureImplementation());
    EXPECT_TRUE(dont->isValid());
}

TEST(WinDibDrawImpl, OpacityIsStoredModulo255) {
    omUI::WinDibDrawImpl draw;
    EXPECT_EQ(draw.opacity(), 254);
    EXPECT_TRUE(draw.opacityChanged());
    const std::pair<int, int> table[] = {{255, 254}, {510, 254}, {256, 1}, {254, 254}, {0, 0}, {-1, -1}, {100, 100}};
    for (const auto& [given, stored] : table) {
        draw.setOpacity(given);
        EXPECT_EQ(draw.opacity(), stored) << given;
    }
}

TEST(WinDibDrawImpl, ColourConversions) {
    om::RefPtr<omUI::Color> color = omUI::Color::create(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(omUI::colorToCOLORREF(color.get()), 0x563412u);
    EXPECT_EQ(omUI::colorToARGB(color.get()), 0x78123456u);
    EXPECT_EQ(omUI::colorToCOLORREF(nullptr), 0u);
    EXPECT_EQ(omUI::colorToARGB(nullptr), 0u);
    om::RefPtr<omUI::Color> key = omUI::transparentKeyColor();
    EXPECT_EQ(key.get(), omUI::transparentKeyColor().get());
    std::int32_t c[4];
    key->components(c);
    EXPECT_EQ(c[0] | c[1] | c[2] | c[3], 0);
}

}  // namespace
