/*
 * Draws the Lagoon page's controls, turns mouse presses into signals, and fills and reads the
 * command tree. The three frames work alike: event() catches the scale-change event, computes the
 * sizes again for the new DPI and still hands the event to QFrame. The tree functions take a plain
 * QTreeWidget and recognise their entries by casting to TpQMMCommandTreeItem, whose command id
 * tells entries with the same label apart.
 */
#include "UI/Dialogs/Preferences/LagoonWidgets.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "Base/QtText.h"
#include "Canvas/MarkingMenus/CommandItems.h"
#include "Canvas/MarkingMenus/MarkMenu.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Preferences/PreferencesController.h"
#include "UI/Dialogs/Preferences/PreferencesTab.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

using preferencesStyle::localized;

namespace {

bool isScaleEvent(const QEvent* event) {
    return event->type() == TpQScaleFactorChangedEvent::eventType();
}

}  // namespace

// ---- the lagoon picture -----------------------------------------------------------------------------------

TpQLagoonWidget::TpQLagoonWidget(QWidget* parent) : QFrame(parent) {
    updateSize();
}

// At twice 96 DPI this gives 430 by 340. paintEvent uses the same 215 and 170, so a change here
// must be made there too, or the picture is stretched.
void TpQLagoonWidget::updateSize() {
    setFixedSize(scaleByWidgetDpi(215, this), scaleByWidgetDpi(170, this));
}

void TpQLagoonWidget::setPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
    repaint();
}

bool TpQLagoonWidget::event(QEvent* event) {
    if (isScaleEvent(event)) {
        updateSize();
    }
    return QFrame::event(event);
}

void TpQLagoonWidget::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_pixmap.isNull()) {
        return;
    }
    // The source rectangle is the lower-left part of the picture in its own pixels, as large as
    // the widget, so it is copied one to one. At scale 2 a picture 600 pixels high is read from y
    // = 600 - 340 = 260 down to its last row.
    const float scale = dpiScaleForWidget(this);
    const int w = int(std::lround(215.0 * scale));
    const int h = int(std::lround(170.0 * scale));
    QPainter painter(this);
    painter.drawPixmap(rect(), m_pixmap, QRect(0, m_pixmap.height() - h, w, h));
}

void TpQLagoonWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Qt counts y downwards from the top, the signal upwards from the bottom: in a widget 170 high
    // a press at y = 20 is reported as 150. The point is a local passed by reference, so a
    // receiver must not keep the reference after the emit.
    QPoint point(at.x(), height() - at.y());
    emit penDown(point);
}

// ---- the icon buttons -------------------------------------------------------------------------------------

TpQLagoonIconWidget::TpQLagoonIconWidget(QWidget* parent)
    : QFrame(parent), m_label(new QLabel(localized(u"Icons"), this)), m_grid(new QGridLayout()) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_label->setObjectName(QStringLiteral("preferencesLabelBold"));
    box->addWidget(m_label, 1);
    m_grid->setAlignment(Qt::AlignTop);
    m_grid->setContentsMargins(0, 0, 0, 0);
    box->addLayout(m_grid);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("MMCustomIconButton"));
        connect(button, &QPushButton::clicked, this, &TpQLagoonIconWidget::onButtonClick);
        // Five buttons to a row: button 7 lands in row 1, column 2. Its place in m_buttons is the
        // index overlaysPenDown reports.
        m_grid->addWidget(button, i / 5, i % 5, Qt::AlignHCenter);
        m_buttons.push_back(button);
    }
    updateStyle();
}

void TpQLagoonIconWidget::updateStyle() {
    setFixedWidth(scaleByWidgetDpi(300, this));
    m_label->setStyleSheet(preferencesStyle::labelSheet(this));
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(scaleByWidgetDpi(10, this));
}

void TpQLagoonIconWidget::setButtonIcon(const QPixmap& pixmap, int i) {
    QPushButton* target = button(i);
    if (target == nullptr) {
        return;
    }
    // Widgets are sized in device-independent units, so the pixel size is divided by the picture's
    // ratio: 80 by 80 pixels at ratio 2 make a 40 by 40 button. A null pixmap has size zero and
    // shrinks the button to nothing.
    const QSize size = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
    target->setFixedSize(size);
    target->setIconSize(size);
    target->setIcon(QIcon(pixmap));
}

void TpQLagoonIconWidget::onButtonClick() {
    auto* clicked = qobject_cast<QPushButton*>(sender());
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i] == clicked) {
            emit overlaysPenDown(static_cast<unsigned int>(i));
            return;
        }
    }
}

bool TpQLagoonIconWidget::event(QEvent* event) {
    if (isScaleEvent(event)) {
        updateStyle();
    }
    return QFrame::event(event);
}

// ---- the ring of items ------------------------------------------------------------------------------------

TpQMMPushButton::TpQMMPushButton(int32_t index, TpQMMWidget* ring) : QPushButton(ring), m_index(index), m_ring(ring) {}

void TpQMMPushButton::mousePressEvent(QMouseEvent* event) {
    // The ring decides; the button's own pressed look and clicked signal stay out.
    event->accept();
    // The signal goes out on the press, not the release, and for whichever mouse button was
    // pressed.
    emit m_ring->mmItemsPenDown(static_cast<unsigned int>(m_index));
}

TpQMMWidget::TpQMMWidget(QWidget* parent) : QFrame(parent) {
    for (int32_t i = 0; i < kButtonCount; ++i) {
        auto* button = new TpQMMPushButton(i, this);
        button->setObjectName(QStringLiteral("MMItemButton"));
        m_buttons.push_back(button);
    }
    updateSize();
}

void TpQMMWidget::updateSize() {
    setFixedSize(scaleByWidgetDpi(160, this), scaleByWidgetDpi(160, this));
    const int side = scaleByWidgetDpi(40, this);
    for (TpQMMPushButton* button : m_buttons) {
        button->setFixedSize(side, side);
    }
}

void TpQMMWidget::setMarkMenu(omMarkMenu* menu) {
    // The menu is not owned and must stay alive while it is set here, because a later scale change
    // reads it again. Null is allowed and hides the buttons.
    m_markMenu = menu;
    updateButtons();
}

void TpQMMWidget::updateButtons() {
    for (int i = 0; i < kButtonCount; ++i) {
        // Places past the end of the menu get no item and are hidden; items after the eighth have
        // no button.
        omMarkItem* item = m_markMenu != nullptr && i < m_markMenu->itemCount() ? m_markMenu->itemAt(i) : nullptr;
        TpQMMPushButton* button = m_buttons[size_t(i)];
        if (item == nullptr) {
            button->hide();
            continue;
        }
        const int a = scaleByWidgetDpi(40, this);
        button->setFixedSize(a, a);
        button->setIconSize(QSize(a, a));
        button->setIcon(QIcon(markItemPixmap(this, item)));
        // An image item's label is its picture's name: the tooltip names the command.
        button->setToolTip(QString::fromStdString(item->tooltip().empty() ? item->label() : item->tooltip()));
        // The angle is in radians and runs counter-clockwise, since the sine is subtracted from a
        // y that grows downwards. At 96 DPI r is 58 and a is 40: angle 0 puts the button's corner
        // at (119, 61), a quarter turn at (61, 3).
        const double r = scaleByWidgetDpi(60, this) - 2;
        const double t = item->position().angle;
        const int x = int(double(width() / 2) + (r * std::cos(t) + 1.0) - double(a / 2));
        const int y = int(double(height() / 2) + (1.0 - r * std::sin(t)) - double(a / 2));
        button->move(x, y);
        button->show();
    }
}

bool TpQMMWidget::event(QEvent* event) {
    if (isScaleEvent(event)) {
        // updateSize must come first: updateButtons places the buttons around the centre it takes
        // from width() and height().
        updateSize();
        updateButtons();
    }
    return QFrame::event(event);
}

// ---- the command tree -------------------------------------------------------------------------------------

TpQMMCommandTreeItem::TpQMMCommandTreeItem(const QString& label, int32_t commandId, QTreeWidgetItem* parent)
    : QTreeWidgetItem(parent), m_commandId(commandId), m_label(label) {
    updateText();
}

TpQMMCommandTreeItem::TpQMMCommandTreeItem(const QString& label, int32_t commandId, QTreeWidget* tree)
    : QTreeWidgetItem(tree), m_commandId(commandId), m_label(label) {
    updateText();
}

void TpQMMCommandTreeItem::updateText() {
    setText(0, m_label);
    setToolTip(0, m_label);
}

QItemSelectionModel::SelectionFlags TpQMMCommandTree::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // The base class could clear the selection for a heading although the heading cannot be
    // selected itself. A press on empty space has an invalid index and goes to the base class.
    if (index.isValid() && !index.flags().testFlag(Qt::ItemIsSelectable)) {
        return QItemSelectionModel::NoUpdate;
    }
    return QTreeWidget::selectionCommand(index, event);
}

// Each entry's position is its index in places, and id 0 marks an empty place. With ids 5, 7 and 9
// at positions 0, 2 and 2, the map's id order puts 5 at 0 and 7 at 2; 9 finds its place taken and
// is appended, and the empty place 1 is skipped. Items are added to what the tree already holds.
void fillCommandTree(QTreeWidget* tree, const std::map<int32_t, TpLagoonCommandEntry>& commandList) {
    struct Slot {
        QString label;
        int32_t id = 0;
    };
    const size_t n = commandList.size();
    std::vector<Slot> places(n);
    std::vector<Slot> unplaced;
    for (const auto& [id, entry] : commandList) {
        const Slot slot{omStringToQString(entry.label), id};
        const bool fits = entry.position >= 0 && size_t(entry.position) < n && places[size_t(entry.position)].id == 0;
        if (fits) {
            places[size_t(entry.position)] = slot;
        } else {
            // A position out of range, or one already taken, would lose the entry or another one.
            qWarning().noquote() << "lagoon preferences: command" << id << "has no free place" << entry.position
                                 << "in the command tree";
            unplaced.push_back(slot);
        }
    }
    places.insert(places.end(), unplaced.begin(), unplaced.end());
    QTreeWidgetItem* heading = nullptr;
    for (const Slot& slot : places) {
        if (slot.id == 0) {
            continue;
        }
        // A command joins the last heading seen, or the top level when none came before it, so
        // appended commands fall under the last heading too. The parent owns the new item, which
        // is why the pointer is not kept.
        if (isCommandItemId(slot.id) && heading != nullptr) {
            new TpQMMCommandTreeItem(slot.label, slot.id, heading);
        } else if (isCommandItemId(slot.id)) {
            new TpQMMCommandTreeItem(slot.label, slot.id, tree);
        } else {
            heading = new TpQMMCommandTreeItem(slot.label, slot.id, tree);
            heading->setFlags(heading->flags() & ~Qt::ItemIsSelectable);
        }
    }
    tree->setHeaderLabel(localized(u"Command"));
}

int32_t selectedTreeCommand(QTreeWidget* tree) {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    auto* item = selected.isEmpty() ? nullptr : dynamic_cast<TpQMMCommandTreeItem*>(selected.front());
    return item != nullptr ? item->commandId() : -1;
}

// The search is recursive because commands sit below their headings, and it looks in column 0,
// where updateText puts the label.
void selectCommandInTree(QTreeWidget* tree, const QString& label, int32_t commandId) {
    // Labels are matched as they are: a hotkey such as "[" in one is no pattern.
    const QList<QTreeWidgetItem*> found =
        tree->findItems(label, Qt::MatchFixedString | Qt::MatchCaseSensitive | Qt::MatchRecursive, 0);
    for (QTreeWidgetItem* candidate : found) {
        auto* item = dynamic_cast<TpQMMCommandTreeItem*>(candidate);
        if (item != nullptr && item->commandId() == commandId) {
            tree->setCurrentItem(item);
            return;
        }
    }
}

QString selectedTreeLabel(QTreeWidget* tree) {
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    auto* item = selected.isEmpty() ? nullptr : dynamic_cast<TpQMMCommandTreeItem*>(selected.front());
    return item != nullptr ? item->label() : QString();
}
