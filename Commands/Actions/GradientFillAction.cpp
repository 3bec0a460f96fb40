/*
 * Records a gradient gesture as float events in document coordinates and performs such events by
 * mapping them back to the view and calling the gradient target. The add functions and applyEvent
 * are mirror images: each position converted on the way in is converted back on the way out, under
 * whatever view is current by then. The settings travel separately, as properties that are merged
 * into the stops the action already holds.
 */
#include "Commands/Actions/GradientFillAction.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/ActionSupport.h"
#include "Commands/Actions/BrushToolServices.h"
#include "Commands/Actions/EventProperties.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Brushes/Presets/BrushPreset.h"
#include "XML/ValueTree.h"

namespace props = omActionProperties;

namespace {

// These numbers are stored in the events and are what applyEvent switches on, so renumbering them
// would make an event run another step.
constexpr std::int8_t kPress = 0;
constexpr std::int8_t kRelease = 1;
constexpr std::int8_t kDrag = 2;
constexpr std::int8_t kBegin = 3;
constexpr std::int8_t kEnd = 4;

// View to document coordinates, as the brush action records its strokes.
void toDocument(float& x, float& y) {
    TpBrushToolServices& tools = TpBrushToolServices::current();
    tools.viewToCanvas(x, y);
    tools.addCanvasOffset(x, y);
}

void toView(float& x, float& y) {
    TpBrushToolServices& tools = TpBrushToolServices::current();
    tools.removeCanvasOffset(x, y);
    tools.canvasToView(x, y);
}

// Also limits the range: 0.00005 and -0.2 both become 0, 0.99995 and 1.7 become 1, and 0.5 is left
// as it is.
float snapComponent(float v) { return v < 0.0001f ? 0.0f : v > 0.9999f ? 1.0f : v; }

}  // namespace

TpGradientFillAction::TpGradientFillAction(const GradientStops& stops, bool useAllLayer, int32_t tolerance,
                                           bool pending)
    : omPersistentAction(pending), stops(stops), useAllLayer(useAllLayer), tolerance(tolerance) {}

// Begin and end have no position; the zeros are fillers that applyEvent does not map or pass on.
void TpGradientFillAction::addBegin() { addEvent(new TpSimpleFloatEvent(kBegin, 0, 0)); }
void TpGradientFillAction::addEnd() { addEvent(new TpSimpleFloatEvent(kEnd, 0, 0)); }

void TpGradientFillAction::addPress(float x, float y) {
    toDocument(x, y);
    addEvent(new TpSimpleFloatEvent(kPress, x, y));
}

void TpGradientFillAction::addDrag(float x, float y) {
    toDocument(x, y);
    addEvent(new TpSimpleFloatEvent(kDrag, x, y));
}

void TpGradientFillAction::addRelease(float x, float y) {
    toDocument(x, y);
    addEvent(new TpSimpleFloatEvent(kRelease, x, y));
}

void TpGradientFillAction::applyEvent(omActionEvent& event) {
    // The class must be settled before the static_cast below, which checks nothing itself.
    if (event.typeId() != kSimpleFloatEventId) {
        return;
    }
    TpGradientFillActionTarget* target = TpGradientFillActionTarget::current();
    // The mode is selected again for each event, not just at begin, and a refusal drops that event
    // alone.
    if (target == nullptr || !target->selectGradientMode(fillMode())) {
        return;
    }
    const auto& e = static_cast<const TpSimpleFloatEvent&>(event);
    float x = e.x, y = e.y;
    omActionRecorder& recorder = omActionRecorder::instance();
    switch (e.kind) {
        case kBegin: target->gradientBegin(*this); break;
        case kPress:
            toView(x, y);
            target->gradientPress(x, y);
            // The flag spans press to release only, so begin and end run outside it.
            recorder.setOperationInProgress(true);
            break;
        case kDrag:
            toView(x, y);
            target->gradientDrag(x, y);
            break;
        case kRelease:
            toView(x, y);
            target->gradientRelease(x, y);
            recorder.setOperationInProgress(false);
            break;
        case kEnd: target->gradientEnd(); break;
        default: break;
    }
}

omDictionary* TpGradientFillAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setBool(*properties, u"useAllLayer", useAllLayer);
    props::setInt(*properties, u"tolerance", tolerance);
    auto* colors = new omDictionary();
    for (int32_t i = 0; i < stops.count(); ++i) {
        const GradientStop s = stops.stopAt(i);
        const omString::IString key(std::to_string(i).c_str(), omString::kUTF8Encoding);
        // The position goes last because readProperties takes the final element as the position.
        // An opaque red stop at 0.25 is written as 1, 0, 0, 1, 0.25.
        actionsupport::setRealArray(*colors, key.c_str(),
                                    {s.colour.red, s.colour.green, s.colour.blue, s.colour.alpha, s.position});
    }
    properties->setValueForKey(u"colors", colors);
    return properties;
}

void TpGradientFillAction::readProperties(const omDictionary& properties) {
    props::readBool(properties, u"useAllLayer", useAllLayer);
    props::readInt(properties, u"tolerance", INT32_MIN, INT32_MAX, tolerance);
    const omDictionary* colors = properties.dictionaryForKey(u"colors");
    if (colors == nullptr) {
        return;
    }
    for (int32_t i = 0; i < colors->count(); ++i) {
        const omString::IString key(std::to_string(i).c_str(), omString::kUTF8Encoding);
        std::vector<float> v;
        // An unreadable or empty entry is skipped and the loop goes on to the next number.
        if (!actionsupport::readRealArray(*colors, key.c_str(), v) || v.empty()) {
            continue;
        }
        // The last element is the position, the ones before it (at most four) the colour.
        const float position = std::clamp(v.back(), 0.0f, 1.0f);
        float c[4] = {0, 0, 0, 0};
        // The bound k + 1 keeps the position out of the colour. For 0.2, 0.4, 0.5 the colour
        // becomes 0.2, 0.4, 0, 0 at position 0.5, so absent components, alpha included, are 0.
        for (size_t k = 0; k + 1 < v.size() && k < 4; ++k) {
            c[k] = snapComponent(v[k]);
        }
        const PaintColor colour{c[0], c[1], c[2], c[3]};
        // A new stop is added only if a held stop lies beyond it. With stops at 0 and 0.8, an
        // entry at 0.5 is inserted, one at 0.8 recolours, and one at 0.9 is ignored.
        if (stops.hasStopAt(position)) {
            stops.setColourAt(position, colour);
        } else if (std::any_of(stops.stops.begin(), stops.stops.end(),
                               [&](const GradientStop& s) { return s.position > position; })) {
            stops.setStopAt(position, colour);
        }
    }
}
