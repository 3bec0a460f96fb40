/*
 * Finds where a dragged brush would land in the grid, opens a gap there and passes the drop to the
 * palette's controller. dragEnter and dragMove turn the pointer into an index and an after flag;
 * showInsertionPoint lifts the neighbours out of the grid, and the timer slides them apart. Lifted
 * buttons are not put back into the grid here: that is left to the derived group's hooks, so
 * showInsertionPoint and dragLeave clear the placeholders and item pointers before they call one.
 */
#include "UI/Qt/GroupBase.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>

#include <algorithm>

#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/BrushPaletteSeams.h"
#include "UI/Qt/DragOverlay.h"

namespace {

// The brush item's size and the distance each neighbour slides, at scale 1.
constexpr int kItemSize = 40;
constexpr int kShift = 5;
constexpr int kAnimationInterval = 16;
// A group this full takes no brush from another set.
constexpr int kFullGroup = 36;
// The two masks differ in bit 0: reason 1 checks the item without reloading its icon, reason 2
// does both, and reason 0x10 has no bit in either and is ignored.
constexpr int kSelectReasons = 0x2f;
constexpr int kRefreshReasons = 0x2e;

}  // namespace

TpQGroupBase::TpQGroupBase(QWidget* parent) : QFrame(parent) {
    m_animationTimer.setInterval(kAnimationInterval);
    connect(&m_animationTimer, &QTimer::timeout, this, &TpQGroupBase::updateAnimation);
}

// Runs before QWidget's destructor deletes the children, so a button still being dragged leaves
// the group and is deleted later instead of dying with it.
TpQGroupBase::~TpQGroupBase() {
    clearItems();
}

// Tests the pointer against each cell, widened by half the column spacing and, at the group's
// sides, out to its edge. *after is written only when a cell matches, so callers set it to false
// first. An empty group has no rows and gives -1.
int TpQGroupBase::insertionPointAt(QPoint pos, bool* after) const {
    if (m_grid == nullptr || m_columns < 1) {
        return -1;
    }
    const int n = static_cast<int>(m_items.size());
    // Rounded up: 7 items in 3 columns make 3 rows, and the two free cells of the last row give -1
    // below.
    const int rows = n / m_columns + (n % m_columns > 0 ? 1 : 0);
    // QGridLayout reports a negative spacing when it has none to give.
    const int hs = std::max(m_grid->horizontalSpacing(), 0);
    const int lastColumn = m_columns - 1;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < m_columns; ++j) {
            const QRect cell = m_grid->cellRect(i, j);
            QRect r = cell;
            if (j > 0) {
                r.setLeft(r.left() - hs / 2);
            }
            if (j != lastColumn) {
                r.setRight(r.right() + hs / 2);
            }
            if (i == 0) {
                r.setTop(0);
            }
            if (i == rows - 1) {
                r.setBottom(rect().bottom());
            }
            if (j == 0) {
                r.setLeft(0);
            }
            if (j == lastColumn) {
                r.setRight(rect().right());
            }
            if (!r.contains(pos)) {
                continue;
            }
            // The widened cell moved right by one cell width starts about where the button ends.
            // With a cell at x 88 to 127 and a spacing of 4 it starts at 126, so a pointer from
            // there to the group's edge counts as after the item.
            if (j == lastColumn && r.translated(cell.width(), 0).contains(pos)) {
                *after = true;
            }
            const int index = j + m_columns * i;
            if (index < n) {
                return index;
            }
            *after = false;
            return -1;
        }
    }
    return -1;
}

// The button keeps its parent and stays visible at its old cell, but the layout no longer holds
// it, so the animation can move it freely. The placeholder has a button's size and keeps the cell
// from collapsing.
QWidget* TpQGroupBase::liftNeighbour(int row, int column, int shift, QWidget** placeholder, QRect* target) {
    QLayoutItem* cell = m_grid->itemAtPosition(row, column);
    QWidget* widget = cell != nullptr ? cell->widget() : nullptr;
    if (widget == nullptr) {
        return nullptr;
    }
    const QRect cellRect = m_grid->cellRect(row, column);
    m_grid->removeWidget(widget);
    widget->setGeometry(cellRect);
    // The dragged brush's own button gets its present cell as target, so the animation leaves it
    // at rest while the other neighbour slides.
    const TpQBrushItem* dragged = draggedItem();
    const auto* item = qobject_cast<const TpQBrushItem*>(widget);
    const bool isDragged = dragged != nullptr && item != nullptr && item->brushId == dragged->brushId;
    *target = isDragged ? cellRect : cellRect.translated(shift, 0);
    const int size = scaleByWidgetDpi(kItemSize, this);
    auto* gap = new QWidget(this);
    gap->setObjectName(QStringLiteral("transparentWidget"));
    gap->setFixedSize(size, size);
    m_grid->addWidget(gap, row, column);
    *placeholder = gap;
    return widget;
}

void TpQGroupBase::showInsertionPoint(int index, bool after) {
    // A repeat of the shown point leaves the running animation alone.
    if ((index == m_shownIndex && after == m_shownAfter) || m_grid == nullptr || m_columns < 1) {
        return;
    }
    // The old gap has to go before the hook lays the grid out, or placeholders would still occupy
    // cells and count as items below.
    forgetMovedItems();
    removePlaceholders();
    beforeAnimationHook();
    m_animationTimer.start();

    int row = 0;
    int leftColumn = -1;
    int rightColumn = -1;
    // Past the last item only the last button slides. With 3 columns, 7 grid entries give row 2,
    // column 0, and 6 give row 1, column 2. An empty grid gives row -1, which the checks below
    // need even when the column comes out as 0, as it does with one column.
    if (index == -1) {
        const int c = m_grid->count();
        row = c / m_columns - (c % m_columns == 0 ? 1 : 0);
        leftColumn = (c - 1) % m_columns;
    } else {
        row = index / m_columns;
        if (after) {
            leftColumn = index % m_columns;
        } else {
            // With 3 columns, index 4 parts columns 0 and 1 of row 1; index 3 has no left
            // neighbour in its row, so only the right one slides.
            leftColumn = index % m_columns - 1;
            rightColumn = index % m_columns;
        }
    }
    const int shift = scaleByWidgetDpi(kShift, this);
    if (row >= 0 && leftColumn >= 0) {
        m_leftItem = liftNeighbour(row, leftColumn, -shift, &m_leftPlaceholder, &m_leftTarget);
    }
    if (row >= 0 && rightColumn >= 0) {
        m_rightItem = liftNeighbour(row, rightColumn, shift, &m_rightPlaceholder, &m_rightTarget);
    }
    m_shownIndex = index;
    m_shownAfter = after;
    m_animationTimer.start();
    update();
}

// One pixel per tick for each side. The timer stops at the first tick that moves neither button: a
// shift of 5 takes five ticks, and the sixth ends it.
void TpQGroupBase::updateAnimation() {
    bool moved = false;
    if (m_leftPlaceholder != nullptr && m_leftItem && m_leftTarget.x() < m_leftItem->x()) {
        m_leftItem->move(m_leftItem->x() - 1, m_leftItem->y());
        moved = true;
    }
    if (m_rightPlaceholder != nullptr && m_rightItem && m_rightItem->x() < m_rightTarget.x()) {
        m_rightItem->move(m_rightItem->x() + 1, m_rightItem->y());
        return;
    }
    if (!moved) {
        m_animationTimer.stop();
    }
}

void TpQGroupBase::removePlaceholders() {
    for (QWidget** placeholder : {&m_leftPlaceholder, &m_rightPlaceholder}) {
        if (*placeholder == nullptr) {
            continue;
        }
        if (m_grid != nullptr) {
            m_grid->removeWidget(*placeholder);
        }
        (*placeholder)->setParent(nullptr);
        delete *placeholder;
        *placeholder = nullptr;
    }
}

// Drops the pointers only; the buttons stay where the animation left them until a hook lays the
// grid out.
void TpQGroupBase::forgetMovedItems() {
    m_leftItem = nullptr;
    m_rightItem = nullptr;
}

void TpQGroupBase::resetDropAnimation() {
    removePlaceholders();
    forgetMovedItems();
    // -2 matches neither an item nor -1 for the end, so the next showInsertionPoint is never taken
    // for a repeat.
    m_shownIndex = -2;
    m_shownAfter = false;
    m_animationTimer.stop();
}

void TpQGroupBase::dragEnter(QPoint pos) {
    bool after = false;
    const int index = insertionPointAt(pos, &after);
    showInsertionPoint(index, after);
}

void TpQGroupBase::dragMove(QPoint pos) {
    bool after = false;
    const int index = insertionPointAt(pos, &after);
    // Forgets the shown point too, so each move sets the gap up anew, even at an unchanged place.
    resetDropAnimation();
    showInsertionPoint(index, after);
}

void TpQGroupBase::dragLeave() {
    resetDropAnimation();
    afterDragHook();
}

bool TpQGroupBase::isDropTarget(QPoint screenPos) {
    if (!isVisible() || !hasDraggedItem()) {
        return false;
    }
    // The owner is asked only for points inside the group.
    return rect().contains(mapFromGlobal(screenPos)) && askVisibleForDrag(screenPos);
}

bool TpQGroupBase::drop(QPoint pos) {
    bool after = false;
    // Read while the placeholders still hold their cells; the reset that follows removes them.
    int index = insertionPointAt(pos, &after);
    TpQBrushItem* item = draggedItem();
    resetDropAnimation();
    if (item == nullptr) {
        m_pendingItem = nullptr;
        return false;
    }
    if (after) {
        // With 6 items in 3 columns, a drop right of item 2 becomes index 3, and one right of item
        // 5 becomes -1, the end.
        index = index + 1 < static_cast<int>(m_items.size()) ? index + 1 : -1;
    }
    // Read before the move: it may rebuild the groups and their items.
    const std::int32_t brushId = item->brushId;
    const omString::IString sourceSet = item->setName;
    TpBrushPaletteController* controller = TpBrushPaletteController::instance();
    // The group has to outlive this call, as its pending item is cleared afterwards.
    const bool moved = controller != nullptr && controller->moveBrushToSet(brushId, sourceSet, m_name, index);
    if (moved) {
        m_pendingItem = nullptr;
    }
    return moved;
}

TpQBrushItem* TpQGroupBase::draggedItem() const {
    auto* dragged = qobject_cast<TpQBrushItem*>(TpQDragOverlay::instance().sourceWidget());
    if (dragged == nullptr) {
        return nullptr;
    }
    for (TpQBrushItem* item : m_items) {
        if (item->brushId == dragged->brushId) {
            return item;
        }
    }
    return dragged;
}

bool TpQGroupBase::refusesDrop() const {
    const TpQBrushItem* item = draggedItem();
    if (item == nullptr) {
        return true;
    }
    // A move within the same set does not add a brush, so a full group still accepts it.
    return !(item->setName == m_name) && m_items.size() >= kFullGroup;
}

bool TpQGroupBase::askVisibleForDrag(QPoint screenPos) {
    // Stays false when nobody answers; a receiver has to write it during the emit, hence by a
    // direct connection.
    bool ret = false;
    emit visibleForDrag(ret, screenPos);
    return ret;
}

void TpQGroupBase::selectItem(int brushId, int reason) {
    if ((reason & kSelectReasons) == 0) {
        return;
    }
    for (TpQBrushItem* item : m_items) {
        if (item->brushId == brushId) {
            if (!item->isChecked()) {
                item->setChecked(true);
            }
            if ((reason & kRefreshReasons) != 0) {
                item->loadIcon();
            }
        } else if (item->isChecked()) {
            // A button the pointer has left while a drag held it would keep lighting as hovered.
            if (item->testAttribute(Qt::WA_UnderMouse) && QApplication::widgetAt(QCursor::pos()) != item) {
                item->setAttribute(Qt::WA_UnderMouse, false);
            }
            item->setChecked(false);
        }
    }
}

void TpQGroupBase::clearItems() {
    QWidget* dragged = TpQDragOverlay::instance().sourceWidget();
    while (!m_items.isEmpty()) {
        TpQBrushItem* item = m_items.takeFirst();
        item->setParent(nullptr);
        item->hide();
        // Compares the widget, not the brush: only the button that is the drag's source is spared,
        // since it holds the mouse grab and may still be handling an event.
        if (item == dragged) {
            item->deleteLater();
        } else {
            delete item;
        }
    }
}

void TpQGroupBase::markDraggedItem() {
    TpQBrushItem* item = draggedItem();
    // draggedItem falls back to a button of another group, which must not be marked here.
    if (item == nullptr || !m_items.contains(item)) {
        return;
    }
    item->showGhost();
    m_pendingItem = item;
    update();
}

void TpQGroupBase::restoreDraggedItem() {
    if (!m_pendingItem) {
        return;
    }
    m_pendingItem->setParent(this);
    m_pendingItem->showIcon();
    m_pendingItem = nullptr;
    // Sorted before the hook, so that the new layout follows orderIndex; equal indexes keep their
    // present order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TpQBrushItem* a, const TpQBrushItem* b) { return a->orderIndex < b->orderIndex; });
    afterDragHook();
}
