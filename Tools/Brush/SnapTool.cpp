/*
 * Turns a guide's pen samples into a recorded snap action and turns that action's performed events
 * back into brush strokes. A pen-down creates the action, moves add to it while it exists, and the
 * release closes it and hands it to the recorder. The performed events return through the float
 * overloads at the end, which rebuild a pen sample and pass it to the guide's virtual handlers;
 * those may call the brush stroke methods. The state field decides whether the end of a stroke
 * also ends one in the brush.
 */
#include "Tools/Brush/SnapTool.h"

#include "Canvas/Input/PenEvent.h"
#include "Canvas/View/ToolManagerSeam.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"

namespace {

TpSnapTool* g_current = nullptr;

omToolManager* toolManager() {
    return dynamic_cast<TpPindleToolManager*>(TpCanvasToolManager::current());
}

// Null without a tool manager or when the tool is of another type, so callers must check; the
// stroke methods then leave the brush alone.
TpBrush* brushTool() {
    omToolManager* manager = toolManager();
    return manager != nullptr ? dynamic_cast<TpBrush*>(manager->getTool(TpCanvasToolManager::kBrushTool)) : nullptr;
}

TpGesturePen snapToolGesturePen(const TpPenEvent& pen) {
    return TpGesturePen{pen.x, pen.y, pen.pixelScale, pen.pressure, pen.rotation, pen.altitude, pen.azimuth,
                        uint32_t(pen.modifiers)};
}

// Pixel scale 1 keeps the position unchanged when the brush stroke methods multiply by it.
TpPenEvent replayed(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
    return TpPenEvent(x, y, pressure, rotation, altitude, azimuth, 0, TpPenDevice::kNone, 1.0f);
}

}  // namespace

TpSnapTool::~TpSnapTool() {
    dropAction();
    // A guide already replaced by another must not clear its successor's registration.
    if (g_current == this) {
        clearCurrent();
    }
}

void TpSnapTool::setCurrent(TpSnapTool* tool) {
    g_current = tool;
    TpSnapActionTarget::setCurrent(tool);
}

TpSnapTool* TpSnapTool::current() { return g_current; }

void TpSnapTool::clearCurrent() {
    g_current = nullptr;
    TpSnapActionTarget::setCurrent(nullptr);
}

bool TpSnapTool::isPanZoomActive() {
    omToolManager* manager = toolManager();
    return manager != nullptr && manager->isToolActive(TpCanvasToolManager::kPanZoomTool);
}

void TpSnapTool::dropAction() {
    if (m_action != nullptr) {
        // The recorder has to let go of the action before it is deleted.
        omActionRecorder::instance().forget(m_action);
        delete m_action;
        m_action = nullptr;
    }
}

void TpSnapTool::beginSnapStroke(const TpPenEvent& pen) {
    // What is left of an interrupted stroke is neither recorded nor kept.
    dropAction();
    // Handle drags skip the layer check and the colour history, as they paint nothing. On a layer
    // that refuses paint no action is made, so the following moves return false and the release
    // does nothing.
    if (!isOnHandle(pen)) {
        TpBrush* brush = brushTool();
        if (brush != nullptr && !brush->canPaintOnCurrentLayer()) {
            return;
        }
        if (brush != nullptr) {
            brush->addBrushColorToHistory();
        }
    }
    m_action = new TpSnapAction();
    m_action->recordBegin(0, 0);
    // The action may have been dropped by what the performed events did.
    if (m_action != nullptr) {
        m_action->recordPress(snapToolGesturePen(pen));
    }
}

bool TpSnapTool::continueSnapStroke(const TpPenEvent& pen) {
    if (m_action == nullptr) {
        return false;
    }
    m_action->recordDrag(snapToolGesturePen(pen));
    return true;
}

void TpSnapTool::endSnapStroke(const TpPenEvent& pen) {
    if (m_action == nullptr) {
        return;
    }
    TpSnapAction* action = m_action;
    action->recordRelease(snapToolGesturePen(pen));
    action->recordEnd(0, 0);
    // Ownership ends here: cleared before the submit, the pointer can no longer be deleted by
    // dropAction.
    m_action = nullptr;
    omActionRecorder::instance().submit(action, false);
}

void TpSnapTool::startBrushStroke(const TpPenEvent& pen) {
    m_state = kPainting;
    if (TpBrush* brush = brushTool()) {
        const float s = pen.pixelScale;
        // The press passes fixed pressure 1 and zero angles; real values arrive with the samples.
        // At pixel scale 2, x 100 becomes 200.
        brush->beginStroke(pen.x * s, pen.y * s, 1.0f, 0.0f, 0.0f, 0.0f, uint32_t(pen.modifiers));
    }
}

void TpSnapTool::continueBrushStroke(const TpPenEvent& pen) {
    if (TpBrush* brush = brushTool()) {
        const float s = pen.pixelScale;
        brush->addStrokeSample(pen.x * s, pen.y * s, pen.pressure, pen.rotation, pen.altitude, pen.azimuth);
    }
}

void TpSnapTool::endBrushStroke() {
    // After a handle drag no brush stroke is open, so only the state is reset.
    if (m_state == kPainting) {
        if (TpBrush* brush = brushTool()) {
            brush->endStroke(0.0f, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f);
        }
    }
    m_state = kIdle;
}

void TpSnapTool::snapStrokeDown(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                                uint32_t modifiers) {
    // Stored before forwarding, so the guide's handler can already read it.
    m_downModifiers = modifiers;
    snapStrokeDown(replayed(x, y, pressure, rotation, altitude, azimuth));
}

void TpSnapTool::snapStrokeMove(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
    snapStrokeMove(replayed(x, y, pressure, rotation, altitude, azimuth));
}

void TpSnapTool::snapStrokeUp(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
    snapStrokeUp(replayed(x, y, pressure, rotation, altitude, azimuth));
}
