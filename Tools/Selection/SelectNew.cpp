/*
 * Turns pen, key and menu input into changes of an 8-bit selection mask and mirrors that mask into
 * the layer stack's selection layer. While an action is open, pen input is recorded in it and
 * comes back through Gesture as press, drag and release; without one the same methods are called
 * directly. A drawn shape collects in m_points, in canvas coordinates, until commitShape merges it
 * into the mask. An undo group is opened and the mask recorded before a shape, fill or move
 * changes its pixels. Undo restores the selection layer, from which the mask is then reloaded.
 * Menu commands enter through the service class at the end.
 */
#include "Tools/Selection/SelectNew.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/CallbackList.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Document/CanvasCommands.h"
#include "Commands/Document/DocumentCommands.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "Commands/Undo/Undo.h"
#include "Image/Base/Image.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintOps/Fill/PagedFloodFill.h"
#include "Session/Documents/SnapshotImage.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolTimer.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Selection/CopiedImageInfo.h"
#include "Tools/Selection/QuickTransformTool.h"
#include "Tools/Selection/SelectOptions.h"
#include "Tools/Transform/TransformLayerTool.h"
#include "XML/MessageBox.h"
#include "XML/WaitCursor.h"

namespace {

using paint_manager_access::kCurrent;
constexpr uint32_t kSelectNewTextLayerFlag = 0x4;
constexpr int32_t kQuickTransformTool = 32;
constexpr float kPi = 3.14159265358979323846f;

using paint_manager_access::pm;
om::RefPtr<MaskImage> mask() {
    return MaskImageManager::instance()->getMask();
}
TpToolViewServices& selectNewViewServices() {
    return TpToolViewServices::current();
}

TpSelectNew* g_selectNewInstance = nullptr;
// Not owned. While it is null, the TpWinClipboard instance is used, so setClipboard(nullptr) goes
// back to that.
TpClipboard* g_selectNewClipboard = nullptr;
TpClipboard& selectNewClipboard() {
    return g_selectNewClipboard != nullptr ? *g_selectNewClipboard : TpWinClipboard::instance();
}

ilTile selectNewCanvasTile() {
    int32_t x = 0, y = 0, w = 0, h = 0;
    pm().GetCanvasRect(x, y, w, h, kCurrent);
    return ilTile{x, y, 0, w, h, 1};
}

// Rounds by adding 0.5 and truncating, as the shapes' integer boxes do.
int32_t roundUp(float v) {
    // Works as rounding from 0 up: 2.4 gives 2 and 2.5 gives 3. Truncation goes toward zero,
    // though, so -1.7 gives -1.
    return int32_t(v + 0.5f);
}

bool quickTransformActive() {
    return TpPindleToolManagerServices::current().isActive(kQuickTransformTool);
}

void selectNewShowMessage(const char16_t* text) {
    omMessageBox(omString::IString(text), omString::IString(), kMessageBoxInformation, kMessageBoxOK, 1);
}

constexpr const char16_t* kSelectNewCannotCopy =
    u"The current selection cannot be copied. Check the amount of available memory.";
constexpr const char16_t* kSelectNewEmptyCopy = u"The current selection is empty, so cannot be copied.";

// Keeps the view's redraw blocked for a scope and restores the earlier state.
class SelectNewRedrawBlock {
public:
    SelectNewRedrawBlock() : m_was(TpPindleViewControllerServices::current().isRedrawBlocked()) {
        TpPindleViewControllerServices::current().setRedrawBlocked(true);
    }
    ~SelectNewRedrawBlock() { TpPindleViewControllerServices::current().setRedrawBlocked(m_was); }

private:
    bool m_was;
};

// An 8-bit RGBA image of the box's size holding the pixels (BGRA words) given.
om::RefPtr<ilImage> rgbaImage(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
    om::RefPtr<ilImage> image(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    image->setTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
    return image;
}

// The selection's coverage over the box, one byte per pixel, from the mask with its pending offset.
std::vector<uint8_t> selectionCoverage(const ilTile& box) {
    std::vector<uint8_t> cover(size_t(box.nx) * size_t(box.ny), 0);
    om::RefPtr<MaskImage> m = MaskImageManager::instance()->getMask();
    int32_t dx = 0, dy = 0;
    // A canvas position p lies at p minus the offset in the mask: with an offset of 5, canvas
    // column 12 reads mask column 7. A move in progress is therefore visible here although the
    // mask's pixels have not changed yet.
    m->getOffset(dx, dy);
    m->getImage()->getTile(box.x - dx, box.y - dy, 0, box.nx, box.ny, 1, cover.data(), box.x - dx, box.y - dy,
                           0, box.nx, box.ny, 1, nullptr);
    return cover;
}

// Premultiplied pixels limited by the coverage: every channel scaled by coverage / 255.
void applyCoverage(std::vector<uint32_t>& pixels, const std::vector<uint8_t>& cover) {
    // Both vectors must describe the same box, since one index serves both. Adding 127 rounds to
    // the nearest value: a channel of 200 under a coverage of 128 is 25727 / 255, which gives 100.
    // Alpha is scaled like the colours, so pixels stay premultiplied; a coverage of 0 leaves 0.
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t m = cover[i];
        if (m == 255) {
            continue;
        }
        uint32_t p = pixels[i], out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t c = (p >> shift) & 0xFFu;
            out |= ((c * m + 127) / 255) << shift;
        }
        pixels[i] = out;
    }
}

}  // namespace

// ---- the gesture steps-----------------------------------------------------------------------------------

class TpSelectNew::Gesture final : public TpSelectNewGestureTool {
public:
    // The adapter keeps a plain reference. The tool owns it through m_gesture and uninstalls it in
    // its destructor, before the members go, so the reference stays valid while it is installed.
    explicit Gesture(TpSelectNew& tool) : m_tool(tool) {}
    void begin(TpPersistentLayerStackAction&) override { m_tool.onActionBegin(); }
    void press(float x, float y) override { m_tool.press(x, y); }
    void drag(float x, float y) override { m_tool.drag(x, y); }
    void release(float, float) override { m_tool.release(); }
    void end() override { m_tool.onActionEnd(); }
    void closePolygon() override { m_tool.closePolygon(); }
    // The commit opens "Commit" as the tool's group and closes it at once.
    void openUndoGroup() override { m_tool.beginUndoGroup("Commit"); }
    void closeUndoGroup() override { m_tool.endUndoGroup(); }
    void selectAll() override { m_tool.selectAll(); }
    void deselect() override { m_tool.deselect(); }
    void invertSelection() override { m_tool.invertSelection(); }
    void cropToSelection() override { m_tool.cropToSelection(); }
    void drawSelectionOutline() override { m_tool.drawOutline(); }
    void setSelectionShape(int32_t shape) override { m_tool.setShapeMode(shape); }
    void setCombineMode(int32_t mode) override { m_tool.setCombineMode(mode); }
    void setSampleAllLayers(bool on) override { m_tool.setSampleAllLayers(on); }
    void setTolerance(int32_t value) override { m_tool.setTolerance(value); }

private:
    TpSelectNew& m_tool;
};

// ---- life cycle ---------------------------------------------------------------------------------------

TpSelectNew::TpSelectNew(omToolManager* manager)
    : TpTool(manager, false),
      m_gesture(std::make_unique<Gesture>(*this)),
      m_options(std::make_unique<TpSelectOptionsController>(this)) {
    TpGestureTool::install(id(), m_gesture.get());
    g_selectNewInstance = this;
    // Connected from construction, not from activation, so undo and redo reach the mask before the
    // tool is first used.
    connectUndoList();
}

TpSelectNew::~TpSelectNew() {
    disconnectLists();
    // An action still open is thrown away, not submitted. It has to leave the recorder before it
    // is deleted.
    if (m_action != nullptr) {
        omActionRecorder::instance().forget(m_action);
        delete m_action;
        m_action = nullptr;
    }
    TpGestureTool::uninstall(id(), m_gesture.get());
    if (g_selectNewInstance == this) {
        g_selectNewInstance = nullptr;
    }
}

TpSelectNew* TpSelectNew::instance() {
    return g_selectNewInstance;
}
void TpSelectNew::setClipboard(TpClipboard* board) {
    g_selectNewClipboard = board;
}

omString::IString TpSelectNew::modeIndicatorImage() const {
    // Indexed by shape mode, so the order here has to follow the mode numbers. The last entry, for
    // mode 5, shows the rectangle's image again.
    static const char16_t* const kImages[] = {u"CurrentTool_select_rectangular.png",
                                              u"CurrentTool_select_elliptical.png",
                                              u"modeIndicator_lasso.png",
                                              u"CurrentTool_polygonalLasso.png",
                                              u"CurrentTool_magicWand.png",
                                              u"CurrentTool_select_rectangular.png"};
    return omString::IString(kImages[std::clamp(m_shapeMode, 0, 5)]);
}

void TpSelectNew::showModeIndicator() {
    selectNewViewServices().setModeIndicator(modeIndicatorImage());
}

void TpSelectNew::connectLists() {
    TpPindleToolManager* m = pindleToolManager();
    // activate and resume both come here; connecting twice would deliver each pen event twice.
    // disconnectLists relies on the order of the four connections, which it takes back by index.
    if (m == nullptr || listenersConnected()) {
        return;
    }
    m_connections = {
        omRTB::connect(m->penDownCallbacks, this, &TpSelectNew::penDown),
        omRTB::connect(m->penUpCallbacks, this, &TpSelectNew::penUp),
        omRTB::connect(m->penMoveCallbacks, this, &TpSelectNew::penMove),
        omRTB::connect(m->penHoverCallbacks, this, &TpSelectNew::hover),
    };
    setListenersConnected(true);
}

void TpSelectNew::disconnectLists() {
    TpPindleToolManager* m = pindleToolManager();
    if (m != nullptr && m_connections.size() == 4) {
        m->penDownCallbacks.disconnect(m_connections[0]);
        m->penUpCallbacks.disconnect(m_connections[1]);
        m->penMoveCallbacks.disconnect(m_connections[2]);
        m->penHoverCallbacks.disconnect(m_connections[3]);
    }
    m_connections.clear();
    setListenersConnected(false);
}

TpSelectActionNew* TpSelectNew::createAction() {
    return new TpSelectActionNew(true);
}

// An action that is still open is kept and goes on recording. Both combine modes start at Replace,
// so a mode left from an earlier use does not come back through restoreCombineMode.
void TpSelectNew::connectAndBegin() {
    m_combineMode = m_savedCombineMode = Replace;
    connectLists();
    connectUndoList();
    m_undoGroup = nullptr;
    if (m_action == nullptr) {
        m_action = createAction();
        m_action->recordBegin(0, 0);
    }
    showModeIndicator();
}

void TpSelectNew::submitAction() {
    if (m_action == nullptr) {
        return;
    }
    TpSelectActionNew* action = m_action;
    action->recordEnd(0, 0);
    // Cleared before the submit, so code that runs during it already sees no open action. From
    // then on the tool no longer holds the pointer.
    m_action = nullptr;
    omActionRecorder::instance().submit(action, false);
}

// Order matters: a polygon and a move are finished while the action is still open, the pen is
// disconnected, and then the action is submitted. The shape and the transform flag are reset last,
// so the next activation starts with neither.
void TpSelectNew::finishAndRelease() {
    endPolygon(true);
    if (m_moving) {
        finishMove();
    }
    disconnectLists();
    submitAction();
    resetShape();
    m_transformMode = false;
}

bool TpSelectNew::activate() {
    setActive(true);
    connectAndBegin();
    updateCursor(0.0f, 0.0f);
    m_options->buildBar();
    setToolPaneState(true);
    return true;
}

bool TpSelectNew::deactivate() {
    finishAndRelease();
    m_options->clearBar();
    setToolPaneState(false);
    setActive(false);
    return true;
}

// Suspending keeps the open action, the mask and a polygon in progress; the pen is merely
// disconnected. deactivate, in contrast, finishes and submits.
bool TpSelectNew::suspend() {
    disconnectLists();
    setToolPaneState(false);
    return true;
}

bool TpSelectNew::resume() {
    connectLists();
    setToolPaneState(true);
    m_options->buildBar();
    showModeIndicator();
    return true;
}

void TpSelectNew::onActionBegin() {
    m_penOverControl = false;
    // The smoother carries points over from call to call; without the reset an earlier path would
    // bend the start of this one.
    pm().ResetPathSmoother();
}

void TpSelectNew::onActionEnd() {
    resetShape();
}

// ---- pen input ----------------------------------------------------------------------------------------

void TpSelectNew::penDown(const TpPenEvent& event) {
    if (m_pressed) {
        return;
    }
    m_pressed = true;
    updateDoubleTap(true);
    const float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    // Live input calls press directly when no action is open. Otherwise the step is recorded and
    // the action reaches press through Gesture, which is why it is not called here as well.
    if (m_action == nullptr) {
        press(x, y);
    } else if (hasPendingPolygon() && isDoubleTap()) {
        // Recorded as a close of its own: a replay has no double-tap timing.
        m_action->addEvent(new TpSelectEvent(6, 0, 0));
    } else {
        m_action->recordStep(TpGestureKind::kPress, x, y);
    }
}

void TpSelectNew::penMove(const TpPenEvent& event) {
    m_shiftConstrain = event.modifiers == TpPenModifier::kShift;
    float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    // The position is changed before it is recorded, so a replay gets the constrained path and
    // needs no knowledge of the Shift key.
    if (m_shiftConstrain && m_moving) {
        constrainMove(x, y);
    }
    if (m_pressed) {
        if (m_action != nullptr) {
            m_action->recordStep(TpGestureKind::kDrag, x, y);
        } else {
            drag(x, y);
        }
    }
    updateCursor(x, y);
}

void TpSelectNew::penUp(const TpPenEvent& event) {
    if (!m_pressed) {
        return;
    }
    if (m_action != nullptr) {
        m_action->recordStep(TpGestureKind::kRelease, event.x * event.pixelScale, event.y * event.pixelScale);
    } else {
        release();
    }
    m_pressed = false;
}

void TpSelectNew::hover(const TpPenEvent& event) {
    m_penOverControl = false;
    updateCursor(event.x * event.pixelScale, event.y * event.pixelScale);
}

// ---- state helpers ------------------------------------------------------------------------------------

bool TpSelectNew::isEditable() const {
    if (pm().GetLayerStack(kCurrent) == nullptr) {
        return false;
    }
    const int32_t layer = pm().GetCurrentLayerIndex(kCurrent);
    const int64_t handle = pm().GetLayerHandle(layer, kCurrent, true);
    return !pm().IsLayerLocked(layer, kCurrent) && pm().IsLayerVisible(layer, kCurrent) &&
           (pm().GetLayerFlags(handle, kCurrent) & kSelectNewTextLayerFlag) == 0;
}

bool TpSelectNew::hitsSelection(float vx, float vy) const {
    viewToCanvas(vx, vy);
    const ilTile c = selectNewCanvasTile();
    if (vx < float(c.x) || vy < float(c.y) || vx > float(c.x + c.nx) || vy > float(c.y + c.ny)) {
        return false;
    }
    // The mask is what the selection layer mirrors, in the selection's own polarity.
    const ilTile probe{int32_t(std::floor(vx)), int32_t(std::floor(vy)), 0, 1, 1, 1};
    // The probe is a single pixel found with floor, because truncation would move negative
    // positions up: -0.3 belongs to pixel -1, not 0. Partial coverage counts as a hit.
    return selectionCoverage(probe)[0] != 0;
}

void TpSelectNew::clampToCanvas(float& x, float& y) const {
    const ilTile c = selectNewCanvasTile();
    // The upper limit is the far edge and not the last pixel: on a canvas 100 wide, starting at 0,
    // x may be 100. Otherwise a shape could not enclose the last column.
    x = std::clamp(x, float(c.x), float(c.x + c.nx));
    y = std::clamp(y, float(c.y), float(c.y + c.ny));
}

void TpSelectNew::snapToCanvasEdges(int32_t& x, int32_t& y) const {
    ilTile c = selectNewCanvasTile();
    canvasRectToView(c);
    // For a canvas at view position 10 with a width of 100, 9 and 10 become 10, while 109 to 111
    // become 111, one past the far edge.
    if (x >= c.x - 1 && x <= c.x) {
        x = c.x;
    } else if (x >= c.x + c.nx - 1 && x <= c.x + c.nx + 1) {
        x = c.x + c.nx + 1;
    }
    if (y >= c.y - 1 && y <= c.y) {
        y = c.y;
    } else if (y >= c.y + c.ny - 1 && y <= c.y + c.ny + 1) {
        y = c.y + c.ny + 1;
    }
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        // The snapping is done in the unflipped coordinates, so the flip comes last: at a view
        // height of 600, a y of 100 becomes 500. Without a view y stays unflipped.
        y = view->viewHeight() - y;
    }
}

void TpSelectNew::setCursor(int32_t id) {
    m_cursorId = id;
    selectNewViewServices().setCursorId(id);
}

void TpSelectNew::redrawView() {
    selectNewViewServices().redrawCanvas();
}

void TpSelectNew::invalidateCanvas() {
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        ilTile c = selectNewCanvasTile();
        canvasRectToView(c);
        view->invalidateRect(c);
    }
}

void TpSelectNew::beginUndoGroup(const char* name) {
    omUndo::Manager* manager = omUndo::currentManager();
    // The group becomes current, so records made until endUndoGroup join it. Without an undo
    // manager it is null, which recordMaskUndo and clearSelection accept.
    m_undoGroup = manager != nullptr ? manager->newGroup(name, false, false) : nullptr;
    setCurrentUndoGroup(m_undoGroup);
}

void TpSelectNew::endUndoGroup() {
    setCurrentUndoGroup(nullptr);
    m_undoGroup = nullptr;
}

void TpSelectNew::recordMaskUndo(omUndo::Group* group) {
    if (group != nullptr) {
        // The command is tied to the group it is given and is not kept here. Callers record before
        // the mask's pixels change; in finishMove the offset is still pending at this point.
        new TpOperateMaskImgCommand(group);
    }
}

// ---- drawing ------------------------------------------------------------------------------------------

void TpSelectNew::press(float x, float y) {
    // The cases below are tried in a fixed order: moving an existing selection, the wand, the next
    // point of a polygon, and last a new shape. A press during a move is ignored.
    if (!isEditable() || m_moving) {
        return;
    }
    // A press inside the selection moves it in Replace mode; with Add or Remove it has to draw, or
    // the selection could not be changed from within.
    if (m_combineMode == Replace && hitsSelection(x, y)) {
        beginMove(x, y);
        m_movingByKeys = false;
        return;
    }
    if (m_shapeMode == MagicWand) {
        m_wandClicked = true;
        magicWandAt(x, y);
        restoreCombineMode();
        startAutoCommitTimer();
        return;
    }
    float cx = x, cy = y;
    viewToCanvas(cx, cy);
    if (m_shapeMode == PolygonLasso) {
        if (m_polygonInProgress) {
            // The limit is 10 canvas pixels around the first point. From a start at (50, 50), a
            // press at (56, 57) gives 36 + 49 = 85 and closes the polygon, while (57, 58) gives
            // 113 and adds a point. With no points left, 1e9 makes the distance far too large to
            // close.
            const float dx = m_points.empty() ? 1e9f : cx - m_points[0];
            const float dy = m_points.empty() ? 1e9f : cy - m_points[1];
            if (dx * dx + dy * dy < 100.0f) {
                closePolygon();
            } else {
                addShapePoint(x, y);
                if (m_points.size() >= 2) {
                    m_hoverPoint[0] = m_points[m_points.size() - 2];
                    m_hoverPoint[1] = m_points.back();
                }
            }
            return;
        }
    }
    // Opened before the old selection is cleared, so that the clear and the new shape are undone
    // together. The group stays open until commitShape closes it, for a polygon over many presses.
    beginUndoGroup("Drag");
    if (m_combineMode == Replace && !mask()->isEmpty()) {
        clearSelection(m_undoGroup);
    }
    // Only now: clearing the selection ends any polygon in progress, and this one has just begun.
    if (m_shapeMode == PolygonLasso) {
        m_polygonInProgress = true;
    }
    if (m_dragState == 1) {
        resetShape();
        redrawView();
        return;
    }
    clampToCanvas(cx, cy);
    // The ellipse takes this as its centre, so it must be set before beginShape adds the first
    // point.
    m_anchorPoint[0] = cx, m_anchorPoint[1] = cy;
    beginShape(cx, cy, x, y);
}

void TpSelectNew::beginShape(float cx, float cy, float vx, float vy) {
    clampToCanvas(cx, cy);
    m_dragState = 1;
    m_shapeBox = ilTile{roundUp(cx), roundUp(cy), 0, 0, 0, 1};
    m_points.clear();
    // A value of -1 means that the ellipse has no point count yet. addShapePoint below gets the
    // view position and not cx and cy, because it does the conversion itself.
    m_ellipseCount = -1;
    pm().ResetPathSmoother();
    addShapePoint(vx, vy);
}

namespace {
// The last accepted lasso or polygon point of the process, which thins the points of the next.
float g_lastAccepted[2] = {0, 0};
}  // namespace

void TpSelectNew::addShapePoint(float x, float y) {
    viewToCanvas(x, y);
    clampToCanvas(x, y);
    switch (m_shapeMode) {
        case Rectangle:
            if (m_points.empty()) {
                for (int i = 0; i < 4; ++i) {
                    m_points.push_back(x), m_points.push_back(y);
                }
            } else {
                updateRectangle(x, y);
            }
            break;
        case Ellipse:
            buildEllipse(x, y);
            break;
        case Lasso:
        case PolygonLasso: {
            // Points closer than one canvas pixel to the last accepted one are dropped: a step of
            // (0.6, 0.6) gives 0.72 and goes, (0.8, 0.8) gives 1.28 and stays. The first point
            // skips the test, since g_lastAccepted still belongs to an earlier shape.
            if (!m_points.empty()) {
                const float dx = x - g_lastAccepted[0], dy = y - g_lastAccepted[1];
                if (dx * dx + dy * dy < 1.0f) {
                    return;
                }
            }
            g_lastAccepted[0] = x, g_lastAccepted[1] = y;
            if (m_shapeMode == Lasso) {
                const float point[2] = {x, y};
                std::vector<float> smoothed;
                const int32_t n = pm().SmoothPathPoint(point, smoothed);
                for (int32_t i = 0; i < n && size_t(2 * i + 1) < smoothed.size(); ++i) {
                    float sx = smoothed[size_t(2 * i)], sy = smoothed[size_t(2 * i + 1)];
                    clampToCanvas(sx, sy);
                    m_points.push_back(sx), m_points.push_back(sy);
                }
            } else {
                m_points.push_back(x), m_points.push_back(y);
                m_hoverPoint[0] = x, m_hoverPoint[1] = y;
            }
            growShapeBox(x, y);
            break;
        }
        default:
            break;
    }
}

void TpSelectNew::updateRectangle(float x, float y) {
    const float x0 = m_points[0], y0 = m_points[1];
    float dx = x - x0, dy = y - y0;
    // Shift has two meanings. Pressed before the shape, it sets m_shiftKeyDown and selects Add;
    // pressed while a shape is shown, keyPressed leaves that flag alone and the shape is held
    // square.
    if (m_shiftConstrain && !m_shiftKeyDown) {
        const float side = std::min(std::fabs(dx), std::fabs(dy));
        // copysign keeps the direction of the drag: dx -30 and dy 12 become -12 and 12.
        dx = std::copysign(side, dx);
        dy = std::copysign(side, dy);
    }
    const float corners[8] = {x0, y0, x0 + dx, y0, x0 + dx, y0 + dy, x0, y0 + dy};
    m_points.assign(corners, corners + 8);
    m_shapeBox.x = int32_t(dx > 0 ? x0 : x0 + dx);
    m_shapeBox.nx = int32_t(std::fabs(dx));
    if (dy > 0) {
        m_shapeBox.y = int32_t(y0), m_shapeBox.ny = int32_t(dy);
    } else {
        m_shapeBox.y = int32_t(y0 + dy), m_shapeBox.ny = int32_t(-dy);
    }
}

void TpSelectNew::buildEllipse(float x, float y) {
    const float ax = m_anchorPoint[0], ay = m_anchorPoint[1];
    // The press point is the centre and the pointer sets both radii. With the constraint the
    // larger radius wins, whereas the rectangle takes the smaller side.
    float rx = std::fabs(x - ax), ry = std::fabs(y - ay);
    if (m_shiftConstrain && !m_shiftKeyDown) {
        rx = ry = std::max(rx, ry);
    }
    // The point count follows the first extent drawn and stays.
    if (m_ellipseCount < 0 || (m_ellipseCount == 0 && rx + ry > 0)) {
        m_ellipseCount = int32_t((rx + ry) * 1.5f * kPi - std::sqrt(rx * ry) + 0.5f);
    }
    const int32_t n = m_ellipseCount;
    const float cx = float(int32_t(ax + 0.5f)), cy = float(int32_t(ay + 0.5f));
    m_points.clear();
    float t = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float px = std::cos(t) * rx + cx, py = std::sin(t) * ry + cy;
        m_points.push_back(px), m_points.push_back(py);
        growShapeBox(px, py);
        t += 2.0f * kPi / float(n);
    }
}

void TpSelectNew::growShapeBox(float x, float y) {
    const int32_t px = int32_t(x), py = int32_t(y);
    // The box that resetShape leaves, zero in position and size, counts as unset and is replaced
    // by the single pixel. Otherwise the far edge is exclusive: a box at 10 with width 1 and a
    // point at 14 become width 5. The box just grows here, so dragging back does not shrink it.
    if (m_shapeBox.nx <= 0 && m_shapeBox.ny <= 0 && m_shapeBox.x == 0 && m_shapeBox.y == 0) {
        m_shapeBox = ilTile{px, py, 0, 1, 1, 1};
        return;
    }
    const int32_t x0 = std::min(m_shapeBox.x, px), y0 = std::min(m_shapeBox.y, py);
    const int32_t x1 = std::max(m_shapeBox.x + m_shapeBox.nx, px + 1),
                  y1 = std::max(m_shapeBox.y + m_shapeBox.ny, py + 1);
    m_shapeBox = ilTile{x0, y0, 0, x1 - x0, y1 - y0, 1};
}

void TpSelectNew::drag(float x, float y) {
    if (!isEditable()) {
        return;
    }
    // During a move by keys the pen has no effect. For a pen move the last pointer is updated
    // after moveMaskTo, which needs the old value for the difference.
    if (m_moving) {
        if (!m_movingByKeys) {
            moveMaskTo(x, y);
            m_lastPointer[0] = x, m_lastPointer[1] = y;
        }
        return;
    }
    if (m_shapeMode == MagicWand) {
        return;
    }
    if (m_dragState == 1) {
        if (m_shapeMode == PolygonLasso) {
            float cx = x, cy = y;
            viewToCanvas(cx, cy);
            clampToCanvas(cx, cy);
            m_hoverPoint[0] = cx, m_hoverPoint[1] = cy;
            redrawView();
        } else {
            addShapePoint(x, y);
        }
        invalidateShape(true);
    } else if (m_polygonInProgress) {
        float cx = x, cy = y;
        viewToCanvas(cx, cy);
        clampToCanvas(cx, cy);
        m_hoverPoint[0] = cx, m_hoverPoint[1] = cy;
    }
}

void TpSelectNew::release() {
    if (m_moving) {
        if (!m_movingByKeys) {
            finishMove();
        }
        return;
    }
    if (m_shapeMode == MagicWand) {
        m_wandClicked = false;
        return;
    }
    // A polygon spans many presses, so lifting the pen does not commit it; closing it does.
    if (m_polygonInProgress) {
        return;
    }
    // Read beforehand because commitShape resets m_dragState. commitShape also returns true when
    // nothing was being drawn, and that must not start the hand-over.
    const bool wasDrawing = m_dragState == 1;
    if (commitShape() && wasDrawing) {
        startAutoCommitTimer();
    }
}

bool TpSelectNew::tooSmall() const {
    if (m_points.size() < 6) {
        return true;
    }
    float x0 = m_points[0], y0 = m_points[1], x1 = x0, y1 = y0;
    for (size_t i = 0; i + 1 < m_points.size(); i += 2) {
        x0 = std::min(x0, m_points[i]), x1 = std::max(x1, m_points[i]);
        y0 = std::min(y0, m_points[i + 1]), y1 = std::max(y1, m_points[i + 1]);
    }
    ilTile box{int32_t(x0), int32_t(y0), 0, int32_t(x1) - int32_t(x0) + 1, int32_t(y1) - int32_t(y0) + 1, 1};
    // The size is judged in view pixels, so the same shape can pass at a high zoom and fail at a
    // low one. A box of 8 by 8 is 64 and counts as a click; 13 by 5 is 65 and passes. The product
    // is 64-bit, so large boxes cannot overflow it.
    canvasRectToView(box);
    return int64_t(box.nx) * int64_t(box.ny) < 65;
}

// Returns true when the shape went into the mask or there was none to commit, and false when the
// layer is not editable or the selection was cleared instead.
bool TpSelectNew::commitShape() {
    if (!isEditable()) {
        return false;
    }
    if (m_dragState == 0) {
        resetShape();
        return true;
    }
    if (!tooSmall()) {
        recordMaskUndo(m_undoGroup);
        bool empty;
        {
            SelectNewRedrawBlock block;
            empty = combineShape();
        }
        if (!empty) {
            endUndoGroup();
            restoreCombineMode();
            resetShape();
            return true;
        }
    }
    // Too small, or nothing left: the click clears the whole selection.
    clearSelection(nullptr);
    resetShape();
    endUndoGroup();
    redrawView();
    restoreCombineMode();
    return false;
}

bool TpSelectNew::combineShape() {
    PolygonEdgeList edges;
    const size_t n = m_points.size() / 2;
    if (n > 2) {
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            // Corners are rounded one by one, and both edges at a corner round it alike, so the
            // outline stays closed. From (1.6, 2.2) to (5.5, 2.4) the edge starts at (2, 2) with
            // the step (4, 0). The last corner joins the first.
            const int32_t ax = roundUp(m_points[2 * i]), ay = roundUp(m_points[2 * i + 1]);
            const int32_t bx = roundUp(m_points[2 * j]), by = roundUp(m_points[2 * j + 1]);
            edges.append(PolygonEdge{ax, ay, bx - ax, by - ay});
        }
    }
    om::RefPtr<MaskImage> m = mask();
    int32_t mode = m_combineMode;
    // Removing from an empty mask would leave it empty, so the shape is put in as with Replace.
    if (mode == Remove && m->isEmpty()) {
        mode = Replace;
    }
    m->fillPolygon(edges, mode, 1);
    syncAndUpdate();
    return m->isEmpty();
}

void TpSelectNew::resetShape() {
    m_shapeShown = false;
    m_shapeBox = ilTile{0, 0, 0, 0, 0, 1};
    m_dragState = 0;
    m_points.clear();
}

void TpSelectNew::invalidateShape(bool immediate) {
    // Once the shape is shown, pressing Alt or Shift no longer changes the combine mode until
    // resetShape.
    if (!m_shapeShown && ((m_shapeBox.nx > 0 && m_shapeBox.ny > 0) || m_polygonInProgress)) {
        m_shapeShown = true;
    }
    if (m_points.empty()) {
        return;
    }
    float x0 = m_points[0], y0 = m_points[1], x1 = x0, y1 = y0;
    for (size_t i = 0; i + 1 < m_points.size(); i += 2) {
        x0 = std::min(x0, m_points[i]), x1 = std::max(x1, m_points[i]);
        y0 = std::min(y0, m_points[i + 1]), y1 = std::max(y1, m_points[i + 1]);
    }
    const ilTile bounds{
        roundUp(x0), roundUp(y0), 0, roundUp(x1) - roundUp(x0) + 1, roundUp(y1) - roundUp(y0) + 1, 1};
    TpPindleViewController* view = TpPindleViewController::current();
    // The first call has no earlier bounds and redraws the whole view. Later ones repaint the
    // union of the old and new bounds, so the old outline disappears.
    if (!m_hasPreviousBounds) {
        redrawView();
    } else if (view != nullptr) {
        ilTile u = ilTile::unionBox(bounds, m_previousBounds);
        u = ilTile{u.x - 3, u.y - 3, 0, u.nx + 6, u.ny + 6, 1};
        canvasRectToView(u);
        // The margin is added twice, in canvas pixels and again in view pixels. At a zoom of 0.1
        // the first one shrinks to 0.3 of a view pixel, too little for the drawn line.
        u = ilTile{u.x - 3, u.y - 3, 0, u.nx + 6, u.ny + 6, 1};
        immediate ? view->invalidateRectNow(u) : view->invalidateRect(u);
    }
    m_previousBounds = bounds;
    m_hasPreviousBounds = true;
}

bool TpSelectNew::shapeOutlineInView(std::vector<int32_t>& out) const {
    out.clear();
    const size_t n = m_points.size() / 2;
    // A polygon needs one corner, because the hover point supplies the other end of the line;
    // other shapes need two points.
    if (m_polygonInProgress ? n < 1 : n < 2) {
        return false;
    }
    auto put = [&](float x, float y) {
        canvasToView(x, y);
        int32_t ix = int32_t(x), iy = int32_t(y);
        snapToCanvasEdges(ix, iy);
        out.push_back(ix), out.push_back(iy);
    };
    for (size_t i = 0; i < n; ++i) {
        put(m_points[2 * i], m_points[2 * i + 1]);
    }
    if (m_polygonInProgress) {
        put(m_hoverPoint[0], m_hoverPoint[1]);
    }
    return true;
}

bool TpSelectNew::outlinePointsTopDown(std::vector<float>& points) const {
    std::vector<int32_t> view;
    if (!shapeOutlineInView(view)) {
        points.clear();
        return false;
    }
    points.assign(view.begin(), view.end());
    return true;
}

bool TpSelectNew::endPolygon(bool clearPoints) {
    if (!m_polygonInProgress) {
        return false;
    }
    // Reset first: commitShape may call clearSelection, which calls endPolygon again and now
    // returns at once. With clearPoints the outline is empty and counts as too small, so dropping
    // a polygon that way on an editable layer also clears the selection.
    m_polygonInProgress = false;
    if (clearPoints) {
        m_points.clear();
    }
    return commitShape();
}

void TpSelectNew::closePolygon() {
    if (endPolygon(false)) {
        startAutoCommitTimer();
    }
}

void TpSelectNew::startAutoCommitTimer() {
    if (!m_transformMode || !canEditSelectedLayers()) {
        return;
    }
    // Deferred, so that the selection's own event handling returns before the delegate changes.
    if (!m_handOverTimer) {
        m_handOverTimer = TpToolTimer::create(0.0);
        omRTB::connect(m_handOverTimer->firedCallbacks, this, &TpSelectNew::onHandOverTimer);
    }
    m_handOverTimer->start();
}

void TpSelectNew::onHandOverTimer(TpToolTimer* timer) {
    timer->stop();
    handOverToTransform();
}

void TpSelectNew::handOverToTransform() {
    // The open action is submitted and the pen released before the transform takes over; otherwise
    // both could react to the same input. This happens even if the tools checked below are
    // missing.
    finishAndRelease();
    TpQuickTransformLayerTool* quick = TpQuickTransformLayerTool::instance();
    TpTransformLayerToolImpl* transform = TpTransformLayerToolImpl::instance();
    if (quick == nullptr || transform == nullptr || !quick->isActive()) {
        return;
    }
    transform->setFromQuickTransform(true);
    quick->setDelegateMode(1);
}

// ---- the mask and its mirror --------------------------------------------------------------------------

void TpSelectNew::clearSelection(omUndo::Group* group) {
    // A null group means that no mask undo is recorded. Both the mask and the stack's selection
    // are cleared here, so they stay in step without syncSelectionLayer.
    endPolygon(true);
    connectUndoList();
    recordMaskUndo(group);
    mask()->clear();
    // The caller's group is current again afterwards: the records of the rest of its step (a crop's
    // layer cuts) belong to it, not to a group of their own.
    omUndo::Group* previous = currentUndoGroup();
    if (group != nullptr) {
        setCurrentUndoGroup(group);
    }
    pm().ClearSelection(kCurrent);
    if (group != nullptr && group != previous) {
        setCurrentUndoGroup(previous);
    }
    updateOptionsState();
    redrawView();
}

// The layer stack's selection layer says how much of a canvas pixel is masked off (255 masked, 0 free),
// the inverse of the mask's coverage; no selection is an all-free layer, which paints like the whole
// canvas selected. The mirror and the reload turn one into the other.
void TpSelectNew::syncSelectionLayer() {
    // A document opened since the last change brings its own undo manager.
    connectUndoList();
    LayerStack* stack = pm().GetLayerStack(kCurrent);
    if (stack == nullptr) {
        return;
    }
    if (!stack->selectionLayer) {
        stack->ClearSelection();
    }
    const ilTile canvas = selectNewCanvasTile();
    om::RefPtr<MaskImage> m = mask();
    const bool empty = m->isEmpty();
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilZeroGreyPixel()));
    if (!empty && canvas.nx > 0 && canvas.ny > 0) {
        // The layer has a position of its own, so tiles are written at canvas minus position:
        // canvas column 40 with the layer at -10 goes to column 50.
        int32_t sx = 0, sy = 0;
        pm().GetSelectionLayerPosition(sx, sy, kCurrent);
        std::vector<uint8_t> bytes = selectionCoverage(canvas);
        for (uint8_t& b : bytes) {
            b = uint8_t(255 - b);
        }
        image->setTile(canvas.x - sx, canvas.y - sy, 0, canvas.nx, canvas.ny, 1, bytes.data(), canvas.x - sx,
                       canvas.y - sy, 0, canvas.nx, canvas.ny, 1, nullptr);
    }
    pm().ReplaceLayerImage(image.get(), pm().GetSelectionLayerHandle(kCurrent), 0, true, false);
    pm().UpdateSelectionState(kCurrent);
    invalidateCanvas();
}

void TpSelectNew::reloadMaskFromLayer() {
    om::RefPtr<MaskImageManager> manager = MaskImageManager::instance();
    manager->setReloadFromSelectionLayer(0);
    reloadMaskFromSelectionLayer(*manager->getMask(), pm().GetLayerStack(kCurrent));
}

void TpSelectNew::onUndoChanged(bool alive) {
    if (!alive) {
        // The manager is going away. Forgetting it lets connectUndoList connect to the next one,
        // even if that has the same address.
        m_undoManager = nullptr;
        return;
    }
    // Undo and redo put the selection layer back; the mask follows it before anything reads the mask.
    if (MaskImageManager::instance()->reloadFromSelectionLayer() != 0) {
        reloadMaskFromLayer();
    }
    updateOptionsState();
}

void TpSelectNew::connectUndoList() {
    omUndo::Manager* manager = omUndo::currentManager();
    // Called from many places, so the manager that is already connected is skipped; a second
    // connection would run onUndoChanged twice per change.
    if (manager != nullptr && manager != m_undoManager) {
        m_undoManager = manager;
        omRTB::connect(manager->changedCallbacks, this, &TpSelectNew::onUndoChanged);
    }
}

void TpSelectNew::syncAndUpdate() {
    syncSelectionLayer();
    updateOptionsState();
}

void TpSelectNew::updateOptionsState() {
    m_options->updateEnabledState();
}

// ---- options ------------------------------------------------------------------------------------------

void TpSelectNew::selectShapeMode(int32_t mode) {
    // EntireLayer is set directly and does not enter the recording. Other modes come back from the
    // action through Gesture and setShapeMode.
    if (m_action != nullptr && mode != EntireLayer) {
        m_action->recordShape(mode);
    } else {
        setShapeMode(mode);
    }
    showModeIndicator();
}

void TpSelectNew::setShapeMode(int32_t mode) {
    endPolygon(true);
    m_shapeMode = std::clamp(mode, 0, 5);
}

void TpSelectNew::selectCombineMode(int32_t mode) {
    if (m_action != nullptr) {
        m_action->recordCombineMode(mode);
    } else {
        setCombineMode(mode);
    }
}

void TpSelectNew::setCombineMode(int32_t mode) {
    endPolygon(true);
    m_combineMode = std::clamp(mode, 0, 2);
    // With Alt or Shift down the mode is temporary, and saving it would make restoreCombineMode
    // return to it after the key is up.
    if (!m_altKeyDown && !m_shiftKeyDown) {
        m_savedCombineMode = m_combineMode;
    }
}

void TpSelectNew::requestTolerance(int32_t value) {
    // Without an open action the value is dropped; unlike the combine mode, there is no direct
    // path.
    if (m_action != nullptr) {
        m_action->recordTolerance(value);
    }
}

void TpSelectNew::requestSampleAllLayers(bool on) {
    if (m_action != nullptr) {
        m_action->recordSampleAllLayers(on);
    }
}

void TpSelectNew::setTolerance(float value) {
    // Recordings are outside input: the wand takes 1 .. 255 only.
    if (std::isnan(value)) {
        return;
    }
    m_tolerance = int32_t(std::clamp(value, 1.0f, 255.0f));
}

void TpSelectNew::updateModeButtons() {
    m_options->updateShapeButtons();
}

void TpSelectNew::performOperation(int32_t type, float value) {
    // The operation number carries the value: 12 to 16 are the shape modes 0 to 4, so 14 sets mode
    // 2, and 17 to 19 are the combine modes 0 to 2. Numbers not listed do nothing.
    if (type >= 12 && type <= 16) {
        setShapeMode(type - 12);
        return;
    }
    if (type >= 17 && type <= 19) {
        setCombineMode(type - 17);
        return;
    }
    switch (type) {
        case 5:
            beginUndoGroup("Commit");
            endUndoGroup();
            break;
        case 8:
            selectAll();
            break;
        case 9:
            deselect();
            break;
        case 10:
            invertSelection();
            break;
        case 11:
            cropToSelection();
            break;
        case 20:
            setSampleAllLayers(value > 0.0f);
            break;
        case 21:
            setTolerance(value);
            break;
        case 22:
            drawOutline();
            break;
        default:
            break;
    }
}

// ---- commands -----------------------------------------------------------------------------------------

void TpSelectNew::cancel() {
    if (m_action == nullptr) {
        return;
    }
    if (m_polygonInProgress) {
        endPolygon(true);
    } else {
        TpPindleToolManagerServices::current().setCurrentTool(0);
    }
}

bool TpSelectNew::handleClearCommand() {
    if (!m_polygonInProgress) {
        return false;
    }
    bool removed = false;
    if (m_points.size() >= 2) {
        // Takes back the last corner, two floats: three corners become two. When none is left the
        // polygon ends, and the return value tells whether a corner was removed.
        m_points.resize(m_points.size() - 2);
        removed = true;
    }
    if (m_points.empty()) {
        endPolygon(true);
    }
    redrawView();
    return removed;
}

template <class Fn>
void TpSelectNew::withAction(Fn fn) {
    // An open action gets the step as part of its recording, after a polygon has been ended.
    // Without one, a temporary action carries the single step and is submitted, after which it is
    // no longer touched here.
    if (m_action != nullptr) {
        endPolygon(true);
        fn(*m_action);
        return;
    }
    auto* temporary = new TpSelectActionNew(true);
    fn(*temporary);
    omActionRecorder::instance().submit(temporary, false);
}

void TpSelectNew::requestSelectAll() {
    if (omActionRecorder::instance().isPlaying() || m_moving) {
        return;
    }
    TpQuickTransformLayerTool* quick = TpQuickTransformLayerTool::instance();
    if (quick != nullptr && quick->isActive()) {
        // Under the quick transform, select all means transforming the whole layer.
        selectShapeMode(EntireLayer);
        quick->useLayerMode();
        m_options->showShapeMode(EntireLayer);
        return;
    }
    withAction([](TpSelectActionNew& a) { a.recordSelectAll(); });
    updateOptionsState();
    startAutoCommitTimer();
}

void TpSelectNew::requestDeselect() {
    if (omActionRecorder::instance().isPlaying() || m_moving) {
        return;
    }
    withAction([](TpSelectActionNew& a) { a.recordDeselect(); });
    updateOptionsState();
}

void TpSelectNew::requestInvert() {
    if (omActionRecorder::instance().isPlaying() || m_moving) {
        return;
    }
    withAction([](TpSelectActionNew& a) { a.recordInvertSelection(); });
    updateOptionsState();
}

void TpSelectNew::requestDrawOutline() {
    if (omActionRecorder::instance().isPlaying() || m_moving) {
        return;
    }
    withAction([](TpSelectActionNew& a) { a.recordDrawOutline(); });
    updateOptionsState();
}

void TpSelectNew::requestCrop() {
    if (omActionRecorder::instance().isPlaying()) {
        return;
    }
    withAction([](TpSelectActionNew& a) { a.recordSelectCrop(); });
}

void TpSelectNew::selectAll() {
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    beginUndoGroup("SelectAll");
    recordMaskUndo(m_undoGroup);
    {
        SelectNewRedrawBlock block;
        mask()->selectAll();
        syncAndUpdate();
    }
    endUndoGroup();
    // Has to come before resetShape, because it takes the area to repaint from m_points. The
    // redraw block above has ended by now, so the repaint gets through.
    invalidateShape(false);
    resetShape();
}

void TpSelectNew::deselect() {
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    beginUndoGroup("Deselect");
    m_points.clear();
    {
        SelectNewRedrawBlock block;
        clearSelection(m_undoGroup);
    }
    endUndoGroup();
    invalidateShape(false);
    resetShape();
}

void TpSelectNew::invertSelection() {
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    beginUndoGroup("InvertSelection");
    recordMaskUndo(m_undoGroup);
    m_points.clear();
    {
        SelectNewRedrawBlock block;
        om::RefPtr<MaskImage> m = mask();
        // The pending offset goes into the pixels first. Without this the unshifted pixels would
        // be inverted and the result then shifted as a whole.
        m->applyOffset();
        m->invert();
        syncAndUpdate();
    }
    endUndoGroup();
    invalidateShape(false);
    resetShape();
}

void TpSelectNew::drawOutline() {
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    beginUndoGroup("DrawSelectionOutline");
    recordMaskUndo(m_undoGroup);
    strokeOutline();
    endUndoGroup();
    invalidateShape(false);
    resetShape();
}

void TpSelectNew::strokeOutline() {
    omArrayOf<OutlinePolyline>& outlines = MaskImageManager::instance()->outlines();
    if (outlines.empty() || pm().GetLayerStack(kCurrent) == nullptr) {
        return;
    }
    om::RefPtr<BrushPreset> preset = TpBrush::getCurrentPreset();
    if (!preset) {
        return;
    }
    // The strokes run along the selection's edge, so the selection must not cut them.
    const bool hadSelection = pm().HasSelection(kCurrent);
    pm().SetHasSelection(false, kCurrent);
    for (const OutlinePolyline& line : outlines) {
        if (line.points == nullptr || line.count < 1) {
            continue;
        }
        pm().BeginBrushStroke();
        float px = 0, py = 0;
        for (int32_t i = 0; i < line.count; ++i) {
            const float cx = line.points[2 * i], cy = line.points[2 * i + 1];
            // Steps up to one canvas pixel are skipped, so stamps do not pile up; the first point
            // of a line gets through by the test on i. Begin and end enclose one polyline each, so
            // separate outlines are not joined.
            if (i > 0 && (cx - px) * (cx - px) + (cy - py) * (cy - py) <= 1.0f) {
                continue;
            }
            px = cx, py = cy;
            float vx = cx, vy = cy;
            canvasToView(vx, vy);
            npc::DrawStampParams stamp;
            if (TpBrush::makeStampParams(vx, vy, 1.0f, 0.0f, 90.0f, 0.0f, stamp)) {
                pm().AddBrushStrokePoint(stamp);
            }
        }
        pm().EndBrushStroke();
    }
    pm().SetHasSelection(hadSelection, kCurrent);
}

void TpSelectNew::cropToSelection() {
    om::RefPtr<MaskImage> m = mask();
    if (m->isEmpty()) {
        return;
    }
    // Both boxes are read before clearSelection, which empties the mask and its bounds.
    const ilTile oldRect = selectNewCanvasTile();
    const ilTile bounds = m->bounds();
    if (bounds.nx < 1 || bounds.ny < 1) {
        return;
    }
    beginUndoGroup("Crop");
    TpCopiedImageInfoManager::instance()->clear();
    clearSelection(m_undoGroup);
    {
        SelectNewRedrawBlock block;
        TpCropCommand::performCommand(oldRect, ilTile{bounds.x, bounds.y, 0, bounds.nx, bounds.ny, 1}, false,
                                      m_undoGroup);
    }
    endUndoGroup();
}

void TpSelectNew::magicWandAt(float x, float y) {
    LayerStack* stack = pm().GetLayerStack(kCurrent);
    if (stack == nullptr) {
        return;
    }
    beginUndoGroup("MagicWand");
    recordMaskUndo(m_undoGroup);
    viewToCanvas(x, y);
    int32_t lx = 0, ly = 0;
    om::RefPtr<ilSmartImage> source;
    // Both sources have an origin of their own: the composite starts at the canvas corner, the
    // layer image at its offset. lx and ly hold it for the conversions below.
    if (m_sampleAllLayers) {
        om::RefPtr<ilImage> composite = pm().FlattenLayerStack(kCurrent, 0);
        if (composite) {
            source = om::RefPtr<ilSmartImage>(new ilSmartImage(composite.get()));
        }
        const ilTile c = selectNewCanvasTile();
        lx = c.x, ly = c.y;
    } else {
        const int64_t handle = pm().GetLayerHandle(kCurrent, kCurrent, true);
        ilImage* image = pm().GetLayerImage(handle, lx, ly, kCurrent);
        source = om::RefPtr<ilSmartImage>(ilSmartImage::isSmartImage(image));
    }
    const ilTile canvas = selectNewCanvasTile();
    const int32_t px = int32_t(std::floor(x)), py = int32_t(std::floor(y));
    // A click outside the canvas changes no pixel of the mask, but the group is still closed and
    // the options are updated at the end.
    const bool inside =
        px >= canvas.x && py >= canvas.y && px < canvas.x + canvas.nx && py < canvas.y + canvas.ny;
    if (source && inside) {
        om::RefPtr<ilSmartImage> region(new ilSmartImage(ilZeroGreyPixel()));
        SmartImageFloodFillAlg fill;
        fill.setImages(source.get(), region.get());
        // The seed is in the source's coordinates: a click at 120 on a layer that starts at 100
        // gives 20. getTile below uses the same shift to read the canvas's part of the filled
        // region.
        fill.setSeed(px - lx, py - ly);
        fill.setTolerance(uint8_t(std::clamp(m_tolerance, 1, 255)));
        fill.run();
        // The region in canvas coordinates, cut to the canvas.
        std::vector<uint8_t> bytes(size_t(canvas.nx) * size_t(canvas.ny), 0);
        region->getTile(canvas.x - lx, canvas.y - ly, 0, canvas.nx, canvas.ny, 1, bytes.data(), canvas.x - lx,
                        canvas.y - ly, 0, canvas.nx, canvas.ny, 1, nullptr);
        // A fill that reached nothing on the canvas leaves the mask alone; with Replace it would
        // otherwise wipe the selection.
        if (std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; })) {
            om::RefPtr<ilSmartImage> coverage(new ilSmartImage(ilZeroGreyPixel()));
            coverage->setTile(canvas.x, canvas.y, 0, canvas.nx, canvas.ny, 1, bytes.data(), canvas.x,
                              canvas.y, 0, canvas.nx, canvas.ny, 1, nullptr);
            SelectNewRedrawBlock block;
            // Unlike a drawn shape, Remove on an empty selection stays Remove.
            mask()->combine(coverage, m_combineMode);
        }
    }
    syncAndUpdate();
    endUndoGroup();
}

void TpSelectNew::clearSelected() {
    if (!isEditable()) {
        return;
    }
    beginUndoGroup("Clear");
    if (!hasPendingShape()) {
        pm().ClearLayerByHandle(pm().GetLayerHandle(kCurrent, kCurrent, true), true);
    } else {
        // A shape being drawn is dropped; the layer under it stays as it is.
        resetShape();
    }
    redrawView();
    endUndoGroup();
}

om::RefPtr<ilImage> TpSelectNew::selectedPixels(int32_t& x, int32_t& y) {
    if (!MaskImageManager::instance()->hasSelection()) {
        return {};
    }
    return copySelectionImage(x, y);
}

om::RefPtr<ilImage> TpSelectNew::copySelectionImage(int32_t& x, int32_t& y) {
    // Cut to the canvas, so parts of the mask outside it are not copied. x and y are written just
    // on success; callers must test the image before using them.
    const ilTile box = ilTile::intersection(mask()->bounds(), selectNewCanvasTile());
    if (box.nx < 1 || box.ny < 1) {
        return {};
    }
    int32_t lx = 0, ly = 0;
    ilImage* layer = pm().GetLayerImage(pm().GetLayerHandle(kCurrent, kCurrent, true), lx, ly, kCurrent);
    if (layer == nullptr) {
        return {};
    }
    std::vector<uint32_t> pixels(size_t(box.nx) * size_t(box.ny), 0);
    layer->getTile(box.x - lx, box.y - ly, 0, box.nx, box.ny, 1, pixels.data(), box.x - lx, box.y - ly, 0,
                   box.nx, box.ny, 1, nullptr);
    applyCoverage(pixels, selectionCoverage(box));
    x = box.x, y = box.y;
    return rgbaImage(box.nx, box.ny, pixels);
}

void TpSelectNew::copySelected() {
    if (!MaskImageManager::instance()->hasSelection()) {
        return;
    }
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    const char16_t* message = nullptr;
    {
        SelectNewRedrawBlock block;
        int32_t x = 0, y = 0;
        om::RefPtr<ilImage> image = copySelectionImage(x, y);
        if (!image) {
            message = kSelectNewEmptyCopy;
        } else {
            TpCopiedImageInfoManager::instance()->record(x, y, image.get());
            const int32_t size[2] = {image->size.x, image->size.y};
            om::RefPtr<ilSmartImage> smart(new ilSmartImage(image.get()));
            if (!selectNewClipboard().copyImage(smart.get(), size)) {
                message = kSelectNewCannotCopy;
            }
        }
    }
    // Shown after the scope above has ended, so the view can redraw while the message is open.
    if (message != nullptr) {
        selectNewShowMessage(message);
    }
}

void TpSelectNew::copyMerged() {
    if (pm().GetLayerStack(kCurrent) == nullptr) {
        return;
    }
    const ilTile canvas = selectNewCanvasTile();
    const ilTile box = ilTile::intersection(mask()->bounds(), canvas);
    if (box.nx < 1 || box.ny < 1) {
        return;
    }
    om::RefPtr<ilImage> composite = pm().FlattenLayerStack(kCurrent, 0);
    if (!composite) {
        return;
    }
    // The composite covers the canvas rectangle from its origin.
    std::vector<uint32_t> pixels(size_t(box.nx) * size_t(box.ny), 0);
    composite->getTile(box.x - canvas.x, box.y - canvas.y, 0, box.nx, box.ny, 1, pixels.data(),
                       box.x - canvas.x, box.y - canvas.y, 0, box.nx, box.ny, 1, nullptr);
    applyCoverage(pixels, selectionCoverage(box));
    om::RefPtr<ilImage> image = rgbaImage(box.nx, box.ny, pixels);
    const int32_t size[2] = {box.nx, box.ny};
    om::RefPtr<ilSmartImage> smart(new ilSmartImage(image.get()));
    if (!selectNewClipboard().copyImage(smart.get(), size)) {
        selectNewShowMessage(kSelectNewCannotCopy);
    }
}

void TpSelectNew::cutSelected() {
    // The copy comes first because the clear removes the pixels it reads. Under the quick
    // transform the clearing goes through that tool's own service call.
    copySelected();
    if (quickTransformActive()) {
        TpPindleToolManagerServices::current().clearQuickTransform();
    } else {
        clearSelected();
    }
}

// ---- moving -------------------------------------------------------------------------------------------

void TpSelectNew::beginMove(float x, float y) {
    if (m_moving) {
        return;
    }
    m_lastPointer[0] = x, m_lastPointer[1] = y;
    m_moveOffset[0] = m_moveOffset[1] = 0;
    m_moveAxis = 0;
    m_moving = true;
    beginUndoGroup("Move");
}

void TpSelectNew::moveMaskTo(float x, float y) {
    float lx = m_lastPointer[0], ly = m_lastPointer[1];
    viewToCanvas(x, y);
    viewToCanvas(lx, ly);
    // Fractions are summed and cut just for the mask: at a zoom of 4, one view pixel is 0.25 of a
    // canvas pixel, so three steps give 0.75 and no shift, and the fourth gives 1. Cutting each
    // step instead would lose slow moves.
    m_moveOffset[0] += x - lx;
    m_moveOffset[1] += y - ly;
    offsetMask(int32_t(std::trunc(m_moveOffset[0])), int32_t(std::trunc(m_moveOffset[1])), false);
}

void TpSelectNew::offsetMask(int32_t dx, int32_t dy, bool relative) {
    om::RefPtr<MaskImage> m = mask();
    // Relative adds to the mask's present offset, as the arrow keys need; absolute sets the total
    // that moveMaskTo has summed. The pixels stay where they are until applyOffset.
    if (relative) {
        if (dx == 0 && dy == 0) {
            return;
        }
        int32_t ox = 0, oy = 0;
        m->getOffset(ox, oy);
        m->setOffset(ox + dx, oy + dy);
    } else {
        m->setOffset(dx, dy);
    }
    invalidateCanvas();
}

void TpSelectNew::finishMove() {
    if (!m_moving || m_shapeShown) {
        return;
    }
    m_moving = false;
    recordMaskUndo(m_undoGroup);
    // The mirror reads the pending offset, so it goes first; the mask then takes the offset in.
    syncAndUpdate();
    mask()->applyOffset();
    endUndoGroup();
}

void TpSelectNew::nudge(int32_t key) {
    if (m_shapeShown) {
        return;
    }
    // The first key press opens the move and repeats add to it, so holding a key gives one undo
    // step, closed by keyReleased. A step is one canvas pixel at any zoom, and Up adds to y. A pen
    // move in progress is left alone.
    if (!m_moving) {
        beginMove(0, 0);
        m_movingByKeys = true;
    } else if (!m_movingByKeys) {
        return;
    }
    switch (key) {
        case TpToolStateKey::kLeft:
            offsetMask(-1, 0, true);
            break;
        case TpToolStateKey::kRight:
            offsetMask(1, 0, true);
            break;
        case TpToolStateKey::kUp:
            offsetMask(0, 1, true);
            break;
        case TpToolStateKey::kDown:
            offsetMask(0, -1, true);
            break;
        default:
            break;
    }
}

void TpSelectNew::constrainMove(float& x, float& y) {
    float ax = m_anchorPoint[0], ay = m_anchorPoint[1];
    viewToCanvas(ax, ay);
    viewToCanvas(x, y);
    // The axis is chosen once and kept until Shift is released or a new move begins. From an
    // anchor at (100, 100), a pointer at (108, 103) picks axis 1 and y stays 100; equal distances
    // pick axis 2. The anchor is in view coordinates here, though press stores it in canvas
    // coordinates for shapes.
    if (m_moveAxis == 0) {
        m_moveAxis = std::fabs(x - ax) > std::fabs(y - ay) ? 1 : 2;
    }
    if (m_moveAxis == 1) {
        y = ay;
    } else {
        x = ax;
    }
    canvasToView(x, y);
}

bool TpSelectNew::keyPressed(int32_t key) {
    switch (key) {
        case TpToolStateKey::kAlt:
        case TpToolStateKey::kShift:
            // The key is reported as handled, but the combine mode stays as it is in transform
            // mode and once a shape is shown.
            if (m_transformMode || m_shapeShown) {
                return true;
            }
            if (m_moving) {
                if (key == TpToolStateKey::kShift) {
                    // Shift pressed in the middle of a move constrains from the pointer's present
                    // place, not from where the move began.
                    m_anchorPoint[0] = m_lastPointer[0], m_anchorPoint[1] = m_lastPointer[1];
                }
                return true;
            }
            // Just the first of the two keys saves the mode. A second one would save the temporary
            // mode of the first.
            if (!m_altKeyDown && !m_shiftKeyDown) {
                m_savedCombineMode = m_combineMode;
            }
            if (key == TpToolStateKey::kAlt) {
                m_combineMode = Remove;
                m_altKeyDown = true;
            } else {
                m_combineMode = Add;
                m_shiftKeyDown = true;
            }
            m_options->showCombineMode(m_combineMode);
            return true;
        case TpToolStateKey::kLeft:
        case TpToolStateKey::kRight:
        case TpToolStateKey::kUp:
        case TpToolStateKey::kDown:
            nudge(key);
            return true;
        default:
            return false;
    }
}

bool TpSelectNew::keyReleased(int32_t key) {
    switch (key) {
        case TpToolStateKey::kAlt:
        case TpToolStateKey::kShift:
            if (key == TpToolStateKey::kAlt) {
                m_altKeyDown = false;
            } else {
                m_shiftConstrain = false;
                m_shiftKeyDown = false;
                if (m_moving) {
                    m_anchorPoint[0] = m_lastPointer[0], m_anchorPoint[1] = m_lastPointer[1];
                    m_moveAxis = 0;
                }
            }
            // While a shape is shown the mode has to last until it is committed; commitShape
            // restores it then.
            if (!m_shapeShown) {
                restoreCombineMode();
            }
            return true;
        case TpToolStateKey::kLeft:
        case TpToolStateKey::kRight:
        case TpToolStateKey::kUp:
        case TpToolStateKey::kDown:
            if (m_movingByKeys) {
                finishMove();
                m_movingByKeys = false;
            }
            return true;
        default:
            return false;
    }
}

void TpSelectNew::restoreCombineMode() {
    if (m_altKeyDown || m_shiftKeyDown) {
        return;
    }
    if (m_savedCombineMode != m_combineMode) {
        m_combineMode = m_savedCombineMode;
        m_options->showCombineMode(m_combineMode);
    }
}

void TpSelectNew::updateCursor(float x, float y) {
    if (!isEditable()) {
        setCursor(33);
        return;
    }
    if (m_moving) {
        return;
    }
    // The same tests as in press, so the cursor tells what a press would do: 15 over a movable
    // selection and 11 near the first corner of a polygon.
    if (m_combineMode == Replace && !m_shapeShown && hitsSelection(x, y)) {
        setCursor(15);
        return;
    }
    if (m_shapeMode == PolygonLasso && m_polygonInProgress && m_points.size() >= 2) {
        float cx = x, cy = y;
        viewToCanvas(cx, cy);
        const float dx = cx - m_points[0], dy = cy - m_points[1];
        if (dx * dx + dy * dy < 100.0f) {
            setCursor(11);
            return;
        }
    }
    static constexpr int32_t kBase[] = {4, 4, 7, 10, 14, 4};
    int32_t combine = m_combineMode;
    if (combine == Remove && mask()->isEmpty()) {
        combine = Replace;
    }
    // The table holds the number for combine mode 2, and lower modes count down: the lasso shows
    // 7, 6 and 5 for the modes 2, 1 and 0.
    setCursor(kBase[std::clamp(m_shapeMode, 0, 5)] - (2 - combine));
}

// ---- installation -------------------------------------------------------------------------------------

namespace {

// The commands' selection operations, on the selection tool.
class TpSelectionCommandServices final : public TpPindleToolManagerServices {
public:
    // Asked for anew on each call, because the tool can be destroyed while this service stays
    // installed. Without a tool, queries answer false or 0 and commands do nothing.
    static TpSelectNew* tool() { return TpSelectNew::instance(); }
    bool consumeClearKey() override { return tool() != nullptr && tool()->handleClearCommand(); }
    bool hasPendingEdit() override { return tool() != nullptr && tool()->hasPendingPolygon(); }
    bool hasSelectionOrPendingEdit() override {
        return tool() != nullptr &&
               (tool()->hasPendingShape() || MaskImageManager::instance()->hasSelection());
    }
    void cancelSelectionEdit() override {
        if (tool() != nullptr)
            tool()->cancel();
    }
    int32_t selectionMode() override { return tool() != nullptr ? tool()->shapeMode() : 0; }
    void setSelectionMode(int32_t mode) override {
        if (tool() != nullptr)
            tool()->selectShapeMode(mode);
    }
    void refreshSelectionOptions() override {
        if (tool() != nullptr)
            tool()->updateModeButtons();
    }
    // The request methods put the command into the recording. Copy, cut and clear below act on the
    // tool directly.
    void selectAll() override { call(&TpSelectNew::requestSelectAll); }
    void deselect() override { call(&TpSelectNew::requestDeselect); }
    void invertSelection() override { call(&TpSelectNew::requestInvert); }
    void drawSelectionOutline() override { call(&TpSelectNew::requestDrawOutline); }
    void cropToSelection() override { call(&TpSelectNew::requestCrop); }
    void clearSelection(omUndo::Group* group) override {
        if (tool() != nullptr)
            tool()->clearSelection(group);
    }
    void clearSelectionContent() override { call(&TpSelectNew::clearSelected); }
    void copy() override { call(&TpSelectNew::copySelected); }
    void copyMerged() override { call(&TpSelectNew::copyMerged); }
    void cut() override { call(&TpSelectNew::cutSelected); }

private:
    static void call(void (TpSelectNew::*operation)()) {
        if (TpSelectNew* t = tool())
            (t->*operation)();
    }
};

omTool* makeSelectNew(TpPindleToolManager& manager) {
    return new TpSelectNew(&manager);
}

}  // namespace

void installSelectionTool() {
    TpPindleToolManager::setToolMaker(TpToolId::kSelectNew, &makeSelectNew);
    // Static, because the installed pointer must stay valid after this function returns.
    static TpSelectionCommandServices services;
    TpPindleToolManagerServices::installSelectionServices(&services);
}
