/*
 * Builds the dialog in code, runs it modally and copies the typed text back into the caller's
 * string only on OK. The constructor greys the main menu bar and done() enables it again, so a
 * dialog once made has to finish through done(). In the same way showEvent() begins the modal
 * state and done() ends it.
 */
#include "UI/Dialogs/Document/RenameLayerDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

#include "UI/Dialogs/Document/DialogModality.h"
#include "UI/Dialogs/Document/DocumentTexts.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/QtWindowMgr.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

TpRenameLayerDialog::TpRenameLayerDialog(const omString::IString& currentName)
    : QDialog(nullptr), m_name(new QLineEdit(QString::fromUtf8(currentName.asUTF8()), this)) {
    // CustomizeWindowHint turns off the default window hints, so the title bar gets the title
    // without a close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(localizedQString("Rename Layer"));
    auto* layout = new QVBoxLayout(this);
    m_name->selectAll();
    layout->addWidget(m_name);
    layout->addStretch(5);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    applyStyle();
    setMainMenuBarEnabled(false);
}

omString::IString TpRenameLayerDialog::name() const {
    return omString::IString(m_name->text().toUtf8().constData(), omString::kUTF8Encoding);
}

// The sizes are fixed pixels for the present DPI, so event() calls this again when the scale
// factor changes.
void TpRenameLayerDialog::applyStyle() {
    setMinimumWidth(scaleByWidgetDpi(250, this));
    setStyleSheet(QStringLiteral("QPushButton, QLineEdit {\n   font-size: %1px;\n}\n").arg(scaleByWidgetDpi(11, this)));
    updateGeometry();
}

void TpRenameLayerDialog::showEvent(QShowEvent* e) {
    beginDialogModal(this);
    QDialog::showEvent(e);
}

// OK, Cancel and Escape all arrive here through accept() or reject(), so the menu bar comes back
// whatever the answer.
void TpRenameLayerDialog::done(int result) {
    endDialogModal(this);
    setMainMenuBarEnabled(true);
    QDialog::done(result);
}

bool TpRenameLayerDialog::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType())
        applyStyle();
    return QDialog::event(e);
}

bool runRenameLayerDialog(omString::IString& name) {
    auto dialog = std::make_unique<TpRenameLayerDialog>(name);
    if (TpQWindowMgr::instance()->runModalDialog(dialog.get()) != QDialog::Accepted)
        return false;
    name = dialog->name();
    return true;
}
