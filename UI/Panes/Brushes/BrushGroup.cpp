/*
 * Builds one brush set's panel in the library and turns pointer and keyboard input on it into
 * selection, renaming, scrolling and set dragging. initFromSet creates the children, fillItems
 * makes the brush buttons, and layoutFor places them in the grid once a width is known. Clicks on
 * the name, a brush or the background end in ItemClicked, which announces the set through
 * groupSelected. The name field stores its text before it emits focusOut, and editGroupName relies
 * on that order. The move handle asks its group for itself through a signal, then hands a picture
 * of it to the shared drag overlay, while one cover widget common to all groups hides the group
 * being dragged.
 */
#include "UI/Panes/Brushes/BrushGroup.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator64>
#include <QStyle>
#include <QVBoxLayout>

#include "Brushes/Management/BrushLibraryManager.h"
#include "Canvas/MarkingMenus/WinMarkMenu.h"
#include "Platform/ResourceManager.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Brushes/BrushDragLogic.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Panes/Brushes/BrushItemButton.h"
#include "UI/Panes/Brushes/BrushLibrary.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"
#include "UI/Panes/Brushes/BrushPalette.h"
#include "UI/Qt/DragOverlay.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/QtWindowMgr.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "XML/MessageBox.h"

namespace {

// Unscaled sizes; each goes through the widget's DPI scale before it reaches a layout or a button.
constexpr int kNameWidth = 200;
constexpr int kItemSpacing = 6;
constexpr int kMargin = 10;
constexpr int kButton = 25;


// Qt style sheets match property selectors when a widget is polished, so changing a dynamic
// property alone leaves the old look. Unpolishing and polishing again makes the style evaluate its
// rules anew.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Returns a reference to the pointer so that DragBegin can fill it on first use. The one widget
// then serves whichever group is being dragged.
QWidget*& groupOverlay() {
    static QWidget* overlay = nullptr;
    return overlay;
}

}  // namespace

// ---- TpQBrushNameEdit ------------------------------------------------------------------------------------

TpQBrushNameEdit::TpQBrushNameEdit(QWidget* parent) : QLineEdit(parent) {}

// The field itself may hold a shortened text afterwards, so callers that need the name read
// fullText(), not text().
void TpQBrushNameEdit::setFullText(const QString& text) {
    m_fullText = text;
    showElided();
    setToolTip(text);
}

void TpQBrushNameEdit::showElided() {
    // The 4 pixels taken off leave room inside the field's edges: at scale 1 the text gets 200 - 4
    // = 196 pixels before it is cut with an ellipsis.
    const int width = scaleByWidgetDpi(kNameWidth, this) - scaleByWidgetDpi(4, this);
    setText(QFontMetrics(font()).elidedText(m_fullText, Qt::ElideRight, width));
}

void TpQBrushNameEdit::setNameSelected(QWidget* widget, bool on) {
    if (widget == nullptr) {
        return;
    }
    widget->setProperty("groupNameSelected", on);
    repolish(widget);
}

bool TpQBrushNameEdit::event(QEvent* e) {
    // The permitted width and the font measure both depend on the scale, so the text is shortened
    // again from the stored full name, never from the already shortened one.
    if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        showElided();
    }
    return QLineEdit::event(e);
}

void TpQBrushNameEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // The elided form gives way to the whole name, so the user edits the real text and
    // focusOutEvent can read it back from the field.
    setText(m_fullText);
    emit selected();
}

void TpQBrushNameEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // text() is the complete name here because focusInEvent put it there. It has to be stored
    // before focusOut is emitted, since the connected editGroupName compares fullText() with the
    // set's present name.
    setFullText(text());
    setNameSelected(this, false);
    emit focusOut();
    clearFocus();
}

// ---- TpQBrushMMButton, TpQGroupMoveButton ------------------------------------------------------------------

void TpQBrushMMButton::mousePressEvent(QMouseEvent* e) {
    // Acts on the press rather than on a completed click. The base handler is not called, so
    // QPushButton's own pressed and clicked signals do not come from the mouse here.
    if (e->button() == Qt::LeftButton) {
        emit leftButtonPressed();
        e->accept();
    }
}

TpQGroupMoveButton::TpQGroupMoveButton(QWidget* parent) : QPushButton(parent) {
    setToolTip(omStringToQString(localizedBrushText(u"Reorder Brush Set")));
}

void TpQGroupMoveButton::enterEvent(QEnterEvent* e) {
    // paintEvent picks the icon's mode from this flag, so each change needs an update() to show.
    m_hover = true;
    update();
    QPushButton::enterEvent(e);
}

void TpQGroupMoveButton::leaveEvent(QEvent* e) {
    m_hover = false;
    update();
    QPushButton::leaveEvent(e);
}

void TpQGroupMoveButton::paintEvent(QPaintEvent* e) {
    (void)e;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = devicePixelRatioF();
    // The icon is requested in device pixels and then tagged with the ratio, so it stays sharp and
    // still covers the logical size. A 25 pixel button at ratio 1.5 asks for 38 by 38.
    const QSize size(qRound(width() * ratio), qRound(height() * ratio));
    QPixmap pixmap = icon().pixmap(size, m_hover ? QIcon::Active : QIcon::Normal, QIcon::On);
    pixmap.setDevicePixelRatio(ratio);
    style()->drawItemPixmap(&painter, rect(), Qt::AlignCenter, pixmap);
}

void TpQGroupMoveButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        return;
    }
    // The grab keeps moves and the release coming to this button while the pointer travels over
    // other widgets; mouseReleaseEvent gives it back.
    grabMouse();
    beginDrag(e->globalPosition().toPoint());
    e->accept();
}

void TpQGroupMoveButton::mouseMoveEvent(QMouseEvent* e) {
    // buttons() is compared as a whole, so the drag moves only while the left button alone is
    // held.
    if (e->buttons() == Qt::LeftButton) {
        e->accept();
        TpQDragOverlay::instance().dragMove();
    }
}

void TpQGroupMoveButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        return;
    }
    e->accept();
    // The overlay finishes the drag first; only then does dragEnd tell the group to take off its
    // cover.
    TpQDragOverlay::instance().endDrag();
    emit dragEnd();
    releaseMouse();
}

// Renders the whole group into a picture and starts an overlay drag with it. The button does not
// know its group: the signal carries a reference to a local pointer, and the connected slot writes
// the group into it before emit returns, which needs a direct connection. With nobody connected
// the pointer still names the button and no drag starts.
void TpQGroupMoveButton::beginDrag(QPoint globalPos) {
    QWidget* group = this;
    emit parentWidget(group);
    if (group == nullptr || group == this) {
        return;
    }
    const qreal ratio = group->devicePixelRatioF();
    // The image has device pixels: a group of 300 by 80 at ratio 1.5 gives 450 by 120. The ratio
    // set on it lets render() work in logical coordinates.
    QImage image(group->size() * ratio, QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    group->render(&image, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Static because the drag info carries only a pointer to the picture, which must stay valid
    // after this function returns. The next drag overwrites it.
    static QPixmap picture;
    picture = QPixmap::fromImage(image);
    TpQDragInfo info;
    info.kind = QString::fromLatin1(TpBrushGroupDragLogic::kKind);
    info.source = group;
    info.hotspot = group->mapFromGlobal(globalPos);
    info.size = group->size();
    info.first = &picture;
    TpQDragOverlay::instance().beginDrag(info);
    // Emitted after the rendering, because the group answers by laying its cover over itself, and
    // the cover would otherwise appear in the picture.
    emit dragBegin();
}

// ---- TpQBrushGroup ---------------------------------------------------------------------------------------

TpQBrushGroup::TpQBrushGroup(QWidget* parent) : TpQGroupBase(parent) {
    TpBrushItemDragLogic::instance().addGroup(this);
    setGroupKind(1);
    setAcceptDrops(true);
    // The library window is looked up once, here; a group made while there is none gets no scroll
    // connection later.
    if (QWidget* library = TpQWindowMgr::instance()->brushLibrary()) {
        connect(this, SIGNAL(groupScrollMove(int)), library, SLOT(ScrollMove(int)));
    }
    m_borderTimer.setInterval(16);
    connect(&m_borderTimer, SIGNAL(timeout()), this, SLOT(onBorderAnimation()));
}

TpQBrushGroup::~TpQBrushGroup() {
    // The drag logic keeps plain pointers to the groups, so a group has to leave the list before
    // it is gone.
    TpBrushItemDragLogic::instance().removeGroup(this);
}

int TpQBrushGroup::scaled(int pixels) {
    return scaleByWidgetDpi(pixels, this);
}

void TpQBrushGroup::loadButtonImages(QPushButton* button, const char16_t* normal, const char16_t* active,
                                     bool checkable) {
    button->setIcon(brushButtonIcon(omString::IString(normal), omString::IString(active), dpiScaleForWidget(this),
                                    checkable));
}

// Creates the layouts and child widgets, so it is meant to run once per group; later changes of
// content go through refillFromManager. The brush buttons exist afterwards but sit in no grid cell
// until layoutFor runs with a usable width.
void TpQBrushGroup::initFromSet(const BrushSetEntry& record) {
    // The name is what groupSelected sends and what refillFromManager searches by; the index is
    // what renaming uses and has to follow the set's place in the manager's list.
    m_name = record.name;
    m_setIndex = std::int64_t(record.index);

    m_mainLayout = new QHBoxLayout(this);
    m_mainLayout->setObjectName(QStringLiteral("mainLayout"));
    m_mainLayout->setAlignment(Qt::AlignTop);
    m_mainLayout->setContentsMargins(scaled(kMargin), scaled(kMargin), scaled(kMargin), scaled(kMargin));
    m_mainLayout->setSpacing(0);

    auto* brushLayout = new QVBoxLayout;
    brushLayout->setObjectName(QStringLiteral("brushLayout"));
    brushLayout->setSizeConstraint(QLayout::SetFixedSize);

    m_nameField = new TpQBrushNameEdit(this);
    m_nameField->setFullText(omStringToQString(TpBrushLibraryManager::instance().brushSetDisplayName(record.index)));
    m_nameField->setProperty("groupNameSelected", false);
    m_nameField->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_nameField->setFixedHeight(scaled(44));
    m_nameField->setFixedWidth(scaled(kNameWidth));
    // selected and focusOut come from the field's focus events, returnPressed from QLineEdit.
    // Return therefore takes its own slot, which gives up the focus.
    connect(m_nameField, SIGNAL(selected()), this, SLOT(GroupNameClicked()));
    connect(m_nameField, SIGNAL(focusOut()), this, SLOT(editGroupName()));
    connect(m_nameField, SIGNAL(returnPressed()), this, SLOT(editGroupNameDone()));
    auto* nameLayout = new QHBoxLayout;
    nameLayout->setSizeConstraint(QLayout::SetFixedSize);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setAlignment(Qt::AlignLeft);
    nameLayout->addWidget(m_nameField);
    brushLayout->addLayout(nameLayout);
    brushLayout->setAlignment(Qt::AlignTop);

    m_grid = new QGridLayout;
    m_grid->setAlignment(Qt::AlignLeft);
    m_grid->setHorizontalSpacing(scaled(kItemSpacing));
    m_grid->setVerticalSpacing(0);
    brushLayout->addLayout(m_grid);
    fillItems(record);
    m_mainLayout->addLayout(brushLayout);

    m_buttonColumn = new QWidget(this);
    m_buttonColumn->setObjectName(QStringLiteral("widgetWithoutBorder"));
    const int g = scaled(kButton);
    m_buttonColumn->setFixedWidth(g);
    m_buttonColumn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* iconLayout = new QVBoxLayout(m_buttonColumn);
    iconLayout->setObjectName(QStringLiteral("iconLayout"));
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->setAlignment(Qt::AlignTop);

    m_mmButton = new TpQBrushMMButton(m_buttonColumn);
    m_mmButton->setObjectName(QStringLiteral("widgetWithoutBorder"));
    m_mmButton->setFixedSize(g, g);
    m_mmButton->setIconSize(QSize(g, g));
    loadButtonImages(m_mmButton, u"PrimeMMBlue.png", u"PrimeMMBlue.png", false);
    connect(m_mmButton, SIGNAL(leftButtonPressed()), this, SLOT(MarkingMenuPressed()));
    iconLayout->addWidget(m_mmButton, 0, Qt::AlignTop);
    iconLayout->addStretch(50);

    m_moveButton = new TpQGroupMoveButton(this);
    m_moveButton->setObjectName(QStringLiteral("widgetWithoutBorder"));
    m_moveButton->setFixedSize(g, g);
    m_moveButton->setIconSize(QSize(g, g));
    loadButtonImages(m_moveButton, u"LayerMove.png", u"LayerMoveOver.png", false);
    connect(m_moveButton, SIGNAL(dragBegin()), this, SLOT(DragBegin()));
    connect(m_moveButton, SIGNAL(dragEnd()), this, SLOT(DragEnd()));
    // The argument is a reference to a pointer: this is how the handle learns which widget to
    // drag.
    connect(m_moveButton, SIGNAL(parentWidget(QWidget*&)), this, SLOT(passGroupToMoveButton(QWidget*&)));
    iconLayout->addWidget(m_moveButton, 0, Qt::AlignVCenter);
    iconLayout->addStretch(50);

    m_randomize = new QPushButton(this);
    m_randomize->setToolTip(omStringToQString(localizedBrushText(u"Randomize brush after each stroke")));
    m_randomize->setObjectName(QStringLiteral("widgetWithoutBorder"));
    m_randomize->setFixedSize(g, g);
    m_randomize->setIconSize(QSize(g, g));
    m_randomize->setCheckable(true);
    loadButtonImages(m_randomize, u"brushset_randomize.png", u"brushset_randomize_active.png", true);
    connect(m_randomize, SIGNAL(toggled(bool)), this, SIGNAL(randomizeToggled(bool)));
    iconLayout->addWidget(m_randomize, 0, Qt::AlignBottom);
    m_mainLayout->addWidget(m_buttonColumn, 0, Qt::AlignRight);

    // A fresh group starts unselected, which also hides the three buttons created above.
    setSelected(false);
    setPinned(TpBrushLibraryManager::instance().isCurrentBrushSet(record.index));
}

// Appends one button per record entry without emptying m_items first, so a refill has to clear the
// old ones itself. Order and position both start as the entry's index; layoutFor later renews the
// position.
void TpQBrushGroup::fillItems(const BrushSetEntry& record) {
    QWidget* library = TpQWindowMgr::instance()->brushLibrary();
    for (std::size_t i = 0; i < record.items.size(); ++i) {
        auto* item = new TpQBrushItemButton(this);
        item->makeBrushItem(record.items[i].command);
        // The button emits pressed() on release, so choosing a brush selects this set and removes
        // the highlight from its name.
        connect(item, SIGNAL(pressed()), this, SLOT(NonGroupNameClicked()));
        if (library != nullptr) {
            connect(item, SIGNAL(ItemSelected(TYPE_BRUSH_ID)), library, SLOT(ItemSelected(TYPE_BRUSH_ID)));
            connect(item, SIGNAL(ScrollMove(int)), library, SLOT(ScrollMove(int)));
            connect(item, SIGNAL(ScrollEnd()), library, SLOT(ScrollEnd()));
        }
        m_items.append(item);
        item->orderIndex = int(i);
        item->positionIndex = int(i);
        item->setName = m_name;
    }
}

// Rebuilds the buttons from the manager's current list. The set is found by name, not by index,
// and the first match is used; if there is none, the group keeps its present buttons.
void TpQBrushGroup::refillFromManager() {
    std::vector<BrushSetEntry> sets;
    TpBrushLibraryManager::instance().brushSetList(sets);
    for (const BrushSetEntry& record : sets) {
        if (!(record.name == m_name)) {
            continue;
        }
        if (m_grid != nullptr) {
            for (TpQBrushItem* item : m_items) {
                // The buttons leave the grid while m_items still names them.
                m_grid->removeWidget(item);
            }
        }
        clearItems();
        fillItems(record);
        refreshLayout();
        return;
    }
}

void TpQBrushGroup::refreshLayout() {
    // Zero means that no arrangement is known, so layoutFor fills the grid again even when the
    // column count has not changed. Without it, new buttons would stay out of the grid.
    m_knownColumns = 0;
    layoutFor(m_width);
    update();
}

void TpQBrushGroup::layoutItems() {
    m_knownColumns = 0;
    layoutFor(m_width);
}

// Without force, the grid is refilled only when the width gives another column count, which keeps
// resizing cheap.
void TpQBrushGroup::layoutForWidth(int width, bool force) {
    if (force) {
        m_knownColumns = 0;
    }
    layoutFor(width);
    update();
}

void TpQBrushGroup::layoutFor(int width) {
    // The grid is created in initFromSet together with the name field and buttons, so this one
    // test covers them all.
    if (m_grid == nullptr) {
        return;
    }
    m_width = width;
    m_nameField->setStyleSheet(QStringLiteral("QLineEdit { \n   font-size: %1px;\n}\n").arg(scaled(11)));
    const int margin = scaled(kMargin);
    m_mainLayout->setContentsMargins(margin, margin, margin, margin);
    const int m = scaled(kItemSpacing);
    m_grid->setHorizontalSpacing(m);
    const int e = scaled(kButton);
    m_buttonColumn->setFixedWidth(e);
    const struct {
        QPushButton* button;
        const char16_t* normal;
        const char16_t* active;
        bool checkable;
    } buttons[] = {{m_mmButton, u"PrimeMMBlue.png", u"PrimeMMBlue.png", false},
                   {m_moveButton, u"LayerMove.png", u"LayerMoveOver.png", false},
                   {m_randomize, u"brushset_randomize.png", u"brushset_randomize_active.png", true}};
    for (const auto& b : buttons) {
        b.button->setFixedSize(e, e);
        // The icon size differs only when the DPI scale changed or the button was never set up, so
        // an ordinary resize does not load the images again.
        if (b.button->iconSize() != QSize(e, e)) {
            b.button->setIconSize(QSize(e, e));
            loadButtonImages(b.button, b.normal, b.active, b.checkable);
        }
    }
    // What remains for brushes after both margins, a scaled pixel on each side and the button
    // column.
    const int available = width - 2 * margin - 2 * scaled(1) - e;
    const int item = scaled(kBrushItemSize);
    const int cell = item + m;
    int columns = cell > 0 ? available / cell : 0;
    // The last column needs no spacing after it, so a remainder as wide as one item holds another
    // column. Were an item 40 pixels wide with spacing 6, a cell would be 46: 353 pixels give 7
    // columns with 31 over, while 362 give 7 with 40 over and thus 8.
    if (cell > 0 && available >= 0 && available % cell >= item) {
        ++columns;
    }
    // The grid is touched only for at least two columns and a new count. All buttons are taken out
    // before any goes back, so none keeps a cell from the former arrangement.
    if (columns > 1 && (m_knownColumns == 0 || m_knownColumns != columns)) {
        m_knownColumns = columns;
        for (TpQBrushItem* brushItem : m_items) {
            m_grid->removeWidget(brushItem);
        }
        for (int i = 0; i < m_items.size(); ++i) {
            // Row by row: with 4 columns, item 6 goes to row 1, column 2.
            m_grid->addWidget(m_items[i], i / columns, i % columns);
            if (auto* button = dynamic_cast<TpQBrushItemButton*>(m_items[i])) {
                // Icons are loaded on first placement rather than on creation, so building a set
                // stays cheap.
                button->loadIconIfNeeded();
            }
            m_items[i]->positionIndex = i;
        }
    }
    m_columns = columns;
}

// May run before the children exist, hence the null tests. Deselecting also clears the name's
// highlight, while selecting leaves it to the click handlers.
void TpQBrushGroup::setSelected(bool on) {
    setProperty("groupSelected", on);
    repolish(this);
    if (!on && m_nameField != nullptr) {
        TpQBrushNameEdit::setNameSelected(m_nameField, false);
    }
    for (QWidget* button : {static_cast<QWidget*>(m_mmButton), static_cast<QWidget*>(m_moveButton),
                            static_cast<QWidget*>(m_randomize)}) {
        if (button != nullptr) {
            button->setVisible(on);
        }
    }
}

void TpQBrushGroup::setPinned(bool on) {
    // The property is spelled with one n in the middle, and a style rule matches only that
    // spelling.
    setProperty("groupPined", on);
    repolish(this);
}

// Sets the toggle from outside and, when switched on with no brush of the set checked, selects a
// random one. An existing choice in this set is kept.
void TpQBrushGroup::setRandomize(bool on) {
    if (m_randomize == nullptr) {
        return;
    }
    {
        // Blocks toggled, so that setting the state from code does not come back as
        // randomizeToggled. The block ends with the braces, before a brush is selected.
        const QSignalBlocker blocker(m_randomize);
        m_randomize->setChecked(on);
    }
    if (!on || m_items.isEmpty()) {
        return;
    }
    for (TpQBrushItem* item : m_items) {
        if (item->isChecked()) {
            return;
        }
    }
    // Draws an index without bias: the mask is the smallest run of one bits not below count, and
    // draws past the end are thrown away instead of wrapped. For 5 brushes the mask is 7, so 5, 6
    // and 7 are drawn again and 0 to 4 stay equally likely. At least half of the draws fit. The
    // count must not be zero, or the loop would never end; the isEmpty() test above sees to that.
    const quint64 count = quint64(m_items.size());
    quint64 mask = 1;
    while (mask < count) {
        mask = (mask << 1) | 1;
    }
    quint64 draw = 0;
    do {
        draw = QRandomGenerator64::global()->generate() & mask;
    } while (draw >= count);
    TpBrushPaletteControllerImpl::instance().selectBrush(m_items[int(draw)]->brushId, 1);
}

void TpQBrushGroup::flashBorder() {
    // From 255 in steps of 15 the alpha reaches 0 on the 17th tick, and the 18th stops the timer,
    // roughly 0.3 seconds in all. Calling again during the fade starts it over.
    m_borderAlpha = 255;
    m_borderTimer.start();
}

void TpQBrushGroup::ItemClicked() {
    if (m_randomize != nullptr) {
        // Signals are not blocked here, unlike in setRandomize: if the toggle was on,
        // randomizeToggled(false) goes out before groupSelected.
        m_randomize->setChecked(false);
    }
    emit groupSelected(m_name);
}

void TpQBrushGroup::GroupNameClicked() {
    TpQBrushNameEdit::setNameSelected(m_nameField, true);
    ItemClicked();
}

void TpQBrushGroup::NonGroupNameClicked() {
    TpQBrushNameEdit::setNameSelected(m_nameField, false);
    ItemClicked();
}

void TpQBrushGroup::DragBegin() {
    QWidget*& overlay = groupOverlay();
    if (overlay == nullptr) {
        overlay = new QWidget;
        overlay->setObjectName(QStringLiteral("brushGroupOverlayWidget"));
        // The cover must not take the mouse events that the drag depends on.
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // setParent hides a widget, so show() has to follow; raise() then puts the cover above the
    // group's other children.
    overlay->setParent(this);
    overlay->setGeometry(rect());
    overlay->show();
    overlay->raise();
}

void TpQBrushGroup::DragEnd() {
    if (QWidget* overlay = groupOverlay()) {
        // A child is deleted with its parent, so the shared cover is detached and can serve
        // another group after this one is gone.
        overlay->setParent(nullptr);
        overlay->hide();
    }
}

void TpQBrushGroup::MarkingMenuPressed() {
    // The scale is set for the menu library as a whole, so it has to be set from this widget
    // before each showing.
    omMarkMenuLibrary::setScaleFactor(dpiScaleForWidget(this));
    const QPoint p = QCursor::pos();
    TpBrushLibraryController::instance().showSetMenu(p.x(), p.y());
}

// Applies the stored field text as the set's new name. A missing or outdated index and an
// unchanged name end it quietly.
void TpQBrushGroup::editGroupName() {
    TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
    if (m_setIndex < 0 || std::size_t(m_setIndex) >= manager.brushSetCount()) {
        return;
    }
    const QString typed = m_nameField->fullText();
    const QString old = omStringToQString(manager.brushSetDisplayName(std::size_t(m_setIndex)));
    if (typed == old) {
        return;
    }
    // Outer blanks do not count: "  Inks " becomes "Inks". An empty result is refused like a
    // duplicate. The set's own index is left out of the search, so it cannot collide with itself;
    // the comparison is case sensitive, so "inks" beside "Inks" passes.
    const QString wanted = typed.trimmed();
    bool taken = wanted.isEmpty();
    for (std::size_t i = 0; !taken && i < manager.brushSetCount(); ++i) {
        taken = std::int64_t(i) != m_setIndex && omStringToQString(manager.brushSetDisplayName(i)) == wanted;
    }
    if (taken) {
        omMessageBox(localizedBrushText(u"The brush set name is already used or empty. Please rename it."), omString::IString(),
                     kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
        // The refused text is replaced by the present name, so field and manager agree again.
        m_nameField->setFullText(old);
        return;
    }
    manager.renameBrushSet(std::size_t(m_setIndex), qStringToIString(wanted));
    // Shows the trimmed form, which may differ from what was typed.
    m_nameField->setFullText(wanted);
    emit groupNameChanged();
}

void TpQBrushGroup::editGroupNameDone() {
    // sender() is set only while a signal runs this slot; on a direct call the name part is
    // skipped.
    if (auto* field = qobject_cast<TpQBrushNameEdit*>(sender())) {
        field->clearFocus();
        // Without a focus change (an inactive window) the name is applied here.
        if (field->text() != field->fullText() || field->hasFocus()) {
            field->setFullText(field->text());
            editGroupName();
        }
    }
    NonGroupNameClicked();
}

void TpQBrushGroup::passGroupToMoveButton(QWidget*& widget) {
    widget = this;
}

void TpQBrushGroup::onBorderAnimation() {
    m_borderAlpha -= kBorderStep;
    // Clamped because the value goes into a QColor, whose alpha has to lie in 0 to 255.
    if (m_borderAlpha < 0) {
        m_borderAlpha = 0;
        m_borderTimer.stop();
    }
    update();
}

void TpQBrushGroup::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        return;
    }
    // The set is selected first. In an unselected set the menu button is hidden, so a press on its
    // place arrives here instead of at the button; the test below lets that same press open the
    // menu.
    NonGroupNameClicked();
    const QRect menuRect(m_mmButton != nullptr ? m_mmButton->mapToGlobal(QPoint(0, 0)) : QPoint(),
                         m_mmButton != nullptr ? m_mmButton->size() : QSize());
    if (menuRect.contains(e->globalPosition().toPoint())) {
        // repaint() draws at once, so the new state is on screen before the menu opens.
        repaint();
        MarkingMenuPressed();
        return;
    }
    // From here the press scrolls the list, and the grab keeps the moves coming when the pointer
    // leaves the group.
    grabMouse();
    m_dragScrolling = true;
    m_dragScrollY = int(e->globalPosition().y());
}

void TpQBrushGroup::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() != Qt::LeftButton || !m_dragScrolling) {
        return;
    }
    const int y = int(e->globalPosition().y());
    // Sends the step since the previous move, not since the press: pressing at 500 and moving to
    // 508 and then 503 sends 8 and -5.
    emit groupScrollMove(y - m_dragScrollY);
    m_dragScrollY = y;
}

void TpQBrushGroup::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && m_dragScrolling) {
        releaseMouse();
        m_dragScrolling = false;
    }
}

void TpQBrushGroup::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    // Zero is the resting state, so outside a flash only the normal frame is drawn.
    if (m_borderAlpha <= 0) {
        return;
    }
    QPainter painter(this);
    QPen pen(QColor(255, 255, 255, m_borderAlpha));
    pen.setWidth(scaled(4));
    painter.setPen(pen);
    painter.drawRect(QRect(QPoint(0, 0), size()));
}
