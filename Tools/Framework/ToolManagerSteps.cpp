/*
 * Fills two of the application's start steps with captureless lambdas, which reach for the tool
 * manager when a step runs, not when it is installed; a step already filled stays.
 */
#include "Tools/Framework/ToolManagerSteps.h"

#include "Session/Application/ApplicationSeams.h"
#include "Session/Application/Application.h"
#include "Tools/Framework/PindleToolManager.h"

void installToolManagerSteps() {
    TpApplicationSteps& steps = TpApplication::steps();
    if (!steps.initializeToolManager) {
        steps.initializeToolManager = [] { TpPindleToolManager::instance().activateBrushTool(); };
    }
    if (!steps.finishPendingToolOperations) {
        steps.finishPendingToolOperations = [] { TpPindleToolManager::instance().finishPendingOperations(true); };
    }
}
