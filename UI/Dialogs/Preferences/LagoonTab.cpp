/*
 * Lays out the lagoon picture, the button-picture choices, the item ring and the command tree, and
 * turns their signals into calls on the TpPreferencesLagoon. Control runs in one direction:
 * choosing a menu refills the ring, the ring's highlighted item selects a command in the tree, and
 * a command selected in the tree is written to that item. The last step also runs when the page
 * itself moves the tree's selection, so m_selectingCommand marks those moves. The lagoon pointer
 * may be null, and the handlers then do nothing.
 */
#include "UI/Dialogs/Preferences/LagoonTab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include "Base/QtText.h"
#include "Canvas/Input/PenEvent.h"
#include "Canvas/MarkingMenus/MarkMenu.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Preferences/LagoonWidgets.h"
#include "UI/Dialogs/Preferences/PreferencesLagoon.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

using preferencesStyle::localized;

// The pictures and the tree's commands are filled in here; the ring's menu and the tree's
// selection wait for loadValues.
TpQPreferencesLagoonTab::TpQPreferencesLagoonTab(TpPreferencesLagoon* lagoon, QWidget* parent)
    : TpQPreferencesTab(parent),
      m_lagoon(lagoon),
      m_menuLocationLabel(new QLabel(localized(u"Select Menu Location:"), this)),
      m_toolsLabel(new QLabel(localized(u"Default Quillstead Tools:"), this)),
      m_lagoonWidget(new TpQLagoonWidget(this)),
      m_iconWidget(new TpQLagoonIconWidget(this)),
      m_itemRing(new TpQMMWidget(this)),
      m_commandTree(new TpQMMCommandTree(this)) {
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));

    auto* topLayout = new QHBoxLayout();
    topLayout->setObjectName(QStringLiteral("topLayout"));
    topLayout->addWidget(m_lagoonWidget);
    topLayout->addStretch();
    topLayout->addWidget(m_iconWidget);
    mainLayout->addLayout(topLayout, 1);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setStyleSheet(QStringLiteral("color: lightgray;"));
    mainLayout->addWidget(separator, 1);

    auto* bottomLayout = new QHBoxLayout();
    bottomLayout->setObjectName(QStringLiteral("bottomLayout"));
    auto* ringColumn = new QVBoxLayout();
    ringColumn->setObjectName(QStringLiteral("mmWidgetLayout"));
    ringColumn->setContentsMargins(0, 0, 0, 0);
    m_menuLocationLabel->setObjectName(QStringLiteral("preferencesLabelBold"));
    ringColumn->addWidget(m_menuLocationLabel);
    ringColumn->addWidget(m_itemRing);
    ringColumn->addStretch();
    auto* treeColumn = new QVBoxLayout();
    treeColumn->setObjectName(QStringLiteral("mmTreeLayout"));
    treeColumn->setContentsMargins(0, 0, 0, 0);
    m_toolsLabel->setObjectName(QStringLiteral("preferencesLabelBold"));
    treeColumn->addWidget(m_toolsLabel);
    treeColumn->addWidget(m_commandTree);
    bottomLayout->addLayout(ringColumn);
    bottomLayout->addLayout(treeColumn);
    // The stretch factors 1, 1 and 10 give this part most of the spare height.
    mainLayout->addLayout(bottomLayout, 10);

    connect(m_lagoonWidget, &TpQLagoonWidget::penDown, this, &TpQPreferencesLagoonTab::onLagoonPenDown);
    connect(m_iconWidget, &TpQLagoonIconWidget::overlaysPenDown, this, &TpQPreferencesLagoonTab::onOverlaysPenDown);
    connect(m_itemRing, &TpQMMWidget::mmItemsPenDown, this, &TpQPreferencesLagoonTab::onMMItemsPenDown);
    connect(m_commandTree, &QTreeWidget::itemSelectionChanged, this, &TpQPreferencesLagoonTab::onSelectedMMCmdChanged);

    if (m_lagoon != nullptr) {
        fillCommandTree(m_commandTree, m_lagoon->commandList());
    }
    // Has to follow the filling of the tree, since expandAll acts on the items present at the
    // time.
    m_commandTree->expandAll();
    updateStyleSheet();
    // The dialog took its native window before it built the pages, so the window handle is there.
    if (QWindow* window = this->window()->windowHandle()) {
        // Connected once, to the window the page has now. Without a window handle, the scale
        // factor event handled in event() still brings a restyle.
        connect(window, &QWindow::screenChanged, this, &TpQPreferencesLagoonTab::screenChanged);
    }
}

// ---- the page contract ------------------------------------------------------------------------------------

QString TpQPreferencesLagoonTab::resetButtonText() const {
    // Looked up at the first request and then kept, hence the mutable member in a const method.
    if (m_resetText.isEmpty()) {
        m_resetText = localized(u"Reset");
    }
    return m_resetText;
}

void TpQPreferencesLagoonTab::resetToDefaults(bool fromFactoryReset) {
    // The reset of all preferences resets the lagoon through the controller and reloads the page.
    if (fromFactoryReset || m_lagoon == nullptr) {
        return;
    }
    // The working copy is reset before loadValues reads it again; the other way round the page
    // would go on showing the old menus.
    m_lagoon->resetToDefaults();
    emit lagoonDirty();
    loadValues();
}

void TpQPreferencesLagoonTab::updateStyleSheet() {
    // The scale goes to the working copy first, because the pictures fetched below come from it.
    if (m_lagoon != nullptr) {
        m_lagoon->setScale(dpiScaleForWidget(this));
    }
    refreshPreview();
    refreshButtonIcons();
    const QString labelSheet = preferencesStyle::labelSheet(this);
    m_menuLocationLabel->setStyleSheet(labelSheet);
    m_toolsLabel->setStyleSheet(labelSheet);
    m_commandTree->verticalScrollBar()->setStyleSheet(preferencesStyle::verticalScrollBarSheet(this));
    // 26 at 96 DPI, so 39 at 144 DPI.
    m_commandTree->header()->setFixedHeight(scaled(26));
}

void TpQPreferencesLagoonTab::screenChanged(QScreen*) {
    updateStyleSheet();
}

// The restyle does not consume the event; the base class still gets it.
bool TpQPreferencesLagoonTab::event(QEvent* event) {
    if (event->type() == TpQScaleFactorChangedEvent::eventType()) {
        updateStyleSheet();
    }
    return TpQPreferencesTab::event(event);
}

// ---- showing the working copy -----------------------------------------------------------------------------

void TpQPreferencesLagoonTab::refreshPreview() {
    if (m_lagoon == nullptr) {
        return;
    }
    QPixmap pixmap = pixmapFromImage(m_lagoon->lagoonImage(), true);
    // Marks the picture's pixels as device pixels. At a ratio of 2 a picture 400 pixels wide then
    // takes 200 logical units; without this it would be drawn at twice the size.
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_lagoonWidget->setPixmap(pixmap);
}

void TpQPreferencesLagoonTab::refreshButtonIcons() {
    if (m_lagoon == nullptr) {
        return;
    }
    // The set's index serves as the icon's position, and onOverlaysPenDown passes the index it
    // receives to applyButtonSet, so the two numberings have to stay the same.
    for (int32_t i = 0; i < m_lagoon->buttonSetCount(); ++i) {
        QPixmap pixmap = pixmapFromImage(m_lagoon->buttonSetImage(i), true);
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        m_iconWidget->setButtonIcon(pixmap, i);
    }
}

// Shows the current menu from the top down: preview, ring, then tree. It does not emit lagoonDirty
// itself, which leaves that to the callers that made a change.
void TpQPreferencesLagoonTab::refreshSelection() {
    refreshPreview();
    m_itemRing->setMarkMenu(m_lagoon != nullptr ? m_lagoon->currentMarkMenu() : nullptr);
    onSelectedMMItemChanged();
}

void TpQPreferencesLagoonTab::refreshAll() {
    refreshSelection();
    refreshButtonIcons();
}

// ---- the user's actions -----------------------------------------------------------------------------------

void TpQPreferencesLagoonTab::onLagoonPenDown(QPoint& point) {
    // The position alone comes from the click; the remaining values are fixed.
    const TpPenEvent event(float(point.x()), float(point.y()), 0.0f, 0.0f, 0.0f, 0.0f, 0, 1, 1.0f);
    // Choosing a menu changes nothing.
    if (m_lagoon != nullptr && m_lagoon->selectMenuAt(event)) {
        refreshSelection();
    }
}

void TpQPreferencesLagoonTab::onOverlaysPenDown(unsigned int inOverlayIndex) {
    // The preview shows the menu's button, so it is drawn again; the choices in the icon widget
    // stay the same and are not rebuilt.
    if (m_lagoon != nullptr && m_lagoon->applyButtonSet(int32_t(inOverlayIndex))) {
        refreshSelection();
        emit lagoonDirty();
    }
}

void TpQPreferencesLagoonTab::onMMItemsPenDown(unsigned int mmItemId) {
    // The menu stays the same, so the ring updates its buttons instead of being given a menu
    // again, and the tree then follows the new item.
    if (m_lagoon != nullptr && m_lagoon->selectItem(int32_t(mmItemId))) {
        m_itemRing->updateButtons();
        onSelectedMMItemChanged();
    }
}

void TpQPreferencesLagoonTab::onSelectedMMItemChanged() {
    omMarkMenu* menu = m_lagoon != nullptr ? m_lagoon->currentMarkMenu() : nullptr;
    omMarkItem* item = menu != nullptr ? menu->highlightedItem() : nullptr;
    if (item == nullptr) {
        return;
    }
    // An item was found, so m_lagoon is not null here. An item whose id is not in the list leaves
    // the tree's selection as it is.
    const std::map<int32_t, TpLagoonCommandEntry>& list = m_lagoon->commandList();
    const auto entry = list.find(item->id());
    if (entry == list.end()) {
        return;
    }
    // Showing the item's command is no change of it.
    m_selectingCommand = true;
    // The selection signal arrives during this call, so the flag has to be set before it and
    // cleared right after. onSelectedMMCmdChanged still runs and writes the item's own command id
    // back, but emits no lagoonDirty.
    selectCommandInTree(m_commandTree, omStringToQString(entry->second.label), item->id());
    m_selectingCommand = false;
}

void TpQPreferencesLagoonTab::onSelectedMMCmdChanged() {
    const int32_t id = selectedTreeCommand(m_commandTree);
    // An id of 0 or below assigns nothing, so the item keeps its command.
    if (id <= 0 || m_lagoon == nullptr) {
        return;
    }
    // The command is stored before the ring is given the menu again, so that the ring shows the
    // new one.
    m_lagoon->setSelectedItemCommand(id);
    m_itemRing->setMarkMenu(m_lagoon->currentMarkMenu());
    if (!m_selectingCommand) {
        emit lagoonDirty();
    }
}
