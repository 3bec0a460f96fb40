#pragma once
// The undo records of a flipbook's frame list, all of type id "AnimFrameOper" in the paint undo database.
// The snapshot records keep the list as it was before and after one edit and restore either through
// AnimFrameList::RestoreSnapshot; the switch record repeats a change of the edited frame. The add, delete
// and duplicate records also own the stacks of frames that are out of the live list in their current
// state, and delete them when they die (quietly: no stack record is made, also while the database flushes).

#include <cstdint>
#include <vector>

#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Undo/PntUndoOper.h"

// An edited stack and layer index (-2: keep the current layer index).
struct AnimSelection {
    int32_t stack = -1;
    int32_t layer = -2;
};

class AnimUndoOper : public PntUndoOper {
public:
    AnimUndoOper(AnimFrameList* list, AnimSelection before, AnimSelection after);
    ~AnimUndoOper() override;
    // The frame the record is about (retained for the caller), or null.
    virtual om::RefPtr<AnimFrame> GetFrame();
    bool IsAbout(const AnimFrameList* frameList) const { return list == frameList; }

protected:
    std::int64_t ObjectSize() const override;

    AnimFrameList* list = nullptr;
    AnimSelection before;
    AnimSelection after;
};

// Shared by the records that hold two snapshots: their own clones of the caller's arrays.
class AnimSnapshotUndoOper : public AnimUndoOper {
public:
    AnimSnapshotUndoOper(AnimFrameList* list, AnimSelection before, AnimSelection after,
                         const AnimFrameSnapshot& beforeState, const AnimFrameSnapshot& afterState,
                         std::vector<uint32_t> changed, const char* name);
    ~AnimSnapshotUndoOper() override;
    bool IsUndone() const { return undone; }

protected:
    void Restore(bool toBefore, const AnimFrameArray& rebind);

    AnimFrameSnapshot beforeState;
    AnimFrameSnapshot afterState;
    std::vector<uint32_t> changed;
    bool undone = false;
};

class AnimFrameAddUndoOper : public AnimSnapshotUndoOper {
public:
    AnimFrameAddUndoOper(AnimFrameList* list, AnimSelection before, AnimSelection after, AnimFrame* frame,
                         const AnimFrameArray& addedFrames, const AnimFrameSnapshot& beforeState,
                         const AnimFrameSnapshot& afterState);
    // Undone: the added frames' stacks are deleted.
    ~AnimFrameAddUndoOper() override;
    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    omString::IString GetName() override;
    om::RefPtr<AnimFrame> GetFrame() override { return frame; }

protected:
    std::int64_t ObjectSize() const override;

private:
    std::vector<uint32_t> AddedNumbers() const;
    om::RefPtr<AnimFrame> frame;
    AnimFrameArray added;
};

class AnimFrameDeleteUndoOper : public AnimSnapshotUndoOper {
public:
    AnimFrameDeleteUndoOper(AnimFrameList* list, AnimSelection before, AnimSelection after,
                            const AnimFrameArray& removedFrames, std::vector<uint32_t> changed,
                            const AnimFrameSnapshot& beforeState, const AnimFrameSnapshot& afterState);
    // Done: the removed frames' stacks are deleted.
    ~AnimFrameDeleteUndoOper() override;
    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    omString::IString GetName() override;

protected:
    std::int64_t ObjectSize() const override;

private:
    AnimFrameArray removed;
};

class AnimFrameDuplicateUndoOper : public AnimSnapshotUndoOper {
public:
    AnimFrameDuplicateUndoOper(AnimFrameList* list, AnimSelection before, AnimSelection after, AnimFrame* copy,
                               std::vector<uint32_t> changed, const AnimFrameSnapshot& beforeState,
                               const AnimFrameSnapshot& afterState);
    // Undone: the copy's stack is deleted.
    ~AnimFrameDuplicateUndoOper() override;
    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    omString::IString GetName() override;
    om::RefPtr<AnimFrame> GetFrame() override { return copy; }

protected:
    std::int64_t ObjectSize() const override;

private:
    om::RefPtr<AnimFrame> copy;
};

class AnimFrameReorderUndoOper : public AnimSnapshotUndoOper {
public:
    // frame: the moved frame, null for an inserted frame number.
    AnimFrameReorderUndoOper(AnimFrameList* list, AnimSelection before, AnimSelection after, AnimFrame* frame,
                             std::vector<uint32_t> changed, const AnimFrameSnapshot& beforeState,
                             const AnimFrameSnapshot& afterState);
    ~AnimFrameReorderUndoOper() override;
    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    omString::IString GetName() override;
    om::RefPtr<AnimFrame> GetFrame() override { return frame; }

protected:
    std::int64_t ObjectSize() const override;

private:
    om::RefPtr<AnimFrame> frame;
};

class AnimFrameSwitchUndoOper : public AnimUndoOper {
public:
    AnimFrameSwitchUndoOper(AnimFrameList* list, AnimSelection before, AnimSelection after, uint32_t fromFrame,
                            uint32_t toFrame);
    ~AnimFrameSwitchUndoOper() override;
    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    omString::IString GetName() override;

protected:
    std::int64_t ObjectSize() const override;

private:
    uint32_t fromFrame = 1;
    uint32_t toFrame = 1;
};

// A change of one frame's own state (images, versions); the list edits make none.
class AnimFrameModifyUndoOper : public AnimUndoOper {
public:
    AnimFrameModifyUndoOper(AnimFrameList* list, AnimSelection before, AnimSelection after, uint32_t frameNumber,
                            om::RefPtr<AnimFrame> beforeFrame, om::RefPtr<AnimFrame> afterFrame);
    ~AnimFrameModifyUndoOper() override;
    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    omString::IString GetName() override;

protected:
    std::int64_t ObjectSize() const override;

private:
    uint32_t frameNumber = 1;
    om::RefPtr<AnimFrame> beforeFrame;
    om::RefPtr<AnimFrame> afterFrame;
};
