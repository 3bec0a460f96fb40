#pragma once
// TpGuidesTool: the base of the guides and shape tools, which stay on the canvas beside the brush tool.
// Showing and hiding one is an event of the brush tool's current action, so a recording reproduces which
// guide was on the canvas at each moment; the recorded strokes of a shape tool come back through the
// replay operations. It is the brush action's recorded-event interface (TpGuidesToolBase) made a tool.
//
// Main thread only.

#include <cstdint>

// The brush action's services return counted presets, so the preset class is complete here.
#include "Brushes/Presets/BrushPreset.h"
#include "Commands/Actions/BrushToolServices.h"
#include "Tools/Framework/CanvasTool.h"

class TpGuidesTool : public TpTool, public TpGuidesToolBase {
public:
    // Always with pen-event coalescing.
    explicit TpGuidesTool(omToolManager* manager);
    ~TpGuidesTool() override;

    // Add a show (hide) event to the brush tool's action, which performs it at once; without an action the
    // guide is shown (hidden) directly. Both report success.
    bool activate() override;
    bool deactivate() override;

    virtual void show() {}
    virtual void hide() {}
    virtual void replayStrokeDown(float x, float y, uint32_t modifiers) { (void)x, (void)y, (void)modifiers; }
    virtual void replayStrokeMove(float x, float y, float pressure) { (void)x, (void)y, (void)pressure; }
    virtual void replayStrokeUp(float x, float y) { (void)x, (void)y; }
    virtual void replayHover(float x, float y) { (void)x, (void)y; }
    virtual void applyGuideOperation() {}
    virtual void setPerspectiveMode(int32_t mode) { (void)mode; }

    // ---- the brush action's events --------------------------------------------------------------
    void applyStrokeDown(float x, float y, std::uint32_t flags) override { replayStrokeDown(x, y, flags); }
    void applyStrokeMove(float x, float y, float pressure) override { replayStrokeMove(x, y, pressure); }
    void applyStrokeUp(float x, float y) override { replayStrokeUp(x, y); }
    void applyPreview(float x, float y) override { replayHover(x, y); }
    void applyActivate() override { show(); }
    void applyDeactivate() override { hide(); }
    void applyFinish() override { applyGuideOperation(); }
    void applyMode(std::int32_t mode) override { setPerspectiveMode(mode); }
};
