// The OpenGL path on Mesa's software rasteriser: tile uploads read back from the textures, the canvas
// drawn by the OpenGL renderer against the GDI renderer's frame of the same stack and, rotated, against
// a resampled reference, presenting only the frame box without fast swap, entry points and programs.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "Canvas/Render/CanvasTileSet.h"
#include "Canvas/Render/GLEntryPoints.h"
#include "Canvas/Render/GLShaders.h"
#include "Canvas/Render/OpenGLDriverCheck.h"
#include "Canvas/Render/RendererGDI.h"
#include "Canvas/Render/RendererOpenGL.h"
#include "RenderTestHost.h"
#include "native/GL.h"

namespace {

class GLTest : public testing::Test {
protected:
    void SetUp() override {
        surface = native::createGLSurface(RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight);
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(native::makeGLContextCurrent(surface));
        glViewport(0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, RenderTestHost::kWindowWidth, 0, RenderTestHost::kWindowHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        TpCanvasTileSet::destroyInstance();
        native::destroyGLSurface(surface);
    }

    // The back (or front) buffer as RGBA rows, bottom first.
    std::vector<uint8_t> readBuffer(GLenum buffer) {
        std::vector<uint8_t> out(size_t(RenderTestHost::kWindowWidth) * RenderTestHost::kWindowHeight * 4);
        glReadBuffer(buffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                     out.data());
        return out;
    }

    // The texels of a tile.
    std::vector<uint8_t> tileTexels(int32_t column, int32_t row) {
        std::vector<uint8_t> out(512 * 512 * 4);
        glBindTexture(GL_TEXTURE_2D, TpCanvasTileSet::instance().texture(column, row));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

    native::GLSurface* surface = nullptr;
};

const uint8_t* texel(const std::vector<uint8_t>& t, int32_t x, int32_t y) {
    return t.data() + (size_t(y) * 512 + size_t(x)) * 4;
}

om::RefPtr<ilKVMemoryImg> filledImage(int32_t w, int32_t h, uint32_t rgba) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    auto* p = static_cast<uint32_t*>(image->pixelData);
    std::fill(p, p + size_t(w) * size_t(h), rgba);
    return image;
}

void setPixel(ilKVMemoryImg* image, int32_t x, int32_t y, uint32_t rgba) {
    static_cast<uint32_t*>(image->pixelData)[size_t(y) * size_t(image->size.x) + size_t(x)] = rgba;
}

TEST_F(GLTest, TileGridBordersAndClearedTilesReadBack) {
    TpCanvasTileSet& tiles = TpCanvasTileSet::instance();
    tiles.resize(1020, 510, 1);
    EXPECT_EQ(tiles.columns(), 3);
    EXPECT_EQ(tiles.rows(), 2);
    EXPECT_EQ(tiles.tileCount(), 6u);

    om::RefPtr<ilKVMemoryImg> image = filledImage(1020, 510, 0);
    setPixel(image.get(), 509, 100, 0xFF0000FFu);  // the last inner column of tile 0
    setPixel(image.get(), 0, 3, 0xFF00FF00u);      // the first pixel, uploaded from a region starting at 1
    tiles.upload(509, 100, 1, 1, image.get(), 509, 100);
    tiles.upload(1, 3, 1, 1, image.get(), 1, 3);
    const std::vector<uint8_t> tile0 = tileTexels(0, 0), tile1 = tileTexels(1, 0);
    // Tile 0 holds it in its inner square, tile 1 in its left border.
    EXPECT_EQ(texel(tile0, 509 + 1, 100 + 1)[0], 255);
    EXPECT_EQ(texel(tile1, 509 - 510 + 1, 100 + 1)[0], 255);
    EXPECT_EQ(texel(tile1, 1, 101)[0], 0);
    // The grown region cut at 0 still reached pixel 0 with the source shifted the same.
    EXPECT_EQ(texel(tile0, 1, 4)[1], 255);
    EXPECT_EQ(texel(tile0, 2, 4)[1], 0);

    // A smaller size clears every tile until the next upload.
    const uint32_t created = tiles.texturesCreated();
    tiles.resize(400, 300, 1);
    EXPECT_EQ(tiles.tileCount(), 1u);
    EXPECT_EQ(tiles.texturesCreated(), created);
    EXPECT_EQ(texel(tileTexels(0, 0), 510, 101)[0], 0);
    EXPECT_EQ(texel(tileTexels(0, 0), 1, 4)[1], 0);
}

TEST_F(GLTest, DrawBlendsOverTheCheckerboardOnlyWhenAsked) {
    TpCanvasTileSet& tiles = TpCanvasTileSet::instance();
    tiles.resize(64, 64, 1);
    om::RefPtr<ilKVMemoryImg> clear = filledImage(64, 64, 0);
    tiles.upload(0, 0, 64, 64, clear.get(), 0, 0);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    tiles.draw(0, 0, 64, 64, false);
    std::vector<uint8_t> copied = readBuffer(GL_BACK);
    EXPECT_EQ(copied[(size_t(10) * RenderTestHost::kWindowWidth + 10) * 4 + 0], 0);  // transparent copied as is
    glClear(GL_COLOR_BUFFER_BIT);
    tiles.draw(0, 0, 64, 64, true);
    std::vector<uint8_t> checker = readBuffer(GL_BACK);
    const auto grey = [&](int x, int y) { return checker[(size_t(y) * RenderTestHost::kWindowWidth + x) * 4]; };
    EXPECT_EQ(grey(2, 2) == 255 ? 255 : 191, grey(2, 2));
    EXPECT_NE(grey(2, 2), grey(10, 2));  // 8-pixel squares
    EXPECT_EQ(grey(2, 2), grey(10, 10));
    EXPECT_EQ(checker[(size_t(70) * RenderTestHost::kWindowWidth + 70) * 4 + 1], 0);  // outside: the red clear
}

// Premultiplied composite in the back buffer (before presenting) against the GDI frame, inside the
// canvas, with the background shown (the two checkerboards differ by design).
TEST_F(GLTest, OpenGLFrameMatchesTheGDIFrameInsideTheCanvas) {
    RenderTestHost host;
    Layer* bottom = host.addLayer();
    const uint8_t red[4] = {255, 0, 0, 255}, halfBlue[4] = {0, 0, 128, 128};
    host.paintBox(bottom, ilTile{10, 10, 0, 60, 50, 1}, red);
    host.paintBox(host.addLayer(), ilTile{40, 30, 0, 80, 60, 1}, halfBlue);
    host.stack->Refresh(true, true);
    host.drawWholeFrame();  // GDI

    TpCanvasTileSet::instance().resize(RenderTestHost::kCanvasWidth, RenderTestHost::kCanvasHeight, 1);
    host.stack->Refresh(true, true);
    auto* gl = new TpWinRendererOpenGL(true);
    host.view->setRenderer(gl);
    const ilTile whole{0, 0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight, 1};
    gl->beginFrame(whole);
    gl->drawCanvas(true, false, false, nullptr);
    const std::vector<uint8_t> back = readBuffer(GL_BACK);
    gl->endFrame();
    int worst = 0;
    for (int32_t y = RenderTestHost::kCanvasY; y < RenderTestHost::kCanvasY + RenderTestHost::kCanvasHeight; ++y) {
        for (int32_t x = RenderTestHost::kCanvasX; x < RenderTestHost::kCanvasX + RenderTestHost::kCanvasWidth; ++x) {
            const auto gdi = host.dibPixel(x, y);
            const uint8_t* p = back.data() + (size_t(y) * RenderTestHost::kWindowWidth + size_t(x)) * 4;
            for (int k = 0; k < 3; ++k) {
                worst = std::max(worst, std::abs(int(p[k]) - int(gdi[size_t(k)])));
            }
        }
    }
    EXPECT_LE(worst, 2);
    // Outside the canvas the GL frame is the clear grey.
    const uint8_t* outside = back.data() + (size_t(5) * RenderTestHost::kWindowWidth + 5) * 4;
    EXPECT_NEAR(outside[0], 128, 1);
}

// The rotated GL canvas against the composite resampled through the inverse view transform.
TEST_F(GLTest, RotatedCanvasMatchesAResampledReference) {
    RenderTestHost host;
    Layer* layer = host.addLayer();
    // Smooth content, so that one pixel of placement error shows as a small difference only.
    {
        om::RefPtr<ilKVMemoryImg> ramp(new ilKVMemoryImg(RenderTestHost::kCanvasWidth, RenderTestHost::kCanvasHeight,
                                                         1, 4, ilUChar, ilInterleaved));
        ramp->validate();
        auto* p = static_cast<uint8_t*>(ramp->pixelData);
        for (int32_t y = 0; y < RenderTestHost::kCanvasHeight; ++y) {
            for (int32_t x = 0; x < RenderTestHost::kCanvasWidth; ++x, p += 4) {
                p[0] = uint8_t(x * 255 / RenderTestHost::kCanvasWidth);
                p[1] = uint8_t(y * 255 / RenderTestHost::kCanvasHeight);
                p[2] = 90;
                p[3] = 255;
            }
        }
        ramp->copyTile(0, 0, 0, RenderTestHost::kCanvasWidth, RenderTestHost::kCanvasHeight, 1, layer->GetImage(), 0,
                       0, 0, nullptr, 0);
        host.stack->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
    }
    host.setView(1.0f, 30.0f);
    host.stack->Refresh(true, true);
    TpCanvasTileSet::instance().resize(RenderTestHost::kCanvasWidth, RenderTestHost::kCanvasHeight, 1);
    auto* gl = new TpWinRendererOpenGL(true);
    host.view->setRenderer(gl);
    gl->beginFrame(ilTile{0, 0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight, 1});
    gl->drawCanvas(true, false, false, nullptr);
    const std::vector<uint8_t> back = readBuffer(GL_BACK);
    gl->endFrame();

    const Transform2D& t = *host.pm.GetViewTransform(host.slot);
    const auto sample = [&](float cx, float cy, int k) {
        // Bilinear between pixel centres.
        const float fx = cx - 0.5f, fy = cy - 0.5f;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const float ax = fx - float(x0), ay = fy - float(y0);
        const auto at = [&](int x, int y) {
            x = std::clamp(x, 0, RenderTestHost::kCanvasWidth - 1);
            y = std::clamp(y, 0, RenderTestHost::kCanvasHeight - 1);
            return float(host.composite(x, y)[k]);
        };
        return (at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax) * (1 - ay) +
               (at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax) * ay;
    };
    int checked = 0, worst = 0;
    for (int32_t y = 0; y < RenderTestHost::kWindowHeight; ++y) {
        for (int32_t x = 0; x < RenderTestHost::kWindowWidth; ++x) {
            float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            t.applyInverse(cx, cy, false);
            cx -= 0;
            if (cx < 2 || cy < 2 || cx > RenderTestHost::kCanvasWidth - 2 || cy > RenderTestHost::kCanvasHeight - 2) {
                continue;
            }
            const uint8_t* p = back.data() + (size_t(y) * RenderTestHost::kWindowWidth + size_t(x)) * 4;
            for (int k = 0; k < 3; ++k) {
                worst = std::max(worst, int(std::lround(std::abs(float(p[k]) - sample(cx, cy, k)))));
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, RenderTestHost::kCanvasWidth * RenderTestHost::kCanvasHeight * 8 / 10);
    EXPECT_LE(worst, 3);
}

TEST_F(GLTest, WithoutFastSwapOnlyTheFrameBoxReachesTheFrontBuffer) {
    RenderTestHost host;
    host.stack->Refresh(true, true);
    TpCanvasTileSet::instance().resize(RenderTestHost::kCanvasWidth, RenderTestHost::kCanvasHeight, 1);
    glDrawBuffer(GL_FRONT);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawBuffer(GL_BACK);
    auto* gl = new TpWinRendererOpenGL(false);
    host.view->setRenderer(gl);
    const ilTile box{20, 20, 0, 50, 40, 1};
    host.view->drawFrame(box, false, false, nullptr);
    glFinish();
    EXPECT_EQ(gl->frameBox().nx, RenderTestHost::kWindowWidth);  // the whole viewport was drawn
    const std::vector<uint8_t> front = readBuffer(GL_FRONT);
    // The frame box came over from the back buffer; the rest of the front stays as it was.
    EXPECT_NEAR(front[(size_t(30) * RenderTestHost::kWindowWidth + 30) * 4], 128, 1);
    EXPECT_EQ(front[(size_t(100) * RenderTestHost::kWindowWidth + 100) * 4], 0);
}

TEST_F(GLTest, DashesAndPixelRectanglesLeftOfTheWindow) {
    RenderTestHost host;
    auto* gl = new TpWinRendererOpenGL(true);
    host.view->setRenderer(gl);
    gl->beginFrame(ilTile{0, 0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight, 1});
    om::RefPtr<ilKVMemoryImg> image = filledImage(6, 4, 0xFFFF0000u);  // opaque blue, RGBA in memory
    setPixel(image.get(), 5, 0, 0xFF00FF00u);
    const int32_t at[2] = {-5, -1};
    gl->drawImage(image.get(), at, 1.0f);
    const float line[4] = {100.5f, 150.5f, 164.5f, 150.5f};
    TpLineStyle dashed;
    dashed.kind = 1;
    gl->drawPolyline(line, 2, false, dashed, false);
    const std::vector<uint8_t> back = readBuffer(GL_BACK);
    const auto px = [&](int x, int y) { return back.data() + (size_t(y) * RenderTestHost::kWindowWidth + x) * 4; };
    // The image's column 5 lands at window column 0; its row 1 at window row 0.
    EXPECT_EQ(px(0, 0)[2], 255);
    EXPECT_EQ(px(0, 2)[2], 255);
    EXPECT_NEAR(px(1, 0)[0], 128, 1);
    // Four black, four white along the dashed line.
    int white = 0, black = 0;
    for (int x = 100; x < 164; ++x) {
        white += px(x, 150)[0] == 255;
        black += px(x, 150)[0] == 0;
    }
    EXPECT_EQ(white, 32);
    EXPECT_EQ(black, 32);
    gl->endFrame();

    TpStipplePatterns& patterns = rendererStipplePatterns();
    patterns.animated[0] = 0xF0F0;
    patterns.animated[1] = 0x0F0F;
    gl->advanceDashes();
    EXPECT_EQ(patterns.animated[0], 0xE1E1);
    EXPECT_EQ(patterns.animated[1], 0x1E1E);
    EXPECT_EQ(patterns.fixed[0], 0xF0F0);
}

TEST_F(GLTest, EntryPointsLoadOnceAndProgramsCompile) {
    qsgl::unloadGLEntryPoints();
    EXPECT_EQ(qsgl::loadGLEntryPoints(
                  [](const char*) -> void* { return nullptr; }, [] { return 0; }, [] { return 0; }),
              -1);
    EXPECT_FALSE(qsgl::entryPointsLoaded());
    EXPECT_EQ(qsgl::loadGLEntryPoints(), 0);
    ASSERT_TRUE(qsgl::entryPointsLoaded());
    EXPECT_NE(qsgl::gl().createProgram, nullptr);
    const int32_t lookups = qsgl::glLookupCount();
    EXPECT_EQ(qsgl::loadGLEntryPoints(), 0);
    EXPECT_EQ(qsgl::glLookupCount(), lookups);

    GLCheckerShaderProgram checker;
    EXPECT_EQ(checker.build(), 0);
    EXPECT_NE(checker.programName(), 0u);
    GLLineStippleShaderProgram stipple;
    EXPECT_EQ(stipple.build(), 0);
    EXPECT_NE(stipple.startLocation, -1);
    GLShaderProgram::use(&stipple);
    EXPECT_EQ(GLShaderProgram::current(), &stipple);
    GLShaderProgram::useNone();
    EXPECT_EQ(GLShaderProgram::current(), nullptr);

    GLFragmentShader broken;
    EXPECT_EQ(broken.compileSource("void main() { this is not glsl }"), 0);
    EXPECT_EQ(broken.compileSource(nullptr), -1);
    EXPECT_EQ(broken.compileFile("/nonexistent/shader.frag"), -1);
}

TEST(GLDriverCheck, SoftwareRasteriserIsNotHardware) {
    const std::string renderer = native::probeGLRenderer();
    ASSERT_FALSE(renderer.empty());
    EXPECT_TRUE(native::isSoftwareGLRenderer(renderer.c_str())) << renderer;
    unsetenv("QSP_DISABLE_ICD_CHECK");
    TpOpenGLDriverCheck record;
    EXPECT_FALSE(isHardwareOpenGLAvailable(record));
    EXPECT_EQ(record.probed, 1);
}

}  // namespace

namespace {

// With "QSP_FPS" set the rate is measured from the first frame and drawn in the top-right corner.
TEST_F(GLTest, FrameRateTextInTheTopRightCorner) {
    RenderTestHost host;
    auto* gl = new TpWinRendererOpenGL(false);
    host.view->setRenderer(gl);
    setenv("QSP_FPS", "", 1);
    const ilTile whole{0, 0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight, 1};
    for (int i = 0; i < 2; ++i) {
        gl->beginFrame(whole);
        gl->endFrame();
    }
    unsetenv("QSP_FPS");
    glFinish();
    const std::vector<uint8_t> front = readBuffer(GL_FRONT);
    int bright = 0;
    for (int32_t y = RenderTestHost::kWindowHeight - 24; y < RenderTestHost::kWindowHeight; ++y) {
        for (int32_t x = RenderTestHost::kWindowWidth - 90; x < RenderTestHost::kWindowWidth; ++x) {
            bright += front[(size_t(y) * RenderTestHost::kWindowWidth + size_t(x)) * 4] > 200;
        }
    }
    EXPECT_GT(bright, 20);
    EXPECT_EQ(gl->framesPerSecond(), 0.0f);  // less than a second measured
}

}  // namespace

namespace {

// A visible background of colour 0 still gets the checkerboard; a shown white one does not.
TEST_F(GLTest, CheckerboardUnlessAVisibleNonZeroBackground) {
    RenderTestHost host;
    TpCanvasTileSet::instance().resize(RenderTestHost::kCanvasWidth, RenderTestHost::kCanvasHeight, 1);
    auto* gl = new TpWinRendererOpenGL(true);
    host.view->setRenderer(gl);
    const ilTile whole{0, 0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight, 1};
    const auto distinctGreys = [&](const PaintColor& colour, bool visible) {
        host.pm.SetBackgroundColor(colour, visible, host.slot, false);
        host.stack->Refresh(true, true);
        gl->beginFrame(whole);
        gl->drawCanvas(true, false, false, nullptr);
        const std::vector<uint8_t> back = readBuffer(GL_BACK);
        gl->endFrame();
        std::set<int> greys;
        for (int32_t x = RenderTestHost::kCanvasX + 20; x < RenderTestHost::kCanvasX + 60; ++x) {
            greys.insert(back[(size_t(RenderTestHost::kCanvasY + 20) * RenderTestHost::kWindowWidth + size_t(x)) * 4]);
        }
        return greys.size();
    };
    EXPECT_EQ(distinctGreys(PaintColor{0, 0, 0, 0}, true), 2u);
    EXPECT_EQ(distinctGreys(PaintColor{1, 1, 1, 1}, false), 2u);
    EXPECT_EQ(distinctGreys(PaintColor{1, 1, 1, 1}, true), 1u);
}

}  // namespace

namespace {

// While the view controller holds the view, the frame draws the textures already uploaded, placed by the
// snapshot: in rotate-only mode at the snapshot's position, the image's size, nothing uploaded.
TEST_F(GLTest, SnapshotDrawsTheExistingTexturesAtItsPlacement) {
    RenderTestHost host;
    auto* gl = new TpWinRendererOpenGL(true);
    host.view->setRenderer(gl);
    TpCanvasTileSet& tiles = TpCanvasTileSet::instance();
    tiles.resize(100, 80, 1);
    om::RefPtr<ilKVMemoryImg> shown = filledImage(100, 80, 0xFF00FF00u);  // opaque green
    tiles.upload(0, 0, 100, 80, shown.get(), 0, 0);
    // A changed stack is not uploaded while the snapshot is drawn.
    host.pm.SetBackgroundVisible(true, host.slot, false);
    host.stack->Refresh(true, true);
    TpDisplayPlacement snapshot;
    snapshot.image = om::RefPtr<ilImage>(filledImage(100, 80, 0).get());
    snapshot.x = 50;
    snapshot.y = 60;
    gl->beginFrame(ilTile{0, 0, 0, RenderTestHost::kWindowWidth, RenderTestHost::kWindowHeight, 1});
    gl->drawCanvas(true, false, true, &snapshot);
    const std::vector<uint8_t> back = readBuffer(GL_BACK);
    gl->endFrame();
    const auto px = [&](int x, int y) { return back.data() + (size_t(y) * RenderTestHost::kWindowWidth + x) * 4; };
    EXPECT_EQ(px(55, 65)[1], 255);
    EXPECT_EQ(px(55, 65)[0], 0);
    EXPECT_EQ(px(148, 138)[1], 255);
    EXPECT_NEAR(px(45, 65)[1], 128, 1);   // left of the placement: the clear grey
    EXPECT_NEAR(px(155, 65)[1], 128, 1);  // right of the image's width
}

}  // namespace
