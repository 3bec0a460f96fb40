// The layer pane controller's side toward its window: the per-layer reads of the rows, the opacity drag,
// the rows' marking menus and the calls that pass the selection and refreshes between the controller and
// the pane's rows.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Canvas/MarkingMenus/MarkingMenu.h"
#include "Canvas/MarkingMenus/WinMarkMenu.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/LayerActions.h"
#include "Commands/CommandManager/AnimDocument.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Session/Documents/FlipbookDocument.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/HudText.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/Panes/Layers/LayerPane.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "UI/Panes/Layers/LayersLayout.h"

namespace {

// Stands in for a layer index in the current-layer reads and for the stack in the opacity writes
// below, so PaintManager resolves it in both argument positions.
constexpr int32_t kCurrentOfRows = PaintManager::kCurrent;

PaintManager& rowsPaintManager() { return PaintManager::Instance(); }

// Null both when there is no document slot and when the slot holds no document, so callers need a
// single test.
TpPindleDocument* currentDocument() {
    const TpDocumentSlot* slot = currentDocumentSlot();
    return slot != nullptr ? slot->document : nullptr;
}

// The cast doubles as the type test: a document of another kind gives null, just as no document
// does.
TpAnimDocument* currentFlipbook() { return dynamic_cast<TpAnimDocument*>(currentDocument()); }

// Runs a menu of eight commands (compass position, id, enabled) at the top-down screen point.
int32_t runMenu(const int32_t positions[8][3], float scale, float x, float y, bool pressed) {
    // The scale belongs to the menu library, not to one menu, so it is set before the menu is
    // built and shown.
    omMarkMenuLibrary::setScaleFactor(scale);
    const int32_t none[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    TpMarkingMenu menu(TpPindleViewController::current(), none);
    for (int i = 0; i < 8; ++i) {
        if (positions[i][1] != 0) {
            menu.setItemCommand(positions[i][0], positions[i][1]);
            menu.setPositionEnabled(positions[i][0], positions[i][2] != 0);
        }
    }
    const int32_t chosen = menu.markMenu().show(int32_t(std::lround(x)), int32_t(std::lround(y)), pressed);
    return chosen > 0 ? chosen : -1;
}

}  // namespace

// Without a resource manager the key itself is returned, so the English text still shows.
omString::IString layerPaneText(const char16_t* key) {
    const omString::IString text(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(text) : text;
}

// ---- per-layer reads --------------------------------------------------------------------------------

bool TpLayerPaneControllerImpl::isHidden(int32_t index, int32_t stackIndex, bool* effective) const {
    const int32_t s = stackIndex == -1 ? stack() : stackIndex;
    bool groupsVisible = true;
    const bool visible = rowsPaintManager().IsLayerVisible(index, s, &groupsVisible);
    if (effective != nullptr) {
        *effective = !groupsVisible;
    }
    return !visible;
}

// An ordinary layer answers false, because the group test comes first and the expanded state is
// only asked of groups.
bool TpLayerPaneControllerImpl::isGroupCollapsed(int32_t index) const {
    const int64_t handle = rowsPaintManager().GetLayerHandle(index, stack(), true);
    return rowsPaintManager().IsLayerGroup(handle, stack()) && !rowsPaintManager().IsGroupExpanded(handle, stack());
}

bool TpLayerPaneControllerImpl::isClippingMask(int32_t index) const { return rowsPaintManager().IsLayerClippingMaskAt(index, stack()); }

bool TpLayerPaneControllerImpl::canBeClippingMask(int32_t index) const { return rowsPaintManager().CanClipLayer(index, stack()); }

bool TpLayerPaneControllerImpl::hasPreserveTransparency(int32_t index) const {
    return rowsPaintManager().GetLayerPreserveTransparency(index, stack()) != 0;
}

bool TpLayerPaneControllerImpl::isTemporaryLayer(int32_t index) const { return rowsPaintManager().IsTemporaryLayer(index, stack()); }

bool TpLayerPaneControllerImpl::isTextLayer(int32_t index, int32_t stackIndex) const {
    return rowsPaintManager().IsTextLayer(index, stackIndex == -1 ? stack() : stackIndex);
}

// The walk starts at the parent, so a collapsed group does not count as inside itself and its own
// row can stay listed. It goes up to the top level (-1) because a layer in an expanded group is
// still covered when a group further out is collapsed.
bool TpLayerPaneControllerImpl::isInsideCollapsedGroup(int32_t index) const {
    int64_t parent = rowsPaintManager().GetLayerParentGroup(rowsPaintManager().GetLayerHandle(index, stack(), true), stack());
    while (parent != -1) {
        if (!rowsPaintManager().IsGroupExpanded(parent, stack())) {
            return true;
        }
        parent = rowsPaintManager().GetLayerParentGroup(parent, stack());
    }
    return false;
}

bool TpLayerPaneControllerImpl::isInsideLockedGroup(int32_t index, int32_t stackIndex) const {
    (void)stackIndex;
    return isInsideLockedGroup(index);
}

bool TpLayerPaneControllerImpl::isListed(int32_t index) const { return !isTemporaryLayer(index); }

// Compares handles rather than indices, since an index names a different layer once the stack is
// reordered or a layer is inserted below.
bool TpLayerPaneControllerImpl::isNewLayer(int32_t index) const {
    const int64_t handle = rowsPaintManager().GetLayerHandle(index, stack(), true);
    return std::find(m_newLayerHandles.begin(), m_newLayerHandles.end(), handle) != m_newLayerHandles.end();
}

int32_t TpLayerPaneControllerImpl::colorLabel(int32_t index) const { return rowsPaintManager().GetLayerColorLabel(index, stack()); }

int32_t TpLayerPaneControllerImpl::depth(int32_t index) const { return rowsPaintManager().GetLayerDepth(index, stack(), true); }

omString::IString TpLayerPaneControllerImpl::layerName(int32_t index) const { return rowsPaintManager().GetLayerName(index, stack()); }

// The blend mode is read by handle, so the current layer is first resolved to one; the opacity
// read below takes the index directly.
int32_t TpLayerPaneControllerImpl::currentBlendMode() const {
    return rowsPaintManager().GetLayerBlendMode(rowsPaintManager().GetLayerHandle(kCurrentOfRows, stack(), true), stack());
}

float TpLayerPaneControllerImpl::currentOpacity() const { return rowsPaintManager().GetLayerOpacity(kCurrentOfRows, stack()); }

const PaintColor* TpLayerPaneControllerImpl::documentBackgroundColor() const {
    return currentDocument() != nullptr ? rowsPaintManager().GetBackgroundColor(stack()) : nullptr;
}

// Without a document the background counts as visible, whereas documentBackgroundColor returns
// null then; callers must not take true as proof that a colour exists.
bool TpLayerPaneControllerImpl::isBackgroundVisible() const {
    return currentDocument() == nullptr || rowsPaintManager().IsBackgroundVisible(stack());
}

int32_t TpLayerPaneControllerImpl::flipbookCurrentStack() const {
    return currentFlipbook() != nullptr ? rowsPaintManager().GetCurrentLayerStackIndex() : -1;
}

// Casts to TpFlipbookDocument, not to TpAnimDocument as the neighbouring reads do, because
// isEditingBackground is asked of that type.
bool TpLayerPaneControllerImpl::isEditingFlipbookBackground() const {
    auto* flipbook = dynamic_cast<TpFlipbookDocument*>(currentDocument());
    return flipbook != nullptr && flipbook->isEditingBackground();
}

// Answers 0 when no flipbook is open, so the value alone does not tell whether there is one.
int32_t TpLayerPaneControllerImpl::flipbookCurrentFrame() const {
    TpAnimDocument* flipbook = currentFlipbook();
    return flipbook != nullptr ? flipbook->getCurrentFrame() : 0;
}

// ---- opacity drag -----------------------------------------------------------------------------------

namespace {

// Rounds to whole percent: 0.456 becomes 45.6, then 46, and the read-out is the localised word
// followed by ": 46%". Callers pass a finite value, since rounding a NaN has no defined result.
void showOpacityText(float opacity) {
    char text[32];
    std::snprintf(text, sizeof text, ": %d%%", int(std::lround(opacity * 100.0f)));
    TpHudReadout::instance().setHUDText(layerPaneText(u"Opacity") + omString::IString(text, omString::kUTF8Encoding));
    TpHudReadout::instance().showHUD();
}

}  // namespace

// Starts a drag by recording each layer and its opacity in two parallel vectors, which setOpacity
// needs when it commits. A refusal returns before anything is stored, so the state of an earlier
// drag is left as it was.
bool TpLayerPaneControllerImpl::beginOpacityChange(const LayerList& list) {
    const int32_t current = currentLayerIndex();
    // Below 1 lie the background row (0) and a missing current layer, neither of which has an
    // opacity to drag.
    if (current < 1 || isLocked(current) || isHidden(current)) {
        return false;
    }
    m_changingOpacity = true;
    m_dragLayers = list;
    m_dragStartOpacities.clear();
    for (const int32_t layer : list) {
        m_dragStartOpacities.push_back(rowsPaintManager().GetLayerOpacity(layer, stack()));
    }
    showOpacityText(currentOpacity());
    m_showingOpacityText = true;
    return true;
}

// Two modes share this method. Without commit, the value goes straight to the selected layers,
// unrecorded, for live feedback. With commit, the layers remembered by beginOpacityChange get one
// recorded action. A commit with no drag start stored changes no layer, yet still shows the
// read-out and emits layersEdited.
void TpLayerPaneControllerImpl::setOpacity(float opacity, bool commit) {
    // NaN is caught first because std::clamp passes it through: both of its comparisons are false.
    const float value = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    if (!commit) {
        for (const int32_t layer : selectedIndices()) {
            rowsPaintManager().SetLayerOpacity(value, layer, kCurrentOfRows);
        }
        // The live path bypasses the action recorder, so the document is marked modified by hand
        // here.
        if (TpPindleDocument* document = currentDocument()) {
            document->setModified(true);
        }
        TpPindleViewControllerServices::current().redraw();
    } else if (!m_dragStartOpacities.empty() && m_dragStartOpacities.size() == m_dragLayers.size()) {
        // The drag moved the layers directly; they go back to where the drag began so that the one
        // recorded change, and its undo, run from the drag-start opacities.
        for (std::size_t i = 0; i < m_dragLayers.size(); ++i) {
            rowsPaintManager().SetLayerOpacity(m_dragStartOpacities[i], m_dragLayers[i], kCurrentOfRows);
        }
        // One differing layer is enough to submit. With start opacities 0.5 and 0.8 and a value of
        // 0.8, the first layer differs, so the action is submitted with both layers. If both began
        // at 0.8, nothing is recorded and no undo step appears.
        const bool changed = std::any_of(m_dragStartOpacities.begin(), m_dragStartOpacities.end(),
                                         [value](float old) { return old != value; });
        if (changed) {
            omActionRecorder::instance().submit(new TpLayerTransparencyAction(value, m_dragStartOpacities, m_dragLayers),
                                                true);
        } else {
            // The layers were just put back without an action, so the canvas still needs a redraw
            // to show them.
            TpPindleViewControllerServices::current().redraw();
        }
        // Emptying the vector ends the drag's claim on a commit: a second commit finds no start
        // values and submits nothing.
        m_dragStartOpacities.clear();
    }
    showOpacityText(value);
    m_showingOpacityText = true;
    layersEdited.emitVoid();
}

// Neither commits nor reverts; values set live stay on the layers. setOpacity tests the stored
// start opacities and not m_changingOpacity, so a commit still works after this call.
void TpLayerPaneControllerImpl::endOpacityChange() {
    // Only the read-out this controller showed: another's (the zoom's) stays.
    if (m_showingOpacityText) {
        TpHudReadout::instance().hideHUD();
        m_showingOpacityText = false;
    }
    m_changingOpacity = false;
}

// ---- marking menus ----------------------------------------------------------------------------------

int32_t TpLayerPaneControllerImpl::showRowMenu(int32_t index, float x, float y, bool pressed) {
    int32_t chosen = -1;
    const int32_t current = currentLayerIndex();
    // Row 0 is the background, which offers the single command 590. The zero entries are skipped
    // by runMenu, and when no layer can be added no menu opens at all.
    if (index == 0) {
        if (!canAddLayer()) {
            return -1;
        }
        const int32_t items[8][3] = {{4, 590, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                                     {0, 0, 0},   {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        chosen = runMenu(items, m_scaleFactor, x, y, pressed);
        if (chosen > 0) {
            executeCommand(chosen, true);
        }
        return chosen;
    }
    const bool hidden = isHidden(current);
    const bool locked = isLocked(current);
    if (isTextLayer(current, stack())) {
        const bool rowLocked = isLocked(index);
        const bool editable = !rowLocked && !isHidden(index) && !hasPreserveTransparency(index);
        // Ids that come in pairs follow the present state: a hidden layer gets 598 and a visible
        // one 597. Entry 592 is disabled for the last remaining layer, so the stack cannot be
        // emptied from here.
        const int32_t items[8][3] = {
            {0, 591, 1},
            {2, 592, layerCount() > 1 && !rowLocked},
            {4, 590, canAddLayer()},
            {6, 599, canDuplicate()},
            {8, hidden ? 598 : 597, 1},
            {10, rowLocked ? 596 : 595, 1},
            {12, 621, !rowLocked},
            {14, 603, editable},
        };
        chosen = runMenu(items, m_scaleFactor, x, y, pressed);
    } else {
        const bool group = isGroup(current);
        // Groups and paint layers share the compass layout but not the ids. A visible, unlocked
        // group gets 693 at position 0, 597 at 8 and 744 at 10; a paint layer in the same state
        // gets 591, 597 and 595. The lock entry is disabled inside a locked group, where the
        // enclosing lock governs.
        const int32_t items[8][3] = {
            {0, group ? 693 : 591, 1},
            {2, group ? 692 : 592, layerCount() >= 2 && !locked && canDeleteSelectedLayers()},
            {4, 590, canAddLayer()},
            {6, group ? 746 : 599, canDuplicate()},
            {8, hidden ? 598 : 597, 1},
            {10, group ? (locked ? 745 : 744) : (locked ? 596 : 595), !isInsideLockedGroup(current)},
            {12, group ? 695 : 593, group ? canMergeGroup() : canMergeDown()},
            {14, group ? 694 : 594, group ? selectionHasGroup() : layerCount() > 1},
        };
        chosen = runMenu(items, m_scaleFactor, x, y, pressed);
    }
    if (chosen > 0) {
        executeCommand(chosen, false);
    }
    return chosen;
}

// Two runs of eight ids stand for the same eight labels: 639 to 646 for the label the layer has
// now, 647 to 654 for the others. With label 2 set, entry 2 carries 641 while entry 5 carries 652.
int32_t TpLayerPaneControllerImpl::showColorLabelMenu(int32_t index, float x, float y, bool pressed) {
    const int32_t label = colorLabel(index);
    static constexpr int32_t kPositions[8] = {4, 2, 0, 14, 12, 10, 8, 6};
    int32_t items[8][3];
    for (int32_t n = 0; n < 8; ++n) {
        items[n][0] = kPositions[n];
        items[n][1] = (n == label ? 639 : 647) + n;
        items[n][2] = 1;
    }
    const int32_t chosen = runMenu(items, m_scaleFactor, x, y, pressed);
    // Ids of the second run are moved down by 8 onto the first, so 652 is applied as 644 and
    // applyColorLabelCommand only sees 639 to 646. The return value keeps the id as chosen, before
    // this shift.
    if (chosen >= 647 && chosen <= 654) {
        applyColorLabelCommand(chosen - 8, index);
    } else if (chosen >= 639 && chosen <= 646) {
        applyColorLabelCommand(chosen, index);
    }
    return chosen;
}

// ---- the pane's rows --------------------------------------------------------------------------------

TpLayerPane* TpLayerPaneControllerImpl::layerPaneWindow() {
    return dynamic_cast<TpLayerPane*>(TpPaneMgr::instance().existingPane(TpPaneMgr::kLayerPane));
}

TpLayersLayout* TpLayerPaneControllerImpl::layersLayout() {
    TpLayerPane* pane = layerPaneWindow();
    return pane != nullptr ? pane->layersLayout() : nullptr;
}

// False covers both a missing pane and a pane that refused to extend the selection.
bool TpLayerPaneControllerImpl::selectRow(int32_t index) {
    TpLayerPane* pane = layerPaneWindow();
    return pane != nullptr && pane->extendSelectionTo(index);
}

void TpLayerPaneControllerImpl::showCurrentRowQuiet(int32_t index) {
    if (TpLayerPane* pane = layerPaneWindow()) {
        pane->setCurrentRow(index);
    }
}

// Emits layersEdited even when no pane exists, so listeners elsewhere still hear of the change.
// Use the quiet form where that signal is unwanted.
void TpLayerPaneControllerImpl::showCurrentRow(int32_t index) {
    showCurrentRowQuiet(index);
    layersEdited.emitVoid();
}

// Replaces the whole remembered set, which is also what isNewLayer tests: after this call the
// selected layers count as new.
void TpLayerPaneControllerImpl::rememberSelectionHandles() { m_newLayerHandles = getSelectedLayers(); }

// Handles are turned back into indices at the time of the call, so the result follows layers that
// have moved since. A handle that yields an index below 1 is dropped, so the list can be shorter
// than the remembered set; its order is that of the handles, not of the stack.
TpLayerPaneControllerImpl::LayerList TpLayerPaneControllerImpl::rememberedSelection() const {
    LayerList list;
    for (const int64_t handle : m_newLayerHandles) {
        const int32_t index = rowsPaintManager().GetLayerIndex(handle, stack(), 0, true);
        if (index >= 1) {
            list.push_back(index);
        }
    }
    return list;
}

void TpLayerPaneControllerImpl::refreshBackgroundRow() {
    if (TpLayerPane* pane = layerPaneWindow()) {
        pane->refreshBackgroundRow();
    }
}

void TpLayerPaneControllerImpl::refreshRowPictures() {
    if (TpLayerPane* pane = layerPaneWindow()) {
        pane->refreshRowImages();
    }
}

void TpLayerPaneControllerImpl::selectLayerRow(int32_t layerIndex) { showCurrentRowQuiet(layerIndex); }

// Redraws without rebuilding the rows; a change in the number or order of layers needs refresh
// with its first argument true.
void TpLayerPaneControllerImpl::updatePane() {
    refreshBackgroundRow();
    refresh(false, true);
}

// Only submits the operation, 600 to lock and 601 to unlock; the layers change when the recorded
// action performs. setClippingMask works the same way.
void TpLayerPaneControllerImpl::setTransparencyLocked(bool lock, const LayerList& list) {
    submit(lock ? 600 : 601, list);
}

void TpLayerPaneControllerImpl::setClippingMask(bool on, const LayerList& list) { submit(on ? 622 : 623, list); }

// Leaves the decision to the command manager, and answers false while there is no command context
// or manager.
bool TpLayerPaneControllerImpl::canClear() {
    const TpCommandContext* context = TpCommandContext::current();
    return context != nullptr && context->commandManager != nullptr && context->commandManager->canExecute(534);
}

bool TpLayerPaneControllerImpl::canAddImage() {
    const TpCommandContext* context = TpCommandContext::current();
    return context != nullptr && context->commandManager != nullptr && context->commandManager->canExecute(544);
}

// Does not test canAddImage; callers that want the command's enabled state respected ask first.
void TpLayerPaneControllerImpl::addImage() {
    TpPindleToolManager& tools = TpPindleToolManager::instance();
    // The quick transform tool is left before the command runs, so that it is not the active tool
    // while the layer stack changes.
    if (tools.currentToolId() == TpToolId::kQuickTransform) {
        tools.setCurrentTool(0);
    }
    if (const TpCommandContext* context = TpCommandContext::current(); context != nullptr && context->commandManager) {
        context->commandManager->executeCommand(544);
    }
    refresh(false, true);
}

// Goes through the command manager when there is one and otherwise deletes directly, so the button
// works without a command context.
void TpLayerPaneControllerImpl::executeDeleteCommand() {
    if (const TpCommandContext* context = TpCommandContext::current(); context != nullptr && context->commandManager) {
        context->commandManager->executeCommand(592);
    } else {
        deleteSelectedLayers();
    }
}

void TpLayerPaneControllerImpl::executeRasterizeCommand() {
    // The begin and end calls bracket both branches. Keep any new exit between them from skipping
    // endLayerChange, or the change would stay open.
    beginLayerChange();
    if (const TpCommandContext* context = TpCommandContext::current(); context != nullptr && context->commandManager) {
        context->commandManager->executeCommand(621);
    } else {
        rasterizeTextLayer();
    }
    endLayerChange();
}
