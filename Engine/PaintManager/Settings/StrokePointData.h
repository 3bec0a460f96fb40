#pragma once
// One input point of the point lists the paint manager turns into strokes. Polymorphic: callers may keep
// more per point in a subclass.

class StrokePointData {
public:
    StrokePointData() = default;
    StrokePointData(float x, float y, float pressure) : x(x), y(y), pressure(pressure) {}
    StrokePointData(const StrokePointData&) = default;
    StrokePointData& operator=(const StrokePointData&) = default;
    virtual ~StrokePointData();

    float x = 0.0f;
    float y = 0.0f;
    float pressure = 0.0f;
};
