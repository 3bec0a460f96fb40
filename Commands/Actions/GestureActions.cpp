/*
 * Turns recorded gesture steps and tool commands into calls on the canvas tools, and builds the
 * events that carry them. The record methods hand new events to addEvent, with gesture positions
 * converted to canvas coordinates; applyEvent maps a step back to the view and dispatches it by
 * kind to the handlers of the concrete action. Actions keep no tool pointer: the handlers look
 * their tool up by number and skip the call when the lookup gives null. Overrides of applyEvent
 * catch the command events first and leave the rest to the base. The recorder's operation flag is
 * shared state, raised at begin or press and lowered at end or release.
 */
#include "Commands/Actions/GestureActions.h"

#include <cmath>
#include <cstdio>

#include "Commands/Actions/ActionRecorder.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Commands/Actions/BrushToolServices.h"
#include "Commands/Actions/EventProperties.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "XML/ValueTree.h"

using namespace omActionProperties;
using namespace TpGestureKind;

namespace {

// Tool numbers as passed to TpGestureTool::find. A replay reaches its tool only through these, so
// they must agree with the numbers the tools are found under.
constexpr std::int32_t kBrushResizeTool = 9;
constexpr std::int32_t kPanZoomTool = 5;
constexpr std::int32_t kTransformTool = 4;
constexpr std::int32_t kWarpTool = 23;
constexpr std::int32_t kFillTools = 28;
constexpr std::int32_t kCropNewTool = 31;
constexpr std::int32_t kScrollTool = 3;
constexpr std::int32_t kRectSelectTool = 2;
constexpr std::int32_t kLassoSelectTool = 6;
constexpr std::int32_t kRectCropTool = 14;
constexpr std::int32_t kSelectNewTool = 29;

// Fill mode of the lasso within the fill-tool group; the linear and radial actions select modes 1
// and 2 of the same group.
constexpr std::int32_t kLassoFillMode = 3;

// Raised and lowered in pairs: from press to release for brush resize, pan and zoom, transform,
// warp and the gradients, from begin to end for lasso fill, crop and the selection tools. The
// handlers call it outside their null check on the tool, so the pair stays balanced when the tool
// is absent.
void setOperation(bool on) { omActionRecorder::instance().setOperationInProgress(on); }

// The group is one tool under one number; the individual fill tools are reached through its
// current fill tool.
TpFillToolGroupGesture* fillTools() { return TpGestureTool::find<TpFillToolGroupGesture>(kFillTools); }

// Selects the fill mode and answers the group's current fill tool when it is of the class.
template <class Tool>
Tool* fillToolIn(std::int32_t mode) {
    TpFillToolGroupGesture* group = fillTools();
    if (group == nullptr)
        return nullptr;
    // The mode is set before the current fill tool is asked for, so the answer belongs to that
    // mode. A negative mode leaves the group as it is, which is how the gradient actions call this
    // with -1.
    if (mode >= 0)
        group->selectFillMode(mode);
    // Gives null when the current fill tool is of another class, so a lasso step cannot reach a
    // gradient tool or the reverse.
    return dynamic_cast<Tool*>(group->currentFillTool());
}

// The bounds are the whole 32-bit range, so they exclude no stored integer; offsets may be
// negative.
void readOffsets(const omDictionary& properties, std::int32_t& x, std::int32_t& y) {
    readInt(properties, u"puckOffsetX", INT32_MIN, INT32_MAX, x);
    readInt(properties, u"puckOffsetY", INT32_MIN, INT32_MAX, y);
}

// Counterpart of readOffsets: the two keys must stay spelled alike in both. The dictionary is
// newly allocated and no pointer to it is kept here, so it is the caller's to deal with.
omDictionary* writeOffsets(std::int32_t x, std::int32_t y) {
    omDictionary* dictionary = new omDictionary();
    setInt(*dictionary, u"puckOffsetX", x);
    setInt(*dictionary, u"puckOffsetY", y);
    return dictionary;
}

float snapUnit(double v) {
    if (v < 0.0001)
        return 0.0f;
    if (v > 0.9999)
        return 1.0f;
    return float(v);
}

}  // namespace

// ---- the base ------------------------------------------------------------------------------------------

void TpPersistentLayerStackAction::applyEvent(omActionEvent& event) {
    // The cast doubles as a filter: an event of another class gives null and is dropped without an
    // error.
    const auto* step = dynamic_cast<const TpSimpleFloatEvent*>(&event);
    if (step == nullptr)
        return;
    float x = step->x, y = step->y;
    TpBrushToolServices::current().canvasToView(x, y);
    // The mapped position goes into a new event on the stack and the recorded one stays in canvas
    // coordinates, so it can be applied again under a different view. Handlers must not keep a
    // reference to it past the call.
    const TpSimpleFloatEvent view(step->kind, x, y);
    switch (step->kind) {
    case kPress:
        onPress(view);
        break;
    case kRelease:
        onRelease(view);
        break;
    case kDrag:
        onDrag(view);
        break;
    case kBegin:
        onBegin(view);
        break;
    case kEnd:
        onEnd(view);
        break;
    // Kinds outside 0 to 4 are ignored, so an unknown kind reaches no tool.
    default:
        break;
    }
}

// x and y are the function's own copies, converted in place; the caller's values stay in view
// pixels. This is the inverse of the mapping in applyEvent, and both must use the same view
// services for a step to come back to where it was made.
void TpPersistentLayerStackAction::recordStep(std::int8_t kind, float x, float y) {
    TpBrushToolServices::current().viewToCanvas(x, y);
    addEvent(new TpSimpleFloatEvent(kind, x, y));
}

// Begin and end take view pixels as they are, while the three pen methods below multiply by the
// pen's scale first.
void TpPersistentLayerStackAction::recordBegin(float x, float y) { recordStep(kBegin, x, y); }
void TpPersistentLayerStackAction::recordEnd(float x, float y) { recordStep(kEnd, x, y); }
// A pen at x 100 with scale 2 is recorded from view pixel 200. Pressure, rotation, tilt and
// modifiers are not part of the step, so a replay has the position alone.
void TpPersistentLayerStackAction::recordPress(const TpGesturePen& pen) {
    recordStep(kPress, pen.x * pen.scale, pen.y * pen.scale);
}
void TpPersistentLayerStackAction::recordDrag(const TpGesturePen& pen) {
    recordStep(kDrag, pen.x * pen.scale, pen.y * pen.scale);
}
void TpPersistentLayerStackAction::recordRelease(const TpGesturePen& pen) {
    recordStep(kRelease, pen.x * pen.scale, pen.y * pen.scale);
}

// The two integers travel in the event's float fields and are turned back into integers by
// TpCropActionNew::applyEvent. Kind 5 lies just past the gesture kinds 0 to 4.
void TpPersistentLayerStackAction::recordCropEvent(std::int32_t a, std::int32_t b) {
    addEvent(new TpCropEvent(5, float(a), float(b)));
}
// The position is stored as given, without the canvas conversion of recordStep, since it is not a
// point on the canvas; TpScrollAction passes the three values on unchanged.
void TpPersistentLayerStackAction::recordScrollEvent(std::int32_t orientation, std::int32_t hitPart, float position) {
    addEvent(new TpScrollEvent(orientation, hitPart, position));
}
// Kinds 5 and 6 are matched in TpTransformLayerAction::applyEvent, which calls pasteImage for 5
// and startTransform for 6. The two zeros are not read there.
void TpPersistentLayerStackAction::recordTransformPaste() { addEvent(new TpTransformLayerEvent(5, 0, 0)); }
void TpPersistentLayerStackAction::recordTransformStart() { addEvent(new TpTransformLayerEvent(6, 0, 0)); }
void TpPersistentLayerStackAction::recordWarpMode(std::int32_t mode) { addEvent(new TpWarpEvent(5, float(mode), 0)); }

// The select kinds must match the switches that replay them: the older tools act on 5, 7, 8 and
// 11, the combined tool on 5, 6 and 8 to 22. A kind that a switch lacks falls through to the
// gesture dispatch of the base.
void TpPersistentLayerStackAction::recordSelectCommit() { addEvent(new TpSelectEvent(5, 0, 0)); }
void TpPersistentLayerStackAction::recordSelectCrop() { addEvent(new TpSelectEvent(11, 0, 0)); }
void TpPersistentLayerStackAction::recordSelectPaste() { addEvent(new TpSelectEvent(7, 0, 0)); }
void TpPersistentLayerStackAction::recordSelectAll() { addEvent(new TpSelectEvent(8, 0, 0)); }
void TpPersistentLayerStackAction::recordDeselect() { addEvent(new TpSelectEvent(9, 0, 0)); }
void TpPersistentLayerStackAction::recordInvertSelection() { addEvent(new TpSelectEvent(10, 0, 0)); }
void TpPersistentLayerStackAction::recordDrawOutline() { addEvent(new TpSelectEvent(22, 0, 0)); }
void TpPersistentLayerStackAction::recordTolerance(std::int32_t value) {
    addEvent(new TpSelectEvent(21, float(value), 0));
}
// The flag is carried as 1 or 0 in x and read back as x > 0.
void TpPersistentLayerStackAction::recordSampleAllLayers(bool on) {
    addEvent(new TpSelectEvent(20, on ? 1.0f : 0.0f, 0));
}
void TpPersistentLayerStackAction::recordCombineMode(std::int32_t mode) {
    // Modes 0 to 2 become kinds 17 to 19. Without the range test mode 3 would become kind 20,
    // which replays as the sample-all-layers setting.
    if (mode >= 0 && mode <= 2)
        addEvent(new TpSelectEvent(std::int8_t(17 + mode), 0, 0));
}
void TpPersistentLayerStackAction::recordShape(std::int32_t shape) {
    // Shapes 0 to 4 become kinds 12 to 16. Shape 5 would become 17 and replay as combine mode 0,
    // so it must not get through.
    if (shape >= 0 && shape <= 4)
        addEvent(new TpSelectEvent(std::int8_t(12 + shape), 0, 0));
}

// ---- brush resize ----------------------------------------------------------------------------------------

void TpBrushResizeAction::onBegin(const TpSimpleFloatEvent&) {
    if (TpGestureTool* tool = TpGestureTool::find(kBrushResizeTool))
        tool->begin(*this);
}
// Here the operation spans press to release. The begin step only readies the tool, and the end
// step is left to the empty handler of the base.
void TpBrushResizeAction::onPress(const TpSimpleFloatEvent& e) {
    if (TpGestureTool* tool = TpGestureTool::find(kBrushResizeTool))
        tool->press(e.x, e.y);
    setOperation(true);
}
void TpBrushResizeAction::onDrag(const TpSimpleFloatEvent& e) {
    if (TpGestureTool* tool = TpGestureTool::find(kBrushResizeTool))
        tool->drag(e.x, e.y);
}
void TpBrushResizeAction::onRelease(const TpSimpleFloatEvent& e) {
    if (TpGestureTool* tool = TpGestureTool::find(kBrushResizeTool)) {
        tool->release(e.x, e.y);
        // Redraws after the tool has handled the release, so the view shows the finished state;
        // without a tool nothing has changed and no redraw is asked for.
        TpPindleViewControllerServices::current().redraw();
    }
    setOperation(false);
}

// ---- pan and zoom, layer transform and warp share the plain five steps --------------------------------------

#define QS_PLAIN_GESTURE_STEPS(Action, ToolClass, toolId)                          \
    void Action::onBegin(const TpSimpleFloatEvent&) {                              \
        if (ToolClass* tool = TpGestureTool::find<ToolClass>(toolId))              \
            tool->begin(*this);                                                    \
    }                                                                              \
    void Action::onPress(const TpSimpleFloatEvent& e) {                            \
        if (ToolClass* tool = TpGestureTool::find<ToolClass>(toolId))              \
            tool->press(e.x, e.y);                                                 \
        setOperation(true);                                                        \
    }                                                                              \
    void Action::onDrag(const TpSimpleFloatEvent& e) {                             \
        if (ToolClass* tool = TpGestureTool::find<ToolClass>(toolId))              \
            tool->drag(e.x, e.y);                                                  \
    }                                                                              \
    void Action::onRelease(const TpSimpleFloatEvent& e) {                          \
        if (ToolClass* tool = TpGestureTool::find<ToolClass>(toolId))              \
            tool->release(e.x, e.y);                                               \
        setOperation(false);                                                       \
    }                                                                              \
    void Action::onEnd(const TpSimpleFloatEvent&) {                                \
        if (ToolClass* tool = TpGestureTool::find<ToolClass>(toolId))              \
            tool->end();                                                           \
    }

// Each line defines the five handlers for one action, looking the tool up anew at each step. The
// class given is the one the lookup asks for: the general TpGestureTool for pan and zoom, the
// specific class for transform and warp. begin receives the action itself, which lets the tool
// write to it. A class listed here must declare all five overrides.
QS_PLAIN_GESTURE_STEPS(TpPanZoomAction, TpGestureTool, kPanZoomTool)
QS_PLAIN_GESTURE_STEPS(TpTransformLayerAction, TpTransformGestureTool, kTransformTool)
QS_PLAIN_GESTURE_STEPS(TpWarpAction, TpWarpGestureTool, kWarpTool)

#undef QS_PLAIN_GESTURE_STEPS

void TpPanZoomAction::readProperties(const omDictionary& properties) { readOffsets(properties, puckOffsetX, puckOffsetY); }
omDictionary* TpPanZoomAction::writeProperties() const { return writeOffsets(puckOffsetX, puckOffsetY); }

void TpTransformLayerAction::readProperties(const omDictionary& properties) {
    readOffsets(properties, puckOffsetX, puckOffsetY);
}
omDictionary* TpTransformLayerAction::writeProperties() const { return writeOffsets(puckOffsetX, puckOffsetY); }

// Handles the two command kinds first and passes anything else to the base, which is what keeps
// the five gesture steps working for this action.
void TpTransformLayerAction::applyEvent(omActionEvent& event) {
    if (const auto* e = dynamic_cast<const TpTransformLayerEvent*>(&event)) {
        if (e->kind == 5)
            return pasteImage();
        if (e->kind == 6)
            return startTransform();
    }
    TpPersistentLayerStackAction::applyEvent(event);
}

void TpTransformLayerAction::pasteImage() {
    if (auto* tool = TpGestureTool::find<TpTransformGestureTool>(kTransformTool))
        tool->pasteImage();
}

// The single effect on the tool is that it takes the import preference; the transform gesture
// itself comes with the begin and press steps.
void TpTransformLayerAction::startTransform() {
    if (auto* tool = TpGestureTool::find<TpTransformGestureTool>(kTransformTool))
        tool->takeImportPreference();
}

void TpWarpAction::applyEvent(omActionEvent& event) {
    if (const auto* e = dynamic_cast<const TpWarpEvent*>(&event); e != nullptr && e->kind == 5) {
        // A non-finite or huge mode from a file becomes an integer the tool can refuse.
        const double mode = std::isfinite(e->x) ? std::trunc(double(e->x)) : 0.0;
        // The limits are compared in double, which holds both exactly, and before the cast,
        // because converting an out-of-range floating value to an integer is undefined. So 2.7
        // gives 2, 1e12 gives 2147483647 and NaN has already become 0.
        return setWarpMode(mode < INT32_MIN ? INT32_MIN : mode > INT32_MAX ? INT32_MAX : std::int32_t(mode));
    }
    TpPersistentLayerStackAction::applyEvent(event);
}

void TpWarpAction::setWarpMode(std::int32_t mode) {
    if (auto* tool = TpGestureTool::find<TpWarpGestureTool>(kWarpTool))
        tool->setWarpMode(mode);
}

// ---- lasso fill --------------------------------------------------------------------------------------------

TpLassoFillAction::TpLassoFillAction(bool pending) : TpPersistentLayerStackAction(pending) {
    // Constructing the action already switches the group to lasso mode, and that includes the
    // instances newEmpty makes. Creating one is therefore not free of side effects.
    if (TpFillToolGroupGesture* group = fillTools())
        group->selectFillMode(kLassoFillMode);
}

// Mode 3 is selected again at each step, so a mode change between two steps does not send the rest
// of the gesture to another fill tool. The operation stays open until onEnd, across the press and
// release in between.
void TpLassoFillAction::onBegin(const TpSimpleFloatEvent&) {
    if (auto* tool = fillToolIn<TpLassoFillGestureTool>(kLassoFillMode))
        tool->begin(*this);
    setOperation(true);
}
void TpLassoFillAction::onPress(const TpSimpleFloatEvent& e) {
    if (auto* tool = fillToolIn<TpLassoFillGestureTool>(kLassoFillMode))
        tool->press(e.x, e.y);
}
void TpLassoFillAction::onDrag(const TpSimpleFloatEvent& e) {
    if (auto* tool = fillToolIn<TpLassoFillGestureTool>(kLassoFillMode))
        tool->drag(e.x, e.y);
}
void TpLassoFillAction::onRelease(const TpSimpleFloatEvent& e) {
    if (auto* tool = fillToolIn<TpLassoFillGestureTool>(kLassoFillMode))
        tool->release(e.x, e.y);
}
void TpLassoFillAction::onEnd(const TpSimpleFloatEvent&) {
    if (auto* tool = fillToolIn<TpLassoFillGestureTool>(kLassoFillMode))
        tool->end();
    setOperation(false);
}

// ---- gradient fills ------------------------------------------------------------------------------------------

TpGestureTool* TpGradientFillAction::tool() { return fillToolIn<TpGradientFillGestureTool>(-1); }

// The mode must be chosen first, because tool() takes whatever fill tool is current. Later steps
// do not select it again and so rely on this one having run. The tool is given the action's stops,
// tolerance and layer flag through takeSettings, and its begin is not called.
void TpGradientFillAction::onBegin(const TpSimpleFloatEvent&) {
    selectFillMode();
    if (auto* gradient = dynamic_cast<TpGradientFillGestureTool*>(tool()))
        gradient->takeSettings(*this);
}
void TpGradientFillAction::onPress(const TpSimpleFloatEvent& e) {
    if (TpGestureTool* gradient = tool())
        gradient->press(e.x, e.y);
    setOperation(true);
}
void TpGradientFillAction::onDrag(const TpSimpleFloatEvent& e) {
    if (TpGestureTool* gradient = tool())
        gradient->drag(e.x, e.y);
}
void TpGradientFillAction::onRelease(const TpSimpleFloatEvent& e) {
    if (TpGestureTool* gradient = tool())
        gradient->release(e.x, e.y);
    setOperation(false);
}
// The group's sample option is applied after the tool has ended its fill, and also when the
// current fill tool is not a gradient.
void TpGradientFillAction::onEnd(const TpSimpleFloatEvent&) {
    if (TpGestureTool* gradient = tool())
        gradient->end();
    if (TpFillToolGroupGesture* group = fillTools())
        group->applySampleOption();
}

void TpLinearFillAction::selectFillMode() {
    if (TpFillToolGroupGesture* group = fillTools())
        group->selectFillMode(1);
}
void TpRadialFillAction::selectFillMode() {
    if (TpFillToolGroupGesture* group = fillTools())
        group->selectFillMode(2);
}

// Stops are written under "colors" with their index as the key, each as five numbers: red, green,
// blue, alpha, position. An opaque red stop at 0.5 in first place becomes "0" with 1, 0, 0, 1,
// 0.5. readProperties takes the last number as the position, so the order must be kept.
omDictionary* TpGradientFillAction::writeProperties() const {
    omDictionary* dictionary = new omDictionary();
    setBool(*dictionary, u"useAllLayer", useAllLayer);
    setInt(*dictionary, u"tolerance", tolerance);
    omDictionary* colors = new omDictionary();
    for (std::int32_t i = 0; i < stops.count(); ++i) {
        const GradientStop stop = stops.stopAt(i);
        omArray* entry = new omArray();
        for (double v : {double(stop.colour.red), double(stop.colour.green), double(stop.colour.blue),
                         double(stop.colour.alpha), double(stop.position)})
            entry->append(new omNumberValue(v));
        // Sixteen bytes hold any 32-bit index: at most ten digits, a sign and the terminator.
        char key[16];
        std::snprintf(key, sizeof key, "%d", int(i));
        colors->setValueForKey(omString::IString(key, omString::kUTF8Encoding), entry);
    }
    dictionary->setValueForKey(u"colors", colors);
    return dictionary;
}

// Merges into the stops the action already has instead of clearing them; the linear and radial
// newEmpty copy their own stops into the new action, so these may be more than the defaults.
// Without a "colors" dictionary the stops stay untouched.
void TpGradientFillAction::readProperties(const omDictionary& properties) {
    readBool(properties, u"useAllLayer", useAllLayer);
    readInt(properties, u"tolerance", INT32_MIN, INT32_MAX, tolerance);
    const omDictionary* colors = properties.dictionaryForKey(u"colors");
    if (colors == nullptr)
        return;
    // Bounded by the entries actually present, whatever keys they carry.
    const std::int32_t count = colors->count();
    for (std::int32_t i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", int(i));
        const omArray* entry = colors->arrayForKey(omString::IString(key, omString::kUTF8Encoding));
        // An index with no array under it is skipped, and the following ones are still tried.
        if (entry == nullptr)
            continue;
        const std::int32_t n = entry->count();
        // Answers 0 for an index outside the array, for an element that is not a number and for a
        // non-finite value. This covers the index -1 that an empty array leads to below, and it
        // gives snapUnit the finite input it needs.
        auto element = [&](std::int32_t at) {
            const omNumberValue* number = at >= 0 && at < n ? entry->numberAt(at) : nullptr;
            const double v = number != nullptr ? number->doubleValue() : 0.0;
            return std::isfinite(v) ? v : 0.0;
        };
        const float position = float(element(n - 1));
        double c[4] = {0, 0, 0, 0};
        // The bound n - 1 keeps the position out of the colour when an entry is short: with 0.2
        // and 0.5, n is 2, so red is 0.2, the position is 0.5 and the other channels stay 0.
        for (std::int32_t k = 0; k < 4 && k < n - 1; ++k)
            c[k] = element(k);
        const PaintColor colour{snapUnit(c[0]), snapUnit(c[1]), snapUnit(c[2]), snapUnit(c[3])};
        // A stop already at this position gets the new colour, so a repeated position does not add
        // a second stop and the later entry wins.
        if (stops.hasStopAt(position)) {
            stops.setColourAt(position, colour);
            continue;
        }
        for (const GradientStop& stop : stops.stops) {
            // A new stop is put in when an existing one lies beyond it: with stops at 0 and 1,
            // position 0.4 is accepted on reaching the stop at 1. The loop must end right after
            // setStopAt, which works on the very stops being walked.
            if (stop.position > position) {
                stops.setStopAt(position, colour);
                break;
            }
        }
    }
}

// ---- the crop tool -----------------------------------------------------------------------------------------

TpGestureTool* TpCropActionNew::tool() { return TpGestureTool::find<TpCropGestureTool>(kCropNewTool); }

void TpCropActionNew::applyEvent(omActionEvent& event) {
    if (const auto* e = dynamic_cast<const TpCropEvent*>(&event); e != nullptr && e->kind == 5) {
        // Same conversion as for the warp mode: the fraction is dropped, non-finite becomes 0 and
        // the rest is clamped to the 32-bit range, so -3.9 gives -3.
        auto integer = [](float v) {
            const double t = std::isfinite(v) ? std::trunc(double(v)) : 0.0;
            return t < INT32_MIN ? INT32_MIN : t > INT32_MAX ? INT32_MAX : std::int32_t(t);
        };
        // The result is not used in a replay: a refused crop leaves the remaining events to be
        // applied as usual.
        applyCrop(integer(e->x), integer(e->y));
        return;
    }
    TpPersistentLayerStackAction::applyEvent(event);
}

// tool() is virtual and typed as the general tool, hence the cast to reach applyCropEvent. False
// means either that no crop tool was found or that the tool refused the values.
bool TpCropActionNew::applyCrop(std::int32_t a, std::int32_t b) {
    auto* crop = dynamic_cast<TpCropGestureTool*>(tool());
    return crop != nullptr && crop->applyCropEvent(a, b);
}

// The operation runs from begin to end, so several press, drag and release rounds can fall within
// one crop.
void TpCropActionNew::onBegin(const TpSimpleFloatEvent&) {
    if (TpGestureTool* crop = tool())
        crop->begin(*this);
    setOperation(true);
}
void TpCropActionNew::onPress(const TpSimpleFloatEvent& e) {
    if (TpGestureTool* crop = tool())
        crop->press(e.x, e.y);
}
void TpCropActionNew::onDrag(const TpSimpleFloatEvent& e) {
    if (TpGestureTool* crop = tool())
        crop->drag(e.x, e.y);
}
void TpCropActionNew::onRelease(const TpSimpleFloatEvent& e) {
    if (TpGestureTool* crop = tool())
        crop->release(e.x, e.y);
}
void TpCropActionNew::onEnd(const TpSimpleFloatEvent&) {
    if (TpGestureTool* crop = tool())
        crop->end();
    setOperation(false);
}

// ---- scrolling ---------------------------------------------------------------------------------------------

void TpScrollAction::applyEvent(omActionEvent& event) {
    // Scroll events carry no canvas point, so nothing is mapped to the view here, and this action
    // handles no gesture steps at all.
    const auto* scroll = dynamic_cast<const TpScrollEvent*>(&event);
    if (scroll == nullptr)
        return;
    if (auto* tool = TpGestureTool::find<TpScrollGestureTool>(kScrollTool))
        tool->scroll(scroll->orientation, scroll->hitPart, scroll->position);
}

// ---- the older selection tools ------------------------------------------------------------------------------

TpSelectGestureTool* TpSelectAction::tool() { return TpGestureTool::find<TpSelectGestureTool>(kRectSelectTool); }
// The three older actions share all their handling in TpSelectActionBase and differ in the tool
// number alone; a recording is replayed on the tool its action names.
TpSelectGestureTool* TpLassoAction::tool() { return TpGestureTool::find<TpSelectGestureTool>(kLassoSelectTool); }
TpSelectGestureTool* TpCropAction::tool() { return TpGestureTool::find<TpSelectGestureTool>(kRectCropTool); }

// Each matched command returns at once. A select event of another kind, such as 9 for deselect,
// falls through to the base together with the gesture steps.
void TpSelectActionBase::applyEvent(omActionEvent& event) {
    if (const auto* e = dynamic_cast<const TpSelectEvent*>(&event)) {
        switch (e->kind) {
        case 5:
            return commit();
        case 7:
            return paste();
        case 8:
            return selectAll();
        case 11:
            return cropToSelection();
        default:
            break;
        }
    }
    TpPersistentLayerStackAction::applyEvent(event);
}

void TpSelectActionBase::onBegin(const TpSimpleFloatEvent&) {
    if (TpSelectGestureTool* select = tool())
        select->begin(*this);
    setOperation(true);
}
void TpSelectActionBase::onPress(const TpSimpleFloatEvent& e) {
    if (TpSelectGestureTool* select = tool())
        select->press(e.x, e.y);
}
void TpSelectActionBase::onDrag(const TpSimpleFloatEvent& e) {
    if (TpSelectGestureTool* select = tool())
        select->drag(e.x, e.y);
}
void TpSelectActionBase::onRelease(const TpSimpleFloatEvent& e) {
    if (TpSelectGestureTool* select = tool())
        select->release(e.x, e.y);
}
void TpSelectActionBase::onEnd(const TpSimpleFloatEvent&) {
    if (TpSelectGestureTool* select = tool())
        select->end();
    setOperation(false);
}

// The tool is fetched once so that the undo group is opened and closed on the same object, and a
// missing tool returns before anything is opened. Whichever way the transform is concluded, it
// happens inside the group, which is closed on both paths.
void TpSelectActionBase::commit() {
    TpSelectGestureTool* select = tool();
    if (select == nullptr)
        return;
    select->openUndoGroup();
    if (select->keepsTransform())
        select->commitTransform();
    else
        select->finishTransform();
    select->closeUndoGroup();
}
void TpSelectActionBase::paste() {
    if (TpSelectGestureTool* select = tool())
        select->paste();
}
void TpSelectActionBase::selectAll() {
    if (TpSelectGestureTool* select = tool())
        select->selectAll();
}
void TpSelectActionBase::cropToSelection() {
    if (TpSelectGestureTool* select = tool())
        select->cropToSelection();
}

// ---- the combined selection tool --------------------------------------------------------------------------

TpSelectNewGestureTool* TpSelectActionNew::tool() {
    return TpGestureTool::find<TpSelectNewGestureTool>(kSelectNewTool);
}

void TpSelectActionBaseNew::applyEvent(omActionEvent& event) {
    if (const auto* e = dynamic_cast<const TpSelectEvent*>(&event)) {
        // Widened to 32 bits so that the range tests and subtractions below work on a plain
        // integer.
        const std::int32_t kind = std::int8_t(e->kind);
        switch (kind) {
        case 5:
            return commit();
        case 8:
            return selectAll();
        case 9:
            return deselect();
        case 10:
            return invertSelection();
        case 11:
            return cropToSelection();
        case 22:
            return drawOutline();
        case 6:
            if (TpSelectNewGestureTool* select = tool())
                select->closePolygon();
            // Returns whether or not a tool was found, so the event counts as handled and is not
            // passed to the base.
            return;
        case 20:
            return setSampleAllLayers(e->x > 0);
        case 21: {
            const double t = std::isfinite(e->x) ? std::trunc(double(e->x)) : 0.0;
            // Tolerance travels as a float and is truncated and clamped like the crop values: 32.9
            // gives 32. Whether the number is acceptable is left to the tool.
            return setTolerance(t < INT32_MIN ? INT32_MIN : t > INT32_MAX ? INT32_MAX : std::int32_t(t));
        }
        default:
            // Reverses the offsets used in recording: kind 14 is shape 2 and kind 18 is combine
            // mode 1. The numbers 12 and 17 must be changed here and in recordShape and
            // recordCombineMode together.
            if (kind >= 12 && kind <= 16)
                return setShape(kind - 12);
            if (kind >= 17 && kind <= 19)
                return setCombineMode(kind - 17);
            break;
        }
    }
    TpPersistentLayerStackAction::applyEvent(event);
}

// As with the older selection tools, the operation covers the whole time from begin to end, with
// any number of strokes and commands in it.
void TpSelectActionBaseNew::onBegin(const TpSimpleFloatEvent&) {
    if (TpSelectNewGestureTool* select = tool())
        select->begin(*this);
    setOperation(true);
}
void TpSelectActionBaseNew::onPress(const TpSimpleFloatEvent& e) {
    if (TpSelectNewGestureTool* select = tool())
        select->press(e.x, e.y);
}
void TpSelectActionBaseNew::onDrag(const TpSimpleFloatEvent& e) {
    if (TpSelectNewGestureTool* select = tool())
        select->drag(e.x, e.y);
}
void TpSelectActionBaseNew::onRelease(const TpSimpleFloatEvent& e) {
    if (TpSelectNewGestureTool* select = tool())
        select->release(e.x, e.y);
}
void TpSelectActionBaseNew::onEnd(const TpSimpleFloatEvent&) {
    if (TpSelectNewGestureTool* select = tool())
        select->end();
    setOperation(false);
}

void TpSelectActionBaseNew::commit() {
    if (TpSelectNewGestureTool* select = tool()) {
        select->openUndoGroup();
        select->closeUndoGroup();
    }
}

// Defines a command that does nothing when the tool is missing. The first argument is the full
// signature of the action's method, the second the call on the tool, which may use the signature's
// parameter.
#define QS_SELECT_NEW_FORWARD(method, call)         \
    void TpSelectActionBaseNew::method {            \
        if (TpSelectNewGestureTool* select = tool()) \
            select->call;                           \
    }

// The names on the two sides mostly agree, but drawOutline calls drawSelectionOutline and setShape
// calls setSelectionShape. Values are passed on unchecked here, so the tool receives whatever the
// event held.
QS_SELECT_NEW_FORWARD(selectAll(), selectAll())
QS_SELECT_NEW_FORWARD(deselect(), deselect())
QS_SELECT_NEW_FORWARD(invertSelection(), invertSelection())
QS_SELECT_NEW_FORWARD(cropToSelection(), cropToSelection())
QS_SELECT_NEW_FORWARD(drawOutline(), drawSelectionOutline())
QS_SELECT_NEW_FORWARD(setShape(std::int32_t shape), setSelectionShape(shape))
QS_SELECT_NEW_FORWARD(setCombineMode(std::int32_t mode), setCombineMode(mode))
QS_SELECT_NEW_FORWARD(setSampleAllLayers(bool on), setSampleAllLayers(on))
QS_SELECT_NEW_FORWARD(setTolerance(std::int32_t value), setTolerance(value))

#undef QS_SELECT_NEW_FORWARD
