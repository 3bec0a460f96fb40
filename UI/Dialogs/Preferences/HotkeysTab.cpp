/*
 * Shows the key bindings in a tree, where the delegate handles the editor and the model carries
 * the changes that applyValues asks it to apply. Making a hotkey cell current starts an edit; the
 * delegate then reports wrong keys, a cell to edit next and the end of the edit through signals.
 * When an edit ends, the page either moves on to the cell kept in m_editLaterIndex or clears the
 * current cell. Leaving the page settles an open editor first, while cancelling drops the edit.
 */
#include "UI/Dialogs/Preferences/HotkeysTab.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "Base/QtText.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Preferences/KeyBindingEditor.h"
#include "UI/Dialogs/Preferences/KeyBindingModel.h"
#include "XML/MessageBox.h"

using preferencesStyle::localized;

// Members are initialised in the order the class declares them, whatever the order here, so
// m_errorRow has to be declared before the layout and labels that take it as their parent.
TpQPreferencesHotkeysTab::TpQPreferencesHotkeysTab(QWidget* parent)
    : TpQPreferencesTab(parent),
      m_hintLabel(new QLabel(this)),
      m_view(new QTreeView(this)),
      m_errorRow(new QWidget(this)),
      m_errorLayout(new QHBoxLayout(m_errorRow)),
      m_warningIcon(new QLabel(m_errorRow)),
      m_errorLabel(new QLabel(m_errorRow)),
      m_deleteButton(new QPushButton(this)),
      m_resetButton(new QPushButton(this)) {
    auto* layout = new QVBoxLayout(this);

    m_hintLabel->setObjectName(QStringLiteral("preferencesLabel"));
    m_hintLabel->setText(localized(u"To change a hotkey, select it and enter the new key(s)."));
    m_hintLabel->setWordWrap(true);
    layout->addWidget(m_hintLabel);

    m_view->setObjectName(QStringLiteral("keyBindingView"));
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setFocusPolicy(Qt::NoFocus);
    // A single click already folds or unfolds a row in onItemSingleClicked; the built-in double
    // click would toggle it once more.
    m_view->setExpandsOnDoubleClick(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Making a hotkey cell current opens its editor.
    m_view->setEditTriggers(QAbstractItemView::CurrentChanged);
    connect(m_view, &QTreeView::clicked, this, &TpQPreferencesHotkeysTab::onItemSingleClicked);
    layout->addWidget(m_view);

    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(scaled(4));
    // The ignored height keeps a wrapped message from making the bottom row taller.
    m_errorRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_errorLayout->setContentsMargins(0, 0, 0, 0);
    m_errorLayout->setSpacing(scaled(4));
    m_errorLayout->addWidget(m_warningIcon, 0);
    m_errorLabel->setObjectName(QStringLiteral("keyBindingErrorMsg"));
    m_errorLabel->setWordWrap(true);
    m_errorLayout->addWidget(m_errorLabel, 2);
    m_errorRow->hide();
    bottom->addWidget(m_errorRow, 0);

    auto* buttons = new QWidget(this);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setSpacing(scaled(6));
    m_deleteButton->setText(localized(u"Delete"));
    m_resetButton->setText(localized(u"Reset"));
    for (QPushButton* button : {m_deleteButton, m_resetButton}) {
        // A click leaves the focus with an open editor.
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(false);
        buttonLayout->addWidget(button);
    }
    connect(m_deleteButton, &QPushButton::clicked, this, &TpQPreferencesHotkeysTab::onDeleteClicked);
    connect(m_resetButton, &QPushButton::clicked, this, &TpQPreferencesHotkeysTab::onResetClicked);
    bottom->addWidget(buttons, 0, Qt::AlignRight);
    layout->addLayout(bottom);

    m_model = new TpQKeyBindingTreeModel(this);
    // Gives the view a new selection model, so the currentChanged connection has to follow it. It
    // also gives the header its columns, which must exist before their resize modes are set.
    m_view->setModel(m_model);
    connect(m_model, &TpQKeyBindingTreeModel::hotkeysDirty, this, &TpQPreferencesHotkeysTab::hotkeysDirty);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TpQPreferencesHotkeysTab::onCurrentChanged);

    m_delegate = new TpQKeyBindingEditorDelegate(this);
    m_view->setItemDelegate(m_delegate);
    connect(m_delegate, &TpQKeyBindingEditorDelegate::requestEditLater, this,
            &TpQPreferencesHotkeysTab::onRequestEditLater);
    connect(m_delegate, &TpQKeyBindingEditorDelegate::editorClosed, this, &TpQPreferencesHotkeysTab::onEditorClosed);
    connect(m_delegate, &TpQKeyBindingEditorDelegate::checkInputError, this,
            &TpQPreferencesHotkeysTab::onCheckInputError);

    m_header = m_view->header();
    m_header->setStretchLastSection(false);
    m_header->setSectionResizeMode(TpQKeyBindingTreeModel::kCommandColumn, QHeaderView::Stretch);
    m_header->setSectionResizeMode(TpQKeyBindingTreeModel::kHotkeyColumn, QHeaderView::Fixed);
    m_header->resizeSection(TpQKeyBindingTreeModel::kHotkeyColumn, scaled(150));

    m_view->expandAll();
    loadWarningImage();
    updateStyleSheet();
}

TpQPreferencesHotkeysTab::~TpQPreferencesHotkeysTab() {
    // The children go after this part of the page: an editor closing with the view must reach no slot here.
    for (QObject* sender : {static_cast<QObject*>(m_view), static_cast<QObject*>(m_view->selectionModel()),
                            static_cast<QObject*>(m_model), static_cast<QObject*>(m_delegate)}) {
        // The null signal and null slot cut every connection from the sender to this page, the
        // forwarded hotkeysDirty included.
        disconnect(sender, nullptr, this, nullptr);
    }
}

// ---- the page contract ------------------------------------------------------------------------------------

QString TpQPreferencesHotkeysTab::resetButtonText() const {
    if (m_resetAllText.isEmpty()) {
        m_resetAllText = localized(u"Reset All");
    }
    return m_resetAllText;
}

void TpQPreferencesHotkeysTab::resetToDefaults(bool fromFactoryReset) {
    // An open editor commits and closes as the current cell goes.
    m_view->setCurrentIndex(QModelIndex());
    m_view->clearSelection();
    // A cell can be current again here if closing the editor led onEditorClosed to open another
    // one; that edit is still unfinished, so nothing is reset.
    if (m_view->currentIndex().isValid()) {
        return;
    }
    // A factory reset skips the question; otherwise any answer but OK leaves the bindings as they
    // are.
    if (!fromFactoryReset) {
        const int32_t answer =
            omMessageBox(qStringToIString(localized(u"All hotkeys settings will be reset to factory defaults.")),
                         omString::IString(), kMessageBoxWarning, kMessageBoxOKCancel, kMessageBoxResultCancel);
        if (answer != kMessageBoxResultOK) {
            return;
        }
    }
    m_model->resetAllToDefaults();
}

bool TpQPreferencesHotkeysTab::applyValues() {
    return m_model->applyChanges();
}

bool TpQPreferencesHotkeysTab::canLeaveTab() {
    // The editor is settled first so that validateValues runs with no edit pending, and
    // validateValues is not called at all if settling fails.
    return settleOpenEditor() && validateValues();
}

bool TpQPreferencesHotkeysTab::canCancel() {
    // Drops the edit instead of committing it, unlike canLeaveTab.
    cancelKeyEdit();
    return validateValues();
}

void TpQPreferencesHotkeysTab::cancelKeyEdit() {
    m_delegate->cancelEditing();
}

// Ends an open edit by taking the focus from it. The result is false while a cell still waits in
// m_editLaterIndex, since its editor is yet to open.
bool TpQPreferencesHotkeysTab::settleOpenEditor() {
    if (!m_delegate->editing()) {
        return true;
    }
    // Without an active window the editor loses the focus and commits through the delegate.
    QWidget* active = QApplication::activeWindow();
    QApplication::setActiveWindow(nullptr);
    if (m_delegate->editing() && m_delegate->editor() != nullptr) {
        // A platform that moved no focus: the editor gives it up itself.
        m_delegate->editor()->clearFocus();
    }
    // The former window is made active again only if no other has become active in the meantime.
    if (active != nullptr && QApplication::activeWindow() == nullptr) {
        QApplication::setActiveWindow(active);
    }
    return !m_editLaterIndex.isValid();
}

// ---- the user's actions -----------------------------------------------------------------------------------

void TpQPreferencesHotkeysTab::onItemSingleClicked(const QModelIndex& index) {
    if (m_view->isExpanded(index)) {
        m_view->collapse(index);
    } else {
        m_view->expand(index);
    }
}

void TpQPreferencesHotkeysTab::onCurrentChanged(const QModelIndex& current, const QModelIndex&) {
    updateEditButtons(current);
}

void TpQPreferencesHotkeysTab::updateEditButtons(const QModelIndex& current) {
    // A message about a wrong key belongs to the cell that was current before.
    m_errorRow->hide();
    // An invalid index has a null model, so the pointer is tested before flags is called through
    // it. Without a current cell both buttons are therefore off.
    const bool editable = current.column() == TpQKeyBindingTreeModel::kHotkeyColumn && current.model() != nullptr &&
                          current.model()->flags(current).testFlag(Qt::ItemIsEditable);
    m_deleteButton->setEnabled(editable);
    m_resetButton->setEnabled(editable);
}

void TpQPreferencesHotkeysTab::onCheckInputError(int errType) {
    switch (errType) {
    case TpQKeyBindingEditorDelegate::InputReservedKey:
        m_errorLabel->setText(localized(u"The key pressed cannot be used as a hotkey."));
        m_errorRow->show();
        break;
    case TpQKeyBindingEditorDelegate::InputNotSingleKey:
        m_errorLabel->setText(localized(u"Your input key won't work. It must be only one character."));
        m_errorRow->show();
        break;
    // Any other code takes an earlier message away.
    default: m_errorRow->hide(); break;
    }
}

bool TpQPreferencesHotkeysTab::currentIsEditable() const {
    const QModelIndex current = m_view->currentIndex();
    return current.row() >= 0 && current.column() >= 0 && current.model() != nullptr &&
           current.model()->flags(current).testFlag(Qt::ItemIsEditable);
}

void TpQPreferencesHotkeysTab::onDeleteClicked() {
    if (currentIsEditable()) {
        // Acts on the open editor through the delegate, which is why the button takes no focus: a
        // click that did would end the edit first.
        m_delegate->clearEditor();
    }
}

void TpQPreferencesHotkeysTab::onResetClicked() {
    if (currentIsEditable()) {
        m_delegate->resetEditor();
    }
}

void TpQPreferencesHotkeysTab::onRequestEditLater(const QModelIndex& indexToEdit) {
    // Only remembered here; onEditorClosed opens the next editor once the present one has gone.
    m_editLaterIndex = indexToEdit;
}

void TpQPreferencesHotkeysTab::onEditorClosed() {
    const QModelIndex index = m_editLaterIndex;
    // Cleared before the next editor opens, so that a later close doesn't bring up the same cell
    // again.
    m_editLaterIndex = QModelIndex();
    if (index.isValid()) {
        onCreateEditorRequested(index);
        return;
    }
    // With no current cell, a click on the cell just edited counts as a change again and reopens
    // its editor through the CurrentChanged trigger.
    m_view->setCurrentIndex(QModelIndex());
    m_view->clearSelection();
}

void TpQPreferencesHotkeysTab::onCreateEditorRequested(const QModelIndex& index) {
    if (index.model() == nullptr) {
        return;
    }
    // The index may lie in another column of the row; the edit belongs in the hotkey column.
    const QModelIndex target = index.siblingAtColumn(TpQKeyBindingTreeModel::kHotkeyColumn);
    // Read before setCurrentIndex, since afterwards the comparison could no longer tell whether
    // the cell changed.
    const QModelIndex remembered = m_view->currentIndex();
    m_view->setCurrentIndex(target);
    if (target == remembered) {
        // No change of the current cell, so the view opened no editor.
        m_view->edit(target);
    }
}

// ---- look -------------------------------------------------------------------------------------------------

void TpQPreferencesHotkeysTab::loadWarningImage() {
    // The image is sized in device pixels: a side of 22 at scale 1.5 gives 33, and the pixel ratio
    // set below shows those 33 as 22 again.
    const float scale = dpiScaleForWidget(this);
    // The label's contents are the square its style sheet gives it.
    const int side = int(float(scaled(22)) * scale + 0.5f);
    QImage image(scale > 1.0f ? QStringLiteral(":/Images/Preferences/preference_warning@2x.png")
                              : QStringLiteral(":/Images/Preferences/preference_warning"));
    // An image that could not be loaded is not scaled, and the label stays empty.
    if (!image.isNull() && image.size() != QSize(side, side)) {
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(scale);
    m_warningIcon->setPixmap(pixmap);
    m_warningIcon->setAlignment(Qt::AlignCenter);
}

void TpQPreferencesHotkeysTab::updateStyleSheet() {
    m_hintLabel->setStyleSheet(preferencesStyle::labelSheet(this));
    // A Fixed section keeps its width until it is resized in code, so a new scale has to be
    // applied here.
    m_header->resizeSection(TpQKeyBindingTreeModel::kHotkeyColumn, scaled(150));
    m_view->setStyleSheet(QStringLiteral("QTreeView#keyBindingView::item {\n height: %1px; \n} \n").arg(scaled(21)));
    m_view->verticalScrollBar()->setStyleSheet(preferencesStyle::verticalScrollBarSheet(this));
    m_errorLayout->setSpacing(scaled(4));
    loadWarningImage();
    // Equal minimum and maximum sizes pin the label to a square. Its 22 must match the one in
    // loadWarningImage, or the image would no longer fit the label.
    m_warningIcon->setStyleSheet(
        QStringLiteral("QLabel { \n min-height: %1px; \n max-height: %1px; \n min-width: %2px; \n max-width: %2px; \n} \n")
            .arg(scaled(22))
            .arg(scaled(22)));
    const QString buttonSheet =
        QStringLiteral("QPushButton { \n height: %1px; \n font-size: %2px; \n} \n").arg(scaled(14)).arg(scaled(11));
    m_deleteButton->setStyleSheet(buttonSheet);
    m_resetButton->setStyleSheet(buttonSheet);
}
