/*
 * Builds a small settings dialog by hand: two explanatory labels, two check boxes and an OK
 * button, with their texts fetched through the resource manager. The constructor does the whole
 * set-up, and the two getters read the live check boxes. The answers therefore stay available
 * after the dialog has closed, for as long as the object exists. The widgets belong to the dialog,
 * and the Form struct just remembers where they are.
 */
#include "AutoSave/Recovery/AutoSaveFirstTimeSetupDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Platform/ResourceManager.h"

namespace {

// If there is still no resource manager after instance() was called, the English key itself is
// shown, so the dialog stays readable. The text reaches Qt as UTF-8.
QString localized(const char16_t* english) {
    const omString::IString key(english);
    if (omResourceManager::current == nullptr)
        omResourceManager::instance();
    const omString::IString text =
        omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
    return QString::fromUtf8(text.asUTF8());
}

}  // namespace

TpAutoSaveFirstTimeSetupDialog::TpAutoSaveFirstTimeSetupDialog(QWidget* parent)
    : QDialog(parent), m_form(std::make_unique<Form>()) {
    Form& f = *m_form;
    setObjectName(QStringLiteral("TpAutoSaveFirstTimeSetupDialog"));
    resize(380, 220);
    setMinimumSize(380, 220);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    f.verticalLayout = new QVBoxLayout(this);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.label1 = new QLabel(this);
    f.label1->setObjectName(QStringLiteral("label1"));
    f.label1->setWordWrap(true);
    f.verticalLayout->addWidget(f.label1);
    // Created without a parent because the dialog already has its main layout; addLayout() below
    // hands it over.
    f.gridLayout = new QGridLayout();
    f.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    f.autoSave = new QCheckBox(this);
    f.autoSave->setObjectName(QStringLiteral("autoSave"));
    // These two defaults are the answers the getters give when the user just presses OK.
    f.autoSave->setChecked(true);
    f.autoSave->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    f.gridLayout->addWidget(f.autoSave, 0, 0);
    f.autoRestore = new QCheckBox(this);
    f.autoRestore->setObjectName(QStringLiteral("autoRestore"));
    f.autoRestore->setChecked(false);
    f.autoRestore->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    f.gridLayout->addWidget(f.autoRestore, 1, 0);
    f.verticalLayout->addLayout(f.gridLayout);
    f.label2 = new QLabel(this);
    f.label2->setObjectName(QStringLiteral("label2"));
    f.label2->setWordWrap(true);
    f.verticalLayout->addWidget(f.label2);
    f.verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Minimum));
    f.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    f.buttonBox->setObjectName(QStringLiteral("buttonBox"));
    f.verticalLayout->addWidget(f.buttonBox);
    connect(f.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);

    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(localized(u"Autosave"));
    f.label1->setText(localized(u"Autosave stores a copy of your canvas at regular intervals. Autosave does not "
                                u"overwrite any previously saved files."));
    f.autoSave->setText(localized(u"Enable Autosave"));
    f.autoRestore->setText(localized(u"Automatically open last Autosave at startup"));
    f.label2->setText(localized(u"You can change settings at any time in Preferences."));
}

// This frees the Form struct with its pointers; the widgets are deleted by their Qt parent.
TpAutoSaveFirstTimeSetupDialog::~TpAutoSaveFirstTimeSetupDialog() = default;

bool TpAutoSaveFirstTimeSetupDialog::autoSaveChosen() const { return m_form->autoSave->isChecked(); }

bool TpAutoSaveFirstTimeSetupDialog::autoRestoreChosen() const { return m_form->autoRestore->isChecked(); }
