#pragma once
// The perspective guides (tool 21) as the canvas view reaches them through the tool manager's answers:
// the lines they show. The tool lives above this library and implements this beside omTool.
//
// Main thread only.

#include <vector>

#include "Canvas/Render/LayerStackView.h"

class TpPerspectiveOverlay {
public:
    virtual ~TpPerspectiveOverlay() = default;
    // The horizon, vanishing and cursor lines in view pixels, as the canvas view draws them.
    virtual std::vector<TpLayerStackViewTools::GuideLine> guideLines() const = 0;
};
