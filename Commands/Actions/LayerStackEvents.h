#pragma once
// The input events of the layer-stack actions' on-canvas gestures (selection, crop, layer transform,
// warp and the other persistent actions) and of scroll-bar input. They keep no time of their own
// except the scroll event, so a replay applies them back to back.

#include <cstdint>

#include "Commands/Actions/Action.h"
#include "Commands/Actions/BrushAction.h"

// A gesture step at a canvas position (the view position mapped to the canvas, without the canvas
// origin). The kind is chosen by the recording action: 0 press, 1 release, 2 drag, 3 begin, 4 end.
class TpSimpleFloatEvent : public TpActionEvent {
public:
    TpSimpleFloatEvent() = default;
    TpSimpleFloatEvent(std::int8_t kind, float x, float y) : kind(kind), x(x), y(y) {}

    void trace() const override;
    std::uint16_t typeId() const override { return kSimpleFloatEventId; }
    omString::CString typeName() const override { return "SimpleFloat"; }
    omDictionary* writeProperties() const override;
    void readProperties(const omDictionary& properties) override;

    std::int8_t kind = 0;
    float x = 0, y = 0;

protected:
    void traceAs(const char* className) const;
};

class TpSelectEvent : public TpSimpleFloatEvent {
public:
    using TpSimpleFloatEvent::TpSimpleFloatEvent;
    void trace() const override { traceAs("TpSelectEvent"); }
    std::uint16_t typeId() const override { return kSelectEventId; }
    omString::CString typeName() const override { return "Select"; }
};

class TpWarpEvent : public TpSimpleFloatEvent {
public:
    using TpSimpleFloatEvent::TpSimpleFloatEvent;
    void trace() const override { traceAs("TpWarpEvent"); }
    std::uint16_t typeId() const override { return kWarpEventId; }
    omString::CString typeName() const override { return "Warp"; }
};

class TpCropEvent : public TpSimpleFloatEvent {
public:
    using TpSimpleFloatEvent::TpSimpleFloatEvent;
    void trace() const override { traceAs("TpCropEvent"); }
    std::uint16_t typeId() const override { return kCropEventId; }
    omString::CString typeName() const override { return "Crop"; }
};

class TpTransformLayerEvent : public TpSimpleFloatEvent {
public:
    using TpSimpleFloatEvent::TpSimpleFloatEvent;
    void trace() const override { traceAs("TpTransformLayerEvent"); }
    std::uint16_t typeId() const override { return kTransformLayerEventId; }
    omString::CString typeName() const override { return "TransformLayer"; }
};

// Scroll-bar input, timed.
class TpScrollEvent : public TpActionEvent {
public:
    TpScrollEvent() = default;
    TpScrollEvent(std::int32_t orientation, std::int32_t hitPart, float position)
        : orientation(orientation), hitPart(hitPart), position(position) {}

    void trace() const override;
    std::uint16_t typeId() const override { return kScrollEventId; }
    omString::CString typeName() const override { return "Scroll"; }
    omDictionary* writeProperties() const override;
    void readProperties(const omDictionary& properties) override;
    void setTime(double time) override { seconds = time; }
    double time() const override { return seconds; }

    std::int32_t orientation = 0;
    std::int32_t hitPart = 0;
    float position = 0;
    double seconds = 0;
};
