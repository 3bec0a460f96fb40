// The canvas window: created inside a frame by the Windows view controller, driven with real native messages
// under the offscreen platform; what it paints through the GDI renderer against the paint manager's composite,
// paint pacing on a replaceable clock, sizes, the right button, tablet log lines and the tooltip timers.
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <array>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "App/Windows/CanvasResize.h"
#include "App/Windows/DisplayScaledImages.h"
#include "App/Windows/PindleView.h"
#include "Platform/ResourceManager.h"
#include "Base/PlatformHooks.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/Render/LayerStackViewHooks.h"
#include "Canvas/View/ToolManagerSeam.h"
#include "Canvas/View/ViewWindowController.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManagerAccess.h"
#include "PaintOps/PaintOps.h"
#include "XML/UserPreferences.h"
#include "native/Constants.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace {

using namespace native;

struct Frame : TpViewWindowController {
    HWND window = nullptr;
    HWND mainFrameWindow() override { return window; }
};

struct Document : TpPindleDocument {
    om::RefPtr<ilImage> canvas;
    void setModified(bool) override {}
    // The caller gets a plain pointer while the document keeps the reference, so canvas must be
    // set before setDocument and the document must outlive its use. needsRefresh is always set and
    // the load always succeeds.
    bool load(int32_t, ilImage*& displayImage, bool& needsRefresh) override {
        displayImage = canvas.get();
        needsRefresh = true;
        return true;
    }
};

// Records the events the window hands to the controller's marking menu.
struct Controller : TpWinPindleViewController {
    // The base class takes a factory that builds the canvas window for its controller. As it makes
    // a TpWin32PindleView, the static_cast in the fixture's window() is valid.
    Controller()
        : TpWinPindleViewController([](TpWinPindleViewController& c) {
              return std::unique_ptr<TpCanvasWindow>(new TpWin32PindleView(&c));
          }) {}
    std::vector<TpPenEvent> menuEvents;
    int32_t showMarkingMenuAt(const TpPenEvent& event) override {
        menuEvents.push_back(event);
        return 0;
    }
};

TpWin32PindleView::Clock::time_point g_now{};
TpWin32PindleView::Clock::time_point fakeNow() { return g_now; }

std::vector<std::string>& logLines() {
    static std::vector<std::string> lines;
    return lines;
}
// As Qt's message handler this receives all log text of the process, and lines without the Tablet
// prefix are dropped. The tests therefore install it only around attach and put the previous
// handler back at once.
void recordLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.startsWith("Tablet:")) {
        logLines().push_back(text.toStdString());
    }
}

// The grab starts at the host widget's corner, which fits a window whose client area has no border
// around it. Rows run from the top.
QImage grabClient(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    QWidget* host = hostWidget(window);
    EXPECT_NE(host, nullptr);
    return host->grab(QRect(0, 0, client.right, client.bottom)).toImage().convertToFormat(QImage::Format_RGBA8888);
}

std::array<uint8_t, 4> shot(const QImage& image, int x, int y) {
    const uint8_t* p = image.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

class PindleViewTest : public testing::Test {
protected:
    static constexpr int kCanvasWidth = 120;
    static constexpr int kCanvasHeight = 90;

    void SetUp() override {
        saved = platformHooks;
        fillLayerStackViewHookEntries(platformHooks);
        static const bool registered = TpWin32Window::registerWindowClass(u"qs.test.CanvasFrame", nullptr, nullptr, 0);
        ASSERT_TRUE(registered);
        ASSERT_TRUE(parent.createAt(u"qs.test.CanvasFrame", u"frame", nullptr, WS_OVERLAPPEDWINDOW, 0, nullptr, 0, 0,
                                    400, 300));
        // A child counts as visible only when its parents are, so the frame is shown before any
        // test checks IsWindowVisible.
        ShowWindow(parent.handle(), SW_SHOW);
        frame.window = parent.handle();
        document.canvas =
            om::RefPtr<ilImage>(new ilKVMemoryImg(kCanvasWidth, kCanvasHeight, 1, 4, ilUChar, ilInterleaved));
    }
    void TearDown() override {
        // The order matters: the clock source is cleared, the controller lets go of the document
        // and is destroyed, then the frame goes, then the stacks, and last the hook table is put
        // back. controller is null in tests that never called attach.
        TpWin32PindleView::setClockSource(nullptr);
        if (controller) {
            controller->setDocument(nullptr, false, false);
            controller.reset();
        }
        if (IsWindow(parent.handle())) {
            DestroyWindow(parent.handle());
        }
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
        platformHooks = saved;
        omUserPreference::lookupInt(u"TabletInputAPI") = 0;
    }

    void attach(int tabletApi = 2) {
        // lookupInt returns a reference, so the assignment changes the stored preference. It comes
        // before the controller is built because the window chooses its tablet interface while
        // attach runs. 1 tries Wintab and then pointer input; the default 2 leaves only the mouse.
        omUserPreference::lookupInt(u"TabletInputAPI") = tabletApi;
        controller = std::make_unique<Controller>();
        ASSERT_TRUE(controller->attachToWindowController(&frame));
    }
    TpWin32PindleView& window() { return *static_cast<TpWin32PindleView*>(controller->canvasWindow()); }
    HWND handle() { return window().handle(); }

    PaintManager& pm = PaintManager::Instance();
    TpWin32Window parent;
    Frame frame;
    Document document;
    std::unique_ptr<Controller> controller;

private:
    PlatformHookTable saved;
};

TEST_F(PindleViewTest, FillsTheFrameAndLogsTheTabletInterfaceItStarted) {
    logLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    attach(2);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(logLines().empty());  // any other value: mouse only, nothing logged
    RECT frameClient;
    GetClientRect(parent.handle(), &frameClient);
    RECT own;
    GetWindowRect(handle(), &own);
    EXPECT_EQ(own.right - own.left, frameClient.right);
    EXPECT_EQ(own.bottom - own.top, frameClient.bottom);
    EXPECT_EQ(GetParent(handle()), parent.handle());
    EXPECT_TRUE(IsWindowVisible(handle()));
    EXPECT_EQ(std::u16string(TpWin32PindleView::windowClassName()).substr(
                  std::u16string(TpWin32PindleView::windowClassName()).size() - 18),
              u".TpWin32PindleView");

    // The frame lays the canvas window out again when it changes size.
    MoveWindow(parent.handle(), 0, 0, 500, 350, true);
    GetClientRect(parent.handle(), &frameClient);
    GetWindowRect(handle(), &own);
    EXPECT_EQ(own.right - own.left, frameClient.right);
}

TEST_F(PindleViewTest, TheFactoryMakesAControllerWithACanvasWindowAndFillsTheResizeHooks) {
    std::unique_ptr<TpWinPindleViewController> made = createPindleViewController();
    ASSERT_NE(dynamic_cast<TpWin32PindleView*>(made->canvasWindow()), nullptr);
    ASSERT_TRUE(made->attachToWindowController(&frame));
    made->setDocument(&document, true, false);
    const TpCanvasResize& hooks = TpCanvasResize::current();
    ASSERT_NE(hooks.currentView, nullptr);
    EXPECT_EQ(hooks.currentView(), made->layerStackView());
    hooks.refresh();
    // This controller is local and TearDown knows nothing of it, so the test itself detaches the
    // document before made is destroyed.
    made->setDocument(nullptr, false, false);
}

TEST_F(PindleViewTest, TabletOrderLogsEachAttemptUntilOneStarts) {
    logLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    attach(1);
    qInstallMessageHandler(previous);
    // No tablet driver here: Wintab fails first, then pointer input starts.
    ASSERT_FALSE(logLines().empty());
    // Only the first and last lines are fixed: Wintab is tried first and the attempts end with the
    // interface that started. What is logged in between is left open.
    EXPECT_EQ(logLines().front(), "Tablet: Init of WINTAB API FAILED");
    EXPECT_EQ(logLines().back(), "Tablet: Using Tablet PC API");
    EXPECT_FALSE(window().usesLegacyInk());
}

TEST_F(PindleViewTest, PaintBeforeADocumentAndEmptySizesDoNothingHarmful) {
    attach();
    InvalidateRect(handle(), nullptr, true);
    UpdateWindow(handle());
    (void)grabClient(handle());
    // Only the message says the size is zero; the native window is not resized. clientWidth
    // therefore follows WM_SIZE, and the later paints have to cope with a visible window that
    // believes it has no extent.
    SendMessage(handle(), WM_SIZE, 0, 0);
    EXPECT_EQ(window().clientWidth(), 0);
    EXPECT_EQ(controller->layerStackView(), nullptr);
    controller->setDocument(&document, true, false);
    SendMessage(handle(), WM_SIZE, 0, MAKELPARAM(0, 0));
    InvalidateRect(handle(), nullptr, true);
    UpdateWindow(handle());
    (void)grabClient(handle());
    EXPECT_EQ(window().clientWidth(), 0);
}

TEST_F(PindleViewTest, PaintsTheCompositeThroughTheGDIRenderer) {
    attach();
    controller->setDocument(&document, true, false);
    ASSERT_NE(controller->layerStackView(), nullptr);
    const int stack = controller->layerStackIndex();
    int cw = 0;
    int ch = 0;
    controller->canvasImageSize(cw, ch);
    EXPECT_EQ(cw, kCanvasWidth);
    EXPECT_EQ(ch, kCanvasHeight);

    // A red box in the layer, the canvas at the window's bottom-left shifted by (20, 10).
    LayerStack* layers = pm.GetLayerStack(stack);
    ASSERT_NE(layers, nullptr);
    Layer* layer = layers->currentLayer.get();
    ASSERT_NE(layer, nullptr);
    static constexpr uint8_t red[4] = {255, 0, 0, 255};
    // PaintOps writes straight into the layer's pixels, and with factors one and zero the source
    // replaces what was there. The write does not go through the stack, so MarkLayerChanged and
    // InvalidateRect have to tell it which part of the composite to rebuild.
    PaintOps ops(layer->GetImage(), true);
    ops.set_blend_op(kFactorOne, kFactorZero);
    ops.fill_rect(10, 10, 30, 20, red, nullptr);
    layers->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    layers->InvalidateRect(ilTile{0, 0, 0, kCanvasWidth, kCanvasHeight, 1});
    Transform2D t = controller->viewTransform();
    // The transform leads from window to canvas, so a negative translation moves the canvas right
    // and up: canvas (15, 15) is seen at column 35 and 25 rows above the bottom row, window row
    // height - 26.
    t.translateX = -20;
    t.translateY = -10;
    controller->storeViewTransform(t);
    controller->redraw(true);

    const QImage painted = grabClient(handle());
    const int height = window().clientHeight();
    ASSERT_EQ(painted.height(), height);
    auto* composite = dynamic_cast<ilMemoryImg*>(controller->canvasImage());
    ASSERT_NE(composite, nullptr);
    const auto compositeAt = [&](int x, int y) {
        const auto* p = static_cast<const uint8_t*>(composite->pixelData) + (size_t(y) * size_t(kCanvasWidth) + x) * 4;
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    // Inside the box, outside it on the canvas, and outside the canvas (the grey surround).
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{15, 15}, {5, 5}, {60, 50}, {39, 29}}) {
        const std::array<uint8_t, 4> onScreen = shot(painted, x + 20, height - 1 - (y + 10));
        EXPECT_EQ(onScreen, compositeAt(x, y)) << x << "," << y;
    }
    // Pins the composite itself to red; comparing screen and composite alone would also pass if
    // both were blank.
    EXPECT_EQ(compositeAt(15, 15), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    // The canvas spans window columns 20 to 139, so column 300 is surround. Any shade of grey
    // passes, as only equal channels are asked for.
    const std::array<uint8_t, 4> surround = shot(painted, 300, 10);
    EXPECT_EQ(surround[0], surround[1]);
    EXPECT_EQ(surround[1], surround[2]);
}

// The canvas takes the size of the image the document hands over, also in a process that installed no
// host entries of its own (the stacks' host is the window's layer-stack view either way), and follows the
// next document's size when one replaces it.
TEST_F(PindleViewTest, AttachGivesTheCanvasTheDocumentsSize) {
    for (const bool hostEntriesInstalled : {true, false}) {
        SCOPED_TRACE(hostEntriesInstalled ? "host entries installed" : "no host entries");
        if (!hostEntriesInstalled) {
            // The emptied table stays in place until TearDown restores the saved one, so the
            // second round runs wholly without host entries.
            platformHooks = PlatformHookTable();
        }
        attach();
        Document second;
        second.canvas = om::RefPtr<ilImage>(new ilKVMemoryImg(200, 150, 1, 4, ilUChar, ilInterleaved));
        for (auto [doc, w, h] : {std::tuple{&document, kCanvasWidth, kCanvasHeight}, std::tuple{&second, 200, 150}}) {
            controller->setDocument(doc, true, false);
            ASSERT_NE(controller->layerStackView(), nullptr);
            EXPECT_EQ(controller->layerStackView(), pm.GetLayerStackOwner(controller->layerStackIndex()));
            int cw = 0;
            int ch = 0;
            controller->canvasImageSize(cw, ch);
            EXPECT_EQ(cw, w);
            EXPECT_EQ(ch, h);
            int32_t x = -1, y = -1, sw = 0, sh = 0;
            pm.GetCanvasRect(x, y, sw, sh, controller->layerStackIndex());
            EXPECT_EQ((std::array<int32_t, 4>{x, y, sw, sh}), (std::array<int32_t, 4>{0, 0, w, h}));
        }
        // second lives only in this loop pass, so the controller must drop it before the pass
        // ends. The controller and the stacks go as well, so that the next pass starts afresh.
        controller->setDocument(nullptr, false, false);
        controller.reset();
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
    }
}

TEST_F(PindleViewTest, RepaintsArePacedWhileThePrimaryButtonIsDown) {
    TpWin32PindleView::setClockSource(&fakeNow);
    g_now = TpWin32PindleView::Clock::time_point{} + std::chrono::seconds(5);
    attach();
    TpWin32PindleView& w = window();
    EXPECT_TRUE(w.wantsPaint());  // the first paint always, and it starts the clock
    w.setPrimaryButtonDown(true);
    struct Step {
        int advanceMs;
        bool paints;
    };
    // A paint is allowed once more than 16 ms have passed since the last allowed one, and a
    // refusal does not restart the count: 10 and 16 are refused, 17 is allowed; then 16 refused,
    // 17 allowed, 40 allowed, 0 refused.
    for (const Step s : {Step{10, false}, Step{6, false}, Step{1, true}, Step{16, false}, Step{1, true},
                         Step{40, true}, Step{0, false}}) {
        g_now += std::chrono::milliseconds(s.advanceMs);
        EXPECT_EQ(w.wantsPaint(), s.paints) << "after +" << s.advanceMs;
    }
    w.setPrimaryButtonDown(false);
    EXPECT_TRUE(w.wantsPaint());
    EXPECT_TRUE(w.wantsPaint());
}

// What a skipped paint leaves is the window's frame buffer (the DIB) as the last paced paint drew it.
TEST_F(PindleViewTest, SkippedPaintLeavesTheOldPixels) {
    TpWin32PindleView::setClockSource(&fakeNow);
    attach();
    controller->setDocument(&document, true, false);
    (void)grabClient(handle());
    const int height = window().clientHeight();
    ViewerParms& parms = static_cast<TpWinLayerStackView*>(controller->layerStackView())->viewerParms();
    ASSERT_NE(parms.dib, nullptr);
    // parms is a reference, so each call reads the DIB the view holds at that moment. The bytes
    // lie as B, G, R, A and are swapped to match the other colour arrays.
    const auto dibPixel = [&](int x, int y) {  // R, G, B, A; row 0 is the bottom
        const auto* p = static_cast<const uint8_t*>(parms.dib->bits) + (size_t(y) * size_t(parms.dib->width) + x) * 4;
        return std::array<uint8_t, 4>{p[2], p[1], p[0], p[3]};
    };
    const std::array<uint8_t, 4> before = dibPixel(5, 5);
    window().setPrimaryButtonDown(true);
    // The 20 ms make wantsPaint say yes, and that call restarts the pacing. The grab 10 ms later
    // is refused and leaves the DIB alone; the one after 17 more is 27 ms from the last allowed
    // paint and draws the blue.
    g_now += std::chrono::milliseconds(20);
    (void)window().wantsPaint();  // the paced paint of this moment
    LayerStack* layers = pm.GetLayerStack(controller->layerStackIndex());
    Layer* layer = layers->currentLayer.get();
    static constexpr uint8_t blue[4] = {0, 0, 255, 255};
    PaintOps ops(layer->GetImage(), true);
    ops.set_blend_op(kFactorOne, kFactorZero);
    ops.fill_rect(0, 0, 40, 40, blue, nullptr);
    layers->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    layers->InvalidateRect(ilTile{0, 0, 0, 40, 40, 1});
    pm.InvalidateCanvasRect(ilTile{0, 0, 0, window().clientWidth(), height, 1}, controller->layerStackIndex());
    g_now += std::chrono::milliseconds(10);
    InvalidateRect(handle(), nullptr, false);
    (void)grabClient(handle());
    EXPECT_EQ(dibPixel(5, 5), before);
    g_now += std::chrono::milliseconds(17);
    InvalidateRect(handle(), nullptr, false);
    const QImage painted = grabClient(handle());
    EXPECT_EQ(dibPixel(5, 5), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(shot(painted, 5, height - 6), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    window().setPrimaryButtonDown(false);
}

TEST_F(PindleViewTest, ViewerParameterSizes) {
    attach();
    SetWindowPos(handle(), nullptr, 0, 0, 300, 200, SWP_NOZORDER);
    struct Case {
        int w, h, clientW, clientH, expectW, expectH;
    };
    // Each dimension is settled on its own: a size given is used as it is, even below 512, while 0
    // means the client size but at least 512. So 800,0 in a client of 1000 by 300 gives 800 by
    // 512, and 0,0 in 1000 by 600 gives 1000 by 600.
    for (const Case k : {Case{0, 0, 300, 200, 512, 512}, Case{800, 0, 1000, 300, 800, 512},
                         Case{300, 200, 300, 200, 300, 200}, Case{0, 0, 1000, 600, 1000, 600},
                         Case{0, 700, 300, 200, 512, 700}}) {
        SetWindowPos(handle(), nullptr, 0, 0, k.clientW, k.clientH, SWP_NOZORDER);
        const ViewerParms parms = window().createViewerParms(k.w, k.h);
        ASSERT_NE(parms.displayImage.get(), nullptr);
        EXPECT_EQ(parms.displayImage->size.x, k.expectW) << k.w << "," << k.h;
        EXPECT_EQ(parms.displayImage->size.y, k.expectH) << k.w << "," << k.h;
        EXPECT_EQ(parms.window, handle());
        ASSERT_NE(parms.dib, nullptr);
        EXPECT_EQ(parms.dib->width, k.expectW);
    }
}

TEST_F(PindleViewTest, RightButtonGivesAMouseEventCountedFromTheBottom) {
    attach();
    SetWindowPos(handle(), nullptr, 0, 0, 300, 600, SWP_NOZORDER);
    // The low word holds x and the high word y from the top. The event gets height - y, so in a
    // client 600 high, 0 becomes 600 and 600 becomes 0; this is a distance from the edge, not a
    // pixel row, hence no - 1.
    window().onRightButtonDown(MAKELPARAM(7, 0), 0);
    window().onRightButtonDown(MAKELPARAM(9, 600), 0);
    ASSERT_EQ(controller->menuEvents.size(), 2u);
    EXPECT_EQ(controller->menuEvents[0].x, 7.0f);
    EXPECT_EQ(controller->menuEvents[0].y, 600.0f);
    EXPECT_EQ(controller->menuEvents[0].deviceKind, TpPenDevice::kMouse);
    EXPECT_EQ(controller->menuEvents[1].y, 0.0f);
}

TEST_F(PindleViewTest, TooltipTimers) {
    attach();
    TpWin32PindleView& w = window();
    // The timers are never waited for; the test calls onTimer itself. A text starts the show
    // delay, its end shows the tip and starts the shown timer, hideTooltip(false) starts the hide
    // delay, and its end leaves no timer.
    w.setTooltipText(u"Brush size");
    EXPECT_EQ(w.tooltipTimer(), TpWin32PindleView::kTooltipShowTimer);
    w.setTooltipText(u"Brush size");  // the same text: the delay runs on
    EXPECT_EQ(w.tooltipTimer(), TpWin32PindleView::kTooltipShowTimer);
    w.onTimer(TpWin32PindleView::kTooltipShowTimer);
    EXPECT_TRUE(w.tooltipShown());
    EXPECT_EQ(w.tooltipTimer(), TpWin32PindleView::kTooltipShownTimer);
    w.setTooltipText(u"Colour");  // shown: updated at once
    EXPECT_TRUE(w.tooltipShown());
    EXPECT_EQ(std::u16string(w.tooltipText().c_str()), u"Colour");
    w.hideTooltip(false);
    EXPECT_EQ(w.tooltipTimer(), TpWin32PindleView::kTooltipHideTimer);
    w.hideTooltip(false);
    EXPECT_EQ(w.tooltipTimer(), TpWin32PindleView::kTooltipHideTimer);
    w.onTimer(TpWin32PindleView::kTooltipHideTimer);
    EXPECT_FALSE(w.tooltipShown());
    EXPECT_EQ(w.tooltipTimer(), 0u);
    w.setTooltipText(u"Again");
    // An immediate hide also cancels a tip still waiting to be shown: the show timer is dropped
    // and nothing appears.
    w.hideTooltip(true);
    EXPECT_EQ(w.tooltipTimer(), 0u);
    EXPECT_FALSE(w.tooltipShown());
}

TEST_F(PindleViewTest, CoordinatesBetweenCanvasAndScreen) {
    attach();
    SetWindowPos(handle(), nullptr, 0, 0, 300, 200, SWP_NOZORDER);
    POINT origin{0, 0};
    ClientToScreen(handle(), &origin);
    // Both values become whole pixels on the way out: -0.5 goes to -1 and not to 0, and 10.4 to
    // 10. The y axis turns at the client height of 200. Coming back yields -1 and 10, so the
    // fractions are lost for good.
    float x = -0.5f;
    float y = 10.4f;
    controller->canvasToScreen(x, y);
    EXPECT_EQ(x, float(origin.x - 1));
    EXPECT_EQ(y, float(origin.y + 200 - 10));
    controller->screenToCanvas(x, y);
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(y, 10.0f);
    int fx = 0;
    int fy = 0;
    int fw = 0;
    int fh = 0;
    controller->getFrame(fx, fy, fw, fh);
    EXPECT_EQ(fw, 300);
    EXPECT_EQ(fh, 200);
    // Visibility is kept as on or off: 0.5 counts as 1 and 0.2 as 0, so the switch lies somewhere
    // above 0.2 and no higher than 0.5.
    controller->setVisibility(0.5f);
    EXPECT_EQ(controller->visibility(), 1.0f);
    controller->setVisibility(0.2f);
    EXPECT_EQ(controller->visibility(), 0.0f);
    controller->setVisibility(1.0f);
    EXPECT_EQ(controller->visibility(), 1.0f);
}

}  // namespace

namespace {

// Lets a test choose the display scale. The cache does not watch the field, so displayScaleChanged
// has to be emitted after each change.
struct ScaledController : TpWinPindleViewController {
    float scale = 1.0f;
    float displayScale() override { return scale; }
};

TEST(ScaledImageCache, LoadsOnceAndDropsOnlyOnAScaleChangeAboveATenth) {
    // The cache comes with the current controller, so without one there is none. This needs the
    // tests before it to have destroyed theirs, as TearDown does.
    ASSERT_EQ(TpPindleViewController::current(), nullptr);
    EXPECT_EQ(scaledImageCache(), nullptr);
    ScaledController controller;
    TpScaledImageCache* cache = scaledImageCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->scale, 1.0f);
    const om::RefPtr<ilImage> first = scaledImage(cache, u"aboutBannerPro.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(scaledImage(cache, u"aboutBannerPro.png").get(), first.get());

    // A step of 0.05 updates the cache's scale but keeps its images; the next step, 1.05 to 1.25,
    // is 0.2 and empties it.
    controller.scale = 1.05f;
    controller.displayScaleChanged.emitVoid();
    EXPECT_EQ(cache->scale, 1.05f);
    EXPECT_EQ(scaledImage(cache, u"aboutBannerPro.png").get(), first.get());

    controller.scale = 1.25f;
    controller.displayScaleChanged.emitVoid();
    EXPECT_TRUE(cache->images.empty());
    const om::RefPtr<ilImage> again = scaledImage(cache, u"aboutBannerPro.png");
    ASSERT_TRUE(again);
    // first still holds the old image, so its address cannot have been reused and the comparison
    // of pointers is meaningful.
    EXPECT_NE(again.get(), first.get());
    EXPECT_GT(again->size.x, first->size.x);

    // A failed load returns an empty pointer and leaves no entry, so the one image loaded before
    // remains the only one.
    EXPECT_FALSE(scaledImage(cache, u"no such image.png"));
    EXPECT_EQ(cache->images.size(), 1u);
    EXPECT_EQ(omResourceManager::current->scaleFactor, 1.0f);
}

TEST(DisplayPlacement, InitialValuesAndComparison) {
    TpDisplayPlacement a;
    a.x = 5;
    a.region = ilTile{1, 2, 3, 4, 5, 6};
    a.transform.scaleX = 3;
    initPlacement(a);
    EXPECT_EQ(a.image.get(), nullptr);
    EXPECT_EQ(a.x + a.y + a.region.x + a.region.nx + a.region.nz, 0);
    EXPECT_EQ(a.transform.scaleX, 1.0f);
    EXPECT_EQ(a.valid, 1);
    TpDisplayPlacement b;
    initPlacement(b);
    b.transform.rotation = 30;  // transforms and images are not compared
    EXPECT_TRUE(samePlacement(a, b));
    b.region.ny = 2;
    EXPECT_FALSE(samePlacement(a, b));
    b.region.ny = 0;
    // An invalid placement equals nothing, not even itself, so samePlacement cannot stand in for a
    // plain field comparison.
    b.valid = 0;
    EXPECT_FALSE(samePlacement(a, b));
    EXPECT_FALSE(samePlacement(b, b));
}

TEST_F(PindleViewTest, SuspendedInputPaintsTheFrozenFrame) {
    attach();
    controller->setDocument(&document, true, false);
    const int height = window().clientHeight();
    const QImage live = grabClient(handle());
    ASSERT_TRUE(controller->setInputSuspended(true, true) == false);
    EXPECT_TRUE(window().hasSnapshot());
    // The layer really changes while the window is frozen, so the frozen grab must come from the
    // snapshot. Once input resumes, the snapshot goes and the green shows without any further
    // drawing.
    LayerStack* layers = pm.GetLayerStack(controller->layerStackIndex());
    Layer* layer = layers->currentLayer.get();
    static constexpr uint8_t green[4] = {0, 255, 0, 255};
    PaintOps ops(layer->GetImage(), true);
    ops.set_blend_op(kFactorOne, kFactorZero);
    ops.fill_rect(0, 0, 50, 50, green, nullptr);
    layers->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    layers->InvalidateRect(ilTile{0, 0, 0, 50, 50, 1});
    pm.InvalidateCanvasRect(ilTile{0, 0, 0, window().clientWidth(), height, 1}, controller->layerStackIndex());
    const QImage frozen = grabClient(handle());
    EXPECT_EQ(shot(frozen, 10, height - 11), shot(live, 10, height - 11));
    EXPECT_EQ(shot(frozen, 300, 10), shot(live, 300, 10));
    controller->setInputSuspended(false, true);
    EXPECT_FALSE(window().hasSnapshot());
    const QImage after = grabClient(handle());
    EXPECT_EQ(shot(after, 10, height - 11), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

}  // namespace

namespace {

struct PenLog : TpCanvasToolManager {
    std::vector<std::string> log;
    std::vector<std::pair<float, float>> points;
    CallbackList trackingCallbacks;
    // setCurrent makes this object the tool manager that receives the pen events, so it must exist
    // before the messages are sent.
    PenLog() {
        setCurrent(this);
        on(penDownCallbacks, &PenLog::down);
        on(penMoveCallbacks, &PenLog::move);
        on(penUpCallbacks, &PenLog::up);
    }
    ~PenLog() override { trackingCallbacks.clear(); }
    void on(CallbackList& list, void (PenLog::*m)(const TpPenEvent&)) {
        list.connect(new omRTB::MemberFunction<PenLog, const TpPenEvent&>(this, m), trackingCallbacks);
    }
    // Every handler appends to both lists, so log and points stay in step and equal indexes mean
    // the same event.
    void down(const TpPenEvent& e) { log.push_back("down"), points.emplace_back(e.x, e.y); }
    void move(const TpPenEvent& e) { log.push_back("move"), points.emplace_back(e.x, e.y); }
    void up(const TpPenEvent& e) { log.push_back("up"), points.emplace_back(e.x, e.y); }
};

TEST_F(PindleViewTest, MouseMessagesReachTheToolListsCountedFromTheBottom) {
    attach();
    controller->setDocument(&document, true, false);
    PenLog tools;
    const int height = window().clientHeight();
    SendMessage(handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    SendMessage(handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(35, 45));
    SendMessage(handle(), WM_LBUTTONUP, 0, MAKELPARAM(35, 45));
    // Lets posted events run before the log is read. At least three entries are asked for, so
    // extra moves between down and up do not matter.
    QCoreApplication::processEvents();
    ASSERT_GE(tools.log.size(), 3u);
    EXPECT_EQ(tools.log.front(), "down");
    EXPECT_EQ(tools.log.back(), "up");
    EXPECT_FLOAT_EQ(tools.points.front().first, 30.0f);
    EXPECT_FLOAT_EQ(tools.points.front().second, float(height - 40));
    EXPECT_FALSE(controller->penIsDown());
}

}  // namespace
