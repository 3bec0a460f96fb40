/*
 * Builds a scrolling page of option groups and moves values between its widgets and the program's
 * settings. loadValues fills the widgets from m_values and from named boolean preferences, and
 * applyValues writes them back under the same keys, so a key changed in one must be changed in the
 * other. The undo number has a check of its own, run when the spin box changes and through
 * validateValues, and m_correcting keeps that check from starting itself again. The language list
 * is kept beside m_languageIds, which turns a chosen row back into an id.
 */
#include "UI/Dialogs/Preferences/GeneralTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Base/QtText.h"
#include "Commands/CommandManager/Services/ServiceAccess.h"
#include "Layers/Stack/ViewSettings.h"
#include "Platform/LocaleManager.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Dialogs/Preferences/PreferencesValues.h"
#include "XML/Help.h"
#include "XML/MessageBox.h"
#include "XML/UserPreferences.h"

using omString::IString;
using preferencesStyle::localized;

namespace {

// The application's and the auto-save manager's live values the page edits.
bool& generalPreference(const char16_t* key) {
    // Gives a reference to the stored value, so the same expression serves for reading a
    // preference and for assigning to it.
    return omUserPreference::lookupBool(IString(key));
}

QCheckBox* checkBox(const char16_t* text, QWidget* parent, const char16_t* tooltip = nullptr) {
    auto* box = new QCheckBox(localized(text), parent);
    if (tooltip != nullptr) {
        box->setToolTip(localized(tooltip));
    }
    return box;
}

QGroupBox* group(const char16_t* title, QWidget* parent) {
    return new QGroupBox(localized(title), parent);
}

}  // namespace

// Creates the widgets but reads no setting; the values appear once loadValues runs. A null values
// pointer is allowed, since loadValues and applyValues return early on it.
TpQPreferencesGeneralTab::TpQPreferencesGeneralTab(TpPreferencesValues* values, QWidget* parent)
    : TpQPreferencesTab(parent), m_values(values) {
    auto* pageLayout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    pageLayout->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("content"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setObjectName(QStringLiteral("contentLayout"));
    contentLayout->setAlignment(Qt::AlignTop);
    // Handed over after content has its layout, as QScrollArea needs for the content to show. The
    // scroll area owns the widget from here on.
    scroll->setWidget(content);

    // Row 1: options beside the undo queue.
    auto* optionsAndUndo = new QHBoxLayout;
    optionsAndUndo->setObjectName(QStringLiteral("optionsAndUndoLayout"));
    m_optionGroup = group(u"Options", content);
    m_optionGroup->setObjectName(QStringLiteral("optionGroup"));
    m_optionLayout = new QGridLayout(m_optionGroup);
    m_optionLayout->setObjectName(QStringLiteral("optionGroupLayout"));
    m_addImage = checkBox(u"Add image: import into a new layer", m_optionGroup);
    m_penMode = checkBox(u"Pen Mode", m_optionGroup);
    m_pixelPreview = checkBox(u"Pixel preview", m_optionGroup);
    m_optionLayout->addWidget(m_addImage, 0, 0);
    m_optionLayout->addWidget(m_penMode, 1, 0);
    m_optionLayout->addWidget(m_pixelPreview, 2, 0);
    optionsAndUndo->addWidget(m_optionGroup);

    m_undoGroup = group(u"Undo (After application restart)", content);
    m_undoLayout = new QGridLayout(m_undoGroup);
    m_undoLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_undoLabel = new QLabel(localized(u"Maximum undos:"), m_undoGroup);
    m_undoSpin = new QSpinBox(m_undoGroup);
    // The upper bound matches the limit in loadValues. The range is set before valueChanged is
    // connected, because a minimum of 1 moves the spin box off its initial 0 and would otherwise
    // start the check during construction.
    m_undoSpin->setRange(1, 100);
    m_undoSpin->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The numbers go in after the lookup, so the translation is found under the text with its
    // placeholders.
    m_undoHint = new QLabel(localized(u"(%1-%2 recommended)").arg(2).arg(50), m_undoGroup);
    m_undoLayout->addWidget(m_undoLabel, 0, 0);
    m_undoLayout->addWidget(m_undoSpin, 0, 1);
    m_undoLayout->addWidget(m_undoHint, 1, 0);
    optionsAndUndo->addWidget(m_undoGroup);
    contentLayout->addLayout(optionsAndUndo);
    connect(m_undoSpin, &QSpinBox::valueChanged, this, &TpQPreferencesGeneralTab::onUndoQueueSizeChanged);

    // Row 2: the language.
    m_languageGroup = group(u"Language (After application restart)", content);
    m_languageLayout = new QVBoxLayout(m_languageGroup);
    m_language = new QComboBox(m_languageGroup);
    m_languageLayout->addWidget(m_language);
    contentLayout->addWidget(m_languageGroup);

    // Row 3: graphics.
    m_graphicsGroup = group(u"Graphics (After application restart)", content);
    m_graphicsLayout = new QVBoxLayout(m_graphicsGroup);
    m_rotateCanvas = checkBox(u"Enable Rotate Canvas", m_graphicsGroup, u"Turn off if experiencing very slow performance");
    m_fastSwap = checkBox(u"Optimize buffers", m_graphicsGroup, u"Turn off if experiencing freeze on secondary monitors.");
    m_graphicsLayout->addWidget(m_rotateCanvas);
    m_graphicsLayout->addWidget(m_fastSwap);
    contentLayout->addWidget(m_graphicsGroup);

    // Row 4: the save format beside the file options.
    auto* formatAndFiles = new QHBoxLayout;
    m_saveFormatGroup = group(u"Default Save Format", content);
    auto* saveFormatBox = new QVBoxLayout(m_saveFormatGroup);
    m_saveFormatLayout = new QGridLayout;
    // Radio buttons with the same parent exclude each other, so TIF and PSD form one pair under
    // this group and the two Page Up buttons another under theirs. With one common parent,
    // choosing a format would clear the Page Up choice.
    m_tif = new QRadioButton(QStringLiteral("TIF"), m_saveFormatGroup);
    m_tifLabel = new QLabel(localized(u"Native Quillstead format"), m_saveFormatGroup);
    m_psd = new QRadioButton(QStringLiteral("PSD"), m_saveFormatGroup);
    m_psdLabel = new QLabel(localized(u"(possible data loss)"), m_saveFormatGroup);
    // Both strings go in through a single arg call, so a percent sign followed by a digit in the
    // translated address is not taken for a placeholder.
    m_learnMore = new QLabel(QStringLiteral("<a href=\"%1\" style=\"text-decoration:none;\">%2</a>")
                                 .arg(localized(u"https://help.quillstead.org/psd-format/"), localized(u"Learn More")),
                             m_saveFormatGroup);
    m_learnMore->setTextFormat(Qt::RichText);
    m_learnMore->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                         Qt::LinksAccessibleByKeyboard);
    // Through the program's opener, which opens only web addresses, never Qt's own.
    m_learnMore->setOpenExternalLinks(false);
    connect(m_learnMore, &QLabel::linkActivated, this,
            [](const QString& link) { TpHelp::openURL(qStringToIString(link)); });
    m_saveFormatLayout->addWidget(m_tif, 0, 0);
    m_saveFormatLayout->addWidget(m_tifLabel, 0, 1);
    m_saveFormatLayout->addWidget(m_psd, 1, 0);
    m_saveFormatLayout->addWidget(m_psdLabel, 1, 1);
    m_saveFormatLayout->addWidget(m_learnMore, 1, 2, Qt::AlignLeft);
    // The grid sits in an outer box whose stretch takes the spare height, so the format rows stay
    // together at the top when the neighbouring group is taller.
    saveFormatBox->addLayout(m_saveFormatLayout);
    saveFormatBox->addStretch();
    formatAndFiles->addWidget(m_saveFormatGroup);

    m_fileGroup = group(u"File Options", content);
    m_fileLayout = new QVBoxLayout(m_fileGroup);
    m_backupFiles = checkBox(u"Create backup files", m_fileGroup,
                             u"Write a .bak file and place it next to the saved file before overwriting the saved file.");
    m_incrementalNames = checkBox(u"Incremental file names", m_fileGroup,
                                  u"New files will be named after the last file with an incremental number as suffix "
                                  u"when enabled, otherwise new files are saved as 'Untitled'.");
    m_verifyTif = checkBox(u"Verify TIF files after saving", m_fileGroup,
                           u"When enabled, Quillstead Pro checks saved TIF files. This will add time to the saving "
                           u"process.");
    m_fileLayout->addWidget(m_backupFiles);
    m_fileLayout->addWidget(m_incrementalNames);
    m_fileLayout->addWidget(m_verifyTif);
    m_fileLayout->addStretch();
    formatAndFiles->addWidget(m_fileGroup);
    contentLayout->addLayout(formatAndFiles);

    // Row 5: auto-save of the recovery file.
    m_recoveryGroup = group(u"Recovery File Auto Save", content);
    m_recoveryLayout = new QVBoxLayout(m_recoveryGroup);
    m_autoSave = checkBox(u"Enabled", m_recoveryGroup,
                          u"Quillstead Pro will make discrete updates to the Recovery File during pauses in drawing.");
    m_recoveryLayout->addWidget(m_autoSave);
    contentLayout->addWidget(m_recoveryGroup);

    // Row 6: Page Up.
    m_pageUpGroup = group(u"Page Up", content);
    m_pageUpLayout = new QVBoxLayout(m_pageUpGroup);
    m_pageNext = new QRadioButton(localized(u"Opens next image"), m_pageUpGroup);
    m_pagePrevious = new QRadioButton(localized(u"Opens previous image"), m_pageUpGroup);
    m_pageUpLayout->addWidget(m_pageNext);
    m_pageUpLayout->addWidget(m_pagePrevious);
    contentLayout->addWidget(m_pageUpGroup);

    // Needs the groups, layouts, labels and buttons created above, so it stays the last call.
    updateStyleSheet();
}

// ---- loading and writing ----------------------------------------------------------------------------------

void TpQPreferencesGeneralTab::loadValues() {
    if (m_values == nullptr) {
        return;
    }
    m_addImage->setChecked(*m_values->importIntoNewLayer);
    m_penMode->setChecked(m_values->isPenMode());
    // The limit is applied while the number is still unsigned: 250 becomes 100, and so does
    // 4294967295, which would otherwise turn into -1 on the way to int. A number other than the
    // one shown emits valueChanged, so a loaded value goes through the check as well.
    m_undoSpin->setValue(int(std::min<uint32_t>(*m_values->undoQueueSize, 100)));
    fillLanguages();
    m_rotateCanvas->setChecked(generalPreference(u"Enable Rotate Canvas"));
    // The key differs from the text on the box, "Optimize buffers"; changing that text must not
    // change the key.
    m_fastSwap->setChecked(generalPreference(u"Enable Fast Swap Buffers"));
    m_pixelPreview->setChecked(generalPreference(u"Pixel Preview"));
    m_verifyTif->setChecked(generalPreference(u"Save Validation"));
    m_backupFiles->setChecked(generalPreference(u"Create Backup File"));
    m_incrementalNames->setChecked(generalPreference(u"Incremental File Names"));
    (*m_values->defaultSaveTiff ? m_tif : m_psd)->setChecked(true);
    (*m_values->pageUpIsPrevious ? m_pagePrevious : m_pageNext)->setChecked(true);
    m_autoSave->setChecked(generalPreference(u"Enable Auto-Save"));
}

// Most widgets are written as they stand; the undo size, the language and the redraw of the view
// have conditions of their own. No step here reports a failure, so the result is true, also when
// there are no values to write to.
bool TpQPreferencesGeneralTab::applyValues() {
    if (m_values == nullptr) {
        return true;
    }
    *m_values->importIntoNewLayer = m_addImage->isChecked();
    m_values->setPenMode(m_penMode->isChecked());
    bool ok = false;
    // Taken from the text, as in checkUndoQueueSize, so digits still being typed count. Text that
    // does not parse, such as an empty field, leaves the stored size untouched.
    const uint32_t undo = m_undoSpin->text().toUInt(&ok, 10);
    if (ok) {
        *m_values->undoQueueSize = undo;
    }
    applyLanguage();
    generalPreference(u"Enable Rotate Canvas") = m_rotateCanvas->isChecked();
    generalPreference(u"Enable Fast Swap Buffers") = m_fastSwap->isChecked();
    *m_values->defaultSaveTiff = m_tif->isChecked();
    *m_values->pageUpIsPrevious = m_pagePrevious->isChecked();
    const bool pixelPreview = m_pixelPreview->isChecked();
    generalPreference(u"Pixel Preview") = pixelPreview;
    // The comparison is with the live view flag, not with the preference just written, so the view
    // is brought in line even if the preference already had this value. The redraw follows the
    // assignment so that it shows the new state, and is spared when the flag doesn't flip.
    if (pixelPreview != layerViewSettings.pixelPreview) {
        layerViewSettings.pixelPreview = pixelPreview;
        command_services::view().redraw();
    }
    generalPreference(u"Save Validation") = m_verifyTif->isChecked();
    generalPreference(u"Create Backup File") = m_backupFiles->isChecked();
    generalPreference(u"Incremental File Names") = m_incrementalNames->isChecked();
    generalPreference(u"Enable Auto-Save") = m_autoSave->isChecked();
    return true;
}

// While m_correcting is set, the change comes from checkUndoQueueSize itself and is not checked a
// second time.
void TpQPreferencesGeneralTab::onUndoQueueSizeChanged() {
    if (!m_correcting) {
        checkUndoQueueSize();
    }
}

// Returns false even though the field then holds the substitute, so validateValues tells its
// caller that the user's entry was refused.
bool TpQPreferencesGeneralTab::checkUndoQueueSize() {
    // OK takes no focus, so a number still being typed is only in the text.
    bool ok = false;
    const uint32_t typed = QLocale().toUInt(m_undoSpin->text(), &ok);
    uint32_t substitute = 0;
    IString message;
    // The leading :: picks the shared function, since the plain name would find this method. Text
    // that is no number is passed on as 0.
    if (::checkUndoQueueSize(ok ? typed : 0, substitute, message)) {
        return true;
    }
    // Set before the box opens, because losing the focus can make the spin box commit its text and
    // emit valueChanged, and setValue below can emit it too. Without the flag either one could
    // bring up a second warning.
    m_correcting = true;
    omMessageBox(preferencesLocalized(u"Invalid Undo Queue Size"), message, kMessageBoxWarning, kMessageBoxOK,
                 kMessageBoxResultOK);
    m_undoSpin->setValue(int(substitute));
    m_correcting = false;
    return false;
}

// ---- the language -----------------------------------------------------------------------------------------

void TpQPreferencesGeneralTab::fillLanguages() {
    // The two lists are cleared together and grow together, so entry i of the box has its id at
    // m_languageIds[i]. Without a locale manager both stay empty, and applyLanguage then does
    // nothing.
    m_language->clear();
    m_languageIds.clear();
    omLocaleManager* manager = omLocaleManager::current;
    if (manager == nullptr) {
        return;
    }
    const omLocaleManager::Language current = manager->currentLanguage();
    const QString currentName = omStringToQString(current.name);
    omListOf<omLocaleManager::Language> languages;
    manager->availableLanguages(languages);
    int selected = -1;
    for (const omLocaleManager::Language& language : languages) {
        const QString name = omStringToQString(language.name);
        m_language->addItem(name);
        m_languageIds.push_back(language.languageId);
        // Either the name, whatever its case, or the id is enough for a match. The loop goes on
        // after a match, so the last of several is selected.
        if (name.compare(currentName, Qt::CaseInsensitive) == 0 || language.languageId == current.languageId) {
            selected = m_language->count() - 1;
        }
    }
    // A second try with the part before the bracket: the current name "Portuguese (Brazil)" gives
    // the stem "Portuguese", and the first entry containing it is selected. Unlike the test above,
    // this one respects case.
    if (selected < 0 && currentName.contains(QLatin1Char('('))) {
        const QString stem = currentName.left(currentName.indexOf(QLatin1Char('('))).trimmed();
        for (int i = 0; i < m_language->count(); ++i) {
            if (m_language->itemText(i).contains(stem)) {
                selected = i;
                break;
            }
        }
    }
    // Without a match the first entry is shown; -1, no selection, remains for an empty list.
    m_language->setCurrentIndex(selected >= 0 ? selected : (m_language->count() > 0 ? 0 : -1));
}

void TpQPreferencesGeneralTab::applyLanguage() {
    omLocaleManager* manager = omLocaleManager::current;
    const int index = m_language->currentIndex();
    // The test for a negative index comes before the cast to size_t, which would turn -1 into a
    // huge number.
    if (manager == nullptr || index < 0 || size_t(index) >= m_languageIds.size()) {
        return;
    }
    const std::uint16_t id = std::uint16_t(m_languageIds[size_t(index)]);
    // Only a different language is passed on, so OK with the selection unchanged makes no call to
    // chooseLanguage.
    if (id != manager->currentLanguage().languageId) {
        manager->chooseLanguage(manager->languageEntry(id));
    }
}

// ---- style ------------------------------------------------------------------------------------------------

void TpQPreferencesGeneralTab::updateStyleSheet() {
    const QMargins margins = contentMargins();
    // The casts give the braced list a single element type, without which the loop would not
    // compile. For the save format the margins go to the group's outer box, not to the grid nested
    // in it.
    for (QLayout* layout : {static_cast<QLayout*>(m_optionLayout), static_cast<QLayout*>(m_undoLayout),
                            static_cast<QLayout*>(m_languageLayout), static_cast<QLayout*>(m_graphicsLayout),
                            m_saveFormatGroup->layout(), static_cast<QLayout*>(m_pageUpLayout)}) {
        layout->setContentsMargins(margins);
    }
    const QString groupSheet = QStringLiteral("QGroupBox { \n font-size: %1px; \n} \n").arg(scaled(10));
    // An arg call replaces each occurrence of its placeholder, so %2 sets the indicator's width
    // and height from one number and keeps it square.
    const QString checkSheet = QStringLiteral(
                                   "QLabel, QCheckBox {\n   font-size: %1px;\n}\nQCheckBox::indicator {\n width: "
                                   "%2px;\n height: %2px;\n}\n")
                                   .arg(scaled(11))
                                   .arg(scaled(10));
    const QString labelSheet = QStringLiteral("QLabel {\n   font-size: %1px;\n}\n").arg(scaled(11));
    // Equal minimum and maximum heights pin the radio buttons to one height, whatever their font
    // would ask for.
    const QString radioSheet = QStringLiteral(
                                   "QRadioButton { \n    min-height: %1px;\n    max-height: %1px;\n    font-size: "
                                   "%2px;\n} \nQRadioButton::indicator { \n width: %3px;\n height: %3px;\n} \n")
                                   .arg(scaled(16))
                                   .arg(scaled(11))
                                   .arg(scaled(10));
    for (QGroupBox* box : {m_optionGroup, m_undoGroup, m_languageGroup, m_graphicsGroup, m_saveFormatGroup,
                           m_fileGroup, m_recoveryGroup, m_pageUpGroup}) {
        box->setStyleSheet(groupSheet);
    }
    for (QCheckBox* box : {m_addImage, m_penMode, m_pixelPreview, m_verifyTif, m_rotateCanvas, m_fastSwap,
                           m_backupFiles, m_incrementalNames, m_autoSave}) {
        box->setStyleSheet(checkSheet);
    }
    for (QLabel* label : {m_undoLabel, m_undoHint, m_tifLabel, m_psdLabel, m_learnMore}) {
        label->setStyleSheet(labelSheet);
    }
    for (QRadioButton* button : {m_tif, m_psd, m_pageNext, m_pagePrevious}) {
        button->setStyleSheet(radioSheet);
    }
    m_language->setStyleSheet(preferencesStyle::comboBoxSheet(this, false));
    m_undoSpin->setStyleSheet(QStringLiteral("QSpinBox {\n   font-size: %1px;\n}\n").arg(scaled(10)));
}
