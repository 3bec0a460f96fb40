/*
 * Lays out labelled buttons from the table kRows and passes each click on as a signal of the page,
 * so nothing is reset or backed up here. The constructor walks the table once: entries 0 to 3 go
 * into the first group, 4 and 5 into the second. An entry's index is also its index in m_labels
 * and m_buttons, which updateStyleSheet walks again to size the widgets.
 */
#include "UI/Dialogs/Preferences/DefaultTab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using preferencesStyle::localized;

namespace {

struct Row {
    const char16_t* label;
    const char16_t* button;
    int gridRow;
    // Signal of the page that a click emits; the checked flag of clicked is dropped because these
    // signals take no argument.
    void (TpQPreferencesDefaultTab::*signal)();
};

// Rows 3 and 4 of the reset grid stay empty.
const Row kRows[6] = {
    {u"Reset Brush Palette and Library", u"Reset", 0, &TpQPreferencesDefaultTab::resetBrushPaletteAndLib},
    {u"Reset Custom Color palettes", u"Reset", 1, &TpQPreferencesDefaultTab::resetColorPalette},
    {u"Reset Custom Color images", u"Reset", 2, &TpQPreferencesDefaultTab::resetImages},
    {u"Reset all", u"Reset", 5, &TpQPreferencesDefaultTab::resetPreferenceSettings},
    {u"Create a Preferences backup", u"Create", 0, &TpQPreferencesDefaultTab::createBackup},
    {u"Restore a Preferences backup (Quillstead will restart)", u"Restore", 1, &TpQPreferencesDefaultTab::restoreBackup},
};

}  // namespace

TpQPreferencesDefaultTab::TpQPreferencesDefaultTab(QWidget* parent) : TpQPreferencesTab(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    m_defaultsGroup = new QGroupBox(localized(u"Factory Defaults"), this);
    m_defaultsGrid = new QGridLayout(m_defaultsGroup);
    m_backupGroup = new QGroupBox(localized(u"Backup"), this);
    m_backupGrid = new QGridLayout(m_backupGroup);
    for (int i = 0; i < 6; ++i) {
        const Row& row = kRows[i];
        // The position in kRows decides the group: entry 3 lands in grid row 5 of the first group,
        // and entry 4 starts again at row 0 of the second.
        QGroupBox* group = i < 4 ? m_defaultsGroup : m_backupGroup;
        QGridLayout* grid = i < 4 ? m_defaultsGrid : m_backupGrid;
        m_labels[i] = new QLabel(localized(row.label), group);
        m_buttons[i] = new QPushButton(localized(row.button), group);
        // Enter in the dialog never runs a reset.
        m_buttons[i]->setDefault(false);
        m_buttons[i]->setAutoDefault(false);
        m_buttons[i]->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(m_labels[i], row.gridRow, 0, Qt::AlignLeft);
        grid->addWidget(m_buttons[i], row.gridRow, 1, Qt::AlignRight);
        connect(m_buttons[i], &QPushButton::clicked, this, row.signal);
    }
    layout->addWidget(m_defaultsGroup);
    layout->addWidget(m_backupGroup);
    // Comes last because it dereferences the grid, both groups and all six labels and buttons.
    updateStyleSheet();
}

void TpQPreferencesDefaultTab::updateStyleSheet() {
    m_defaultsGrid->setContentsMargins(contentMargins());
    const QString groupSheet = QStringLiteral("QGroupBox {\n   font-size: %1px;\n}\n").arg(scaled(11));
    m_defaultsGroup->setStyleSheet(groupSheet);
    m_backupGroup->setStyleSheet(groupSheet);
    const QString labelSheet = QStringLiteral("QLabel { \n font-size: %1px; \n} \n").arg(scaled(11));
    // The first arg fills %1, the height, and the second fills %2, the font size, so the two calls
    // can't change places.
    const QString buttonSheet =
        QStringLiteral("QPushButton { \n height: %1px; \n font-size: %2px; \n} \n").arg(scaled(14)).arg(scaled(11));
    for (int i = 0; i < 6; ++i) {
        m_labels[i]->setStyleSheet(labelSheet);
        m_buttons[i]->setStyleSheet(buttonSheet);
    }
}
