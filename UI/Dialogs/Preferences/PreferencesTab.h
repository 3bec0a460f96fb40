#pragma once
// TpQPreferencesTab: the abstract page of the preferences dialog. The dialog loads every page after
// building them, asks the current page whether it may be left (a tab click, OK) and the others whether
// their entries are acceptable, then has every page write its values in tab order. A page restyles
// itself when the scale-change event reaches it.
//
// TpQPreferencesTabBar and TpQPreferencesTabWidget: the dialog's tab bar, which lets a press through
// only while the current page may be left, and the tab widget that carries it.
//
// Every size is given at 96 DPI and scaled by the DPI of the page's monitor. Main thread only.

#include <QMargins>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

class TpQPreferencesDialog;

class TpQPreferencesTab : public QWidget {
    Q_OBJECT
public:
    // Fixed page ids, also the tab order.
    enum Id : int { kGeneral = 0, kBrush = 1, kCanvas = 2, kHotkeys = 3, kLagoon = 4, kFactoryDefaults = 5 };

    explicit TpQPreferencesTab(QWidget* parent);

    virtual int tabId() const = 0;
    // The dialog gives the page layout 8 scaled pixels on every side.
    virtual bool usesDefaultMargins() const { return true; }
    // The margins pages give their group layouts: 11 scaled pixels.
    virtual QMargins contentMargins();
    // The dialog shows its reset button with this text while the page is current.
    virtual bool hasResetButton() const { return false; }
    virtual QString resetButtonText() const { return QString(); }
    // From the reset button (false) or after the reset of all preferences (true).
    virtual void resetToDefaults(bool fromFactoryReset) { (void)fromFactoryReset; }
    virtual void loadValues() = 0;
    // False stops OK.
    virtual bool applyValues() = 0;
    virtual bool canLeaveTab() { return validateValues(); }
    virtual bool canCancel() { return true; }
    virtual bool validateValues() { return true; }
    virtual void updateStyleSheet() = 0;

protected:
    bool event(QEvent* event) override;
    int scaled(int pixels);
};

class TpQPreferencesTabBar : public QTabBar {
    Q_OBJECT
public:
    TpQPreferencesTabBar(TpQPreferencesDialog* dialog, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TpQPreferencesDialog* m_dialog;
};

class TpQPreferencesTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TpQPreferencesTabWidget(TpQPreferencesDialog* dialog);

    TpQPreferencesTabBar* preferencesTabBar() const { return m_tabBar; }

private:
    TpQPreferencesDialog* m_dialog;
    TpQPreferencesTabBar* m_tabBar;
};

// The shared look of the pages.
namespace preferencesStyle {

// The English text through the resource manager's localisation lookup.
QString localized(const char16_t* english);
// The drop-down list's sheet: border, sizes, background, the arrow picture ("@2x" above scale 1).
// withWidth also fixes the width at 100 scaled pixels.
QString comboBoxSheet(QWidget* widget, bool withWidth);
// A caption's sheet: 11 scaled pixels of text.
QString labelSheet(QWidget* widget);
// The vertical scroll bar of the pages' lists: a narrow grey handle in a light groove.
QString verticalScrollBarSheet(QWidget* widget);

}  // namespace preferencesStyle
