/*
 * Keeps the state of one open picture and moves it between files, the paint manager's layer stack
 * and the undo history. A prepare call or an initial image records where the content comes from,
 * and load then fills the stack from an auto-save, that image, a file or template, or a blank
 * canvas. The save routes meet in save, which flattens the stack into a canvas-sized composite,
 * and writeFile, which writes it through a private scratch file. Saving as and saving a copy swap
 * the path and format tag around that call.
 */
#include "Session/Documents/StillDocument.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Base/LogServices.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/Undo/Undo.h"
#include "FileFormats/Framework/FileIO.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Image/Base/KVDImage.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/ResourceManager.h"
#include "Session/Documents/DocumentTasks.h"
#include "Session/Documents/SaveFiles.h"
#include "Session/Documents/SnapshotImage.h"
#include "XML/NumberFormat.h"
#include "XML/MessageBox.h"
#include "XML/WaitCursor.h"

#include <QLocale>
#include <QString>

namespace {

using omString::CString;
using omString::IString;

// Accepted range for a resolution. The checks below are written as a negated "inside" condition,
// so a NaN counts as out of range too.
constexpr double kMinResolution = 0.001;
constexpr double kMaxResolution = 100000;
constexpr int32_t kTiffUnitInch = 2;
constexpr int32_t kTiffUnitCentimetre = 3;

using paint_manager_access::pm;

IString stillDocumentText(const char* utf8) {
    return IString(utf8, omString::kUTF8Encoding);
}

std::string utf8(const IString& s) {
    return std::string(s.asUTF8());
}

// Falls back to the key itself when no resource manager is set, so the English text is shown.
IString stillDocumentLocalized(const char* key) {
    const IString k = stillDocumentText(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k) : k;
}

bool sameText(const IString& a, const IString& b) {
    return a.compareNoCase(b) == 0;
}

// Paths name the same file: the same text, or the same file on disk. Letter case alone never makes two
// names one file here.
bool sameFile(const IString& a, const IString& b) {
    if (a == b)
        return true;
    // stat follows links, so a link and the file it names compare equal by device and inode. If
    // either file is missing the answer is false.
    struct stat sa, sb;
    return stat(a.asUTF8(), &sa) == 0 && stat(b.asUTF8(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Never destroyed: listeners that live in other process-wide objects (the tool pane, kept by the pane
// manager to exit) remove themselves after the statics made before them are gone.
std::vector<IPenModeListener*>& penModeListeners() {
    static auto* listeners = new std::vector<IPenModeListener*>;
    return *listeners;
}

IString& dataFolderOverride() {
    static IString folder;
    return folder;
}

// The index is the unit number. These names are matched against the preferences and stay
// untranslated, while the two word tables below are looked up for display. Resolution units start
// at 0 for inch, one less than the size unit of the same length.
constexpr const char* kSizeUnits[] = {"pixel", "inch", "cm", "mm"};
constexpr const char* kSizeWords[] = {"pixels", "inches", "cm", "mm"};
constexpr const char* kResolutionWords[] = {"pixels/inch", "pixels/cm", "pixels/mm"};

}  // namespace

// ---- pen-mode listeners --------------------------------------------------------------------------------

void IPenModeListener::addListener(IPenModeListener* listener) {
    if (listener != nullptr)
        penModeListeners().push_back(listener);
}

// Drops each entry equal to the listener, so one that was added twice goes entirely. An unknown
// listener changes nothing.
void IPenModeListener::removeListener(IPenModeListener* listener) {
    auto& list = penModeListeners();
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void IPenModeListener::tellAll(bool on) {
    // A copy is walked, so a listener may add or remove entries from inside penModeChanged without
    // invalidating the loop.
    const std::vector<IPenModeListener*> list = penModeListeners();
    for (IPenModeListener* listener : list)
        listener->penModeChanged(on);
}

// ---- units -----------------------------------------------------------------------------------------------

IString sizeUnitName(int32_t unit) {
    return unit >= 0 && unit < 4 ? stillDocumentText(kSizeUnits[unit]) : IString();
}

// Ignores letter case. The -1 for an unknown name makes convertLength answer 0, which
// newCanvasImage in turn treats as no size.
int32_t sizeUnitFromName(const IString& name) {
    for (int32_t unit = 0; unit < 4; ++unit) {
        if (sameText(name, stillDocumentText(kSizeUnits[unit])))
            return unit;
    }
    return -1;
}

// Meant for size units 1 to 3. Equal units, and pairs not listed, give the value back unchanged.
double convertPhysicalLength(double value, int32_t from, int32_t to) {
    if (from == 1 && to == 2)
        return value * 2.54;
    if (from == 1 && to == 3)
        return value * 25.4;
    if (from == 2 && to == 1)
        return value / 2.54;
    if (from == 2 && to == 3)
        return value * 10;
    if (from == 3 && to == 1)
        return value / 25.4;
    if (from == 3 && to == 2)
        return value / 10;
    return value;
}

// Goes through pixels per mm: 100 pixels/inch to pixels/cm is 100 * (1/25.4) / (1/10), about
// 39.37. An unknown unit gives 0.
double convertResolution(double value, int32_t from, int32_t to) {
    if (from < 0 || from > 2 || to < 0 || to > 2)
        return 0;
    // Pixels per inch, per cm and per mm as multiples of pixels per mm.
    static constexpr double kPerMm[] = {1.0 / 25.4, 1.0 / 10.0, 1.0};
    if (from == to)
        return value;
    return value * kPerMm[from] / kPerMm[to];
}

double convertLength(double value, int32_t from, int32_t to, double resolution, int32_t resolutionUnit) {
    if (from < 0 || from > 3 || to < 0 || to > 3)
        return 0;
    if (from == 0 && to == 0)
        return value;
    // Resolution matters only when exactly one side is pixels; two physical units convert
    // directly.
    if (from != 0 && to != 0)
        return convertPhysicalLength(value, from, to);
    // Size unit 1..3 and resolution unit 0..2 name the same length.
    const int32_t physical = from == 0 ? to : from;
    // The resolution is first expressed in the physical unit at hand. For 2 cm at 100 pixels/inch,
    // physical is 2, perUnit is about 39.37 and the result about 78.74 pixels.
    const double perUnit = convertResolution(resolution, resolutionUnit, physical - 1);
    if (from == 0)
        return perUnit != 0 ? value / perUnit : 0;
    return value * perUnit;
}

IString formatLength(double value, int32_t unit) {
    // Fewer decimals for smaller units: 0.001 cm and 0.01 mm are the same step, and 0.0001 inch is
    // a finer one of about 0.0025 mm.
    static constexpr int kDecimals[] = {0, 4, 3, 2};
    if (unit < 0 || unit > 3)
        return IString();
    // Pixels keep their whole number; lengths lose their trailing zeros.
    const omNumberFormat number{omNumberFormat::kPlain, kDecimals[unit], unit != 0};
    const QString text = QString::fromUtf8(omNumberFormat::format(number, value, true).asUTF8());
    const QString word = QString::fromUtf8(stillDocumentLocalized(kSizeWords[unit]).asUTF8());
    return stillDocumentText((text + u' ' + word).toUtf8().constData());
}

IString formatResolution(double value, int32_t unit) {
    if (unit < 0 || unit > 2)
        return IString();
    const omNumberFormat number{omNumberFormat::kPlain, 3, true};
    const QString text = QString::fromUtf8(omNumberFormat::format(number, value, true).asUTF8());
    const QString word = QString::fromUtf8(stillDocumentLocalized(kResolutionWords[unit]).asUTF8());
    return stillDocumentText((text + u' ' + word).toUtf8().constData());
}

// ---- construction ------------------------------------------------------------------------------------------

TpStillDocument::TpStillDocument()
    : m_sizeFromWindow(omUserPreference::registerBool(u"New Canvas Size From Window", true, 0)),
      m_newWidth(omUserPreference::registerFloat(u"New Canvas Width", 1024)),
      m_newWidthUnit(omUserPreference::registerString(u"New Canvas Width Unit", u"pixel", 0)),
      m_newHeight(omUserPreference::registerFloat(u"New Canvas Height", 1024)),
      m_newHeightUnit(omUserPreference::registerString(u"New Canvas Height Unit", u"pixel", 0)),
      m_newResolution(omUserPreference::registerFloat(u"New Canvas Resolution", 100)),
      m_newResolutionUnit(omUserPreference::registerString(u"New Canvas Resolution Unit", u"pixels/inch", 0)),
      m_undoQueueSize(omUserPreference::registerUInt(u"Undo Queue Size", 50, 0)),
      m_layersIntroduction(omUserPreference::registerBool(u"Display Layers Introduction", true, 0)),
      m_pageUpIsPrevious(omUserPreference::registerBool(u"Page Up Is Previous", true, 0)),
      m_importIntoNewLayer(omUserPreference::registerBool(u"Import a image into a new layer", true, 0)),
      m_penMode(omUserPreference::registerBool(u"Pen Mode", false, 0)),
      m_defaultSaveTiff(omUserPreference::registerBool(u"Default save format is Tiff", true, 0)),
      m_symmetryStopAtCenter(omUserPreference::registerBool(u"Default symmetry stop at center", false, 0)) {
    omPreferenceResetEventHandler::addHandler(this);
    m_undoManager = omUndo::createManager();
    m_undoManager->setMaxGroups(int(m_undoQueueSize));
    // Takes over the process-wide slot, which deletes the manager held there before. A document
    // still pointing at that one gets null from undoManager() from here on.
    omUndo::setCurrentManager(m_undoManager);
    // Has to follow the line above, because the new manager is reached only once it is current.
    // The paint manager's own history is emptied as well, so no step from an earlier document can
    // be undone here.
    clearUndoHistory();
    IPenModeListener::tellAll(m_penMode);
    pm().GetSymmetry().SetStopAtCenter(m_symmetryStopAtCenter);
}

TpStillDocument::~TpStillDocument() {
    // Runs while the manager is still current; afterwards undoManager() returns null and its
    // groups could no longer be reached.
    clearUndoHistory();
    // If another manager has taken the slot, this document's one is already deleted, and clearing
    // the slot would delete the other.
    if (undoManager() != nullptr)
        omUndo::setCurrentManager(nullptr);  // deletes it
    m_undoManager = nullptr;
    m_fileInfo.reset();
    omPreferenceResetEventHandler::removeHandler(this);
    if (m_stackIndex >= 0 && pm().GetLayerStack(m_stackIndex) != nullptr) {
        // Suspended so that deleting the stack records no undo step; the earlier state is put back
        // afterwards.
        const bool wasSuspended = pm().SetUndoSuspended(true);
        pm().DeleteLayerStack(m_stackIndex);
        pm().SetUndoSuspended(wasSuspended);
    }
    m_extraData = nullptr;
    m_initialImage = nullptr;
}

void TpStillDocument::resetPreferences(int flags) {
    if ((flags & 0x08) == 0)
        return;
    for (const char16_t* key :
         {u"Save for iOS Resolution", u"New Canvas Size From Window", u"New Canvas Width", u"New Canvas Width Unit",
          u"New Canvas Height", u"New Canvas Height Unit", u"New Canvas Resolution", u"New Canvas Resolution Unit",
          u"Undo Queue Size", u"Display Layers Introduction", u"Page Up Is Previous",
          u"Import a image into a new layer", u"Default save format is Tiff", u"Default background is transparent",
          u"Default symmetry stop at center", u"Pen Mode"}) {
        omUserPreference::resetByName(IString(key));
    }
    // The reset does not go through setPenMode, so the listeners are told here.
    IPenModeListener::tellAll(m_penMode);
}

// ---- change count and undo -----------------------------------------------------------------------------------

void TpStillDocument::setModified(bool modified) {
    // Counts steps away from the last saved state instead of keeping a flag. Three edits give 3,
    // and a change reported during undo takes it to 2. Undoing one step right after a save gives
    // -1, which still differs from the saved 0, and redoing it returns to 0.
    if (!modified)
        m_modificationCount = 0;
    else if (m_undoing)
        --m_modificationCount;
    else
        ++m_modificationCount;
}

void TpStillDocument::setPenMode(bool on) {
    if (on == m_penMode)
        return;
    m_penMode = on;
    IPenModeListener::tellAll(on);
}

// The stored pointer may name a deleted manager, so it is only compared with the current one and
// handed out when they match. The undo methods below rely on null here to do nothing.
omUndo::Manager* TpStillDocument::undoManager() const {
    // The process-wide slot deletes a manager when another becomes current.
    return m_undoManager != nullptr && omUndo::currentManager() == m_undoManager ? m_undoManager : nullptr;
}

bool TpStillDocument::canUndo() const {
    omUndo::Manager* manager = undoManager();
    return manager != nullptr && manager->canUndo();
}

bool TpStillDocument::canRedo() const {
    omUndo::Manager* manager = undoManager();
    return manager != nullptr && manager->canRedo();
}

bool TpStillDocument::undo(bool* needsRefresh) {
    omUndo::Manager* manager = undoManager();
    if (manager == nullptr)
        return false;
    // The flag makes setModified count down while the commands run. The earlier value is put back
    // rather than false, so a nested call leaves an outer one's direction intact.
    const bool was = m_undoing;
    m_undoing = true;
    const bool result = manager->undoIt(needsRefresh);
    m_undoing = was;
    return result;
}

bool TpStillDocument::redo(bool* needsRefresh) {
    omUndo::Manager* manager = undoManager();
    if (manager == nullptr)
        return false;
    const bool was = m_undoing;
    // Redo moves forward again, so changes reported while it runs count up, even inside an undo.
    m_undoing = false;
    const bool result = manager->doIt(needsRefresh);
    m_undoing = was;
    return result;
}

// Empties two histories, the undo manager's groups and the paint manager's own. The second is
// cleared even when this document's manager is gone.
void TpStillDocument::clearUndoHistory() {
    if (omUndo::Manager* manager = undoManager())
        manager->clearAllGroups();
    pm().ClearUndo();
}

bool TpStillDocument::isUndoSuspended() const {
    return undoManager() != nullptr && !pm().IsUndoEnabled();
}

// Returns the state from before the call, for the caller to put back later. Without a current
// manager nothing is changed and the present state is returned.
bool TpStillDocument::setUndoSuspended(bool suspended) {
    const bool was = !pm().IsUndoEnabled();
    if (undoManager() != nullptr)
        return pm().SetUndoSuspended(suspended);
    return was;
}

// m_loadedCanvas holds a reference to the image, so the raw pointer stays good after this call
// returns. The result is true even when no file was read, and displayImage is null for a new
// canvas whose size is left to the window.
bool TpStillDocument::load(int32_t stackIndex, ilImage*& displayImage, bool& needsRefresh) {
    bool loaded = false;
    m_loadedCanvas = load(stackIndex, loaded);
    displayImage = m_loadedCanvas.get();
    needsRefresh = false;
    return true;
}

void TpStillDocument::checkCanvasSize() {
    int32_t x = 0, y = 0, width = 0, height = 0;
    pm().GetCanvasRect(x, y, width, height, m_stackIndex);
    detectIosResolution(width, height);
}

void TpStillDocument::setInteractive(bool on) {
    // One process-wide cache: the paint manager is told only of changes.
    static int last = -1;
    // The initial -1 matches neither 0 nor 1, so the first call gets through whatever its value.
    if (last == int(on))
        return;
    last = int(on);
    pm().SetGuideSnapActive(on);
}

bool TpStillDocument::isCurrentLayerText() const {
    return pm().IsTextLayer(pm().GetCurrentLayerIndex(PaintManager::kCurrent), PaintManager::kCurrent);
}

bool TpStillDocument::isBackgroundShown() const {
    return pm().IsBackgroundVisible(PaintManager::kCurrent);
}

// ---- resolution -----------------------------------------------------------------------------------------------

float TpStillDocument::resolution() const {
    // The value is used only together with a usable unit. In the other cases this and
    // resolutionUnit() jointly answer 100 pixels/inch.
    if (m_fileInfo == nullptr || !(m_fileInfo->xResolution >= kMinResolution && m_fileInfo->xResolution <= kMaxResolution) ||
        (m_fileInfo->resolutionUnit != kTiffUnitInch && m_fileInfo->resolutionUnit != kTiffUnitCentimetre))
        return 100.0f;
    return float(m_fileInfo->xResolution);
}

int32_t TpStillDocument::resolutionUnit() const {
    if (m_fileInfo == nullptr || !(m_fileInfo->xResolution >= kMinResolution && m_fileInfo->xResolution <= kMaxResolution))
        return 0;
    return m_fileInfo->resolutionUnit == kTiffUnitCentimetre ? 1 : 0;
}

// Turns pixels/mm into pixels/cm, since only inch and centimetre are stored: 4 pixels/mm is kept
// as 40 with the centimetre unit. An unknown unit or a value out of range returns false and leaves
// the document as it was.
bool TpStillDocument::setResolution(float value, int32_t unit) {
    double stored = value;
    int32_t tiffUnit = 0;
    switch (unit) {
    case 0: tiffUnit = kTiffUnitInch; break;
    case 1: tiffUnit = kTiffUnitCentimetre; break;
    case 2: tiffUnit = kTiffUnitCentimetre, stored = double(value) * 10; break;
    default: return false;
    }
    if (!(value >= kMinResolution && value <= kMaxResolution))
        return false;
    if (m_fileInfo == nullptr)
        m_fileInfo = std::make_unique<omImageFileInfo>();
    m_fileInfo->xResolution = m_fileInfo->yResolution = stored;
    m_fileInfo->resolutionUnit = tiffUnit;
    return true;
}

// Adds 0.5 before the fraction is cut off, which rounds lengths from 0 up to the nearest pixel:
// 78.74 becomes 79. An unknown unit gives 0.
int32_t TpStillDocument::lengthToPixels(double value, int32_t unit) const {
    return int32_t(convertLength(value, unit, 0, resolution(), resolutionUnit()) + 0.5);
}

// ---- preparing ---------------------------------------------------------------------------------------------------

bool TpStillDocument::prepareNew(const IString& path) {
    m_cancelled = false;
    m_newFile = false;
    m_path = path;
    m_formatTag = CString();
    return true;
}

bool TpStillDocument::prepareFromTemplate(const IString& path) {
    // Left empty on purpose: load reads the template through m_templatePath, and save refuses
    // until the document has a name of its own.
    m_path = IString();
    m_cancelled = false;
    m_newFile = false;
    m_formatTag = CString();
    m_fromTemplate = true;
    m_templatePath = path;
    return true;
}

bool TpStillDocument::setInitialImage(TpPindleSnapshotImage& snapshot) {
    m_path = IString();
    m_cancelled = false;
    m_newFile = false;
    m_formatTag = CString();
    // A snapshot that yields no bitmap leaves this null, and a later load then passes over the
    // initial-image branch.
    m_initialImage = snapshot.image();
    m_fromSnapshot = m_initialImage != nullptr;
    return m_fromSnapshot;
}

namespace {
TpStillDocument::AutoSaveRestorer g_autoSaveRestorer = nullptr;
}

void TpStillDocument::setAutoSaveRestorer(AutoSaveRestorer restorer) { g_autoSaveRestorer = restorer; }

// The record is zeroed first, so a restorer that fills in no size counts as a failure. Its first
// two entries are the width and height that load uses for the canvas.
bool TpStillDocument::restoreFromAutoSave(int32_t record[4]) {
    record[0] = record[1] = record[2] = record[3] = 0;
    return g_autoSaveRestorer != nullptr && g_autoSaveRestorer(*this, record) && record[0] > 0 && record[1] > 0;
}

// ---- load ------------------------------------------------------------------------------------------------------------

om::RefPtr<ilImage> TpStillDocument::newCanvasImage() {
    int32_t width = 0, height = 0;
    // The size comes from a request with both sides set, then from the window, for which null is
    // returned because the size is not known here, and last from the preferences.
    if (m_requestedWidth != 0 && m_requestedHeight != 0) {
        width = m_requestedWidth, height = m_requestedHeight;
    } else if (m_sizeFromWindow) {
        return om::RefPtr<ilImage>();
    } else {
        width = lengthToPixels(m_newWidth, sizeUnitFromName(m_newWidthUnit));
        height = lengthToPixels(m_newHeight, sizeUnitFromName(m_newHeightUnit));
        if (width == 0 || height == 0)
            return om::RefPtr<ilImage>();
    }
    // The sides are limited only when the paint manager refuses the pair: a refused 12 by 20000
    // becomes 16 by 10000.
    if (!pm().IsCanvasSizeAllowed(width, height)) {
        width = std::clamp(width, 16, 10000);
        height = std::clamp(height, 16, 10000);
    }
    return om::RefPtr<ilImage>(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
}

void TpStillDocument::makeBlankCanvas(int32_t stack, om::RefPtr<ilImage>& result) {
    // The resolution has to be settled before newCanvasImage, which converts inches or centimetres
    // into pixels with it. The preference steps in when the requested value or unit is refused.
    if (!setResolution(m_requestedResolution, int32_t(m_requestedResolutionUnit)))
        setResolution(m_newResolution, resolutionUnitFromName(m_newResolutionUnit));
    result = newCanvasImage();
    // The stack is rebuilt even when no canvas image came back: the old layers go and one empty
    // layer is added.
    pm().RemoveAllLayers(stack);
    pm().AddLayer(nullptr, nullptr, false, 0, false, stack, 0, 0, false, false, -2, false, -1, true);
    const int32_t layer = pm().GetCurrentLayerIndex(stack);
    const int64_t handle = pm().GetLayerHandle(layer, stack, true);
    if (handle >= 0)
        pm().SetLayerLabelImage(nullptr, handle, stack);
    m_extraData = nullptr;
}

// Runs the open task and waits for it. A cancelled read sets m_cancelled and any other failure
// records its reason in m_openProblem; in both cases the result is null and loaded keeps the
// caller's value.
om::RefPtr<ilImage> TpStillDocument::readFile(int32_t stack, const IString& readPath, bool& loaded) {
    if (m_fileInfo == nullptr)
        m_fileInfo = std::make_unique<omImageFileInfo>();
    const bool writable = !docfiles::isReadOnlyFile(utf8(readPath));
    // A tag already set is kept; the prepare calls empty it so that it is worked out from the path
    // again.
    if (m_formatTag.isEmpty())
        m_formatTag = winImageFileManager()->formatTag(readPath);
    omImageFileDescriptor descriptor;
    descriptor.fileName = readPath;
    descriptor.layerStack = stack;
    descriptor.formatTag = m_formatTag;
    descriptor.readOnly = !writable;
    descriptor.info = m_fileInfo.get();
    descriptor.workingFolder = workingFolder();
    willRead(descriptor);
    m_openProblem = IString();
    TpThreadedTaskOpenFile task(descriptor);
    const int code = TpThreadedTask::runAndWait(task);
    om::RefPtr<ilImage> result;
    if (code == omUtil::AsyncTaskProgress::kSucceeded && task.image() != nullptr) {
        m_readOnly = descriptor.readOnly;
        result = task.image();
        // The options, extra data and guide texts found in the file are kept for save, which
        // passes them back to the writer.
        m_saveOptions = descriptor.plugin;
        m_extraData = descriptor.extraDataOut;
        perspectiveGuides().parseGuidesData(descriptor.perspectiveText().c_str());
        m_perspectiveTextExtended = descriptor.perspectiveTextExtended();
        didRead(descriptor);
        loaded = true;
    } else if (code == omUtil::AsyncTaskProgress::kCancelled) {
        m_cancelled = true;
    } else {
        m_openProblem = descriptor.failureReason;
    }
    return result;
}

om::RefPtr<ilImage> TpStillDocument::load(int32_t stack, bool& loaded) {
    m_stackIndex = stack;
    m_cancelled = false;
    loaded = false;
    om::RefPtr<ilImage> result;
    // Filling the stack must leave no undo steps, and the overlays are off meanwhile. Their states
    // are noted here and put back at the end.
    const bool undoWasSuspended = pm().SetUndoSuspended(true);
    const bool blur = pm().blurOverlayOn, sharpen = pm().sharpenOverlayOn;
    pm().SetBlurOverlay(false, false);
    pm().SetSharpenOverlay(false, false);
    pm().ClearSelection(PaintManager::kCurrent);

    int32_t record[4] = {0, 0, 0, 0};
    // An auto-save is tried first, but only for a recoverable document. If it is refused, the
    // other sources are still open.
    if (m_recoverable && restoreFromAutoSave(record)) {
        loaded = true;
        result = new ilKVMemoryImg(record[0], record[1], 1, 4, ilUChar, ilInterleaved);
    } else if (m_initialImage != nullptr) {
        pm().RemoveAllLayers(stack);
        pm().AddLayer(m_initialImage.get(), nullptr, false, 0, false, stack, 0, 0, false, false, -2, false, -1, true);
        // A snapshot becomes a locked layer with an empty one above it to draw on, so the picture
        // itself stays untouched. Another initial image gets just the one plain layer.
        if (m_fromSnapshot) {
            const int32_t current = PaintManager::kCurrent;
            const int32_t layer = pm().GetCurrentLayerIndex(current);
            pm().SetLayerName(stillDocumentText("Quillstead Snapshot Layer"), layer, current);
            pm().SetLayerLocked(true, layer, current);
            pm().AddLayer(nullptr, nullptr, false, 0, false, current, 0, 0, false, false, -2, false, -1, true);
            pm().SetLayerName(stillDocumentText("Annotation Layer"), pm().GetCurrentLayerIndex(current),
                              current);
            // No file stands behind the snapshot, so the document counts as changed from the
            // start.
            setModified(true);
        }
        m_initialImage->validate();
        result = new ilKVMemoryImg(m_initialImage->getWidth(), m_initialImage->getHeight(), 1, 4, ilUChar,
                                   ilInterleaved);
        m_initialImage = nullptr;
        loaded = true;
    } else {
        // The document's own path wins over a template. With neither, readPath is empty and the
        // blank canvas follows.
        const IString readPath = !m_path.isEmpty() ? m_path : m_fromTemplate ? m_templatePath : IString();
        if (m_path.isEmpty())
            m_newFile = true;
        if (!readPath.isEmpty()) {
            result = readFile(stack, readPath, loaded);
            if (result == nullptr) {
                // An untitled document again: its first save asks for a name.
                m_newFile = true;
                m_path = IString();
                m_formatTag = CString();
                m_readOnly = false;
                m_fromTemplate = false;
            } else if (m_fromTemplate) {
                // The tag and the read-only state belong to the template, not to the new document,
                // whose first save picks a format from its own name.
                m_formatTag = CString();
                m_readOnly = false;
            }
        }
        // Reached without a path and also after a failed or cancelled read, where makeBlankCanvas
        // removes whatever layers the read may have left.
        if (result == nullptr)
            makeBlankCanvas(stack, result);
    }

    pm().SetBlurOverlay(blur, false);
    pm().SetSharpenOverlay(sharpen, false);
    pm().SetUndoSuspended(undoWasSuspended);
    // Comes after the stack is filled, so undo cannot go back to before the load.
    clearUndoHistory();
    return result;
}

// ---- save ------------------------------------------------------------------------------------------------------------

bool TpStillDocument::canSaveInPlace() const {
    // Extra data with a value of 0 rules out saving over the file, as do an empty path and a
    // read-only file. Without extra data only the last two count.
    return !m_path.isEmpty() && !m_readOnly && (m_extraData == nullptr || m_extraData->value() != 0);
}

// Writes the stack to m_path. Kind 0 reuses the document's own options. saveAs passes kind 1,
// which takes over the new file's options and extra data as well; saveCopy passes 2, which leaves
// the document's own alone.
bool TpStillDocument::save(int32_t kind, bool showProgress) {
    m_saveProblem = IString();
    if (m_path.isEmpty())
        return false;
    const int32_t stack = m_stackIndex;
    // Pending changes in the current layer and the update rectangle have to reach the stack before
    // it is flattened, or the file could lack the latest ones.
    pm().SyncCurrentLayer(true, false);
    const ilTile update = pm().GetUpdateRect(stack);
    if (update.nx > 0 && update.ny > 0 && update.nz > 0)
        pm().RefreshLayerStack(true, true, PaintManager::kCurrent, true);

    // The flattened composite, always of the canvas size with the canvas's first pixel at 0, 0: the
    // stack flattens in layer coordinates, where a crop or a grown canvas moves the canvas away from
    // the origin (and an empty stack flattens to less).
    int32_t canvasX = 0, canvasY = 0, canvasWidth = 0, canvasHeight = 0;
    pm().GetCanvasRect(canvasX, canvasY, canvasWidth, canvasHeight, stack);
    om::RefPtr<ilImage> flat = pm().FlattenLayerStack(stack, 0);
    if (flat == nullptr || canvasWidth <= 0 || canvasHeight <= 0) {
        m_saveProblem = stillDocumentLocalized("The document has no canvas to save.");
        return false;
    }
    flat->validate();
    om::RefPtr<ilImage> composite(new ilKVMemoryImg(canvasWidth, canvasHeight, 1, 4, ilUChar, ilInterleaved));
    const uint8_t clear[4] = {0, 0, 0, 0};
    // Cleared first, because the flattened image may cover less than the canvas; the rest stays
    // transparent.
    composite->fillTile(0, 0, 0, canvasWidth, canvasHeight, 1, clear, nullptr, nullptr);
    // The source starts at the canvas position: with a canvas rectangle at (40, 25), flat pixel
    // (40, 25) lands on composite pixel (0, 0).
    if (flat->size.c == 4)
        composite->copyTile(0, 0, 0, canvasWidth, canvasHeight, 1, flat.get(), canvasX, canvasY, 0, nullptr, 1);
    flat = nullptr;  // a canvas-sized image less while the file is written
    composite->validate();

    bool derived = false;
    // The tag is empty after saveAs or saveCopy has set a new name. The format then comes from the
    // path, with TIFF when none is found for it.
    if (m_formatTag.isEmpty()) {
        m_formatTag = winImageFileManager()->formatTag(m_path);
        if (m_formatTag.isEmpty())
            m_formatTag = CString("TIFF");
        derived = true;
    }
    // TIFF saves are announced each time, PSD and QSP not at all, and other formats only when the
    // tag was just worked out. A PNG opened and saved in place stays quiet, while saving it under
    // a new name announces it.
    const bool announce = m_formatTag == "TIFF" || (derived && m_formatTag != "PSD" && m_formatTag != "QSP");

    omImageFileDescriptor descriptor;
    descriptor.setImage(composite.get());
    descriptor.layerStack = stack;
    if (m_fileInfo == nullptr)
        m_fileInfo = std::make_unique<omImageFileInfo>();
    descriptor.info = m_fileInfo.get();
    descriptor.formatTag = m_formatTag;
    descriptor.readOnly = false;
    descriptor.extraDataIn = m_extraData;
    // The guides' points go out in the coordinates of the saved canvas.
    int32_t originX = 0, originY = 0;
    pm().GetCanvasOrigin(originX, originY, stack);
    const std::string guides = perspectiveGuides().formatGuidesData(float(originX), float(originY));
    if (!guides.empty())
        descriptor.setPerspectiveText(guides.c_str());
    descriptor.setPerspectiveTextExtended(m_perspectiveTextExtended.c_str());

    const bool keepsTransparency =
        m_formatTag == "TIFF" || m_formatTag == "PNG" || m_formatTag == "PSD" || m_formatTag == "QSP";
    if (!keepsTransparency) {
        // The format keeps no transparency: the composite goes over the shown paper colour, or opaque
        // white when the paper is hidden. (The flattened stack leaves the paper out, so a JPEG of a plain
        // canvas would otherwise come out black.)
        const int32_t width = composite->getWidth(), height = composite->getHeight();
        om::RefPtr<ilImage> white(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
        om::RefPtr<ImageBlender> blender(new ImageBlender(white.get()));
        uint8_t opaqueWhite[4] = {255, 255, 255, 255};
        const PaintColor* paper = pm().GetBackgroundColor(stack);
        if (pm().IsBackgroundVisible(stack) && paper != nullptr) {
            // The colour bytes are taken from the low end upwards, so 0x00336699 gives 0x99, 0x66,
            // 0x33. The fourth byte stays 255, which keeps the backdrop opaque.
            const uint32_t rgba = paper->toRGBA8();
            opaqueWhite[0] = uint8_t(rgba & 0xFFu);
            opaqueWhite[1] = uint8_t((rgba >> 8) & 0xFFu);
            opaqueWhite[2] = uint8_t((rgba >> 16) & 0xFFu);
        }
        blender->fill_rect(0, 0, width, height, opaqueWhite);
        blender->set_blend_op(1);
        blender->rect_copy(0, 0, width, height, composite.get(), 0, 0, nullptr);
        descriptor.setImage(white.get());
    }
    // A file of the program's own device format is written like every other: without a writer the save
    // fails instead of reporting a file that was never written.
    const bool result = writeFile(descriptor, m_path, kind, showProgress);
    // A failed or cancelled save skips this, so the document keeps its count of unsaved changes.
    if (result) {
        if (announce)
            winImageFileManager()->fileSaved(m_path, m_formatTag);
        setModified(false);
        m_readOnly = false;
        if (kind == 1)
            m_extraData = descriptor.extraDataOut;
    }
    return result;
}

// Checks the target, then has the save task write into a private folder, with callbacks to check
// the result and to put it in the target's place. A false return comes with either m_cancelled set
// or a text in m_saveProblem.
bool TpStillDocument::writeFile(omImageFileDescriptor& descriptor, const IString& target, int32_t kind,
                                bool showProgress) {
    m_cancelled = false;
    const std::string targetPath = utf8(target);
    switch (docfiles::checkTarget(targetPath)) {
    case docfiles::TargetProblem::Ok: break;
    case docfiles::TargetProblem::IsFolder:
        m_saveProblem = stillDocumentLocalized("The name is that of a folder.");
        return false;
    case docfiles::TargetProblem::ReadOnlyFile:
        m_saveProblem = stillDocumentLocalized("The file is read-only.");
        return false;
    case docfiles::TargetProblem::FolderMissing:
        m_saveProblem = stillDocumentLocalized("The folder does not exist.");
        return false;
    case docfiles::TargetProblem::FolderNotWritable:
        m_saveProblem = stillDocumentLocalized("You may not write into the folder.");
        return false;
    }
    // Holds the private folder locked until this function returns, so it outlives the task and its
    // replaceTarget callback.
    docfiles::SaveScratch scratch(utf8(dataFolder()), targetPath);
    if (!scratch.isOpen()) {
        m_saveProblem = stillDocumentLocalized("The per-user data folder cannot be written.");
        return false;
    }
    // The backup copies the target, so it has to be made before the task replaces the old content.
    if (omUserPreference::registerBool(u"Create Backup File", false, 0))
        scratch.copyToBackup();  // a missing or failing backup does not stop the save
    if (isAnimated())
        descriptor.workingFolder = workingFolder();
    descriptor.fileName = stillDocumentText(scratch.scratchPath().c_str());
    // Saving in place writes with the options the file was read or last saved with; the other
    // kinds use the pending ones.
    descriptor.plugin = kind == 0 ? m_saveOptions : m_pendingSaveOptions;
    willWrite(descriptor);
    TpThreadedTaskSaveFile task(descriptor, target, showProgress);
    // Both callbacks capture locals by reference, so they may run only while this function waits
    // in runAndWait.
    task.replaceTarget = [&scratch] { return scratch.replaceTarget(); };
    task.verifyWritten = [&descriptor] {
        omImageFileDescriptor check;
        check.fileName = descriptor.fileName;
        check.setImage(descriptor.image);
        check.layerStack = descriptor.layerStack;
        check.workingFolder = descriptor.workingFolder;
        // The reader compares the guide texts it finds with these.
        check.setPerspectiveText(descriptor.perspectiveText().c_str());
        check.setPerspectiveTextExtended(descriptor.perspectiveTextExtended().c_str());
        return winImageFileManager()->verify(check);
    };
    const int code = TpThreadedTask::runAndWait(task);
    if (code == omUtil::AsyncTaskProgress::kCancelled) {
        m_cancelled = true;
        return false;
    }
    if (code == omUtil::AsyncTaskProgress::kSucceeded && task.saved()) {
        if (kind == 1)
            m_saveOptions = descriptor.plugin;
        return true;
    }
    // A file that failed its check can be written again. The retry goes through the whole function
    // anew, with its own target check and private folder, while the folder of this attempt stays
    // locked until the retry returns.
    if (!task.verified()) {
        const IString message = stillDocumentLocalized("File did not save correctly.");
        if (omMessageBox(message, message, kMessageBoxWarning, kMessageBoxRetryCancel, kMessageBoxResultCancel) ==
            kMessageBoxResultRetry) {
            return writeFile(descriptor, target, kind, showProgress);
        }
        m_saveProblem = message;
        return false;
    }
    // The format's own reason when it gave one.
    m_saveProblem = !descriptor.failureReason.isEmpty() ? descriptor.failureReason
                                                        : stillDocumentLocalized("The format could not write the file.");
    return false;
}

bool TpStillDocument::saveAs(const IString& newPath) {
    // Has to be worked out before m_path changes. A name that does not exist on disk yet counts as
    // a new file.
    m_newFile = m_path.isEmpty() || !sameFile(m_path, newPath);
    const IString oldPath = m_path;
    const CString oldTag = m_formatTag;
    m_path = newPath;
    m_formatTag = CString();
    const bool result = save(1, true);
    // After a failure the document goes on under its old name and format.
    if (!result) {
        m_path = oldPath;
        m_formatTag = oldTag;
    }
    return result;
}

// Borrows m_path and m_formatTag for one save and puts them back whatever the outcome. A
// successful save also clears the read-only state and the modified count, so those are put back
// too: a document with 3 unsaved changes still has 3 afterwards.
bool TpStillDocument::saveCopy(const IString& copyPath, bool showProgress) {
    m_newFile = m_path.isEmpty() || !sameFile(m_path, copyPath);
    const IString oldPath = m_path;
    const CString oldTag = m_formatTag;
    const bool oldReadOnly = m_readOnly;
    const int32_t oldCount = m_modificationCount;
    m_path = copyPath;
    m_formatTag = CString();
    const bool result = save(2, showProgress);
    m_path = oldPath;
    m_formatTag = oldTag;
    m_readOnly = oldReadOnly;
    m_modificationCount = oldCount;
    return result;
}

omImageFileInfo* TpStillDocument::fileInfo() {
    if (m_fileInfo == nullptr)
        m_fileInfo = std::make_unique<omImageFileInfo>();
    return m_fileInfo.get();
}

// ---- other state -------------------------------------------------------------------------------------------------

int32_t TpStillDocument::iosResolution() const {
    return omUserPreference::registerInt(u"Save for iOS Resolution", 4, 0);
}

void TpStillDocument::detectIosResolution(int32_t width, int32_t height) {
    if (winImageFileManager()->formatTag(m_path) != "QSP")
        return;
    // The size has to match exactly and upright: 768 by 1024 gives 2, while 1024 by 768 stays at
    // 4.
    int32_t value = 4;
    if (width == 400 && height == 600)
        value = 0;
    else if (width == 682 && height == 1024)
        value = 1;
    else if (width == 768 && height == 1024)
        value = 2;
    else if (width == 1536 && height == 2048)
        value = 3;
    // The assignment goes to the registered preference itself, where iosResolution() reads it.
    omUserPreference::registerInt(u"Save for iOS Resolution", 4, 0) = value;
}

// Goes by the bounds of the layer's data, not by the size of its image. A missing layer, or an
// image of another type, counts as empty.
bool TpStillDocument::isCurrentLayerEmpty() const {
    const int32_t current = PaintManager::kCurrent;
    const int64_t handle = pm().GetLayerHandle(pm().GetCurrentLayerIndex(current), current, true);
    if (handle < 0)
        return true;
    int32_t x = 0, y = 0;
    auto* image = dynamic_cast<ilKVDImage*>(pm().GetLayerImage(handle, x, y, current));
    if (image == nullptr)
        return true;
    ilTile box;
    image->getDataBounds(box);
    return !(box.nx > 0 && box.ny > 0 && box.nz > 0);
}

// The override wins while it is not empty; setting an empty folder goes back to the per-user one.
omString::IString TpStillDocument::dataFolder() {
    const IString& forced = dataFolderOverride();
    return !forced.isEmpty() ? forced : omPerUserDataFolder();
}

void TpStillDocument::setDataFolderForTesting(const IString& folder) {
    dataFolderOverride() = folder;
}

omString::IString TpStillDocument::workingFolder() const {
    const std::string folder = utf8(dataFolder()) + "/workingFolder";
    // The parent has to exist before the subfolder. The results are ignored, since mkdir also
    // fails for a folder that is already there. Mode 0700 gives access to the owning user alone.
    mkdir(utf8(dataFolder()).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    return stillDocumentText(folder.c_str());
}

// ---- symmetry ---------------------------------------------------------------------------------------------------

void TpStillDocument::defaultSymmetryCenter(bool raw, float& x, float& y) const {
    int32_t cx = 0, cy = 0, width = 0, height = 0;
    pm().GetCanvasRect(cx, cy, width, height, m_stackIndex);
    x = float(width) / 2, y = float(height) / 2;
    // Stored centres are relative to the canvas origin, raw ones are not. With a 1024 by 768
    // canvas and origin (10, 20), raw gives (512, 384) and the other form (502, 364).
    if (!raw) {
        int32_t ox = 0, oy = 0;
        pm().GetCanvasOrigin(ox, oy, PaintManager::kCurrent);
        x -= float(ox), y -= float(oy);
    }
}

// Kind 0 is the mirror centre, other values mean the radial one. An unset centre is worked out
// anew on each call, so it follows a canvas that has changed size; the return value tells the two
// cases apart.
bool TpStillDocument::symmetryCenter(int32_t kind, float& x, float& y) const {
    const bool set = kind == 0 ? m_mirrorCenterSet : m_radialCenterSet;
    const float* stored = kind == 0 ? m_mirrorCenter : m_radialCenter;
    if (set)
        x = stored[0], y = stored[1];
    else
        defaultSymmetryCenter(false, x, y);
    return set;
}

void TpStillDocument::setSymmetryCenter(float x, float y, int32_t kind, bool useDefault) {
    float* stored = kind == 0 ? m_mirrorCenter : m_radialCenter;
    if (useDefault)
        defaultSymmetryCenter(false, stored[0], stored[1]);
    else
        stored[0] = x, stored[1] = y;
    (kind == 0 ? m_mirrorCenterSet : m_radialCenterSet) = !useDefault;
    int32_t ox = 0, oy = 0;
    pm().GetCanvasOrigin(ox, oy, PaintManager::kCurrent);
    // The origin is added back, because the symmetry takes raw coordinates: with origin (10, 20),
    // a stored (502, 364) goes out as (512, 384).
    const float centre[2] = {stored[0] + float(ox), stored[1] + float(oy)};
    pm().GetSymmetry().SetCenter(centre);
}

void TpStillDocument::resetSymmetry(bool keepRadial, bool resetAngle) {
    Symmetry& symmetry = pm().GetSymmetry();
    float centre[2] = {0, 0};
    // The raw form is asked for because this centre goes straight to the symmetry, with no origin
    // added on the way.
    defaultSymmetryCenter(true, centre[0], centre[1]);
    m_mirrorCenterSet = false;
    if (symmetry.IsSymmetryX() || symmetry.IsSymmetryY())
        symmetry.SetCenter(centre);
    // With keepRadial the radial centre and angle stay. Otherwise the centre returns to the
    // default, and the angle does so only with resetAngle; an active radial symmetry is then given
    // whichever angle resulted.
    if (!keepRadial) {
        m_radialCenterSet = false;
        if (resetAngle)
            m_radialAngle = kDefaultRadialAngle;
        if (symmetry.IsRadial()) {
            symmetry.SetCenter(centre);
            symmetry.SetAngle(m_radialAngle);
        }
    }
}

void TpStillDocument::setRadialAngle(float angle) {
    // Kept here as well, because resetSymmetry hands this angle to the symmetry again.
    m_radialAngle = angle;
    pm().GetSymmetry().SetAngle(angle);
    pm().GetSymmetry().SetFreeAngle(angle);
}
