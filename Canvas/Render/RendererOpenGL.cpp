// The OpenGL renderer over the fixed-function pipeline. Drawing coordinates are window pixels (the
// projection maps the client area one to one); pixels are premultiplied, so every blend is
// (ONE, ONE_MINUS_SRC_ALPHA).
#include "Canvas/Render/RendererOpenGL.h"

#include <GL/gl.h>


#include <cstdio>
#include <cstring>

#include "Canvas/Drawing/DrawImage.h"
#include "Canvas/Render/CanvasTileSet.h"
#include "Canvas/Render/ViewerParms.h"
#include "Image/Memory/KVMemoryImg.h"
#include "native/GL.h"
#include "native/Windows.h"

namespace {

// Draws the canvas either from a shared set of texture tiles or as raw pixels, with outlines,
// overlays and shading on top in window coordinates. Changed areas of the composite are uploaded
// to the tiles first, then drawn under a view matrix that is reset to identity afterwards, because
// the later steps count on it. The base class works from a viewport and placement box; the
// window-bound class supplies both and brings the finished back buffer to the screen.
const ilTile kRendererOpenGLEmptyBox{0, 0, 0, 0, 0, 1};

// Packs with alpha in the top byte and red in the lowest, rounding to nearest: 0.5 becomes 128.
// Channels are expected in 0 .. 1, since the mask wraps larger values instead of clamping them.
uint32_t packedColor(const PaintColor& c) {
    const auto byte = [](float v) { return uint32_t(int32_t(v * 255.0f + 0.5f)) & 0xFF; };
    return byte(c.alpha) << 24 | byte(c.blue) << 16 | byte(c.green) << 8 | byte(c.red);
}

// A null image gives an empty box, so intersections with it come out empty as well.
ilTile boundsOf(ilImage* image) {
    return image != nullptr ? ilTile{0, 0, 0, image->size.x, image->size.y, 1} : kRendererOpenGLEmptyBox;
}

}  // namespace

TpRendererOpenGL::TpRendererOpenGL() = default;
TpRendererOpenGL::~TpRendererOpenGL() = default;

void TpRendererOpenGL::attachDocument(ViewerParms* parms, TpRendererDocument* document) {
    TpRenderer::attachDocument(parms, document);
    initContext();
}

void TpRendererOpenGL::attachLayerStack(ViewerParms* parms, int32_t stackIndex) {
    TpRenderer::attachLayerStack(parms, stackIndex);
    initContext();
}

void TpRendererOpenGL::initContext() {}

// Empty here; the window-bound class returns the box of the display image.
ilTile TpRendererOpenGL::placementBox() {
    return kRendererOpenGLEmptyBox;
}

uint32_t TpRendererOpenGL::pixelFormat() {
    return GL_RGBA;
}

uint32_t TpRendererOpenGL::pixelType() {
    return GL_UNSIGNED_BYTE;
}

void TpRendererOpenGL::beginFrame(const ilTile& paintBox) {
    TpRenderer::beginFrame(paintBox);
    // The whole buffer is cleared, so the frame covers the full viewport whatever paint box was
    // asked for. drawImage clips to this box, so it has to be set before any overlay is drawn.
    m_frameBox = viewportBox();
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void TpRendererOpenGL::endFrame() {
    TpRenderer::endFrame();
}

void TpRendererOpenGL::setRasterPosition(int32_t x, int32_t y) {
    if (x >= 0 && y >= 0) {
        glRasterPos2i(x, y);
        return;
    }
    // A raster position outside the view volume is invalid, and OpenGL then drops the pixel
    // drawing that follows. The position is therefore set at the origin and moved by an empty
    // bitmap, which isn't clipped: (-5, 10) ends 5 pixels left of the window and the visible part
    // is still drawn.
    glRasterPos2i(0, 0);
    glBitmap(0, 0, 0, 0, float(x), float(y), nullptr);
}

// Leaves the model-view matrix loaded, so the caller must reset it. OpenGL applies the last call
// to a point first, so the calls read in reverse.
void TpRendererOpenGL::setViewMatrix(const Transform2D& t, bool rotateOnly, float offsetX, float offsetY) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The image is already scaled to the view: it is shifted to its offset, then turned about the
    // pivot.
    if (rotateOnly) {
        if (t.rotation != 0) {
            glTranslatef(t.pivotX, t.pivotY, 0);
            glRotatef(t.rotation, 0, 0, 1);
            glTranslatef(-t.pivotX, -t.pivotY, 0);
        }
        glTranslatef(offsetX, offsetY, 0);
        return;
    }
    // A scale of 0 counts as 1, which also keeps the divisions below defined.
    const float sx = t.scaleX != 0 ? t.scaleX : 1.0f, sy = t.scaleY != 0 ? t.scaleY : 1.0f;
    glTranslatef(t.pivotX, t.pivotY, 0);
    glScalef(sx, sy, 1);
    glRotatef(t.rotation, 0, 0, 1);
    // The shifts are divided by the scale because they act before it. Without rotation the result
    // is x * sx - translateX: with scale 2, pivot 100 and translation 30, x 50 goes to 50 - 50 -
    // 15 = -15, then -30, then 70.
    glTranslatef(-t.pivotX / sx, -t.pivotY / sy, 0);
    glTranslatef(-t.translateX / sx, -t.translateY / sy, 0);
}

void TpRendererOpenGL::drawPixels(int32_t x, int32_t y, int32_t width, int32_t height, ilImage* image,
                                  int32_t skipX, int32_t skipY) {
    // Only images held in memory can be drawn; others are skipped silently.
    auto* memory = dynamic_cast<ilMemoryImg*>(image);
    if (memory == nullptr) {
        return;
    }
    memory->validate();
    if (memory->pixelData == nullptr) {
        return;
    }
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    // The row length is the image's full width, as width may be a clipped part. A 100-pixel-wide
    // image cut by 10 on the left is drawn with width 90 and skipX 10, and each row still advances
    // by 100.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, memory->size.x);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipX);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipY);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    setRasterPosition(x, y);
    glDrawPixels(width, height, GLenum(pixelFormat()), GLenum(pixelType()), memory->pixelData);
    // Back to the defaults, or later texture uploads and pixel draws could read their rows with
    // this image's layout.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

// Brings the tiles up to date when asked to, then draws. With a snapshot nothing is uploaded: the
// tiles keep what they hold and only the placement comes from the snapshot.
void TpRendererOpenGL::drawCanvas(bool refresh, bool direct, bool rotateOnly, TpDisplayPlacement* snapshot) {
    if (!m_source) {
        return;
    }
    // Keeps the snapshot's image alive until the method returns.
    om::RefPtr<ilImage> held = snapshot != nullptr ? snapshot->image : om::RefPtr<ilImage>();
    om::RefPtr<ilImage> image = held;
    TpCanvasTileSet& tiles = TpCanvasTileSet::instance();
    if (refresh && snapshot == nullptr) {
        const ilPageTileManager& pages = m_source->tileManager();
        ilTile region = pages.pages().empty() ? kRendererOpenGLEmptyBox : pages.bounds();
        const ilTile pending = m_source->pendingViewRect();
        if (!pending.isEmpty()) {
            region = region.isEmpty() ? pending : ilTile::unionBox(region, pending);
        }
        region.z = 0;
        region.nz = 1;
        // The two cases hold different pixels in the tiles: here the view-scaled image, so the
        // changed region is first mapped to view bounds, below the unscaled canvas.
        if (rotateOnly) {
            image = m_source->compositeImage(1);
            if (image && !direct && !region.isEmpty()) {
                const ilTile mapped = m_source->rectToViewBounds(region);
                const ilTile cut = ilTile::intersection(mapped, boundsOf(image.get()));
                if (!cut.isEmpty()) {
                    tiles.upload(cut.x, cut.y, cut.nx, cut.ny, image.get(), cut.x, cut.y);
                }
            }
        } else if (!region.isEmpty()) {
            image = m_source->compositeImage(0);
            if (image && !direct) {
                // Shifts the region from canvas coordinates to pixels of the composite: with
                // origin (10, 20), a region at (5, 5) is uploaded from (15, 25).
                int32_t ox = 0, oy = 0;
                m_source->canvasOrigin(ox, oy);
                region.x += ox;
                region.y += oy;
                const ilTile cut = ilTile::intersection(region, boundsOf(image.get()));
                if (!cut.isEmpty()) {
                    tiles.upload(cut.x, cut.y, cut.nx, cut.ny, image.get(), cut.x, cut.y);
                }
            }
        }
    }
    const Transform2D& transform = snapshot != nullptr ? snapshot->transform : m_source->viewTransform();
    const ilTile placement = placementBox();
    const float px = snapshot != nullptr ? float(snapshot->x) : float(placement.x);
    const float py = snapshot != nullptr ? float(snapshot->y) : float(placement.y);
    setViewMatrix(transform, rotateOnly, px, py);
    if (!direct) {
        int32_t width = tiles.canvasWidth(), height = tiles.canvasHeight();
        // A view-scaled snapshot has its own size, which replaces the canvas size of the tiles.
        if (rotateOnly && snapshot != nullptr && held) {
            width = held->size.x;
            height = held->size.y;
        }
        // The board is left out only for a visible background whose packed colour isn't 0. Opaque
        // black packs to 0xFF000000 and so counts as a colour; fully transparent black does not.
        const bool checkerboard = !(m_source->isBackgroundVisible() && packedColor(m_source->backgroundColor()) != 0);
        tiles.draw(0, 0, width, height, checkerboard);
    } else if (image) {
        const ilTile b = boundsOf(image.get());
        drawPixels(b.x, b.y, b.nx, b.ny, image.get(), 0, 0);
    }
    // Overlays, outlines and shading that follow are given in window pixels and would otherwise be
    // turned and scaled with the canvas.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void TpRendererOpenGL::drawImage(ilImage* image, const int32_t position[2], float opacity) {
    (void)opacity;
    if (image == nullptr) {
        return;
    }
    const ilTile box = ilTile::intersection(ilTile{position[0], position[1], 0, image->size.x, image->size.y, 1},
                                            m_frameBox);
    if (!box.isEmpty()) {
        // The clipped box says where to draw, and its distance from the position says how many
        // image pixels to skip.
        drawPixels(box.x, box.y, box.nx, box.ny, image, box.x - position[0], box.y - position[1]);
    }
}

void TpRendererOpenGL::drawPolyline(const float* xy, int32_t count, bool closed, const TpLineStyle& style,
                                    bool animate) {
    (void)animate;
    if (xy == nullptr || count <= 0) {
        return;
    }
    glLineWidth(style.width);
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL keeps only the pointer, so xy has to stay valid until the draw calls below have read
    // it.
    glVertexPointer(2, GL_FLOAT, 0, xy);
    const GLenum mode = closed ? GL_LINE_LOOP : GL_LINE_STRIP;
    const auto colour = [&] { glColor3ub(style.color[0], style.color[1], style.color[2]); };
    if (style.kind == 1 || style.kind == 2) {
        const TpStipplePatterns& p = rendererStipplePatterns();
        const uint16_t* pair = style.kind == 2 ? p.animated : p.fixed;
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, pair[0]);
        colour();
        glDrawArrays(mode, 0, count);
        // The second pass draws white through the complementary pattern, filling the gaps of the
        // first, so the line shows against light and dark pixels alike.
        glLineStipple(1, pair[1]);
        glColor3ub(255, 255, 255);
        glDrawArrays(mode, 0, count);
        glDisable(GL_LINE_STIPPLE);
    } else {
        colour();
        glDrawArrays(mode, 0, count);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

void TpRendererOpenGL::advanceDashes() {
    TpStipplePatterns& p = rendererStipplePatterns();
    for (uint16_t& pattern : p.animated) {
        // Rotates left by one bit, the top bit returning at the bottom: 0xF0F0 becomes 0xE1E1 and
        // 0x0F0F becomes 0x1E1E. Both turn together, so they stay complementary, and after eight
        // steps they are back at the start.
        pattern = uint16_t(pattern << 1 | pattern >> 15);
    }
}

void TpRendererOpenGL::shadeOutside(const ilTile& rect, bool rotateOnly) {
    ilTile outer = viewportBox();
    if (rotateOnly && m_source) {
        // The area to darken is then the display image's box, turned with the view as the canvas
        // was.
        setViewMatrix(m_source->viewTransform(), true, 0, 0);
        outer = placementBox();
    }
    const ilTile inner = ilTile::intersection(outer, rect);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Black at 0.65 leaves 35 percent of each colour beneath.
    glColor4f(0, 0, 0, 0.65f);
    glEnable(GL_BLEND);
    const float ox0 = float(outer.x), oy0 = float(outer.y);
    const float ox1 = float(outer.x + outer.nx), oy1 = float(outer.y + outer.ny);
    glBegin(GL_QUADS);
    // With nothing to keep clear, the whole outer box is darkened by a single quad.
    if (inner.isEmpty()) {
        glVertex2f(ox0, oy0);
        glVertex2f(ox1, oy0);
        glVertex2f(ox1, oy1);
        glVertex2f(ox0, oy1);
    } else {
        const float ix0 = float(inner.x), iy0 = float(inner.y);
        const float ix1 = float(inner.x + inner.nx), iy1 = float(inner.y + inner.ny);
        // Below, right of, above and left of the inner box, each joining the matching corners.
        const float quads[4][8] = {{ox0, oy0, ox1, oy0, ix1, iy0, ix0, iy0},
                                   {ox1, oy0, ox1, oy1, ix1, iy1, ix1, iy0},
                                   {ox1, oy1, ox0, oy1, ix0, iy1, ix1, iy1},
                                   {ox0, oy1, ox0, oy0, ix0, iy0, ix0, iy1}};
        // The four trapezoids meet along the corner diagonals without overlapping, so no area is
        // darkened twice.
        for (const auto& q : quads) {
            for (int k = 0; k < 4; ++k) {
                glVertex2f(q[k * 2], q[k * 2 + 1]);
            }
        }
    }
    glEnd();
    glBlendFunc(GL_ONE, GL_ZERO);
    if (rotateOnly) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    glDisable(GL_BLEND);
}

// Called from the base endFrame, before the back buffer is shown, so the label is part of the same
// frame.
void TpRendererOpenGL::drawFrameRate(float fps) {
    char text[32];
    std::snprintf(text, sizeof text, "FPS: %.1f", double(fps));
    // The label is drawn blue first; the textures take red first.
    om::RefPtr<TpDrawImage> label;
    drawTextLabel(label, nullptr, text, 18, 1);
    if (!label) {
        return;
    }
    ilKVMemoryImg::swapRedBlue(label.get());
    ilKVMemoryImg* image = label.get();
    const ilTile viewport = viewportBox();
    // Puts the label in the top right corner, as y counts up: a 60 x 18 label in an 800 x 600
    // viewport goes to (740, 582).
    const int32_t position[2] = {viewport.nx - image->size.x, viewport.ny - image->size.y};
    drawImage(image, position, 1.0f);
}

// ---- the window binding -----------------------------------------------------------------------------------

TpWinRendererOpenGL::TpWinRendererOpenGL(bool fastSwap) : m_fastSwap(fastSwap) {}

TpWinRendererOpenGL::~TpWinRendererOpenGL() = default;

ilTile TpWinRendererOpenGL::viewportBox() {
    if (m_viewerParms != nullptr && m_viewerParms->window != nullptr) {
        native::RECT client;
        if (native::GetClientRect(m_viewerParms->window, &client)) {
            return ilTile{client.left, client.top, 0, client.right - client.left, client.bottom - client.top, 1};
        }
    }
    // Without a window, or if its client area can't be read, the size of the current OpenGL
    // surface is used.
    int32_t width = 0, height = 0;
    native::glSurfaceSize(native::currentGLSurface(), width, height);
    return ilTile{0, 0, 0, width, height, 1};
}

ilTile TpWinRendererOpenGL::placementBox() {
    if (m_viewerParms != nullptr && m_viewerParms->displayPlacement.image) {
        const TpDisplayPlacement& p = m_viewerParms->displayPlacement;
        return ilTile{p.x, p.y, 0, p.image->size.x, p.image->size.y, 1};
    }
    return kRendererOpenGLEmptyBox;
}

void TpWinRendererOpenGL::endFrame() {
    // Has to come first, because it may still draw the frame rate into the back buffer.
    TpRendererOpenGL::endFrame();
    if (m_fastSwap) {
        native::swapGLBuffers(native::currentGLSurface());
    } else {
        // A copy leaves the back buffer's content intact, whereas a swap may leave it undefined.
        copyBackToFront(m_frameBox);
    }
}

void TpWinRendererOpenGL::copyBackToFront(const ilTile& box) {
    glFlush();
    glDrawBuffer(GL_FRONT);
    glReadBuffer(GL_BACK);
    // Source and target are the same place, so the raster position equals the corner the pixels
    // are read from.
    setRasterPosition(box.x, box.y);
    glCopyPixels(box.x, box.y, box.nx, box.ny, GL_COLOR);
    glFlush();
    glRasterPos2i(0, 0);
    // Later frames must go to the back buffer again; otherwise they would be drawn visibly, step
    // by step, on the screen.
    glDrawBuffer(GL_BACK);
}
