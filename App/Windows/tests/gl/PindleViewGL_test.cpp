// The canvas window in OpenGL mode inside a main frame, on Mesa's software rasteriser: a document of
// known pixels drawn by the OpenGL renderer and read back from the window's surface against the paint
// manager's composite, unrotated, rotated and after the window changed size; rotation refused without
// OpenGL.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "../FrameTestSupport.h"
#include "../PaintManagerAccess.h"
#include "App/Windows/PindleView.h"
#include "Base/PlatformHooks.h"
#include "Canvas/Render/CanvasTileSet.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/Render/LayerStackViewHooks.h"
#include "Canvas/Render/RendererOpenGL.h"
#include "Canvas/View/ViewWindowController.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Session/Application/Application.h"
#include "XML/UserPreferences.h"

namespace {

using namespace native;

struct ViewHost : TpViewWindowController {
    HWND window = nullptr;
    HWND mainFrameWindow() override { return window; }
};

struct Document : TpPindleDocument {
    om::RefPtr<ilImage> canvas;
    void setModified(bool) override {}
    bool load(int32_t, ilImage*& displayImage, bool& needsRefresh) override {
        displayImage = canvas.get();
        needsRefresh = true;
        return true;
    }
};

class PindleViewGL : public frame_test::FrameFixture {
protected:
    static constexpr int kCanvasWidth = 160;
    static constexpr int kCanvasHeight = 120;

    void SetUp() override {
        FrameFixture::SetUp();
        saved = platformHooks;
        fillLayerStackViewHookEntries(platformHooks);
        TpApplication::steps().openGLDriverCheck = [] { return true; };
        TpApplication::instance()->setRotateCanvas(true);
        // Presented by copying back to front: the back buffer keeps the frame for the read-back.
        omUserPreference::registerBool(u"Enable Fast Swap Buffers", true, 0) = false;
        makeFrame();
        MoveWindow(frame->handle(), 0, 0, 420, 320, true);
        window_fixture::drain();
        host.window = frame->handle();
        document.canvas =
            om::RefPtr<ilImage>(new ilKVMemoryImg(kCanvasWidth, kCanvasHeight, 1, 4, ilUChar, ilInterleaved));
        controller = createPindleViewController();
        ASSERT_TRUE(controller->attachToWindowController(&host));
    }
    void TearDown() override {
        if (controller) {
            controller->setDocument(nullptr, false, false);
            controller.reset();
        }
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
        TpCanvasTileSet::destroyInstance();
        platformHooks = saved;
        TpApplication::instance()->setRotateCanvas(false);
        FrameFixture::TearDown();
    }

    TpWin32PindleView& view() { return *static_cast<TpWin32PindleView*>(controller->canvasWindow()); }

    // Opens the document, fills its layer with a smooth ramp and a red box and shows it at (dx, dy).
    void openPainted(float dx, float dy) {
        controller->setDocument(&document, true, false);
        ASSERT_NE(controller->layerStackView(), nullptr);
        LayerStack* layers = pm.GetLayerStack(controller->layerStackIndex());
        ASSERT_NE(layers, nullptr);
        Layer* layer = layers->currentLayer.get();
        ASSERT_NE(layer, nullptr);
        om::RefPtr<ilKVMemoryImg> ramp(new ilKVMemoryImg(kCanvasWidth, kCanvasHeight, 1, 4, ilUChar, ilInterleaved));
        ramp->validate();
        auto* p = static_cast<uint8_t*>(ramp->pixelData);
        for (int y = 0; y < kCanvasHeight; ++y) {
            for (int x = 0; x < kCanvasWidth; ++x, p += 4) {
                const bool box = x >= 20 && x < 50 && y >= 30 && y < 60;
                p[0] = box ? 255 : uint8_t(x * 255 / kCanvasWidth);
                p[1] = box ? 0 : uint8_t(y * 255 / kCanvasHeight);
                p[2] = box ? 0 : 90;
                p[3] = 255;
            }
        }
        ramp->copyTile(0, 0, 0, kCanvasWidth, kCanvasHeight, 1, layer->GetImage(), 0, 0, 0, nullptr, 0);
        layers->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
        layers->InvalidateRect(ilTile{0, 0, 0, kCanvasWidth, kCanvasHeight, 1});
        Transform2D t = controller->viewTransform();
        t.translateX = -dx;
        t.translateY = -dy;
        t.updateCache();
        controller->storeViewTransform(t);
        settle();
    }

    // Lets the relayout after scroll-bar changes (a 20 ms timer) run: it may change the client size.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        do {
            testing_support::runFor(5);
        } while (view().relayoutArmed() && clock.elapsed() < 5000);
    }

    // Paints the canvas window as the window system asks it to and reads its surface back, rows bottom
    // first, at the window's client size.
    std::vector<uint8_t> paintAndRead() {
        controller->redraw(true);
        InvalidateRect(view().handle(), nullptr, false);
        UpdateWindow(view().handle());
        settle();
        width = view().clientWidth();
        height = view().clientHeight();
        GLSurface* surface = currentGLSurface();
        EXPECT_NE(surface, nullptr) << "the paint made the context current on the window's surface";
        std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
        if (surface == nullptr) {
            return out;
        }
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    std::array<int, 3> composite(int x, int y) {
        auto* image = dynamic_cast<ilMemoryImg*>(controller->canvasImage());
        const auto* p = static_cast<const uint8_t*>(image->pixelData) + (size_t(y) * size_t(kCanvasWidth) + x) * 4;
        return {p[0], p[1], p[2]};
    }

    // The worst channel difference over the canvas placed unrotated at (dx, dy).
    int worstUnrotated(const std::vector<uint8_t>& back, int dx, int dy) {
        int worst = 0;
        for (int y = 0; y < kCanvasHeight; ++y) {
            for (int x = 0; x < kCanvasWidth; ++x) {
                const int wx = x + dx, wy = y + dy;
                if (wx < 0 || wy < 0 || wx >= width || wy >= height) {
                    continue;
                }
                const uint8_t* p = back.data() + (size_t(wy) * size_t(width) + size_t(wx)) * 4;
                const std::array<int, 3> c = composite(x, y);
                for (int k = 0; k < 3; ++k) {
                    worst = std::max(worst, std::abs(int(p[k]) - c[size_t(k)]));
                }
            }
        }
        return worst;
    }

    PaintManager& pm = PaintManager::Instance();
    ViewHost host;
    Document document;
    std::unique_ptr<TpWinPindleViewController> controller;
    int width = 0;
    int height = 0;

private:
    PlatformHookTable saved;
};

TEST_F(PindleViewGL, DrawsTheCompositeThroughTheOpenGLRenderer) {
    ASSERT_TRUE(TpWin32Window::glContext());
    openPainted(30, 20);
    auto* renderer = dynamic_cast<TpWinRendererOpenGL*>(&controller->layerStackView()->renderer());
    ASSERT_NE(renderer, nullptr) << "OpenGL mode draws with the OpenGL renderer";
    const std::vector<uint8_t> back = paintAndRead();
    EXPECT_EQ(composite(25, 35), (std::array<int, 3>{255, 0, 0}));
    EXPECT_LE(worstUnrotated(back, 30, 20), 2);
    // Outside the canvas: the grey surround.
    const uint8_t* outside = back.data() + (size_t(height - 5) * size_t(width) + size_t(width - 5)) * 4;
    EXPECT_EQ(outside[0], outside[1]);
    EXPECT_EQ(outside[1], outside[2]);
}

TEST_F(PindleViewGL, TheSurfaceIsShownInTheCanvasWindowAndFollowsItsSize) {
    openPainted(10, 10);
    (void)paintAndRead();
    GLSurface* surface = currentGLSurface();
    ASSERT_NE(surface, nullptr);
    QWindow* shown = glSurfaceWindow(surface);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    for (const auto& [w, h] : {std::pair{700, 560}, std::pair{300, 220}}) {
        MoveWindow(frame->handle(), 0, 0, w, h, true);
        window_fixture::drain();
        const std::vector<uint8_t> back = paintAndRead();
        int32_t sw = 0, sh = 0;
        glSurfaceSize(currentGLSurface(), sw, sh);
        EXPECT_EQ(sw, width) << w << "x" << h;
        EXPECT_EQ(sh, height) << w << "x" << h;
        EXPECT_LE(worstUnrotated(back, 10, 10), 2) << w << "x" << h;
    }
}

// A client wider and taller than the surface's first size, and a canvas shown at twice its size, presented
// by swapping buffers: what the screen shows of the surface window after the resize is the canvas drawn
// scaled, and grey beyond it up to the client's edges.
TEST_F(PindleViewGL, AfterAResizeTheScreenShowsTheScaledCanvasOverTheWholeClient) {
    omUserPreference::registerBool(u"Enable Fast Swap Buffers", true, 0) = true;
    openPainted(0, 0);
    Transform2D t = controller->viewTransform();
    t.scaleX = t.scaleY = 2.0f;
    t.updateCache();
    t.translateX = -40.0f;
    t.translateY = -30.0f;
    t.updateCache();
    controller->storeViewTransform(t);
    (void)paintAndRead();
    MoveWindow(frame->handle(), 0, 0, 760, 640, true);
    window_fixture::drain();
    settle();
    width = view().clientWidth();
    height = view().clientHeight();
    ASSERT_GT(width, 600);
    ASSERT_GT(height, 540);
    GLSurface* surface = currentGLSurface();
    ASSERT_NE(surface, nullptr);
    glFinish();
    QWindow* shown = glSurfaceWindow(surface);
    const QImage screen =
        shown->screen()->grabWindow(shown->winId()).toImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(screen.width(), width);
    ASSERT_EQ(screen.height(), height);
    int checked = 0, wrong = 0, lastX = 0, lastY = 0;
    for (int y = 0; y < height; ++y) {
        // The screen's rows run top down, the window's y up.
        const uint8_t* row = screen.constScanLine(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            t.applyInverse(cx, cy, false);
            const uint8_t* p = row + size_t(x) * 3;
            bool bad = false;
            if (cx < -1 || cy < -1 || cx > kCanvasWidth + 1 || cy > kCanvasHeight + 1) {
                // The grey surround.
                bad = std::abs(int(p[0]) - int(p[1])) > 1 || std::abs(int(p[1]) - int(p[2])) > 1 || p[0] < 100;
            } else {
                const auto near = [](float v, float edge) { return std::fabs(v - edge) < 1.5f; };
                if (cx < 1 || cy < 1 || cx > kCanvasWidth - 1 || cy > kCanvasHeight - 1 || near(cx, 20) ||
                    near(cx, 50) || near(cy, 30) || near(cy, 60)) {
                    continue;
                }
                // Linear filtering at twice the size: a few steps of the ramp at most.
                const std::array<int, 3> c = composite(int(cx), int(cy));
                for (int k = 0; k < 3; ++k) {
                    bad = bad || std::abs(int(p[k]) - c[size_t(k)]) > 4;
                }
                ++checked;
            }
            if (bad) {
                ++wrong;
                lastX = x, lastY = y;
            }
        }
    }
    EXPECT_GT(checked, kCanvasWidth * kCanvasHeight * 3);
    EXPECT_EQ(wrong, 0) << "the last at " << lastX << ", " << lastY << " of " << width << "x" << height;
}

TEST_F(PindleViewGL, RotationIsRefusedWithoutOpenGLAndDrawnAsTheMappingSays) {
    openPainted(0, 0);
    TpApplication::instance()->setRotateCanvas(false);
    controller->rotateBy(true, 30.0f);
    EXPECT_EQ(controller->viewTransform().rotation, 0.0f) << "no rotation on the GDI canvas";
    TpApplication::instance()->setRotateCanvas(true);
    controller->rotateBy(true, 30.0f);
    const Transform2D t = controller->viewTransform();
    ASSERT_EQ(t.rotation, 30.0f);
    const std::vector<uint8_t> back = paintAndRead();

    const auto sample = [&](float cx, float cy, int k) {
        const float fx = cx - 0.5f, fy = cy - 0.5f;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const float ax = fx - float(x0), ay = fy - float(y0);
        const auto at = [&](int x, int y) {
            return float(composite(std::clamp(x, 0, kCanvasWidth - 1), std::clamp(y, 0, kCanvasHeight - 1))[size_t(k)]);
        };
        return (at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax) * (1 - ay) +
               (at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax) * ay;
    };
    int checked = 0, worst = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            t.applyInverse(cx, cy, false);
            // Away from the canvas edge and the red box's edges, where one pixel of placement is a full step.
            const auto near = [](float v, float edge) { return std::fabs(v - edge) < 2.0f; };
            if (cx < 2 || cy < 2 || cx > kCanvasWidth - 2 || cy > kCanvasHeight - 2 || near(cx, 20) || near(cx, 50) ||
                near(cy, 30) || near(cy, 60)) {
                continue;
            }
            const uint8_t* p = back.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            for (int k = 0; k < 3; ++k) {
                worst = std::max(worst, int(std::lround(std::abs(float(p[k]) - sample(cx, cy, k)))));
            }
            ++checked;
        }
    }
    // The pivot is the middle of the canvas area: part of the turned canvas leaves the window.
    EXPECT_GT(checked, kCanvasWidth * kCanvasHeight / 3);
    EXPECT_LE(worst, 3);
}

}  // namespace
