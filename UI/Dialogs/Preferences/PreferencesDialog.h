#pragma once
// TpQPreferencesDialog: the modal preferences dialog with its six pages (General, Brush, Canvas, Hotkeys,
// Lagoon, Factory Defaults), OK and Cancel, the reset button of the pages that have one, and the overlay
// label shown while a factory reset runs. Nothing reaches the live preferences before OK: OK asks the
// current page whether it may be left and every other page whether its entries are acceptable, then
// has each page write its values in tab order and tells the preference listeners. The factory resets
// and the backups act at once and are not undone by Cancel.
//
// Every size is given at 96 DPI and scaled by the DPI of the dialog's monitor. Main thread only.

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

#include "XML/UserPreferences.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class TpPreferencesController;
class TpQPreferencesTab;
class TpQPreferencesTabWidget;

class TpQPreferencesDialog;

// One page and its untranslated tab title.
struct TpPreferencesPage {
    const char16_t* title;
    TpQPreferencesTab* page;
};
// Makes the pages of a dialog, in tab order, with the dialog as their parent.
using TpPreferencesPageFactory = std::function<std::vector<TpPreferencesPage>(TpQPreferencesDialog& dialog)>;

class TpQPreferencesDialog : public QDialog {
    Q_OBJECT
public:
    // The six pages of the program unless another factory is given (tests).
    explicit TpQPreferencesDialog(TpPreferencesController* controller, const TpPreferencesPageFactory& pages = {});
    ~TpQPreferencesDialog() override;

    TpQPreferencesTab* findTab(int id) const;
    void reloadTab(int id);
    // Every page for 47; otherwise the Brush page for flag 1 and the Lagoon page for flags 1 or 4.
    void reloadAfterReset(int flags);
    TpQPreferencesTab* currentTab() const;
    TpQPreferencesTabWidget* tabWidget() const { return m_tabs; }
    QPushButton* resetButton() const { return m_resetButton; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QLabel* overlayLabel() const { return m_overlay; }
    // The remembered folder of the backups.
    const omString::IString& backupFolder() const { return m_backupFolder; }
    // Sizes of the dialog and its buttons for the current page at the current scale.
    void applyScaledSizes();

public slots:
    void done(int result) override;
    void accept() override;
    void reject() override;
    void onResetClicked();
    void onCurrentChanged(int index);
    void onResetBrushPaletteAndLib();
    void onResetColorPalette();
    void onResetColorImages();
    void onResetPreferenceSettings();
    void onCreateBackup();
    void onRestoreBackup();
    void onHotkeysDirty();
    void onLagoonDirty();
    void resizeDialog();
    void resizeDialogAfterMouseUp();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::vector<TpPreferencesPage> programPages();
    // The question with an empty title; on Yes the overlay shows while the reset runs.
    bool confirm(const char16_t* question);
    void runFactoryReset(int flags, bool thirdPass);
    void setStaysOnTop(bool on);

    TpPreferencesController* m_controller;
    TpQPreferencesTabWidget* m_tabs = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_resetButton = nullptr;
    QLabel* m_overlay = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    omString::IString& m_backupFolder;
    bool m_onModalStack = false;
};
