#pragma once
// The command handlers: one function per user action of the main window's menu. The main window calls a
// menu item's handler by its command number (runMenuCommand); the command dispatcher calls the same
// handlers for the command ids that share the action, so that a menu item, a hotkey and a marking-menu
// item behave alike. Handlers that change the document submit a recordable action; the others drive
// windows, tools and services directly. "Finish pending" below means that the tool manager commits the
// pending edits of the selection, crop, layer transform, polyline, warp and fill tools first.

#include <cstdint>

#include "Base/String.h"

struct TpCommandContext;

// ---- File ---------------------------------------------------------------------------------------
void newDocumentCommand(TpCommandContext* context);
void newFlipbookCommand(TpCommandContext* context);
void newFlipbookFromImagesCommand(TpCommandContext* context);
void addFramesCommand(TpCommandContext* context);
void openCommand(TpCommandContext* context);
// A file of the recent list; the template formats ("WAC", "WPI") open as a new untitled document.
void openFileCommand(TpCommandContext* context, const omString::IString& file, bool skipPrompt);
void newFromTemplateCommand(TpCommandContext* context);
void saveCommand(TpCommandContext* context);
void saveAsCommand(TpCommandContext* context);
void saveCopyAsCommand(TpCommandContext* context);
// The frame exports do nothing for a still document.
void exportAllFramesCommand(TpCommandContext* context);
void exportAnimationCommand(TpCommandContext* context);
void exportCurrentFrameCommand(TpCommandContext* context);
void exportFlipbookCommand(TpCommandContext* context);
void addImageCommand(TpCommandContext* context);
void pageSetupCommand(TpCommandContext* context);
void printCommand(TpCommandContext* context);
void sendMailCommand(TpCommandContext* context);
void clearRecentCommand(TpCommandContext* context);
void openRecoveryCommand(TpCommandContext* context);
void exitCommand(TpCommandContext* context);

// ---- Edit ---------------------------------------------------------------------------------------
void undoCommand(TpCommandContext* context);
void redoCommand(TpCommandContext* context);
void cutCommand(TpCommandContext* context);
void copyCommand(TpCommandContext* context);
void copyMergedCommand(TpCommandContext* context);
void pasteCommand(TpCommandContext* context);
void clearCommand(TpCommandContext* context);
void selectAllCommand(TpCommandContext* context);
void deselectCommand(TpCommandContext* context);
void invertSelectionCommand(TpCommandContext* context);
void drawOutlineCommand(TpCommandContext* context);
void stylusResponsivenessCommand(TpCommandContext* context);
void preferencesCommand(TpCommandContext* context);

// ---- Image --------------------------------------------------------------------------------------
void imageSizeCommand(TpCommandContext* context);
void canvasSizeCommand(TpCommandContext* context);
void cropCommand(TpCommandContext* context);
void cropToSelectionCommand(TpCommandContext* context);
void brightnessContrastCommand(TpCommandContext* context);
void hueSaturationCommand(TpCommandContext* context);
void colorBalanceCommand(TpCommandContext* context);
void grayscaleCommand(TpCommandContext* context);
void invertCommand(TpCommandContext* context);
void rotateImageCCWCommand(TpCommandContext* context);
void rotateImageCWCommand(TpCommandContext* context);
void mirrorCanvasCommand(TpCommandContext* context);
void flipCanvasCommand(TpCommandContext* context);
void mirrorLayerCommand(TpCommandContext* context);
void flipLayerCommand(TpCommandContext* context);
void symmetryXCommand(TpCommandContext* context);
void symmetryYCommand(TpCommandContext* context);
void radialSymmetryCommand(TpCommandContext* context);
void freeSymmetryCommand(TpCommandContext* context);

// ---- View ---------------------------------------------------------------------------------------
void zoomInCommand(TpCommandContext* context);
void zoomOutCommand(TpCommandContext* context);
void zoom100Command(TpCommandContext* context);
void rotateCanvasLeftCommand(TpCommandContext* context);
void rotateCanvasRightCommand(TpCommandContext* context);
void fitToViewCommand(TpCommandContext* context);
void actualSizeCommand(TpCommandContext* context);
void toggleFullScreenCommand(TpCommandContext* context);
void toggleUICommand(TpCommandContext* context);
void scrollBarsCommand(TpCommandContext* context);
void brushCrosshairCommand(TpCommandContext* context);
// 0 always, 1 automatically, 2 off.
void brushOutlineCommand(TpCommandContext* context, int32_t mode);
void brushStampCommand(TpCommandContext* context);

// ---- Action (recording) -------------------------------------------------------------------------
void startRecordingCommand(TpCommandContext* context);
void stopRecordingCommand(TpCommandContext* context);
void startPlaybackCommand(TpCommandContext* context);
void saveRecordingCommand(TpCommandContext* context);
void loadRecordingCommand(TpCommandContext* context);
void loopParametersCommand(TpCommandContext* context);

// The process-wide playback loop of the Action menu.
struct TpPlaybackLoop {
    int32_t loopCount = 1;
    // The playback speed factor.
    float loopSpeed = 1.0f;
    // Set by Stop Recording/Playback; no further run starts once it is set.
    bool stop = false;
};
TpPlaybackLoop& playbackLoop();

// ---- Window -------------------------------------------------------------------------------------
void toggleToolPaneCommand(TpCommandContext* context);
void toggleLayerPaneCommand(TpCommandContext* context);
void toggleBrushPaletteCommand(TpCommandContext* context);
void brushLibraryCommand(TpCommandContext* context);
void toggleCustomColorsCommand(TpCommandContext* context);
void toggleTimelineCommand(TpCommandContext* context);
void toggleColorEditorCommand(TpCommandContext* context);
void toggleLagoonCommand(TpCommandContext* context);
void toggleColorPuckCommand(TpCommandContext* context);
void toggleBrushPuckCommand(TpCommandContext* context);
void collectWindowsCommand(TpCommandContext* context);
void defaultLayoutCommand(TpCommandContext* context);

// ---- Prototype, help and debug ------------------------------------------------------------------
void toggleCoordinateSystemsCommand(TpCommandContext* context);
void toggleLagoonHotspotsCommand(TpCommandContext* context);
void presentationModeCommand(TpCommandContext* context);
void helpCommand(TpCommandContext* context);
void askQuestionsCommand(TpCommandContext* context);
// With QSP_RESET_TABLET set, resets the canvas window's tablet input instead.
void blogCommand(TpCommandContext* context);
void freeExtrasCommand(TpCommandContext* context);
void areaCommand(TpCommandContext* context);
void onlineHomeCommand(TpCommandContext* context);
void bugReportCommand(TpCommandContext* context);
void betaCommand(TpCommandContext* context);
void supportCommand(TpCommandContext* context);
void designCommand(TpCommandContext* context);
void subscribeCommand(TpCommandContext* context);
void whatsNewCommand(TpCommandContext* context);
void aboutCommand(TpCommandContext* context);
void dumpMemoryCommand(TpCommandContext* context);

// ---- the menu ------------------------------------------------------------------------------------
using TpCommandHandler = void (*)(TpCommandContext* context);

struct TpMenuCommand {
    int32_t menuNumber;
    // Null for the items that do nothing.
    TpCommandHandler handler;
};

// The menu's command numbers with their handlers, 33001 to 33325; the recent files (33074 on) call
// openFileCommand with their file and are the menu's own.
const TpMenuCommand* menuCommands(int32_t& count);
// Runs the item's handler; false for a number the table does not hold.
bool runMenuCommand(int32_t menuNumber, TpCommandContext* context);
