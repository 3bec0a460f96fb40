/*
 * Decides what a brush group or a single brush does while it is dragged and when it is dropped.
 * There are two handlers, each one object that registers itself with the drag overlay when it is
 * made. Moves look for a drop target or a list edge near the pointer, and timers then scroll the
 * list, so it keeps moving while the pointer rests. The brush handler also pairs enter and leave
 * calls on the groups, and its drop either hands the brush to a group, deletes it or brings it
 * back.
 */
#include "UI/Panes/Brushes/BrushDragLogic.h"

#include <QCursor>
#include <QScrollBar>

#include <algorithm>

#include "Canvas/View/PindleViewController.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"
#include "UI/Qt/BrushPaletteSeams.h"
#include "UI/Qt/DragScroll.h"
#include "UI/Qt/GroupBase.h"

namespace {

// In milliseconds. With 4 pixels a tick a list moves about 250 pixels a second.
constexpr int kTick = 16;
// Auto-scroll steps are unscaled pixels.
constexpr int kStep = 4;
// The bands above and below a list in which a resting brush scrolls it.
constexpr int kBand = 60;
constexpr int kDeleteDelay = 1000;

void stepScrollBar(QScrollBar* bar, int delta) {
    if (bar != nullptr) {
        // The result is held to the bar's range: from 2, a step of -4 ends at a minimum of 0.
        bar->setValue(std::max(std::min(bar->value() + delta, bar->maximum()), bar->minimum()));
    }
}

}  // namespace

// ---- TpBrushGroupDragLogic ----------------------------------------------------------------------------

TpBrushGroupDragLogic& TpBrushGroupDragLogic::instance() {
    static TpBrushGroupDragLogic logic;
    return logic;
}

TpBrushGroupDragLogic::TpBrushGroupDragLogic() {
    m_timer.setInterval(kTick);
    connect(&m_timer, SIGNAL(timeout()), this, SLOT(updateScrollStatus()));
    TpQDragOverlay::instance().registerLogic(QString::fromLatin1(kKind), this);
}

void TpBrushGroupDragLogic::setScrollArea(TpQScrollArea* area) {
    m_scrollArea = area;
}

TpQScrollArea* TpBrushGroupDragLogic::scrollArea() const {
    // The cast is unchecked and relies on setScrollArea taking only a TpQScrollArea.
    return static_cast<TpQScrollArea*>(m_scrollArea.data());
}

void TpBrushGroupDragLogic::onMoveDrag() {
    TpQScrollArea* area = scrollArea();
    if (area == nullptr) {
        return;
    }
    const QPoint p = QCursor::pos();
    const QPoint v = area->viewport()->mapFromGlobal(p);
    const QRect r = area->viewport()->rect();
    emit area->dragMove(p);
    // Only the height counts, so a pointer beside the viewport but level with its rows does not
    // scroll either. With a height of 200, rows 0 to 199 stop the timer.
    if (r.top() <= v.y() && v.y() < r.top() + r.height()) {
        m_timer.stop();
        return;
    }
    QRect g;
    emitParentWidowSize(area, g);
    // Between the viewport and this outer rectangle nothing scrolls. With a top of 100 and a
    // height of 300, y = 99 scrolls up, 100 to 400 stops and 401 scrolls down.
    if (p.y() < g.top()) {
        m_up = true;
    } else if (p.y() <= g.top() + g.height()) {
        m_timer.stop();
        return;
    } else {
        m_up = false;
    }
    // A running timer is left alone. Starting it again on each move would begin the interval anew,
    // and a steadily moving pointer would hold the scrolling off.
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

void TpBrushGroupDragLogic::onDrop() {
    if (TpQScrollArea* area = scrollArea()) {
        emit area->dragDrop(QCursor::pos());
    }
    m_timer.stop();
}

void TpBrushGroupDragLogic::updateScrollStatus() {
    if (QScrollArea* area = m_scrollArea) {
        stepScrollBar(area->verticalScrollBar(), m_up ? -kStep : kStep);
    }
}

// ---- TpBrushItemDragLogic -----------------------------------------------------------------------------

TpBrushItemDragLogic& TpBrushItemDragLogic::instance() {
    static TpBrushItemDragLogic logic;
    return logic;
}

TpBrushItemDragLogic::TpBrushItemDragLogic() {
    m_deleteTimer.setInterval(kDeleteDelay);
    m_deleteTimer.setSingleShot(true);
    connect(&m_deleteTimer, SIGNAL(timeout()), this, SLOT(updateToDeleteStatus()));
    m_scrollTimer.setInterval(kTick);
    connect(&m_scrollTimer, SIGNAL(timeout()), this, SLOT(updateScrollStatus()));
    // The scale is read once, when this object is made, and the scaled badges keep it from then
    // on. Without a view it is 1.
    TpPindleViewController* view = TpPindleViewController::current();
    const float scale = view != nullptr ? view->uiScale() : 1.0f;
    m_deleteBadge = brushWindowPixmap(u"brush_op_delete_bg.png", 1.0f);
    m_deleteBadgeScaled = brushWindowPixmap(u"brush_op_delete_bg.png", scale);
    m_deleteDisabled = brushWindowPixmap(u"brush_op_delete_disable.png", 1.0f);
    m_deleteDisabledScaled = brushWindowPixmap(u"brush_op_delete_disable.png", scale);
    TpQDragOverlay::instance().registerLogic(QString::fromLatin1(kKind), this);
}

void TpBrushItemDragLogic::addGroup(TpQGroupBase* group) {
    if (group != nullptr && !m_groups.contains(group)) {
        m_groups.append(group);
    }
}

void TpBrushItemDragLogic::removeGroup(TpQGroupBase* group) {
    m_groups.removeAll(group);
    // Otherwise the next move would still send dragMove and dragLeave to a group that has been
    // taken off the list.
    if (m_hovered == group) {
        m_hovered = nullptr;
    }
}

void TpBrushItemDragLogic::addScrollArea(QObject* area) {
    if (area == nullptr || m_scrollAreas.contains(area)) {
        return;
    }
    m_scrollAreas.append(area);
    connect(area, &QObject::destroyed, this, [this](QObject* gone) { removeScrollArea(gone); });
}

void TpBrushItemDragLogic::removeScrollArea(QObject* area) {
    m_scrollAreas.removeAll(area);
    // A null target counts as a match, because a guarded pointer is already cleared by the time
    // the destroyed signal arrives.
    if (m_scrollTarget == area || m_scrollTarget.isNull()) {
        m_scrollTarget = nullptr;
        m_scrollTimer.stop();
    }
}

const QPixmap* TpBrushItemDragLogic::deleteBadgeFor(double devicePixelRatio, bool mayDelete) const {
    if (mayDelete) {
        return devicePixelRatio > 1 ? &m_deleteBadgeScaled : &m_deleteBadge;
    }
    return devicePixelRatio > 1 ? &m_deleteDisabledScaled : &m_deleteDisabled;
}

// The first group under the pointer wins, so the order of m_groups decides where groups overlap. A
// group that refuses ends the search, and those after it are not tried. blocked lets the caller
// tell that null result from having no group there at all.
TpQGroupBase* TpBrushItemDragLogic::targetAt(QPoint globalPos, bool* blocked) const {
    *blocked = false;
    for (TpQGroupBase* group : m_groups) {
        if (group->isDropTarget(globalPos)) {
            if (group->refusesDrop()) {
                *blocked = true;
                return nullptr;
            }
            return group;
        }
    }
    return nullptr;
}

void TpBrushItemDragLogic::onBeginDrag() {
    m_hovered = nullptr;
    for (TpQGroupBase* group : m_groups) {
        group->markDraggedItem();
    }
    QWidget* source = TpQDragOverlay::instance().sourceWidget();
    auto* sourceGroup = source != nullptr ? qobject_cast<TpQGroupBase*>(source->parentWidget()) : nullptr;
    // The groups are marked by now; a drag from some other widget only goes without the new search
    // order.
    if (sourceGroup == nullptr) {
        return;
    }
    // The source's own kind of group is searched first.
    const int kind = sourceGroup->groupKind();
    QList<TpQGroupBase*> front;
    QList<TpQGroupBase*> rest;
    for (TpQGroupBase* group : m_groups) {
        (group->groupKind() == kind ? front : rest).append(group);
    }
    // Groups of the source's kind come first, in reverse order: A1, B1, A2 with a source of kind A
    // becomes A2, A1, B1. The new order stays in m_groups after the drag.
    std::reverse(front.begin(), front.end());
    m_groups = front + rest;
}

void TpBrushItemDragLogic::showDragImage() {
    // More than a matter of looks: outside a group, onDrop considers deleting the brush only while
    // image 1 is shown.
    TpQDragOverlay::instance().showImage(m_hovered != nullptr ? 0 : 1);
}

void TpBrushItemDragLogic::onMoveDrag() {
    const QPoint p = QCursor::pos();
    bool blocked = false;
    TpQGroupBase* target = targetAt(p, &blocked);
    if (target != nullptr) {
        m_scrollTimer.stop();
        if (m_hovered == target) {
            target->dragMove(target->mapFromGlobal(p));
        } else if (m_hovered != nullptr) {
            // The old group gets its last move and its leave before the new one is entered, so a
            // group never stays entered once the pointer has gone on to another.
            m_hovered->dragMove(m_hovered->mapFromGlobal(p));
            m_hovered->dragLeave();
            target->dragEnter(target->mapFromGlobal(p));
            target->dragMove(target->mapFromGlobal(p));
        } else {
            target->dragEnter(target->mapFromGlobal(p));
        }
        m_deleteTimer.stop();
        m_hovered = target;
    } else {
        if (blocked) {
            m_scrollTimer.stop();
        }
        if (m_hovered != nullptr) {
            m_hovered->dragMove(m_hovered->mapFromGlobal(p));
            m_hovered->dragLeave();
            m_hovered = nullptr;
        }
        for (QObject* object : m_scrollAreas) {
            auto* area = qobject_cast<TpQScrollArea*>(object);
            // The list holds plain QObjects, so entries that are not scroll areas are skipped.
            if (area == nullptr) {
                continue;
            }
            QRect r;
            emitParentWidowSize(area, r);
            // The bands lie outside the list. For a list from y = 100 with a height of 300 they
            // cover 40 to 99 and 400 to 459.
            const QRect top(r.x(), r.y() - kBand, r.width(), kBand);
            const QRect bottom(r.x(), r.y() + r.height(), r.width(), kBand);
            const bool inTop = top.contains(p);
            if (inTop || bottom.contains(p)) {
                m_scrollUp = inTop;
                if (!m_scrollTimer.isActive()) {
                    m_scrollTimer.start();
                }
                m_scrollTarget = area;
                m_deleteTimer.stop();
                showDragImage();
                // Leaves before the common ending below, which would stop the scroll timer and
                // clear the target just set.
                return;
            }
        }
        if (blocked) {
            m_deleteTimer.stop();
        } else if (!m_deleteTimer.isActive()) {
            m_deleteTimer.start();
        }
    }
    m_scrollTimer.stop();
    m_scrollTarget = nullptr;
    showDragImage();
}

void TpBrushItemDragLogic::updateScrollStatus() {
    if (QScrollArea* area = m_scrollTarget) {
        stepScrollBar(area->verticalScrollBar(), m_scrollUp ? -kStep : kStep);
    }
}

void TpBrushItemDragLogic::updateToDeleteStatus() {
    TpQDragOverlay::instance().showImage(1);
}

void TpBrushItemDragLogic::onDrop() {
    const QPoint p = QCursor::pos();
    bool blocked = false;
    // Looked up anew at the drop position, since m_hovered dates from the last move.
    TpQGroupBase* target = targetAt(p, &blocked);
    TpQDragOverlay& overlay = TpQDragOverlay::instance();
    auto* item = qobject_cast<TpQBrushItem*>(overlay.sourceWidget());
    if (item != nullptr) {
        // Comes before the drop and the deletion, so the mouse is let go whatever their outcome.
        item->releaseMouse();
    }
    bool restore = true;
    if (target != nullptr) {
        // A refused move brings the ghosted brush back, as a drop outside does.
        restore = !target->drop(target->mapFromGlobal(p));
    } else if (item != nullptr && overlay.shownImage() == 1) {
        TpBrushLibraryController& library = TpBrushLibraryController::instance();
        if (library.canDeleteBrush(item->brushId)) {
            // A deletion that reports failure leaves restore true, and the brush comes back.
            restore = !library.deleteBrush(item->brushId);
        }
    }
    m_hovered = nullptr;
    m_scrollTarget = nullptr;
    m_deleteTimer.stop();
    m_scrollTimer.stop();
    if (restore) {
        // Undoes the marking from onBeginDrag in all the groups, as that marked them all. After a
        // drop that was taken or a deletion it is left out.
        for (TpQGroupBase* group : m_groups) {
            group->restoreDraggedItem();
        }
    }
}
