#include "UI/Dialogs/Preferences/LagoonTab.h"

#include <QVBoxLayout>

TpQPreferencesLagoonTab::TpQPreferencesLagoonTab(TpPreferencesLagoon* lagoon, QWidget* parent)
    : TpQPreferencesTab(parent), m_lagoon(lagoon) {
    new QVBoxLayout(this);
}
