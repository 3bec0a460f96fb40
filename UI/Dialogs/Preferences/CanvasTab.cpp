/*
 * Edits the default size and resolution of a new canvas, checks them and stores them through the
 * shared values object. Finishing an edit checks that field and, for a side, the canvas area; a
 * value out of range is replaced by the nearest allowed one and explained in a message.
 * validateValues repeats the checks over the page and has to pass before applyValues, which stores
 * what the fields hold without checking it. Units are handled as list positions throughout, and
 * the last resolution unit is remembered so that a new choice can convert the number shown.
 */
#include "UI/Dialogs/Preferences/CanvasTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "Base/QtText.h"
#include "Session/Documents/StillDocument.h"
#include "UI/Dialogs/Preferences/PreferencesValues.h"
#include "UI/Qt/MessageDialog.h"

using omString::IString;
using preferencesStyle::localized;

namespace {

// The position is the unit number that is stored and passed to the conversions: 0 pixels, 1
// inches, 2 cm, 3 mm. Reordering the texts would change the meaning of stored defaults.
constexpr const char16_t* kSizeUnitTexts[] = {u"pixels", u"inches", u"cm", u"mm"};
// Numbered apart from the size units: 0 here is pixels/inch.
constexpr const char16_t* kResolutionUnitTexts[] = {u"pixels/inch", u"pixels/cm", u"pixels/mm"};
// Decimals shown for each size unit, in the order of kSizeUnitTexts.
constexpr int kSizeDecimals[] = {0, 4, 3, 2};

// The user's locale without digit grouping, as the fields show numbers.
QLocale fieldLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Drops zeros after the decimal point, then a point left bare: "8.5000" becomes "8.5" and "8.0000"
// becomes "8". Text without a point is returned as it is, since "100" would otherwise shrink to
// "1".
QString trimZeros(QString text) {
    const QChar point = fieldLocale().decimalPoint().at(0);
    if (!text.contains(point)) {
        return text;
    }
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(point)) {
        text.chop(1);
    }
    return text;
}

}  // namespace

// A unit outside 0 to 3, such as the -1 of a list without a selection, is shown like pixels,
// without decimals. In pixels 799.6 gives "800"; in inches 8.5 gives "8.5".
QString TpQPreferencesCanvasTab::formatSize(double value, int unit) {
    const int decimals = unit >= 0 && unit < 4 ? kSizeDecimals[unit] : 0;
    const QString text = fieldLocale().toString(value, 'f', decimals);
    return unit >= 1 && unit <= 3 ? trimZeros(text) : text;
}

// Three decimals at most: 118.1102 gives "118.11" and 72 gives "72".
QString TpQPreferencesCanvasTab::formatResolution(double value) {
    return trimZeros(fieldLocale().toString(value, 'f', 3));
}

// Empty or unreadable text counts as 0, so the range checks treat it like a typed 0. The number is
// read in the user's locale, with the same decimal point the fields are written with.
double TpQPreferencesCanvasTab::readNumber(const QLineEdit* field) {
    bool ok = false;
    const double value = QLocale().toDouble(field->text().trimmed(), &ok);
    return ok ? value : 0;
}

TpQPreferencesCanvasTab::TpQPreferencesCanvasTab(TpPreferencesValues* values, QWidget* parent)
    : TpQPreferencesTab(parent), m_values(values) {
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    m_group = new QGroupBox(localized(u"Default Canvas Size (Takes effect with File > New)"), this);
    m_grid = new QGridLayout(m_group);
    m_useWindowSize = new QCheckBox(localized(u"Use width and height of window"), m_group);
    m_widthLabel = new QLabel(localized(u"Width:"), m_group);
    m_heightLabel = new QLabel(localized(u"Height:"), m_group);
    m_resolutionLabel = new QLabel(localized(u"Resolution:"), m_group);
    m_width = new QLineEdit(m_group);
    m_height = new QLineEdit(m_group);
    m_resolution = new QLineEdit(m_group);
    m_widthUnit = new QComboBox(m_group);
    m_heightUnit = new QComboBox(m_group);
    m_resolutionUnit = new QComboBox(m_group);
    for (const char16_t* text : kSizeUnitTexts) {
        m_widthUnit->addItem(localized(text));
        m_heightUnit->addItem(localized(text));
    }
    for (const char16_t* text : kResolutionUnitTexts) {
        m_resolutionUnit->addItem(localized(text));
    }
    m_grid->addWidget(m_useWindowSize, 0, 0, 1, 3, Qt::AlignLeft);
    m_grid->addWidget(m_widthLabel, 1, 0, Qt::AlignRight);
    m_grid->addWidget(m_width, 1, 1, Qt::AlignCenter);
    m_grid->addWidget(m_widthUnit, 1, 2, Qt::AlignLeft);
    m_grid->addWidget(m_heightLabel, 2, 0, Qt::AlignRight);
    m_grid->addWidget(m_height, 2, 1, Qt::AlignCenter);
    m_grid->addWidget(m_heightUnit, 2, 2, Qt::AlignLeft);
    m_grid->addWidget(m_resolutionLabel, 3, 0, Qt::AlignRight);
    m_grid->addWidget(m_resolution, 3, 1, Qt::AlignCenter);
    m_grid->addWidget(m_resolutionUnit, 3, 2, Qt::AlignLeft);
    layout->addWidget(m_group);

    connect(m_useWindowSize, &QCheckBox::stateChanged, this, &TpQPreferencesCanvasTab::onUseWindowSizeStateChanged);
    // editingFinished comes on Return and when the field loses the focus, so half-typed numbers
    // are not checked.
    connect(m_width, &QLineEdit::editingFinished, this, &TpQPreferencesCanvasTab::onWidthChanged);
    connect(m_height, &QLineEdit::editingFinished, this, &TpQPreferencesCanvasTab::onHeightChanged);
    connect(m_resolution, &QLineEdit::editingFinished, this, &TpQPreferencesCanvasTab::onResolutionChanged);
    // The two size units always show the same unit. A list without a selection announces every new
    // empty selection, so only a change is passed on.
    const auto follow = [](QComboBox* list) {
        // The slot holds a pointer to the list it drives. That list is also the context object of
        // the connection, so the connection ends with it.
        return [list](int index) {
            if (list->currentIndex() != index) {
                list->setCurrentIndex(index);
            }
        };
    };
    connect(m_widthUnit, &QComboBox::currentIndexChanged, m_heightUnit, follow(m_heightUnit));
    connect(m_heightUnit, &QComboBox::currentIndexChanged, m_widthUnit, follow(m_widthUnit));
    connect(m_resolutionUnit, &QComboBox::currentIndexChanged, this, &TpQPreferencesCanvasTab::onResolutionUnitChanged);
    // Uses the widgets created above, so it has to stay at the end.
    updateStyleSheet();
}

// ---- slots ------------------------------------------------------------------------------------------------

void TpQPreferencesCanvasTab::onUseWindowSizeStateChanged() {
    // The resolution stays enabled, because it is checked and stored even when the size comes from
    // the window. The disabled fields keep their text.
    const bool enabled = !m_useWindowSize->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(m_widthLabel), static_cast<QWidget*>(m_heightLabel),
                            static_cast<QWidget*>(m_width), static_cast<QWidget*>(m_height),
                            static_cast<QWidget*>(m_widthUnit), static_cast<QWidget*>(m_heightUnit)}) {
        widget->setEnabled(enabled);
    }
}

// The area is looked at only once the width is valid by itself. m_busy ignores the edit signal
// that arrives when the message box of validateField takes the focus from the field.
void TpQPreferencesCanvasTab::onWidthChanged() {
    if (!m_busy && validateField(Field::width)) {
        checkArea(Field::width);
    }
}

void TpQPreferencesCanvasTab::onHeightChanged() {
    if (!m_busy && validateField(Field::height)) {
        checkArea(Field::height);
    }
}

// A new resolution changes the pixel count of sides given in inches, cm or mm, but the area is not
// checked here; validateValues does that.
void TpQPreferencesCanvasTab::onResolutionChanged() {
    if (!m_busy) {
        validateField(Field::resolution);
    }
}

void TpQPreferencesCanvasTab::onResolutionUnitChanged() {
    const int unit = m_resolutionUnit->currentIndex();
    // Also stops the signal that loadValues causes, whose number is already in the new unit.
    if (unit == m_lastResolutionUnit) {
        return;
    }
    // The list shows the new unit by now, so the old one has to come from m_lastResolutionUnit.
    const double value = convertResolution(readNumber(m_resolution), m_lastResolutionUnit, unit);
    m_resolution->setText(formatResolution(value));
    m_lastResolutionUnit = unit;
}

// ---- checks -----------------------------------------------------------------------------------------------

bool TpQPreferencesCanvasTab::validateField(Field field) {
    // Read for the sides too, because their limits are checked together with the resolution.
    const double resolution = readNumber(m_resolution);
    const int resolutionUnit = m_resolutionUnit->currentIndex();
    // The check fills in the substitute and the message; they are used only when it fails.
    double substitute = 0;
    IString message;
    QLineEdit* edit = nullptr;
    const char16_t* title = nullptr;
    int unit = 0;
    bool valid = true;
    if (field == Field::resolution) {
        edit = m_resolution;
        title = u"Invalid Resolution";
        valid = checkCanvasResolution(resolution, resolutionUnit, substitute, message);
    } else {
        const bool isWidth = field == Field::width;
        edit = isWidth ? m_width : m_height;
        title = isWidth ? u"Invalid Width" : u"Invalid Height";
        unit = (isWidth ? m_widthUnit : m_heightUnit)->currentIndex();
        valid = checkCanvasSideLength(readNumber(edit), unit, resolution, resolutionUnit, substitute, message, -1);
    }
    if (valid) {
        return true;
    }
    // Set before the message opens and cleared after the focus is back, so that the focus changes
    // in between start no second check.
    m_busy = true;
    MessageDialog::information(this, localized(title), omStringToQString(message));
    edit->setText(field == Field::resolution ? formatResolution(substitute) : formatSize(substitute, unit));
    edit->setFocus();
    m_busy = false;
    // False although the field now holds an allowed number: the user should see the substitute
    // before it is accepted.
    return false;
}

// Limits the product of the two sides, which can be too large even when each side is valid. Only
// the side given by the argument is changed.
bool TpQPreferencesCanvasTab::checkArea(Field edited) {
    const double resolution = readNumber(m_resolution);
    const int resolutionUnit = m_resolutionUnit->currentIndex();
    const int widthUnit = m_widthUnit->currentIndex();
    const int heightUnit = m_heightUnit->currentIndex();
    // Unit 0 is pixels, so sides in any unit can be multiplied and compared.
    const double widthPixels = convertLength(readNumber(m_width), widthUnit, 0, resolution, resolutionUnit);
    const double heightPixels = convertLength(readNumber(m_height), heightUnit, 0, resolution, resolutionUnit);
    if (widthPixels * heightPixels <= kMaxCanvasArea) {
        return true;
    }
    // An area too large at OK is reported as a height edit would be, so the user learns why OK refused.
    const bool width = edited == Field::width;
    QLineEdit* field = width ? m_width : m_height;
    const int unit = width ? widthUnit : heightUnit;
    // The edited side may take what the other leaves. If the largest area were 1,000,000 pixels
    // and the other side 2000, the limit would be 500. A side of 0 gives an area of 0 and has
    // returned above, so it does not get here as a divisor.
    const double limitPixels = kMaxCanvasArea / (width ? heightPixels : widthPixels);
    const double limit = convertLength(limitPixels, 0, unit, resolution, resolutionUnit);
    // Used in the message only; the lower bound is checked by validateField.
    const double minimum = convertLength(kMinCanvasSide, 0, unit, resolution, resolutionUnit);
    field->setText(formatSize(limit, unit));
    field->setFocus();
    QString text = localized(u"A value between %S and %S is required. The nearest value was substituted.");
    // Each pass fills the first "%S" still there, so the minimum has to come before the limit. A
    // translation with fewer markers just shows fewer numbers.
    for (const double bound : {minimum, limit}) {
        const qsizetype at = text.indexOf(QLatin1String("%S"));
        if (at >= 0) {
            text.replace(at, 2, omStringToQString(formatLength(bound, unit)));
        }
    }
    MessageDialog::information(this, localized(width ? u"Invalid Width" : u"Invalid Height"), text);
    return false;
}

// The resolution comes first because the side checks use it. The first failure ends the run, so
// the user gets one message at a time.
bool TpQPreferencesCanvasTab::validateValues() {
    if (!validateField(Field::resolution)) {
        return false;
    }
    // The side fields are disabled and will not be stored, so their content must not hold up the
    // page.
    if (m_useWindowSize->isChecked()) {
        return true;
    }
    return validateField(Field::width) && validateField(Field::height) && checkArea(Field::height);
}

// ---- loading and saving -----------------------------------------------------------------------------------

void TpQPreferencesCanvasTab::loadValues() {
    if (m_values == nullptr) {
        return;
    }
    const TpNewCanvasDefaults defaults = m_values->getNewCanvasDefaults();
    m_useWindowSize->setChecked(defaults.fromWindow);
    // Called directly because setChecked sends no signal when the box already has that state, and
    // the fields could then keep a wrong enabled state.
    onUseWindowSizeStateChanged();
    m_width->setText(formatSize(defaults.width, defaults.widthUnit));
    // Choosing a size unit converts nothing, unlike the resolution unit, so the text can be set
    // before it.
    m_widthUnit->setCurrentIndex(defaults.widthUnit);
    m_height->setText(formatSize(defaults.height, defaults.heightUnit));
    m_heightUnit->setCurrentIndex(defaults.heightUnit);
    m_resolution->setText(formatResolution(defaults.resolution));
    // Remembered first, so that selecting it converts nothing.
    m_lastResolutionUnit = defaults.resolutionUnit;
    m_resolutionUnit->setCurrentIndex(defaults.resolutionUnit);
    m_group->show();
}

bool TpQPreferencesCanvasTab::applyValues() {
    if (m_values == nullptr) {
        return false;
    }
    // Starts from the stored defaults, so the width, height and their units survive when the
    // window size is used and the block below is skipped.
    TpNewCanvasDefaults defaults = m_values->getNewCanvasDefaults();
    defaults.fromWindow = m_useWindowSize->isChecked();
    if (!defaults.fromWindow) {
        // Stored as float, so digits beyond its precision are lost.
        defaults.width = float(readNumber(m_width));
        defaults.widthUnit = m_widthUnit->currentIndex();
        defaults.height = float(readNumber(m_height));
        defaults.heightUnit = m_heightUnit->currentIndex();
    }
    defaults.resolution = float(readNumber(m_resolution));
    defaults.resolutionUnit = m_resolutionUnit->currentIndex();
    m_values->setNewCanvasDefaults(defaults);
    return true;
}

// ---- style ------------------------------------------------------------------------------------------------

void TpQPreferencesCanvasTab::updateStyleSheet() {
    m_grid->setContentsMargins(contentMargins());
    m_group->setStyleSheet(QStringLiteral("QGroupBox {   font-size: %1px;\n}").arg(scaled(11)));
    m_useWindowSize->setStyleSheet(QStringLiteral("QCheckBox {\n   font-size: %1px;\n}\nQCheckBox::indicator {\n "
                                                  "width: %2px;\n height: %2px;\n}\n")
                                       .arg(scaled(11))
                                       .arg(scaled(10)));
    const QString labelSheet =
        QStringLiteral("QLabel { \n   font-size: %1px;\n   margin-left: %2px;\n}\n").arg(scaled(11)).arg(scaled(0));
    for (QLabel* label : {m_widthLabel, m_heightLabel, m_resolutionLabel}) {
        label->setStyleSheet(labelSheet);
    }
    // The least and greatest height share one marker, which fixes the fields at scaled(16).
    const QString fieldSheet =
        QStringLiteral("QLineEdit { \n   min-height: %1px;\n   max-height: %1px;\n   font-size: %2px;\n}\n")
            .arg(scaled(16))
            .arg(scaled(11));
    for (QLineEdit* field : {m_width, m_height, m_resolution}) {
        field->setStyleSheet(fieldSheet);
    }
    const QString listSheet = preferencesStyle::comboBoxSheet(this, true);
    for (QComboBox* list : {m_widthUnit, m_heightUnit, m_resolutionUnit}) {
        // One fixed width keeps the three lists aligned whatever the length of their translated
        // texts.
        list->setFixedWidth(scaled(100));
        list->setStyleSheet(listSheet);
    }
}
