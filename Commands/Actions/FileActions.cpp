/*
 * Runs the document file commands and turns their parameters and answers into dictionaries for the
 * recorder and back. Most perform methods fetch the window controller and pass it the action
 * itself; the answer and choose methods then supply what the operation needs, from the user or,
 * while a recording plays, from the stored fields. Derived read and write methods run the base
 * class's first, so one dictionary holds the keys of the whole chain. Add Image works without the
 * window controller: it checks the target layer, reads the file and hands the image to the tool
 * services.
 */
#include "Commands/Actions/FileActions.h"

#include <memory>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/ActionSupport.h"
#include "Commands/Actions/EventProperties.h"
#include "Commands/Actions/WindowController.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/Undo/LayerPaneController.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "XML/MessageBox.h"
#include "XML/ValueTree.h"
#include "XML/WaitCursor.h"

namespace props = omActionProperties;

namespace {

// The index is the unit number the actions store. Entries must be lower case, because the lookup
// lowers its input and not the table. The bounds 3 and 2 in the two conversion functions are
// literals and have to follow a change in length.
constexpr const char* kUnitNames[] = {"pixels/inch", "pixels/cm", "pixels/mm"};
constexpr int32_t kMaxCanvasSide = 30000;

bool isPlaying() {
    return omActionRecorder::instance().isPlaying();
}

TpPindleWindowController* controller() {
    return TpPindleWindowController::instance();
}

// Done and Cancelled are no failure; only Done goes on to the steps after an operation.
bool succeeded(TpFileResult result) {
    return result != TpFileResult::Failed;
}

void readFile(const omDictionary& properties, const char16_t* key, omOS::Filename& file) {
    omString::IString path;
    props::readString(properties, key, path);  // a missing key empties the name
    file = omOS::Filename(path);
}

omString::IString localized(const char16_t* key) {
    const omString::IString text(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(text) : text;
}

}  // namespace

// "Pixels/CM" is lowered to "pixels/cm" and gives 1. The whole name must match, so "pixels" alone
// gives -1.
int32_t resolutionUnitFromName(const omString::IString& name) {
    omString::CString lower(name.asUTF8());
    lower.toLower();
    for (int32_t unit = 0; unit < 3; ++unit) {
        if (lower == kUnitNames[unit])
            return unit;
    }
    return -1;
}

omString::IString resolutionUnitName(int32_t unit) {
    if (unit < 0 || unit > 2)
        return omString::IString();
    return omString::IString(kUnitNames[unit], omString::kUTF8Encoding);
}

// ---- Save As, Save, Export ----------------------------------------------------------------------------

void TpSaveFileAsAction::readProperties(const omDictionary& properties) {
    readFile(properties, u"fileToSave", m_fileToSave);
    props::readBool(properties, u"okToFlatten", okToFlatten);
    props::readBool(properties, u"saveAsCopy", saveAsCopy);
}

// The dictionary is made with new and passed to the caller; overrides in derived classes add their
// keys to this same object.
omDictionary* TpSaveFileAsAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setString(*properties, u"fileToSave", m_fileToSave.path());
    props::setBool(*properties, u"okToFlatten", okToFlatten);
    props::setBool(*properties, u"saveAsCopy", saveAsCopy);
    return properties;
}

bool TpSaveFileAsAction::fileToSave(omOS::Filename& file) const {
    if (m_fileToSave.path().isEmpty())
        return false;
    file = m_fileToSave;
    return true;
}

// During playback ask is not called at all, so nothing the operation depends on may happen inside
// it. The stored answer is also what writeProperties records.
bool TpSaveFileAsAction::answerOkToFlatten(const std::function<bool()>& ask) {
    if (!isPlaying())
        okToFlatten = ask();
    return okToFlatten;
}

bool TpSaveFileAsAction::answerSaveAsCopy(const std::function<bool()>& ask) {
    if (!isPlaying())
        saveAsCopy = ask();
    return saveAsCopy;
}

bool TpSaveFileAsAction::chooseFileToSave(
    const std::function<bool(omOS::Filename& file, int32_t& formatIndex)>& dialog) {
    // The dialog works on local copies, so a cancelled one changes neither the name nor the
    // format. The result depends on the name alone: a dialog that reports success with an empty
    // name still counts as no file.
    if (m_fileToSave.path().isEmpty() && !isPlaying()) {
        omOS::Filename chosen;
        int32_t format = formatIndex;
        if (dialog(chosen, format)) {
            m_fileToSave = chosen;
            formatIndex = format;
        }
    }
    return !m_fileToSave.path().isEmpty();
}

bool TpSaveFileAsAction::perform() {
    TpPindleWindowController* window = controller();
    // A cancelled save returns true; false means that there is no window controller or that the
    // operation failed.
    return window != nullptr && succeeded(window->saveDocumentAs(*this));
}

bool TpSaveFileAction::perform() {
    TpPindleWindowController* window = controller();
    return window != nullptr && succeeded(window->saveDocument(*this));
}

bool TpFileExportAction::perform() {
    TpPindleWindowController* window = controller();
    return window != nullptr && succeeded(window->exportDocument(*this));
}

// ---- File New and the actions on it -------------------------------------------------------------------

TpFileNewAction::TpFileNewAction(bool isFlipbook, bool skipSavePrompt)
    : isFlipbook(isFlipbook), skipSavePrompt(skipSavePrompt) {
    if (isFlipbook) {
        canvasWidth = 1920;
        canvasHeight = 1080;
    }
}

void TpFileNewAction::readProperties(const omDictionary& properties) {
    TpSaveFileAsAction::readProperties(properties);
    // The integers are read over the full 32-bit range, so an unsuitable canvas side arrives here
    // unchanged and is turned away in perform.
    props::readInt(properties, u"saveAnswer", INT32_MIN, INT32_MAX, saveAnswer);
    props::readInt(properties, u"canvasWidth", INT32_MIN, INT32_MAX, canvasWidth);
    props::readInt(properties, u"canvasHeight", INT32_MIN, INT32_MAX, canvasHeight);
    props::readFloat(properties, u"canvasResolution", canvasResolution);
    // Always sets the unit: a missing or unknown name gives none.
    omString::IString unit;
    props::readString(properties, u"canvasResolutionUnit", unit);
    canvasResolutionUnit = resolutionUnitFromName(unit);
}

omDictionary* TpFileNewAction::writeProperties() const {
    omDictionary* properties = TpSaveFileAsAction::writeProperties();
    props::setInt(*properties, u"saveAnswer", saveAnswer);
    // The two sides are recorded as a pair: 1920 x 0 writes neither key.
    if (canvasWidth != 0 && canvasHeight != 0) {
        props::setInt(*properties, u"canvasWidth", canvasWidth);
        props::setInt(*properties, u"canvasHeight", canvasHeight);
    }
    // A resolution means nothing without its unit, so both are written or neither. 300 with unit 0
    // is recorded as 300 and "pixels/inch"; 300 with unit -1 leaves no trace.
    if (canvasResolution > 0 && canvasResolutionUnit != -1) {
        props::setReal(*properties, u"canvasResolution", canvasResolution);
        props::setString(*properties, u"canvasResolutionUnit", resolutionUnitName(canvasResolutionUnit));
    }
    return properties;
}

int32_t TpFileNewAction::answerSaveChanges(const std::function<int32_t()>& ask) {
    // Tested before the playback rule, so it also overrides a recorded answer. saveAnswer keeps
    // its old value, and that value is what gets recorded.
    if (skipSavePrompt)
        return 0;
    if (!isPlaying())
        saveAnswer = ask();
    return saveAnswer;
}

// File New and Open call this on Done only; after Cancelled or Failed the selection and the copied
// placements stay as they were.
void TpFileNewAction::forgetSelectionAndCopies() {
    TpPindleToolManagerServices::current().clearSelection(nullptr);
    TpApplicationServices::current().clearCopiedImagePlacements();
}

// The size is checked before the controller is asked for a document. The limits are inclusive:
// 30000 x 0 passes, while 30001 or -1 on either side is refused.
bool TpFileNewAction::perform() {
    TpPindleWindowController* window = controller();
    if (window == nullptr)
        return false;
    // 0 is the default size; a recording's negative or oversized side makes no document.
    if (canvasWidth < 0 || canvasHeight < 0 || canvasWidth > kMaxCanvasSide || canvasHeight > kMaxCanvasSide)
        return actionsupport::refuse(*this, "a canvas side lies outside 0 to 30000");
    const TpFileResult result = window->newDocument(*this);
    if (result == TpFileResult::Done)
        forgetSelectionAndCopies();
    return succeeded(result);
}

void TpFileNextAction::readProperties(const omDictionary& properties) {
    TpFileNewAction::readProperties(properties);
    props::readInt(properties, u"distance", INT32_MIN, INT32_MAX, distance);
}

omDictionary* TpFileNextAction::writeProperties() const {
    omDictionary* properties = TpFileNewAction::writeProperties();
    props::setInt(*properties, u"distance", distance);
    return properties;
}

bool TpFileNextAction::perform() {
    TpPindleWindowController* window = controller();
    return window != nullptr && succeeded(window->openNextImage(*this));
}

// The direction comes from the class that performs, not from the sign of distance, which is
// inherited together with its recording.
bool TpFilePrevAction::perform() {
    TpPindleWindowController* window = controller();
    return window != nullptr && succeeded(window->openPreviousImage(*this));
}

bool TpImportImagesAction::perform() {
    TpPindleWindowController* window = controller();
    if (window == nullptr)
        return false;
    return succeeded(asNewFlipbook ? window->newFlipbookFromImages(*this)
                                   : window->importImagesIntoFlipbook(*this));
}

omString::IString TpImportImagesAction::firstFileName() const {
    return files.empty() ? omString::IString() : files.front().fileName();
}

TpOpenFileAction::TpOpenFileAction(const omOS::Filename& file, bool skipSavePrompt)
    : TpFileNewAction(false, skipSavePrompt), m_fileToOpen(file) {}

void TpOpenFileAction::readProperties(const omDictionary& properties) {
    TpFileNewAction::readProperties(properties);
    readFile(properties, u"fileToOpen", m_fileToOpen);
    props::readBool(properties, u"openAsReadOnly", openAsReadOnly);
    props::readBool(properties, u"openAsTemplate", openAsTemplate);
}

omDictionary* TpOpenFileAction::writeProperties() const {
    omDictionary* properties = TpFileNewAction::writeProperties();
    props::setString(*properties, u"fileToOpen", m_fileToOpen.path());
    props::setBool(*properties, u"openAsReadOnly", openAsReadOnly);
    props::setBool(*properties, u"openAsTemplate", openAsTemplate);
    return properties;
}

// hasFileToOpen is virtual and is asked again after the dialog, so an override decides both
// whether the dialog appears and what is returned.
bool TpOpenFileAction::chooseFileToOpen(const std::function<bool(omOS::Filename& file)>& dialog) {
    if (!hasFileToOpen() && !isPlaying()) {
        omOS::Filename chosen;
        if (dialog(chosen))
            m_fileToOpen = chosen;
    }
    return hasFileToOpen();
}

bool TpOpenFileAction::perform() {
    TpPindleWindowController* window = controller();
    if (window == nullptr)
        return false;
    const TpFileResult result = window->openDocument(*this);
    if (result == TpFileResult::Done)
        forgetSelectionAndCopies();
    return succeeded(result);
}

// ---- Add Image ----------------------------------------------------------------------------------------

void TpAddImageAction::readProperties(const omDictionary& properties) {
    // Cleared first, so that a path from an earlier read cannot survive a dictionary without the
    // key.
    filePath = omString::IString();
    props::readString(properties, u"filePath", filePath);
}

omDictionary* TpAddImageAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setString(*properties, u"filePath", filePath);
    return properties;
}

// There are two routes. If the document imports into a new layer, the layer pane decides whether
// one can be added, and without a pane the answer is no. Otherwise the current layer must take the
// pixels: it has to exist, be visible and unlocked, and be neither a group nor a text layer. The
// handle is tested first because the group test uses it.
bool TpAddImageAction::canAddImage() const {
    TpPindleDocument* document = slotDocument(currentDocumentSlot());
    if (document == nullptr)
        return false;
    if (document->importImageIntoNewLayer()) {
        TpLayerPaneController* pane = TpLayerPaneController::instance();
        return pane != nullptr && pane->canAddLayer();
    }
    PaintManager& pm = PaintManager::Instance();
    constexpr int32_t kCurrent = PaintManager::kCurrent;
    const int32_t layer = pm.GetCurrentLayerIndex(kCurrent);
    const int64_t handle = pm.GetLayerHandle(layer, kCurrent, true);
    return handle >= 0 && !pm.IsLayerGroup(handle, kCurrent) && pm.IsLayerVisible(layer, kCurrent) &&
           !pm.IsLayerLocked(layer, kCurrent) && !pm.IsTextLayer(layer, kCurrent);
}

bool TpAddImageAction::perform() {
    if (!canAddImage())
        return false;
    std::unique_ptr<omWaitCursor> wait = omWaitCursor::create();
    omWinImageFileManager* files = winImageFileManager();
    omImageFileDescriptor flat;
    flat.fileName = filePath;
    flat.formatTag = files->formatTag(filePath);
    const bool read = files->readFlattened(flat) && flat.image != nullptr;
    // These formats are read a second time with their layers. The flattened image from the first
    // read still supplies the size, and it remains the image to paste if composing fails.
    if (read && (flat.formatTag == "PSD" || flat.formatTag == "QSP")) {
        // A layered document: its layers composed into one image through a stack of its own.
        PaintManager& pm = PaintManager::Instance();
        const int32_t current = pm.GetCurrentLayerStackIndex();
        // The earlier state is kept and put back on both ways out of this block, so undo that was
        // already suspended stays suspended.
        const bool undoWasSuspended = pm.SetUndoSuspended(true);
        const int32_t temporary = pm.CreateLayerStack(nullptr);
        if (temporary < 0) {
            pm.SetUndoSuspended(undoWasSuspended);
            return false;
        }
        omImageFileInfo info;
        omImageFileDescriptor layered;
        layered.fileName = filePath;
        layered.formatTag = flat.formatTag;
        layered.layerStack = temporary;
        layered.info = &info;
        layered.layersLoaded = true;
        // The layers are read into the temporary stack. If that fails, composite stays null and
        // the steps below still clean up.
        om::RefPtr<ilImage> loaded = files->read(layered);
        om::RefPtr<ilImage> composite = loaded ? pm.FlattenLayerStack(temporary, 0) : om::RefPtr<ilImage>();
        if (composite) {
            composite->validate();
            const int32_t width = flat.image->getWidth(), height = flat.image->getHeight();
            // The composite is copied into a memory image of its own before its stack is deleted.
            // Width and height come from the flattened read, the channel count from the composite.
            om::RefPtr<ilImage> image(
                new ilKVMemoryImg(width, height, 1, composite->size.c, ilUChar, ilInterleaved));
            image->copyTile(0, 0, 0, width, height, 1, composite.get(), 0, 0, 0, nullptr, 1);
            flat.setImage(image.get());
        }
        // The earlier stack becomes current again before the temporary one goes, and undo is
        // restored last so that the deletion also runs while it is suspended.
        pm.SetCurrentLayerStack(current);
        pm.DeleteLayerStack(temporary);
        pm.SetUndoSuspended(undoWasSuspended);
    }
    if (!read) {
        if (!isPlaying()) {
            omString::IString message = localized(u"Couldn't add the image file \"%S\".");
            // The path is spliced in by hand, so a percent sign within it is plain text. In the
            // English message "%S" is found at 29: characters 0 to 28, the path, then the rest
            // from 31. A translation without the mark is shown unchanged.
            const int at = message.find(omString::IString(u"%S"));
            if (at >= 0) {
                omString::IString filled = message.substr(0, unsigned(at));
                filled += filePath;
                filled += message.substr(unsigned(at + 2));
                message = filled;
            }
            omMessageBox(
                message,
                localized(u"This is not a valid image file, its format is not supported, or you may not "
                          u"have read permission for it."),
                kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
        }
        return false;
    }
    TpPindleToolManagerServices::current().pasteImage(flat.image);
    if (TpLayerPaneController* pane = TpLayerPaneController::instance())
        pane->refresh(false, true);
    return true;
}
