#include "Commands/CommandManager/CommandHandlers.h"

#include <iterator>

#include "Base/Environment.h"
#include "Base/MemoryManager.h"
#include "Commands/CommandManager/AnimDocument.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Commands/CommandManager/CommandIds.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/CommandTable.h"
#include "Commands/CommandManager/CommandTests.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/LagoonServices.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Commands/CommandManager/Services/ServiceAccess.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Smart/SmartImage.h"  // before the mask header, whose holders release smart images
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ImageFileManager.h"
#include "XML/Help.h"
#include "XML/Preferences.h"
#include "XML/UserPreferences.h"

using omString::IString;

namespace {

// The product's what's-new page, a setting of the product like the help pages.
constexpr const char16_t* kWhatsNewPage = u"https://quillstead.org/whats-new/";

using command_services::application;
using command_services::lagoon;
using command_services::panes;
using command_services::recorder;
using command_services::tools;
using command_services::view;
using command_services::window;

void finishPending() { tools().finishPendingOperations(true); }

template <TpActionTypeName typeName>
void commandHandlersSubmit() {
    recorder().submit(plainRequest<typeName>());
}

void execute(TpCommandContext* context, int32_t id) {
    if (context != nullptr && context->commandManager != nullptr) {
        context->commandManager->executeCommand(id);
    }
}

void fileNew(bool isFlipbook) {
    finishPending();
    TpActionRequest request = actionRequest("FileNew");
    request.isFlipbook = isFlipbook;
    recorder().submit(request);
}

void importImages(bool asNewFlipbook) {
    finishPending();
    TpActionRequest request = actionRequest("ImportImages");
    request.asNewFlipbook = asNewFlipbook;
    recorder().submit(request);
}

void saveAs(bool asCopy) {
    finishPending();
    TpActionRequest request = actionRequest("SaveFileAs");
    request.saveAsCopy = asCopy;
    recorder().submit(request);
}

// An export of frames first to last of the open flipbook with the kind; nothing for a still document.
void exportFrames(int32_t exportKind, bool currentFrameOnly) {
    finishPending();
    const TpAnimDocument* flipbook = currentAnimDocument(currentDocumentSlot());
    if (flipbook == nullptr) {
        return;
    }
    TpActionRequest request = actionRequest("ExportFile");
    request.exportSettings.fromFrame = currentFrameOnly ? flipbook->getCurrentFrame() : 1;
    request.exportSettings.toFrame = currentFrameOnly ? flipbook->getCurrentFrame() : flipbook->getFrameCount();
    request.exportSettings.format = exportKind;
    recorder().submit(request);
}

template <int32_t type>
void imageColor() {
    finishPending();
    recorder().submit(keptRequest([] {
        TpActionRequest request = actionRequest("ImageColor");
        request.type = type;
        return request;
    }));
}

template <bool vertical, bool layerOnly>
void flip() {
    finishPending();
    recorder().submit(keptRequest([] {
        TpActionRequest request = actionRequest("FlipCanvas");
        request.flipVertical = vertical;
        request.flipLayerOnly = layerOnly;
        return request;
    }));
}

template <bool clockwise>
void rotate() {
    finishPending();
    recorder().submit(keptRequest([] {
        TpActionRequest request = actionRequest("RotateCanvas");
        request.rotateRight = clockwise;
        return request;
    }));
}

template <bool fromCurrentLayer>
void copy() {
    recorder().submit(keptRequest([] {
        TpActionRequest request = actionRequest("Copy");
        request.copyShallow = fromCurrentLayer;
        return request;
    }));
}

// The symmetry tool's mode: switched when the tool is active, else the only mode on as the tool starts.
void symmetryCommand(TpSymmetryMode mode) {
    if (!tools().hasTool(TpToolId::kSymmetry)) {
        return;
    }
    finishPending();
    if (slotDocument(currentDocumentSlot()) == nullptr) {
        return;
    }
    if (tools().isActive(TpToolId::kSymmetry)) {
        tools().setSymmetryMode(mode, !tools().symmetryMode(mode));
        return;
    }
    for (TpSymmetryMode each : {TpSymmetryMode::X, TpSymmetryMode::Y, TpSymmetryMode::Radial, TpSymmetryMode::Free}) {
        tools().setSymmetryMode(each, each == mode);
    }
    tools().activate(TpToolId::kSymmetry, mode == TpSymmetryMode::Radial);
}

void toggleWindow(TpCommandWindow which) {
    if (panes().isPaneVisible(which)) {
        panes().hidePane(which);
    } else {
        panes().showPane(which);
    }
}

}  // namespace

// ---- File ---------------------------------------------------------------------------------------

void newDocumentCommand(TpCommandContext*) { fileNew(false); }
void newFlipbookCommand(TpCommandContext*) { fileNew(true); }
void newFlipbookFromImagesCommand(TpCommandContext*) { importImages(true); }
void addFramesCommand(TpCommandContext*) { importImages(false); }

void openCommand(TpCommandContext*) {
    finishPending();
    commandHandlersSubmit<"OpenFile">();
}

void openFileCommand(TpCommandContext*, const IString& file, bool skipPrompt) {
    finishPending();
    TpActionRequest request = actionRequest("OpenFile");
    request.file = file;
    request.skipSavePrompt = skipPrompt;
    omImageFileManager* manager = omImageFileManager::createInstance();
    const omString::CString tag = manager != nullptr ? manager->formatTag(file) : omImageFileManager::formatTagOf(file);
    request.openAsTemplate = tag == omString::CString("WAC") || tag == omString::CString("WPI");
    recorder().submit(request);
}

void newFromTemplateCommand(TpCommandContext*) {
    finishPending();
    TpActionRequest request = actionRequest("OpenFile");
    request.openAsTemplate = true;
    recorder().submit(request);
}

void saveCommand(TpCommandContext*) {
    finishPending();
    commandHandlersSubmit<"SaveFile">();
}

void saveAsCommand(TpCommandContext*) { saveAs(false); }
void saveCopyAsCommand(TpCommandContext*) { saveAs(true); }
void exportAllFramesCommand(TpCommandContext*) { exportFrames(0, false); }
void exportAnimationCommand(TpCommandContext*) { exportFrames(4, false); }
void exportCurrentFrameCommand(TpCommandContext*) { exportFrames(6, true); }

void exportFlipbookCommand(TpCommandContext*) {
    finishPending();
    const TpAnimDocument* flipbook = currentAnimDocument(currentDocumentSlot());
    if (flipbook == nullptr) {
        return;
    }
    TpActionRequest request = actionRequest("ExportFile");
    request.exportSettings.fromFrame = 1;
    request.exportSettings.toFrame = flipbook->getFrameCount();
    int32_t region[4] = {0, 0, 0, 0};
    flipbook->getFrameRegion(region);
    request.exportSettings.width = region[0];
    request.exportSettings.height = region[1];
    request.exportSettings.depth = region[2];
    request.exportSettings.channels = region[3];
    request.exportSettings.frameRate = flipbook->getFrameRate();
    if (panes().runFlipbookExportDialog(request.exportSettings)) {
        recorder().submit(request);
    }
}

void addImageCommand(TpCommandContext*) {
    if (tools().isTransformLayerCurrent()) {
        tools().finishOperation(TpToolId::kTransformLayer, true);
    }
    window().addImage();
}

void pageSetupCommand(TpCommandContext* context) {
    if (canPageSetup(context)) {
        finishPending();
        application().pageSetup();
    }
}

void printCommand(TpCommandContext* context) {
    if (canPrint(context)) {
        finishPending();
        application().print();
    }
}

void sendMailCommand(TpCommandContext* context) {
    if (canSendMail(context)) {
        finishPending();
        application().sendMail();
    }
}

void clearRecentCommand(TpCommandContext*) {
    finishPending();
    window().clearRecentFiles();
}

void openRecoveryCommand(TpCommandContext*) { window().openPreviousRecovery(); }

void exitCommand(TpCommandContext*) {
    finishPending();
    window().requestClose();
}

// ---- Edit ---------------------------------------------------------------------------------------

void undoCommand(TpCommandContext*) {
    commandHandlersSubmit<"Undo">();
    tools().restoreAfterUndo();
}

void redoCommand(TpCommandContext*) {
    commandHandlersSubmit<"Redo">();
    tools().restoreAfterRedo();
}

void cutCommand(TpCommandContext*) {
    commandHandlersSubmit<"Cut">();
}
void copyCommand(TpCommandContext*) {
    copy<true>();
}
void copyMergedCommand(TpCommandContext*) {
    copy<false>();
}

void pasteCommand(TpCommandContext*) {
    const PaintManager& pm = PaintManager::Instance();
    if (!pm.IsLayerVisible(PaintManager::kCurrent, PaintManager::kCurrent) ||
        pm.IsLayerLocked(PaintManager::kCurrent, PaintManager::kCurrent)) {
        return;
    }
    tools().suspendStrokeModifiers();
    const int32_t current = tools().currentToolId();
    if (current == TpToolId::kTransformLayer || current == TpToolId::kQuickTransform) {
        tools().finishOperation(TpToolId::kTransformLayer, true);
    }
    tools().paste();
}

void clearCommand(TpCommandContext*) {
    commandHandlersSubmit<"Clear">();
}

void selectAllCommand(TpCommandContext*) {
    tools().suspendStrokeModifiers();
    tools().selectAll();
}

void deselectCommand(TpCommandContext* context) {
    if (hasSelectionOnNonEmptyLayer(context)) {
        tools().suspendStrokeModifiers();
        tools().deselect();
    }
}

void invertSelectionCommand(TpCommandContext* context) {
    if (MaskImageManager::instance()->getMask()->isWholeCanvas()) {
        deselectCommand(context);
    } else {
        tools().invertSelection();
    }
}

void drawOutlineCommand(TpCommandContext*) { tools().drawSelectionOutline(); }
void stylusResponsivenessCommand(TpCommandContext*) { application().showStylusResponsiveness(); }
void paintCoreInfoCommand(TpCommandContext*) { application().showDovezUdodInfo(); }

void preferencesCommand(TpCommandContext*) {
    if (tools().isBrushCaptureMode()) {
        application().showCaptureModeMessage(4);
        return;
    }
    window().preferencesDialog();
}

// ---- Image --------------------------------------------------------------------------------------

void imageSizeCommand(TpCommandContext* context) {
    if (canResizeImage(context)) {
        window().changeImageSize();
    }
}

void canvasSizeCommand(TpCommandContext* context) {
    if (canResizeImage(context)) {
        window().changeCanvasSize();
    }
}

void cropCommand(TpCommandContext* context) {
    if (!canCrop(context)) {
        return;
    }
    if (tools().currentToolId() == TpToolId::kCropNew) {
        tools().activateBrushTool();
        return;
    }
    tools().suspendStrokeModifiers();
    tools().closeOverlayTools();
    finishPending();
    tools().setCurrentTool(TpToolId::kCropNew);
}

void cropToSelectionCommand(TpCommandContext* context) {
    if (canCropToSelection(context)) {
        tools().cropToSelection();
    }
}

void brightnessContrastCommand(TpCommandContext*) { window().adjustBrightnessContrast(); }
void hueSaturationCommand(TpCommandContext*) { window().adjustHueSaturation(); }
void colorBalanceCommand(TpCommandContext*) { window().adjustColorBalance(); }
void grayscaleCommand(TpCommandContext*) {
    imageColor<3>();
}
void invertCommand(TpCommandContext*) {
    imageColor<4>();
}

void rotateImageCCWCommand(TpCommandContext* context) {
    if (canRotateImageCCW(context)) {
        rotate<false>();
    }
}

void rotateImageCWCommand(TpCommandContext* context) {
    if (canRotateImageCW(context)) {
        rotate<true>();
        if (tools().isActive(TpToolId::kSymmetry)) {
            tools().refreshSymmetryHandles();
        }
    }
}

void mirrorCanvasCommand(TpCommandContext* context) {
    if (canMirrorCanvas(context)) {
        flip<false, false>();
    }
}

void flipCanvasCommand(TpCommandContext* context) {
    if (canFlipCanvas(context)) {
        flip<true, false>();
    }
}

void mirrorLayerCommand(TpCommandContext*) {
    flip<false, true>();
}
void flipLayerCommand(TpCommandContext*) {
    flip<true, true>();
}
void symmetryXCommand(TpCommandContext*) { symmetryCommand(TpSymmetryMode::X); }
void symmetryYCommand(TpCommandContext*) { symmetryCommand(TpSymmetryMode::Y); }
void radialSymmetryCommand(TpCommandContext*) { symmetryCommand(TpSymmetryMode::Radial); }
void freeSymmetryCommand(TpCommandContext*) { symmetryCommand(TpSymmetryMode::Free); }

// ---- View ---------------------------------------------------------------------------------------

void zoomInCommand(TpCommandContext* context) { execute(context, TpCommandId::kZoomIn); }
void zoomOutCommand(TpCommandContext* context) { execute(context, TpCommandId::kZoomOut); }
void zoom100Command(TpCommandContext* context) { execute(context, TpCommandId::kZoom100); }
void rotateCanvasLeftCommand(TpCommandContext* context) { execute(context, TpCommandId::kRotateCanvasLeft); }
void rotateCanvasRightCommand(TpCommandContext* context) { execute(context, TpCommandId::kRotateCanvasRight); }

void fitToViewCommand(TpCommandContext* context) {
    execute(context, TpCommandId::kFitToView);
    view().redraw();
}

void actualSizeCommand(TpCommandContext* context) {
    execute(context, TpCommandId::kActualSize);
    view().redraw();
}

void toggleFullScreenCommand(TpCommandContext*) { view().setFullScreen(!view().isFullScreen()); }
void toggleUICommand(TpCommandContext*) { application().toggleUI(); }

void scrollBarsCommand(TpCommandContext*) {
    view().setScrollBars(!view().scrollBars());
    TpPreferences::saveUserPreferences();
}

void brushCrosshairCommand(TpCommandContext*) { view().setBrushCursorMode(view().brushCursorMode() == 0 ? 1 : 0); }

void brushOutlineCommand(TpCommandContext*, int32_t mode) {
    // The brush tool's automatic and always flags of modes 0 (always), 1 (automatically) and 2 (off).
    struct OutlineFlags {
        bool automatic;
        bool always;
    };
    constexpr OutlineFlags kModes[] = {{false, true}, {true, false}, {false, false}};
    if (mode >= 0 && mode < int32_t(std::size(kModes))) {
        tools().setOutlineFlags(kModes[mode].automatic, kModes[mode].always);
    }
}

void brushStampCommand(TpCommandContext*) { tools().setStampPreview(!tools().stampPreview()); }

// ---- Action (recording) -------------------------------------------------------------------------

TpPlaybackLoop& playbackLoop() {
    static TpPlaybackLoop loop;
    return loop;
}

void startRecordingCommand(TpCommandContext*) { recorder().startRecording(); }

void stopRecordingCommand(TpCommandContext*) {
    if (recorder().isPlaying()) {
        recorder().stopPlayback();
    } else {
        recorder().stopRecording();
    }
    playbackLoop().stop = true;
}

void startPlaybackCommand(TpCommandContext*) {
    TpPlaybackLoop& loop = playbackLoop();
    loop.stop = false;
    recorder().setSpeed(loop.loopSpeed > 0 ? loop.loopSpeed : 0.1f);
    recorder().resetPlaybackResult();
    for (int32_t run = 0; run < loop.loopCount; ++run) {
        recorder().play();
        if (loop.stop) {
            break;
        }
    }
}

void saveRecordingCommand(TpCommandContext*) { window().saveRecording(); }
void loadRecordingCommand(TpCommandContext*) { window().loadRecording(); }

void loopParametersCommand(TpCommandContext*) {
    TpPlaybackLoop& loop = playbackLoop();
    window().loopParametersDialog(loop.loopCount, loop.loopSpeed);
}

// ---- Window -------------------------------------------------------------------------------------

void toggleToolPaneCommand(TpCommandContext*) { toggleWindow(TpCommandWindow::ToolPane); }

void toggleLayerPaneCommand(TpCommandContext*) {
    if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
        if (pane->isPaneVisible()) {
            pane->hidePane();
        } else {
            pane->showPane();
        }
    }
}

void toggleBrushPaletteCommand(TpCommandContext*) { toggleWindow(TpCommandWindow::BrushPalette); }
void brushLibraryCommand(TpCommandContext*) { toggleWindow(TpCommandWindow::BrushLibrary); }
void toggleCustomColorsCommand(TpCommandContext*) { toggleWindow(TpCommandWindow::CustomColors); }
void toggleTimelineCommand(TpCommandContext*) { toggleWindow(TpCommandWindow::Timeline); }
void toggleColorEditorCommand(TpCommandContext*) { toggleWindow(TpCommandWindow::ColorEditor); }

void toggleLagoonCommand(TpCommandContext*) {
    TpActionRequest request = actionRequest("Nub");
    request.isNub = !lagoon().isNub();
    request.isFullScreen = window().isFullScreen();
    request.isLeftHanded = lagoon().isLeftHanded();
    recorder().submit(request);
}

void toggleColorPuckCommand(TpCommandContext*) { lagoon().toggleColorPuck(); }
void toggleBrushPuckCommand(TpCommandContext*) { lagoon().toggleBrushPuck(); }

void collectWindowsCommand(TpCommandContext*) {
    application().keepWindowsInMainWindow();
    panes().collectWindow(TpCommandWindow::ToolPane);
    panes().collectWindow(TpCommandWindow::ToolOptionsPanel);
    if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
        pane->collectWindow();
    }
}

void defaultLayoutCommand(TpCommandContext*) { omPreferenceResetEventHandler::broadcastReset(16, true); }

// ---- Prototype, help and debug ------------------------------------------------------------------

void toggleCoordinateSystemsCommand(TpCommandContext*) {
    view().setShowCoordinateSystems(!view().showsCoordinateSystems());
}

void toggleLagoonHotspotsCommand(TpCommandContext*) { lagoon().setShowHotspots(!lagoon().showHotspots()); }

void presentationModeCommand(TpCommandContext*) { window().setPresentationMode(!window().isPresentationMode()); }

void helpCommand(TpCommandContext*) { TpHelp::openTopic(IString(TpHelp::kApplicationHelpDocument)); }
void askQuestionsCommand(TpCommandContext*) { TpHelp::openTopic(IString(u"ask questions")); }

void blogCommand(TpCommandContext*) {
    if (!omOS::isEnvSet(u"QSP_RESET_TABLET")) {
        TpHelp::openTopic(IString(u"blog"));
        return;
    }
    if (view().hasWintabInput()) {
        view().disableWintabInput();
        view().enableWintabInput();
    }
}

void freeExtrasCommand(TpCommandContext*) { TpHelp::openTopic(IString(u"free brushes")); }
void areaCommand(TpCommandContext*) { TpHelp::openTopic(IString(u"area")); }
void onlineHomeCommand(TpCommandContext*) { TpHelp::openTopic(IString(u"home")); }
void bugReportCommand(TpCommandContext*) { TpHelp::openTopic(IString(u"bug")); }
void betaCommand(TpCommandContext*) { TpHelp::openTopic(IString(u"beta")); }
void supportCommand(TpCommandContext*) { TpHelp::openTopic(IString(u"support")); }
void designCommand(TpCommandContext*) { TpHelp::openTopic(IString(u"design")); }
void subscribeCommand(TpCommandContext*) { TpHelp::openTopic(IString(u"subscribe")); }
void whatsNewCommand(TpCommandContext*) { TpHelp::openURL(IString(kWhatsNewPage)); }
void aboutCommand(TpCommandContext*) { window().showAboutBox(); }
void dumpMemoryCommand(TpCommandContext*) { omMemoryDumpUsage(); }

// ---- the menu ------------------------------------------------------------------------------------

namespace {

constexpr TpMenuCommand kMenuCommands[] = {
    // File
    {33001, newDocumentCommand},
    {33250, newFlipbookCommand},
    {33251, newFlipbookFromImagesCommand},
    {33252, addFramesCommand},
    {33002, openCommand},
    {33111, newFromTemplateCommand},
    {33003, saveCommand},
    {33004, saveAsCommand},
    {33022, saveCopyAsCommand},
    {33211, exportAllFramesCommand},
    {33245, exportAnimationCommand},
    {33210, exportCurrentFrameCommand},
    {33247, exportCurrentFrameCommand},
    {33249, exportFlipbookCommand},
    {33021, addImageCommand},
    {33005, pageSetupCommand},
    {33006, printCommand},
    {33020, sendMailCommand},
    {33024, clearRecentCommand},
    {33025, openRecoveryCommand},
    {33007, exitCommand},
    // Edit
    {33008, undoCommand},
    {33009, redoCommand},
    {33010, cutCommand},
    {33011, copyCommand},
    {33121, copyMergedCommand},
    {33012, pasteCommand},
    {33013, clearCommand},
    {33014, selectAllCommand},
    {33137, deselectCommand},
    {33203, invertSelectionCommand},
    {33030, stylusResponsivenessCommand},
    {33028, preferencesCommand},
    // Image
    {33144, imageSizeCommand},
    {33142, canvasSizeCommand},
    {33169, cropCommand},
    {33122, cropToSelectionCommand},
    {33170, brightnessContrastCommand},
    {33171, hueSaturationCommand},
    {33174, colorBalanceCommand},
    {33172, grayscaleCommand},
    {33173, invertCommand},
    {33123, rotateImageCCWCommand},
    {33124, rotateImageCWCommand},
    {33126, mirrorCanvasCommand},
    {33125, flipCanvasCommand},
    {33141, mirrorLayerCommand},
    {33140, flipLayerCommand},
    {33162, symmetryXCommand},
    {33163, symmetryYCommand},
    {33164, radialSymmetryCommand},
    {33165, freeSymmetryCommand},
    // View
    {33311, zoomInCommand},
    {33312, zoomOutCommand},
    {33323, zoom100Command},
    {33313, rotateCanvasLeftCommand},
    {33314, rotateCanvasRightCommand},
    {33315, fitToViewCommand},
    {33316, actualSizeCommand},
    {33317, toggleFullScreenCommand},
    {33318, toggleUICommand},
    {33319, scrollBarsCommand},
    {33320, brushCrosshairCommand},
    {33324, [](TpCommandContext* context) { brushOutlineCommand(context, 0); }},
    {33321, [](TpCommandContext* context) { brushOutlineCommand(context, 1); }},
    {33325, [](TpCommandContext* context) { brushOutlineCommand(context, 2); }},
    {33322, brushStampCommand},
    // Action
    {33222, startRecordingCommand},
    {33220, stopRecordingCommand},
    {33221, startPlaybackCommand},
    {33223, saveRecordingCommand},
    {33224, loadRecordingCommand},
    {33175, loopParametersCommand},
    // Window
    {33177, toggleToolPaneCommand},
    {33179, toggleLayerPaneCommand},
    {33181, toggleBrushPaletteCommand},
    {33253, brushLibraryCommand},
    {33185, toggleCustomColorsCommand},
    {33208, toggleTimelineCommand},
    {33180, toggleColorEditorCommand},
    {33178, toggleLagoonCommand},
    {33192, toggleColorPuckCommand},
    {33194, toggleBrushPuckCommand},
    {33204, collectWindowsCommand},
    {33197, defaultLayoutCommand},
    // Prototype and help
    {33145, toggleCoordinateSystemsCommand},
    {33112, toggleLagoonHotspotsCommand},
    {33147, presentationModeCommand},
    {33016, helpCommand},
    {33186, askQuestionsCommand},
    {33183, blogCommand},
    {33259, freeExtrasCommand},
    {33176, areaCommand},
    {33118, onlineHomeCommand},
    {33114, bugReportCommand},
    {33115, betaCommand},
    {33146, supportCommand},
    {33149, designCommand},
    {33227, subscribeCommand},
    {33029, whatsNewCommand},
    {33018, aboutCommand},
    {33189, dumpMemoryCommand},
    {33019, paintCoreInfoCommand},
    // Debug items and items without a function
    {33110, nullptr},
    {33117, nullptr},
    {33182, nullptr},
    {33190, nullptr},
    {33214, nullptr},
    {33225, nullptr},
    {33226, nullptr},
    {33240, nullptr},
    {33241, nullptr},
};

constexpr auto kMenuCommandIndex =
    TpCommandTable::buildKeyIndex<TpCommandTable::kFirstMenuNumber, TpCommandTable::kLastMenuNumber>(
        kMenuCommands, [](const TpMenuCommand& item) { return item.menuNumber; });

}  // namespace

const TpMenuCommand* menuCommands(int32_t& count) {
    count = static_cast<int32_t>(std::size(kMenuCommands));
    return kMenuCommands;
}

bool runMenuCommand(int32_t menuNumber, TpCommandContext* context) {
    const TpMenuCommand* item =
        TpCommandTable::findKeyedRow<TpCommandTable::kFirstMenuNumber, TpCommandTable::kLastMenuNumber>(
            kMenuCommands, kMenuCommandIndex, menuNumber);
    if (item != nullptr && item->handler != nullptr) {
        item->handler(context);
    }
    return item != nullptr;
}
