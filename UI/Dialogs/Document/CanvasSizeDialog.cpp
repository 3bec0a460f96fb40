/*
 * Builds the canvas size form in code, passes the user's edits to the controller and carries out
 * the display calls that come back from it. The constructor builds the widgets, localizes their
 * English texts and connects the signals after that, so the defaults set while building never
 * reach the controller. A change in a spin box, unit box or anchor button goes straight to a
 * controller setter. setValues writes back with signals blocked and notes what each spin box then
 * holds, which is how readValues can tell edits apart. The modal state taken on opening is given
 * back in done.
 */
#include "UI/Dialogs/Document/CanvasSizeDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "UI/Dialogs/Document/CanvasSizeController.h"
#include "UI/Dialogs/Document/DialogModality.h"
#include "UI/Dialogs/Document/DocumentTexts.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

namespace {

using CanvasController = TpCanvasSizeController;

// The nine positions in the grid's order, with their anchor.
enum AnchorPosition { kNW, kN, kNE, kW, kC, kE, kSW, kS, kSE };
// Used as the buttons' object names. The nine-entry tables here share one index, row * 3 + column,
// which is also the index into Form::anchors.
constexpr const char* kAnchorNames[9] = {"anchorNW", "anchorN", "anchorNE", "anchorW", "anchorC",
                                         "anchorE",  "anchorSW", "anchorS", "anchorSE"};
// y grows upward: the top row is 1 and the bottom row -1. Index 2 (NE) gives (1, 1), index 6 (SW)
// gives (-1, -1). showAnchor computes the same mapping in reverse, so the two must change
// together.
constexpr int kAnchorX[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr int kAnchorY[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};

// The arrows an anchor puts on the buttons: each edge button shows the one toward the grid's middle while
// the anchor lies on its edge, a corner anchor the one toward the opposite corner. Images are named by
// position too.
struct AnchorPicture {
    int button, image;
};
struct AnchorShown {
    AnchorPicture pictures[3];
    int count;
};
// With the anchor at NE (entry 2), button N shows the "s" image, NE the "sw" image and E the "w"
// image; the other six stay blank. Entry 4, the centre, has no arrows.
constexpr AnchorShown kAnchorPictures[9] = {
    {{{kNW, kSE}, {kN, kS}, {kW, kE}}, 3}, {{{kN, kS}}, 1}, {{{kN, kS}, {kNE, kSW}, {kE, kW}}, 3},
    {{{kW, kE}}, 1},                       {{}, 0},         {{{kE, kW}}, 1},
    {{{kW, kE}, {kSW, kNE}, {kS, kN}}, 3}, {{{kS, kN}}, 1}, {{{kE, kW}, {kSE, kNW}, {kS, kN}}, 3},
};

// The anchor pictures, made once. The program ships no files under these paths, so they come out empty
// and the checked button alone shows the anchor.
const std::array<QIcon, 9>& anchorIcons() {
    // Built on the first call, which comes from buildForm, when the application object that icons
    // and widgets need already exists.
    static const std::array<QIcon, 9> icons = [] {
        static constexpr const char* kSuffixes[9] = {"nw", "n", "ne", "w", "c", "e", "sw", "s", "se"};
        std::array<QIcon, 9> made;
        for (int i = 0; i < 9; ++i)
            made[i] = QIcon(QStringLiteral(":/Images/ButtonBackground/bk_canvas_anchor_%1.png")
                                .arg(QString::fromLatin1(kSuffixes[i])));
        return made;
    }();
    return icons;
}

QString fromIString(const omString::IString& text) {
    return QString::fromUtf8(text.asUTF8());
}

// The gray style sheet does more than colour a value: localize translates just the labels that
// have no style sheet of their own. So a caption has to be made with value false and a changing
// text with value true.
QLabel* label(QWidget* parent, const char* name, const char* text, bool value) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    if (value)
        l->setStyleSheet(QStringLiteral("color: gray"));
    return l;
}

QComboBox* unitCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // unitForIndex and indexForUnit rely on this order, and entry 1, selected below, is pixels.
    // The words are also the keys that localize looks up later.
    for (const char* item : {"percent", "pixels", "inches", "cm", "mm"})
        c->addItem(QString::fromLatin1(item));
    c->setCurrentIndex(1);
    return c;
}

QDoubleSpinBox* sizeSpin(QWidget* parent, const char* name) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setMinimum(0);
    // setValue clamps into this range, so a larger number from the controller is shown as 99999.
    s->setMaximum(99999);
    return s;
}

}  // namespace

int32_t TpQCanvasSizeDialog::unitForIndex(int index) {
    static constexpr int32_t kUnits[5] = {CanvasController::kPercent, CanvasController::kPixels, CanvasController::kInches,
                                          CanvasController::kCentimetres, CanvasController::kMillimetres};
    // A combo box reports -1 when nothing is selected; that and other indexes outside the list
    // count as pixels.
    return index >= 0 && index < 5 ? kUnits[index] : CanvasController::kPixels;
}

int TpQCanvasSizeDialog::indexForUnit(int32_t unit) {
    // Indexed by the unit's number: unit 0 selects entry 1 (pixels), unit 4 selects entry 0
    // (percent).
    static constexpr int kIndexes[5] = {1, 2, 3, 4, 0};
    return unit >= 0 && unit < 5 ? kIndexes[unit] : 0;
}

void TpQCanvasSizeDialog::setSpinDecimals(int32_t unit, QDoubleSpinBox* spin) {
    // Whole numbers for pixels and percent, two decimals for the lengths. The spin box rounds the
    // value it holds to the new precision, so going from inches to pixels turns 8.27 into 8 and
    // emits valueChanged unless signals are blocked.
    spin->setDecimals(unit == CanvasController::kPixels || unit == CanvasController::kPercent ? 0 : 2);
}

TpQCanvasSizeDialog::TpQCanvasSizeDialog(TpCanvasSizeController* controller)
    : QDialog(nullptr), m_form(std::make_unique<Form>()), m_controller(controller) {
    buildForm();
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    attachToMainWindow(this);
    m_form->errorMessage->hide();
    localize();
    // The menu bar is greyed from construction on, not from the first showing; done enables it
    // again.
    setMainMenuBarEnabled(false);
    connectForm();
    updateAppearance();
}

TpQCanvasSizeDialog::~TpQCanvasSizeDialog() = default;

// Form keeps plain pointers: the widgets belong to their Qt parents and live as long as the
// dialog. The texts given here are either English lookup keys for localize or placeholders such as
// "<width>" that the display calls overwrite.
void TpQCanvasSizeDialog::buildForm() {
    Form& f = *m_form;
    setObjectName(QStringLiteral("TpQCanvasSizeDialog"));
    resize(338, 423);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));

    f.currentSizeGroup = new QGroupBox(QStringLiteral("Current Size:"), this);
    f.currentSizeGroup->setObjectName(QStringLiteral("currentSizeGroup"));
    auto* currentColumn = new QVBoxLayout(f.currentSizeGroup);
    currentColumn->setObjectName(QStringLiteral("verticalLayout"));
    auto* current = new QGridLayout;
    current->setObjectName(QStringLiteral("gridLayout"));
    currentColumn->addLayout(current);
    QWidget* group = f.currentSizeGroup;
    current->addWidget(label(group, "currentWidthLabel", "Width:", false), 0, 0);
    f.currentWidthValueLabel = label(group, "currentWidthValueLabel", "<width>", true);
    current->addWidget(f.currentWidthValueLabel, 0, 1);
    current->addWidget(label(group, "currentHeightLabel", "Height:", false), 1, 0);
    f.currentHeightValueLabel = label(group, "currentHeightValueLabel", "<height>", true);
    current->addWidget(f.currentHeightValueLabel, 1, 1);
    current->addWidget(label(group, "currentMemoryLabel", "Memory:", false), 2, 0);
    f.currentMemoryValueLabel = label(group, "currentMemoryValueLabel", "<memory>", true);
    current->addWidget(f.currentMemoryValueLabel, 2, 1);
    outer->addWidget(f.currentSizeGroup);

    f.updatedSizeGroup = new QGroupBox(QStringLiteral("New Size:"), this);
    f.updatedSizeGroup->setObjectName(QStringLiteral("updatedSizeGroup"));
    auto* updatedColumn = new QVBoxLayout(f.updatedSizeGroup);
    updatedColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* updated = new QGridLayout;
    updated->setObjectName(QStringLiteral("gridLayout_2"));
    updatedColumn->addLayout(updated);
    group = f.updatedSizeGroup;
    updated->addWidget(label(group, "updatedWidthLabel", "Width:", false), 0, 0);
    f.updatedWidthSpin = sizeSpin(group, "updatedWidthSpin");
    updated->addWidget(f.updatedWidthSpin, 0, 1, 1, 2);
    f.updatedWidthCombo = unitCombo(group, "updatedWidthCombo");
    updated->addWidget(f.updatedWidthCombo, 0, 3);
    updated->addWidget(label(group, "updatedHeightLabel", "Height:", false), 1, 0);
    f.updatedHeightSpin = sizeSpin(group, "updatedHeightSpin");
    updated->addWidget(f.updatedHeightSpin, 1, 1, 1, 2);
    f.updatedHeightCombo = unitCombo(group, "updatedHeightCombo");
    updated->addWidget(f.updatedHeightCombo, 1, 3);
    updated->addWidget(label(group, "updatedMemoryLabel", "Memory:", false), 2, 0);
    f.updatedMemoryValueLabel = label(group, "updatedMemoryValueLabel", "<memory>", true);
    updated->addWidget(f.updatedMemoryValueLabel, 2, 1, 1, 3);
    QLabel* anchorLabel = label(group, "updatedAnchorLabel", "Anchor:", false);
    anchorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    updated->addWidget(anchorLabel, 3, 0);
    auto* anchors = new QGridLayout;
    anchors->setObjectName(QStringLiteral("gridLayout_3"));
    anchors->setSpacing(0);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QToolButton(group);
        button->setObjectName(QString::fromLatin1(kAnchorNames[i]));
        button->setMinimumSize(35, 35);
        button->setMaximumSize(35, 35);
        button->setIconSize(QSize(36, 36));
        button->setCheckable(true);
        // Exclusivity is not left to Qt: a click toggles just the clicked button, and it is
        // showAnchor that unchecks the others and checks the right one.
        button->setAutoExclusive(false);
        button->setAutoRepeat(false);
        button->setIcon(anchorIcons()[i]);
        button->setStyleSheet(i == kNW ? QStringLiteral("padding: 0; \n") : QString());
        anchors->addWidget(button, i / 3, i % 3);
        f.anchors[i] = button;
    }
    // The stretching spacer in the fourth column takes up spare width, so the fixed-size buttons
    // stay together at the left.
    anchors->addItem(new QSpacerItem(40, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum), 0, 3);
    updated->addLayout(anchors, 3, 1, 1, 3);
    f.errorMessage = new QLabel(QStringLiteral("<error>"), group);
    f.errorMessage->setObjectName(QStringLiteral("errorMessage"));
    f.errorMessage->setStyleSheet(QStringLiteral("color: red"));
    f.errorMessage->setWordWrap(true);
    updatedColumn->addWidget(f.errorMessage);
    updatedColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    f.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, group);
    f.buttonBox->setObjectName(QStringLiteral("buttonBox"));
    updatedColumn->addWidget(f.buttonBox);
    outer->addWidget(f.updatedSizeGroup);
    // Both connections end in the virtual done, where the modal state is released.
    connect(f.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(f.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Chains width, its unit, height, its unit and then the anchors from NW to SE. Each call links
    // one pair, so previous has to advance after it.
    QWidget* previous = f.updatedWidthSpin;
    for (QWidget* next : {static_cast<QWidget*>(f.updatedWidthCombo), static_cast<QWidget*>(f.updatedHeightSpin),
                          static_cast<QWidget*>(f.updatedHeightCombo)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (QToolButton* button : f.anchors) {
        setTabOrder(previous, button);
        previous = button;
    }
}

// Takes the texts already in the widgets as lookup keys, so it has to run once, on the English
// texts from buildForm; a second run would look up translations instead.
void TpQCanvasSizeDialog::localize() {
    setWindowTitle(localizedQString("Canvas Size"));
    for (QGroupBox* g : {m_form->currentSizeGroup, m_form->updatedSizeGroup}) {
        g->setTitle(localizedQString(g->title().toUtf8().constData()));
        for (QLabel* l : g->findChildren<QLabel*>()) {
            // styleSheet() gives the label's own sheet, so the dialog-wide one from
            // updateAppearance does not affect this test. The red error label is skipped like the
            // gray values.
            if (l->styleSheet().isEmpty())
                l->setText(localizedQString(l->text().toUtf8().constData()));
        }
    }
    for (QComboBox* combo : {m_form->updatedWidthCombo, m_form->updatedHeightCombo}) {
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, localizedQString(combo->itemText(i).toUtf8().constData()));
    }
    m_form->buttonBox->button(QDialogButtonBox::Ok)->setText(localizedQString("OK"));
    m_form->buttonBox->button(QDialogButtonBox::Cancel)->setText(localizedQString("Cancel"));
}

void TpQCanvasSizeDialog::connectForm() {
    Form& f = *m_form;
    TpCanvasSizeController* c = m_controller;
    QDoubleSpinBox* width = f.updatedWidthSpin;
    QDoubleSpinBox* height = f.updatedHeightSpin;
    // Every keystroke that changes a value is a commit.
    connect(width, &QDoubleSpinBox::valueChanged, this, [c, width](double) { c->setWidth(float(width->value())); });
    connect(f.updatedWidthCombo, &QComboBox::currentIndexChanged, this, [c, width](int index) {
        const int32_t unit = unitForIndex(index);
        // The controller gets the unit first: setting the decimals can round the value and fire
        // valueChanged, and the setWidth call this causes must already count in the new unit.
        c->setWidthUnit(unit);
        setSpinDecimals(unit, width);
    });
    connect(height, &QDoubleSpinBox::valueChanged, this, [c, height](double) { c->setHeight(float(height->value())); });
    connect(f.updatedHeightCombo, &QComboBox::currentIndexChanged, this, [c, height](int index) {
        const int32_t unit = unitForIndex(index);
        c->setHeightUnit(unit);
        setSpinDecimals(unit, height);
    });
    // setChecked does not emit clicked, so the buttons that showAnchor checks and unchecks do not
    // lead back here.
    for (QToolButton* button : f.anchors)
        connect(button, &QToolButton::clicked, this, [this, button] { onAnchorClicked(button); });
}

void TpQCanvasSizeDialog::updateAppearance() {
    // arg replaces the lowest-numbered marker wherever it occurs, so the first call fills each %1
    // with the font size and the second each %2 with the side of an anchor button. Pixel sizes in
    // a style sheet are fixed numbers, so event calls this again when the scale factor changes.
    setStyleSheet(QStringLiteral("QLabel { \n   font-size: %1px;\n}\nQPushButton { \n   font-size: %1px;\n}\n"
                                 "QSpinBox { \n   font-size: %1px;\n}\nQDoubleSpinBox { \n   font-size: %1px;\n}\n"
                                 "QComboBox { \n   font-size: %1px;\n}\nQGroupBox { \n   font-size: %1px;\n}\n"
                                 "QToolButton { \n   min-width: %2px;\n   max-width: %2px;\n   min-height: %2px;\n"
                                 "   max-height: %2px;\n}\n")
                      .arg(scaleByWidgetDpi(11, this))
                      .arg(scaleByWidgetDpi(35, this)));
}

void TpQCanvasSizeDialog::onAnchorClicked(QToolButton* sender) {
    for (int i = 0; i < 9; ++i) {
        if (m_form->anchors[i] == sender) {
            m_controller->setAnchor(kAnchorX[i], kAnchorY[i]);
            return;
        }
    }
    // A sender that is none of the grid's buttons selects the centre.
    m_controller->setAnchor(0, 0);
}

void TpQCanvasSizeDialog::showAnchor(int32_t x, int32_t y) {
    // The whole grid is cleared first, because the former anchor's check mark and arrows may sit
    // on buttons that the new anchor does not use.
    for (QToolButton* button : m_form->anchors) {
        button->setIcon(QIcon());
        button->setChecked(false);
    }
    // Reverses kAnchorX and kAnchorY: (1, 1) gives (1 - 1) * 3 + 2 = 2, NE, and (-1, -1) gives 2 *
    // 3 + 0 = 6, SW. A coordinate outside -1 to 1 is shown as the centre.
    const int position = x >= -1 && x <= 1 && y >= -1 && y <= 1 ? (1 - y) * 3 + (x + 1) : kC;
    m_form->anchors[position]->setChecked(true);
    const AnchorShown& shown = kAnchorPictures[position];
    for (int i = 0; i < shown.count; ++i)
        m_form->anchors[shown.pictures[i].button]->setIcon(anchorIcons()[shown.pictures[i].image]);
}

void TpQCanvasSizeDialog::showSide(QDoubleSpinBox* spin, QComboBox* combo, float value, int32_t unit) {
    {
        // Blocked for all three steps below. Otherwise the rounding, the value and the index could
        // each fire a handler from connectForm and call the controller in the middle of its own
        // update.
        const QSignalBlocker quietSpin(spin);
        const QSignalBlocker quietCombo(combo);
        // Decimals go before the value, since setValue rounds to the current precision: 8.27
        // inches set while the box has 0 decimals would become 8.
        setSpinDecimals(unit, spin);
        spin->setValue(value);
        combo->setCurrentIndex(indexForUnit(unit));
    }
    // Keeps what the box holds after rounding and clamping, not the value passed in: 3.14159 cm is
    // kept as 3.14. That makes the exact comparison in edited reliable.
    m_shown[spin] = spin->value();
}

bool TpQCanvasSizeDialog::edited(const QDoubleSpinBox* spin) const {
    const auto shown = m_shown.find(spin);
    // A box that has not been given a value yet counts as edited. The test looks at the value and
    // not at its history: 800 changed to 900 and back to 800 is unedited.
    return shown == m_shown.end() || shown->second != spin->value();
}

void TpQCanvasSizeDialog::setValues(float width, int32_t widthUnit, float height, int32_t heightUnit) {
    showSide(m_form->updatedWidthSpin, m_form->updatedWidthCombo, width, widthUnit);
    showSide(m_form->updatedHeightSpin, m_form->updatedHeightCombo, height, heightUnit);
}

TpQCanvasSizeDialog::Values TpQCanvasSizeDialog::readValues() const {
    const Form& f = *m_form;
    // The order follows the fields of Values: number, unit and edited flag of the width, then the
    // same for the height.
    return {float(f.updatedWidthSpin->value()),  unitForIndex(f.updatedWidthCombo->currentIndex()),
            edited(f.updatedWidthSpin),           float(f.updatedHeightSpin->value()),
            unitForIndex(f.updatedHeightCombo->currentIndex()), edited(f.updatedHeightSpin)};
}

void TpQCanvasSizeDialog::setCurrentSizeTexts(const omString::IString& width, const omString::IString& height,
                                              const omString::IString& memory) {
    m_form->currentWidthValueLabel->setText(fromIString(width));
    m_form->currentHeightValueLabel->setText(fromIString(height));
    m_form->currentMemoryValueLabel->setText(fromIString(memory));
}

void TpQCanvasSizeDialog::setNewMemoryText(const omString::IString& text) {
    m_form->updatedMemoryValueLabel->setText(fromIString(text));
}

void TpQCanvasSizeDialog::showError(const omString::IString& text) {
    m_form->errorMessage->setText(fromIString(text));
    m_form->errorMessage->show();
    // OK stays disabled until hideError, so the button cannot accept a size while its error is
    // showing.
    m_form->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
}

void TpQCanvasSizeDialog::hideError() {
    m_form->errorMessage->hide();
    m_form->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

bool TpQCanvasSizeDialog::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType())
        updateAppearance();
    return QDialog::event(e);
}

void TpQCanvasSizeDialog::showEvent(QShowEvent* e) {
    beginDialogModal(this);
    // An error set before the dialog is shown is cleared here, and OK is enabled again.
    hideError();
    m_form->updatedWidthSpin->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(e);
}

// OK, Cancel and the title bar's close button all arrive here, since QDialog turns closing into
// reject.
void TpQCanvasSizeDialog::done(int result) {
    // Comes before the base class hides the dialog: Windows does not activate a disabled window,
    // so a main window still disabled at that moment would lose the foreground to another one.
    endDialogModal(this);
    setMainMenuBarEnabled(true);
    QDialog::done(result);
}
