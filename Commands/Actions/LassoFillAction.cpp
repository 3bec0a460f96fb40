/*
 * Funnels five recording calls into float events at canvas positions, then performs each event by
 * mapping its point back to the view and calling the matching step of the lasso tool. The tool is
 * looked up afresh for each step, after the group has been switched to the lasso mode, so no
 * pointer to it is kept between events.
 */
#include "Commands/Actions/LassoFillAction.h"

#include "Commands/Actions/ActionRecorder.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Commands/Actions/BrushToolServices.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"

namespace {

// Modes 1 and 2 belong to the linear and radial gradient actions.
constexpr std::int32_t kLassoMode = 3;

// Each step first brings the group to the lasso mode, so a replay reaches the lasso whatever mode the
// group was left in.
TpLassoFillTarget* lassoTool() {
    TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
    tools.setFillMode(kLassoMode);
    return tools.lassoFillTool();
}

}  // namespace

// Constructing the action is enough to switch the mode, so newEmpty does so too.
TpLassoFillAction::TpLassoFillAction(bool pending) : omPersistentAction(pending) {
    TpPindleToolManagerServices::current().setFillMode(kLassoMode);
}

void TpLassoFillAction::record(std::int8_t kind, float x, float y) {
    TpBrushToolServices::current().viewToCanvas(x, y);
    addEvent(new TpSimpleFloatEvent(kind, x, y));
}

// Begin and end store their positions as well, though applyEvent passes none to beginLasso or
// endLasso.
void TpLassoFillAction::recordBegin(float x, float y) { record(kBegin, x, y); }
void TpLassoFillAction::recordPress(float x, float y) { record(kPress, x, y); }
void TpLassoFillAction::recordDrag(float x, float y) { record(kDrag, x, y); }
void TpLassoFillAction::recordRelease(float x, float y) { record(kRelease, x, y); }
void TpLassoFillAction::recordEnd(float x, float y) { record(kEnd, x, y); }

void TpLassoFillAction::applyEvent(omActionEvent& event) {
    if (event.typeId() != kSimpleFloatEventId)
        return;
    const auto& step = static_cast<const TpSimpleFloatEvent&>(event);
    float x = step.x, y = step.y;
    // Uses the view as it is now, so a stroke keeps its place on the canvas after a zoom or
    // scroll.
    TpBrushToolServices::current().canvasToView(x, y);
    omActionRecorder& recorder = omActionRecorder::instance();
    switch (step.kind) {
    case kBegin:
        if (TpLassoFillTarget* tool = lassoTool())
            tool->beginLasso();
        // Set whether or not a tool was found, just as end clears it, so the two stay paired.
        recorder.setOperationInProgress(true);
        break;
    case kPress:
        if (TpLassoFillTarget* tool = lassoTool())
            tool->startAt(x, y);
        break;
    case kDrag:
        if (TpLassoFillTarget* tool = lassoTool())
            tool->extendTo(x, y);
        break;
    case kRelease:
        if (TpLassoFillTarget* tool = lassoTool())
            tool->finishAt(x, y);
        break;
    case kEnd:
        if (TpLassoFillTarget* tool = lassoTool())
            tool->endLasso();
        recorder.setOperationInProgress(false);
        break;
    default:
        break;
    }
}
