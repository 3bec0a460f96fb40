/*
 * Passes pen, hover, view and key events to the mode named by the open document's record, and
 * holds a snapped stroke back until that mode has chosen its line. snapStrokeDown begins a handle
 * drag, a plain brush stroke or a collecting phase; snapStrokeMove ends the collecting by
 * replaying the held samples into the brush; snapStrokeUp clears what is left. The snap and Shift
 * flags taken at pen-down govern snapPoint and snapKind until the next pen-down. Guide edits
 * gather in a shared undo group, which strokes and hiding close.
 */
#include "Tools/Guides/VanishingPointTool.h"

#include <cmath>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/BrushAction.h"
#include "Commands/CommandManager/CommandIds.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Document/DocumentCommands.h"
#include "Commands/Undo/Undo.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ResourceManager.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolViewServices.h"

namespace {

omString::IString vanishingPointToolLocalized(const char16_t* key) {
    if (omResourceManager* resources = omResourceManager::current) {
        return resources->localizedString(key);
    }
    // The keys are the English labels themselves, so without resources the panel still shows
    // readable text.
    return key;
}

TpBrush* brushOf(omToolManager* manager) {
    return manager != nullptr ? dynamic_cast<TpBrush*>(manager->getTool(TpToolId::kBrush)) : nullptr;
}

struct ModeButton {
    const char16_t* label;
    const char* image;
};
// The position in this table is both the button's item id and the mode index passed to
// requestPerspectiveMode, so the order must match m_modes.
constexpr ModeButton kModeButtons[4] = {
    {u"1 point mode", "perspective_1pt.png"},
    {u"2 point mode", "perspective_2pt.png"},
    {u"3 point mode", "perspective_3pt.png"},
    {u"Fisheye mode", "perspective_fisheye.png"},
};

}  // namespace

// ---- options ---------------------------------------------------------------------------------------------

TpPGOptionsController::~TpPGOptionsController() {
    // Without this the panel would keep a pointer to a destroyed delegate. Another controller may
    // have taken its place since, and that one must stay.
    if (TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance();
        bar != nullptr && bar->delegate() == this) {
        bar->setDelegate(nullptr);
    }
}

// Item ids 0 to 3 are the modes and 4 to 6 the switches; buttonClicked relies on the same numbers.
// The panel is cleared first, so filling it again does not add the buttons twice.
void TpPGOptionsController::fillOptions() {
    TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance();
    if (bar == nullptr) {
        return;
    }
    bar->clear();
    bar->setDelegate(this);
    const int32_t mode = m_tool.currentModeIndex();
    for (int32_t i = 0; i < 4; ++i) {
        m_modeButtons[size_t(i)] = bar->addToggleButton(i, vanishingPointToolLocalized(kModeButtons[i].label),
                                                        kModeButtons[i].image, i == mode, 1, "");
    }
    bar->addSeparator();
    bar->addToggleButton(4, vanishingPointToolLocalized(u"Snap/Unsnap"), "tool_snap_on.png",
                         m_tool.snapSwitch(), -1, "tool_snap_off.png");
    bar->addToggleButton(5, vanishingPointToolLocalized(u"Lock/Unlock vanishing points"), "tool_lock_on.png",
                         m_tool.pointsLocked(), -1, "tool_lock_off.png");
    bar->addToggleButton(6, vanishingPointToolLocalized(u"Show/Hide horizon line"), "tool_show_on.png",
                         m_tool.horizonVisible(), -1, "tool_show_off.png");
    bar->showPane();
}

void TpPGOptionsController::clearOptions() {
    TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance();
    if (bar == nullptr) {
        return;
    }
    bar->leave(this);
    m_modeButtons.fill(nullptr);
}

void TpPGOptionsController::checkCurrentModeButton() {
    TpToolOptionsPanelController* bar = TpToolOptionsPanelController::instance();
    // The stored buttons count only while this controller is the panel's delegate; under another
    // one the panel may show other options.
    if (bar == nullptr || bar->delegate() != this) {
        return;
    }
    const int32_t mode = m_tool.currentModeIndex();
    for (int32_t i = 0; i < 4; ++i) {
        if (TpToolOptionButton* button = m_modeButtons[size_t(i)]) {
            button->setChecked(i == mode);
        }
    }
}

void TpPGOptionsController::buttonClicked(int32_t itemId) {
    switch (itemId) {
    case 0:
    case 1:
    case 2:
    case 3:
        m_tool.requestPerspectiveMode(itemId);
        break;
    case 4:
        m_tool.toggleSnap();
        break;
    case 5:
        m_tool.toggleLockPoints();
        break;
    case 6:
        m_tool.toggleHorizon();
        break;
    default:
        break;
    }
}

// ---- the tool ----------------------------------------------------------------------------------------------

TpPerspectiveGuidesImpl::TpPerspectiveGuidesImpl(omToolManager* manager) : TpGuidesTool(manager), m_options(*this) {
    // Each slot must hold the mode whose kModeIndex equals it, as the record stores the mode by
    // this number.
    m_modes[0] = std::make_unique<TpPGModeOnePoint>(*this);
    m_modes[1] = std::make_unique<TpPGModeTwoPoints>(*this);
    m_modes[2] = std::make_unique<TpPGModeThreePoints>(*this);
    m_modes[3] = std::make_unique<TpPGModeFishEye>(*this);
    TpPerspectiveGuides::install(this);
}

TpPerspectiveGuidesImpl::~TpPerspectiveGuidesImpl() {
    if (isActive()) {
        endBrushStroke();
        disconnectGuideLists();
        if (TpSnapTool::current() == this) {
            TpSnapTool::clearCurrent();
        }
    }
    if (TpPerspectiveGuides::instance() == this) {
        TpPerspectiveGuides::install(nullptr);
    }
    // Connections go first, so no callback reaches a mode that is gone. The modes hold a reference
    // to this tool, so they are destroyed here, while its members still exist.
    trackingConnections.clear();
    for (auto& m : m_modes) {
        m.reset();
    }
}

int32_t TpPerspectiveGuidesImpl::currentModeIndex() const {
    const TpPerspectiveGuidesData* data = tppg::guidesData();
    return data != nullptr && data->mode >= 0 && data->mode < 4 ? data->mode : 0;
}

TpPerspectiveGuidesMode* TpPerspectiveGuidesImpl::currentMode() const {
    const TpPerspectiveGuidesData* data = tppg::guidesData();
    // Null until the record is initialised, which is why callers test the result before using it.
    return data != nullptr && data->initialised ? mode(currentModeIndex()) : nullptr;
}

// TpBrush::isDiagonalLine() inverts the switch: while it is true, snap on gives false and snap off
// gives true.
bool TpPerspectiveGuidesImpl::isSnapping() const { return m_snap != TpBrush::isDiagonalLine(); }

void TpPerspectiveGuidesImpl::show() {
    // The record must be initialised before currentMode is asked, otherwise that answers null and
    // no mode is activated. Without a canvas initGuidesData does nothing, and the tool is shown
    // without a mode.
    if (const TpPerspectiveGuidesData* data = tppg::guidesData(); data != nullptr && !data->initialised) {
        tppg::initGuidesData();
    }
    setActive(true);
    TpSnapTool::setCurrent(this);
    setToolPaneState(true);
    m_options.fillOptions();
    connectGuideLists();
    if (TpPerspectiveGuidesMode* mode = currentMode()) {
        mode->activate();
    }
    invalidateView(nullptr);
}

// hideModeGuides acts only while the tool is active, so it has to run before setActive(false); the
// other way round the mode would not be deactivated. Samples still held for a snap decision are
// dropped, not painted.
void TpPerspectiveGuidesImpl::hide() {
    endBrushStroke();
    m_collecting = false;
    m_buffer.clear();
    hideModeGuides();
    disconnectGuideLists();
    setActive(false);
    m_options.clearOptions();
    if (TpSnapTool::current() == this) {
        TpSnapTool::clearCurrent();
    }
    setToolPaneState(false);
    closeGuidesUndoGroup();
    invalidateView(nullptr);
}

void TpPerspectiveGuidesImpl::hideModeGuides() {
    if (TpPerspectiveGuidesMode* mode = currentMode(); mode != nullptr && isActive()) {
        mode->deactivate();
    }
}

void TpPerspectiveGuidesImpl::connectGuideLists() {
    // Connecting twice would overwrite the four stored connections, and disconnectGuideLists could
    // no longer remove the first ones.
    if (listenersConnected()) {
        return;
    }
    if (TpPindleToolManager* manager = pindleToolManager()) {
        m_penUpConnection =
            omRTB::connect(manager->penUpCallbacks, this, &TpPerspectiveGuidesImpl::onPenUpList, trackingConnections);
        m_hoverConnection =
            omRTB::connect(manager->penHoverCallbacks, this, &TpPerspectiveGuidesImpl::onHover, trackingConnections);
        m_viewChangedConnection = omRTB::connect(manager->viewChangedCallbacks, this,
                                                 &TpPerspectiveGuidesImpl::onViewChanged, trackingConnections);
        // Zooming, panning and turning the view move the vanishing points on screen too.
        m_cleanupConnection =
            omRTB::connect(manager->cleanupCallbacks, this, &TpPerspectiveGuidesImpl::onViewChanged, trackingConnections);
    }
    setListenersConnected(true);
}

void TpPerspectiveGuidesImpl::disconnectGuideLists() {
    if (TpPindleToolManager* manager = pindleToolManager()) {
        manager->penUpCallbacks.disconnect(m_penUpConnection);
        manager->penHoverCallbacks.disconnect(m_hoverConnection);
        manager->viewChangedCallbacks.disconnect(m_viewChangedConnection);
        manager->cleanupCallbacks.disconnect(m_cleanupConnection);
    }
    m_penUpConnection = m_hoverConnection = m_viewChangedConnection = m_cleanupConnection = nullptr;
    setListenersConnected(false);
}

void TpPerspectiveGuidesImpl::onPenUpList(const TpPenEvent& pen) { endSnapStroke(pen); }

void TpPerspectiveGuidesImpl::onHover(const TpPenEvent& pen) {
    if (TpPerspectiveGuidesMode* mode = currentMode(); mode != nullptr && isActive() && !isPanZoomActive()) {
        mode->hover(pen);
    }
}

void TpPerspectiveGuidesImpl::onViewChanged() {
    if (TpPerspectiveGuidesMode* mode = currentMode(); mode != nullptr && isActive()) {
        mode->viewChanged();
        invalidateView(nullptr);
    }
}

void TpPerspectiveGuidesImpl::switchMode(int32_t index) {
    TpPerspectiveGuidesData* data = tppg::guidesData();
    if (data == nullptr || index < 0 || index > 3) {
        return;
    }
    // The old mode has to be deactivated before the record changes, because currentMode reads the
    // record. Undo and the panel's buttons are left to the callers.
    hideModeGuides();
    data->mode = index;
    if (TpPerspectiveGuidesMode* now = currentMode(); now != nullptr && isActive()) {
        now->activate();
    }
}

void TpPerspectiveGuidesImpl::setPerspectiveMode(int32_t index) {
    const TpPerspectiveGuidesData* data = tppg::guidesData();
    // Choosing the current mode again ends here, so that it leaves no undo step.
    if (data == nullptr || index < 0 || index > 3 || index == data->mode) {
        return;
    }
    const int32_t old = data->mode;
    switchMode(index);
    recordModeChange(old, index);
    m_options.checkCurrentModeButton();
    invalidateView(nullptr);
}

void TpPerspectiveGuidesImpl::requestPerspectiveMode(int32_t index) {
    // While the brush has an action, the change is added to that action instead of being applied
    // and recorded for undo here.
    if (TpBrush* brush = brushOf(toolManager()); brush != nullptr && brush->brushAction() != nullptr) {
        brush->brushAction()->addGuideMode(id(), index);
    } else {
        setPerspectiveMode(index);
    }
}

// Unlike setPerspectiveMode, this records nothing for undo and activates the mode again even when
// the index is unchanged.
void TpPerspectiveGuidesImpl::applyPerspectiveMode(int32_t index) {
    switchMode(index);
    m_options.checkCurrentModeButton();
    invalidateView(nullptr);
}

void TpPerspectiveGuidesImpl::setGuideValue(float value) {
    if (TpPerspectiveGuidesMode* mode = currentMode()) {
        mode->setRadius(value);
    }
}

void TpPerspectiveGuidesImpl::setGuidePoint(int32_t index, const float point[2]) {
    if (TpPerspectiveGuidesMode* mode = currentMode()) {
        mode->setPoint(index, point);
    }
}

void TpPerspectiveGuidesImpl::toggleSnap() {
    // The action is given the wanted state rather than told to flip it; m_snap itself is written
    // in setSnapEnabled.
    omActionRecorder::instance().submit(new TpSnapSwitchAction(!m_snap), true);
}

void TpPerspectiveGuidesImpl::setSnapEnabled(bool value) { m_snap = value; }

void TpPerspectiveGuidesImpl::toggleLockPoints() {
    m_locked = !m_locked;
    if (TpPerspectiveGuidesMode* mode = currentMode()) {
        mode->setLocked(m_locked);
    }
}

void TpPerspectiveGuidesImpl::toggleHorizon() {
    m_horizonVisible = !m_horizonVisible;
    if (TpPerspectiveGuidesMode* mode = currentMode()) {
        mode->setVisible(m_horizonVisible);
    }
}

// ---- undo --------------------------------------------------------------------------------------------------

omUndo::Group* TpPerspectiveGuidesImpl::guidesUndoGroup() {
    omUndo::Manager* undo = omUndo::currentManager();
    // With a null group the record functions skip their command, so a mode change still takes
    // place, just without an undo step.
    if (undo == nullptr) {
        return m_group = nullptr;
    }
    // The group collects edits only while it is the newest, wholly done group; one the history dropped,
    // or one the user undid into, is never added to.
    if (m_group != nullptr && (undo->findGroup(m_groupId) != m_group || undo->groupAt(-1) != m_group ||
                               undo->currentGroup() != nullptr)) {
        // m_group has only been compared so far, not dereferenced, because the history may have
        // deleted the group. Looking it up by id tells it from a new group at the same address.
        m_group = nullptr;
    }
    if (m_group == nullptr) {
        // An ordinary group, undone as one step: the history stops undo at an open group once it is
        // wholly undone, and cannot step back through a stepped group that is not open.
        m_group = undo->newGroup("PerspectiveGuides", false, false);
        m_groupId = m_group != nullptr ? m_group->id() : -1;
    }
    return m_group;
}

// Forgets the group without touching the history: its commands stay one undo step, and the next
// edit opens a new group.
void TpPerspectiveGuidesImpl::closeGuidesUndoGroup() {
    m_group = nullptr;
    m_groupId = -1;
}

void TpPerspectiveGuidesImpl::recordModeChange(int32_t oldMode, int32_t newMode) {
    if (omUndo::Group* group = guidesUndoGroup()) {
        new TpChangePerspectiveGuidesModeCommand(group, oldMode, newMode);
    }
}

void TpPerspectiveGuidesImpl::recordPointMove(int32_t index, const float oldPoint[2], const float newPoint[2]) {
    if (omUndo::Group* group = guidesUndoGroup()) {
        new TpMovePerspectiveGuidesPointCommand(group, index, oldPoint, newPoint);
    }
}

void TpPerspectiveGuidesImpl::recordRadiusChange(float oldRadius, float newRadius) {
    if (omUndo::Group* group = guidesUndoGroup()) {
        new TpMovePerspectiveGuidesPointCommand(group, oldRadius, newRadius);
    }
}

// ---- strokes -----------------------------------------------------------------------------------------------

int32_t TpPerspectiveGuidesImpl::snapKind() const {
    TpPerspectiveGuidesMode* mode = currentMode();
    // The flags date from pen-down, so turning the snap switch during a stroke does not change
    // that stroke.
    if ((!m_snapAtStart && !m_shiftAtStart) || mode == nullptr) {
        return kFree;
    }
    return mode->snapKind();
}

og_spline* TpPerspectiveGuidesImpl::guideCurve() {
    TpPerspectiveGuidesMode* mode = currentMode();
    return m_snapAtStart && mode != nullptr ? mode->guideCurve() : nullptr;
}

void TpPerspectiveGuidesImpl::snapPoint(float& x, float& y, og_spline* curve) {
    if (TpPerspectiveGuidesMode* mode = currentMode(); mode != nullptr && isActive() && (m_snapAtStart || m_shiftAtStart)) {
        mode->snapPoint(x, y, curve);
    }
}

bool TpPerspectiveGuidesImpl::cursorAt(float x, float y, int32_t& cursorId) {
    (void)x, (void)y;
    TpPerspectiveGuidesMode* mode = currentMode();
    if (mode == nullptr || !canPaintOnCurrentLayer() || PaintManager::Instance().IsBrushStrokeInProgress()) {
        return false;
    }
    return mode->cursorAt(cursorId);
}

// Unlike hide, this leaves the tool as TpSnapTool::current(), which brushResumed uses to tell
// whether to come back. As in hide, the mode is deactivated before the active flag is cleared.
void TpPerspectiveGuidesImpl::brushSuspended() {
    disconnectGuideLists();
    hideModeGuides();
    setActive(false);
}

void TpPerspectiveGuidesImpl::brushResumed() {
    if (TpSnapTool::current() != this) {
        return;
    }
    setActive(true);
    connectGuideLists();
    if (TpPerspectiveGuidesMode* mode = currentMode()) {
        mode->activate();
    }
}

bool TpPerspectiveGuidesImpl::isOnHandle(const TpPenEvent& pen) {
    TpPerspectiveGuidesMode* mode = currentMode();
    return mode != nullptr && mode->isOnHandle(pen);
}

void TpPerspectiveGuidesImpl::brushPenDown(const TpPenEvent& pen) {
    if (!isActive() || isPanZoomActive()) {
        return;
    }
    // A plain stroke ends the run of guide edits at once. A press on a handle keeps the group
    // open, so successive drags undo together, and a Shift or snapped stroke closes it in
    // snapStrokeMove when its line is chosen.
    if (!isOnHandle(pen) && (pen.modifiers & TpPenModifier::kShift) == 0 && !isSnapping()) {
        closeGuidesUndoGroup();
    }
    beginSnapStroke(pen);
}

void TpPerspectiveGuidesImpl::brushPenMove(const TpPenEvent& pen) {
    if (isActive()) {
        continueSnapStroke(pen);
    }
}

void TpPerspectiveGuidesImpl::snapStrokeDown(const TpPenEvent& pen) {
    m_buffer.clear();
    m_collecting = false;
    // Cleared before the handle is tried, so during a handle drag snapKind answers kFree and
    // snapPoint leaves points alone.
    m_snapAtStart = m_shiftAtStart = false;
    TpPerspectiveGuidesMode* mode = currentMode();
    if (mode != nullptr && mode->pressHandle(pen)) {
        PaintManager::Instance().SyncCurrentLayer(true, false);
        setDraggingHandle();
        return;
    }
    // Played-back samples carry no modifiers: the recorded stroke-down's own bits say whether Shift was held.
    m_shiftAtStart = ((uint32_t(pen.modifiers) | strokeDownModifiers()) & TpPenModifier::kShift) != 0;
    // Shift takes precedence: the snap flag then stays false, so guideCurve gives no curve, and
    // decideSnap is later called with straight set.
    if (!m_shiftAtStart) {
        m_snapAtStart = isSnapping() && mode != nullptr;
    }
    if ((m_shiftAtStart && mode != nullptr) || m_snapAtStart) {
        m_collecting = true;
        m_buffer.push_back(pen);
        return;
    }
    // Reached with neither flag set, or with Shift held but no mode to snap to; the stroke is then
    // painted without snapping.
    m_shiftAtStart = false;
    startBrushStroke(pen);
}

void TpPerspectiveGuidesImpl::snapStrokeMove(const TpPenEvent& pen) {
    TpPerspectiveGuidesMode* mode = currentMode();
    // A stroke is dragging a handle, painting or collecting samples. If canStartStroke refused it,
    // it is in none of these states and further moves are ignored.
    if (isDraggingHandle()) {
        if (mode != nullptr) {
            mode->dragHandle(pen);
        }
        return;
    }
    if (isPaintingStroke()) {
        continueBrushStroke(pen);
        return;
    }
    if (!m_collecting || mode == nullptr || m_buffer.empty()) {
        return;
    }
    // This refers into the buffer, so the buffer must not change while it is in use: the push_back
    // below is followed by a return, and the clear comes last.
    const TpPenEvent& first = m_buffer.front();
    // Positions times pixelScale are view pixels, the unit of the decision distances: x 100 at
    // scale 2 is 200.
    const float start[2] = {first.x * first.pixelScale, first.y * first.pixelScale};
    const float current[2] = {pen.x * pen.pixelScale, pen.y * pen.pixelScale};
    if (!mode->decideSnap(start, current, m_shiftAtStart)) {
        m_buffer.push_back(pen);
        return;
    }
    closeGuidesUndoGroup();
    m_collecting = false;
    TpBrush* brush = brushOf(toolManager());
    // If the brush refuses the start, the held samples are dropped, and with m_collecting already
    // false the rest of the stroke paints nothing.
    if (brush != nullptr && brush->canStartStroke(start[0], start[1])) {
        startBrushStroke(first);
        // Sample 0 has already gone into startBrushStroke. The line is chosen by now, so snapPoint
        // can project the replayed samples as well.
        for (size_t i = 1; i < m_buffer.size(); ++i) {
            continueBrushStroke(m_buffer[i]);
        }
    }
    m_buffer.clear();
}

// Runs the same steps however the stroke went. A stroke lifted before its line was chosen is
// discarded with the buffer: inside the fisheye circle with no forced line, a movement of 20
// pixels, under the 30 needed, leaves no mark.
void TpPerspectiveGuidesImpl::snapStrokeUp(const TpPenEvent& pen) {
    (void)pen;
    if (TpPerspectiveGuidesMode* mode = currentMode()) {
        mode->releaseHandle();
    }
    m_collecting = false;
    m_buffer.clear();
    endBrushStroke();
}

// The left and right keys are claimed even without a mode, and keyReleased claims the same two, so
// a press and its release are treated alike.
bool TpPerspectiveGuidesImpl::keyPressed(int32_t key) {
    if (key != TpToolStateKey::kLeft && key != TpToolStateKey::kRight) {
        return false;
    }
    if (TpPerspectiveGuidesMode* mode = currentMode()) {
        mode->cycleLockedDirection(key == TpToolStateKey::kRight);
    }
    return true;
}

bool TpPerspectiveGuidesImpl::keyReleased(int32_t key) {
    return key == TpToolStateKey::kLeft || key == TpToolStateKey::kRight;
}

// ---- drawing -----------------------------------------------------------------------------------------------

int32_t TpPerspectiveGuidesImpl::guideLineCount() const {
    TpPerspectiveGuidesMode* mode = currentMode();
    // No lines are reported during a brush stroke, and since guideLine and guideLines rely on this
    // count, they give nothing then either.
    if (mode == nullptr || !isActive() || PaintManager::Instance().IsBrushStrokeInProgress()) {
        return 0;
    }
    return mode->itemCount();
}

const TpPGItem* TpPerspectiveGuidesImpl::guideLine(int32_t index) const {
    TpPerspectiveGuidesMode* mode = currentMode();
    return mode != nullptr && index >= 0 && index < guideLineCount() ? mode->item(index) : nullptr;
}

std::vector<TpLayerStackViewTools::GuideLine> TpPerspectiveGuidesImpl::guideLines() const {
    std::vector<TpLayerStackViewTools::GuideLine> lines;
    const int32_t n = guideLineCount();
    for (int32_t i = 0; i < n; ++i) {
        const TpPGItem* item = guideLine(i);
        // Two points, that is four floats, are the least that make a line.
        if (item == nullptr || item->points.size() < 4) {
            continue;
        }
        TpLayerStackViewTools::GuideLine line;
        line.points = item->points;
        // Splits ARGB into R, G, B, A bytes: 0xFFD68041 becomes 214, 128, 65, 255.
        line.color[0] = uint8_t(item->color >> 16), line.color[1] = uint8_t(item->color >> 8);
        line.color[2] = uint8_t(item->color), line.color[3] = uint8_t(item->color >> 24);
        line.dashed = item->stippled;
        line.closed = item->closed;
        lines.push_back(std::move(line));
    }
    return lines;
}

void TpPerspectiveGuidesImpl::invalidateView(const ilTile* rect) {
    TpToolViewServices& view = TpToolViewServices::current();
    if (rect != nullptr) {
        view.invalidateCanvas(*rect);
        return;
    }
    int32_t w = 0, h = 0;
    view.canvasWindowSize(w, h);
    view.invalidateCanvas(ilTile{0, 0, 0, w, h, 1});
}

// ---- installation ------------------------------------------------------------------------------------------

namespace {
omTool* makePerspectiveGuides(TpPindleToolManager& manager) { return new TpPerspectiveGuidesImpl(&manager); }
}  // namespace

void installPerspectiveGuides() {
    // Stores just the maker; the tool is built, and installs itself as the TpPerspectiveGuides
    // instance, when the maker is called.
    TpPindleToolManager::setToolMaker(TpToolId::kPerspectiveGuides, &makePerspectiveGuides);
}
