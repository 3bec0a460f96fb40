/*
 * Holds the behaviour shared by the fill tools and the solid fill built on it. Activation connects
 * the pen and view callbacks; suspending drops the pen and part of the view connections, and
 * resuming restores them. A pen press is first offered to the colour puck, and only then does the
 * solid fill submit an action with the layer point and colour. The fill itself starts a new
 * description, has the paint manager find the region, moves the result into a FillOperation and
 * commits it.
 */
#include "Tools/Fill/FillTool.h"

#include <algorithm>
#include <cmath>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Image/Base/Image.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"

namespace {

using paint_manager_access::kCurrent;

bool documentOpen() { return slotDocument(currentDocumentSlot()) != nullptr; }

}  // namespace

// Packs red in the low byte and alpha in the high one, each rounded to the nearest step. Red 1,
// green 0.5, blue 0 at alpha 0.5 gives the bytes 128, 64, 0 and 128, which is 0x80004080.
uint32_t packFillColor(const PaintColor& c) {
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f) & 0xFFu; };
    // The layers hold premultiplied pixels.
    const float a = std::clamp(c.alpha, 0.0f, 1.0f);
    return byte(c.red * a) | byte(c.green * a) << 8 | byte(c.blue * a) << 16 | byte(a) << 24;
}

TpFillTool::TpFillTool(omToolManager* manager, int32_t fillType)
    : TpTool(manager, true), m_fillType(fillType), m_description(std::make_unique<FillRegionRecord>()) {
    // Only types 1 and 2 carry over as the mode; any other type, including the lasso's 3, is
    // stored as 0.
    m_description->mode = fillType == 1 || fillType == 2 ? fillType : 0;
}

TpFillTool::~TpFillTool() {
    disconnectPen();
    disconnectView();
}

omString::IString TpFillTool::modeIndicatorImage() const {
    return omString::IString(m_fillType == 3 ? u"modeIndicator_lasso.png" : u"modeIndicator_floodFill.png");
}

void TpFillTool::connectPen() {
    TpPindleToolManager* m = pindleToolManager();
    // The flag makes a repeated call harmless: no handler is connected twice. Without a manager it
    // stays false, so a later call can still connect.
    if (m_penConnected || m == nullptr) {
        return;
    }
    m_down = omRTB::connect(m->penDownCallbacks, this, &TpFillTool::penDownRaw);
    m_up = omRTB::connect(m->penUpCallbacks, this, &TpFillTool::penUpRaw);
    m_hoverConnection = omRTB::connect(m->penHoverCallbacks, this, &TpFillTool::penHover);
    m_move = omRTB::connect(m->penMoveCallbacks, this, &TpFillTool::penMoveRaw);
    m_notified = omRTB::connect(m->cleanupCallbacks, this, &TpFillTool::toolManagerNotified);
    m_penConnected = true;
}

void TpFillTool::disconnectPen() {
    TpPindleToolManager* m = pindleToolManager();
    if (!m_penConnected || m == nullptr) {
        return;
    }
    m->penDownCallbacks.disconnect(m_down);
    m->penUpCallbacks.disconnect(m_up);
    m->penHoverCallbacks.disconnect(m_hoverConnection);
    m->penMoveCallbacks.disconnect(m_move);
    m->cleanupCallbacks.disconnect(m_notified);
    m_down = m_up = m_hoverConnection = m_move = m_notified = nullptr;
    m_penConnected = false;
}

// The view's lists: the transform, the refresh (its display-scale list), and the two gesture lists.
void TpFillTool::connectView() {
    TpPindleViewController* view = TpPindleViewController::current();
    if (m_viewConnected || view == nullptr) {
        return;
    }
    m_transform = omRTB::connect(view->viewChanged, this, &TpFillTool::viewTransformChanged);
    m_refreshed = omRTB::connect(view->displayScaleChanged, this, &TpFillTool::viewRefreshed);
    m_gestureBegan = omRTB::connect(view->gestureBegan, this, &TpFillTool::viewGestureBegan);
    m_gestureEnded = omRTB::connect(view->gestureEnded, this, &TpFillTool::viewGestureEnded);
    m_viewConnected = true;
}

void TpFillTool::disconnectView() {
    // A connection ends with either side, so the view gone first leaves nothing to cut.
    if (!m_viewConnected) {
        return;
    }
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->viewChanged.disconnect(m_transform);
        view->displayScaleChanged.disconnect(m_refreshed);
        view->gestureBegan.disconnect(m_gestureBegan);
        view->gestureEnded.disconnect(m_gestureEnded);
    }
    m_transform = m_refreshed = m_gestureBegan = m_gestureEnded = nullptr;
    m_viewConnected = false;
}

bool TpFillTool::activate() {
    connectPen();
    connectView();
    setListenersConnected(true);
    updateCursor();
    setModeIndicator(modeIndicatorImage());
    TpPindleToolManager::enablePad(TpCanvasToolManager::Pad::Color, true);
    onActivated();
    setActive(true);
    return true;
}

bool TpFillTool::deactivate() {
    disconnectPen();
    disconnectView();
    setListenersConnected(false);
    onDeactivated();
    TpPindleToolManager::enablePad(TpCanvasToolManager::Pad::Color, false);
    setActive(false);
    return true;
}

// The gesture lists stay connected while another tool lies over this one.
bool TpFillTool::suspend() {
    TpPindleToolManager::enablePad(TpCanvasToolManager::Pad::Color, false);
    disconnectPen();
    // m_viewConnected stays true while m_transform becomes null. That combination marks the
    // suspended state, and resume relies on it to restore just these two connections.
    if (m_viewConnected) {
        if (TpPindleViewController* view = TpPindleViewController::current()) {
            view->viewChanged.disconnect(m_transform);
            view->displayScaleChanged.disconnect(m_refreshed);
        }
        m_transform = m_refreshed = nullptr;
    }
    return true;
}

bool TpFillTool::resume() {
    connectPen();
    TpPindleToolManager::enablePad(TpCanvasToolManager::Pad::Color, true);
    // After a suspend only the two dropped connections are made again; connecting the gesture
    // lists too would run their handlers twice. In other states connectView decides, and it does
    // nothing if the view is already connected.
    if (m_viewConnected && m_transform == nullptr) {
        if (TpPindleViewController* view = TpPindleViewController::current()) {
            m_transform = omRTB::connect(view->viewChanged, this, &TpFillTool::viewTransformChanged);
            m_refreshed = omRTB::connect(view->displayScaleChanged, this, &TpFillTool::viewRefreshed);
        }
    } else {
        connectView();
    }
    updateCursor();
    setModeIndicator(modeIndicatorImage());
    return true;
}

void TpFillTool::updateCursor(float x, float y) {
    // The position is remembered even when there is no view to show a cursor.
    m_hover[0] = x, m_hover[1] = y;
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        // Cursor 33 replaces the tool's own while the current layer cannot be painted on.
        view->setCursorId(canPaintOnCurrentLayer() ? cursorId() : 33);
    }
}

// The canvas view hands every sample to the puck before the tools: a press on it, and the moves and
// release that follow it, are the puck's; handing them to it again here would commit its colour twice.
bool TpFillTool::colorPuckTakes(const TpPenEvent& event, int32_t phase) const {
    TpPindleToolManager* m = pindleToolManager();
    if (m == nullptr) {
        return false;
    }
    using Pad = TpCanvasToolManager::Pad;
    // Phase 0 is the press, 1 a move, 2 the release. Only the press tests the position; later
    // phases repeat its answer, so a drag that starts on the puck stays the puck's after leaving
    // it.
    if (phase == 0) {
        m_puckGesture = m->padContainsEvent(Pad::Color, event);
        return m_puckGesture;
    }
    // Read before the reset below, so that the release still belongs to the gesture it ends.
    const bool taken = m_puckGesture;
    if (phase == 2) {
        m_puckGesture = false;
    }
    return taken;
}

bool TpFillTool::colorPuckHovered(const TpPenEvent& event) const {
    TpPindleToolManager* m = pindleToolManager();
    return m != nullptr && m->padHover(TpCanvasToolManager::Pad::Color, event);
}

void TpFillTool::penHover(const TpPenEvent& event) {
    // Over the puck, both the cursor and the remembered hover position stay as they were.
    if (colorPuckHovered(event)) {
        return;
    }
    updateCursor(event.x * event.pixelScale, event.y * event.pixelScale);
}

// These handlers only keep the puck's gesture state current. An override of penDown has to call
// colorPuckTakes with phase 0 itself, as the solid fill does, or a press on the puck goes
// unrecorded.
void TpFillTool::penDown(const TpPenEvent& event) { (void)colorPuckTakes(event, 0); }
void TpFillTool::penMove(const TpPenEvent& event) { (void)colorPuckTakes(event, 1); }
void TpFillTool::penUp(const TpPenEvent& event) { (void)colorPuckTakes(event, 2); }

// Starts a fresh record that inherits mode, stops and the start and end points; region, mask,
// solid colour and dither are not carried over. The previous record is destroyed here, so a
// reference from an earlier call must not be used afterwards.
FillRegionRecord& TpFillTool::newDescription() {
    auto record = std::make_unique<FillRegionRecord>();
    record->mode = m_description->mode;
    record->stops = m_description->stops;
    record->startX = m_description->startX, record->startY = m_description->startY;
    record->endX = m_description->endX, record->endY = m_description->endY;
    m_description = std::move(record);
    return *m_description;
}

// A plain record, so the commit deletes what it was made as; the description's mask moves into it.
FillOperation TpFillTool::takeFillOperation() {
    FillRegionRecord& d = *m_description;
    FillOperation operation;
    operation.rect = d.fillRegion;
    auto params = std::make_unique<GradientFillParams>();
    params->startX = d.startX, params->startY = d.startY, params->endX = d.endX, params->endY = d.endY;
    params->stops = d.stops;
    params->mode = d.mode;
    params->solidColour = d.solidColour;
    params->dither = d.dither;
    params->setRegion(d.fillRegion);
    // The mask is handed on before the description lets go of it; in the reverse order there would
    // be none left to pass.
    params->setMask(d.maskImage.get());
    d.setMask(nullptr);
    operation.state = std::move(params);
    return operation;
}

// ---- solid fill ----------------------------------------------------------------------------------

void TpSolidFillTool::penDown(const TpPenEvent& event) {
    // The puck test comes first because it also records the press; behind the other conditions it
    // would be skipped on a layer that cannot be painted.
    if (colorPuckTakes(event, 0) || !canPaintOnCurrentLayer() || !documentOpen()) {
        return;
    }
    PaintManager& pm = PaintManager::Instance();
    float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    if (pm.ViewToLayer(x, y, kCurrent, kCurrent) == nullptr) {
        return;
    }
    // Opaque black is used when the manager has no brush tool to take the colour from.
    PaintColor color{0.0f, 0.0f, 0.0f, 1.0f};
    if (auto* brush = dynamic_cast<TpBrush*>(toolManager()->getTool(TpToolId::kBrush))) {
        color = brush->brushColor();
    }
    // Nothing is filled here: the recorder receives an action holding the point rounded to whole
    // pixels, so 10.6 becomes 11, with the tolerance, colour and sampling choice of this moment.
    omActionRecorder::instance().submit(
        new TpSolidFillAction(int32_t(x + 0.5f), int32_t(y + 0.5f), tolerance(), color, sampleAllLayers()), true);
}

void TpSolidFillTool::cancelPending(bool deferred) {
    (void)deferred;
    toolManager()->swapToPreviousTool();
}

// Returns false without an open document or when no region is found; otherwise the result is that
// of the commit.
bool TpSolidFillTool::fillAt(int32_t x, int32_t y, int32_t tolerance, const PaintColor& color, bool sampleAllLayers) {
    if (!documentOpen()) {
        return false;
    }
    PaintManager& pm = PaintManager::Instance();
    FillRegionRecord& record = newDescription();
    record.solidColour = packFillColor(color);
    // A copy of the composite is what all layers are sampled from.
    om::RefPtr<ilImage> composite = sampleAllLayers ? pm.FlattenLayerStack(kCurrent, 0) : nullptr;
    const int32_t stack = pm.GetCurrentLayerStackIndex();
    if (pm.GradientFillRegion(x, y, tolerance, record, sampleAllLayers, composite.get(), kCurrent, stack) == nullptr) {
        // A failed search must not leave a mask behind in the description, which outlives this
        // call.
        record.setMask(nullptr);
        return false;
    }
    if (pm.IsInProxyMode(kCurrent)) {
        // Proxy mode is left before the layer handle is fetched, so the handle is taken from the
        // state the commit will work on.
        pm.ExitProxyMode(kCurrent);
    }
    const int64_t handle = pm.GetLayerHandle(kCurrent, kCurrent, true);
    FillOperation operation = takeFillOperation();
    // Kept aside because the operation is passed to the run before the finishing step needs the
    // rectangle; putting it back makes that step independent of what the run leaves there.
    const ilTile rect = operation.rect;
    const bool committed = pm.RunFillOperation(operation, handle, kCurrent);
    // The layer's display is brought up to date over the filled rectangle.
    operation.rect = rect;
    // Runs even if the commit failed; the caller still gets the commit's own result.
    pm.FinishFillOperation(operation, handle, kCurrent);
    return committed;
}
