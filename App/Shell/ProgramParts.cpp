#include "App/Shell/ProgramParts.h"

#include "App/Application/Application.h"
#include "App/Documents/MailManager.h"
#include "App/Documents/PrintManager.h"
#include "App/Shell/Win32Application.h"
#include "App/Windows/DDEServer.h"
#include "App/Windows/ModelessDialogManager.h"
#include "App/Windows/SimplePindleWindow.h"
#include "App/WindowController/PindleWindowController.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Canvas/Render/OpenGLDriverCheck.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/FloodFillTools.h"
#include "Tools/Guides/EllipseTool.h"
#include "Tools/Shapes/ShapeTools.h"
#include "Tools/Framework/ToolManagerSteps.h"
#include "Tools/Crop/CropTool.h"
#include "Tools/Warp/WarpTool.h"
#include "Tools/Transform/InstallTransformTools.h"
#include "Tools/Selection/RegionSelectTools.h"
#include "Tools/Selection/QuickTransformTool.h"
#include "Tools/Selection/SelectNew.h"
#include "XML/MessageDialog.h"

void installProgramParts() {
    TpApplicationSteps& steps = TpApplication::steps();
    installOpenGLDriverCheck();
    // The brush library opens while the preference files load, before the first window.
    installBrushManager();
    if (!steps.registerBrushCommands) {
        steps.registerBrushCommands = [] { TpBrushLibraryManager::instance().registerBrushCommands(); };
    }
    installBrushTool();
    installTransformTools();
    TpRectCropNewImpl::install();
    TpWarpToolImpl::install();
    installSelectionTool();
    installRegionSelectTools();
    installFillTools();
    TpSimpleCanvasBrushHooks simpleCanvas;
    simpleCanvas.currentBrushCommand = [] { return TpBrush::currentCommand(); };
    simpleCanvas.brushForCommand = [](int32_t command) { return TpBrushCommandSource::current().brushForCommand(command); };
    simpleCanvas.applyPreset = [](BrushPreset* preset) { TpBrush::setCurrentPreset(preset, false); };
    TpSimpleCanvasBrushHooks::install(simpleCanvas);
    installGuideTools();
    installShapeTools();
    TpQuickTransformLayerTool::install();
    installToolManagerSteps();
    TpAppModelessDialogManager::installMaker();
    if (!steps.createWindowController) {
        steps.createWindowController = []() -> std::unique_ptr<TpMainWindowController> {
            return std::make_unique<TpWinPindleWindowController>();
        };
    }
    // Mail and printing: one manager each for the run.
    steps.canSendMail = [] { return TpWinMailManager::install().canSend(); };
    steps.sendMail = [] { TpWinMailManager::install().sendCurrentImage(); };
    steps.removeMailFolder = [] { TpWinMailManager::install().deleteTempFolder(); };
    steps.pageSetup = [] { TpWinPrintManager::instance().pageSetup(); };
    steps.print = [] {
        if (auto* controller = dynamic_cast<TpWinPindleWindowController*>(TpPindleWindowController::instance()))
            controller->printDocument();
    };
    TpWinPindleWindowController::setPathObserver([](const omString::IString& path) {
        const QByteArray phase = "open path " + omStringToQString(path).toUtf8();
        startupPhase(phase.constData());
    });

    TpShellSteps& shell = TpWin32Application::steps();
    shell.forwardToRunningInstance = [](const QString& path) {
        return forwardToRunningInstance(instanceServiceId(), path.toStdU16String());
    };
    shell.createInstanceServer = [] { createInstanceServer(); };
    shell.setInstanceServerTarget = [](void* frame) { setInstanceServerTarget(static_cast<native::HWND>(frame)); };
    shell.deleteInstanceServer = [] { deleteInstanceServer(); };
}
