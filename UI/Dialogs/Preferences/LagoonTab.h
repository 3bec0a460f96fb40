#pragma once
// The Lagoon page (id 4) over the dialog's working copy of the lagoon. Its customisation widgets are not
// here yet: the page stays empty, keeps the dialog's tab order and ids, and never reports a change
// (issue 139 fills it).

#include "UI/Dialogs/Preferences/PreferencesTab.h"

class TpPreferencesLagoon;

class TpQPreferencesLagoonTab : public TpQPreferencesTab {
    Q_OBJECT
public:
    TpQPreferencesLagoonTab(TpPreferencesLagoon* lagoon, QWidget* parent);

    int tabId() const override { return kLagoon; }
    void loadValues() override {}
    bool applyValues() override { return true; }
    void updateStyleSheet() override {}

signals:
    void lagoonDirty();

private:
    TpPreferencesLagoon* m_lagoon;
};
