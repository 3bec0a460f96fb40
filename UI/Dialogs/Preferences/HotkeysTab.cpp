#include "UI/Dialogs/Preferences/HotkeysTab.h"

#include <QVBoxLayout>

TpQPreferencesHotkeysTab::TpQPreferencesHotkeysTab(QWidget* parent) : TpQPreferencesTab(parent) {
    new QVBoxLayout(this);
}
