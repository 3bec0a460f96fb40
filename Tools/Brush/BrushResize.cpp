/*
 * Turns pen movement into changes of the current brush's size, opacity or slant, and runs the
 * on-canvas pad that starts such a drag. A press on the pad's centre, or anywhere while its key
 * flag is set, makes tool 9 the temporary tool, sets the drag going and passes the pen events on.
 * The tool wraps the drag in a recorded action, and the gesture's press, drag and release lead to
 * beginDrag, dragTo and endDrag, in playback too. Values are read from and written to the
 * installed editor's rows, row 0 for size and row 1 for opacity.
 */
#include "Tools/Brush/BrushResize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Base/PlatformHooks.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/PaintingActions.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolViewServices.h"
#include "XML/UserPreferences.h"

namespace {

constexpr float kPadSide = 92.0f;
// Pixels, used twice: the distance at which a drag's direction is decided, and the length of one
// unit of movement in applyDrag.
constexpr float kDecisionDistance = 15.0f;
constexpr float kLargestRadius = 511.0f;
constexpr int32_t kEraserEndCommand = 10;

// Not owned: install only stores the pointer, and it may be null, so users of current() test it
// before each use.
TpBrushResizeEditor* g_editor = nullptr;
// The command whose key is held now. A drag works from the copy taken in beginDrag, not from this.
int32_t g_heldCommand = 0;

// The members are references to the registered preferences, so an assignment through resizePrefs()
// changes the preference itself and needs no copying back.
struct ResizePreferences {
    omPreferencePoint& position = omUserPreference::registerPoint(u"Brush Resize Pad Position", {92, 32767});
    bool& visible = omUserPreference::registerBool(u"Brush Resize Pad Visible", true, 0);
    bool& opacity = omUserPreference::registerBool(u"Enable Brush Resize Opacity", true, 0);
};

// The function-local static registers the three preferences once, on first use, rather than during
// static initialisation.
ResizePreferences& resizePrefs() {
    static ResizePreferences p;
    return p;
}

// One decimal, so 12.34 reads "12.3". The characters are plain ASCII and can be widened one by
// one; snprintf cuts an overlong number to the buffer and still terminates it.
std::u16string formatValue(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(value));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

float dpiScale() { return TpToolViewServices::current().dpiScale(); }

// The size grows at the rate 2 e(a) b / 511 per 15 pixels, where e(a) rises with the size a. Taking one
// step of that rate per motion event made the end size depend on how many events the movement came in
// (fewer, coalesced events gave a smaller brush); the rate is integrated over the movement instead, so
// any split of the same movement ends at the same size. Within [3, 0.2 b) e is linear in a, so there
// e grows exponentially with the movement; elsewhere it is constant.
float sizeAfterDrag(float size, float maximum, float units) {
    // b is the row's maximum and v counts units of 15 pixels. With b = 511, k is 2, so a size of
    // 200 moved by one unit ends at 200 + 1.5 * 2 = 203.
    const double b = maximum, k = 2.0 * b / kLargestRadius;
    double a = size, v = units;
    if (!std::isfinite(a) || !std::isfinite(v) || !std::isfinite(b)) {
        return size;
    }
    // A small range grows at one constant rate: the middle band runs from 3 to 0.2 b, which is
    // empty at b = 15 and only 3 to 4 at b = 20.
    if (b <= 20.0) {
        return float(a + 1.3 * k * v);
    }
    const double low = 3.0, high = 0.2 * b;
    const double slope = 1.4 / high;  // de/da in the middle band; k * slope = 14 / 511
    // The rate is 0.1 at low and climbs to just under 1.5 at high (1.459 for b = 511). It stays
    // positive within the band, which the logarithm in across needs.
    const auto rate = [&](double at) { return 0.1 + slope * (at - low); };
    // Closed-form solution of the linear rate: the rate is multiplied by exp(k * slope * by) and
    // then turned back into a size. A movement of 0 gives the starting size again.
    const auto middle = [&](double from, double by) {
        return low + (rate(from) * std::exp(k * slope * by) - 0.1) / slope;
    };
    // Movement (in units) that takes the middle band's size from one value to another.
    const auto across = [&](double from, double to) { return std::log(rate(to) / rate(from)) / (k * slope); };
    // Growing: each band uses up the movement needed to reach its upper edge and passes the rest
    // to the next band, so one long movement may cross all three.
    if (v > 0.0) {
        if (a < low) {
            const double need = (low - a) / (0.1 * k);
            if (v <= need) {
                return float(a + 0.1 * k * v);
            }
            a = low, v -= need;
        }
        if (a < high) {
            const double need = across(a, high);
            if (v <= need) {
                return float(middle(a, v));
            }
            a = high, v -= need;
        }
        return float(a + 1.5 * k * v);
    }
    // Shrinking mirrors this with negative need values, so v >= need means the movement ends
    // inside the band. For b = 511, size 103.2 and v = -1, reaching 102.2 takes -0.333 and the
    // remaining -0.667 leads through the middle band to about 100.3.
    if (a > high) {
        const double need = (high - a) / (1.5 * k);
        if (v >= need) {
            return float(a + 1.5 * k * v);
        }
        a = high, v -= need;
    }
    if (a > low) {
        const double need = across(a, low);
        if (v >= need) {
            return float(middle(a, v));
        }
        a = low, v -= need;
    }
    // The result may fall below the row's minimum, even below zero; sizeStep clamps it.
    return float(a + 0.1 * k * v);
}

// The context is the tool itself, so the timer must be stopped before the tool goes away; the
// destructor does that.
void labelTimerTick(void* context) { static_cast<TpBrushResizeTool*>(context)->labelTimerFired(); }
void fadeTimerTick(void*) { TpBrushResizePad::instance().fadeTick(); }

}  // namespace

TpBrushResizeEditor* TpBrushResizeEditor::current() { return g_editor; }
void TpBrushResizeEditor::install(TpBrushResizeEditor* editor) { g_editor = editor; }

// ---- the tool -----------------------------------------------------------------------------------------

// The pad sets the drag going before the pen reaches the tool; a replay has no pad, so the recorded press
// and release set it themselves.
class TpBrushResizeTool::Gesture final : public TpGestureTool {
public:
    explicit Gesture(TpBrushResizeTool& tool) : m_tool(tool) {}
    void begin(TpPersistentLayerStackAction&) override {
        m_tool.m_sizeMode = m_tool.m_opacityMode = m_tool.m_decided = false;
    }
    // dragTo ignores movement until the drag is active, so in playback the flag is set here,
    // before the first recorded move.
    void press(float x, float y) override {
        if (omActionRecorder::instance().isPlaying()) {
            m_tool.setDragActive(true);
        }
        m_tool.beginDrag(x, y);
    }
    void drag(float x, float y) override { m_tool.dragTo(x, y); }
    void release(float, float) override {
        m_tool.endDrag();
        if (omActionRecorder::instance().isPlaying()) {
            m_tool.setDragActive(false);
        }
    }

private:
    TpBrushResizeTool& m_tool;
};

namespace {

// The coordinates stay unscaled with pixelScale beside them, whereas penMove's direct call to
// dragTo multiplies them first.
TpGesturePen gesturePen(const TpPenEvent& event) {
    return TpGesturePen{event.x,        event.y,        event.pixelScale, event.pressure,
                        event.rotation, event.altitude, event.azimuth,    uint32_t(event.modifiers)};
}

}  // namespace

TpBrushResizeTool::TpBrushResizeTool(omToolManager* manager)
    : TpTool(manager, true), m_gesture(std::make_unique<Gesture>(*this)) {
    TpGestureTool::install(id(), m_gesture.get());
}

// An action still pending is dropped, not submitted, and the recorder is told to forget it before
// it is deleted. The gesture is uninstalled while it still exists, since the member is destroyed
// only after this body.
TpBrushResizeTool::~TpBrushResizeTool() {
    if (m_action != nullptr) {
        omActionRecorder::instance().forget(m_action);
        delete m_action;
        m_action = nullptr;
    }
    TpGestureTool::uninstall(id(), m_gesture.get());
    platformStopTimer(m_labelTimer);
    m_labelTimer = 0;
}

// m_action is cleared before the action is ended and submitted, so a nested call, such as one from
// deactivate, finds null and cannot submit it twice. Without a pending action this does nothing.
void TpBrushResizeTool::submitAction() {
    TpBrushResizeAction* action = m_action;
    m_action = nullptr;
    if (action != nullptr) {
        action->recordEnd(0, 0);
        omActionRecorder::instance().submit(action, false);
    }
}

void TpBrushResizeTool::setHeldCommand(int32_t command) { g_heldCommand = command; }
int32_t TpBrushResizeTool::heldCommand() { return g_heldCommand; }
void TpBrushResizeTool::setOpacityEnabled(bool on) { resizePrefs().opacity = on; }

// Without a manager the brush tool counts as inactive.
bool TpBrushResizeTool::brushToolIsInactive() const {
    return toolManager() == nullptr || !toolManager()->isToolActive(0);
}

// Pen down, up and move go through TpTool's feed functions, while both hover lists call onHover
// directly. The five handles are kept because disconnectListeners needs them.
void TpBrushResizeTool::connectListeners() {
    TpPindleToolManager* m = pindleToolManager();
    if (m == nullptr) {
        return;
    }
    m_down = omRTB::connect(m->penDownCallbacks, static_cast<TpTool*>(this), &TpTool::feedPenDown);
    m_up = omRTB::connect(m->penUpCallbacks, static_cast<TpTool*>(this), &TpTool::feedPenUp);
    m_move = omRTB::connect(m->penMoveCallbacks, static_cast<TpTool*>(this), &TpTool::feedPenMove);
    m_hover = omRTB::connect(m->penHoverCallbacks, this, &TpBrushResizeTool::onHover);
    m_lagoon = omRTB::connect(m->lagoonHoverCallbacks, this, &TpBrushResizeTool::onHover);
}

void TpBrushResizeTool::disconnectListeners() {
    TpPindleToolManager* m = pindleToolManager();
    if (m == nullptr) {
        return;
    }
    m->penDownCallbacks.disconnect(m_down);
    m->penUpCallbacks.disconnect(m_up);
    m->penMoveCallbacks.disconnect(m_move);
    m->penHoverCallbacks.disconnect(m_hover);
    m->lagoonHoverCallbacks.disconnect(m_lagoon);
    m_down = m_up = m_move = m_hover = m_lagoon = nullptr;
}

bool TpBrushResizeTool::activate() {
    if (!listenersConnected()) {
        connectListeners();
        setListenersConnected(true);
    }
    m_startCommand = TpBrush::currentCommand();
    float pixelScale = 1.0f;
    // A provisional start point: beginDrag replaces it with the place of the press.
    TpToolViewServices::current().cursorPosition(m_start[0], m_start[1], pixelScale);
    setActive(true);
    return true;
}

// Ends whatever is in progress: a pending action is submitted first, then the listeners, drag
// flags and label are cleared. penDown allows for this running while its own steps are being
// performed.
bool TpBrushResizeTool::deactivate() {
    submitAction();
    if (listenersConnected()) {
        disconnectListeners();
        setListenersConnected(false);
    }
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->setCursorId(1);
    }
    m_dragActive = m_dragging = false;
    m_sizeMode = m_opacityMode = m_decided = false;
    hideLabel();
    setActive(false);
    TpToolViewServices::current().redrawCanvas();
    return true;
}

// Suspending is a full deactivation plus one extra pen-up listener, which is not among the five
// that disconnectListeners removes; resume has to take it off.
bool TpBrushResizeTool::suspend() {
    deactivate();
    // Lifting the pen still ends the temporary tool.
    if (TpPindleToolManager* m = pindleToolManager()) {
        m_endOnUp = omRTB::connect(m->penUpCallbacks, this, &TpBrushResizeTool::endTemporaryOnUp);
    }
    return true;
}

bool TpBrushResizeTool::resume() {
    if (TpPindleToolManager* m = pindleToolManager(); m != nullptr && m_endOnUp != nullptr) {
        m->penUpCallbacks.disconnect(m_endOnUp);
        m_endOnUp = nullptr;
    }
    return activate();
}

void TpBrushResizeTool::penDown(const TpPenEvent& event) {
    submitAction();
    // Switched before the drag's action exists, so that the recording holds the switch first and a
    // replay selects the eraser before its batch begins too.
    switchToEraserEnd();
    // Tells beginDrag that the eraser switch is already settled, so that it does not submit a
    // second one for this press. beginDrag clears the flag again.
    m_eraserDecided = true;
    m_action = new TpBrushResizeAction(true);
    m_action->recordBegin(0, 0);
    // The performed steps may have ended the tool and its action.
    if (m_action != nullptr) {
        m_action->recordPress(gesturePen(event));
    }
}

// With an action pending the move is recorded and reaches dragTo through the gesture; without one
// it goes there directly, scaled here.
void TpBrushResizeTool::penMove(const TpPenEvent& event) {
    if (m_action != nullptr) {
        m_action->recordDrag(gesturePen(event));
    } else {
        dragTo(event.x * event.pixelScale, event.y * event.pixelScale);
    }
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->flushPenInput();
    }
}

// The drag is ended and its action submitted before the temporary tool ends, because that may
// deactivate this tool.
void TpBrushResizeTool::penUp(const TpPenEvent& event) {
    if (m_action != nullptr) {
        m_action->recordRelease(gesturePen(event));
        submitAction();
    } else {
        endDrag();
    }
    if (toolManager() != nullptr) {
        toolManager()->endTemporaryTool();
    }
}

// Hovering counts as movement, so a drag does not depend on pen contact. Outside an active drag
// dragTo discards it.
void TpBrushResizeTool::onHover(const TpPenEvent& event) { penMove(event); }

void TpBrushResizeTool::endTemporaryOnUp(const TpPenEvent& event) {
    (void)event;
    if (toolManager() != nullptr) {
        toolManager()->endTemporaryTool();
    }
}

void TpBrushResizeTool::setPadEnabled(bool on) {
    m_padEnabled = on;
    TpBrushResizePad::instance().setEnabled(on);
}

void TpBrushResizeTool::beginDrag(float x, float y) {
    // m_start stays at the press, as the anchor for the direction test and the outline; m_last
    // moves along with the applied movement.
    m_start[0] = m_last[0] = x;
    m_start[1] = m_last[1] = y;
    m_sizeMode = m_opacityMode = m_decided = false;
    m_opacityChanged = false;
    m_dragging = true;
    // The key held at the press chooses what the whole drag changes: its release may be handled before
    // the drag's last (coalesced) moves, which must not turn an opacity drag into a size drag.
    m_dragCommand = g_heldCommand;
    // A playback replays the recorded switch on its own.
    if (!m_eraserDecided && !omActionRecorder::instance().isPlaying()) {
        switchToEraserEnd();
    }
    m_eraserDecided = false;
    // The resizing flag and the editor's size gesture opened here are closed again in endDrag.
    if (TpBrush* brush = TpBrush::liveBrush()) {
        brush->setResizing(true);
    }
    if (TpBrushResizeEditor* editor = TpBrushResizeEditor::current()) {
        editor->beginSizeGesture();
    }
}

// The eraser end resizes the hard eraser: it must be the current brush before the editor's batch begins,
// or the batch would edit the brush the eraser replaced.
void TpBrushResizeTool::switchToEraserEnd() {
    TpPindleViewController* view = TpPindleViewController::current();
    // Remembered for the whole drag, so that endDrag goes back to the previous brush only if this
    // switch was made.
    m_eraserSwitched = (view != nullptr && view->eraserInUse()) || TpBrush::isEraserEnd();
    if (m_eraserSwitched) {
        omActionRecorder::instance().submit(new TpChangeBrushAction(uint32_t(kEraserEndCommand), 1, nullptr), true);
    }
}

void TpBrushResizeTool::dragTo(float x, float y) {
    if (!m_dragActive || !std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    // A skipped move leaves m_last alone, so slow movement adds up until it reaches a pixel on
    // either axis instead of being lost.
    if (std::fabs(x - m_last[0]) < 1.0f && std::fabs(y - m_last[1]) < 1.0f) {
        return;
    }
    // With opacity turned off there is nothing to choose, so the drag changes the size at once,
    // without the 15 pixel wait.
    if (!resizePrefs().opacity) {
        m_sizeMode = true, m_opacityMode = false, m_decided = true;
    } else if (!m_decided) {
        const float dx = x - m_start[0], dy = y - m_start[1];
        if (std::fabs(dx) < kDecisionDistance && std::fabs(dy) < kDecisionDistance) {
            return;
        }
        // The longer axis wins and a tie means opacity: (20, -16) chooses size, (16, 16) opacity.
        // m_last is still the press point here, so the first step includes the movement made while
        // undecided.
        m_sizeMode = std::fabs(dx) > std::fabs(dy);
        m_opacityMode = !m_sizeMode;
        m_decided = true;
    }
    applyDrag(x, y);
}

void TpBrushResizeTool::applyDrag(float x, float y) {
    TpBrushResizeEditor* editor = TpBrushResizeEditor::current();
    if (editor == nullptr) {
        return;
    }
    editor->ensureRows();
    TpBrushResizePad& pad = TpBrushResizePad::instance();
    // Each applied move takes away half, so the pad goes from 1 to 0.5 to 0 in two moves; endDrag
    // sets it back to 1.
    pad.setFadeFactor(std::max(0.0f, pad.fadeFactor() - 0.5f));
    const float dx = (x - m_last[0]) / kDecisionDistance;
    const float dy = (y - m_last[1]) / kDecisionDistance;
    // Only the longer axis counts, with its sign: 30 pixels left and 10 down gives dx = -2, dy =
    // 0.67 and v = -2.
    const float v = std::fabs(dx) >= std::fabs(dy) ? dx : dy;
    // The command captured at the press outranks the direction; the size and opacity modes decide
    // only when it is neither of these two.
    switch (m_dragCommand) {
    case kChangeOpacityCommand:
        opacityStep(v);
        m_sizeMode = false;
        break;
    case kAdjustSlantCommand:
        slantStep(v);
        m_sizeMode = m_opacityMode = false;
        break;
    default:
        if (m_sizeMode) {
            sizeStep(v);
        } else if (m_opacityMode) {
            opacityStep(v);
        }
        break;
    }
    // The preview stays at the press point, so the outline changes in place while the pen moves
    // away.
    if (TpBrush* brush = TpBrush::liveBrush()) {
        brush->previewAt(m_start[0], m_start[1], 0.0f, 90.0f, 0.0f);
    }
    if ((dx < 0.0f || dy < 0.0f) && editor->rowCount() > 0) {
        // The outline shrank: take away the largest one it may have left.
        const float r = std::ceil(::scaleToView(editor->rowInfo(0).maximum)) + 2.0f;
        // The bound is tested before the conversion, as a float outside the range of int32_t has
        // no defined integer result.
        if (std::isfinite(r) && r < 1e6f) {
            const int32_t ir = int32_t(r);
            invalidate(ilTile{int32_t(m_start[0]) - ir, int32_t(m_start[1]) - ir, 0, 2 * ir, 2 * ir, 1});
        }
    }
    // Advanced only after the step is applied, so each stretch of movement is used once.
    m_last[0] = x;
    m_last[1] = y;
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->flushPenInput();
    }
}

// Each step starts from the row's present value, not from the value at the press. A drag that has
// run past a limit therefore responds as soon as it turns back.
void TpBrushResizeTool::sizeStep(float v) {
    TpBrushResizeEditor* editor = TpBrushResizeEditor::current();
    if (editor == nullptr || editor->rowCount() < 1) {
        return;
    }
    const TpBrushParameterInfo p = editor->rowInfo(0);
    float value = std::clamp(sizeAfterDrag(p.value, p.maximum, v), p.minimum, p.maximum);
    editor->setRowValue(0, value, true);
    showLabel(std::u16string(p.label.c_str()), value, false);
}

void TpBrushResizeTool::opacityStep(float v) {
    TpBrushResizeEditor* editor = TpBrushResizeEditor::current();
    if (editor == nullptr || editor->rowCount() < 2) {
        return;
    }
    const TpBrushParameterInfo p = editor->rowInfo(1);
    // Two of the row's steps per 15 pixels: with a step of 1, a value of 50 and 30 pixels of
    // movement, the result is 54.
    float value = std::clamp(p.value + 2.0f * p.step * v, p.minimum, p.maximum);
    editor->setRowValue(1, value, true);
    m_opacityChanged = true;
    showLabel(std::u16string(p.label.c_str()), value, false);
}

void TpBrushResizeTool::slantStep(float v) {
    TpBrushResizeEditor* editor = TpBrushResizeEditor::current();
    TpBrushParameterInfo p;
    if (editor == nullptr || !editor->rotationParameter(p)) {
        return;
    }
    // Two degrees per 15 pixels, stopping at the ends rather than wrapping: 359 plus 2 gives 360,
    // not 1.
    float value = std::clamp(p.value + 2.0f * v, 0.0f, 360.0f);
    editor->setRotation(value, true);
    showLabel(std::u16string(p.label.c_str()), value, false);
}

// The editor's gesture is closed while the resized brush is still current; only afterwards does
// the eraser give way to the previous brush.
void TpBrushResizeTool::endDrag() {
    if (TpBrushResizeEditor* editor = TpBrushResizeEditor::current()) {
        editor->endSizeGesture();
    }
    hideLabel();
    m_dragging = false;
    if (TpBrush* brush = TpBrush::liveBrush()) {
        brush->setResizing(false);
    }
    TpBrushResizePad& pad = TpBrushResizePad::instance();
    pad.setEnabled(true);
    pad.setFadeFactor(1.0f);
    if (m_eraserSwitched) {
        // Cleared before submitting, so a nested endDrag cannot submit the return to the previous
        // brush again.
        m_eraserSwitched = false;
        omActionRecorder::instance().submit(new TpLastBrushAction(true), true);
    }
    m_sizeMode = m_opacityMode = m_decided = false;
    m_dragCommand = 0;
}

// Changes the size by one step that grows with the size, as a complete gesture of its own, outside
// any pen drag.
void TpBrushResizeTool::stepSize(bool increase) {
    TpBrushResizeEditor* editor = TpBrushResizeEditor::current();
    if (editor == nullptr) {
        return;
    }
    editor->ensureRows();
    if (editor->rowCount() < 1) {
        return;
    }
    m_sizeMode = true;
    const TpBrushParameterInfo p = editor->rowInfo(0);
    const float a = p.value;
    // The base shifts the thresholds, so a step down from exactly 10 is 1 and a step up from 10 is 5.
    const float b = increase ? 0.0f : 0.001f;
    // Applies from 500 upwards. Below that the first matching limit decides: growing from 60 adds
    // 10, from 0.5 adds 0.1.
    float d = 150.0f;
    if (a < b + 1) {
        d = 0.1f;
    } else if (a < b + 10) {
        d = 1;
    } else if (a < b + 50) {
        d = 5;
    } else if (a < b + 100) {
        d = 10;
    } else if (a < b + 200) {
        d = 25;
    } else if (a < b + 300) {
        d = 50;
    } else if (a < b + 400) {
        d = 80;
    } else if (a < b + 500) {
        d = 120;
    }
    float value = increase ? a + d : a - d;
    // The limits are fixed here, not taken from the row: 500 + 150 becomes 511, and 0.1 - 0.1
    // stays at 0.1. The finite test comes first because clamp would let a NaN through.
    value = std::isfinite(value) ? std::clamp(value, 0.1f, kLargestRadius) : 0.1f;
    editor->beginSizeGesture();
    editor->setRowValue(0, value, true);
    // Forced, since outside a drag showLabel would otherwise leave the label hidden.
    showLabel(std::u16string(p.label.c_str()), value, true);
    if (TpBrush* brush = TpBrush::liveBrush()) {
        float x = 0, y = 0, pixelScale = 1;
        TpToolViewServices::current().cursorPosition(x, y, pixelScale);
        const float s = dpiScale();
        brush->previewAt(x * s, y * s, 0.0f, 90.0f, 0.0f);
    }
    editor->endSizeGesture();
    // Restarting the timer keeps the label up for a second after the last of several quick steps.
    platformStopTimer(m_labelTimer);
    m_labelTimer = platformStartTimer(1000, &labelTimerTick, this);
}

// Stopping the timer in its own callback makes it fire once per step.
void TpBrushResizeTool::labelTimerFired() {
    hideLabel();
    platformStopTimer(m_labelTimer);
    m_labelTimer = 0;
}

// The text is the name and value, such as "Size: 12.5". It is always rebuilt, but shown only
// during a drag or when forced.
void TpBrushResizeTool::showLabel(const std::u16string& name, float value, bool force) {
    m_label = name + u": " + formatValue(value);
    m_labelShown = (force || m_dragging) && !m_label.empty();
}

void TpBrushResizeTool::hideLabel() { m_labelShown = false; }

// ---- the pad ------------------------------------------------------------------------------------------

TpBrushResizePad::TpBrushResizePad() : TpPadView({0, 0}) {
    setState(resizePrefs().visible ? kShown : kHidden);
    TpPadView::setEnabled(false);
}

TpBrushResizePad& TpBrushResizePad::instance() {
    static TpBrushResizePad pad;
    return pad;
}

// The fade is stopped first, so no later tick can change the factor set below. The stored position
// and visibility are kept.
void TpBrushResizePad::reset() {
    stopFade();
    setState(resizePrefs().visible ? kShown : kHidden);
    TpPadView::setEnabled(false);
    m_pressed = kOutside;
    m_press[0] = m_press[1] = 0;
    m_downEvent = TpPenEvent();
    m_padDrag = m_keyDrag = m_closeArmed = false;
    m_fade = 1.0f;
    m_fadeStep = 0.0f;
    m_window[0] = m_window[1] = 0;
}

// Rounds to the nearest pixel: the side of 92 becomes 138 at a scale of 1.5.
int32_t TpBrushResizePad::scaled(float units) const { return int32_t(std::lround(units * dpiScale())); }

int32_t TpBrushResizePad::side() const { return scaled(kPadSide); }

void TpBrushResizePad::setWindowSize(int32_t width, int32_t height) {
    m_window[0] = width;
    m_window[1] = height;
}

void TpBrushResizePad::origin(int32_t windowWidth, int32_t windowHeight, int32_t out[2]) const {
    // The stored point may lie outside the window (the default's y of 32767 means "at the top"): the
    // pad is held inside, so it never starts out of sight.
    const omPreferencePoint& p = resizePrefs().position;
    const int32_t s = side();
    // In an 800 by 600 window at scale 1 the default point gives (92, 508). The inner max keeps
    // the clamp range valid when the window is smaller than the pad, which then sits at 0. The
    // stored point is not changed, so a larger window can bring it back.
    out[0] = std::clamp(p.x, 0, std::max(0, windowWidth - s));
    out[1] = std::clamp(p.y, 0, std::max(0, windowHeight - s));
}

// Falls back to the current view's client box until a positive window size is set. With neither
// available the origin is (0, 0).
void TpBrushResizePad::windowOrigin(int32_t out[2]) const {
    int32_t w = m_window[0], h = m_window[1];
    if (w <= 0 || h <= 0) {
        if (TpLSVBase* view = TpToolViewServices::current().currentStackView()) {
            const ilTile box = view->clientBox();
            w = box.nx, h = box.ny;
        }
    }
    origin(w, h, out);
}

bool TpBrushResizePad::contains(int32_t x, int32_t y) const {
    if (mode() == kHidden) {
        return false;
    }
    int32_t at[2];
    windowOrigin(at);
    return regionAt(x - at[0], y - at[1]) != kOutside;
}

// Null when there is no live brush, no manager, or tool 9 is of another type; callers have to test
// it.
TpBrushResizeTool* TpBrushResizePad::tool() const {
    TpBrush* brush = TpBrush::liveBrush();
    if (brush == nullptr || brush->toolManager() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<TpBrushResizeTool*>(brush->toolManager()->getTool(9));
}

void TpBrushResizePad::beginDrag(const TpPenEvent& event) {
    m_padDrag = true;
    TpBrushResizeTool* resize = tool();
    if (resize == nullptr) {
        return;
    }
    resize->toolManager()->beginTemporaryTool(9);
    // Set before the press is passed on, because dragTo drops movement while the drag is inactive.
    resize->setDragActive(true);
    resize->penDown(event);
}

// The result tells whether the pad took the press. With the key flag set, a press anywhere starts
// a drag, even if the pad is hidden.
bool TpBrushResizePad::penDown(const TpPenEvent& event) {
    if (!isEnabled()) {
        return false;
    }
    if (m_keyDrag) {
        m_downEvent = event;
        beginDrag(event);
        return true;
    }
    if (mode() == kHidden) {
        return false;
    }
    int32_t at[2];
    windowOrigin(at);
    const int32_t px = int32_t(event.x * event.pixelScale), py = int32_t(event.y * event.pixelScale);
    m_pressed = regionAt(px - at[0], py - at[1]);
    switch (m_pressed) {
    case kCentre:
        m_press[0] = px, m_press[1] = py;
        setState(kResizing);
        // Fades out in three ticks of 10 ms: 1, 0.55, 0.1, 0.
        fade(-0.45f);
        m_downEvent = event;
        beginDrag(event);
        // penMove refuses input while the pad is disabled, so it is enabled again once the
        // temporary tool has started.
        setEnabled(true);
        return true;
    case kHandle:
        m_press[0] = px, m_press[1] = py;
        setState(kMoving);
        return true;
    case kClose:
        // Only armed here: penUp hides the pad if the pen is also lifted over the close region, so
        // sliding off cancels.
        m_closeArmed = true;
        return true;
    default:
        return false;
    }
}

bool TpBrushResizePad::penMove(const TpPenEvent& event) {
    if (!isEnabled() || (mode() != kResizing && mode() != kMoving && !m_keyDrag)) {
        return false;
    }
    const int32_t px = int32_t(event.x * event.pixelScale), py = int32_t(event.y * event.pixelScale);
    if (mode() == kMoving) {
        int32_t at[2];
        windowOrigin(at);
        // m_press holds the previous event's point, so this adds only the latest movement: origin
        // 100, last 120, now 125 gives 105. Starting from the clamped origin moves the pad from
        // where it is shown, even if the stored point lies outside the window.
        setPosition(at[0] + px - m_press[0], at[1] + py - m_press[1]);
    } else if (TpBrushResizeTool* resize = tool()) {
        resize->penMove(event);
    }
    m_press[0] = px, m_press[1] = py;
    return true;
}

bool TpBrushResizePad::penUp(const TpPenEvent& event) {
    m_padDrag = false;
    if (m_keyDrag) {
        if (TpBrushResizeTool* resize = tool()) {
            resize->setDragActive(false);
            resize->penUp(event);
        }
        return true;
    }
    if (m_closeArmed) {
        m_closeArmed = false;
        int32_t at[2];
        windowOrigin(at);
        const int32_t px = int32_t(event.x * event.pixelScale), py = int32_t(event.y * event.pixelScale);
        if (regionAt(px - at[0], py - at[1]) == kClose) {
            setShown(false);
        }
        return true;
    }
    if (mode() == kMoving) {
        TpToolViewServices::current().redrawCanvas();
    } else if (mode() != kResizing) {
        return false;
    }
    // Read before setState replaces the mode. A release after moving the pad must not reach the
    // tool, which received no press.
    const bool fromCentre = mode() == kResizing;
    setState(kShown);
    if (TpBrushResizeTool* resize = tool()) {
        resize->setDragActive(false);
        if (fromCentre) {
            resize->penUp(event);
        }
    }
    // Returns from 0 to 1 in two ticks, and also replaces a fade-out from the press that is still
    // running.
    fade(0.5f);
    return true;
}

// Stored unclamped; origin holds the pad inside the window whenever the point is read.
void TpBrushResizePad::setPosition(int32_t x, int32_t y) { resizePrefs().position = {x, y}; }

// Also saves the choice, unlike the plain setState calls elsewhere, which leave the preference
// alone.
void TpBrushResizePad::setShown(bool shown) {
    setState(shown ? kShown : kHidden);
    resizePrefs().visible = shown;
}

// The flag is set only while tool 0 is active on the live brush; otherwise the key has no effect
// here.
void TpBrushResizePad::keyDown() {
    TpBrush* brush = TpBrush::liveBrush();
    if (brush != nullptr && brush->toolManager() != nullptr && brush->toolManager()->isToolActive(0)) {
        m_keyDrag = true;
    }
}

void TpBrushResizePad::keyUp() { m_keyDrag = false; }

void TpBrushResizePad::resetPreferences(int32_t flags) {
    // Either of the two bits is enough. The position returns to its default, while visibility is
    // only read again from its preference.
    if ((flags & 0x11) != 0) {
        resizePrefs().position = {92, 32767};
        setState(resizePrefs().visible ? kShown : kHidden);
    }
}

// The clamp yields exactly 0 or 1 at the ends, which the equality tests in fadeTick rely on. A
// value that is not finite counts as 1.
void TpBrushResizePad::setFadeFactor(float f) { m_fade = std::clamp(std::isfinite(f) ? f : 1.0f, 0.0f, 1.0f); }

// Tiny steps are ignored, as they would keep the timer running very long or for ever. The old
// timer is stopped first, so only one fade runs at a time.
void TpBrushResizePad::fade(float step) {
    if (std::fabs(step) <= 0.001f) {
        return;
    }
    m_fadeStep = step;
    stopFade();
    m_fadeTimer = platformStartTimer(10, &fadeTimerTick, nullptr);
}

void TpBrushResizePad::fadeTick() {
    setFadeFactor(m_fade + m_fadeStep);
    if (m_fade == 0.0f || m_fade == 1.0f) {
        stopFade();
    }
}

void TpBrushResizePad::stopFade() {
    platformStopTimer(m_fadeTimer);
    m_fadeTimer = 0;
}
