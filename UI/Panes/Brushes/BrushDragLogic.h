#pragma once
// The two drags of the brush windows, each a logic of the drag overlay found by its kind:
// TpBrushGroupDragLogic ("BrushGroup_Drag") moves a whole brush set inside the brush library and scrolls
// the list while the pointer rests above or below it; TpBrushItemDragLogic ("BrushItem_Drag") carries one
// brush between the palette and the library's sets, scrolls the lists near their edges and, dropped
// outside every set, deletes the brush once the user agrees. Main thread.

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include "UI/Qt/DragOverlay.h"

class TpQGroupBase;
class TpQScrollArea;

class TpBrushGroupDragLogic : public QObject, public TpDragLogic {
    Q_OBJECT
public:
    static constexpr const char* kKind = "BrushGroup_Drag";
    // The process-wide logic; the first call registers it.
    static TpBrushGroupDragLogic& instance();

    // The brush library's list, or null.
    void setScrollArea(TpQScrollArea* area);
    TpQScrollArea* scrollArea() const;
    bool isScrolling() const { return m_timer.isActive(); }
    bool scrollsUp() const { return m_up; }

    void onBeginDrag() override {}
    void onMoveDrag() override;
    void onDrop() override;

private slots:
    void updateScrollStatus();

private:
    TpBrushGroupDragLogic();

    QPointer<QScrollArea> m_scrollArea;
    QTimer m_timer;
    bool m_up = false;
};

class TpBrushItemDragLogic : public QObject, public TpDragLogic {
    Q_OBJECT
public:
    static constexpr const char* kKind = "BrushItem_Drag";
    static TpBrushItemDragLogic& instance();

    // The groups that take drops, in search order; each group adds itself when made.
    void addGroup(TpQGroupBase* group);
    void removeGroup(TpQGroupBase* group);
    // The lists that scroll while a brush rests near their edges; removed again when destroyed.
    void addScrollArea(QObject* area);
    void removeScrollArea(QObject* area);
    const QList<TpQGroupBase*>& groups() const { return m_groups; }

    // The badge a drag shows outside every group: the enabled or the disabled one, at ratio 1 or at the
    // canvas's scale.
    const QPixmap* deleteBadgeFor(double devicePixelRatio, bool mayDelete) const;

    TpQGroupBase* hoveredGroup() const { return m_hovered; }
    bool isScrolling() const { return m_scrollTimer.isActive(); }
    bool isDeleteTimerRunning() const { return m_deleteTimer.isActive(); }

    void onBeginDrag() override;
    void onMoveDrag() override;
    void onDrop() override;

private slots:
    void updateScrollStatus();
    void updateToDeleteStatus();

private:
    TpBrushItemDragLogic();
    // The first group taking a drop at the point; null (and *blocked) when that group is full.
    TpQGroupBase* targetAt(QPoint globalPos, bool* blocked) const;
    void showDragImage();

    QList<TpQGroupBase*> m_groups;
    QList<QObject*> m_scrollAreas;
    TpQGroupBase* m_hovered = nullptr;
    QPointer<QScrollArea> m_scrollTarget;
    QTimer m_deleteTimer;
    QTimer m_scrollTimer;
    bool m_scrollUp = false;
    QPixmap m_deleteBadge;
    QPixmap m_deleteBadgeScaled;
    QPixmap m_deleteDisabled;
    QPixmap m_deleteDisabledScaled;
};
