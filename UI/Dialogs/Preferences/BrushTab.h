#pragma once
// The Brush page (id 1): what a drag of the brush puck changes, which colour components the colour puck
// changes (at least one stays ticked), a single-column brush palette, and the pen tablet interface of
// the next start, with the interface in use now.

#include "UI/Dialogs/Preferences/PreferencesTab.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;
class TpPreferencesValues;

class TpQPreferencesBrushTab : public TpQPreferencesTab {
    Q_OBJECT
public:
    TpQPreferencesBrushTab(TpPreferencesValues* values, QWidget* parent);

    int tabId() const override { return kBrush; }
    void loadValues() override;
    bool applyValues() override;
    void updateStyleSheet() override;

    QRadioButton* sizeOnlyButton() const { return m_sizeOnly; }
    QRadioButton* sizeOrOpacityButton() const { return m_sizeOrOpacity; }
    QCheckBox* luminanceBox() const { return m_luminance; }
    QCheckBox* saturationBox() const { return m_saturation; }
    QCheckBox* singleColumnBox() const { return m_singleColumn; }
    QRadioButton* pointerButton() const { return m_pointer; }
    QRadioButton* wintabButton() const { return m_wintab; }
    QLabel* activeLabel() const { return m_active; }

public slots:
    void onLuminanceStateChanged(int state);
    void onSaturationStateChanged(int state);

private:
    QGroupBox* m_puckGroup;
    QVBoxLayout* m_puckLayout;
    QRadioButton* m_sizeOnly;
    QRadioButton* m_sizeOrOpacity;
    QVBoxLayout* m_colorLayout;
    QGroupBox* m_colorGroup;
    QCheckBox* m_luminance;
    QCheckBox* m_saturation;
    QGroupBox* m_paletteGroup;
    QVBoxLayout* m_paletteLayout;
    QCheckBox* m_singleColumn;
    QGroupBox* m_tabletGroup;
    QVBoxLayout* m_tabletLayout;
    QRadioButton* m_pointer;
    QRadioButton* m_wintab;
    QLabel* m_active;
    TpPreferencesValues* m_values;
};
