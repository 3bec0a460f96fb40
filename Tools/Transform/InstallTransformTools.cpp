/*
 * Registers a maker for the pan/zoom tool, run with the manager that will own the tool, then
 * installs the transform tool.
 */
#include "Tools/Transform/InstallTransformTools.h"

#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Transform/PanZoomTool.h"
#include "Tools/Transform/TransformLayerTool.h"

void installTransformTools() {
    TpPindleToolManager::setToolMaker(TpToolId::kPanZoom, [](TpPindleToolManager& manager) -> omTool* {
        return new TpPanZoomTool(&manager);
    });
    TpTransformLayerToolImpl::install();
}
