/*
 * Builds the page for the puck, palette and tablet settings and carries them between its widgets
 * and two stores: the user preference flags and the tablet interface number in the shared values
 * object. The constructor creates, connects and styles the widgets but reads no settings.
 * loadValues therefore has to run before applyValues, which would otherwise store the blank state
 * of the boxes. Between the two, a pair of slots keeps at least one colour box ticked when the
 * user clears the other.
 */
#include "UI/Dialogs/Preferences/BrushTab.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Canvas/View/CanvasWindow.h"
#include "Canvas/View/PindleViewController.h"
#include "Canvas/View/WinPindleViewController.h"
#include "UI/Dialogs/Preferences/PreferencesValues.h"
#include "XML/UserPreferences.h"

using omString::IString;
using preferencesStyle::localized;

namespace {

// Returns a reference, so the same call reads a flag in loadValues and stores it in applyValues.
// The key text has to match in both places, or the setting would be saved under one name and
// loaded from another.
bool& brushPreference(const char16_t* key) {
    return omUserPreference::lookupBool(IString(key));
}

// "Active: " and the tablet interface the canvas window started; empty without a canvas window.
QString activeInterfaceText() {
    // The cast gives null both when there is no current controller and when it is of another kind;
    // either way the label stays empty.
    auto* controller = dynamic_cast<TpWinPindleViewController*>(TpPindleViewController::current());
    TpCanvasWindow* window = controller != nullptr ? controller->canvasWindow() : nullptr;
    if (window == nullptr) {
        return QString();
    }
    QString text = localized(u"Active") + QStringLiteral(": ");
    // The first interface in this order that reports itself is named. If none does, the text ends
    // after "Active: ".
    if (window->usesWintab()) {
        text += localized(u"Wintab");
    } else if (window->usesPointerInput()) {
        text += localized(u"Windows Pointer");
    } else if (window->usesLegacyInk()) {
        text += QStringLiteral("Legacy");
    }
    return text;
}

}  // namespace

// The widgets get Qt parents and are deleted with the page. The values object is only pointed to
// and may be null, which loading and saving check.
TpQPreferencesBrushTab::TpQPreferencesBrushTab(TpPreferencesValues* values, QWidget* parent)
    : TpQPreferencesTab(parent), m_values(values) {
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);

    m_puckGroup = new QGroupBox(localized(u"Brush Puck"), this);
    m_puckLayout = new QVBoxLayout(m_puckGroup);
    // Radio buttons exclude each other within one parent. Creating them in their group box keeps
    // this pair independent of the tablet pair below.
    m_sizeOnly = new QRadioButton(localized(u"Change brush size only"), m_puckGroup);
    m_sizeOrOpacity = new QRadioButton(localized(u"Change either brush size or opacity/flow"), m_puckGroup);
    m_puckLayout->addWidget(m_sizeOnly);
    m_puckLayout->addWidget(m_sizeOrOpacity);
    layout->addWidget(m_puckGroup);

    m_colorGroup = new QGroupBox(localized(u"Color Puck"), this);
    m_colorLayout = new QVBoxLayout(m_colorGroup);
    m_luminance = new QCheckBox(localized(u"Change color luminance"), m_colorGroup);
    m_saturation = new QCheckBox(localized(u"Change color saturation"), m_colorGroup);
    m_colorLayout->addWidget(m_luminance);
    m_colorLayout->addWidget(m_saturation);
    layout->addWidget(m_colorGroup);

    m_paletteGroup = new QGroupBox(localized(u"Brush Palette"), this);
    m_paletteLayout = new QVBoxLayout(m_paletteGroup);
    m_singleColumn = new QCheckBox(localized(u"Single column brush palette"), m_paletteGroup);
    m_paletteLayout->addWidget(m_singleColumn);
    layout->addWidget(m_paletteGroup);

    m_tabletGroup = new QGroupBox(localized(u"Tablet API (After application restart)"), this);
    m_tabletLayout = new QVBoxLayout(m_tabletGroup);
    // The text is taken once, when the page is built; loadValues does not renew it.
    m_active = new QLabel(activeInterfaceText(), m_tabletGroup);
    m_pointer = new QRadioButton(localized(u"Windows Pointer"), m_tabletGroup);
    m_wintab = new QRadioButton(localized(u"Wintab"), m_tabletGroup);
    m_tabletLayout->addWidget(m_active);
    m_tabletLayout->addWidget(m_pointer);
    m_tabletLayout->addWidget(m_wintab);
    layout->addWidget(m_tabletGroup);

    connect(m_luminance, &QCheckBox::stateChanged, this, &TpQPreferencesBrushTab::onLuminanceStateChanged);
    connect(m_saturation, &QCheckBox::stateChanged, this, &TpQPreferencesBrushTab::onSaturationStateChanged);
    // Has to come last, as it uses the widgets and layouts created above.
    updateStyleSheet();
}

void TpQPreferencesBrushTab::loadValues() {
    if (m_values == nullptr) {
        return;
    }
    (brushPreference(u"Enable Brush Resize Opacity") ? m_sizeOrOpacity : m_sizeOnly)->setChecked(true);
    // Two ticked boxes are stored as a flag of their own, with both "Only" flags false, so it has
    // to count for each box.
    const bool both = brushPreference(u"Enable Color Brightness Saturation");
    // Stored flags that are all false load as two clear boxes: the slots must not tick the other.
    const QSignalBlocker luminance(m_luminance);
    // Both boxes need blocking. With all flags false and luminance already set to clear, clearing
    // a ticked saturation box would run its slot and tick luminance again.
    const QSignalBlocker saturation(m_saturation);
    m_luminance->setChecked(brushPreference(u"Enable Color Brightness Only") || both);
    m_saturation->setChecked(brushPreference(u"Enable Color Saturation Only") || both);
    m_singleColumn->setChecked(brushPreference(u"Single Column Brush Palette"));
    m_colorGroup->show();
    (*m_values->tabletInputApi != 0 ? m_wintab : m_pointer)->setChecked(true);
}

// Returns false only when there is no values object; nothing is stored then.
bool TpQPreferencesBrushTab::applyValues() {
    if (m_values == nullptr) {
        return false;
    }
    // The two boxes become three flags of which at most one is true: luminance alone gives true,
    // false, false, and both give false, false, true. Two clear boxes store three false flags,
    // which load as two clear boxes again.
    const bool luminance = m_luminance->isChecked();
    const bool saturation = m_saturation->isChecked();
    brushPreference(u"Enable Brush Resize Opacity") = m_sizeOrOpacity->isChecked();
    brushPreference(u"Enable Color Brightness Only") = luminance && !saturation;
    brushPreference(u"Enable Color Saturation Only") = saturation && !luminance;
    brushPreference(u"Enable Color Brightness Saturation") = luminance && saturation;
    brushPreference(u"Single Column Brush Palette") = m_singleColumn->isChecked();
    // With neither button chosen the stored number stays. Loading takes any number but 0 as
    // Wintab, so a stored 2 is saved back as 1.
    if (m_pointer->isChecked()) {
        *m_values->tabletInputApi = 0;
    } else if (m_wintab->isChecked()) {
        *m_values->tabletInputApi = 1;
    }
    return true;
}

// Clearing this box ticks the other. That in turn calls the other slot with Checked, which does
// nothing, so the two cannot chase each other.
void TpQPreferencesBrushTab::onLuminanceStateChanged(int state) {
    if (state != Qt::Checked) {
        m_saturation->setChecked(true);
    }
}

void TpQPreferencesBrushTab::onSaturationStateChanged(int state) {
    if (state != Qt::Checked) {
        m_luminance->setChecked(true);
    }
}

// Pixel sizes go through scaled, so this has to run again whenever its result changes.
void TpQPreferencesBrushTab::updateStyleSheet() {
    const QMargins margins = contentMargins();
    m_puckLayout->setContentsMargins(margins);
    m_colorLayout->setContentsMargins(margins);
    m_tabletLayout->setContentsMargins(margins);
    const QString groupSheet = QStringLiteral("QGroupBox {\n   font-size: %1px}\n").arg(scaled(11));
    for (QGroupBox* box : {m_puckGroup, m_colorGroup, m_paletteGroup, m_tabletGroup}) {
        box->setStyleSheet(groupSheet);
    }
    // Each arg call fills every place of the lowest marker left: 16 sets both the least and the
    // greatest height, which fixes it, then 11 the font and 10 the indicator.
    const QString radioSheet = QStringLiteral(
                                   "QRadioButton { \n    min-height: %1px;\n    max-height: %1px;\n    font-size: "
                                   "%2px;\n} \nQRadioButton::indicator { \n width: %3px;\n height: %3px;\n} \n")
                                   .arg(scaled(16))
                                   .arg(scaled(11))
                                   .arg(scaled(10));
    for (QRadioButton* button : {m_sizeOnly, m_sizeOrOpacity, m_pointer, m_wintab}) {
        button->setStyleSheet(radioSheet);
    }
    m_active->setStyleSheet(
        QStringLiteral("QLabel { \n   font-size: %1px; \n   font-weight: bold; \n} \n").arg(scaled(10)));
    const QString checkSheet = QStringLiteral(
                                   "QCheckBox {\n   font-size: %1px;\n}\nQCheckBox::indicator {\n width: %2px;\n "
                                   "height: %2px;\n} \n")
                                   .arg(scaled(11))
                                   .arg(scaled(10));
    for (QCheckBox* box : {m_luminance, m_saturation, m_singleColumn}) {
        box->setStyleSheet(checkSheet);
    }
}
