// The frame editing operations: add, insert a number, delete, clear, duplicate, move and set the length.
// Each keeps the numbering invariants, refuses at the frame limit, moves the edited stack and records one
// undo record when asked.
#include <algorithm>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Frames/AnimUndoOper.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "PaintManager/PntUndoDatabase.h"

namespace {

using paint_manager_access::pm;

// The caller passes a newly allocated record and keeps no pointer to it. The RefPtr takes hold
// before Add is called, so the record has an owner for the whole call.
void addRecord(PntUndoOper* record) {
    om::RefPtr<PntUndoOper> keep(record);
    GetPntUndoDatabase()->Add(keep);
}

// Both ends are included, and a first above last gives an empty list: 3 to 5 gives 3, 4, 5, while
// 5 to 4 gives nothing. For a first of 1 or more, the test n >= first also ends the loop when last
// is the largest uint32_t and n wraps to 0.
std::vector<uint32_t> numberRange(uint32_t first, uint32_t last) {
    std::vector<uint32_t> numbers;
    for (uint32_t n = first; n >= first && n <= last; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

}  // namespace

// A stack of -1 asks for a new layer stack over the background; any other value goes into the
// frame as it is. There is no GoToFrame call here: CreateFrameLayerStack already leaves its new
// stack current, so only the frame number has to be set.
bool AnimFrameList::AddFrame(uint32_t n, int32_t stack, ilImage* image, bool recordUndo, bool notify) {
    PaintManager& manager = pm();
    // Zero stands for the number after the current one, or for 1 while the list is empty.
    if (n == 0) {
        n = frames.empty() ? 1 : currentFrameNumber + 1;
    }
    if (!CanAddFrameAt(n)) {
        return false;
    }
    // This has to be read before a stack is created, because CreateFrameLayerStack makes the new
    // stack current and the undo record needs the one edited before.
    const int32_t beforeStack = manager.GetCurrentLayerStackIndex();
    if (stack == -1) {
        const int32_t background = BackgroundLayerStack();
        const LayerStack* backgroundStack = background >= 0 ? manager.GetLayerStack(background) : nullptr;
        if (backgroundStack == nullptr || manager.GetLayerStackView(background) == nullptr) {
            return false;
        }
        // The caches are brought up to date while the old stack is still the current one.
        SyncFrameCaches(true, true, true);
        stack = CreateFrameLayerStack(background);
        if (stack == -1) {
            return false;
        }
    }
    const bool recording = Recording(recordUndo);
    AnimFrameSnapshot before;
    if (recording) {
        TakeSnapshot(before);
    }
    om::RefPtr<AnimFrame> frame(new AnimFrame());
    frame->layerStackIndex = stack;
    frame->frameNumber = n;
    int32_t shown = -1;
    FindFrameIndex(n, shown);
    // FindFrameIndex yields the frame whose hold covers n, or -1 in front of the first, so shown +
    // 1 keeps the list ordered by start number. With frames starting at 1 and 5, adding 3 finds
    // index 0 and inserts at index 1, which gives 1, 3, 5.
    frames.insert(frames.begin() + (shown + 1), frame);
    animationLength = std::max(animationLength, n);
    if (image != nullptr) {
        frame->compositeImage = om::RefPtr<ilImage>(new ilSmartImage(image));
    }
    const uint32_t old = currentFrameNumber;
    currentFrameNumber = n;
    if (recording) {
        AnimFrameSnapshot after;
        TakeSnapshot(after);
        addRecord(new AnimFrameAddUndoOper(this, {beforeStack, -2}, {stack, -2}, frame.get(), {}, before, after));
    } else {
        // RestoreSnapshot replaces the whole list, so a snapshot taken before this addition would
        // lose the new frame if it were restored later.
        DropFrameRecords();
    }
    if (notify) {
        if (n != old) {
            currentFrameChanged.emitUInt(n);
        }
        EmitFramesChanged({n});
        EmitEditLayer(stack, 0);
    }
    return true;
}

// Inserting a number creates no frame. The frame shown at n is held one number longer and the
// frames behind it start one later. Frames at 1, 3 and 5 with length 6 and n = 3 become 1, 3 and 6
// with length 7, and the current number ends at 4.
bool AnimFrameList::InsertFrame(uint32_t n, bool recordUndo, bool notify) {
    PaintManager& manager = pm();
    if (n == 0) {
        n = frames.empty() ? 1 : currentFrameNumber + 1;
    }
    if (!CanInsertFrame(n)) {
        return false;
    }
    const int32_t beforeStack = manager.GetCurrentLayerStackIndex();
    const bool recording = Recording(recordUndo);
    AnimFrameSnapshot before;
    if (recording) {
        TakeSnapshot(before);
    }
    int32_t shown = -1;
    FindFrameIndex(n, shown);
    // The loop starts behind the frame shown at n, so that frame keeps its start. With no frame at
    // or before n, shown is -1 and the whole list moves.
    for (size_t i = size_t(shown + 1); i < frames.size(); ++i) {
        ++frames[i]->frameNumber;
    }
    currentFrameNumber = n;
    ++animationLength;
    // Inserting at the number after the last one must not leave the current number beyond the length.
    GoToFrame(std::min(n + 1, animationLength), false, true, true, -1, -2, true, true);
    const std::vector<uint32_t> changed = numberRange(currentFrameNumber, animationLength);
    if (recording) {
        AnimFrameSnapshot after;
        TakeSnapshot(after);
        addRecord(new AnimFrameReorderUndoOper(this, {beforeStack, -2}, {manager.GetCurrentLayerStackIndex(), -2},
                                               nullptr, changed, before, after));
    }
    if (notify) {
        EmitFramesChanged(changed);
    }
    return true;
}

// What is deleted depends on n. If a frame starts there, the frame goes but the numbering stays;
// if n is only held, the number itself goes. With frames at 1 and 4 and length 5, deleting 4
// leaves the frame at 1 and length 5, while deleting 2 gives frames at 1 and 3 and length 4.
bool AnimFrameList::DeleteFrame(uint32_t n, bool recordUndo) {
    PaintManager& manager = pm();
    if (n == 0) {
        n = currentFrameNumber;
    }
    if (n > animationLength || n == 0) {
        return false;
    }
    int32_t position = -1;
    const bool shown = FindFrameIndex(n, position);
    om::RefPtr<AnimFrame> frame = shown ? frames[size_t(position)] : om::RefPtr<AnimFrame>();
    // FindFrameIndex also finds a frame that started earlier and is merely held at n, so the start
    // number has to be compared as well.
    const bool removesFrame = frame && frame->frameNumber == n;
    if (removesFrame) {
        SyncFrameCaches(true, true, true);
    }
    const bool recording = Recording(recordUndo);
    AnimFrameSnapshot before;
    if (recording) {
        TakeSnapshot(before);
    }
    AnimFrameArray removed;
    if (removesFrame) {
        frames.erase(frames.begin() + position);
        removed.push_back(frame);
    } else {
        for (size_t i = size_t(position + 1); i < frames.size(); ++i) {
            --frames[i]->frameNumber;
        }
        --animationLength;
    }
    const int32_t beforeStack = manager.GetCurrentLayerStackIndex();
    const int32_t beforeLayer = manager.GetCurrentLayerIndex(PaintManager::kCurrent);
    // Deleting a held number while the last number is current would leave the current number one
    // past the end.
    if (animationLength < currentFrameNumber) {
        currentFrameNumber = animationLength;
    }
    // Both lookups in GoToFrame now run on the shortened list and find the same index. It is the
    // current stack, still that of the removed frame, that differs and makes it switch.
    GoToFrame(currentFrameNumber, false, false, true, -1, -2, true, true);
    // When the deleted number was the last one and only held, n now lies above the length and the
    // range is empty.
    const std::vector<uint32_t> changed = removesFrame ? std::vector<uint32_t>{n} : numberRange(n, animationLength);
    if (recording) {
        AnimFrameSnapshot after;
        TakeSnapshot(after);
        addRecord(new AnimFrameDeleteUndoOper(this, {beforeStack, beforeLayer},
                                              {manager.GetCurrentLayerStackIndex(), -2}, removed, changed, before,
                                              after));
    } else {
        // Without a record nothing will bring the removed frames back, so their stacks go now.
        // While recording, the stacks stay for the frames that undo restores.
        DeleteStacksOf(removed);
    }
    EmitFramesChanged(changed);
    return true;
}

// Only the frames go: the animation length and the current number stay as they were.
bool AnimFrameList::ClearFrames(bool recordUndo, bool notify) {
    PaintManager& manager = pm();
    if (frames.empty()) {
        return false;
    }
    SyncFrameCaches(true, true, true);
    const bool recording = Recording(recordUndo);
    AnimFrameSnapshot before;
    if (recording) {
        TakeSnapshot(before);
    }
    AnimFrameArray removed;
    removed.swap(frames);
    const int32_t beforeStack = manager.GetCurrentLayerStackIndex();
    const int32_t beforeLayer = manager.GetCurrentLayerIndex(PaintManager::kCurrent);
    // With the list empty no frame is found for any number, so GoToFrame falls back to the
    // background's stack. The stack and layer being left are therefore read just before it.
    GoToFrame(currentFrameNumber, false, false, true, -1, -2, true, true);
    std::vector<uint32_t> changed;
    for (const om::RefPtr<AnimFrame>& frame : removed) {
        changed.push_back(frame->frameNumber);
    }
    if (recording) {
        AnimFrameSnapshot after;
        TakeSnapshot(after);
        addRecord(new AnimFrameDeleteUndoOper(this, {beforeStack, beforeLayer},
                                              {manager.GetCurrentLayerStackIndex(), -2}, removed, changed, before,
                                              after));
    } else {
        DeleteStacksOf(removed);
    }
    if (notify) {
        EmitFramesChanged(changed);
    }
    return true;
}

// The new stack is filled first, the copy is then placed in the list, and GoToFrame comes last,
// once the numbers are settled.
void AnimFrameList::DuplicateFrame(uint32_t n, bool recordUndo) {
    PaintManager& manager = pm();
    if (n == 0) {
        n = currentFrameNumber;
    }
    if (!CanDuplicateFrame(n)) {
        return;
    }
    int32_t position = -1;
    FindFrameIndex(n, position);
    // The index is used without a check, so this relies on CanDuplicateFrame refusing a number at
    // which no frame is shown.
    om::RefPtr<AnimFrame> source = frames[size_t(position)];
    SyncFrameCaches(true, true, true);
    const bool recording = Recording(recordUndo);
    AnimFrameSnapshot before;
    if (recording) {
        TakeSnapshot(before);
    }
    const int32_t beforeStack = manager.GetCurrentLayerStackIndex();

    // Creating and filling the stack must not leave undo steps of their own, as the record at the
    // end covers the whole operation. Both ways out put the previous setting back.
    const bool previous = manager.SetUndoSuspended(true);
    const int32_t s = manager.CreateLayerStack(manager.GetCurrentLayerStackView());
    if (s < 0) {
        manager.SetUndoSuspended(previous);
        return;
    }
    if (LayerStack* sourceStack = manager.GetLayerStack(source->layerStackIndex)) {
        // The copy takes clones of the source's layers and shares its selection layer.
        manager.CopyLayerStackContents(s, source->layerStackIndex);
        if (LayerStack* copyStack = manager.GetLayerStack(s)) {
            copyStack->selectionLayer = sourceStack->selectionLayer;
        }
    }
    manager.SetUndoSuspended(previous);
    manager.SetLayerStackRedrawMode(s, true, true);

    om::RefPtr<AnimFrame> copy = AnimFrame::Clone(*source, true);
    // The clone's own stack index and number are overwritten, so that source and copy do not edit
    // the same stack.
    copy->layerStackIndex = s;
    // A copy made from the source's first number goes right behind it; one made from a held number
    // starts at that number and cuts the hold short. For a source at 3 held up to 6, duplicating 3
    // puts the copy at 4, and duplicating 5 puts it at 5.
    copy->frameNumber = source->frameNumber == n ? n + 1 : n;
    std::vector<uint32_t> changed{n, copy->frameNumber};
    const size_t next = size_t(position) + 1;
    if (next < frames.size()) {
        frames.insert(frames.begin() + ptrdiff_t(next), copy);
        // Only a copy at n + 1 can meet the next frame's start. With frames at 3 and 4,
        // duplicating 3 puts the copy at 4 and moves the old 4 to 5; PushFrom then deals with the
        // frames behind it.
        if (frames[next + 1]->frameNumber <= copy->frameNumber) {
            frames[next + 1]->frameNumber = copy->frameNumber + 1;
            changed.push_back(frames[next + 1]->frameNumber);
            animationLength = std::max(animationLength, frames[next + 1]->frameNumber);
            PushFrom(next + 2, &changed);
        }
    } else {
        frames.push_back(copy);
    }
    animationLength = std::max(animationLength, copy->frameNumber);
    // The copy is shown at its start, so its stack becomes the edited one; only while the background itself
    // is being edited does it stay so.
    const int32_t stack = backgroundEditMode && beforeStack == BackgroundLayerStack() ? beforeStack : s;
    // The caches were synchronised before the copy was made, so GoToFrame is told not to do it
    // again.
    GoToFrame(copy->frameNumber, false, true, true, stack, -2, false, true);
    if (recording) {
        AnimFrameSnapshot after;
        TakeSnapshot(after);
        addRecord(new AnimFrameDuplicateUndoOper(this, {beforeStack, -2}, {manager.GetCurrentLayerStackIndex(), -2},
                                                 copy.get(), changed, before, after));
    } else {
        DropFrameRecords();
    }
    EmitFramesChanged(changed);
}

// The move takes one of three ways: renumber in place, swap with the frame that starts at the
// target, or take the frame out and put it back in. In each of them the list stays ordered by
// start number.
bool AnimFrameList::MoveFrame(uint32_t from, uint32_t to, bool push, bool recordUndo) {
    PaintManager& manager = pm();
    if (to == 0 || from == to || !CanMoveFrame(from, to, push)) {
        return false;
    }
    int32_t e = -1;
    // Only a number at which a frame starts can be moved; a number that is merely held is refused.
    if (!FindFrameIndex(from, e) || frames[size_t(e)]->frameNumber != from) {
        return false;
    }
    om::RefPtr<AnimFrame> moved = frames[size_t(e)];
    int32_t t = -1;
    FindFrameIndex(to, t);
    const bool recording = Recording(recordUndo);
    AnimFrameSnapshot before;
    if (recording) {
        TakeSnapshot(before);
    }
    const int32_t beforeStack = manager.GetCurrentLayerStackIndex();
    // The order stays the same when the target lies within the moved frame's own hold, or between
    // the start of the frame before it and its own start. With frames at 1, 5 and 9, moving 5 to 7
    // or to 3 only changes its number.
    const bool renumberOnly =
        t == e || (t == e - 1 && (t == -1 || frames[size_t(t)]->frameNumber < to));
    std::vector<uint32_t> changed{std::min(from, to), std::max(from, to)};
    const bool startsAtTarget = t >= 0 && frames[size_t(t)]->frameNumber == to;
    if (renumberOnly) {
        moved->frameNumber = to;
    } else if (!push && startsAtTarget) {
        // Swap: the frame at the target takes the moved frame's place and start.
        std::swap(frames[size_t(e)], frames[size_t(t)]);
        frames[size_t(e)]->frameNumber = from;
        moved->frameNumber = to;
    } else {
        frames.erase(frames.begin() + e);
        int32_t shown = -1;
        // The erase may have shifted the positions, so the target is looked up again and t is no
        // longer used.
        FindFrameIndex(to, shown);
        // A frame that starts exactly at the target must end up behind the moved one. For frames
        // at 1 and 5, moving 1 to 5 finds index 0, steps back to -1 and inserts at 0; PushFrom
        // then starts at index 1, the frame that was there.
        if (shown >= 0 && frames[size_t(shown)]->frameNumber == to) {
            --shown;
        }
        moved->frameNumber = to;
        frames.insert(frames.begin() + (shown + 1), moved);
        changed.clear();
        // The old start is added in front of or behind the others so that the smaller of the two
        // numbers comes first.
        if (from < to) {
            changed.push_back(from);
        }
        changed.push_back(to);
        PushFrom(size_t(shown + 2), &changed);
        if (to < from) {
            changed.push_back(from);
        }
    }
    animationLength = std::max(animationLength, to);
    GoToFrame(to, false, true, true, -1, -2, true, true);
    if (recording) {
        AnimFrameSnapshot after;
        TakeSnapshot(after);
        addRecord(new AnimFrameReorderUndoOper(this, {beforeStack, -2}, {manager.GetCurrentLayerStackIndex(), -2},
                                               moved.get(), changed, before, after));
    }
    EmitFramesChanged(changed);
    return true;
}

void AnimFrameList::SetAnimationLength(uint32_t length, bool recordUndo, bool notify) {
    PaintManager& manager = pm();
    // A negative limit counts as 0; cast directly, it would turn into a huge unsigned number and
    // let any length pass.
    if (length == animationLength || length == 0 || length > static_cast<uint32_t>(std::max(maxAnimationFrames, 0))) {
        return;
    }
    SyncFrameCaches(true, true, true);
    const bool recording = Recording(recordUndo);
    AnimFrameSnapshot before;
    if (recording) {
        TakeSnapshot(before);
    }
    const uint32_t c = currentFrameNumber;
    const uint32_t old = animationLength;
    AnimFrameArray removed;
    if (length < old) {
        // The list is ordered by start number, so taking frames from the back until one starts
        // within the length finds all that must go. A frame that starts earlier but was held past
        // the new end stays.
        while (!frames.empty() && frames.back()->frameNumber > length) {
            removed.push_back(frames.back());
            frames.pop_back();
        }
        if (length < currentFrameNumber) {
            currentFrameNumber = length;
        }
    }
    animationLength = length;
    const int32_t beforeStack = manager.GetCurrentLayerStackIndex();
    if (currentFrameNumber != c) {
        // The number moved back inside the length; the edited stack follows it.
        const uint32_t target = currentFrameNumber;
        currentFrameNumber = c;
        // The caches were synchronised while the removed frames were still listed, so it is not
        // repeated here.
        GoToFrame(target, false, notify, notify, -1, -2, false, true);
    }
    // The range covers the numbers that were gained or lost: going from 10 to 7, or from 7 to 10,
    // reports 8 to 10.
    const std::vector<uint32_t> changed = numberRange(std::min(length, old) + 1, std::max(length, old));
    if (recording) {
        AnimFrameSnapshot after;
        TakeSnapshot(after);
        addRecord(new AnimFrameDeleteUndoOper(this, {beforeStack, -2}, {manager.GetCurrentLayerStackIndex(), -2},
                                              removed, changed, before, after));
    } else {
        DeleteStacksOf(removed);
    }
    if (notify) {
        EmitFramesChanged(changed);
    }
}

// Returns how many frames were added, which can be fewer than the sources when the capacity runs
// out. The list itself is not touched until all the stacks exist.
int32_t AnimFrameList::AddFrames(uint32_t n, const std::vector<AnimFrameSource>& sources, bool recordUndo,
                                 bool notify) {
    PaintManager& manager = pm();
    if (sources.empty()) {
        return 0;
    }
    uint32_t first = 0;
    int32_t position = 0;
    const uint32_t capacity = InsertCapacity(n, &first, &position);
    if (capacity == 0) {
        return 0;
    }
    const int32_t background = BackgroundLayerStack();
    if (background == -1 || manager.GetLayerStackView(background) == nullptr) {
        return 0;
    }
    const int32_t beforeStack = manager.GetCurrentLayerStackIndex();
    const int32_t beforeLayer = manager.GetCurrentLayerIndex(PaintManager::kCurrent);
    SyncFrameCaches(true, true, true);
    const bool recording = Recording(recordUndo);
    AnimFrameSnapshot before;
    if (recording) {
        TakeSnapshot(before);
    }
    const size_t count = std::min<size_t>(capacity, sources.size());
    AnimFrameArray added;
    int32_t lastLayer = -2;
    for (size_t i = 0; i < count; ++i) {
        const int32_t s = CreateFrameLayerStack(background);
        if (s == -1) {
            // The earlier stack and layer become current again before the stacks made so far are
            // deleted. The frame list needs no repair, since nothing has been inserted yet.
            manager.SetCurrentLayerStack(beforeStack);
            manager.SetCurrentLayer(beforeLayer, beforeStack, true, false, true);
            DeleteStacksOf(added);
            return 0;
        }
        LayerStack* stack = manager.GetLayerStack(s);
        // A value of -2 means that no layer of this stack was filled. It is reset for each source,
        // so the undo record gets the state of the last one.
        lastLayer = -2;
        const std::vector<AnimFrameSource::LayerEntry>& entries = sources[i].layers;
        for (size_t j = 0; j < entries.size(); ++j) {
            // Entries go to the layers from index 1 upwards, and the first missing layer ends the
            // filling.
            Layer* layer = stack->LayerAt(int32_t(j + 1), true);
            if (layer == nullptr) {
                break;
            }
            if (entries[j].image) {
                layer->SetColorImage(entries[j].image.get());
            }
            layer->SetPosition(float(entries[j].x), float(entries[j].y));
            lastLayer = int32_t(j + 1);
        }
        // This has to come before the composite is chosen, because the fallback reads the image of
        // whichever stack is current. It also leaves the last new stack in view, so no GoToFrame
        // follows.
        BringIntoView(s, true, lastLayer == -2 ? -1 : std::min(lastLayer, manager.GetLayerCount(s, true)));
        om::RefPtr<AnimFrame> frame(new AnimFrame());
        frame->layerStackIndex = s;
        frame->frameNumber = first + uint32_t(i);
        ilImage* composite = sources[i].composite ? sources[i].composite.get()
                                                  : manager.GetLayerStackImage(PaintManager::kCurrent);
        if (composite != nullptr) {
            frame->compositeImage = om::RefPtr<ilImage>(new ilSmartImage(composite));
        }
        added.push_back(frame);
    }
    frames.insert(frames.begin() + position, added.begin(), added.end());
    std::vector<uint32_t> pushed;
    // The first old frame behind the new block now sits at position + count, and the pushing
    // starts there.
    PushFrom(size_t(position) + count, &pushed);
    animationLength = std::max(animationLength, frames.back()->frameNumber);
    const uint32_t old = currentFrameNumber;
    // The last new frame becomes the current one: with first = 4 and three frames added, that is
    // 6.
    currentFrameNumber = first + uint32_t(count) - 1;
    const int32_t lastStack = added.back()->layerStackIndex;
    if (recording) {
        AnimFrameSnapshot after;
        TakeSnapshot(after);
        addRecord(new AnimFrameAddUndoOper(this, {beforeStack, beforeLayer}, {lastStack, lastLayer},
                                           added.back().get(), added, before, after));
    } else {
        DropFrameRecords();
    }
    if (notify) {
        if (currentFrameNumber != old) {
            currentFrameChanged.emitUInt(currentFrameNumber);
        }
        // The pushed frames are counted as following the new ones without a gap: first = 4 with
        // three added and two pushed reports 4 to 8.
        const std::vector<uint32_t> changed = numberRange(first, first + uint32_t(count + pushed.size()) - 1);
        EmitFramesChanged(changed);
        EmitEditLayer(lastStack, 0);
    }
    return int32_t(count);
}
