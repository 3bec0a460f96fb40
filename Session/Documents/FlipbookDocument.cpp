/*
 * Lays a list of frames over the still document: the document's calls become calls on m_frames,
 * and the list's signals are passed on as the document's own. Loading falls back to a blank
 * flipbook, and reading, writing and exporting hand the list to the file managers through the
 * descriptor. The onion skin, tint and auto-keyframe settings sit in one static struct for all
 * flipbook documents, and most setters write there first and then tell their own frame list. Frame
 * numbers start at 1, and several calls take 0 for the current frame.
 */
#include "Session/Documents/FlipbookDocument.h"

#include <algorithm>

#include "Commands/Actions/FileActions.h"
#include "Commands/Undo/Undo.h"
#include "FileFormats/Flipbook/AnimationFileManager.h"
#include "FileFormats/Framework/FileIO.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Platform/ResourceManager.h"
#include "Session/Documents/DocumentTasks.h"
#include "Session/Documents/SaveFiles.h"
#include "XML/MessageBox.h"

namespace {

using omString::IString;

using paint_manager_access::pm;

IString text(const char* utf8) {
    return IString(utf8, omString::kUTF8Encoding);
}

// The key is also the text shown when there is no resource manager.
IString flipbookDocumentLocalized(const char* key) {
    const IString k = text(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k) : k;
}

// The flipbook settings of the run, shared by every flipbook document.
struct SharedSettings {
    bool onionPrevious = false;
    bool onionNext = false;
    // applyOpacities turns each count into a list with one opacity per neighbouring frame.
    int32_t previousCount = 2;
    int32_t nextCount = 2;
    bool tintPrevious = false;
    uint32_t colorPrevious = 0xFFFFFFFFu;
    bool tintNext = false;
    uint32_t colorNext = 0xFFFFFFFFu;
    bool autoKeyframe = true;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
SharedSettings& shared() {
    static SharedSettings settings;
    return settings;
}

// One value for all onion skin frames, however far they are from the current one.
constexpr float kOnionOpacity = 0.2f;

// Stills (also in PSD files) go straight to the target through the image-file manager; movies and
// animated GIF are written in a private folder of the per-user data folder and then put in the target's
// place, so a failed export never leaves half a file under the user's name.
bool writesStraight(int32_t kind) {
    // The same kinds as isStillKind in DocumentTasks.cpp. This one decides where the file is
    // written, that one which manager writes it; a kind listed only here would send an animation
    // straight onto the target.
    return kind == 0 || kind == 1 || kind == 6;
}

}  // namespace

TpFlipbookDocument::TpFlipbookDocument() {
    omRTB::connect(m_frames.framesChanged, this, &TpFlipbookDocument::relayFrames);
    omRTB::connect(m_frames.currentFrameChanged, this, &TpFlipbookDocument::relayCurrentFrame);
    omRTB::connect(m_frames.editLayerChanged, this, &TpFlipbookDocument::relayEditLayer);
    omRTB::connect(m_frames.displayChanged, this, &TpFlipbookDocument::relayDisplay);
    omRTB::connect(m_frames.playbackEnded, this, &TpFlipbookDocument::relayPlaybackEnded);
    omRTB::connect(m_frames.backgroundEditModeChanged, this, &TpFlipbookDocument::relayBackgroundMode);
    // A new document takes over the switches and counts of the run, so it opens with the onion
    // skin as it was last set in any flipbook.
    m_frames.SetOnionSkinEnabled(shared().onionPrevious, shared().onionNext);
    applyOpacities();
}

TpFlipbookDocument::~TpFlipbookDocument() {
    // Deleting the frames must not be recorded as undoable steps. The earlier state is put back
    // rather than false, so a suspension begun by a caller survives.
    const bool previous = pm().SetUndoSuspended(true);
    m_frames.DeleteAllFrames();
    pm().SetUndoSuspended(previous);
}

// A change in the frames can change the picture too, so a display change follows, after listeners
// have the new frame numbers.
void TpFlipbookDocument::relayFrames(uint32_t current, const std::vector<uint32_t>& numbers) {
    framesChanged.emitArgs<uint32_t, const std::vector<uint32_t>&>(current, numbers);
    displayChanged.emitBool(true);
}

void TpFlipbookDocument::relayCurrentFrame(uint32_t frame) {
    currentFrameChanged.emitUInt(frame);
}

void TpFlipbookDocument::relayEditLayer(int32_t stack, int32_t layer) {
    currentLayerChanged.emitArgs<int32_t, int32_t>(stack, layer);
}

// The argument is ignored; listeners get true each time, as a plain notice to redraw.
void TpFlipbookDocument::relayDisplay(bool) {
    displayChanged.emitBool(true);
}

void TpFlipbookDocument::relayPlaybackEnded(bool) {
    playbackEnded.emitBool(true);
}

void TpFlipbookDocument::relayBackgroundMode(bool on) {
    backgroundEditingChanged.emitBool(on);
}

// ---- building and files -----------------------------------------------------------------------------------

om::RefPtr<ilImage> TpFlipbookDocument::load(int32_t stack, bool& loaded) {
    // The still document tries the file first. Only when it reports nothing loaded is the blank
    // flipbook built below.
    om::RefPtr<ilImage> result = TpStillDocument::load(stack, loaded);
    if (loaded)
        return result;
    // A new flipbook, or a failed open: a blank flipbook over the document's stack.
    int32_t width = 0, height = 0;
    // The size comes from the frame list, so setupFlipbook has to run before a new flipbook is
    // loaded. With a side below 1 the still document's image is returned as it is.
    m_frames.GetCanvasSize(width, height);
    if (width >= 1 && height >= 1)
        result = new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved);
    // The still document's blank canvas (one empty layer) becomes the background frame and stays the
    // current stack: the view binds its display to it next, and keyframes made later take that view.
    const bool undoWasSuspended = pm().SetUndoSuspended(true);
    m_frames.InitBackground(nullptr, stack, nullptr, false);
    pm().SetUndoSuspended(undoWasSuspended);
    // The blank flipbook is the starting point, so no undo step may lead back before it.
    clearUndoHistory();
    return result;
}

void TpFlipbookDocument::willRead(omImageFileDescriptor& descriptor) {
    // The reader fills the document's own list through this borrowed pointer, so no copy is needed
    // after the read.
    descriptor.frames = &m_frames;
}

void TpFlipbookDocument::didRead(omImageFileDescriptor& descriptor) {
    (void)descriptor;
    // A file just read opens on its first frame, wherever the reader left the list.
    m_frames.SetCurrentFrameNumber(1);
}

void TpFlipbookDocument::willWrite(omImageFileDescriptor& descriptor) {
    descriptor.frames = &m_frames;
}

// goToFrame calls this before it leaves a frame, so that the caches hold the latest edits.
void TpFlipbookDocument::storeCurrentFrame() {
    m_frames.SyncFrameCaches(true, false, true);
}

void TpFlipbookDocument::refreshAfterDisplayChange() {
    m_frames.RebindAllStacks();
}

FlipBookExportSettings TpFlipbookDocument::exportSettingsOf(const TpFileExportAction& action) {
    return action.settings;
}

bool TpFlipbookDocument::exportAnimation(TpFileExportAction& action) {
    const IString target = action.fileToSave().path();
    if (target.isEmpty())
        return false;
    const FlipBookExportSettings settings = exportSettingsOf(action);
    int32_t width = 0, height = 0;
    m_frames.GetCanvasSize(width, height);

    omImageFileDescriptor descriptor;
    descriptor.layerStack = keyframeLayerStack();
    descriptor.info = fileInfo();
    // Stills and GIF take the image formats' tag; movies the animation manager's ("MOV", "WMV", "MP4").
    descriptor.formatTag = omImageFileManager::formatTagOf(target);
    // The image formats are asked first; the animation manager is asked only when they do not know
    // the target's name.
    if (descriptor.formatTag.isEmpty())
        descriptor.formatTag = omAnimationFileManager::createInstance()->formatTag(target);
    descriptor.readOnly = false;
    descriptor.extraDataIn = extraData();
    descriptor.frames = &m_frames;
    descriptor.frameMode = true;
    descriptor.exportRange = omExportRange{settings.fromFrame, settings.toFrame, settings.format};
    // Each side falls back to the canvas on its own and the proportions are not kept: 640 x 0 on a
    // canvas of 800 x 600 gives 640 x 600.
    descriptor.outputWidth = settings.width > 0 ? settings.width : width;
    descriptor.outputHeight = settings.height > 0 ? settings.height : height;
    descriptor.frameRate = settings.frameRate > 0 ? settings.frameRate : m_frames.GetFrameRate();
    descriptor.loopPlayback = settings.loop;
    descriptor.includeBackgroundColor = settings.includeBackground;
    descriptor.layerNames = settings.names;
    // The three plane names follow the action's names, so their positions depend on how many names
    // the action brings.
    for (const char* plane : {"Background", "Midground", "Foreground"})
        descriptor.layerNames.push_back(flipbookDocumentLocalized(plane));
    descriptor.workingFolder = workingFolder();
    // Clears the mark of an earlier cancelled export; it is set again only if this one is
    // cancelled.
    setCancelled(false);

    // Declared before the task, so it is destroyed after it; the task's replaceTarget holds a
    // reference to this pointer.
    std::unique_ptr<docfiles::SaveScratch> scratch;
    if (writesStraight(settings.format)) {
        descriptor.fileName = target;
    } else {
        scratch = std::make_unique<docfiles::SaveScratch>(std::string(dataFolder().asUTF8()), std::string(target.asUTF8()));
        // Without the private folder the export ends here, with the target untouched.
        if (!scratch->isOpen())
            return false;
        descriptor.fileName = text(scratch->scratchPath().c_str());
    }
    // A still format writes straight to the target (a sequence is many files); the others through the
    // private folder.
    TpThreadedTaskSaveFile task(descriptor, scratch != nullptr ? target : IString(), true, settings.format, true);
    // Still kinds get no replaceTarget: their task has an empty target and ends after the write.
    if (scratch != nullptr)
        task.replaceTarget = [&scratch] { return scratch->replaceTarget(); };
    // Blocks until the task is done, which keeps the local descriptor and scratch folder valid
    // while the worker uses them.
    const int code = TpThreadedTask::runAndWait(task);
    // A cancel returns true because it is no failure; the caller tells it from a finished export
    // by the cancelled mark.
    if (code == omUtil::AsyncTaskProgress::kCancelled) {
        setCancelled(true);
        return true;
    }
    return code == omUtil::AsyncTaskProgress::kSucceeded && task.saved();
}

// ---- the stacks the canvas edits ----------------------------------------------------------------------------

int32_t TpFlipbookDocument::layerStackIndex() const {
    // During playback the paint manager's current stack is the answer as it stands. Otherwise the
    // shown keyframe's stack counts only while it is also the current one, and in all other cases
    // the still document decides.
    const int32_t current = pm().GetCurrentLayerStackIndex();
    if (m_frames.IsPlaying())
        return current;
    const int32_t keyframe = keyframeLayerStack();
    if (keyframe >= 0 && keyframe == current)
        return keyframe;
    return TpStillDocument::layerStackIndex();
}

void TpFlipbookDocument::setCurrentLayer(int32_t stack, int32_t layer) {
    m_frames.SelectLayer(stack, layer);
}

void TpFlipbookDocument::setLayerVisible(int32_t stack, int32_t layer, bool visible) {
    m_frames.SetLayerVisible(stack, layer, visible);
}

int32_t TpFlipbookDocument::duplicateLayerStack(int32_t stack) {
    return m_frames.DuplicateLayerStack(stack);
}

// Gives the stack that is shown but not edited. With the background in stack 0 and the keyframe in
// stack 3, editing 3 returns 0 and editing 0 returns 3. Without a shown keyframe the result is
// negative.
int32_t TpFlipbookDocument::displayedLayerStack() const {
    const int32_t keyframe = keyframeLayerStack();
    if (keyframe >= 0 && pm().GetCurrentLayerStackIndex() == keyframe)
        return m_frames.BackgroundLayerStack();
    return keyframe;
}

bool TpFlipbookDocument::isBackgroundVisible() const {
    return m_frames.IsBackgroundShown();
}

void TpFlipbookDocument::setBackgroundVisible(bool visible) {
    m_frames.SetBackgroundVisible(visible, true);
}

PaintColor TpFlipbookDocument::backgroundColor() {
    return m_frames.GetBackgroundColor();
}

void TpFlipbookDocument::setBackgroundColor(const PaintColor& color, bool visible) {
    m_frames.SetBackgroundColor(color, visible, true);
}

void TpFlipbookDocument::beforePaint() {
    // Strokes in background mode belong to the background frame, so they need no keyframe.
    if (!shared().autoKeyframe || m_frames.IsBackgroundEditMode())
        return;
    const uint32_t current = m_frames.GetCurrentFrameNumber();
    // Gives the stroke a keyframe of its own. With a keyframe at 1 and the current frame at 5,
    // where none starts, one is added at 5 before the paint lands.
    if (!m_frames.IsFrameStart(current))
        m_frames.AddFrame(current, -1, nullptr, true, true);
}

// ---- what the commands and the playback reach ----------------------------------------------------------------

void TpFlipbookDocument::getFrameRegion(int32_t region[4]) const {
    // The region must have room for four values. Depth 1 and 4 channels match the images this
    // document creates.
    int32_t width = 0, height = 0;
    m_frames.GetCanvasSize(width, height);
    region[0] = width;
    region[1] = height;
    region[2] = 1;
    region[3] = 4;
}

void TpFlipbookDocument::beginPlayback() {
    m_frames.BeginPlayback();
}

void TpFlipbookDocument::endPlayback() {
    m_frames.EndPlayback();
}

void TpFlipbookDocument::showFrame(int32_t frame) {
    // Here 0 does not mean the current frame: anything below 1 is ignored. Unlike goToFrame, this
    // does not store the current frame first.
    if (frame >= 1)
        m_frames.GoToFrame(uint32_t(frame), false, true, false, -1, -2, false, true);
}

void TpFlipbookDocument::beginTimelinePreview() {
    m_frames.BeginScrub();
}

void TpFlipbookDocument::endTimelinePreview() {
    m_frames.EndScrub();
}

// ---- frames ---------------------------------------------------------------------------------------------------

void TpFlipbookDocument::setupFlipbook(int32_t width, int32_t height, int32_t framesPerSecond, int32_t length) {
    // The length is raised to 1 before the conversion, because a negative value would become a
    // huge unsigned one.
    m_frames.Configure(width, height, uint32_t(std::max(length, 1)), framesPerSecond);
    m_frames.SetViewRangeStart(1);
    // The visible range starts with at most 24 frames: a length of 10 shows 10, a length of 100
    // shows 24.
    m_frames.SetViewRangeEnd(std::min(length, 24));
}

om::RefPtr<ilImage> TpFlipbookDocument::frameImage(uint32_t frame, int32_t width, int32_t height) {
    AnimFrame* shown = m_frames.FindFrame(frame == 0 ? m_frames.GetCurrentFrameNumber() : frame);
    if (shown == nullptr || width < 1 || height < 1)
        return {};
    // The composite may be out of date, so it is brought up to date before it is fetched.
    m_frames.EnsureFrameComposite(shown);
    om::RefPtr<ilImage> picture = shown->GetCompositeImage();
    if (picture == nullptr)
        return {};
    // The caller gets a new image of exactly the size asked for, separate from the frame's
    // composite.
    om::RefPtr<ilImage> result(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    const uint8_t clear[4] = {0, 0, 0, 0};
    // Cleared first because the copy may cover only a part; the rest stays transparent.
    result->fillTile(0, 0, 0, width, height, 1, clear, nullptr, nullptr);
    picture->validate();
    // The picture is cropped, not scaled: asking for 100 x 80 of an 800 x 600 frame copies the 100
    // x 80 pixels at its origin.
    const int32_t w = std::min(width, picture->getWidth()), h = std::min(height, picture->getHeight());
    if (w > 0 && h > 0)
        result->copyTile(0, 0, 0, w, h, 1, picture.get(), 0, 0, 0, nullptr, 1);
    return result;
}

int32_t TpFlipbookDocument::layerStackOfFrame(uint32_t frame) const {
    const AnimFrame* shown = m_frames.FindFrame(frame == 0 ? m_frames.GetCurrentFrameNumber() : frame);
    // Where no frame is found the background's stack is returned, so this gives no sign that the
    // frame is missing.
    return shown != nullptr ? shown->GetLayerStackIndex() : m_frames.BackgroundLayerStack();
}

int32_t TpFlipbookDocument::keyframeLayerStack() const {
    return m_frames.GetShownFrameLayerStack();
}

// Hands out the frame's own composite without refreshing or copying it, unlike frameImage.
om::RefPtr<ilImage> TpFlipbookDocument::backgroundFrameCompositeImage() const {
    const AnimFrame* background = m_frames.BackgroundFrame();
    return background != nullptr ? background->GetCompositeImage() : om::RefPtr<ilImage>();
}

om::RefPtr<ilImage> TpFlipbookDocument::keyframeCompositeImage() const {
    const AnimFrame* shown = m_frames.GetShownFrame();
    return shown != nullptr ? shown->GetCompositeImage() : om::RefPtr<ilImage>();
}

void TpFlipbookDocument::goToFrame(uint32_t frame) {
    // Edits must be stored while the frame being left is still current. Playback skips this step.
    if (!m_frames.IsPlaying())
        storeCurrentFrame();
    m_frames.GoToFrame(frame == 0 ? m_frames.GetCurrentFrameNumber() : frame, false, true, true, -1, -2,
                       !m_frames.IsPlaying(), true);
}

bool TpFlipbookDocument::addKeyframe(uint32_t frame) {
    return m_frames.AddFrame(frame, -1, nullptr, true, true);
}

bool TpFlipbookDocument::insertFrame(uint32_t frame) {
    return m_frames.InsertFrame(frame, true, true);
}

// The image becomes a single layer at 0, 0, neither fitted nor centred as importImages does it.
// The result is the number of frames added.
int32_t TpFlipbookDocument::addFrameFromImage(uint32_t frame, ilImage* image) {
    AnimFrameSource source;
    source.layers.push_back({om::RefPtr<ilImage>(image), 0, 0});
    return m_frames.AddFrames(frame, {source}, false, true);
}

bool TpFlipbookDocument::deleteKeyframe(uint32_t frame) {
    return m_frames.DeleteFrame(frame, true);
}

void TpFlipbookDocument::duplicateKeyframe(uint32_t frame) {
    m_frames.DuplicateFrame(frame, true);
}

bool TpFlipbookDocument::moveFrames(uint32_t from, uint32_t to, bool insert) {
    return m_frames.MoveFrame(from, to, insert, true);
}

void TpFlipbookDocument::setFrameCount(uint32_t count) {
    m_frames.SetAnimationLength(count, true, true);
}

bool TpFlipbookDocument::clearFrames() {
    return m_frames.ClearFrames(true, true);
}

// Both ends count: with a length of 24, frame 24 is valid and 25 is not. 0 is not valid here,
// though other calls read it as the current frame.
bool TpFlipbookDocument::isValidFrame(uint32_t frame) const {
    return frame >= 1 && frame <= m_frames.GetAnimationLength();
}

bool TpFlipbookDocument::isKeyframe(uint32_t frame) const {
    return m_frames.IsFrameStart(frame == 0 ? m_frames.GetCurrentFrameNumber() : frame);
}

// Index 1 is fixed as the background; every other index is looked up in the shown frame's layers.
IString TpFlipbookDocument::planeName(int32_t index) const {
    return index == 1 ? flipbookDocumentLocalized("Background") : m_frames.GetShownFrameLayerName(index);
}

IString TpFlipbookDocument::overlayPlaneName(int32_t index) const {
    // Here 1 and 2 are the fixed planes, so index 1 gives another name than it does in planeName.
    if (index == 1)
        return flipbookDocumentLocalized("Midground");
    if (index == 2)
        return flipbookDocumentLocalized("Foreground");
    return m_frames.GetShownFrameLayerName(index);
}

void TpFlipbookDocument::setEditBackground(bool on) {
    m_frames.SetBackgroundEditMode(on);
    // Sent directly as well as through relayBackgroundMode, so listeners must accept the same
    // value twice.
    backgroundEditingChanged.emitBool(on);
}

void TpFlipbookDocument::setShowBackground(bool show) {
    m_frames.SetShowBackground(show);
    displayChanged.emitBool(true);
}

bool TpFlipbookDocument::importImages(TpImportImagesAction& action) {
    if (action.files.empty())
        return false;
    TpThreadedTaskImportImages task;
    // The canvas serves both for centring and as the size limit, which replaces the task's
    // defaults of 800 x 600.
    m_frames.GetCanvasSize(task.canvasWidth, task.canvasHeight);
    task.maxWidth = task.canvasWidth;
    task.maxHeight = task.canvasHeight;
    for (const omOS::Filename& file : action.files)
        task.paths.push_back(file.path());
    omUndo::Manager* undo = undoManager();
    // Held over the whole import and released below. No return may be added in between, or the
    // undo manager would stay silent.
    if (undo != nullptr)
        undo->holdNotifications();
    const bool read = TpThreadedTask::runAndWait(task) == omUtil::AsyncTaskProgress::kSucceeded;
    int32_t added = 0;
    if (read && !task.frames().empty()) {
        // One source per image, so each file becomes a frame with a single layer at its centred
        // offset. The frames are added here, after the wait, and not in the worker.
        std::vector<AnimFrameSource> sources(task.frames().size());
        for (size_t k = 0; k < task.frames().size(); ++k)
            sources[k].layers.push_back({task.frames()[k].image, task.frames()[k].x, task.frames()[k].y});
        added = m_frames.AddFrames(m_frames.GetCurrentFrameNumber(), sources, false, true);
    }
    if (undo != nullptr)
        undo->releaseNotifications();
    // Sent even when nothing was added, so listeners must not take it as a sign of success.
    currentFrameChanged.emitUInt(m_frames.GetCurrentFrameNumber());
    // Counts the frames read, not the files chosen: of 5 files with one unreadable, 4 frames added
    // gives true and 3 gives false.
    return read && added > 0 && size_t(added) == task.frames().size();
}

// ---- shared settings ------------------------------------------------------------------------------------------

void TpFlipbookDocument::applyOpacities() {
    // A count of 3 gives three entries of 0.2, and 0 gives an empty list. The lower bound keeps a
    // negative count from turning into a huge size.
    m_frames.SetOnionSkinOpacities(std::vector<float>(size_t(std::max(shared().previousCount, 0)), kOnionOpacity),
                                   std::vector<float>(size_t(std::max(shared().nextCount, 0)), kOnionOpacity));
}

void TpFlipbookDocument::setOnionSkinPrevious(bool on) {
    shared().onionPrevious = on;
    // The frame list takes both switches at once, so the other one is passed on from the shared
    // settings to leave it unchanged.
    m_frames.SetOnionSkinEnabled(shared().onionPrevious, shared().onionNext);
}

void TpFlipbookDocument::setOnionSkinNext(bool on) {
    shared().onionNext = on;
    m_frames.SetOnionSkinEnabled(shared().onionPrevious, shared().onionNext);
}

bool TpFlipbookDocument::onionSkinPrevious() const {
    return shared().onionPrevious;
}

bool TpFlipbookDocument::onionSkinNext() const {
    return shared().onionNext;
}

void TpFlipbookDocument::setOnionSkinPreviousCount(int32_t count) {
    // A negative count is stored as 0, so the getter never returns less.
    shared().previousCount = std::max(count, 0);
    applyOpacities();
}

void TpFlipbookDocument::setOnionSkinNextCount(int32_t count) {
    shared().nextCount = std::max(count, 0);
    applyOpacities();
}

int32_t TpFlipbookDocument::onionSkinPreviousCount() const {
    return shared().previousCount;
}

int32_t TpFlipbookDocument::onionSkinNextCount() const {
    return shared().nextCount;
}

void TpFlipbookDocument::setOnionTintPrevious(bool on) {
    // Kept in the shared settings and also sent to this document's list, which does not read the
    // struct itself.
    shared().tintPrevious = on;
    m_frames.SetOnionTintPrevious(on);
}

void TpFlipbookDocument::setOnionTintNext(bool on) {
    shared().tintNext = on;
    m_frames.SetOnionTintNext(on);
}

void TpFlipbookDocument::setOnionColorPrevious(uint32_t rgba) {
    shared().colorPrevious = rgba;
    m_frames.SetOnionColorPrevious(rgba);
}

void TpFlipbookDocument::setOnionColorNext(uint32_t rgba) {
    shared().colorNext = rgba;
    m_frames.SetOnionColorNext(rgba);
}

void TpFlipbookDocument::setAutoKeyframe(bool on) {
    // Nothing is sent to the frame list; beforePaint reads the value at the next stroke.
    shared().autoKeyframe = on;
}

bool TpFlipbookDocument::autoKeyframe() const {
    return shared().autoKeyframe;
}

void TpFlipbookDocument::resetSharedSettings() {
    // Resets only the struct. Frame lists that already exist keep their settings until a setter
    // reaches them, while new documents start from the defaults.
    shared() = SharedSettings();
}
