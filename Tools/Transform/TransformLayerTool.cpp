/*
 * Turns pen input into moves, turns and scales of the selected layers, of pasted content or of a
 * single text layer. Pen events are posted as steps on the tool's action, and TransformGesture
 * carries the action's gesture steps back to the onTransform methods, where the puck's part picks
 * the drag mode. Each drag previews its change and on pen-up folds it into the committed transform
 * and translation, with one undo command in a shared group. Ending the transform drops that group
 * and applies the sum once to the layers, or drops it on cancel. Text layers take a path of their
 * own: their text object is changed live and its drags are merged into one undo step.
 */
#include "Tools/Transform/TransformLayerTool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "Base/MemoryManager.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/Document/CommandSupport.h"
#include "Commands/Document/ToolCommands.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Commands/Undo/Undo.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Transform/SelectionLift.h"
#include "Tools/Transform/TransformMath.h"
#include "Tools/Transform/TransformViewServices.h"

namespace {

// Not owning. The constructor sets it and the destructor clears it only while it still names the
// dying tool, so a tool made later stays reachable.
TpTransformLayerToolImpl* g_transformLayerToolTool = nullptr;
// The last timed preview took longer than 0.2 s: the next one shows the wait cursor.
bool g_slowPreview = false;
using paint_manager_access::kCurrent;

TpTransformViewServices& transformLayerToolServices() {
    return TpTransformViewServices::current();
}
using paint_manager_access::pm;

// Without a resource manager the key itself is the text, so read-outs still show words.
omString::IString transformLayerToolLocalized(const char16_t* key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

// The cast through unsigned char keeps bytes above 127 from being sign-extended into wrong UTF-16
// units.
void appendAscii(omString::IString& text, const char* ascii) {
    for (const char* p = ascii; *p != 0; ++p) {
        text += char16_t(static_cast<unsigned char>(*p));
    }
}

omTool* makeTool(TpPindleToolManager& manager) { return new TpTransformLayerToolImpl(&manager); }

// The commands' paste and Add Image reach the tool through these.
class TpTransformCommandServices final : public TpPindleToolManagerServices {
public:
    // With no tool alive a paste does nothing. pasteImage below behaves the same way.
    void paste() override {
        if (TpTransformLayerToolImpl* tool = TpTransformLayerToolImpl::instance()) {
            tool->pasteFromClipboardCommand();
        }
    }
    void pasteImage(ilImage* image) override {
        if (TpTransformLayerToolImpl* tool = TpTransformLayerToolImpl::instance()) {
            tool->pasteImage(image);
        }
    }
};

// Adapter for the text layer hook, which hands over a layer handle where the placement code wants
// an index.
void placeTextLayer(int64_t handle) {
    TpTransformLayerToolImpl::refreshTextLayerPlacement(pm().GetLayerIndex(handle, kCurrent, -1, true));
}

// Takes the layer pane's selection and drops handles that no longer resolve to an index. If
// nothing remains, the current layer stands in, so the result is empty only when there is no
// current layer either. Groups are not expanded here; refreshSelectedLayers does that.
std::vector<int32_t> selectedLayerIndices() {
    std::vector<int64_t> handles;
    if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
        handles = pane->getSelectedLayers();
    }
    std::vector<int32_t> indices;
    for (int64_t handle : handles) {
        const int32_t index = pm().GetLayerIndex(handle, kCurrent, -1, true);
        if (index >= 0) {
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

}  // namespace

// ---- the gesture steps of TpTransformLayerAction ----------------------------------------------------------------------------------------

namespace {

// Holds a plain reference to the tool. The tool owns this object and uninstalls it in its
// destructor, so the reference stays valid for as long as the gesture is installed.
class TransformGesture final : public TpTransformGestureTool {
public:
    explicit TransformGesture(TpTransformLayerToolImpl& tool) : m_tool(tool) {}
    // An action of another type is ignored, which leaves the transform inactive.
    void begin(TpPersistentLayerStackAction& action) override {
        if (auto* transform = dynamic_cast<TpTransformLayerAction*>(&action))
            m_tool.beginTransform(*transform);
    }
    void press(float x, float y) override { m_tool.onTransformPenDown(x, y); }
    void drag(float x, float y) override { m_tool.onTransformPenMove(x, y); }
    void release(float x, float y) override { m_tool.onTransformPenUp(x, y); }
    void end() override { m_tool.finishTransform(); }
    void pasteImage() override { m_tool.pasteImage(nullptr); }
    void takeImportPreference() override { m_tool.readImportIntoNewLayer(); }

private:
    TpTransformLayerToolImpl& m_tool;
};

}  // namespace

// ---- construction --------------------------------------------------------------------------------------

TpTransformLayerToolImpl::TpTransformLayerToolImpl(omToolManager* manager) : TpTool(manager, true) {
    m_gesture = std::make_unique<TransformGesture>(*this);
    TpGestureTool::install(id(), m_gesture.get());
    g_transformLayerToolTool = this;
    TpTransformLayerTool::install(this);
    // The hook is taken only when nobody else holds it, and the destructor gives it back only if
    // it still points here.
    if (textLayerHooks.updateTextLayerTransform == nullptr) {
        textLayerHooks.updateTextLayerTransform = &placeTextLayer;
    }
}

TpTransformLayerToolImpl::~TpTransformLayerToolImpl() {
    disconnectPenLists();
    hideCentreMarker();
    // Only an action that was never submitted is still held here: stopTransformTool clears the
    // member before it submits.
    delete m_action;
    // Must come before the members are destroyed, since m_gesture frees the object that is
    // installed under this id.
    TpGestureTool::uninstall(id(), m_gesture.get());
    if (TpTransformLayerTool::instance() == this) {
        TpTransformLayerTool::install(nullptr);
    }
    if (g_transformLayerToolTool == this) {
        g_transformLayerToolTool = nullptr;
        if (textLayerHooks.updateTextLayerTransform == &placeTextLayer) {
            textLayerHooks.updateTextLayerTransform = nullptr;
        }
    }
}

TpTransformLayerToolImpl* TpTransformLayerToolImpl::instance() {
    return g_transformLayerToolTool;
}

void TpTransformLayerToolImpl::install() {
    TpPindleToolManager::setToolMaker(TpToolId::kTransformLayer, &makeTool);
    // Static, because only its address is handed over and must stay valid after this function
    // returns.
    static TpTransformCommandServices transformLayerToolServices;
    TpPindleToolManagerServices::installTransformServices(&transformLayerToolServices);
}

// ---- pen lists -----------------------------------------------------------------------------------------

void TpTransformLayerToolImpl::connectPenLists() {
    using T = TpTransformLayerToolImpl;
    m_penLists.connect(*this, &T::onPenDownList, &T::onPenMoveList, &T::onHoverList, &T::onLagoonHoverList,
                       &T::onPenUpList);
}

void TpTransformLayerToolImpl::disconnectPenLists() { m_penLists.disconnect(*this); }

// The lagoon blocks only the start of a drag. Moves and pen-ups below are passed on even over the
// lagoon, so a drag that wanders there can still go on and finish.
void TpTransformLayerToolImpl::onPenDownList(const TpPenEvent& event) {
    if (!m_penOverLagoon && m_transformActive) {
        feedPenDown(event);
    }
}
void TpTransformLayerToolImpl::onPenMoveList(const TpPenEvent& event) {
    if (m_transformActive) {
        feedPenMove(event);
    }
}
void TpTransformLayerToolImpl::onPenUpList(const TpPenEvent& event) {
    if (m_transformActive) {
        feedPenUp(event);
    }
}
void TpTransformLayerToolImpl::onHoverList(const TpPenEvent& event) {
    // The flag is set before the post, because the puck's suppression answer comes from it.
    // Hovering is posted as kind 2, the same as a pen move; onTransformPenMove tells them apart by
    // whether a drag is active.
    m_penOverLagoon = false;
    post(2, event.x * event.pixelScale, event.y * event.pixelScale);
    updateCursor();
}
void TpTransformLayerToolImpl::onLagoonHoverList(const TpPenEvent& event) {
    m_penOverLagoon = true;
    post(2, event.x * event.pixelScale, event.y * event.pixelScale);
    updateCursor();
}

// Kind 0 is sent for pen-down, 1 for pen-up, 2 for moves and hovering, 3 on start when the layers
// can be transformed, and 4 on stop. Kinds 5 and 6 have recording calls of their own and ignore
// the coordinates. Without an action the step is dropped, so late pen input after a stop has no
// effect.
void TpTransformLayerToolImpl::post(int8_t kind, float x, float y) {
    if (m_action != nullptr) {
        if (kind == 5) {
            m_action->recordTransformPaste();
        } else if (kind == 6) {
            m_action->recordTransformStart();
        } else {
            m_action->recordStep(kind, x, y);
        }
    }
}

void TpTransformLayerToolImpl::penDown(const TpPenEvent& event) {
    if (m_penOverLagoon || !m_transformActive || !m_puck) {
        return;
    }
    // Part -1 is the puck's close button. The press leaves the tool and is not recorded as a step.
    // When tool 4 runs as a temporary tool, the temporary tool is ended instead, without going
    // through leaveTool.
    if (m_puck->part() == -1) {
        if (toolManager()->isTemporaryTool(4)) {
            toolManager()->endTemporaryTool();
        } else {
            leaveTool();
        }
        return;
    }
    post(0, event.x * event.pixelScale, event.y * event.pixelScale);
    updateCursor();
}

void TpTransformLayerToolImpl::penMove(const TpPenEvent& event) {
    if (!m_transformActive) {
        return;
    }
    transformLayerToolServices().flushPenInput();
    post(2, event.x * event.pixelScale, event.y * event.pixelScale);
    updateCursor();
}

void TpTransformLayerToolImpl::penUp(const TpPenEvent& event) {
    if (!m_transformActive) {
        return;
    }
    post(1, event.x * event.pixelScale, event.y * event.pixelScale);
    updateCursor();
}

// ---- tool operations ------------------------------------------------------------------------------------

bool TpTransformLayerToolImpl::activate() {
    // The pane state is switched on after the start, and in deactivate off after the stop.
    startTransformTool();
    setToolPaneState(true);
    return true;
}

bool TpTransformLayerToolImpl::deactivate() {
    // Unlike suspend, this ends the transform: the action gets its last step and is submitted.
    stopTransformTool();
    setToolPaneState(false);
    return true;
}

bool TpTransformLayerToolImpl::suspend() {
    // Only the pen is cut off. The action, the preview and the drags made so far stay, so resume
    // can carry on with the same transform.
    disconnectPenLists();
    setToolPaneState(false);
    return true;
}

bool TpTransformLayerToolImpl::resume() {
    connectPenLists();
    setToolPaneState(true);
    return true;
}

void TpTransformLayerToolImpl::startTransformTool() {
    connectPenLists();
    m_action = new TpTransformLayerAction(true);
    post(6, 0, 0);
    // Only beginTransform sets this to true again. Until then pen presses and moves are dropped,
    // which is also what happens when the layers cannot be transformed and step 3 is not posted.
    m_transformActive = false;
    if (canTransform()) {
        post(3, 0, 0);
    }
    // Puts the puck in the middle of the view, so that it shows before the pen has hovered
    // anywhere.
    if (m_puck && !m_puck->isEngaged()) {
        int32_t w, h;
        transformLayerToolServices().viewSize(w, h);
        m_puck->engage(w / 2, h / 2);
    }
    updateCursor();
    setModeIndicator(u"modeIndicator_layer_transform.png");
}

void TpTransformLayerToolImpl::stopTransformTool() {
    disconnectPenLists();
    // A drag still in progress is closed with a pen-up at its last handled point, so its change is
    // committed as a step before the end step is posted.
    if (isActive() && m_action != nullptr) {
        post(1, m_lastPoint[0], m_lastPoint[1]);
    }
    // Without an action there is nothing to end or submit, so a repeated stop only resets the
    // numbers.
    if (m_action == nullptr) {
        resetTransformState();
        return;
    }
    post(4, 0, 0);
    TpTransformLayerAction* action = m_action;
    // Cleared before submitting, so that nothing posted from then on reaches the submitted action
    // and the destructor does not delete it.
    m_action = nullptr;
    omActionRecorder::instance().submit(action, false);
}

// finishTransform reads commitOnFinish to choose between applying and cancelling. The caller's
// choice is therefore set before deactivate, and the former value is put back once the tool has
// been left.
void TpTransformLayerToolImpl::finishOperation(bool commit) {
    if (m_action != nullptr) {
        const bool saved = commitOnFinish();
        setCommitOnFinish(commit);
        deactivate();
        leaveTool();
        setCommitOnFinish(saved);
    }
    // beginTransform makes this connection once and keeps it across transforms; it is cut here. If
    // the view is already gone, only the pointer is dropped.
    if (m_viewConnection != nullptr) {
        if (TpPindleViewController* view = TpPindleViewController::current()) {
            view->imageResetCallbacks.disconnect(m_viewConnection);
        }
        m_viewConnection = nullptr;
    }
}

// A transform begun by the quick transform tool is handed back and no tool is switched. The flag
// is cleared before the hand-back, so a nested call takes the ordinary path.
void TpTransformLayerToolImpl::leaveTool() {
    if (m_fromQuickTransform) {
        m_fromQuickTransform = false;
        if (selectionLift.handBack != nullptr) {
            selectionLift.handBack();
        }
        return;
    }
    // Run as the quick transform tool's layer mode, leaving the transform leaves that tool too.
    omToolManager* m = toolManager();
    // The current tool is closed only if it is this one or the quick transform tool, so a tool the
    // user has already switched to is left alone.
    if (m != nullptr && m->currentTool() != nullptr &&
        (m->currentTool() == this || m->currentTool()->id() == TpToolId::kQuickTransform)) {
        m->setCurrentTool(0);
    }
}

// Text drags live in copies of the text object and not in m_translation or m_committed, so for a
// single text layer an open action alone counts as pending. Before the first drag m_selectedLayers
// is empty and the pane's selection is asked instead.
bool TpTransformLayerToolImpl::hasPendingOperation() const {
    const std::vector<int32_t> layers = m_selectedLayers.empty() ? selectedLayerIndices() : m_selectedLayers;
    if (!m_floatingContent && layers.size() == 1 && pm().IsTextLayer(layers[0], kCurrent)) {
        return m_action != nullptr;
    }
    return m_stateFromUndo || m_floatingContent ||
           (m_action != nullptr && (m_translation[0] != 0 || m_translation[1] != 0 || !TpAffine::isIdentity(m_committed)));
}

// Uses the same condition as finishTransform: without a pen-down, a paste or a given image there
// is nothing to keep and the operation is cancelled.
void TpTransformLayerToolImpl::commitPending() {
    finishOperation(commitOnFinish() && (m_penWentDown || m_pasteInProgress || m_imageGiven));
}

void TpTransformLayerToolImpl::updateCursor() {
    int32_t cursor;
    // During a drag the cursor follows the mode fixed at pen-down. A drag that was refused has
    // mode 0 and gets the same cursor as layers that cannot be transformed.
    if (isActive()) {
        switch (m_dragMode) {
            case 1: cursor = 43; break;
            case 2: cursor = 17; break;
            case 3:
            case 4: cursor = 18; break;
            default: cursor = 33; break;
        }
    } else {
        cursor = canTransform() ? 25 : 33;
    }
    transformLayerToolServices().setCursorId(cursor);
}

bool TpTransformLayerToolImpl::canTransform() const {
    // An image that goes into a new layer needs neither a stack nor an editable layer, so this
    // must be asked before the checks below.
    if (m_imageGiven && m_importIntoNewLayer) {
        return true;
    }
    if (pm().GetCurrentLayerStack() == nullptr) {
        return false;
    }
    const std::vector<int32_t> layers = selectedLayerIndices();
    if (layers.empty()) {
        return false;
    }
    // A text layer is transformed only as a whole, so any selection rules it out.
    if (layers.size() == 1 && pm().IsTextLayer(layers[0], kCurrent)) {
        return canEditSelectedLayers() && m_selectionTile.isEmpty();
    }
    // With a selection, pixels of the current layer are meant, and a group is refused for that.
    // Without one a group is allowed, and refreshSelectedLayers later replaces it with its
    // members.
    if (!m_selectionTile.isEmpty()) {
        const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
        if (pm().IsLayerGroup(pm().GetLayerHandle(current, kCurrent, true), kCurrent)) {
            return false;
        }
    }
    return canEditSelectedLayers();
}

// ---- the transform ---------------------------------------------------------------------------------------

void TpTransformLayerToolImpl::readImportIntoNewLayer() {
    // With no hook installed the answer is false.
    m_importIntoNewLayer = pasteSources.importIntoNewLayer != nullptr && pasteSources.importIntoNewLayer();
}

void TpTransformLayerToolImpl::beginTransform(TpTransformLayerAction& action) {
    m_penWentDown = false;
    if (pm().IsInProxyMode(kCurrent)) {
        pm().ExitProxyMode(kCurrent);
    }
    // Emptied first, because canTransform and computePivot both read it and would otherwise work
    // with the box of an earlier selection. Content that already floats, such as a paste, is not
    // replaced by a lift.
    m_selectionTile = ilTile{0, 0, 0, 0, 0, 1};
    if (!m_floatingContent && m_fromQuickTransform) {
        liftSelection();
    }
    if (!m_puck) {
        m_puck = std::make_unique<TpTransformPuck>();
    }
    // Playback takes the puck's offset from the action, while a live run stores the offset in it,
    // so the puck sits on replay where it sat when recorded. The close button is off during
    // playback and for a temporary tool.
    if (omActionRecorder::instance().isPlaying()) {
        m_puck->setCloseEnabled(false);
        m_puck->setOffset(action.puckOffsetX, action.puckOffsetY);
    } else {
        m_puck->setCloseEnabled(!isTemporary());
        m_puck->offset(action.puckOffsetX, action.puckOffsetY);
    }
    if (m_viewConnection == nullptr) {
        if (TpPindleViewController* view = TpPindleViewController::current()) {
            m_viewConnection = omRTB::connect(view->imageResetCallbacks, this,
                                              &TpTransformLayerToolImpl::onViewImagesReset, trackingCallbacks);
        }
    }
    m_penOverLagoon = false;
    m_previewStarted = false;
    // Clears what an earlier transform left behind before the floating layer is made.
    resetTransformState();
    if (m_floatingContent) {
        makeFloatingLayer();
    }
    // Set only after the puck, the state and the floating layer are ready, since the pen handlers
    // use this flag as their go-ahead.
    m_transformActive = true;
    if (m_floatingContent) {
        transformLayerToolServices().redrawCanvas();
    }
}

// Hiding drops the image as well as the overlay, so showing it again reloads the image at the
// present UI scale and adds it to the view afresh.
void TpTransformLayerToolImpl::onViewImagesReset() {
    if (m_centreMarker) {
        hideCentreMarker();
        showCentreMarker();
    }
}

void TpTransformLayerToolImpl::onTransformPenDown(float x, float y) {
    if (m_penOverLagoon || !m_transformActive || !m_puck) {
        return;
    }
    setActive(true);
    m_penWentDown = true;
    // Parts and drag modes are numbered differently: the inner disc (part 1) is proportional scale
    // (mode 3), the ring (2) is rotate (2), outside (3) is move (1), and the upper sector (4) is
    // one-axis scale (4). With no part under the pen the press starts no drag.
    switch (m_puck->part()) {
        case 1: m_dragMode = 3; break;
        case 2: m_dragMode = 2; break;
        case 3: m_dragMode = 1; break;
        case 4:
            m_dragMode = 4;
            // 0 means undecided; the first handled move in dragScale picks the axis.
            m_axisLock = 0;
            break;
        default: return;
    }
    // Done after the part has been read. The puck stays away during the drag and returns through
    // updatePuckHover on pen-up.
    m_puck->disengage();
    // Mode 0 turns the rest of the drag into a no-op: moves change nothing and the pen-up commits
    // nothing.
    if (!canTransform()) {
        m_dragMode = 0;
    }
    if (m_selectedLayers.empty()) {
        refreshSelectedLayers();
    }
    m_penDownPoint[0] = m_lastPoint[0] = x;
    m_penDownPoint[1] = m_lastPoint[1] = y;
    switch (m_dragMode) {
        case 1: beginMove(x, y); break;
        case 2: beginRotate(x, y); break;
        case 3:
        case 4: beginScale(x, y); break;
        default: break;
    }
}

void TpTransformLayerToolImpl::onTransformPenMove(float x, float y) {
    if (!isActive()) {
        updatePuckHover(x, y);
        return;
    }
    // The comparison is with the last handled point, not the last event, so slow motion adds up.
    // Events 0.4 pixels apart along one axis are handled at the third, when the distance reaches
    // 1.2.
    if (std::fabs(x - m_lastPoint[0]) < 1 && std::fabs(y - m_lastPoint[1]) < 1) {
        return;
    }
    switch (m_dragMode) {
        case 1: dragMove(x, y); break;
        case 2: dragRotate(x, y); break;
        case 3:
        case 4: dragScale(x, y); break;
        default: break;
    }
    m_lastPoint[0] = x, m_lastPoint[1] = y;
}

// The release point itself is not applied; the drag ends with the last handled move. The active
// flag is cleared before updatePuckHover, and that call brings the puck back under the pen.
void TpTransformLayerToolImpl::onTransformPenUp(float x, float y) {
    if (isActive()) {
        switch (m_dragMode) {
            case 1: commitStep(); break;
            case 2: endRotate(); break;
            case 3:
            case 4: endScale(); break;
            default: break;
        }
        m_penDownPoint[0] = m_penDownPoint[1] = m_lastPoint[0] = m_lastPoint[1] = 0;
    }
    setActive(false);
    m_dragMode = 0;
    updatePuckHover(x, y);
}

void TpTransformLayerToolImpl::updatePuckHover(float x, float y) {
    if (!m_transformActive || !m_puck) {
        return;
    }
    // Rounds to the nearest pixel: 10.6 becomes 11 and 10.4 becomes 10.
    const int32_t px = int32_t(x + 0.5f), py = int32_t(y + 0.5f);
    const bool can = canTransform();
    if (m_puck->isEngaged()) {
        if (can) {
            m_puck->track(px, py);
        } else {
            m_puck->disengage();
        }
    } else if (can) {
        m_puck->engage(px, py);
    }
}

void TpTransformLayerToolImpl::refreshSelectedLayers() {
    m_selectedLayers.clear();
    // Floating content sits in a layer of its own, the current one, so the pane's selection must
    // not widen the list. Otherwise groups are expanded to the layers inside them.
    if (m_floatingContent) {
        const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
        if (current >= 0) {
            m_selectedLayers.push_back(current);
        }
        return;
    }
    pm().ExpandGroupsInLayerList(selectedLayerIndices(), m_selectedLayers, kCurrent);
}

void TpTransformLayerToolImpl::beginMove(float x, float y) {
    // The start is kept in canvas coordinates, so the differences taken in dragMove are canvas
    // distances at any zoom.
    m_dragStart[0] = x, m_dragStart[1] = y;
    viewToCanvas(m_dragStart[0], m_dragStart[1]);
    startPreview(true);
}

void TpTransformLayerToolImpl::dragMove(float x, float y) {
    viewToCanvas(x, y);
    // Measured from the start of the drag and not added up per event, so skipped or repeated
    // events cause no drift.
    m_dragTranslation[0] = x - m_dragStart[0];
    m_dragTranslation[1] = y - m_dragStart[1];
    if (isTextTransform()) {
        updateTextCopy();
    } else {
        previewMove();
    }
}

void TpTransformLayerToolImpl::beginRotate(float x, float y) {
    m_dragStart[0] = x, m_dragStart[1] = y;
    viewToCanvas(m_dragStart[0], m_dragStart[1]);
    m_dragRotation = 0;
    startPreview(true);
    showReadout(true);
    showCentreMarker();
}

// Degrees measured from the positive y axis towards positive x, about the pivot at its committed
// place. An offset of (0, 10) gives 0 and (10, 0) gives 90. Within 5 canvas units of the pivot the
// angle would jump about, so it is taken as 0.
float TpTransformLayerToolImpl::angleAtPoint(float x, float y) const {
    const double dx = x - (m_translation[0] + m_pivot[0]), dy = y - (m_translation[1] + m_pivot[1]);
    if (std::sqrt(dx * dx + dy * dy) < 5) {
        return 0;
    }
    return float(std::atan2(dx, dy) * 57.29577951308232);
}

void TpTransformLayerToolImpl::dragRotate(float x, float y) {
    viewToCanvas(x, y);
    // Start minus present: going from offset (0, 10) to (10, 0) gives 0 - 90 = -90. The loops
    // below then keep both the drag and its sum with the base within one turn. With a base of 350,
    // a drag of 30 would make 380, so it becomes -330 and the sum 20.
    float r = angleAtPoint(m_dragStart[0], m_dragStart[1]) - angleAtPoint(x, y);
    while (r >= 360) r -= 360;
    while (r <= -360) r += 360;
    while (m_baseRotation + r < -360) r += 360;
    while (m_baseRotation + r > 360) r -= 360;
    m_dragRotation = r;
    if (isTextTransform()) {
        updateTextCopy();
    } else {
        previewRotate();
    }
    showReadout(true);
    showCentreMarker();
}

void TpTransformLayerToolImpl::endRotate() {
    // Must come first, since commitStep stores the m_preview that the drag built. Only then is the
    // drag's angle folded into the base, brought into 0 up to 360: 350 + 20 becomes 10.
    commitStep();
    float r = m_baseRotation + m_dragRotation;
    while (r >= 360) r -= 360;
    while (r < 0) r += 360;
    m_baseRotation = r;
    m_dragRotation = 0;
    hideCentreMarker();
    transformLayerToolServices().hideHud();
}

void TpTransformLayerToolImpl::beginScale(float x, float y) {
    m_dragScale[0] = m_dragScale[1] = 1;
    m_dragStart[0] = x, m_dragStart[1] = y;
    viewToCanvas(m_dragStart[0], m_dragStart[1]);
    startPreview(true);
    showReadout(false);
    showCentreMarker();
}

void TpTransformLayerToolImpl::clampScale(float& dragX, float& dragY, float width, float height, float committedX,
                                          float committedY, int32_t mode) {
    // The limits apply to the total scale, the drag times what is already committed. In
    // proportional mode, width 10000, height 1000, a drag of 2 on a committed 2 asks for 40000
    // across. The total is cut to 3 on both axes, the area of 90 million passes, and the drag
    // comes back as 3 / 2 = 1.5.
    double sx = double(dragX) * committedX, sy = double(dragY) * committedY;
    bool limited = false;
    if (width * sx > 30000) {
        const double n = 30000.0 / width;
        // In mode 4 the other axis keeps its scale when one side is too long. The area limit
        // further down shrinks both axes in either mode.
        if (mode != 4) sy *= n / sx;
        sx = n;
        limited = true;
    }
    if (height * sy > 30000) {
        const double n = 30000.0 / height;
        if (mode != 4) sx *= n / sy;
        sy = n;
        limited = true;
    }
    const double area = width * sx * height * sy;
    if (area > 1e8) {
        const double k = std::sqrt(1e8 / area);
        sx *= k, sy *= k;
        limited = true;
    }
    const double cx = std::clamp(sx, 0.1, 4.0), cy = std::clamp(sy, 0.1, 4.0);
    limited = limited || cx != sx || cy != sy;
    // The drag factors are rewritten only when a limit was hit, so an unlimited drag keeps its
    // exact value instead of one rounded by the division. A committed scale of 0 yields 0 rather
    // than a division by zero.
    if (limited) {
        dragX = committedX != 0 ? float(cx / committedX) : 0.0f;
        dragY = committedY != 0 ? float(cy / committedY) : 0.0f;
    }
    dragX = std::max(dragX, 0.0f);
    dragY = std::max(dragY, 0.0f);
    // Clamping can leave the two factors unequal. With small content, a committed scale of 1 by 2
    // and a drag of 3, the totals 3 and 6 are clamped to 3 and 4, giving factors 3 and 2. The
    // smaller, 2, is used for both, so neither limit is broken and the proportions hold.
    if (mode != 4) {
        dragX = dragY = std::min(dragX, dragY);
    }
}

void TpTransformLayerToolImpl::dragScale(float x, float y) {
    float start[2] = {m_dragStart[0], m_dragStart[1]};
    // Back to view pixels, so that the same hand movement scales by the same amount at any zoom.
    canvasToView(start[0], start[1]);
    const float vdx = x - start[0], vdy = y - start[1];
    // Right and up enlarge, left and down shrink. The exponential form makes opposite moves cancel
    // and can never reach zero: a sum of 100 pixels gives about 1.65, and -100 gives about 0.61.
    const double factor = std::pow(1.005, double(vdx + vdy));
    if (m_dragMode == 4) {
        if (m_axisLock == 0) {
            // Decided once for each drag, by the larger distance at the first handled move; equal
            // distances choose the vertical axis. The choice then holds even if the pen changes
            // direction.
            m_axisLock = std::fabs(vdx) > std::fabs(vdy) ? 1 : 2;
        }
        m_dragScale[0] = m_axisLock == 1 ? float(factor) : 1.0f;
        m_dragScale[1] = m_axisLock == 2 ? float(factor) : 1.0f;
    } else {
        m_dragScale[0] = m_dragScale[1] = float(factor);
    }
    const TpAffine::Decomposition committed = TpAffine::decompose(m_committed);
    clampScale(m_dragScale[0], m_dragScale[1], m_contentSize[0], m_contentSize[1], committed.scaleX,
               committed.scaleY, m_dragMode);
    if (isTextTransform()) {
        updateTextCopy();
    } else {
        previewScale();
    }
    showReadout(false);
    showCentreMarker();
}

void TpTransformLayerToolImpl::endScale() {
    // Committed before the factors are folded into the base, because commitStep relies on the
    // preview of this drag. Afterwards the drag factors are 1 again, so a later rotation does not
    // count them twice.
    commitStep();
    m_baseScale[0] *= m_dragScale[0];
    m_baseScale[1] *= m_dragScale[1];
    m_dragScale[0] = m_dragScale[1] = 1;
    hideCentreMarker();
    transformLayerToolServices().hideHud();
}

// m_pivot is relative to the canvas, so the canvas origin is added to get the point the layer maps
// turn and scale about.
void TpTransformLayerToolImpl::pivotPoint(float& x, float& y) const {
    int32_t ox = 0, oy = 0;
    pm().GetCanvasOrigin(ox, oy, kCurrent);
    x = float(ox) + m_pivot[0];
    y = float(oy) + m_pivot[1];
}

// A move leaves the matrix as it is. layerTransform adds m_dragTranslation on its own.
void TpTransformLayerToolImpl::previewMove() { applyPreviewTransform(m_committed, true); }

void TpTransformLayerToolImpl::previewRotate() {
    float px, py;
    pivotPoint(px, py);
    // Built from the whole angle each time, not turned a little further per move, so rounding does
    // not build up during a drag.
    m_rotationPart = TpAffine::rotationAbout(px, py, m_baseRotation + m_dragRotation);
    m_preview = TpAffine::product(m_rotationPart, m_scalePart);
    // After an undo or redo the scale part is the identity while m_baseScale still holds the
    // restored scale. It is rebuilt here, as otherwise the first rotation would drop the layers
    // back to scale 1.
    if (TpAffine::isIdentity(m_scalePart) && (m_baseScale[0] != 1 || m_baseScale[1] != 1)) {
        m_preview = TpAffine::product(m_preview, TpAffine::scaleAbout(px, py, m_baseScale[0], m_baseScale[1]));
    }
    applyPreviewTransform(m_preview, true);
}

void TpTransformLayerToolImpl::previewScale() {
    float px, py;
    pivotPoint(px, py);
    m_scalePart = TpAffine::scaleAbout(px, py, m_baseScale[0] * m_dragScale[0], m_baseScale[1] * m_dragScale[1]);
    m_preview = TpAffine::product(m_rotationPart, m_scalePart);
    // The mirror case of previewRotate: after an undo or redo the angle lives only in
    // m_baseRotation. Rotation stays the first factor of the product in both methods, which keeps
    // the order of the maps the same.
    if (TpAffine::isIdentity(m_rotationPart) && std::fabs(m_baseRotation) > 1e-6f) {
        m_preview = TpAffine::product(TpAffine::rotationAbout(px, py, m_baseRotation), m_preview);
    }
    applyPreviewTransform(m_preview, true);
}

void TpTransformLayerToolImpl::applyPreviewTransform(const Affine2D& transform, bool timed) {
    // Runs for untimed calls too, and thereby sets the stack's pivot even when no layer is
    // redrawn.
    const Transform2D t = layerTransform(transform);
    // An untimed call only makes the given transform the current preview and leaves the proxy
    // layers alone.
    if (timed) {
        const auto start = std::chrono::steady_clock::now();
        pm().TransformProxyLayersWithPivot(t, 1, 1, kCurrent);
        g_slowPreview = std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200);
    }
    m_preview = transform;
    m_outlineDirty = true;
}

Transform2D TpTransformLayerToolImpl::layerTransform(const Affine2D& transform) const {
    // The layers turn and scale about the stack's pivot, which becomes the transform's pivot point; the
    // map's own translation is what it does to that point.
    float px, py;
    // Although const, this method writes the pivot into the current layer stack, so calling it has
    // an effect beyond its result.
    pivotPoint(px, py);
    if (LayerStack* stack = pm().GetCurrentLayerStack()) {
        LayerPivot pivot{px, py, 1};
        stack->SetLayerPivot(pivot, pm().GetCurrentLayerIndex(kCurrent));
    }
    float mx = px, my = py;
    // Follows where the map takes the pivot. A turn or scale about the pivot itself leaves it in
    // place, so only the committed and dragged translations remain as movement.
    TpAffine::apply(transform, mx, my);
    const TpAffine::Decomposition d = TpAffine::decompose(transform);
    Transform2D t = TpAffine::toLayerTransform(d, mx - px + m_translation[0] + m_dragTranslation[0] - d.translateX,
                                               my - py + m_translation[1] + m_dragTranslation[1] - d.translateY);
    t.pivotX = px, t.pivotY = py;
    return t;
}

void TpTransformLayerToolImpl::startPreview(bool first) {
    // First, because isTextTransform looks at this list.
    refreshSelectedLayers();
    if (isTextTransform()) {
        startTextPreview();
        return;
    }
    // Runs only for the first drag of a transform, as m_previewRunning stays set until the end.
    // The content size is thus the size before scaling, which is what clampScale needs, since it
    // multiplies by the committed scale itself.
    if (first && !m_previewRunning) {
        const ilTile bounds = pm().GetLayerListBounds(m_selectedLayers, kCurrent, true, true, false);
        m_contentSize[0] = std::max(1.0f, float(bounds.nx));
        m_contentSize[1] = std::max(1.0f, float(bounds.ny));
        computePivot();
        enterPreviewProxy();
    }
    pm().SetGuideSnapActive(true);
    m_dragTranslation[0] = m_dragTranslation[1] = 0;
    m_previewStarted = true;
    // Makes the preview equal to the committed transform, so that a press without a move is seen
    // as no change in commitStep.
    applyPreviewTransform(m_committed, false);
}

void TpTransformLayerToolImpl::enterPreviewProxy() {
    // A proxy that is still open is closed first, so that the new one is made for the present
    // layer list.
    if (pm().IsInProxyMode(kCurrent)) {
        pm().ExitProxyMode(kCurrent);
    }
    // With a recorded position the layer is put back there before the proxy is entered, and the
    // pivot is taken again from the layer in its original place.
    if (m_layerCentreKnown) {
        const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
        pm().SetLayerPosition(Transform2D{}, m_layerPosition[0], m_layerPosition[1], current, kCurrent, false, true);
        computePivot();
    }
    LayerProxyParams params;
    pm().EnterProxyMode(params, int32_t(m_selectedLayers.size()), m_selectedLayers.data(), kCurrent);
    int32_t x, y, w, h;
    pm().GetCanvasRect(x, y, w, h, kCurrent);
    // Reserved at most once per transform and released by endTransform. The sum is worked out in
    // double, so a large canvas does not overflow 32 bits; 1000 by 1000 gives 10,000,000.
    if (!m_memoryReserved) {
        omMemoryReserve(uint64_t(double(w) * double(h) * 4.0 * 2.5));
        m_memoryReserved = true;
    }
    m_previewRunning = true;
}

void TpTransformLayerToolImpl::computePivot() {
    // Text turns about its own position, which refreshTextLayerPlacement treats as the centre of
    // the block.
    if (isTextTransform() && m_textOriginal) {
        m_pivot[0] = m_textOriginal->positionX;
        m_pivot[1] = m_textOriginal->positionY;
        return;
    }
    ilTile box;
    if (!m_selectionTile.isEmpty()) {
        // A paste uses the centre of the pasted image even when there is a selection.
        if (m_pasteInProgress) {
            m_pivot[0] = float(m_floatingOffset[0] + m_floatingSize[0] / 2);
            m_pivot[1] = float(m_floatingOffset[1] + m_floatingSize[1] / 2);
            return;
        }
        box = m_selectionTile;
    } else if (m_pasteInProgress) {
        box = ilTile{m_floatingOffset[0], m_floatingOffset[1], 0, m_floatingSize[0], m_floatingSize[1], 1};
    } else {
        box = pm().GetLayerListBounds(m_selectedLayers, kCurrent, true, true, false);
    }
    m_pivot[0] = float(box.x + box.nx / 2);
    m_pivot[1] = float(box.y + box.ny / 2);
}

void TpTransformLayerToolImpl::computeLayerCentre() {
    const int32_t current = pm().GetCurrentLayerIndex(kCurrent);
    pm().GetLayerPositionF(m_layerPosition[0], m_layerPosition[1], current, kCurrent);
    const ilTile b = pm().GetLayerBounds(current, kCurrent, true, true, false);
    m_layerCentre[0] = float(b.x) + float(b.nx) * 0.5f;
    m_layerCentre[1] = float(b.y) + float(b.ny) * 0.5f;
    // Tells enterPreviewProxy that m_layerPosition is valid. resetTransformState and an undo back
    // to the untouched state clear it.
    m_layerCentreKnown = true;
}

void TpTransformLayerToolImpl::invalidateCanvas() {
    ilTile corners;
    pm().GetCanvasCorners(corners, kCurrent);
    pm().InvalidateCanvasRect(corners, kCurrent);
    pm().RefreshCurrentLayerStack();
}

void TpTransformLayerToolImpl::commitStep() {
    if (isTextTransform()) {
        commitTextStep();
        return;
    }
    m_previewStarted = false;
    pm().SetGuideSnapActive(false);
    invalidateCanvas();
    // A press without a change ends here, before any group or command is made, so it leaves no
    // trace in the undo history.
    if (m_dragTranslation[0] == 0 && m_dragTranslation[1] == 0 && m_preview == m_committed) {
        return;
    }
    omUndo::Manager* undo = omUndo::currentManager();
    // The first real step opens the group and blocks the layer pane's updates; later drags join
    // the same group. endTransform lifts the block, so each blocking must be matched by an end.
    if (m_group == nullptr && undo != nullptr) {
        m_group = undo->newGroup("LayerTransform", false, true);
        if (m_group != nullptr) {
            m_group->setStep(1);
            if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
                pane->blockUpdates(true, false);
            }
        }
    }
    // With 10 committed and 5 dragged this is 15. The command gets 10 as the old value and 15 as
    // the new one, so the members may change only after it has been made.
    const float after[2] = {m_translation[0] + m_dragTranslation[0], m_translation[1] + m_dragTranslation[1]};
    if (m_group != nullptr) {
        // The command joins the group as it is made; the change it stands for is already on show.
        auto* command = new TpTransformLayerCommand(m_group, m_committed, m_translation, m_preview, after);
        command->setDone();
    }
    m_committed = m_preview;
    m_translation[0] = after[0], m_translation[1] = after[1];
    m_dragTranslation[0] = m_dragTranslation[1] = 0;
}

// Shared by undo and redo. It replaces the state with absolute values instead of stepping from the
// present one, so it does not matter what was on show before.
void TpTransformLayerToolImpl::restoreTransformState(const Affine2D& transform, const float translation[2]) {
    m_committed = transform;
    m_translation[0] = translation[0], m_translation[1] = translation[1];
    m_dragTranslation[0] = m_dragTranslation[1] = 0;
    m_dragRotation = 0;
    m_dragScale[0] = m_dragScale[1] = 1;
    m_baseScale[0] = m_baseScale[1] = 1;
    m_baseRotation = 0;
    // Only the parts are lost here; the angle and scale are taken from the matrix into the base
    // values below, and previewRotate and previewScale rebuild the parts from those.
    m_preview = m_rotationPart = m_scalePart = TpAffine::identity();
    if (!m_previewRunning) {
        refreshSelectedLayers();
        enterPreviewProxy();
    }
    if (!TpAffine::isIdentity(transform)) {
        const TpAffine::Decomposition d = TpAffine::decompose(transform);
        // Brings the angle into the range that endRotate keeps: -90 becomes 270.
        m_baseRotation = d.rotation < 0 ? d.rotation + 360 : d.rotation;
        m_baseScale[0] = d.scaleX, m_baseScale[1] = d.scaleY;
    }
    applyPreviewTransform(m_committed, true);
    invalidateCanvas();
}

void TpTransformLayerToolImpl::redoTransform(const Affine2D& transform, const float pair[2]) {
    omToolManager* m = toolManager();
    const bool active = m != nullptr && (m->isToolActive(4) || m->isToolActive(32));
    // With neither tool active there is no preview to update. The values are only kept, and
    // m_stateFromUndo marks them as pending for hasPendingOperation and endTransform.
    if (!active) {
        m_committed = transform;
        m_translation[0] = pair[0], m_translation[1] = pair[1];
        m_stateFromUndo = true;
        return;
    }
    // Leaving the untouched state: the layer's position is recorded now, before the transform is
    // put back, so that enterPreviewProxy can return to it.
    if (TpAffine::isIdentity(m_committed) && m_translation[0] == 0 && m_translation[1] == 0) {
        computeLayerCentre();
    }
    restoreTransformState(transform, pair);
    computePivot();
}

void TpTransformLayerToolImpl::undoTransform(const Affine2D& transform, const float pair[2]) {
    omToolManager* m = toolManager();
    const bool active = m != nullptr && (m->isToolActive(4) || m->isToolActive(32));
    if (!active) {
        m_committed = transform;
        m_translation[0] = pair[0], m_translation[1] = pair[1];
        m_stateFromUndo = true;
        return;
    }
    restoreTransformState(transform, pair);
    // Back at the untouched state the recorded position is no longer needed. After any other step
    // the pivot is worked out again.
    if (TpAffine::isIdentity(transform) && pair[0] == 0 && pair[1] == 0) {
        m_layerCentreKnown = false;
    } else {
        computePivot();
    }
}

void TpTransformLayerToolImpl::finishTransform() {
    if (m_transformActive && m_puck) {
        m_puck->disengage();
    }
    // A paste commits without a drag, but a cancel cancels it too.
    endTransform(!m_discardLifted && commitOnFinish() && (m_penWentDown || m_pasteInProgress || m_imageGiven));
    // The clearing comes after endTransform, which still reads the group, the layer list, the
    // floating flag and the committed values.
    m_penWentDown = false;
    resetTransformState();
    m_group = nullptr;
    m_previewStarted = false;
    m_floatingContent = false;
    m_liftedSelection = m_discardLifted = false;
    m_imageGiven = m_pasteInProgress = false;
    m_selectionTile = ilTile{0, 0, 0, 0, 0, 1};
    m_selectedLayers.clear();
    m_textOriginal = nullptr;
    m_textWorking = nullptr;
    m_outline.clear();
    m_transformActive = false;
    m_stateFromUndo = false;
}

void TpTransformLayerToolImpl::endTransform(bool commit) {
    if (isTextTransform()) {
        endTextTransform(commit);
        return;
    }
    const bool wasProxy = pm().IsInProxyMode(kCurrent);
    // Left before anything is applied, so that the final transform runs outside proxy mode.
    if (wasProxy) {
        pm().ExitProxyMode(kCurrent);
    }
    bool redraw = false;
    omUndo::Manager* undo = omUndo::currentManager();
    const auto deleteGroup = [&] {
        if (m_group == nullptr || undo == nullptr) {
            return;
        }
        omUndo::Group* group = m_group;
        // Cleared before the group is emptied and removed, so m_group never names a deleted group.
        m_group = nullptr;
        // Emptied first, so that deleting it leaves the rest of the history alone.
        group->removeCommands(0, group->numCommands());
        // A step undone inside the transform left the cursor on the group; walking the emptied group
        // runs nothing and brings the cursor to the end, where the group can go.
        if (undo->currentGroup() == group) {
            undo->doIt(nullptr);
        }
        // Deleted only when it is the last group and the cursor stands past it; otherwise the
        // emptied group stays.
        if (undo->groupAt(-1) == group && undo->currentGroup() == nullptr) {
            undo->deleteLastGroup();
        }
    };
    // Remembered now, because deleteGroup clears m_group and the layer pane still has to be
    // unblocked at the end.
    const bool hadGroup = m_group != nullptr;
    if (commit && (hadGroup || m_stateFromUndo)) {
        // The drag steps go, and applyFinalTransform adds one record in their place. Drags that
        // cancel out, such as 10 right and then 10 left, leave no net change, so nothing is
        // applied unless content is floating.
        deleteGroup();
        if (m_translation[0] != 0 || m_translation[1] != 0 || !TpAffine::isIdentity(m_committed) ||
            m_floatingContent) {
            redraw = applyFinalTransform();
        }
    } else if (commit) {
        // A paste that was never dragged still has to be merged or placed, so it is applied even
        // without a step.
        if (m_floatingContent) {
            applyFinalTransform();
            redraw = true;
        }
    } else {
        // Worked out before anything is discarded. On cancel the drags were only a preview, so
        // there is nothing to transform back: a redraw is enough, plus the removal of floating
        // content.
        redraw = m_translation[0] != 0 || m_translation[1] != 0 || !TpAffine::isIdentity(m_committed);
        deleteGroup();
        if (m_floatingContent) {
            discardFloating();
            redraw = true;
        }
    }
    if (m_memoryReserved) {
        omMemoryEndReserve();
        m_memoryReserved = false;
    }
    if (redraw) {
        invalidateCanvas();
    }
    if (hadGroup) {
        if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
            pane->blockUpdates(false, true);
        }
    }
    m_previewRunning = false;
}

bool TpTransformLayerToolImpl::applyFinalTransform() {
    const TpAffine::Decomposition d = TpAffine::decompose(m_committed);
    refreshSelectedLayers();
    const std::vector<int32_t> layers = m_selectedLayers;
    // Returns false when nothing would change, so the caller does not redraw for it. Floating
    // content passes even with an identity transform, since it still needs commitFloating.
    if (std::fabs(d.rotation) < 1e-6f && d.scaleX == 1 && d.scaleY == 1 && m_translation[0] == 0 &&
        m_translation[1] == 0 && m_dragTranslation[0] == 0 && m_dragTranslation[1] == 0 && !m_floatingContent) {
        resetTransformState();
        return false;
    }
    const Transform2D t = layerTransform(m_committed);
    om::RefPtr<PntUndoOper> record;
    LayerStack* stack = pm().GetCurrentLayerStack();
    // Made before TransformLayers changes the layers and added to the list only afterwards.
    // Floating content gets no record here.
    if (!m_floatingContent && pm().IsUndoEnabled() && stack != nullptr) {
        record = new PntUndoLayersImageChange(&pm(), pm().GetCurrentLayerStackIndex(), stack, int32_t(layers.size()),
                                              layers.data(), "KvdLayerTrans");
    }
    // Down-sampling wants the wider filter, enlarging the finer sampling.
    const int32_t filterA = d.scaleX < 0.5f ? 3 : 1;
    // The horizontal scale alone decides both filters: 0.4 gives 3 and 1, 1.0 gives 1 and 1, and
    // 3.0 gives 1 and 2.
    const int32_t filterB = d.scaleX < 2.0f ? 1 : 2;
    // The layers' own record is the one undo step: their stroke records stay out of it.
    const bool wasSuspended = pm().SetUndoSuspended(true);
    pm().TransformLayers(t, int32_t(layers.size()), layers.data(), filterA, filterB, kCurrent, true);
    // Puts back the former state instead of simply switching undo on, so a suspension by a caller
    // stays in force.
    pm().SetUndoSuspended(wasSuspended);
    if (m_floatingContent) {
        commitFloating();
    }
    if (record) {
        if (PntUndoList* list = GetPntUndoDatabase()) {
            list->Add(record);
        }
    }
    resetTransformState();
    return true;
}

// Resets the numbers only. The undo group, the layer list and the floating flags are left to
// finishTransform.
void TpTransformLayerToolImpl::resetTransformState() {
    m_dragRotation = 0;
    m_baseRotation = 0;
    m_baseScale[0] = m_baseScale[1] = m_dragScale[0] = m_dragScale[1] = 1;
    m_committed = m_preview = m_rotationPart = m_scalePart = TpAffine::identity();
    m_translation[0] = m_translation[1] = m_dragTranslation[0] = m_dragTranslation[1] = 0;
    m_layerCentreKnown = false;
}

// ---- read-out and centre marker ----------------------------------------------------------------------------

omString::IString TpTransformLayerToolImpl::rotationReadout(float degrees) {
    // Shows the angle with its sign turned round and folded into -180 to 180: 30 reads as -30, 270
    // as 90, 180 stays 180 and 0 stays 0.
    double v = 360.0 - double(int32_t(degrees + 0.5f));
    if (v > 180) {
        v -= 360.0 * (std::floor((v - 181) / 360) + 1);
    }
    if (v < -180) {
        v += 360.0 * (std::floor((-181 - v) / 360) + 1);
    }
    char number[32];
    std::snprintf(number, sizeof number, "%d", int32_t(v));
    omString::IString text = transformLayerToolLocalized(u"Rotation");
    text += u": ";
    appendAscii(text, number);
    text += char16_t(0x00B0);
    return text;
}

void TpTransformLayerToolImpl::showReadout(bool rotate) {
    if (rotate) {
        transformLayerToolServices().showHud(rotationReadout(m_baseRotation + m_dragRotation));
        return;
    }
    const TpAffine::Decomposition c = TpAffine::decompose(m_committed);
    // The mean of the two total scales, rounded: dragging one axis to 1.5 from an unscaled layer
    // shows 125%.
    const int32_t percent =
        int32_t((double(m_dragScale[0]) * c.scaleX + double(m_dragScale[1]) * c.scaleY) * 0.5 * 100 + 0.5);
    char number[32];
    std::snprintf(number, sizeof number, "%d%%", percent);
    omString::IString text = transformLayerToolLocalized(u"Scale");
    text += u": ";
    appendAscii(text, number);
    transformLayerToolServices().showHud(text);
}

// The marker sits on the pivot, shifted by the committed and the dragged translation. The first
// call loads the image and adds the overlay, later calls only move it. If the image cannot be
// loaded, nothing is shown and the next call tries again.
void TpTransformLayerToolImpl::showCentreMarker() {
    float x = m_pivot[0] + m_translation[0] + m_dragTranslation[0];
    float y = m_pivot[1] + m_translation[1] + m_dragTranslation[1];
    pm().CanvasToView(x, y, kCurrent);
    if (!m_centreMarker) {
        m_centreMarker = transformLayerToolServices().loadImage(u"warp_center.png",
                                                                transformLayerToolServices().uiScaleFactor());
        if (!m_centreMarker) {
            return;
        }
        const int32_t w = m_centreMarker->getWidth(), h = m_centreMarker->getHeight();
        transformLayerToolServices().addOverlay(m_centreMarker.get(), int32_t(x - 1) - w / 2,
                                                int32_t(y - 1) - h / 2, 1.0f);
        return;
    }
    const int32_t w = m_centreMarker->getWidth(), h = m_centreMarker->getHeight();
    transformLayerToolServices().moveOverlay(m_centreMarker.get(), int32_t(x - 1) - w / 2,
                                             int32_t(y - 1) - h / 2);
}

void TpTransformLayerToolImpl::hideCentreMarker() {
    if (m_centreMarker) {
        // The overlay was given a plain pointer, so it is removed before the reference is
        // released.
        transformLayerToolServices().removeOverlay(m_centreMarker.get());
        m_centreMarker = nullptr;
    }
}

// ---- text layers -----------------------------------------------------------------------------------------

bool TpTransformLayerToolImpl::isTextTransform() const {
    // Holds only for a single text layer. Text among several layers goes through the proxy preview
    // like the others, and an empty list gives false.
    return !m_floatingContent && m_selectedLayers.size() == 1 && pm().IsTextLayer(m_selectedLayers[0], kCurrent);
}

// Runs for every drag, not just the first. Each drag starts from a fresh copy of the layer's text,
// whose scale, angle and position already contain the earlier drags, so the translation starts at
// zero again.
void TpTransformLayerToolImpl::startTextPreview() {
    computeLayerCentre();
    pm().SetGuideSnapActive(true);
    m_dragRotation = 0;
    m_translation[0] = m_translation[1] = m_dragTranslation[0] = m_dragTranslation[1] = 0;
    m_dragScale[0] = m_dragScale[1] = 1;
    m_textWorking = nullptr;
    const int32_t index = m_selectedLayers[0];
    const ilTile bounds = pm().GetLayerBounds(index, kCurrent, true, true, false);
    m_contentSize[0] = std::max(1.0f, float(bounds.nx));
    m_contentSize[1] = std::max(1.0f, float(bounds.ny));
    LayerTextObj* text = pm().GetLayerTextObj(pm().GetLayerHandle(index, kCurrent, true), kCurrent);
    // With no text object the drag has nothing to work on: updateTextCopy returns at once and
    // commitTextStep makes no command.
    if (text == nullptr) {
        m_textOriginal = nullptr;
        return;
    }
    // A copy, so that the state before the drag stays intact while the layer's text changes.
    m_textOriginal = new LayerTextObj(*text);
    m_textOriginal->GetScale(m_baseScale[0], m_baseScale[1]);
    // Text objects keep radians and this tool works in degrees; updateTextCopy converts back.
    m_baseRotation = float(double(m_textOriginal->GetRotation()) * 180.0 / 3.14159265358979323846);
    m_textPosition[0] = m_textOriginal->positionX;
    m_textPosition[1] = m_textOriginal->positionY;
    // For example, bounds 200 wide at scale 2 give a width of 100. The lower bound on the divisor
    // guards against a scale of 0.
    if (m_textOriginal->width == 0) {
        // Not measured yet: the rendered layer stands in for the block, undone by the current scale.
        m_textOriginal->SetSize(m_contentSize[0] / std::max(std::fabs(m_baseScale[0]), 1e-6f),
                                m_contentSize[1] / std::max(std::fabs(m_baseScale[1]), 1e-6f));
    }
    // After m_textOriginal is set, because the pivot is read from it.
    computePivot();
    m_previewStarted = true;
}

void TpTransformLayerToolImpl::updateTextCopy() {
    if (!m_textOriginal) {
        return;
    }
    // Made at the first move, so a press without a move leaves it null and commitTextStep records
    // nothing.
    if (!m_textWorking) {
        m_textWorking = new LayerTextObj(*m_textOriginal);
    }
    // Each value is set as base plus or times drag, never on top of the last move, so moves do not
    // accumulate errors. The object is then handed to the layer, the layer is placed by it and its
    // image is refreshed, in that order.
    m_textWorking->SetScale(m_baseScale[0] * m_dragScale[0], m_baseScale[1] * m_dragScale[1]);
    m_textWorking->SetRotation(float((m_baseRotation + m_dragRotation) / 57.29577951308232));
    const float position[2] = {m_textPosition[0] + m_dragTranslation[0], m_textPosition[1] + m_dragTranslation[1]};
    m_textWorking->SetPosition(position);
    const int32_t index = m_selectedLayers[0];
    const int64_t handle = pm().GetLayerHandle(index, kCurrent, true);
    pm().SetLayerTextObj(m_textWorking.get(), handle, kCurrent);
    refreshTextLayerPlacement(index);
    refreshTextLayerImage(handle);
}

void TpTransformLayerToolImpl::commitTextStep() {
    m_previewStarted = false;
    // Both copies exist only if the drag really moved. They are dropped afterwards, and the next
    // drag takes new ones from the layer.
    if (m_textOriginal && m_textWorking) {
        omUndo::Manager* undo = omUndo::currentManager();
        if (m_group == nullptr && undo != nullptr) {
            m_group = undo->newGroup("LayerTransform", false, true);
            if (m_group != nullptr) {
                m_group->setStep(1);
                if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
                    pane->blockUpdates(true, false);
                }
            }
        }
        if (m_group != nullptr) {
            auto* command = new TpTransformTextCommand(m_group, m_textOriginal.get(), m_textWorking.get());
            command->setDone();
            doccmd::modified();
        }
        m_textOriginal = nullptr;
        m_textWorking = nullptr;
    }
    m_dragTranslation[0] = m_dragTranslation[1] = 0;
    pm().SetGuideSnapActive(false);
    invalidateCanvas();
}

// Replaces the steps of all drags by one command from the first old text to the last applied new
// text, or puts the first text back on cancel.
void TpTransformLayerToolImpl::endTextTransform(bool commit) {
    omUndo::Manager* undo = omUndo::currentManager();
    omUndo::Group* group = m_group;
    m_group = nullptr;
    if (group != nullptr && undo != nullptr) {
        auto* first = dynamic_cast<TpTransformTextCommand*>(group->commandAt(0));
        // The index of the undo cursor, not of the last command: steps undone during the transform
        // must not come back. If all were undone it is negative, there is no text to keep, and the
        // group is removed.
        const int current = group->currentIndex();
        auto* last = current >= 0 ? dynamic_cast<TpTransformTextCommand*>(group->commandAt(current)) : nullptr;
        // References are taken before removeCommands, so the texts outlive the commands they come
        // from.
        om::RefPtr<LayerTextObj> before(first != nullptr ? first->oldText() : nullptr);
        om::RefPtr<LayerTextObj> after(last != nullptr ? last->newText() : nullptr);
        group->removeCommands(0, group->numCommands());
        const bool keep = commit && before && after;
        if (keep) {
            // The drags become one step from the first text to the last.
            auto* command = new TpTransformTextCommand(group, before.get(), after.get());
            command->setDone();
            group->setStep(0);
            doccmd::modified();
        } else if (!commit && before && !m_selectedLayers.empty()) {
            const int32_t index = m_selectedLayers[0];
            const int64_t handle = pm().GetLayerHandle(index, kCurrent, true);
            pm().SetLayerTextObj(before.get(), handle, kCurrent);
            refreshTextLayerPlacement(index);
            refreshTextLayerImage(handle);
        }
        // A step undone inside the transform left the cursor on the group: bring it to the end.
        if (undo->currentGroup() == group) {
            undo->doIt(nullptr);
        }
        if (!keep && undo->groupAt(-1) == group && undo->currentGroup() == nullptr) {
            undo->deleteLastGroup();
        }
        // Matches the block set by commitTextStep when it opened the group.
        if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
            pane->blockUpdates(false, true);
        }
        invalidateCanvas();
    }
    m_textOriginal = nullptr;
    m_textWorking = nullptr;
    m_previewRunning = false;
}

void TpTransformLayerToolImpl::refreshTextLayerPlacement(int32_t layerIndex) {
    // Does nothing for a negative handle or a layer without a text object.
    const int64_t handle = pm().GetLayerHandle(layerIndex, kCurrent, true);
    const LayerTextObj* text = handle >= 0 ? pm().GetLayerTextObj(handle, kCurrent) : nullptr;
    if (text == nullptr) {
        return;
    }
    // The block turned and scaled about its centre; the layer's origin is the corner of its bounding box.
    const double w = double(text->width) * std::fabs(text->scaleX), h = double(text->height) * std::fabs(text->scaleY);
    // Absolute values give the size of the upright box around the turned block, whatever the
    // quadrant or mirroring. A 100 by 40 block at scale 2 by 1, turned by 90 degrees, has half
    // sizes 20 and 100.
    const double c = std::fabs(std::cos(double(text->rotation))), s = std::fabs(std::sin(double(text->rotation)));
    const double halfX = (w * c + h * s) * 0.5, halfY = (w * s + h * c) * 0.5;
    // The corner is the centre less the half sizes: with a centre at (300, 300) and the half sizes
    // 20 and 100 the layer goes to (280, 200).
    pm().SetLayerPosition(Transform2D{}, float(text->positionX - halfX), float(text->positionY - halfY), layerIndex,
                          kCurrent, false, true);
}
