/*
 * Implements a ruler bent through three control points: it builds a curve from them, shows it as a
 * canvas overlay, moves points onto it and lets handles edit it. A pen press goes to the handle
 * beneath it or else starts a brush stroke. Handle callbacks change the control points and then
 * rebuild the spline, the handle positions and the overlay, in that order. Edits are computed from
 * a snapshot of the points taken at the press, and the offset, scale and angle of a drag are
 * folded into running totals at release, which feed the HUD and the undo actions.
 */
#include "Tools/Guides/CurveRulerTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/View/PindleViewController.h"
#include "CurveKernel/Conics/OgConicBuild.h"
#include "CurveKernel/Knots/OgSplineEdit.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "CurveKernel/Spline/OgEval.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineGeometry.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/HudText.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/GuideToolViews.h"

namespace {

constexpr double kCurveRulerToolPi = std::numbers::pi;
constexpr int kSamples = 200;
// Every extension step moves 0.05 along the parameter; a curve that never leaves the view stops here.
constexpr int kMaxExtensionSteps = 2000;
// 55-degree steps come back to the start after 72 tries.
constexpr int kMaxHandleTries = 72;
// Only the starting value of the curve member; the constructor replaces these points at once with
// ones taken from the view size.
constexpr CurveRulerPoint kConstructionPoints[3] = {{500, 500}, {1000, 1000}, {1500, 500}};

// Turns v about the origin by r radians: (1, 0) turned by 90 degrees becomes (0, 1).
CurveRulerPoint rotated(CurveRulerPoint v, double r) {
    const double c = std::cos(r), s = std::sin(r);
    return {float(v.x * c - v.y * s), float(v.x * s + v.y * c)};
}

float distance(CurveRulerPoint a, CurveRulerPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Cuts towards zero, so 12.9 becomes 12 and -0.7 becomes 0.
TpManipulatorPoint truncated(float x, float y) { return TpManipulatorPoint(int32_t(x), int32_t(y)); }

}  // namespace

// Clamps in place and returns the value from before, so a caller can tell whether it was changed:
// 12 in the range 0 to 10 leaves 10 and returns 12.
float clampToRange(float& value, float low, float high) {
    const float before = value;
    if (value < low) {
        value = low;
    } else if (value > high) {
        value = high;
    }
    return before;
}

// ---- renderer ---------------------------------------------------------------------------------------------

void TpCurveRulerRenderer::sampleCurve(og_spline* spline, std::vector<TpGuidePoint>& points) {
    points.clear();
    points.reserve(kSamples + 1);
    double range[2] = {0.0, 0.0};
    if (spline == nullptr || og_spline_domain(spline, range) < 0) {
        return;
    }
    for (int i = 0; i <= kSamples; ++i) {
        double p[2] = {0.0, 0.0};
        const double t = range[0] + (range[1] - range[0]) / kSamples * i;
        if (og_spline_point(t, spline, p) == 0 && std::isfinite(p[0]) && std::isfinite(p[1])) {
            points.push_back({float(p[0]), float(p[1])});
        }
    }
}

// Trims only the two ends. A stretch that leaves the rectangle and comes back is kept, so the line
// stays in one piece: out, in, out, in, out becomes in, out, in. If no point is inside, the first
// erase empties the list.
void TpCurveRulerRenderer::trimToRect(std::vector<TpGuidePoint>& points, float x0, float y0, float x1, float y1) {
    auto inside = [&](const TpGuidePoint& p) { return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1; };
    if (!points.empty() && !inside(points.front())) {
        const auto first = std::find_if(points.begin(), points.end(), inside);
        points.erase(points.begin(), first);
    }
    if (!points.empty() && !inside(points.back())) {
        const auto last = std::find_if(points.rbegin(), points.rend(), inside);
        // The base of a reverse iterator is the element after it, so the last inside point itself
        // is kept.
        points.erase(last.base(), points.end());
    }
}

om::RefPtr<ilImage> TpCurveRulerRenderer::render(og_spline* spline, int32_t width, int32_t height) {
    std::vector<TpGuidePoint> points;
    sampleCurve(spline, points);
    // The ends may run at most 1000 pixels beyond the view, so a far extension does not swell the
    // image.
    trimToRect(points, -1000.0f, -1000.0f, float(width) + 1000.0f, float(height) + 1000.0f);
    if (points.empty()) {
        return nullptr;
    }
    float mx = 0.0f, my = 0.0f;
    for (const TpGuidePoint& p : points) {
        mx = std::max(mx, std::fabs(p.x));
        my = std::max(my, std::fabs(p.y));
    }
    // Points keep their view coordinates because the overlay is placed at (0, 0); the size
    // therefore follows from the largest coordinates, not from the curve's own extent. An mx of
    // 899.6 gives 900 + 56 = 956.
    const int32_t w = int32_t(mx + 0.5f) + 56, h = int32_t(my + 0.5f) + 56;
    if (!PaintManager::Instance().IsCanvasSizeAllowed(w, h)) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> image = new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved);
    image->validate();
    drawGuideLine(image.get(), points, false, 2, TpGuideFlow::kMaximum, true);
    return image;
}

// ---- handle kinds -------------------------------------------------------------------------------------------

const char16_t* TpCurveRulerControlPtManipulator::imageName(int state) const {
    // The pen code below sets 2 while a handle is held, and at release 1 if the pen is still over
    // it, else 0. Other states have no image.
    return state == 0                 ? u"tool_CurveRuler_handle.png"
           : state == 1 || state == 2 ? u"tool_CurveRuler_handle_over.png"
                                      : nullptr;
}

const char16_t* TpCurveRulerDotManipulator::imageName(int state) const {
    return state >= 0 && state <= 2 ? u"tool_CurveRuler_handle_small.png" : nullptr;
}

// ---- the tool -------------------------------------------------------------------------------------------

TpCurveRulerTool::TpCurveRulerTool(omToolManager* manager) : TpSnapGuideTool(manager), m_curve(kConstructionPoints) {
    // The held splines are freed through the kernel's class table, which nothing else may have set up yet.
    og_init();
    int32_t w = 0, h = 0;
    guideview::viewSize(w, h);
    // Without a view size all three default points fall on (0, 0). The flag makes show place them
    // again once the view has a size.
    m_resetAtShow = w <= 0 || h <= 0;
    resetPoints();
    buildSpline();
    // The view controller may not exist yet; show makes this connection later if it is still
    // missing.
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        m_viewNotifyConnection =
            omRTB::connect(view->viewChanged, this, &TpCurveRulerTool::onViewChanged, receiverConnections);
    }
}

TpCurveRulerTool::~TpCurveRulerTool() {
    if (isActive()) {
        endBrushStroke();
        // Another tool may have become the current snap tool meanwhile, and its registration must
        // not be cleared.
        if (TpSnapTool::current() == this) {
            TpSnapTool::clearCurrent();
        }
    }
    deleteHandles();
    removeOverlay();
    receiverConnections.clear();
    m_spline = nullptr;
}

// The defaults are fractions of the view: 1000 by 800 pixels gives (350, 280), (500, 520) and
// (650, 280), a symmetric bend around the middle point.
void TpCurveRulerTool::resetPoints() {
    int32_t w = 0, h = 0;
    guideview::viewSize(w, h);
    m_curve.setPoint(0, {0.35f * float(w), 0.35f * float(h)});
    m_curve.setPoint(1, {0.5f * float(w), 0.65f * float(h)});
    m_curve.setPoint(2, {0.65f * float(w), 0.35f * float(h)});
}

// Takes the points as given. The shape limits of isValidShape are applied by the handle edits, not
// here.
void TpCurveRulerTool::setPoints(CurveRulerPoint p0, CurveRulerPoint p1, CurveRulerPoint p2) {
    m_curve.setPoint(0, p0);
    m_curve.setPoint(1, p1);
    m_curve.setPoint(2, p2);
    rebuild();
}

// Both arms from the middle point must be at least 150 pixels long and the bend must pass the
// smoothness test. The negated comparison also rejects distances that are not a number.
bool TpCurveRulerTool::isValidShape(CurveRulerPoint p0, CurveRulerPoint p1, CurveRulerPoint p2) {
    if (!(distance(p0, p1) >= 150.0f && distance(p1, p2) >= 150.0f)) {
        return false;
    }
    const CurveRulerPoint points[3] = {p0, p1, p2};
    return CurveRulerGeometry::isSmoothEnough(points, 25.0f);
}

// Builds the spline over parameters 0 to 1 from the quadratic's control points, then lengthens
// each end that lies inside the view until it leaves it, so that the ruler crosses the whole view.
void TpCurveRulerTool::buildSpline() {
    const QuadraticCurve& q = m_curve.curve();
    const double p0[2] = {q.P0.x, q.P0.y}, c[2] = {q.P1.x, q.P1.y}, p2[2] = {q.P2.x, q.P2.y};
    const double t0 = 0.0, t1 = 1.0;
    og_spline* spline = og_conic_arc(p0, c, p2, 1.0, &t0, &t1, 2, -1);
    if (spline == nullptr) {
        return;  // the previous curve stays
    }
    int32_t w = 0, h = 0;
    guideview::viewSize(w, h);
    // The quadratic can be evaluated beyond 0 to 1, which is how the extension is searched for. A
    // point that is not finite counts as outside and so ends the search.
    auto inside = [&](double t) {
        const CurveRulerPoint p = q.pointAt(float(t));
        return std::isfinite(p.x) && std::isfinite(p.y) && 0.0f <= p.x && p.x <= float(w) && 0.0f <= p.y &&
               p.y <= float(h);
    };
    if (inside(1.0)) {
        // Steps to the first parameter outside the view. If the curve crosses the border at 1.22,
        // the end goes to about 1.25, slightly past the border. An end already outside is not
        // extended.
        double t = 1.0;
        for (int i = 0; i < kMaxExtensionSteps && inside(t); ++i) {
            t += 0.05;
        }
        og_spline_extend_end(spline, t);
    }
    // The same search backwards from the start, with parameters below 0.
    if (inside(0.0)) {
        double t = 0.0;
        for (int i = 0; i < kMaxExtensionSteps && inside(t); ++i) {
            t -= 0.05;
        }
        og_spline_extend_start(spline, t);
    }
    m_spline = new OgSplineRef(spline);
}

// Gives the caller a holder with its own copy of the spline, so later edits of the ruler do not
// reach it; null while there is no curve.
om::RefPtr<OgSplineRef> TpCurveRulerTool::copySpline() const {
    if (m_spline == nullptr || m_spline->get() == nullptr) {
        return nullptr;
    }
    return new OgSplineRef(og_copy_spline(m_spline->get(), nullptr, nullptr));
}

// Moves the point to the nearest point of the given curve, or of the guide's own curve when null
// is passed. Both coordinates are written only after every kernel call has succeeded, so a failure
// leaves the point as it was; nearCurve relies on that.
void TpCurveRulerTool::snapPoint(float& x, float& y, og_spline* curve) {
    og_spline* spline = curve != nullptr ? curve : guideCurve();
    if (spline == nullptr) {
        return;
    }
    const double p[2] = {x, y};
    double t = 0.0, q[2] = {0.0, 0.0};
    if (og_spline_closest_parameter(spline, p, &t) != 0 || og_spline_point(t, spline, q) != 0 || !std::isfinite(q[0]) ||
        !std::isfinite(q[1])) {
        return;
    }
    x = float(q[0]);
    y = float(q[1]);
}

// The order matters: placing the handles measures distances to the curve, and the overlay is
// painted from it, so the spline must be new before both. Placing does nothing without handles and
// rerender does nothing while the tool is inactive, so this may also run on a hidden tool.
void TpCurveRulerTool::rebuild() {
    buildSpline();
    placeHandles(kNone, {});
    rerender();
    commitRedraw();
}

void TpCurveRulerTool::commitRedraw() {
    PaintManager& pm = PaintManager::Instance();
    if (pm.IsInProxyMode(PaintManager::kCurrent)) {
        pm.ExitProxyMode(PaintManager::kCurrent);
    }
    TpToolViewServices::current().redrawCanvas();
}

omString::IString TpCurveRulerTool::hudText() const {
    const double rotation =
        -(double(m_dragAngle) + m_totalRotation - m_dragStartAngle) * 180.0 / kCurveRulerToolPi;
    char line[200];
    // The localised words are arguments, never the format.
    std::snprintf(line, sizeof line, "x, y: ( %i, %i )    %s: %d%%    %s: %.0f\u00b0",
                  m_totalOffset.x + m_dragOffset.x, m_totalOffset.y + m_dragOffset.y,
                  guideview::localized(u"Scale").asUTF8(), int(m_dragScale * m_totalScale * 100.0f),
                  guideview::localized(u"Rotation").asUTF8(), rotation);
    return omString::IString(line, omString::kUTF8Encoding);
}

void TpCurveRulerTool::updateHUDText() { TpHudReadout::instance().setHUDText(hudText()); }

// ---- overlay --------------------------------------------------------------------------------------------

void TpCurveRulerTool::showOverlay() {
    int32_t w = 0, h = 0;
    guideview::viewSize(w, h);
    m_overlayImage = m_renderer.render(guideCurve(), w, h);
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_overlayImage != nullptr) {
        const int32_t at[2] = {0, 0};
        view->addOverlay(m_overlayImage.get(), at, false, 1.0f, true);
    }
}

void TpCurveRulerTool::rerender() {
    if (!isActive()) {
        return;
    }
    int32_t w = 0, h = 0;
    guideview::viewSize(w, h);
    // This reference keeps the old image alive until the view has exchanged it for the new one.
    const om::RefPtr<ilImage> old = m_overlayImage;
    om::RefPtr<ilImage> image = m_renderer.render(guideCurve(), w, h);
    // Without a new picture the old one stays on the screen.
    if (image == nullptr) {
        return;
    }
    m_overlayImage = image;
    if (TpLSVBase* view = guideview::overlayView()) {
        const int32_t at[2] = {0, 0};
        // The view may not hold the old image, for instance when the first render gave none; then
        // the new one is added instead.
        if (old != nullptr && view->hasOverlay(old.get())) {
            view->replaceOverlayImage(old.get(), image.get(), false);
        } else {
            view->addOverlay(image.get(), at, false, 1.0f, true);
        }
        view->moveOverlay(image.get(), at, false);
    }
    updateHUDText();
}

// The image is forgotten even when there is no view to remove it from, and a second call does
// nothing.
void TpCurveRulerTool::removeOverlay() {
    if (m_overlayImage == nullptr) {
        return;
    }
    if (TpLSVBase* view = guideview::overlayView()) {
        view->removeOverlay(m_overlayImage.get(), false, true);
    }
    m_overlayImage = nullptr;
}

void TpCurveRulerTool::setOverlayOpacity(float opacity) {
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_overlayImage != nullptr) {
        view->setOverlayOpacity(m_overlayImage.get(), opacity, false);
    }
}

// ---- handles ----------------------------------------------------------------------------------------------

void TpCurveRulerTool::createHandles() {
    deleteHandles();
    auto pressAndRelease = [this](TpManipulator& h) {
        omRTB::connect(h.penDownListeners, this, &TpCurveRulerTool::onHandlePressed, receiverConnections);
        omRTB::connect(h.penUpListeners, this, &TpCurveRulerTool::onHandleReleased, receiverConnections);
    };
    auto dragged = [this, &pressAndRelease](TpMoveManipulator& h) {
        pressAndRelease(h);
        omRTB::connect(h.moved, this, &TpCurveRulerTool::onHandleDragged, receiverConnections);
        omRTB::connect(h.resetRequested, this, &TpCurveRulerTool::reset, receiverConnections);
    };
    for (int i = kPoint0; i <= kPoint2; ++i) {
        auto h = std::make_unique<TpCurveRulerControlPtManipulator>();
        h->ensureOverlay();
        dragged(*h);
        m_handles[size_t(i)] = std::move(h);
    }
    // The dots take no callbacks. They stay hidden until a control handle is pulled away from its
    // point and then mark where the point really is. Clamping is off so that a dot can also mark a
    // point outside the view.
    for (int i = kDot0; i <= kDot2; ++i) {
        auto h = std::make_unique<TpCurveRulerDotManipulator>();
        h->setClampToView(false);
        h->ensureOverlay();
        h->hide();
        m_handles[size_t(i)] = std::move(h);
    }
    auto move = std::make_unique<TpMoveManipulator>();
    move->ensureOverlay();
    dragged(*move);
    m_handles[kMove] = std::move(move);
    auto flipper = std::make_unique<TpFlipManipulator>();
    flipper->ensureOverlay();
    omRTB::connect(flipper->clicked, this, &TpCurveRulerTool::flip, receiverConnections);
    m_handles[kFlip] = std::move(flipper);
    auto scale = std::make_unique<TpScaleManipulator>();
    scale->ensureOverlay();
    pressAndRelease(*scale);
    omRTB::connect(scale->scaleChanged, this, &TpCurveRulerTool::onScale, receiverConnections);
    omRTB::connect(scale->resetRequested, this, &TpCurveRulerTool::undoScale, receiverConnections);
    m_handles[kScale] = std::move(scale);
    auto rotate = std::make_unique<TpRotateManipulator>();
    rotate->ensureOverlay();
    pressAndRelease(*rotate);
    omRTB::connect(rotate->angleChanged, this, &TpCurveRulerTool::onRotate, receiverConnections);
    omRTB::connect(rotate->resetRequested, this, &TpCurveRulerTool::undoRotation, receiverConnections);
    m_handles[kRotate] = std::move(rotate);
    auto close = std::make_unique<TpCloseManipulator>();
    close->ensureOverlay();
    omRTB::connect(close->clicked, this, &TpCurveRulerTool::onCloseClicked, receiverConnections);
    m_handles[kClose] = std::move(close);
    // Placement comes last because it uses the whole set without checking each handle.
    placeHandles(kNone, {});
}

void TpCurveRulerTool::deleteHandles() {
    for (auto& h : m_handles) {
        h.reset();
    }
}

void TpCurveRulerTool::showHandles(bool on) {
    handleSet().setVisible(on);
}

// Gives the unit vector along the bisector of the two arms at the middle point, reversed. It stays
// on one side of the path from point 0 to point 2: with arms to (-1, -1) and (1, -1) it is (0, 1),
// away from the opening, and with the two ends exchanged it is (0, -1). With an arm of zero length
// it returns false and leaves nx and ny alone.
bool TpCurveRulerTool::outwardNormal(float& nx, float& ny) const {
    const CurveRulerPoint* p = m_curve.points();
    const CurveRulerPoint u{p[0].x - p[1].x, p[0].y - p[1].y}, w{p[2].x - p[1].x, p[2].y - p[1].y};
    const double lu = std::hypot(u.x, u.y), lw = std::hypot(w.x, w.y);
    if (!(lu > 0.0 && lw > 0.0)) {
        return false;
    }
    // The arc cosine gives the size of the angle but not its direction. The clamp is needed
    // because rounding can push the cosine just past 1, where acos has no result.
    const double g = std::acos(std::clamp((double(u.x) * w.x + double(u.y) * w.y) / (lu * lw), -1.0, 1.0));
    const CurveRulerPoint turned = rotated(u, g);
    // Turning the first arm by g must land on the second. If it misses by more than 5 degrees, the
    // way round in this direction is 360 degrees minus g.
    const double off = std::acos(std::clamp((double(turned.x) * w.x + double(turned.y) * w.y) / (lu * lw), -1.0, 1.0));
    const double angle = off > 5.0 * kCurveRulerToolPi / 180.0 ? 2.0 * kCurveRulerToolPi - g : g;
    const CurveRulerPoint half = rotated(u, angle / 2.0);
    const double l = std::hypot(half.x, half.y);
    if (!(l > 0.0)) {
        return false;
    }
    nx = float(-half.x / l);
    ny = float(-half.y / l);
    return true;
}

// If snapping fails, the point comes back unchanged, the distance is 0 and the place counts as
// near the curve.
bool TpCurveRulerTool::nearCurve(float x, float y) {
    float sx = x, sy = y;
    snapPoint(sx, sy, nullptr);
    return std::hypot(sx - x, sy - y) < 50.0f;
}

// Puts every handle at its place relative to the control points. The move handle stands for the
// whole set: createHandles and deleteHandles make and drop them together. An index from kPoint0 to
// kPoint2 marks a refused drag: that handle goes to the pen and its dot appears on the real point.
void TpCurveRulerTool::placeHandles(int index, TpManipulatorPoint penPoint) {
    if (m_handles[kMove] == nullptr) {
        return;
    }
    const CurveRulerPoint* p = m_curve.points();
    for (int i = 0; i < 3; ++i) {
        m_handles[size_t(i)]->setPosition(truncated(p[i].x, p[i].y));
        m_handles[size_t(i + kDot0)]->setPosition(truncated(p[i].x, p[i].y));
        m_handles[size_t(i + kDot0)]->hide();
    }
    if (index >= kPoint0 && index <= kPoint2) {
        m_handles[size_t(index)]->setPosition(penPoint);
        m_handles[size_t(index + kDot0)]->show();
    }
    // Used as it stands when outwardNormal fails. With the middle point at (500, 500) it puts move
    // at (500, 300), close at (500, 200) and flip at (500, 675).
    float nx = 0.0f, ny = 1.0f;
    outwardNormal(nx, ny);
    const CurveRulerPoint c = p[1];
    m_handles[kMove]->setPosition(truncated(c.x - 200 * nx, c.y - 200 * ny));
    m_handles[kClose]->setPosition(truncated(c.x - 300 * nx, c.y - 300 * ny));
    m_handles[kFlip]->setPosition(truncated(c.x + 175 * nx, c.y + 175 * ny));
    const CurveRulerPoint v{175 * nx, 175 * ny};
    // Starts from the flip handle's direction and turns in steps until a place at least 50 pixels
    // from the curve is found. Rotate and scale search in opposite directions, so their first
    // tries lie on either side of the flip handle. If no place is free, or there is no curve, the
    // first step is used.
    auto around = [&](double stepDegrees) {
        for (int k = 1; k <= kMaxHandleTries; ++k) {
            const CurveRulerPoint d = rotated(v, k * stepDegrees * kCurveRulerToolPi / 180.0);
            if (!nearCurve(c.x + d.x, c.y + d.y)) {
                return truncated(c.x + d.x, c.y + d.y);
            }
        }
        const CurveRulerPoint d = rotated(v, stepDegrees * kCurveRulerToolPi / 180.0);
        return truncated(c.x + d.x, c.y + d.y);
    };
    m_handles[kRotate]->setPosition(around(-55.0));
    m_handles[kScale]->setPosition(around(55.0));
}

// Where handles overlap, the one with the lowest index wins, so the control points come before the
// other handles.
int TpCurveRulerTool::handleAt(const TpPenEvent& pen) const {
    for (int i = 0; i < kNone; ++i) {
        if (m_handles[size_t(i)] != nullptr && m_handles[size_t(i)]->hitTest(pen)) {
            return i;
        }
    }
    return kNone;
}

// ---- show and hide ----------------------------------------------------------------------------------------

void TpCurveRulerTool::show() {
    if (m_resetAtShow) {
        int32_t w = 0, h = 0;
        guideview::viewSize(w, h);
        if (w > 0 && h > 0) {
            m_resetAtShow = false;
            resetPoints();
            // The spline must be remade with the new points before showOverlay paints it.
            buildSpline();
        }
    }
    showOverlay();
    createHandles();
    // The flag keeps a second show from connecting the same callbacks twice.
    if (!listenersConnected()) {
        if (TpPindleToolManager* manager = pindleToolManager()) {
            m_penUpConnection =
                omRTB::connect(manager->penUpCallbacks, this, &TpCurveRulerTool::onPenUpList, receiverConnections);
            m_hoverConnection =
                omRTB::connect(manager->penHoverCallbacks, this, &TpCurveRulerTool::onHover, receiverConnections);
            m_viewResizedConnection = omRTB::connect(manager->viewResizedCallbacks, this,
                                                     &TpCurveRulerTool::onViewChanged, receiverConnections);
        }
        setListenersConnected(true);
    }
    if (m_viewNotifyConnection == nullptr) {
        if (TpPindleViewController* view = TpPindleViewController::current()) {
            m_viewNotifyConnection =
                omRTB::connect(view->viewChanged, this, &TpCurveRulerTool::onViewChanged, receiverConnections);
        }
    }
    setActive(true);
    TpSnapTool::setCurrent(this);
    setToolPaneState(true);
    guideview::markGuideGroup(true);
    guideview::showOptionsPanel(true);
    commitRedraw();
}

void TpCurveRulerTool::hide() {
    endBrushStroke();
    // Only the tool manager's callbacks are disconnected. The view notification stays connected
    // while the tool is hidden, which is why onViewChanged checks for an active tool.
    if (TpPindleToolManager* manager = pindleToolManager()) {
        manager->penUpCallbacks.disconnect(m_penUpConnection);
        manager->penHoverCallbacks.disconnect(m_hoverConnection);
        manager->viewResizedCallbacks.disconnect(m_viewResizedConnection);
    }
    m_penUpConnection = m_hoverConnection = m_viewResizedConnection = nullptr;
    setListenersConnected(false);
    deleteHandles();
    m_activeHandle = kNone;
    removeOverlay();
    commitRedraw();
    setActive(false);
    TpSnapTool::clearCurrent();
    setToolPaneState(false);
    // The guide group mark and the options panel stay when the guide selector is still active.
    if (!guideview::selectorActive(toolManager())) {
        guideview::markGuideGroup(false);
        guideview::showOptionsPanel(false);
    }
}

void TpCurveRulerTool::onViewChanged() {
    if (!isActive()) {
        return;
    }
    deleteHandles();
    removeOverlay();
    // The curve runs to the borders of the view it is shown in.
    buildSpline();
    showOverlay();
    createHandles();
}

// ---- pen ----------------------------------------------------------------------------------------------------

void TpCurveRulerTool::snapStrokeDown(const TpPenEvent& pen) {
    m_activeHandle = handleAt(pen);
    if (m_activeHandle == kNone) {
        clearDoubleTap();
        startBrushStroke(pen);
        showHandles(false);
        setOverlayOpacity(0.3f);
        commitRedraw();
        return;
    }
    // A double tap on a handle resets it instead of starting a drag. The pointer is fetched before
    // m_activeHandle is cleared, and clearing it keeps later pen moves from reaching the handle.
    updateDoubleTap(true);
    if (isDoubleTap()) {
        TpManipulator* h = m_handles[size_t(m_activeHandle)].get();
        m_activeHandle = kNone;
        h->reset();
        return;
    }
    // m_activeHandle must be set before this call, because onHandlePressed, which listens to the
    // press, reads it to set the pivot and clear the drag values.
    m_handles[size_t(m_activeHandle)]->penDown(pen);
    setDraggingHandle();
    m_handles[size_t(m_activeHandle)]->setState(2);
}

void TpCurveRulerTool::snapStrokeMove(const TpPenEvent& pen) {
    if (isPaintingStroke()) {
        continueBrushStroke(pen);
    } else if (isDraggingHandle() && m_activeHandle != kNone) {
        m_handles[size_t(m_activeHandle)]->penDrag(pen);
    }
}

void TpCurveRulerTool::snapStrokeUp(const TpPenEvent& pen) {
    if (isDoubleTap()) {
        endBrushStroke();
        return;
    }
    if (isDraggingHandle()) {
        if (m_activeHandle != kNone) {
            TpManipulator* h = m_handles[size_t(m_activeHandle)].get();
            // The hit test comes before penUp, whose listener onHandleReleased may move the
            // handles. m_activeHandle is cleared only afterwards because that listener still needs
            // it to know which drag to fold into the totals.
            h->setState(h->hitTest(pen) ? 1 : 0);
            h->penUp(pen);
            m_activeHandle = kNone;
        }
        endBrushStroke();
        return;
    }
    // Read before endBrushStroke, which ends the stroke the question is about. Only a painted
    // stroke has hidden the handles and faded the overlay.
    const bool painted = isPaintingStroke();
    endBrushStroke();
    if (painted) {
        showHandles(true);
        setOverlayOpacity(1.0f);
        commitRedraw();
    }
}

void TpCurveRulerTool::onHover(const TpPenEvent& event) {
    handleSet().highlight(event);
}

// ---- handle edits -----------------------------------------------------------------------------------------

void TpCurveRulerTool::onHandlePressed(const TpPenEvent& event) {
    // The snapshot is the base of all edits in this drag: move, scale and rotate compute from it
    // each time, so rounding does not build up from one pen event to the next.
    for (int i = 0; i < 3; ++i) {
        m_dragSnapshot[i] = m_curve.points()[i];
    }
    m_penDownPosition = TpManipulator::roundedPoint(event);
    PaintManager::Instance().SyncCurrentLayer(true, false);
    if (m_activeHandle == kNone) {
        return;
    }
    // Handles that scale or rotate do so about the middle control point.
    if (auto* t = dynamic_cast<TpTransformManipulator*>(m_handles[size_t(m_activeHandle)].get())) {
        t->setPivot(m_dragSnapshot[1].x, m_dragSnapshot[1].y);
    }
    if (m_activeHandle == kMove || m_activeHandle == kScale || m_activeHandle == kRotate) {
        m_dragOffset = {};
        m_rotationStarted = false;
        m_dragScale = 1.0f;
        m_dragStartAngle = m_dragAngle = 0.0f;
        updateHUDText();
        TpHudReadout::instance().showHUD();
    }
}

void TpCurveRulerTool::onHandleReleased(const TpPenEvent& event) {
    (void)event;
    PaintManager::Instance().SetGuideSnapActive(false);
    if (m_activeHandle == kMove || m_activeHandle == kScale || m_activeHandle == kRotate) {
        // Offsets and angles add up while scales multiply: a total of 2 and a drag of 1.5 give 3.
        // The drag values must be cleared afterwards, or hudText would count them twice.
        m_totalOffset = {m_totalOffset.x + m_dragOffset.x, m_totalOffset.y + m_dragOffset.y};
        m_totalScale = m_dragScale * m_totalScale;
        m_rotationStarted = false;
        m_totalRotation += m_dragAngle - m_dragStartAngle;
        // The drag is folded into the totals.
        m_dragOffset = {};
        m_dragScale = 1.0f;
        m_dragStartAngle = m_dragAngle = 0.0f;
        TpHudReadout::instance().hideHUD();
    }
    // Brings a handle that had followed the pen during a refused drag back to its control point
    // and hides the dot.
    placeHandles(kNone, {});
    commitRedraw();
}

void TpCurveRulerTool::onHandleDragged(const TpManipulatorPoint& pen) {
    if (pen == m_penDownPosition) {
        return;
    }
    // The distance from the press. For the move handle it applies to the whole drag; for a control
    // point the base moves along with each accepted step.
    const int32_t dx = pen.x - m_penDownPosition.x, dy = pen.y - m_penDownPosition.y;
    if (m_activeHandle == kMove) {
        for (int i = 0; i < 3; ++i) {
            m_curve.setPoint(i, {m_dragSnapshot[i].x + float(dx), m_dragSnapshot[i].y + float(dy)});
        }
        m_dragOffset = {dx, dy};
        rebuild();
        return;
    }
    const int i = m_activeHandle;
    if (i < kPoint0 || i > kPoint2) {
        return;
    }
    // Sets the point and makes the new shape the base of the next pen event, so a later walk
    // starts from the last valid shape.
    auto accept = [&](CurveRulerPoint at) {
        m_curve.setPoint(i, at);
        rebuild();
        for (int k = 0; k < 3; ++k) {
            m_dragSnapshot[k] = m_curve.points()[k];
        }
        m_penDownPosition = pen;
    };
    CurveRulerPoint trial[3] = {m_dragSnapshot[0], m_dragSnapshot[1], m_dragSnapshot[2]};
    trial[i] = {float(pen.x), float(pen.y)};
    if (isValidShape(trial[0], trial[1], trial[2])) {
        accept(trial[i]);
        return;
    }
    // The walk below needs a valid shape to start from; without one nothing moves.
    if (!isValidShape(m_dragSnapshot[0], m_dragSnapshot[1], m_dragSnapshot[2])) {
        return;
    }
    // Walk towards the pen and keep the last acceptable step.
    const CurveRulerPoint from = m_dragSnapshot[i];
    // One step per pixel of the smaller distance. With dx 40 and dy -10 there are 10 steps, and
    // step 5 is at (20, -5). A purely horizontal or vertical distance gives no steps, so only the
    // handle moves.
    const int n = std::min(std::abs(dx), std::abs(dy));
    for (int k = 1; k <= n; ++k) {
        trial[i] = {float(int(float(k) / float(n) * float(dx))) + from.x,
                    float(int(float(k) / float(n) * float(dy))) + from.y};
        if (!isValidShape(trial[0], trial[1], trial[2])) {
            // Step k is the first refused one, so step k - 1 is taken. If the very first step
            // fails, the point cannot move at all.
            if (k > 1) {
                accept({float(int(float(k - 1) / float(n) * float(dx))) + from.x,
                        float(int(float(k - 1) / float(n) * float(dy))) + from.y});
                return;
            }
            break;
        }
    }
    // The curve stays; the handle follows the pen to at most 100 pixels from the point.
    float hx = float(pen.x), hy = float(pen.y);
    const float d = std::hypot(hx - from.x, hy - from.y);
    if (d >= 100.0f) {
        // d is at least 100 here, so the division is never by zero. A pen 250 pixels to the right
        // of the point leaves the handle 100 pixels to its right.
        hx = from.x + 100.0f * (hx - from.x) / d;
        hy = from.y + 100.0f * (hy - from.y) / d;
    }
    placeHandles(i, truncated(hx, hy));
    commitRedraw();
}

// Scales both end points about the middle one, always from the snapshot, so factor and previous
// both count from the press and not from each other. On true, applied holds the factor actually
// used; on false neither it nor the curve has changed.
bool TpCurveRulerTool::scalePoints(float factor, float previous, float& applied) {
    const CurveRulerPoint c = m_dragSnapshot[1];
    auto scaled = [&](CurveRulerPoint p, float f) { return CurveRulerPoint{c.x + (p.x - c.x) * f, c.y + (p.y - c.y) * f}; };
    auto apply = [&](float f) {
        m_curve.setPoint(0, scaled(m_dragSnapshot[0], f));
        m_curve.setPoint(2, scaled(m_dragSnapshot[2], f));
        rebuild();
        applied = f;
    };
    if (isValidShape(scaled(m_dragSnapshot[0], factor), c, scaled(m_dragSnapshot[2], factor))) {
        apply(factor);
        return true;
    }
    // The wanted factor breaks the shape limits, so ten steps lead from the previous factor
    // towards it and the last valid one is used. From 1.0 to 0.5 the step is -0.05; if 0.80 is the
    // first refused, 0.85 is applied.
    const float step = (factor - previous) / 10.0f;
    for (int j = 1; j <= 10; ++j) {
        const float f = previous + step * float(j);
        if (!isValidShape(scaled(m_dragSnapshot[0], f), c, scaled(m_dragSnapshot[2], f))) {
            if (j == 1) {
                return false;
            }
            apply(previous + step * float(j - 1));
            return true;
        }
    }
    return false;
}

// Changes under 0.02 are ignored, and the total is held to 10: with a total of 4 a factor of 3 is
// cut to 2.5. There is no lower limit here; the minimum arm length in isValidShape stops the
// shrinking.
void TpCurveRulerTool::onScale(float factor) {
    if (std::fabs(m_dragScale - factor) < 0.02f) {
        return;
    }
    if (m_totalScale * factor > 10.0f) {
        factor = 10.0f / m_totalScale;
    }
    float applied = 1.0f;
    if (scalePoints(factor, m_dragScale, applied)) {
        m_dragScale = applied;
    }
}

// The angle counts from the snapshot, not from the last event. A turn about the middle point keeps
// both arm lengths and the angle between them, so the shape is not checked.
void TpCurveRulerTool::rotatePoints(float radians) {
    const CurveRulerPoint c = m_dragSnapshot[1];
    for (int i : {0, 2}) {
        const CurveRulerPoint r = rotated({m_dragSnapshot[i].x - c.x, m_dragSnapshot[i].y - c.y}, radians);
        m_curve.setPoint(i, {c.x + r.x, c.y + r.y});
    }
    rebuild();
}

// The first angle of a drag only serves as its zero. With a start of 0.4 and a present angle of
// 0.9 the snapshot is turned by 0.5. Angles within 0.017 radians of the start, about one degree,
// are ignored.
void TpCurveRulerTool::onRotate(float radians) {
    if (!m_rotationStarted) {
        m_dragStartAngle = m_dragAngle = radians;
        m_rotationStarted = true;
        return;
    }
    if (std::fabs(m_dragStartAngle - radians) >= 0.017f) {
        m_dragAngle = radians;
        rotatePoints(radians - m_dragStartAngle);
    }
}

// The totals are cleared before the rebuild because its rerender also refreshes the HUD text from
// them.
void TpCurveRulerTool::reset() {
    resetPoints();
    m_dragScale = m_totalScale = 1.0f;
    m_totalOffset = m_dragOffset = {};
    m_rotationStarted = false;
    m_dragStartAngle = m_dragAngle = m_totalRotation = 0.0f;
    rebuild();
}

// Turns the points back by the rotation gathered so far, working from the snapshot of the last
// press. The angles are cleared first so that the HUD text written during the rebuild shows no
// rotation. Rotations under about one degree are left alone.
void TpCurveRulerTool::undoRotation() {
    const float r = -(m_totalRotation + m_dragAngle - m_dragStartAngle);
    if (std::fabs(r) >= 0.017f) {
        m_dragStartAngle = m_dragAngle = m_totalRotation = 0.0f;
        rotatePoints(r);
    }
}

// Applies the inverse of the gathered scale: a total of 2 gives a factor of 0.5. If scalePoints
// refuses it, the totals stay.
void TpCurveRulerTool::undoScale() {
    const float s = m_totalScale * m_dragScale;
    float applied = 1.0f;
    if (std::fabs(1.0f - s) >= 0.02f && scalePoints(1.0f / s, 1.0f, applied)) {
        m_totalScale = m_dragScale = 1.0f;
    }
}

// Mirrors the curve about the vertical line through the middle point and exchanges the ends, which
// keeps the direction of the bend and so the side that outwardNormal picks. With the middle at x
// 500, ends (350, 280) and (700, 300) become (300, 300) and (650, 280). The points are copied
// first because setPoint changes the array p refers to.
void TpCurveRulerTool::flip() {
    const CurveRulerPoint* p = m_curve.points();
    const CurveRulerPoint p0 = p[0], p1 = p[1], p2 = p[2];
    m_curve.setPoint(0, {2 * p1.x - p2.x, p2.y});
    m_curve.setPoint(2, {2 * p1.x - p0.x, p0.y});
    rebuild();
}
