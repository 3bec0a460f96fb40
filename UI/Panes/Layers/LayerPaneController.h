#pragma once
// TpLayerPaneControllerImpl: the process-wide controller of the layer pane, the commands' and tools'
// TpLayerPaneController. It follows the open document's layer stack, counts update blocks, answers the
// enable tests, submits each layer change as a recorded TpLayersEditorOperationAction and carries it out
// when the action performs (by the user or by a replay). While no pane window exists the pane calls are
// skipped and the selection is the current layer. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Toolkit/Panes/PaneController.h"

class ilImage;
class ilKVMemoryImg;
class TpLayerPane;
class TpLayersLayout;
class TpMainWindowController;
class TpPindleDocument;

// What the rename dialog is shown with and, when the user confirms, answers.
struct TpRenameLayerRequest {
    int32_t x = 0, y = 0;
    omString::IString name;
    bool textVisible = true;
    bool thumbnailVisible = true;
    ilImage* labelImage = nullptr;  // borrowed
};

class TpLayerPaneControllerImpl : public TpPaneController, public TpLayerPaneController {
public:
    using LayerList = std::vector<int32_t>;
    static constexpr int32_t kFlipbookLayerLimit = 20;
    static constexpr int32_t kMaxNestingDepth = 10;
    static constexpr uint32_t kTemporaryLayerFlag = 0x200;

    // Made on first call and installed as the commands' layer pane controller.
    static TpLayerPaneControllerImpl& instance();
    // Removes the process-wide controller (the application's shutdown).
    static void shutdown();

    TpLayerPaneControllerImpl();
    ~TpLayerPaneControllerImpl() override;

    // ---- pane ----
    TpPane* pane() override;
    TpPane* layerPane();
    void showPane() override;
    void hidePane() override;
    bool isPaneVisible() override;
    void paneCloseRequested() override;
    void paneMoved() override;

    // ---- following the document ----
    // Follows the window controller's documents from now on; a second call changes nothing.
    void connectToWindowController(TpMainWindowController& controller);
    void onDocumentOpened();
    void onDocumentOpened(TpPindleDocument* document);
    void onDocumentClosing(TpPindleDocument* document);
    // A flipbook's lists, followed while it is the open document: the shown frame, the edited stack, the
    // frames, the display and the background editing.
    void onFlipbookFrameShown(uint32_t frame);
    void onFlipbookFramesChanged(uint32_t frame, const std::vector<uint32_t>& frames);
    void onFlipbookStackSwitched(int32_t stack, int32_t other);
    void onFlipbookCurrentFrameChanged(bool flag);
    void onFlipbookBackgroundMode(bool on);
    // The footer's button for the command shows its new tooltip (a changed shortcut).
    void onShortcutChanged(uint32_t commandId);
    bool isFlipbookDocument() const { return m_flipbook; }
    int32_t layerStack() const { return stack(); }
    void setLayerStack(int32_t stack) { m_layerStack = stack; }
    void resetNameCounters();
    void setLayersChanged(bool changed) override { m_layersChanged = changed; }
    bool layersChanged() const { return m_layersChanged; }
    bool isDuplicating() const { return m_duplicating; }
    int32_t currentLayerIndex() const;
    int32_t temporaryLayerIndex() const;
    int32_t layerCount() const;
    int32_t listedLayerCount() const;
    int32_t groupCount() const;
    int32_t highestSelectedIndex();
    // The largest selected handle, -1 for none.
    int64_t topSelectedLayer();
    std::vector<int64_t> getSelectedLayers() override;
    LayerList selectedIndices();
    const std::vector<int64_t>& newLayerHandles() const { return m_newLayerHandles; }

    // ---- updates ----
    void blockUpdates(bool block, bool refreshWhenFree) override;
    int32_t updateBlockCount() const { return m_updateBlocks; }
    bool updatesSuppressed();
    void refresh(bool rebuild, bool redraw) override;
    int32_t refreshCount() const { return m_refreshes; }

    // ---- enable tests ----
    bool isFlipbook() const;
    bool canAddLayer() override;
    bool canAddGroup() override;
    bool canDuplicate();
    bool canDeleteSelectedLayers() override;
    bool canMergeDown() override;
    bool canMergeAll() override;
    bool canMergeGroup() override;
    bool canGroupLayers();
    bool canUngroup() override;
    bool canChangeLayerLock() override;
    bool allSelectedLocked() override;
    bool selectionHasGroup() override;
    bool currentLayerIsGroup() override;
    bool canDeleteHiddenLayers();
    bool canMergeLayers();
    bool canMergeVisible();
    bool canEditTextLayer() override;
    bool canRasterizeTextLayer() override;
    bool canClearLayer();
    bool canEditCurrentLayer();
    bool canTransformSelectedLayers();
    bool canTransformLayersInSelection();
    bool canTransformCurrentLayer();
    // No selected layer, groups taken as the layers they hold, lies inside a locked group.
    bool selectionOutsideLockedGroups();
    bool selectionHasTextLayer();
    // Some enclosing group, walking up through the parents, is locked.
    bool isInsideLockedGroup(int32_t index) const;
    // False when the move would nest deeper than allowed or the paint manager refuses it.
    bool canReorder(const LayerList& list, int32_t index, int32_t kind);

    // ---- commands (each submits a recorded action) ----
    bool executeCommand(int32_t commandId, bool fromMarkingMenu) override;
    void addLayer(bool fromMarkingMenu) override;
    void addGroup() override;
    void deleteSelectedLayers();
    void deleteHiddenLayers();
    void groupSelectedLayers();
    void ungroupSelectedLayers();
    void lockSelectedLayers();
    void unlockSelectedLayers();
    void setLayersLocked(bool lock, const LayerList& list);
    void hideSelectedLayers();
    void showSelectedLayers();
    void setLayersVisible(bool visible, const LayerList& list, int32_t stack);
    void duplicateSelectedLayers();
    void setGroupCollapsed(bool collapse, int32_t index);
    void applyColorLabelCommand(int32_t commandId, int32_t index);
    void applyBlendMode(int32_t commandId);
    void mergeSelectedLayers();
    void mergeVisibleLayers();
    void mergeAll();
    void mergeGroup();
    void mergeDown() override;
    void submitReorder(const LayerList& list, int32_t index, int32_t kind);
    // The document's background, as a recorded change; nothing without a document.
    void setBackgroundColor(const PaintColor& color);
    void setBackgroundVisible(bool visible);
    void beginLayerChange();
    void endLayerChange();
    void clearLayer();
    void flipHorizontal();
    void flipVertical();
    void rotatePivot();
    void selectLayer(int32_t index);
    // Submits the toggle of a row's selection; the recorded action then calls toggleLayerSelection.
    void submitToggleSelection(int32_t index, int32_t flag);
    // Asks the rename dialog and submits the confirmed name; without a dialog nothing is renamed.
    void renameCurrentLayer();
    // The rename dialog, installed by its owner; true when the user confirmed the request's new values.
    static std::function<bool(TpRenameLayerRequest&)>& renameDialog();
    void changeCurrentLayer(int32_t stackIndex, int32_t index);
    void setCurrentLayer(int32_t index);
    void selectLayerBelow() override;
    void selectLayerAbove() override;

    // ---- the pane's rows (performed by the recorded selection actions) ----
    // Without the rows' layout there is no row to select: both answer false.
    bool shiftSelectLayer(int32_t index) override;
    bool toggleLayerSelection(int32_t index, int32_t flag) override;

    // ---- per-layer reads for the rows (the followed stack unless one is given) ----
    bool isLocked(int32_t index) const;
    bool isHidden(int32_t index) const;
    // With effective, also whether an enclosing group hides it.
    bool isHidden(int32_t index, int32_t stack, bool* effective = nullptr) const;
    bool isGroup(int32_t index) const;
    bool isGroupCollapsed(int32_t index) const;
    bool isClippingMask(int32_t index) const;
    bool canBeClippingMask(int32_t index) const;
    bool hasPreserveTransparency(int32_t index) const;
    bool isTemporaryLayer(int32_t index) const;
    bool isTextLayer(int32_t index, int32_t stack) const;
    bool isInsideCollapsedGroup(int32_t index) const;
    bool isInsideLockedGroup(int32_t index, int32_t stack) const;
    // Listed in the pane: every layer but the temporary one.
    bool isListed(int32_t index) const;
    bool isNewLayer(int32_t index) const;
    int32_t colorLabel(int32_t index) const;
    int32_t depth(int32_t index) const;
    omString::IString layerName(int32_t index) const;
    int32_t currentBlendMode() const;
    float currentOpacity() const;
    // Null without a document; in red-first order.
    const PaintColor* documentBackgroundColor() const;
    bool isBackgroundVisible() const;
    int32_t flipbookCurrentStack() const;

    // ---- opacity drag (the rows' slider and the footer's regulator) ----
    // False for a locked or hidden current layer; otherwise remembers the listed layers' opacities.
    bool beginOpacityChange(const LayerList& list);
    // Clamped to 0..1; without commit the selection takes it directly, with commit after a drag start
    // one recorded, undoable change from the drag-start opacities.
    void setOpacity(float opacity, bool commit);
    void endOpacityChange();
    bool isChangingOpacity() const { return m_changingOpacity; }

    // ---- marking menus of a row (the chosen command id, -1 for none) ----
    int32_t showRowMenu(int32_t index, float x, float y, bool pressed);
    int32_t showColorLabelMenu(int32_t index, float x, float y, bool pressed);

    // ---- the pane's rows ----
    TpLayerPane* layerPaneWindow();
    TpLayersLayout* layersLayout();
    bool selectRow(int32_t index);
    void showCurrentRow(int32_t index);
    void showCurrentRowQuiet(int32_t index);
    void rememberSelectionHandles();
    // The remembered handles' indices in the followed stack.
    LayerList rememberedSelection() const;
    void setTransparencyLocked(bool lock, const LayerList& list);
    void setClippingMask(bool on, const LayerList& list);
    bool isEditingFlipbookBackground() const;
    int32_t flipbookCurrentFrame() const;
    void refreshBackgroundRow();
    void refreshRowPictures();
    void selectLayerRow(int32_t layerIndex) override;
    void updatePane() override;
    bool canClear();
    bool canAddImage();
    void addImage();
    void executeDeleteCommand();
    void executeRasterizeCommand();
    // Emitted without argument after the rows' changes of a layer (opacity, background).
    CallbackList layersEdited;

    // ---- row metrics (pixels at the pane's layout scale, else units or the controller's scale) ----
    static constexpr int32_t defaultRowWidth() { return 172; }
    static constexpr int32_t defaultRowHeight() { return 66; }
    int32_t rowWidth();
    int32_t rowHeight();
    int32_t listWidth();
    int32_t rowContentWidth() { return listWidth(); }
    int32_t nameAreaWidth() { return listWidth() - 30; }
    int32_t indentStep() const;
    int32_t thumbnailInset() const;
    int32_t shadowOffset() const;
    int32_t textInset() const;
    static constexpr int32_t flipbookLayerLimit() { return kFlipbookLayerLimit; }
    float scaleFactor() const { return m_scaleFactor; }
    // The row is the current layer's; a temporary layer above the row stands for it.
    bool isCurrentRow(int32_t index, int32_t stack) const;

    // ---- row pictures (four channels, red first, bottom row first; null when they cannot be made) ----
    using Picture = om::RefPtr<ilKVMemoryImg>;
    static constexpr int kCachedPictureCount = 15;
    // The cached pictures, each loaded on first use at the controller's scale.
    Picture groupSelectBackground();
    Picture selectBackground();
    Picture overlay3D();
    Picture textOverlay();
    // Both locks, the lock alone (its disabled look unless transparencyLocked equals state), the
    // transparency lock alone, or nothing.
    Picture lockOverlay(bool locked, bool transparencyLocked, bool state);
    Picture reorderHandle();
    Picture groupReorderHandle();
    Picture rowBackground();
    Picture leftShadow();
    Picture groupMark();
    Picture reorderBackground();
    Picture menuMarker();
    // A named picture of the resources at the resources' current scale (resampled above 1).
    Picture loadPaneImage(const omString::IString& name);
    // Follows the pane window's scale (the rows call it before they draw): a new one reloads the cached
    // pictures.
    void updateScaleFactor();
    // Stores the scale and, when it is new, reloads every cached picture at it.
    void setScaleFactor(float scale);
    int32_t cachedPictureLoads() const { return m_pictureLoads; }
    Picture digitImage(int32_t digit);
    // The layer's label badge (a word and the next layer number), stored as its label image; a name of
    // the default "PaintLayer-..." form becomes the badge's name.
    void makeLabelImage(int32_t index);
    // Text in the row's face, shortened with "..." to the width in pixels.
    Picture makeNameImage(int32_t width, const omString::IString& text);
    Picture makeRowTextImage(int32_t stack, int32_t index, const omString::IString& text);
    // The stacked cards behind dragged rows; null while nothing is selected.
    Picture makeDragStackImage();
    static Picture scaleLabelImage(ilImage* image, float factor);
    // One row: kind is the drop mode drawn (1 above, 3 below); a drag picture lies on its card stack.
    Picture makeRowPicture(int32_t stack, int32_t index, int32_t kind, bool dragImage, bool selected, bool noMarker);

    // ---- execution (the recorded actions call these) ----
    void executeLayersEditorOperation(int32_t opId, const std::vector<int32_t>& list, int32_t stack,
                                      const omString::IString& text) override;
    void moveLayers(const std::vector<int32_t>& list, int32_t index, int32_t kind) override;
    void mergeDownNow();
    void mergeAllNow();
    // The current text layer becomes a paint layer (flag word 161), as one undo step.
    void rasterizeTextLayer();
    omString::IString nextLayerName(int32_t& number);
    omString::IString nextGroupName(int32_t& number);
    static omString::IString blendModeName(int32_t mode);
    // The blend mode of an operation id, -1 for an id that sets none.
    static int32_t blendModeOfOperation(int32_t opId);
    LayerList oldBlendModes(const LayerList& list) const;

private:
    void connectProcessLists();
    void onShutdown();
    void followFlipbookStack(int32_t stack, bool rebuild);
    int32_t stack() const;
    void submit(int32_t opId, const LayerList& list);
    LayerList adjusted(LayerList list) const;
    bool confirmMerge(const char* title, const char* text);
    int32_t selectionDepth(const LayerList& list) const;
    bool transformable(bool refuseText);
    void addTextLayerNow(int32_t index, const omString::IString& rtf);
    // The parent group (-1 top level) and the position of the layer within it, counted from 1.
    void placeOf(int32_t index, int64_t& parent, int32_t& position) const;
    bool destination(const LayerList& list, int32_t index, int32_t kind, int64_t& parent, int32_t& position) const;
    omString::IString nextName(const char16_t* base, int32_t& counter, int32_t& number);
    Picture cachedPicture(int entry);
    // A copy of the layer's label image, null when it has none.
    Picture copyOfLabelImage(int64_t handle) const;
    float paneScale();

    // Receiver side of the controller's connections: they end with it.
    CallbackList m_tracking;
    CallbackList m_flipbookTracking;
    CallbackConnection* m_openedConnection = nullptr;
    CallbackConnection* m_closingConnection = nullptr;
    Picture m_pictures[kCachedPictureCount];
    float m_scaleFactor = 1.0f;
    int32_t m_pictureLoads = 0;
    bool m_flipbook = false;
    int32_t m_groupNameCounter = 1;
    int32_t m_updateBlocks = 0;
    int32_t m_layerNameCounter = 1;
    std::vector<int64_t> m_newLayerHandles;
    int32_t m_layerStack = -1;
    bool m_layersChanged = false;
    bool m_duplicating = false;
    bool m_toolRestore = true;
    bool m_changingOpacity = false;
    bool m_showingOpacityText = false;
    std::vector<float> m_dragStartOpacities;
    LayerList m_dragLayers;
    int32_t m_savedTool = -1;
    int32_t m_refreshes = 0;
};

// The process-wide controller, made on first use.
inline TpLayerPaneControllerImpl& layerPaneController() { return TpLayerPaneControllerImpl::instance(); }
// The pane's localised text for the English key.
omString::IString layerPaneText(const char16_t* key);
