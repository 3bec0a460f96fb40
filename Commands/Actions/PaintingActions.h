#pragma once
// The brush, colour, fill and symmetry actions: choosing a brush or a colour, switching to the eraser and
// back, the fill tools' options and fills, and every change of the symmetry guide, so that a recording
// replays them between strokes. They act on the brush tool, the fill-tool group and the symmetry tool, on
// the paint manager's flood fill, or tell the window controller.
//
// Main thread only.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Commands/Actions/Action.h"

class TpChangeBrushAction : public omAction {
public:
    TpChangeBrushAction() = default;
    // source: the object that asked (borrowed, not recorded).
    TpChangeBrushAction(uint32_t brushType, int32_t flags, const void* source)
        : source(source), brushType(brushType), flags(flags) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "ChangeBrush"; }

    const void* source = nullptr;
    // The brush command id.
    uint32_t brushType = 0xFFFFFFFFu;
    int32_t flags = 0;
};

class TpLastBrushAction : public omAction {
public:
    explicit TpLastBrushAction(bool toggleBrush = false) : toggleBrush(toggleBrush) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "LastBrush"; }

    bool toggleBrush;
};

class TpFlipBrushAction : public omAction {
public:
    explicit TpFlipBrushAction(bool flipToEraser = false) : flipToEraser(flipToEraser) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "FlipBrush"; }

    bool flipToEraser;
};

class TpChangeColorAction : public omAction {
public:
    TpChangeColorAction() = default;
    // source and extra are borrowed and not recorded.
    TpChangeColorAction(const PaintColor& color, const void* source, const void* extra)
        : source(source), color(color), extra(extra) {}

    // The colour is snapped: components within 0.0001 of 0 or 1 become 0 or 1; a missing key gives opaque
    // black. Alpha is written only when it is not exactly 1.
    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "ChangeColor"; }

    const void* source = nullptr;
    PaintColor color{0, 0, 0, 1};
    const void* extra = nullptr;
};

// A flood fill of the current layer at a canvas seed. Nothing records its fields, so an action rebuilt
// from a recording has no seed and refuses to fill.
class TpFloodFillAction : public omAction {
public:
    TpFloodFillAction() = default;
    // mode 0 samples the current layer, any other value all layers.
    TpFloodFillAction(int32_t x, int32_t y, float tolerance, const PaintColor& color, int32_t mode)
        : x(x), y(y), tolerance(tolerance), color(color), mode(mode), m_hasSeed(true) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "FloodFill"; }

    int32_t x = 0, y = 0;
    float tolerance = 0;
    PaintColor color{0, 0, 0, 0};
    int32_t mode = 0;

private:
    bool m_hasSeed = false;
};

// The fill tools' sample-all-layers option: recorded as the group's setting when performed live, applied
// from the record while playing.
class TpFloodFillChangeSampleOptionAction : public omAction {
public:
    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "ChangeFloodFillSampleOption"; }

    bool useAllLayer = false;
};

class TpFloodFillChangeToleranceAction : public omAction {
public:
    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "ChangeFloodFillTolerance"; }

    int32_t tolerance = 1;
};

class TpSolidFillAction : public omAction {
public:
    // Refuses to fill until a seed is given: a recording without the keys fills nothing.
    TpSolidFillAction() = default;
    TpSolidFillAction(int32_t seedX, int32_t seedY, int32_t tolerance, const PaintColor& fillColor,
                      bool useAllLayer)
        : seedX(seedX),
          seedY(seedY),
          tolerance(tolerance),
          fillColor(fillColor),
          useAllLayer(useAllLayer),
          m_hasSeed(true) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "SolidFillAction"; }

    int32_t seedX = 0, seedY = 0;
    int32_t tolerance = 0;
    // Four components always; a missing key gives transparent black.
    PaintColor fillColor{0, 0, 0, 0};
    bool useAllLayer = false;

private:
    bool m_hasSeed = false;
};

class TpGradientFillReverseAction : public omAction {
public:
    bool perform() override;
    omString::CString typeName() const override { return "GradientFillReverseOption"; }
};

// One change of the symmetry guide: the change bits say which of the tool's setters run, in a fixed
// order, with the record's values.
struct TpSymmetryRecord {
    // The change bits.
    static constexpr int32_t kCenter = 0x1;
    static constexpr int32_t kXSymmetry = 0x2;
    static constexpr int32_t kYSymmetry = 0x4;
    static constexpr int32_t kFree = 0x8;
    static constexpr int32_t kStopAtCenter = 0x10;
    static constexpr int32_t kLocked = 0x20;
    static constexpr int32_t kVisible = 0x40;
    static constexpr int32_t kActivate = 0x80;
    static constexpr int32_t kDeactivate = 0x100;
    static constexpr int32_t kSectors = 0x200;
    // The sector control's end of adjustment; it runs nothing and is kept in recordings.
    static constexpr int32_t kSectorsCommitted = 0x400;
    static constexpr int32_t kRadial = 0x800;

    int32_t actionType = 0;
    // Canvas coordinates.
    float centerX = 0, centerY = 0;
    bool centerByDefault = false;
    bool xSymmetry = false, ySymmetry = false;
    // Read back only when a recording carries them.
    bool radial = false, free = false;
    bool stopAtCenter = false;
    bool locked = false;
    bool visible = true;
    // 2 to 16 in the tool's options; read back only when a recording carries it.
    int32_t sectors = 6;
};

class TpSymmetryAction : public omAction {
public:
    // Rebuilt from a recording that does not carry radial, free and the sector count (one written
    // elsewhere): they are taken from the shared symmetry settings when the action is performed, so a
    // replayed change of them leaves them as they are.
    TpSymmetryAction() = default;
    explicit TpSymmetryAction(const TpSymmetryRecord& record) : record(record), m_hasModes(true) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    bool perform() override;
    omString::CString typeName() const override { return "Symmetry"; }

    TpSymmetryRecord record;

private:
    bool m_hasModes = false;
};
