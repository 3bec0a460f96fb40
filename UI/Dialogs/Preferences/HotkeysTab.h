#pragma once
// The Hotkeys page (id 3): the commands by category with their hotkeys in a two-column tree. Making a
// command's hotkey cell current opens the key-capture editor on it; a warning line shows while the
// pressed key cannot be used; Delete empties the open editor and Reset gives it the command's default
// key; the dialog's "Reset All" gives every command its default key. Nothing reaches the hotkey handler
// before OK, which applies the edited keys and reports hotkeysDirty when any changed.
//
// Every size is given at 96 DPI and scaled by the DPI of the page's monitor. Main thread only.

#include <QModelIndex>
#include <QString>

#include "UI/Dialogs/Preferences/PreferencesTab.h"

class QHBoxLayout;
class QHeaderView;
class QLabel;
class QPushButton;
class QTreeView;
class TpQKeyBindingEditorDelegate;
class TpQKeyBindingTreeModel;

class TpQPreferencesHotkeysTab : public TpQPreferencesTab {
    Q_OBJECT
public:
    explicit TpQPreferencesHotkeysTab(QWidget* parent);
    ~TpQPreferencesHotkeysTab() override;

    int tabId() const override { return kHotkeys; }
    bool hasResetButton() const override { return true; }
    QString resetButtonText() const override;
    void resetToDefaults(bool fromFactoryReset) override;
    void loadValues() override {}
    bool applyValues() override;
    bool canLeaveTab() override;
    bool canCancel() override;
    void updateStyleSheet() override;

    // Closes an open editor without committing.
    void cancelKeyEdit();
    // Commits an open editor; false when that asked about a clash, so the page goes on with a row.
    bool settleOpenEditor();

    // ---- what tests read ----------------------------------------------------------------------
    QTreeView* view() const { return m_view; }
    TpQKeyBindingTreeModel* model() const { return m_model; }
    TpQKeyBindingEditorDelegate* delegate() const { return m_delegate; }
    QWidget* errorRow() const { return m_errorRow; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QLabel* warningIcon() const { return m_warningIcon; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* resetButton() const { return m_resetButton; }

signals:
    void hotkeysDirty();

public slots:
    void onDeleteClicked();
    void onResetClicked();

private slots:
    void onCreateEditorRequested(const QModelIndex& index);
    void onRequestEditLater(const QModelIndex& indexToEdit);
    void onEditorClosed();
    void onCheckInputError(int errType);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onItemSingleClicked(const QModelIndex& index);

private:
    void updateEditButtons(const QModelIndex& current);
    bool currentIsEditable() const;
    void loadWarningImage();

    QLabel* m_hintLabel;
    QTreeView* m_view;
    TpQKeyBindingTreeModel* m_model = nullptr;
    TpQKeyBindingEditorDelegate* m_delegate = nullptr;
    QHeaderView* m_header = nullptr;
    QWidget* m_errorRow;
    QHBoxLayout* m_errorLayout;
    QLabel* m_warningIcon;
    QLabel* m_errorLabel;
    QPushButton* m_deleteButton;
    QPushButton* m_resetButton;
    QModelIndex m_editLaterIndex;
    mutable QString m_resetAllText;
};
