#pragma once
// The Factory Defaults page (id 5): four factory resets and the backup of the preferences. The page only
// emits; the dialog asks, resets and backs up.

#include "UI/Dialogs/Preferences/PreferencesTab.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;

class TpQPreferencesDefaultTab : public TpQPreferencesTab {
    Q_OBJECT
public:
    explicit TpQPreferencesDefaultTab(QWidget* parent);

    int tabId() const override { return kFactoryDefaults; }
    void loadValues() override {}
    bool applyValues() override { return true; }
    void updateStyleSheet() override;

    // The buttons in row order: the four resets, then Create and Restore.
    QPushButton* button(int row) const { return m_buttons[row]; }

signals:
    void resetBrushPaletteAndLib();
    void resetColorPalette();
    void resetImages();
    void resetPreferenceSettings();
    void createBackup();
    void restoreBackup();

private:
    QGroupBox* m_defaultsGroup;
    QGridLayout* m_defaultsGrid;
    QGroupBox* m_backupGroup;
    QGridLayout* m_backupGrid;
    QLabel* m_labels[6];
    QPushButton* m_buttons[6];
};
