#pragma once
// The brush action and its stroke events. The brush tool keeps one TpBrushAction while it is active;
// every pen sample it accepts becomes an event of that action, which applies it at once by calling
// the brush tool (or the shape tool in charge of the pen) with the sample's view position. Live
// painting and playback thus run through the same code, and a recording replays exactly the samples
// that were painted.
//
// Positions in events are document coordinates: the view position mapped to the canvas of the
// current layer stack plus that stack's canvas origin. Absolute points and deltas keep them in fixed
// point, 1/256 pixel truncated toward zero; pressure is pressure x 65535 truncated.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Commands/Actions/Action.h"

class BrushPreset;

enum TpEventTypeId : std::uint16_t {
    kScrollEventId = 1,
    kSelectEventId = 3,
    kSimpleFloatEventId = 22,
    kStrokeDeltaEventId = 28,
    kStrokePointEventId = 29,
    kPreviewDeltaEventId = 30,
    kPreviewPointEventId = 31,
    kStrokeDownEventId = 37,
    kStrokeUpEventId = 38,
    kWarpEventId = 39,
    kCropEventId = 40,
    kTransformLayerEventId = 41,
    kGuidesToolEventId = 42,
};

// Pen down. Its brush is a private copy of the brush current when it was made (none when no brush
// was current), its colour the paint manager's brush colour then.
class TpStrokeDownEvent : public TpActionEvent {
public:
    TpStrokeDownEvent();
    TpStrokeDownEvent(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                      std::uint32_t flags);
    ~TpStrokeDownEvent() override;

    void trace() const override;
    std::uint16_t typeId() const override { return kStrokeDownEventId; }
    omString::CString typeName() const override { return "StrokeDown"; }
    // Without a brush the "parameters" are left out.
    omDictionary* writeProperties() const override;
    void readProperties(const omDictionary& properties) override;
    void setTime(double time) override { seconds = float(time); }
    double time() const override { return seconds; }

    BrushPreset* brush() const { return brush_.get(); }

    float x = 0, y = 0;
    float seconds = 0;
    std::uint32_t flags = 0;
    PaintColor color;
    std::uint16_t pressure = 0;
    float rotation = 0, altitude = 90, azimuth = 0;
    float colorJitterH = 0, colorJitterS = 0, colorJitterL = 0;

private:
    void readBrush(const omDictionary& parameters);
    omDictionary* writeBrush() const;

    om::RefPtr<BrushPreset> brush_;
};

class TpStrokeUpEvent : public TpActionEvent {
public:
    TpStrokeUpEvent() = default;
    TpStrokeUpEvent(float x, float y, float pressure, float rotation, float altitude, float azimuth);

    void trace() const override;
    std::uint16_t typeId() const override { return kStrokeUpEventId; }
    omString::CString typeName() const override { return "StrokeUp"; }
    omDictionary* writeProperties() const override;
    void readProperties(const omDictionary& properties) override;
    void setTime(double time) override { seconds = float(time); }
    double time() const override { return seconds; }

    float x = 0, y = 0;
    float seconds = 0;
    std::uint16_t pressure = 0;
    float rotation = 0, altitude = 90, azimuth = 0;
};

// A move relative to the previous event, for the common case where it fits 16 bits.
class TpStrokeDeltaEvent : public TpActionEvent {
public:
    TpStrokeDeltaEvent() = default;
    TpStrokeDeltaEvent(std::int16_t dx, std::int16_t dy, std::uint16_t pressure, float rotation, float altitude,
                       float azimuth, std::uint16_t dt)
        : dx(dx), dy(dy), pressure(pressure), dt(dt), rotation(rotation), altitude(altitude), azimuth(azimuth) {}

    void trace() const override;
    std::uint16_t typeId() const override { return kStrokeDeltaEventId; }
    omString::CString typeName() const override { return "StrokeDelta"; }
    omDictionary* writeProperties() const override;
    void readProperties(const omDictionary& properties) override;

    std::int16_t dx = 0, dy = 0;
    std::uint16_t pressure = 0;
    std::uint16_t dt = 0;  // ms since the previous event
    float rotation = 0, altitude = 90, azimuth = 0;
};

// An absolute move, where a delta does not fit.
class TpStrokePointEvent : public TpActionEvent {
public:
    TpStrokePointEvent() = default;
    TpStrokePointEvent(std::int32_t x, std::int32_t y, std::uint16_t pressure, float rotation, float altitude,
                       float azimuth)
        : x(x), y(y), pressure(pressure), rotation(rotation), altitude(altitude), azimuth(azimuth) {}

    void trace() const override;
    std::uint16_t typeId() const override { return kStrokePointEventId; }
    omString::CString typeName() const override { return "StrokePoint"; }
    omDictionary* writeProperties() const override;
    void readProperties(const omDictionary& properties) override;
    // Milliseconds, truncated.
    void setTime(double seconds) override;
    double time() const override { return double(timeMs) / 1000.0; }

    std::int32_t x = 0, y = 0;  // 1/256 pixel
    std::uint16_t pressure = 0;
    float rotation = 0, altitude = 90, azimuth = 0;
    std::uint32_t timeMs = 0;
};

// A hover sample at an absolute position; also the brush action's running state.
class TpPreviewPointEvent : public TpStrokePointEvent {
public:
    TpPreviewPointEvent() = default;
    TpPreviewPointEvent(std::int32_t x, std::int32_t y, float rotation, float altitude, float azimuth)
        : TpStrokePointEvent(x, y, 0, rotation, altitude, azimuth) {}

    void trace() const override;
    std::uint16_t typeId() const override { return kPreviewPointEventId; }
    omString::CString typeName() const override { return "PreviewPoint"; }
    bool isPreview() const override { return true; }
};

class TpPreviewDeltaEvent : public TpActionEvent {
public:
    TpPreviewDeltaEvent() = default;
    TpPreviewDeltaEvent(std::int16_t dx, std::int16_t dy, std::uint16_t dt, float rotation, float altitude,
                        float azimuth)
        : dx(dx), dy(dy), dt(dt), rotation(rotation), altitude(altitude), azimuth(azimuth) {}

    void trace() const override;
    std::uint16_t typeId() const override { return kPreviewDeltaEventId; }
    omString::CString typeName() const override { return "PreviewDelta"; }
    omDictionary* writeProperties() const override;
    void readProperties(const omDictionary& properties) override;
    bool isPreview() const override { return true; }

    std::int16_t dx = 0, dy = 0;
    std::uint16_t dt = 0;
    float rotation = 0, altitude = 0, azimuth = 0;
};

// A guide or shape tool activated (0), deactivated (1), its polyline finished (2) or its mode set (3).
class TpGuidesToolEvent : public TpActionEvent {
public:
    TpGuidesToolEvent() = default;
    TpGuidesToolEvent(std::int32_t toolType, std::int32_t operationType, std::int32_t mode)
        : toolType(toolType), operationType(operationType), mode(mode) {}

    void trace() const override;
    std::uint16_t typeId() const override { return kGuidesToolEventId; }
    omString::CString typeName() const override { return "GuidesTool"; }
    omDictionary* writeProperties() const override;
    void readProperties(const omDictionary& properties) override;
    void setTime(double time) override { seconds = float(time); }
    double time() const override { return seconds; }

    std::int32_t toolType = 0;
    std::int32_t operationType = 0;
    std::int32_t mode = -1;
    float seconds = 0;
};

class TpBrushAction : public omPersistentAction {
public:
    explicit TpBrushAction(bool pending = true);

    // Recording, at view positions already scaled by the pen event's pixel scale.
    void addStrokeDown(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                       std::uint32_t flags);
    void addStrokeMove(float x, float y, float pressure, float rotation, float altitude, float azimuth);
    void addStrokeUp(float x, float y, float pressure, float rotation, float altitude, float azimuth);
    void addPreviewPoint(float x, float y, float rotation, float altitude, float azimuth);
    // Routes the strokes to the shape tool with the id (15 line, 16 rectangle, 17 oval, 18 polyline)
    // when it is a stroke modifier; other stroke modifiers route them back to the brush.
    void setShapeTool(std::int32_t toolId);
    void addGuideToolActivated(std::int32_t toolId);
    void addGuideToolDeactivated(std::int32_t toolId);
    void addPolylineFinished(std::int32_t toolId);
    void addGuideMode(std::int32_t toolId, std::int32_t mode);

    omAction* split() override;
    bool perform() override;
    omString::CString typeName() const override { return "Brush"; }
    void applyEvent(omActionEvent& event) override;
    omPersistentAction* newEmpty() const override { return new TpBrushAction(false); }

    std::int32_t shapeToolIndex() const { return m_shapeTool; }
    const TpPreviewPointEvent& lastPoint() const { return m_last; }

private:
    // View to document coordinates.
    static void toDocument(float& x, float& y);
    // The view position of the last point: half a pixel added after the division.
    static void penPosition(const TpPreviewPointEvent& point, float& x, float& y);
    void setLastPoint(std::int32_t x, std::int32_t y, std::uint16_t pressure, float rotation, float altitude,
                      float azimuth, std::uint32_t timeMs);

    bool m_nextPreviewAbsolute = true;
    TpPreviewPointEvent m_last;
    std::int32_t m_shapeTool = -1;
};
