/*
 * Wraps a Qt file dialog with one extra check box and answers a controller's questions about what
 * is chosen in it. build wires selection changes, typed names and check-box toggles to m_sink,
 * which hands them to the delegate when one is set. show runs the dialog modally; while it is open
 * getSelectedFiles reads the live selection, afterwards the list kept on acceptance. When the
 * check box cannot be placed m_ready stays false: show then answers false and the option methods
 * do nothing.
 */
#include "UI/Panes/Timeline/ImportImagesDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLineEdit>

#include "Base/File.h"
#include "Base/QtText.h"
#include "UI/Panes/Timeline/TimelineTexts.h"
#include "XML/UserPreferences.h"

using omString::IString;

namespace {

QString qText(const IString& text) {
    return QString::fromUtf16(text.c_str(), text.length());
}

QString localizedQ(const char16_t* english) {
    return qText(timelineText(english));
}

// The folder the dialog last opened in, kept with the user preferences under the client identity.
IString& rememberedFolder() {
    // The registered string comes back by reference, so the assignment in show changes the
    // remembered folder itself.
    return omUserPreference::registerString(IString(TpWin32ImportImagesDialog::kClientGuid), IString(), 0);
}

}  // namespace

void CDlgEventHandler::onSelectionChange() {
    if (m_dialog->delegate != nullptr) {
        m_dialog->delegate->onSelectionChanged();
    }
}

void CDlgEventHandler::onCheckButtonToggled(bool checked) {
    if (m_dialog->delegate != nullptr) {
        m_dialog->delegate->setSequencePreference(checked);
    }
}

TpWin32ImportImagesDialog::TpWin32ImportImagesDialog() : m_sink(this) {
    build();
}

TpWin32ImportImagesDialog::~TpWin32ImportImagesDialog() = default;

void TpWin32ImportImagesDialog::build() {
    m_fileDialog = std::make_unique<QFileDialog>();
    // Qt's own dialog is needed here: a native one gives no access to the grid layout and child
    // widgets that are looked up below.
    m_fileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    m_fileDialog->setFileMode(QFileDialog::ExistingFiles);
    m_fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_fileDialog->setWindowModality(Qt::ApplicationModal);
    m_fileDialog->setNameFilters({
        localizedQ(u"All Supported Files") + QStringLiteral(" (*.jpg *.jpeg *.jpe *.png *.psd)"),
        localizedQ(u"JPEG Files (*.jpg,*.jpeg,*.jpe)") + QStringLiteral(" (*.jpg *.jpeg *.jpe)"),
        localizedQ(u"PNG Files (*.png)") + QStringLiteral(" (*.png)"),
        localizedQ(u"Adobe Photoshop PSD Files (*.psd)") + QStringLiteral(" (*.psd)"),
        localizedQ(u"All Files (*.*)") + QStringLiteral(" (*)"),
    });
    auto* grid = qobject_cast<QGridLayout*>(m_fileDialog->layout());
    if (grid == nullptr) {
        return;
    }
    m_checkBox = new QCheckBox(localizedQ(u"Image Sequence"), m_fileDialog.get());
    m_checkBox->setObjectName(QStringLiteral("importImages.sequence"));
    // Ticked before the signal is connected, so this starting state is not reported as a choice of
    // the user.
    m_checkBox->setChecked(true);
    // rowCount is one past the last used row, so the box gets a new row of its own, across all
    // columns.
    grid->addWidget(m_checkBox, grid->rowCount(), 0, 1, grid->columnCount());
    QObject::connect(m_checkBox, &QCheckBox::toggled, &m_sink, &CDlgEventHandler::onCheckButtonToggled);
    // The views' selection models see every change of a multiple selection; currentChanged does not.
    for (QAbstractItemView* view : m_fileDialog->findChildren<QAbstractItemView*>()) {
        // The file views are Qt's "listView" and "treeView"; the name test leaves out the side
        // bar, where a selection is a place and not a file.
        if (view->selectionModel() != nullptr && view->objectName().contains(QStringLiteral("View"))) {
            // With m_sink as context the connection ends when m_sink is destroyed, and that
            // happens before m_fileDialog goes, since it is declared after it.
            QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, &m_sink,
                             [this] { m_sink.onSelectionChange(); });
        }
    }
    QObject::connect(m_fileDialog.get(), &QFileDialog::currentChanged, &m_sink, [this] { m_sink.onSelectionChange(); });
    // A name typed into the field is a selection too.
    if (auto* name = m_fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        QObject::connect(name, &QLineEdit::textChanged, &m_sink, [this] { m_sink.onSelectionChange(); });
    }
    m_ready = true;
}

bool TpWin32ImportImagesDialog::show() {
    if (!m_ready) {
        return false;
    }
    QString folder = qText(rememberedFolder());
    if (folder.isEmpty() && delegate != nullptr) {
        folder = qText(delegate->defaultFolder());
    }
    // A folder that no longer exists is not set; the dialog then keeps the directory it already
    // has.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        m_fileDialog->setDirectory(folder);
    }
    // Emptied first, so that after a cancelled run getSelectedFiles adds nothing from an earlier
    // one.
    m_results.clear();
    m_showing = true;
    const bool accepted = m_fileDialog->exec() == QDialog::Accepted;
    m_showing = false;
    if (accepted) {
        m_results = m_fileDialog->selectedFiles();
        rememberedFolder() = qStringToIString(m_fileDialog->directory().absolutePath());
    }
    return accepted;
}

// Folders and paths that name no regular file are never reported.
void TpWin32ImportImagesDialog::getSelectedFiles(std::vector<IString>& list) {
    if (!m_ready) {
        return;
    }
    const QStringList files = m_showing ? m_fileDialog->selectedFiles() : m_results;
    for (const QString& file : files) {
        const IString path = qStringToIString(file);
        omOS::FileStatus status;
        if (!path.isEmpty() && omOS::getFileStatus(path, status).code() == 0 && status.exists && status.isFile) {
            list.push_back(path);
        }
    }
}

void TpWin32ImportImagesDialog::setSequenceOptionEnabled(bool enabled) {
    if (m_ready) {
        // A disabled option stays visible; only its enabled state follows the argument.
        m_checkBox->setVisible(true);
        m_checkBox->setEnabled(enabled);
    }
}

bool TpWin32ImportImagesDialog::isSequenceOptionChecked() {
    return m_ready && m_checkBox->isChecked();
}

void TpWin32ImportImagesDialog::setSequenceOptionChecked(bool checked) {
    if (m_ready) {
        // A state the program sets is not the user's choice: the preference keeps what the user ticked.
        const QSignalBlocker quiet(m_checkBox);
        m_checkBox->setChecked(checked);
    }
}

void TpWin32ImportImagesDialog::setSequenceOptionLabel(const IString& text) {
    if (m_ready) {
        m_checkBox->setText(qText(text));
    }
}
