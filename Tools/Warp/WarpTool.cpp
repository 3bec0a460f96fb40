/*
 * Pen input becomes steps of a recordable action, and that action drives a warp of the selected
 * layers or of the selected pixels. Activating the tool posts a start step and leaving it posts an
 * end step; these come back through the gesture object as startWarp and finishFromAction, with
 * presses, drags and releases between them. Whether the end commits is held in m_finishCommit,
 * which must be set before the tool switch that ends the warp. Ok, Cancel and the commands set
 * that flag and then switch to the brush, often through a zero-delay timer.
 */
#include "Tools/Warp/WarpTool.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/Document/ToolCommands.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Commands/Undo/Undo.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Selection/SelectNew.h"
#include "Tools/Transform/TransformViewServices.h"

namespace {

// The most recently constructed tool, set in the constructor and cleared by the destructor of that
// same tool. It is null when no tool exists, so users must test it.
TpWarpToolImpl* g_tool = nullptr;
using paint_manager_access::kCurrent;
using paint_manager_access::pm;
TpTransformViewServices& warpToolServices() {
    return TpTransformViewServices::current();
}

omString::IString localized(const char16_t* key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

omTool* makeTool(TpPindleToolManager& manager) {
    return new TpWarpToolImpl(&manager);
}

// The commands' warp operations (Transform, Scale and Distort cancel a running warp or set the mode).
class TpWarpCommandServices final : public TpPindleToolManagerServices {
public:
    void cancelWarp() override {
        if (TpWarpToolImpl* tool = TpWarpToolImpl::instance()) {
            tool->cancelWarp();
        }
    }
    void setWarpMode(int32_t mode) override {
        if (TpWarpToolImpl* tool = TpWarpToolImpl::instance()) {
            tool->setMode(mode);
        }
    }
};

// The finish timer's receiver: the tool switch happens after the caller's handling has returned.
struct FinishTarget {
    CallbackList trackingCallbacks;
    void fired(TpToolTimer* timer) {
        timer->stop();
        // The tool is looked up when the timer fires instead of being stored, so no pointer to a
        // destroyed tool is kept here.
        if (TpWarpToolImpl* tool = TpWarpToolImpl::instance()) {
            tool->finishNow();
        }
    }
};
FinishTarget& finishTarget() {
    static FinishTarget target;
    return target;
}

}  // namespace

// ---- the gesture steps-------------------------------------------------------------------------------------

namespace {

// The way back from the action. Live input and playback both reach the tool through these calls,
// so what a recording replays is what the pen did. A new kind of input has to pass through here to
// be replayed.
class WarpGesture final : public TpWarpGestureTool {
public:
    explicit WarpGesture(TpWarpToolImpl& tool) : m_tool(tool) {}
    void begin(TpPersistentLayerStackAction&) override { m_tool.startWarp(); }
    void press(float x, float y) override { m_tool.penDownAt(x, y); }
    void drag(float x, float y) override { m_tool.dragTo(x, y); }
    void release(float x, float y) override { m_tool.penUpAt(x, y); }
    void end() override { m_tool.finishFromAction(); }
    void setWarpMode(int32_t mode) override { m_tool.setModeNow(mode); }

private:
    TpWarpToolImpl& m_tool;
};

}  // namespace

// ---- the undo steps --------------------------------------------------------------------------------------

TpWarpCommandCreator::~TpWarpCommandCreator() {
    trackingCallbacks.clear();
}

WarpCommandState* TpWarpCommandCreator::createState() {
    return new TpWarpCommandState;
}

bool TpWarpCommandCreator::recordStep(WarpEngineBase& engine, WarpCommandState& before,
                                      WarpCommandState& after) {
    omUndo::Manager* manager = omUndo::currentManager();
    // False means that nothing was stored: without an undo manager or a group the warp carries on,
    // but this change cannot be stepped back.
    if (manager == nullptr) {
        return false;
    }
    // The group opens with the first change, so a warp that is never altered leaves no
    // "WarpLayers" entry in the history.
    if (m_group == nullptr) {
        m_group = manager->newGroup("WarpLayers", false, true);
        if (m_group == nullptr) {
            return false;
        }
        // With a step of 1 an undo call takes back one command and not the whole group. After two
        // drags the group holds two commands, and the first undo restores the second corner alone.
        m_group->setStep(1);
        omRTB::connect(manager->groupDeletedCallbacks, this, &TpWarpCommandCreator::groupDeleted,
                       trackingCallbacks);
    }
    auto* command = new TpWarpCommand(m_group, nullptr, engine, &before, &after);
    // The drag or nudge has already changed the engine, so the command is marked as done instead
    // of being run again.
    command->setDone();
    return true;
}

void TpWarpCommandCreator::groupDeleted(omUndo::Group* group) {
    // The manager can delete the group during a warp, for example when the history is cleared.
    // Dropping the pointer makes the next recordStep open a new group instead of writing to a
    // deleted one.
    if (group == m_group) {
        m_group = nullptr;
    }
}

void TpWarpCommandCreator::warpFinished(bool committed) {
    (void)committed;
    omUndo::Manager* manager = omUndo::currentManager();
    omUndo::Group* group = m_group;
    // The member is cleared before the group is touched, so the groupDeleted call that the
    // deletion below sets off finds nothing to match.
    m_group = nullptr;
    if (group == nullptr || manager == nullptr) {
        return;
    }
    // Emptied first, so that deleting it leaves the rest of the history alone.
    group->removeCommands(0, group->numCommands());
    // After steps back the group may still be the current one. It has no commands left to run, so
    // doIt just moves the history past it, which the next test needs: it deletes the group when it
    // is last and no group is current.
    if (manager->currentGroup() == group) {
        manager->doIt(nullptr);
    }
    if (manager->groupAt(-1) == group && manager->currentGroup() == nullptr) {
        manager->deleteLastGroup();
    }
}

// ---- options ---------------------------------------------------------------------------------------------

void TpWarpController::buildOptions() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    m_enabled = false;
    if (panel == nullptr) {
        return;
    }
    panel->clear();
    panel->setDelegate(this);
    // The item ids are what buttonClicked switches on. For the two toggles the id is also the
    // mode, 0 for Scale and 1 for Distort.
    panel->addToggleButton(0, localized(u"Scale"), "transform_mode.png", m_tool.mode() == 0, 1,
                           "bk_tool_active.png");
    panel->addToggleButton(1, localized(u"Distort"), "distort_mode.png", m_tool.mode() == 1, 1,
                           "bk_tool_active.png");
    panel->addSeparator();
    m_cancel = panel->addButton(2, localized(u"Cancel"), "tool_cancel.png");
    m_ok = panel->addButton(3, localized(u"Ok"), "tool_commit.png");
    panel->showPane();
    // Called after the buttons exist, as it works through m_ok and m_cancel. A caller that
    // rebuilds the bar during a changed warp must enable them again, as resume does.
    setCommitEnabled(false);
}

void TpWarpController::clearOptions() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    // The pointers go before the panel is cleared, because the panel's buttons do not outlast that
    // and setCommitEnabled would still use them.
    m_ok = m_cancel = nullptr;
    m_enabled = false;
    if (panel == nullptr) {
        return;
    }
    panel->hidePane();
    panel->clear();
    // Another controller may have become the delegate by now, and its registration must stay.
    if (panel->delegate() == this) {
        panel->setDelegate(nullptr);
    }
}

void TpWarpController::setCommitEnabled(bool enabled) {
    m_enabled = enabled;
    if (m_ok != nullptr) {
        m_ok->setEnabled(enabled);
    }
    if (m_cancel != nullptr) {
        m_cancel->setEnabled(enabled);
    }
}

void TpWarpController::buttonClicked(int32_t itemId) {
    switch (itemId) {
        case 0:
            m_tool.setMode(0);
            break;
        case 1:
            m_tool.setMode(1);
            break;
        case 2:
            // Ok and Cancel are deferred because the switch to the brush runs clearOptions, which
            // would clear the panel while the click on its button is still being handled.
            m_tool.finishWarp(false, true);
            break;
        case 3:
            m_tool.finishWarp(true, true);
            break;
        default:
            break;
    }
}

// ---- construction ----------------------------------------------------------------------------------------

TpWarpToolImpl::TpWarpToolImpl(omToolManager* manager)
    : TpTool(manager, true),
      m_steps(new TpWarpCommandCreator),
      m_view(std::make_unique<TpWarpManipView>()),
      m_options(std::make_unique<TpWarpController>(*this)) {
    om::RefPtr<WarpEngineCreator> engines(new WarpEngineCreator);
    m_manip = std::make_unique<WarpManip>(m_view.get(), engines.get(), m_steps.get());
    m_manip->setDistortMode(m_mode);
    m_gesture = std::make_unique<WarpGesture>(*this);
    // From here on action steps for this tool id can arrive, so the manipulator they use is built
    // first.
    TpGestureTool::install(id(), m_gesture.get());
    g_tool = this;
    TpWarpTool::install(this);
}

TpWarpToolImpl::~TpWarpToolImpl() {
    connectPenLists(false);
    if (m_warping) {
        m_warping = false;
        // An open warp is cancelled while the manipulator, its view and the undo steps still
        // exist. The flag is cleared first, so calls coming back during finishEdit find no active
        // warp.
        m_manip->finishEdit(false);
    }
    delete m_action;
    TpGestureTool::uninstall(id(), m_gesture.get());
    // The manipulator was given a plain pointer to the view, so it has to go first.
    m_manip.reset();
    m_view.reset();
    if (TpWarpTool::instance() == this) {
        TpWarpTool::install(nullptr);
    }
    if (g_tool == this) {
        g_tool = nullptr;
    }
}

TpWarpToolImpl* TpWarpToolImpl::instance() {
    return g_tool;
}

void TpWarpToolImpl::install() {
    TpPindleToolManager::setToolMaker(TpToolId::kWarp, &makeTool);
    // The services are registered by address and therefore need to live as long as the program; a
    // plain local would leave a dangling pointer.
    static TpWarpCommandServices warpToolServices;
    TpPindleToolManagerServices::installWarpServices(&warpToolServices);
}

// ---- pen lists -------------------------------------------------------------------------------------------

void TpWarpToolImpl::connectPenLists(bool on) {
    TpPindleToolManager* m = pindleToolManager();
    using T = TpWarpToolImpl;
    if (on) {
        // A repeated connect does nothing. Without this test a second activate or resume would
        // double the handlers and lose the first connections, which could then not be
        // disconnected.
        if (listenersConnected() || m == nullptr) {
            return;
        }
        m_penConnections[0] = omRTB::connect(m->penDownCallbacks, this, &T::onPenDownList, trackingCallbacks);
        m_penConnections[1] = omRTB::connect(m->penMoveCallbacks, this, &T::onPenMoveList, trackingCallbacks);
        m_penConnections[2] = omRTB::connect(m->penHoverCallbacks, this, &T::onHoverList, trackingCallbacks);
        m_penConnections[3] = omRTB::connect(m->penUpCallbacks, this, &T::onPenUpList, trackingCallbacks);
        setListenersConnected(true);
        return;
    }
    if (m != nullptr && listenersConnected()) {
        m->penDownCallbacks.disconnect(m_penConnections[0]);
        m->penMoveCallbacks.disconnect(m_penConnections[1]);
        m->penHoverCallbacks.disconnect(m_penConnections[2]);
        m->penUpCallbacks.disconnect(m_penConnections[3]);
    }
    for (CallbackConnection*& c : m_penConnections) {
        c = nullptr;
    }
    setListenersConnected(false);
}

void TpWarpToolImpl::highlightAt(const TpPenEvent& event) {
    int part = -1;
    // Event positions times pixelScale give view pixels: x = 30 at a scale of 2 is tested at 60. A
    // miss clears the active part with -1.
    if (m_manip->hitTest(event.x * event.pixelScale, event.y * event.pixelScale, part)) {
        m_manip->setActivePart(part, 1);
    } else {
        m_manip->setActivePart(-1, 0);
    }
}

void TpWarpToolImpl::onPenDownList(const TpPenEvent& event) {
    // The event is fed before the interrupt flag is cleared. The press that follows an interrupt
    // is thus still dropped by penDown, and the one after it counts again. The other order would
    // let the interrupted press start a drag.
    feedPenDown(event);
    m_interrupted = false;
    if (active()) {
        highlightAt(event);
    }
    updateCursor();
}

void TpWarpToolImpl::onPenMoveList(const TpPenEvent& event) {
    feedPenMove(event);
}
void TpWarpToolImpl::onPenUpList(const TpPenEvent& event) {
    feedPenUp(event);
}

void TpWarpToolImpl::onHoverList(const TpPenEvent& event) {
    m_interrupted = false;
    // During a drag the active part must stay the one that was pressed, even if the pointer passes
    // over another handle.
    if (active() && !m_dragging) {
        highlightAt(event);
    }
    updateCursor();
}

void TpWarpToolImpl::onInterruptList() {
    m_interrupted = true;
    if (active()) {
        m_manip->setActivePart(-1, 0);
    }
    updateCursor();
}

// The action keeps positions in canvas coordinates, so that a replay at another zoom warps alike.
void TpWarpToolImpl::post(int8_t kind, float x, float y) {
    // The kinds are 0 press, 1 release, 2 drag, 3 start and 4 end, the last two sent with position
    // 0,0. With no open action the input is dropped.
    if (m_action != nullptr) {
        m_action->recordStep(kind, x, y);
    }
}

void TpWarpToolImpl::penDown(const TpPenEvent& event) {
    if (m_interrupted) {
        return;
    }
    post(0, event.x * event.pixelScale, event.y * event.pixelScale);
    updateCursor();
}

void TpWarpToolImpl::penMove(const TpPenEvent& event) {
    float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    // The constraint is applied before posting, so the action holds the constrained position and
    // playback needs no modifier. The test is for equality: a further modifier bit turns the
    // constraint off.
    if (event.modifiers == 1 && active()) {
        m_manip->constrainPointer(true, x, y);
    }
    post(2, x, y);
    updateCursor();
}

void TpWarpToolImpl::penUp(const TpPenEvent& event) {
    post(1, event.x * event.pixelScale, event.y * event.pixelScale);
    updateCursor();
}

// ---- tool operations --------------------------------------------------------------------------------------

bool TpWarpToolImpl::activate() {
    connectPenLists(true);
    m_deactivated = false;
    m_modified = false;
    // A plain switch to another tool commits, since this default stands unless finishWarp or
    // finishOperation changes it. Clearing m_undone lets onAbort cancel again.
    m_finishCommit = true;
    m_undone = false;
    if (m_action == nullptr) {
        m_action = new TpWarpAction(true);
    }
    // This starts the warp by way of the gesture's begin. The finish flags above are set first,
    // and the refresh below needs the engine that the start brings.
    post(3, 0, 0);
    setModeIndicator(u"CurrentTool_distort.png");
    setToolPaneState(true);
    m_options->buildOptions();
    if (active()) {
        m_manip->refreshAll();
    }
    updateCursor();
    return true;
}

bool TpWarpToolImpl::deactivate() {
    // The flag starts out true, so a call before the first activate, or a second call in a row,
    // submits nothing.
    if (m_deactivated) {
        return true;
    }
    m_deactivated = true;
    m_modified = false;
    connectPenLists(false);
    if (isActive() && m_action != nullptr) {
        post(1, 0, 0);
    }
    if (m_action != nullptr) {
        // The end step finishes the warp through finishFromAction, so it must go out while
        // m_action is still set. The pointer is then cleared before the submit, which leaves the
        // destructor nothing to delete.
        post(4, 0, 0);
        TpWarpAction* action = m_action;
        m_action = nullptr;
        omActionRecorder::instance().submit(action, false);
    }
    setToolPaneState(false);
    m_options->clearOptions();
    return true;
}

// The warp and its action stay open here; just the handles and the pen input go. That is why
// resume posts no start step.
bool TpWarpToolImpl::suspend() {
    connectPenLists(false);
    setToolPaneState(false);
    if (active()) {
        m_manip->hideAll();
    }
    return true;
}

bool TpWarpToolImpl::resume() {
    connectPenLists(true);
    setToolPaneState(true);
    m_options->buildOptions();
    if (active()) {
        // buildOptions has just disabled Ok and Cancel, so their state is restored from the warp's
        // own flag.
        m_options->setCommitEnabled(m_modified);
        m_manip->showAll();
    }
    return true;
}

void TpWarpToolImpl::finishOperation(bool commit) {
    if (m_warping) {
        // The warp ends here with the given choice. The end step that finishNow brings about later
        // finds m_warping false and does nothing.
        endWarp(commit);
    }
    // The qualifier matters: this class has a commitOnFinish of its own that returns
    // m_finishCommit. The base setting is changed for the length of the tool switch and then put
    // back.
    const bool saved = TpTool::commitOnFinish();
    setCommitOnFinish(commit);
    m_finishCommit = commit;
    finishNow();
    setCommitOnFinish(saved);
}

bool TpWarpToolImpl::hasPendingOperation() const {
    return m_warping && m_modified;
}

void TpWarpToolImpl::commitPending() {
    if (m_warping) {
        // A changed warp is committed by way of the timer. An unchanged one is cancelled at once,
        // so no undo record arises from a warp without effect.
        finishWarp(m_modified, m_modified);
    }
}

void TpWarpToolImpl::updateCursor() {
    int32_t cursor = 33;
    // Cursor 33 stays when no warp is running, which is also what a locked layer shows.
    if (active() && (isActive() || canEditSelectedLayers())) {
        switch (m_manip->part()) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 10:
            case 11:
            case 12:
            case 13:
                cursor = 42;
                break;
            case 17:
                cursor = 43;
                break;
            case 18:
                cursor = 17;
                break;
            default:
                cursor = 25;
                break;
        }
    }
    warpToolServices().setCursorId(cursor);
}

// ---- the warp ---------------------------------------------------------------------------------------------

std::vector<int32_t> TpWarpToolImpl::selectedLayerIndices() const {
    std::vector<int64_t> handles;
    if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
        handles = pane->getSelectedLayers();
    }
    std::vector<int32_t> indices;
    for (int64_t handle : handles) {
        int32_t index = -1, stack = kCurrent;
        // Handles that are not found are skipped. If none remain, the current layer is used, so
        // the result is empty just when there is no current layer either.
        if (pm().FindLayer(handle, index, stack) >= 0 && index >= 0) {
            indices.push_back(index);
        }
    }
    if (indices.empty()) {
        const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
        if (current >= 0) {
            indices.push_back(current);
        }
    }
    return indices;
}

// The selected pixels of the current layer become the floating image and the selection goes, in its own
// "ClearMask" step. The selection layer holds how much of a pixel is masked off (255 masked, 0 free).
bool TpWarpToolImpl::liftSelection(ilImage*& floating, ilImage*& mask, omUndo::Group*& group) {
    // On false the three outputs are untouched. On true both images carry a reference taken here,
    // while group can still be null if there is no undo manager.
    LayerStack* stack = pm().GetLayerStack(kCurrent);
    ilImage* selection = stack != nullptr ? stack->GetSelectionMaskImage() : nullptr;
    if (selection == nullptr || !stack->HasSelection()) {
        return false;
    }
    ilTile canvas{0, 0, 0, 0, 0, 1};
    pm().GetCanvasRect(canvas.x, canvas.y, canvas.nx, canvas.ny, kCurrent);
    if (canvas.nx < 1 || canvas.ny < 1) {
        return false;
    }
    int32_t sx = 0, sy = 0;
    pm().GetSelectionLayerPosition(sx, sy, kCurrent);
    std::vector<uint8_t> masked(size_t(canvas.nx) * size_t(canvas.ny), 255);
    // Subtracting the layer position turns canvas positions into positions in the selection layer:
    // canvas x 0 with the layer at -5 reads from 5.
    selection->getTile(canvas.x - sx, canvas.y - sy, 0, canvas.nx, canvas.ny, 1, masked.data(), canvas.x - sx,
                       canvas.y - sy, 0, canvas.nx, canvas.ny, 1, nullptr);
    int32_t x0 = canvas.nx, y0 = canvas.ny, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < canvas.ny; ++y) {
        for (int32_t x = 0; x < canvas.nx; ++x) {
            if (masked[size_t(y) * size_t(canvas.nx) + size_t(x)] != 255) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    }
    // x1 is still -1 when all pixels are fully masked, so there is nothing to lift.
    if (x1 < 0) {
        return false;
    }
    // Both ends are included, hence the + 1: columns 10 to 40 give a width of 31, and the frame's
    // far edge lies at 41.
    const ilTile box{canvas.x + x0, canvas.y + y0, 0, x1 - x0 + 1, y1 - y0 + 1, 1};
    const int64_t handle = pm().GetLayerHandle(kCurrent, kCurrent, true);
    int32_t lx = 0, ly = 0;
    ilImage* layer = pm().GetLayerImage(handle, lx, ly, kCurrent);
    if (layer == nullptr) {
        return false;
    }
    // Only the selected pixels are lifted; the layer's opacity plays no part in its pixel values.
    std::vector<uint32_t> pixels(size_t(box.nx) * size_t(box.ny), 0);
    layer->getTile(box.x - lx, box.y - ly, 0, box.nx, box.ny, 1, pixels.data(), box.x - lx, box.y - ly, 0,
                   box.nx, box.ny, 1, nullptr);
    for (int32_t y = 0; y < box.ny; ++y) {
        for (int32_t x = 0; x < box.nx; ++x) {
            // The box position is shifted back into the canvas array. With a canvas 100 wide and
            // x0 = y0 = 10, box pixel 2,1 reads entry 11 * 100 + 12 = 1112. A partly masked pixel,
            // say 128, keeps its full value here; its coverage travels in the mask copy.
            if (masked[size_t(y + y0) * size_t(canvas.nx) + size_t(x + x0)] == 255) {
                pixels[size_t(y) * size_t(box.nx) + size_t(x)] = 0;
            }
        }
    }
    floating = new ilSmartImage(ilPixel());
    floating->retain();
    floating->setTile(box.x, box.y, 0, box.nx, box.ny, 1, pixels.data(), box.x, box.y, 0, box.nx, box.ny, 1,
                      nullptr);
    mask = new ilSmartImage(selection->fill);
    mask->retain();
    // The mask has to be copied before the selection is cleared below, or its partial coverage
    // would be lost.
    selection->copyTile(canvas.x - sx, canvas.y - sy, 0, canvas.nx, canvas.ny, 1, mask, canvas.x - sx,
                        canvas.y - sy, 0, nullptr, 0);

    omUndo::Manager* manager = omUndo::currentManager();
    group = manager != nullptr ? manager->newGroup("ClearMask", false, false) : nullptr;
    setCurrentUndoGroup(group);
    if (TpSelectNew* select = TpSelectNew::instance()) {
        select->clearSelection(group);
    } else {
        pm().ClearSelection(kCurrent);
    }
    setCurrentUndoGroup(nullptr);
    return true;
}

// Every selected layer visible, unlocked and no text layer; with a selection, one layer alone and no group.
bool TpWarpToolImpl::canWarp() const {
    if (!canEditSelectedLayers()) {
        return false;
    }
    std::vector<int64_t> selected;
    if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
        selected = pane->getSelectedLayers();
    }
    constexpr uint32_t kTextLayerFlag = 0x4;
    for (int64_t handle : selected) {
        int32_t index = -1, stack = kCurrent;
        if (pm().FindLayer(handle, index, stack) < 0 || !pm().IsLayerVisible(index, kCurrent) ||
            (pm().GetLayerFlags(handle, kCurrent) & kTextLayerFlag) != 0) {
            return false;
        }
    }
    if (pm().HasSelection(kCurrent)) {
        const int64_t current = pm().GetLayerHandle(kCurrent, kCurrent, true);
        // With no layer selected in the pane the current layer is tested, the same fallback that
        // selectedLayerIndices uses.
        return selected.size() <= 1 && !pm().IsLayerGroup(selected.empty() ? current : selected[0], kCurrent);
    }
    return true;
}

bool TpWarpToolImpl::startWarp() {
    if (!m_manip) {
        return false;
    }
    pm().SyncCurrentLayer(true, false);
    if (m_warping) {
        endWarp(false);
    }
    // This check must precede the lift, because the lift clears the selection that canWarp looks
    // at.
    if (!canWarp()) {
        updateCursor();
        return false;
    }
    ilImage* floating = nullptr;
    ilImage* mask = nullptr;
    omUndo::Group* group = nullptr;
    // False is no failure here: floating and mask stay null and whole layers are warped.
    const bool lifted = liftSelection(floating, mask, group);
    const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
    const float opacity = current >= 0 ? pm().GetLayerOpacity(current, kCurrent) : 1.0f;
    m_manip->setDistortMode(m_mode);
    if (!m_manip->startWarp(floating, mask, selectedLayerIndices(), opacity)) {
        if (lifted) {
            // The lift has already cleared the selection, so the canvas is redrawn even though no
            // warp began.
            warpToolServices().redrawCanvas();
        }
        updateCursor();
        return false;
    }
    beginWarp();
    return true;
}

void TpWarpToolImpl::beginWarp() {
    // The view needs its handle records before the manipulator shows anything, as it ignores
    // handles without a record.
    m_view->setupHandles();
    m_manip->initHandles();
    m_manip->setModified(0);
    m_warping = true;
    m_modified = false;
    warpToolServices().redrawCanvas();
}

void TpWarpToolImpl::endWarp(bool commit) {
    if (!m_warping) {
        return;
    }
    // Cleared first, so a nested call returns at once and active() is false while finishEdit runs.
    // A nudge still in progress is dropped without an undo step.
    m_warping = false;
    m_dragging = m_nudging = false;
    m_nudgeBefore = nullptr;
    m_manip->finishEdit(commit);
    m_view->removeAll();
    warpToolServices().redrawCanvas();
}

void TpWarpToolImpl::penDownAt(float x, float y) {
    if (!active() || m_nudging) {
        return;
    }
    m_dragging = true;
    const bool replaying = omActionRecorder::instance().isPlaying();
    // Hovers are not recorded, so in playback no hover has picked the handle. The stale part is
    // cleared and press is told that this is a replay.
    if (replaying) {
        m_manip->setActivePart(-1, 0);
    }
    m_manip->press(x, y, replaying);
}

void TpWarpToolImpl::dragTo(float x, float y) {
    if (!active() || m_nudging) {
        return;
    }
    if (m_manip->drag(x, y)) {
        m_options->setCommitEnabled(true);
        m_modified = true;
    }
}

void TpWarpToolImpl::penUpAt(float x, float y) {
    if (!active() || m_nudging) {
        return;
    }
    m_dragging = false;
    m_manip->release(x, y);
}

void TpWarpToolImpl::finishFromAction() {
    if (m_manip) {
        endWarp(m_finishCommit);
    }
}

void TpWarpToolImpl::setMode(int32_t mode) {
    // With an open action the mode travels as a step and comes back through setModeNow. Otherwise
    // it is just stored, and the next startWarp hands it to the manipulator.
    if (m_action != nullptr) {
        m_action->recordWarpMode(mode);
    } else {
        m_mode = mode;
    }
}

void TpWarpToolImpl::setModeNow(int32_t mode) {
    m_mode = mode;
    if (active()) {
        m_manip->setDistortMode(mode);
        m_manip->refreshAll();
    }
}

bool TpWarpToolImpl::keyPressed(int32_t key) {
    using namespace TpToolStateKey;
    // Shift takes effect on the next move: the manipulator constrains from its press position.
    if (key == kShift) {
        return active();
    }
    if (key < kLeft || key > kDown || !active() || m_dragging) {
        return false;
    }
    WarpEngineBase* engine = m_manip->currentEngine();
    // The state is captured at the first key press alone. Repeats and other arrows extend the same
    // nudge until one is released, and pen steps are ignored meanwhile.
    if (!m_nudging) {
        m_nudging = true;
        m_nudgeBefore = m_steps->createState();
        m_nudgeBefore->capture(*engine);
    }
    // The rows follow the key codes, which must run left, right, up, down without gaps. Up gives
    // index 2 and so 0,1: y grows upwards here.
    static const float kSteps[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    m_manip->moveBy(kSteps[key - kLeft][0], kSteps[key - kLeft][1]);
    m_manip->setModified(1);
    m_options->setCommitEnabled(true);
    m_modified = true;
    return true;
}

bool TpWarpToolImpl::keyReleased(int32_t key) {
    using namespace TpToolStateKey;
    if (key == kShift) {
        return active();
    }
    if (key < kLeft || key > kDown || !m_nudging || m_dragging) {
        return false;
    }
    m_nudging = false;
    // The whole nudge is one step.
    if (WarpEngineBase* engine = m_manip->currentEngine(); engine != nullptr && m_nudgeBefore) {
        om::RefPtr<WarpCommandState> after(m_steps->createState());
        after->capture(*engine);
        m_steps->recordStep(*engine, *m_nudgeBefore, *after);
    }
    m_nudgeBefore = nullptr;
    return true;
}

bool TpWarpToolImpl::applyState(WarpCommandState* state) {
    // Undo commands can outlive a warp, so false reports that there was no state or no running
    // warp to apply it to.
    if (state == nullptr || !active()) {
        return false;
    }
    m_manip->applyState(*state, false);
    warpToolServices().redrawCanvas();
    return true;
}

void TpWarpToolImpl::setRestoring(bool restoring) {
    if (restoring) {
        // The flag is set and never cleared here; it holds until the next activate and keeps
        // onAbort from cancelling a warp that the user has just stepped back in.
        m_undone = true;
    }
}

// ---- ending -----------------------------------------------------------------------------------------------

void TpWarpToolImpl::finishWarp(bool commit, bool deferred) {
    // Stored first, since the tool switch reads it when the end step arrives. If two calls come
    // before the timer fires, the later choice counts.
    m_finishCommit = commit;
    if (!deferred) {
        finishNow();
        return;
    }
    m_finishTimer = TpToolTimer::create(0.0);
    omRTB::connect(m_finishTimer->firedCallbacks, &finishTarget(), &FinishTarget::fired);
    m_finishTimer->start();
}

void TpWarpToolImpl::finishNow() {
    if (m_finishTimer) {
        m_finishTimer->stop();
    }
    if (omToolManager* m = toolManager()) {
        // The switch does the real ending: it deactivates this tool, whose end step finishes the
        // warp with m_finishCommit.
        m->setCurrentTool(TpToolId::kBrush);
    }
}

void TpWarpToolImpl::cancelWarp() {
    // With no warp running there is nothing to wait for, so the switch to the brush is immediate.
    finishWarp(false, m_warping);
}

void TpWarpToolImpl::onAbort() {
    if (!m_undone) {
        cancelWarp();
    }
}

void TpWarpToolImpl::onCommand(int32_t command) {
    omToolManager* m = toolManager();
    // While this tool is current, the commands that would otherwise open it cancel the warp
    // instead. Command 9003 takes this branch whichever tool is current.
    if (command == 9003 || (m != nullptr && m->currentTool() == this)) {
        if (command == 9003 || command == 683 || command == 2050 || command == 2051) {
            cancelWarp();
        }
        return;
    }
    if (command == 2050 || command == 2051) {
        // The mode is set before the tool is switched to, because activation starts the warp with
        // the stored mode. Command 2050 thus opens in mode 0, and 683 keeps the last one.
        setMode(command == 2050 ? 0 : 1);
    }
    if (m != nullptr && (command == 683 || command == 2050 || command == 2051)) {
        m->setCurrentTool(TpToolId::kWarp);
    }
}
