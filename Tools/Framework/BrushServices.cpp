/*
 * Forwards coordinate conversions to the free helper functions and answers questions about tools
 * by looking their ids up in the manager on each call, keeping no tool pointers.
 */
#include "Tools/Framework/BrushServices.h"

#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"

// The leading :: is needed: without it the member's own name would be found and the call would
// recurse.
void TpToolBrushServices::viewToCanvas(float& x, float& y) { ::viewToCanvas(x, y); }
void TpToolBrushServices::canvasToView(float& x, float& y) { ::canvasToView(x, y); }
void TpToolBrushServices::addCanvasOffset(float& x, float& y) { ::addCanvasOffset(x, y); }
void TpToolBrushServices::removeCanvasOffset(float& x, float& y) { ::removeCanvasOffset(x, y); }

bool TpToolBrushServices::hasTool(std::int32_t toolId) { return m_manager.getTool(toolId) != nullptr; }

bool TpToolBrushServices::isStrokeModifier(std::int32_t toolId) {
    // The cast gives null both for an unknown id and for a tool that is not a TpTool, so either
    // answers false.
    auto* tool = dynamic_cast<TpTool*>(m_manager.getTool(toolId));
    return tool != nullptr && tool->isStrokeModifier();
}

TpGuidesToolBase* TpToolBrushServices::guidesTool(std::int32_t toolId) {
    return dynamic_cast<TpGuidesToolBase*>(m_manager.getTool(toolId));
}
