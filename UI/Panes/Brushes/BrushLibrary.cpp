/*
 * Shows the library's brush sets as a scrolling list of group widgets built from
 * TpBrushLibraryManager's set list, and keeps it in step as sets are added, removed or moved. A
 * group's position in m_groups equals its set index, so changes of order end in renumberGroups.
 * The first build runs from a one-shot timer after construction; until then m_content and
 * m_groupLayout are null. The selected set index lives in the controller, which this window writes
 * and reads back. Group selection is ignored while the import scroll runs. A drop hands the move
 * to the controller, which calls back into moveGroup.
 */
#include "UI/Panes/Brushes/BrushLibrary.h"

#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Tools/Brush/Brush.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Brushes/BrushDragLogic.h"
#include "UI/Panes/Brushes/BrushGroup.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Panes/Brushes/BrushPalette.h"
#include "UI/Panes/Brushes/BrushPreview.h"
#include "UI/Qt/DragScroll.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "XML/UserPreferences.h"

namespace {

const char16_t kLibraryPositionKey[] = u"QBrush Library Position";
const char16_t kLibrarySizeKey[] = u"QBrush Library Size";
// These sizes are in unscaled pixels. Code that works on the live window passes them through
// scaled(), while defaultGeometry adds them up unscaled.
constexpr int kScrollBarRoom = 19;
constexpr int kContentWidth = 363;
constexpr int kMinimumContent = 271;


// The result is null when the window has no controller or one of another type, so callers test it
// before use.
TpBrushLibraryController* libraryController(TpQWindow* window) {
    return dynamic_cast<TpBrushLibraryController*>(window->controller());
}

}  // namespace

TpBrushLibrary::TpBrushLibrary() : TpQVerticalResizableWindow(1, nullptr) {
    setObjectName(QStringLiteral("brushLibrary"));
    // One step every 16 ms gives the import scroll about 60 steps a second.
    m_scrollTimer.setInterval(16);
    setTitle(omString::IString(u"Brush Library"));
    setWindowTitle(omStringToQString(localizedBrushText(u"Brush Library")));
    m_mainLayout = new QVBoxLayout(contentFrame());
    m_mainLayout->setObjectName(QStringLiteral("mainLayout"));
    m_mainLayout->setAlignment(Qt::AlignTop);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    m_preview = new TpQBrushPreview(contentFrame());
    // When the preview does not accept the selected brush, it falls back to the library's first
    // brush.
    if (!m_preview->setBrush(TpBrush::selectedCommand())) {
        m_preview->setBrush(int(TpBrushLibraryManager::instance().firstBrushCommand()));
    }
    m_mainLayout->addWidget(m_preview);

    m_scrollArea = new TpQScrollArea(contentFrame());
    m_scrollArea->setObjectName(QStringLiteral("libraryArea"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // Both drag singletons keep a pointer to this scroll area, which is why the destructor has to
    // take it back from them.
    TpBrushItemDragLogic::instance().addScrollArea(m_scrollArea);
    TpBrushGroupDragLogic::instance().setScrollArea(m_scrollArea);
    m_scrollArea->verticalScrollBar()->setObjectName(QStringLiteral("brushLibraryScrollbar"));
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_scrollArea, SIGNAL(dragMove(QPoint)), this, SLOT(groupDragMove(QPoint)));
    connect(m_scrollArea, SIGNAL(dragLeave()), this, SLOT(groupDragLeave()));
    connect(m_scrollArea, SIGNAL(dragDrop(QPoint)), this, SLOT(groupDragDrop(QPoint)));
    m_mainLayout->addWidget(m_scrollArea);
    updateMinimumWidth();
    connect(&m_scrollTimer, SIGNAL(timeout()), this, SLOT(onImportScroll()));
    // The groups are built once the event loop runs, not inside the constructor. With this window
    // as the timer's context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(1, this, [this] {
        ItemSelected(TpBrush::selectedCommand());
        rebuildGroups();
    });
}

TpBrushLibrary::~TpBrushLibrary() {
    TpBrushItemDragLogic::instance().removeScrollArea(m_scrollArea);
    // Another scroll area may have been set in the meantime, so the pointer is cleared only if it
    // is still this window's.
    if (TpBrushGroupDragLogic::instance().scrollArea() == m_scrollArea) {
        TpBrushGroupDragLogic::instance().setScrollArea(nullptr);
    }
    // A shown indicator is a child of m_content and is deleted with it. A hidden one has been
    // detached and has no parent, so it must be deleted here.
    if (m_indicator != nullptr && m_indicator->parent() == nullptr) {
        delete m_indicator;
    }
}

int TpBrushLibrary::scaled(int pixels) const {
    return scaleByWidgetDpi(pixels, const_cast<TpBrushLibrary*>(this));
}

// A negative position, or one at or past the end, appends; any other inserts before the group now
// there. Layout and list take the same position so that their orders stay equal. Set numbers are
// not touched, so inserting in the middle needs renumberGroups afterwards.
void TpBrushLibrary::addGroup(const BrushSetEntry& record, int position) {
    auto* group = new TpQBrushGroup(m_content);
    group->initFromSet(record);
    if (position < 0 || position >= m_groups.size()) {
        m_groupLayout->addWidget(group);
        m_groups.append(group);
    } else {
        m_groupLayout->insertWidget(position, group);
        m_groups.insert(position, group);
    }
    connect(group, SIGNAL(groupSelected(omString::IString)), this, SLOT(groupSelected(omString::IString)));
    connect(group, SIGNAL(groupNameChanged()), this, SLOT(groupNameChanged()));
    // The slot answers through the bool reference, which works because a direct connection on one
    // thread runs it before the emit returns.
    connect(group, SIGNAL(visibleForDrag(bool&, QPoint)), this, SLOT(isGroupVisible(bool&, QPoint)));
    connect(group, SIGNAL(randomizeToggled(bool)), this, SLOT(toggleRandomize(bool)));
    group->layoutForWidth(m_scrollArea->viewport()->width(), false);
}

// Throws away all group widgets and the content widget and builds them again from the manager.
// Pointers to groups taken earlier are invalid afterwards, and the scroll position is lost unless
// the caller saves scrollValue() first and hands it to restoreScrollValue().
void TpBrushLibrary::rebuildGroups() {
    m_scrollTimer.stop();
    for (TpQBrushGroup* group : m_groups) {
        group->setParent(nullptr);
        delete group;
    }
    m_groups.clear();
    // The indicator may be a child of m_content at this point. Detaching it keeps the delete below
    // from destroying it while m_indicator still points at it.
    if (m_indicator != nullptr) {
        m_indicator->hide();
        m_indicator->setParent(nullptr);
    }
    m_indicatorIndex = -1;
    if (m_content != nullptr) {
        // takeWidget makes the scroll area give up the old content before it is deleted. The group
        // layout belongs to that widget and goes with it.
        m_scrollArea->takeWidget();
        m_content->setParent(nullptr);
        delete m_content;
    }
    m_content = new QWidget(m_scrollArea);
    m_content->setObjectName(QStringLiteral("scrollWidget"));
    m_groupLayout = new QVBoxLayout(m_content);
    m_groupLayout->setObjectName(QStringLiteral("groupLayout"));
    m_groupLayout->setSpacing(0);
    m_groupLayout->setContentsMargins(0, 0, 0, 0);
    m_groupLayout->setAlignment(Qt::AlignTop);
    m_scrollArea->setWidget(m_content);

    std::vector<BrushSetEntry> sets;
    TpBrushLibraryManager::instance().brushSetList(sets);
    for (const BrushSetEntry& record : sets) {
        addGroup(record, -1);
    }
    // The new groups start without a highlight or a selected set, so both are applied again from
    // the current brush and the controller's index.
    highlightBrush(TpBrush::selectedCommand(), 1);
    if (TpBrushLibraryController* controller = libraryController(this)) {
        const std::int64_t selected = controller->selectedSetIndex();
        for (TpQBrushGroup* group : m_groups) {
            if (selected != -1 && group->setIndex() == selected) {
                group->setSelected(true);
            }
        }
    }
}

// The manager must already hold the set, since its record is looked up in a freshly read list.
// Inserting at 2 turns the former group 2 into group 3, which renumberGroups records. Before the
// first build nothing is added, as rebuildGroups will read the set anyway.
void TpBrushLibrary::addGroupForSet(std::int64_t setIndex) {
    const int value = scrollValue();
    std::vector<BrushSetEntry> sets;
    TpBrushLibraryManager::instance().brushSetList(sets);
    for (const BrushSetEntry& record : sets) {
        if (std::int64_t(record.index) == setIndex && m_content != nullptr) {
            addGroup(record, int(setIndex));
            renumberGroups();
            break;
        }
    }
    restoreScrollValue(value);
}

void TpBrushLibrary::removeGroupForSet(std::int64_t setIndex) {
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->setIndex() == setIndex) {
            TpQBrushGroup* group = m_groups.takeAt(i);
            m_groupLayout->removeWidget(group);
            group->setParent(nullptr);
            delete group;
            break;
        }
    }
    // The groups behind the removed one move up by one, and their set numbers have to follow.
    renumberGroups();
}

// The target counts slots as they were before the move, so taking the group out shifts every later
// slot down by one. With A B C D, moving 0 to 3 takes A out and inserts it at 2, giving B C A D: A
// stands before D, the former group 3. Moving 3 to 1 needs no correction and gives A D B C.
void TpBrushLibrary::moveGroup(std::int64_t from, std::int64_t to) {
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->setIndex() != from) {
            continue;
        }
        TpQBrushGroup* group = m_groups.takeAt(i);
        m_groupLayout->removeWidget(group);
        const int position = int(from < to ? to - 1 : to);
        m_groups.insert(std::clamp(position, 0, int(m_groups.size())), group);
        m_groupLayout->insertWidget(std::clamp(position, 0, m_groupLayout->count()), group);
        if (TpBrushLibraryController* controller = libraryController(this)) {
            // The moved group becomes the selected set under its new index.
            controller->setSelectedSetIndex(m_groups.indexOf(group));
        }
        break;
    }
    renumberGroups();
}

void TpBrushLibrary::renumberGroups() {
    for (int i = 0; i < m_groups.size(); ++i) {
        m_groups[i]->setSetIndex(i);
    }
}

void TpBrushLibrary::refreshGroupAt(std::int64_t index) {
    if (index >= 0 && index < m_groups.size()) {
        m_groups[int(index)]->refillFromManager();
    }
}

// Matches by name, so one call serves both the source and the target set of a moved brush.
// Refilling can change the heights of groups, hence the new layout and the restored scroll value.
void TpBrushLibrary::refreshGroupsByName(const omString::IString& name1, const omString::IString& name2) {
    const int value = scrollValue();
    for (TpQBrushGroup* group : m_groups) {
        if (group->name() == name1 || group->name() == name2) {
            group->refillFromManager();
        }
    }
    layoutGroups(width());
    restoreScrollValue(value);
}

// The low seven bits of kind decide whether the preview follows: 1 updates it, while 0 and 0x80
// only mark the item in the groups.
void TpBrushLibrary::highlightBrush(int brushId, int kind) {
    for (TpQBrushGroup* group : m_groups) {
        group->selectItem(brushId, kind);
    }
    if ((kind & 0x7f) != 0 && m_preview != nullptr) {
        m_preview->setBrush(brushId);
    }
}

int TpBrushLibrary::scrollValue() const {
    return m_scrollArea != nullptr ? m_scrollArea->verticalScrollBar()->value() : 0;
}

void TpBrushLibrary::restoreScrollValue(int value) {
    if (m_scrollArea == nullptr) {
        return;
    }
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    // A maximum of 0 right after a rebuild means that the bar has no range yet and setValue would
    // be clamped to 0, so the value is left with the scroll area as pending. A value beyond a
    // known range is dropped and the list stays where it is.
    if (bar->maximum() == 0) {
        m_scrollArea->setPendingScrollValue(value);
    } else if (bar->maximum() >= value) {
        bar->setValue(value);
    }
}

// The target is a scroll bar value, not a group index; -1 means the end of the list and also
// selects the last group.
void TpBrushLibrary::scrollToGroup(int target) {
    if (m_scrollArea == nullptr) {
        return;
    }
    m_scrollTimer.stop();
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    const int t = std::clamp(target == -1 ? bar->maximum() : target, bar->minimum(), bar->maximum());
    m_scrollTarget = t;
    const int value = bar->value();
    // Long ways take about 20 ticks, short ones move at least 40 per tick. From 0 to 2000 the step
    // is 100; from 0 to 500 it would be 25, so 40 is used and the 13th tick is cut short at 500.
    m_scrollStep = (t - value) / 20;
    if (value != t && std::abs(m_scrollStep) < 40) {
        m_scrollStep = t < value ? -40 : 40;
    }
    if (target == -1 && !m_groups.isEmpty()) {
        // Already at the end, no tick will run to flash the group, so it flashes here.
        if (value == t) {
            m_groups.last()->flashBorder();
        }
        // The selection has to come before the timer starts, because groupSelected returns at once
        // while it is active.
        groupSelected(m_groups.last()->name());
    }
    if (value != t) {
        m_scrollTimer.start();
    }
}

void TpBrushLibrary::onImportScroll() {
    if (m_scrollArea == nullptr) {
        m_scrollTimer.stop();
        return;
    }
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    const int v = bar->value() + m_scrollStep;
    // The step's sign tells the direction, and the clamp keeps the last step from passing the
    // target.
    const int next = m_scrollStep > 0 ? std::min(v, m_scrollTarget) : std::max(v, m_scrollTarget);
    bar->setValue(next);
    if (next == m_scrollTarget || bar->value() == m_scrollTarget) {
        m_scrollTimer.stop();
        if (TpBrushLibraryController* controller = libraryController(this)) {
            // The flash goes to the set the controller holds as selected, which scrollToGroup has
            // set beforehand when scrolling to the end.
            const std::int64_t selected = controller->selectedSetIndex();
            if (selected >= 0 && selected < m_groups.size()) {
                m_groups[int(selected)]->flashBorder();
            }
        }
    }
}

void TpBrushLibrary::selectSetWithId(const omString::IString& uniqueId) {
    om::RefPtr<BrushPresetSet> set = TpBrushLibraryManager::instance().brushSetByUuid(uniqueId);
    if (set) {
        groupSelected(set->name);
    }
}

// At most one group ends up pinned; an index outside the list unpins them all.
void TpBrushLibrary::setPinnedGroup(std::int64_t index) {
    for (int i = 0; i < m_groups.size(); ++i) {
        m_groups[i]->setPinned(i == index);
    }
}

void TpBrushLibrary::updatePreview() {
    if (m_preview != nullptr) {
        m_preview->updatePreview();
    }
}

void TpBrushLibrary::updateMinimumWidth() {
    // At a scale of 1 this is 271 + 2 + 19 = 292 pixels.
    setMinimumWidth(scaled(kMinimumContent) + 2 * scaled(1) + scaled(kScrollBarRoom));
}

// The groups get what is left of the window width after the scroll bar, both borders and the
// layout margins. The bar's room is taken off in all cases because its policy is always on.
void TpBrushLibrary::layoutGroups(int width) {
    const int b = scaled(borderWidth());
    const int s = scaled(kScrollBarRoom);
    if (m_scrollArea != nullptr) {
        const QMargins margins = m_mainLayout->contentsMargins();
        for (TpQBrushGroup* group : m_groups) {
            group->layoutForWidth(width - s - 2 * b - margins.left() - margins.right(), false);
        }
        update();
    }
    if (m_preview != nullptr) {
        m_preview->scheduleRefresh();
    }
}

void TpBrushLibrary::resizeEvent(QResizeEvent* e) {
    TpQVerticalResizableWindow::resizeEvent(e);
    layoutGroups(e->size().width());
}

bool TpBrushLibrary::event(QEvent* e) {
    // The minimum width is in scaled pixels and has to be worked out anew for the new scale.
    if (e->type() == TpQScaleFactorChangedEvent::eventType() && isInitialized()) {
        updateMinimumWidth();
        update();
    }
    return TpQVerticalResizableWindow::event(e);
}

// ---- slots ---------------------------------------------------------------------------------------------

void TpBrushLibrary::groupSelected(omString::IString id) {
    if (m_scrollTimer.isActive()) {
        return;
    }
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->name() == id) {
            groupIndexSelected(size_t(i));
            return;
        }
    }
}

// An index that matches no group, such as size_t(-1), deselects them all but leaves the
// controller's index as it was.
void TpBrushLibrary::groupIndexSelected(size_t index) {
    if (m_scrollTimer.isActive()) {
        return;
    }
    bool matched = false;
    for (int i = 0; i < m_groups.size(); ++i) {
        const bool on = size_t(i) == index;
        m_groups[i]->setSelected(on);
        matched = matched || on;
    }
    if (matched) {
        if (TpBrushLibraryController* controller = libraryController(this)) {
            controller->setSelectedSetIndex(std::int64_t(index));
        }
    }
}

void TpBrushLibrary::groupNameChanged() {
    if (m_preview != nullptr) {
        m_preview->setBrush(TpBrush::selectedCommand());
    }
}

void TpBrushLibrary::ItemSelected(TYPE_BRUSH_ID brushId) {
    TpBrushPaletteControllerImpl::instance().selectBrush(brushId, 1);
    toggleRandomize(false);
}

// Compares in screen coordinates with the viewport, not the content, so a group scrolled out of
// view does not count as visible.
void TpBrushLibrary::isGroupVisible(bool& ret, QPoint screenPos) {
    if (m_scrollArea == nullptr) {
        ret = false;
        return;
    }
    QWidget* viewport = m_scrollArea->viewport();
    ret = QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()).contains(screenPos);
}

void TpBrushLibrary::contentWidgetRect(QRect& rect) {
    rect = QRect(contentFrame()->mapToGlobal(QPoint(0, 0)), contentFrame()->size());
}

void TpBrushLibrary::ScrollMove(int deltaY) {
    if (m_scrollArea == nullptr) {
        return;
    }
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    // Subtracting the delta makes the content follow the pointer: a move down by 10 lowers the
    // value by 10.
    bar->setValue(std::clamp(bar->value() - deltaY, bar->minimum(), bar->maximum()));
}

void TpBrushLibrary::ScrollEnd() {}

// Finds the gap nearest to the point by height alone; the horizontal position plays no part. With
// three groups 100 high, y 130 gives 1, y 170 gives 2, and y 270 gives 2 with below set, the slot
// after the last group. Above the viewport is the first slot, below it the last.
int TpBrushLibrary::dropPosition(QPoint screenPos, bool* below) const {
    *below = false;
    if (m_content == nullptr) {
        return -1;
    }
    if (m_scrollArea != nullptr) {
        const QPoint v = m_scrollArea->viewport()->mapFromGlobal(screenPos);
        const QRect r = m_scrollArea->viewport()->rect();
        if (v.y() < r.top()) {
            return 0;
        }
        if (v.y() >= r.top() + r.height()) {
            *below = true;
            return int(m_groups.size()) - 1;
        }
    }
    // Mapping into the content widget takes the scroll offset into account. Summing heights
    // matches the real positions because the group layout has no spacing or margins.
    const QPoint c = m_content->mapFromGlobal(screenPos);
    int sum = 0;
    for (int i = 0; i < m_groups.size(); ++i) {
        const int h = m_groups[i]->height();
        if (c.y() >= sum && c.y() < sum + h) {
            if (c.y() <= sum + h / 2) {
                return i;
            }
            // The lower half of one group and the upper half of the next give the same answer, so
            // a gap has a single indicator position.
            if (i + 1 < m_groups.size()) {
                return i + 1;
            }
            *below = true;
            return i;
        }
        sum += h;
    }
    return -1;
}

void TpBrushLibrary::showDropIndicator(int index, bool show, bool onTop) {
    if (index == -1 || index >= m_groups.size() || index < 0) {
        return;
    }
    if (m_indicator == nullptr) {
        m_indicator = new QWidget;
        m_indicator->setObjectName(QStringLiteral("brushLibrarySpaceWidget"));
        m_indicator->setFixedHeight(scaled(2));
    }
    if (!show) {
        m_indicator->hide();
        // A hidden indicator is kept without a parent, which is the state the destructor relies on
        // to decide whether to delete it.
        m_indicator->setParent(nullptr);
        return;
    }
    TpQBrushGroup* group = m_groups[index];
    m_indicator->setParent(m_content);
    const int h = scaled(2);
    const QPoint corner = onTop ? group->mapToGlobal(QPoint(0, 0)) : group->mapToGlobal(QPoint(0, group->height())) - QPoint(0, h);
    m_indicator->setGeometry(QRect(m_content->mapFromGlobal(corner), QSize(group->width(), h)));
    // setParent hides a widget, so it must be shown again, and raised above the groups it
    // overlaps.
    m_indicator->show();
    m_indicator->raise();
}

void TpBrushLibrary::groupDragMove(QPoint pos) {
    bool below = false;
    const int index = dropPosition(pos, &below);
    // Moves within the same half of a group end here, which avoids hiding and showing the
    // indicator again for nothing.
    if (index == m_indicatorIndex && !below == m_indicatorOnTop) {
        return;
    }
    showDropIndicator(m_indicatorIndex, false, m_indicatorOnTop);
    // showDropIndicator ignores an index of -1, so the indicator is taken away here when the
    // pointer is over no group.
    if (index == -1 && m_indicator != nullptr) {
        m_indicator->hide();
        m_indicator->setParent(nullptr);
    }
    showDropIndicator(index, true, !below);
    m_indicatorIndex = index;
    m_indicatorOnTop = !below;
}

void TpBrushLibrary::groupDragLeave() {
    if (m_indicator != nullptr) {
        m_indicator->hide();
        m_indicator->setParent(nullptr);
    }
    m_indicatorIndex = -1;
    m_indicatorOnTop = true;
}

void TpBrushLibrary::groupDragDrop(QPoint pos) {
    groupDragLeave();
    bool below = false;
    const int index = dropPosition(pos, &below);
    if (index == -1) {
        return;
    }
    // Turns the answer into a slot for moveSet: index 2 with below set becomes 3, the end of a
    // list of three.
    const int position = index + (below ? 1 : 0);
    if (TpBrushLibraryController* controller = libraryController(this)) {
        controller->moveSet(controller->selectedSetIndex(), position);
    }
}

// The state is remembered for the whole window, but only the selected set's group is told of it.
void TpBrushLibrary::toggleRandomize(bool on) {
    m_randomize = on;
    if (TpBrushLibraryController* controller = libraryController(this)) {
        const std::int64_t selected = controller->selectedSetIndex();
        if (selected >= 0 && selected < m_groups.size()) {
            m_groups[int(selected)]->setRandomize(on);
        }
    }
}

// ---- geometry ------------------------------------------------------------------------------------------

QRect TpBrushLibrary::savedGeometry() {
    const omPreferencePoint& position = brushWindowPoint(kLibraryPositionKey);
    const omPreferencePoint& size = brushWindowPoint(kLibrarySizeKey);
    return QRect(position.x, position.y, size.x, size.y);
}

// Position and size are stored divided by the scale factor, so x 300 at a scale of 1.5 is saved as
// 200. Fractions are cut off, and without a valid scale the stored values stay untouched.
void TpBrushLibrary::saveGeometry() {
    const double s = scaleFactor();
    if (s <= 0) {
        return;
    }
    const QRect g = geometry();
    brushWindowPoint(kLibraryPositionKey) = omPreferencePoint{int(g.x() / s), int(g.y() / s)};
    brushWindowPoint(kLibrarySizeKey) = omPreferencePoint{int(g.width() / s), int(g.height() / s)};
}

QRect TpBrushLibrary::defaultGeometry() {
    const double s = scaleFactor() > 0 ? scaleFactor() : 1.0;
    int x = 0;
    int y = 0;
    brushWindowOrigin(this, &x, &y);
    int height = 524;
    if (const QScreen* screen = this->screen()) {
        // The height is 524 or 90 percent of the screen, whichever is less: a screen 500 high
        // gives 450.
        height = std::min(height, int(0.9 * screen->geometry().height()));
    }
    return QRect(int(x / s + 103), int(y / s + 200), 2 * 1 + kContentWidth + kScrollBarRoom, height);
}

void TpBrushLibrary::resetSavedGeometry() {
    const omPreferencePoint unset{TpQWindow::unsetGeometryValue, TpQWindow::unsetGeometryValue};
    brushWindowPoint(kLibraryPositionKey) = unset;
    brushWindowPoint(kLibrarySizeKey) = unset;
}
