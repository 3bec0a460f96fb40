/*
 * Mails the open document. sendCurrentImage asks the installed options dialog for a format or a
 * ready file, has saveTemporaryCopy write a copy when no file came back, and passes the path to
 * the platform's sendFile. Copies share one temporary folder, made for the first of them and kept
 * until deleteTempFolder. A failed copy and a failed send both end in showSendFailure, while a
 * cancelled options dialog returns false without a message.
 */
#include "Session/Documents/MailManager.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "Base/Filename.h"
#include "Commands/Actions/WindowController.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Platform/ResourceManager.h"
#include "Session/Documents/StillDocument.h"
#include "XML/MessageBox.h"
#include "XML/WaitCursor.h"
#include "native/Mail.h"

namespace {

using omString::IString;

IString mailManagerText(const char* utf8) {
    return IString(utf8, omString::kUTF8Encoding);
}

IString mailManagerLocalized(const char* key) {
    const IString k = mailManagerText(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k) : k;
}

// Returning 0 keeps nftw walking, so one entry that can't be removed doesn't stop the removal of
// the rest.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

// The cast gives null for a null pointer as well as for a document of another type, so callers
// need one test.
TpStillDocument* currentDocument() {
    return dynamic_cast<TpStillDocument*>(slotDocument(currentDocumentSlot()));
}

}  // namespace

std::function<bool(TpMailOptionsAnswer& answer)>& TpMailManager::optionsDialog() {
    static std::function<bool(TpMailOptionsAnswer&)> dialog;
    return dialog;
}

bool TpMailManager::canSend() {
    return currentDocument() != nullptr && TpPindleWindowController::instance() != nullptr;
}

bool TpMailManager::sendCurrentImage() {
    TpStillDocument* document = currentDocument();
    if (document == nullptr || TpPindleWindowController::instance() == nullptr)
        return false;
    TpMailOptionsAnswer answer;
    answer.extension = mailManagerText("tif");
    // The first test matters: calling an empty std::function throws.
    if (!optionsDialog() || !optionsDialog()(answer))
        return false;
    IString file = answer.file;
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    // A file supplied by the dialog skips the copy altogether; otherwise saveTemporaryCopy fills
    // in the path.
    if (file.isEmpty() && !saveTemporaryCopy(document, answer.extension, file)) {
        omWaitCursor::release(wait);
        showSendFailure(mailManagerLocalized("Couldn't save the image to a temporary file."));
        return false;
    }
    omWaitCursor::release(wait);
    return sendFile(file);
}

bool TpMailManager::saveTemporaryCopy(TpStillDocument* document, const IString& extension, IString& path) {
    if (document == nullptr)
        return false;
    std::string name;
    if (!document->path().isEmpty())
        name = omOS::Filename(document->path()).baseName().asUTF8();
    else
        name = mailManagerLocalized(document->isFromSnapshot() ? "Snapshot" : "Pindle").asUTF8();
    name += ".";
    name += extension.asUTF8();
    if (m_tempFolder.isEmpty()) {
        // A private folder (0700) that no other user can read or take over.
        const char* base = std::getenv("TMPDIR");
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string. An empty TMPDIR counts as unset.
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quillstead-mail-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return false;
        m_tempFolder = mailManagerText(pattern.c_str());
    }
    const std::string target = std::string(m_tempFolder.asUTF8()) + "/" + name;
    // Drops the copy of an earlier send with the same name. On a first send there is nothing to
    // unlink and the failure is harmless.
    unlink(target.c_str());
    // Must come before saveCopy, so that what it completes in the document is part of the copy.
    TpPindleToolManagerServices::current().finishPendingOperations(true);
    if (!document->saveCopy(mailManagerText(target.c_str()), false))
        return false;
    path = mailManagerText(target.c_str());
    return true;
}

void TpMailManager::deleteTempFolder() {
    if (m_tempFolder.isEmpty())
        return;
    const std::string folder(m_tempFolder.asUTF8());
    // FTW_DEPTH visits the contents before their folder, since remove fails on a folder that isn't
    // empty; FTW_PHYS keeps the walk from following links.
    nftw(folder.c_str(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    // The empty path makes the next saveTemporaryCopy create a new folder.
    m_tempFolder = IString();
}

void TpMailManager::showSendFailure(const IString& detail) {
    std::string message = detail.asUTF8();
    if (!message.empty())
        message += "\n\n";
    message += mailManagerLocalized("For assistance, refer to the online help.").asUTF8();
    omMessageBox(mailManagerLocalized("Unable to send the current pindle."), mailManagerText(message.c_str()),
                 kMessageBoxWarning, kMessageBoxOK, kMessageBoxResultOK);
}

int TpWinMailManager::mapiSendFile(const IString& path, const IString& displayName) {
    (void)displayName;  // the attachment keeps its file name
    return native::SendMailWithAttachment(path.asUTF8());
}

bool TpWinMailManager::sendFile(const IString& path) {
    // Both 0 and 1 count as success, so cancelling in the mail program shows no message. Of the
    // failures, -2 gets the set-up hint and the others the general text alone.
    const int result = mapiSendFile(path, IString());
    if (result >= 0)
        return true;
    showSendFailure(
        result == -2
            ? mailManagerLocalized("If your e-mail program is not running, start it and try again.\n\nYou "
                                   "may need to set up a mail account in your e-mail program.")
            : IString());
    return false;
}

TpWinMailManager& TpWinMailManager::install() {
    static TpWinMailManager manager;
    s_current = &manager;
    return manager;
}
