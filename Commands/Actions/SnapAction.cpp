#include "Commands/Actions/SnapAction.h"

#include <cmath>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/BrushAction.h"
#include "Commands/Actions/BrushToolServices.h"
#include "Commands/Actions/EventProperties.h"
#include "Commands/Actions/LayerStackEvents.h"
#include "Brushes/Presets/BrushPreset.h"
#include "XML/ValueTree.h"

using namespace omActionProperties;

namespace {

constexpr std::int8_t kBeginKind = 0;
constexpr std::int8_t kEndKind = 1;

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

std::uint16_t toPressure(float pressure) {
    const double value = std::trunc(double(pressure) * 65535.0);
    if (!(value > 0.0))
        return 0;
    return value >= 65535.0 ? 65535 : std::uint16_t(value);
}

std::int32_t fixedOf(float v) {
    return std::int32_t(toFixed(v, 256.0));
}

}  // namespace

TpSnapAction::TpSnapAction(bool pending) : omPersistentAction(pending) {}

void TpSnapAction::addBegin() { addEvent(new TpSimpleFloatEvent(kBeginKind, 0, 0)); }

void TpSnapAction::addEnd() { addEvent(new TpSimpleFloatEvent(kEndKind, 0, 0)); }

void TpSnapAction::addStrokeDown(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                                 std::uint32_t modifiers) {
    toDocument(x, y);
    addEvent(new TpStrokeDownEvent(x, y, pressure, rotation, altitude, azimuth, modifiers));
}

void TpSnapAction::addStrokeMove(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
    toDocument(x, y);
    addEvent(new TpStrokePointEvent(fixedOf(x), fixedOf(y), toPressure(pressure), rotation, altitude, azimuth));
}

void TpSnapAction::addStrokeUp(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
    toDocument(x, y);
    addEvent(new TpStrokeUpEvent(x, y, pressure, rotation, altitude, azimuth));
}

void TpSnapAction::applyEvent(omActionEvent& event) {
    TpSnapActionTarget* target = TpSnapActionTarget::current();
    if (target == nullptr)
        return;
    omActionRecorder& recorder = omActionRecorder::instance();
    switch (event.typeId()) {
    case kSimpleFloatEventId:
        if (static_cast<TpSimpleFloatEvent&>(event).kind == kBeginKind)
            target->beginSnapAction();
        else
            target->endSnapAction();
        break;
    case kStrokeDownEventId: {
        const auto& down = static_cast<const TpStrokeDownEvent&>(event);
        float x = down.x, y = down.y;
        toView(x, y);
        recorder.setOperationInProgress(true);
        target->snapStrokeDown(x, y, float(down.pressure) / 65535.0f, down.rotation, down.altitude, down.azimuth,
                               down.flags);
        break;
    }
    case kStrokePointEventId: {
        const auto& point = static_cast<const TpStrokePointEvent&>(event);
        float x = float(double(point.x) / 256.0), y = float(double(point.y) / 256.0);
        toView(x, y);
        target->snapStrokeMove(x, y, float(point.pressure) / 65535.0f, point.rotation, point.altitude,
                               point.azimuth);
        break;
    }
    case kStrokeUpEventId: {
        const auto& up = static_cast<const TpStrokeUpEvent&>(event);
        float x = up.x, y = up.y;
        toView(x, y);
        target->snapStrokeUp(x, y, float(up.pressure) / 65535.0f, up.rotation, up.altitude, up.azimuth);
        recorder.setOperationInProgress(false);
        break;
    }
    default:
        break;
    }
}

bool TpSnapSwitchAction::perform() {
    TpSnapActionTarget* target = TpSnapActionTarget::current();
    if (target == nullptr)
        return false;
    target->setSnapEnabled(snap);
    return true;
}

omDictionary* TpSnapSwitchAction::writeProperties() const {
    omDictionary* dictionary = new omDictionary();
    setBool(*dictionary, u"snap", snap);
    return dictionary;
}

void TpSnapSwitchAction::readProperties(const omDictionary& properties) { readBool(properties, u"snap", snap); }
