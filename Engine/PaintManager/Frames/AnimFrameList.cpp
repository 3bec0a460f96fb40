/*
 * Keeps an animation as a list of frames sorted by number, each naming a layer stack of the paint
 * manager by index. A frame holds from its number until the next frame begins, so lookups search
 * for the last frame at or before a number. Cached pictures are copied from the current stack and
 * checked against its change count. The list answers for the frames' stacks: removing frames means
 * deleting those stacks and dropping undo records about them. Stack indexes and frame numbers are
 * shared state, so numbers must stay in rising order for the searches to work.
 */
#include "PaintManager/Frames/AnimFrameList.h"

#include <algorithm>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "LayerGeometry/Transform2D.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Frames/AnimUndoOper.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintManager/PntUndoDatabase.h"

namespace {

using paint_manager_access::pm;

// A zero or negative setting becomes 0, which allows no frames. A plain cast would turn -1 into a
// huge limit.
uint32_t frameLimit() {
    return maxAnimationFrames > 0 ? static_cast<uint32_t>(maxAnimationFrames) : 0u;
}

// A negative index means that there is no stack, and is answered here without asking the manager.
int32_t layerCount(int32_t stack) {
    return stack >= 0 ? pm().GetLayerCount(stack, true) : 0;
}

// Raised before use, so the first frame gets 1. Copies may share a serial, see Clone.
int32_t serialCounter = 0;

}  // namespace

// ---- AnimFrame ------------------------------------------------------------------------------------------

AnimFrame::AnimFrame() : serial(++serialCounter) {}

// Releases pictures but not the layer stack. Whoever discards a frame must delete its stack
// separately, as DeleteAllFrames and DeleteStacksOf do.
AnimFrame::~AnimFrame() {
    thumbnailImage.reset();
    onionImage.reset();
    viewImage.Drop();
    flattenedImage.reset();
    compositeImage.reset();
}

// The copy names the same layer stack as its source, so one of them must be given another stack
// before either stack is deleted. Copying a frame onto itself is refused, as it would drop its
// flattened and view images.
void AnimFrame::CopyFrom(const AnimFrame& source) {
    if (&source == this) {
        return;
    }
    serial = source.serial;
    layerStackIndex = source.layerStackIndex;
    frameNumber = source.frameNumber;
    // The version travels with its image, so the copy can still tell whether the picture is out of
    // date.
    if (source.compositeImage) {
        compositeImage = om::RefPtr<ilImage>(new ilSmartImage(source.compositeImage.get()));
        compositeVersion = source.compositeVersion;
    } else {
        compositeImage.reset();
    }
    flattenedImage.reset();
    viewImage.Drop();
    if (source.thumbnailImage) {
        thumbnailImage = om::RefPtr<ilImage>(new ilSmartImage(source.thumbnailImage.get()));
        thumbnailVersion = source.thumbnailVersion;
    } else {
        thumbnailImage.reset();
    }
}

// The new frame's serial is saved before CopyFrom overwrites it. With source 4 and a fresh 9, the
// clone ends as 4, or as 9 when keepOwnSerial is set.
om::RefPtr<AnimFrame> AnimFrame::Clone(const AnimFrame& source, bool keepOwnSerial) {
    om::RefPtr<AnimFrame> frame(new AnimFrame());
    const int32_t own = frame->serial;
    frame->CopyFrom(source);
    if (keepOwnSerial) {
        frame->serial = own;
    }
    return frame;
}

int32_t AnimFrame::GetStackModCount() const {
    const LayerStack* stack = layerStackIndex >= 0 ? pm().GetLayerStack(layerStackIndex) : nullptr;
    return stack != nullptr ? stack->GetChangeCount() : 0;
}

int32_t AnimFrame::GetLayerCount() const {
    return layerCount(layerStackIndex);
}

// ---- construction and queries ---------------------------------------------------------------------------

AnimFrameList::AnimFrameList() : animationLength(frameLimit()) {}

// The stacks go first, while the frames still hold the indexes needed to delete them; the
// listeners are cleared last.
AnimFrameList::~AnimFrameList() {
    DeleteAllFrames();
    backgroundViewImage.Drop();
    shownFrameViewImage.Drop();
    backgroundFrame.reset();
    frames.clear();
    framesChanged.clear();
    currentFrameChanged.clear();
    editLayerChanged.clear();
    displayChanged.clear();
    playbackEnded.clear();
    backgroundEditModeChanged.clear();
}

// Binary search for the last frame at or before n. The result is kept one too high so that 0 can
// mean none. With frames 1, 5, 9 and n = 7, the middle 5 fits and sets result 2, then 9 is too
// high, giving position 1. With n = 0 nothing fits: position is -1 and the answer false.
bool AnimFrameList::FindFrameIndex(uint32_t n, int32_t& position) const {
    int32_t lo = 0;
    int32_t hi = FrameCount() - 1;
    int32_t result = 0;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (frames[size_t(mid)]->frameNumber <= n) {
            lo = mid + 1;
            result = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    position = result - 1;
    return position >= 0;
}

// Returns the frame held at n, which may have begun earlier. Use IsFrameStart to ask for an exact
// number. Null comes back before the first frame.
AnimFrame* AnimFrameList::FindFrame(uint32_t n) const {
    int32_t position = -1;
    return FindFrameIndex(n, position) ? frames[size_t(position)].get() : nullptr;
}

// The position is written whenever some frame covers n, even if the answer is false because that
// frame began earlier.
bool AnimFrameList::IsFrameStart(uint32_t n, int32_t* position) const {
    int32_t found = -1;
    if (!FindFrameIndex(n, found)) {
        return false;
    }
    if (position != nullptr) {
        *position = found;
    }
    return frames[size_t(found)]->frameNumber == n;
}

void AnimFrameList::GetCanvasSize(int32_t& width, int32_t& height) const {
    width = canvasWidth;
    height = canvasHeight;
}

int32_t AnimFrameList::GetShownFrameLayerStack() const {
    const AnimFrame* frame = GetShownFrame();
    return frame != nullptr ? frame->layerStackIndex : -1;
}

omString::IString AnimFrameList::GetShownFrameLayerName(int32_t layerIndex) const {
    const int32_t stack = GetShownFrameLayerStack();
    return stack >= 0 ? pm().GetLayerName(layerIndex, stack) : omString::IString();
}

int32_t AnimFrameList::BackgroundLayerStack() const {
    return backgroundFrame ? backgroundFrame->layerStackIndex : -1;
}

omString::IString AnimFrameList::GetBackgroundLayerName(int32_t layerIndex) const {
    const int32_t stack = BackgroundLayerStack();
    return stack >= 0 ? pm().GetLayerName(layerIndex, stack) : omString::IString();
}

// Refreshes the kept colour from the background stack, and falls back to the last one known when
// there is no such stack. The reference is to a member, so a later call can change what it shows.
const PaintColor& AnimFrameList::GetBackgroundColor() {
    const int32_t stack = BackgroundLayerStack();
    if (stack >= 0) {
        if (const PaintColor* color = pm().GetBackgroundColor(stack)) {
            backgroundColor = *color;
        }
    }
    return backgroundColor;
}

// Both switches must be on: the list's own and the visibility kept by the stack.
bool AnimFrameList::IsBackgroundShown() const {
    const int32_t stack = BackgroundLayerStack();
    return stack >= 0 && showBackground && pm().IsBackgroundVisible(stack);
}

// ---- capacity -------------------------------------------------------------------------------------------

bool AnimFrameList::CanInsertFrame(uint32_t n) const {
    // Inserting also needs spare length, so an animation already at the limit refuses whatever n
    // is. CanAddFrameAt looks instead for a number at which no frame starts.
    return n <= frameLimit() && animationLength < frameLimit();
}

bool AnimFrameList::CanAddFrameAt(uint32_t n) const {
    return n <= frameLimit() && !IsFrameStart(n);
}

// Counts the new frames that fit from n on. With limit 10, frames 1, 3, 8 and n = 3, there are 8
// numbers from 3 to 10; frame 8 still needs one and frame 3 keeps its own, which leaves 6,
// starting at 4 and inserted at position 2.
uint32_t AnimFrameList::InsertCapacity(uint32_t n, uint32_t* first, int32_t* position) const {
    const uint32_t limit = frameLimit();
    if (n > limit) {
        return 0;
    }
    // Zero asks for the place after the last frame. If that frame stands at the limit, n becomes
    // limit + 1 and the capacity works out as 0.
    if (n == 0) {
        n = frames.empty() ? 1 : frames.back()->frameNumber + 1;
    }
    int32_t shown = -1;
    const bool hasShown = FindFrameIndex(n, shown);
    int32_t insertAt = hasShown ? shown + 1 : 0;
    uint32_t start = n;
    // Signed and wide, so the subtractions below may pass under zero and be turned into 0 at the
    // end instead of wrapping.
    int64_t capacity = int64_t(limit) - int64_t(n) + 1;
    if (hasShown) {
        capacity -= int64_t(FrameCount() - insertAt);
        if (frames[size_t(shown)]->frameNumber == n) {
            capacity -= 1;
            start = n + 1;
        }
    }
    if (first != nullptr) {
        *first = start;
    }
    if (position != nullptr) {
        *position = insertAt;
    }
    return capacity > 0 ? static_cast<uint32_t>(capacity) : 0u;
}

// A push needs a gap behind position or a last frame below the limit. With limit 5 and position 0,
// frames 1, 2, 4, 5 have room between 2 and 4, while 3, 4, 5 have none. The list must not be
// empty, since the last frame is read without a test; callers make sure by finding a frame first.
bool AnimFrameList::HasPushRoom(int32_t position) const {
    for (size_t i = size_t(position) + 1; i < frames.size(); ++i) {
        if (frames[i]->frameNumber > frames[i - 1]->frameNumber + 1) {
            return true;
        }
    }
    return frames.back()->frameNumber < frameLimit();
}

bool AnimFrameList::CanDuplicateFrame(uint32_t n) const {
    int32_t position = -1;
    if (n > frameLimit() || frames.empty() || !FindFrameIndex(n, position)) {
        return false;
    }
    return HasPushRoom(position);
}

// Just a pushing move to a later number can run out of room, so the others pass once both numbers
// are within the limit.
bool AnimFrameList::CanMoveFrame(uint32_t from, uint32_t to, bool push) const {
    if (from > frameLimit() || to > frameLimit()) {
        return false;
    }
    int32_t position = -1;
    if (!push || from >= to || !FindFrameIndex(to, position)) {
        return true;
    }
    return HasPushRoom(position);
}

// ---- settings -------------------------------------------------------------------------------------------

void AnimFrameList::Configure(int32_t width, int32_t height, uint32_t length, int32_t rate) {
    canvasWidth = width;
    canvasHeight = height;
    animationLength = length;
    frameRate = rate;
    // The view range is shortened to fit but not stretched: length 24 cuts an end of 40 to 24 and
    // leaves 10 alone. Comparing as 64-bit keeps a negative end from being read as a huge unsigned
    // number.
    if (int64_t(length) < int64_t(viewRangeEnd)) {
        viewRangeEnd = static_cast<int32_t>(length);
    }
}

// Updates the frame whose stack is current, either the background or the shown frame. If the
// current stack is neither, nothing is touched.
void AnimFrameList::SyncFrameCaches(bool flush, bool dropOnion, bool takeViewImage) {
    const int32_t current = pm().GetCurrentLayerStackIndex();
    if (current < 0) {
        return;
    }
    if (current == BackgroundLayerStack()) {
        RefreshFrameComposite(backgroundFrame.get(), flush, takeViewImage);
        backgroundViewImage.Drop();
        return;
    }
    AnimFrame* shown = GetShownFrame();
    if (shown != nullptr && shown->layerStackIndex == current) {
        RefreshFrameComposite(shown, flush, takeViewImage);
        if (dropOnion) {
            DropOnionCaches();
        }
    }
}

// The picture is read from the current stack but the version from the frame's own, so the two must
// be the same stack. SyncFrameCaches checks that before calling.
void AnimFrameList::RefreshFrameComposite(AnimFrame* frame, bool flush, bool takeViewImage) {
    if (frame == nullptr) {
        return;
    }
    PaintManager& manager = pm();
    const int32_t current = manager.GetCurrentLayerStackIndex();
    // The brush preview under a hovering pen is drawn into the composite and taken out only by the pen's
    // next move, on whatever stack is current by then: the frame's picture is made of its layers alone.
    // The stack keeps the preview's box, so that the next move still repaints it on the screen.
    bool previewShown = false;
    if (LayerStack* live = manager.GetLayerStack(current)) {
        const ilTile preview = live->GetStrokeRectClipped();
        if (!preview.isEmpty()) {
            live->InvalidateRect(preview);
            previewShown = true;
        }
    }
    if (flush || previewShown) {
        // Pending layer changes reach the composite without the host redrawing meanwhile.
        const bool hostDraws = manager.IsHostDrawingStack(current);
        manager.SetLayerStackRedrawMode(current, false, true);
        manager.RefreshLayerStack(false, false, current, false);
        manager.SetLayerStackRedrawMode(current, hostDraws, true);
    }
    ilImage* source = manager.GetLayerStackImage(PaintManager::kCurrent);
    const LayerStack* stack = frame->layerStackIndex >= 0 ? manager.GetLayerStack(frame->layerStackIndex) : nullptr;
    if (source == nullptr || stack == nullptr) {
        return;
    }
    // Read after the refresh above, so that the number matches the picture taken. An unchanged
    // count keeps the old copy; a new one also drops the flattened and onion images.
    const int32_t version = stack->GetChangeCount();
    if (!frame->compositeImage || frame->compositeVersion != version) {
        frame->compositeVersion = version;
        frame->compositeImage = om::RefPtr<ilImage>(new ilSmartImage(source));
        frame->flattenedImage.reset();
        frame->onionImage.reset();
    }
    if (takeViewImage) {
        // The resample modes are stored with the picture because they come from the view transform
        // in force when it was rendered. If the display render is of another image type, the old
        // view image stays.
        if (auto* view = dynamic_cast<ilKVMemoryImg*>(manager.RenderLayerStackDisplay(PaintManager::kCurrent, true))) {
            int32_t modeY = 0, modeX = 0;
            GetViewResampleModes(manager.GetViewTransform(PaintManager::kCurrent), modeY, modeX);
            frame->onionImage.reset();
            frame->viewImage.image = om::RefPtr<ilImage>(new ilSmartImage(view));
            frame->viewImage.modeY = modeY;
            frame->viewImage.modeX = modeX;
        }
    }
}

void AnimFrameList::DeleteAllFrames() {
    PaintManager& manager = pm();
    // Suspended so that deleting stacks leaves no undo steps. The earlier setting is restored at
    // the end, which keeps a suspension begun by the caller in force.
    const bool previous = manager.SetUndoSuspended(true);
    for (const om::RefPtr<AnimFrame>& frame : frames) {
        if (frame->layerStackIndex >= 0) {
            manager.DeleteLayerStackQuietly(frame->layerStackIndex);
        }
    }
    frames.clear();
    currentFrameNumber = 1;
    // A background stack the list does not own is left alone. Setting the index to -1 keeps a
    // second call, such as the one from the destructor, from deleting it again.
    if (ownedBackgroundStack != -1) {
        manager.DeleteLayerStackQuietly(ownedBackgroundStack);
        ownedBackgroundStack = -1;
    }
    manager.SetUndoSuspended(previous);
}

// ---- helpers --------------------------------------------------------------------------------------------

bool AnimFrameList::Recording(bool recordUndo) const {
    return recordUndo && pm().IsUndoEnabled() && GetPntUndoDatabase() != nullptr;
}

void AnimFrameList::EmitFramesChanged(const std::vector<uint32_t>& numbers) {
    framesChanged.emitArgs<uint32_t, const std::vector<uint32_t>&>(currentFrameNumber, numbers);
}

void AnimFrameList::EmitEditLayer(int32_t stack, int32_t layer) {
    editLayerChanged.emitArgs<int32_t, int32_t>(stack, layer);
}

void AnimFrameList::BindFrameDisplay(void* host, int32_t stack) {
    PaintManager& manager = pm();
    if (host != nullptr) {
        manager.BindDisplayBitmap(host, stack);
    }
    // The frame draws into the display pixels of the background frame, as the canvas window bound them
    // last (they move with each resize of the window), so that every frame draws in the same place.
    const LayerStack* background = manager.GetLayerStack(BackgroundLayerStack());
    // The background frame's own stack cannot borrow its binding from itself, so it goes on to the
    // list's stored display bitmap, as does any stack while the background has none bound.
    if (background != nullptr && background->bitmapBound != 0 && stack != BackgroundLayerStack()) {
        const int32_t size[2] = {background->bitmapWidth, background->bitmapHeight};
        const int32_t offset[2] = {background->viewOffsetX, background->viewOffsetY};
        const int32_t viewSize[2] = {background->viewWidth, background->viewHeight};
        manager.IsDisplayBitmapBound(background->boundBitmap, size, offset, viewSize, stack);
    } else if (displayBitmap != nullptr) {
        const int32_t size[2] = {displayWidth, displayHeight};
        const int32_t offset[2] = {displayOffsetX, displayOffsetY};
        manager.IsDisplayBitmapBound(displayBitmap, size, offset, displayViewSize, stack);
    }
}

// The old view and host are read before the switch, because afterwards the current stack is the
// new one. Redraw is off while the layer is chosen and the stack refreshed, then on. A negative
// layer leaves the stack's own choice.
void AnimFrameList::BringIntoView(int32_t stack, bool copyView, int32_t layer) {
    PaintManager& manager = pm();
    Transform2D view;
    bool haveView = false;
    if (copyView) {
        if (const Transform2D* current = manager.GetViewTransform(PaintManager::kCurrent)) {
            view = *current;
            haveView = true;
        }
    }
    void* host = manager.GetCurrentLayerStackView();
    manager.SetCurrentLayerStack(stack);
    if (haveView) {
        manager.SetViewTransform(view, stack);
    }
    BindFrameDisplay(host, stack);
    manager.SetLayerStackRedrawMode(stack, false, true);
    if (layer >= 0) {
        manager.SetCurrentLayer(layer, stack, true, false, true);
    }
    manager.RefreshLayerStack(true, true, stack, true);
    manager.SetLayerStackRedrawMode(stack, true, true);
}

// Moves frames up until the numbers rise strictly again. From position 2, frames 1, 4, 4, 5, 9
// become 1, 4, 5, 6, 9 and changed receives 5 and 6; 9 already exceeds 6, which ends the loop.
// Position 0 is raised to 1 as the first frame has no predecessor. The limit is not tested here,
// so ask HasPushRoom beforehand.
void AnimFrameList::PushFrom(size_t position, std::vector<uint32_t>* changed) {
    for (size_t i = std::max<size_t>(position, 1); i < frames.size(); ++i) {
        if (frames[i]->frameNumber > frames[i - 1]->frameNumber) {
            break;
        }
        frames[i]->frameNumber = frames[i - 1]->frameNumber + 1;
        if (changed != nullptr) {
            changed->push_back(frames[i]->frameNumber);
        }
        animationLength = std::max(animationLength, frames[i]->frameNumber);
    }
}

// Undo records about this list may refer to the stacks deleted here, so they are dropped as soon
// as one stack has gone. The frames keep their old indexes and must not be used for lookups
// afterwards.
void AnimFrameList::DeleteStacksOf(const AnimFrameArray& removed) {
    bool freed = false;
    for (const om::RefPtr<AnimFrame>& frame : removed) {
        if (frame->layerStackIndex >= 0) {
            pm().DeleteLayerStackQuietly(frame->layerStackIndex);
            freed = true;
        }
    }
    if (freed) {
        DropFrameRecords();
    }
}

void AnimFrameList::DropFrameRecords() {
    PntUndoList* db = GetPntUndoDatabase();
    if (db == nullptr) {
        return;
    }
    // Handles are collected first because flushing changes the entries being walked. Records of
    // other kinds, or about another list, stay.
    std::vector<int> handles;
    for (const om::RefPtr<PntUndoOper>& record : db->GetEntries()) {
        if (const auto* frameRecord = dynamic_cast<const AnimUndoOper*>(record.get());
            frameRecord != nullptr && frameRecord->IsAbout(this)) {
            handles.push_back(record->GetUndoHandle());
        }
    }
    // Each record dies in its own state and so deletes just the stacks it owns (none of the live list's).
    for (int handle : handles) {
        db->FlushUndoDatabase(handle, false);
    }
}
