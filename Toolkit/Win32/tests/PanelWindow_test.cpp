// Panel windows on the platform layer's windows (offscreen): input in toolkit coordinates, the modal
// stack, invalidation, rendering and presentation, tooltips.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Native/tests/EventLoop.h"
#include "Native/tests/windowing/QtMouse.h"
#include "Platform/WinDIB.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayoutItem.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Win32/Popup.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "Toolkit/Win32/WinDibDrawImpl.h"
#include "Toolkit/Win32/WinFactory.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "Toolkit/Win32/WinPanelWindow.h"
#include "Toolkit/Windows/FakeMainWindow.h"
#include "Toolkit/Windows/PanelWindow.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/WindowStyle.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Messages.h"
#include "native/Windows.h"
#include "native/Input.h"

namespace {

using omUI::Rectangle;

// One flat record for both event types, so a test can check the order in which mouse and wheel
// input arrived. For a wheel event button and clickCount are stored as 0; for a mouse event delta
// is 0.
struct Seen {
    int kind = 0;  // 1 mouse, 2 wheel
    omLinear::Point2d local;
    omLinear::Point2d window;
    int button = 0;
    int buttons = 0;
    int clickCount = -1;
    double delta = 0;
};

// Records the input it gets; optionally draws a marker into row 0 of every render's image.
class RecordingPanel : public omUI::PanelWindow {
public:
    // Reports the event as handled and doesn't call the base class, so nothing but the recording
    // happens on a click.
    bool onMouseEvent(omUI::MouseEvent& event) override {
        seen.push_back({1, event.localPosition(), event.windowPosition(), event.button(), event.buttons(),
                        event.clickCount(), 0});
        return true;
    }
    bool onWheelEvent(omUI::WheelEvent& event) override {
        seen.push_back({2, event.localPosition(), event.windowPosition(), 0, event.buttons(), 0, event.delta()});
        return true;
    }
    // Notes each update visit before the base class handles it. The count lets tests wait for a
    // first render, and the copied dirty list shows what that render was asked to redraw; an empty
    // list means the whole window.
    bool visit(omUI::ILayoutItemVisitContext& context) override {
        if (context.kind() == omUI::ILayoutItemVisitContext::kUpdate) {
            ++renders;
            auto& update = static_cast<omUI::WindowUpdateContext&>(context);
            lastDirty = update.dirtyRectangles();
            // The marker goes in ahead of the base visit and has to survive it, which the test of
            // the presented picture relies on.
            if (marker && update.targetImage() != nullptr) {
                omUI::Image* image = update.targetImage();
                om::RefPtr<omUI::Color> blue = omUI::Color::create(0, 0, 255, 255);
                blue->setBgrOrder(1);  // the section's byte order
                image->fillRect(*blue, Rectangle(0, 0, image->pixelWidth(), 1), true);
            }
        }
        return omUI::PanelWindow::visit(context);
    }
    void onFrameChanged(const Rectangle& pixelFrame) override { frameChanges.push_back(pixelFrame); }
    // Unlike onFrameChanged above, this one passes the call on, so the base class still does its
    // own work at the end of a drag.
    void onMoveSizeEnded(const Rectangle& pixelFrame) override {
        sizeEnded.push_back(pixelFrame);
        omUI::PanelWindow::onMoveSizeEnded(pixelFrame);
    }

    std::vector<Seen> seen;
    std::vector<Rectangle> lastDirty;
    std::vector<Rectangle> sizeEnded;
    std::vector<Rectangle> frameChanges;
    int renders = 0;
    bool marker = false;
};

// What the host presents, rendered over transparent pixels.
QImage presented(QWidget* host) {
    // Starting from transparent pixels makes alpha 0 in the result mean that the host painted
    // nothing there, which the colour key test depends on.
    QImage image(host->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty render flags leave out Qt's window background and child widgets, so the picture holds
    // what the host itself paints.
    host->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Back to plain alpha, so that qRed and qBlue read colours that are not multiplied by the
    // alpha.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Keeps native handles rather than panels: a test's panel references are gone by the time TearDown
// runs, while a handle can still be checked and its window destroyed. A panel made without
// makePanel has to have its handle added by the test.
class PanelWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (native::HWND window : m_windows) {
            // A test may have destroyed the window itself, or it may have gone with its owner, so
            // the handle is checked first.
            if (native::IsWindow(window)) {
                native::DestroyWindow(window);
            }
        }
        // The default is shared by the whole process and some tests switch it off, so it is put
        // back for the next one.
        omUI::setPopupDefault(true);
    }

    // The frame is set before the native window is made, so the window and its back buffer start
    // at that size.
    om::RefPtr<RecordingPanel> makePanel(const Rectangle& pixelFrame) {
        om::RefPtr<RecordingPanel> panel(new RecordingPanel);
        panel->setPixelFrame(pixelFrame);
        panel->createImplementation();
        if (auto* impl = implOf(*panel)) {
            m_windows.push_back(impl->nativeHandle());
        }
        return panel;
    }

    // Gives null when the panel has no implementation or one of another type, so callers that need
    // it assert on the result or go on to use it at once.
    static omUI::WinPanelWindow* implOf(omUI::Window& window) {
        return dynamic_cast<omUI::WinPanelWindow*>(window.implementation());
    }

    // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not the
    // test that called it.
    static void post(native::HWND window, native::UINT message, native::WPARAM wParam, native::LPARAM lParam) {
        ASSERT_TRUE(native::PostMessage(window, message, wParam, lParam));
    }

    // Pumps events until the condition holds or the time limit is reached. The result tells the
    // two apart, so a test that goes on to index into recorded events must assert it.
    static bool waitFor(const std::function<bool()>& done) { return testing_support::runUntil(done, 20000); }

    std::vector<native::HWND> m_windows;
};

TEST_F(PanelWindowTest, IsAnOwnedFramelessPopupPresentedFromItsBackBuffer) {
    om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(100, 200, 120, 80));
    omUI::WinPanelWindow* impl = implOf(*panel);
    ASSERT_NE(impl, nullptr);
    const native::HWND window = impl->nativeHandle();
    ASSERT_TRUE(native::IsWindow(window));
    const auto style = static_cast<native::DWORD>(native::GetWindowLongPtrW(window, native::GWL_STYLE));
    // The style bits are read from the live window. A thick frame is absent here because a panel
    // is not resizable until setResizable(true), which the frame test covers.
    EXPECT_NE(style & native::WS_POPUP, 0u);
    EXPECT_NE(style & native::WS_MINIMIZEBOX, 0u);
    EXPECT_EQ(style & native::WS_THICKFRAME, 0u);
    const auto exStyle = static_cast<native::DWORD>(native::GetWindowLongPtrW(window, native::GWL_EXSTYLE));
    EXPECT_NE(exStyle & native::WS_EX_LAYERED, 0u);
    char16_t title[32] = {};
    native::GetWindowTextW(window, title, 32);
    EXPECT_EQ(std::u16string(title), u"PanelWindow");
    omUI::Image* image = panel->backBufferImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 120);
    EXPECT_EQ(image->pixelHeight(), 80);
    // The panel and the native side must share one image: what the panel draws is then what gets
    // presented, with no copy between them.
    EXPECT_EQ(impl->backBuffer()->image(), image);
}

// local = (x / s, (H - y) / s - 1) for the pixel frame's height H at scales 1 and 1.5.
TEST_F(PanelWindowTest, MouseMessagesArriveInToolkitCoordinates) {
    for (float scale : {1.0f, 1.5f}) {
        om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(50, 60, 120, 80));
        // The scale is changed on a window that already exists, so the conversion has to use the
        // current value for each message.
        panel->setScaleFactor(scale);
        const native::HWND window = implOf(*panel)->nativeHandle();
        post(window, native::WM_LBUTTONDOWN, native::MK_LBUTTON, native::MAKELPARAM(30, 20));
        post(window, native::WM_LBUTTONUP, 0, native::MAKELPARAM(30, 20));
        // Posted messages arrive only once the event loop runs, so both are awaited before the
        // records are indexed.
        ASSERT_TRUE(waitFor([&] { return panel->seen.size() >= 2; }));
        // Read after the scale is set, so the expectation holds for whatever pixel height the
        // panel then has.
        const double height = panel->pixelFrame().height();
        const Seen& press = panel->seen[0];
        EXPECT_EQ(press.kind, 1);
        // The window position stays in client pixels, counted from the top and unscaled.
        EXPECT_DOUBLE_EQ(press.window.x, 30);
        EXPECT_DOUBLE_EQ(press.window.y, 20);
        EXPECT_NEAR(press.local.x, 30 / scale, 1e-9) << scale;
        // At scale 1 with height 80, client row 20 becomes (80 - 20) / 1 - 1 = 59. The - 1 makes
        // the lowest client row, 79, come out as 0.
        EXPECT_NEAR(press.local.y, (height - 20) / scale - 1, 1e-9) << scale;
        EXPECT_EQ(press.button, 1);
        EXPECT_EQ(press.buttons, 1);
        // buttons holds what is still down after the event, so it is 0 on release, while button
        // still names the one that changed.
        EXPECT_EQ(panel->seen[1].buttons, 0);
        EXPECT_EQ(panel->seen[1].button, 1);
    }
}

TEST_F(PanelWindowTest, WheelNotchesAndDoubleClicks) {
    om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(50, 60, 120, 80));
    const native::HWND window = implOf(*panel)->nativeHandle();
    native::POINT screen{40, 10};
    // Wheel messages carry screen coordinates, unlike the button messages, so the client point is
    // converted before it is packed.
    native::ClientToScreen(window, &screen);
    post(window, native::WM_MOUSEWHEEL, native::MAKEWPARAM(0, 120), native::MAKELPARAM(screen.x, screen.y));
    // The delta is a signed 16-bit value in the high word. Masking -120 gives 0xFF88, which reads
    // back as -120 when taken as signed.
    post(window, native::WM_MOUSEWHEEL, native::MAKEWPARAM(0, static_cast<unsigned>(-120) & 0xFFFF),
         native::MAKELPARAM(screen.x, screen.y));
    post(window, native::WM_LBUTTONDBLCLK, native::MK_LBUTTON, native::MAKELPARAM(40, 10));
    ASSERT_TRUE(waitFor([&] { return panel->seen.size() >= 3; }));
    EXPECT_EQ(panel->seen[0].kind, 2);
    // One notch of 120 arrives as 15 toolkit units, with the sign kept.
    EXPECT_DOUBLE_EQ(panel->seen[0].delta, 15);
    EXPECT_DOUBLE_EQ(panel->seen[1].delta, -15);
    // The wheel's position is the pointer's, as a motion there would have it.
    EXPECT_DOUBLE_EQ(panel->seen[0].window.x, 40);
    EXPECT_DOUBLE_EQ(panel->seen[0].local.y, 80 - 10 - 1);
    EXPECT_EQ(panel->seen[2].kind, 1);
    // A double click comes through the same mouse handler as a press, with a click count of 0.
    EXPECT_EQ(panel->seen[2].clickCount, 0);
    EXPECT_EQ(panel->seen[2].button, 1);
}

// Qt's own input on the host: a press takes the capture, and a release outside still arrives.
TEST_F(PanelWindowTest, ReleaseOutsideArrivesUnderCapture) {
    om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(50, 60, 120, 80));
    const native::HWND window = implOf(*panel)->nativeHandle();
    QWidget* host = native::hostWidget(window);
    ASSERT_NE(host, nullptr);
    // Sent to the Qt widget rather than posted as a native message, so the whole path from Qt
    // input through the capture to the panel is exercised.
    QTest::mousePress(host, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(waitFor([&] { return !panel->seen.empty(); }));
    EXPECT_EQ(native::GetCapture(), window);
    // The point lies right of and above the 120 x 80 window, so without the capture the panel
    // would have no claim to this release.
    QTest::mouseRelease(host, Qt::LeftButton, Qt::NoModifier, QPoint(300, -40));
    ASSERT_TRUE(waitFor([&] { return panel->seen.size() >= 2; }));
    EXPECT_EQ(panel->seen[1].buttons, 0);
    EXPECT_DOUBLE_EQ(panel->seen[1].window.x, 300);
    // The release must also give the capture back, or later mouse input would keep going to this
    // panel.
    EXPECT_EQ(native::GetCapture(), nullptr);
}

TEST_F(PanelWindowTest, InvalidationGrowsByAPixelAndRendersOnlyDirtyRectangles) {
    om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(50, 60, 100, 50));
    omUI::WinPanelWindow* impl = implOf(*panel);
    const native::HWND window = impl->nativeHandle();
    panel->show();
    // Lets the render caused by showing the window happen first, so it can't mix with the
    // invalidations below.
    waitFor([&] { return panel->renders > 0; });
    omUI::Image* image = panel->backBufferImage();
    ASSERT_NE(image, nullptr);

    // A rectangle of zero width adds nothing to the list but still marks the window dirty. The
    // render that follows clears that state for the next step.
    impl->invalidate(false, Rectangle(0, 5, 0, 5));
    EXPECT_TRUE(impl->dirtyList().empty());
    EXPECT_TRUE(impl->isDirty());
    impl->renderDirty();
    // Opaque red everywhere, so that a pixel reading 0 afterwards can only have been cleared by
    // the next render.
    image->fill(*omUI::Color::create(255, 0, 0, 255), true);

    impl->invalidate(false, Rectangle(20, 10, 10, 10));
    ASSERT_EQ(impl->dirtyList().size(), 1u);
    // The conversion to client coordinates keeps the width at 10, so it adds no margin of its own.
    const native::RECT client = omUI::toolkitRectToClientRect(window, Rectangle(20, 10, 10, 10));
    EXPECT_EQ(client.right - client.left, 10);
    impl->renderDirty();
    EXPECT_TRUE(impl->dirtyList().empty());
    // The panel was handed the one rectangle, while the implementation's own list is already empty
    // again.
    ASSERT_EQ(panel->lastDirty.size(), 1u);
    // Cleared to transparent black inside the rectangle only.
    const auto* bits = static_cast<const std::uint8_t*>(impl->backBuffer() != nullptr
                                                            ? static_cast<omUI::WinDibDrawImpl*>(impl->backBuffer())->dib()->bits
                                                            : nullptr);
    ASSERT_NE(bits, nullptr);
    // Rows lie bottom-up in memory, 100 pixels of 4 bytes each: pixel(25, 15) starts at byte (15 *
    // 100 + 25) * 4 = 6100. The factor 100 is the panel's width and must change with it.
    const auto pixel = [&](int x, int rowFromBottom) {
        const std::uint8_t* p = bits + (rowFromBottom * 100 + x) * 4;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    };
    EXPECT_EQ(pixel(25, 15), 0u);
    // Column 5 lies left of the rectangle and row 30 above it; both keep the red, which shows that
    // the render left them alone.
    EXPECT_NE(pixel(5, 15), 0u);
    EXPECT_NE(pixel(25, 30), 0u);
}

// Rows rebuilt ask for the whole window, then their own controls ask for their rectangles before the render:
// the render still redraws the whole window, and the next rectangle alone is partial again.
TEST_F(PanelWindowTest, ARectangleAfterAWholeInvalidationStillRendersTheWholeWindow) {
    om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(50, 60, 100, 50));
    omUI::WinPanelWindow* impl = implOf(*panel);
    panel->show();
    waitFor([&] { return panel->renders > 0; });
    // Uses up whatever showing the window left pending, so the state below comes from the two
    // invalidations alone.
    impl->renderDirty();
    omUI::Image* image = panel->backBufferImage();
    ASSERT_NE(image, nullptr);
    image->fill(*omUI::Color::create(255, 0, 0, 255), true);

    // The order matters here: the whole window comes first, and the rectangle after it must not
    // narrow the request. The list stays empty because the rectangle is already covered.
    impl->invalidate(true, Rectangle());
    impl->invalidate(false, Rectangle(20, 10, 10, 10));
    EXPECT_TRUE(impl->dirtyList().empty());
    impl->renderDirty();
    // An empty list as seen by the panel stands for a full redraw, not for nothing to do.
    EXPECT_TRUE(panel->lastDirty.empty());
    const auto* bits = static_cast<const std::uint8_t*>(
        static_cast<omUI::WinDibDrawImpl*>(impl->backBuffer())->dib()->bits);
    ASSERT_NE(bits, nullptr);
    const auto pixel = [&](int x, int rowFromBottom) {
        const std::uint8_t* p = bits + (rowFromBottom * 100 + x) * 4;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    };
    // Cleared outside the rectangle too.
    EXPECT_EQ(pixel(5, 40), 0u);
    EXPECT_EQ(pixel(25, 15), 0u);

    // The render must also have ended the whole-window request; if it lingered, this rectangle
    // would be swallowed and the list would stay empty.
    impl->invalidate(false, Rectangle(20, 10, 10, 10));
    ASSERT_EQ(impl->dirtyList().size(), 1u);
}

// The presented picture is not upside down: a marker in toolkit row 0 is the host's bottom row.
TEST_F(PanelWindowTest, ToolkitRowZeroIsTheBottomOfThePresentedPicture) {
    // The two popup settings are both tried because presentation depends on them, and the picture
    // must be the right way up either way.
    for (bool popup : {true, false}) {
        omUI::setPopupDefault(popup);
        om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(50, 60, 40, 30));
        panel->marker = true;
        panel->show();
        const native::HWND window = implOf(*panel)->nativeHandle();
        QWidget* host = native::hostWidget(window);
        // Asks for a full redraw after showing, so the marker is sure to be in the buffer when the
        // host is painted.
        implOf(*panel)->invalidate(true, Rectangle());
        const QImage shown = presented(host);
        // Asserted before the pixels are read, since row 29 exists only if the picture is 30 high.
        ASSERT_EQ(shown.height(), 30);
        // Per-pixel presentation fades by the stored opacity 254.
        EXPECT_GE(qBlue(shown.pixel(5, 29)), 250) << popup;
        EXPECT_EQ(qRed(shown.pixel(5, 29)), 0) << popup;
        // The top row must not be blue, which rules out a flipped picture as well as one filled
        // with the marker colour.
        EXPECT_LT(qBlue(shown.pixel(5, 0)), 250) << popup;
    }
}

// A window with a background colour is presented with the black key: pure black shows through.
TEST_F(PanelWindowTest, BackgroundShapeAndColourKey) {
    // Built by hand instead of through makePanel, because the background colour has to be in place
    // before the native window is made.
    om::RefPtr<RecordingPanel> panel(new RecordingPanel);
    panel->setPixelFrame(Rectangle(50, 60, 40, 30));
    panel->rootLayout()->rep()->setColor(omUI::Color::create(10, 200, 30, 255).get());
    panel->createImplementation();
    omUI::WinPanelWindow* impl = implOf(*panel);
    m_windows.push_back(impl->nativeHandle());
    panel->show();
    impl->invalidate(true, Rectangle());
    impl->renderDirty();
    auto* draw = static_cast<omUI::WinDibDrawImpl*>(impl->backBuffer());
    const auto* bits = static_cast<const std::uint8_t*>(draw->dib()->bits);
    // Takes rows from the top, as the host shows them, and turns them into the buffer's bottom-up
    // order: row 0 is memory row 29 of the 30 x 40 pixel buffer. The alpha byte is left out of the
    // value.
    const auto bgr = [&](int x, int yTopDown) {
        const std::uint8_t* p = bits + ((29 - yTopDown) * 40 + x) * 4;
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]);
    };
    // The outermost pixels are grey and not the background colour: the shape is drawn with an
    // edge. Two opposite corners are checked, so it has to reach both ends.
    EXPECT_EQ(bgr(0, 0), 0xA8A8A8u);
    EXPECT_EQ(bgr(39, 29), 0xA8A8A8u);
    // The background colour unchanged: 10, 200 and 30 are 0x0A, 0xC8 and 0x1E.
    EXPECT_EQ(bgr(20, 15), 0x0AC81Eu);

    // Black pixels drawn into the buffer vanish in colour-key presentation.
    omUI::Image* image = panel->backBufferImage();
    // Drawn straight into the buffer with no invalidation after it, so the host presents these
    // pixels as they are. The square covers x and y from 10 to 13 bottom-up.
    image->fillRect(*omUI::Color::create(0, 0, 0, 255), Rectangle(10, 10, 4, 4), true);
    QWidget* host = native::hostWidget(impl->nativeHandle());
    const QImage shown = presented(host);
    // Toolkit row 11 is row 30 - 1 - 11 = 18 from the top, inside the black square. The next check
    // takes a point outside it, to show that the rest of the window is still painted.
    EXPECT_EQ(qAlpha(shown.pixel(11, 30 - 1 - 11)), 0);
    EXPECT_GT(qAlpha(shown.pixel(20, 5)), 0);
    EXPECT_FALSE(draw->opacityChanged());

    // Corners of radius 5 are quarter circles: the corner pixel stays the key.
    panel->style()->setCornerExtents(5, 5, 5, 5);
    impl->invalidate(true, Rectangle());
    impl->renderDirty();
    EXPECT_EQ(bgr(0, 0), 0u);
    // The middle of the top edge keeps its grey, so rounding cuts away the corners and not the
    // whole first row.
    EXPECT_EQ(bgr(20, 0), 0xA8A8A8u);
}

TEST_F(PanelWindowTest, TooltipsFromItemLabels) {
    om::RefPtr<RecordingPanel> panel(new RecordingPanel);
    panel->setPixelFrame(Rectangle(50, 60, 100, 50));
    om::RefPtr<omUI::WindowLayoutItem> named(new omUI::WindowLayoutItem("named"));
    named->setLabel(omString::IString(u"Opacity"));
    named->setPixelFrame(Rectangle(10, 10, 20, 20), true);
    // Has no label, so it must not get a tool; that is why the count below is 1 with two items in
    // the layout.
    om::RefPtr<omUI::WindowLayoutItem> silent(new omUI::WindowLayoutItem("silent"));
    panel->rootLayout()->addItem(named.get());
    panel->rootLayout()->addItem(silent.get());
    panel->createImplementation();
    omUI::WinPanelWindow* impl = implOf(*panel);
    m_windows.push_back(impl->nativeHandle());
    // Creating the implementation already builds the tooltips, with no call to updateToolTips.
    const native::HWND tip = impl->toolTipControl();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(native::SendMessage(tip, native::TTM_GETTOOLCOUNT, 0, 0), 1);
    // Rebuilt from scratch: one tool again, not two.
    impl->updateToolTips();
    // Fetched again, because a rebuild may replace the control and leave the earlier handle stale.
    ASSERT_NE(impl->toolTipControl(), nullptr);
    EXPECT_EQ(native::SendMessage(impl->toolTipControl(), native::TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(PanelWindowTest, FrameChangesMoveAndResize) {
    om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(50, 60, 100, 50));
    omUI::WinPanelWindow* impl = implOf(*panel);
    // Clears the dirty state left by creation, so that isDirty below answers for the setFrame
    // calls alone.
    impl->renderDirty();
    impl->setFrame(panel->pixelFrame());
    EXPECT_FALSE(impl->isDirty());
    // The size is unchanged, so the back buffer stays valid and nothing needs to be drawn again.
    impl->setFrame(Rectangle(70, 60, 100, 50));
    EXPECT_FALSE(impl->isDirty());  // a pure move
    // Ten pixels wider, so the old contents no longer fit the window and it has to be rendered.
    impl->setFrame(Rectangle(70, 60, 110, 50));
    EXPECT_TRUE(impl->isDirty());
    native::RECT rect;
    native::GetWindowRect(impl->nativeHandle(), &rect);
    EXPECT_EQ(rect.left, 70);
    EXPECT_EQ(rect.right - rect.left, 110);
    native::MINMAXINFO limits;
    // SendMessage returns after the window has handled the message, so the limits can be read
    // straight away.
    native::SendMessage(impl->nativeHandle(), native::WM_GETMINMAXINFO, 0, reinterpret_cast<native::LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 0);
    EXPECT_EQ(limits.ptMaxTrackSize.y, 0);
    // The window already exists, so the new minimum must be picked up the next time limits are
    // asked for, not just at creation.
    panel->setMinimumSize(204, 182);
    native::SendMessage(impl->nativeHandle(), native::WM_GETMINMAXINFO, 0, reinterpret_cast<native::LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 204);
    EXPECT_EQ(limits.ptMinTrackSize.y, 182);
    panel->setResizable(true);
    EXPECT_NE(static_cast<native::DWORD>(native::GetWindowLongPtrW(impl->nativeHandle(), native::GWL_STYLE)) &
                  native::WS_THICKFRAME,
              0u);
}

// Places itself once its native window is made, as a pane docks itself.
class PlacingPanel : public omUI::PanelWindow {
public:
    Rectangle placedFrame;
    // Runs from within createImplementation, when the native window exists. The new frame must
    // therefore take effect before the window first becomes visible.
    void onImplementationCreated() override { setPixelFrame(placedFrame); }
};

// Where every top-level widget stood when it was shown.
class ShowRecorder : public QObject {
public:
    std::vector<std::pair<QWidget*, QRect>> shown;
    // Installed on the application, so it sees the events of every object; returning false lets
    // each one continue to its receiver.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr && widget->isWindow()) {
                // The geometry is copied at the moment of the show event, since a later move would
                // hide that the window first came up elsewhere.
                shown.emplace_back(widget, widget->geometry());
            }
        }
        return false;
    }
};

TEST_F(PanelWindowTest, AMadeWindowShowsOnlyAtThePlaceItWasGivenAfterItWasMade) {
    for (const bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup" : "panel");
        omUI::setPopupDefault(popup);
        ShowRecorder recorder;
        // Active just while the native window is being made. Nothing in the test calls show(), so
        // a recorded show comes from creation itself.
        qApp->installEventFilter(&recorder);
        om::RefPtr<PlacingPanel> panel(new PlacingPanel);
        panel->setPixelFrame(Rectangle(10, 20, 100, 50));
        // Differs from the frame set above in both position and size, so a window shown too early
        // is caught by either.
        panel->placedFrame = Rectangle(300, 400, 120, 60);
        panel->createImplementation();
        qApp->removeEventFilter(&recorder);
        omUI::WinPanelWindow* impl = implOf(*panel);
        ASSERT_NE(impl, nullptr);
        m_windows.push_back(impl->nativeHandle());
        QWidget* host = native::hostWidget(impl->nativeHandle());
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(native::IsWindowVisible(impl->nativeHandle())) << "a made window still comes up by itself";
        Rectangle placed = panel->placedFrame;
        // The toolkit frame is bottom-up and Qt's geometry top-down, so it is converted before the
        // two are compared.
        omUI::flipScreenRect(placed);
        const QRect wanted(int(placed.x()), int(placed.y()), int(placed.width()), int(placed.height()));
        EXPECT_EQ(host->geometry(), wanted);
        int shows = 0;
        for (const auto& [widget, geometry] : recorder.shown) {
            if (widget == host) {
                ++shows;
                EXPECT_EQ(geometry, wanted) << "shown at another place first";
            }
        }
        // Exactly one show: hiding the window and showing it again at the right place would also
        // be a visible flicker.
        EXPECT_EQ(shows, 1);
    }
}

TEST_F(PanelWindowTest, AResizablePanelSizesFromItsEdgesWithinItsLimitsButNotFromTheRight) {
    om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(100, 300, 200, 150));
    panel->setMinimumSize(120, 100);
    panel->setMaximumSize(300, 400);
    panel->show();
    // The drags below use screen points, all derived from this starting rectangle.
    const native::HWND handle = implOf(*panel)->nativeHandle();
    QWidget* host = native::hostWidget(handle);
    ASSERT_NE(host, nullptr);
    native::RECT start;
    native::GetWindowRect(handle, &start);
    // Not resizable yet: the edge is the pane's own.
    qt_mouse::drag(host, QPoint(start.left + 100, start.bottom - 1), QPoint(start.left + 100, start.bottom + 500));
    EXPECT_TRUE(panel->sizeEnded.empty());

    panel->setResizable(true);
    // The bottom edge, dragged far: the height stops at the maximum; the pane hears of every size and
    // of the end of the drag, with the final frame.
    qt_mouse::drag(host, QPoint(start.left + 100, start.bottom - 1), QPoint(start.left + 100, start.bottom + 1000));
    native::RECT now;
    native::GetWindowRect(handle, &now);
    // Dragging the bottom edge keeps the top where it was. The pointer travels 1001 pixels, which
    // would make the window over 1100 high, so 400 can only come from the maximum.
    EXPECT_EQ(now.top, start.top);
    EXPECT_EQ(now.bottom - now.top, 400);
    ASSERT_FALSE(panel->frameChanges.empty());
    EXPECT_EQ(panel->frameChanges.back().height(), 400);
    // Sizes are reported along the way, but the end is reported once for the whole drag.
    ASSERT_EQ(panel->sizeEnded.size(), 1u);
    EXPECT_EQ(panel->sizeEnded[0].height(), 400);
    EXPECT_EQ(panel->sizeEnded[0].width(), 200);
    // The left edge, dragged inwards: the width stops at the minimum, the right edge stays.
    qt_mouse::drag(host, QPoint(start.left + 1, start.top + 50), QPoint(start.left + 500, start.top + 50));
    native::GetWindowRect(handle, &now);
    // The pointer moves 499 pixels inwards on a window 200 wide, so the width stops at 120. The
    // left edge gives way and the right one must not be pushed along.
    EXPECT_EQ(now.right, start.right);
    EXPECT_EQ(now.right - now.left, 120);
    EXPECT_EQ(panel->frameChanges.back().width(), 120);
    // The right edge never sizes.
    qt_mouse::drag(host, QPoint(now.right - 1, now.top + 50), QPoint(now.right + 100, now.top + 50));
    native::RECT after;
    native::GetWindowRect(handle, &after);
    EXPECT_EQ(after.right, now.right);
    // Two drags have sized the window so far, at the bottom and at the left; the one at the right
    // edge must not add a third ending.
    EXPECT_EQ(panel->sizeEnded.size(), 2u);
}

// The modal stack over a main window and three panels.
class ModalStack : public PanelWindowTest {
protected:
    // The window class is registered once per process through the static, because registering the
    // same name again for the next test would fail. The main window itself is made anew for each
    // test and attached before any panel exists, so that panels find their owner.
    void SetUp() override {
        static const bool registered = [] {
            native::WNDCLASSEXW windowClass;
            windowClass.lpfnWndProc = native::DefWindowProcW;
            windowClass.lpszClassName = u"omUI.TestMainFrame";
            return native::RegisterClassExW(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        m_main = native::CreateWindowExW(0, u"omUI.TestMainFrame", u"Main", native::WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                         nullptr, nullptr);
        ASSERT_NE(m_main, nullptr);
        omUI::WinFactory::instance()->fakeMainWindow()->attach(m_main);
    }
    // The main window goes first; the base class then meets handles that are no longer windows and
    // skips them.
    void TearDown() override {
        // The panels are owned by the main window and go with it, and so does the fake main window.
        native::DestroyWindow(m_main);
        EXPECT_EQ(omUI::WinFakeMainWindow::instance(), nullptr);
        PanelWindowTest::TearDown();
    }
    // Valid from SetUp until the main window is destroyed; after that the instance is null.
    static omUI::WinFakeMainWindow& fake() { return *omUI::WinFakeMainWindow::instance(); }
    native::HWND m_main = nullptr;
};

TEST_F(ModalStack, NestedRunsEnableExactlyTheRightWindows) {
    om::RefPtr<RecordingPanel> a = makePanel(Rectangle(10, 10, 50, 50));
    om::RefPtr<RecordingPanel> b = makePanel(Rectangle(70, 10, 50, 50));
    om::RefPtr<RecordingPanel> c = makePanel(Rectangle(130, 10, 50, 50));
    const native::HWND ha = implOf(*a)->nativeHandle();
    const native::HWND hb = implOf(*b)->nativeHandle();
    const native::HWND hc = implOf(*c)->nativeHandle();
    EXPECT_EQ(native::GetWindow(ha, native::GW_OWNER), m_main);
    EXPECT_EQ(fake().toolWindowCount(), 3u);
    // The order in every expected vector is main window, a, b, c.
    const auto enabled = [&] {
        return std::vector<bool>{native::IsWindowEnabled(m_main), native::IsWindowEnabled(ha),
                                 native::IsWindowEnabled(hb), native::IsWindowEnabled(hc)};
    };
    // Starting a run leaves its own window enabled and disables the others, the main window
    // included.
    fake().beginModal(ha);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, false}));
    fake().beginModal(hb);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, false}));
    // A panel made during a modal run starts disabled.
    om::RefPtr<RecordingPanel> d = makePanel(Rectangle(190, 10, 50, 50));
    EXPECT_FALSE(native::IsWindowEnabled(implOf(*d)->nativeHandle()));
    d->show();
    // Showing a panel must not enable it behind the modal run's back.
    EXPECT_FALSE(native::IsWindowEnabled(implOf(*d)->nativeHandle()));
    // Pops the top whatever the argument and enables the outer run's window; nothing else changes (the
    // inner window's own run hides it).
    fake().endModal(hc);
    // The argument names c, yet the run that ends is b's. Panel a is enabled again as the outer
    // run's window, b stays as it was, and c and the main window remain disabled.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, false}));
    fake().endModal(ha);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true}));
    // Panel d was never part of a run, but the end of the outermost one frees it as well.
    EXPECT_TRUE(native::IsWindowEnabled(implOf(*d)->nativeHandle()));
    // The main window disabled by someone else disables every tool window, and back.
    native::EnableWindow(m_main, false);
    EXPECT_FALSE(native::IsWindowEnabled(hc));
    native::EnableWindow(m_main, true);
    EXPECT_TRUE(native::IsWindowEnabled(hc));
}

TEST_F(ModalStack, RunModalEndsWithItsResultAndWithQuit) {
    om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(10, 10, 50, 50));
    // runModal blocks, so the call that ends it is queued beforehand and runs from inside the
    // modal loop.
    QTimer::singleShot(0, [&] { panel->endModal(7); });
    EXPECT_EQ(panel->runModal(), 7);
    EXPECT_FALSE(fake().isModalActive());
    QTimer::singleShot(0, [&] { panel->cancelModal(); });
    // Cancelling gives 0, so a caller that ends a run with 0 can't tell it from a cancel.
    EXPECT_EQ(panel->runModal(), 0);
    EXPECT_FALSE(panel->isVisible());

    native::PostQuitMessage(3);
    // The quit message is already waiting when the run starts, so the run ends at once with -1.
    EXPECT_EQ(panel->runModal(), -1);
    native::MSG quit;
    // The run must leave the quit message, with its exit code 3, for the outer loop. Removing it
    // here also keeps it from ending a loop in a later test.
    ASSERT_TRUE(native::PeekMessage(&quit, nullptr, native::WM_QUIT, native::WM_QUIT, native::PM_REMOVE));
    EXPECT_EQ(quit.wParam, 3u);
    // Leaving by way of quit has to undo the disabling too, or the main window would stay dead.
    EXPECT_TRUE(native::IsWindowEnabled(m_main));
}

// The hook's lambda captures nothing and reaches the list through this function. The list lives
// for the whole process, so a test clears it before use.
std::vector<bool>& minimizedStates() {
    static std::vector<bool> states;
    return states;
}

TEST_F(ModalStack, MinimizingTheMainWindowHidesThePanelsAndKeepsTheFrameUntilRestored) {
    om::RefPtr<omUI::FakeMainWindow> main(new omUI::FakeMainWindow);
    // Connected before the main window is moved and shown, so that the toolkit's frame follows
    // those changes.
    fake().setWindow(main.get());
    minimizedStates().clear();
    omUI::WinFakeMainWindow::setMainWindowMinimizedHook([](bool minimized) { minimizedStates().push_back(minimized); });
    native::SetWindowPos(m_main, nullptr, 40, 50, 300, 200, native::SWP_NOZORDER | native::SWP_SHOWWINDOW);
    om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(10, 10, 50, 50));
    panel->show();
    const native::HWND handle = implOf(*panel)->nativeHandle();
    ASSERT_TRUE(native::IsWindowVisible(handle));
    const Rectangle frame = main->pixelFrame();
    // Discards anything reported while the window was being set up; the expectations below count
    // from here.
    minimizedStates().clear();

    native::ShowWindow(m_main, native::SW_MINIMIZE);
    EXPECT_EQ(minimizedStates(), std::vector<bool>{true});
    EXPECT_TRUE(main->isMinimized());
    // A minimised window has a meaningless rectangle, and taking it over would lose the frame to
    // come back to.
    EXPECT_EQ(main->pixelFrame(), frame) << "a minimised frame is not synced";
    EXPECT_FALSE(native::IsWindowVisible(handle));

    native::ShowWindow(m_main, native::SW_RESTORE);
    EXPECT_EQ(minimizedStates(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(main->isMinimized());
    // The panel comes back without a show() from the test, since it was visible before the main
    // window was minimised.
    EXPECT_TRUE(native::IsWindowVisible(handle));
    native::RECT rect;
    native::GetWindowRect(m_main, &rect);
    Rectangle synced = omUI::rectFromRECT(rect);
    omUI::flipScreenRect(synced);
    EXPECT_EQ(main->pixelFrame(), synced);
    // The hook outlives the test unless it is taken out.
    omUI::WinFakeMainWindow::setMainWindowMinimizedHook(nullptr);
}

TEST_F(ModalStack, PanelsThatFollowTheMainWindowMoveWithIt) {
    native::SetWindowPos(m_main, nullptr, 40, 50, 300, 200, native::SWP_NOZORDER | native::SWP_SHOWWINDOW);
    // Lets the initial move be dealt with before the follower exists, so it isn't shifted by that
    // one as well.
    testing_support::runFor(5);
    om::RefPtr<RecordingPanel> follower = makePanel(Rectangle(400, 300, 50, 50));
    // Following has to be asked for; the second panel keeps the default and serves as the
    // comparison.
    follower->style()->setFollowsMainWindow(true);
    om::RefPtr<RecordingPanel> stayer = makePanel(Rectangle(500, 300, 50, 50));
    follower->show();
    stayer->show();
    // 30 to the right and 20 down: 20 down is 20 lower in the toolkit's bottom-up screen.
    native::SetWindowPos(m_main, nullptr, 70, 70, 300, 200, native::SWP_NOZORDER);
    ASSERT_TRUE(waitFor([&] { return follower->pixelFrame().x() != 400; }));
    // 400 + 30 = 430 across, and 300 - 20 = 280 since y counts upwards. The size is untouched.
    EXPECT_EQ(follower->pixelFrame(), Rectangle(430, 280, 50, 50));
    EXPECT_EQ(stayer->pixelFrame(), Rectangle(500, 300, 50, 50));
}

TEST_F(ModalStack, DestroyedToolWindowsLeaveTheMap) {
    om::RefPtr<RecordingPanel> panel = makePanel(Rectangle(10, 10, 50, 50));
    EXPECT_EQ(fake().toolWindowCount(), 1u);
    // Destroyed behind the panel's back, through the native call, so the clean-up has to come from
    // the window's own destruction.
    native::DestroyWindow(implOf(*panel)->nativeHandle());
    EXPECT_EQ(fake().toolWindowCount(), 0u);
    // The panel object outlives its window and must not keep a pointer to an implementation that
    // is gone.
    EXPECT_EQ(panel->implementation(), nullptr);
}

}  // namespace
