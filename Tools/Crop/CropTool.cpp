/*
 * Drives the crop from the pen, the arrow-style nudge keys and the options panel down to the warp
 * manipulator. Pen events and typed sizes are not applied directly: they become steps of the
 * action that activate opens, and CropGesture carries such steps out on the tool. A press either
 * edits the present rectangle through the model or starts a rubber band in m_bandStart and
 * m_bandEnd, which becomes the new corners at release. Ok and Cancel only store the commit choice
 * and start a timer that switches the tool; the end step posted by deactivate then reads that
 * choice.
 */
#include "Tools/Crop/CropTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/Document/ToolCommands.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Transform/TransformViewServices.h"

namespace {

TpRectCropNewImpl* g_tool = nullptr;
using paint_manager_access::kCurrent;
using paint_manager_access::pm;

omString::IString localized(const char16_t* key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

omTool* makeTool(TpPindleToolManager& manager) { return new TpRectCropNewImpl(&manager); }

// The finish timer's receiver: the tool switch happens after the caller's handling has returned.
struct FinishTarget {
    CallbackList trackingCallbacks;
    void fired(TpToolTimer* timer) {
        timer->stop();
        // Looked up when the timer fires, because the tool that started it may be gone by then.
        if (TpRectCropNewImpl* tool = TpRectCropNewImpl::instance()) {
            tool->returnToBrush();
        }
    }
};
// A static receiver does not die with the tool, so a timer still pending has a valid object to
// call.
FinishTarget& finishTarget() {
    static FinishTarget target;
    return target;
}

}  // namespace

// ---- the gesture steps-------------------------------------------------------------------------------------

namespace {

// Holds a plain reference to the tool that owns it, so it must stay uninstalled once that tool is
// destroyed; the tool's destructor sees to that.
class CropGesture final : public TpCropGestureTool {
public:
    explicit CropGesture(TpRectCropNewImpl& tool) : m_tool(tool) {}
    void begin(TpPersistentLayerStackAction&) override { m_tool.beginCrop(); }
    void press(float x, float y) override { m_tool.cropPress(x, y); }
    void drag(float x, float y) override { m_tool.cropDrag(x, y); }
    void release(float x, float y) override { m_tool.cropRelease(x, y); }
    // The end step carries no commit flag of its own. It takes the choice last stored by activate
    // (true), requestFinish or finishOperation.
    void end() override { m_tool.endCrop(m_tool.commitOnDeferredFinish()); }
    bool applyCropEvent(int32_t width, int32_t height) override {
        m_tool.setCropSize(width, height);
        return true;
    }

private:
    TpRectCropNewImpl& m_tool;
};

}  // namespace

// ---- options ---------------------------------------------------------------------------------------------

void TpCropController::buildPanel() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    if (panel == nullptr) {
        return;
    }
    panel->clear();
    panel->setDelegate(this);
    // The width and height boxes come with the panel's number fields; the size is kept here meanwhile.
    panel->addToggleButton(1, localized(u"Proportional Scale"), "tool_irrelative.png", m_tool.isProportional(), -1,
                           "tool_relative.png");
    panel->addSeparator();
    m_cancel = panel->addButton(3, localized(u"Cancel"), "tool_cancel.png");
    m_ok = panel->addButton(4, localized(u"Ok"), "tool_commit.png");
    // The size kept is that of the pending crop, or the whole canvas when there is none.
    int32_t w = 0, h = 0;
    if (m_tool.hasPendingOperation()) {
        m_tool.cropSize(w, h);
    } else {
        int32_t x, y;
        pm().GetCanvasRect(x, y, w, h, kCurrent);
    }
    m_width = w, m_height = h;
    panel->showPane();
    // Disabled until there is something to accept or drop: a release, a finished nudge or a
    // restored non-empty state enables them.
    setButtonsEnabled(false);
}

void TpCropController::clearPanel() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    // The buttons belong to the panel that is emptied below, so the pointers are dropped first,
    // and also when there is no panel. setButtonsEnabled accepts null.
    m_ok = m_cancel = nullptr;
    if (panel == nullptr) {
        return;
    }
    panel->hidePane();
    panel->clear();
    // Another tool may have taken the panel over; its delegate is left in place.
    if (panel->delegate() == this) {
        panel->setDelegate(nullptr);
    }
}

void TpCropController::setButtonsEnabled(bool enabled) {
    if (m_ok != nullptr) {
        m_ok->setEnabled(enabled);
    }
    if (m_cancel != nullptr) {
        m_cancel->setEnabled(enabled);
    }
}

void TpCropController::setSizeFields(int32_t width, int32_t height) { m_width = width, m_height = height; }

void TpCropController::buttonClicked(int32_t itemId) {
    switch (itemId) {
        case 1: m_tool.setProportional(!m_tool.isProportional()); break;
        case 3: m_tool.requestFinish(false, true); break;
        case 4: m_tool.requestFinish(true, true); break;
        default: break;
    }
}

// Item 0 is the width and any other id the height. The new size is not applied here but requested
// as a step, so that it is recorded along with the pen input.
void TpCropController::numberChanged(int32_t itemId, int32_t value) {
    int32_t w, h;
    m_tool.cropSize(w, h);
    int32_t width = w, height = h;
    if (m_tool.isProportional()) {
        // Either value serves as a divisor below.
        if (w <= 0 || h <= 0) {
            return;
        }
        if (itemId == 0) {
            width = value;
            // Adding 0.5 before the cut rounds to the nearest pixel: with a 400 x 200 crop, typing
            // a width of 301 gives 150.5 + 0.5, so a height of 151.
            height = int32_t(float(h) / float(w) * float(value) + 0.5f);
        } else {
            height = value;
            width = int32_t(float(w) / float(h) * float(value) + 0.5f);
        }
        setSizeFields(width, height);
    } else if (itemId == 0) {
        width = value;
    } else {
        height = value;
    }
    m_tool.requestCropSize(width, height);
}

// ---- construction ----------------------------------------------------------------------------------------

TpRectCropNewImpl::TpRectCropNewImpl(omToolManager* manager)
    : TpTool(manager, true),
      m_steps(new TpCropCommandCreator),
      m_viewer(std::make_unique<CropManipViewer>()),
      m_options(std::make_unique<TpCropController>(*this)) {
    om::RefPtr<TpCropEngineCreator> engines(new TpCropEngineCreator(m_steps.get()));
    m_model = std::make_unique<WarpManip>(m_viewer.get(), engines.get(), m_steps.get());
    m_model->setDistortMode(0);
    m_model->setHandleSize(20);
    m_model->freezeConstrainedEdges = true;
    m_gesture = std::make_unique<CropGesture>(*this);
    // Gesture and tool are made reachable only now, when the model they work on exists.
    TpGestureTool::install(id(), m_gesture.get());
    g_tool = this;
    TpRectCropNew::install(this);
}

TpRectCropNewImpl::~TpRectCropNewImpl() {
    disconnectPenLists();
    // Still set only if the action was never submitted; deactivate clears the pointer when it
    // hands the action over.
    delete m_action;
    TpGestureTool::uninstall(id(), m_gesture.get());
    // The model was given raw pointers to the viewer and the step creator, so it goes before them,
    // whatever the order of the members.
    m_model.reset();
    // Both global pointers are cleared only while they name this tool, so a newer instance stays
    // installed.
    if (TpRectCropNew::instance() == this) {
        TpRectCropNew::install(nullptr);
    }
    if (g_tool == this) {
        g_tool = nullptr;
    }
}

TpRectCropNewImpl* TpRectCropNewImpl::instance() { return g_tool; }

void TpRectCropNewImpl::install() { TpPindleToolManager::setToolMaker(TpToolId::kCropNew, &makeTool); }

// ---- pen lists -------------------------------------------------------------------------------------------

void TpRectCropNewImpl::connectPenLists() {
    using T = TpRectCropNewImpl;
    m_penLists.connect(*this, &T::onPenDownList, &T::onPenMoveList, &T::onHoverList, &T::onLagoonHoverList,
                       &T::onPenUpList);
}

void TpRectCropNewImpl::disconnectPenLists() { m_penLists.disconnect(*this); }

void TpRectCropNewImpl::onPenDownList(const TpPenEvent& event) { feedPenDown(event); }
void TpRectCropNewImpl::onPenMoveList(const TpPenEvent& event) { feedPenMove(event); }
void TpRectCropNewImpl::onPenUpList(const TpPenEvent& event) { feedPenUp(event); }

void TpRectCropNewImpl::onHoverList(const TpPenEvent& event) {
    m_penOverLagoon = false;
    // During a drag the active part must remain the one that was pressed, even if the pointer
    // passes over another.
    if (m_cropUnderway && !m_dragUnderway) {
        int part = -1;
        if (m_model->hitTest(event.x * event.pixelScale, event.y * event.pixelScale, part)) {
            m_model->setActivePart(part, 1);
        } else {
            m_model->setActivePart(-1, 0);
        }
    }
    updateCursor();
}

void TpRectCropNewImpl::onLagoonHoverList(const TpPenEvent&) {
    // Makes penDown ignore presses until onHoverList clears the flag again.
    m_penOverLagoon = true;
    if (m_cropUnderway) {
        m_model->setActivePart(-1, 0);
    }
    updateCursor();
}

// The kinds as the callers use them: 0 press, 1 release, 2 drag, 3 begin, 4 end, and 5 a new size
// with the width in x and the height in y. Without an open action, before activate or after
// deactivate, the step is dropped.
void TpRectCropNewImpl::post(int8_t kind, float x, float y) {
    if (m_action != nullptr) {
        if (kind == 5) {
            m_action->recordCropEvent(int32_t(x), int32_t(y));
        } else {
            m_action->recordStep(kind, x, y);
        }
    }
}

void TpRectCropNewImpl::penDown(const TpPenEvent& event) {
    if (m_penOverLagoon) {
        return;
    }
    post(0, event.x * event.pixelScale, event.y * event.pixelScale);
    updateCursor();
}

void TpRectCropNewImpl::penMove(const TpPenEvent& event) {
    float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    const bool shift = (event.modifiers & 1) != 0;
    // Shift constrains the drag of any part. Proportional mode leaves out part 17, whose drag
    // moves the rectangle without changing its size. The point is constrained before it is posted,
    // so the action holds the final position and needs no modifier state when played.
    if (m_cropUnderway && (shift || (m_proportional && m_model->part() != 17))) {
        m_model->constrainPointer(true, x, y);
    }
    post(2, x, y);
    updateCursor();
}

void TpRectCropNewImpl::penUp(const TpPenEvent& event) {
    post(1, event.x * event.pixelScale, event.y * event.pixelScale);
    updateCursor();
}

// ---- tool operations --------------------------------------------------------------------------------------

bool TpRectCropNewImpl::activate() {
    m_deactivated = false;
    // The default choice: leaving the tool without Ok or Cancel commits the crop.
    m_commitOnDeferredFinish = true;
    connectPenLists();
    m_action = new TpCropActionNew(true);
    // The begin step needs the action made above, and it comes before buildPanel, which asks for
    // the state of the crop.
    post(3, 0, 0);
    setToolPaneState(true);
    m_options->buildPanel();
    if (m_cropUnderway) {
        m_options->setButtonsEnabled(m_model->isModified());
    }
    setModeIndicator(u"modeIndicator_crop.png");
    return true;
}

bool TpRectCropNewImpl::deactivate() {
    // A second call must not post another end step or clear a panel that may serve another tool by
    // now.
    if (m_deactivated) {
        return true;
    }
    m_deactivated = true;
    disconnectPenLists();
    if (isActive() && m_action != nullptr) {
        post(1, 0, 0);
    }
    if (m_action != nullptr) {
        post(4, 0, 0);
        TpCropActionNew* action = m_action;
        // Cleared before the submit, so the destructor cannot delete an action that the recorder
        // has received and post adds nothing more to it.
        m_action = nullptr;
        omActionRecorder::instance().submit(action, false);
    }
    setToolPaneState(false);
    m_options->clearPanel();
    return true;
}

// Unlike deactivate, this keeps the action and the crop alive and only hides the handles, so
// resume can go on from the same corners.
bool TpRectCropNewImpl::suspend() {
    disconnectPenLists();
    setToolPaneState(false);
    if (m_cropUnderway) {
        m_model->hideAll();
    }
    return true;
}

bool TpRectCropNewImpl::resume() {
    connectPenLists();
    setToolPaneState(true);
    m_options->buildPanel();
    if (m_cropUnderway) {
        m_model->showAll();
    }
    return true;
}

void TpRectCropNewImpl::finishOperation(bool commit) {
    // The crop ends at once here. The end step that follows from the tool switch then finds no
    // crop underway and does nothing.
    if (m_cropUnderway) {
        endCrop(commit);
    }
    const bool saved = commitOnFinish();
    setCommitOnFinish(commit);
    m_commitOnDeferredFinish = commit;
    returnToBrush();
    // The commit setting is changed only for the length of the switch; the caller's value is put
    // back.
    setCommitOnFinish(saved);
}

// A band still being drawn does not count, nor does a crop whose rectangle is empty.
bool TpRectCropNewImpl::hasPendingOperation() const {
    return !isDrawingNewRect() && m_cropUnderway && !cropRect().isEmpty();
}

void TpRectCropNewImpl::commitPending() {
    if (m_cropUnderway) {
        requestFinish(true, true);
    }
}

void TpRectCropNewImpl::updateCursor() {
    int32_t cursor = 33;
    if (m_cropUnderway) {
        switch (m_model->part()) {
            case 0: case 1: case 2: case 3: cursor = 20; break;
            case 10: case 11: case 12: case 13: cursor = m_proportional ? 33 : 42; break;
            case 17: cursor = 43; break;
            // A press on part 18 starts a new rectangle, just like a press that hits nothing (see
            // cropPress).
            case 18: cursor = 30; break;
            default: cursor = 25; break;
        }
    }
    TpTransformViewServices::current().setCursorId(cursor);
}

// ---- the crop ---------------------------------------------------------------------------------------------

bool TpRectCropNewImpl::beginCrop() {
    if (!m_model) {
        return false;
    }
    if (m_cropUnderway) {
        // A crop left over is dropped without a commit before the new one starts.
        endCrop(false);
    }
    // The selection tools hand their selection's tile and mask over once they exist; until then a crop
    // starts empty.
    ilImage* content = nullptr;
    ilImage* mask = nullptr;
    const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
    // With no current layer the index is negative and the list stays empty.
    const std::vector<int32_t> layers = current >= 0 ? std::vector<int32_t>{current} : std::vector<int32_t>{};
    if (!m_model->startWarp(content, mask, layers, 1.0f)) {
        TpTransformViewServices::current().redrawCanvas();
        return false;
    }
    m_cropUnderway = true;
    attachCropHandles();
    // Comes last, so that setting up the rectangle and its handles does not count as an edit;
    // activate enables the buttons by this flag.
    m_model->setModified(0);
    return true;
}

void TpRectCropNewImpl::attachCropHandles() {
    // The frame is drawn from the model's corners at every repaint, so a view change needs no refresh.
    m_model->initHandles();
    TpTransformViewServices::current().redrawCanvas();
}

// Converts a view point to the canvas and holds it inside. The far border itself is allowed, so a
// band can cover the full canvas: with a canvas from 0 to 1000, a point at 1012.5 becomes 1000.
void TpRectCropNewImpl::clampedCanvasPoint(float x, float y, float out[2]) const {
    viewToCanvas(x, y);
    int32_t cx, cy, cw, ch;
    pm().GetCanvasRect(cx, cy, cw, ch, kCurrent);
    out[0] = std::clamp(x, float(cx), float(cx + cw));
    out[1] = std::clamp(y, float(cy), float(cy + ch));
}

void TpRectCropNewImpl::cropPress(float x, float y) {
    clampedCanvasPoint(x, y, m_bandStart);
    m_bandEnd[0] = m_bandStart[0], m_bandEnd[1] = m_bandStart[1];
    m_drawingNewRect = false;
    // While a nudge key is held the pen is ignored; press, drag and release all check this, so the
    // nudge's before state stays valid.
    if (m_nudgeUnderway) {
        return;
    }
    m_dragUnderway = true;
    // With a non-empty rectangle the hit part decides between editing and drawing anew. Without
    // one there is nothing to grab, so a band always starts.
    if (m_cropUnderway && !cropRect().isEmpty()) {
        int part = -1;
        const bool hit = m_model->hitTest(x, y, part);
        if (!hit || part == 18) {
            m_drawingNewRect = true;
        }
    } else {
        m_drawingNewRect = true;
    }
    if (!m_drawingNewRect) {
        // In playback the part left active by the user's last hover has nothing to do with the
        // recorded point, so it is reset before the press.
        if (omActionRecorder::instance().isPlaying()) {
            m_model->setActivePart(-1, 0);
        }
        m_model->press(x, y, omActionRecorder::instance().isPlaying());
        return;
    }
    if (m_cropUnderway) {
        // The old frame is hidden while the band is drawn; applyCorners shows it again at release.
        m_model->hideAll();
    }
    TpTransformViewServices::current().redrawCanvas();
}

void TpRectCropNewImpl::cropDrag(float x, float y) {
    if (m_nudgeUnderway) {
        return;
    }
    if (m_drawingNewRect) {
        clampedCanvasPoint(x, y, m_bandEnd);
        TpTransformViewServices::current().redrawCanvas();
        return;
    }
    if (!m_cropUnderway || !m_model->drag(x, y)) {
        return;
    }
    // Moving the whole rectangle leaves its size alone, so the fields need no update.
    if (m_model->part() != 17) {
        updateSizeFields();
    }
}

void TpRectCropNewImpl::updateSizeFields() {
    int32_t w = 0, h = 0;
    cropSize(w, h);
    m_options->setSizeFields(w, h);
}

// Takes two opposite corners in any order. The corners keep the direction of the drag, while the
// frame is normalised: from (300, 50) to (100, 250) the lt corner is (300, 250), but the frame
// starts at (100, 50) and measures 200 x 200. With record set, the change becomes an undo step.
void TpRectCropNewImpl::applyCorners(float x0, float y0, float x1, float y1, bool record) {
    om::RefPtr<TpCropCommandState> state(new TpCropCommandState);
    const float lt[2] = {x0, y1}, lb[2] = {x0, y0}, rb[2] = {x1, y0}, rt[2] = {x1, y1};
    for (int i = 0; i < 2; ++i) {
        state->corners[0][i] = lt[i], state->corners[1][i] = lb[i];
        state->corners[2][i] = rb[i], state->corners[3][i] = rt[i];
    }
    state->frame = ilTile{int32_t(std::min(x0, x1)), int32_t(std::min(y0, y1)), 0, int32_t(std::fabs(x1 - x0)),
                          int32_t(std::fabs(y1 - y0)), 1};
    // Set by hand, because this state is filled in here and not by capture.
    state->captured = true;
    m_model->showAll();
    m_model->applyState(*state, record);
    TpTransformViewServices::current().redrawCanvas();
}

void TpRectCropNewImpl::cropRelease(float x, float y) {
    if (!m_model || m_nudgeUnderway) {
        return;
    }
    m_dragUnderway = false;
    if (m_drawingNewRect) {
        m_drawingNewRect = false;
        clampedCanvasPoint(x, y, m_bandEnd);
        // A click without a drag of more than 3 pixels gives an empty rectangle.
        if (std::fabs(m_bandEnd[0] - m_bandStart[0]) <= 3 && std::fabs(m_bandEnd[1] - m_bandStart[1]) <= 3) {
            // Both sides must be that short. A band of 2 x 40 pixels is kept, while a click
            // collapses to a point and so replaces the old rectangle with an empty one.
            m_bandEnd[0] = m_bandStart[0], m_bandEnd[1] = m_bandStart[1];
        }
        if (m_cropUnderway) {
            // Cut to whole canvas pixels, as cropSize does for the band: a drag from 10.9 to 50.2
            // gives 10 to 50, the width of 40 shown while drawing.
            applyCorners(std::trunc(m_bandStart[0]), std::trunc(m_bandStart[1]), std::trunc(m_bandEnd[0]),
                         std::trunc(m_bandEnd[1]), true);
        }
    } else if (!m_model->release(x, y)) {
        return;
    }
    m_options->setButtonsEnabled(true);
}

// Resizes around the centre by moving the origin half of the difference. A crop at x 100 with
// width 200 set to 301 moves by int(50.5) = 50, so it spans 50 to 351. Unlike the pen's band, the
// result is not clamped to the canvas. Without a pending crop the call is ignored.
void TpRectCropNewImpl::setCropSize(int32_t width, int32_t height) {
    if (!hasPendingOperation()) {
        return;
    }
    const ilTile r = cropRect();
    const float x = float(r.x - int32_t(float(width - std::abs(r.nx)) * 0.5f));
    const float y = float(r.y - int32_t(float(height - std::abs(r.ny)) * 0.5f));
    applyCorners(x, y, x + float(width), y + float(height), true);
}

// The size passes through post as floats, which hold whole numbers exactly up to 16,777,216, and
// is turned back into integers there.
void TpRectCropNewImpl::requestCropSize(int32_t width, int32_t height) { post(5, float(width), float(height)); }

bool TpRectCropNewImpl::keyPressed(int32_t code) {
    if (code < 9005 || code > 9008 || !m_cropUnderway || m_dragUnderway) {
        return false;
    }
    WarpEngineBase* engine = m_model->currentEngine();
    if (engine == nullptr) {
        return false;
    }
    // Only the first press captures the state before the move. Repeats and further nudge keys just
    // add to the same nudge.
    if (!m_nudgeUnderway) {
        m_nudgeUnderway = true;
        m_nudgeBefore = new TpCropCommandState;
        m_nudgeBefore->capture(*engine);
    }
    static const float kSteps[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    // The key code less 9005 is the row: 9005 and 9006 step x by -1 and +1, 9007 and 9008 step y
    // by +1 and -1.
    m_model->moveBy(kSteps[code - 9005][0], kSteps[code - 9005][1]);
    m_model->setModified(1);
    return true;
}

bool TpRectCropNewImpl::keyReleased(int32_t code) {
    if (code < 9005 || code > 9008 || !m_nudgeUnderway) {
        return false;
    }
    // Releasing any of the four keys ends the nudge, even if another one is still held.
    m_nudgeUnderway = false;
    // The whole nudge is one step.
    if (WarpEngineBase* engine = m_model->currentEngine(); engine != nullptr && m_nudgeBefore) {
        om::RefPtr<WarpCommandState> after(new TpCropCommandState);
        after->capture(*engine);
        m_steps->recordStep(*engine, *m_nudgeBefore, *after);
    }
    m_nudgeBefore = nullptr;
    m_options->setButtonsEnabled(true);
    return true;
}

bool TpRectCropNewImpl::applyCropState(WarpCommandState* state) {
    if (state == nullptr || !m_cropUnderway) {
        return false;
    }
    // Not recorded: putting a given state back must not add a step of its own.
    m_model->applyState(*state, false);
    TpTransformViewServices::current().redrawCanvas();
    const ilTile r = cropRect();
    // The buttons follow the restored rectangle, which needs at least one whole pixel each way.
    m_options->setButtonsEnabled(r.nx >= 1 && r.ny >= 1);
    updateSizeFields();
    return true;
}

void TpRectCropNewImpl::endCrop(bool commit) {
    if (!m_cropUnderway) {
        return;
    }
    // Cleared first, so a nested or later call returns at once. cropRect reads the engine and not
    // this flag, so the test below still sees the rectangle.
    m_cropUnderway = false;
    // An empty rectangle turns a commit into a cancel.
    m_model->finishEdit(commit && !cropRect().isEmpty());
    TpTransformViewServices::current().redrawCanvas();
}

void TpRectCropNewImpl::requestFinish(bool commit, bool deferred) {
    // Stored before the switch, since the end step reads it only when the tool is deactivated,
    // after this call in the deferred case.
    m_commitOnDeferredFinish = commit;
    if (!deferred) {
        returnToBrush();
        return;
    }
    m_finishTimer = TpToolTimer::create(0.0);
    omRTB::connect(m_finishTimer->firedCallbacks, &finishTarget(), &FinishTarget::fired);
    m_finishTimer->start();
}

void TpRectCropNewImpl::returnToBrush() {
    // A direct finish also calls off a deferred one still waiting, which would otherwise switch
    // the tool a second time.
    if (m_finishTimer) {
        m_finishTimer->stop();
    }
    if (omToolManager* m = toolManager()) {
        m->setCurrentTool(0);
    }
}

void TpRectCropNewImpl::cancelCrop() {
    if (m_cropUnderway) {
        requestFinish(false, true);
    }
}

ilTile TpRectCropNewImpl::cropRect() const {
    // The cast gives null for a missing engine as well as for one of another type; both count as
    // an empty rectangle.
    const auto* engine = m_model ? dynamic_cast<const TpCropEngine*>(m_model->currentEngine()) : nullptr;
    return engine != nullptr ? engine->cropRect() : ilTile{0, 0, 0, 0, 0, 1};
}

void TpRectCropNewImpl::cropSize(int32_t& width, int32_t& height) const {
    if (m_drawingNewRect) {
        width = std::abs(int32_t(m_bandEnd[0]) - int32_t(m_bandStart[0]));
        height = std::abs(int32_t(m_bandEnd[1]) - int32_t(m_bandStart[1]));
    } else {
        const ilTile r = cropRect();
        width = r.nx, height = r.ny;
    }
    // A size with a zero side is replaced by that of the canvas, so the result cannot tell whether
    // a crop exists. Use hasPendingOperation for that.
    if (width == 0 || height == 0) {
        int32_t x, y;
        pm().GetCanvasRect(x, y, width, height, kCurrent);
    }
}

// A band without extent on either axis, such as right after the press, is not yet a rectangle.
bool TpRectCropNewImpl::isDrawingNewRect() const {
    return m_drawingNewRect && m_bandStart[0] != m_bandEnd[0] && m_bandStart[1] != m_bandEnd[1];
}

ilTile TpRectCropNewImpl::cropBoundsInView(int32_t margin) const {
    const ilTile r = cropRect();
    // The margin is added in canvas pixels, before the conversion, so it grows and shrinks with
    // the zoom.
    float x0 = float(r.x - margin), y0 = float(r.y - margin);
    float x1 = float(r.x + r.nx + margin), y1 = float(r.y + r.ny + margin);
    canvasToView(x0, y0);
    canvasToView(x1, y1);
    // The conversion may turn an axis round, so the lower edge and the size are worked out again
    // in the view.
    const float lx = std::min(x0, x1), ly = std::min(y0, y1);
    return ilTile{int32_t(lx), int32_t(ly), 0, int32_t(std::fabs(x1 - x0)), int32_t(std::fabs(y1 - y0)), 1};
}

std::vector<float> TpRectCropNewImpl::cropCorners(bool rubberBand) const {
    float x0, y0, x1, y1;
    if (rubberBand) {
        x0 = m_bandStart[0], y0 = m_bandStart[1], x1 = m_bandEnd[0], y1 = m_bandEnd[1];
    } else {
        const ilTile r = cropRect();
        x0 = float(r.x), y0 = float(r.y), x1 = float(r.x + r.nx), y1 = float(r.y + r.ny);
    }
    // Pairs of x and y that go round the rectangle from (x0, y0) by way of (x0, y1). This is not
    // the lt, lb, rb, rt order of applyCorners.
    std::vector<float> corners = {x0, y0, x0, y1, x1, y1, x1, y0};
    for (size_t i = 0; i < corners.size(); i += 2) {
        canvasToView(corners[i], corners[i + 1]);
        // The band's corners keep their fractions apart from the snap, while the settled rectangle
        // is cut to whole view pixels.
        if (rubberBand) {
            snapCornerToViewEdge(&corners[i]);
        } else {
            corners[i] = std::trunc(corners[i]);
            corners[i + 1] = std::trunc(corners[i + 1]);
        }
    }
    return corners;
}

void TpRectCropNewImpl::snapCornerToViewEdge(float corner[2]) const {
    // The band is clamped in canvas pixels, so at a fractional zoom its frame would stop a sliver short
    // of the canvas border; within a pixel of a border it is drawn on it.
    int32_t cx, cy, cw, ch;
    pm().GetCanvasRect(cx, cy, cw, ch, kCurrent);
    float edges[4][2] = {{float(cx), float(cy)},
                         {float(cx + cw), float(cy)},
                         {float(cx), float(cy + ch)},
                         {float(cx + cw), float(cy + ch)}};
    float lo[2], hi[2];
    // All four canvas corners are converted, since the view decides which of them ends up lowest
    // or highest. The first one seeds lo and hi, which are uninitialised until then.
    for (int i = 0; i < 4; ++i) {
        canvasToView(edges[i][0], edges[i][1]);
        for (int a = 0; a < 2; ++a) {
            lo[a] = i == 0 ? edges[i][a] : std::min(lo[a], edges[i][a]);
            hi[a] = i == 0 ? edges[i][a] : std::max(hi[a], edges[i][a]);
        }
    }
    // Each axis snaps on its own. With a border at 800, a corner at 799.3 is drawn at 800 and one
    // at 798.5 stays; if both borders are within reach, the lower one wins.
    for (int a = 0; a < 2; ++a) {
        if (std::fabs(corner[a] - lo[a]) <= 1.0f) {
            corner[a] = lo[a];
        } else if (std::fabs(corner[a] - hi[a]) <= 1.0f) {
            corner[a] = hi[a];
        }
    }
}
