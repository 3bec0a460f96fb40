// The layer-stack view: the overlay list's orders, opacities and invalidations, the refresh of the window
// part a stack changed (recorded from the paints of a real window of the platform layer), the selection
// ants timer, the display image's states, and the driver check's caching.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "Session/Application/Application.h"
#include "Canvas/Render/MarchingAnts.h"
#include "Canvas/Render/OpenGLDriverCheck.h"
#include "Canvas/Render/RendererGDI.h"
#include "Canvas/Render/RendererOpenGL.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Smart/SmartImage.h"
#include "RenderTestHost.h"
#include "native/Constants.h"
#include "native/Gdi.h"
#include "native/Windows.h"
#include "XML/UserPreferences.h"

namespace {

using namespace native;

// Paints recorded from the window's WM_PAINT, each drawn by the view as the canvas window does.
std::vector<RECT>& paints() {
    static std::vector<RECT> list;
    return list;
}

LRESULT paintRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        paints().push_back(ps.rcPaint);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A document that shows one layer stack and keeps the display bitmap the renderer hands it.
struct SlotDocument : TpRendererDocument {
    int32_t slot = -1;
    void* pixels = nullptr;
    int32_t layerStackIndex() const override { return slot; }
    void setDisplayBitmap(void* p, int32_t, int32_t) override { pixels = p; }
};

class LayerStackViewTest : public testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            WNDCLASSEXW c;
            c.lpfnWndProc = paintRecorder;
            c.lpszClassName = u"qs.test.canvas";
            return RegisterClassExW(&c) != 0;
        }();
        ASSERT_TRUE(registered);
        window = CreateWindowExW(0, u"qs.test.canvas", nullptr, WS_POPUP, 0, 0, RenderTestHost::kWindowWidth,
                                 RenderTestHost::kWindowHeight, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 20) {
            QCoreApplication::processEvents();
        }
        UpdateWindow(window);
        host.view->viewerParms().window = window;
        paints().clear();
    }
    void TearDown() override { DestroyWindow(window); }

    // The one paint since the last call, in view coordinates.
    ilTile lastPaint() {
        EXPECT_EQ(paints().size(), 1u);
        const ilTile box = paints().empty() ? ilTile{} : host.view->viewerParms().tileFromRect(paints().back());
        paints().clear();
        return box;
    }

    om::RefPtr<ilKVMemoryImg> image(int32_t w, int32_t h, uint8_t value) {
        om::RefPtr<ilKVMemoryImg> i(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
        i->validate();
        std::memset(i->pixelData, value, size_t(w) * size_t(h) * 4);
        return i;
    }

    RenderTestHost host;
    HWND window = nullptr;
};

TEST_F(LayerStackViewTest, OverlayOrdersOpacitiesAndWhatTheFrameDraws) {
    TpWinLayerStackView& v = *host.view;
    om::RefPtr<ilKVMemoryImg> a = image(4, 4, 200), b = image(4, 4, 100), c = image(4, 4, 50);
    const int32_t at[2] = {10, 10};
    EXPECT_EQ(v.addOverlay(nullptr, at, false, 1.0f, false), nullptr);
    TpOverlayItem* first = v.addOverlay(a.get(), at, false, 1.0f, false);
    TpOverlayItem* second = v.addOverlay(b.get(), at, false, 0.5f, false);
    TpOverlayItem* third = v.addOverlay(c.get(), at, false, 0.1f, false);
    EXPECT_EQ(first->zOrder, INT_MIN);
    EXPECT_EQ(second->zOrder, INT_MIN + 1);
    EXPECT_EQ(third->zOrder, INT_MIN + 2);
    // Above 0.996 the image itself; below 30/255 none; 0.5 scales by int(0.5 x 225 + 30) / 255 = 142 / 255.
    EXPECT_EQ(first->displayImage.get(), a.get());
    EXPECT_FALSE(third->displayImage);
    ASSERT_TRUE(second->displayImage);
    auto* half = static_cast<ilMemoryImg*>(second->displayImage.get());
    half->validate();
    EXPECT_NEAR(static_cast<uint8_t*>(half->pixelData)[0], 100 * 142 / 255, 1);
    ilImage* shown = nullptr;
    float opacity = 0;
    ASSERT_TRUE(v.overlayAt(1, &shown, nullptr, nullptr, &opacity, nullptr));
    EXPECT_EQ(shown, second->displayImage.get());
    EXPECT_EQ(opacity, 1.0f);
    ASSERT_TRUE(v.overlayAt(2, &shown, nullptr, nullptr, &opacity, nullptr));
    EXPECT_EQ(shown, c.get());
    EXPECT_FLOAT_EQ(opacity, 0.1f);
    EXPECT_FALSE(v.overlayAt(3, &shown, nullptr, nullptr, &opacity, nullptr));

    // After the largest order a new overlay takes the same order instead of wrapping round.
    om::RefPtr<ilKVMemoryImg> e = image(2, 2, 10);
    EXPECT_TRUE(v.setOverlayZ(c.get(), INT_MAX, false));
    EXPECT_EQ(v.addOverlay(e.get(), at, false, 1.0f, false)->zOrder, INT_MAX);
    EXPECT_TRUE(v.removeOverlay(e.get(), false, false));
    EXPECT_TRUE(v.setOverlayZ(c.get(), INT_MIN + 2, false));
    // A z-order of 0 or more stays in the list, after the others.
    EXPECT_TRUE(v.setOverlayZ(a.get(), 5, false));
    EXPECT_FALSE(v.setOverlayZ(a.get(), 5, false));
    ilImage* top = nullptr;
    v.overlayAt(2, &top, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(top, a.get());
    // Reordering by keys hands out the entries' own orders, sorted.
    v.reorderOverlays({{first, 1}, {second, 3}, {third, 2}});
    EXPECT_EQ(first->zOrder, INT_MIN + 1);
    EXPECT_EQ(third->zOrder, INT_MIN + 2);
    EXPECT_EQ(second->zOrder, 5);

    // A replaced image shows unscaled until the opacity is set again.
    om::RefPtr<ilKVMemoryImg> d = image(4, 4, 30);
    EXPECT_TRUE(v.replaceOverlayImage(b.get(), d.get(), false));
    EXPECT_FALSE(second->displayImage);
    EXPECT_FALSE(v.replaceOverlayImage(b.get(), d.get(), false));
    EXPECT_TRUE(v.hasOverlay(d.get()));
    EXPECT_TRUE(v.removeOverlayItem(second, false, false));
    EXPECT_EQ(second, nullptr);
    EXPECT_FALSE(v.removeOverlay(d.get(), false, false));
    EXPECT_EQ(v.overlayCount(), 2);
}

TEST_F(LayerStackViewTest, InvalidationsRepaintTheChangedWindowPart) {
    TpWinLayerStackView& v = *host.view;
    om::RefPtr<ilKVMemoryImg> a = image(10, 6, 255);
    const int32_t at[2] = {20, 30};
    v.addOverlay(a.get(), at, false, 1.0f, true);
    EXPECT_TRUE(paints().empty());  // invalidated, not painted yet
    UpdateWindow(window);
    paints().clear();

    // Same place without force: nothing; with force, the union of both places grown by 2, at once.
    EXPECT_FALSE(v.moveOverlay(a.get(), at, false));
    UpdateWindow(window);
    EXPECT_TRUE(paints().empty());
    const int32_t to[2] = {25, 30};
    EXPECT_TRUE(v.moveOverlay(a.get(), to, true));
    const ilTile moved = lastPaint();
    EXPECT_EQ(moved.x, 18);
    EXPECT_EQ(moved.y, 28);
    EXPECT_EQ(moved.nx, 19);
    EXPECT_EQ(moved.ny, 10);

    // A null placed image invalidates nothing; a placed one repaints its bounds at once.
    const int32_t p[2] = {50, 60};
    v.setPlacedImage(nullptr, p);
    UpdateWindow(window);
    EXPECT_TRUE(paints().empty());
    v.setPlacedImage(a.get(), p);
    const ilTile placed = lastPaint();
    EXPECT_EQ(placed.x, 50);
    EXPECT_EQ(placed.nx, 10);

    // The stack's dirty pages, mapped to the window and grown by 1.
    Layer* layer = host.addLayer();
    host.stack->EndRender();
    const uint8_t grey[4] = {90, 90, 90, 255};
    host.paintBox(layer, ilTile{5, 6, 0, 7, 3, 1}, grey);
    paints().clear();
    v.refreshFromStack();
    const ilTile dirty = lastPaint();
    EXPECT_LE(dirty.x, RenderTestHost::kCanvasX + 5 - 1);
    EXPECT_LE(dirty.y, RenderTestHost::kCanvasY + 6 - 1);
    EXPECT_GE(dirty.x + dirty.nx, RenderTestHost::kCanvasX + 12 + 1);
    EXPECT_EQ(v.viewerParms().redrawPending, 1);

    // Held display: invalidated but not painted at once.
    v.setHoldDisplay(true);
    EXPECT_TRUE(v.moveOverlay(a.get(), at, true));
    EXPECT_TRUE(paints().empty());
    v.setHoldDisplay(false);
    UpdateWindow(window);
    paints().clear();

    // Full redraw: every invalidation repaints the whole client area.
    v.setFullRedraw(true);
    paints().clear();
    EXPECT_TRUE(v.moveOverlay(a.get(), to, true));
    const ilTile full = lastPaint();
    EXPECT_EQ(full.nx, RenderTestHost::kWindowWidth);
    EXPECT_EQ(full.ny, RenderTestHost::kWindowHeight);
}

TEST_F(LayerStackViewTest, RefreshTimerAndStackIndex) {
    TpWinLayerStackView& v = *host.view;
    EXPECT_EQ(v.renderer().sourceStackIndex(), host.slot);
    v.startRefreshTimer(17);
    const int32_t first = v.refreshTimer();
    EXPECT_GT(first, 0);
    v.startRefreshTimer(17);
    EXPECT_EQ(host.timersStopped.back(), first);
    v.stopRefreshTimer();
    EXPECT_EQ(v.refreshTimer(), 0);
}

TEST_F(LayerStackViewTest, AntsTimerRunsWhileASelectionIsOutlined) {
    TpWinLayerStackView& v = *host.view;
    om::RefPtr<MaskImage> mask = MaskImageManager::instance()->getMask();
    mask->clear();
    const uint8_t full = 255;
    mask->getImage()->fillTile(0, 0, 0, 160, 20, 1, &full, nullptr, nullptr);  // touches the canvas's left edge
    mask->markChanged();
    v.drawFrame(ilTile{0, 0, 0, 10, 10, 1}, false, false, nullptr);
    // A stack source draws no tools: the document frame does. Draw through a document source.
    SlotDocument doc;
    doc.slot = host.slot;
    v.renderer().setDocument(&doc);
    v.drawFrame(ilTile{0, 0, 0, 10, 10, 1}, false, false, nullptr);
    EXPECT_GT(v.antsTimer(), 0);
    omArrayOf<OutlinePolyline>& outlines = MaskImageManager::instance()->outlines();
    ASSERT_FALSE(outlines.empty());
    bool edge = false, inner = false;
    for (const OutlinePolyline& line : outlines) {
        for (int32_t i = 0; i < line.count; ++i) {
            const float x = line.points[i * 2], y = line.points[i * 2 + 1];
            edge = edge || x == 0.0f;          // on the canvas edge: kept
            inner = inner || y == 19.5f;       // inside: moved by half a pixel
            EXPECT_NE(x, -0.5f);
        }
    }
    EXPECT_TRUE(edge);
    EXPECT_TRUE(inner);
    const int32_t timer = v.antsTimer();
    mask->clear();
    mask->markChanged();
    v.drawFrame(ilTile{0, 0, 0, 10, 10, 1}, false, false, nullptr);
    EXPECT_EQ(v.antsTimer(), 0);
    EXPECT_EQ(host.timersStopped.back(), timer);
    v.renderer().setDocument(nullptr);
}

TEST_F(LayerStackViewTest, DisplayImageParkedRestoredAndDropped) {
    TpWinLayerStackView& v = *host.view;
    auto* live = static_cast<ilMemoryImg*>(v.displayImage());
    live->validate();
    static_cast<uint8_t*>(live->pixelData)[4 * 7] = 77;
    ilImage* parked = v.parkDisplayImage();
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(v.displayImage()->size.x, 1);
    EXPECT_EQ(host.stack->GetCanvasRect().nx, 1);
    v.restoreDisplayImage();
    EXPECT_EQ(v.parkedDisplayCopy(), nullptr);
    auto* back = static_cast<ilMemoryImg*>(v.displayImage());
    EXPECT_EQ(back->size.x, RenderTestHost::kCanvasWidth);
    back->validate();
    EXPECT_EQ(static_cast<uint8_t*>(back->pixelData)[4 * 7], 77);
    v.dropDisplayImage();
    EXPECT_EQ(v.displayImage()->size.x, 1);
    v.restoreDisplayImage();  // nothing parked: stays dropped
    EXPECT_EQ(v.displayImage()->size.x, 1);
}

TEST_F(LayerStackViewTest, VisibleCanvasAreaIsTheClippedCanvasInScaledWindowUnits) {
    ilTile canvasBox;
    float area[4];
    const int32_t wholeClient[2] = {RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight};
    TpWinLayerStackView::visibleCanvasArea(wholeClient, host.slot, canvasBox, area);
    EXPECT_TRUE(sameBox(canvasBox, ilTile{0, 0, 0, RenderTestHost::kCanvasWidth, RenderTestHost::kCanvasHeight, 1}));
    EXPECT_FLOAT_EQ(area[0], float(RenderTestHost::kCanvasX));
    EXPECT_FLOAT_EQ(area[2], float(RenderTestHost::kCanvasWidth));
    const int32_t smallClient[2] = {100, 100};
    TpWinLayerStackView::visibleCanvasArea(smallClient, host.slot, canvasBox, area);
    EXPECT_TRUE(sameBox(canvasBox, ilTile{0, 0, 0, 60, 70, 1}));
    EXPECT_FLOAT_EQ(area[2], 60.0f);
    const int32_t offscreen[2] = {10, 10};
    TpWinLayerStackView::visibleCanvasArea(offscreen, host.slot, canvasBox, area);
    EXPECT_TRUE(canvasBox.isEmpty());
    EXPECT_EQ(area[2], 0.0f);
}

// After undo the mask is read back from the selection layer, which holds the masked-off part (255 masked):
// the outline goes round the selected box, not round the rest of the canvas.
TEST_F(LayerStackViewTest, TheOutlineReloadedFromTheSelectionLayerGoesRoundTheSelectedPixels) {
    TpWinLayerStackView& v = *host.view;
    PaintManager& pm = PaintManager::Instance();
    host.stack->ClearSelection();
    om::RefPtr<ilSmartImage> layer(new ilSmartImage(ilZeroGreyPixel()));
    const uint8_t masked = 255, free = 0;
    layer->fillTile(0, 0, 0, RenderTestHost::kCanvasWidth, RenderTestHost::kCanvasHeight, 1, &masked, nullptr,
                    nullptr);
    layer->fillTile(20, 10, 0, 20, 20, 1, &free, nullptr, nullptr);
    pm.ReplaceLayerImage(layer.get(), pm.GetSelectionLayerHandle(PaintManager::kCurrent), 0, false, false);
    ASSERT_TRUE(host.stack->HasSelection());
    om::RefPtr<MaskImageManager> manager = MaskImageManager::instance();
    manager->getMask()->clear();
    manager->setReloadFromSelectionLayer(1);
    SlotDocument doc;
    doc.slot = host.slot;
    v.renderer().setDocument(&doc);
    v.drawFrame(ilTile{0, 0, 0, 10, 10, 1}, false, false, nullptr);
    v.renderer().setDocument(nullptr);

    uint8_t inside = 0, outside = 1;
    manager->getMask()->getImage()->getTile(25, 15, 0, 1, 1, 1, &inside, 25, 15, 0, 1, 1, 1, nullptr);
    manager->getMask()->getImage()->getTile(5, 5, 0, 1, 1, 1, &outside, 5, 5, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(inside, 255);
    EXPECT_EQ(outside, 0);
    omArrayOf<OutlinePolyline>& outlines = manager->outlines();
    ASSERT_FALSE(outlines.empty());
    for (const OutlinePolyline& line : outlines) {
        for (int32_t i = 0; i < line.count; ++i) {
            EXPECT_GE(line.points[i * 2], 19.0f);
            EXPECT_LE(line.points[i * 2], 40.0f);
            EXPECT_GE(line.points[i * 2 + 1], 9.0f);
            EXPECT_LE(line.points[i * 2 + 1], 30.0f);
        }
    }
    manager->getMask()->clear();
    host.stack->ClearSelection();
    v.drawFrame(ilTile{0, 0, 0, 10, 10, 1}, false, false, nullptr);
}

TEST_F(LayerStackViewTest, AntsTickAdvancesTheDashesAndRepaintsTheSelectionBounds) {
    om::RefPtr<MaskImage> mask = MaskImageManager::instance()->getMask();
    mask->clear();
    const uint8_t full = 255;
    mask->getImage()->fillTile(30, 40, 0, 20, 10, 1, &full, nullptr, nullptr);
    gdiMarchingAntsPhase = 3;
    paints().clear();
    host.view->selectionTick();
    EXPECT_EQ(gdiMarchingAntsPhase, 4.0f);
    const ilTile box = lastPaint();
    // The bounds grown by 1, mapped to the window, then by int(scale) x 2 + 2 on the low sides.
    EXPECT_EQ(box.x, RenderTestHost::kCanvasX + 30 - 1 - 4);
    EXPECT_EQ(box.y, RenderTestHost::kCanvasY + 40 - 1 - 4);
    EXPECT_GE(box.x + box.nx, RenderTestHost::kCanvasX + 50 + 1);
    mask->clear();
}

TEST(ViewerParmsAlone, ConversionsAndDefaults) {
    ViewerParms p;
    EXPECT_EQ(p.windowHeight, 1);
    int32_t w = -1, h = -1;
    p.dibSize(w, h);
    EXPECT_EQ(w, 0);
    p.windowHeight = 100;
    const ilTile box{10, 20, 0, 30, 40, 1};
    const RECT r = p.windowRect(box);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.bottom, 80);
    EXPECT_TRUE(sameBox(p.tileFromRect(r), box));
    EXPECT_EQ(p.displayPlacement.valid, 1);
    const ilTile rotated = rotatedBounds(ilTile{0, 0, 0, 10, 10, 1}, [] {
        Transform2D t;
        t.rotation = 90;
        t.updateCache();
        return t;
    }());
    EXPECT_EQ(rotated.nx, 11);
    EXPECT_EQ(rotated.x, -10);
}

TEST(DriverCheckAlone, DisabledCheckPassesAndAThrowingProbeStaysFalse) {
    setenv("QSP_DISABLE_ICD_CHECK", "", 1);
    EXPECT_TRUE(probeOpenGLDriver());
    unsetenv("QSP_DISABLE_ICD_CHECK");
    // Static for the capture-less probe; counted afresh by every run of the case.
    static int calls;
    calls = 0;
    TpOpenGLDriverCheck record;
    const auto throwing = []() -> bool {
        ++calls;
        throw std::runtime_error("driver fault");
    };
    EXPECT_FALSE(isHardwareOpenGLAvailable(record, throwing));
    EXPECT_EQ(record.crashed, 1);
    EXPECT_FALSE(isHardwareOpenGLAvailable(record, [] { return true; }));
    EXPECT_EQ(calls, 1);
    installOpenGLDriverCheck();
    ASSERT_TRUE(TpApplication::steps().openGLDriverCheck);
    TpApplication::steps().openGLDriverCheck = nullptr;
    TpOpenGLDriverCheck cached;
    EXPECT_TRUE(isHardwareOpenGLAvailable(cached, [] { return true; }));
    EXPECT_TRUE(isHardwareOpenGLAvailable(cached, [] { return false; }));
}

}  // namespace

namespace {

TEST(RendererFactoryAlone, OpenGLOnlyWhenTheApplicationsTestPasses) {
    TpWinRendererFactory& factory = TpWinRendererFactory::instance();
    ASSERT_FALSE(TpApplication::exists());
    std::unique_ptr<TpRenderer> withoutApplication(factory.createRenderer());
    EXPECT_NE(dynamic_cast<TpRendererGDI*>(withoutApplication.get()), nullptr);

    // The application's test: the rotate-canvas flag and the driver check (which runs once per process).
    TpApplication::steps().openGLDriverCheck = [] { return true; };
    TpApplication* app = TpApplication::instance();
    app->setRotateCanvas(true);
    bool& fastSwap = omUserPreference::registerBool(u"Enable Fast Swap Buffers", true, 0);
    std::unique_ptr<TpRenderer> fast(factory.createRenderer());
    ASSERT_NE(dynamic_cast<TpWinRendererOpenGL*>(fast.get()), nullptr);
    EXPECT_TRUE(static_cast<TpWinRendererOpenGL*>(fast.get())->fastSwap());
    fastSwap = false;
    std::unique_ptr<TpRenderer> copying(factory.createRenderer());
    EXPECT_FALSE(static_cast<TpWinRendererOpenGL*>(copying.get())->fastSwap());
    fastSwap = true;
    app->setRotateCanvas(false);
    std::unique_ptr<TpRenderer> rotateOff(factory.createRenderer());
    EXPECT_NE(dynamic_cast<TpRendererGDI*>(rotateOff.get()), nullptr);
    std::unique_ptr<TpRenderer> software(factory.createGDIRenderer());
    EXPECT_NE(dynamic_cast<TpRendererGDI*>(software.get()), nullptr);
    app->shutdownApplication();
    TpApplication::steps().openGLDriverCheck = nullptr;
    EXPECT_FALSE(TpApplication::exists());
}

}  // namespace

namespace {

// A document source without a document answers neutrally; with one it answers for the document's stack
// and hands display bitmaps to the document.
TEST(RendererSourceDocAlone, NeutralWithoutADocumentAndTheDocumentsStackWithOne) {
    TpRendererSourceDoc none(nullptr);
    EXPECT_EQ(none.compositeImage(1), nullptr);
    EXPECT_EQ(none.viewTransform().scaleX, 1.0f);
    EXPECT_EQ(none.viewTransform().rotation, 0.0f);
    const ilTile box{3, 4, 0, 5, 6, 1};
    EXPECT_TRUE(sameBox(none.mapRectOriginToView(box), box));
    EXPECT_TRUE(sameBox(none.rectToViewBounds(box), box));
    EXPECT_TRUE(none.updateRect().isEmpty());
    EXPECT_TRUE(none.tileManager().pages().empty());
    EXPECT_EQ(none.stackIndex(), -1);
    EXPECT_FALSE(none.isBackgroundVisible());
    EXPECT_EQ(none.backgroundColor().alpha, 0.0f);
    EXPECT_TRUE(none.isDocument());

    RenderTestHost host;
    SlotDocument doc;
    doc.slot = host.slot;
    TpRendererSourceDoc source(&doc);
    EXPECT_EQ(source.stackIndex(), host.slot);
    const ilTile view = source.canvasViewRect();
    EXPECT_TRUE(sameBox(view, ilTile{RenderTestHost::kCanvasX, RenderTestHost::kCanvasY, 0,
                                     RenderTestHost::kCanvasWidth, RenderTestHost::kCanvasHeight, 1}));
    const ilTile mapped = source.mapRectOriginToView(ilTile{10, 20, 0, 8, 8, 1});
    EXPECT_EQ(mapped.x, RenderTestHost::kCanvasX + 10);
    EXPECT_EQ(mapped.y, RenderTestHost::kCanvasY + 20);
    int marker = 0;
    source.setDisplayBitmap(&marker, 1, 1);
    EXPECT_EQ(doc.pixels, &marker);
}

// A flipbook's frames share one display bitmap: the canvas shows the picture the document composes,
// and the view refreshes what is painted on the frame drawn over the document's own stack.
TEST(RendererSourceDocAlone, AComposedDocumentShowsItsPictureAndRefreshesItsOverlayStack) {
    RenderTestHost host;
    struct ComposedDocument : SlotDocument {
        int32_t overlay = -1;
        ilImage* composed = nullptr;
        int32_t overlayStackIndex() const override { return overlay; }
        ilImage* composedDisplayImage() override { return composed; }
    } doc;
    doc.slot = -1;
    doc.overlay = host.slot;
    om::RefPtr<ilImage> picture(new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved));
    doc.composed = picture.get();
    TpRendererSourceDoc source(&doc);
    EXPECT_EQ(source.stackIndex(), host.slot);
    EXPECT_EQ(source.compositeImage(1), picture.get());
    EXPECT_EQ(source.compositeImage(0), nullptr);
    doc.composed = nullptr;
    doc.overlay = -1;
    EXPECT_EQ(source.stackIndex(), -1);
    EXPECT_EQ(source.compositeImage(1), nullptr);
}

}  // namespace
