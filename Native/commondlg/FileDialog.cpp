#include "native/FileDialog.h"
#include "Native/commondlg/FileDialogFilters.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>

#include <algorithm>

#include "Native/core/QtText.h"

namespace native {

namespace {

FileDialogAnswerer g_answerer = nullptr;
DWORD g_answeredFilter = 0;

}  // namespace

// Windows matches a filter's patterns without regard to letter case; Qt's dialog, on a file system that
// tells cases apart, does not: each letter becomes a set of both cases.
QString caseInsensitivePattern(const QString& pattern) {
    QString out;
    bool inSet = false;
    for (const QChar c : pattern) {
        if (c == u'[') {
            inSet = true;
        } else if (c == u']') {
            inSet = false;
        }
        if (!inSet && c.isLetter() && c.toLower() != c.toUpper()) {
            out += u'[';
            out += c.toLower();
            out += c.toUpper();
            out += u']';
        } else {
            out += c;
        }
    }
    return out;
}

// The NUL-separated list as Qt name filters: "description (pattern pattern ...)". The description is
// shown alone; Qt reads the patterns from the last parentheses.
QStringList nameFilters(const char16_t* filter, QStringList* descriptions) {
    QStringList fields;
    for (const char16_t* p = filter; p != nullptr && *p != 0;) {
        const QString field = QString::fromUtf16(p);
        fields << field;
        p += field.size() + 1;
    }
    QStringList filters;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        QStringList patterns = fields[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = caseInsensitivePattern(pattern.trimmed());
        }
        filters << fields[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
        *descriptions << fields[i];
    }
    if (filters.isEmpty()) {
        filters << QStringLiteral("All Files (*)");
        *descriptions << QStringLiteral("All Files");
    }
    return filters;
}

namespace {

bool run(OPENFILENAMEW* request, bool open) {
    if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0 ||
        qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    if (g_answerer != nullptr) {
        std::u16string answer;
        if (!g_answerer(*request, open, &answer)) {
            return false;
        }
        if (!copyToBuffer(QString::fromStdU16String(answer), request->lpstrFile, request->nMaxFile)) {
            return false;
        }
        // As the shown dialog: the filter in use, the preselected one unless the answer names another.
        request->nFilterIndex = g_answeredFilter != 0 ? g_answeredFilter : std::max<DWORD>(1, request->nFilterIndex);
        g_answeredFilter = 0;
        return true;
    }
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open && (request->Flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (request->Flags & OFN_OVERWRITEPROMPT) == 0);
    if (request->lpstrTitle != nullptr && *request->lpstrTitle != 0) {
        dialog.setWindowTitle(QString::fromUtf16(request->lpstrTitle));
    }
    if (request->lpstrInitialDir != nullptr && *request->lpstrInitialDir != 0) {
        dialog.setDirectory(QString::fromUtf16(request->lpstrInitialDir));
    }
    if (request->lpstrDefExt != nullptr && *request->lpstrDefExt != 0) {
        dialog.setDefaultSuffix(QString::fromUtf16(request->lpstrDefExt));
    }
    QStringList descriptions;
    const QStringList filters = nameFilters(request->lpstrFilter, &descriptions);
    dialog.setNameFilters(filters);
    const int index =
        std::clamp<int>(static_cast<int>(request->nFilterIndex), 1, static_cast<int>(filters.size()));
    dialog.selectNameFilter(filters[index - 1]);
    const QString proposed = QString::fromUtf16(request->lpstrFile);
    if (!proposed.isEmpty()) {
        dialog.selectFile(proposed);
    }
    // The read-only box exists only in the open dialog, and only when asked for.
    QCheckBox* readOnly = nullptr;
    if (open && (request->Flags & OFN_HIDEREADONLY) == 0) {
        readOnly = new QCheckBox(QFileDialog::tr("Open as read-only"), &dialog);
        readOnly->setChecked((request->Flags & OFN_READONLY) != 0);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    if (!copyToBuffer(chosen, request->lpstrFile, request->nMaxFile)) {
        return false;
    }
    // The dialog answers the filter as shown: its description alone.
    const QString selected = dialog.selectedNameFilter();
    qsizetype chosenFilter = filters.indexOf(selected);
    if (chosenFilter < 0) {
        chosenFilter = descriptions.indexOf(selected);
    }
    request->nFilterIndex = static_cast<DWORD>(std::max<qsizetype>(0, chosenFilter) + 1);
    request->Flags =
        (request->Flags & ~OFN_READONLY) | (readOnly != nullptr && readOnly->isChecked() ? OFN_READONLY : 0);
    return true;
}

}  // namespace

void setFileDialogAnswerer(FileDialogAnswerer answerer) { g_answerer = answerer; }

void setAnsweredFilterIndex(DWORD index) { g_answeredFilter = index; }

bool GetOpenFileNameW(OPENFILENAMEW* request) {
    return run(request, true);
}

bool GetSaveFileNameW(OPENFILENAMEW* request) {
    return run(request, false);
}

}  // namespace native
