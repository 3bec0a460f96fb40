/*
 * Lets the user place a linear or radial gradient in a flood region and edit it as a preview until
 * it is painted or dropped. Pen samples go into the open recorded action, while pressAt, dragTo
 * and releaseAt carry out a gesture: the press computes the region, the drag or release renders
 * the preview and places the handles. The region record, the manipulator set m_set and the undo
 * group all describe this one pending gradient and have to change together. Each edit is recorded
 * as an undo step stamped with a session number, and steps of an earlier session change nothing.
 * finishPending ends the preview, painting it only if commit on finish is set.
 */
#include "Tools/Fill/GradientFillTool.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/GestureActions.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/Document/ToolCommands.h"
#include "Commands/Undo/Undo.h"
#include "Image/Base/Image.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Platform/Timer.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"

namespace {

using paint_manager_access::kCurrent;

bool gradientFillToolDocumentOpen() {
    return slotDocument(currentDocumentSlot()) != nullptr;
}

// Values next to the ends snap to them, so rounding noise such as 0.99995 gives exactly 1 and
// 0.00005 gives 0.
float clampComponent(float v) { return v < 0.0001f ? 0.0f : v > 0.9999f ? 1.0f : v; }

PaintColor clamped(const PaintColor& c, float alpha) {
    // The alpha is taken as given; callers pass 1 or a value that is already clamped.
    return PaintColor{clampComponent(c.red), clampComponent(c.green), clampComponent(c.blue), alpha};
}

double steadySeconds() {
    using namespace std::chrono;
    // The steady clock is used because only differences count, and a change of the system time
    // must not alter them.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void cancelTimerFired(omTimer* timer, void* tool) {
    (void)timer;
    static_cast<TpGradientFillTool*>(tool)->cancelNow();
}

// The commands hand back the states this tool recorded; a command without one changes nothing.
TpGradientEditState* editState(TpGradientFillCommandState* s) { return static_cast<TpGradientEditState*>(s); }

}  // namespace

TpGradientColorPalette& TpGradientColorPalette::current() {
    // An inert palette stands in while no pane is installed, so callers can use the result without
    // a null test.
    static TpGradientColorPalette none;
    return s_installed != nullptr ? *s_installed : none;
}

// ---- construction ------------------------------------------------------------------------------------

TpGradientFillTool::TpGradientFillTool(omToolManager* manager, int32_t fillType)
    : TpFillTool(manager, fillType), m_set(this, &fillDescription()), m_cursor(35 + fillType) {
    // A description that starts with two stops gets an opaque light grey one in the middle.
    GradientStops& stops = fillDescription().stops;
    if (stops.count() == 2) {
        stops.setStopAt(0.5f, PaintColor{0.75f, 0.75f, 0.75f, 1.0f});
    }
}

TpGradientFillTool::~TpGradientFillTool() {
    // An action still open was never submitted, so this tool deletes it. The recorder has to
    // forget it first, or it would keep a pointer to freed memory.
    if (m_action != nullptr) {
        omActionRecorder::instance().forget(m_action);
        delete m_action;
        m_action = nullptr;
    }
    // The palette holds a callback into this tool and has to lose it before the tool is gone.
    connectPalette(false);
}

TpGradientFillAction* TpGradientFillTool::newAction() {
    // The action starts with the stops, sample flag and tolerance in force now, so these have to
    // be set before it is made.
    const GradientStops& stops = fillDescription().stops;
    if (fillType() == 2) {
        return new TpRadialFillAction(stops, sampleAllLayers(), tolerance(), true);
    }
    return new TpLinearFillAction(stops, sampleAllLayers(), tolerance(), true);
}

// Writes the type into the fill description only; the type of the tool itself is fixed at
// construction.
void TpGradientFillTool::setFillType(int32_t type) { fillDescription().mode = type; }

bool TpGradientFillTool::hasRegion() const {
    // The cast only gets past the non-const accessor; nothing is changed. A region can exist
    // without a pending fill, namely between the press that computes it and the preview that
    // places the handles.
    return const_cast<TpGradientFillTool*>(this)->fillDescription().maskImage != nullptr;
}

// ---- activation ----------------------------------------------------------------------------------------

void TpGradientFillTool::onActivated() {
    beginAction();
    // Has to come before the palette is connected: connecting applies the stops, which submits a
    // stop's colour as the current colour and would hide the one to be restored later.
    rememberBrushColor();
    connectPalette(true);
}

void TpGradientFillTool::onDeactivated() {
    closeGroup();
    if (TpGradientFillAction* action = m_action) {
        action->recordEnd(0, 0);
        // The member is cleared before the submit, so nothing that runs during it can add samples
        // to a finished action.
        m_action = nullptr;
        omActionRecorder::instance().submit(action, false);
    }
    connectPalette(false);
    // Last, after the palette is disconnected, so the user's brush colour is what remains.
    restoreBrushColor();
}

void TpGradientFillTool::beginAction() {
    // One action stays open at a time; a second call keeps the samples recorded so far.
    if (m_action == nullptr) {
        m_action = newAction();
        m_action->recordBegin(0, 0);
    }
}

void TpGradientFillTool::restoreFromAction(const TpGradientFillAction& action) {
    setFillType(fillType());
    if (omActionRecorder::instance().isPlaying()) {
        // Playback borrows the fill description: the user's stops are put aside here and come back
        // in endAction, so replaying a recording does not change the user's own gradient.
        m_userStops = fillDescription().stops;
        fillDescription().stops = action.stops;
        setTolerance(action.tolerance);
        setSampleAllLayers(action.useAllLayer);
    }
}

void TpGradientFillTool::endAction() {
    // The pending fill is finished first, while the recorded stops are still in place; restoring
    // the user's stops earlier would paint the wrong colours.
    finishPending();
    if (omActionRecorder::instance().isPlaying()) {
        fillDescription().stops = m_userStops;
        closeGroup();
    }
    m_set.clear();
}

void TpGradientFillTool::rememberBrushColor() {
    // If the brush tool is not available as a TpBrush, the colour remembered earlier is kept.
    if (auto* brush = dynamic_cast<TpBrush*>(toolManager()->getTool(TpToolId::kBrush))) {
        m_brushColor = brush->brushColor();
    }
}

void TpGradientFillTool::restoreBrushColor() {
    // Sent with this tool as the source, which colorChanged ignores; otherwise the brush colour
    // could end up in a gradient stop.
    omActionRecorder::instance().submit(new TpChangeColorAction(m_brushColor, this, nullptr), true);
}

int32_t TpGradientFillTool::paletteIndex() const {
    const int32_t n = const_cast<TpGradientFillTool*>(this)->fillDescription().stops.count();
    // The stop edited while no handle is selected: the last of two, else the last but one. Two
    // stops give 1, three give 1 and five give 3.
    return n <= 2 ? n - 1 : n - 2;
}

void TpGradientFillTool::connectPalette(bool on) {
    TpGradientColorPalette& palette = TpGradientColorPalette::current();
    if (!on) {
        if (m_palette != nullptr) {
            // The pane connected to, which need not be the one installed now.
            m_paletteSource->stopsEdited.disconnect(m_palette);
            m_paletteSource->setMode(0);
            m_palette = nullptr;
            m_paletteSource = nullptr;
        }
        return;
    }
    // Connecting twice would deliver each edit twice, so an existing connection is kept. The mode
    // and the stops are sent again either way.
    if (m_palette == nullptr) {
        m_palette = omRTB::connect(palette.stopsEdited, this, &TpGradientFillTool::paletteStopsEdited);
        m_paletteSource = &palette;
    }
    palette.setMode(2);
    // Taken by value, since applyStops below replaces the description's stops that this list comes
    // from.
    const std::vector<GradientStop> stops = fillDescription().stops.stops;
    palette.setStops(stops, paletteIndex());
    applyStops(stops);
}

void TpGradientFillTool::paletteStopsEdited(const std::vector<GradientStop>& stops) { recordStops(stops); }

// ---- undo group --------------------------------------------------------------------------------------

bool TpGradientFillTool::recordChange(int32_t kind, TpGradientEditState* before, TpGradientEditState* after) {
    // The undo group is opened by the first edit and then shared by later ones. Without an undo
    // manager nothing is recorded and the result is false, though the edit itself still stands.
    if (m_group == nullptr) {
        omUndo::Manager* undo = omUndo::currentManager();
        m_group = undo != nullptr ? undo->newGroup("GradientFill", false, true) : nullptr;
        if (m_group == nullptr) {
            return false;
        }
        // Each edit of the pending gradient is one undo step.
        m_group->setStep(1);
        // Every group gets a fresh session number, so a state stamped under an earlier group no
        // longer matches.
        ++m_session;
        omRTB::connect(undo->groupDeletedCallbacks, this, &TpGradientFillTool::groupDeleted, trackingCallbacks);
    }
    // Kind -1 only makes sure that the group exists; no command is added, and the result is false
    // although the group is open.
    if (kind == -1) {
        return false;
    }
    // Either state may be null: a reversal passes none.
    for (TpGradientEditState* s : {before, after}) {
        if (s != nullptr) {
            s->session = m_session;
            s->sync();
        }
    }
    omUndo::Command* command = nullptr;
    if (fillType() == 2) {
        command = new TpRadialFillCommand(m_group, before, after, kind);
    } else {
        command = new TpLinearFillCommand(m_group, before, after, kind);
    }
    // The callers make the change themselves, before or after this call, so the command is marked
    // as done and not run here.
    command->setDone();
    return true;
}

void TpGradientFillTool::groupDeleted(omUndo::Group* group) {
    // The undo manager can delete the group by itself; without this the tool would go on adding
    // commands to a deleted one. Other groups are ignored.
    if (group == m_group) {
        m_group = nullptr;
    }
}

// The steps only ever edit the pending gradient: once it is painted or dropped they go with the group,
// and the paint record of the commit is what undo walks.
void TpGradientFillTool::closeGroup() {
    omUndo::Group* group = m_group;
    // The pointer and the session change before the undo manager is touched, so a command that
    // runs during the cleanup fails the test in current and edits nothing. For example, steps
    // stamped 5 are stale as soon as the session becomes 6.
    m_group = nullptr;
    ++m_session;
    omUndo::Manager* undo = omUndo::currentManager();
    if (group == nullptr || undo == nullptr) {
        return;
    }
    group->removeCommands(0, group->numCommands());
    if (undo->currentGroup() == group) {
        undo->doIt(nullptr);
    }
    // The group is deleted only when it is the last one and no group is current. Otherwise it
    // stays in the list, emptied and closed.
    if (undo->groupAt(-1) == group && undo->currentGroup() == nullptr) {
        undo->deleteLastGroup();
    } else {
        group->setOpen(false);
    }
}

bool TpGradientFillTool::current(const TpGradientEditState& t) const {
    // Keeps an old undo step from editing a later gradient: a group must be open and the state
    // must carry its session.
    return m_group != nullptr && t.session == m_session;
}

// ---- finishing -----------------------------------------------------------------------------------------

void TpGradientFillTool::finishPending() {
    // May be called at any time; with nothing pending it has no effect, so a region without a
    // preview keeps its mask.
    if (!hasPendingFill()) {
        return;
    }
    m_set.hide();
    pendingChanged.emitArgs<bool>(false);
    PaintManager& pm = PaintManager::Instance();
    FillRegionRecord& d = fillDescription();
    // The preview is taken away before the real fill runs, so the two are not shown on top of each
    // other.
    pm.DiscardFillPreview(d);
    if (commitOnFinish() && d.maskImage != nullptr) {
        const int64_t handle = pm.GetLayerHandle(kCurrent, kCurrent, true);
        FillOperation operation = takeFillOperation();
        // The run gets the operation to work on and may change its rect; the finishing step is
        // given the rect the operation started with.
        const ilTile rect = operation.rect;
        // Dithered as the preview was, so the layer takes what was shown.
        FillAlgorithm::resetRandom();
        pm.RunFillOperation(operation, handle, kCurrent);
        operation.rect = rect;
        pm.FinishFillOperation(operation, handle, kCurrent);
    } else {
        // Dropping the mask also ends the region: hasRegion becomes false, and the next press
        // starts a new one.
        d.setMask(nullptr);
    }
}

void TpGradientFillTool::commitPending() {
    // The edit steps are removed before painting, so the commit does not make its own record while
    // their group is still open.
    closeGroup();
    finishPending();
    updateCursor();
    closeColorPopup();
}

void TpGradientFillTool::cancelPending(bool deferred) {
    if (!deferred) {
        cancelNow();
        return;
    }
    // The timer is made once and reused. It has no delay, but fires only after the caller has
    // returned, so the tool is not swapped in the middle of a button click.
    if (m_cancelTimer == nullptr) {
        m_cancelTimer = std::make_unique<omTimer>(0, &cancelTimerFired, this, false);
    }
    m_cancelTimer->start();
}

void TpGradientFillTool::cancelNow() {
    // Stops a deferred cancel that is still waiting; it would otherwise swap the tool a second
    // time.
    if (m_cancelTimer != nullptr) {
        m_cancelTimer->stop();
    }
    // The flag holds only for the swap: a pending gradient that finishes during it is dropped, and
    // later ones are committed again.
    setCommitOnFinish(false);
    toolManager()->swapToPreviousTool();
    setCommitOnFinish(true);
}

void TpGradientFillTool::finishOperation(bool commit) {
    setCommitOnFinish(commit);
    toolManager()->swapToPreviousTool();
    setCommitOnFinish(true);
}

// ---- pen samples ------------------------------------------------------------------------------------------

void TpGradientFillTool::penDown(const TpPenEvent& event) {
    // The colour puck is asked first, so a press it takes never becomes part of the recorded
    // gesture.
    if (colorPuckTakes(event, 0) || !gradientFillToolDocumentOpen()) {
        return;
    }
    if (m_action != nullptr) {
        // The place and time of the press are kept for the settling test in penMove.
        m_lastDown = event;
        m_lastDownTime = steadySeconds();
        // Points are recorded multiplied by the pixel scale: x 100 at scale 2 becomes 200. The
        // press, drag and release all do this, so they can be compared.
        m_action->recordPress(TpGesturePen{event.x * event.pixelScale, event.y * event.pixelScale});
    }
}

void TpGradientFillTool::penUp(const TpPenEvent& event) {
    if (colorPuckTakes(event, 2)) {
        return;
    }
    if (m_action != nullptr) {
        // No test for an open document here, unlike on a press: a release is recorded whenever an
        // action is open.
        m_action->recordRelease(TpGesturePen{event.x * event.pixelScale, event.y * event.pixelScale});
    }
}

void TpGradientFillTool::penMove(const TpPenEvent& event) {
    if (colorPuckTakes(event, 1) || m_action == nullptr) {
        return;
    }
    // A pen settling on the tablet right after touching down is not a drag.
    if (m_lastDownTime > 0.0 && event.deviceKind != TpPenDevice::kMouse &&
        std::fabs(event.x - m_lastDown.x) * event.pixelScale <= 8.0f &&
        std::fabs(event.y - m_lastDown.y) * event.pixelScale <= 8.0f && steadySeconds() - m_lastDownTime < 0.4) {
        // All the conditions have to hold. At pixel scale 2 a shift of 3 points is 6 pixels and is
        // ignored in the first 0.4 seconds, while 5 points make 10 pixels and count as a drag. A
        // mouse is never held back.
        return;
    }
    float p[2] = {event.x * event.pixelScale, event.y * event.pixelScale};
    // The point is snapped before it is recorded, so a replay gets the constrained point without
    // knowing about the key. With no anchor to snap around, the point stays as it is.
    if ((event.modifiers & TpPenModifier::kShift) != 0) {
        if (const auto anchor = m_set.constraintAnchor()) {
            const float o[2] = {anchor->first, anchor->second};
            TpGradientManipulatorSet::snapToOctant(o, p);
        }
    }
    m_action->recordDrag(TpGesturePen{p[0], p[1]});
}

void TpGradientFillTool::penHover(const TpPenEvent& event) {
    if (colorPuckHovered(event)) {
        return;
    }
    const float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    if (std::fabs(x - m_hoverPoint[0]) < 1.0f || std::fabs(y - m_hoverPoint[1]) < 1.0f) {
        return;
    }
    m_hoverPoint[0] = x, m_hoverPoint[1] = y;
    if (hasPendingFill()) {
        m_set.hoverAt(x, y);
    }
    updateCursor(x, y);
}

void TpGradientFillTool::updateCursor(float x, float y) {
    // While the handles are shown, the part under the pen decides the cursor; otherwise the region
    // does.
    switch (m_set.isShown() ? m_set.mode() : 0) {
        case 1:
        case 2:
        case 3:
        case 4: m_cursor = 42; break;
        case 5: m_cursor = 41; break;
        default:
            m_cursor = 35 + fillType();
            if (hasRegion()) {
                if (fillDescription().maskContains(x, y)) {
                    m_cursor = 43;
                } else if (fillDescription().fromSelection) {
                    // Outside a region that came from the selection a press does nothing, as
                    // pressAt returns there, and the cursor shows it.
                    m_cursor = 33;
                }
            }
            break;
    }
    // Called last, since the base still puts cursor 33 in place when the layer cannot be painted.
    TpFillTool::updateCursor(x, y);
}

// ---- the gesture --------------------------------------------------------------------------------------------

bool TpGradientFillTool::computeRegion(int32_t x, int32_t y, int32_t tol, bool sampleAll) {
    PaintManager& pm = PaintManager::Instance();
    // Read before newDescription replaces the record, because the end point may be carried over to
    // the new one.
    const float endX = fillDescription().endX, endY = fillDescription().endY;
    FillRegionRecord& d = newDescription();
    // The manipulator set keeps a pointer to the record, so it has to be moved to the new one
    // before it is used again.
    m_set.setDescription(&d);
    // The flattened image is needed only for sampling all layers, and this reference keeps it
    // alive until the region is computed.
    om::RefPtr<ilImage> composite = sampleAll ? pm.FlattenLayerStack(kCurrent, 0) : nullptr;
    const int32_t stack = pm.GetCurrentLayerStackIndex();
    if (pm.GradientFillRegion(x, y, tol, d, sampleAll, composite.get(), kCurrent, stack) == nullptr) {
        // Without a mask hasRegion is false, so the drag and release that follow a failed press do
        // nothing.
        d.setMask(nullptr);
        return false;
    }
    // The seed is kept apart from the start point, which later edits can move; a redo needs the
    // seed to find the same region.
    m_seed[0] = d.startX, m_seed[1] = d.startY;
    // A gradient placed without a drag keeps the last gradient's end; the first one ends at its seed.
    d.endX = m_hadGradient ? endX : d.startX;
    d.endY = m_hadGradient ? endY : d.startY;
    return true;
}

void TpGradientFillTool::placeHandles() {
    // Turns a rendered preview into a pending fill, so callers have to render it successfully
    // first. The notification then switches on the Reverse, Cancel and Ok buttons.
    m_set.place();
    m_hadGradient = true;
    pendingChanged.emitArgs<bool>(true);
}

void TpGradientFillTool::pressAt(float x, float y) {
    // The gesture is 0 for none, 1 for a gradient placed by a tap, 2 for one placed by a drag, 3
    // for moving the gradient and 4 for dragging a handle. It returns to 0 at the release.
    m_gesture = 0;
    if (!canPaintOnCurrentLayer()) {
        return;
    }
    PaintManager& pm = PaintManager::Instance();
    m_press[0] = x, m_press[1] = y;
    float lx = x, ly = y;
    const bool onLayer = pm.ViewToLayer(lx, ly, kCurrent, kCurrent) != nullptr;
    updateDoubleTap(true);
    // The second tap on a stop is left to releaseAt, which opens the colour popup; returning here
    // keeps it from starting a handle drag.
    if (isDoubleTap() && hasPendingFill() && m_set.tapAt(x, y)) {
        return;
    }
    m_finished = false;
    // Handles come before the region test, since they can lie inside the region and would
    // otherwise start a move of the gradient.
    if (hasPendingFill() && m_set.pressAt(x, y)) {
        m_gesture = 4;
        return;
    }
    // A press with the popup open only closes it; no new region is started.
    if (TpGradientColorPalette::current().isPopupOpen()) {
        closeColorPopup();
        return;
    }
    // Adding a half rounds to the nearest pixel: 10.6 becomes 11 and 10.4 becomes 10.
    const int32_t sx = int32_t(lx + 0.5f), sy = int32_t(ly + 0.5f);
    if (!onLayer || !gradientFillToolDocumentOpen() ||
        !pm.CanFillAt(sx, sy, pm.GetLayerHandle(kCurrent, kCurrent, true), kCurrent)) {
        return;
    }
    if (hasRegion()) {
        // Inside the region a press moves a pending gradient. Outside, a region from the selection
        // ignores the press, while any other region is finished first and a new one is started at
        // the press.
        if (fillDescription().maskContains(x, y)) {
            if (hasPendingFill()) {
                m_gesture = 3;
                m_set.beginMove(x, y);
            }
            return;
        }
        if (fillDescription().fromSelection) {
            return;
        }
        closeGroup();
        finishPending();
    }
    // The result is not needed: after a failure there is no region, and the rest of the gesture
    // tests for one.
    computeRegion(sx, sy, tolerance(), sampleAllLayers());
}

void TpGradientFillTool::dragTo(float x, float y) {
    if (!hasPendingFill() && m_gesture == 0 && hasRegion() &&
        int32_t(std::hypot(x - m_press[0], y - m_press[1])) >= 21) {
        FillRegionRecord& d = fillDescription();
        // A drag places the gradient once it is at least 21 pixels long: 15 by 15 is 21.2 and
        // counts, 14 by 15 is 20.5 and does not. The start goes back to the seed, and the end is
        // converted to layer coordinates, which the record uses.
        d.startX = m_seed[0], d.startY = m_seed[1];
        float lx = x, ly = y;
        PaintManager::Instance().ViewToLayer(lx, ly, kCurrent, kCurrent);
        d.endX = lx, d.endY = ly;
        if (PaintManager::Instance().RenderFillPreview(d, kCurrent, kCurrent)) {
            placeHandles();
            // Set only after the preview has been rendered, so after a failure the next sample
            // tries again. Later samples then go to the manipulator set.
            m_gesture = 2;
        }
        return;
    }
    if (m_gesture == 2 || m_gesture == 4) {
        m_set.dragTo(x, y);
    } else if (m_gesture == 3) {
        m_set.moveTo(x, y);
    }
}

void TpGradientFillTool::releaseAt(float x, float y) {
    updateDoubleTap(false);
    if (isDoubleTap()) {
        if (hasPendingFill() && m_set.tapAt(x, y)) {
            float scale = 1.0f, angle = 0, cx = 0, cy = 0, vx = 0, vy = 0;
            if (TpPindleViewController* view = TpPindleViewController::current()) {
                view->getViewParameters(scale, angle, cx, cy, vx, vy);
            }
            // Guards the division when the view reports a scale of zero. The popup is placed in
            // unscaled coordinates: x 300 at scale 1.5 gives 200.
            scale = scale > 0.0f ? scale : 1.0f;
            TpGradientColorPalette::current().showPopup(x / scale, y / scale);
        }
        m_gesture = 0;
        return;
    }
    m_finished = true;
    // No drag got far enough, so this is a tap: the gradient takes the end point that
    // computeRegion chose.
    if (!hasPendingFill() && hasRegion() && m_gesture == 0 &&
        PaintManager::Instance().RenderFillPreview(fillDescription(), kCurrent, kCurrent)) {
        placeHandles();
        m_gesture = 1;
    }
    // A new gradient is recorded once, at the release, so a whole drag is one undo step. Moves and
    // handle drags are finished by the manipulator set.
    switch (m_gesture) {
        case 1: recordPlacement(); break;
        case 2:
            refreshPreview(false);
            recordPlacement();
            break;
        case 3: m_set.endMove(); break;
        case 4: m_set.releaseAt(x, y); break;
        default: break;
    }
    m_gesture = 0;
}

void TpGradientFillTool::recordPlacement() {
    const FillRegionRecord& d = fillDescription();
    // The before state is left as it was made; only the after state is marked as placed. The seed,
    // tolerance and sample flag are stored in place of the mask, and restorePlacement computes the
    // region again from them.
    m_before = om::RefPtr<TpGradientEditState>(new TpGradientEditState());
    m_after = om::RefPtr<TpGradientEditState>(new TpGradientEditState());
    m_after->start[0] = d.startX, m_after->start[1] = d.startY;
    m_after->end[0] = d.endX, m_after->end[1] = d.endY;
    m_after->seed[0] = m_seed[0], m_after->seed[1] = m_seed[1];
    m_after->sampleAllLayers = sampleAllLayers();
    m_after->tolerance = tolerance();
    m_after->placed = true;
    recordChange(0, m_before.get(), m_after.get());
}

bool TpGradientFillTool::refreshPreview(bool updatePalette) {
    // Edits that leave the stops alone pass false and spare the palette the update. The result
    // tells whether the preview was rendered.
    if (updatePalette) {
        TpGradientColorPalette::current().setStops(fillDescription().stops.stops, m_set.selectedIndex());
    }
    return PaintManager::Instance().RenderFillPreview(fillDescription(), kCurrent, kCurrent);
}

// ---- colours ----------------------------------------------------------------------------------------------

void TpGradientFillTool::stopSelected(const PaintColor& color, const void* source) {
    TpGradientColorPalette& palette = TpGradientColorPalette::current();
    // Opacity goes to the palette as a whole percentage, cut off: an alpha of 0.755 becomes 75.
    // The colour itself is submitted opaque, because the palette holds the opacity separately.
    palette.setOpacity(int32_t(color.alpha * 100.0f));
    palette.setSelectedStop(m_set.selectedIndex());
    omActionRecorder::instance().submit(new TpChangeColorAction(clamped(color, 1.0f), source, nullptr), true);
}

void TpGradientFillTool::refreshStopColor() {
    // The manipulator set is named as the source, so this is not taken for one of the tool's own
    // changes, which colorChanged drops.
    if (hasPendingFill()) {
        stopSelected(m_set.selectedColor(), &m_set);
    }
}

void TpGradientFillTool::colorChanged(const PaintColor& color, const void* source) {
    // The tool's own submissions, such as the restored brush colour, must not be written back into
    // a stop.
    if (source == this) {
        return;
    }
    const float alpha = float(TpGradientColorPalette::current().opacity()) / 100.0f;
    // With a stop selected the pending gradient is edited through the manipulator set. Otherwise
    // the colour goes to the stop that paletteIndex names. The alpha comes from the palette in
    // both cases: an opacity of 40 gives 0.4.
    if (hasPendingFill() && m_set.hasSelection()) {
        PaintColor c = color;
        c.alpha = alpha;
        m_set.setSelectedStopColor(c, source);
        return;
    }
    fillDescription().stops.setColourAtIndex(paletteIndex(), clamped(color, clampComponent(alpha)));
}

void TpGradientFillTool::applyStops(const std::vector<GradientStop>& given) {
    // A gradient needs at least two stops; a shorter list leaves the present ones in place.
    if (given.size() < 2) {
        return;
    }
    std::vector<GradientStop> copy = given;
    fillDescription().stops = GradientStops(copy);
    // With nothing pending there is no preview to redraw, so only the shown colour and opacity
    // follow the stop that paletteIndex names.
    if (!hasPendingFill()) {
        m_set.clear();
        const GradientStop s = fillDescription().stops.stopAt(paletteIndex());
        TpGradientColorPalette::current().setOpacity(int32_t(s.colour.alpha * 100.0f));
        omActionRecorder::instance().submit(new TpChangeColorAction(clamped(s.colour, 1.0f), this, nullptr), true);
        return;
    }
    m_set.clear();
    // The handles were cleared above and come back only if the preview with the new stops could be
    // rendered.
    if (refreshPreview(false)) {
        m_set.place();
    }
}

void TpGradientFillTool::recordStops(const std::vector<GradientStop>& stops) {
    om::RefPtr<TpGradientEditState> before(new TpGradientEditState()), after(new TpGradientEditState());
    // The old stops have to be read before applyStops replaces them, or undo would have nothing to
    // go back to.
    before->stops = fillDescription().stops.stops;
    after->stops = stops;
    recordChange(8, before.get(), after.get());
    applyStops(stops);
}

void TpGradientFillTool::reverseAndRecord() {
    reverseStops();
    if (hasPendingFill()) {
        // No states are needed, since reversing twice gives the first order again. Without a
        // pending gradient nothing was reversed and nothing is recorded.
        recordChange(7, nullptr, nullptr);
    }
}

void TpGradientFillTool::closeColorPopup() {
    TpGradientColorPalette& palette = TpGradientColorPalette::current();
    if (palette.isPopupOpen()) {
        palette.closePopup();
    }
}

// ---- view notifications -------------------------------------------------------------------------------

void TpGradientFillTool::viewTransformChanged() {
    // Handles are laid out for the view, so they have to be placed anew when it changes, though
    // the gradient stays as it is.
    if (hasPendingFill()) {
        m_set.relayout();
    }
}

void TpGradientFillTool::toolManagerNotified() { viewTransformChanged(); }

void TpGradientFillTool::viewRefreshed() {
    if (hasPendingFill()) {
        m_set.rebuild();
        refreshStopColor();
    }
}

void TpGradientFillTool::viewGestureBegan() {
    // The handles are hidden while the view moves, and viewGestureEnded lays them out again before
    // showing them, so they do not appear at their old places.
    if (hasPendingFill()) {
        m_set.hideAll();
    }
}

void TpGradientFillTool::viewGestureEnded() {
    if (hasPendingFill()) {
        m_set.relayout();
        m_set.showAll();
    }
}

// ---- the undo commands -------------------------------------------------------------------------------------

void TpGradientFillTool::restorePlacement(const TpGradientEditState& t) {
    // The region is computed again from the stored seed and settings. If that fails, no gradient
    // comes back.
    if (!computeRegion(int32_t(t.seed[0]), int32_t(t.seed[1]), t.tolerance, t.sampleAllLayers)) {
        return;
    }
    // Fetched after computeRegion, which makes a new record; an earlier reference would point to
    // the old one. The stored points then replace the ones it chose.
    FillRegionRecord& d = fillDescription();
    d.startX = t.start[0], d.startY = t.start[1];
    d.endX = t.end[0], d.endY = t.end[1];
    if (PaintManager::Instance().RenderFillPreview(d, kCurrent, kCurrent)) {
        placeHandles();
    }
}

void TpGradientFillTool::restoreFill(TpGradientEditState& t) {
    if (!current(t)) {
        return;
    }
    // Works as a switch: a pending gradient is dropped without painting, and with none pending a
    // state marked as placed is built again. The commit flag is set back at once, so a later
    // finish paints as usual.
    if (hasPendingFill()) {
        setCommitOnFinish(false);
        finishPending();
        setCommitOnFinish(true);
    } else if (t.placed) {
        restorePlacement(t);
    }
}

void TpGradientFillTool::setEndPoints(TpGradientEditState& t) {
    if (!current(t) || !hasPendingFill()) {
        return;
    }
    m_set.applyEndPoints(t);
    // Only the geometry changes here, so the palette is left alone.
    refreshPreview(false);
}

void TpGradientFillTool::moveHandle(TpGradientEditState& t) {
    // Like the other edit steps, it runs only on the gradient it was recorded for and only while
    // that one is pending. The palette is refreshed too.
    if (current(t) && hasPendingFill()) {
        m_set.applyMove(t);
        refreshPreview(true);
    }
}

void TpGradientFillTool::setStopColor(TpGradientEditState& t) {
    if (current(t) && hasPendingFill()) {
        // The popup is closed first, so it does not stay open showing the colour that is being
        // replaced.
        closeColorPopup();
        m_set.applyStopColor(t);
        refreshPreview(true);
    }
}

void TpGradientFillTool::insertStop(TpGradientEditState& t) {
    if (current(t) && hasPendingFill()) {
        // The manipulator set changes the stops first; the refresh then sends the new list and
        // selection to the palette and renders from it.
        m_set.applyInsertStop(t);
        refreshPreview(true);
    }
}

void TpGradientFillTool::removeStop(TpGradientEditState& t) {
    if (current(t) && hasPendingFill()) {
        m_set.applyRemoveStop(t);
        refreshPreview(true);
    }
}

void TpGradientFillTool::reverseStops() {
    // Only a pending gradient is reversed; the stops kept for the next fill stay as they are.
    if (!hasPendingFill()) {
        return;
    }
    fillDescription().stops.reverse();
    // The handles are rebuilt from the reversed stops before the refresh, which reads the selected
    // index from them.
    m_set.rebuild();
    refreshPreview(true);
}

void TpGradientFillTool::setStops(TpGradientEditState& t) {
    if (!current(t) || t.stops.size() < 2) {
        return;
    }
    const int32_t n = int32_t(t.stops.size());
    // The same rule as paletteIndex, worked out on the incoming list because the description still
    // holds the old stops: two stops give 1, five give 3. No pending fill is required, as
    // applyStops handles both cases.
    TpGradientColorPalette::current().setStops(t.stops, n == 2 ? 1 : n - 2);
    applyStops(t.stops);
}

void TpGradientFillTool::operation1(TpGradientFillCommandState* s) {
    // A command may carry no state for this direction and then changes nothing. The cast in
    // editState relies on the states having been made by this tool, which the other operations
    // share.
    if (s != nullptr) {
        restoreFill(*editState(s));
    }
}
void TpGradientFillTool::operation2(TpGradientFillCommandState* s) {
    if (s != nullptr) {
        moveHandle(*editState(s));
    }
}
void TpGradientFillTool::operation3(TpGradientFillCommandState* s) {
    if (s != nullptr) {
        setEndPoints(*editState(s));
    }
}
void TpGradientFillTool::operation4(TpGradientFillCommandState* s) {
    if (s != nullptr) {
        setStopColor(*editState(s));
    }
}
void TpGradientFillTool::operation5(TpGradientFillCommandState* s) {
    if (s != nullptr) {
        insertStop(*editState(s));
    }
}
void TpGradientFillTool::operation6(TpGradientFillCommandState* s) {
    if (s != nullptr) {
        removeStop(*editState(s));
    }
}
void TpGradientFillTool::operation8(TpGradientFillCommandState* s) {
    if (s != nullptr) {
        setStops(*editState(s));
    }
}
