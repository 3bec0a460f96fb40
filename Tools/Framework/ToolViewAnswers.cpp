#include "Tools/Framework/ToolViewAnswers.h"

#include "Commands/CommandManager/CommandIds.h"
#include "Tools/Framework/VanishingLinesOverlay.h"
#include "Tools/Framework/SymmetryOverlay.h"
#include "Tools/Framework/Tool.h"

namespace {
const TpSymmetryOverlay* shownSymmetry(const omToolManager& manager) {
    const omTool* tool = manager.getTool(TpToolId::kSymmetry);
    const auto* symmetry = dynamic_cast<const TpSymmetryOverlay*>(tool);
    return symmetry != nullptr && tool->isActive() && symmetry->isLinesVisible() ? symmetry : nullptr;
}
}  // namespace

bool TpToolViewAnswers::symmetryShown(float& opacity) {
    const TpSymmetryOverlay* symmetry = shownSymmetry(m_manager);
    if (symmetry == nullptr) {
        return false;
    }
    opacity = symmetry->lineOpacity();
    return true;
}

std::vector<std::vector<float>> TpToolViewAnswers::symmetryAxes() {
    std::vector<std::vector<float>> axes;
    if (const TpSymmetryOverlay* symmetry = shownSymmetry(m_manager)) {
        for (int32_t i = 0; i < symmetry->lineCount(); ++i) {
            std::vector<float> points;
            symmetry->linePoints(i, points);
            axes.push_back(std::move(points));
        }
    }
    return axes;
}

std::vector<TpLayerStackViewTools::GuideLine> TpToolViewAnswers::perspectiveGuides() {
    const omTool* tool = m_manager.getTool(TpToolId::kPerspectiveGuides);
    const auto* guides = dynamic_cast<const TpPerspectiveOverlay*>(tool);
    if (guides == nullptr || !tool->isActive()) {
        return {};
    }
    return guides->guideLines();
}
