#pragma once
// TpToolViewAnswers: the tool manager's answers to what the layer-stack view asks of the tools when it
// draws its overlays. The manager installs them while it exists; a tool that is missing, or a placeholder,
// contributes no outline.
//
// Main thread only.

#include "Canvas/Render/LayerStackView.h"

class TpPindleToolManager;

class TpToolViewAnswers : public TpLayerStackViewTools {
public:
    explicit TpToolViewAnswers(const TpPindleToolManager& manager) : m_manager(manager) {}

    float viewScaleFactor() override;
    int32_t activeToolId() override;
    bool isToolRegistered(int32_t toolId) override;
    // The crop tool (31).
    bool cropRectangle(ilTile& rect, bool& dragging) override;
    std::vector<float> cropOutline() override;
    // The selection tools (29, 30); the crop tool's rubber band when no selection shape is drawn.
    bool outlineInProgress(int32_t toolId) override;
    std::vector<float> toolOutlineTopDown() override;
    // The layer transform tool (4).
    bool transformOutlineVisible() override;
    std::vector<std::vector<float>> transformOutlines() override;
    void canvasToView(float& x, float& y) override;
    // The symmetry tool (13): active with its lines shown; its guide lines in view pixels.
    bool symmetryShown(float& opacity) override;
    std::vector<std::vector<float>> symmetryAxes() override;
    // The perspective guides (21) while they are shown.
    std::vector<GuideLine> perspectiveGuides() override;
    bool shapePreview(std::vector<float>& points, bool& closed) override;
    bool isRedoingGroup() override;

private:
    const TpPindleToolManager& m_manager;
};
