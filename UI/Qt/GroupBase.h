#pragma once
// The base of the widgets that show one brush set as a grid of brush item buttons (the groups of the
// brush library and of the brush palette, which fill and lay out the grid). While a brush is dragged
// over a group it finds the insertion point under the pointer, opens a gap there by sliding the two
// neighbouring buttons apart one pixel every 16 ms, tells whether the group takes the drop, and on the
// drop asks the brush palette's controller to move the brush into this group's set at that place. It
// also keeps the checked button in step with a brush id and disposes of its buttons. Main thread.

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include "Base/String.h"
// The pending item's QPointer converts to TpQBrushItem*, which needs the whole class.
#include "UI/Qt/BrushPaletteSeams.h"

class QGridLayout;

class TpQGroupBase : public QFrame {
    Q_OBJECT
public:
    explicit TpQGroupBase(QWidget* parent = nullptr);
    ~TpQGroupBase() override;

    virtual void dragMove(QPoint pos);
    virtual void dragEnter(QPoint pos);
    virtual void dragLeave();
    // The dropped brush's move into this group's set; false when nothing moved (the dragged item then
    // stays marked, so that restoreDraggedItem can bring it back).
    virtual bool drop(QPoint pos);
    // The derived groups lay their grid out again after a drag and before an animation.
    virtual void afterDragHook() {}
    virtual void beforeAnimationHook() {}
    // The group is visible, a brush is dragged, the global point lies inside the group and the owner
    // says that place is in view.
    virtual bool isDropTarget(QPoint screenPos);
    virtual void resetDropAnimation();
    virtual void showInsertionPoint(int index, bool after);
    virtual void removePlaceholders();
    virtual void forgetMovedItems();

    // The item under pos (group coordinates), with *after set when pos lies right of a last-column
    // item; -1 past the last item or outside the cells.
    int insertionPointAt(QPoint pos, bool* after) const;

    // The dragged brush item: this group's item of the same brush when it has one, else the dragged
    // widget itself; null when the drag is not of a brush item.
    TpQBrushItem* draggedItem() const;
    bool hasDraggedItem() const { return draggedItem() != nullptr; }
    // Without a dragged item, or a brush from another set when the group already holds 36.
    bool refusesDrop() const;
    // Asks the owner, through visibleForDrag, whether the global point lies in view.
    bool askVisibleForDrag(QPoint screenPos);
    // Checks the item of the brush and unchecks the others, for reasons with a bit of 0x2f; reasons with a
    // bit of 0x2e reload the checked item's icon.
    void selectItem(int brushId, int reason);
    // Unparents, hides and deletes every item; the one being dragged later.
    void clearItems();
    // The dragged item, when it is one of this group's, shows its ghost until restoreDraggedItem.
    void markDraggedItem();
    void restoreDraggedItem();

    const QList<TpQBrushItem*>& items() const { return m_items; }
    const omString::IString& name() const { return m_name; }
    int columns() const { return m_columns; }
    // 1 for the library's groups, 0 for the palette's; a brush drag searches its own kind first.
    int groupKind() const { return m_kind; }
    void setGroupKind(int kind) { m_kind = kind; }
    QGridLayout* grid() const { return m_grid; }
    QTimer& animationTimer() { return m_animationTimer; }
    QWidget* leftItem() const { return m_leftItem; }
    QWidget* rightItem() const { return m_rightItem; }
    QWidget* leftPlaceholder() const { return m_leftPlaceholder; }
    QWidget* rightPlaceholder() const { return m_rightPlaceholder; }
    QRect leftTarget() const { return m_leftTarget; }
    QRect rightTarget() const { return m_rightTarget; }
    int shownIndex() const { return m_shownIndex; }
    bool shownAfter() const { return m_shownAfter; }
    TpQBrushItem* pendingItem() const { return m_pendingItem; }

signals:
    // The owner sets ret when screenPos lies in the visible part of its scroll area.
    void visibleForDrag(bool& ret, QPoint screenPos);

private slots:
    void updateAnimation();

protected:
    // Filled by the derived group.
    QList<TpQBrushItem*> m_items;
    omString::IString m_name;
    QGridLayout* m_grid = nullptr;
    int m_columns = 1;
    int m_kind = 1;

private:
    // Takes the neighbour in the cell out of the grid, keeps its cell free with a placeholder and
    // returns the item; null when the cell holds none.
    QWidget* liftNeighbour(int row, int column, int shift, QWidget** placeholder, QRect* target);

    QTimer m_animationTimer;
    // Guarded: a group may empty itself while its neighbours slide.
    QPointer<QWidget> m_leftItem;
    QPointer<QWidget> m_rightItem;
    QWidget* m_leftPlaceholder = nullptr;
    QWidget* m_rightPlaceholder = nullptr;
    QRect m_leftTarget;
    QRect m_rightTarget;
    int m_shownIndex = -2;
    bool m_shownAfter = false;
    QPointer<TpQBrushItem> m_pendingItem;
};
