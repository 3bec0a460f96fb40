/*
 * Turns pen input into zooming, panning and rotating of the canvas view. Pen callbacks are scaled
 * to view pixels and recorded as steps of a TpPanZoomAction; PanZoomGesture carries the performed
 * steps back into the session and drag functions. The puck part under the pen at the press picks
 * one of the three operations, and it stays picked until the release. Their move functions measure
 * from values saved at the start of the drag. Their begin functions set the interaction flag and
 * hide the symmetry handles, and their end functions undo both, so a begun drag must also be
 * ended.
 */
#include "Tools/Transform/PanZoomTool.h"

#include <cmath>
#include <cstdio>

#include "Canvas/View/ToolManagerSeam.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Transform/TransformViewServices.h"
#include "XML/UserPreferences.h"

namespace {

// Set by the constructor and cleared by the destructor, but only while it still points to the tool
// being destroyed, so a newer tool stays registered.
TpPanZoomTool* g_tool = nullptr;
// Whether this tool set the paint manager's interaction flag (and so must clear it).
bool g_interactionSet = false;

TpTransformViewServices& services() { return TpTransformViewServices::current(); }

// The preference is registered on first use and held by reference from then on, so assigning to
// the result changes the preference itself.
float& maxZoomLevel() {
    static float& level = omUserPreference::registerFloat(u"Max Zoom Level", 30.0f);
    return level;
}

omString::IString localized(const char16_t* key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a plain floor(v +
// 0.5) would turn -2.5 into -2.
double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// The puck calls this with the context given to setSuppressedQuery, which must therefore be a
// TpPanZoomTool and no other type.
bool overLagoonQuery(void* context) { return static_cast<TpPanZoomTool*>(context)->isOverLagoon(); }

}  // namespace

// ---- the gesture steps of TpPanZoomAction ----------------------------------------------------------------

namespace {

// Adapter between the recorded action and the tool. It holds a plain reference, so the tool must
// outlive it; the tool owns it and uninstalls it in its destructor.
class PanZoomGesture final : public TpGestureTool {
public:
    explicit PanZoomGesture(TpPanZoomTool& tool) : m_tool(tool) {}
    void begin(TpPersistentLayerStackAction& action) override {
        // An action of another type starts no session, because beginSession needs the puck offset
        // that TpPanZoomAction carries.
        if (auto* panZoom = dynamic_cast<TpPanZoomAction*>(&action))
            m_tool.beginSession(*panZoom);
    }
    void press(float x, float y) override { m_tool.dragBegin(x, y); }
    void drag(float x, float y) override { m_tool.dragMove(x, y); }
    void release(float x, float y) override { m_tool.dragEnd(x, y); }
    void end() override { m_tool.disengagePuck(); }

private:
    TpPanZoomTool& m_tool;
};

}  // namespace

// ---- options -------------------------------------------------------------------------------------------

void TpPanZoomOptionsController::show() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    if (panel == nullptr) {
        return;
    }
    panel->hidePane();
    panel->clear();
    // Item 0, added next, is the id regulatorChanged looks for; the delegate is set first so that
    // changes of the regulator have a receiver.
    panel->setDelegate(this);
    m_regulator = panel->addRegulator(0, "PanZoom", localized(u"Maximum Zoom"));
    if (m_regulator != nullptr) {
        m_regulator->setRange(30, 1);
        m_regulator->setTooltipEnabled(false);
        // The regulator works in whole numbers, so a stored level of 12.7 is shown as 12; the
        // preference keeps its fraction until the user moves the regulator.
        m_regulator->setValue(int32_t(maxZoomLevel()));
    }
    panel->showPane();
}

void TpPanZoomOptionsController::hide() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    // Dropped before the panel is looked up, so no pointer to a regulator of the old pane remains
    // even when there is no panel any more.
    m_regulator = nullptr;
    if (panel == nullptr) {
        return;
    }
    panel->hidePane();
    panel->clear();
    // Another tool may have made itself the delegate in the meantime; its registration must not be
    // removed here.
    if (panel->delegate() == this) {
        panel->setDelegate(nullptr);
    }
}

void TpPanZoomOptionsController::regulatorChanged(int32_t itemId, int32_t value) {
    if (itemId == 0) {
        // Maps 1..30 linearly onto a zoom factor of 1..30, so the value comes through unchanged:
        // 12 gives 11 * 29 / 29 + 1 = 12.
        maxZoomLevel() = float(value - 1) * 29.0f / 29.0f + 1.0f;
    }
}

// ---- the tool ------------------------------------------------------------------------------------------

TpPanZoomTool::TpPanZoomTool(omToolManager* manager)
    : TpTool(manager, true),
      m_puck(std::make_unique<TpPanZoomPuck>(false)),
      m_options(std::make_unique<TpPanZoomOptionsController>()) {
    // The puck keeps the raw tool pointer for its hit tests. That holds because the tool owns the
    // puck and destroys it in its own destructor.
    m_puck->setSuppressedQuery(&overLagoonQuery, this);
    m_gesture = std::make_unique<PanZoomGesture>(*this);
    TpGestureTool::install(id(), m_gesture.get());
    g_tool = this;
}

TpPanZoomTool::~TpPanZoomTool() {
    if (g_tool == this) {
        g_tool = nullptr;
    }
    // Non-null only if the tool is destroyed without deactivate, which otherwise hands the action
    // to the recorder and clears the member.
    delete m_panZoomAction;
    TpGestureTool::uninstall(id(), m_gesture.get());
    hideRotationIndicator();
    m_options.reset();
    m_puck.reset();
}

TpPanZoomTool* TpPanZoomTool::instance() { return g_tool; }

// Starts a session: connects the pen callbacks, makes a fresh action and records its opening step.
// The step kinds fed in this file are 0 for pen down, 1 for pen up, 2 for a move or hover, 3 at
// activation and 4 at deactivation.
bool TpPanZoomTool::activate() {
    TpPindleToolManager* m = pindleToolManager();
    // Activating again without a deactivate in between must not connect twice, or each pen sample
    // would be recorded twice.
    if (!listenersConnected() && m != nullptr) {
        m_connections[0] = omRTB::connect(m->penDownCallbacks, this, &TpPanZoomTool::onPenDown, trackingCallbacks);
        m_connections[1] = omRTB::connect(m->penUpCallbacks, this, &TpPanZoomTool::onPenUp, trackingCallbacks);
        m_connections[2] = omRTB::connect(m->penMoveCallbacks, this, &TpPanZoomTool::onPenMove, trackingCallbacks);
        m_connections[3] = omRTB::connect(m->penHoverCallbacks, this, &TpPanZoomTool::onHover, trackingCallbacks);
        m_connections[4] =
            omRTB::connect(m->lagoonHoverCallbacks, this, &TpPanZoomTool::onLagoonHover, trackingCallbacks);
        setListenersConnected(true);
    }
    delete m_panZoomAction;
    m_panZoomAction = new TpPanZoomAction(true);
    feedAction(3, 0, 0);
    m_puck->setRotationEnabled(services().canRotateCanvas());
    setModeIndicator(u"modeIndicator_panZoom.png");
    setToolPaneState(true);
    // A temporary tool leaves the options panel to the tool it interrupts; deactivate makes the
    // same test before hiding it.
    if (!isTemporary()) {
        m_options->show();
    }
    return true;
}

bool TpPanZoomTool::deactivate() {
    if (TpPindleToolManager* m = pindleToolManager()) {
        m->penDownCallbacks.disconnect(m_connections[0]);
        m->penUpCallbacks.disconnect(m_connections[1]);
        m->penMoveCallbacks.disconnect(m_connections[2]);
        m->penHoverCallbacks.disconnect(m_connections[3]);
        m->lagoonHoverCallbacks.disconnect(m_connections[4]);
    }
    // Cleared even when there is no manager, so that a later activate starts from empty slots.
    for (CallbackConnection*& c : m_connections) {
        c = nullptr;
    }
    setListenersConnected(false);
    // A drag still running gets its release here, so that the interaction flag, the overlays and
    // the symmetry handles are put back. The 0,0 does not move the view, since zoomEnd, panEnd and
    // rotateEnd take no position.
    if (isActive() && m_panZoomAction != nullptr) {
        feedAction(1, 0, 0);
    }
    if (m_panZoomAction != nullptr) {
        feedAction(4, 0, 0);
        // The member is cleared before the hand-over, so neither feedAction nor the destructor
        // touches the action once the recorder has it.
        TpPanZoomAction* action = m_panZoomAction;
        m_panZoomAction = nullptr;
        omActionRecorder::instance().submit(action, false);
    }
    setToolPaneState(false);
    if (!isTemporary()) {
        m_options->hide();
    }
    return true;
}

void TpPanZoomTool::feedAction(int8_t kind, float x, float y) {
    if (m_panZoomAction != nullptr) {
        m_panZoomAction->recordStep(kind, x, y);
    }
}

// During playback the live pen's place is ignored; otherwise a pen resting over the lagoon would
// block the recorded drags.
bool TpPanZoomTool::isOverLagoon() const { return !omActionRecorder::instance().isPlaying() && m_overLagoon; }

void TpPanZoomTool::hoverAt(float x, float y) { feedAction(2, x, y); }

void TpPanZoomTool::onPenDown(const TpPenEvent& event) {
    if (!isOverLagoon()) {
        feedPenDown(event);
    }
}
// Pen up is passed on even over the lagoon, unlike pen down, so a drag that began on the canvas
// still gets its end there.
void TpPanZoomTool::onPenUp(const TpPenEvent& event) { feedPenUp(event); }
void TpPanZoomTool::onPenMove(const TpPenEvent& event) { feedPenMove(event); }
void TpPanZoomTool::onHover(const TpPenEvent& event) {
    // Must be set before the sample is fed: performing the step can run the puck's hit test, which
    // asks isOverLagoon.
    m_overLagoon = false;
    // Pen events are scaled to view pixels before they are recorded: x = 100 at a pixelScale of 2
    // becomes 200.
    hoverAt(event.x * event.pixelScale, event.y * event.pixelScale);
}
void TpPanZoomTool::onLagoonHover(const TpPenEvent& event) {
    m_overLagoon = true;
    hoverAt(event.x * event.pixelScale, event.y * event.pixelScale);
}

void TpPanZoomTool::penDown(const TpPenEvent& event) {
    if (isOverLagoon()) {
        return;
    }
    // A press on the close button leaves the tool instead of starting a drag. A temporary tool
    // gives way to the one it interrupted; otherwise the previous tool returns, unless there is
    // none or it is the layer transform tool (4), in which case tool 0 is chosen.
    if (m_puck->part() == -1) {
        omToolManager* m = toolManager();
        if (m->isTemporaryTool(5)) {
            m->endTemporaryTool();
        } else if (m->previousTool() != nullptr && m->previousTool()->id() != 4) {
            m->swapToPreviousTool();
        } else {
            m->setCurrentTool(0);
        }
        return;
    }
    feedAction(0, event.x * event.pixelScale, event.y * event.pixelScale);
}

void TpPanZoomTool::penMove(const TpPenEvent& event) {
    services().flushPenInput();
    // Moves are recorded with the same kind as hovers; dragMove tells them apart by whether a drag
    // is active.
    hoverAt(event.x * event.pixelScale, event.y * event.pixelScale);
}

void TpPanZoomTool::penUp(const TpPenEvent& event) {
    feedAction(1, event.x * event.pixelScale, event.y * event.pixelScale);
}

void TpPanZoomTool::updateCursor() {
    // Cursor 25 stands while no drag runs. During one, the part picked at the press decides: zoom
    // 19, pan 15, rotate 17.
    int32_t cursor = 25;
    if (isActive()) {
        switch (m_puck->part()) {
            case 1: cursor = 19; break;
            case 2: cursor = 15; break;
            case 3: cursor = 17; break;
            default: break;
        }
    }
    services().setCursorId(cursor);
}

// Places the puck at the start of a session. The offset has to be set before engage, which adds it
// to the pen position to get the puck's centre.
void TpPanZoomTool::beginSession(TpPanZoomAction& action) {
    if (!m_puck) {
        return;
    }
    if (omActionRecorder::instance().isPlaying()) {
        // In playback the close button is off and the recorded offset is used, so the recorded
        // presses land on the same parts as when they were made.
        m_puck->setCloseEnabled(false);
        m_puck->setOffset(action.puckOffsetX, action.puckOffsetY);
    } else {
        // As a temporary tool the puck has no close button. A live session starts with no offset,
        // which centres the puck on the pen.
        m_puck->setCloseEnabled(!toolManager()->isTemporaryTool(5));
        m_puck->setOffset(0, 0);
    }
    if (services().isCursorShowing()) {
        int32_t x, y;
        services().cursorPosition(x, y);
        m_puck->engage(x, y);
    } else {
        // With no cursor on show there is no pen position to use, so the puck appears in the
        // middle of the view.
        int32_t w, h;
        services().viewSize(w, h);
        m_puck->engage(w / 2, h / 2);
    }
}

void TpPanZoomTool::dragBegin(float x, float y) {
    if (isOverLagoon()) {
        return;
    }
    // The part comes from the last hover hit test. A press outside the three operations still
    // makes the tool active, but moves nothing.
    switch (m_puck->part()) {
        case 1: zoomBegin(x, y); break;
        case 2: panBegin(x, y); break;
        case 3: rotateBegin(x, y); break;
        default: break;
    }
    setActive(true);
    // Hides the puck for the drag and stores its distance from the pen. The part survives, because
    // disengage runs no hit test; dragMove and dragEnd rely on that to continue the same
    // operation.
    m_puck->disengage();
    m_lastPoint[0] = x, m_lastPoint[1] = y;
    updateCursor();
}

void TpPanZoomTool::dragMove(float x, float y) {
    // Without a drag this is a hover: the puck appears at the pen or follows it, and its part is
    // found anew.
    if (!isActive()) {
        if (m_puck->isEngaged()) {
            m_puck->track(int32_t(x), int32_t(y));
        } else {
            m_puck->engage(int32_t(x), int32_t(y));
        }
        updateCursor();
        return;
    }
    // Steps under one pixel on both axes are skipped. The comparison is with the last point
    // handled, so slow movement adds up: of two steps of 0.6 the second, at 1.2, goes through.
    if (std::fabs(x - m_lastPoint[0]) < 1 && std::fabs(y - m_lastPoint[1]) < 1) {
        return;
    }
    m_lastPoint[0] = x, m_lastPoint[1] = y;
    switch (m_puck->part()) {
        case 1: zoomMove(x, y); break;
        case 2: panMove(x, y); break;
        case 3: rotateMove(x, y); break;
        default: break;
    }
}

void TpPanZoomTool::disengagePuck() { m_puck->disengage(); }

void TpPanZoomTool::dragEnd(float x, float y) {
    if (isActive()) {
        switch (m_puck->part()) {
            case 1: zoomEnd(); break;
            case 2: panEnd(); break;
            case 3: rotateEnd(); break;
            default: break;
        }
        setActive(false);
    }
    // Brings the puck back as it stood to the pen at the press. With the centre at (100, 100) and
    // the pen at (110, 95) the stored offset is (-10, 5), so a release at (200, 200) puts the
    // centre at (190, 205).
    m_puck->engage(int32_t(x), int32_t(y));
    updateCursor();
}

// ---- the view changes -------------------------------------------------------------------------------------

void TpPanZoomTool::setInteraction(bool on) {
    if (on) {
        if (!g_interactionSet) {
            PaintManager::Instance().SetGuideSnapActive(true);
            g_interactionSet = true;
        }
    } else if (g_interactionSet) {
        PaintManager::Instance().SetGuideSnapActive(false);
        g_interactionSet = false;
    }
}

void TpPanZoomTool::symmetryHandles(bool show) {
    // The symmetry handles step aside while the view moves and follow it (or the old crop rectangle does)
    // once it settled.
    TpCanvasToolManager* m = TpCanvasToolManager::current();
    if (m == nullptr) {
        return;
    }
    if (show) {
        m->refreshSymmetryAndCrop(false);
    } else {
        m->setSymmetryOverlayVisible(false);
    }
}

// The one clamp of the program, shared with the view controller's wheel and gesture zoom.
void TpPanZoomTool::clampZoom(float& zoom) { zoom = TpCanvasToolManager::panZoomClamp(zoom); }

Transform2D TpPanZoomTool::zoomAboutPoint(const Transform2D& T, float& zoom, int32_t px, int32_t py) {
    Transform2D copy = T;
    // The caller's zoom is changed too, so zoomMove passes on the clamped value and not the
    // requested one.
    clampZoom(zoom);
    copy.scaleX = copy.scaleY = zoom;
    copy.updateCache();
    // The canvas point under (px, py) stays there. Nothing is rounded: whole-pixel steps made the point
    // drift by up to a few pixels on every zoom.
    const double theta = -double(T.rotation) * 3.14159265358979323846 / 180.0;
    const double hx = T.pivotX, hy = T.pivotY;
    // t and u are the view point turned back about the pivot, which takes the view rotation out.
    // With no rotation they are simply px and py.
    const double t = std::cos(theta) * (px - hx) - std::sin(theta) * (py - hy) + hx;
    const double u = std::cos(theta) * (py - hy) + std::sin(theta) * (px - hx) + hy;
    // A canvas coordinate is (t + translate) / scale, and this solves for the translation that
    // leaves it unchanged. With t = 100, translate = 20 and a scale going from 1 to 2 the result
    // is 120 * 2 - 100 = 140, and (100 + 140) / 2 is again 120.
    copy.translateX = float((t + T.translateX) * zoom / T.scaleX - t);
    copy.translateY = float((u + T.translateY) * zoom / T.scaleY - u);
    return copy;
}

float TpPanZoomTool::snapRotation(float rotation) {
    // Distance past the last right angle in whole degrees. 88 and 87 both lie within 5 of 90, and
    // the nearest multiples of 5 are 90 and 85; 47 is left alone.
    const int32_t g = int32_t(roundHalfAway(std::fabs(double(rotation)))) % 90;
    if (g < 5 || 90 - g < 5) {
        rotation = float(roundHalfAway(double(rotation) / 5.0) * 5.0);
    }
    if (std::fabs(rotation) >= 360.0f) {
        // The sign is kept and the fraction dropped: 372.6 becomes 12. Angles short of a full turn
        // keep their fraction.
        rotation = float(std::trunc(std::fmod(double(rotation), 360.0)));
    }
    return rotation;
}

// Saves the press point and the zoom found there. Axis 0 means that the drag has not yet shown a
// direction.
void TpPanZoomTool::zoomBegin(float x, float y) {
    m_zoomStart[0] = x, m_zoomStart[1] = y;
    const Transform2D t = services().viewTransform();
    m_translationAtStart[0] = t.translateX, m_translationAtStart[1] = t.translateY;
    m_zoomAtStart = t.scaleX;
    m_zoomAxis = 0;
    symmetryHandles(false);
    setInteraction(true);
    showZoomHud();
}

void TpPanZoomTool::zoomMove(float x, float y) {
    const float dx = x - m_zoomStart[0], dy = y - m_zoomStart[1];
    // Once the pen has gone more than 10 pixels in total, the larger direction is locked for the
    // rest of the drag. At dx = 8, dy = 3 the sum is 11, so axis 1 is chosen and dy no longer
    // counts.
    if (m_zoomAxis == 0 && std::fabs(dx) + std::fabs(dy) > 10) {
        m_zoomAxis = std::fabs(dy) <= std::fabs(dx) ? 1 : 2;
    }
    const float amount = m_zoomAxis == 1 ? dx : (m_zoomAxis == 2 ? dy : dx + dy);
    // Exponential, so equal distances give equal ratios: about 139 pixels double the zoom and -139
    // halve it. It starts from the zoom at the press, so going back to that point restores it.
    float zoom = float(std::pow(1.005, double(amount)) * double(m_zoomAtStart));
    const Transform2D t =
        zoomAboutPoint(services().viewTransform(), zoom, int32_t(m_zoomStart[0]), int32_t(m_zoomStart[1]));
    // The new transform must be in place before the crop, the redraw and the HUD, which reads the
    // zoom from the view.
    services().setViewTransform(t);
    if (TpCanvasToolManager* m = TpCanvasToolManager::current()) {
        m->refreshCrop();
    }
    services().viewTransformChanged();
    services().redrawCanvas();
    services().setWindowZoom(zoom);
    showZoomHud();
}

// Scroll bars are brought up to date once here, not on each move. The handles return before the
// redraw so that it shows them.
void TpPanZoomTool::zoomEnd() {
    services().hideHud();
    setInteraction(false);
    services().updateScrollBars();
    symmetryHandles(true);
    services().redrawCanvas();
}

void TpPanZoomTool::panBegin(float x, float y) {
    m_dragStart[0] = x, m_dragStart[1] = y;
    setInteraction(true);
    const Transform2D t = services().viewTransform();
    m_translationAtStart[0] = t.translateX, m_translationAtStart[1] = t.translateY;
    symmetryHandles(false);
}

void TpPanZoomTool::panMove(float x, float y) {
    Transform2D t = services().viewTransform();
    // Each move starts again from the translation at the press, so truncation errors do not build
    // up over the drag.
    t.translateX = m_translationAtStart[0], t.translateY = m_translationAtStart[1];
    services().setViewTransform(t);
    float start[2] = {m_dragStart[0], m_dragStart[1]};
    float now[2] = {x, y};
    const float centre[2] = {0, 0};
    // Both points are turned by the view's rotation, since the translation applies to unrotated
    // axes. Only their difference is used, so the centre does not matter and the origin will do.
    rotateAroundPoint(start, t.rotation, centre);
    rotateAroundPoint(now, t.rotation, centre);
    // The translation runs against the pen, in whole pixels. Unrotated, a drag from 100 to 130
    // with translation 20 gives 100 - 130 + 20 = -10, and 130 - 10 is the same 120 that was under
    // the pen before.
    t.translateX = std::trunc(start[0] - now[0] + m_translationAtStart[0]);
    t.translateY = std::trunc(start[1] - now[1] + m_translationAtStart[1]);
    services().setViewTransform(t);
    if (TpCanvasToolManager* m = TpCanvasToolManager::current()) {
        m->refreshCrop();
    }
    services().viewTransformChanged();
    services().redrawCanvas();
}

void TpPanZoomTool::panEnd() {
    setInteraction(false);
    services().updateScrollBars();
    symmetryHandles(true);
    services().redrawCanvas();
}

void TpPanZoomTool::rotateBegin(float x, float y) {
    m_dragStart[0] = x, m_dragStart[1] = y;
    setInteraction(true);
    // The angle of the drag is added to this rotation, so a second drag carries on where the first
    // one ended.
    m_rotationAtStart = services().viewTransform().rotation;
    m_rotation = 0;
    symmetryHandles(false);
    int32_t w, h;
    services().viewSize(w, h);
    m_rotationPivot[0] = float(w) / 2, m_rotationPivot[1] = float(h) / 2;
    showRotationIndicator();
}

float TpPanZoomTool::angleAt(float x, float y) const {
    const double dx = x - m_rotationPivot[0], dy = y - m_rotationPivot[1];
    // Within 5 pixels of the pivot a tiny movement would swing the direction wildly, so the angle
    // counts as 0 there.
    if (std::sqrt(dx * dx + dy * dy) < 5) {
        return 0;
    }
    // With dx as the first argument the angle is measured from the +y axis towards +x: a point at
    // (0, 10) from the pivot gives 0 and one at (10, 0) gives 90. The factor turns radians into
    // degrees.
    return float(std::atan2(dx, dy) * 57.29577951308232);
}

void TpPanZoomTool::rotateMove(float x, float y) {
    int32_t w, h;
    services().viewSize(w, h);
    // Angle at the press minus angle now, plus the rotation at the start. Going from (10, 0) to
    // (0, 10) around the pivot of an unrotated view gives 90 - 0 + 0 = 90.
    m_rotation = snapRotation(angleAt(m_dragStart[0], m_dragStart[1]) - angleAt(x, y) + m_rotationAtStart);
    m_rotationPivot[0] = float(w) / 2, m_rotationPivot[1] = float(h) / 2;
    Transform2D t = services().viewTransform();
    // A rotated view turns about its centre. Without rotation the pivot has no effect and goes
    // back to 0, 0.
    if (m_rotation != 0) {
        t.pivotX = m_rotationPivot[0], t.pivotY = m_rotationPivot[1];
    } else {
        t.pivotX = t.pivotY = 0;
    }
    t.rotation = m_rotation;
    // The rotation and pivot were written directly to the fields, so the cache is renewed before
    // the view gets the transform.
    t.updateCache();
    services().setViewTransform(t);
    if (TpCanvasToolManager* m = TpCanvasToolManager::current()) {
        m->refreshCrop();
    }
    services().redrawCanvas();
    services().viewTransformChanged();
    showRotationIndicator();
}

void TpPanZoomTool::rotateEnd() {
    hideRotationIndicator();
    setInteraction(false);
    services().updateScrollBars();
    symmetryHandles(true);
    services().redrawCanvas();
}

void TpPanZoomTool::showZoomHud() {
    char number[32];
    // Reads the zoom back from the view, so the transform must be set before this is called. A
    // scale of 1.5 gives 150.0.
    std::snprintf(number, sizeof number, "%.1f", double(services().viewTransform().scaleX) * 100.0);
    // The localised word is an argument, never a format.
    omString::IString text = localized(u"Zoom");
    text += u": ";
    for (const char* p = number; *p != 0; ++p) {
        text += char16_t(*p);
    }
    text += u"%";
    services().showHud(text);
}

// The first call of a drag draws the mark and adds it as an overlay; later calls only move it to
// the middle, as the view's size may have changed.
void TpPanZoomTool::showRotationIndicator() {
    int32_t w, h;
    services().viewSize(w, h);
    const float s = services().uiScaleFactor();
    if (!m_rotationIndicator) {
        // 16 pixels at a UI scale of 1 and 32 at 2, and never less than 1, so the image is not
        // empty.
        const int32_t n = std::max(1, int32_t(16.0f * s));
        om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(n, n, 1, 4, ilUChar, ilInterleaved));
        image->validate();
        auto* p = static_cast<uint8_t*>(image->pixelData);
        if (p != nullptr) {
            // A target of rings: black inside 1.5 s, white to 3 s, black to 5.5 s, white to 7 s.
            const double c = (n - 1) / 2.0;
            for (int32_t y = 0; y < n; ++y) {
                for (int32_t x = 0; x < n; ++x, p += 4) {
                    // Divided by the UI scale, so the ring limits below hold at any scale. At n =
                    // 16 and scale 1 the centre is 7.5, and pixel (7, 10) lies 2.55 away, in the
                    // inner white ring.
                    const double d = std::hypot(x - c, y - c) / double(s);
                    int v = -1;
                    if (d <= 1.5) v = 0;
                    else if (d <= 3) v = 255;
                    else if (d <= 5.5) v = 0;
                    else if (d <= 7) v = 255;
                    if (v >= 0) {
                        p[0] = p[1] = p[2] = uint8_t(v);
                        p[3] = 255;
                    }
                }
            }
        }
        // The member's reference keeps the image alive after the local one ends, for as long as
        // the overlay uses it.
        m_rotationIndicator = image.get();
        m_indicatorPosition[0] = w / 2 - n / 2, m_indicatorPosition[1] = h / 2 - n / 2;
        services().addOverlay(m_rotationIndicator.get(), m_indicatorPosition[0], m_indicatorPosition[1], 1.0f);
    } else {
        const int32_t n = m_rotationIndicator->getWidth();
        m_indicatorPosition[0] = w / 2 - n / 2, m_indicatorPosition[1] = h / 2 - n / 2;
        services().moveOverlay(m_rotationIndicator.get(), m_indicatorPosition[0], m_indicatorPosition[1]);
    }
}

// Does nothing when no mark is shown, so rotateEnd and the destructor can both call it. The
// overlay is found by the image pointer, so it is removed before the reference is dropped.
void TpPanZoomTool::hideRotationIndicator() {
    if (m_rotationIndicator) {
        services().removeOverlay(m_rotationIndicator.get());
        m_rotationIndicator = nullptr;
    }
}
