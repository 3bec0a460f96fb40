// The layer-stack view: the overlay list's orders, opacities and invalidations, the refresh of the window
// part a stack changed (recorded from the paints of a real window of the platform layer), the selection
// ants timer, the display image's states, and the driver check's caching.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "Canvas/Render/OpenGLDriverCheck.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Smart/SmartImage.h"
#include "RenderTestHost.h"
#include "native/Constants.h"
#include "native/Gdi.h"
#include "native/Windows.h"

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
    om::RefPtr<ilSmartImage> selected(new ilSmartImage(ilPixel()));
    const uint8_t full = 255;
    selected->fillTile(0, 0, 0, 160, 20, 1, &full, nullptr, nullptr);  // touches the canvas's left edge
    mask->setImage(selected);
    mask->markChanged();
    v.drawFrame(ilTile{0, 0, 0, 10, 10, 1}, false, false, nullptr);
    // A stack source draws no tools: the document frame does. Draw through a document source.
    struct Doc : TpRendererDocument {
        int32_t slot = -1;
        int32_t layerStackIndex() const override { return slot; }
        void setDisplayBitmap(void*, int32_t, int32_t) override {}
    } doc;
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
    static int calls = 0;
    TpOpenGLDriverCheck record;
    const auto throwing = []() -> bool {
        ++calls;
        throw std::runtime_error("driver fault");
    };
    EXPECT_FALSE(isHardwareOpenGLAvailable(record, throwing));
    EXPECT_EQ(record.crashed, 1);
    EXPECT_FALSE(isHardwareOpenGLAvailable(record, [] { return true; }));
    EXPECT_EQ(calls, 1);
    TpOpenGLDriverCheck cached;
    EXPECT_TRUE(isHardwareOpenGLAvailable(cached, [] { return true; }));
    EXPECT_TRUE(isHardwareOpenGLAvailable(cached, [] { return false; }));
}

}  // namespace
