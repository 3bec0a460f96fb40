#include "App/Shell/ProgramParts.h"

#include "AutoSave/Recovery/AutoSaveRestoreManager.h"
#include "AutoSave/Tasks/ThreadedTaskRunner.h"
#include "UI/Dialogs/BrushEditor/BrushEditorInstall.h"
#include "UI/Dialogs/Files/MailOptions.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "App/Shell/HotkeyRoutingAnswers.h"
#include "App/Shell/QtToolWindows.h"
#include "App/Shell/BrushWindowParts.h"
#include "App/Shell/SmallWindows.h"

#include "Session/Application/Application.h"
#include "Session/Documents/MailManager.h"
#include "Session/Documents/PrintManager.h"
#include "Session/Documents/SnapshotImage.h"
#include "Session/Documents/StillDocument.h"
#include "App/Shell/Win32Application.h"
#include "App/Windows/DDEServer.h"
#include "App/Windows/ModelessDialogManager.h"
#include "App/Shell/TouchKeyboard.h"
#include "App/Windows/PindleWindow.h"
#include "UI/Dialogs/Text/EditTextLayerController.h"
#include "UI/Dialogs/Text/TextEditorSeams.h"
#include "UI/Dialogs/Text/TextLayerRtfConverter.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "native/Windows.h"
#include "App/Windows/SimplePindleWindow.h"
#include "App/WindowController/DocumentDialogs.h"
#include "App/WindowController/ControllerDialogs.h"
#include "App/WindowController/PindleWindowController.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Canvas/Drawing/TextLayerImage.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "Canvas/Render/OpenGLDriverCheck.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Base/RTBFunction.h"
#include "Colors/Model/ColorHistory.h"
#include "Colors/Model/ColorPresets.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Toolkit/Panes/PaneController.h"
#include "Toolkit/Panes/PaneSeams.h"
#include "App/WindowController/ControllerDialogs.h"
#include "UI/Panes/Timeline/ImportImages.h"
#include "UI/Panes/Timeline/TimelinePanelController.h"
#include "Toolkit/Win32/Popup.h"
#include "Toolkit/Win32/TouchKeyboard.h"
#include "Toolkit/Win32/WinCursor.h"
#include "Toolkit/Win32/WinFakeMainWindow.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "App/Shell/LayerPaneSetup.h"
#include "UI/Dialogs/Document/RenameLayerDialog.h"
#include "UI/Panes/ToolPane/ToolPaneInstall.h"
#include "UI/MarkingMenus/Lagoon/LagoonInstall.h"
#include "UI/Dialogs/Preferences/PreferencesController.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Fill/FloodFillTools.h"
#include "Tools/Guides/EllipseTool.h"
#include "Tools/Shapes/ShapeTools.h"
#include "Tools/Symmetry/SymmetryTool.h"
#include "Tools/Framework/ToolManagerSteps.h"
#include "Tools/Crop/CropTool.h"
#include "Tools/Warp/WarpTool.h"
#include "Tools/Transform/InstallTransformTools.h"
#include "Tools/Transform/TransformLayerTool.h"
#include "Tools/Selection/CopiedImageInfo.h"
#include "Tools/Selection/RegionSelectTools.h"
#include "Tools/Selection/QuickTransformTool.h"
#include "Tools/Selection/SelectNew.h"
#include "XML/MessageBox.h"
#include "XML/MessageDialogServices.h"

void installPasteSources() {
    // What a paste or an added image needs from the document layer: the clipboard, the positions of the
    // images this program copied, the import preference and the information box.
    pasteSources.clipboardImage = [] { return TpWinClipboard::instance().pasteImage(); };
    pasteSources.copiedImagePosition = [](ilImage* image, int32_t& x, int32_t& y) {
        return TpCopiedImageInfoManager::instance()->lookup(image, x, y);
    };
    pasteSources.importIntoNewLayer = [] {
        const TpPindleDocument* document = slotDocument(currentDocumentSlot());
        return document == nullptr || document->importImageIntoNewLayer();
    };
    pasteSources.informUser = [](const omString::IString& message) {
        if (omActionRecorder::instance().isPlaying())
            return;
        omMessageBox(message, omString::IString(), kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
    };
}

namespace {

// Both shutdown passes reach the callbacks; the history is written on the first.
void saveColorHistoryOnce() {
    static bool saved = false;
    if (!saved) {
        saved = true;
        TpColorHistory::instance()->save();
    }
}

}  // namespace

void startColorHistory(TpApplication& app) {
    TpColorHistory::instance()->load();
    app.shutdownCallbacks().connectGlobal(new omRTB::FunctionVoidGlobal(&saveColorHistoryOnce));
}

void startBrushEditor(TpApplication& app) { connectBrushEditorShutdown(app.shutdownCallbacks()); }

void installProgramParts() {
    TpApplicationSteps& steps = TpApplication::steps();
    installOpenGLDriverCheck();
    // The colour presets of the preference files.
    installColorPresetOwners();
    // The hotkeys file is read with the preference files; keys route through the handler.
    installHotkeys();
    // The brush library opens while the preference files load, before the first window.
    installBrushManager();
    if (!steps.registerBrushCommands) {
        steps.registerBrushCommands = [] { TpBrushLibraryManager::instance().registerBrushCommands(); };
    }
    installBrushTool();
    // The brush editor answers the resize pad, the brush manager's texture icons and the capture refusals.
    installBrushEditor();
    installTransformTools();
    installPasteSources();
    TpRectCropNewImpl::install();
    TpWarpToolImpl::install();
    installSelectionTool();
    installRegionSelectTools();
    installFillTools();
    // Text layers take their pixels from their runs after every edit; their text travels as RTF.
    installTextLayerRendering();
    installTextLayerRtf();
    textEditorHooks.hasMainWindow = [] { return TpWin32PindleWindow::current() != nullptr; };
    textEditorHooks.enableMenuBar = [](bool enabled) {
        if (TpWin32PindleWindow* frame = TpWin32PindleWindow::current())
            frame->enableMenuBar(enabled);
    };
    // The editor is a Qt dialog: it joins the panes' modal stack by its native handle, rescales with the Qt
    // tool windows and takes their "@2x" pictures; a flipbook may key its current frame before the layer comes.
    textEditorHooks.beginModal = [](QWidget* dialog) {
        if (omUI::WinFakeMainWindow* main = omUI::WinFakeMainWindow::instance())
            main->beginModal(native::handleForWidget(dialog));
    };
    textEditorHooks.endModal = [](QWidget* dialog) {
        if (omUI::WinFakeMainWindow* main = omUI::WinFakeMainWindow::instance())
            main->endModal(native::handleForWidget(dialog));
    };
    textEditorHooks.dpiImagePath = [](const QString& path, QWidget* widget) { return scaledImagePath(widget, path, false); };
    textEditorHooks.scaleFactorChangedEventType = int(TpQScaleFactorChangedEvent::eventType());
    textEditorHooks.prepareLayerEdit = [] {
        TpDocumentSlot* slot = currentDocumentSlot();
        if (auto* document = slot != nullptr ? dynamic_cast<TpStillDocument*>(slot->document) : nullptr)
            document->beforePaint();
    };
    // The command items, the marking-menu set and file, and the canvas's marking-menu hooks.
    installMarkingMenus();
    // The lagoon in the canvas corner opens them.
    installLagoon();
    // Edit > Preferences; the pixel preview follows its preference from the start.
    installPreferencesDialog();
    TpControllerDialogs::instance().preferences = [] { openPreferencesDialog(); };
    TpSimpleCanvasBrushHooks simpleCanvas;
    simpleCanvas.currentBrushCommand = [] { return TpBrush::currentCommand(); };
    simpleCanvas.brushForCommand = [](int32_t command) { return TpBrushCommandSource::current().brushForCommand(command); };
    simpleCanvas.applyPreset = [](BrushPreset* preset) { TpBrush::setCurrentPreset(preset, false); };
    TpSimpleCanvasBrushHooks::install(simpleCanvas);
    installGuideTools();
    installShapeTools();
    installSymmetryTool();
    TpQuickTransformLayerTool::install();
    // The toolkit's back-end: panel windows are layered popups;
    // edit boxes start the touch keyboard; the canvas view's named cursors come from the resources.
    omUI::setPopupDefault(true);
    omUI::setTouchKeyboardMaker([]() -> std::unique_ptr<omUI::TouchKeyboard> {
        struct ShellKeyboard : omUI::TouchKeyboard {
            bool hasPhysicalKeyboard() override { return keyboard.hasPhysicalKeyboard(); }
            void show() override { keyboard.show(); }
            void hide(bool bringToFront) override { keyboard.hide(bringToFront); }
            TpWin32::Keyboard keyboard;
        };
        return std::make_unique<ShellKeyboard>();
    });
    TpWinPindleViewController::setCursorLoader(omUI::loadCursorResource);
    // Modal dialogs share the panes' modal stack: panes are disabled while one runs, and a pane opened
    // meanwhile starts disabled.
    TpDialogHooks::instance().beginModal = [](native::HWND dialog) {
        if (omUI::WinFakeMainWindow* main = omUI::WinFakeMainWindow::instance()) {
            main->beginModal(dialog);
        }
    };
    TpDialogHooks::instance().endModal = [](native::HWND dialog) {
        if (omUI::WinFakeMainWindow* main = omUI::WinFakeMainWindow::instance()) {
            main->endModal(dialog);
        }
    };
    installToolManagerSteps();
    installQtToolWindows();
    installBrushWindowParts();
    installSmallWindows();
    TpAppModelessDialogManager::installMaker();
    // The own-drawn panes: the dialogs' point test asks them first, the pane commands reach them
    // through the pane manager, and their modal runs disable the other windows the dialogs' way.
    {
        TpAppModelessDialogManager::Hooks dialogHooks;
        dialogHooks.isPointOverPane = &TpPaneMgr::hitsVisiblePaneAt;
        dialogHooks.isPointOverToolWindow = &isPointOverQtToolWindow;
        // Each reopens only its own windows: the layer pane, or a Qt tool window.
        dialogHooks.openWindow = [](TpAppModelessDialogManager::Value visibility) {
            openStoredLayerPane(visibility);
            reopenQtToolWindow(visibility);
        };
        TpAppModelessDialogManager::setHooks(dialogHooks);
        // The timeline answers its operations and the flipbook export dialog; the rest goes on.
        static TpTimelinePaneServices timelineServices(
            TpPaneControllerServices::isInstalled() ? &TpPaneControllerServices::current() : nullptr);
        static TpPaneCommandServices paneCommands(&timelineServices);
        TpPaneControllerServices::install(&paneCommands);
        TpPaneController::setModalWindowsHook(&TpWin32Dialog::disableAllWindows);
    }
    if (!steps.createWindowController) {
        steps.createWindowController = []() -> std::unique_ptr<TpMainWindowController> {
            return std::make_unique<TpWinPindleWindowController>();
        };
    }
    // The layer pane follows the documents of whichever window controller the program makes.
    steps.createWindowController = [make = steps.createWindowController]() {
        std::unique_ptr<TpMainWindowController> controller = make();
        if (controller != nullptr) {
            TpLayerPaneControllerImpl::instance().connectToWindowController(*controller);
            TpTimelinePanelControllerImpl::instance().connectToWindowController(*controller);
        }
        return controller;
    };
    // Long operations run on the worker behind their progress dialogs; tasks posted to the main thread
    // arrive at the frame as message 0x8011.
    installThreadedTaskRunner();
    // Canvas Size, Image Size and the colour adjustments of the Image menu; the layer pane's Rename.
    installDocumentDialogs();
    TpLayerPaneControllerImpl::renameDialog() = [](TpRenameLayerRequest& request) {
        return runRenameLayerDialog(request.name);
    };
    // Auto-save after each pause in the work, and the restore after a run that did not end cleanly.
    TpAutoSaveRestoreManager::install();
    {
        TpWin32PindleWindow::Hooks frameHooks;
        frameHooks.processTaskMessage = &runPostedMainThreadTask;
        // The open text editor hides with the application and comes back on top with it.
        frameHooks.applicationActivated = [](bool active) {
            TpEditTextLayerController& editor = TpEditTextLayerController::instance();
            active ? editor.showEditorIfOpen() : editor.hideEditorIfOpen();
        };
        TpWin32PindleWindow::setHooks(frameHooks);
    }
    // Mail and printing: one manager each for the run.
    TpMailManager::optionsDialog() = [](TpMailOptionsAnswer& answer) {
        TpWinSendMailOptionsController options(nullptr, dynamic_cast<TpStillDocument*>(slotDocument(currentDocumentSlot())));
        if (!options.run())
            return false;
        answer.extension = options.extension();
        omString::IString written;
        if (options.attachmentPath(written))
            answer.file = written;
        return true;
    };
    steps.canSendMail = [] { return TpWinMailManager::install().canSend(); };
    steps.sendMail = [] { TpWinMailManager::install().sendCurrentImage(); };
    steps.removeMailFolder = [] { TpWinMailManager::install().deleteTempFolder(); };
    steps.clipboardHasImage = [] { return TpWinClipboard::instance().hasImage(); };
    steps.clearCopiedImagePlacements = [] { TpCopiedImageInfoManager::instance()->clear(); };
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
    // The tool pane and the tool options bar: their panes, controllers and start steps.
    installToolPane();
    // The layer pane's controller answers the commands and the recorded layer operations from the start;
    // its window is the pane manager's.
    TpLayerPaneControllerImpl::instance();
    installLayerPane();
    // The flipbook timeline docks to the main window while a flipbook is open; the image-import commands
    // pick their files through its import dialog.
    installTimelinePane();
    TpControllerDialogs::instance().importImages = [](TpImportImagesAction& action) {
        TpImportImagesController controller(&action);
        return controller.run();
    };
    // Hiding the panels while drawing reaches the panes once a pane library has registered one; until
    // then the program has no panels and Toggle UI stays greyed. Last, after every part registered.
    if (TpPaneMgr::instance().hasMakers()) {
        // The lagoon answers for itself, the panes and the brush editor for the rest.
        static TpPanePanelControl panePanels(brushEditorPanelControl(nullptr));
        TpApplication::setPanelControl(lagoonPanelControl(&panePanels));
    }
}
