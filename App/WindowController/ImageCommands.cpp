// The window controller's commands that change the open document through a dialog and then hand a
// recorded, undoable action to the action recorder; the flipbook import and export commands.

#include <cmath>
#include <cstdio>

#include "UI/Dialogs/Framework/AnimationPresetsDialog.h"
#include "Session/Documents/FlipbookDocument.h"
#include "Session/Documents/PrintManager.h"
#include "Session/Documents/StillDocument.h"
#include "App/WindowController/ControllerDialogs.h"
#include "App/WindowController/PindleWindowController.h"
#include "Base/Filename.h"
#include "Canvas/Render/LayerStackView.h"
#include "Canvas/View/WinPindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/CanvasActions.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/CommandManager/CommandContext.h"
#include "Commands/CommandManager/CommandTests.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "FileFormats/Framework/FileSystemManager.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Platform/ResourceManager.h"
#include "UI/Dialogs/Files/FileBrowser.h"
#include "XML/MessageBox.h"
#include "XML/WaitCursor.h"
#include "PaintManager/Manager/PaintManager.h"

#include <QString>

namespace {

using omString::IString;

IString text(const char* utf8) {
    return IString(utf8, omString::kUTF8Encoding);
}

// Without a resource manager the key itself is the result, so the keys have to be readable English
// text.
IString localized(const char* key) {
    const IString k = text(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k) : k;
}

// The key is looked up with its %S still in place, because that is the form the text is stored
// under; the value goes in afterwards, at each %S of the translation.
IString localized(const char* key, const IString& value) {
    QString filled = QString::fromUtf8(localized(key).asUTF8());
    filled.replace(QStringLiteral("%S"), QString::fromUtf8(value.asUTF8()));
    return text(filled.toUtf8().constData());
}

// "/pictures/a.tif" gives "/pictures", "/a.tif" gives "/" rather than an empty string, and "a.tif"
// gives an empty string.
IString folderOf(const IString& path) {
    const std::string p(path.asUTF8());
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? IString() : text(slash == 0 ? "/" : p.substr(0, slash).c_str());
}

TpPindleToolManagerServices& tools() {
    return TpPindleToolManagerServices::current();
}

TpControllerDialogs& dialogs() {
    return TpControllerDialogs::instance();
}

// Callers pass a newly allocated action and do not touch it again after this call, so anything
// they still need from it has to be read before.
void submit(omAction* action) {
    omActionRecorder::instance().submit(action, true);
}

// Used before an extension is added, so that "clip." does not end up as "clip..mp4". A name made
// of dots alone becomes empty.
std::string withoutTrailingDots(std::string name) {
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

// The extension of the last path component, without the dot; empty when there is none.
std::string extensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/clip" has no extension. Neither has
    // "clip.", where nothing follows the dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return std::string();
    return path.substr(dot + 1);
}

}  // namespace

// Null both when no document is open and when the open one is not a flipbook, so callers need just
// one test.
TpFlipbookDocument* TpWinPindleWindowController::flipbook() const {
    return dynamic_cast<TpFlipbookDocument*>(m_document);
}

TpFlipbookDocument* TpWinPindleWindowController::createFlipbookDocument(const IString& path) {
    auto* document = dynamic_cast<TpFlipbookDocument*>(createAnimDocument(currentDocumentSlot()));
    m_document = document;
    if (document != nullptr)
        document->prepareNew(path);
    return document;
}

// An installed hook replaces the built-in dialog completely. On the built-in path the action is
// written only after the dialog was confirmed, so Cancel leaves its values alone.
bool TpWinPindleWindowController::askFlipbookProperties(TpFileNewAction& action) {
    if (dialogs().flipbookProperties)
        return dialogs().flipbookProperties(action);
    // The built-in dialog keeps the last confirmed values for the run.
    static TpWinAnimationPresetsController properties;
    if (!properties.runDialog())
        return false;
    action.canvasWidth = properties.width();
    action.canvasHeight = properties.height();
    action.frameRate = properties.frameRate();
    action.frameCount = properties.frameCount();
    return true;
}

void TpWinPindleWindowController::refreshTimeline() {
    if (m_view != nullptr)
        m_view->redraw(true);
}

// ---- Add Image --------------------------------------------------------------------------------------------------

bool TpWinPindleWindowController::addImage() {
    if (m_document == nullptr || !canAddImage(TpCommandContext::current()))
        return false;
    IString folder = m_lastAddImageDirectory;
    if (folder.isEmpty())
        folder = omFileSystemManager::instance()->picturesFolder();
    IString path;
    if (!runOpenFileDialog(folder, path, false))
        return false;
    omImageFileInfo info;
    bool readOnly = false;
    // The file is probed before anything changes: a file that cannot be opened neither replaces
    // the remembered folder nor ends a pending tool operation. What the probe reports in info and
    // readOnly is not used further.
    if (!probeFileForOpen(path, info, readOnly))
        return false;
    m_lastAddImageDirectory = folderOf(path);
    // Pending tool work is finished before the action is submitted, so that it comes before the
    // added image and not after it.
    tools().finishPendingOperations(true);
    tools().dismissCurrentGuide();
    tools().suspendStrokeModifiers();
    m_document->beforePaint();
    auto* action = new TpAddImageAction();
    action->filePath = path;
    submit(action);
    return true;
}

// ---- flipbook import ------------------------------------------------------------------------------------------

bool TpWinPindleWindowController::importImagesAsFrames(TpImportImagesAction& action) {
    TpFlipbookDocument* book = flipbook();
    if (book == nullptr)
        return false;
    int32_t width = 0, height = 0;
    book->canvasSize(width, height);
    // The book's own canvas size goes into the action before the dialog runs, so the hook can
    // already read it there.
    action.canvasWidth = width;
    action.canvasHeight = height;
    if (!dialogs().importImages || !dialogs().importImages(action))
        return false;
    book->importImages(action);
    // An accepted but empty file list keeps the folder remembered so far.
    if (!action.files.empty())
        m_lastDirectory = folderOf(action.files.front().path());
    refreshTimeline();
    return true;
}

bool TpWinPindleWindowController::importImagesAsNewFlipbook(TpImportImagesAction& action) {
    if (!dialogs().importImages || !dialogs().importImages(action))
        return false;
    // The dialog has been accepted by now; asking first means that Cancel leaves the open document
    // in place. After this call flipbook() refers to the new document.
    if (newDocument(&action) != TpFileResult::Done)
        return false;
    TpFlipbookDocument* book = flipbook();
    if (book == nullptr)
        return false;
    PaintManager& pm = PaintManager::Instance();
    // The frame changes below are steps of one import and must not be undone one by one. The
    // earlier state is kept and put back, instead of plain false, so that a suspension already in
    // force outlasts this method.
    const bool wasSuspended = pm.SetUndoSuspended(true);
    book->frameList().ClearFrames(false, true);
    // The length is one frame per file but at least 2: five files give 5, a single file gives 2.
    // It is set before the import, once the frames of the new document are cleared.
    book->frameList().SetAnimationLength(uint32_t(std::max<size_t>(action.files.size(), 2)), false, true);
    book->importImages(action);
    pm.SetUndoSuspended(wasSuspended);
    // Makes the imported frames the starting point: Undo cannot go back to the empty new document.
    book->clearUndoHistory();
    if (!action.files.empty())
        m_lastDirectory = folderOf(action.files.front().path());
    refreshTimeline();
    return true;
}

TpFileResult TpWinPindleWindowController::newFlipbookFromImages(TpImportImagesAction& action) {
    return importImagesAsNewFlipbook(action) ? TpFileResult::Done : TpFileResult::Cancelled;
}

// The missing flipbook is tested here because importImagesAsFrames answers false for that as well.
// After this test its false can only come from the dialog, which makes Cancelled the right result.
TpFileResult TpWinPindleWindowController::importImagesIntoFlipbook(TpImportImagesAction& action) {
    if (flipbook() == nullptr)
        return TpFileResult::Failed;
    return importImagesAsFrames(action) ? TpFileResult::Done : TpFileResult::Cancelled;
}

// ---- canvas and image size, colour adjustments -------------------------------------------------------------------

bool TpWinPindleWindowController::changeCanvasSize() {
    if (m_document == nullptr || m_view == nullptr)
        return false;
    int width = 0, height = 0;
    m_view->canvasImageSize(width, height);
    TpCanvasSizeAnswer answer;
    if (!dialogs().canvasSize ||
        !dialogs().canvasSize(width, height, m_document->resolution(), m_document->resolutionUnit(), answer))
        return false;
    // The dialog answers in fractions, and the comparison uses whole pixels: 799.6 on a canvas 800
    // wide rounds to 800 and counts as unchanged.
    const int32_t newWidth = int32_t(std::lround(answer.width)), newHeight = int32_t(std::lround(answer.height));
    if (newWidth != width || newHeight != height) {
        tools().finishPendingOperations(true);
        submit(new TpCanvasSizeAction(newWidth, newHeight, answer.anchorX, answer.anchorY));
    }
    return true;
}

bool TpWinPindleWindowController::changeImageSize() {
    if (m_document == nullptr || m_view == nullptr)
        return false;
    int width = 0, height = 0;
    m_view->canvasImageSize(width, height);
    const float resolution = m_document->resolution();
    const int32_t unit = m_document->resolutionUnit();
    TpImageSizeAnswer answer;
    if (!dialogs().imageSize || !dialogs().imageSize(width, height, resolution, unit, answer))
        return false;
    const int32_t newWidth = int32_t(std::lround(answer.width)), newHeight = int32_t(std::lround(answer.height));
    // A new resolution or unit is a change of its own, even when the pixel size stays the same.
    if (newWidth != width || newHeight != height || answer.resolution != resolution || answer.resolutionUnit != unit) {
        tools().finishPendingOperations(true);
        submit(new TpImageSizeAction(newWidth, newHeight, answer.resolution, answer.resolutionUnit));
        // Comes after the action is submitted, because the fit depends on the size of the picture.
        m_view->fitToView();
    }
    return true;
}

bool TpWinPindleWindowController::adjustColor(int32_t kind) {
    if (m_document == nullptr)
        return false;
    // Done before the dialog opens, unlike in the size commands, since the colour dialog previews
    // the picture while it runs. Pending work therefore stays finished even if the user cancels.
    tools().finishPendingOperations(true);
    TpImageColorAnswer answer;
    if (!dialogs().imageColor || !dialogs().imageColor(kind, answer))
        return false;
    const float* v = answer.values;
    // Kind 0 has two values, so the third is neither tested here nor passed on. The flag alone is
    // no change: kind 2 with three zeros submits nothing.
    const bool changed = kind == 0 ? (v[0] != 0 || v[1] != 0) : (v[0] != 0 || v[1] != 0 || v[2] != 0);
    if (changed)
        submit(new TpImageColorAction(kind, v[0], v[1], kind == 0 ? 0.0f : v[2], kind == 2 && answer.flag));
    return true;
}

// ---- printing ---------------------------------------------------------------------------------------------------

void TpWinPindleWindowController::printDocument() {
    if (m_view == nullptr || m_document == nullptr)
        return;
    // Comes before the display image is fetched, so that the print includes the pending work.
    tools().finishPendingOperations(true);
    TpLSVBase* view = m_view->layerStackView();
    TpWinPrintManager::instance().print(view != nullptr ? view->displayImage() : nullptr);
}

// ---- export -----------------------------------------------------------------------------------------------------

IString TpWinPindleWindowController::exportDefaultName(int32_t kind, int32_t firstFrame, int32_t lastFrame,
                                                       const IString& documentPath) {
    if (kind == 0 || kind == 1 || kind == 6) {
        if (firstFrame == lastFrame) {
            const QString pattern = QString::fromUtf8(localized("Image.%03d.png").asUTF8());
            char number[16];
            // The number is formatted on its own and put into the translated pattern as text, so a
            // translation never serves as a format string. Frame 7 turns "Image.%03d.png" into
            // "Image.007.png"; numbers above 999 simply get longer.
            std::snprintf(number, sizeof(number), "%03d", firstFrame);
            QString name = pattern;
            name.replace(QStringLiteral("%03d"), QString::fromLatin1(number));
            return text(name.toUtf8().constData());
        }
        return localized(kind == 1 ? "Image.psd" : "Image.png");
    }
    const std::string base = withoutTrailingDots(
        documentPath.isEmpty() ? std::string(localized("Untitled").asUTF8())
                               : std::string(omOS::Filename(documentPath).baseName().asUTF8()));
    static const char* const kExtensions[] = {".mov", ".wmv", ".mp4", ".gif"};
    // The table starts at kind 2, so kind 4 reads entry 2, ".mp4". Kinds outside 2 to 5 fall back
    // to ".png" and never index the table.
    const char* extension = kind >= 2 && kind <= 5 ? kExtensions[kind - 2] : ".png";
    return text((base + extension).c_str());
}

IString TpWinPindleWindowController::withExportExtension(const IString& path, int32_t kind) {
    const std::string chosen(path.asUTF8());
    // An extension already in the chosen name is kept as it is. Otherwise trailing dots go first:
    // "clip." with kind 4 becomes "clip.mp4".
    if (!extensionOf(chosen).empty())
        return path;
    // Every kind takes its own extension: a movie under ".PNG" would be written as a picture.
    static const char* const kExtensions[] = {".PNG", ".psd", ".mov", ".wmv", ".mp4", ".gif", ".PNG"};
    const char* extension = kind >= 0 && kind <= 6 ? kExtensions[kind] : ".PNG";
    return text((withoutTrailingDots(chosen) + extension).c_str());
}

TpFileResult TpWinPindleWindowController::exportDocument(TpFileExportAction& action) {
    if (m_document == nullptr)
        return TpFileResult::Failed;
    tools().finishPendingOperations(true);
    // The frame being edited is stored in the document first, because the export below works from
    // the document.
    m_document->storeCurrentFrame();
    return exportWithDialog(action, !replaying()) ? TpFileResult::Done : TpFileResult::Failed;
}

// showUI governs both the file dialog and the failure message. An action that already names its
// file skips the dialog in either case; without a name and without UI there is nothing to export
// to, and the result is false.
bool TpWinPindleWindowController::exportWithDialog(TpFileExportAction& action, bool showUI) {
    if (m_document == nullptr)
        return false;
    IString path = action.fileToSave().path();
    if (path.isEmpty()) {
        if (!showUI)
            return false;
        const IString name = exportDefaultName(action.settings.format, action.settings.fromFrame,
                                               action.settings.toFrame, m_document->path());
        TpExportFileAnswer answer;
        if (dialogs().exportFile) {
            if (!dialogs().exportFile(m_lastDirectory, name, m_document->isAnimated(), action.settings, answer))
                return false;
        } else {
            // The file browser offers the filters of the plug-ins that export this kind.
            TpFileBrowserController browser;
            browser.setInitialFolder(m_lastDirectory);
            browser.setFileName(name);
            browser.setAnimation(m_document->isAnimated());
            TpFileBrowserExportSettings settings;
            settings.firstFrame = action.settings.fromFrame;
            settings.lastFrame = action.settings.toFrame;
            settings.format = action.settings.format;
            settings.loop = action.settings.loop;
            settings.includeBackground = action.settings.includeBackground;
            if (!browser.exportFile(settings))
                return false;
            answer.path = browser.path();
        }
        if (answer.path.isEmpty())
            return false;
        // The format is read again after the dialog, since the hook receives the settings by
        // reference and may change it. The extension thus follows the format chosen, not the one
        // the proposed name was built from.
        path = withExportExtension(answer.path, action.settings.format);
        // The action keeps the final path, so running the same action again finds a file name and
        // asks nothing.
        action.setFileToSave(omOS::Filename(path));
    }
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    const bool exported = m_document->exportAnimation(action);
    // Released before the message box below can open, so the user does not answer it under a wait
    // cursor.
    omWaitCursor::release(wait);
    // An export the user cancelled counts as handled: it returns true and shows no failure
    // message.
    if (exported || m_document->cancelled())
        return true;
    if (showUI)
        omMessageBox(localized("Couldn't export to the file \"%S\".", path),
                     localized("You may not have write permission for this file, or the device may be full."),
                     kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
    return false;
}
