/*
 * Draws an ellipse guide over the canvas and turns pen input into either a handle drag or a brush
 * stroke held on the ellipse. A pen-down picks one of the two; handle signals then edit the shared
 * definition, and the renderer reads it by reference to make a new overlay image. Steps that
 * change the shape go through acceptOrUndo, which relies on the state saved before each drag
 * event. Axis ends, box position, overlay, handles and read-out are refreshed separately, so each
 * path that edits geometry must refresh those it affects.
 */
#include "Tools/Guides/EllipseTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/HudText.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/CurveRenderer.h"
#include "Tools/Guides/CurveRulerTool.h"
#include "Tools/Guides/FrenchCurveTool.h"
#include "Tools/Guides/GuideToolViews.h"
#include "Tools/Guides/GuideTools.h"
#include "Tools/Guides/RulerTool.h"
#include "Tools/Guides/VanishingPointTool.h"

namespace {

// Kept as a double so that the degree conversions narrow only in their final cast.
constexpr double kEllipseToolPi = std::numbers::pi;

// For values from zero up, halves go up: 2.4 gives 2 and 2.5 gives 3, because the cast cuts the
// fraction after the half is added.
int roundHalf(float v) { return int(v + 0.5f); }

}  // namespace

// ---- renderer ---------------------------------------------------------------------------------------------

TpDovezUdodEllipseRenderer::~TpDovezUdodEllipseRenderer() {
    m_picture = nullptr;
    m_transformedPicture = nullptr;
    m_outline = nullptr;
}

void TpDovezUdodEllipseRenderer::loadPicture() {
    m_picture = nullptr;
    // The result of instance() is dropped and current is read again below. If it is still null,
    // the picture stays null.
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    if (omResourceManager* resources = omResourceManager::current) {
        m_picture = resources->loadImage(m_definition.pictureName(), false);
    }
}

void TpDovezUdodEllipseRenderer::drawPicture() {
    // Loaded on first use and kept for later renders. A load that gave null is tried again at the
    // next drawing.
    if (m_picture == nullptr) {
        loadPicture();
    }
    // The picture's ellipse spans 1300 pixels in each axis.
    const float sx = 2.0f * m_definition.halfAxisX() / 1300.0f, sy = 2.0f * m_definition.halfAxisY() / 1300.0f;
    // A half-axis of 325 pixels gives a factor of 2 * 325 / 1300 = 0.5, so the picture's ellipse
    // comes out 650 pixels across, matching the outline on that axis.
    m_transformedPicture = transformedGuidePicture(m_picture.get(), sx, sy, -m_definition.rotation(), false);
}

// Returns null when there is no outline or the box is no allowed canvas size. Callers must handle
// that: rerender() then keeps the image already shown, and show() adds no overlay.
om::RefPtr<ilImage> TpDovezUdodEllipseRenderer::render() {
    int32_t w = 0, h = 0;
    m_definition.computeBoxSize(w, h);
    std::vector<TpGuidePoint> outline;
    m_definition.buildOutline(outline);
    if (outline.empty() || !TpEllipseDefinition::isAllowedSize(w, h)) {
        return nullptr;
    }
    // Four channels of eight bits, as large as the box, so the outline's box coordinates serve
    // directly as image coordinates.
    om::RefPtr<ilKVMemoryImg> image = new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved);
    image->validate();
    paintGuideStrokes(image.get(), outline, true, TpGuideFlow::kMinimum);
    if (!m_dragging) {
        // The copy must be taken before the picture is composed into the same image, or the
        // outline shown during strokes would contain the picture too. A render made while dragging
        // leaves the previous copy in place, so it matches the geometry again only after the next
        // render without dragging.
        m_outline = ilKVMemoryImg::createCopy(image.get());
        drawPicture();
        composeGuidePictureUnder(image.get(), m_transformedPicture.get());
    }
    return image;
}

// ---- proportion handle ------------------------------------------------------------------------------------

TpEllipseProportionManipulator::~TpEllipseProportionManipulator() {
    proportionChanged.clear();
    resetRequested.clear();
}

// State 0 is the plain image, and states 1 (pen over the handle) and 2 (handle pressed) share the
// highlighted one. Any other state has no image.
const char16_t* TpEllipseProportionManipulator::imageName(int state) const {
    return state == 0                 ? u"tool_Ellipse_NP_Handle.png"
           : state > 0 && state <= 2 ? u"tool_Ellipse_NP_Handle_over.png"
                                      : nullptr;
}

void TpEllipseProportionManipulator::onPenDown(const TpPenEvent& event) {
    TpManipulator::onPenDown(event);
    m_startFactor = 1.0f;
}

// The factor is measured against the pen-down position, not the previous event, so it does not
// build up from step to step. With the pivot at (700, 500), a pen-down at (700, 600) and the pen
// now at (700, 650), it is sqrt(22500 / 10000) = 1.5.
void TpEllipseProportionManipulator::onPenDrag(const TpPenEvent& event) {
    const double dx = double(event.x) * event.pixelScale - m_pivot[0];
    const double dy = double(event.y) * event.pixelScale - m_pivot[1];
    const double ax = double(m_penDownPoint.x) - m_pivot[0];
    const double ay = double(m_penDownPoint.y) - m_pivot[1];
    const double down = ax * ax + ay * ay;
    // No ratio from a pen-down on the pivot: it would reach the geometry as a non-number.
    if (down > 1e-12) {
        proportionChanged.emitArgs<float>(float(std::sqrt((dx * dx + dy * dy) / down)) * m_startFactor);
    }
}

// ---- the tool ---------------------------------------------------------------------------------------------

TpEllipseTool::TpEllipseTool(omToolManager* manager) : TpPictureGuideTool(manager) {}

// An active guide still has a stroke and the snap role to give up. The role is cleared only when
// this tool holds it, so that another guide which has become current keeps it.
TpEllipseTool::~TpEllipseTool() {
    if (isActive()) {
        endBrushStroke();
        if (TpSnapTool::current() == this) {
            TpSnapTool::clearCurrent();
        }
    }
    deleteHandles();
    // The overlay is taken out of the view while m_shownImage still holds the image.
    if (TpLSVBase* view = guideview::overlayView()) {
        if (m_shownImage != nullptr) {
            view->removeOverlay(m_shownImage.get(), false, true);
        }
    }
    // Every connection made by show() and buildHandles() has this object as its receiver and was
    // entered in this list.
    trackingConnections.clear();
}

void TpEllipseTool::show() {
    // Runs once per tool object, which is why the geometry survives hide(). The definition must
    // exist before the renderer, which keeps a reference to it, so it must not be replaced later
    // while that renderer lives. A renderer set beforehand is kept.
    if (m_firstShow) {
        m_definition = std::make_unique<TpEllipseDefinition>();
        m_definition->validateSize();
        if (m_renderer == nullptr) {
            m_renderer = std::make_unique<TpDovezUdodEllipseRenderer>(*m_definition);
        }
        centerInView();
        m_firstShow = false;
    }
    // A full render is wanted here, since it also makes the outline copy that strokes and moves
    // show later.
    m_renderer->setDragging(false);
    m_guideImage = m_renderer->render();
    m_shownImage = m_guideImage;
    updateReadout();
    // The flag stops a repeated show() from connecting the same callbacks twice; hide() clears it
    // again.
    if (!listenersConnected()) {
        if (TpPindleToolManager* manager = pindleToolManager()) {
            m_penUpConnection = omRTB::connect(manager->penUpCallbacks, this, &TpEllipseTool::onPenUpList, trackingConnections);
            m_hoverConnection =
                omRTB::connect(manager->penHoverCallbacks, this, &TpEllipseTool::highlightHandles, trackingConnections);
            m_viewChangedConnection =
                omRTB::connect(manager->viewChangedCallbacks, this, &TpEllipseTool::onViewChanged, trackingConnections);
        }
        setListenersConnected(true);
    }
    // Follows render(), which has just computed the box size anew.
    m_definition->updateBoxPosition();
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        int32_t at[2] = {0, 0};
        m_definition->boxPosition(at[0], at[1]);
        view->addOverlay(m_shownImage.get(), at, false, 1.0f, true);
    }
    buildHandles();
    setActive(true);
    TpSnapTool::setCurrent(this);
    setToolPaneState(true);
    redraw();
}

void TpEllipseTool::hide() {
    endBrushStroke();
    // The handles are deleted below, so an unfinished drag would never reach onHandleReleased().
    // Its flag and the guide snap state are therefore cleared here.
    if (m_dragging) {
        m_dragging = false;
        PaintManager::Instance().SetGuideSnapActive(false);
    }
    if (m_outlineOnly) {
        setOutlineOnly(false);
    }
    if (TpPindleToolManager* manager = pindleToolManager()) {
        manager->penUpCallbacks.disconnect(m_penUpConnection);
        manager->penHoverCallbacks.disconnect(m_hoverConnection);
        manager->viewChangedCallbacks.disconnect(m_viewChangedConnection);
    }
    // The stored connections are spent after the disconnect, and the next show() makes new ones.
    m_penUpConnection = m_hoverConnection = m_viewChangedConnection = nullptr;
    setListenersConnected(false);
    deleteHandles();
    m_activeHandle = -1;
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        view->removeOverlay(m_shownImage.get(), false, true);
    }
    // Only the shown image is dropped. The definition and the renderer stay for the next show().
    m_shownImage = nullptr;
    setActive(false);
    TpSnapTool::clearCurrent();
    redraw();
    setToolPaneState(false);
}

void TpEllipseTool::buildHandles() {
    deleteHandles();
    const float s = guideview::uiScale();
    m_handles[kMove] = std::make_unique<TpMoveManipulator>();
    m_handles[kRotate] = std::make_unique<TpRotateManipulator>();
    m_handles[kScale] = std::make_unique<TpScaleManipulator>();
    m_handles[kProportion] = std::make_unique<TpEllipseProportionManipulator>();
    m_handles[kClose] = std::make_unique<TpCloseManipulator>();
    // Comes before the margins, which are worked out from each handle's size().
    for (auto& h : m_handles) {
        h->ensureOverlay();
    }
    // The move handle gets a wider margin than half its size and the close handle a narrower one.
    // At a UI scale of 2 and a width of 40, they are 20 + 12 = 32 and 20 - 12 = 8.
    m_handles[kMove]->setMargin(m_handles[kMove]->size().x / 2 + int(6 * s));
    m_handles[kClose]->setMargin(m_handles[kClose]->size().x / 2 - int(6 * s));
    // Stops before kClose, so pressing the close handle starts no drag state and shows no
    // read-out; it reports only through clicked. The bound relies on kClose being the last Handle
    // value.
    for (int i = 0; i < 4; ++i) {
        omRTB::connect(m_handles[size_t(i)]->penDownListeners, this, &TpEllipseTool::onHandlePressed, trackingConnections);
        omRTB::connect(m_handles[size_t(i)]->penUpListeners, this, &TpEllipseTool::onHandleReleased, trackingConnections);
    }
    // The static casts here and below hold because the slots were filled with exactly these types
    // above. Changing a handle's class means changing its cast as well.
    auto* move = static_cast<TpMoveManipulator*>(m_handles[kMove].get());
    omRTB::connect(move->moved, this, &TpEllipseTool::onMoved, trackingConnections);
    omRTB::connect(move->dragStarted, this, &TpEllipseTool::onMoveStarted, trackingConnections);
    omRTB::connect(move->dragEnded, this, &TpEllipseTool::onMoveEnded, trackingConnections);
    omRTB::connect(move->resetRequested, this, &TpEllipseTool::onMoveReset, trackingConnections);
    auto* rotate = static_cast<TpRotateManipulator*>(m_handles[kRotate].get());
    omRTB::connect(rotate->angleChanged, this, &TpEllipseTool::onRotated, trackingConnections);
    omRTB::connect(rotate->resetRequested, this, &TpEllipseTool::onRotateReset, trackingConnections);
    auto* scale = static_cast<TpScaleManipulator*>(m_handles[kScale].get());
    omRTB::connect(scale->scaleChanged, this, &TpEllipseTool::onScaled, trackingConnections);
    omRTB::connect(scale->resetRequested, this, &TpEllipseTool::onScaleReset, trackingConnections);
    auto* proportion = static_cast<TpEllipseProportionManipulator*>(m_handles[kProportion].get());
    omRTB::connect(proportion->proportionChanged, this, &TpEllipseTool::onProportionChanged, trackingConnections);
    omRTB::connect(proportion->resetRequested, this, &TpEllipseTool::onProportionReset, trackingConnections);
    auto* close = static_cast<TpCloseManipulator*>(m_handles[kClose].get());
    omRTB::connect(close->clicked, this, &TpEllipseTool::onCloseClicked, trackingConnections);
    layoutHandles();
}

void TpEllipseTool::deleteHandles() {
    for (auto& h : m_handles) {
        h.reset();
    }
}

void TpEllipseTool::layoutHandles() {
    // Testing one handle is enough, as buildHandles() fills all five slots and deleteHandles()
    // empties them together.
    if (m_definition == nullptr || m_handles[kMove] == nullptr) {
        return;
    }
    const int m = int(guideview::uiScale() * 42);
    TpGuidePoint p[4];
    // The points come in their own order, not that of Handle: 0 proportion, 1 scale, 2 rotate, 3
    // close. The move handle sits on the centre and needs no point.
    m_definition->handlePoints(m, p);
    const TpGuidePoint c = m_definition->center();
    m_handles[kMove]->setPosition({int(c.x), int(c.y)});
    m_handles[kRotate]->setPosition({roundHalf(p[2].x), roundHalf(p[2].y)});
    m_handles[kScale]->setPosition({roundHalf(p[1].x), roundHalf(p[1].y)});
    m_handles[kProportion]->setPosition({roundHalf(p[0].x), roundHalf(p[0].y)});
    m_handles[kProportion]->setAngle(m_definition->rotation());
    m_handles[kClose]->setPosition({roundHalf(p[3].x), roundHalf(p[3].y)});
}

// Keeps the half-axis lengths, cut to whole pixels, and the rotation, and puts the ends left of
// and above the view's middle. In a 1920 by 1080 view, ends at (400, 500) and (700, 600) give
// lengths of 300 and 100, so they become (660, 540) and (960, 640).
void TpEllipseTool::centerInView() {
    int32_t w = 0, h = 0;
    guideview::viewSize(w, h);
    TpEllipseDefinition& d = *m_definition;
    const float ax = std::fabs(d.xAxisEnd().x - d.yAxisEnd().x);
    const float ay = std::fabs(d.yAxisEnd().y - d.xAxisEnd().y);
    d.setXAxisEnd({float((w >> 1) - int(ax)), float(h >> 1)});
    d.setYAxisEnd({float(w >> 1), float((h >> 1) + int(ay))});
    d.updateDerivedPoints();
    d.updateBoxPosition();
}

void TpEllipseTool::rerender() {
    m_renderer->setDragging(m_dragging);
    om::RefPtr<ilImage> image = m_renderer->render();
    // An image that could not be made leaves the overlay, its position and the read-out as they
    // were.
    if (image == nullptr) {
        return;
    }
    TpLSVBase* view = guideview::overlayView();
    // This reference keeps the old image alive until the view has swapped it, since m_shownImage
    // may be its last other holder.
    om::RefPtr<ilImage> old = m_shownImage;
    m_guideImage = image;
    // A handle drag shows the fresh image even in outline-only mode, because the separate outline
    // copy is not renewed during a drag.
    if (!m_outlineOnly || m_dragging) {
        m_shownImage = image;
    }
    if (m_outlineOnly && !m_dragging) {
        m_outlineImage = m_renderer->outlineImage();
        // A renderer may have no outline yet; the full image then stands in for it.
        m_shownImage = m_outlineImage != nullptr ? m_outlineImage : image;
    }
    m_definition->updateBoxPosition();
    if (view != nullptr && old != nullptr && old != m_shownImage) {
        view->replaceOverlayImage(old.get(), m_shownImage.get(), false);
    }
    if (view != nullptr && m_shownImage != nullptr) {
        int32_t at[2] = {0, 0};
        m_definition->boxPosition(at[0], at[1]);
        view->moveOverlay(m_shownImage.get(), at, false);
    }
    updateReadout();
}

omString::IString TpEllipseTool::readoutText() const {
    if (m_definition == nullptr) {
        return {};
    }
    const TpEllipseDefinition& d = *m_definition;
    float cx = d.center().x, cy = d.center().y;
    // Converts local copies in place, so the definition stays in view pixels while the text shows
    // canvas coordinates.
    PaintManager::Instance().ViewToCanvas(cx, cy, PaintManager::kCurrent);
    const int a = int(std::fabs(d.xAxisEnd().x - d.center().x));
    const int b = int(std::fabs(d.yAxisEnd().y - d.center().y));
    const int big = std::max(a, b), small = std::min(a, b);
    // Both half-axes 0 have no angle: show 0.
    int v = 0;
    if (big > 0) {
        // Half-axes of 300 and 100 give asin(282.8 / 300) = 70.5, cut to 70, and the text shows 90
        // - 70 = 20 degrees, or -20 when the first axis end lies right of the centre. A circle
        // gives v = 0 and so 90. The products are taken as doubles, so large axes cannot overflow
        // an int.
        v = int(std::asin(std::sqrt(double(big) * big - double(small) * small) / big) * 180.0 /
                kEllipseToolPi);
    }
    const int e = d.xAxisEnd().x > d.center().x ? v - 90 : 90 - v;
    // Shows the turn as a positive angle: a rotation of -30 reads 30, and one of 30 reads 330.
    const float r = d.rotation() <= 0 ? std::fabs(d.rotation()) : 360.0f - d.rotation();
    // Longer localised text is cut to 159 bytes plus the terminator.
    char line[160];
    // The localised words are arguments, never the format.
    std::snprintf(line, sizeof line, "x, y: ( %i, %i )    %s: %i\u00b0    %s: %.0f\u00b0", int(cx), int(cy),
                  guideview::localized(u"Ellipse").asUTF8(), e, guideview::localized(u"Rotation").asUTF8(),
                  double(r));
    return omString::IString(line, omString::kUTF8Encoding);
}

void TpEllipseTool::updateReadout() { TpHudReadout::instance().setHUDText(readoutText()); }

void TpEllipseTool::showAllHandles(bool on) {
    handleSet().setVisible(on);
}

// ---- pen ----------------------------------------------------------------------------------------------

void TpEllipseTool::onPenUpList(const TpPenEvent& event) { feedPenUp(event); }

void TpEllipseTool::highlightHandles(const TpPenEvent& event) {
    handleSet().highlight(event);
}

void TpEllipseTool::onViewChanged() {
    if (isActive()) {
        rerender();
        // rerender() skips the read-out when it gets no image, yet the centre's canvas coordinates
        // change with the view, so it is updated here as well.
        updateReadout();
        layoutHandles();
    }
}

// Changes the point in place and needs no curve. Before the first show there is no ellipse and the
// point is left as it is.
void TpEllipseTool::snapPoint(float& x, float& y, og_spline* curve) {
    (void)curve;
    if (m_definition != nullptr) {
        m_definition->projectPoint(x, y);
    }
}

void TpEllipseTool::snapStrokeDown(const TpPenEvent& pen) {
    m_activeHandle = -1;
    // The first hit in Handle order wins, so where handles overlap on a small ellipse, move comes
    // before the others and close comes last.
    for (int i = 0; i < 5; ++i) {
        if (m_handles[size_t(i)] != nullptr && m_handles[size_t(i)]->hitTest(pen)) {
            m_activeHandle = i;
            break;
        }
    }
    if (m_activeHandle >= 0) {
        updateDoubleTap(true);
        if (isDoubleTap()) {
            TpManipulator* h = m_handles[size_t(m_activeHandle)].get();
            // Cleared before the reset so that no drag follows: the handle got no penDown for this
            // tap, and snapStrokeUp() skips its release for a double tap.
            m_activeHandle = -1;
            h->reset();
            return;
        }
        // m_activeHandle must be set by now, because onHandlePressed() uses it to find the handle
        // whose pivot it places on the centre.
        m_handles[size_t(m_activeHandle)]->penDown(pen);
        setDraggingHandle();
        m_handles[size_t(m_activeHandle)]->setState(2);
        // These three would have to travel around the ellipse during a turn, so they are hidden
        // until snapStrokeUp() shows them again.
        if (m_activeHandle == kRotate) {
            m_handles[kScale]->hide();
            m_handles[kProportion]->hide();
            m_handles[kClose]->hide();
        }
        return;
    }
    // A stroke between two taps on a handle keeps them from counting as a double tap.
    clearDoubleTap();
    showAllHandles(false);
    setOutlineOnly(true);
    // Set after the switch to outline-only, so the opacity goes to whichever image is shown from
    // then on.
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        view->setOverlayOpacity(m_shownImage.get(), 0.3f, false);
    }
    redraw();
    startBrushStroke(pen);
}

void TpEllipseTool::snapStrokeMove(const TpPenEvent& pen) {
    if (isPaintingStroke()) {
        continueBrushStroke(pen);
    } else if (isDraggingHandle() && m_activeHandle >= 0 && m_definition != nullptr) {
        // Saved before every drag event, so a refused step falls back to the last accepted
        // geometry and not to that at pen-down.
        m_definition->saveState();
        m_handles[size_t(m_activeHandle)]->penDrag(pen);
    }
}

void TpEllipseTool::snapStrokeUp(const TpPenEvent& pen) {
    if (!isDoubleTap()) {
        if (isDraggingHandle() && m_activeHandle >= 0) {
            TpManipulator* h = m_handles[size_t(m_activeHandle)].get();
            if (m_activeHandle == kRotate) {
                m_handles[kScale]->show();
                m_handles[kProportion]->show();
                m_handles[kClose]->show();
            }
            h->setState(h->hitTest(pen) ? 1 : 0);
            h->penUp(pen);
            // The references are renewed only once the drag is over, since drag factors are
            // relative to pen-down. They are signed: a centre of (700, 500) with ends at (400,
            // 500) and (700, 600) gives 300 and -100.
            m_definition->setReferenceHalfAxisX(m_definition->center().x - m_definition->xAxisEnd().x);
            m_definition->setReferenceHalfAxisY(m_definition->center().y - m_definition->yAxisEnd().y);
            m_activeHandle = -1;
        }
        // A true result means that the endBrushStroke() below must not run for this pen-up.
        if (restoreAfterSnappedStroke()) {
            return;
        }
    }
    endBrushStroke();
}

// ---- handle notifications -----------------------------------------------------------------------------

void TpEllipseTool::onHandlePressed(const TpPenEvent& event) {
    (void)event;
    // From here on, rerender() has only the outline painted, which spares each drag step the
    // scaling and turning of the picture.
    m_dragging = true;
    PaintManager::Instance().SyncCurrentLayer(true, false);
    if (m_activeHandle >= 0) {
        // Only transform handles measure against a pivot; for other kinds the cast gives null and
        // nothing is set.
        if (auto* t = dynamic_cast<TpTransformManipulator*>(m_handles[size_t(m_activeHandle)].get())) {
            t->setPivot(m_definition->center().x, m_definition->center().y);
        }
    }
    TpHudReadout::instance().showHUD();
}

void TpEllipseTool::onHandleReleased(const TpPenEvent& event) {
    (void)event;
    // Must be cleared before rerender(), or the final image would lack the picture. A plain move
    // leaves m_changed false and needs no new image.
    m_dragging = false;
    if (m_changed) {
        rerender();
        redraw();
        m_changed = false;
    }
    PaintManager::Instance().SetGuideSnapActive(false);
    TpHudReadout::instance().hideHUD();
}

void TpEllipseTool::onMoved(const TpManipulatorPoint& point) {
    TpEllipseDefinition& d = *m_definition;
    // Both ends shift by the same amount, which keeps the shape, so the overlay is only moved and
    // not rendered. With the centre at (700, 500), a handle at (710, 495) shifts them by (10, -5).
    const float dx = float(point.x) - d.center().x, dy = float(point.y) - d.center().y;
    d.setXAxisEnd({d.xAxisEnd().x + dx, d.xAxisEnd().y + dy});
    d.setYAxisEnd({d.yAxisEnd().x + dx, d.yAxisEnd().y + dy});
    layoutHandles();
    updateReadout();
    d.updateBoxPosition();
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        int32_t at[2] = {0, 0};
        d.boxPosition(at[0], at[1]);
        view->moveOverlay(m_shownImage.get(), at, false);
    }
    redraw();
}

void TpEllipseTool::onMoveStarted() {
    setOutlineOnly(true);
    redraw();
}

void TpEllipseTool::onMoveEnded() {
    setOutlineOnly(false);
    redraw();
}

void TpEllipseTool::onMoveReset() {
    centerInView();
    layoutHandles();
    rerender();
    redraw();
}

// A refused step leaves the overlay and handles untouched, as they still show the restored
// geometry. m_changed asks onHandleReleased() for the full render that the drag left out.
void TpEllipseTool::acceptOrUndo() {
    if (m_definition->fitsTripleSize()) {
        m_changed = true;
        layoutHandles();
        rerender();
        redraw();
    } else {
        m_definition->restoreState();
    }
}

void TpEllipseTool::onRotated(float radians) {
    // The handle's angle replaces the rotation rather than adding to it, with its sign turned: pi
    // / 2 becomes -90, which the read-out shows as 90.
    m_definition->setRotation(float(-double(radians) * 180.0 / kEllipseToolPi));
    acceptOrUndo();
}

void TpEllipseTool::onRotateReset() {
    m_definition->setRotation(0);
    layoutHandles();
    rerender();
    redraw();
}

void TpEllipseTool::onScaled(float ratio) {
    m_definition->applyScale(ratio);
    acceptOrUndo();
}

void TpEllipseTool::onScaleReset() {
    TpEllipseDefinition& d = *m_definition;
    // Makes a circle from the first half-axis. Ends at (400, 500) and (700, 600) move the second
    // one to (700, 500 + 300) = (700, 800), and the reference becomes 400 - 700 = -300, with the
    // same sign rule as at pen-up.
    d.setYAxisEnd({d.yAxisEnd().x, d.xAxisEnd().y + (d.yAxisEnd().x - d.xAxisEnd().x)});
    d.setReferenceHalfAxisY(d.xAxisEnd().x - d.yAxisEnd().x);
    layoutHandles();
    rerender();
    redraw();
}

void TpEllipseTool::onProportionChanged(float factor) {
    m_definition->applyProportion(factor);
    acceptOrUndo();
}

void TpEllipseTool::onProportionReset() {
    TpEllipseDefinition& d = *m_definition;
    // The counterpart of onScaleReset(), making a circle from the second half-axis. With the same
    // ends, the first one moves to (700 - 100, 500) = (600, 500) and the reference becomes 100.
    d.setXAxisEnd({d.yAxisEnd().x - (d.yAxisEnd().y - d.xAxisEnd().y), d.xAxisEnd().y});
    d.setReferenceHalfAxisX(d.yAxisEnd().y - d.xAxisEnd().y);
    layoutHandles();
    rerender();
    redraw();
}

void TpEllipseTool::onCloseClicked() { deactivate(); }

// ---- installation -------------------------------------------------------------------------------------

namespace {
// Plain functions can be registered before a manager exists; each gets its manager as an argument
// when the tool is made.
omTool* makeEllipse(TpPindleToolManager& manager) { return new TpEllipseTool(&manager); }
omTool* makeGuideTools(TpPindleToolManager& manager) { return new TpGuideTools(&manager); }
omTool* makeRuler(TpPindleToolManager& manager) { return new TpRulerTool(&manager); }
omTool* makeCurveRuler(TpPindleToolManager& manager) { return new TpCurveRulerTool(&manager); }
}  // namespace

void installGuideTools() {
    TpPindleToolManager::setToolMaker(TpToolId::kEllipse, &makeEllipse);
    TpPindleToolManager::setToolMaker(TpToolId::kGuideTools, &makeGuideTools);
    installFrenchCurveTool();
    TpPindleToolManager::setToolMaker(TpToolId::kRuler, &makeRuler);
    TpPindleToolManager::setToolMaker(TpToolId::kCurveRuler, &makeCurveRuler);
    installPerspectiveGuides();
}
