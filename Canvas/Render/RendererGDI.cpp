// The GDI renderer: the frame is composed in the window's DIB, whose rows run bottom-up (row 0 is the
// bottom of the client area, as view boxes count) in BGRA order, and the frame box is blitted.
#include "Canvas/Render/RendererGDI.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Canvas/Render/MarchingAnts.h"
#include "Canvas/Render/ViewerParms.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/WinDIB.h"
#include "native/Windows.h"

namespace {

// Composes a frame directly in the DIB's memory, then copies the frame box to the window.
// beginFrame wraps the DIB in an image and a blender that live until endFrame; the canvas,
// overlays and shading write through them. Order matters: the canvas overwrites its region, so
// images and shading have to follow it. Without a 32-bit DIB no frame image exists, and the steps
// that need one return early.
constexpr uint8_t kSurroundGrey = 128;
constexpr uint8_t kShadeAlpha = 166;
constexpr int32_t kCheckerTile = 20;
constexpr int32_t kCheckerSquare = 10;

// The pieces of box outside inner: below, above, left and right of it.
int32_t piecesOutside(const ilTile& box, const ilTile& inner, ilTile out[4]) {
    const ilTile cut = ilTile::intersection(box, inner);
    // With no overlap the whole box lies outside, unless it is empty itself.
    if (cut.isEmpty()) {
        out[0] = box;
        return box.isEmpty() ? 0 : 1;
    }
    int32_t n = 0;
    const auto add = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        if (w > 0 && h > 0) {
            out[n++] = ilTile{x, y, 0, w, h, 1};
        }
    };
    add(box.x, box.y, box.nx, cut.y - box.y);
    add(box.x, cut.y + cut.ny, box.nx, box.y + box.ny - (cut.y + cut.ny));
    add(box.x, cut.y, cut.x - box.x, cut.ny);
    add(cut.x + cut.nx, cut.y, box.x + box.nx - (cut.x + cut.nx), cut.ny);
    return n;
}

uint8_t* pixelAt(uint8_t* base, int32_t width, int32_t x, int32_t y) {
    return base + (size_t(y) * size_t(width) + size_t(x)) * 4;
}

// Does no clipping: the box has to lie inside the buffer, which drawCanvas ensures by cutting its
// region to the frame first.
void fillBox(uint8_t* pixels, int32_t width, const ilTile& box, const uint8_t value[4]) {
    uint32_t word;
    std::memcpy(&word, value, 4);
    for (int32_t y = box.y; y < box.y + box.ny; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixelAt(pixels, width, box.x, y));
        std::fill(row, row + box.nx, word);
    }
}

// The checker tile's square pattern: light grey where the 10-pixel square indices have the same parity.
bool checkerIsGrey(int32_t x, int32_t y) {
    return ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0;
}

// Composites the checkerboard (repeated from origin) under the box's premultiplied pixels.
void checkerUnder(uint8_t* pixels, int32_t width, const ilTile& box, int32_t originX, int32_t originY) {
    for (int32_t y = box.y; y < box.y + box.ny; ++y) {
        uint8_t* p = pixelAt(pixels, width, box.x, y);
        // The second modulo keeps the result in 0 .. 19 for negative offsets too: -3 becomes 17.
        const int32_t ty = ((y - originY) % kCheckerTile + kCheckerTile) % kCheckerTile;
        for (int32_t x = box.x; x < box.x + box.nx; ++x, p += 4) {
            const uint32_t a = p[3];
            // Opaque pixels hide the board. As every treated pixel ends with alpha 255, a second
            // pass over the same box changes nothing.
            if (a == 255) {
                continue;
            }
            const int32_t tx = ((x - originX) % kCheckerTile + kCheckerTile) % kCheckerTile;
            const uint32_t c = checkerIsGrey(tx, ty) ? 204 : 255;
            // The board's share of a premultiplied pixel, rounded to nearest: alpha 128 over grey
            // 204 adds (204 * 127 + 127) / 255 = 102, so a channel of 50 becomes 152.
            const uint32_t add = (c * (255 - a) + 127) / 255;
            p[0] = uint8_t(std::min<uint32_t>(255, p[0] + add));
            p[1] = uint8_t(std::min<uint32_t>(255, p[1] + add));
            p[2] = uint8_t(std::min<uint32_t>(255, p[2] + add));
            p[3] = 255;
        }
    }
}

// RGBA rows of the source copied into the frame as BGRA (in place when they are the same memory).
void copySwapped(const uint8_t* source, int32_t sourceWidth, uint8_t* target, int32_t targetWidth,
                 const ilTile& box) {
    for (int32_t y = box.y; y < box.y + box.ny; ++y) {
        const uint8_t* s = source + (size_t(y) * size_t(sourceWidth) + size_t(box.x)) * 4;
        uint8_t* t = pixelAt(target, targetWidth, box.x, y);
        for (int32_t x = 0; x < box.nx; ++x, s += 4, t += 4) {
            // All four bytes are read before any is written; in place, writing t[0] first would
            // destroy the red value. Swapping the same memory twice would undo the conversion, so
            // each pixel may be converted only once after it was composited.
            const uint8_t r = s[0], g = s[1], b = s[2], a = s[3];
            t[0] = b;
            t[1] = g;
            t[2] = r;
            t[3] = a;
        }
    }
}

}  // namespace

void advanceMarchingAntsPhase() {
    gdiMarchingAntsPhase += 1.0f;
    if (gdiMarchingAntsPhase > 11.0f) {
        gdiMarchingAntsPhase = 0.0f;
    }
}

float gdiDashPhase() {
    return gdiMarchingAntsPhase;
}

ilImage* gdiCheckerTile() {
    // The static reference owns the tile for the life of the process; callers get a borrowed
    // pointer and must not release it.
    static om::RefPtr<ilKVMemoryImg> tile = [] {
        om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(kCheckerTile, kCheckerTile, 1, 4, ilUChar, ilInterleaved));
        image->validate();
        auto* p = static_cast<uint8_t*>(image->pixelData);
        for (int32_t y = 0; y < kCheckerTile; ++y) {
            for (int32_t x = 0; x < kCheckerTile; ++x, p += 4) {
                const uint8_t c = checkerIsGrey(x, y) ? 204 : 255;
                p[0] = p[1] = p[2] = c;
                p[3] = 255;
            }
        }
        return image;
    }();
    return tile.get();
}

TpRendererGDI::~TpRendererGDI() {
    releaseFrame();
}

void TpRendererGDI::releaseFrame() {
    // The blender goes before the image it was built on.
    m_frameBlender.reset();
    m_frameImage.reset();
    m_frameOpen = 0;
}

void TpRendererGDI::beginFrame(const ilTile& paintBox) {
    // The source's update bracket opens even when there is no usable DIB, and endFrame closes it
    // in either case.
    TpRenderer::beginFrame(paintBox);
    m_frameBox = paintBox;
    omWinDIB* dib = m_viewerParms != nullptr ? m_viewerParms->dib : nullptr;
    if (dib != nullptr && dib->bits != nullptr && dib->bitDepth == 32) {
        m_frameImage = om::RefPtr<ilKVMemoryImg>(
            new ilKVMemoryImg(dib->bits, dib->width, dib->height, 1, 4, ilUChar, ilInterleaved));
        m_frameImage->validate();
        m_frameBlender = om::RefPtr<ImageBlender>(new ImageBlender(m_frameImage.get()));
        m_frameOpen = 1;
    }
}

// Works on one region: the changed pages mapped to the view, joined with the frame box and the
// source's pending rectangle. That region is composited, converted to BGRA, given its grey
// surround and finally laid over the checkerboard. With a snapshot, its stored image replaces the
// whole DIB content instead.
void TpRendererGDI::drawCanvas(bool refresh, bool direct, bool rotateOnly, TpDisplayPlacement* snapshot) {
    (void)direct;
    (void)rotateOnly;
    if (m_viewerParms == nullptr || m_viewerParms->dib == nullptr || m_viewerParms->dib->bits == nullptr) {
        return;
    }
    // Holds a reference so that the DIB outlives the work below.
    om::RefPtr<omWinDIB> dib(m_viewerParms->dib);
    const int32_t width = dib->width, height = dib->height;
    if (snapshot != nullptr) {
        ilImage* image = snapshot->image.get();
        auto* memory = dynamic_cast<ilMemoryImg*>(image);
        // The rows are copied as one block, so the snapshot must match the DIB's size exactly.
        // Otherwise the DIB keeps its present content, and the source isn't consulted either way.
        if (memory != nullptr && image->size.x == width && image->size.y == height) {
            memory->validate();
            if (memory->pixelData != nullptr) {
                std::memcpy(dib->bits, memory->pixelData, size_t(width) * size_t(height) * 4);
            }
        }
        return;
    }
    if (!m_source) {
        return;
    }
    const ilTile& dirtyBox = m_source->tileManager().bounds();
    // The bounds are mapped only when there are changed pages; otherwise the region starts empty.
    ilTile region = m_source->tileManager().pages().empty() ? ilTile{0, 0, 0, 0, 0, 1}
                                                              : m_source->mapRectOriginToView(dirtyBox);
    // Read before the source is invalidated and composited below, so the pending rectangle is the
    // one that stood on entry. Empty parts are left out because joining an empty box at the origin
    // could stretch the region.
    for (const ilTile& part : {m_frameBox, m_source->pendingViewRect()}) {
        if (!part.isEmpty()) {
            region = region.isEmpty() ? part : ilTile::unionBox(region, part);
        }
    }
    region.z = 0;
    region.nz = 1;
    if (region.isEmpty()) {
        return;
    }
    m_source->invalidateViewRect(m_frameBox);
    ilMemoryImg* image = m_source->compositeImage(1);
    // The composite has been requested by now even if there is no frame to paint into.
    if (!m_frameImage) {
        return;
    }
    auto* frame = static_cast<uint8_t*>(m_frameImage->pixelData);
    const ilTile frameBounds{0, 0, 0, width, height, 1};
    // The helpers below write without bounds checks, so nothing outside the DIB may remain in the
    // region.
    region = ilTile::intersection(region, frameBounds);
    if (region.isEmpty()) {
        return;
    }
    if (image != nullptr) {
        image->validate();
        const auto* pixels = static_cast<const uint8_t*>(image->pixelData);
        // Only the area just brought up to date is converted: pixels outside it keep the byte order
        // they were given by earlier frames.
        const ilTile area = ilTile::intersection(region, ilTile{0, 0, 0, image->size.x, image->size.y, 1});
        if (pixels != nullptr && !area.isEmpty() && image->size.c == 4) {
            copySwapped(pixels, image->size.x, frame, width, area);
        }
    }
    const ilTile canvas = m_source->canvasViewRect();
    static constexpr uint8_t grey[4] = {kSurroundGrey, kSurroundGrey, kSurroundGrey, 255};
    if (!refresh) {
        // Without refresh the grey covers the canvas too. It is opaque, so the checkerboard step
        // then leaves it as it is.
        fillBox(frame, width, region, grey);
    } else {
        ilTile pieces[4];
        // Only the surround is filled, since the canvas part already holds the converted pixels.
        const int32_t n = piecesOutside(region, canvas, pieces);
        for (int32_t i = 0; i < n; ++i) {
            fillBox(frame, width, pieces[i], grey);
        }
    }
    if (!m_source->isBackgroundVisible()) {
        // Pixels outside the region already carry the checkerboard of an earlier frame.
        const ilTile under = ilTile::intersection(canvas, region);
        if (!under.isEmpty()) {
            // The pattern starts at the canvas corner rather than the window's, so it moves with
            // the canvas and stays continuous between partial repaints.
            checkerUnder(frame, width, under, canvas.x, canvas.y);
        }
    }
}

void TpRendererGDI::drawImage(ilImage* image, const int32_t position[2], float opacity) {
    (void)opacity;
    if (image == nullptr || !m_frameImage || !m_frameBlender) {
        return;
    }
    const int32_t w = image->size.x, h = image->size.y;
    if (w < 1 || h < 1) {
        return;
    }
    // The red and blue swap is done on a private copy, because the caller's image must stay in its
    // own byte order.
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    copy->validate();
    image->copyTile(0, 0, 0, w, h, 1, copy.get(), 0, 0, 0, nullptr, 0);
    copy->validate();
    auto* p = static_cast<uint8_t*>(copy->pixelData);
    if (p == nullptr) {
        return;
    }
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i, p += 4) {
        std::swap(p[0], p[2]);
    }
    const ilTile box =
        ilTile::intersection(ilTile{position[0], position[1], 0, w, h, 1},
                             ilTile::intersection(m_frameBox, ilTile{0, 0, 0, m_frameImage->size.x,
                                                                     m_frameImage->size.y, 1}));
    if (box.isEmpty()) {
        return;
    }
    m_frameBlender->set_blend_op(1);
    // The last offsets skip the part of the image that was clipped away: at position x -10 with a
    // frame box starting at 0, box.x is 0 and copying starts at image column 10.
    m_frameBlender->rect_copy(box.x, box.y, box.nx, box.ny, copy.get(), box.x - position[0], box.y - position[1],
                              nullptr);
}

void TpRendererGDI::drawPolyline(const float* xy, int32_t count, bool closed, const TpLineStyle& style,
                                 bool animate) {
    if (xy == nullptr || count < 1 || m_viewerParms == nullptr || m_viewerParms->dib == nullptr) {
        return;
    }
    // The stored height serves when there is no window or its client area can't be read.
    int32_t clientHeight = m_viewerParms->windowHeight;
    if (m_viewerParms->window != nullptr) {
        native::RECT client;
        if (native::GetClientRect(m_viewerParms->window, &client)) {
            clientHeight = client.bottom - client.top;
        }
    }
    // Points arrive with y up while the device context counts y down, so they are flipped in a
    // copy: with a client height of 600, y 100 becomes 500. The caller's array is untouched.
    std::vector<float> flipped(xy, xy + size_t(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        flipped[size_t(i) * 2 + 1] = float(clientHeight) - flipped[size_t(i) * 2 + 1];
    }
    const int32_t dashed = style.kind == 1 ? 1 : 0;
    omWinDIB* dib = m_viewerParms->dib;
    if (closed) {
        dib->drawPolygon(m_viewerParms->deviceContext, flipped.data(), count, style.color, dashed, animate);
    } else {
        dib->drawPolyline(m_viewerParms->deviceContext, flipped.data(), count, style.color, dashed, animate);
    }
}

void TpRendererGDI::shadeOutside(const ilTile& rect, bool rotateOnly) {
    (void)rotateOnly;
    if (!m_frameImage || !m_source) {
        return;
    }
    ilTile pieces[4];
    const ilTile canvas = ilTile::intersection(m_source->canvasViewRect(),
                                               ilTile{0, 0, 0, m_frameImage->size.x, m_frameImage->size.y, 1});
    // Only the visible canvas is darkened, not the surround. A rect that misses the canvas leaves
    // one piece, the canvas itself.
    const int32_t n = piecesOutside(canvas, rect, pieces);
    PaintOps ops(m_frameImage.get(), true);
    ops.set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    // Premultiplied black adds no colour, so the blend just scales what is there by 1 - 166 / 255:
    // a channel of 255 drops to about 89.
    static constexpr uint8_t shade[4] = {0, 0, 0, kShadeAlpha};
    for (int32_t i = 0; i < n; ++i) {
        ops.fill_rect(pieces[i].x, pieces[i].y, pieces[i].nx, pieces[i].ny, shade, nullptr);
    }
}

void TpRendererGDI::advanceDashes() {
    advanceMarchingAntsPhase();
}

void TpRendererGDI::endFrame() {
    // The source's update ends before the blit, while the frame image still exists.
    TpRenderer::endFrame();
    if (m_viewerParms != nullptr && m_viewerParms->dib != nullptr && m_viewerParms->deviceContext != nullptr &&
        !m_frameBox.isEmpty()) {
        const native::RECT r = m_viewerParms->windowRect(m_frameBox);
        m_viewerParms->dib->drawRect(m_viewerParms->deviceContext, r);
    }
    // Runs even if nothing was blitted, so the wrapper never outlasts the frame and can't refer to
    // a DIB that is replaced later.
    releaseFrame();
}
