#pragma once
// The General page (id 0): importing images, pen mode and pixel preview, the undo queue size, the
// interface language, two graphics switches, the default save format, file options, auto-save of the
// recovery file and what Page Up does. Values are written only on OK; the language and the two
// graphics switches take effect at the next start.

#include <vector>

#include "UI/Dialogs/Preferences/PreferencesTab.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class TpPreferencesValues;

class TpQPreferencesGeneralTab : public TpQPreferencesTab {
    Q_OBJECT
public:
    TpQPreferencesGeneralTab(TpPreferencesValues* values, QWidget* parent);

    int tabId() const override { return kGeneral; }
    void loadValues() override;
    bool applyValues() override;
    bool validateValues() override { return checkUndoQueueSize(); }
    void updateStyleSheet() override;

    // The spin box's text (not its committed value) through the shared check; a refused value is
    // replaced after a warning.
    bool checkUndoQueueSize();
    void fillLanguages();
    void applyLanguage();

    QSpinBox* undoSpinBox() const { return m_undoSpin; }
    QComboBox* languageBox() const { return m_language; }
    QCheckBox* pixelPreviewBox() const { return m_pixelPreview; }
    QCheckBox* addImageBox() const { return m_addImage; }
    QRadioButton* psdButton() const { return m_psd; }
    QRadioButton* pagePreviousButton() const { return m_pagePrevious; }
    QLabel* learnMoreLabel() const { return m_learnMore; }

public slots:
    void onUndoQueueSizeChanged();

private:
    TpPreferencesValues* m_values;
    QGridLayout* m_optionLayout;
    QGroupBox* m_optionGroup;
    QCheckBox* m_addImage;
    QCheckBox* m_penMode;
    QCheckBox* m_pixelPreview;
    QCheckBox* m_verifyTif;
    QGroupBox* m_undoGroup;
    QGridLayout* m_undoLayout;
    QLabel* m_undoLabel;
    QLabel* m_undoHint;
    QSpinBox* m_undoSpin;
    QGroupBox* m_languageGroup;
    QVBoxLayout* m_languageLayout;
    std::vector<int> m_languageIds;
    QComboBox* m_language;
    QGroupBox* m_graphicsGroup;
    QVBoxLayout* m_graphicsLayout;
    QCheckBox* m_rotateCanvas;
    QCheckBox* m_fastSwap;
    QGroupBox* m_saveFormatGroup;
    QGridLayout* m_saveFormatLayout;
    QRadioButton* m_tif;
    QLabel* m_tifLabel;
    QRadioButton* m_psd;
    QLabel* m_psdLabel;
    QLabel* m_learnMore;
    QGroupBox* m_fileGroup;
    QVBoxLayout* m_fileLayout;
    QCheckBox* m_backupFiles;
    QCheckBox* m_incrementalNames;
    QGroupBox* m_recoveryGroup;
    QVBoxLayout* m_recoveryLayout;
    QCheckBox* m_autoSave;
    QGroupBox* m_pageUpGroup;
    QVBoxLayout* m_pageUpLayout;
    QRadioButton* m_pageNext;
    QRadioButton* m_pagePrevious;
    bool m_correcting = false;
};
