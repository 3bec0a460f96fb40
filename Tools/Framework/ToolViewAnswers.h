#pragma once
// TpToolViewAnswers: the tool manager's answers to what the layer-stack view asks of the tools when it
// draws its overlays. The manager installs them while it exists; questions they do not answer keep the
// answers of a program without that tool.
//
// Main thread only.

#include "Canvas/Render/LayerStackView.h"

class omToolManager;

class TpToolViewAnswers : public TpLayerStackViewTools {
public:
    explicit TpToolViewAnswers(const omToolManager& manager) : m_manager(manager) {}

    // The symmetry tool (13): active with its lines shown; its guide lines in view pixels.
    bool symmetryShown(float& opacity) override;
    std::vector<std::vector<float>> symmetryAxes() override;
    // The perspective guides (21) while they are shown.
    std::vector<GuideLine> perspectiveGuides() override;

private:
    const omToolManager& m_manager;
};
