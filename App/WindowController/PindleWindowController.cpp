/*
 * Keeps one document at a time in a main window and carries it through new, open, step to a
 * neighbouring image, save, close and recovery. Requests arrive from the frame through FrameSide
 * and from the command manager through CommandServices, and both forward to the controller.
 * Replacing a document follows a fixed order: settle pending tool work, ask about unsaved changes,
 * detach the old document, create the new one, show it in the view, then place the canvas and
 * refresh title and menus. Saves branch into in place, new path and copy, and meet again in
 * saveAnswered. File actions travel along with these steps and hold the user's choices, while a
 * replay silences most questions and error boxes.
 */
#include "App/WindowController/PindleWindowController.h"

#include "AutoSave/Recovery/AutoSaveRestoreManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "Session/Documents/FlipbookDocument.h"
#include "Session/Documents/SaveFiles.h"
#include "Session/Documents/SnapshotImage.h"
#include "Session/Documents/StillDocument.h"
#include "App/Windows/FrameController.h"
#include "App/Windows/PindleView.h"
#include "App/Windows/PindleWindow.h"
#include "App/WindowController/ControllerDialogs.h"
#include "App/WindowController/RecentFiles.h"
#include "Base/Filename.h"
#include "Canvas/View/ViewCommandServices.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/Files/FileBrowser.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/ActionRecordingFile.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"
#include "FileFormats/Flipbook/AnimationFileManager.h"
#include "FileFormats/Flipbook/ImageSequenceFileIO.h"
#include "FileFormats/Flipbook/QSAnimFileIO.h"
#include "FileFormats/Framework/FileIO.h"
#include "FileFormats/Framework/WinZIPFile.h"
#include "FileFormats/Framework/FileSystemManager.h"
#include "FileFormats/Framework/GdiPlusStartup.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Psd/PsdFileIO.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Platform/ResourceManager.h"
#include "Platform/SandboxService.h"
#include "UI/Dialogs/Framework/AboutBox.h"
#include "XML/MessageBox.h"
#include "XML/WaitCursor.h"
#include "native/Clipboard.h"
#include "native/FileDialog.h"
#include "native/MessageBox.h"
#include "native/Windows.h"
#include "PaintManager/Manager/PaintManager.h"

#include <QLocale>
#include <QString>

namespace {

using omString::IString;

IString pindleWindowControllerText(const char* utf8) {
    return IString(utf8, omString::kUTF8Encoding);
}

// With no resource manager installed the key itself comes back, so keys are written as readable
// English text.
IString pindleWindowControllerLocalized(const char* key) {
    const IString k = pindleWindowControllerText(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k) : k;
}

// The translated text with its "%S" filled.
IString pindleWindowControllerLocalized(const char* key, const IString& value) {
    // Both texts pass through QString as UTF-8 because the replacement is done there. Each "%S"
    // receives the same value, and a translation without "%S" comes back unchanged.
    const QString translated = QString::fromUtf8(pindleWindowControllerLocalized(key).asUTF8());
    QString filled = translated;
    filled.replace(QStringLiteral("%S"), QString::fromUtf8(value.asUTF8()));
    return pindleWindowControllerText(filled.toUtf8().constData());
}

// The folder part of a path, without its closing slash: "/a/b.tif" gives "/a" and "b.tif" gives an
// empty string. "/b.tif" gives "/", which needs its own case because cutting at position 0 would
// leave nothing.
IString pindleWindowControllerFolderOf(const IString& path) {
    const std::string p(path.asUTF8());
    const size_t slash = p.rfind('/');
    return slash == std::string::npos
               ? IString()
               : pindleWindowControllerText(slash == 0 ? "/" : p.substr(0, slash).c_str());
}

// Paths name the same file: the same text, or one file on disk (letter case alone never does here).
bool sameFile(const IString& a, const IString& b) {
    // Comparing the text first lets a path match itself even when no file exists there yet, where
    // stat would fail.
    if (a == b)
        return true;
    // Inode numbers are unique only within one device, so both must agree. Links to one file count
    // as the same file, and a path that cannot be examined matches nothing but its own text.
    struct stat sa, sb;
    return stat(a.asUTF8(), &sa) == 0 && stat(b.asUTF8(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void information(const IString& headline, const IString& detail) {
    omMessageBox(headline, detail, kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
}

// True only for OK; any other way out of the box counts as a refusal.
bool okCancel(const IString& headline, const IString& detail, int32_t icon) {
    return omMessageBox(headline, detail, icon, kMessageBoxOKCancel, kMessageBoxResultOK) == kMessageBoxResultOK;
}

TpPindleToolManagerServices& pindleWindowControllerTools() {
    return TpPindleToolManagerServices::current();
}

// The command manager's recording commands, answered by the controller.
class CommandServices final : public TpPindleWindowControllerServices {
public:
    // Keeps a plain reference, so the controller must outlive this object. The controller owns it
    // and takes it out of the global registration in its destructor.
    explicit CommandServices(TpWinPindleWindowController& owner) : m_owner(owner) {}
    void loadRecording() override { m_owner.loadRecording(); }
    void openPreviousRecovery() override { m_owner.openPreviousRecovery(); }
    void saveRecording() override { m_owner.saveRecording(); }
    bool addImage() override { return m_owner.addImage(); }
    bool changeCanvasSize() override { return m_owner.changeCanvasSize(); }
    bool changeImageSize() override { return m_owner.changeImageSize(); }
    bool adjustBrightnessContrast() override { return m_owner.adjustBrightnessContrast(); }
    bool adjustHueSaturation() override { return m_owner.adjustHueSaturation(); }
    bool adjustColorBalance() override { return m_owner.adjustColorBalance(); }
    // The leading :: selects the free function; without it the member of the same name would hide
    // it and the call would not compile.
    void showAboutBox() override { ::showAboutBox(&m_owner); }
    // The canvas cursor may follow a changed preference.
    void preferencesDialog() override {
        // The dialog is an optional hook. While none is set the command does nothing, and the
        // cursor is left alone too.
        if (TpControllerDialogs::instance().preferences) {
            TpControllerDialogs::instance().preferences();
            m_owner.refreshCursor();
        }
    }
    void brushChanged(const void* sender, int32_t code) override { m_owner.brushChanged(sender, code); }
    // The view holds the full-screen state that the menu's toggle changes; the hotkey's toggle reads it too.
    bool isFullScreen() override { return m_owner.viewController() != nullptr && m_owner.viewController()->isFullScreen(); }
    // File > Exit: the frame closes as from its close box (the save question, then shutdown).
    void requestClose() override {
        // Posted rather than sent, so the close is handled from the message queue after the
        // command that asked for it has returned.
        if (native::HWND frame = m_owner.mainFrameWindow())
            native::PostMessage(frame, native::WM_CLOSE, 0, 0);
    }

private:
    TpWinPindleWindowController& m_owner;
};

// These two functions are handed to installDocumentMakers as plain pointers, which ties document
// creation to the concrete types of this application.
TpPindleDocument* makeStillDocument() {
    return new TpStillDocument();
}

TpAnimDocument* makeFlipbookDocument() {
    return new TpFlipbookDocument();
}

// The flipbook archive opens as a flipbook; every other file as a still image.
bool isFlipbookFile(const IString& path) {
    return !path.isEmpty() && omImageFileManager::formatTagOf(path) == "QSAN";
}

}  // namespace

// The initialiser of a function-local static runs a single time, so a second controller can call
// this without registering the formats again. The lambda returns a value only to give the static
// something to hold.
void installDocumentFormats() {
    static const bool once = [] {
        omLayeredTiffIO::registerPlugin();
        omPsdFileIO::registerPlugin();
        omQSAnimFileIO::registerPlugin();
        omImageSequenceFileIO::registerPlugin();
        installZIPFiles();
        installImageFileManager();
        omAnimationFileManager::createInstance();
        installPaintManagerAccess();
        acquireGdiPlus();
        TpWin32PindleView::installAsCanvasWindow();
        // A sandbox service that is already in place is kept.
        if (TpSandboxService::current == nullptr)
            TpWinSandboxService::install();
        return true;
    }();
    (void)once;
}

// ---- the frame's requests ------------------------------------------------------------------------------

class TpWinPindleWindowController::FrameSide final : public TpFrameController {
public:
    // Being nested in the controller, this class may reach its private view directly. The frame
    // keeps a raw pointer to this object, so it has to exist before the frame and outlast it.
    explicit FrameSide(TpWinPindleWindowController& owner) : m_owner(owner) {}
    bool closeDocument(bool quitting) override { return m_owner.closeDocument(quitting); }
    void showMainWindow() override { m_owner.showMainWindow(); }
    void openPath(const IString& path) override { m_owner.openPath(path); }
    void openDroppedFiles(const std::vector<IString>& paths) override { m_owner.openDroppedFiles(paths); }
    void insertSnapshot(const std::vector<unsigned char>& packedDib) override {
        // A moveable block is a handle and not an address, so it must be locked to get a pointer
        // for the copy and unlocked afterwards.
        native::HGLOBAL block = native::GlobalAlloc(native::GMEM_MOVEABLE, packedDib.size());
        if (block == nullptr)
            return;
        // An empty vector may have a null data pointer, so the lock and copy are skipped for it.
        if (!packedDib.empty()) {
            std::memcpy(native::GlobalLock(block), packedDib.data(), packedDib.size());
            native::GlobalUnlock(block);
        }
        // The snapshot lives on this stack frame, so whatever needs the image must take it before
        // openSnapshot returns.
        TpWinPindleSnapshotImage snapshot(int32_t(native::CF_DIB), block);
        // The frame comes up first because openSnapshot may have to ask about unsaved changes.
        m_owner.showMainWindow();
        m_owner.openSnapshot(snapshot);
    }
    std::vector<IString> recentFiles() override { return recentfiles::entries(); }
    void wheelAt(int x, int y, int amount) override {
        // Wheel turns during a brush stroke are dropped, so the view does not react to them under
        // a stroke in progress.
        if (m_owner.m_view != nullptr && !PaintManager::Instance().IsBrushStrokeInProgress())
            m_owner.m_view->wheelAt(x, y, amount, true);
    }
    void flushTabletQueue() override {
        if (m_owner.m_view != nullptr)
            m_owner.m_view->flushTabletQueue();
    }
    void displayScaleUpdated() override {
        if (m_owner.m_view != nullptr)
            m_owner.m_view->displayScaleUpdated();
    }
    void saveDocumentAs() override {
        // A fresh action carries no earlier answers into the save. The result is not reported to
        // the frame; saveDocumentAs shows its own errors.
        TpSaveFileAsAction action;
        m_owner.saveDocumentAs(action);
    }

private:
    TpWinPindleWindowController& m_owner;
};

// ---- life ------------------------------------------------------------------------------------------------

TpWinPindleWindowController::TpWinPindleWindowController()
    : m_lastDirectory(omUserPreference::registerString(u"Last Directory", IString(), 0)),
      m_lastSaveFileName(omUserPreference::registerString(u"Last Save File Name", IString(), 0)),
      m_lastTemplateDirectory(omUserPreference::registerString(u"Last Template Directory", IString(), 0)),
      m_lastAddImageDirectory(omUserPreference::registerString(u"Last Add Image Directory", IString(), 0)) {
    // Formats and document makers are registered before the frame and view are built, so both are
    // in place by the time any document can be requested.
    installDocumentFormats();
    installDocumentMakers(&makeStillDocument, &makeFlipbookDocument);
    // What saves killed with an earlier run left in the data folder goes now.
    docfiles::removeLeftovers(std::string(TpStillDocument::dataFolder().asUTF8()));
    omPreferenceResetEventHandler::addHandler(this);
    // The frame receives a raw pointer to this object in the next step, which fixes the order of
    // the two.
    m_frameSide = std::make_unique<FrameSide>(*this);
    m_frame = std::make_unique<TpWin32PindleWindow>(m_frameSide.get());
    m_view = createPindleViewController();
    // Installed once frame and view objects exist, so code that reaches the controller through the
    // global instance finds both.
    TpPindleWindowController::install(this);
    m_commandServices = std::make_unique<CommandServices>(*this);
    TpPindleWindowControllerServices::install(m_commandServices.get());
}

// Teardown runs from the outside in: listeners are told while document, view and frame are still
// alive, then the global registrations go, then the document, and the windows last. No save
// question is asked here, so closeDocument has to come earlier if changes matter.
TpWinPindleWindowController::~TpWinPindleWindowController() {
    mainWindowClosedCallbacks.emitVoid();
    // Each registration is cleared only if it still points at this controller's object, so one
    // that has since been replaced by another owner stays intact.
    if (m_viewServices != nullptr && &TpPindleViewControllerServices::current() == m_viewServices.get())
        TpPindleViewControllerServices::install(nullptr);
    if (&TpPindleWindowControllerServices::current() == m_commandServices.get())
        TpPindleWindowControllerServices::install(nullptr);
    if (TpPindleWindowController::instance() == this)
        TpPindleWindowController::install(nullptr);
    // The view lets go of the document before the slot deletes it; in the other order the view
    // would hold a dangling pointer.
    if (m_document != nullptr) {
        if (m_view != nullptr)
            m_view->setDocument(nullptr, true, false);
        deleteSlotDocument(currentDocumentSlot(), m_document);
        m_document = nullptr;
    }
    // The clipboard must stop referring to the frame's window before that window is destroyed.
    TpWinClipboard::setOwnerWindow(nullptr);
    m_frame.reset();
    m_view.reset();
    omPreferenceResetEventHandler::removeHandler(this);
}

// The frame comes first because its handle becomes the clipboard owner and the view attaches to a
// controller that already has a window. False means the caller has no usable window and view pair,
// although the frame itself may already exist.
bool TpWinPindleWindowController::createWindows() {
    if (!m_frame->create())
        return false;
    TpWinClipboard::setOwnerWindow(m_frame->handle());
    showMainWindow();
    if (m_view == nullptr || !m_view->attachToWindowController(this))
        return false;
    // Created after a successful attach, and kept on a repeated call so that the registered
    // pointer stays valid.
    if (m_viewServices == nullptr) {
        m_viewServices = std::make_unique<TpViewCommandServices>(*m_view);
        TpPindleViewControllerServices::install(m_viewServices.get());
    }
    return true;
}

bool TpWinPindleWindowController::showMainWindow() {
    if (m_frame == nullptr || m_frame->handle() == nullptr)
        return false;
    // Restored when minimised; a hidden frame shows maximised or normal as its style says.
    return m_frame->restore();
}

void* TpWinPindleWindowController::mainWindowHandle() {
    return m_frame != nullptr ? m_frame->handle() : nullptr;
}

void TpWinPindleWindowController::enableMenuBar(bool enabled) {
    if (m_frame != nullptr) {
        m_frame->enableMenuBar(enabled);
    }
}

void TpWinPindleWindowController::updateMenuHotkeyLabel(int32_t commandId, int32_t key) {
    if (m_frame != nullptr) {
        m_frame->updateMenuHotkeyLabel(commandId, key);
    }
}

native::HWND TpWinPindleWindowController::mainFrameWindow() {
    return m_frame != nullptr ? m_frame->handle() : nullptr;
}

native::HWND TpWinPindleWindowController::mainFrameWindow() const {
    return m_frame != nullptr ? m_frame->handle() : nullptr;
}

void TpWinPindleWindowController::refreshCursor() {
    // The view may be absent, as the constructor accepts whatever createPindleViewController
    // returns; hence the null checks on it throughout.
    if (m_view != nullptr)
        m_view->applyCursor();
}

void TpWinPindleWindowController::setFullScreen(bool on) {
    if (m_frame != nullptr)
        m_frame->setFullScreen(on);
}

void TpWinPindleWindowController::resetPreferences(int flags) {
    // Acts on bit 0x08 alone: flags of 0x0C reset the keys below, flags of 0x07 leave them as they
    // are.
    if ((flags & 0x08) == 0)
        return;
    // These names must match the strings registered in the constructor letter for letter. A
    // preference added there is not reset until it is listed here as well.
    for (const char16_t* key : {u"Last Directory", u"Last Template Directory", u"Last Save File Name",
                                u"Last Add Image Directory"})
        omUserPreference::resetByName(IString(key));
}

// True while recorded actions are being played back. The open and save paths use it to hold back
// questions and error boxes that would stop the playback.
bool TpWinPindleWindowController::replaying() const {
    return omActionRecorder::instance().isPlaying();
}

// ---- title -----------------------------------------------------------------------------------------------------

void TpWinPindleWindowController::setZoom(float zoom) {
    // The zoom is a factor and not a percentage: 0.5 is shown as 50.0%.
    m_zoom = zoom;
    updateTitle();
}

// Builds the application name, " - ", the file name, an optional read-only mark and the zoom. With
// a decimal point locale, a read-only a.tif at zoom 0.5 ends in "a.tif [Read Only] @ 50.0%". A
// missing document and one without a path both show as "Untitled".
IString TpWinPindleWindowController::titleText() const {
    const IString name = m_document != nullptr && !m_document->path().isEmpty()
                             ? omOS::Filename(m_document->path()).fileName()
                             : pindleWindowControllerLocalized("Untitled");
    QString title = QString::fromUtf8(pindleWindowControllerLocalized("Quillstead Pro").asUTF8()) +
                    QStringLiteral(" - ") + QString::fromUtf8(name.asUTF8()) + QLatin1Char(' ');
    if (m_document != nullptr && m_document->isReadOnly())
        title +=
            QString::fromUtf8(pindleWindowControllerLocalized("[Read Only]").asUTF8()) + QLatin1Char(' ');
    // The user's number format, asked of the locale for this one text; the process locale stays "C".
    title += QStringLiteral("@ ") + QLocale::system().toString(double(m_zoom) * 100.0, 'f', 1) + QLatin1Char('%');
    return pindleWindowControllerText(title.toUtf8().constData());
}

void TpWinPindleWindowController::updateTitle() {
    // Zoom changes can arrive before the window exists or after it is gone; the title is then
    // simply not set.
    if (m_frame == nullptr || m_frame->handle() == nullptr)
        return;
    const IString title = titleText();
    native::SetWindowTextW(m_frame->handle(), title.c_str());
}

// ---- replacing the document -----------------------------------------------------------------------------------

int TpWinPindleWindowController::askSaveChanges(int reason) {
    // Answers 1 for save, 0 for discard and -1 for cancel, and dismissing the box counts as
    // cancel. The reason affects only the wording, and only kSnapshot has a text of its own.
    const IString question = pindleWindowControllerLocalized(
        reason == kSnapshot
            ? "A screen capture image is being opened. Do you want to save changes to the current "
              "document before closing?"
            : "Do you want to save changes to this document before closing?");
    switch (omMessageBox(question, IString(), kMessageBoxWarning, kMessageBoxYesNoCancel, kMessageBoxResultYes)) {
    case kMessageBoxResultYes: return 1;
    case kMessageBoxResultNo: return 0;
    default: return -1;
    }
}

// True means the current document may be replaced: there is none, it is unmodified, the user
// discarded it, or it was saved. Callers detach only after a true result, so this is the one gate
// between unsaved work and its deletion. The action may be null, in which case the question and
// the save run without one.
bool TpWinPindleWindowController::confirmSaveChanges(TpFileNewAction* action, int reason) {
    pindleWindowControllerTools().dismissCurrentGuide();
    if (m_document == nullptr)
        return true;
    // An unmodified document needs no question, but the tools must still end their pending work
    // before the document disappears.
    if (!m_document->isModified()) {
        pindleWindowControllerTools().finishPendingOperations(false);
        return true;
    }
    // With an action the question is passed as a callback, so the action handles the answer and
    // the box is not opened directly from here.
    const int answer = action != nullptr ? action->answerSaveChanges([&] { return askSaveChanges(reason); })
                                         : askSaveChanges(reason);
    // Cancel leaves before the tools are told to finish, so this step does not touch their pending
    // work when the user stays with the document.
    if (answer < 0)
        return false;
    // The flag is true when the user chose to save and false when the changes are being discarded.
    pindleWindowControllerTools().finishPendingOperations(answer != 0);
    if (answer == 0)
        return true;
    TpFileResult result = TpFileResult::Failed;
    // Without an action, a temporary one serves the save. A document that cannot be written back
    // where it came from goes through the save-as path and its dialog.
    if (action == nullptr) {
        TpSaveFileAction save;
        result = m_document->canSaveInPlace() ? saveDocument(save) : saveDocumentAs(save);
    } else {
        // The document's own path is put on the action beforehand. When saveDocumentAs gets that
        // path back, it recognises the same file and saves in place.
        if (m_document->canSaveInPlace())
            action->setFileToSave(omOS::Filename(m_document->path()));
        result = saveDocumentAs(*action);
        // The stored answer becomes cancel, as the document was not replaced after all. During
        // playback the recorded answer is left as it was.
        if (result != TpFileResult::Done && !replaying())
            action->saveAnswer = -1;
    }
    // A save that was cancelled or failed keeps the document: nothing unsaved is replaced.
    return result == TpFileResult::Done;
}

// Listeners hear of the closing while the document is still complete and shown, then the view
// releases it, then the slot deletes it. Does not ask about unsaved changes; confirmSaveChanges
// must have agreed first. Having no document counts as success.
bool TpWinPindleWindowController::detachDocument(bool keepCache) {
    (void)keepCache;
    if (m_document == nullptr)
        return true;
    documentClosedCallbacks.emitArgs<TpPindleDocument*>(m_document);
    if (m_view != nullptr)
        m_view->setDocument(nullptr, true, false);
    TpStillDocument* closing = m_document;
    // Cleared before the deletion, so code that runs during it finds no document instead of a
    // half-destroyed one. The member stays null even if the deletion reports failure.
    m_document = nullptr;
    return deleteSlotDocument(currentDocumentSlot(), closing);
}

// Puts a new document into the current slot and points it at the path; an empty path gives a blank
// one. The old document must be detached first, because m_document is overwritten here. A flipbook
// file becomes a flipbook document unless it is used as a template.
TpStillDocument* TpWinPindleWindowController::createStillDocument(const IString& path, bool asTemplate) {
    if (!asTemplate && isFlipbookFile(path))
        return createFlipbookDocument(path);
    TpDocumentSlot* slot = currentDocumentSlot();
    // The slot hands back a general document type. If it is not a still document the cast gives
    // null, and m_document then says that there is no document.
    auto* document = dynamic_cast<TpStillDocument*>(createPindleDocument(slot));
    m_document = document;
    if (document == nullptr)
        return nullptr;
    if (asTemplate)
        document->prepareFromTemplate(path);
    else
        document->prepareNew(path);
    return document;
}

bool TpWinPindleWindowController::attachDocumentToView(bool tidy) {
    // showDocument uses the view without checking it, so this is where a missing view is caught.
    if (m_view == nullptr || m_document == nullptr)
        return false;
    showDocument(m_document, tidy);
    return true;
}

// A canvas larger than the window in either direction is scaled to fit; otherwise it is shown at
// actual size. In a 1600 by 900 window, a 3000 by 800 canvas is fitted for its width alone, while
// one of exactly 1600 by 900 stays at actual size.
void TpWinPindleWindowController::placeCanvas() {
    if (m_view == nullptr)
        return;
    int imageWidth = 0, imageHeight = 0, windowWidth = 0, windowHeight = 0;
    m_view->canvasImageSize(imageWidth, imageHeight);
    m_view->clientSizeWithScrollBars(windowWidth, windowHeight);
    if (imageWidth > windowWidth || imageHeight > windowHeight)
        m_view->fitToView();
    else
        m_view->zoomToActualSize(true);
}

TpFileResult TpWinPindleWindowController::newDocument(TpFileNewAction& action) {
    return newDocument(&action);
}

// A null action asks for a blank still document with default settings, which openDocument uses to
// recover after a failed open. Cancelled means the old document is still there; Failed can come
// after it has gone.
TpFileResult TpWinPindleWindowController::newDocument(TpFileNewAction* action) {
    // Pending work is completed before the save question, because completing it can change the
    // document and so decide whether there is anything to ask.
    pindleWindowControllerTools().finishPendingOperations(true);
    if ((action == nullptr || !action->skipSavePrompt) && !confirmSaveChanges(action, kNew))
        return TpFileResult::Cancelled;
    const bool flipbook = action != nullptr && action->isFlipbook;
    // The flipbook settings are requested while the old document is still in place, so cancelling
    // that dialog loses nothing.
    if (flipbook && action->askForFlipbookSettings() && !askFlipbookProperties(*action))
        return TpFileResult::Cancelled;
    // Drawing is held while the view has no document to show. The earlier state is remembered so
    // that a failed detach can put it back.
    const bool wasSuspended = m_view != nullptr && m_view->setDrawingSuspended(true);
    if (!detachDocument(false)) {
        if (m_view != nullptr)
            m_view->setDrawingSuspended(wasSuspended);
        return TpFileResult::Failed;
    }
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    TpStillDocument* document = flipbook ? createFlipbookDocument(IString()) : createStillDocument(IString(), false);
    if (document == nullptr)
        return TpFileResult::Failed;
    if (flipbook) {
        // All four values must be positive to be used. A single zero, say a frame count of 0,
        // leaves the flipbook as it was created.
        if (action->canvasWidth > 0 && action->canvasHeight > 0 && action->frameRate > 0 && action->frameCount > 0)
            this->flipbook()->setupFlipbook(action->canvasWidth, action->canvasHeight, action->frameRate,
                                            action->frameCount);
    } else if (action != nullptr) {
        document->setRequestedSize(action->canvasWidth, action->canvasHeight);
        // A negative unit is raised to 0 before the conversion; -1 would otherwise turn into
        // 4294967295.
        document->setRequestedResolution(action->canvasResolution, uint32_t(std::max(action->canvasResolutionUnit, 0)));
    }
    if (m_view != nullptr) {
        // The size and resolution were requested above, before the document is shown, so that the
        // view gets a canvas already made to measure.
        TpPindleViewController::markCanvasResized();
        showDocument(document, false);
        m_view->resetView();
        // Drawing is allowed again before the canvas is placed, since a redraw asked for while it
        // is held would be lost.
        m_view->setDrawingSuspended(false);
        placeCanvas();
        // The values the document really received are written back, so defaults that the action
        // left open become concrete numbers in it. During playback the action is the source of
        // these values and is not changed.
        if (action != nullptr && !replaying()) {
            int width = 0, height = 0;
            m_view->canvasImageSize(width, height);
            action->canvasWidth = width;
            action->canvasHeight = height;
            action->canvasResolution = document->resolution();
            action->canvasResolutionUnit = document->resolutionUnit();
        }
    }
    if (!showMainWindow())
        return TpFileResult::Failed;
    updateTitle();
    if (m_frame != nullptr)
        m_frame->refreshDocumentMenus();
    return TpFileResult::Done;
}

bool TpWinPindleWindowController::closeDocument(bool quitting) {
    // Cancelling the question, or a save that does not succeed, returns false and leaves the
    // document open, which lets the caller stop the closing.
    if (!confirmSaveChanges(nullptr, kClosing))
        return false;
    return detachDocument(quitting);
}

// ---- open ------------------------------------------------------------------------------------------------------

void TpWinPindleWindowController::showOpenError(const IString& path, const IString& reason) {
    // A specific reason replaces the general explanation when the caller has one.
    information(pindleWindowControllerLocalized("Couldn't open the file \"%S\".", path),
                !reason.isEmpty()
                    ? reason
                    : pindleWindowControllerLocalized(
                          "This is not a valid image file, its format or its size is not supported, or you may not "
                          "have read permission for it."));
}

bool TpWinPindleWindowController::runOpenFileDialog(const IString& folder, IString& path, bool includeAnimations) {
    TpFileBrowserController browser;
    browser.setInitialFolder(folder);
    browser.setAnimation(includeAnimations);
    // A cancelled dialog leaves the caller's path untouched.
    if (!browser.open())
        return false;
    path = browser.path();
    return !path.isEmpty();
}

bool TpWinPindleWindowController::chooseRecordingFile(bool open, IString& path) {
    native::HWND owner = mainFrameWindow();
    // When a recording dialog hook is set it replaces the system dialog entirely, and its answer
    // is returned as it is.
    if (TpControllerDialogs::instance().recordingFile)
        return TpControllerDialogs::instance().recordingFile(open, path);
    // The buffer serves as input and output. Starting with zeros it proposes no name, and a chosen
    // path that does not fit in 4096 units makes the dialog call fail, which is treated like a
    // cancel.
    std::u16string buffer(4096, u'\0');
    native::OPENFILENAMEW request;
    request.hwndOwner = owner;
    // The filter is a run of label and pattern pairs, each ended by a zero character. The list
    // ends with two zeros: the one written at the end of the text and the one the compiler adds to
    // the literal.
    request.lpstrFilter = open ? u"Recording Files\0*.zip;*.xml\0ZIP Files (*.zip)\0*.zip\0XML Files (*.xml)\0*.xml\0"
                                 u"All Files (*.*)\0*.*\0"
                               : u"ZIP Files (*.zip)\0*.zip\0XML Files (*.xml)\0*.xml\0";
    request.lpstrFile = buffer.data();
    request.nMaxFile = native::DWORD(buffer.size());
    if (open) {
        // Loading insists on an existing file. Saving instead asks before overwriting and insists
        // only on an existing folder.
        request.Flags = native::OFN_FILEMUSTEXIST | native::OFN_HIDEREADONLY;
    } else {
        request.Flags = native::OFN_OVERWRITEPROMPT | native::OFN_PATHMUSTEXIST;
        // Appended when the user types no extension, so "take" becomes "take.zip".
        request.lpstrDefExt = u"zip";
    }
    if (!(open ? native::GetOpenFileNameW(&request) : native::GetSaveFileNameW(&request)))
        return false;
    // Reading through c_str stops at the first zero character, which trims the large buffer to the
    // path itself.
    path = IString(buffer.c_str());
    return !path.isEmpty();
}

bool TpWinPindleWindowController::chooseBrushDatabaseSaveFile(IString& path) {
    std::u16string buffer(4096, u'\0');
    const std::u16string proposed = u"BrushPresets";
    // The proposed name fills the first 12 units; the zeros behind it end the string.
    std::copy(proposed.begin(), proposed.end(), buffer.begin());
    native::OPENFILENAMEW request;
    request.hwndOwner = mainFrameWindow();
    request.lpstrFilter = u"SQLite database file(*.sqlite3)\0*.sqlite3\0";
    request.lpstrFile = buffer.data();
    request.nMaxFile = native::DWORD(buffer.size());
    request.Flags = native::OFN_OVERWRITEPROMPT | native::OFN_PATHMUSTEXIST;
    request.lpstrDefExt = u"sqlite3";
    if (!native::GetSaveFileNameW(&request))
        return false;
    path = IString(buffer.c_str());
    return !path.isEmpty();
}

bool TpWinPindleWindowController::chooseBrushDatabaseOpenFile(IString& path) {
    std::u16string buffer(4096, u'\0');
    native::OPENFILENAMEW request;
    request.hwndOwner = mainFrameWindow();
    request.lpstrFilter = u"SQLite database file(*.sqlite3)\0*.sqlite3\0";
    request.lpstrFile = buffer.data();
    request.nMaxFile = native::DWORD(buffer.size());
    // Unlike the save dialog, no name is proposed and the file has to exist.
    request.Flags = native::OFN_FILEMUSTEXIST | native::OFN_HIDEREADONLY;
    request.lpstrDefExt = u"sqlite3";
    if (!native::GetOpenFileNameW(&request))
        return false;
    path = IString(buffer.c_str());
    return !path.isEmpty();
}

void TpWinPindleWindowController::loadRecording() {
    IString path;
    // Cancelling the dialog ends the command without a message.
    if (!chooseRecordingToLoad(path))
        return;
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    const bool loaded = loadRecordingFile(path);
    // The wait cursor is taken down before the result is reported, so the error box does not
    // appear under it.
    omWaitCursor::release(wait);
    if (!loaded)
        omMessageBox(
            pindleWindowControllerLocalized("Recording Load Error"),
            pindleWindowControllerLocalized("Sorry, couldn't load a recording from the file:\n%S", path),
            kMessageBoxWarning, kMessageBoxOK, kMessageBoxResultOK);
}

void TpWinPindleWindowController::saveRecording() {
    IString path;
    if (!chooseRecordingSaveFile(path))
        return;
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    const bool saved = saveRecordingFile(path);
    // Released ahead of the error box, as in loadRecording.
    omWaitCursor::release(wait);
    if (!saved)
        omMessageBox(
            pindleWindowControllerLocalized("Recording Save Error"),
            pindleWindowControllerLocalized("Sorry, couldn't save the recording to the file:\n%S", path),
            kMessageBoxWarning, kMessageBoxOK, kMessageBoxResultOK);
}

// Asks for a target and leaves two results: the path for the caller, and the format options chosen
// in the browser on the document, where the following save can pick them up. Cancelling changes
// neither.
bool TpWinPindleWindowController::runSaveFileDialog(const IString& folder, const IString& name, bool saveCopy,
                                                    IString& path) {
    TpFileBrowserController browser;
    browser.setInitialFolder(folder);
    browser.setFileName(name);
    browser.setAnimation(m_document != nullptr && m_document->isAnimated());
    if (!browser.saveAs(saveCopy))
        return false;
    path = browser.path();
    if (m_document != nullptr)
        m_document->setPendingSaveOptions(browser.selectedFileIO());
    return !path.isEmpty();
}

// Settles everything that must happen before a file can be opened. On Done the old document has
// been detached and the action holds the file. On Cancelled the old document is still in place.
TpFileResult TpWinPindleWindowController::askOpenFile(TpOpenFileAction& action, bool& openAsTemplate) {
    pindleWindowControllerTools().finishPendingOperations(true);
    openAsTemplate = action.openAsTemplate;
    IString path = action.fileToOpen().path();
    // An action without a file yet counts as opening another file, since there is nothing to
    // compare.
    const int reason =
        !path.isEmpty() && m_document != nullptr && sameFile(path, m_document->path()) ? kOpenSame : kOpenOther;
    if (!action.skipSavePrompt && !confirmSaveChanges(&action, reason))
        return TpFileResult::Cancelled;
    // The dialog is given as a callback so that an action which already knows its file need not
    // open it.
    const bool chosen = action.chooseFileToOpen([&](omOS::Filename& file) {
        // Templates keep a folder of their own. Before any file has been opened the pictures
        // folder is the starting point.
        IString folder = openAsTemplate ? m_lastTemplateDirectory : m_lastDirectory;
        if (folder.isEmpty())
            folder = omFileSystemManager::instance()->picturesFolder();
        IString picked;
        if (!runOpenFileDialog(folder, picked))
            return false;
        file = omOS::Filename(picked);
        return true;
    });
    if (!chosen)
        return TpFileResult::Cancelled;
    // Detaching comes last, after both the save question and the file choice have succeeded.
    return detachDocument(true) ? TpFileResult::Done : TpFileResult::Failed;
}

// Checks a file before any document is created for it: its header must be readable and its size
// allowed. The readOnly flag is only ever raised here, never lowered, so the caller should start
// it at false. Refusals show their message here, except during playback.
bool TpWinPindleWindowController::probeFileForOpen(const IString& path, omImageFileInfo& info, bool& readOnly) {
    omWinImageFileManager* files = winImageFileManager();
    omImageFileDescriptor descriptor;
    descriptor.fileName = path;
    descriptor.formatTag = files->formatTag(path);
    descriptor.workingFolder = m_document != nullptr ? m_document->workingFolder() : IString();
    if (!files->readImageInfo(descriptor, info)) {
        if (!replaying())
            showOpenError(path, descriptor.failureReason);
        return false;
    }
    // Checked from the header alone, so an image beyond the canvas limits is refused before its
    // pixels are loaded.
    if (!PaintManager::Instance().IsCanvasSizeAllowed(int32_t(info.width), int32_t(info.height))) {
        if (!replaying())
            showOpenError(path);
        return false;
    }
    if (info.isLayeredDocument && info.formatVersion > omLayeredTiffIO::kVersion) {
        // A newer version's file opens read-only (also while replaying, so no replayed save drops its data).
        if (!replaying() &&
            !okCancel(pindleWindowControllerLocalized(
                          "This file was created with a newer version of Quillstead. Not all the data is "
                          "supported. Do you want to open it in read-only mode?"),
                      IString(), kMessageBoxInformation))
            return false;
        // The checks further down could only set the same flag, so they are skipped.
        readOnly = true;
        return true;
    }
    // A file that cannot be written is marked on opening, which also puts the read-only note in
    // the title.
    if (!readOnly && docfiles::isReadOnlyFile(path.asUTF8()))
        readOnly = true;
    // This format opens read-only whatever the file's permissions are.
    if (!readOnly && files->formatTag(path) == "QSP")
        readOnly = true;
    return true;
}

// Runs askOpenFile, probeFileForOpen, createStillDocument, the view attachment and finishOpen in
// that order. By the time the file is probed the old document is already gone, so a failure there
// has to supply a blank one.
TpFileResult TpWinPindleWindowController::openDocument(TpOpenFileAction& action) {
    if (m_view != nullptr && m_view->isInputSuspended())
        return TpFileResult::Failed;
    // Held through a pointer so that the suspension can end at a chosen point before the function
    // returns.
    auto guard = std::make_unique<PindleViewSuspendGuard>();
    bool openAsTemplate = false;
    const TpFileResult asked = askOpenFile(action, openAsTemplate);
    if (asked != TpFileResult::Done)
        return asked;
    const IString path = action.fileToOpen().path();
    if (path.isEmpty())
        return TpFileResult::Failed;
    omImageFileInfo info;
    bool readOnly = false;
    // The document is created only if the probe succeeds, thanks to the short circuit of the
    // condition.
    if (!probeFileForOpen(path, info, readOnly) || createStillDocument(path, openAsTemplate) == nullptr) {
        // Released first so that the replacement document can be drawn.
        guard.reset();
        newDocument(nullptr);
        return TpFileResult::Failed;
    }
    {
        std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
        if (!attachDocumentToView(false))
            return TpFileResult::Failed;
    }
    // The view must be live again before finishOpen places the canvas.
    guard.reset();
    if (!m_document->path().isEmpty())
        m_document->setReadOnly(readOnly || m_document->isReadOnly());
    return finishOpen(path, &action) ? TpFileResult::Done : TpFileResult::Failed;
}

// The common end of opening, stepping, snapshots and recovery. An empty path means the content did
// not come from a named file: nothing is remembered and no open error can arise.
bool TpWinPindleWindowController::finishOpen(const IString& path, TpFileNewAction* action) {
    if (m_document == nullptr)
        return false;
    // A document that was asked to load a file but has no path afterwards did not load it.
    // Templates are exempt, because they have no path of their own by design.
    const bool failed = !path.isEmpty() && m_document->path().isEmpty() && !m_document->isFromTemplate();
    // Cancelled and failed loads do not reach the remembered folder or the recent list.
    if (!m_document->cancelled() && !failed && !path.isEmpty()) {
        // A template updates both folders, the template one and the general one below.
        if (m_document->isFromTemplate())
            m_lastTemplateDirectory = pindleWindowControllerFolderOf(path);
        m_lastDirectory = pindleWindowControllerFolderOf(path);
        addRecentFile(path);
    }
    // Playback silences the message only when an action was passed. stepImage passes null, so its
    // failures are shown even then.
    if (!m_document->cancelled() && failed && (action == nullptr || !replaying()))
        showOpenError(path, m_document->lastOpenProblem());
    m_document->refreshAfterDisplayChange();
    // Marked before the canvas is placed, so the view works with the new document's dimensions.
    TpPindleViewController::markCanvasResized();
    placeCanvas();
    if (!showMainWindow())
        return false;
    updateTitle();
    if (m_frame != nullptr)
        m_frame->refreshDocumentMenus();
    return !failed;
}

// ---- save ------------------------------------------------------------------------------------------------------

TpFileResult TpWinPindleWindowController::saveDocument(TpSaveFileAction& action) {
    if (m_document == nullptr)
        return TpFileResult::Failed;
    // Done before the paths divide, so saving in place and saving under another name both start
    // from the stored frame.
    m_document->storeCurrentFrame();
    PindleViewSuspendGuard guard;
    if (!m_document->canSaveInPlace())
        return saveDocumentAs(action);
    // The device question comes first, and a refusal of either one cancels the save before
    // anything is written.
    if (!confirmDeviceFormat() || !confirmLayerMerge(m_document->path(), &action))
        return TpFileResult::Cancelled;
    return saveInPlace(!replaying());
}

// Picks one of three ways to save. A copy goes straight to saveCopyTo without the layer question,
// the document's own file is saved in place, and any other path becomes the document's new file.
TpFileResult TpWinPindleWindowController::saveDocumentAs(TpSaveFileAsAction& action) {
    PindleViewSuspendGuard guard;
    bool saveCopy = false, showErrors = true;
    IString path;
    if (!askSaveAsFile(&action, saveCopy, showErrors, path))
        return TpFileResult::Cancelled;
    if (path.isEmpty())
        return TpFileResult::Failed;
    if (saveCopy)
        return saveCopyTo(path, showErrors);
    if (!confirmLayerMerge(path, &action))
        return TpFileResult::Cancelled;
    // Choosing the current file again, even by another spelling or a link, counts as an ordinary
    // save.
    if (sameFile(path, m_document->path()))
        return saveInPlace(showErrors);
    return saveToNewPath(path, showErrors);
}

// Settles the target and whether the result is a copy. False means that the user backed out or
// that there is no document, so after a true result the callers can use m_document without
// checking it.
bool TpWinPindleWindowController::askSaveAsFile(TpSaveFileAsAction* action, bool& saveCopy, bool& showErrors,
                                                IString& path) {
    if (m_document == nullptr)
        return false;
    saveCopy = action != nullptr && action->saveAsCopy;
    const bool chosen = action->chooseFileToSave([&](omOS::Filename& file, int32_t& format) {
        (void)format;
        IString folder, name, picked;
        suggestSaveLocation(folder, name);
        if (!runSaveFileDialog(folder, name, saveCopy, picked))
            return false;
        file = omOS::Filename(picked);
        return true;
    });
    if (!chosen)
        return false;
    path = action->fileToSave().path();
    // The user is present to read a message only outside playback.
    showErrors = !replaying();
    if (path.isEmpty())
        return false;
    if (!saveCopy && !winImageFileManager()->canReadFormat(winImageFileManager()->formatTag(path))) {
        // The document could not be reopened from that file: offer a copy instead.
        saveCopy = action->answerSaveAsCopy([&] {
            return okCancel(
                pindleWindowControllerLocalized(
                    "A copy of the image will be saved in the format you requested."),
                pindleWindowControllerLocalized("(Alternatively, select File > Save a Copy As...)"),
                kMessageBoxInformation);
        });
        // Declining the copy ends the whole save; the file is not written in the other way
        // instead.
        if (!saveCopy)
            return false;
    }
    return true;
}

// Proposes a folder and a name. Only the base name of the last save is reused, while the extension
// comes from the preference: after saving Image004.psd with TIFF as the default, the proposal ends
// in tif.
void TpWinPindleWindowController::suggestSaveLocation(IString& folder, IString& name) {
    folder = m_lastDirectory;
    if (folder.isEmpty())
        folder = omFileSystemManager::instance()->picturesFolder();
    // Before the first save this built-in name supplies the pattern for numbering.
    IString base = m_lastSaveFileName.isEmpty() ? pindleWindowControllerLocalized("Image000.tif")
                                                : omOS::Filename(m_lastSaveFileName).fileName();
    const IString extension = omUserPreference::registerBool(u"Default save format is Tiff", true, 0)
                                  ? pindleWindowControllerText("tif")
                                  : pindleWindowControllerText("psd");
    if (omUserPreference::registerBool(u"Incremental File Names", true, 0)) {
        // The last argument below is false inside a sandbox and true elsewhere.
        const bool sandboxed = TpSandboxService::current != nullptr && TpSandboxService::current->isSandboxed();
        name = omFileSystemManager::instance()->nextNumberedFileName(folder, omOS::Filename(base).baseName(), extension,
                                                                     !sandboxed);
    } else {
        name = pindleWindowControllerText(
            (std::string(pindleWindowControllerLocalized("Untitled").asUTF8()) + "." + extension.asUTF8())
                .c_str());
    }
}

// True means that the save may go ahead. A question arises only when there is more than one layer
// and the target format cannot hold them, so a single-layer document passes with any format.
bool TpWinPindleWindowController::confirmLayerMerge(const IString& path, TpSaveFileAsAction* action) {
    if (m_document == nullptr)
        return false;
    PaintManager& pm = PaintManager::Instance();
    if (pm.GetLayerCount(m_document->layerStackIndex(), true) <= 1)
        return true;
    omWinImageFileManager* files = winImageFileManager();
    if (files->canWriteDocumentFormat(files->formatTag(path)))
        return true;
    auto ask = [&] {
        return okCancel(pindleWindowControllerLocalized("For this image format, all layers will be merged."),
                        pindleWindowControllerLocalized("Only the TIF and PSD formats support layers."),
                        kMessageBoxWarning);
    };
    // The action handles its own answer. Without one, playback agrees silently and otherwise the
    // user is asked.
    return action != nullptr ? action->answerOkToFlatten(ask) : (replaying() || ask());
}

// Warns when saving in this one format would change the picture. The target is found from the
// resolution choice stored in the document and compared with the canvas size and layer count; a
// full match needs no question.
bool TpWinPindleWindowController::confirmDeviceFormat() {
    if (m_document == nullptr || winImageFileManager()->formatTag(m_document->path()) != "QSP")
        return true;
    struct Target {
        int32_t width, height, layers;
    };
    // Indexed by the document's choice. With choice 2, a canvas of 768 by 1024 with 5 layers
    // passes silently, while 1024 by 768 triggers the warning because width and height are
    // compared in order.
    static constexpr Target kTargets[] = {{400, 600, 6}, {682, 1024, 6}, {768, 1024, 6}, {1536, 2048, 4}};
    const int32_t choice = m_document->iosResolution();
    // This choice has no entry in the table and skips the question.
    if (choice == 4)
        return true;
    // The range check keeps the index inside the four entries. An unknown choice gets a size of 0
    // by 0, which no real canvas matches, so the user is asked and the limit of 6 layers is
    // quoted.
    const Target target = choice >= 0 && choice < 4 ? kTargets[choice] : Target{0, 0, 6};
    PaintManager& pm = PaintManager::Instance();
    int32_t x = 0, y = 0, width = 0, height = 0;
    pm.GetCanvasRect(x, y, width, height, m_document->layerStackIndex());
    if (width == target.width && height == target.height &&
        pm.GetLayerCount(m_document->layerStackIndex(), true) <= target.layers)
        return true;
    // Playback accepts the conversion without a question.
    if (replaying())
        return true;
    const QString detail =
        QString::fromUtf8(pindleWindowControllerLocalized(
                              "A maximum of %d layers is preserved. Additional top layers will be merged.")
                              .asUTF8());
    // The copy of the text is needed because replace changes the string it is called on, and
    // detail is constant.
    return okCancel(
        pindleWindowControllerLocalized(
            "This image format resizes the image and changes its orientation to fit the device."),
        pindleWindowControllerText(QString(detail)
                                       .replace(QStringLiteral("%d"), QString::number(target.layers))
                                       .toUtf8()
                                       .constData()),
        kMessageBoxWarning);
}

// Turns the outcome of the three kinds of save into a result and its side effects. The remember
// flag updates the recent list and last folder, and isCopy keeps the title as it is. The headline
// is a text key whose "%S" receives the path.
TpFileResult TpWinPindleWindowController::saveAnswered(bool saved, const IString& path, const char* headline,
                                                       bool showErrors, bool remember, bool isCopy) {
    if (saved) {
        documentSaved(path, remember, isCopy);
        return TpFileResult::Done;
    }
    // A cancelled save is no failure, and no save either.
    if (m_document->cancelled())
        return TpFileResult::Cancelled;
    if (showErrors) {
        QString detail = QString::fromUtf8(
            pindleWindowControllerLocalized(
                "You may not have write permission for this file, or the device may be full.")
                .asUTF8());
        // The document's own explanation, when there is one, follows the general text on a new
        // line.
        if (!m_document->lastSaveProblem().isEmpty())
            detail += QStringLiteral("\n") + QString::fromUtf8(m_document->lastSaveProblem().asUTF8());
        information(pindleWindowControllerLocalized(headline, path),
                    pindleWindowControllerText(detail.toUtf8().constData()));
    }
    return TpFileResult::Failed;
}

TpFileResult TpWinPindleWindowController::saveInPlace(bool showErrors) {
    if (m_document == nullptr || m_document->path().isEmpty())
        return TpFileResult::Failed;
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    // Completed before writing, so a transform or similar edit still in progress is part of the
    // saved file.
    pindleWindowControllerTools().finishPendingOperations(true);
    const bool saved = m_document->save(0, true);
    // Remember is false because the path does not change with a save in place.
    return saveAnswered(saved, m_document->path(), "Couldn't save to the file \"%S\".", showErrors, false, false);
}

// Expects a document; saveDocumentAs reaches this only after askSaveAsFile has checked for one. On
// success the path is remembered for the next proposal.
TpFileResult TpWinPindleWindowController::saveToNewPath(const IString& path, bool showErrors) {
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    pindleWindowControllerTools().finishPendingOperations(true);
    const bool saved = m_document->saveAs(path);
    return saveAnswered(saved, path, "Couldn't save the current document to the file \"%S\".", showErrors, true, false);
}

TpFileResult TpWinPindleWindowController::saveCopyTo(const IString& path, bool showErrors) {
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    pindleWindowControllerTools().finishPendingOperations(true);
    // The document stays tied to its own file, so the title does not change, yet the copy's path
    // still enters the recent list and becomes the last folder.
    const bool saved = m_document->saveCopy(path, true);
    return saveAnswered(saved, path, "Couldn't save a copy the current document to the file \"%S\".", showErrors, true,
                        true);
}

// The title follows the document's path, which a copy leaves alone. The remembered file name feeds
// the next proposal in suggestSaveLocation.
void TpWinPindleWindowController::documentSaved(const IString& path, bool remember, bool isCopy) {
    if (!isCopy)
        updateTitle();
    if (remember) {
        m_lastSaveFileName = path;
        m_lastDirectory = pindleWindowControllerFolderOf(path);
        addRecentFile(path);
    }
}


// ---- recent files and hand-offs -------------------------------------------------------------------------------

void TpWinPindleWindowController::addRecentFile(const IString& path) {
    recentfiles::add(path);
}

std::vector<IString> TpWinPindleWindowController::recentFileNames() {
    return recentfiles::names();
}

// Loads a file into the document that already exists rather than making a new one; stepImage
// creates a blank one for it beforehand.
bool TpWinPindleWindowController::loadIntoDocument(const IString& path) {
    if (m_document == nullptr || m_view == nullptr)
        return false;
    m_document->prepareNew(path);
    showDocument(m_document, false);
    m_view->resetView();
    // As in finishOpen, an empty path after showing means that the load failed. The last folder is
    // then left unchanged.
    if (m_document->path().isEmpty())
        return false;
    m_lastDirectory = pindleWindowControllerFolderOf(path);
    return true;
}

TpFileResult TpWinPindleWindowController::openNextImage(TpFileNextAction& action) {
    return stepImage(action, true);
}

TpFileResult TpWinPindleWindowController::openPreviousImage(TpFilePrevAction& action) {
    return stepImage(action, false);
}

// Moves to the next or previous image in the folder. The candidates are collected before the save
// question, so the user is not asked when there is nowhere to go, and files that will not open are
// passed over in favour of the next one.
TpFileResult TpWinPindleWindowController::stepImage(TpFileNewAction& action, bool forward) {
    if (m_view != nullptr && m_view->isInputSuspended())
        return TpFileResult::Failed;
    auto guard = std::make_unique<PindleViewSuspendGuard>();
    if (m_document == nullptr)
        return TpFileResult::Failed;
    // A document made from a template steps from the template's file, since it has no file of its
    // own.
    const IString reference = m_document->isFromTemplate() ? m_document->templatePath() : m_document->path();
    if (reference.isEmpty()) {
        omWarningBeep();
        return TpFileResult::Failed;
    }
    std::vector<IString> candidates;
    {
        std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
        pindleWindowControllerTools().finishPendingOperations(true);
        omWinImageFileManager* files = winImageFileManager();
        bool listed = forward ? files->listImageFilesAfter(reference, candidates)
                              : files->listImageFilesBefore(reference, candidates);
        // Only stepping backwards has a fallback, and only for a document without its own path:
        // first the last used folder, then the pictures folder.
        if (!forward && !listed && m_document->path().isEmpty()) {
            listed = files->listImageFiles(m_lastDirectory, candidates);
            if (!listed || candidates.empty())
                listed = files->listImageFiles(omFileSystemManager::instance()->picturesFolder(), candidates);
        }
        if (!listed || candidates.empty()) {
            omWarningBeep();
            return TpFileResult::Failed;
        }
        // The nearest file must be tried first. For candidates a, b, c before the current file d,
        // the order becomes c, b, a.
        if (!forward)
            std::reverse(candidates.begin(), candidates.end());
    }
    if (!confirmSaveChanges(&action, kOpenOther))
        return TpFileResult::Cancelled;
    // From here on the old document is gone, so each way out of the loop must end with some
    // document in place.
    if (!detachDocument(true))
        return TpFileResult::Failed;
    IString last;
    for (size_t k = 0; k < candidates.size(); ++k) {
        last = candidates[k];
        omImageFileInfo info;
        bool readOnly = false;
        // A refused file costs nothing, as no document has been created for it yet.
        if (!probeFileForOpen(last, info, readOnly))
            continue;
        if (createStillDocument(IString(), false) == nullptr)
            break;
        if (loadIntoDocument(last)) {
            m_document->setReadOnly(readOnly || m_document->isReadOnly());
            break;
        }
        // A document that failed to load is removed before the next try. After the last candidate
        // it is kept, so finishOpen has a document to report the failure from.
        if (k + 1 < candidates.size())
            detachDocument(true);
    }
    // Reached when no candidate left a document behind; a blank one keeps the window usable.
    if (m_document == nullptr) {
        createStillDocument(IString(), false);
        attachDocumentToView(false);
    }
    // Ended before finishOpen, so that placing the canvas can redraw.
    guard.reset();
    const bool opened = finishOpen(last, nullptr);
    if (opened && m_view != nullptr)
        m_view->refreshCanvasNow();
    return opened ? TpFileResult::Done : TpFileResult::Failed;
}

// Handles a path given from outside the open dialog. True means that the file was accepted and an
// open action submitted, or that a brush package was imported; whether an image really loaded is
// not part of the answer.
bool TpWinPindleWindowController::openPath(const IString& path) {
    // The observer hears of the path even if it is refused further down.
    if (s_pathObserver != nullptr)
        s_pathObserver(path);
    if (m_view != nullptr && m_view->isInputSuspended())
        return false;
    const BrushWindowHooks& brushes = s_brushWindowHooks;
    // Brush packages are tried before images, and both hooks must be set for that. The import
    // reports success as 0.
    if (brushes.isBrushPackage != nullptr && brushes.importBrushPackage != nullptr && brushes.isBrushPackage(path))
        return brushes.importBrushPackage(path) == 0;
    omWinImageFileManager* files = winImageFileManager();
    if (files->canReadFormat(files->formatTag(path))) {
        // Opening goes through the recorder as an action, the same form a recording replays. The
        // action is allocated here and handed over for good.
        omActionRecorder::instance().submit(new TpOpenFileAction(omOS::Filename(path), false), true);
        return true;
    }
    omMessageBox(pindleWindowControllerLocalized("%S does not support this kind of file.",
                                                 pindleWindowControllerLocalized("Quillstead Pro")),
                 IString(), kMessageBoxWarning, kMessageBoxOK, kMessageBoxResultOK);
    return false;
}

bool TpWinPindleWindowController::openDroppedFiles(const std::vector<IString>& paths) {
    if (paths.empty())
        return false;
    // A single dropped file takes the same way as any other path; several are refused together and
    // none of them is opened.
    if (paths.size() == 1)
        return openPath(paths.front());
    omMessageBox(pindleWindowControllerLocalized("%S can only open one file at a time.",
                                                 pindleWindowControllerLocalized("Quillstead Pro")),
                 IString(), kMessageBoxWarning, kMessageBoxOK, kMessageBoxResultOK);
    return false;
}

// Replaces the document with a captured image. If the user declines, or the old document cannot be
// detached, the current flow stops and the image goes to the clipboard.
bool TpWinPindleWindowController::openSnapshot(TpPindleSnapshotImage& snapshot) {
    if (!snapshot.hasImage() || (m_view != nullptr && m_view->isInputSuspended()))
        return false;
    auto guard = std::make_unique<PindleViewSuspendGuard>();
    pindleWindowControllerTools().finishPendingOperations(true);
    // Allocated on the heap because it is passed on to the recorder. It must not be touched after
    // the submit below.
    auto* action = new TpFileNewAction(false, false);
    // The detach runs only after agreement, and both must succeed before the old document is
    // replaced.
    const bool agreed = confirmSaveChanges(action, kSnapshot) && detachDocument(true);
    // Submitted in either case and only after the save question, so the answer is already in it.
    // The replacement itself is carried out by the code below.
    omActionRecorder::instance().submit(action, false);
    if (!agreed) {
        std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
        snapshot.putOnClipboard();  // the capture is not lost
        return false;
    }
    {
        std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
        TpStillDocument* document = createStillDocument(IString(), false);
        if (document == nullptr)
            return false;
        // Set before the document is shown, so the view starts with the captured image.
        document->setInitialImage(snapshot);
        if (m_view != nullptr)
            showDocument(document, false);
    }
    guard.reset();
    return finishOpen(IString(), nullptr);
}

void TpWinPindleWindowController::showDocument(TpStillDocument* document, bool tidy) {
    // Needs a view, so callers check for one first. The view receives the document before
    // listeners are told, which lets them find it already on display. Passing null notifies
    // nobody.
    m_view->setDocument(document, true, tidy);
    if (document != nullptr)
        newDocumentCallbacks.emitArgs<TpPindleDocument*>(document);
}

bool TpWinPindleWindowController::restoreDocuments(const IString& location, int32_t kind) {
    (void)location;
    // The location plays no part in the choice; the kind alone decides what is created.
    return restoreDocument(kind);
}

void TpWinPindleWindowController::openPreviousRecovery() {
    IString name;
    int32_t kind = 0;
    // Checked before the save question, so missing or unknown recovery data leaves the current
    // document undisturbed.
    if (!TpAutoSaveRestoreManager::instance().readRestoreInfo(name, kind) || (kind != 0 && kind != 1))
        return;
    if (!confirmSaveChanges(nullptr, kNew))
        return;
    // Held across the change of documents. On success restoreDocument lifts it, and a failed
    // detach restores the earlier state here.
    const bool wasSuspended = m_view != nullptr && m_view->setDrawingSuspended(true);
    if (!detachDocument(false)) {
        if (m_view != nullptr)
            m_view->setDrawingSuspended(wasSuspended);
        return;
    }
    restoreDocument(kind);
}

bool TpWinPindleWindowController::restoreDocument(int32_t kind) {
    // Kind 0 restores a still image and kind 1 a flipbook; other values are refused before a
    // document is created.
    if (m_view == nullptr || (kind != 0 && kind != 1))
        return false;
    // A flipbook's size, length and frames come from the auto-save while it loads.
    TpStillDocument* document = kind == 1 ? createFlipbookDocument(IString()) : createStillDocument(IString(), false);
    if (document == nullptr)
        return false;
    // Must be set before the document is shown, because the auto-saved content is read as part of
    // that loading.
    document->setRecoverable(true);
    showDocument(document, false);
    // Opened from the menu, the old document's display is still held here: lifted only after the canvas
    // is placed, the placement's redraw would be dropped and the restored layers never drawn.
    m_view->setDrawingSuspended(false);
    return finishOpen(IString(), nullptr);
}

// ---- brushes and colours -----------------------------------------------------------------------------------

void TpWinPindleWindowController::brushChanged(const void* source, int32_t what) {
    // The brush editor is updated first and the optional hook, if one is set, hears of the change
    // after it.
    TpQBrushEditorDialogController::instance().onBrushChanged(source, what);
    if (const auto hook = brushWindowHooks().brushChanged) {
        hook(source, what);
    }
}

void TpWinPindleWindowController::colorChanged(const void* source, const PaintColor& color, const void* extra) {
    (void)source, (void)extra;
    // The editor is given the colour alone, so it cannot tell where the change came from.
    TpQBrushEditorDialogController::instance().onColorChanged(color);
}
