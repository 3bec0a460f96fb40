/*
 * Keeps the layer pane's rows in step with the stack the controller reports, and decides which
 * rows are selected, current, marked for a drop or on screen. rebuildRows takes rows from two
 * growing pools, binds entry i of m_rowList to layer i + 1, restores the selection and hands over
 * to placeRows; the selection methods rely on that index rule. Content is measured in pixels from
 * the bottom up, so scrolling only moves m_visibleRect, and placeRows turns it into row positions.
 * The content height has to be computed before rows are placed or the window is moved, because
 * both are measured against it.
 */
#include "UI/Panes/Layers/LayersLayout.h"

#include <algorithm>
#include <cmath>

#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Toolkit/Geometry/Rounding.h"
#include "UI/Panes/Layers/BackgroundLayerLayout.h"
#include "UI/Panes/Layers/LayerPane.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "UI/Panes/Layers/LayerRows.h"

namespace {


}  // namespace

// Fills the pool with plain layer rows up front; folder rows are made when a rebuild first needs
// them. The pane is kept as a bare pointer and has to outlive the list.
TpLayersLayout::TpLayersLayout(const omString::CString& name, TpLayerPane* pane)
    : omUI::WindowLayout(name, omUI::WindowLayout::kVertical), m_pane(pane) {
    for (int i = 0; i < kInitialLayerRows; ++i) {
        createLayerRow();
    }
    m_backgroundRow = new TpBackgroundLayerLayout("Background Layer", pane);
    m_backgroundRow->setMargins(0, 0, 0, 1);
}

TpLayersLayout::~TpLayersLayout() {
    // m_rowList holds bare pointers into the two pools, so the layout items and the list are
    // emptied before the pools release the rows they point to.
    clearItems();
    m_rowList.clear();
    m_backgroundRow = nullptr;
    m_folderRows.clear();
    m_layerRows.clear();
}

// The pool holds the reference and the caller only borrows the pointer. The row is not in the list
// yet: rebuildRows binds it to a layer and adds it.
TpLayerGroupFolderItem* TpLayersLayout::createFolderRow() {
    om::RefPtr<TpLayerGroupFolderItem> row(new TpLayerGroupFolderItem(this));
    row->setMargins(0, 0, 0, 1);
    row->setPosition(0, 0);
    row->setGroupRow(true);
    m_folderRows.push_back(row);
    return row.get();
}

TpLayerLayout* TpLayersLayout::createLayerRow() {
    om::RefPtr<TpLayerLayout> row(new TpLayerLayout(this));
    // A pooled row stays hidden until a rebuild gives it a layer that is listed and outside every
    // collapsed group.
    row->setShown(false);
    row->setMargins(0, 0, 0, 1);
    row->setPosition(0, 0);
    row->setGroupRow(false);
    m_layerRows.push_back(row);
    return row.get();
}

bool TpLayersLayout::isBackgroundRowShown() const {
    TpLayerPaneControllerImpl& c = layerPaneController();
    if (!c.isFlipbookDocument()) {
        return true;
    }
    // In a flipbook the background row appears only while the listed stack is the flipbook's
    // current one; other documents show it at all times.
    return c.flipbookCurrentStack() == c.layerStack();
}

// Decides whether a layer takes up space. Heights and row visibility both go through this test, so
// the content height agrees with what placeRows stacks up.
bool TpLayersLayout::isVisibleLayer(std::int32_t layer) const {
    TpLayerPaneControllerImpl& c = layerPaneController();
    return !c.isInsideCollapsedGroup(layer) && c.isListed(layer);
}

// ---- rows ---------------------------------------------------------------------------------------------

void TpLayersLayout::clearRows() {
    // Empties the list but not the pools, so the next rebuild reuses the same row objects. The
    // window is emptied too, which puts the list back to showing its whole content until
    // setVisibleRect is called again.
    clearItems();
    m_rowList.clear();
    m_lastLayerCount = 0;
    m_listedLayerCount = 0;
    m_visibleRect = omUI::Rectangle(0, 0, 0, 0);
}

void TpLayersLayout::refreshLayerRows() {
    for (TpLayerItem* row : m_rowList) {
        row->refresh(false);
    }
}

// Refreshing alone leaves order, selection and window as they are. A full rebuild walks the stack
// from layer 1 up, binds a pooled row to each layer, settles the selection, then measures and
// places the rows.
void TpLayersLayout::rebuildRows(bool refreshOnly) {
    TpLayerPaneControllerImpl& c = layerPaneController();
    if (refreshOnly) {
        for (TpLayerItem* row : m_rowList) {
            row->refresh(true);
        }
        if (m_backgroundRow) {
            m_backgroundRow->rebuild();
        }
        return;
    }
    // Read before clearRows, which sets m_lastLayerCount to 0; read later, each rebuild of a stack
    // with layers would look like a change of count.
    const std::int32_t previousCount = m_lastLayerCount;
    // The selection the controller remembered, by handle: the indices may have moved since.
    const std::vector<std::int32_t> remembered = c.rememberedSelection();
    clearRows();
    const std::int32_t count = c.layerCount();
    m_listedLayerCount = count;
    const std::int32_t groups = c.groupCount();
    const bool changed = c.layersChanged();
    // When this is true the remembered selection is not put back and, among the rows in view, only
    // the current layer is selected. Going from 3 layers to 4 without duplicating gives true;
    // staying at 3 with no change flagged gives false, and the remembered layers are selected
    // again.
    const bool keepRemembered = (c.isDuplicating() || count == previousCount) ? changed : true;
    m_lastLayerCount = count;
    // The pools only grow. With 5 layers of which 2 are groups, at least 2 folder rows and 3 layer
    // rows must exist before the loop below indexes into them.
    while (std::int32_t(m_folderRows.size()) < groups) {
        createFolderRow();
    }
    while (std::int32_t(m_layerRows.size()) < count - groups) {
        createLayerRow();
    }
    if (isBackgroundRowShown()) {
        // The layout stacks from the bottom, so the background row has to be added before layer 1.
        addItem(m_backgroundRow.get());
        m_backgroundRow->setVisible(true);
        m_backgroundRow->setDropMode(0);
        m_backgroundRow->relayout();
    } else {
        m_backgroundRow->setVisible(false);
    }
    m_currentStack = c.layerStack();
    const std::int32_t current = c.currentLayerIndex();
    std::size_t nextFolder = 0;
    std::size_t nextLayer = 0;
    const auto inRemembered = [&remembered](std::int32_t m) {
        return std::find(remembered.begin(), remembered.end(), m) != remembered.end();
    };
    for (std::int32_t m = 1; m <= count; ++m) {
        // Groups and plain layers draw from separate pools, each with its own cursor, while
        // m_rowList receives both in stack order. That keeps m_rowList[m - 1] as the row of layer
        // m.
        TpLayerItem* row = c.isGroup(m) ? static_cast<TpLayerItem*>(m_folderRows[nextFolder++].get())
                                        : static_cast<TpLayerItem*>(m_layerRows[nextLayer++].get());
        addItem(row);
        m_rowList.push_back(row);
        row->setLayerIndex(m);
        row->setStackIndex(m_currentStack);
        row->setIndentLevel(c.depth(m));
        row->relayout();
        const bool visible = isVisibleLayer(m);
        row->setShown(visible);
        row->setInteractive(visible);
        if (visible) {
            if (m == current) {
                if (keepRemembered || remembered.empty() || inRemembered(m)) {
                    m_currentLayer = m;
                    row->setCurrent(true);
                    row->setSelected(true, false);
                }
            } else {
                row->setCurrent(false);
                row->setSelected(!keepRemembered && inRemembered(m), false);
            }
            row->setEdited(false);
        } else {
            // A hidden row can be selected only as the current layer, so collapsing a group drops
            // its other layers from the selection.
            row->setCurrent(m == current);
            row->setSelected(m == current, false);
        }
        if (m == current) {
            m_currentLayer = m;
        }
        // A pooled row may have shown another layer: its picture is drawn anew.
        row->setDropMode(0);
        row->refresh(true);
    }
    updateSelectionState();
    // The flag was read into changed above, so it can be lowered now. The handles are remembered
    // after updateSelectionState, so that the next rebuild starts from the settled selection.
    c.setLayersChanged(false);
    c.rememberSelectionHandles();
    // placeRows needs this height: with the window emptied by clearRows, the visible rectangle is
    // the whole content.
    computeContentHeight();
    if (m_backgroundRow && isBackgroundRowShown()) {
        refreshBackground();
    }
    placeRows();
}

// Counts the selected rows and, when exactly one visible row is selected and it is not the current
// layer, makes it current in the document, in this list and on screen.
void TpLayersLayout::updateSelectionState() {
    std::int32_t selected = 0;
    TpLayerItem* only = nullptr;
    for (TpLayerItem* row : m_rowList) {
        if (row->isSelected()) {
            ++selected;
            only = row;
        }
    }
    // No selected row counts as multiple as well, which makes setCurrentRow go through all rows
    // instead of trusting m_currentLayer.
    m_multipleSelection = selected != 1;
    // A lone selected row is the current layer's: a Ctrl press that leaves one row selected makes it current.
    if (selected != 1 || only->layerIndex() == m_currentLayer || !only->isShown()) {
        return;
    }
    if (const TpDocumentSlot* slot = currentDocumentSlot(); slot != nullptr && slot->document != nullptr) {
        slot->document->setCurrentLayer(m_currentStack, only->layerIndex());
    }
    // currentRow looks the row up through m_currentLayer, so the old row must be fetched before
    // that field changes.
    if (TpLayerItem* old = currentRow()) {
        old->setCurrent(false);
        invalidateRow(old);
    }
    m_currentLayer = only->layerIndex();
    only->setCurrent(true);
    invalidateRow(only);
}

TpLayerItem* TpLayersLayout::currentRow() const { return rowForLayerInStack(m_currentLayer, m_currentStack); }

TpLayerItem* TpLayersLayout::rowForLayer(std::int32_t layer) const {
    return rowForLayerInStack(layer, m_currentStack);
}

// Returns null when no row matches, which callers have to expect: the current layer may lie in a
// stack that is not listed.
TpLayerItem* TpLayersLayout::rowForLayerInStack(std::int32_t layer, std::int32_t stack) const {
    TpLayerItem* found = nullptr;
    for (TpLayerItem* row : m_rowList) {
        if (row->layerIndex() == layer && row->stackIndex() == stack) {
            found = row;
        }
    }
    return found;
}

std::vector<std::int32_t> TpLayersLayout::selectedLayers() const {
    std::vector<std::int32_t> layers;
    for (TpLayerItem* row : m_rowList) {
        if (row->isSelected()) {
            layers.push_back(row->layerIndex());
        }
    }
    return layers;
}

// Selects the visible rows between the current layer and the given one, both included, and
// deselects the rest. The whole change runs between beginLayerChange and endLayerChange.
bool TpLayersLayout::selectRange(std::int32_t layer) {
    if (layer < 1) {
        return false;
    }
    TpLayerPaneControllerImpl& c = layerPaneController();
    c.beginLayerChange();
    // Turned into list indices, in either direction: with layer 5 current and layer 2 given, from
    // is 1 and to is 4, which covers layers 2 to 5.
    const std::int32_t from = std::min(m_currentLayer - 1, layer - 1);
    const std::int32_t to = std::max(m_currentLayer - 1, layer - 1);
    const std::int32_t count = std::int32_t(m_rowList.size());
    for (std::int32_t i = 0; i < count; ++i) {
        TpLayerItem* row = m_rowList[std::size_t(i)];
        // Hidden rows inside the range are left out, so layers of a collapsed group are not
        // selected unseen.
        const bool inRange = i >= from && i <= to && row->isShown();
        if (row->isSelected() != inRange) {
            row->setSelected(inRange, true);
        }
        if (inRange || row->isShown()) {
            invalidateRow(row);
        }
    }
    // The range is the current layer alone. The document is told directly, since
    // updateSelectionState returns early when the lone selected row is already current.
    if (from == to) {
        m_multipleSelection = false;
        if (const TpDocumentSlot* slot = currentDocumentSlot(); slot != nullptr && slot->document != nullptr) {
            slot->document->setCurrentLayer(m_currentStack, layer);
        }
        m_currentLayer = layer;
    }
    updateSelectionState();
    if (TpLayerItem* row = currentRow()) {
        row->refresh(true);
        invalidateRow(row);
    }
    c.rememberSelectionHandles();
    if (m_pane != nullptr) {
        m_pane->refreshFooter();
    }
    c.endLayerChange();
    return true;
}

bool TpLayersLayout::toggleRow(std::int32_t layer) {
    // The layer number is used as an index into m_rowList, so both ends are checked.
    if (layer < 1 || layer > std::int32_t(m_rowList.size())) {
        return false;
    }
    m_rowList[std::size_t(layer - 1)]->toggleSelection();
    return true;
}

// Moves the current mark to another layer, and the selection with it unless the sync is
// suppressed. It makes no setCurrentLayer call on the document itself, unlike selectRange.
void TpLayersLayout::setCurrentRow(std::int32_t layer) {
    const std::int32_t count = std::int32_t(m_rowList.size());
    if (!m_suppressSelectionSync) {
        // With several or no rows selected, all of them are swept. With exactly one, that row is
        // taken to be the current layer's, and only the old and the new row are touched.
        if (m_multipleSelection) {
            for (TpLayerItem* row : m_rowList) {
                if (row->isSelected()) {
                    row->setSelected(false, true);
                    invalidateRow(row);
                }
            }
            if (TpLayerItem* row = rowForLayer(layer)) {
                row->setSelected(true, true);
                invalidateRow(row);
            }
            m_multipleSelection = false;
        } else {
            if (m_currentLayer >= 1 && m_currentLayer <= count) {
                m_rowList[std::size_t(m_currentLayer - 1)]->setSelected(false, true);
            }
            if (layer >= 1 && layer <= count) {
                m_rowList[std::size_t(layer - 1)]->setSelected(true, true);
            }
        }
    }
    if (TpLayerItem* old = currentRow()) {
        old->setCurrent(false);
        old->refresh(true);
        invalidateRow(old);
    }
    if (TpLayerItem* row = rowForLayer(layer)) {
        m_currentLayer = layer;
        row->setCurrent(true);
        row->refresh(true);
        invalidateRow(row);
        if (m_pane != nullptr) {
            m_pane->refreshFooter();
        }
    }
}

void TpLayersLayout::setCurrentInStack(std::int32_t stack, std::int32_t layer) {
    if (stack == m_currentStack && layer == m_currentLayer) {
        return;
    }
    // The old row is looked up by the old stack and layer together, so it loses its marks before
    // the two fields are overwritten.
    if (TpLayerItem* old = currentRow()) {
        old->setCurrent(false);
        old->setSelected(false, true);
        invalidateRow(old);
    }
    m_currentStack = stack;
    m_currentLayer = layer;
    if (TpLayerItem* row = rowForLayerInStack(layer, stack)) {
        row->setCurrent(true);
        row->setSelected(true, true);
        invalidateRow(row);
    }
    if (m_pane != nullptr) {
        m_pane->refreshFooter();
    }
}

// Moves the drop mark during a drag. A mode of 0 means no mark, and a list row can show one only
// if the controller allows the move, the row is visible and it is not the row being dragged.
void TpLayersLayout::showDropTarget(std::int32_t layer, std::int32_t mode) {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const std::vector<std::int32_t> selection = selectedLayers();
    const bool allowed = !selection.empty() && c.canReorder(selection, layer, mode);
    for (TpLayerItem* row : m_rowList) {
        const bool shows = row->layerIndex() == layer && allowed && row->isShown() && layer != m_dragSourceLayer &&
                           mode != TpLayerItem::kDropOnBackground;
        const std::int32_t wanted = shows ? mode : 0;
        // Only a row whose mark changes is drawn again, which keeps repeated calls over the same
        // target cheap.
        if (row->dropMode() != wanted) {
            row->setDropMode(wanted);
            if (row->isShown()) {
                row->updateImage();
            }
        }
    }
    if (m_backgroundRow) {
        // A drop on the background is shown by the background row with its own mark 4; the list
        // rows get 0 in that case.
        const std::int32_t wanted = mode == TpLayerItem::kDropOnBackground && allowed ? 4 : 0;
        if (m_backgroundRow->dropMode() != wanted) {
            m_backgroundRow->setDropMode(wanted);
            m_backgroundRow->rebuild();
        }
    }
    if (m_pane != nullptr) {
        m_pane->redrawItem(this, false, false);
    }
}

// ---- heights ------------------------------------------------------------------------------------------

std::int32_t TpLayersLayout::rowTotalHeight(const TpLayerItem* row) const {
    // Folder rows and layer rows have different heights. A null row is measured as a plain layer
    // row.
    const std::int32_t height = row != nullptr && row->isGroup() ? m_pane->folderRowHeight() : m_pane->layerRowHeight();
    const omUI::Margins margins = row != nullptr ? row->pixelMargins() : omUI::Margins{0, 0, 0, 1};
    return height + margins.top + margins.bottom;
}

// Sums the visible layers and the background row from the controller's data, not from the rows.
// With layer rows of 40, folder rows of 24 and a margin of 1, a group holding one layer plus the
// background gives 25 + 41 + 41 = 107.
std::int32_t TpLayersLayout::computeContentHeight() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const std::int32_t count = c.layerCount();
    m_listedLayerCount = count;
    std::int32_t sum = 0;
    for (std::int32_t m = 1; m <= count; ++m) {
        if (!isVisibleLayer(m)) {
            continue;
        }
        sum += (c.isGroup(m) ? m_pane->folderRowHeight() : m_pane->layerRowHeight()) + toPixels(1);
    }
    // With no visible layer the list still keeps room for one folder row, so the height does not
    // fall to 0.
    if (sum <= 0) {
        sum = m_pane->folderRowHeight() + toPixels(1);
    }
    if (isBackgroundRowShown()) {
        sum += m_pane->layerRowHeight() + toPixels(1);
    }
    m_contentHeight = sum;
    return sum;
}

// Height of the lowest count layers, without the background row; hidden layers add nothing.
std::int32_t TpLayersLayout::rowsHeight(std::int32_t count) const {
    TpLayerPaneControllerImpl& c = layerPaneController();
    std::int32_t sum = 0;
    for (std::int32_t m = 1; m <= count; ++m) {
        if (isVisibleLayer(m)) {
            sum += (c.isGroup(m) ? m_pane->folderRowHeight() : m_pane->layerRowHeight()) + toPixels(1);
        }
    }
    return sum;
}

std::int32_t TpLayersLayout::topRowHeight() const {
    // m_rowList runs from the bottom layer up, so the top row is found by walking it backwards.
    for (auto it = m_rowList.rbegin(); it != m_rowList.rend(); ++it) {
        if ((*it)->isShown()) {
            return rowTotalHeight(*it);
        }
    }
    return m_pane->layerRowHeight() + toPixels(1);
}

// Distance from the content's top to the given layer's row, counting visible rows only. With three
// rows of 41 and a margin of 1, it is 1 for layer 3 and 1 + 41 + 41 = 83 for layer 1.
std::int32_t TpLayersLayout::heightAbove(std::int32_t layer) const {
    std::int32_t sum = toPixels(1);
    for (auto it = m_rowList.rbegin(); it != m_rowList.rend(); ++it) {
        if ((*it)->layerIndex() <= layer) {
            break;
        }
        if ((*it)->isShown()) {
            sum += rowTotalHeight(*it);
        }
    }
    return sum;
}

std::int32_t TpLayersLayout::width() const {
    const omUI::Margins margins = pixelMargins();
    return m_pane->rowsWidthPixels() + margins.left + margins.right;
}

// ---- the visible window -------------------------------------------------------------------------------

omUI::Rectangle TpLayersLayout::visibleRectangle() const {
    if (m_visibleRect.height() <= 0) {
        return omUI::Rectangle(0, 0, width(), m_contentHeight);
    }
    return m_visibleRect;
}

void TpLayersLayout::setVisibleRect(const omUI::Rectangle& rect) {
    // A rebuild empties the stored window, so setting the former rectangle again after one is not
    // skipped here.
    if (rect == m_visibleRect) {
        return;
    }
    // A window as tall as the content, or an empty one, means no scrolling: it is stored as the
    // empty rectangle that the other methods test for.
    if (rect.height() >= m_contentHeight || rect.height() <= 0) {
        m_visibleRect = omUI::Rectangle(0, 0, 0, 0);
        m_scrollOffset = 0;
        m_topVisibleLayer = listedCount();
        m_topRowVisiblePart = 0;
    } else {
        const double y = std::clamp(rect.y(), 0.0, double(m_contentHeight) - rect.height());
        m_visibleRect = omUI::Rectangle(0, y, rect.width(), rect.height());
        // y counts upwards but the offset is measured from the top. With 300 pixels of content and
        // a window of 100 at y 150, the offset is 300 - 250 = 50.
        m_scrollOffset = std::int32_t(std::lround(m_contentHeight - (y + rect.height())));
        std::int32_t sum = toPixels(1);
        m_topVisibleLayer = listedCount();
        for (auto it = m_rowList.rbegin(); it != m_rowList.rend(); ++it) {
            if (!(*it)->isShown()) {
                continue;
            }
            sum += rowTotalHeight(*it);
            m_topVisibleLayer = (*it)->layerIndex();
            // Walks down from the top until the running height passes the offset. For offset 50
            // and rows of 41 with a margin of 1, the sums are 42 and 83, so the second row from
            // the top is the first one in view, with 83 - 50 = 33 pixels showing.
            if (sum > m_scrollOffset) {
                m_topRowVisiblePart = sum - m_scrollOffset;
                break;
            }
        }
    }
    placeRows();
}

bool TpLayersLayout::scrollUp() {
    if (m_visibleRect.height() <= 0) {
        return false;
    }
    const double top = m_visibleRect.y() + m_visibleRect.height();
    if (top >= m_contentHeight) {
        return false;
    }
    const double step = topRowHeight();
    // Steps by the height of the list's top row, but stops where the window's upper edge meets the
    // content's top.
    const double y = std::min(m_visibleRect.y() + step, double(m_contentHeight) - m_visibleRect.height());
    setVisibleRect(omUI::Rectangle(0, y, m_visibleRect.width(), m_visibleRect.height()));
    return true;
}

bool TpLayersLayout::scrollDown() {
    // False means that nothing moved: either the whole content is shown or the window already
    // rests on the bottom.
    if (m_visibleRect.height() <= 0 || m_visibleRect.y() <= 0) {
        return false;
    }
    const double step = topRowHeight();
    const double y = std::max(0.0, m_visibleRect.y() - step);
    setVisibleRect(omUI::Rectangle(0, y, m_visibleRect.width(), m_visibleRect.height()));
    return true;
}

// clearRows empties the window but leaves m_scrollOffset alone, so the old offset must not be
// reported while everything is shown.
std::int32_t TpLayersLayout::scrollOffsetNow() const { return m_visibleRect.height() > 0 ? m_scrollOffset : 0; }

std::int32_t TpLayersLayout::topVisible() {
    if (m_visibleRect.height() <= 0) {
        m_topVisibleLayer = listedCount();
    }
    return m_topVisibleLayer;
}

// Stacks the rows from the bottom in content pixels, shows those that meet the window and shifts
// them into window coordinates. The layout is then fixed to the window's size, not the content's.
void TpLayersLayout::placeRows() {
    const omUI::Rectangle window = visibleRectangle();
    const std::int32_t w = width();
    const double bottom = window.y();
    const double top = window.y() + window.height();
    double y = 0;
    auto place = [&](omUI::WindowLayoutItem* row, std::int32_t total, bool shown) {
        // A hidden row returns before y moves, so it leaves no gap.
        if (!shown) {
            row->setVisible(false);
            return;
        }
        const double rowBottom = y;
        const double rowTop = y + total;
        y = rowTop;
        // A partly covered row counts as on screen, one that only touches the edge does not: for a
        // window from 41 to 141, a row from 0 to 41 stays off.
        const bool onScreen = rowTop > bottom && rowBottom < top;
        row->setVisible(onScreen);
        if (onScreen) {
            const omUI::Margins margins = row->pixelMargins();
            row->setPixelPosition(0, omUI::roundToInt(rowBottom - bottom) + margins.bottom);
        }
    };
    if (m_backgroundRow && isBackgroundRowShown()) {
        place(m_backgroundRow.get(), m_pane->layerRowHeight() + toPixels(1), true);
    }
    for (TpLayerItem* row : m_rowList) {
        const bool shown = row->isShown();
        place(row, rowTotalHeight(row), shown);
        // Rows outside the window are not refreshed here; they get their turn when scrolling
        // brings them in.
        if (shown && row->isVisible()) {
            row->refresh(false);
        }
    }
    // The size never goes below 1 pixel, even if the window's height rounds to 0.
    const int height = std::max(1, omUI::roundToInt(window.height()));
    setPixelSize(w, height);
    setFixedPixelSize(w, height);
}

// ---- counts -------------------------------------------------------------------------------------------

std::int32_t TpLayersLayout::listedCount() {
    // A negative count means that it is not known yet. The controller is asked once, and the value
    // kept until a rebuild or refreshListedCount replaces it.
    if (m_listedLayerCount < 0) {
        m_listedLayerCount = layerPaneController().listedLayerCount();
    }
    return m_listedLayerCount;
}

std::int32_t TpLayersLayout::refreshListedCount(bool ask) {
    if (ask || m_listedLayerCount < 0) {
        m_listedLayerCount = layerPaneController().listedLayerCount();
    }
    return m_listedLayerCount;
}

// Compares with the count at the last rebuild: from 3 layers, 5 is not a jump but 6 is.
bool TpLayersLayout::layerCountJumped() const { return std::abs(layerPaneController().layerCount() - m_lastLayerCount) > 2; }

bool TpLayersLayout::layerCountChanged() const {
    return layerPaneController().layerCount() != m_lastLayerCount;
}

bool TpLayersLayout::isFewAndUnscrolled() { return listedCount() <= 6 && m_visibleRect.height() <= 0; }

void TpLayersLayout::refreshBackgroundRow() {
    if (m_backgroundRow) {
        refreshBackground();
    }
}

void TpLayersLayout::refreshBackground() {
    // The list's own refreshes follow each colour picked while the colour editor is tied to the
    // background (the background action updates the pane): they redraw the row and keep the tie.
    if (m_backgroundRow->isLinked()) {
        m_backgroundRow->rebuild();
    } else {
        m_backgroundRow->refresh();
    }
}

void TpLayersLayout::refreshFrameRows() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    if (!c.isFlipbookDocument()) {
        return;
    }
    for (TpLayerItem* row : m_rowList) {
        // Rows bound to the flipbook's current stack are skipped; only those of other stacks get
        // their colour label and picture updated.
        if (row->stackIndex() != c.flipbookCurrentStack()) {
            row->updateColorLabelAttachment();
            row->refresh(false);
        }
    }
}

void TpLayersLayout::invalidateRow(TpLayerItem* row) {
    // Null and off-screen rows are ignored, so a lookup that found nothing can be passed straight
    // in.
    if (m_pane != nullptr && row != nullptr && row->isVisible()) {
        m_pane->redrawItem(row, false, false);
    }
}
