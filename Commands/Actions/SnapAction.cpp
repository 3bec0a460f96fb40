/*
 * Records a pen stroke made along a guide and replays it on the guide that is current at playback.
 * Recording scales the pen position, converts it to document coordinates and stores it as a down,
 * point or up event; perform walks the stored events, waits for their times and passes them to
 * applyEvent, which converts back to view coordinates and calls the snap target. The two
 * conversions must stay exact inverses, as must the fixed-point and pressure scalings, or replayed
 * strokes shift. A second small action switches the snapping of the current guide on or off.
 */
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

// View to document coordinates, as the brush action records its strokes.
void toDocument(float& x, float& y) {
    // The canvas offset is added last because it is expressed in canvas coordinates, which exist
    // only after viewToCanvas.
    TpBrushToolServices& tools = TpBrushToolServices::current();
    tools.viewToCanvas(x, y);
    tools.addCanvasOffset(x, y);
}

void toView(float& x, float& y) {
    TpBrushToolServices& tools = TpBrushToolServices::current();
    tools.removeCanvasOffset(x, y);
    tools.canvasToView(x, y);
}

std::uint16_t snapActionToPressure(float pressure) {
    // Maps 0 to 1 onto 0 to 65535 and drops the fraction: 0.5 gives 32767.5, stored as 32767.
    // Playback divides by 65535 again.
    const double value = std::trunc(double(pressure) * 65535.0);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends as 0
    // instead of reaching the integer cast.
    if (!(value > 0.0))
        return 0;
    return value >= 65535.0 ? 65535 : std::uint16_t(value);
}

// Stores a coordinate in steps of 1/256: 10.5 becomes 2688, and applyEvent divides by 256 to get
// 10.5 back.
std::int32_t fixedOf(float v) {
    return std::int32_t(toFixed(v, 256.0));
}

bool isStrokeEvent(const omActionEvent& event) {
    return dynamic_cast<const TpStrokeDownEvent*>(&event) != nullptr ||
           dynamic_cast<const TpStrokePointEvent*>(&event) != nullptr ||
           dynamic_cast<const TpStrokeUpEvent*>(&event) != nullptr;
}

// One brush that every replayed stroke-down copies its brush into, so that the brush tool is handed the
// same object each time.
BrushPreset& snapActionReplayBrush() {
    // Created on the first call and kept by the static reference, so the pointer given to the
    // brush tool stays valid after a replay ends.
    static om::RefPtr<BrushPreset> brush(new BrushPreset());
    return *brush;
}

}  // namespace

void TpSnapAction::recordPress(const TpGesturePen& pen) {
    float x = pen.x * pen.scale, y = pen.y * pen.scale;
    toDocument(x, y);
    addEvent(new TpStrokeDownEvent(x, y, pen.pressure, pen.rotation, pen.altitude, pen.azimuth, pen.modifiers));
}

void TpSnapAction::recordDrag(const TpGesturePen& pen) {
    float x = pen.x * pen.scale, y = pen.y * pen.scale;
    toDocument(x, y);
    // Points hold fixed-point positions and 16-bit pressure, while the down and up events are
    // given floats; applyEvent has to decode the two forms differently.
    addEvent(new TpStrokePointEvent(fixedOf(x), fixedOf(y), snapActionToPressure(pen.pressure), pen.rotation, pen.altitude,
                                    pen.azimuth));
}

void TpSnapAction::recordRelease(const TpGesturePen& pen) {
    float x = pen.x * pen.scale, y = pen.y * pen.scale;
    toDocument(x, y);
    addEvent(new TpStrokeUpEvent(x, y, pen.pressure, pen.rotation, pen.altitude, pen.azimuth));
}

void TpSnapAction::onBegin(const TpSimpleFloatEvent&) {
    // The target is looked up at the moment of the step, and without a shown guide the step does
    // nothing.
    if (TpSnapActionTarget* target = TpSnapActionTarget::current())
        target->beginSnapAction();
}

void TpSnapAction::onEnd(const TpSimpleFloatEvent&) {
    if (TpSnapActionTarget* target = TpSnapActionTarget::current())
        target->endSnapAction();
}

void TpSnapAction::applyEvent(omActionEvent& event) {
    omActionRecorder& recorder = omActionRecorder::instance();
    TpSnapActionTarget* target = TpSnapActionTarget::current();
    // The class is checked, not only the type id: a hand-made recording can put any event here.
    if (const auto* down = dynamic_cast<const TpStrokeDownEvent*>(&event)) {
        float x = down->x, y = down->y;
        toView(x, y);
        if (target != nullptr)
            target->snapStrokeDown(x, y, float(down->pressure) / 65535.0f, down->rotation, down->altitude,
                                   down->azimuth, down->flags);
        // Set even when there is no target, so that it pairs with the reset at stroke-up.
        recorder.setOperationInProgress(true);
    } else if (const auto* point = dynamic_cast<const TpStrokePointEvent*>(&event)) {
        // Preview points are not part of the replayed stroke and never reach the guide.
        if (point->isPreview())
            return;
        float x = float(double(point->x) / 256.0), y = float(double(point->y) / 256.0);
        toView(x, y);
        if (target != nullptr)
            target->snapStrokeMove(x, y, float(point->pressure) / 65535.0f, point->rotation, point->altitude,
                                   point->azimuth);
    } else if (const auto* up = dynamic_cast<const TpStrokeUpEvent*>(&event)) {
        float x = up->x, y = up->y;
        toView(x, y);
        if (target != nullptr)
            target->snapStrokeUp(x, y, float(up->pressure) / 65535.0f, up->rotation, up->altitude, up->azimuth);
        // Clears the mark set at stroke-down; a stroke without its up event would leave the
        // recorder with an operation in progress.
        recorder.setOperationInProgress(false);
    } else if (const auto* step = dynamic_cast<const TpSimpleFloatEvent*>(&event)) {
        // Steps of another kind fall through without effect.
        if (step->kind == TpGestureKind::kBegin)
            onBegin(*step);
        else if (step->kind == TpGestureKind::kEnd)
            onEnd(*step);
    }
}

bool TpSnapAction::perform() {
    // A lone begin or end replays nothing; a lone stroke event (the rest of a stroke split off just before
    // its pen-up) must still reach the guide, or the stroke would never end.
    if (m_events.empty() || (m_events.size() == 1 && !isStrokeEvent(*m_events[0])))
        return true;
    omActionRecorder& recorder = omActionRecorder::instance();
    TpBrushToolServices& tools = TpBrushToolServices::current();
    omEventPlayback playback(recorder);
    // Holds the time of the latest stroke event. For a begin step, a down at time 120 and an end
    // step, the waits are 0, 120 and 120, whatever times the two steps carry themselves.
    double due = 0.0;
    for (std::int32_t i = 0; i < m_events.size(); ++i) {
        omActionEvent& event = *m_events[i];
        if (const auto* down = dynamic_cast<const TpStrokeDownEvent*>(&event)) {
            // Colour and brush must be in place before applyEvent delivers the stroke-down. The
            // colour is set even when the event has no brush, in which case the tool keeps its
            // current preset.
            tools.setCurrentColor(down->color);
            if (down->brush() != nullptr) {
                snapActionReplayBrush().copyFrom(down->brush(), true, false, BrushPreset::kCopyAll);
                tools.setCurrentPreset(&snapActionReplayBrush(), true);
            }
        }
        // Other events wait no further than the stroke event before them.
        if (isStrokeEvent(event))
            due = event.time();
        playback.waitUntil(due);
        applyEvent(event);
    }
    // Replay succeeds even when no guide was shown; the events were then timed and dropped.
    return true;
}

bool TpSnapSwitchAction::perform() {
    TpSnapActionTarget* target = TpSnapActionTarget::current();
    if (target == nullptr)
        return false;
    target->setSnapEnabled(snap);
    return true;
}

omDictionary* TpSnapSwitchAction::writeProperties() const {
    // Allocated here and handed to the caller as a raw pointer.
    omDictionary* dictionary = new omDictionary();
    setBool(*dictionary, u"snap", snap);
    return dictionary;
}

// The key must match the one in writeProperties, or a stored switch would not be read back.
void TpSnapSwitchAction::readProperties(const omDictionary& properties) { readBool(properties, u"snap", snap); }
