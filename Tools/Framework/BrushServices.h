#pragma once
// The tool framework's answers to what the brush action asks of the tools: the current layer stack's view
// mapping through the coordinate helpers, and the tools by id through the tool manager. The brush tool's
// own stroke operations and current brush keep the built-in answers until the brush tool supplies them.
// The tool manager owns one and installs it while it exists.
//
// Main thread only.

// The brush action's services return counted presets, so the preset class is complete here.
#include "Brushes/Presets/BrushPreset.h"
#include "Commands/Actions/BrushToolServices.h"

class TpPindleToolManager;

class TpToolBrushServices : public TpBrushToolServices {
public:
    explicit TpToolBrushServices(TpPindleToolManager& manager) : m_manager(manager) {}

    void viewToCanvas(float& x, float& y) override;
    void canvasToView(float& x, float& y) override;
    void addCanvasOffset(float& x, float& y) override;
    void removeCanvasOffset(float& x, float& y) override;

    bool hasTool(std::int32_t toolId) override;
    bool isStrokeModifier(std::int32_t toolId) override;
    TpGuidesToolBase* guidesTool(std::int32_t toolId) override;

private:
    TpPindleToolManager& m_manager;
};
