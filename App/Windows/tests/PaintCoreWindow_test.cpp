// The paint-core and DIB windows: what they paint (grabbed from the window's host widget) against the
// image they show, resizing, and the paint manager's stacks they make, hand back and delete.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "PaintManagerAccess.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "App/Windows/PaintCoreWindow.h"
#include "Base/PlatformHooks.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/Render/LayerStackViewHooks.h"
#include "Canvas/Render/RendererGDI.h"
#include "Canvas/Render/ViewerParms.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/WinDIB.h"

namespace {

using namespace native;

// A test pattern pixel (premultiplied RGBA, opaque), different in every row and column nearby.
std::array<uint8_t, 4> pattern(int x, int y) {
    // The casts wrap at 256: red is 7 at column 0 and reaches 0 at column 83 (83 * 3 + 7 = 256).
    // As 3 and 5 are odd, red repeats only after 256 columns and green only after 256 rows, so a
    // smaller image has no two equal pixels.
    return {uint8_t(x * 3 + 7), uint8_t(y * 5 + 11), uint8_t((x + y) * 2), 255};
}

om::RefPtr<ilImage> patternImage(int w, int h) {
    auto* image = new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved);
    image->validate();
    auto* p = static_cast<uint8_t*>(image->pixelData);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto c = pattern(x, y);
            std::copy(c.begin(), c.end(), p + (size_t(y) * size_t(w) + size_t(x)) * 4);
        }
    }
    return om::RefPtr<ilImage>(image);
}

// The image must be a memory image with four interleaved byte channels and rows packed without
// padding, because the offset is (y * width + x) * 4. Row 0 is the first row in memory, and x and
// y are not checked.
std::array<uint8_t, 4> pixelOf(ilImage* image, int x, int y) {
    auto* memory = dynamic_cast<ilMemoryImg*>(image);
    memory->validate();
    const auto* p = static_cast<const uint8_t*>(memory->pixelData) + (size_t(y) * size_t(image->size.x) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The client area of a window as its host widget paints it, top row first.
QImage grabClient(HWND window) {
    // The host widget covers the whole window, so the grab needs the client area's offset inside
    // it: the screen position of client point (0, 0) minus the window's corner. A window at x 100
    // whose client area starts at 108 is grabbed from x 8. A client rectangle starts at 0, so
    // right and bottom serve as width and height.
    RECT frame;
    RECT client;
    POINT origin{0, 0};
    EXPECT_TRUE(GetWindowRect(window, &frame));
    EXPECT_TRUE(GetClientRect(window, &client));
    EXPECT_TRUE(ClientToScreen(window, &origin));
    QWidget* host = hostWidget(window);
    EXPECT_NE(host, nullptr);
    const QRect area(origin.x - frame.left, origin.y - frame.top, client.right, client.bottom);
    return host->grab(area).toImage().convertToFormat(QImage::Format_RGBA8888);
}

// Every channel within the tolerance; one image pixel off differs by at least 3 in red or 5 in green.
bool near(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b, int tolerance) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) {
            return false;
        }
    }
    return true;
}

std::array<uint8_t, 4> shot(const QImage& image, int x, int y) {
    const uint8_t* p = image.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

class PaintCoreWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook table is global; the copy lets TearDown undo the entries filled in here for
        // whatever runs next.
        saved = platformHooks;
        fillLayerStackViewHookEntries(platformHooks);
        // Registering the same class name twice fails, so the static runs the registration for the
        // first test and later tests reuse its result.
        static const bool registered = TpWin32Window::registerWindowClass(u"qs.test.PaintCoreParent", nullptr, nullptr, 0);
        ASSERT_TRUE(registered);
        ASSERT_TRUE(parent.createAt(u"qs.test.PaintCoreParent", u"parent", nullptr, WS_OVERLAPPEDWINDOW, 0, nullptr,
                                    0, 0, 400, 300));
        // A stack of the application's own, current before any window comes.
        documentStack = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(documentStack);
    }
    void TearDown() override {
        // The windows go first, then the stacks they drew, and the hook table comes back last.
        // TearDown also runs when an assertion stopped SetUp, so the parent may not exist, hence
        // the check.
        if (IsWindow(parent.handle())) {
            DestroyWindow(parent.handle());
        }
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
        platformHooks = saved;
    }

    static int clientWidth(HWND w) {
        RECT r;
        GetClientRect(w, &r);
        return r.right - r.left;
    }
    static int clientHeight(HWND w) {
        RECT r;
        GetClientRect(w, &r);
        return r.bottom - r.top;
    }

    PaintManager& pm = PaintManager::Instance();
    TpWin32Window parent;
    int32_t documentStack = -1;

private:
    PlatformHookTable saved;
};

TEST_F(PaintCoreWindowTest, CreationBuildsAStackOfItsOwnDrawnByTheGDIRendererAndLeavesTheCurrentStack) {
    std::unique_ptr<TpWin32DovezUdodWindow> w(
        TpWin32DovezUdodWindow::createDovezUdodWindow(10, 20, 120, 90, parent.handle()));
    ASSERT_TRUE(IsWindow(w->handle()));
    const int cw = clientWidth(w->handle());
    const int ch = clientHeight(w->handle());
    ASSERT_GT(cw, 0);
    ASSERT_GT(ch, 0);

    // Building the window must not leave its own stack current: the document's stack stays current
    // and is remembered as the one to go back to.
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
    EXPECT_EQ(w->previousLayerStack(), documentStack);
    EXPECT_NE(w->layerStack(), documentStack);
    LayerStack* stack = pm.GetLayerStack(w->layerStack());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->LayerCount(false), 1);
    EXPECT_TRUE(pm.IsHostDrawingStack(w->layerStack()));

    ASSERT_NE(w->dib(), nullptr);
    EXPECT_EQ(w->dib()->width, cw);
    EXPECT_EQ(w->dib()->height, ch);
    EXPECT_EQ(w->dib()->bitDepth, 32);
    EXPECT_FALSE(w->dib()->useGDIBlit);

    auto* view = static_cast<TpWinLayerStackView*>(pm.GetLayerStackOwner(w->layerStack()));
    ASSERT_NE(view, nullptr);
    EXPECT_NE(dynamic_cast<TpRendererGDI*>(&view->renderer()), nullptr);
    // Renderer, view and window have to agree: the renderer reads this window's stack, and the
    // DIB, display image and window height all follow the measured client area.
    EXPECT_EQ(view->renderer().sourceStackIndex(), w->layerStack());
    ViewerParms& parms = view->viewerParms();
    EXPECT_EQ(parms.window, w->handle());
    EXPECT_EQ(parms.dib, w->dib());
    EXPECT_EQ(parms.windowHeight, ch);
    ASSERT_NE(parms.displayImage.get(), nullptr);
    EXPECT_EQ(parms.displayImage->size.x, cw);
    EXPECT_EQ(parms.displayImage->size.y, ch);
}

TEST_F(PaintCoreWindowTest, TheWindowPaintsTheImageItShowsPixelForPixelAndScaled) {
    std::unique_ptr<TpWin32DovezUdodWindow> w(
        TpWin32DovezUdodWindow::createDovezUdodWindow(0, 0, 100, 80, parent.handle()));
    const int cw = clientWidth(w->handle());
    const int ch = clientHeight(w->handle());

    // At the window's own size: every pixel, the image's row 0 at the bottom of the window.
    om::RefPtr<ilImage> same = patternImage(cw, ch);
    w->showImageScaled(same.get());
    QImage painted = grabClient(w->handle());
    ASSERT_EQ(painted.width(), cw);
    ASSERT_EQ(painted.height(), ch);
    int wrong = 0;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            // Window rows count from the top and image rows from the bottom, so with a height of
            // 80 window row 0 shows image row 79. Mismatches are counted and reported once instead
            // of failing per pixel.
            wrong += shot(painted, x, y) != pattern(x, ch - 1 - y) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "first row " << int(shot(painted, 0, 0)[0]) << "," << int(shot(painted, 0, 0)[1]);

    // Half the size: the view is scaled by two, so each image pixel covers two by two window pixels (the
    // renderer filters, hence the small tolerance).
    om::RefPtr<ilImage> half = patternImage(cw / 2, ch / 2);
    w->showImageScaled(half.get());
    const Transform2D* t = pm.GetViewTransform(w->layerStack());
    ASSERT_NE(t, nullptr);
    // The integer halves matter for odd sizes: a client width of 101 shows 50 columns at a scale
    // of 2.02, and the expected value divides the same way.
    EXPECT_FLOAT_EQ(t->scaleX, float(cw) / float(cw / 2));
    EXPECT_FLOAT_EQ(t->scaleY, float(ch) / float(ch / 2));
    painted = grabClient(w->handle());
    for (const auto& [ix, iy] : std::vector<std::pair<int, int>>{{1, 1}, {10, 5}, {cw / 2 - 2, ch / 2 - 2}, {7, 20}}) {
        // Samples the upper right of the window pixels that one image pixel covers. With a height
        // of 80, image pixel (10, 5) covers columns 20 and 21 and rows 10 and 11 from the bottom,
        // so the sample is column 21, window row 79 - 11 = 68.
        const int x = ix * 2 + 1;
        const int y = ch - 1 - (iy * 2 + 1);
        EXPECT_TRUE(near(shot(painted, x, y), pattern(ix, iy), 2)) << ix << "," << iy;
    }
}

TEST_F(PaintCoreWindowTest, CopyAndClearHandTheCurrentLayerBackAtScaleOne) {
    std::unique_ptr<TpWin32DovezUdodWindow> w(
        TpWin32DovezUdodWindow::createDovezUdodWindow(0, 0, 64, 48, parent.handle()));
    const int cw = clientWidth(w->handle());
    const int ch = clientHeight(w->handle());
    om::RefPtr<ilImage> half = patternImage(cw / 2, ch / 2);
    w->showImageScaled(half.get());

    // The copy comes from the layer, not from the scaled view; the view's scale is back at 1.
    om::RefPtr<ilImage> out(new ilKVMemoryImg(cw / 2, ch / 2, 1, 4, ilUChar, ilInterleaved));
    w->copyCanvasTo(out.get());
    EXPECT_FLOAT_EQ(pm.GetViewTransform(w->layerStack())->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(pm.GetViewTransform(w->layerStack())->scaleY, 1.0f);
    // Both images count rows alike, so unlike the grabs from the window the copy is compared
    // without turning y round.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {cw / 2 - 1, ch / 2 - 1}, {5, 3}}) {
        EXPECT_EQ(pixelOf(out.get(), x, y), pattern(x, y)) << x << "," << y;
    }

    w->clearCanvas();
    w->copyCanvasTo(out.get());
    EXPECT_EQ(pixelOf(out.get(), 5, 3), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
}

TEST_F(PaintCoreWindowTest, ResizingFollowsTheClientAreaAndKeepsTheDibAtTheSameSize) {
    std::unique_ptr<TpWin32DovezUdodWindow> w(
        TpWin32DovezUdodWindow::createDovezUdodWindow(0, 0, 80, 60, parent.handle()));
    omWinDIB* first = w->dib();
    w->resizeCanvas();
    EXPECT_EQ(w->dib(), first) << "same size keeps the DIB";

    ASSERT_TRUE(MoveWindow(w->handle(), 0, 0, 150, 110, false));
    const int cw = clientWidth(w->handle());
    const int ch = clientHeight(w->handle());
    w->resizeCanvas();
    ASSERT_NE(w->dib(), nullptr);
    EXPECT_EQ(w->dib()->width, cw);
    EXPECT_EQ(w->dib()->height, ch);
    // The view registered with the stack holds its own pointer to the DIB and its own height.
    // After a resize both have to match the window, or painting would go on with the old size.
    ViewerParms* parms = static_cast<ViewerParms*>(pm.GetLayerStackView(w->layerStack()));
    ASSERT_NE(parms, nullptr);
    EXPECT_EQ(parms->dib, w->dib());
    EXPECT_EQ(parms->windowHeight, ch);
    EXPECT_EQ(parms->displayImage->size.x, cw);
    EXPECT_EQ(parms->displayImage->size.y, ch);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);

    // The larger window paints the image of its new size.
    om::RefPtr<ilImage> image = patternImage(cw, ch);
    w->showImageScaled(image.get());
    const QImage painted = grabClient(w->handle());
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {cw - 1, ch - 1}, {cw / 2, 3}}) {
        EXPECT_EQ(shot(painted, x, y), pattern(x, ch - 1 - y)) << x << "," << y;
    }

    // A client area without width or height counts as one pixel.
    ASSERT_TRUE(MoveWindow(w->handle(), 0, 0, 0, 0, false));
    w->resizeCanvas();
    EXPECT_EQ(w->dib()->width, std::max(1, clientWidth(w->handle())));
    EXPECT_EQ(w->dib()->height, std::max(1, clientHeight(w->handle())));
    EXPECT_GE(w->dib()->width, 1);
    EXPECT_GE(w->dib()->height, 1);
}

TEST_F(PaintCoreWindowTest, ClosingRestoresThePreviousStackAndDestructionDeletesTheWindowsStack) {
    // A plain pointer, because the object has to outlive its native window and be deleted in the
    // middle of the test.
    auto* w = TpWin32DovezUdodWindow::createDovezUdodWindow(0, 0, 50, 40, parent.handle());
    const int32_t own = w->layerStack();
    pm.SetCurrentLayerStack(own);  // as a window that draws makes its stack current while the pen is over it

    EXPECT_EQ(w->onClose(), 1);
    EXPECT_FALSE(IsWindow(w->handle()));
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
    ASSERT_NE(pm.GetLayerStack(own), nullptr) << "the stack lives as long as the object";

    // onClose already went back to the document's stack. Making the window's stack current again
    // forces the destructor to do the switch itself; otherwise the check after delete would pass
    // without it.
    pm.SetCurrentLayerStack(own);
    delete w;
    EXPECT_EQ(pm.GetLayerStack(own), nullptr);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
    EXPECT_NE(pm.GetLayerStack(documentStack), nullptr);
}

TEST_F(PaintCoreWindowTest, DestructionFinishesABrushStrokeInProgress) {
    auto* w = TpWin32DovezUdodWindow::createDovezUdodWindow(0, 0, 50, 40, parent.handle());
    pm.SetCurrentLayerStack(w->layerStack());
    pm.BeginBrushStroke();
    ASSERT_TRUE(pm.IsBrushStrokeInProgress());
    // Stroke in progress and stroke active are separate states of the shared paint manager, which
    // lives on after the window, so the destructor has to end both.
    pm.SetStrokeActive();
    delete w;
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_FALSE(pm.IsStrokeActive());
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
}

TEST_F(PaintCoreWindowTest, AttachedToADialogControlTheCanvasTakesTheControlsSize) {
    static const bool registered = TpWin32Window::registerWindowClass(u"qs.test.PaintCoreControl", nullptr, nullptr, 0);
    ASSERT_TRUE(registered);
    // For a child window the menu argument carries the control id, here 77, by which
    // attachToDialogItem finds it under the parent.
    HWND control = CreateWindowExW(0, u"qs.test.PaintCoreControl", u"", WS_CHILD | WS_VISIBLE, 30, 20, 70, 50,
                                   parent.handle(), reinterpret_cast<HMENU>(std::uintptr_t(77)), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    const int cw = clientWidth(control);
    const int ch = clientHeight(control);

    // Starting at 1 by 1 means the sizes checked below can only have come from the control. The
    // object is local to the test, so it is destroyed before TearDown removes the parent and the
    // control with it.
    TpWin32DovezUdodWindow w(1, 1);
    w.attachToDialogItem(parent.handle(), 77);
    ASSERT_EQ(w.handle(), control);
    EXPECT_EQ(w.width(), cw);
    EXPECT_EQ(w.height(), ch);
    ASSERT_NE(w.dib(), nullptr);
    EXPECT_EQ(w.dib()->width, cw);
    EXPECT_EQ(w.dib()->height, ch);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);

    om::RefPtr<ilImage> image = patternImage(cw, ch);
    w.showImageScaled(image.get());
    const QImage painted = grabClient(control);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {cw - 1, ch - 1}, {cw / 3, ch / 2}}) {
        EXPECT_EQ(shot(painted, x, y), pattern(x, ch - 1 - y)) << x << "," << y;
    }
}

TEST_F(PaintCoreWindowTest, AWindowThatNeverBuiltLeavesTheStacksAlone) {
    { TpWin32DovezUdodWindow unbuilt(10, 10); }
    // Without a built canvas there is no stack of its own to delete and no previous one to
    // restore, so the destructor must leave the manager as it was.
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), documentStack);
    EXPECT_NE(pm.GetLayerStack(documentStack), nullptr);
}

TEST_F(PaintCoreWindowTest, TheDibWindowPaintsItsDib) {
    std::unique_ptr<TpWin32DibWindow> w(TpWin32DibWindow::createDibWindow(5, 5, 60, 40, parent.handle()));
    ASSERT_TRUE(IsWindow(w->handle()));
    const int cw = clientWidth(w->handle());
    const int ch = clientHeight(w->handle());
    ASSERT_NE(w->dib(), nullptr);
    ASSERT_EQ(w->dib()->width, cw);
    ASSERT_EQ(w->dib()->height, ch);
    // B, G, R, A bytes; row 0 at the bottom.
    auto* bits = static_cast<uint8_t*>(w->dib()->bits);
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            const auto c = pattern(x, y);
            // No row padding is needed at 32 bits per pixel, so a row is cw * 4 bytes. Pattern
            // colours come as R, G, B, A, hence c[2] goes first and c[0] third.
            uint8_t* p = bits + (size_t(y) * size_t(cw) + size_t(x)) * 4;
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
            p[3] = c[3];
        }
    }
    const QImage painted = grabClient(w->handle());
    int wrong = 0;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            wrong += shot(painted, x, y) != pattern(x, ch - 1 - y) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
