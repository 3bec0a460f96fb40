#pragma once
// The tool manager's table with the real layer transform, selection and quick transform tools in it, for
// tests that drive them together.

#include <vector>

#include "Commands/CommandManager/CommandIds.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Selection/QuickTransformTool.h"
#include "Tools/Selection/SelectNew.h"
#include "Tools/Transform/TransformLayerTool.h"

inline std::vector<TpPindleToolManager::ToolEntry> selectionToolTable() {
    std::vector<TpPindleToolManager::ToolEntry> table = TpPindleToolManager::toolTable();
    for (auto& entry : table) {
        if (entry.id == TpToolId::kTransformLayer) {
            entry.make = [](TpPindleToolManager& m) -> omTool* { return new TpTransformLayerToolImpl(&m); };
        } else if (entry.id == TpToolId::kSelectNew) {
            entry.make = [](TpPindleToolManager& m) -> omTool* { return new TpSelectNew(&m); };
        } else if (entry.id == TpToolId::kQuickTransform) {
            entry.make = [](TpPindleToolManager& m) -> omTool* { return new TpQuickTransformLayerTool(&m); };
        }
    }
    return table;
}
