/*
 * Lets the user pick the mail format and keeps the temporary copies behind the shown sizes. The
 * controller holds the chosen extension and a map from extension to written file; the modal dialog
 * works on that controller by reference. Calculating fills the map, OK stores the extension, and
 * attachmentPath then finds the copy for it.
 */
#include "UI/Dialogs/Files/MailOptions.h"

#include <sys/stat.h>

#include <memory>

#include "Base/Filename.h"
#include "Session/Documents/MailManager.h"
#include "Session/Documents/StillDocument.h"
#include "UI/Dialogs/Files/FilesOwner.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "XML/NumberFormat.h"
#include "XML/WaitCursor.h"
#include "native/Constants.h"
#include "native/Windows.h"

using namespace native;
using omString::IString;

TpSendMailOptionsController::TpSendMailOptionsController(TpDialogOwner* windowController, TpStillDocument* document)
    : m_windowController(windowController), m_document(document), m_extension(u"tif") {
    if (document != nullptr && !document->path().isEmpty() && !document->isModified())
        m_extension = omOS::Filename(document->path()).extension();
}

bool TpSendMailOptionsController::attachmentPath(IString& path) const {
    if (m_extension.isEmpty())
        return false;
    // Nothing is written here: a format whose size was never asked for has no attachment yet.
    auto found = m_files.find(std::u16string(m_extension.c_str()));
    if (found == m_files.end())
        return false;
    path = found->second;
    return true;
}

// The path is kept per extension, but the size is read from the file on each call.
int64_t TpSendMailOptionsController::fileSizeForExtension(const IString& extension) {
    const std::u16string key(extension.c_str());
    auto found = m_files.find(key);
    if (found == m_files.end()) {
        IString path;
        bool written = false;
        if (writeCopy != nullptr) {
            written = writeCopy(m_document, extension, path);
        } else if (TpMailManager* manager = TpMailManager::current()) {
            written = manager->saveTemporaryCopy(m_document, extension, path);
        }
        // A failed write is not remembered, so the next call for this extension tries again.
        if (!written)
            return 0;
        found = m_files.emplace(key, path).first;
    }
    struct stat info {};
    if (::stat(found->second.asUTF8(), &info) != 0)
        return 0;
    return int64_t(info.st_size);  // 64-bit: a copy above 2 GiB keeps its size
}

bool TpWinSendMailOptionsController::run() {
    const HWND owner = fileQuestionOwner(m_windowController);
    TpWin32SendMailOptionsDialog dialog(*this);
    return dialog.runModal(TpWin32SendMailOptionsDialog::kTemplate, owner) == IDOK;
}

INT_PTR TpWin32SendMailOptionsDialog::onInitDialog() {
    const IString& extension = m_controller.extension();
    // Any extension other than "jpg" and "png" selects TIFF; a document saved as "psd" thus
    // becomes "tif" on OK.
    const int select = extension == IString(u"jpg") ? kJpeg : extension == IString(u"png") ? kPng : kTiff;
    checkRadioButton(kJpeg, kTiff, select);
    return 0;
}

INT_PTR TpWin32SendMailOptionsDialog::onCommand(int code, int id) {
    if (code != BN_CLICKED)
        return 0;
    if (id == IDOK) {
        const int checked = checkedRadioId(kJpeg, kTiff);
        m_controller.setExtension(checked == kJpeg ? IString(u"jpg") : checked == kPng ? IString(u"png") : IString(u"tif"));
        EndDialog(windowHandle(), IDOK);
        return 1;
    }
    if (id == IDCANCEL) {
        EndDialog(windowHandle(), IDCANCEL);
        return 1;
    }
    if (id == kCalculate) {
        // Disabled for the rest of the dialog, because sizes are appended to the button labels and
        // a second press would append them again.
        enableItem(kCalculate, false);
        std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
        const std::pair<int, const char16_t*> formats[] = {{kJpeg, u"jpg"}, {kPng, u"png"}, {kTiff, u"tif"}};
        for (const auto& [button, extension] : formats) {
            const int64_t size = m_controller.fileSizeForExtension(IString(extension));
            // Zero means a failed write, an unreadable file or an empty copy; the label then stays
            // without a size.
            if (size == 0)
                continue;
            const IString formatted = omNumberFormat::formatByteSize(double(size));
            if (formatted.isEmpty())
                continue;
            IString label = getItemText(button, 1024);
            // The size goes on a second line of the button: "JPEG" becomes "JPEG", line break,
            // "3.00 GB".
            label += u"\r\n";
            label += formatted;
            setItemText(button, label);
        }
        omWaitCursor::release(wait);
        return 1;
    }
    return 0;
}
