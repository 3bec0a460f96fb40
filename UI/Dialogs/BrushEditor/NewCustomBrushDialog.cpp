/*
 * One table ties each radio button to its grid cell, text and media type, and building, labelling,
 * checking and reading the buttons all walk that table. The constructor builds the form, replaces
 * its first texts with the brush editor's own, then adds the import button and the scaled font.
 * Importing only stores a path and a folder and leaves the radio choice alone, so the owner has to
 * look at both the path and the selected type.
 */
#include "UI/Dialogs/BrushEditor/NewCustomBrushDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Base/QtText.h"
#include "UI/Dialogs/BrushEditor/BrushEditorTypes.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Brushes/BrushPersistenceHandler.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

namespace {

QString newBrushText(const char16_t* english) { return omStringToQString(brushEditorText(english)); }

// The radio buttons: where each sits, its text and the media type it stands for.
struct Choice {
    // A pointer to member rather than to a button, so that one constant table serves every dialog;
    // applied to a Form it yields that form's own button.
    QRadioButton* TpQNewCustomBrushDialog::Form::*button;
    const char* objectName;
    int row, column;
    const char16_t* text;
    // Distinct in every row, so a search by media type has at most one match.
    int32_t mediaType;
};

// The order here is the order of every search, row by row through the grid. The first entry
// doubles as the fallback of choiceOf.
constexpr Choice kChoices[] = {
    {&TpQNewCustomBrushDialog::Form::standard, "standard", 0, 0, u"Standard", 2},
    {&TpQNewCustomBrushDialog::Form::marker, "marker", 0, 1, u"Marker", 4},
    {&TpQNewCustomBrushDialog::Form::eraser, "eraser", 1, 0, u"Eraser", 9},
    {&TpQNewCustomBrushDialog::Form::smudge, "smudge", 1, 1, u"Smudge", 20},
    {&TpQNewCustomBrushDialog::Form::syntheticPaint, "syntheticPaint", 2, 0, u"Synthetic Paint", 21},
    {&TpQNewCustomBrushDialog::Form::glow, "glow", 2, 1, u"Glow", 23},
    {&TpQNewCustomBrushDialog::Form::colorless, "colorless", 3, 0, u"Colorless", 22},
    {&TpQNewCustomBrushDialog::Form::naturalBlend, "naturalBlend", 3, 1, u"Natural Blend", 24},
    {&TpQNewCustomBrushDialog::Form::currentBrush, "currentBrush", 4, 0, u"Current Brush",
     TpQNewCustomBrushDialog::kCurrentBrush},
};

// The member order of the form, in which the buttons are made.
constexpr QRadioButton* TpQNewCustomBrushDialog::Form::*kMemberOrder[] = {
    &TpQNewCustomBrushDialog::Form::eraser,   &TpQNewCustomBrushDialog::Form::syntheticPaint,
    &TpQNewCustomBrushDialog::Form::standard, &TpQNewCustomBrushDialog::Form::naturalBlend,
    &TpQNewCustomBrushDialog::Form::colorless, &TpQNewCustomBrushDialog::Form::glow,
    &TpQNewCustomBrushDialog::Form::marker,   &TpQNewCustomBrushDialog::Form::smudge,
    &TpQNewCustomBrushDialog::Form::currentBrush,
};

// Finds the row by comparing member pointers. Each entry of kMemberOrder has a row, so the
// fallback isn't reached today; a button added there without a row here would take Standard's cell
// and object name.
const Choice& choiceOf(QRadioButton* TpQNewCustomBrushDialog::Form::*member) {
    for (const Choice& choice : kChoices) {
        if (choice.button == member) {
            return choice;
        }
    }
    return kChoices[0];
}

}  // namespace

QString brushEditorOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, nullptr, QFileDialog::DontUseNativeDialog);
}

// buildUi has to come first, because the lines after it dereference the widgets it makes. The
// title and texts set here replace those from retranslateUi.
TpQNewCustomBrushDialog::TpQNewCustomBrushDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Form>()) {
    buildUi();
    setWindowTitle(newBrushText(u"Create do-it-yourself brush"));
    m_ui->group->setTitle(newBrushText(u"Base new brush on:"));
    for (const Choice& choice : kChoices) {
        ((*m_ui).*(choice.button))->setText(newBrushText(choice.text));
    }
    // With the action role a click emits neither accepted nor rejected, so the import button
    // doesn't close the dialog.
    QPushButton* import = m_ui->buttonBox->addButton(newBrushText(u"Import"), QDialogButtonBox::ActionRole);
    connect(import, &QPushButton::clicked, this, &TpQNewCustomBrushDialog::importBrushesFile);
    applyStyle();
}

// Frees only the Form with its pointers; the widgets are children of the dialog and are deleted by
// Qt.
TpQNewCustomBrushDialog::~TpQNewCustomBrushDialog() = default;

void TpQNewCustomBrushDialog::buildUi() {
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("TpQNewCustomBrushDialog"));
    }
    resize(363, 257);
    Form& ui = *m_ui;
    ui.verticalLayout = new QVBoxLayout(this);
    ui.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui.topSpacer = new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    ui.verticalLayout->addItem(ui.topSpacer);

    ui.group = new QGroupBox(this);
    ui.group->setObjectName(QStringLiteral("group"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(ui.group->sizePolicy().hasHeightForWidth());
    ui.group->setSizePolicy(policy);
    ui.group->setSizeIncrement(QSize(0, 10));
    ui.groupLayout = new QVBoxLayout(ui.group);
    ui.groupLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    // Made without a parent: addLayout below hands it to the group's layout, and the buttons get
    // the group as parent directly.
    ui.grid = new QGridLayout;
    ui.grid->setObjectName(QStringLiteral("gridLayout"));
    // Creation order sets the order of the child widgets, while the table alone decides the grid
    // cell. Eraser is made first, for instance, yet sits in row 1, column 0.
    for (QRadioButton* Form::*member : kMemberOrder) {
        const Choice& choice = choiceOf(member);
        auto* button = new QRadioButton(ui.group);
        button->setObjectName(QString::fromLatin1(choice.objectName));
        // Exclusiveness works among siblings, so all the buttons need the same parent for checking
        // one to uncheck the others.
        button->setAutoExclusive(true);
        ui.grid->addWidget(button, choice.row, choice.column);
        ui.*member = button;
    }
    // Gives the group a checked button from the start, so an untouched dialog reports media type
    // 2.
    ui.standard->setChecked(true);
    ui.groupLayout->addLayout(ui.grid);
    ui.verticalLayout->addWidget(ui.group);

    ui.bottomSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    ui.verticalLayout->addItem(ui.bottomSpacer);
    ui.buttonLayout = new QHBoxLayout;
    ui.buttonLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.buttonBox = new QDialogButtonBox(this);
    ui.buttonBox->setObjectName(QStringLiteral("buttonBox"));
    ui.buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui.buttonLayout->addWidget(ui.buttonBox);
    ui.verticalLayout->addLayout(ui.buttonLayout);

    // Each call puts its second widget directly behind its first, so the chain comes out right
    // only when the calls run in this order.
    QWidget::setTabOrder(ui.standard, ui.marker);
    QWidget::setTabOrder(ui.marker, ui.eraser);
    QWidget::setTabOrder(ui.eraser, ui.smudge);
    QWidget::setTabOrder(ui.smudge, ui.syntheticPaint);
    QWidget::setTabOrder(ui.syntheticPaint, ui.glow);
    QWidget::setTabOrder(ui.glow, ui.naturalBlend);

    // Needs every button in place, since it dereferences each member named in the table.
    retranslateUi();
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

void TpQNewCustomBrushDialog::retranslateUi() {
    const char* context = "TpQNewCustomBrushDialog";
    setWindowTitle(QCoreApplication::translate(context, "Dialog"));
    m_ui->group->setTitle(QCoreApplication::translate(context, "Base New Brush on:"));
    for (const Choice& choice : kChoices) {
        // Kept in a named variable so that the bytes behind constData outlive the translate call.
        const QByteArray text = QString::fromUtf16(choice.text).toUtf8();
        ((*m_ui).*(choice.button))->setText(QCoreApplication::translate(context, text.constData()));
    }
}

// The star selector reaches the child widgets too. A scaled value of 22 yields "font-size: 22px";
// the sheet is rebuilt whenever the scale factor changes.
void TpQNewCustomBrushDialog::applyStyle() {
    setStyleSheet(QStringLiteral("* {\n   font-size: %1px;\n}\n").arg(scaleByWidgetDpi(11, this)));
}

bool TpQNewCustomBrushDialog::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        applyStyle();
    }
    return QDialog::event(e);
}

void TpQNewCustomBrushDialog::preferCurrentBrush(bool prefer) {
    if (prefer) {
        m_ui->currentBrush->setChecked(true);
    }
}

void TpQNewCustomBrushDialog::setSelectedMediaType(int32_t mediaType) {
    for (const Choice& choice : kChoices) {
        if (choice.mediaType == mediaType) {
            ((*m_ui).*(choice.button))->setChecked(true);
            return;
        }
    }
}

// The current-brush row is skipped in the loop and comes out only as the fallback. With Glow
// checked, the search passes 2, 4, 9, 20 and 21 and returns 23.
int32_t TpQNewCustomBrushDialog::selectedMediaType() const {
    for (const Choice& choice : kChoices) {
        if (choice.mediaType != kCurrentBrush && ((*m_ui).*(choice.button))->isChecked()) {
            return choice.mediaType;
        }
    }
    return kCurrentBrush;
}

bool TpQNewCustomBrushDialog::isCurrentBrushChecked() const {
    return m_ui->currentBrush->isChecked();
}

void TpQNewCustomBrushDialog::importBrushesFile() {
    TpBrushPersistenceHandler& folders = TpBrushPersistenceHandler::instance();
    // Only the label is translated. The result has the form "label (*.qelbrushes *.zip *.xml)",
    // from whose parentheses Qt reads the patterns.
    const QString filter =
        newBrushText(u"Quillstead Brush Files") + QStringLiteral(" (") + QStringLiteral("*.qelbrushes") +
        QStringLiteral(" *.zip") + QStringLiteral(" *.xml") + QStringLiteral(")");
    const QString path = brushEditorOpenFileName(nullptr, QString(), omStringToQString(folders.lastFolder()), filter);
    // An empty path means the user cancelled; an earlier choice and the remembered folder then
    // stay as they were.
    if (path.isEmpty()) {
        return;
    }
    m_importFilePath = path;
    // Stores the folder without the file name, /a/b for /a/b/set.zip, and the next import opens
    // there.
    folders.setLastFolder(qStringToIString(QFileInfo(path).absoluteDir().path()));
}
