#pragma once
// The Hotkeys page (id 3). Its key binding editor is not here yet: the page stays empty, keeps the
// dialog's tab order and ids, and never reports a change (issue 139 fills it).

#include "UI/Dialogs/Preferences/PreferencesTab.h"

class TpQPreferencesHotkeysTab : public TpQPreferencesTab {
    Q_OBJECT
public:
    explicit TpQPreferencesHotkeysTab(QWidget* parent);

    int tabId() const override { return kHotkeys; }
    void loadValues() override {}
    bool applyValues() override { return true; }
    void updateStyleSheet() override {}

signals:
    void hotkeysDirty();
};
