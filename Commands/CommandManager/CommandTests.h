#pragma once
// Availability and state tests of the commands: small predicates without side effects that say whether a
// command can run now and whether a toggle command is on. The command manager's canExecute, the main
// window's menus (through the table below) and the lagoon and marking menus ask them. Each reads the open
// document through the open-document slot, the current layer of the current layer stack through the
// paint manager, the selection through the mask manager, and the tools, panes and windows through the
// services the command manager reaches them by.

#include <cstdint>

struct TpCommandContext;

using TpCommandTest = bool (*)(const TpCommandContext* context);

// ---- availability ----------------------------------------------------------------------------------
bool canUndo(const TpCommandContext* context);
bool canRedo(const TpCommandContext* context);
bool canClear(const TpCommandContext* context);
bool canCopy(const TpCommandContext* context, bool forMergedCopy);
bool canCut(const TpCommandContext* context);
bool canCopyMerged(const TpCommandContext* context);
// The rule of canCopyMerged; Deselect and Invert Selection use it.
bool hasSelectionOnNonEmptyLayer(const TpCommandContext* context);
bool canPaste(const TpCommandContext* context);
bool canSelectAll(const TpCommandContext* context);
bool canAddImage(const TpCommandContext* context);
bool canAdjustImage(const TpCommandContext* context);
// These eight hold while a still document is open.
bool canCrop(const TpCommandContext* context);
bool canMirrorCanvas(const TpCommandContext* context);
bool canFlipCanvas(const TpCommandContext* context);
bool canRotateImageCCW(const TpCommandContext* context);
bool canRotateImageCW(const TpCommandContext* context);
bool canResizeImage(const TpCommandContext* context);
bool canPrint(const TpCommandContext* context);
bool canPageSetup(const TpCommandContext* context);
bool canCropToSelection(const TpCommandContext* context);
bool canSave(const TpCommandContext* context);
bool canSendMail(const TpCommandContext* context);
// Toggle UI hides and shows the panels; with none built it would change nothing.
bool canToggleUI(const TpCommandContext* context);
// Also the test of Add Images as Frames and of the frame exports.
bool isFlipbookOpen(const TpCommandContext* context);
bool hasRecoveryDocuments(const TpCommandContext* context);
// The layer pane's tests.
bool canEditTextLayer(const TpCommandContext* context);
bool isSingleUnlockedTextLayer(const TpCommandContext* context);
bool canMergeDown(const TpCommandContext* context);
bool canMergeAll(const TpCommandContext* context);

// ---- state (check marks) ---------------------------------------------------------------------------
bool isSymmetryX(const TpCommandContext* context);
bool isSymmetryY(const TpCommandContext* context);
bool isRadialSymmetry(const TpCommandContext* context);
bool isFreeSymmetry(const TpCommandContext* context);
bool isBrushCrosshairOn(const TpCommandContext* context);
bool isBrushOutlineAlways(const TpCommandContext* context);
bool isBrushOutlineAutomatic(const TpCommandContext* context);
bool isBrushOutlineOff(const TpCommandContext* context);
bool isBrushStampOn(const TpCommandContext* context);
bool isScrollBarsOn(const TpCommandContext* context);
bool isCoordinateSystemsShown(const TpCommandContext* context);
bool isLagoonHotspotsShown(const TpCommandContext* context);
bool isPresentationMode(const TpCommandContext* context);
bool isLagoonShown(const TpCommandContext* context);
bool isToolPaneShown(const TpCommandContext* context);
bool isLayerPaneShown(const TpCommandContext* context);
bool isBrushPaletteShown(const TpCommandContext* context);
bool isBrushLibraryShown(const TpCommandContext* context);
bool isTimelineShown(const TpCommandContext* context);
bool isColorPuckShown(const TpCommandContext* context);
bool isBrushPuckShown(const TpCommandContext* context);
bool isColorEditorShown(const TpCommandContext* context);
bool isCustomColorsShown(const TpCommandContext* context);
// The two debug trace items: always unchecked.
bool isTracingPersistentDataIO(const TpCommandContext* context);
bool isTracingStrokingPoints(const TpCommandContext* context);

// The brush tool's outline mode: 1 while its automatic flag is set, else 0 while its always flag is set,
// else 2.
int32_t brushOutlineMode();

// ---- the main window's menus -----------------------------------------------------------------------
// One menu item by its command number: the test that enables it and the test that checks it (null when
// the item is always enabled, or never checked). While a text field has the focus the edit items follow
// its text instead, and on the first update after start-up the window items show the modeless dialog
// manager's remembered states; both are the menu code's.
struct TpMenuItemTest {
    int32_t menuNumber;
    TpCommandTest enabled;
    TpCommandTest checked;
};

// The table, in menu order.
const TpMenuItemTest* menuItemTests(int32_t& count);
// The item's states; false, with the item enabled and unchecked, for a number the table does not hold.
bool menuItemState(int32_t menuNumber, const TpCommandContext* context, bool& enabled, bool& checked);
