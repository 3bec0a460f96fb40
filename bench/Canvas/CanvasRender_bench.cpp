// Frame times of the canvas renderers: a full redraw and a dab-sized dirty redraw in a 1920 x 1080
// window, canvases of 4000 x 3000 (and 10000 x 10000 with --large), zoom 0.25, 1 and 4, rotation 0 and
// 30 degrees on the OpenGL path, GDI and OpenGL (on whatever GL the display offers; llvmpipe numbers are
// only relative). The dab redraw at zoom 1 is measured with 1 and 100 layers. Then the upload rate of a
// 512 x 512 region through the tile set against a bare glTexSubImage2D loop of the same size. Prints
// ours/reference ratios: the full GDI frame against a memcpy of the window, the dab frame against the
// 4 ms goal, the tile upload against the bare loop.
//
// GDI only under any platform; the OpenGL part runs with QT_QPA_PLATFORM=xcb (for example under
// xvfb-run -a -s "-screen 0 1920x1080x24").
#include <GL/gl.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Canvas/Render/CanvasTileSet.h"
#include "Canvas/Render/MappedBounds.h"
#include "Canvas/Render/RendererOpenGL.h"
#include "RenderTestHost.h"
#include "native/GL.h"

namespace {

constexpr int32_t kWindowWidth = 1920;
constexpr int32_t kWindowHeight = 1080;
constexpr int32_t kDab = 24;

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class F>
double averageMs(int runs, F&& f) {
    f();  // warm
    const double start = nowMs();
    for (int i = 0; i < runs; ++i) {
        f();
    }
    return (nowMs() - start) / runs;
}

// The view box of a canvas box (bounding box of its mapped corners), grown by a pixel.
ilTile viewBoxOf(RenderTestHost& host, const ilTile& box) {
    const ilTile view = mappedCornerBounds(box, [&](float& x, float& y) {
                            host.pm.CanvasToView(x, y, host.slot);
                        }).covering();
    return ilTile{view.x - 1, view.y - 1, 0, view.nx + 2, view.ny + 2, 1};
}

void paintLayers(RenderTestHost& host, int32_t layers, int32_t width, int32_t height) {
    for (int32_t i = 0; i < layers; ++i) {
        Layer* layer = host.addLayer();
        const uint8_t colour[4] = {uint8_t(40 + i), 80, uint8_t(200 - i), 160};
        host.paintBox(layer, ilTile{(i * 37) % (width / 2), (i * 23) % (height / 2), 0, width / 3, height / 3, 1},
                      colour);
    }
    host.stack->Refresh(true, true);
}

struct Frame {
    double full = 0;
    double dab = 0;
};

// One full redraw and one dab-sized redraw of the current view with the renderer the host's view has.
Frame measure(RenderTestHost& host, int32_t width, int32_t height, bool gl) {
    const ilTile whole{0, 0, 0, kWindowWidth, kWindowHeight, 1};
    const ilTile canvas{0, 0, 0, width, height, 1};
    Frame f;
    f.full = averageMs(5, [&] {
        host.stack->InvalidateRect(canvas);
        host.view->drawFrame(whole, false, false, nullptr);
        if (gl) {
            glFinish();
        }
    });
    const ilTile dab{width / 2, height / 2, 0, kDab, kDab, 1};
    const ilTile box = gl ? whole : viewBoxOf(host, dab);
    uint8_t shade = 0;
    f.dab = averageMs(40, [&] {
        const uint8_t colour[4] = {shade, uint8_t(255 - shade), 90, 255};
        ++shade;
        host.paintBox(host.stack->currentLayer.get(), dab, colour);
        host.view->drawFrame(box, false, false, nullptr);
        if (gl) {
            glFinish();
        }
    });
    return f;
}

void gdiFrames(const std::vector<std::pair<int32_t, int32_t>>& canvases) {
    std::vector<uint8_t> from(size_t(kWindowWidth) * kWindowHeight * 4, 1), to(from.size());
    const double copyMs = averageMs(20, [&] {
        std::memcpy(to.data(), from.data(), from.size());
        from[0] = to[1];
    });
    std::printf("GDI renderer, window %d x %d (a memcpy of the window: %.3f ms)\n", kWindowWidth, kWindowHeight,
                copyMs);
    for (const auto& [w, h] : canvases) {
        RenderTestHost host(w, h, kWindowWidth, kWindowHeight);
        paintLayers(host, 4, w, h);
        for (float zoom : {0.25f, 1.0f, 4.0f}) {
            host.setView(zoom, 0);
            const Frame f = measure(host, w, h, false);
            std::printf("  canvas %5d x %5d zoom %4.2f: full %8.3f ms (ours/memcpy %6.2f)  dab %7.3f ms "
                        "(ours/4 ms goal %5.3f)\n",
                        w, h, double(zoom), f.full, f.full / copyMs, f.dab, f.dab / 4.0);
        }
    }
    for (int32_t layers : {1, 100}) {
        RenderTestHost host(4000, 3000, kWindowWidth, kWindowHeight);
        paintLayers(host, layers, 4000, 3000);
        host.setView(1.0f, 0);
        const Frame f = measure(host, 4000, 3000, false);
        std::printf("  %3d layers, zoom 1: dab %7.3f ms (ours/4 ms goal %5.3f)\n", layers, f.dab, f.dab / 4.0);
    }
}

void glFrames(const std::vector<std::pair<int32_t, int32_t>>& canvases) {
    native::GLSurface* surface = native::createGLSurface(kWindowWidth, kWindowHeight);
    if (surface == nullptr || !native::makeGLContextCurrent(surface)) {
        std::printf("OpenGL: no surface\n");
        return;
    }
    std::printf("OpenGL renderer (%s), window %d x %d\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                kWindowWidth, kWindowHeight);
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWindowWidth, 0, kWindowHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    for (const auto& [w, h] : canvases) {
        RenderTestHost host(w, h, kWindowWidth, kWindowHeight);
        paintLayers(host, 4, w, h);
        host.view->setRenderer(new TpWinRendererOpenGL(true));
        TpCanvasTileSet::instance().resize(w, h, 1);
        for (float degrees : {0.0f, 30.0f}) {
            for (float zoom : {0.25f, 1.0f, 4.0f}) {
                host.setView(zoom, degrees);
                const Frame f = measure(host, w, h, true);
                std::printf("  canvas %5d x %5d zoom %4.2f rotation %2.0f: full %8.3f ms  dab %7.3f ms\n", w, h,
                            double(zoom), double(degrees), f.full, f.dab);
            }
        }
    }

    // A 512 x 512 region through the tile set (it straddles four tiles with their borders) against one
    // glTexSubImage2D of the same size from a contiguous buffer.
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(4000, 3000, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    std::memset(image->pixelData, 0x7F, size_t(4000) * 3000 * 4);
    TpCanvasTileSet& tiles = TpCanvasTileSet::instance();
    tiles.resize(4000, 3000, 1);
    const double oursMs = averageMs(50, [&] {
        tiles.upload(1020, 1020, 512, 512, image.get(), 1020, 1020);
        glFinish();
    });
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<uint8_t> block(512 * 512 * 4, 0x7F);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    const double bareMs = averageMs(50, [&] {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 512, 512, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
        glFinish();
    });
    glDeleteTextures(1, &texture);
    const double mb = 512.0 * 512.0 * 4.0 / (1024.0 * 1024.0);
    std::printf("  upload of 512 x 512: tile set %8.1f MB/s, bare glTexSubImage2D %8.1f MB/s (ours/bare time %.2f)\n",
                mb / (oursMs / 1000.0), mb / (bareMs / 1000.0), oursMs / bareMs);
    TpCanvasTileSet::destroyInstance();
    native::destroyGLSurface(surface);
}

}  // namespace

int main(int argc, char** argv) {
    const bool large = argc > 1 && std::strcmp(argv[1], "--large") == 0;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QGuiApplication app(argc, argv);
    std::vector<std::pair<int32_t, int32_t>> canvases = {{4000, 3000}};
    if (large) {
        canvases.emplace_back(10000, 10000);
    }
    gdiFrames(canvases);
    if (QGuiApplication::platformName() == "xcb" && native::createSharedGLContext()) {
        glFrames(canvases);
        native::destroySharedGLContext();
    } else {
        std::printf("OpenGL part skipped (platform %s)\n", qPrintable(QGuiApplication::platformName()));
    }
    return 0;
}
