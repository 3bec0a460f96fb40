#pragma once
// The on-canvas gestures as recordable actions. A tool creates one pending action when its gesture (or
// its period of being active) starts and records each step into it; every step is kept in canvas
// coordinates, so a replay lands on the same canvas points whatever the view does meanwhile, and is
// applied at once through applyEvent, which maps it back to the view and calls the tool (GestureTools.h).
// Live input and playback thus run through the same calls.
//
// Main thread only.

#include <cstdint>

#include "Commands/Actions/Action.h"
#include "Engine/PaintOps/Fill/GradientFill.h"

class TpSimpleFloatEvent;
class TpGestureTool;
class TpSelectGestureTool;
class TpSelectNewGestureTool;

// One pen sample as the tools hand it over: x and y in window pixels before the pixel scale.
struct TpGesturePen {
    float x = 0, y = 0;
    float scale = 1;
    float pressure = 0, rotation = 0, altitude = 90, azimuth = 0;
    std::uint32_t modifiers = 0;
};

// Gesture step kinds of a TpSimpleFloatEvent.
namespace TpGestureKind {
inline constexpr std::int8_t kPress = 0;
inline constexpr std::int8_t kRelease = 1;
inline constexpr std::int8_t kDrag = 2;
inline constexpr std::int8_t kBegin = 3;
inline constexpr std::int8_t kEnd = 4;
}  // namespace TpGestureKind

class TpPersistentLayerStackAction : public omPersistentAction {
public:
    explicit TpPersistentLayerStackAction(bool pending) : omPersistentAction(pending) {}

    // Maps the step to the view and dispatches it by kind; events of other classes are ignored.
    void applyEvent(omActionEvent& event) override;

    // The steps, at view positions.
    virtual void onBegin(const TpSimpleFloatEvent& event) { (void)event; }
    virtual void onEnd(const TpSimpleFloatEvent& event) { (void)event; }
    virtual void onPress(const TpSimpleFloatEvent& event) { (void)event; }
    virtual void onDrag(const TpSimpleFloatEvent& event) { (void)event; }
    virtual void onRelease(const TpSimpleFloatEvent& event) { (void)event; }

    // Recording: x, y in view pixels; the pen's position is scaled by its pixel scale first.
    virtual void recordBegin(float x, float y);
    virtual void recordEnd(float x, float y);
    virtual void recordPress(const TpGesturePen& pen);
    virtual void recordDrag(const TpGesturePen& pen);
    virtual void recordRelease(const TpGesturePen& pen);

    void recordCropEvent(std::int32_t a, std::int32_t b);
    void recordScrollEvent(std::int32_t orientation, std::int32_t hitPart, float position);
    void recordTransformPaste();
    void recordTransformStart();
    void recordWarpMode(std::int32_t mode);

    void recordSelectCommit();
    void recordSelectCrop();
    void recordSelectPaste();
    void recordSelectAll();
    void recordDeselect();
    void recordInvertSelection();
    void recordDrawOutline();
    void recordTolerance(std::int32_t value);
    void recordSampleAllLayers(bool on);
    // Modes 0 to 2 and shapes 0 to 4; others record nothing.
    void recordCombineMode(std::int32_t mode);
    void recordShape(std::int32_t shape);

    // One step of a kind at view coordinates, kept in canvas coordinates.
    void recordStep(std::int8_t kind, float x, float y);
};

// Tool 9.
class TpBrushResizeAction : public TpPersistentLayerStackAction {
public:
    explicit TpBrushResizeAction(bool pending = false) : TpPersistentLayerStackAction(pending) {}
    omString::CString typeName() const override { return "BrushResize"; }
    omPersistentAction* newEmpty() const override { return new TpBrushResizeAction(false); }
    void onBegin(const TpSimpleFloatEvent& event) override;
    void onPress(const TpSimpleFloatEvent& event) override;
    void onDrag(const TpSimpleFloatEvent& event) override;
    void onRelease(const TpSimpleFloatEvent& event) override;
};

// Tool 5. The tool's begin writes the offsets only from the live puck of the transform tool; a pan/zoom
// recording keeps 0 and 0.
class TpPanZoomAction : public TpPersistentLayerStackAction {
public:
    explicit TpPanZoomAction(bool pending = false) : TpPersistentLayerStackAction(pending) {}
    omString::CString typeName() const override { return "PanZoom"; }
    omPersistentAction* newEmpty() const override { return new TpPanZoomAction(false); }
    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    void onBegin(const TpSimpleFloatEvent& event) override;
    void onEnd(const TpSimpleFloatEvent& event) override;
    void onPress(const TpSimpleFloatEvent& event) override;
    void onDrag(const TpSimpleFloatEvent& event) override;
    void onRelease(const TpSimpleFloatEvent& event) override;

    std::int32_t puckOffsetX = 0, puckOffsetY = 0;
};

// Tool 4.
class TpTransformLayerAction : public TpPersistentLayerStackAction {
public:
    explicit TpTransformLayerAction(bool pending = false) : TpPersistentLayerStackAction(pending) {}
    omString::CString typeName() const override { return "TransformLayer"; }
    omPersistentAction* newEmpty() const override { return new TpTransformLayerAction(false); }
    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    void applyEvent(omActionEvent& event) override;
    void onBegin(const TpSimpleFloatEvent& event) override;
    void onEnd(const TpSimpleFloatEvent& event) override;
    void onPress(const TpSimpleFloatEvent& event) override;
    void onDrag(const TpSimpleFloatEvent& event) override;
    void onRelease(const TpSimpleFloatEvent& event) override;
    virtual void pasteImage();
    virtual void startTransform();

    std::int32_t puckOffsetX = 0, puckOffsetY = 0;
};

// Tool 23. The type name carries the class prefix, as stored recordings name it.
class TpWarpAction : public TpPersistentLayerStackAction {
public:
    explicit TpWarpAction(bool pending = false) : TpPersistentLayerStackAction(pending) {}
    omString::CString typeName() const override { return "TpWarpAction"; }
    omPersistentAction* newEmpty() const override { return new TpWarpAction(false); }
    void applyEvent(omActionEvent& event) override;
    void onBegin(const TpSimpleFloatEvent& event) override;
    void onEnd(const TpSimpleFloatEvent& event) override;
    void onPress(const TpSimpleFloatEvent& event) override;
    void onDrag(const TpSimpleFloatEvent& event) override;
    void onRelease(const TpSimpleFloatEvent& event) override;
    virtual void setWarpMode(std::int32_t mode);
};

// The lasso fill of the fill-tool group: every step first puts the group on fill mode 3.
class TpLassoFillAction : public TpPersistentLayerStackAction {
public:
    explicit TpLassoFillAction(bool pending = false);
    omString::CString typeName() const override { return "LassoFill"; }
    omPersistentAction* newEmpty() const override { return new TpLassoFillAction(false); }
    void onBegin(const TpSimpleFloatEvent& event) override;
    void onEnd(const TpSimpleFloatEvent& event) override;
    void onPress(const TpSimpleFloatEvent& event) override;
    void onDrag(const TpSimpleFloatEvent& event) override;
    void onRelease(const TpSimpleFloatEvent& event) override;
};

// The gradient fills of the fill-tool group.
class TpGradientFillAction : public TpPersistentLayerStackAction {
public:
    TpGradientFillAction(const GradientStops& stops, bool useAllLayer, std::int32_t tolerance, bool pending)
        : TpPersistentLayerStackAction(pending), useAllLayer(useAllLayer), tolerance(tolerance), stops(stops) {}
    explicit TpGradientFillAction(bool pending) : TpPersistentLayerStackAction(pending) {}

    void readProperties(const omDictionary& properties) override;
    omDictionary* writeProperties() const override;
    void onBegin(const TpSimpleFloatEvent& event) override;
    void onEnd(const TpSimpleFloatEvent& event) override;
    void onPress(const TpSimpleFloatEvent& event) override;
    void onDrag(const TpSimpleFloatEvent& event) override;
    void onRelease(const TpSimpleFloatEvent& event) override;
    // The group's current fill tool as a gradient tool, or null.
    virtual TpGestureTool* tool();
    virtual void selectFillMode() = 0;

    bool useAllLayer = false;
    std::int32_t tolerance = 1;
    GradientStops stops;
};

class TpLinearFillAction : public TpGradientFillAction {
public:
    TpLinearFillAction() : TpGradientFillAction(false) {}
    TpLinearFillAction(const GradientStops& stops, bool useAllLayer, std::int32_t tolerance, bool pending)
        : TpGradientFillAction(stops, useAllLayer, tolerance, pending) {}
    omString::CString typeName() const override { return "LinearFillAction"; }
    omPersistentAction* newEmpty() const override { return new TpLinearFillAction(stops, useAllLayer, tolerance, false); }
    void selectFillMode() override;
};

class TpRadialFillAction : public TpGradientFillAction {
public:
    TpRadialFillAction() : TpGradientFillAction(false) {}
    TpRadialFillAction(const GradientStops& stops, bool useAllLayer, std::int32_t tolerance, bool pending)
        : TpGradientFillAction(stops, useAllLayer, tolerance, pending) {}
    omString::CString typeName() const override { return "RadialFillAction"; }
    omPersistentAction* newEmpty() const override { return new TpRadialFillAction(stops, useAllLayer, tolerance, false); }
    void selectFillMode() override;
};

// Tool 31.
class TpCropActionNew : public TpPersistentLayerStackAction {
public:
    explicit TpCropActionNew(bool pending = false) : TpPersistentLayerStackAction(pending) {}
    omString::CString typeName() const override { return "CropNew"; }
    omPersistentAction* newEmpty() const override { return new TpCropActionNew(false); }
    void applyEvent(omActionEvent& event) override;
    void onBegin(const TpSimpleFloatEvent& event) override;
    void onEnd(const TpSimpleFloatEvent& event) override;
    void onPress(const TpSimpleFloatEvent& event) override;
    void onDrag(const TpSimpleFloatEvent& event) override;
    void onRelease(const TpSimpleFloatEvent& event) override;
    virtual TpGestureTool* tool();
    virtual bool applyCrop(std::int32_t a, std::int32_t b);
};

// Scroll-bar input of the scroll tool (tool 3), timed by its events.
class TpScrollAction : public omPersistentAction {
public:
    explicit TpScrollAction(bool pending = false) : omPersistentAction(pending) {}
    omString::CString typeName() const override { return "Scroll"; }
    omPersistentAction* newEmpty() const override { return new TpScrollAction(false); }
    void applyEvent(omActionEvent& event) override;
};

// The older selection tools: one action for each period in which the tool is active, with the
// selection commands as select events.
class TpSelectActionBase : public TpPersistentLayerStackAction {
public:
    explicit TpSelectActionBase(bool pending) : TpPersistentLayerStackAction(pending) {}
    void applyEvent(omActionEvent& event) override;
    void onBegin(const TpSimpleFloatEvent& event) override;
    void onEnd(const TpSimpleFloatEvent& event) override;
    void onPress(const TpSimpleFloatEvent& event) override;
    void onDrag(const TpSimpleFloatEvent& event) override;
    void onRelease(const TpSimpleFloatEvent& event) override;
    // Null when the tool is absent or not a selection tool of this generation.
    virtual TpSelectGestureTool* tool() = 0;
    virtual void commit();
    virtual void paste();
    virtual void selectAll();
    virtual void cropToSelection();
};

class TpSelectAction : public TpSelectActionBase {
public:
    explicit TpSelectAction(bool pending = false) : TpSelectActionBase(pending) {}
    omString::CString typeName() const override { return "Select"; }
    omPersistentAction* newEmpty() const override { return new TpSelectAction(false); }
    TpSelectGestureTool* tool() override;
};

class TpLassoAction : public TpSelectActionBase {
public:
    explicit TpLassoAction(bool pending = false) : TpSelectActionBase(pending) {}
    omString::CString typeName() const override { return "Lasso"; }
    omPersistentAction* newEmpty() const override { return new TpLassoAction(false); }
    TpSelectGestureTool* tool() override;
};

// Created by the older rectangle crop tool (14), and replayed on it.
class TpCropAction : public TpSelectActionBase {
public:
    explicit TpCropAction(bool pending = false) : TpSelectActionBase(pending) {}
    omString::CString typeName() const override { return "Crop"; }
    omPersistentAction* newEmpty() const override { return new TpCropAction(false); }
    TpSelectGestureTool* tool() override;
};

// The combined selection tool.
class TpSelectActionBaseNew : public TpPersistentLayerStackAction {
public:
    explicit TpSelectActionBaseNew(bool pending) : TpPersistentLayerStackAction(pending) {}
    void applyEvent(omActionEvent& event) override;
    void onBegin(const TpSimpleFloatEvent& event) override;
    void onEnd(const TpSimpleFloatEvent& event) override;
    void onPress(const TpSimpleFloatEvent& event) override;
    void onDrag(const TpSimpleFloatEvent& event) override;
    void onRelease(const TpSimpleFloatEvent& event) override;
    virtual TpSelectNewGestureTool* tool() = 0;
    virtual void commit();
    virtual void selectAll();
    virtual void deselect();
    virtual void invertSelection();
    virtual void cropToSelection();
    virtual void drawOutline();
    virtual void setShape(std::int32_t shape);
    virtual void setCombineMode(std::int32_t mode);
    virtual void setSampleAllLayers(bool on);
    virtual void setTolerance(std::int32_t value);
};

class TpSelectActionNew : public TpSelectActionBaseNew {
public:
    explicit TpSelectActionNew(bool pending = false) : TpSelectActionBaseNew(pending) {}
    omString::CString typeName() const override { return "SelectNew"; }
    omPersistentAction* newEmpty() const override { return new TpSelectActionNew(false); }
    TpSelectNewGestureTool* tool() override;
};
