// The fill-tool group as the lasso and gradient fill actions reach it. A mode tool takes part in a
// recorded gesture by also being the gesture tool of its kind; the actions check that before any step.

#include <memory>

#include "Commands/Actions/GestureTools.h"
#include "Tools/Fill/FloodFillTools.h"

namespace {

class FillToolGroupGesture final : public TpFillToolGroupGesture {
public:
    explicit FillToolGroupGesture(TpFloodFillTools& group) : m_group(group) {}
    void selectFillMode(int32_t mode) override { m_group.setFillMode(mode); }
    TpGestureTool* currentFillTool() override { return dynamic_cast<TpGestureTool*>(m_group.currentFillTool()); }
    void applySampleOption() override { m_group.applySampleAllLayers(m_group.sampleAllLayers()); }

private:
    TpFloodFillTools& m_group;
};

}  // namespace

std::unique_ptr<TpGestureTool> makeFillToolGroupGesture(TpFloodFillTools& group) {
    return std::make_unique<FillToolGroupGesture>(group);
}
