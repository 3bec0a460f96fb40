/*
 * Decides whether commands are available and whether menu items carry a check mark. Each test asks
 * the document, paint manager, mask manager, layer pane, tools or application services at the
 * moment of the call; no answer is stored here. The context argument gives the tests one common
 * signature and is passed along, but none of them reads it. A constant table ties menu command
 * numbers to an availability test, a check mark test or both, and menuItemState finds the row
 * through an index built at compile time.
 */
#include "Commands/CommandManager/CommandTests.h"

#include <iterator>

#include "Commands/CommandManager/CommandIds.h"
#include "Commands/CommandManager/CommandTable.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/LagoonServices.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Commands/CommandManager/Services/ServiceAccess.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"
#include "Commands/Document/CommandSupport.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Commands/Undo/Undo.h"
#include "Image/Base/KVDImage.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Smart/SmartImage.h"  // before the mask header, whose holders release smart images
#include "PaintManager/Manager/PaintManager.h"

namespace {

using doccmd::document;

// False without a document as well as for an animated one, so it is not the opposite of
// isFlipbookOpen: with nothing open both are false.
bool isStillDocumentOpen() {
    const TpPindleDocument* open = document();
    return open != nullptr && !open->isAnimated();
}

// The current layer of the current layer stack, as the paint manager reports it.
struct CurrentLayer {
    // While this is false, editable() is false whatever the other fields hold. A group can be
    // editable, so tests that must refuse groups look at isGroup or ask the layer pane themselves.
    bool exists = false;
    bool isGroup = false;
    bool isText = false;
    bool visible = false;
    bool locked = false;
    // Stays -1 when there is no current layer.
    int64_t handle = -1;

    // Visible, not locked and not a text layer.
    bool editable() const { return exists && visible && !locked && !isText; }
};

// Takes a fresh snapshot on each call, so one test should read it once and keep it if it needs
// several fields to agree. The transparency and blend mode variables exist only because
// GetLayerSummary reports them too.
CurrentLayer currentLayer() {
    const PaintManager& pm = PaintManager::Instance();
    CurrentLayer layer;
    bool preserveTransparency = false;
    int32_t blendMode = 0;
    layer.exists = pm.GetLayerSummary(PaintManager::kCurrent, PaintManager::kCurrent, layer.isGroup, layer.isText,
                                      layer.visible, layer.locked, preserveTransparency, blendMode);
    if (layer.exists) {
        layer.handle = pm.GetLayerHandle(PaintManager::kCurrent, PaintManager::kCurrent, true);
    }
    return layer;
}

// Width, height and depth above 0: the data bounds of the program's own images, else the image's size.
bool hasPositiveExtent(ilImage* image) {
    if (image == nullptr) {
        return false;
    }
    // For the program's own images the data bounds alone decide. An image with a large size but no
    // data therefore counts as empty, and the size test below is reached only by other kinds of
    // image.
    if (ilKVDImage* own = image->asKVDImage()) {
        ilTile box;
        own->getDataBounds(box);
        return !box.isEmpty();
    }
    return image->getWidth() > 0 && image->getHeight() > 0 && image->getDepth() > 0;
}

// The current stack has a selection-mask layer and the selection it mirrors covers part of the canvas.
// The layer holds the inverse of the coverage (0 where selected), so after Select All it is all free and
// has no data bounds of its own: the extent is the mask's.
bool selectionMaskImageHasExtent() {
    const PaintManager& pm = PaintManager::Instance();
    // -1 stands for a stack without a selection layer; the mask is not consulted then.
    if (pm.GetSelectionLayerHandle(PaintManager::kCurrent) == -1) {
        return false;
    }
    const ilTile covered = MaskImageManager::instance()->selectionMask().bounds();
    return covered.nx > 0 && covered.ny > 0 && covered.nz > 0;
}

bool maskManagerHasSelection() { return MaskImageManager::instance()->hasSelection(); }

using command_services::tools;

// Can be null, so each user tests it. The helpers below answer false without a pane, which means
// "not editing" in one place and "not available" in another.
TpLayerPaneController* pane() { return TpLayerPaneController::instance(); }

bool paneEditing() {
    TpLayerPaneController* layerPane = pane();
    return layerPane != nullptr && layerPane->isEditing();
}

bool paneCurrentLayerIsGroup() {
    TpLayerPaneController* layerPane = pane();
    return layerPane != nullptr && layerPane->currentLayerIsGroup();
}

// The pane method is a template argument, so a test names it at compile time and needs no null
// check of its own.
template <bool (TpLayerPaneController::*test)()>
bool paneTest() {
    TpLayerPaneController* layerPane = pane();
    return layerPane != nullptr && (layerPane->*test)();
}

// The document is tested first, so without one no symmetry item is checked, whatever mode the
// paint manager still holds.
bool symmetryMode(bool (Symmetry::*mode)() const) {
    return document() != nullptr && (PaintManager::Instance().GetSymmetry().*mode)();
}

}  // namespace

// ---- availability ----------------------------------------------------------------------------------

bool canUndo(const TpCommandContext*) {
    // The undo manager can be null even with a document open, and both are needed. canRedo follows
    // the same pattern.
    const omUndo::Manager* manager = omUndo::currentManager();
    return document() != nullptr && manager != nullptr && manager->canUndo();
}

bool canRedo(const TpCommandContext*) {
    const omUndo::Manager* manager = omUndo::currentManager();
    return document() != nullptr && manager != nullptr && manager->canRedo();
}

// Also the rule of the menu items that flip and mirror a layer. Besides an editable layer it needs
// idle tools: a busy fill, editing in the layer pane, a group, or the warp or layer transform tool
// as current tool each refuse it.
bool canClear(const TpCommandContext*) {
    if (document() == nullptr || !currentLayer().editable() || tools().isFillBusy() || paneEditing() ||
        paneCurrentLayerIsGroup() || tools().isWarpCurrent() || tools().isTransformLayerCurrent()) {
        return false;
    }
    // Without a kSelectNew tool the command is available at this point; with one, a pending edit
    // blocks it, whether or not that tool is the current one.
    return !tools().hasTool(TpToolId::kSelectNew) || !tools().hasPendingEdit();
}

// An active region of the fill tool refuses both kinds of copy, while editing in the layer pane
// refuses only the plain one. Past these checks the mask manager's selection decides.
bool canCopy(const TpCommandContext*, bool forMergedCopy) {
    if (tools().fillToolHasActiveRegion()) {
        return false;
    }
    if (!forMergedCopy && paneEditing()) {
        return false;
    }
    return maskManagerHasSelection();
}

bool canCut(const TpCommandContext* context) { return canCopy(context, false); }

// Stricter than a plain copy in that the selection must also cover some of the canvas. Deselect,
// Invert Selection and Crop to Selection build on this rule.
bool canCopyMerged(const TpCommandContext* context) {
    return canCopy(context, true) && selectionMaskImageHasExtent();
}

bool hasSelectionOnNonEmptyLayer(const TpCommandContext* context) { return canCopyMerged(context); }

bool canPaste(const TpCommandContext*) {
    const TpPindleDocument* open = document();
    // The document is tested here because the last line of the function dereferences it.
    if (!TpApplicationServices::current().clipboardHasImage() || tools().isFillBusy() || open == nullptr) {
        return false;
    }
    const CurrentLayer layer = currentLayer();
    // A visible, unlocked group passes only if the document imports images into a new layer;
    // otherwise the target must be an ordinary layer. A text, hidden or locked layer is refused in
    // both cases.
    return layer.editable() && (open->importImageIntoNewLayer() || !layer.isGroup);
}

// A visible, unlocked group passes here, since editable() does not look at isGroup.
bool canSelectAll(const TpCommandContext*) { return currentLayer().editable() && !tools().isFillBusy(); }

bool canAddImage(const TpCommandContext*) {
    const TpPindleDocument* open = document();
    if (open == nullptr) {
        return false;
    }
    // With import into a new layer, only the layer pane's word on adding a layer counts, and the
    // lock or visibility of the current layer plays no part. Without a pane the answer is no.
    if (open->importImageIntoNewLayer()) {
        TpLayerPaneController* layerPane = pane();
        return layerPane != nullptr && layerPane->canAddLayer();
    }
    const CurrentLayer layer = currentLayer();
    return !layer.isGroup && layer.editable();
}

// The conditions are an open document, a current layer with image data, no selection or pending
// edit in the selection tool while that tool is current, an editable layer and no editing in the
// pane. With a pane, the current layer must also lead its selection.
bool canAdjustImage(const TpCommandContext*) {
    TpLayerPaneController* layerPane = pane();
    if (document() == nullptr) {
        return false;
    }
    // A missing layer image is passed on as null and counts as empty, so the command is refused.
    if (!hasPositiveExtent(PaintManager::Instance().GetCurrentLayerImage(PaintManager::kCurrent))) {
        return false;
    }
    if (tools().currentToolId() == TpToolId::kSelectNew && tools().hasSelectionOrPendingEdit()) {
        return false;
    }
    const CurrentLayer layer = currentLayer();
    if (!layer.editable() || (layerPane != nullptr && layerPane->isEditing())) {
        return false;
    }
    // Without a layer pane the current layer is the one selected.
    if (layerPane == nullptr) {
        return !layer.isGroup;
    }
    const std::vector<int64_t> selected = layerPane->getSelectedLayers();
    // The empty test must come first, because front() on an empty vector is undefined. Only the
    // first selected layer is compared: with current layer 7, a selection of {7, 9} passes and {9,
    // 7} does not. The handle is a real one here, since editable() has already required that the
    // layer exists.
    return !selected.empty() && selected.front() == layer.handle && !layer.isGroup;
}

// The tests from here to canPageSetup share one rule: a still document must be open. No selection
// is needed, unlike for canCropToSelection.
bool canCrop(const TpCommandContext*) { return isStillDocumentOpen(); }
bool canMirrorCanvas(const TpCommandContext*) { return isStillDocumentOpen(); }
bool canFlipCanvas(const TpCommandContext*) { return isStillDocumentOpen(); }
bool canRotateImageCCW(const TpCommandContext*) { return isStillDocumentOpen(); }
bool canRotateImageCW(const TpCommandContext*) { return isStillDocumentOpen(); }
bool canResizeImage(const TpCommandContext*) { return isStillDocumentOpen(); }
bool canPrint(const TpCommandContext*) { return isStillDocumentOpen(); }
bool canPageSetup(const TpCommandContext*) { return isStillDocumentOpen(); }

bool canCropToSelection(const TpCommandContext* context) {
    const TpPindleDocument* open = document();
    // Only an animated document fails the first half. With no document open, the selection tests
    // in canCopyMerged decide.
    return (open == nullptr || !open->isAnimated()) && canCopyMerged(context);
}

bool canSave(const TpCommandContext*) {
    const TpPindleDocument* open = document();
    // A document without a path can be saved even when unmodified, so a new, untouched one can
    // still be given a file. Once it has a path, it must have changes.
    return open != nullptr && (open->isModified() || open->path().isEmpty());
}

bool canSendMail(const TpCommandContext*) {
    return isStillDocumentOpen() && TpApplicationServices::current().canSendMail();
}

bool canToggleUI(const TpCommandContext*) { return TpApplicationServices::current().hasPanels(); }

bool isFlipbookOpen(const TpCommandContext*) {
    const TpPindleDocument* open = document();
    return open != nullptr && open->isAnimated();
}

bool hasRecoveryDocuments(const TpCommandContext*) {
    return TpApplicationServices::current().hasRestorableDocuments();
}

bool canEditTextLayer(const TpCommandContext*) { return paneTest<&TpLayerPaneController::canEditTextLayer>(); }

// The layer pane's rule for rasterizing a text layer gives the answer.
bool isSingleUnlockedTextLayer(const TpCommandContext*) {
    return paneTest<&TpLayerPaneController::canRasterizeTextLayer>();
}

bool canMergeDown(const TpCommandContext*) { return paneTest<&TpLayerPaneController::canMergeDown>(); }
bool canMergeAll(const TpCommandContext*) { return paneTest<&TpLayerPaneController::canMergeAll>(); }

// ---- state ---------------------------------------------------------------------------------------

bool isSymmetryX(const TpCommandContext*) { return symmetryMode(&Symmetry::IsSymmetryX); }
bool isSymmetryY(const TpCommandContext*) { return symmetryMode(&Symmetry::IsSymmetryY); }
bool isRadialSymmetry(const TpCommandContext*) { return symmetryMode(&Symmetry::IsRadial); }
bool isFreeSymmetry(const TpCommandContext*) { return symmetryMode(&Symmetry::IsFree); }

bool isBrushCrosshairOn(const TpCommandContext*) {
    return TpPindleViewControllerServices::current().brushCursorMode() == 1;
}

// 0 is always, 1 is automatic and 2 is off. Automatic is asked first and wins if the tools report
// both settings, so exactly one of the three outline menu items is checked at a time.
int32_t brushOutlineMode() {
    if (tools().outlineAutomatic()) {
        return 1;
    }
    return tools().outlineAlways() ? 0 : 2;
}

bool isBrushOutlineAlways(const TpCommandContext*) { return brushOutlineMode() == 0; }
bool isBrushOutlineAutomatic(const TpCommandContext*) { return brushOutlineMode() == 1; }
bool isBrushOutlineOff(const TpCommandContext*) { return brushOutlineMode() == 2; }
bool isBrushStampOn(const TpCommandContext*) { return tools().stampPreview(); }
bool isScrollBarsOn(const TpCommandContext*) { return TpPindleViewControllerServices::current().scrollBars(); }

bool isCoordinateSystemsShown(const TpCommandContext*) {
    return TpPindleViewControllerServices::current().showsCoordinateSystems();
}

bool isLagoonHotspotsShown(const TpCommandContext*) { return TpPindleLagoonServices::current().showHotspots(); }

bool isPresentationMode(const TpCommandContext*) {
    return TpPindleWindowControllerServices::current().isPresentationMode();
}

// A lagoon reduced to its nub counts as not shown.
bool isLagoonShown(const TpCommandContext*) { return !TpPindleLagoonServices::current().isNub(); }

bool isToolPaneShown(const TpCommandContext*) {
    return TpPaneControllerServices::current().isPaneVisible(TpCommandWindow::ToolPane);
}

// Asks the layer pane's controller directly, unlike the other panes, which go through the pane
// services. Without that controller the item is unchecked.
bool isLayerPaneShown(const TpCommandContext*) { return paneTest<&TpLayerPaneController::isPaneVisible>(); }

bool isBrushPaletteShown(const TpCommandContext*) {
    return TpPaneControllerServices::current().isPaneVisible(TpCommandWindow::BrushPalette);
}

bool isBrushLibraryShown(const TpCommandContext*) {
    return TpPaneControllerServices::current().isPaneVisible(TpCommandWindow::BrushLibrary);
}

bool isTimelineShown(const TpCommandContext*) {
    return TpPaneControllerServices::current().isPaneVisible(TpCommandWindow::Timeline);
}

bool isColorPuckShown(const TpCommandContext*) { return TpPindleLagoonServices::current().isColorPuckShown(); }
bool isBrushPuckShown(const TpCommandContext*) { return TpPindleLagoonServices::current().isBrushPuckShown(); }
bool isColorEditorShown(const TpCommandContext*) { return TpApplicationServices::current().isColorEditorOpen(); }
bool isCustomColorsShown(const TpCommandContext*) { return TpApplicationServices::current().isCustomColorsOpen(); }
bool isTracingPersistentDataIO(const TpCommandContext*) { return false; }
bool isTracingStrokingPoints(const TpCommandContext*) { return false; }

// ---- menus -------------------------------------------------------------------------------------------

namespace {

// Adapts canCopy to the table's function type, which has no room for the forMergedCopy argument.
bool commandTestsCanCopyFromLayer(const TpCommandContext* context) {
    return canCopy(context, false);
}

// The second column is the availability test, the third the check mark test. A null availability
// test means always enabled, a null check mark test means never checked; only 33208 has both. Row
// order does not affect lookups, but each number must lie in 33001 to 33325 and appear once, or
// the index below does not compile.
constexpr TpMenuItemTest kMenuItemTests[] = {
    // File
    {33003, canSave, nullptr},               // "&Save\tCtrl+S"
    {33025, hasRecoveryDocuments, nullptr},  // "Open previous &recovery"
    {33021, canAddImage, nullptr},           // "Add &Image..."
    {33020, canSendMail, nullptr},           // "Sen&d Mail..."
    {33211, isFlipbookOpen, nullptr},        // "All Frames..."
    {33210, isFlipbookOpen, nullptr},        // "Current Frame..."
    {33005, canPageSetup, nullptr},          // "Page Set&up..."
    {33006, canPrint, nullptr},              // "&Print...\tCtrl+P"
    {33252, isFlipbookOpen, nullptr},        // "Add Images as Frames..."
    // Edit
    {33008, canUndo, nullptr},
    {33009, canRedo, nullptr},
    {33010, canCut, nullptr},
    {33011, commandTestsCanCopyFromLayer, nullptr},
    {33121, canCopyMerged, nullptr},
    {33012, canPaste, nullptr},
    {33013, canClear, nullptr},
    {33014, canSelectAll, nullptr},
    {33137, hasSelectionOnNonEmptyLayer, nullptr},  // "&Deselect\tCtrl+D"
    {33203, hasSelectionOnNonEmptyLayer, nullptr},  // "&Invert Selection\tCtrl+Shift+I"
    // Image
    {33140, canClear, nullptr},  // "Flip Layer Vertically"
    {33141, canClear, nullptr},  // "Mirror Layer"
    {33162, nullptr, isSymmetryX},
    {33163, nullptr, isSymmetryY},
    {33164, nullptr, isRadialSymmetry},
    {33165, nullptr, isFreeSymmetry},
    {33144, canResizeImage, nullptr},
    {33123, canRotateImageCCW, nullptr},
    {33124, canRotateImageCW, nullptr},
    {33125, canFlipCanvas, nullptr},
    {33126, canMirrorCanvas, nullptr},
    {33169, canCrop, nullptr},
    {33122, canCropToSelection, nullptr},
    // the items of the "Adjust" submenu
    {33170, canAdjustImage, nullptr},
    {33171, canAdjustImage, nullptr},
    {33174, canAdjustImage, nullptr},
    {33172, canAdjustImage, nullptr},
    {33173, canAdjustImage, nullptr},
    // View
    {33145, nullptr, isCoordinateSystemsShown},
    {33112, nullptr, isLagoonHotspotsShown},
    {33147, nullptr, isPresentationMode},
    {33318, canToggleUI, nullptr},  // "Toggle &UI\tT"
    {33319, nullptr, isScrollBarsOn},
    {33320, nullptr, isBrushCrosshairOn},
    {33321, nullptr, isBrushOutlineAutomatic},
    {33324, nullptr, isBrushOutlineAlways},
    {33325, nullptr, isBrushOutlineOff},
    {33322, nullptr, isBrushStampOn},
    // Window
    {33177, nullptr, isToolPaneShown},
    {33178, nullptr, isLagoonShown},
    {33192, nullptr, isColorPuckShown},
    {33194, nullptr, isBrushPuckShown},
    {33179, nullptr, isLayerPaneShown},
    {33180, nullptr, isColorEditorShown},
    {33185, nullptr, isCustomColorsShown},
    {33181, nullptr, isBrushPaletteShown},
    {33253, nullptr, isBrushLibraryShown},
    {33208, isFlipbookOpen, isTimelineShown},
    // Debug
    {33110, nullptr, isTracingPersistentDataIO},
    {33182, nullptr, isTracingStrokingPoints},
};

// Entry number - 33001 holds the row number plus 1, and 0 means no row. 33003 is the first row, so
// entry 2 holds 1. Because the index is computed from the table, adding or moving a row needs no
// change here.
constexpr auto kMenuItemIndex =
    TpCommandTable::buildKeyIndex<TpCommandTable::kFirstMenuNumber, TpCommandTable::kLastMenuNumber>(
        kMenuItemTests, [](const TpMenuItemTest& item) { return item.menuNumber; });

}  // namespace

// The rows are constant and live as long as the program, so the caller may keep the pointer but
// does not own it.
const TpMenuItemTest* menuItemTests(int32_t& count) {
    count = static_cast<int32_t>(std::size(kMenuItemTests));
    return kMenuItemTests;
}

// Both outputs are written on every call. A number without a row comes back enabled and unchecked
// with the result false, so false means "no rule here", not "disabled". For 33208, with an open
// flipbook and a hidden timeline, the outcome is enabled, unchecked and true.
bool menuItemState(int32_t menuNumber, const TpCommandContext* context, bool& enabled, bool& checked) {
    const TpMenuItemTest* item =
        TpCommandTable::findKeyedRow<TpCommandTable::kFirstMenuNumber, TpCommandTable::kLastMenuNumber>(
            kMenuItemTests, kMenuItemIndex, menuNumber);
    // The order of the operands matters: the row and then its function pointer are tested for null
    // before the call. Here a missing test yields true, while in the check mark line below it
    // yields false.
    enabled = item == nullptr || item->enabled == nullptr || item->enabled(context);
    checked = item != nullptr && item->checked != nullptr && item->checked(context);
    return item != nullptr;
}
