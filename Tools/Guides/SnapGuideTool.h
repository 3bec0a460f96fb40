#pragma once
// TpSnapGuideTool: a guide that strokes snap to (ruler, curve ruler, ellipse, French curve). The brush
// tool hands it its pen; a pen-down starts the guide's own handling unless the pan/zoom tool holds the
// pen, and moves go to the snapped stroke while it paints, otherwise to the guide's handlers.
//
// Main thread only.

#include "Tools/Brush/SnapTool.h"
#include "Tools/Guides/GuidesToolBase.h"

class TpSnapGuideTool : public TpGuidesTool, public TpSnapTool {
public:
    using TpGuidesTool::TpGuidesTool;

    void brushPenDown(const TpPenEvent& pen) override {
        if (!isPanZoomActive()) {
            feedPenDown(pen);
        }
    }
    void brushPenMove(const TpPenEvent& pen) override {
        if (isPaintingStroke()) {
            penMove(pen);
        } else {
            feedPenMove(pen);
        }
    }
};
