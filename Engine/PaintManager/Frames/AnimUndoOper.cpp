/*
 * Replays edits of the flipbook's frame list for undo and redo. The add, delete, duplicate and
 * reorder records hold clones of the list from before and after the edit and hand one of them to
 * AnimFrameList::RestoreSnapshot. The switch record only navigates again, and the modify record
 * copies a saved frame into the live one. Each snapshot restore also notes in undone which side is
 * now in force, and the add, delete and duplicate destructors read that flag to decide whether the
 * record has to delete layer stacks.
 */
#include "PaintManager/Frames/AnimUndoOper.h"

#include <utility>

#include "PaintManager/Manager/PaintManager.h"

namespace {

// Clones every frame, so later renumbering of the live frames cannot change a recorded state. The
// clones keep the source's serial and refer to the same layer stacks, because only the index is
// copied. Entries of source must not be null, and whatever target held before is dropped.
void cloneInto(const AnimFrameSnapshot& source, AnimFrameSnapshot& target) {
    target.currentFrameNumber = source.currentFrameNumber;
    target.animationLength = source.animationLength;
    target.frames.clear();
    target.frames.reserve(source.frames.size());
    for (const om::RefPtr<AnimFrame>& frame : source.frames) {
        target.frames.push_back(AnimFrame::Clone(*frame, false));
    }
}

// Deletes the stack the frame names at this moment and leaves the frame object alone. A null frame
// or a negative index, meaning no stack, is skipped.
void deleteStack(const AnimFrame* frame) {
    if (frame != nullptr && frame->layerStackIndex >= 0) {
        PaintManager::Instance().DeleteLayerStackQuietly(frame->layerStackIndex);
    }
}

omString::IString nameOf(const char* name) {
    return omString::IString(name, omString::kLocaleEncoding);
}

}  // namespace

AnimUndoOper::AnimUndoOper(AnimFrameList* frameList, AnimSelection beforeSelection, AnimSelection afterSelection)
    : PntUndoOper("AnimFrameOper"), list(frameList), before(beforeSelection), after(afterSelection) {}

AnimUndoOper::~AnimUndoOper() = default;

om::RefPtr<AnimFrame> AnimUndoOper::GetFrame() {
    return {};
}

// sizeof is fixed at compile time, so a derived record reports its own size only by overriding
// this. Heap memory behind the record, such as snapshot frames and number lists, is not counted.
std::int64_t AnimUndoOper::ObjectSize() const {
    return sizeof(AnimUndoOper);
}

AnimSnapshotUndoOper::AnimSnapshotUndoOper(AnimFrameList* frameList, AnimSelection beforeSelection,
                                           AnimSelection afterSelection, const AnimFrameSnapshot& beforeSnapshot,
                                           const AnimFrameSnapshot& afterSnapshot, std::vector<uint32_t> numbers,
                                           const char* name)
    : AnimUndoOper(frameList, beforeSelection, afterSelection), changed(std::move(numbers)) {
    (void)name;
    // Both states are cloned here, so the caller may change or drop its own snapshots afterwards.
    cloneInto(beforeSnapshot, beforeState);
    cloneInto(afterSnapshot, afterState);
}

// Releasing the cloned frames leaves their stacks untouched, since a frame's destructor never
// deletes its stack. Stacks are deleted only by the derived destructors, which run before this
// one.
AnimSnapshotUndoOper::~AnimSnapshotUndoOper() = default;

// Restores list contents and selection together from the same side. The changed numbers are passed
// in both directions, so a derived record has to have them ready before calling this.
void AnimSnapshotUndoOper::Restore(bool toBefore, const AnimFrameArray& rebind) {
    if (toBefore) {
        list->RestoreSnapshot(beforeState, before.stack, before.layer, changed, rebind);
    } else {
        list->RestoreSnapshot(afterState, after.stack, after.layer, changed, rebind);
    }
    // Set on every restore, because stack ownership changes hands each time. For a delete record,
    // Undo gives true and the list owns the frames again, while a following Redo gives false and
    // the record owns them once more.
    undone = toBefore;
}

// ---- add ------------------------------------------------------------------------------------------------

AnimFrameAddUndoOper::AnimFrameAddUndoOper(AnimFrameList* frameList, AnimSelection beforeSelection,
                                           AnimSelection afterSelection, AnimFrame* addedFrame,
                                           const AnimFrameArray& addedFrames, const AnimFrameSnapshot& beforeSnapshot,
                                           const AnimFrameSnapshot& afterSnapshot)
    : AnimSnapshotUndoOper(frameList, beforeSelection, afterSelection, beforeSnapshot, afterSnapshot, {},
                           "AnimFrameAdd"),
      frame(addedFrame), added(addedFrames) {}

// While the addition is undone the added frames are outside the live list, so the stacks would be
// left without an owner if the record did not delete them. In the done state the list owns them
// and they must stay.
AnimFrameAddUndoOper::~AnimFrameAddUndoOper() {
    if (!undone) {
        return;
    }
    // The single frame counts only when there is no batch, so a frame that is also in added does
    // not have its stack deleted twice.
    if (added.empty()) {
        deleteStack(frame.get());
    }
    for (const om::RefPtr<AnimFrame>& each : added) {
        deleteStack(each.get());
    }
}

// Reads the starts from the held frames themselves. A batch starting at 5, 6 and 7 gives {5, 6,
// 7}; a single frame at 5 with no batch gives {5}; with neither the result is empty.
std::vector<uint32_t> AnimFrameAddUndoOper::AddedNumbers() const {
    std::vector<uint32_t> numbers;
    if (added.empty()) {
        if (frame) {
            numbers.push_back(frame->frameNumber);
        }
    }
    for (const om::RefPtr<AnimFrame>& each : added) {
        numbers.push_back(each->frameNumber);
    }
    return numbers;
}

void AnimFrameAddUndoOper::Undo(bool* refresh) {
    // The constructor passes an empty number list, so it is filled here, before Restore hands it
    // to the list.
    changed = AddedNumbers();
    // A null frame gives an empty array rather than an array with one null entry.
    Restore(true, frame ? AnimFrameArray{frame} : AnimFrameArray{});
    *refresh = true;
}

void AnimFrameAddUndoOper::Redo(bool* refresh) {
    changed = AddedNumbers();
    Restore(false, frame ? AnimFrameArray{frame} : AnimFrameArray{});
    *refresh = true;
}

omString::IString AnimFrameAddUndoOper::GetName() {
    return nameOf("AnimFrameAdd");
}

std::int64_t AnimFrameAddUndoOper::ObjectSize() const {
    return sizeof(AnimFrameAddUndoOper);
}

// ---- delete ---------------------------------------------------------------------------------------------

AnimFrameDeleteUndoOper::AnimFrameDeleteUndoOper(AnimFrameList* frameList, AnimSelection beforeSelection,
                                                 AnimSelection afterSelection, const AnimFrameArray& removedFrames,
                                                 std::vector<uint32_t> numbers,
                                                 const AnimFrameSnapshot& beforeSnapshot,
                                                 const AnimFrameSnapshot& afterSnapshot)
    : AnimSnapshotUndoOper(frameList, beforeSelection, afterSelection, beforeSnapshot, afterSnapshot,
                           std::move(numbers), "AnimFrameDelete"),
      removed(removedFrames) {}

// The reverse of the add record: in the done state the removed frames belong to this record and
// their stacks go with it. After an undo they are back in the list, and deleting the stacks would
// take them from live frames.
AnimFrameDeleteUndoOper::~AnimFrameDeleteUndoOper() {
    if (undone) {
        return;
    }
    for (const om::RefPtr<AnimFrame>& each : removed) {
        deleteStack(each.get());
    }
}

void AnimFrameDeleteUndoOper::Undo(bool* refresh) {
    Restore(true, removed);
    *refresh = true;
}

void AnimFrameDeleteUndoOper::Redo(bool* refresh) {
    Restore(false, removed);
    *refresh = true;
}

omString::IString AnimFrameDeleteUndoOper::GetName() {
    return nameOf("AnimFrameDelete");
}

std::int64_t AnimFrameDeleteUndoOper::ObjectSize() const {
    return sizeof(AnimFrameDeleteUndoOper);
}

// ---- duplicate ------------------------------------------------------------------------------------------

AnimFrameDuplicateUndoOper::AnimFrameDuplicateUndoOper(AnimFrameList* frameList, AnimSelection beforeSelection,
                                                       AnimSelection afterSelection, AnimFrame* copyFrame,
                                                       std::vector<uint32_t> numbers,
                                                       const AnimFrameSnapshot& beforeSnapshot,
                                                       const AnimFrameSnapshot& afterSnapshot)
    : AnimSnapshotUndoOper(frameList, beforeSelection, afterSelection, beforeSnapshot, afterSnapshot,
                           std::move(numbers), "AnimFrameDuplicate"),
      copy(copyFrame) {}

// The copy follows the add rule: its stack belongs to the record only while the duplication is
// undone.
AnimFrameDuplicateUndoOper::~AnimFrameDuplicateUndoOper() {
    if (undone) {
        deleteStack(copy.get());
    }
}

void AnimFrameDuplicateUndoOper::Undo(bool* refresh) {
    Restore(true, AnimFrameArray{copy});
    *refresh = true;
}

void AnimFrameDuplicateUndoOper::Redo(bool* refresh) {
    Restore(false, AnimFrameArray{copy});
    *refresh = true;
}

omString::IString AnimFrameDuplicateUndoOper::GetName() {
    return nameOf("AnimFrameDuplicate");
}

std::int64_t AnimFrameDuplicateUndoOper::ObjectSize() const {
    return sizeof(AnimFrameDuplicateUndoOper);
}

// ---- reorder --------------------------------------------------------------------------------------------

AnimFrameReorderUndoOper::AnimFrameReorderUndoOper(AnimFrameList* frameList, AnimSelection beforeSelection,
                                                   AnimSelection afterSelection, AnimFrame* movedFrame,
                                                   std::vector<uint32_t> numbers,
                                                   const AnimFrameSnapshot& beforeSnapshot,
                                                   const AnimFrameSnapshot& afterSnapshot)
    : AnimSnapshotUndoOper(frameList, beforeSelection, afterSelection, beforeSnapshot, afterSnapshot,
                           std::move(numbers), "AnimFrameReorder"),
      frame(movedFrame) {}

// A move neither creates nor removes a frame, so the stacks stay with the list in both states and
// there is nothing to delete here.
AnimFrameReorderUndoOper::~AnimFrameReorderUndoOper() = default;

void AnimFrameReorderUndoOper::Undo(bool* refresh) {
    Restore(true, frame ? AnimFrameArray{frame} : AnimFrameArray{});
    *refresh = true;
}

void AnimFrameReorderUndoOper::Redo(bool* refresh) {
    Restore(false, frame ? AnimFrameArray{frame} : AnimFrameArray{});
    *refresh = true;
}

omString::IString AnimFrameReorderUndoOper::GetName() {
    return nameOf("AnimFrameReorder");
}

std::int64_t AnimFrameReorderUndoOper::ObjectSize() const {
    return sizeof(AnimFrameReorderUndoOper);
}

// ---- switch ---------------------------------------------------------------------------------------------

AnimFrameSwitchUndoOper::AnimFrameSwitchUndoOper(AnimFrameList* frameList, AnimSelection beforeSelection,
                                                 AnimSelection afterSelection, uint32_t from, uint32_t to)
    : AnimUndoOper(frameList, beforeSelection, afterSelection), fromFrame(from), toFrame(to) {}

AnimFrameSwitchUndoOper::~AnimFrameSwitchUndoOper() = default;

// Recording is off in this call, as replaying a switch must not add another switch record. For a
// switch from 3 to 7, Undo goes to 3 with the selection from before and Redo goes to 7 with the
// one from after.
void AnimFrameSwitchUndoOper::Undo(bool* refresh) {
    list->GoToFrame(fromFrame, false, true, true, before.stack, before.layer, true, true);
    *refresh = true;
}

void AnimFrameSwitchUndoOper::Redo(bool* refresh) {
    list->GoToFrame(toFrame, false, true, true, after.stack, after.layer, true, true);
    *refresh = true;
}

omString::IString AnimFrameSwitchUndoOper::GetName() {
    return nameOf("AnimFrameSwitch");
}

std::int64_t AnimFrameSwitchUndoOper::ObjectSize() const {
    return sizeof(AnimFrameSwitchUndoOper);
}

// ---- modify ---------------------------------------------------------------------------------------------

AnimFrameModifyUndoOper::AnimFrameModifyUndoOper(AnimFrameList* frameList, AnimSelection beforeSelection,
                                                 AnimSelection afterSelection, uint32_t number,
                                                 om::RefPtr<AnimFrame> beforeRecord, om::RefPtr<AnimFrame> afterRecord)
    : AnimUndoOper(frameList, beforeSelection, afterSelection), frameNumber(number),
      beforeFrame(std::move(beforeRecord)), afterFrame(std::move(afterRecord)) {}

// The saved frames are only released; their stacks are not this record's to delete.
AnimFrameModifyUndoOper::~AnimFrameModifyUndoOper() = default;

// Finds the frame shown at frameNumber, which need not start there: with starts 1 and 5, number 3
// finds the frame at 1. The saved state is copied into the existing object, so its place in the
// list stays the same. CopyFrom also brings back the start number, which therefore has to fit
// between the neighbouring starts.
void AnimFrameModifyUndoOper::Undo(bool* refresh) {
    if (AnimFrame* shown = list->FindFrame(frameNumber); shown != nullptr && beforeFrame) {
        shown->CopyFrom(*beforeFrame);
    }
    *refresh = true;
}

// Uses the same number as Undo, so that number has to lead to the same frame in both states. When
// no frame is found or no state was saved, nothing is copied, yet a refresh is still requested.
void AnimFrameModifyUndoOper::Redo(bool* refresh) {
    if (AnimFrame* shown = list->FindFrame(frameNumber); shown != nullptr && afterFrame) {
        shown->CopyFrom(*afterFrame);
    }
    *refresh = true;
}

omString::IString AnimFrameModifyUndoOper::GetName() {
    return nameOf("AnimFrameModify");
}

std::int64_t AnimFrameModifyUndoOper::ObjectSize() const {
    return sizeof(AnimFrameModifyUndoOper);
}
