/*
 * Builds the Image Size window in Qt and carries values both ways between its widgets and
 * TpImageSizeController, which holds the sizes and the rules. A user's edit goes from a widget
 * signal to a setter or preview of the controller; values come back through the display methods,
 * which write with signals blocked so that they are not taken for new edits. Those writes are
 * remembered in m_shown, and the value getters compare against it to report whether a field was
 * edited since. Construction has a fixed order: widgets, translated texts, connections,
 * appearance. The modal state begins on showing and ends in done(), which also enables the menu
 * bar that the constructor disabled.
 */
#include "UI/Dialogs/Document/ImageSizeDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "UI/Dialogs/Document/DialogModality.h"
#include "UI/Dialogs/Document/DocumentTexts.h"
#include "UI/Dialogs/Document/ImageSizeController.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

namespace {

const QString kLockImage = QStringLiteral(":/Images/ButtonBackground/bk_tool_proportion_lock.png");
const QString kFreeImage = QStringLiteral(":/Images/ButtonBackground/bk_tool_proportion_free.png");

QString imageSizeDialogFromIString(const omString::IString& text) {
    return QString::fromUtf8(text.asUTF8());
}

// Uses the present item text as the lookup key, so it has to run while the items still hold the
// English words given to combo(). A second run would look up words that are already translated.
void localizeComboItems(QComboBox* combo) {
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, localizedQString(combo->itemText(i).toUtf8().constData()));
}

// The Maximum width policy keeps a label from growing past its size hint, so extra width in a row
// goes to the spin box and the combo.
QLabel* imageSizeDialogLabel(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return l;
}

// The minimum stays at Qt's default of 0, and the maximum lies above the controller's limit of
// 30000 pixels a side. An entry such as 40000 therefore gets through to the controller, which can
// answer with its range message; a tighter maximum would stop it in the spin box with no
// explanation.
QDoubleSpinBox* spin(QWidget* parent, const char* name, int decimals) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setDecimals(decimals);
    s->setMaximum(99999);
    // The step follows the size of the value, one power of ten below it: at 850 an arrow click
    // moves by 10, at 1100 by 100.
    s->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    s->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    return s;
}

// The items are English lookup keys, and their order matters: the index and unit conversions below
// work by position, so an item moved or inserted here must be matched there.
QComboBox* combo(QWidget* parent, const char* name, std::initializer_list<const char*> items, int current) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (const char* item : items)
        c->addItem(QString::fromLatin1(item));
    c->setCurrentIndex(current);
    c->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    return c;
}

// The icon made here switches with the check state, but updateAppearance() replaces it with a
// single picture for the current state. After that a toggle changes the picture only when
// updateAppearance() runs again.
QToolButton* lockButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    QIcon icon;
    icon.addFile(kFreeImage, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(kLockImage, QSize(), QIcon::Normal, QIcon::On);
    b->setIcon(icon);
    b->setIconSize(QSize(40, 40));
    b->setCheckable(true);
    b->setText(QStringLiteral("..."));
    return b;
}

}  // namespace

// Serves the pixel combos and the document combos alike, because both start with percent and
// pixels; the document combos go on with inches, cm and mm. Index 0 gives kImageSizePercent (4)
// and index 3 gives kImageSizeCentimetres (2). An index outside the table, such as the -1 of a
// combo with no selection, counts as pixels.
int32_t TpQImageSizeDialog::lengthUnitFromComboIndex(int index) {
    static constexpr int32_t kUnits[] = {kImageSizePercent, kImageSizePixels, kImageSizeInches, kImageSizeCentimetres,
                                         kImageSizeMillimetres};
    return index >= 0 && index < 5 ? kUnits[index] : kImageSizePixels;
}

// Inverse of lengthUnitFromComboIndex(). Percent is the last length unit but the first item, so
// the other four shift up by one: millimetres (3) become index 4, while percent (4) fails the
// range test and becomes 0. Any unit that is not a length also ends at 0.
int TpQImageSizeDialog::comboIndexFromLengthUnit(int32_t unit) {
    return unit >= kImageSizePixels && unit <= kImageSizeMillimetres ? unit + 1 : 0;
}

// Index 0 and any unexpected index give pixels per inch, so a combo without a selection still
// yields a valid resolution unit.
int32_t TpQImageSizeDialog::resolutionUnitFromComboIndex(int index) {
    return index == 1 ? kImageSizePixelsPerCentimetre : index == 2 ? kImageSizePixelsPerMillimetre : kImageSizePixelsPerInch;
}

int TpQImageSizeDialog::comboIndexFromResolutionUnit(int32_t unit) {
    return unit == kImageSizePixelsPerCentimetre ? 1 : unit == kImageSizePixelsPerMillimetre ? 2 : 0;
}

// The controller creates this dialog from its own constructor and is not fully built at this
// point. The pointer may be stored and captured by the connections here, but nothing in this
// constructor may call through it.
TpQImageSizeDialog::TpQImageSizeDialog(TpImageSizeController* controller)
    : QDialog(nullptr), m_form(std::make_unique<Form>()), m_controller(controller) {
    buildForm();
    // CustomizeWindowHint turns off the default window decorations, so just the title and the
    // close button named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    attachToMainWindow(this);
    m_form->errorMessage->hide();
    // Has to come before the measuring below, since the width that counts is that of the
    // translated resolution label, and before connectForm(), so that changing the texts cannot
    // reach the controller.
    localize();
    // The label columns of both groups line up.
    const int labelWidth = m_form->documentResolutionLabel->sizeHint().width();
    // This sets a minimum, not a fixed width: a translated width or height label longer than the
    // resolution label keeps its own size.
    for (QLabel* l : {m_form->dimensionsWidthLabel, m_form->dimensionsHeightLabel, m_form->documentWidthLabel,
                      m_form->documentHeightLabel})
        l->setMinimumWidth(labelWidth);
    // Stays off until done() enables it again.
    setMainMenuBarEnabled(false);
    connectForm();
    updateAppearance();
}

TpQImageSizeDialog::~TpQImageSizeDialog() = default;

void TpQImageSizeDialog::buildForm() {
    Form& f = *m_form;
    setObjectName(QStringLiteral("TpQImageSizeDialog"));
    resize(362, 358);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));

    // A placeholder title: localize() leaves it alone, and setPixelDimensionsTitle() puts in the
    // text that the controller composes.
    f.dimensionsGroup = new QGroupBox(QStringLiteral("Pixel Dimensions:"), this);
    f.dimensionsGroup->setObjectName(QStringLiteral("dimensionsGroup"));
    auto* dimensionsColumn = new QVBoxLayout(f.dimensionsGroup);
    dimensionsColumn->setObjectName(QStringLiteral("verticalLayout"));
    auto* dimensions = new QGridLayout;
    dimensions->setObjectName(QStringLiteral("gridLayout_3"));
    dimensionsColumn->addLayout(dimensions);
    f.dimensionsProportionLock = lockButton(f.dimensionsGroup, "dimensionsProportionLock");
    f.dimensionsWidthLabel = imageSizeDialogLabel(f.dimensionsGroup, "dimensionsWidthLabel", "Width");
    f.dimensionsWidthSpin = spin(f.dimensionsGroup, "dimensionsWidthSpin", 0);
    f.dimensionsWidthCombo = combo(f.dimensionsGroup, "dimensionsWidthCombo", {"percent", "pixels"}, 1);
    f.dimensionsHeightLabel = imageSizeDialogLabel(f.dimensionsGroup, "dimensionsHeightLabel", "Height");
    f.dimensionsHeightSpin = spin(f.dimensionsGroup, "dimensionsHeightSpin", 0);
    f.dimensionsHeightSpin->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    f.dimensionsHeightCombo = combo(f.dimensionsGroup, "dimensionsHeightCombo", {"percent", "pixels"}, 1);
    // The lock spans both rows in column 0, beside the two labels that drawBracket() joins in
    // column 1.
    dimensions->addWidget(f.dimensionsProportionLock, 0, 0, 2, 1);
    dimensions->addWidget(f.dimensionsWidthLabel, 0, 1);
    dimensions->addWidget(f.dimensionsWidthSpin, 0, 2);
    dimensions->addWidget(f.dimensionsWidthCombo, 0, 3);
    dimensions->addWidget(f.dimensionsHeightLabel, 1, 1);
    dimensions->addWidget(f.dimensionsHeightSpin, 1, 2);
    dimensions->addWidget(f.dimensionsHeightCombo, 1, 3);
    outer->addWidget(f.dimensionsGroup);

    f.documentGroup = new QGroupBox(QStringLiteral("Document Size:"), this);
    f.documentGroup->setObjectName(QStringLiteral("documentGroup"));
    auto* documentOuter = new QGridLayout(f.documentGroup);
    documentOuter->setObjectName(QStringLiteral("gridLayout_2"));
    auto* document = new QGridLayout;
    document->setObjectName(QStringLiteral("gridLayout"));
    documentOuter->addLayout(document, 0, 0, 1, 5);
    f.documentProportionLock = lockButton(f.documentGroup, "documentProportionLock");
    f.documentWidthLabel = imageSizeDialogLabel(f.documentGroup, "documentWidthLabel", "Width");
    f.documentWidthSpin = spin(f.documentGroup, "documentWidthSpin", 2);
    // The first two items match the pixel combos; the lengths must follow them so that the shared
    // index conversion holds.
    f.documentWidthCombo = combo(f.documentGroup, "documentWidthCombo", {"percent", "pixels", "inches", "cm", "mm"}, 1);
    f.documentHeightLabel = imageSizeDialogLabel(f.documentGroup, "documentHeightLabel", "Height");
    f.documentHeightSpin = spin(f.documentGroup, "documentHeightSpin", 2);
    f.documentHeightCombo = combo(f.documentGroup, "documentHeightCombo", {"percent", "pixels", "inches", "cm", "mm"}, 1);
    f.documentResolutionLabel = imageSizeDialogLabel(f.documentGroup, "documentResolutionLabel", "Resolution");
    f.documentResolutionSpin = spin(f.documentGroup, "documentResolutionSpin", 2);
    f.documentResolutionCombo =
        combo(f.documentGroup, "documentResolutionCombo", {"pixels/inch", "pixels/cm", "pixels/mm"}, 0);
    document->addWidget(f.documentProportionLock, 0, 0, 2, 1);
    document->addWidget(f.documentWidthLabel, 0, 1);
    document->addWidget(f.documentWidthSpin, 0, 2);
    document->addWidget(f.documentWidthCombo, 0, 3);
    document->addWidget(f.documentHeightLabel, 1, 1);
    document->addWidget(f.documentHeightSpin, 1, 2);
    document->addWidget(f.documentHeightCombo, 1, 3);
    document->addWidget(f.documentResolutionLabel, 2, 1);
    document->addWidget(f.documentResolutionSpin, 2, 2);
    document->addWidget(f.documentResolutionCombo, 2, 3);
    outer->addWidget(f.documentGroup);

    f.resampleCheck = new QCheckBox(QStringLiteral("Resample Image"), this);
    f.resampleCheck->setObjectName(QStringLiteral("resampleCheck"));
    outer->addWidget(f.resampleCheck);
    // The text is never meant to be seen: the constructor hides the label, and showError() sets
    // the real message before showing it.
    f.errorMessage = new QLabel(QStringLiteral("<error>"), this);
    f.errorMessage->setObjectName(QStringLiteral("errorMessage"));
    f.errorMessage->setStyleSheet(QStringLiteral("color: red"));
    f.errorMessage->setWordWrap(true);
    outer->addWidget(f.errorMessage);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    f.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    f.buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(f.buttonBox);
    // The buttons just end the dialog with a result, by way of done(); no field is committed from
    // here.
    QObject::connect(f.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(f.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Each call puts its second widget directly after its first, so the calls form a chain and
    // must stay in this sequence. A new field needs both neighbouring links changed.
    setTabOrder(f.dimensionsProportionLock, f.dimensionsWidthSpin);
    setTabOrder(f.dimensionsWidthSpin, f.dimensionsWidthCombo);
    setTabOrder(f.dimensionsWidthCombo, f.dimensionsHeightSpin);
    setTabOrder(f.dimensionsHeightSpin, f.dimensionsHeightCombo);
    setTabOrder(f.dimensionsHeightCombo, f.documentProportionLock);
    setTabOrder(f.documentProportionLock, f.documentWidthSpin);
    setTabOrder(f.documentWidthSpin, f.documentWidthCombo);
    setTabOrder(f.documentWidthCombo, f.documentHeightSpin);
    setTabOrder(f.documentHeightSpin, f.documentHeightCombo);
    setTabOrder(f.documentHeightCombo, f.documentResolutionSpin);
    setTabOrder(f.documentResolutionSpin, f.documentResolutionCombo);
    setTabOrder(f.documentResolutionCombo, f.resampleCheck);
}

// The dimensions group title is left out because the controller supplies it complete.
void TpQImageSizeDialog::localize() {
    Form& f = *m_form;
    setWindowTitle(localizedQString("Image Size"));
    f.dimensionsWidthLabel->setText(localizedQString("Width:"));
    localizeComboItems(f.dimensionsWidthCombo);
    f.dimensionsHeightLabel->setText(localizedQString("Height:"));
    localizeComboItems(f.dimensionsHeightCombo);
    f.documentGroup->setTitle(localizedQString("Document Size:"));
    f.documentWidthLabel->setText(localizedQString("Width:"));
    localizeComboItems(f.documentWidthCombo);
    f.documentHeightLabel->setText(localizedQString("Height:"));
    localizeComboItems(f.documentHeightCombo);
    f.documentResolutionLabel->setText(localizedQString("Resolution:"));
    localizeComboItems(f.documentResolutionCombo);
    f.resampleCheck->setText(localizedQString("Resample Image"));
    f.buttonBox->button(QDialogButtonBox::Ok)->setText(localizedQString("OK"));
    f.buttonBox->button(QDialogButtonBox::Cancel)->setText(localizedQString("Cancel"));
}

// The pixel fields commit on every valueChanged, which means with each keystroke. The document and
// resolution fields only preview on valueChanged and commit on editingFinished, when Enter is
// pressed or the focus leaves. Unit changes are passed on at once.
void TpQImageSizeDialog::connectForm() {
    Form& f = *m_form;
    TpImageSizeController* c = m_controller;
    // Either lock sets the other; the icons follow.
    const auto lockToggled = [this, c](QToolButton* other) {
        // Captures by value because the handler outlives connectForm().
        return [this, c, other](bool on) {
            c->setConstrainProportions(on);
            // Ends the mutual toggling. Clicking one lock sets the other, whose own handler then
            // finds both equal and goes no further. The controller hears the same value twice, and
            // updateAppearance() runs once, when both buttons are in their new state.
            if (other->isChecked() != on) {
                other->setChecked(on);
                updateAppearance();
            }
        };
    };
    connect(f.dimensionsProportionLock, &QToolButton::toggled, this, lockToggled(f.documentProportionLock));
    connect(f.dimensionsWidthSpin, &QDoubleSpinBox::valueChanged, this, [c](double v) { c->setPixelWidth(float(v)); });
    connect(f.dimensionsWidthCombo, &QComboBox::currentIndexChanged, this,
            [c](int i) { c->setPixelWidthUnit(lengthUnitFromComboIndex(i)); });
    connect(f.dimensionsHeightSpin, &QDoubleSpinBox::valueChanged, this, [c](double v) { c->setPixelHeight(float(v)); });
    connect(f.dimensionsHeightCombo, &QComboBox::currentIndexChanged, this,
            [c](int i) { c->setPixelHeightUnit(lengthUnitFromComboIndex(i)); });
    connect(f.documentProportionLock, &QToolButton::toggled, this, lockToggled(f.dimensionsProportionLock));
    QDoubleSpinBox* documentWidth = f.documentWidthSpin;
    QDoubleSpinBox* documentHeight = f.documentHeightSpin;
    QDoubleSpinBox* documentResolution = f.documentResolutionSpin;
    // The value is read from the spin box because editingFinished carries none. The signal also
    // comes when the field merely loses focus, so the setter can receive a value that has not
    // changed.
    connect(documentWidth, &QDoubleSpinBox::editingFinished, this,
            [c, documentWidth] { c->setDocumentWidth(float(documentWidth->value())); });
    connect(documentWidth, &QDoubleSpinBox::valueChanged, this, [c](double v) { c->previewDocumentWidth(float(v)); });
    connect(f.documentWidthCombo, &QComboBox::currentIndexChanged, this,
            [c](int i) { c->setDocumentWidthUnit(lengthUnitFromComboIndex(i)); });
    connect(documentHeight, &QDoubleSpinBox::editingFinished, this,
            [c, documentHeight] { c->setDocumentHeight(float(documentHeight->value())); });
    connect(documentHeight, &QDoubleSpinBox::valueChanged, this, [c](double v) { c->previewDocumentHeight(float(v)); });
    connect(f.documentHeightCombo, &QComboBox::currentIndexChanged, this,
            [c](int i) { c->setDocumentHeightUnit(lengthUnitFromComboIndex(i)); });
    connect(documentResolution, &QDoubleSpinBox::editingFinished, this,
            [c, documentResolution] { c->setResolution(float(documentResolution->value())); });
    connect(documentResolution, &QDoubleSpinBox::valueChanged, this, [c](double v) { c->previewResolution(float(v)); });
    connect(f.documentResolutionCombo, &QComboBox::currentIndexChanged, this,
            [c](int i) { c->setResolutionUnit(resolutionUnitFromComboIndex(i)); });
    QGroupBox* dimensions = f.dimensionsGroup;
    // Connected before the controller's handler, and Qt calls handlers in order of connection, so
    // the pixel group is already enabled or disabled when setResample() runs.
    connect(f.resampleCheck, &QCheckBox::toggled, this, [dimensions](bool on) { dimensions->setEnabled(on); });
    connect(f.resampleCheck, &QCheckBox::toggled, this, [c](bool on) { c->setResample(on); });
}

// Recomputes everything that depends on the screen's scale or on the lock state. It runs at the
// end of construction, after a lock toggle and on a scale factor change.
void TpQImageSizeDialog::updateAppearance() {
    const int font = scaleByWidgetDpi(11, this);
    // A single arg() fills every %1, so all the listed widget types get the same font size.
    setStyleSheet(QStringLiteral("QLabel { \n   font-size: %1px;\n}\nQPushButton { \n   font-size: %1px;\n}\n"
                                 "QDoubleSpinBox { \n   font-size: %1px;\n}\nQComboBox { \n   font-size: %1px;\n}\n"
                                 "QGroupBox { \n   font-size: %1px;\n}\nQCheckBox { \n   font-size: %1px;\n}\n")
                      .arg(font));
    const QPixmap lock(scaledImagePath(this, kLockImage, false));
    const QPixmap free(scaledImagePath(this, kFreeImage, false));
    for (QToolButton* button : {m_form->dimensionsProportionLock, m_form->documentProportionLock}) {
        button->setIcon(QIcon(button->isChecked() ? lock : free));
        // Both states take the size of the locked picture, so toggling does not shift the layout.
        button->setFixedSize(lock.size());
    }
}

// The one path by which values from the controller enter a field. Without the blockers, setValue()
// and setCurrentIndex() would send valueChanged and currentIndexChanged, and the controller would
// be called again in the middle of its own update.
void TpQImageSizeDialog::display(QDoubleSpinBox* spin, QComboBox* combo, float value, int index) {
    {
        const QSignalBlocker quietSpin(spin);
        const QSignalBlocker quietCombo(combo);
        spin->setValue(value);
        combo->setCurrentIndex(index);
    }
    // Stores what the spin box holds, not what was passed in, since setValue() rounds to the
    // field's decimals and clamps to its range. With 2 decimals, 33.333 is held as 33.33;
    // remembering 33.333 would make the untouched field look edited.
    m_shown[spin] = spin->value();
}

// The exact comparison works because both numbers were read from the same spin box after rounding.
// A field that was never displayed counts as edited, one typed back to its shown value does not,
// and a change of unit alone is not noticed here.
bool TpQImageSizeDialog::edited(const QDoubleSpinBox* spin) const {
    const auto shown = m_shown.find(spin);
    return shown == m_shown.end() || shown->second != spin->value();
}

// The unit must be pixels or percent: the pixel combos have two items, and a length such as inches
// would give index 2, which they lack.
void TpQImageSizeDialog::displayPixelWidth(float value, int32_t unit) {
    display(m_form->dimensionsWidthSpin, m_form->dimensionsWidthCombo, value, comboIndexFromLengthUnit(unit));
}

void TpQImageSizeDialog::displayPixelHeight(float value, int32_t unit) {
    display(m_form->dimensionsHeightSpin, m_form->dimensionsHeightCombo, value, comboIndexFromLengthUnit(unit));
}

void TpQImageSizeDialog::displayDocumentWidth(float value, int32_t unit) {
    display(m_form->documentWidthSpin, m_form->documentWidthCombo, value, comboIndexFromLengthUnit(unit));
}

void TpQImageSizeDialog::displayDocumentHeight(float value, int32_t unit) {
    display(m_form->documentHeightSpin, m_form->documentHeightCombo, value, comboIndexFromLengthUnit(unit));
}

void TpQImageSizeDialog::displayResolution(float value, int32_t unit) {
    display(m_form->documentResolutionSpin, m_form->documentResolutionCombo, value,
            comboIndexFromResolutionUnit(unit));
}

void TpQImageSizeDialog::setPixelDimensionsTitle(const omString::IString& text) {
    m_form->dimensionsGroup->setTitle(imageSizeDialogFromIString(text));
}

// Signals are not blocked, so a real change reaches the controller through the toggled handler,
// which also sets the other lock and refreshes the pictures. The second call then normally finds
// nothing left to do.
void TpQImageSizeDialog::setProportionLocked(bool on) {
    m_form->dimensionsProportionLock->setChecked(on);
    m_form->documentProportionLock->setChecked(on);
}

// A change of state runs both toggled handlers, the one for the pixel group and the one for the
// controller. Setting the state it already has sends no signal and runs neither.
void TpQImageSizeDialog::setResampleChecked(bool on) {
    m_form->resampleCheck->setChecked(on);
}

// The initializer is positional: value, unit and edited flag of the width, then the same three of
// the height. It has to stay in step with the member order of FieldPair.
TpQImageSizeDialog::FieldPair TpQImageSizeDialog::pixelValues() const {
    const Form& f = *m_form;
    return {float(f.dimensionsWidthSpin->value()),  lengthUnitFromComboIndex(f.dimensionsWidthCombo->currentIndex()),
            edited(f.dimensionsWidthSpin),           float(f.dimensionsHeightSpin->value()),
            lengthUnitFromComboIndex(f.dimensionsHeightCombo->currentIndex()), edited(f.dimensionsHeightSpin)};
}

TpQImageSizeDialog::FieldPair TpQImageSizeDialog::documentValues() const {
    const Form& f = *m_form;
    return {float(f.documentWidthSpin->value()),   lengthUnitFromComboIndex(f.documentWidthCombo->currentIndex()),
            edited(f.documentWidthSpin),            float(f.documentHeightSpin->value()),
            lengthUnitFromComboIndex(f.documentHeightCombo->currentIndex()), edited(f.documentHeightSpin)};
}

TpQImageSizeDialog::Field TpQImageSizeDialog::resolutionValue() const {
    const Form& f = *m_form;
    return {float(f.documentResolutionSpin->value()),
            resolutionUnitFromComboIndex(f.documentResolutionCombo->currentIndex()), edited(f.documentResolutionSpin)};
}

// The message and the OK button change together: while an error shows, the dialog can be cancelled
// but not accepted with OK. hideError() undoes both.
void TpQImageSizeDialog::showError(const omString::IString& text) {
    m_form->errorMessage->setText(imageSizeDialogFromIString(text));
    m_form->errorMessage->show();
    m_form->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
}

void TpQImageSizeDialog::hideError() {
    m_form->errorMessage->hide();
    m_form->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

// The event type comes from a function call, so it is compared rather than used as a case label.
// The event still goes on to QDialog. The bracket needs no update here because drawBracket()
// scales its sizes at each painting.
bool TpQImageSizeDialog::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType())
        updateAppearance();
    return QDialog::event(e);
}

// Clears any error set before showing, so the dialog opens with OK enabled.
void TpQImageSizeDialog::showEvent(QShowEvent* e) {
    beginDialogModal(this);
    hideError();
    m_form->dimensionsWidthSpin->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(e);
}

// Accepting, rejecting and the window's close button all end here, which makes it the one place to
// undo the modal state and the disabled menu bar. Both are restored before QDialog::done() hides
// the dialog and reports the result.
void TpQImageSizeDialog::done(int result) {
    endDialogModal(this);
    setMainMenuBarEnabled(true);
    QDialog::done(result);
}

void TpQImageSizeDialog::paintEvent(QPaintEvent* e) {
    // The base class paints first so that the brackets lie over the background; child widgets are
    // painted after both.
    QDialog::paintEvent(e);
    drawBracket(m_form->dimensionsWidthLabel, m_form->dimensionsHeightLabel);
    drawBracket(m_form->documentWidthLabel, m_form->documentHeightLabel);
}

// A bracket left of the two labels that the lock joins, whatever the lock's state.
void TpQImageSizeDialog::drawBracket(QLabel* top, QLabel* bottom) {
    // At a scale of 1 the upright stands 14 pixels left of the labels (10 + 4) and the arms run 10
    // pixels to the right, which leaves a gap of 4 before the text.
    const int a = scaleByWidgetDpi(10, this), b = scaleByWidgetDpi(4, this);
    // The labels are children of the group boxes, so their positions go through global coordinates
    // to reach those of the dialog, on which the painter draws. Half the label's height puts each
    // arm at the middle of its row.
    const auto at = [&](QLabel* l) { return mapFromGlobal(l->mapToGlobal(QPoint(-(a + b), l->height() / 2))); };
    const QPoint p = at(top), q = at(bottom);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawLine(p, q);
    painter.drawLine(p, p + QPoint(a, 0));
    painter.drawLine(q, q + QPoint(a, 0));
}
