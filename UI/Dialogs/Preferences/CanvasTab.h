#pragma once
// The Canvas page (id 2): the defaults File > New uses, either the canvas window's size or a width and a
// height in pixels, inches, centimetres or millimetres, with a resolution per inch, centimetre or
// millimetre. An entry is checked when its field is left and again on OK: each side 16..30000 pixels
// after rounding, the area at most 100,000,000 pixels, the resolution 0.001..100000. An entry outside
// is replaced by the nearest allowed value (the resolution by its unit's default) and a message says so.
//
// Numbers are read and shown in the user's locale.

#include "UI/Dialogs/Preferences/PreferencesTab.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class TpPreferencesValues;

class TpQPreferencesCanvasTab : public TpQPreferencesTab {
    Q_OBJECT
public:
    TpQPreferencesCanvasTab(TpPreferencesValues* values, QWidget* parent);

    int tabId() const override { return kCanvas; }
    void loadValues() override;
    bool applyValues() override;
    bool validateValues() override;
    void updateStyleSheet() override;

    QCheckBox* windowSizeBox() const { return m_useWindowSize; }
    QLineEdit* widthField() const { return m_width; }
    QLineEdit* heightField() const { return m_height; }
    QLineEdit* resolutionField() const { return m_resolution; }
    QComboBox* widthUnitList() const { return m_widthUnit; }
    QComboBox* heightUnitList() const { return m_heightUnit; }
    QComboBox* resolutionUnitList() const { return m_resolutionUnit; }

    // A size with its unit's decimals (pixels 0; inches 4, cm 3, mm 2 without trailing zeros), a
    // resolution with 3 decimals without trailing zeros; in the user's locale.
    static QString formatSize(double value, int unit);
    static QString formatResolution(double value);
    // The field's number in the user's locale; 0 for text that is no number.
    static double readNumber(const QLineEdit* field);

public slots:
    void onUseWindowSizeStateChanged();
    void onWidthChanged();
    void onHeightChanged();
    void onResolutionChanged();
    void onResolutionUnitChanged();

private:
    enum class Field { width, height, resolution };
    bool validateField(Field field);
    bool checkArea(Field edited);

    TpPreferencesValues* m_values;
    QGridLayout* m_grid;
    QGroupBox* m_group;
    QCheckBox* m_useWindowSize;
    QLabel* m_widthLabel;
    QLabel* m_heightLabel;
    QLabel* m_resolutionLabel;
    QLineEdit* m_width;
    QLineEdit* m_height;
    QLineEdit* m_resolution;
    QComboBox* m_widthUnit;
    QComboBox* m_heightUnit;
    QComboBox* m_resolutionUnit;
    int m_lastResolutionUnit = -1;
    bool m_busy = false;
};
