/*
 * Turns showing or hiding a guide into an event of the brush tool's action, or does it directly
 * when there is no such action.
 */
#include "Tools/Guides/GuidesToolBase.h"

#include "Commands/Actions/BrushAction.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/Tool.h"

namespace {

// Null when the manager is missing, tool 0 is not a TpBrush or the brush has no action; the
// callers then show or hide directly.
TpBrushAction* brushAction(omToolManager* manager) {
    TpBrush* brush = manager != nullptr ? dynamic_cast<TpBrush*>(manager->getTool(0)) : nullptr;
    return brush != nullptr ? brush->brushAction() : nullptr;
}

}  // namespace

TpGuidesTool::TpGuidesTool(omToolManager* manager) : TpTool(manager, true) {}

TpGuidesTool::~TpGuidesTool() = default;

bool TpGuidesTool::activate() {
    if (TpBrushAction* action = brushAction(toolManager())) {
        action->addGuideToolActivated(id());
    } else {
        show();
    }
    return true;
}

bool TpGuidesTool::deactivate() {
    if (TpBrushAction* action = brushAction(toolManager())) {
        action->addGuideToolDeactivated(id());
    } else {
        hide();
    }
    return true;
}
