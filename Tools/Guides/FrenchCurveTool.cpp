/*
 * Draws the French-curve picture as a canvas overlay, surrounds it with six handles and pulls
 * brush strokes onto its curve. Angle, scale, mirroring and spline live in the definition, the
 * renderer turns them into a picture, and the tool adds only a position in view pixels. A pen-down
 * goes either to the first handle it hits or to the brush. Handle signals change the definition or
 * the position, then handles and overlay are brought up to date. The overlay is addressed by its
 * image pointer, so m_shownImage must match what the view holds whenever a picture is swapped,
 * moved or removed.
 */
#include "Tools/Guides/FrenchCurveTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/View/PindleViewController.h"
#include "CurveKernel/Objects/OgObjectOps.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/GuideToolViews.h"
#include "Tools/Guides/GuideTools.h"

namespace {

constexpr double kFrenchCurveToolPi = std::numbers::pi;

// Normal, hover and pressed images of the three shapes' switch handle.
constexpr const char16_t* kSwitchImages[3][2] = {
    {u"tool_French_Curve_Handle2.png", u"tool_French_Curve_Handle2_over.png"},
    {u"tool_French_Curve_Handle1.png", u"tool_French_Curve_Handle1_over.png"},
    {u"tool_French_Curve_Handle3.png", u"tool_French_Curve_Handle3_over.png"},
};

}  // namespace

// ---- switch handle ----------------------------------------------------------------------------------------

TpFrenchCurveSwitchManipulator::~TpFrenchCurveSwitchManipulator() {
    for (auto& image : m_shapeImages) {
        image = nullptr;
    }
    clicked.clear();
}

// Picks a file from the current shape's row. Hover (1) and pressed (2) share the second column, so
// shape 2 in state 2 gives kSwitchImages[2][1]. An index outside 0 to 2 gives null.
const char16_t* TpFrenchCurveSwitchManipulator::imageName(int state) const {
    if (m_curveIndex < 0 || m_curveIndex > 2 || state < 0 || state > 2) {
        return nullptr;
    }
    return kSwitchImages[m_curveIndex][state == 0 ? 0 : 1];
}

void TpFrenchCurveSwitchManipulator::createOverlay() {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    if (omResourceManager* resources = omResourceManager::current) {
        // The scale factor belongs to the shared resource manager, so it is changed only for these
        // loads and put back afterwards; otherwise later loads elsewhere would use the handle's
        // scale.
        const float savedScale = resources->scaleFactor;
        resources->scaleFactor = guideview::uiScale();
        const int32_t current = m_curveIndex;
        for (int32_t shape = 0; shape < 3; ++shape) {
            // imageName reads m_curveIndex, so the loop borrows that field to name every shape's
            // files and restores it afterwards. Images are stored by shape * 3 + state: the hover
            // image of shape 2 lands in slot 7.
            m_curveIndex = shape;
            for (int state = 0; state < 3; ++state) {
                m_shapeImages[shape * 3 + state] =
                    resources->loadImage(omString::IString(imageName(state)), false);
            }
        }
        m_curveIndex = current;
        resources->scaleFactor = savedScale;
    }
    for (int state = 0; state < 3; ++state) {
        m_images[state] = m_shapeImages[m_curveIndex * 3 + state];
    }
    m_state = 0;
    m_width = m_height = 0;
    if (m_images[0] != nullptr) {
        // The image is validated before its size is read, and topLeft is asked for only once the
        // width and height are set. Without a normal image the handle keeps size 0 by 0 and gets
        // no overlay item.
        m_images[0]->validate();
        m_width = m_images[0]->size.x;
        m_height = m_images[0]->size.y;
    }
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_images[0] != nullptr) {
        const TpManipulatorPoint corner = topLeft();
        const int32_t at[2] = {corner.x, corner.y};
        m_overlayItem = view->addOverlay(m_images[0].get(), at, false, 1.0f, true);
    }
    m_visible = true;
}

void TpFrenchCurveSwitchManipulator::releaseImages() {
    for (auto& image : m_shapeImages) {
        image = nullptr;
    }
    TpManipulator::releaseImages();
}

// Swaps the picture inside the existing overlay item, so the handle keeps its place and its
// present state. Before the overlay exists only the index and the image pointers change, and
// createOverlay picks the index up later; buildHandles relies on this.
void TpFrenchCurveSwitchManipulator::setCurveIndex(int32_t index) {
    if (index == m_curveIndex || index < 0 || index > 2) {
        return;
    }
    m_curveIndex = index;
    for (int state = 0; state < 3; ++state) {
        m_images[state] = m_shapeImages[index * 3 + state];
    }
    if (m_overlayItem != nullptr && m_images[m_state] != nullptr) {
        if (TpLSVBase* view = guideview::overlayView()) {
            view->replaceOverlayItemImage(m_overlayItem, m_images[m_state].get(), false);
        }
    }
}

void TpFrenchCurveSwitchManipulator::onPenUp(const TpPenEvent& event) {
    if (hitTest(event)) {
        // The click goes out before the base class handles the pen-up. The connected nextShape
        // therefore runs while this handler is still on the stack and must not delete or rebuild
        // the handles.
        clicked.emitVoid();
    }
    TpManipulator::onPenUp(event);
}

// ---- the tool ---------------------------------------------------------------------------------------------

TpFrenchCurveTool::TpFrenchCurveTool(omToolManager* manager) : TpPictureGuideTool(manager) {
    // The renderer is made from a reference to the definition, so the definition has to exist
    // first and needs its data provider set. The starting index 1 selects the second shape.
    m_definition = std::make_unique<TpBSplineCurveDefinition>();
    m_definition->setDataProvider(m_shapes[size_t(m_curveIndex)]);
    m_renderer = std::make_unique<TpDovezUdodCurveRenderer>(*m_definition);
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        // This connection is made once and lasts as long as the tool, unlike the three pen and
        // view connections, which show makes and hide drops.
        m_displayScaleConnection = omRTB::connect(
            view->displayScaleChanged, this, &TpFrenchCurveTool::onDisplayScaleChanged, trackingConnections);
    }
}

TpFrenchCurveTool::~TpFrenchCurveTool() {
    if (isActive()) {
        endBrushStroke();
        // Another guide may have become the current snap tool by now, so the current one is
        // cleared only if it is this tool.
        if (TpSnapTool::current() == this) {
            TpSnapTool::clearCurrent();
        }
    }
    deleteHandles();
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        view->removeOverlay(m_shownImage.get(), false, true);
    }
    // The renderer goes before the definition it was built on.
    m_renderer.reset();
    m_definition.reset();
    m_guideCurveCopy = nullptr;
    trackingConnections.clear();
}

void TpFrenchCurveTool::clearGuideSnap() {
    if (PaintManager::Instance().guideSnapActive) {
        PaintManager::Instance().SetGuideSnapActive(false);
    }
}

void TpFrenchCurveTool::ensurePosition() {
    // Centres the guide only when both coordinates are negative, as they are at the start. A guide
    // dragged partly out of view to (-5, 300) keeps its place when it is shown again.
    if (m_position[0] < 0 && m_position[1] < 0) {
        int32_t w = 0, h = 0;
        guideview::viewSize(w, h);
        m_position[0] = w / 2;
        m_position[1] = h / 2;
    }
}

void TpFrenchCurveTool::overlayPosition(int32_t at[2]) const {
    int32_t w = 0, h = 0;
    if (m_guideImage != nullptr) {
        w = m_guideImage->size.x, h = m_guideImage->size.y;
    }
    // The position is the picture's centre while overlays are placed by their top left corner.
    // With the position at (500, 400) and a picture of 301 by 200, integer halving gives (350,
    // 300). Without a picture the position itself is returned.
    at[0] = m_position[0] - w / 2;
    at[1] = m_position[1] - h / 2;
}

// The selector's pane entry follows the guide. Its options bar stays as the selector left it: a switch
// between guides hides one and shows the next, and the bar must stay open through it.
void TpFrenchCurveTool::showInSelector(bool on) {
    omToolManager* manager = toolManager();
    if (omTool* selector = manager != nullptr ? manager->getTool(TpToolId::kGuideTools) : nullptr) {
        if (auto* tool = dynamic_cast<TpTool*>(selector)) {
            tool->setToolPaneState(on);
        }
    }
}

void TpFrenchCurveTool::renderGuide() {
    // A guide shown again (a replayed or forced show) keeps one overlay item.
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        view->removeOverlay(m_shownImage.get(), false, true);
    }
    m_shownImage = nullptr;
    m_outlineImage = nullptr;
    m_outlineOnly = false;
    // The picture of a freshly shown guide is rendered in the non-dragging mode, whatever mode the
    // last rerender left the renderer in.
    m_renderer->setDragging(false);
    m_guideImage = m_renderer->render();
    if (m_guideImage == nullptr) {
        return;
    }
    m_shownImage = m_guideImage;
    if (TpLSVBase* view = guideview::overlayView()) {
        int32_t at[2] = {0, 0};
        overlayPosition(at);
        view->addOverlay(m_shownImage.get(), at, false, 1.0f, true);
    }
}

void TpFrenchCurveTool::show() {
    ensurePosition();
    // The shape's picture is loaded before anything is rendered, and the guide is rendered before
    // the handles are built around it.
    m_renderer->loadPicture();
    renderGuide();
    buildHandles();
    redraw();
    // show can run again while the guide is already up. The flag keeps the callbacks from being
    // connected twice, which would deliver each pen event twice.
    if (!listenersConnected()) {
        if (TpPindleToolManager* manager = pindleToolManager()) {
            m_penUpConnection = omRTB::connect(manager->penUpCallbacks, this, &TpFrenchCurveTool::onPenUpList,
                                               trackingConnections);
            m_hoverConnection = omRTB::connect(manager->penHoverCallbacks, this,
                                               &TpFrenchCurveTool::highlightHandles, trackingConnections);
            m_viewChangedConnection = omRTB::connect(manager->viewChangedCallbacks, this,
                                                     &TpFrenchCurveTool::onViewChanged, trackingConnections);
        }
        setListenersConnected(true);
    }
    setActive(true);
    TpSnapTool::setCurrent(this);
    setToolPaneState(true);
    showInSelector(true);
}

void TpFrenchCurveTool::hide() {
    // A stroke or drag still in progress is closed first, and outline mode is left while the shown
    // image is still set. Only then are the overlay and the handles taken down. Position, shape
    // index and definition are left alone, so the next show brings the same guide back.
    endBrushStroke();
    if (m_dragging) {
        m_dragging = false;
        clearGuideSnap();
    }
    if (m_outlineOnly) {
        setOutlineOnly(false);
    }
    if (TpPindleToolManager* manager = pindleToolManager()) {
        manager->penUpCallbacks.disconnect(m_penUpConnection);
        manager->penHoverCallbacks.disconnect(m_hoverConnection);
        manager->viewChangedCallbacks.disconnect(m_viewChangedConnection);
    }
    m_penUpConnection = m_hoverConnection = m_viewChangedConnection = nullptr;
    setListenersConnected(false);
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        view->removeOverlay(m_shownImage.get(), false, true);
    }
    m_shownImage = nullptr;
    m_guideImage = nullptr;
    deleteHandles();
    m_activeHandle = -1;
    redraw();
    setActive(false);
    TpSnapTool::clearCurrent();
    setToolPaneState(false);
    showInSelector(false);
}

void TpFrenchCurveTool::buildHandles() {
    deleteHandles();
    const float s = guideview::uiScale();
    m_handles[kMove] = std::make_unique<TpMoveManipulator>();
    m_handles[kRotate] = std::make_unique<TpRotateManipulator>();
    m_handles[kScale] = std::make_unique<TpScaleManipulator>();
    auto switcher = std::make_unique<TpFrenchCurveSwitchManipulator>();
    // The index is set before ensureOverlay below, so the switch handle starts out with the right
    // shape's images and needs no swap.
    switcher->setCurveIndex(m_curveIndex);
    m_handles[kSwitch] = std::move(switcher);
    m_handles[kClose] = std::make_unique<TpCloseManipulator>();
    m_handles[kFlip] = std::make_unique<TpFlipManipulator>();
    for (auto& h : m_handles) {
        h->ensureOverlay();
    }
    // Margins depend on the handles' sizes, which are read after their overlays have been made. At
    // a UI scale of 1 and a handle width of 48, the move handle gets 24 + 6 = 30, and the flip and
    // close handles get 24 - 6 = 18.
    m_handles[kMove]->setMargin(m_handles[kMove]->size().x / 2 + int(6 * s));
    const int32_t g = m_handles[kFlip]->size().x / 2 - int(6 * s);
    m_handles[kFlip]->setMargin(g);
    m_handles[kClose]->setMargin(g);
    // Only these three handles drag the guide about, so only they report press and release to the
    // tool; the other three act through their click signals.
    for (int i : {kMove, kRotate, kScale}) {
        omRTB::connect(m_handles[size_t(i)]->penDownListeners, this, &TpFrenchCurveTool::onHandlePressed,
                       trackingConnections);
        omRTB::connect(m_handles[size_t(i)]->penUpListeners, this, &TpFrenchCurveTool::onHandleReleased,
                       trackingConnections);
    }
    auto* move = static_cast<TpMoveManipulator*>(m_handles[kMove].get());
    omRTB::connect(move->moved, this, &TpFrenchCurveTool::onMoved, trackingConnections);
    omRTB::connect(move->dragStarted, this, &TpFrenchCurveTool::onMoveStarted, trackingConnections);
    omRTB::connect(move->dragEnded, this, &TpFrenchCurveTool::onMoveEnded, trackingConnections);
    auto* rotate = static_cast<TpRotateManipulator*>(m_handles[kRotate].get());
    omRTB::connect(rotate->angleChanged, this, &TpFrenchCurveTool::onRotated, trackingConnections);
    omRTB::connect(rotate->resetRequested, this, &TpFrenchCurveTool::onRotateReset, trackingConnections);
    auto* scale = static_cast<TpScaleManipulator*>(m_handles[kScale].get());
    omRTB::connect(scale->scaleChanged, this, &TpFrenchCurveTool::onScaled, trackingConnections);
    omRTB::connect(scale->resetRequested, this, &TpFrenchCurveTool::onScaleReset, trackingConnections);
    auto* switcherHandle = static_cast<TpFrenchCurveSwitchManipulator*>(m_handles[kSwitch].get());
    omRTB::connect(switcherHandle->clicked, this, &TpFrenchCurveTool::nextShape, trackingConnections);
    auto* flip = static_cast<TpFlipManipulator*>(m_handles[kFlip].get());
    omRTB::connect(flip->clicked, this, &TpFrenchCurveTool::onFlipClicked, trackingConnections);
    auto* close = static_cast<TpCloseManipulator*>(m_handles[kClose].get());
    omRTB::connect(close->clicked, this, &TpFrenchCurveTool::onCloseClicked, trackingConnections);
    layoutHandles();
}

void TpFrenchCurveTool::deleteHandles() {
    for (auto& h : m_handles) {
        h.reset();
    }
}

void TpFrenchCurveTool::layoutHandles() {
    // buildHandles fills all six slots together and deleteHandles empties them together, so
    // testing one slot is enough. A view change can arrive while there are no handles.
    if (m_handles[kMove] == nullptr) {
        return;
    }
    const float s = guideview::uiScale();
    TpGuidePoint p[4];
    m_definition->handlePoints(int(s * 20), p);
    const auto place = [this](double x, double y) {
        // Curve offsets become view pixels by adding the position, with 0.5 added so that the cast
        // rounds to the nearest pixel for positive sums: offset 10.6 at position 100 gives
        // int(111.1) = 111.
        return TpManipulatorPoint(int(x + 0.5 + m_position[0]), int(y + 0.5 + m_position[1]));
    };
    const double a = m_definition->angle();
    m_handles[kMove]->setPosition({m_position[0], m_position[1]});
    m_handles[kRotate]->setPosition(place(p[2].x, p[2].y));
    m_handles[kScale]->setPosition(place(p[1].x, p[1].y));
    m_handles[kFlip]->setPosition(place(p[0].x, p[0].y));
    // The handle takes degrees with the opposite sign to the definition's radians, so an angle of
    // pi / 6 becomes -30.
    m_handles[kFlip]->setAngle(float(-a * 180.0 / kFrenchCurveToolPi));
    // The switch handle sits a quarter turn on from the curve's angle, 40 scaled pixels farther
    // from the origin than the flip handle's point. If that point is (30, 40) and the scale 1, the
    // radius is 50 + 40 = 90, and at angle 0 the offset is (0, 90).
    const double r = std::hypot(double(p[0].x), double(p[0].y)) + 40.0 * s;
    m_handles[kSwitch]->setPosition(
        place(r * std::cos(a + kFrenchCurveToolPi / 2), r * std::sin(a + kFrenchCurveToolPi / 2)));
    m_handles[kClose]->setPosition(place(p[3].x, p[3].y));
}

void TpFrenchCurveTool::rerender() {
    m_renderer->setDragging(m_dragging);
    om::RefPtr<ilImage> image = m_renderer->render();
    // A failed render leaves the old picture on the canvas, with the image fields unchanged.
    if (image == nullptr) {
        return;
    }
    // The view finds the overlay by its image, so the old image is held here until it has been
    // replaced, even though m_shownImage already points to the new one.
    om::RefPtr<ilImage> old = m_shownImage;
    m_guideImage = image;
    // During a drag the fresh render is shown even in outline mode. The outline is shown only in
    // outline mode without a drag, and the full picture stands in when there is no outline.
    if (!m_outlineOnly || m_dragging) {
        m_shownImage = image;
    } else {
        m_outlineImage = m_renderer->outlineImage();
        m_shownImage = m_outlineImage != nullptr ? m_outlineImage : image;
    }
    TpLSVBase* view = guideview::overlayView();
    if (view == nullptr) {
        return;
    }
    if (old == nullptr) {
        int32_t at[2] = {0, 0};
        overlayPosition(at);
        view->addOverlay(m_shownImage.get(), at, false, 1.0f, true);
        return;
    }
    if (old != m_shownImage) {
        view->replaceOverlayImage(old.get(), m_shownImage.get(), false);
    }
    // Turning or scaling can change the picture's size, so the corner is worked out again to keep
    // the centre still. At centre x 500, a picture growing from 200 to 300 wide moves its left
    // edge from 400 to 350.
    int32_t at[2] = {0, 0};
    overlayPosition(at);
    view->moveOverlay(m_shownImage.get(), at, false);
}

void TpFrenchCurveTool::showAllHandles(bool on) {
    handleSet().setVisible(on);
}

// ---- pen ----------------------------------------------------------------------------------------------

void TpFrenchCurveTool::onPenUpList(const TpPenEvent& event) {
    feedPenUp(event);
}

void TpFrenchCurveTool::highlightHandles(const TpPenEvent& event) {
    handleSet().highlight(event);
}

void TpFrenchCurveTool::onViewChanged() {
    layoutHandles();
}

void TpFrenchCurveTool::onDisplayScaleChanged() {
    // A hidden guide has nothing to refresh, since show renders the picture and builds the handles
    // anew with the scale of that moment.
    if (!isActive()) {
        return;
    }
    deleteHandles();
    renderGuide();
    buildHandles();
}

og_spline* TpFrenchCurveTool::guideCurve() {
    m_guideCurveCopy = nullptr;
    om::RefPtr<OgSplineRef> spline = m_definition->spline();
    // The definition's spline lies around its own origin and stays that way. Only the copy is
    // moved to the view position, because translating the original would shift the curve again on
    // each call. Returns null when there is no spline or the copy fails.
    og_spline* copy = spline != nullptr ? og_copy_spline(spline->get(), nullptr, nullptr) : nullptr;
    if (copy == nullptr) {
        return nullptr;
    }
    const double by[3] = {double(m_position[0]), double(m_position[1]), 0.0};
    og_translate(copy, by);
    m_guideCurveCopy = new OgSplineRef(copy);
    return m_guideCurveCopy->get();
}

void TpFrenchCurveTool::snapPoint(float& x, float& y, og_spline* curve) {
    (void)curve;
    // The definition searches in its own coordinates, so the position is taken off before and
    // added back after. With the guide at (500, 400), the point (510, 420) is looked up as (10,
    // 20). When no closest point is found, x and y stay as they came.
    float px = x - float(m_position[0]), py = y - float(m_position[1]);
    if (m_definition->closestPoint(px, py, 0.0f)) {
        x = px + float(m_position[0]);
        y = py + float(m_position[1]);
    }
}

void TpFrenchCurveTool::snapStrokeDown(const TpPenEvent& pen) {
    m_activeHandle = -1;
    // Handles are tried in the order of the Handle enum, and the first hit wins where they
    // overlap, so the move handle has precedence over all the others.
    for (int i = 0; i < 6; ++i) {
        if (m_handles[size_t(i)] != nullptr && m_handles[size_t(i)]->hitTest(pen)) {
            m_activeHandle = i;
            break;
        }
    }
    if (m_activeHandle < 0) {
        clearDoubleTap();
        startBrushStroke(pen);
        showAllHandles(false);
        setOutlineOnly(true);
        if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
            // The opacity is set after the switch to outline mode, so it applies to whichever
            // image is shown by then.
            view->setOverlayOpacity(m_shownImage.get(), 0.3f, false);
        }
        redraw();
        return;
    }
    updateDoubleTap(true);
    TpManipulator* h = m_handles[size_t(m_activeHandle)].get();
    // The second tap resets the handle instead of pressing it. With m_activeHandle back at -1, the
    // moves that follow reach no handle, and snapStrokeUp skips its handle branch.
    if (isDoubleTap()) {
        m_activeHandle = -1;
        h->reset();
        return;
    }
    h->penDown(pen);
    setDraggingHandle();
    h->setState(2);
}

void TpFrenchCurveTool::snapStrokeMove(const TpPenEvent& pen) {
    if (isPaintingStroke()) {
        continueBrushStroke(pen);
    } else if (isDraggingHandle() && m_activeHandle >= 0 && m_handles[size_t(m_activeHandle)] != nullptr) {
        m_handles[size_t(m_activeHandle)]->penDrag(pen);
    }
}

void TpFrenchCurveTool::snapStrokeUp(const TpPenEvent& pen) {
    if (!isDoubleTap()) {
        if (isDraggingHandle() && m_activeHandle >= 0 && m_handles[size_t(m_activeHandle)] != nullptr) {
            TpManipulator* h = m_handles[size_t(m_activeHandle)].get();
            // Everything that needs the handle is done before penUp, which comes last because a
            // click on the close handle can hide the guide and delete it. After that call h must
            // not be used.
            m_activeHandle = -1;
            h->setState(h->hitTest(pen) ? 1 : 0);
            h->penUp(pen);
        }
        if (restoreAfterSnappedStroke()) {
            return;
        }
    }
    endBrushStroke();
}

// ---- handle notifications -----------------------------------------------------------------------------

void TpFrenchCurveTool::onHandlePressed(const TpPenEvent& event) {
    (void)event;
    m_dragging = true;
    PaintManager::Instance().SyncCurrentLayer(true, false);
    // snapStrokeDown stores the handle's number before it passes on the pen-down, so the number is
    // already valid here. The pivot is set at each press because the guide may have moved since
    // the last one.
    if (m_activeHandle >= 0) {
        if (auto* t = dynamic_cast<TpTransformManipulator*>(m_handles[size_t(m_activeHandle)].get())) {
            t->setPivot(float(m_position[0]), float(m_position[1]));
        }
        if (m_activeHandle == kScale) {
            // The scale handle reports ratios relative to this press, so the starting scale is
            // kept for onScaled.
            m_startScale = m_definition->scale();
        }
    }
}

void TpFrenchCurveTool::onHandleReleased(const TpPenEvent& event) {
    (void)event;
    // The flag is cleared before rerender, which passes it to the renderer, so the last picture
    // after a turn or scale is made in the non-dragging mode.
    m_dragging = false;
    if (m_changed) {
        rerender();
        redraw();
        m_changed = false;
    }
    clearGuideSnap();
}

void TpFrenchCurveTool::onMoved(const TpManipulatorPoint& point) {
    m_position[0] = point.x;
    m_position[1] = point.y;
    layoutHandles();
    // Moving changes neither shape nor size, so the same image is shifted and nothing is rendered.
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        int32_t at[2] = {0, 0};
        overlayPosition(at);
        view->moveOverlay(m_shownImage.get(), at, false);
    }
    redraw();
}

void TpFrenchCurveTool::onMoveStarted() {
    setOutlineOnly(true);
    redraw();
}

void TpFrenchCurveTool::onMoveEnded() {
    setOutlineOnly(false);
    redraw();
}

void TpFrenchCurveTool::onRotated(float radians) {
    // A false result means there is nothing to update, so the handles and the picture are left as
    // they are.
    if (m_definition->setAngle(radians)) {
        m_changed = true;
        layoutHandles();
        rerender();
        redraw();
    }
}

void TpFrenchCurveTool::onRotateReset() {
    if (m_definition->resetAngle()) {
        layoutHandles();
        rerender();
        redraw();
    }
}

void TpFrenchCurveTool::onScaled(float ratio) {
    // The ratio applies to the scale at the press, not to the current one, so successive reports
    // do not multiply up. From a starting scale of 1.5, ratios of 1.2 and then 2 ask for 1.8 and
    // then 3.0.
    if (m_definition->setScale(ratio * m_startScale)) {
        m_changed = true;
        layoutHandles();
        rerender();
        redraw();
    }
}

void TpFrenchCurveTool::onScaleReset() {
    if (m_definition->resetScale()) {
        layoutHandles();
        rerender();
        redraw();
    }
}

void TpFrenchCurveTool::nextShape() {
    // The index runs 1, 2, 0, 1 from its starting value. The definition gets the new provider
    // before the handles are laid out, since their points come from it, and the new picture is
    // loaded before rerender draws it.
    m_curveIndex = m_curveIndex == 2 ? 0 : m_curveIndex + 1;
    m_definition->setDataProvider(m_shapes[size_t(m_curveIndex)]);
    layoutHandles();
    if (auto* switcher = static_cast<TpFrenchCurveSwitchManipulator*>(m_handles[kSwitch].get())) {
        switcher->setCurveIndex(m_curveIndex);
    }
    m_renderer->loadPicture();
    rerender();
    redraw();
}

void TpFrenchCurveTool::onFlipClicked() {
    m_definition->flip();
    rerender();
    redraw();
}

void TpFrenchCurveTool::onCloseClicked() {
    deactivate();
}

// ---- installation -------------------------------------------------------------------------------------

namespace {
omTool* makeFrenchCurve(TpPindleToolManager& manager) {
    // The caller receives a plain pointer and takes over the new tool.
    return new TpFrenchCurveTool(&manager);
}
}  // namespace

void installFrenchCurveTool() {
    TpPindleToolManager::setToolMaker(TpToolId::kFrenchCurve, &makeFrenchCurve);
}
