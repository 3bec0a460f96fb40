#pragma once
// The Lagoon page (id 4) over the dialog's working copy of the lagoon. The user picks a marking menu by
// clicking its button in the lagoon picture, may give that button another of the button-picture sets,
// picks one of the menu's items in the ring and gives it a command by selecting one in the tree. The
// page holds no values: every action goes straight to the working copy, whose commands are in the live
// marking menus at once; the preferences controller keeps or discards them on OK or Cancel.
//
// lagoonDirty follows a new button picture, a command the user chose and the reset button; never the
// choice of a menu or an item. Every size is given at 96 DPI and scaled by the DPI of the page's
// monitor. Main thread only.

#include <QPoint>
#include <QString>

#include "UI/Dialogs/Preferences/PreferencesTab.h"

class QLabel;
class QScreen;
class TpPreferencesLagoon;
class TpQLagoonIconWidget;
class TpQLagoonWidget;
class TpQMMCommandTree;
class TpQMMWidget;

class TpQPreferencesLagoonTab : public TpQPreferencesTab {
    Q_OBJECT
public:
    TpQPreferencesLagoonTab(TpPreferencesLagoon* lagoon, QWidget* parent);

    int tabId() const override { return kLagoon; }
    bool hasResetButton() const override { return true; }
    QString resetButtonText() const override;
    void resetToDefaults(bool fromFactoryReset) override;
    void loadValues() override { refreshAll(); }
    bool applyValues() override { return true; }
    void updateStyleSheet() override;

    // ---- what tests read ----------------------------------------------------------------------
    TpQLagoonWidget* lagoonWidget() const { return m_lagoonWidget; }
    TpQLagoonIconWidget* iconWidget() const { return m_iconWidget; }
    TpQMMWidget* itemRing() const { return m_itemRing; }
    TpQMMCommandTree* commandTree() const { return m_commandTree; }
    QLabel* menuLocationLabel() const { return m_menuLocationLabel; }

signals:
    void lagoonDirty();

protected:
    bool event(QEvent* event) override;

private slots:
    void screenChanged(QScreen* screen);
    void onLagoonPenDown(QPoint& point);
    void onOverlaysPenDown(unsigned int inOverlayIndex);
    void onMMItemsPenDown(unsigned int mmItemId);
    void onSelectedMMItemChanged();
    void onSelectedMMCmdChanged();

private:
    void refreshPreview();
    void refreshButtonIcons();
    void refreshSelection();
    void refreshAll();

    TpPreferencesLagoon* m_lagoon;
    QLabel* m_menuLocationLabel;
    QLabel* m_toolsLabel;
    TpQLagoonWidget* m_lagoonWidget;
    TpQLagoonIconWidget* m_iconWidget;
    TpQMMWidget* m_itemRing;
    TpQMMCommandTree* m_commandTree;
    mutable QString m_resetText;
    bool m_selectingCommand = false;
};
