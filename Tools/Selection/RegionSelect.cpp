/*
 * Implements the pen-driven selection tools built on TpSelectImpl: a press starts a shape, the
 * release makes it an outline or a floating selection, and later presses on its puck move, scale,
 * rotate or resize it. Pen events from the tool manager's callback lists are scaled and handed to
 * the recorded action, or straight to penDown, penDrag and penUp when there is no action. m_state
 * steers those steps, while m_points and m_region hold the shape. A press opens an undo group with
 * a snapshot of the earlier state and the release closes it, so the two must stay paired.
 */
#include "Tools/Selection/RegionSelect.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

#include "Base/CallbackList.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Document/CanvasCommands.h"
#include "Commands/Document/DocumentCommands.h"
#include "Commands/Document/ToolCommands.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "Commands/Undo/Undo.h"
#include "Image/Base/Image.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Masks/SelectionMaskGenerator.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Session/Documents/SnapshotImage.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolTimer.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Selection/SelectionTransforms.h"
#include "Tools/Transform/Puck.h"
#include "XML/MessageBox.h"
#include "XML/WaitCursor.h"

namespace {

using paint_manager_access::kCurrent;
constexpr uint32_t kTextLayerFlag = 0x4;

using paint_manager_access::pm;
TpToolViewServices& regionSelectViewServices() {
    return TpToolViewServices::current();
}

// Maps a tool id to the tool that last connected under it, without owning it. As a function-local
// static it is built on first use, so it does not depend on the start-up order of other globals.
std::map<int32_t, TpSelectImpl*>& liveTools() {
    static std::map<int32_t, TpSelectImpl*> tools;
    return tools;
}

// Not owned. While it is null the Windows clipboard is used.
TpClipboard* g_clipboard = nullptr;
TpClipboard& clipboard() {
    return g_clipboard != nullptr ? *g_clipboard : TpWinClipboard::instance();
}

// Shared by every older selection tool: the last outline box repainted.
bool g_hasPreviousBox = false;
// Kept in canvas units as pointsBounds returns it; redrawOutline converts to view units just
// before it invalidates.
ilTile g_previousBox{0, 0, 0, 0, 0, 1};

ilTile regionSelectCanvasTile() {
    int32_t x = 0, y = 0, w = 0, h = 0;
    pm().GetCanvasRect(x, y, w, h, kCurrent);
    return ilTile{x, y, 0, w, h, 1};
}

int32_t regionSelectCurrentIndex() {
    return pm().GetCurrentLayerIndex(kCurrent);
}
int64_t regionSelectCurrentHandle() {
    return pm().GetLayerHandle(kCurrent, kCurrent, true);
}

}  // namespace

// The shape travels through the commands' seam as one 64-bit word per point, x's bits low and y's high.
TpSelectState packState(const TpSelectionSnapshot& s) {
    TpSelectState state;
    state.outline.reserve(size_t(s.pointCount()));
    for (int32_t i = 0; i < s.pointCount(); ++i) {
        uint32_t bx = 0, by = 0;
        // Copying the bits keeps a coordinate exact, where a numeric cast would drop its fraction.
        // The point (1.0, 2.0) has the bits 0x3F800000 and 0x40000000 and becomes the word
        // 0x400000003F800000.
        std::memcpy(&bx, &s.points()[size_t(i) * 2], 4);
        std::memcpy(&by, &s.points()[size_t(i) * 2 + 1], 4);
        state.outline.push_back(int64_t(uint64_t(bx) | (uint64_t(by) << 32)));
    }
    state.box = s.region();
    state.kind = s.state;
    state.flag = s.floatOnSelect != 0;
    return state;
}

// Reverses packState bit for bit for the points. The caller owns the returned snapshot, and
// floatOnSelect comes back as 0 or 1 whatever non-zero value went in.
TpSelectionSnapshot* unpackState(const TpSelectState& state) {
    auto* s = new TpSelectionSnapshot();
    std::vector<float> pts;
    pts.reserve(state.outline.size() * 2);
    for (int64_t word : state.outline) {
        const uint64_t w = uint64_t(word);
        const uint32_t bx = uint32_t(w), by = uint32_t(w >> 32);
        float x = 0, y = 0;
        std::memcpy(&x, &bx, 4);
        std::memcpy(&y, &by, 4);
        pts.push_back(x), pts.push_back(y);
    }
    s->setPoints(pts.data(), int32_t(pts.size() / 2));
    s->setRegion(state.box);
    s->state = state.kind;
    s->floatOnSelect = state.flag ? 1 : 0;
    return s;
}

// ---- life cycle ---------------------------------------------------------------------------------------

TpSelectImpl::TpSelectImpl(omToolManager* manager)
    : TpTool(manager, false),
      m_points(size_t(kMaxPoints) * 2, 0.0f),
      m_transformPuck(std::make_unique<TpTransformPuck>()),
      m_selectionPuck(std::make_unique<TpSelectionPuck>()) {
    // The point buffer is sized once, for kMaxPoints pairs of x and y. m_pointCount alone tells
    // how many are in use, so later code copies into the buffer without resizing it.
    resetSelection();
}

TpSelectImpl::~TpSelectImpl() {
    disconnectLists();
    stopOutlineTimer();
    // An action still held here was not submitted, so the recorder is told to forget it before it
    // is deleted and would leave a dangling pointer.
    if (m_action != nullptr) {
        omActionRecorder::instance().forget(m_action);
        delete m_action;
        m_action = nullptr;
    }
    // The entry is looked up by pointer because id() is virtual, and a call from this destructor
    // no longer reaches an override in a derived class.
    for (auto it = liveTools().begin(); it != liveTools().end();) {
        if (it->second == this) {
            TpGestureTool::uninstall(it->first, this);
            it = liveTools().erase(it);
        } else {
            ++it;
        }
    }
}

// Null until a tool with this id has connected. The entry outlives disconnectLists and goes away
// in the destructor, so a suspended or inactive tool is still found.
TpSelectImpl* TpSelectImpl::toolWithId(int32_t id) {
    auto it = liveTools().find(id);
    return it != liveTools().end() ? it->second : nullptr;
}

void TpSelectImpl::setClipboard(TpClipboard* board) {
    g_clipboard = board;
}

TpClipboard& TpSelectImpl::clipboardObject() {
    return clipboard();
}

omString::IString TpSelectImpl::modeIndicatorImage() const {
    switch (id()) {
        case 6: return omString::IString(u"modeIndicator_lasso.png");
        case 2: return omString::IString(u"modeIndicator_select.png");
        default: return omString::IString(u"modeIndicator_crop.png");
    }
}

using PenHandler = void (TpSelectImpl::*)(const TpPenEvent&);

// Registers the tool on each call but connects the callbacks once; listenersConnected() stops a
// second call, which would deliver each pen event twice.
void TpSelectImpl::connectLists() {
    liveTools()[id()] = this;
    TpGestureTool::install(id(), this);
    TpPindleToolManager* m = pindleToolManager();
    if (m == nullptr || listenersConnected()) {
        return;
    }
    // disconnectLists pairs these connections with their lists by index, so both must keep the
    // same order and number. The casts choose the TpPenEvent overloads of penDown and penUp over
    // the ones taking two floats.
    m_connections = {
        omRTB::connect(m->penDownCallbacks, this, static_cast<PenHandler>(&TpSelectImpl::penDown)),
        omRTB::connect(m->penUpCallbacks, this, static_cast<PenHandler>(&TpSelectImpl::penUp)),
        omRTB::connect(m->penMoveCallbacks, this, static_cast<PenHandler>(&TpSelectImpl::penMove)),
        omRTB::connect(m->penHoverCallbacks, this, &TpSelectImpl::hover),
        omRTB::connect(m->lagoonHoverCallbacks, this, &TpSelectImpl::hoverOverControl),
        omRTB::connect(m->viewChangedCallbacks, this, &TpSelectImpl::viewChanged),
    };
    setListenersConnected(true);
}

void TpSelectImpl::disconnectLists() {
    TpPindleToolManager* m = pindleToolManager();
    // The size check keeps the fixed indexes valid; a tool that was not connected has an empty
    // list and skips to the reset below.
    if (m != nullptr && m_connections.size() == 6) {
        m->penDownCallbacks.disconnect(m_connections[0]);
        m->penUpCallbacks.disconnect(m_connections[1]);
        m->penMoveCallbacks.disconnect(m_connections[2]);
        m->penHoverCallbacks.disconnect(m_connections[3]);
        m->lagoonHoverCallbacks.disconnect(m_connections[4]);
        m->viewChangedCallbacks.disconnect(m_connections[5]);
    }
    m_connections.clear();
    setListenersConnected(false);
}

bool TpSelectImpl::activate() {
    setActive(true);
    connectLists();
    m_group = nullptr;
    // An action left from before is kept and not begun twice. recordBegin here is matched by
    // recordEnd in submitAction.
    if (m_action == nullptr) {
        m_action = createAction();
        m_action->recordBegin(0, 0);
    }
    setModeIndicator(modeIndicatorImage());
    setToolPaneState(true);
    updateCursor(0.0f, 0.0f);
    m_pivotSet = 0;
    // Non-zero makes penUp float a newly drawn shape and commitEvent commit it; zero leaves it as
    // an outline, which commitEvent drops.
    m_floatOnSelect = 1;
    return true;
}

void TpSelectImpl::submitAction() {
    if (m_action == nullptr) {
        return;
    }
    TpSelectActionBase* action = m_action;
    // The end step closes the period the begin step opened, so a replay stops where the tool was left.
    action->recordEnd(0, 0);
    // Cleared before the hand-over, because the action is no longer this tool's to delete and the
    // destructor deletes whatever m_action still holds.
    m_action = nullptr;
    omActionRecorder::instance().submit(action, false);
}

bool TpSelectImpl::deactivate() {
    disconnectLists();
    submitAction();
    // resetSelection returns at once while this is set, so it must be zero for the state to be
    // cleared.
    m_keepSelection = 0;
    resetSelection();
    setToolPaneState(false);
    setActive(false);
    return true;
}

// Unlike deactivate, this keeps the selection state and the open action, so resume can carry on
// after reconnecting.
bool TpSelectImpl::suspend() {
    disconnectLists();
    setToolPaneState(false);
    detachActivePuck();
    return true;
}

bool TpSelectImpl::resume() {
    connectLists();
    setToolPaneState(true);
    setModeIndicator(modeIndicatorImage());
    return true;
}

// For id 2 a resting selection with an area counts, outline or floating. For the other ids it
// takes the floating states, and there a drag in progress counts as well.
bool TpSelectImpl::hasPendingOperation() const {
    return id() == 2 ? hasSelection() : (m_state == kFloating || m_state == kFloatingDrag);
}

// The commit flag holds for this one operation and the earlier value is put back at the end. With
// an action the commit goes through the action, otherwise commitEvent runs directly.
void TpSelectImpl::finishOperation(bool commit) {
    const bool was = commitOnFinish();
    setCommitOnFinish(commit);
    m_pivotSet = 0;
    auto wait = omWaitCursor::create();
    if (m_action != nullptr) {
        m_action->recordSelectCommit();
    } else {
        commitEvent();
    }
    setCommitOnFinish(was);
}

void TpSelectImpl::commitEvent() {
    beginUndoGroup("Commit");
    if (m_floatOnSelect != 0) {
        commitFloating();
    } else {
        dropOutline();
    }
    endUndoGroup();
}

// ---- pen routing --------------------------------------------------------------------------------------

void TpSelectImpl::penDown(const TpPenEvent& event) {
    // A second press before the release is ignored, since it would begin another undo group while
    // the first is still open.
    if (m_pressed) {
        return;
    }
    m_pressed = true;
    const float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    if (m_action != nullptr) {
        m_action->recordPress(TpGesturePen{x, y});
    } else {
        penDown(x, y);
    }
}

// A move counts as a drag just while the pen is pressed; the cursor follows it either way.
void TpSelectImpl::penMove(const TpPenEvent& event) {
    const float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    if (m_pressed) {
        if (m_action != nullptr) {
            m_action->recordDrag(TpGesturePen{x, y});
        } else {
            penDrag(x, y);
        }
    }
    updateCursor(x, y);
}

void TpSelectImpl::penUp(const TpPenEvent& event) {
    if (!m_pressed) {
        return;
    }
    const float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    if (m_action != nullptr) {
        m_action->recordRelease(TpGesturePen{x, y});
    } else {
        penUp(x, y);
    }
    m_pressed = false;
}

void TpSelectImpl::hover(const TpPenEvent& event) {
    m_penOverControl = 0;
    const float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    // Only the outline and floating states act on a hover (the puck follows the pen), and a later press
    // depends on it, so those hovers are recorded.
    if (!m_pressed && (m_state == kOutline || m_state == kFloating)) {
        if (m_action != nullptr) {
            m_action->recordDrag(TpGesturePen{x, y});
        } else {
            penDrag(x, y);
        }
    }
    updateCursor(x, y);
}

void TpSelectImpl::hoverOverControl(const TpPenEvent&) {
    m_penOverControl = 1;
    setCursor(25);
}

void TpSelectImpl::viewChanged() {
    onViewChanged();
}

void TpSelectImpl::onViewChanged() {
    if (hasSelection()) {
        updateOverlays();
    }
}

void TpSelectImpl::resetPenState() {
    m_pivotSet = 0;
    m_penOverControl = 0;
    pm().ResetPathSmoother();
}

// Floating pixels are committed and an outline is dropped. The last reset also covers a shape
// still being drawn, which belongs to neither branch.
void TpSelectImpl::finishSelection() {
    m_pivotSet = 0;
    if (m_state == kFloating || m_state == kFloatingDrag) {
        commitFloating();
    } else if (m_state == kOutline || m_state == kOutlineDrag) {
        dropOutline();
    }
    resetSelection();
}

// ---- pen steps ----------------------------------------------------------------------------------------

void TpSelectImpl::startDrag(TpXFormSelection* transformer, int32_t state, float x, float y) {
    m_transformer.reset(transformer);
    m_state = state;
    m_transformer->prepare();
    updateCursor(0.0f, 0.0f);
    m_transformer->beginDrag(x, y);
    m_lastPen[0] = x, m_lastPen[1] = y;
}

// Continues on the puck when the pen is on one of its parts; otherwise it ends the present
// selection and starts a new one. Layers that cannot be edited and button hits return before an
// undo group is opened.
void TpSelectImpl::penDown(float x, float y) {
    if (!canEditCurrentLayer()) {
        return;
    }
    if (hitsButton(x, y)) {
        changeMode(x, y);
        return;
    }
    float cx = x, cy = y;
    viewToCanvas(cx, cy);
    // Opened before any change, so that its snapshot shows the selection as it was before the
    // press. It stays open through the drag until penUp closes it.
    beginUndoGroup("Drag");
    if (m_state == kOutline) {
        // The puck's state is read before disengage(), which may change what it reports.
        const bool attached = m_selectionPuck->isEngaged();
        const int32_t part = m_selectionPuck->part();
        m_selectionPuck->disengage();
        m_transformer.reset();
        if (attached) {
            TpXFormSelection* t = nullptr;
            switch (part) {
                case 1:
                    // After a resize the scale starts again from identity matrices, so the earlier
                    // transform is not applied to the resized outline.
                    if (m_lastWasResize != 0) {
                        m_forward.setIdentity(), m_inverse.setIdentity();
                    }
                    t = new TpXFormScaleSelection(this, 3);
                    break;
                case 3: t = new TpXFormMoveSelection(this); break;
                case 4: t = new TpXFormResizeSelection(this, 8); break;
                case 5: t = new TpXFormResizeSelection(this, 11); break;
                case 6: t = new TpXFormResizeSelection(this, 9); break;
                case 7: t = new TpXFormResizeSelection(this, 10); break;
                default: break;
            }
            if (t != nullptr) {
                startDrag(t, kOutlineDrag, x, y);
                return;
            }
        }
        // Reached when the press missed the puck or its part has no transformer. Dropping the old
        // outline and drawing the new one then share one undo group.
        dropOutline();
    } else if (m_state == kFloating) {
        const bool attached = m_transformPuck->isEngaged();
        const int32_t part = m_transformPuck->part();
        m_transformPuck->disengage();
        m_transformer.reset();
        if (attached) {
            TpXFormSelection* t = nullptr;
            switch (part) {
                case 1: t = new TpXFormScaleSelection(this, 3); break;
                case 2: t = new TpXFormRotateSelection(this); break;
                case 3: t = new TpXFormMoveSelection(this); break;
                case 4: t = new TpXFormScaleSelection(this, 4); break;
                default: break;
            }
            if (t != nullptr) {
                startDrag(t, kFloatingDrag, x, y);
                return;
            }
        }
        commitFloating();
    }
    // A press that finds a shape still being drawn cancels it instead of starting another, and
    // closes the group opened above because no selection follows.
    if (m_state == kDrawing) {
        resetSelection();
        endUndoGroup();
        regionSelectViewServices().redrawCanvas();
        return;
    }
    beginSelection(cx, cy, x, y);
    m_lastPen[0] = x, m_lastPen[1] = y;
}

void TpSelectImpl::penDrag(float x, float y) {
    if (!canEditCurrentLayer()) {
        return;
    }
    // Measured from the last accepted position, so slow movement adds up. From x 10, a pen at 10.6
    // is skipped and one at 11.1 is taken. Drawing ignores this test and adds each point.
    const bool moved = std::fabs(x - m_lastPen[0]) >= 1.0f || std::fabs(y - m_lastPen[1]) >= 1.0f;
    switch (m_state) {
        case kDrawing:
            addPoint(x, y);
            redrawOutline(true);
            break;
        case kOutline:
        case kFloating:
            if (!moved) {
                return;
            }
            penHover(x, y);
            break;
        case kOutlineDrag:
        case kFloatingDrag:
            if (!moved) {
                return;
            }
            if (m_transformer && m_transformer->dragTo(x, y)) {
                redrawOutline(false);
            }
            break;
        default: break;
    }
    m_lastPen[0] = x, m_lastPen[1] = y;
}

// penUp has already set the resting state, which updateCursor relies on. The transformer must
// finish and record its command while m_group is still open, so endUndoGroup comes last.
void TpSelectImpl::endDrag(float x, float y, TpPuck& puck) {
    if (m_transformer) {
        m_transformer->endDrag();
        m_transformer->recordCommand(m_group);
        m_transformer.reset();
    }
    float cx = x, cy = y;
    viewToCanvas(cx, cy);
    // Near the selection the puck attaches at the pen, rounded to whole units; farther away it is
    // left hidden until a hover brings it back.
    if (isNearSelection(cx, cy)) {
        attachPuck(puck, int32_t(x + 0.5f), int32_t(y + 0.5f));
    } else {
        int32_t ox = 0, oy = 0;
        puck.offset(ox, oy);
        placePuck(puck, float(ox) + x, float(oy) + y);
    }
    updateCursor(0.0f, 0.0f);
    endUndoGroup();
}

void TpSelectImpl::penUp(float x, float y) {
    if (!canEditCurrentLayer()) {
        return;
    }
    auto wait = omWaitCursor::create();
    switch (m_state) {
        case kDrawing:
            // A click or a tiny stroke leaves no selection, yet its undo group is closed like the
            // others.
            if (isTooSmall()) {
                resetSelection();
                endUndoGroup();
                regionSelectViewServices().redrawCanvas();
            } else {
                if (m_floatOnSelect != 0) {
                    floatSelection(m_lastPen[0], m_lastPen[1], x, y, true);
                } else {
                    enterOutlineState(m_lastPen[0], m_lastPen[1], x, y, true);
                }
                endUndoGroup();
            }
            break;
        case kFloatingDrag:
            m_transformed = 1;
            m_state = kFloating;
            endDrag(x, y, *m_transformPuck);
            break;
        case kOutlineDrag:
            m_state = kOutline;
            // Has to be worked out before endDrag, which releases the transformer. Kinds 8 to 11
            // count as a resize, and penDown reads the result when a scale begins.
            m_lastWasResize = m_transformer && m_transformer->kind() >= 8 && m_transformer->kind() <= 11 ? 1 : 0;
            endDrag(x, y, *m_selectionPuck);
            break;
        default: break;
    }
}

// Takes the pen in both spaces: the clamped canvas position gives the origin and an empty region,
// while addPoint expects view units. A start at (12.6, 7.2) puts the region at (13, 7) and keeps
// the origin unrounded.
void TpSelectImpl::beginSelection(float canvasX, float canvasY, float viewX, float viewY) {
    clampToCanvas(canvasX, canvasY);
    m_origin[0] = canvasX, m_origin[1] = canvasY;
    m_region = ilTile{int32_t(canvasX + 0.5f), int32_t(canvasY + 0.5f), 0, 0, 0, 1};
    m_state = kDrawing;
    m_pivotSet = 0;
    m_pointCount = 0;
    // Reset before the first point, so that smoothing does not carry over from the previous
    // stroke.
    pm().ResetPathSmoother();
    addPoint(viewX, viewY);
}

// Judges the size in view units, so the same shape can pass when zoomed in and fail when zoomed
// out. It works on a snapshot, which leaves the tool's own region untouched by updateRegion.
bool TpSelectImpl::isTooSmall() const {
    std::unique_ptr<TpSelectionSnapshot> s(snapshot());
    if (s->pointCount() > 2) {
        s->updateRegion();
    }
    ilTile box = s->region();
    canvasRectToView(box);
    // The limit is an area: 8 by 8 gives 64 and is too small, 5 by 13 gives 65 and is kept. The
    // 64-bit product cannot overflow.
    return int64_t(box.nx) * int64_t(box.ny) < 65;
}

void TpSelectImpl::enterOutlineState(float puckX, float puckY, float testX, float testY, bool place) {
    // Set before the test, because hasSelection accepts just the resting states. A region without
    // area then falls back to kNone.
    m_state = kOutline;
    if (hasSelection()) {
        m_forward.setIdentity(), m_inverse.setIdentity();
        float cx = testX, cy = testY;
        viewToCanvas(cx, cy);
        if (place && !isInside(cx, cy)) {
            placePuck(*m_selectionPuck, puckX, puckY);
        }
    } else {
        m_state = kNone;
    }
    startOutlineTimer();
}

void TpSelectImpl::dropOutline() {
    if (m_selectionPuck->isEngaged()) {
        m_selectionPuck->disengage();
    }
    resetSelection();
    updateOverlays();
}

// ---- pucks --------------------------------------------------------------------------------------------

TpPuck* TpSelectImpl::activePuck() const {
    // The drag states give null, so a hover cannot move a puck while a transformer is at work.
    if (m_state == kOutline) {
        return m_selectionPuck.get();
    }
    if (m_state == kFloating) {
        return m_transformPuck.get();
    }
    return nullptr;
}

void TpSelectImpl::placePuck(TpPuck& puck, float x, float y) {
    // A puck away from the pen is not drawn here: it waits, hidden, until the pen hovers over the
    // selection again and then attaches at the pen.
    (void)x, (void)y;
    if (puck.isEngaged()) {
        puck.disengage();
    }
    puck.setOffset(0, 0);
}

void TpSelectImpl::attachPuck(TpPuck& puck, int32_t x, int32_t y) {
    puck.setOffset(0, 0);
    puck.engage(x, y);
}

void TpSelectImpl::detachActivePuck() {
    if (m_transformPuck->isEngaged()) {
        m_transformPuck->disengage();
    }
    if (m_selectionPuck->isEngaged()) {
        m_selectionPuck->disengage();
    }
}

// Moves the puck with the pen between presses, and penDown later acts on the part found here.
// Attaching needs the pen inside the selection, while an attached puck stays as long as the pen is
// near it and off the buttons.
void TpSelectImpl::penHover(float x, float y) {
    if (!canEditCurrentLayer()) {
        return;
    }
    TpPuck* puck = activePuck();
    if (puck == nullptr) {
        return;
    }
    float cx = x, cy = y;
    viewToCanvas(cx, cy);
    if (puck->isEngaged()) {
        if (!isNearSelection(cx, cy) || hitsButton(x, y)) {
            puck->disengage();
        } else {
            puck->track(int32_t(x + 0.5f), int32_t(y + 0.5f));
        }
    } else if (isInside(cx, cy)) {
        attachPuck(*puck, int32_t(x), int32_t(y));
    }
}

// ---- state --------------------------------------------------------------------------------------------

bool TpSelectImpl::hasSelection() const {
    // False during drawing and during a drag, even when the region has an area.
    return (m_state == kOutline || m_state == kFloating) && m_region.nx > 0 && m_region.ny > 0;
}

// Fills region in either case; the return value tells whether it stands for a selection.
bool TpSelectImpl::getSelectionRect(ilTile& region) const {
    region = m_region;
    return hasSelection();
}

// The caller owns the result. Matrices, pivot and pucks are not part of it.
TpSelectionSnapshot* TpSelectImpl::snapshot() const {
    auto* s = new TpSelectionSnapshot();
    s->state = m_state;
    s->floatOnSelect = m_floatOnSelect;
    s->setPoints(m_points.data(), m_pointCount);
    s->setRegion(m_region);
    return s;
}

void TpSelectImpl::applySnapshot(const TpSelectionSnapshot& s) {
    m_state = s.state;
    m_floatOnSelect = s.floatOnSelect;
    // The count is capped at the fixed buffer's size, so a longer outline is cut off rather than
    // written past the end.
    m_pointCount = std::min(s.pointCount(), kMaxPoints);
    if (m_pointCount > 0) {
        std::copy(s.points(), s.points() + size_t(m_pointCount) * 2, m_points.begin());
    }
    m_region = s.region();
    m_origin[0] = float(m_region.x), m_origin[1] = float(m_region.y);
    // A puck engaged on the old shape would be in the wrong place after the change, so it is let
    // go unless the restored state is its own drag.
    if (m_state != kFloatingDrag && m_transformPuck->isEngaged()) {
        m_transformPuck->disengage();
    }
    if (m_state != kOutlineDrag && m_selectionPuck->isEngaged()) {
        m_selectionPuck->disengage();
    }
    if (m_state == kOutline || m_state == kFloating) {
        startOutlineTimer();
    }
    updateOverlays();
    redrawOutline(false);
}

// The array must hold at least count pairs of x and y. A negative count gives an empty outline and
// a large one is cut to kMaxPoints. m_region is left as it was.
void TpSelectImpl::setOutline(const float* points, int32_t count) {
    m_pointCount = std::clamp(count, 0, kMaxPoints);
    std::copy(points, points + size_t(m_pointCount) * 2, m_points.begin());
}

TpSelectState TpSelectImpl::saveState() {
    std::unique_ptr<TpSelectionSnapshot> s(snapshot());
    return packState(*s);
}

void TpSelectImpl::restoreState(const TpSelectState& state) {
    const std::unique_ptr<TpSelectionSnapshot> s(unpackState(state));
    applySnapshot(*s);
}

// The inverse is stored as given and not computed, so the caller must pass a matching pair.
void TpSelectImpl::setMatrices(const Affine2D& forward, const Affine2D& inverse) {
    m_forward = forward, m_inverse = inverse;
}

void TpSelectImpl::getMatrices(Affine2D& forward, Affine2D& inverse) const {
    forward = m_forward, inverse = m_inverse;
}

void TpSelectImpl::setMaskCopy(ilImage* image) {
    m_maskCopy = om::RefPtr<ilImage>(image);
}

void TpSelectImpl::setLayerBackup(ilImage* image) {
    m_layerBackup = om::RefPtr<ilImage>(image);
}

// The region follows the unrounded origin, so small steps are not lost. From 10.0, three moves of
// 0.4 put the origin at 10.4, 10.8 and 11.2 and the region at 10, 10 and 11. The new y is also
// returned, cut to a whole number.
int32_t TpSelectImpl::translateSelection(float dx, float dy) {
    for (int32_t i = 0; i < m_pointCount; ++i) {
        m_points[size_t(i) * 2] += dx;
        m_points[size_t(i) * 2 + 1] += dy;
    }
    m_origin[0] += dx, m_origin[1] += dy;
    m_pivot[0] += dx, m_pivot[1] += dy;
    m_region.x = int32_t(m_origin[0]);
    m_region.y = int32_t(m_origin[1]);
    return int32_t(m_origin[1]);
}

// Clears the selection's state but leaves the pucks and matrices alone; dropOutline releases the
// selection puck itself before calling this.
void TpSelectImpl::resetSelection() {
    if (m_keepSelection != 0) {
        return;
    }
    stopOutlineTimer();
    m_region = ilTile{0, 0, 0, 0, 0, 1};
    m_origin[0] = m_origin[1] = 0;
    m_state = kNone;
    m_pointCount = 0;
    m_pivotSet = 0;
}

// Gate for the pen steps and the cursor: there must be a current layer, visible, unlocked and not
// flagged as text. The index is tested first, as the lock and visibility queries need a real one.
bool TpSelectImpl::canEditCurrentLayer() const {
    const int32_t index = regionSelectCurrentIndex();
    if (index < 0) {
        return false;
    }
    if (pm().IsLayerLocked(index, kCurrent) || !pm().IsLayerVisible(index, kCurrent)) {
        return false;
    }
    return (pm().GetLayerFlags(regionSelectCurrentHandle(), kCurrent) & kTextLayerFlag) == 0;
}

void TpSelectImpl::clampToCanvas(float& x, float& y) const {
    const ilTile c = regionSelectCanvasTile();
    // The far edge is included: a canvas from 0 with width 100 lets x reach 100, so a selection
    // can cover the last pixel column.
    x = std::clamp(x, float(c.x), float(c.x + c.nx));
    y = std::clamp(y, float(c.y), float(c.y + c.ny));
}

// The result is above zero even when the scale is not, so it can be used as a divisor.
float TpSelectImpl::zoom() const {
    const float z = scaleToView(1.0f);
    return z > 0 ? z : 1.0f;
}

// ---- cursor -------------------------------------------------------------------------------------------

void TpSelectImpl::setCursor(int32_t cursor) {
    m_cursorId = cursor;
    regionSelectViewServices().setCursorId(cursor);
}

void TpSelectImpl::updateCursor(float x, float y) {
    if (!canEditCurrentLayer()) {
        setCursor(33);
        return;
    }
    if (hitsButton(x, y) || (m_state == kOutline && m_selectionPuck->isEngaged()) ||
        (m_state == kFloating && m_transformPuck->isEngaged())) {
        setCursor(25);
        return;
    }
    // Kinds not listed here fall through to the tool's ordinary cursor at the end.
    if ((m_state == kOutlineDrag || m_state == kFloatingDrag) && m_transformer) {
        const int32_t k = m_transformer->kind();
        if (k == 0) {
            setCursor(33);
            return;
        }
        if (k == 1 || k == 2 || k == 3 || (k >= 8 && k <= 11)) {
            setCursor(k == 1 ? 15 : k == 2 ? 17 : k == 3 ? 18 : 20);
            return;
        }
    }
    setCursor(id() == 2 ? 2 : id() == 6 ? 5 : 30);
}

// ---- undo groups --------------------------------------------------------------------------------------

void TpSelectImpl::beginUndoGroup(const char* name) {
    m_pendingBefore.reset(snapshot());
    omUndo::Manager* manager = omUndo::currentManager();
    m_group = manager != nullptr ? manager->newGroup(name, false, false) : nullptr;
    setCurrentUndoGroup(m_group);
}

void TpSelectImpl::endUndoGroup() {
    if (m_pendingBefore) {
        // Moving the snapshot out empties m_pendingBefore, so a second call adds no second
        // command. Without a group the snapshot is simply discarded.
        std::unique_ptr<TpSelectionSnapshot> before = std::move(m_pendingBefore);
        if (m_group != nullptr) {
            new TpSelectCommand(m_group, packState(*before), this);
        }
    }
    setCurrentUndoGroup(nullptr);
    m_group = nullptr;
}

// ---- outline refresh ----------------------------------------------------------------------------------

bool TpSelectImpl::isOutlineTimerRunning() const {
    return m_outlineTimer && m_outlineTimer->isRunning();
}

// The callback is connected once, when the timer is created. Stopping keeps the timer, so a
// restart does not add a second listener.
void TpSelectImpl::startOutlineTimer() {
    if (!m_outlineTimer) {
        m_outlineTimer = TpToolTimer::create(0.06);
        omRTB::connect(m_outlineTimer->firedCallbacks, this, &TpSelectImpl::onOutlineTimer);
    }
    if (!m_outlineTimer->isRunning()) {
        m_outlineTimer->start();
    }
}

void TpSelectImpl::stopOutlineTimer() {
    if (m_outlineTimer) {
        m_outlineTimer->stop();
    }
}

// Repaints the area around the selection at each tick. It pauses during drags and while the
// current tool is not 2, 6 or 14, but the timer itself keeps running.
void TpSelectImpl::onOutlineTimer(TpToolTimer*) {
    if (isDragging()) {
        return;
    }
    TpPindleToolManager* m = pindleToolManager();
    const int32_t current = m != nullptr && m->currentTool() != nullptr ? m->currentTool()->id() : id();
    if (current != 2 && current != 6 && current != 14) {
        return;
    }
    ilTile box{m_region.x - 1, m_region.y - 1, 0, m_region.nx + 2, m_region.ny + 2, 1};
    canvasRectToView(box);
    const Transform2D* view = pm().GetViewTransform(kCurrent);
    const int32_t zx = view != nullptr ? int32_t(view->scaleX) : 1, zy = view != nullptr ? int32_t(view->scaleY) : 1;
    if (box.x > 0) {
        // Widens the box by twice the whole-number zoom plus 2 on each side. At zoom 3 that is 8
        // to the left and 16 more in width; at 0.5 the zoom is cut to 0 and the margin is 2.
        box.x -= 2 * zx + 2;
    }
    if (box.y > 0) {
        box.y -= 2 * zy + 2;
    }
    box.nx += 4 * zx + 4;
    box.ny += 4 * zy + 4;
    regionSelectViewServices().invalidateCanvas(box);
}

ilTile TpSelectImpl::pointsBounds() const {
    if (m_pointCount == 0) {
        return ilTile{0, 0, 0, 0, 0, 1};
    }
    float minX = m_points[0], maxX = m_points[0], minY = m_points[1], maxY = m_points[1];
    for (int32_t i = 1; i < m_pointCount; ++i) {
        minX = std::min(minX, m_points[size_t(i) * 2]), maxX = std::max(maxX, m_points[size_t(i) * 2]);
        minY = std::min(minY, m_points[size_t(i) * 2 + 1]), maxY = std::max(maxY, m_points[size_t(i) * 2 + 1]);
    }
    // Rounds to the nearest whole number and counts both end pixels: x from 2.4 to 5.6 gives 2 to
    // 6 and a width of 5. floor keeps this right below zero, where a cast would turn -0.7 into 0
    // instead of -1.
    const int32_t x = int32_t(std::floor(minX + 0.5f)), y = int32_t(std::floor(minY + 0.5f));
    return ilTile{x, y, 0, int32_t(std::floor(maxX + 0.5f)) - x + 1, int32_t(std::floor(maxY + 0.5f)) - y + 1, 1};
}

void TpSelectImpl::redrawOutline(bool viaOwner) {
    (void)viaOwner;
    if (!isOutlineTimerRunning() && hasSelection()) {
        startOutlineTimer();
    }
    const ilTile b = pointsBounds();
    if (g_hasPreviousBox) {
        // The old box is included so that the previous outline is erased along with drawing the
        // new one. The margin of 3 is added in canvas units and again in view units, so some
        // remains when zoomed far out.
        ilTile u = ilTile::unionBox(g_previousBox, b);
        u = ilTile{u.x - 3, u.y - 3, 0, u.nx + 6, u.ny + 6, 1};
        canvasRectToView(u);
        u = ilTile{u.x - 3, u.y - 3, 0, u.nx + 6, u.ny + 6, 1};
        regionSelectViewServices().invalidateCanvas(u);
    } else {
        // With no earlier box known, the whole canvas is repainted once.
        regionSelectViewServices().redrawCanvas();
        g_hasPreviousBox = true;
    }
    g_previousBox = b;
}

// Converts the outline to view units with y flipped against the window height. Fewer than two
// points give false and an empty list.
bool TpSelectImpl::outlineViewPoints(std::vector<float>& out) const {
    out.clear();
    if (m_pointCount < 2) {
        return false;
    }
    ilTile c = regionSelectCanvasTile();
    canvasRectToView(c);
    int32_t vw = 0, vh = 0;
    regionSelectViewServices().canvasWindowSize(vw, vh);
    // Pulls points lying on the canvas edge inwards, so the line stays visible there. With the
    // edge at 0 and a size of 100, a value of 0 becomes 1 and 100 becomes 98, while 50 is
    // unchanged.
    const auto adjust = [](float v, float v0, float size) {
        if (v >= v0 - 1 && v <= v0) {
            return v0 + 1;
        }
        if (v >= v0 + size - 1 && v <= v0 + size + 1) {
            return v0 + size - 2;
        }
        return v;
    };
    out.reserve(size_t(m_pointCount) * 2);
    for (int32_t i = 0; i < m_pointCount; ++i) {
        float x = m_points[size_t(i) * 2], y = m_points[size_t(i) * 2 + 1];
        canvasToView(x, y);
        x = adjust(x, float(c.x), float(c.nx));
        y = adjust(y, float(c.y), float(c.ny));
        out.push_back(x), out.push_back(float(vh) - y);
    }
    return true;
}

bool TpSelectImpl::outlineViewBounds(ilTile& out) const {
    std::vector<float> pts;
    if (!outlineViewPoints(pts)) {
        return false;
    }
    int32_t vw = 0, vh = 0;
    regionSelectViewServices().canvasWindowSize(vw, vh);
    // Undoes the flip of outlineViewPoints to measure in view units, then flips the box itself. In
    // a window 600 high, y from 100 to 250 gives a box at y 350 with height 150.
    float minX = pts[0], maxX = pts[0], minY = float(vh) - pts[1], maxY = minY;
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        const float y = float(vh) - pts[i + 1];
        minX = std::min(minX, pts[i]), maxX = std::max(maxX, pts[i]);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    out = ilTile{int32_t(minX), int32_t(float(vh) - maxY), 0, int32_t(maxX - minX), int32_t(maxY - minY), 1};
    return true;
}
