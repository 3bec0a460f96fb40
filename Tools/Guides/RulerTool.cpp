/*
 * Keeps a straight ruler as two end points in view pixels and shows it as an overlay with a guide
 * line, end marks, a turned ruler strip and four handles. A change to the ends is followed by the
 * slope and centre, then refresh, which places the handles and redraws the overlay, then
 * commitRedraw. A pen press on a handle drags or resets it; a press elsewhere starts a brush
 * stroke, and snapPoint projects points onto the line. show and hide build and take down the
 * handles and pen listeners, while the overlay image and its layer stack survive a hide.
 */
#include "Tools/Guides/RulerTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/View/PindleViewController.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/HudText.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/GuideToolViews.h"

namespace {

constexpr double kRulerToolPi = std::numbers::pi;
// The limit below which a horizontal distance counts as vertical and a slope counts as level.
constexpr float kFlat = 1.1920929e-7f;  // 2^-23

// The pixels of any 1-, 2- or 4-channel 8-bit image as premultiplied RGBA.
std::vector<uint8_t> rgbaPixels(ilImage* image, int32_t& w, int32_t& h) {
    image->validate();
    w = image->size.x, h = image->size.y;
    const int32_t c = image->size.c;
    std::vector<uint8_t> out;
    // An unsupported channel count or an empty image reports a size of 0 by 0, which the callers
    // test.
    if (w <= 0 || h <= 0 || (c != 1 && c != 2 && c != 4)) {
        w = h = 0;
        return out;
    }
    std::vector<uint8_t> in(size_t(w) * size_t(h) * size_t(c), 0);
    image->getTile(0, 0, 0, w, h, 1, in.data(), 0, 0, 0, w, h, 1, nullptr);
    if (c == 4) {
        return in;
    }
    out.assign(size_t(w) * size_t(h) * 4, 0);
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
        // Two channels are grey and alpha, and the grey is multiplied by the alpha: grey 200 with
        // alpha 128 becomes 100. A single channel is opaque grey.
        const uint8_t a = c == 2 ? in[i * 2 + 1] : 255;
        const uint8_t g = uint8_t(unsigned(in[i * size_t(c)]) * a / 255);
        out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = g;
        out[i * 4 + 3] = a;
    }
    return out;
}

// The premultiplied source written at (ox, oy) where the target is still transparent (the source weighted by
// one minus the target's alpha), so the guide line and its marks stay on top; the parts outside the target
// are left out.
void writeUnder(ilImage* target, ilImage* source, int32_t ox, int32_t oy) {
    int32_t tw = 0, th = 0, sw = 0, sh = 0;
    std::vector<uint8_t> dst = rgbaPixels(target, tw, th);
    const std::vector<uint8_t> src = rgbaPixels(source, sw, sh);
    // The buffer written back at the end has four channels, so the target must have four as well.
    if (tw == 0 || sw == 0 || target->size.c != 4) {
        return;
    }
    // A negative offset starts inside the source: with oy = -5 the first row read is 5 and it
    // lands in target row 0.
    for (int32_t y = std::max(0, -oy); y < sh && y + oy < th; ++y) {
        for (int32_t x = std::max(0, -ox); x < sw && x + ox < tw; ++x) {
            const uint8_t* s = &src[(size_t(y) * size_t(sw) + size_t(x)) * 4];
            if (s[3] == 0) {
                continue;
            }
            uint8_t* d = &dst[(size_t(y + oy) * size_t(tw) + size_t(x + ox)) * 4];
            // The room is taken before the loop changes d[3]. With a target alpha of 155 the room
            // is 100, and a source value of 200 adds 78.
            const unsigned room = 255u - d[3];
            for (int k = 0; k < 4; ++k) {
                d[k] = uint8_t(std::min(255u, d[k] + (s[k] * room + 127u) / 255u));
            }
        }
    }
    target->setTile(0, 0, 0, tw, th, 1, dst.data(), 0, 0, 0, tw, th, 1, nullptr);
}

}  // namespace

// ---- end handle ---------------------------------------------------------------------------------------------

TpRulerRotateManipulator::~TpRulerRotateManipulator() { positionChanged.clear(); }

const char16_t* TpRulerRotateManipulator::imageName(int state) const {
    // State 0 is the plain handle and states 1 and 2 share the highlighted image; other states
    // have none.
    return state == 0 ? u"tool_Ruler_Handle.png" : state == 1 || state == 2 ? u"tool_Ruler_Handle_over.png" : nullptr;
}

void TpRulerRotateManipulator::onPenDrag(const TpPenEvent& event) {
    TpManipulatorPoint p = clampedPenPoint(event);
    const int32_t cx = int32_t(m_pivot[0]), cy = int32_t(m_pivot[1]);
    // Keep the reported point off the pivot by a handle's size.
    if (std::abs(cx - p.x) < m_width && std::abs(cy - p.y) < m_height) {
        // This applies when the pen is near the pivot in both directions. With the pivot at x =
        // 100 and a width of 20, a pen at 95 is reported as 80 and one at 105 as 120.
        p.x = cx - p.x <= 0 ? cx + m_width : cx - m_width;
        p.y = cy - p.y <= 0 ? cy + m_height : cy - m_height;
    }
    // Listeners get the adjusted point before the base class handles the same, unadjusted event.
    positionChanged.emitArgs<const TpManipulatorPoint&>(p);
    TpRotateManipulator::onPenDrag(event);
}

// ---- the tool ---------------------------------------------------------------------------------------------

TpRulerTool::TpRulerTool(omToolManager* manager) : TpSnapGuideTool(manager) {
    updateSlope();
    // The view controller may not exist yet; show tries this connection again while it is null.
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        m_viewNotifyConnection = omRTB::connect(view->viewChanged, this, &TpRulerTool::onViewNotified, trackingConnections);
    }
}

TpRulerTool::~TpRulerTool() {
    if (isActive()) {
        endBrushStroke();
        // Another guide may have become the current snap tool, and that one must not be cleared.
        if (TpSnapTool::current() == this) {
            TpSnapTool::clearCurrent();
        }
        // The view finds an overlay by its image, so this runs before m_shownImage is dropped
        // below.
        if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
            view->removeOverlay(m_shownImage.get(), false, true);
        }
    }
    deleteHandles();
    releaseOverlay();
    trackingConnections.clear();
    m_plainOverlayImage = m_stripImage = m_rotatedStripImage = m_shownImage = nullptr;
}

// The fraction is cut off, so a distance of 99.9 counts as 99 when compared with the minimum
// length.
int32_t TpRulerTool::length() const {
    return int32_t(std::hypot(double(m_end.x) - m_start.x, double(m_end.y) - m_start.y));
}

void TpRulerTool::setEnds(TpGuidePoint start, TpGuidePoint end) {
    m_start = start;
    m_end = end;
    updateSlope();
    // Handles exist from show to hide, so on a hidden ruler just the geometry changes and nothing
    // is drawn.
    if (m_handles[kMove] != nullptr) {
        refresh();
        commitRedraw();
    }
}

// ---- geometry -----------------------------------------------------------------------------------------

void TpRulerTool::updateSlope() {
    const float dx = m_end.x - m_start.x;
    // Ends (100, 50) and (300, 150) give 100 / 200 = 0.5. A vertical ruler gets the constant
    // instead of a division by zero.
    m_slope = std::fabs(dx) < kFlat ? kVerticalSlope : (m_end.y - m_start.y) / dx;
    updateCentre();
}

void TpRulerTool::updateCentre() {
    m_centre.x = std::min(m_start.x, m_end.x) + std::fabs(m_end.x - m_start.x) * 0.5f;
    m_centre.y = std::min(m_start.y, m_end.y) + std::fabs(m_end.y - m_start.y) * 0.5f;
}

void TpRulerTool::recentre() {
    int32_t w = 0, h = 0;
    guideview::viewSize(w, h);
    // Both ends move by the same amount, so length and slope are kept. In a view 801 wide the
    // middle is 400, and a centre at 200 moves by 200.
    const float dx = float(w >> 1) - m_centre.x, dy = float(h >> 1) - m_centre.y;
    m_start = {m_start.x + dx, m_start.y + dy};
    m_end = {m_end.x + dx, m_end.y + dy};
    updateCentre();
    updateSlope();
}

// Reads the sizes of the handles, so it has to run after createHandles; a missing handle counts as
// 0. Two handles 32 wide at a scale of 2 give 32 + 32 + 16 = 80.
void TpRulerTool::updateMinimumLength() {
    const int32_t w0 = m_handles[kMove] != nullptr ? m_handles[kMove]->size().x : 0;
    const int32_t w1 = m_handles[kStart] != nullptr ? m_handles[kStart]->size().x : 0;
    m_minimumLength = w0 + w1 + int32_t(8 * guideview::uiScale());
}

void TpRulerTool::ensureMinimumLength() {
    if (length() >= m_minimumLength) {
        return;
    }
    // The angle comes from the slope without its sign; the comparisons with the centre below put
    // each distance on the right side. A level ruler from 190 to 210 with a minimum of 80 becomes
    // 160 to 240.
    const double a = std::atan(std::fabs(double(m_slope)));
    const int32_t h = m_minimumLength / 2;
    const float ox = float(std::cos(a) * h), oy = float(std::sin(a) * h);
    for (TpGuidePoint* p : {&m_start, &m_end}) {
        p->x = m_centre.x > p->x ? m_centre.x - ox : m_centre.x + ox;
        p->y = m_centre.y > p->y ? m_centre.y - oy : m_centre.y + oy;
    }
    refresh();
}

TpManipulatorPoint TpRulerTool::offsetFromLine(TpManipulatorPoint point, int32_t d) const {
    // Moves the point d pixels at right angles to the line, towards smaller y, or towards larger x
    // for a vertical line. From (100, 100) with d = 40, a level line gives (100, 60) and a slope
    // of 1 gives (128, 71).
    const double a = std::atan(double(m_slope));
    return TpManipulatorPoint(int32_t(point.x + std::sin(a) * d), int32_t(point.y - std::cos(a) * d));
}

void TpRulerTool::placeHandles() {
    if (m_handles[kMove] == nullptr) {
        return;
    }
    // At a scale of 1, three handles sit 40 pixels off the line and the close handle 85, in line
    // with the move handle.
    const int32_t offset = int32_t(40 * guideview::uiScale()), gap = int32_t(45 * guideview::uiScale());
    auto truncated = [](TpGuidePoint p) { return TpManipulatorPoint(int32_t(p.x), int32_t(p.y)); };
    m_handles[kStart]->setPosition(offsetFromLine(truncated(m_start), offset));
    m_handles[kEnd]->setPosition(offsetFromLine(truncated(m_end), offset));
    m_handles[kMove]->setPosition(offsetFromLine(truncated(m_centre), offset));
    m_closeAnchor = m_centre;
    m_handles[kClose]->setPosition(offsetFromLine(truncated(m_closeAnchor), offset + gap));
}

int TpRulerTool::handleAt(const TpPenEvent& pen) const {
    // Where handles overlap, the lowest index wins.
    for (int i = 0; i < 4; ++i) {
        if (m_handles[size_t(i)] != nullptr && m_handles[size_t(i)]->hitTest(pen)) {
            return i;
        }
    }
    return -1;
}

void TpRulerTool::snapPoint(float& x, float& y, og_spline* curve) {
    (void)curve;
    // The vertical and level cases keep the division by m and the square of m out of reach of the
    // extreme slopes.
    if (std::fabs(m_slope) == kVerticalSlope) {
        x = m_start.x;
    } else if (std::fabs(m_slope) < kFlat) {
        y = m_start.y;
    } else {
        const float m = m_slope;
        // c belongs to the line through the point at right angles to the ruler, b to the ruler
        // itself, and x and y become their crossing. With slope 1 through (0, 0), the point (10,
        // 0) gives c = 10 and b = 0, so it lands on (5, 5). c needs the old x, so it is computed
        // before x is replaced.
        const float c = x / m + y, b = m_start.y - m * m_start.x;
        x = (c - b) * m / (m * m + 1.0f);
        y = c - x / m;
    }
}

// ---- drawing ------------------------------------------------------------------------------------------

bool TpRulerTool::viewRectChanged() const {
    int32_t w = 0, h = 0;
    guideview::viewSize(w, h);
    // Compares with the view size that buildStrip recorded, so the answer stays true until the
    // strip is built again.
    return m_stripViewRect[0] != 0 || m_stripViewRect[1] != 0 || m_stripViewRect[2] != w || m_stripViewRect[3] != h;
}

void TpRulerTool::releaseOverlay() {
    // m_shownImage may still hold the old image, which lets refresh find and replace it in the
    // view.
    m_overlayImage = nullptr;
    if (m_layerStack >= 0) {
        PaintManager::Instance().DeleteLayerStack(m_layerStack);
        m_layerStack = -1;
    }
}

void TpRulerTool::drawOverlay() {
    int32_t w = 0, h = 0;
    guideview::viewSize(w, h);
    if (w <= 0 || h <= 0) {
        return;
    }
    // Its destructor also restores the paint state on the early return below.
    TpGuidePaintState saved;
    TpGuidePoint ends[2];
    clipLineToView(m_start.x, m_start.y, m_slope, float(w), float(h), ends);
    m_overlayPosition[0] = m_overlayPosition[1] = 0;
    // The stack paints into the image it was created with, so it is reused just when both still
    // exist.
    if (m_overlayImage != nullptr && m_layerStack >= 0) {
        reuseGuideStack(m_layerStack);
    } else {
        if (m_overlayImage == nullptr) {
            om::RefPtr<ilKVMemoryImg> image = new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved);
            image->validate();
            m_overlayImage = image;
            m_shownImage = m_overlayImage;
        }
        if (m_layerStack >= 0) {
            PaintManager::Instance().DeleteLayerStack(m_layerStack);
        }
        m_layerStack = createGuideStack(m_viewerParms, m_overlayImage.get());
        if (m_layerStack < 0) {
            return;
        }
    }
    strokeGuidePasses({ends[0], ends[1]}, false, 0, TpGuideFlow::kMaximum, false);
    // The white mark of radius 4 under a black one of radius 3 leaves a ring one pixel wide. The
    // marks must come before finishGuideStack, which ends the batch update the passes opened.
    for (TpGuidePoint at : {m_start, m_end}) {
        strokeGuideMark(at, 4.0f, 1.0f);
        strokeGuideMark(at, 3.0f, 0.0f);
    }
    finishGuideStack(m_layerStack, m_overlayImage.get());
    // The strip is skipped while a handle is dragged; onHandleReleased clears the flag and
    // refreshes to bring it back.
    if (!m_suppressStrip) {
        // The copy is taken before the strip is mixed into the overlay image, because
        // setPaintingMode shows this plain version during a stroke.
        m_plainOverlayImage = ilKVMemoryImg::createCopy(m_overlayImage.get());
        buildRotatedStrip();
        if (m_rotatedStripImage != nullptr) {
            int32_t dx = 0, dy = 0;
            stripOffset(dx, dy);
            const int32_t k = m_rotatedStripImage->size.x, l = m_rotatedStripImage->size.y;
            // The strip is centred on the view and then shifted. A strip 1000 wide in a view of
            // 800 starts at -100 plus dx, and writeUnder leaves out what falls outside.
            writeUnder(m_overlayImage.get(), m_rotatedStripImage.get(), (w - k) / 2 + dx, (h - l) / 2 + dy);
        }
    }
    saved.restore();
}

void TpRulerTool::buildStrip() {
    int32_t w = 0, h = 0;
    guideview::viewSize(w, h);
    m_stripViewRect[0] = m_stripViewRect[1] = 0;
    m_stripViewRect[2] = w;
    m_stripViewRect[3] = h;
    m_stripImage = nullptr;
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    om::RefPtr<ilImage> slice =
        resources != nullptr ? resources->loadImage(omString::IString(u"tool_ruler_slice.png"), false) : nullptr;
    // Without the slice image there is no strip, and the line and marks are shown alone.
    if (slice == nullptr) {
        return;
    }
    int32_t s = 0, t = 0;
    const std::vector<uint8_t> px = rgbaPixels(slice.get(), s, t);
    if (s <= 0 || t <= 0) {
        return;
    }
    // The strip has to span the view's diagonal to reach across it at any angle. For 800 by 600
    // the diagonal is 1000; slices 300 wide give n = 3 and a strip of four slices, 1200 pixels.
    const int32_t n = int32_t(std::sqrt(double(w) * w + double(h) * h) + 0.5) / s;
    const int32_t sw = s * (n + 1);
    om::RefPtr<ilKVMemoryImg> strip = new ilKVMemoryImg(sw, t, 1, 4, ilUChar, ilInterleaved);
    strip->validate();
    for (int32_t i = 0; i <= n; ++i) {
        strip->setTile(i * s, 0, 0, s, t, 1, px.data(), i * s, 0, 0, s, t, 1, nullptr);
    }
    m_stripImage = strip;
}

void TpRulerTool::buildRotatedStrip() {
    // A strip built for another view size may be too short, so it is dropped and rebuilt here.
    if (viewRectChanged()) {
        m_stripImage = nullptr;
    }
    if (m_stripImage == nullptr) {
        buildStrip();
    }
    // The arc tangent lies between -90 and 90 degrees, and negative angles are brought into the
    // positive range: a slope of -1 gives -45 and then 315.
    double d = std::atan(double(m_slope)) * 180.0 / kRulerToolPi;
    while (d > 360.0) {
        d -= 360.0;
    }
    while (d < 0.0) {
        d += 360.0;
    }
    m_stripRotation = float(d);
    m_rotatedStripImage = nullptr;
    if (m_stripImage == nullptr) {
        return;
    }
    // The read transform lives in the image: turn a view of the strip, never the strip itself.
    om::RefPtr<ilKVMemoryImg> work = new ilKVMemoryImg(m_stripImage.get());
    const int32_t w = m_stripImage->size.x, h = m_stripImage->size.y;
    ilImage::setReadTransform(work.get(), 1.0f, 1.0f, d < 0.001 ? 0.0f : float(d), w / 2.0f, h / 2.0f);
    int32_t bw = 0, bh = 0, bx = 0, by = 0;
    work->transformedBounds(0.0f, 0.0f, float(w), float(h), bw, bh, bx, by);
    // When the turned strip would be empty or larger than the allowed canvas, m_rotatedStripImage
    // stays null and drawOverlay leaves the strip out.
    if (bw <= 0 || bh <= 0 || !PaintManager::Instance().IsCanvasSizeAllowed(bw, bh)) {
        return;
    }
    std::vector<uint8_t> pixels(size_t(bw) * size_t(bh) * 4, 0);
    work->readResampled(0.0f, 0.0f, float(w), float(h), pixels.data(), 0, 0, bw, bh);
    om::RefPtr<ilKVMemoryImg> rotated = new ilKVMemoryImg(bw, bh, 1, 4, ilUChar, ilInterleaved);
    rotated->setTile(0, 0, 0, bw, bh, 1, pixels.data(), 0, 0, 0, bw, bh, 1, nullptr);
    m_rotatedStripImage = rotated;
}

// The shift puts the strip's centre 100 pixels from the line, on the side of the handles. In a
// view of 800 by 600 with a level line at y = 250, P is (400, 400) and its closest point (400,
// 250), so dy is -150 and the strip's centre moves from y = 300 to 150.
void TpRulerTool::stripOffset(int32_t& dx, int32_t& dy) const {
    const double a = std::atan(double(m_slope));
    const double w = m_overlayImage != nullptr ? m_overlayImage->size.x : 0;
    const double h = m_overlayImage != nullptr ? m_overlayImage->size.y : 0;
    const double px = w / 2 - std::sin(a) * 100, py = h / 2 + std::cos(a) * 100;
    // The closest point to P on the line through the ends.
    const double ux = double(m_end.x) - m_start.x, uy = double(m_end.y) - m_start.y;
    const double uu = ux * ux + uy * uy;
    double qx = m_start.x, qy = m_start.y;
    // With both ends on one point there is no direction to project on, and the start point is used
    // instead of dividing by zero.
    if (uu > 0) {
        const double t = ((px - m_start.x) * ux + (py - m_start.y) * uy) / uu;
        qx = m_start.x + t * ux;
        qy = m_start.y + t * uy;
    }
    dx = int32_t(qx - px);
    dy = int32_t(qy - py);
}

void TpRulerTool::setPaintingMode(bool on) {
    if (m_overlayImage != nullptr && m_plainOverlayImage != nullptr) {
        ilImage* wanted = on ? m_plainOverlayImage.get() : m_overlayImage.get();
        // The view knows the overlay by its current image, so m_shownImage changes after the swap
        // and must keep naming what the view holds.
        if (wanted != m_shownImage.get()) {
            if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
                view->replaceOverlayImage(m_shownImage.get(), wanted, false);
            }
            m_shownImage = wanted;
        }
    }
    // The mode is recorded even when there are no images yet, and refresh picks the image by it.
    m_paintingMode = on;
}

void TpRulerTool::setOverlayOpacity(float opacity) {
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        view->setOverlayOpacity(m_shownImage.get(), opacity, false);
    }
}

void TpRulerTool::refresh() {
    placeHandles();
    // drawOverlay can assign m_shownImage, so the image the view still holds is remembered first.
    const om::RefPtr<ilImage> before = m_shownImage;
    drawOverlay();
    // The overlay shows the drawn image again (a new one after the overlay was released).
    const om::RefPtr<ilImage> now = m_paintingMode && m_plainOverlayImage != nullptr ? m_plainOverlayImage : m_overlayImage;
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && before != nullptr && now != nullptr &&
                                                    before != now && view->hasOverlay(before.get())) {
        view->replaceOverlayImage(before.get(), now.get(), false);
    }
    m_shownImage = now;
    updateHUDText();
}

void TpRulerTool::commitRedraw() {
    PaintManager& pm = PaintManager::Instance();
    // Proxy mode is left first, so the redraw shows the document's own stack.
    if (pm.IsInProxyMode(PaintManager::kCurrent)) {
        pm.ExitProxyMode(PaintManager::kCurrent);
    }
    TpToolViewServices::current().redrawCanvas();
}

omString::IString TpRulerTool::hudText() const {
    float cx = m_centre.x, cy = m_centre.y;
    // The ruler is kept in view pixels but the readout gives canvas coordinates.
    PaintManager::Instance().ViewToCanvas(cx, cy, PaintManager::kCurrent);
    // Ends (100, 50) and (300, 150) have slope 0.5, which is 26.57 degrees and reads as 27; a
    // vertical ruler reads 90.
    const double angle = std::atan(double(m_slope)) * 180.0 / kRulerToolPi;
    char line[160];
    // The localised word is an argument, never the format.
    std::snprintf(line, sizeof line, "x, y: ( %i, %i )    %s: %.0f\u00b0", int(cx), int(cy),
                  guideview::localized(u"Angle").asUTF8(), angle);
    return omString::IString(line, omString::kUTF8Encoding);
}

void TpRulerTool::updateHUDText() { TpHudReadout::instance().setHUDText(hudText()); }

// ---- show and hide ------------------------------------------------------------------------------------

void TpRulerTool::show() {
    // The ends are moved to the middle when the strip was still suppressed or the view size
    // changed; otherwise the ruler returns where it was.
    if (m_suppressStrip) {
        recentre();
        m_suppressStrip = false;
    } else if (viewRectChanged()) {
        releaseOverlay();
        recentre();
    }
    // The image has to be drawn before it can be added to the view as an overlay.
    drawOverlay();
    m_shownImage = m_overlayImage;
    updateHUDText();
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        view->addOverlay(m_shownImage.get(), m_overlayPosition, false, 1.0f, true);
    }
    // The minimum length depends on the handles' sizes, so they are created first. The last
    // placeHandles is needed because ensureMinimumLength returns without a refresh when the ruler
    // is long enough.
    createHandles();
    updateMinimumLength();
    ensureMinimumLength();
    placeHandles();
    // The flag keeps a second show without a hide from connecting the same listeners twice.
    if (!listenersConnected()) {
        if (TpPindleToolManager* manager = pindleToolManager()) {
            m_penUpConnection = omRTB::connect(manager->penUpCallbacks, this, &TpRulerTool::onPenUpList, trackingConnections);
            m_hoverConnection = omRTB::connect(manager->penHoverCallbacks, this, &TpRulerTool::onHover, trackingConnections);
            m_viewResizedConnection =
                omRTB::connect(manager->viewResizedCallbacks, this, &TpRulerTool::onViewResized, trackingConnections);
        }
        setListenersConnected(true);
    }
    if (m_viewNotifyConnection == nullptr) {
        if (TpPindleViewController* view = TpPindleViewController::current()) {
            m_viewNotifyConnection =
                omRTB::connect(view->viewChanged, this, &TpRulerTool::onViewNotified, trackingConnections);
        }
    }
    setActive(true);
    TpSnapTool::setCurrent(this);
    setToolPaneState(true);
    guideview::markGuideGroup(true);
    guideview::showOptionsPanel(true);
    commitRedraw();
}

void TpRulerTool::hide() {
    endBrushStroke();
    // Leaving painting mode puts the full overlay back, so the removal below names the image the
    // view holds.
    if (m_paintingMode) {
        setPaintingMode(false);
    }
    if (TpPindleToolManager* manager = pindleToolManager()) {
        manager->penUpCallbacks.disconnect(m_penUpConnection);
        manager->penHoverCallbacks.disconnect(m_hoverConnection);
        manager->viewResizedCallbacks.disconnect(m_viewResizedConnection);
    }
    m_penUpConnection = m_hoverConnection = m_viewResizedConnection = nullptr;
    setListenersConnected(false);
    deleteHandles();
    m_activeHandle = -1;
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        view->removeOverlay(m_shownImage.get(), false, true);
    }
    setActive(false);
    TpSnapTool::clearCurrent();
    TpToolViewServices::current().redrawCanvas();
    setToolPaneState(false);
    // While the selector switches between guides it is still active, and its pane entry and
    // options bar stay on.
    if (!guideview::selectorActive(toolManager())) {
        guideview::markGuideGroup(false);
        guideview::showOptionsPanel(false);
    }
    // The strips are rebuilt at the next show; the overlay image and its layer stack are kept and
    // reused.
    m_stripImage = nullptr;
    m_rotatedStripImage = nullptr;
}

void TpRulerTool::createHandles() {
    // The four objects are new at each call, so their listeners have to be connected again below.
    deleteHandles();
    m_handles[kMove] = std::make_unique<TpMoveManipulator>();
    m_handles[kStart] = std::make_unique<TpRulerRotateManipulator>();
    m_handles[kEnd] = std::make_unique<TpRulerRotateManipulator>();
    m_handles[kClose] = std::make_unique<TpCloseManipulator>();
    for (auto& h : m_handles) {
        h->ensureOverlay();
        omRTB::connect(h->penDownListeners, this, &TpRulerTool::onHandlePressed, trackingConnections);
        omRTB::connect(h->penUpListeners, this, &TpRulerTool::onHandleReleased, trackingConnections);
    }
    auto* move = static_cast<TpMoveManipulator*>(m_handles[kMove].get());
    omRTB::connect(move->moved, this, &TpRulerTool::onMoveHandleDragged, trackingConnections);
    omRTB::connect(move->resetRequested, this, &TpRulerTool::onMoveHandleDoubleTap, trackingConnections);
    // Both end handles report to onEndHandleDragged, which tells them apart by m_activeHandle, but
    // a double tap has its own method for each end.
    auto* first = static_cast<TpRulerRotateManipulator*>(m_handles[kStart].get());
    omRTB::connect(first->positionChanged, this, &TpRulerTool::onEndHandleDragged, trackingConnections);
    omRTB::connect(first->resetRequested, this, &TpRulerTool::straightenStart, trackingConnections);
    auto* second = static_cast<TpRulerRotateManipulator*>(m_handles[kEnd].get());
    omRTB::connect(second->positionChanged, this, &TpRulerTool::onEndHandleDragged, trackingConnections);
    omRTB::connect(second->resetRequested, this, &TpRulerTool::straightenEnd, trackingConnections);
    auto* close = static_cast<TpCloseManipulator*>(m_handles[kClose].get());
    omRTB::connect(close->clicked, this, &TpRulerTool::onCloseClicked, trackingConnections);
}

void TpRulerTool::deleteHandles() {
    for (auto& h : m_handles) {
        h.reset();
    }
}

void TpRulerTool::showHandles(bool on) {
    handleSet().setVisible(on);
}

// ---- pen ------------------------------------------------------------------------------------------------

void TpRulerTool::penUp(const TpPenEvent& event) {
    handleSet().penUp(event);
}

void TpRulerTool::setSnapOpacity(float opacity) {
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        view->setOverlayOpacity(m_shownImage.get(), opacity, false);
    }
}

void TpRulerTool::snapStrokeDown(const TpPenEvent& pen) {
    m_activeHandle = handleAt(pen);
    // Off the handles the press starts a stroke. The handles, the strip and most of the opacity go
    // so that the canvas can be seen, and snapStrokeUp brings them back.
    if (m_activeHandle < 0) {
        clearDoubleTap();
        startBrushStroke(pen);
        showHandles(false);
        setPaintingMode(true);
        setSnapOpacity(0.3f);
        commitRedraw();
        return;
    }
    updateDoubleTap(true);
    if (isDoubleTap()) {
        TpManipulator* h = m_handles[size_t(m_activeHandle)].get();
        m_activeHandle = -1;
        // This is the manipulator's own reset, not that of the unique_ptr. The active handle is
        // cleared first, so later moves of this press drag nothing.
        h->reset();
        return;
    }
    // The drag methods measure the pen's travel from this point, and onHandlePressed needs
    // m_activeHandle, so both are set before the handle gets the press.
    m_penDownPosition = TpManipulator::roundedPoint(pen);
    m_handles[size_t(m_activeHandle)]->penDown(pen);
    setDraggingHandle();
    m_handles[size_t(m_activeHandle)]->setState(2);
}

void TpRulerTool::snapStrokeMove(const TpPenEvent& pen) {
    if (isPaintingStroke()) {
        continueBrushStroke(pen);
    } else if (isDraggingHandle() && m_activeHandle >= 0) {
        m_handles[size_t(m_activeHandle)]->penDrag(pen);
    }
}

void TpRulerTool::snapStrokeUp(const TpPenEvent& pen) {
    // The second tap was already dealt with on pen down, so there is no handle to release.
    if (isDoubleTap()) {
        endBrushStroke();
        return;
    }
    if (isDraggingHandle()) {
        if (m_activeHandle >= 0) {
            TpManipulator* h = m_handles[size_t(m_activeHandle)].get();
            // The handle stays highlighted if the pen is lifted over it.
            h->setState(h->hitTest(pen) ? 1 : 0);
            m_activeHandle = -1;
            h->penUp(pen);
        }
        endBrushStroke();
        return;
    }
    // Read before endBrushStroke ends the stroke it asks about.
    const bool painted = isPaintingStroke();
    endBrushStroke();
    if (painted && m_paintingMode) {
        showHandles(true);
        setPaintingMode(false);
        setSnapOpacity(1.0f);
        commitRedraw();
    }
}

// ---- handles --------------------------------------------------------------------------------------------

void TpRulerTool::onHandlePressed(const TpPenEvent& event) {
    (void)event;
    if (m_activeHandle == kClose || m_activeHandle < 0) {
        return;
    }
    // From here to the release the overlay is drawn without the strip, which spares building and
    // turning it at each step.
    m_suppressStrip = true;
    const TpGuidePoint from = m_activeHandle == kMove ? m_centre : m_activeHandle == kStart ? m_start : m_end;
    m_dragOrigin = TpManipulatorPoint(int32_t(from.x), int32_t(from.y));
    PaintManager::Instance().SyncCurrentLayer(true, false);
    TpHudReadout::instance().showHUD();
}

void TpRulerTool::onHandleReleased(const TpPenEvent& event) {
    (void)event;
    if (!m_suppressStrip) {
        return;  // the close handle, or a release without a press
    }
    // Cleared before refresh, so that drawOverlay adds the strip again.
    m_suppressStrip = false;
    refresh();
    commitRedraw();
    PaintManager::Instance().SetGuideSnapActive(false);
    TpHudReadout::instance().hideHUD();
}

void TpRulerTool::onMoveHandleDragged(const TpManipulatorPoint& pen) {
    // The shift is the wanted centre minus the present one, so steps do not add up errors. With an
    // origin of 200, a press at 210, the pen at 250 and the centre already at 230, it is 10.
    const int32_t sx = int32_t(m_dragOrigin.x + pen.x - m_penDownPosition.x - m_centre.x);
    const int32_t sy = int32_t(m_dragOrigin.y + pen.y - m_penDownPosition.y - m_centre.y);
    m_start = {m_start.x + float(sx), m_start.y + float(sy)};
    m_end = {m_end.x + float(sx), m_end.y + float(sy)};
    updateSlope();
    refresh();
    commitRedraw();
}

void TpRulerTool::onEndHandleDragged(const TpManipulatorPoint& pen) {
    if (m_activeHandle != kStart && m_activeHandle != kEnd) {
        return;
    }
    const TpGuidePoint before[2] = {m_start, m_end};
    TpGuidePoint& moved = m_activeHandle == kStart ? m_start : m_end;
    // The end follows the pen's travel, not its position, because the handle sits beside the line.
    // With an origin of 300, a press at 310 and the pen at 350, the end goes to 340.
    moved = {float(m_dragOrigin.x + pen.x - m_penDownPosition.x), float(m_dragOrigin.y + pen.y - m_penDownPosition.y)};
    // A step that would make the ruler shorter than its handles allow is refused as a whole.
    if (length() < m_minimumLength) {
        m_start = before[0];
        m_end = before[1];
        return;
    }
    updateSlope();
    refresh();
    commitRedraw();
}

void TpRulerTool::onMoveHandleDoubleTap() {
    recentre();
    refresh();
    commitRedraw();
}

void TpRulerTool::straighten(int endHandle) {
    const TpGuidePoint tapped = endHandle == kStart ? m_start : m_end;
    float* a = nullptr;
    float* b = nullptr;
    // A slope steeper than 0.5, about 27 degrees, turns vertical and the rest turn level, through
    // the tapped end: a ruler at 30 degrees, slope 0.58, becomes vertical.
    if (std::fabs(m_slope) > 0.5f) {
        m_start.x = m_end.x = tapped.x;
        m_slope = kVerticalSlope;
        a = &m_start.y, b = &m_end.y;
    } else {
        m_start.y = m_end.y = tapped.y;
        m_slope = 0.0f;
        a = &m_start.x, b = &m_end.x;
    }
    int32_t lo = int32_t(std::min(*a, *b)), hi = int32_t(std::max(*a, *b));
    // A ruler that comes out too short grows from its middle: 190 to 210 with a minimum of 80
    // becomes 160 to 240. The start takes the smaller coordinate, so the ends may change places.
    if (hi - lo < m_minimumLength) {
        const int32_t mid = lo + (hi - lo) / 2;
        lo = mid - m_minimumLength / 2;
        hi = mid + m_minimumLength / 2;
    }
    *a = float(lo);
    *b = float(hi);
    // The slope was set exactly above, so just the centre needs computing.
    updateCentre();
    refresh();
    commitRedraw();
}

void TpRulerTool::onHover(const TpPenEvent& event) {
    handleSet().highlight(event);
}

void TpRulerTool::onViewResized() {
    if (!isActive()) {
        return;
    }
    const om::RefPtr<ilImage> old = m_shownImage;
    releaseOverlay();
    // With no shown image, refresh skips its own replacement, and the old overlay is swapped
    // below, where its position is set as well.
    m_shownImage = nullptr;
    refresh();
    if (TpLSVBase* view = guideview::overlayView();
        view != nullptr && old != nullptr && m_shownImage != nullptr) {
        view->replaceOverlayImage(old.get(), m_shownImage.get(), false);
        view->moveOverlay(m_shownImage.get(), m_overlayPosition, false);
    }
    commitRedraw();
}

void TpRulerTool::onViewNotified() {
    if (isActive()) {
        // Going through deactivate and activate lets the brush action, when there is one, receive
        // both events; the show that follows centres the ruler again if the view size changed.
        deactivate();
        activate();
    }
}
