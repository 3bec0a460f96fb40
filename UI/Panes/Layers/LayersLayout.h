#pragma once
// TpLayersLayout: the scrolled list of the layer pane. One row per layer of the shown stack, the top
// layer at the top (a vertical layout stacks from the bottom, so the background row and layer 1 come
// first), a folder row for each group, and the background row below them. Rows are pooled and reused
// across rebuilds; a layer inside a collapsed group keeps a hidden row so that rows and layer indices
// stay one to one. The list also keeps the selection, the current row, the drop mark and the visible
// window: the part of its content that the pane shows, as a rectangle of content pixels with y up
// (empty: everything), with the scroll offset measured from the content's top.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Layout/WindowLayout.h"

class TpBackgroundLayerLayout;
class TpLayerGroupFolderItem;
class TpLayerItem;
class TpLayerLayout;
class TpLayerPane;

class TpLayersLayout : public omUI::WindowLayout {
public:
    static constexpr int kInitialLayerRows = 6;

    TpLayersLayout(const omString::CString& name, TpLayerPane* pane);
    ~TpLayersLayout() override;

    TpLayerGroupFolderItem* createFolderRow();
    TpLayerLayout* createLayerRow();

    // With refreshOnly every row only refreshes itself; otherwise the rows are made anew from the stack.
    void rebuildRows(bool refreshOnly);
    void clearRows();
    void refreshLayerRows();

    TpLayerItem* currentRow() const;
    TpLayerItem* rowForLayer(std::int32_t layer) const;
    TpLayerItem* rowForLayerInStack(std::int32_t layer, std::int32_t stack) const;
    const std::vector<TpLayerItem*>& rows() const { return m_rowList; }
    TpBackgroundLayerLayout* backgroundRow() const { return m_backgroundRow.get(); }
    std::int32_t folderRowCount() const { return std::int32_t(m_folderRows.size()); }
    std::int32_t layerRowCount() const { return std::int32_t(m_layerRows.size()); }

    std::vector<std::int32_t> selectedLayers() const;
    bool selectRange(std::int32_t layer);
    bool toggleRow(std::int32_t layer);
    void setCurrentRow(std::int32_t layer);
    void setCurrentInStack(std::int32_t stack, std::int32_t layer);
    void updateSelectionState();
    bool hasMultipleSelection() const { return m_multipleSelection; }
    std::int32_t currentLayer() const { return m_currentLayer; }
    std::int32_t currentStack() const { return m_currentStack; }

    void showDropTarget(std::int32_t layer, std::int32_t mode);
    void setDragSourceLayer(std::int32_t layer) { m_dragSourceLayer = layer; }
    std::int32_t dragSourceLayer() const { return m_dragSourceLayer; }
    void setSuppressSelectionSync(bool suppress) { m_suppressSelectionSync = suppress; }
    bool selectionSyncSuppressed() const { return m_suppressSelectionSync; }

    // ---- the visible window ----
    omUI::Rectangle visibleRectangle() const;
    const omUI::Rectangle& storedVisibleRect() const { return m_visibleRect; }
    void setVisibleRect(const omUI::Rectangle& rect);
    bool scrollUp();
    bool scrollDown();
    std::int32_t scrollOffsetNow() const;
    std::int32_t topVisible();
    std::int32_t topRowVisiblePart() const { return m_topRowVisiblePart; }

    // ---- heights (pixels) ----
    std::int32_t computeContentHeight();
    std::int32_t contentHeight() const { return m_contentHeight; }
    std::int32_t rowsHeight(std::int32_t count) const;
    std::int32_t topRowHeight() const;
    std::int32_t heightAbove(std::int32_t layer) const;
    std::int32_t rowTotalHeight(const TpLayerItem* row) const;
    std::int32_t width() const;
    // Puts the rows of the window in their places, top row at the top; the others go off screen.
    void placeRows();

    std::int32_t listedCount();
    std::int32_t refreshListedCount(bool ask);
    bool layerCountJumped() const;
    bool layerCountChanged() const;
    bool isFewAndUnscrolled();
    bool isBackgroundRowShown() const;

    void refreshBackgroundRow();
    void refreshFrameRows();
    void invalidateRow(TpLayerItem* row);

    TpLayerPane* pane() const { return m_pane; }

private:
    bool isVisibleLayer(std::int32_t layer) const;
    void refreshBackground();

    TpLayerPane* m_pane;
    std::vector<TpLayerItem*> m_rowList;
    std::vector<om::RefPtr<TpLayerGroupFolderItem>> m_folderRows;
    std::vector<om::RefPtr<TpLayerLayout>> m_layerRows;
    om::RefPtr<TpBackgroundLayerLayout> m_backgroundRow;
    std::int32_t m_lastLayerCount = 0;
    std::int32_t m_listedLayerCount = -1;
    std::int32_t m_contentHeight = 0;
    std::int32_t m_currentLayer = -1;
    std::int32_t m_currentStack = -1;
    std::int32_t m_dragSourceLayer = -1;
    omUI::Rectangle m_visibleRect{0, 0, 0, 0};
    std::int32_t m_scrollOffset = 0;
    std::int32_t m_topVisibleLayer = 1;
    std::int32_t m_topRowVisiblePart = 0;
    bool m_multipleSelection = false;
    bool m_suppressSelectionSync = false;
};
