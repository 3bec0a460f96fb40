// The flipbook frame list: look-up and limits, the edits and their reports, navigation and the modes, and
// random edit sequences with undo and redo against the states they must restore, checking that every
// frame's stack stays alive while it is owned and that nothing is left once the history and list go.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Base/RTBFunction.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Frames/AnimUndoOper.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "StrokeFixture.h"

namespace {

using Numbers = std::vector<uint32_t>;

// Counts and keeps the last arguments of every notification.
struct Recorder {
    // Passed to each connect() together with a function object that points back at this recorder,
    // so the recorder has to outlive any list that can still report to it.
    CallbackList tracking;
    std::vector<Numbers> frames;
    std::vector<uint32_t> current;
    std::vector<std::pair<int32_t, int32_t>> editLayer;
    int display = 0;
    int playbackEnded = 0;
    int backgroundMode = 0;

    void onFrames(uint32_t, const Numbers& numbers) { frames.push_back(numbers); }
    void onCurrent(uint32_t n) { current.push_back(n); }
    void onEditLayer(int32_t stack, int32_t layer) { editLayer.emplace_back(stack, layer); }
    void onDisplay(bool) { ++display; }
    void onPlaybackEnded(bool) { ++playbackEnded; }
    void onBackgroundMode(bool) { ++backgroundMode; }

    // Called by make() for each new list, with the same recorder. The counts run on from one list
    // to the next, so a test that builds several lists calls reset() before it checks what an edit
    // reported.
    void connect(AnimFrameList& list) {
        list.framesChanged.connect(
            new omRTB::MemberFunction<Recorder, uint32_t, const Numbers&>(this, &Recorder::onFrames), tracking);
        list.currentFrameChanged.connect(new omRTB::MemberFunction<Recorder, uint32_t>(this, &Recorder::onCurrent),
                                         tracking);
        list.editLayerChanged.connect(
            new omRTB::MemberFunction<Recorder, int32_t, int32_t>(this, &Recorder::onEditLayer), tracking);
        list.displayChanged.connect(new omRTB::MemberFunction<Recorder, bool>(this, &Recorder::onDisplay), tracking);
        list.playbackEnded.connect(new omRTB::MemberFunction<Recorder, bool>(this, &Recorder::onPlaybackEnded),
                                   tracking);
        list.backgroundEditModeChanged.connect(
            new omRTB::MemberFunction<Recorder, bool>(this, &Recorder::onBackgroundMode), tracking);
    }
    // Adds up notifications, not frame numbers: one framesChanged with six numbers counts as one.
    // Zero therefore means that none of the six signals fired.
    int total() const {
        return int(frames.size() + current.size() + editLayer.size()) + display + playbackEnded + backgroundMode;
    }
    void reset() {
        frames.clear();
        current.clear();
        editLayer.clear();
        display = playbackEnded = backgroundMode = 0;
    }
};

// Keeps the list's own order and does not sort, so comparing the result with a literal also checks
// that the frames stand in ascending order.
Numbers starts(const AnimFrameList& list) {
    Numbers out;
    for (int32_t i = 0; i < list.FrameCount(); ++i) {
        out.push_back(list.FrameAt(i)->GetFrameNumber());
    }
    return out;
}

class Frames : public testing::Test {
protected:
    void SetUp() override {
        // Every frame switch keeps a copy of the display plane, as large as the screen; a small screen
        // does for a 64 x 48 flipbook.
        platformHooks.displaySize = [](int32_t& w, int32_t& h) { w = 256, h = 192; };
        // The result is dropped; the call is made for its effect, ahead of ClearUndo(), and
        // removeUndoList() in TearDown is its counterpart.
        strokefixture::undoList();
        pm.ClearUndo();
        pm.SetUndoSuspended(false);
        // The limit is static and outlives a test. Some tests lower it to 4, 8 or 14, so it is set
        // back both here and in TearDown.
        PaintManager::SetMaxAnimationFrames(1000);
    }
    void TearDown() override {
        // The list goes first, while the recorder and the host still exist. Left to the members,
        // which are destroyed in reverse order, the recorder would go before the list that reports
        // to it.
        list.reset();
        pm.ClearUndo();
        strokefixture::removeUndoList();
        PaintManager::SetMaxAnimationFrames(1000);
        // The hook is global, so it is taken out again and does not reach tests outside this
        // fixture.
        platformHooks.displaySize = nullptr;
    }

    // A flipbook with an owned background and frames at the given starts, current 1, nothing recorded.
    AnimFrameList& make(const Numbers& frameStarts, uint32_t length) {
        // The new list is built before the assignment destroys the old one. A reference from an
        // earlier make() dangles from here on, so a test must use the latest one.
        list = std::make_unique<AnimFrameList>();
        list->InitBackground(&host, -1, nullptr, true);
        list->Configure(64, 48, length, 24);
        // A configured list already has a frame at 1, so 1 is skipped here and taken out below if
        // it was not asked for. For {3, 7} the frames 3 and 7 are added first and then frame 1 is
        // deleted, which leaves both starts where they are.
        for (uint32_t n : frameStarts) {
            if (n != 1) {
                EXPECT_TRUE(list->AddFrame(n, -1, nullptr, false, false));
            }
        }
        if (frameStarts.empty() || frameStarts.front() != 1) {
            list->DeleteFrame(1, false);
        }
        // Adding frames can move the current number, so it is put back to 1 without a record. The
        // history is then cleared and the recorder connected last, so tests see none of this
        // set-up.
        list->GoToFrame(1, false, false, false, -1, -2, true, true);
        pm.ClearUndo();
        recorder.connect(*list);
        return *list;
    }

    PntUndoOper* newest() { return strokefixture::newestRecord(); }
    // A failed ASSERT in a helper leaves the helper and not the test, which goes on with the next
    // line. The database must also ask for a refresh, or the second check fails.
    void undo(int handle) {
        bool refresh = false;
        ASSERT_TRUE(strokefixture::undoList().UndoByHandle(handle, &refresh));
        EXPECT_TRUE(refresh);
    }
    void redo(int handle) {
        bool refresh = false;
        ASSERT_TRUE(strokefixture::undoList().RedoByHandle(handle, &refresh));
        EXPECT_TRUE(refresh);
    }
    // Discards one record without running it. What the record still owns at that moment goes with
    // it, which is how the tests tell the stacks held by a record from those held by the list.
    void flush(int handle) { ASSERT_TRUE(strokefixture::undoList().FlushUndoDatabase(handle, false)); }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    std::unique_ptr<AnimFrameList> list;
    Recorder recorder;
};

TEST_F(Frames, LookUpAndCapacityFollowTheFrameStarts) {
    AnimFrameList& l = make({1, 5, 9}, 12);
    ASSERT_EQ(starts(l), (Numbers{1, 5, 9}));
    // A number between two starts belongs to the frame before it: 8 is still frame 5, at position
    // 1. The look-up is not bounded by the length of 12, so 999 finds the last frame.
    const std::vector<std::pair<uint32_t, int32_t>> shown = {{1, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 2}, {12, 2}, {999, 2}};
    for (auto [n, position] : shown) {
        // Starts at a value that no look-up gives, so a call that returned true without setting
        // the position would show up.
        int32_t found = -7;
        EXPECT_TRUE(l.FindFrameIndex(n, found)) << n;
        EXPECT_EQ(found, position) << n;
    }
    EXPECT_TRUE(l.IsFrameStart(5));
    EXPECT_FALSE(l.IsFrameStart(6));
    uint32_t first = 0;
    int32_t position = -1;
    // 5 is itself a start, so new frames would begin at 6. Numbers 6 to 1000 are 995 places, and
    // the frame at 9 behind them needs one of them, which leaves 994.
    EXPECT_EQ(l.InsertCapacity(5, &first, &position), 994u);
    EXPECT_EQ(first, 6u);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(l.InsertCapacity(1001), 0u);
    EXPECT_TRUE(l.CanInsertFrame(3));
    // At the full length of 1000 another number no longer fits. Adding a frame does not lengthen
    // the list, so it is still possible at 1000, but not at 5, which is taken, or at 1001, which
    // is past the limit.
    l.SetAnimationLength(1000, false, false);
    EXPECT_FALSE(l.CanInsertFrame(3));
    EXPECT_FALSE(l.CanAddFrameAt(5));
    EXPECT_FALSE(l.CanAddFrameAt(1001));
    EXPECT_TRUE(l.CanAddFrameAt(1000));

    // From here on l refers to a destroyed list. In the new one the numbers 1 and 2 lie before the
    // first frame and show none, so there is nothing to duplicate at 2.
    AnimFrameList& held = make({3, 7}, 10);
    EXPECT_EQ(held.FindFrame(1), nullptr);
    EXPECT_EQ(held.FindFrame(2), nullptr);
    EXPECT_EQ(held.FindFrame(6), held.FrameAt(0));
    EXPECT_FALSE(held.CanDuplicateFrame(2));
    held.ClearFrames(false, false);
    // Starts at 5 to prove that a failed look-up overwrites the position with -1 and does not
    // leave the old value.
    int32_t none = 5;
    EXPECT_FALSE(held.FindFrameIndex(4, none));
    EXPECT_EQ(none, -1);
    // 0 stands for the current number, here 1. With no frames left that number is free, so all
    // 1000 places count and the first new frame would take position 0.
    EXPECT_EQ(held.InsertCapacity(0, &first, &position), 1000u);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(position, 0);
}

TEST_F(Frames, PackedFramesUpToTheLimitCannotBeDuplicatedOrPushed) {
    PaintManager::SetMaxAnimationFrames(4);
    AnimFrameList& l = make({1, 2, 3, 4}, 4);
    EXPECT_FALSE(l.CanDuplicateFrame(2));
    // Pushing 1 to 3 would move frame 3 to 4 and frame 4 to 5, past the limit of 4. Without the
    // push the two frames swap and no number grows. Moving 4 to 1 frees number 4 first, so 1, 2
    // and 3 can each go up by one.
    EXPECT_FALSE(l.CanMoveFrame(1, 3, true));
    EXPECT_TRUE(l.CanMoveFrame(1, 3, false));
    EXPECT_TRUE(l.CanMoveFrame(4, 1, true));
    EXPECT_FALSE(l.InsertFrame(2, true, true));
    l.DuplicateFrame(2, true);
    EXPECT_EQ(starts(l), (Numbers{1, 2, 3, 4}));
    EXPECT_EQ(strokefixture::undoList().GetCount(), 0);
    EXPECT_EQ(recorder.total(), 0);
}

// Each edit on a fixed flipbook: the starts, length and current number after it and what it reported.
TEST_F(Frames, EditsKeepTheNumberingAndReportTheChangedNumbers) {
    // The edit runs on a list built from before and length, with the current number set to
    // current. The remaining fields are what must hold afterwards.
    struct Case {
        const char* name;
        Numbers before;
        uint32_t length;
        uint32_t current;
        std::function<void(AnimFrameList&)> edit;
        Numbers after;
        uint32_t lengthAfter;
        uint32_t currentAfter;
        // The numbers passed with the last framesChanged. They may repeat, as in {3, 3} for a
        // split hold, or be empty: deleting the last number, 8, of a held frame changes no number
        // that still exists, yet the signal must fire.
        Numbers report;
    };
    // Deleting a start and deleting a held number differ. Deleting 5 from {1, 5} removes that
    // frame, frame 1 is held on over its numbers and the length stays 8. Deleting 3 removes one
    // number of the hold, so 5 becomes 4 and the length 7. Inserting after 3 does the reverse: 5
    // becomes 6, the length 9, and 4 is the new current number. Where a number of 0 is passed, it
    // means the current one.
    const std::vector<Case> cases = {
        {"add after current", {1, 5}, 8, 1, [](AnimFrameList& l) { EXPECT_TRUE(l.AddFrame(0, -1, nullptr, true, true)); },
         {1, 2, 5}, 8, 2, {2}},
        {"insert number", {1, 5}, 8, 1, [](AnimFrameList& l) { EXPECT_TRUE(l.InsertFrame(3, true, true)); },
         {1, 6}, 9, 4, {4, 5, 6, 7, 8, 9}},
        {"delete frame", {1, 5}, 8, 1, [](AnimFrameList& l) { EXPECT_TRUE(l.DeleteFrame(5, true)); },
         {1}, 8, 1, {5}},
        {"delete held number", {1, 5}, 8, 1, [](AnimFrameList& l) { EXPECT_TRUE(l.DeleteFrame(3, true)); },
         {1, 4}, 7, 1, {3, 4, 5, 6, 7}},
        {"delete current last number", {1, 5}, 8, 8, [](AnimFrameList& l) { EXPECT_TRUE(l.DeleteFrame(0, true)); },
         {1, 5}, 7, 7, {}},
        {"duplicate pushes", {1, 2}, 2, 1, [](AnimFrameList& l) { l.DuplicateFrame(1, true); },
         {1, 2, 3}, 3, 2, {1, 2, 3}},
        {"duplicate splits hold", {1, 5}, 8, 1, [](AnimFrameList& l) { l.DuplicateFrame(3, true); },
         {1, 3, 5}, 8, 3, {3, 3}},
        {"move into hold", {1, 5}, 8, 1, [](AnimFrameList& l) { EXPECT_TRUE(l.MoveFrame(5, 3, false, true)); },
         {1, 3}, 8, 3, {3, 5}},
        {"move swaps", {1, 5}, 8, 1, [](AnimFrameList& l) { EXPECT_TRUE(l.MoveFrame(5, 1, false, true)); },
         {1, 5}, 8, 1, {1, 5}},
        {"move pushes", {1, 5}, 8, 1, [](AnimFrameList& l) { EXPECT_TRUE(l.MoveFrame(5, 1, true, true)); },
         {1, 2}, 8, 1, {1, 2, 5}},
        {"move beyond length", {1, 5}, 8, 1, [](AnimFrameList& l) { EXPECT_TRUE(l.MoveFrame(5, 11, false, true)); },
         {1, 11}, 11, 11, {5, 11}},
        {"shorten removes frames", {1, 5, 9}, 12, 10, [](AnimFrameList& l) { l.SetAnimationLength(4, true, true); },
         {1}, 4, 4, {5, 6, 7, 8, 9, 10, 11, 12}},
        {"clear", {1, 5, 9}, 12, 1, [](AnimFrameList& l) { EXPECT_TRUE(l.ClearFrames(true, true)); },
         {}, 12, 1, {1, 5, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimFrameList& l = make(c.before, c.length);
        l.GoToFrame(c.current, false, false, false, -1, -2, true, true);
        // GoToFrame() above has already reported to the connected recorder, and earlier cases have
        // left their counts, so both are dropped before the edit.
        recorder.reset();
        const Numbers beforeStarts = starts(l);
        c.edit(l);
        EXPECT_EQ(starts(l), c.after);
        EXPECT_EQ(l.GetAnimationLength(), c.lengthAfter);
        EXPECT_EQ(l.GetCurrentFrameNumber(), c.currentAfter);
        // Has to stop the test on failure, since back() on an empty vector is undefined.
        ASSERT_FALSE(recorder.frames.empty());
        EXPECT_EQ(recorder.frames.back(), c.report);
        // The edited stack is the shown frame's, or the background's where none is shown.
        const int32_t shown = l.GetShownFrameLayerStack();
        EXPECT_EQ(pm.GetCurrentLayerStackIndex(), shown >= 0 ? shown : l.BackgroundLayerStack());
        // One record, which brings every start and the length back.
        ASSERT_EQ(strokefixture::undoList().GetCount(), 1);
        // Taken before the undo, because the same handle is used for the redo.
        const int handle = newest()->GetUndoHandle();
        EXPECT_EQ(std::string(newest()->name()), "AnimFrameOper");
        undo(handle);
        EXPECT_EQ(starts(l), beforeStarts);
        EXPECT_EQ(l.GetAnimationLength(), c.length);
        EXPECT_EQ(l.GetCurrentFrameNumber(), c.current);
        redo(handle);
        EXPECT_EQ(starts(l), c.after);
        EXPECT_EQ(l.GetAnimationLength(), c.lengthAfter);
        // Drops the record while the list it belongs to still exists. The next make() replaces the
        // list before it clears the history itself.
        pm.ClearUndo();
    }
}

TEST_F(Frames, RefusedEditsChangeNothing) {
    AnimFrameList& l = make({1, 5}, 8);
    recorder.reset();
    // One reason for each refusal: 5 is already a start, 1001 is past the limit, 9 is past the
    // length of 8, no frame starts at 3, and 0 is no target for a move. Lengths of 0 and 1001 fall
    // outside 1 to 1000; SetAnimationLength() is not checked for a result, so the state below has
    // to show that it did nothing.
    EXPECT_FALSE(l.AddFrame(5, -1, nullptr, true, true));
    EXPECT_FALSE(l.AddFrame(1001, -1, nullptr, true, true));
    EXPECT_FALSE(l.DeleteFrame(9, true));
    EXPECT_FALSE(l.MoveFrame(3, 6, false, true));
    EXPECT_FALSE(l.MoveFrame(5, 0, false, true));
    l.SetAnimationLength(0, true, true);
    l.SetAnimationLength(1001, true, true);
    EXPECT_EQ(starts(l), (Numbers{1, 5}));
    EXPECT_EQ(l.GetAnimationLength(), 8u);
    EXPECT_EQ(strokefixture::undoList().GetCount(), 0);
    EXPECT_EQ(recorder.total(), 0);
}

TEST_F(Frames, RecordsOwnTheStacksOfFramesOutsideTheList) {
    AnimFrameList& l = make({1}, 8);
    // Counts the background's stack and that of frame 1. Each round below must come back to this
    // number.
    const int32_t before = pm.GetStackCount();

    // Added, undone, flushed: the record deletes the stack. Redone before the flush: the list keeps it.
    ASSERT_TRUE(l.AddFrame(3, -1, nullptr, true, true));
    // Read before the undo: afterwards the frame is out of the list and FindFrame(3) gives frame
    // 1, which is held over number 3.
    int32_t added = l.FindFrame(3)->GetLayerStackIndex();
    int handle = newest()->GetUndoHandle();
    undo(handle);
    EXPECT_EQ(l.FindFrame(3), l.FrameAt(0));
    // The undone record now holds the frame, and a redo would need its stack, so the stack must
    // live until the flush.
    EXPECT_NE(pm.GetLayerStack(added), nullptr);
    flush(handle);
    EXPECT_EQ(pm.GetLayerStack(added), nullptr);
    EXPECT_EQ(pm.GetStackCount(), before);

    ASSERT_TRUE(l.AddFrame(3, -1, nullptr, true, true));
    added = l.FindFrame(3)->GetLayerStackIndex();
    handle = newest()->GetUndoHandle();
    undo(handle);
    // The redo hands the frame back to the list, so flushing the same record must now leave the
    // stack alone. The flush alone cannot decide this; it depends on who holds the frame at that
    // moment.
    redo(handle);
    flush(handle);
    EXPECT_NE(pm.GetLayerStack(added), nullptr);

    // Deleted and flushed: gone. Deleted, undone, flushed: back in the list and alive.
    ASSERT_TRUE(l.DeleteFrame(3, true));
    handle = newest()->GetUndoHandle();
    EXPECT_NE(pm.GetLayerStack(added), nullptr);
    undo(handle);
    flush(handle);
    EXPECT_NE(pm.GetLayerStack(added), nullptr);
    EXPECT_EQ(l.FindFrame(3)->GetLayerStackIndex(), added);
    ASSERT_TRUE(l.DeleteFrame(3, true));
    flush(newest()->GetUndoHandle());
    EXPECT_EQ(pm.GetLayerStack(added), nullptr);

    // Without a record a removed frame's stack goes at once.
    ASSERT_TRUE(l.AddFrame(4, -1, nullptr, false, false));
    added = l.FindFrame(4)->GetLayerStackIndex();
    // The last argument asks for a record. With none there is no other owner, so the stack cannot
    // wait for a flush.
    ASSERT_TRUE(l.DeleteFrame(4, false));
    EXPECT_EQ(pm.GetLayerStack(added), nullptr);
    EXPECT_EQ(pm.GetStackCount(), before);

    // Closing deletes the frames' stacks and the owned background once, and keeps the length.
    l.DeleteAllFrames();
    // The second call finds nothing left and must not delete a stack again.
    l.DeleteAllFrames();
    EXPECT_EQ(pm.GetStackCount(), 0);
    EXPECT_EQ(l.GetAnimationLength(), 8u);
}

// A frame added with no record is in no record's snapshot: the list's records go, so undo can never
// drop the frame and leave its stack to no one; every stack goes when the list closes.
TEST_F(Frames, UnrecordedAddsLeaveNoStackBehindAfterAnUndo) {
    const std::vector<std::pair<const char*, std::function<void(AnimFrameList&)>>> adds = {
        {"add", [](AnimFrameList& l) { EXPECT_TRUE(l.AddFrame(5, -1, nullptr, false, false)); }},
        {"duplicate", [](AnimFrameList& l) { l.DuplicateFrame(3, false); }},
        {"add several", [](AnimFrameList& l) {
             std::vector<AnimFrameSource> sources(2);
             EXPECT_EQ(l.AddFrames(6, sources, false, false), 2);
         }},
    };
    for (const auto& [what, add] : adds) {
        SCOPED_TRACE(what);
        AnimFrameList& l = make({1}, 8);
        ASSERT_TRUE(l.AddFrame(3, -1, nullptr, true, true));
        // Kept from before the unrecorded edit, to show further down that the handle no longer
        // leads to a record.
        const int handle = newest()->GetUndoHandle();
        const int32_t frames = l.FrameCount();
        add(l);
        ASSERT_GT(l.FrameCount(), frames);
        EXPECT_EQ(strokefixture::undoList().GetCount(), 0);
        bool refresh = false;
        // Calls the database directly, since the undo() helper would treat the refusal expected
        // here as a failure.
        EXPECT_FALSE(strokefixture::undoList().UndoByHandle(handle, &refresh));
        EXPECT_GT(l.FrameCount(), frames);
        l.DeleteAllFrames();
        pm.ClearUndo();
        // A stack that had lost its owner would still be counted here, after both the list and the
        // history have let go of theirs.
        EXPECT_EQ(pm.GetStackCount(), 0);
        list.reset();
    }
}

TEST_F(Frames, NavigationSwitchesTheEditedStackAndRecordsSwitches) {
    AnimFrameList& l = make({3, 7}, 10);
    const int32_t background = l.BackgroundLayerStack();
    const int32_t second = l.FrameAt(1)->GetLayerStackIndex();
    // Number 2 lies before the first frame, so the background's stack becomes the edited one. The
    // second argument is false, so the switch leaves no record and the history starts empty.
    l.GoToFrame(2, false, true, true, -1, -2, true, true);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), background);

    recorder.reset();
    l.GoToFrame(8, true, true, true, -1, -2, true, true);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), second);
    // The signal carries the number asked for, 8, and not the start of the frame shown there,
    // which is 7.
    EXPECT_EQ(recorder.current, (std::vector<uint32_t>{8}));
    ASSERT_EQ(recorder.editLayer.size(), 1u);
    EXPECT_EQ(recorder.editLayer[0].first, second);
    // Another held number of the same frame: only the number moves, but it is still a step.
    l.GoToFrame(9, true, true, true, -1, -2, true, true);
    EXPECT_EQ(strokefixture::undoList().GetCount(), 2);
    EXPECT_EQ(recorder.editLayer.size(), 1u);

    undo(newest()->GetUndoHandle());
    EXPECT_EQ(l.GetCurrentFrameNumber(), 8u);
    // An undone record stays in the list for a redo, so newest() would still give the second one.
    // The older record is taken from the front of the entries instead.
    undo(strokefixture::undoList().GetEntries().front()->GetUndoHandle());
    EXPECT_EQ(l.GetCurrentFrameNumber(), 2u);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), background);
    EXPECT_EQ(strokefixture::undoList().GetCount(), 2);

    // Stepping stops at both ends without a word.
    l.GoToFrame(1, false, false, false, -1, -2, true, true);
    recorder.reset();
    EXPECT_FALSE(l.StepBackward(true));
    l.GoToFrame(10, false, false, false, -1, -2, true, true);
    EXPECT_FALSE(l.StepForward(true));
    EXPECT_TRUE(l.StepBackward(false));
    EXPECT_EQ(l.GetCurrentFrameNumber(), 9u);
}

TEST_F(Frames, PlaybackKeepsTheEditedStackUntilItEnds) {
    AnimFrameList& l = make({1, 4}, 6);
    const int32_t first = l.FrameAt(0)->GetLayerStackIndex();
    const int32_t second = l.FrameAt(1)->GetLayerStackIndex();
    EXPECT_EQ(l.BeginPlayback(), first);
    // From 4 on the second frame is the one shown, yet the edited stack must stay that of the
    // first.
    for (uint32_t n = 2; n <= 6; ++n) {
        l.GoToFrame(n, false, true, true, -1, -2, true, true);
        EXPECT_EQ(pm.GetCurrentLayerStackIndex(), first);
    }
    // Returns to the number where playback began, so ending it has nothing to switch. The total of
    // 2 below is then just the display and the playback signal, with no change of number or layer.
    l.GoToFrame(1, false, false, false, -1, -2, true, true);
    recorder.reset();
    l.EndPlayback();
    EXPECT_EQ(recorder.display, 1);
    EXPECT_EQ(recorder.playbackEnded, 1);
    EXPECT_EQ(recorder.total(), 2);
    EXPECT_FALSE(l.IsTransient());

    // Ending elsewhere is one undoable switch to where playback stopped.
    l.BeginPlayback();
    l.GoToFrame(5, false, true, true, -1, -2, true, true);
    l.EndPlayback();
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), second);
    // Also shows that the first playback, which ended where it began, left no record, as the
    // history was last cleared in make().
    ASSERT_EQ(strokefixture::undoList().GetCount(), 1);
    undo(newest()->GetUndoHandle());
    EXPECT_EQ(l.GetCurrentFrameNumber(), 1u);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), first);
}

TEST_F(Frames, BackgroundModeAndColour) {
    AnimFrameList& l = make({1}, 4);
    recorder.reset();
    // The mode is already off, so setting it to the same value must stay silent.
    l.SetBackgroundEditMode(false);
    EXPECT_EQ(recorder.total(), 0);
    l.SetBackgroundEditMode(true);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), l.BackgroundLayerStack());
    EXPECT_EQ(recorder.backgroundMode, 1);
    // The current number is already 1, but going to it still leaves background mode and returns to
    // the frame's stack.
    l.GoToFrame(1, false, false, false, -1, -2, true, true);
    EXPECT_FALSE(l.IsBackgroundEditMode());
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), l.FrameAt(0)->GetLayerStackIndex());

    const PaintColor white = l.GetBackgroundColor();
    EXPECT_FLOAT_EQ(white.red, 1.0f);
    recorder.reset();
    // Colours are kept in steps of 1/255. This red is about 0.9983, which is 254.6 steps and
    // rounds to 255, the white already stored, so nothing is reported.
    l.SetBackgroundColor(PaintColor{1.0f - 1.0f / 600.0f, 1.0f, 1.0f, 1.0f}, true, true);
    EXPECT_EQ(recorder.display, 0);
    l.SetBackgroundColor(PaintColor{0.5f, 0.25f, 1.0f, 1.0f}, true, true);
    EXPECT_EQ(recorder.display, 1);
    const PaintColor stored = l.GetBackgroundColor();
    // 0.5 is 127.5 steps and is stored as 128; 0.25 is 63.75 and is stored as 64. Cutting off the
    // fraction would give 127 and 63.
    EXPECT_FLOAT_EQ(stored.red, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(stored.green, 64.0f / 255.0f);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), l.FrameAt(0)->GetLayerStackIndex());
}

// One observed state of the list: starts, serials and stacks of the frames, length, current number and
// edited stack.
struct State {
    Numbers starts;
    // Serials and stack indices are compared as well as starts, so an undo that put back a
    // look-alike frame or a new stack at the right number would still fail.
    std::vector<int32_t> serials;
    std::vector<int32_t> stacks;
    uint32_t length = 0;
    uint32_t current = 0;
    bool operator==(const State&) const = default;
};

State observe(const AnimFrameList& l) {
    State s;
    for (int32_t i = 0; i < l.FrameCount(); ++i) {
        s.starts.push_back(l.FrameAt(i)->GetFrameNumber());
        s.serials.push_back(l.FrameAt(i)->GetSerial());
        s.stacks.push_back(l.FrameAt(i)->GetLayerStackIndex());
    }
    s.length = l.GetAnimationLength();
    s.current = l.GetCurrentFrameNumber();
    return s;
}

// What must hold after any edit, undo or redo, whatever the order. The random tests call it after
// each step.
void expectSound(const AnimFrameList& l, const PaintManager& pm) {
    std::set<int32_t> stacks;
    for (int32_t i = 0; i < l.FrameCount(); ++i) {
        const AnimFrame* f = l.FrameAt(i);
        // The first start is compared with 0 and the others with the frame before, so starts are
        // at least 1, strictly ascending and without duplicates.
        EXPECT_GT(f->GetFrameNumber(), i > 0 ? l.FrameAt(i - 1)->GetFrameNumber() : 0u);
        EXPECT_LE(f->GetFrameNumber(), uint32_t(maxAnimationFrames));
        EXPECT_NE(pm.GetLayerStack(f->GetLayerStackIndex()), nullptr);
        // insert() gives false for a stack already seen, so two frames sharing one stack fail
        // here.
        EXPECT_TRUE(stacks.insert(f->GetLayerStackIndex()).second);
    }
    EXPECT_LE(l.GetCurrentFrameNumber(), l.GetAnimationLength());
    const int32_t shown = l.GetShownFrameLayerStack();
    // A negative index means that no frame is shown at the current number, and then the
    // background's stack must be the edited one.
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), shown >= 0 ? shown : l.BackgroundLayerStack());
}

TEST_F(Frames, RandomEditsUndoAndRedoRestoreTheListExactly) {
    // A low limit makes pushes, inserts and longer lengths run into it often, so refused edits are
    // covered along with those that succeed.
    PaintManager::SetMaxAnimationFrames(14);
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // The engine gives the same numbers everywhere, but the distribution is left to the
        // standard library, and the order of the two pick() calls inside one MoveFrame() call to
        // the compiler. A seed can therefore run differently on another platform.
        auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
        AnimFrameList& l = make({1, 4}, 8);
        PntUndoList& db = strokefixture::undoList();
        // The history: the state before each record, its handle; done counts the records in effect.
        std::vector<State> states{observe(l)};
        std::vector<int> handles;
        size_t done = 0;
        for (int step = 0; step < 120; ++step) {
            const uint32_t roll = pick(0, 11);
            if (roll <= 1 && done > 0) {
                // The decrement comes first: undoing the newest record in effect lands on the
                // state saved before it.
                undo(handles[--done]);
                EXPECT_EQ(observe(l), states[done]);
            } else if (roll == 2 && done < handles.size()) {
                // The redo uses the old value of done, and the comparison below the new one, which
                // is the state after that record.
                redo(handles[done++]);
                EXPECT_EQ(observe(l), states[done]);
            } else {
                // A new edit drops the records that were undone, as the command history does.
                while (handles.size() > done) {
                    flush(handles.back());
                    handles.pop_back();
                    states.pop_back();
                }
                const uint32_t length = l.GetAnimationLength();
                // Reaches from 0, which means the current number, to one past the length, so some
                // edits have to be refused.
                const uint32_t n = pick(0, length + 1);
                const uint32_t op = pick(0, 7);
                switch (op) {
                case 0: l.AddFrame(n, -1, nullptr, true, true); break;
                case 1: l.InsertFrame(n, true, true); break;
                case 2: l.DeleteFrame(n, true); break;
                case 3: l.DuplicateFrame(n, true); break;
                case 4: l.MoveFrame(n, pick(1, length + 2), pick(0, 1) == 1, true); break;
                // 15 is above the limit of 14 and must be turned down.
                case 5: l.SetAnimationLength(pick(1, 15), true, true); break;
                case 6: l.GoToFrame(pick(1, length), true, true, true, -1, -2, true, true); break;
                default:
                    // Clears in one of four cases, so that the list is not emptied too often for
                    // the other edits to find frames.
                    if (pick(0, 3) == 0) {
                        l.ClearFrames(true, true);
                    }
                    break;
                }
                // The growth of the history tells whether the edit took effect, whatever the call
                // returned. If no record came, the state must be unchanged, and states.back() is
                // the present state because the undone records were dropped above.
                if (size_t(db.GetCount()) > handles.size()) {
                    ASSERT_EQ(size_t(db.GetCount()), handles.size() + 1);
                    handles.push_back(newest()->GetUndoHandle());
                    states.push_back(observe(l));
                    ++done;
                } else {
                    EXPECT_EQ(observe(l), states.back());
                }
            }
            expectSound(l, pm);
        }
        // The whole way back and forth again.
        while (done > 0) {
            undo(handles[--done]);
        }
        // Only the ends are compared here; the states between them were checked during the random
        // steps.
        EXPECT_EQ(observe(l), states.front());
        while (done < handles.size()) {
            redo(handles[done++]);
        }
        EXPECT_EQ(observe(l), states.back());
        pm.ClearUndo();
        list.reset();
        // With history and list gone, any stack left over was lost by both.
        EXPECT_EQ(pm.GetStackCount(), 0);
    }
}

// Recorded and unrecorded edits mixed with undo and redo: every frame in the list keeps a live stack of its
// own, whatever the order. An unrecorded removal drops the list's records, so no undo brings its frame back.
TEST_F(Frames, MixedRecordedAndUnrecordedEditsNeverRestoreAFreedStack) {
    PaintManager::SetMaxAnimationFrames(14);
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
        AnimFrameList& l = make({1, 4, 6}, 8);
        PntUndoList& db = strokefixture::undoList();
        std::vector<int> handles;  // oldest first; the first done are in effect
        size_t done = 0;
        for (int step = 0; step < 150; ++step) {
            const uint32_t roll = pick(0, 9);
            if (roll <= 2 && done > 0) {
                undo(handles[--done]);
            } else if (roll == 3 && done < handles.size()) {
                redo(handles[done++]);
            } else {
                while (handles.size() > done) {
                    flush(handles.back());
                    handles.pop_back();
                }
                // About two of three edits are recorded. The others change the list behind the
                // history's back, so saved states could not be compared as above and expectSound()
                // is the check instead.
                const bool record = pick(0, 2) != 0;
                const uint32_t length = l.GetAnimationLength();
                const uint32_t n = pick(0, length + 1);
                switch (pick(0, 6)) {
                case 0: l.AddFrame(n, -1, nullptr, record, true); break;
                case 1: l.InsertFrame(n, record, true); break;
                case 2: l.DeleteFrame(n, record); break;
                case 3: l.DuplicateFrame(n, record); break;
                case 4: l.MoveFrame(n, pick(1, length + 2), pick(0, 1) == 1, record); break;
                case 5: l.SetAnimationLength(pick(1, 15), record, true); break;
                default:
                    if (pick(0, 3) == 0) {
                        l.ClearFrames(record, true);
                    }
                    break;
                }
                // The history may shrink only to nothing. The handles kept here then lead to no
                // record, so they are forgotten before a later step can use one. An equal count
                // means a refused edit, or an unrecorded one that let the history stand.
                if (size_t(db.GetCount()) < handles.size()) {
                    ASSERT_EQ(db.GetCount(), 0);  // the history went with a freed stack
                    handles.clear();
                    done = 0;
                } else if (size_t(db.GetCount()) > handles.size()) {
                    ASSERT_EQ(size_t(db.GetCount()), handles.size() + 1);
                    handles.push_back(newest()->GetUndoHandle());
                    ++done;
                }
            }
            expectSound(l, pm);
            // Stops at the first failure, since the steps after it would work on a list already
            // known to be wrong. It is also needed because a failed ASSERT in undo(), redo() or
            // flush() leaves just the helper.
            if (testing::Test::HasFailure()) {
                return;
            }
        }
        pm.ClearUndo();
        list.reset();
    }
}

}  // namespace

namespace {

TEST_F(Frames, OnionSkinTakesTheNearestFramesWithTheirOpacities) {
    AnimFrameList& l = make({1, 3, 5, 7, 9}, 12);
    l.SetOnionSkinEnabled(true, true);
    // The nearest frame takes the last previous opacity and the first next one. At position 2, the
    // positions 0 and 1 get 0.2 and 0.3, while 3 and 4 get 0.6 and 0.5. Number 10 is held by
    // position 4, so 1, 2 and 3 get 0.1, 0.2 and 0.3 and there is no next side.
    l.SetOnionSkinOpacities({0.1f, 0.2f, 0.3f}, {0.6f, 0.5f});
    struct Case {
        uint32_t current;
        std::vector<std::pair<int32_t, float>> expected;
    };
    // The third frame (position 2) has two previous neighbours: the list's last two opacities.
    const std::vector<Case> cases = {
        {5, {{0, 0.2f}, {1, 0.3f}, {3, 0.6f}, {4, 0.5f}}},
        {10, {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}}},
        {1, {{1, 0.6f}, {2, 0.5f}}},
    };
    for (const Case& c : cases) {
        l.SetCurrentFrameNumber(c.current);
        const auto frames = l.OnionSkinFrames();
        // Must stop on failure, as the loop indexes both vectors by the same i.
        ASSERT_EQ(frames.size(), c.expected.size()) << c.current;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].position, c.expected[i].first) << c.current;
            EXPECT_FLOAT_EQ(frames[i].opacity, c.expected[i].second) << c.current;
        }
    }
    // Before the first frame the next side starts at the first frame.
    AnimFrameList& late = make({3, 6}, 8);
    late.SetOnionSkinEnabled(true, true);
    // Three next frames are allowed but the list has two, so two come back, and there is nothing
    // on the previous side.
    late.SetOnionSkinCounts(2, 3);
    late.SetCurrentFrameNumber(1);
    const auto frames = late.OnionSkinFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].position, 0);
    EXPECT_FALSE(frames[0].previous);
    EXPECT_FLOAT_EQ(frames[1].opacity, 0.2f);

    // A tint change on a side that is off reports nothing.
    late.SetOnionSkinEnabled(false, true);
    recorder.reset();
    late.SetOnionTintPrevious(true);
    late.SetOnionColorPrevious(0xFF00FF00u);
    EXPECT_EQ(recorder.display, 0);
    late.SetOnionTintNext(true);
    EXPECT_EQ(recorder.display, 1);
}

}  // namespace

namespace {

TEST_F(Frames, LeavingAFrameKeepsItsCompositeUntilItsStackChanges) {
    AnimFrameList& l = make({1, 4}, 6);
    // Without a composite for the current stack there is nothing to keep, so the test is skipped
    // and not failed.
    if (pm.GetLayerStackImage(PaintManager::kCurrent) == nullptr) {
        GTEST_SKIP() << "the stack keeps no composite here";
    }
    AnimFrame* first = l.FrameAt(0);
    l.GoToFrame(4, false, true, true, -1, -2, true, true);
    // The reference keeps the image alive, so a new image cannot turn up at the same address and
    // pass the pointer comparison further down.
    om::RefPtr<ilImage> kept = first->GetCompositeImage();
    ASSERT_TRUE(kept);
    // Equal counts mark the copy as up to date with the stack. While they agree, leaving the frame
    // again has no reason to make another.
    EXPECT_EQ(first->compositeVersion, first->GetStackModCount());
    // Back and away again with nothing painted: the same copy stays.
    l.GoToFrame(1, false, true, true, -1, -2, true, true);
    l.GoToFrame(5, false, true, true, -1, -2, true, true);
    EXPECT_EQ(first->GetCompositeImage().get(), kept.get());
    // Snapshots hold copies of their own.
    AnimFrameSnapshot snapshot;
    l.TakeSnapshot(snapshot);
    ASSERT_TRUE(snapshot.frames[0]->GetCompositeImage());
    // The serial is the same but the image is not, so what happens to the live frame's image does
    // not reach the snapshot.
    EXPECT_NE(snapshot.frames[0]->GetCompositeImage().get(), kept.get());
    EXPECT_EQ(snapshot.frames[0]->GetSerial(), first->GetSerial());
}

}  // namespace

namespace {

TEST_F(Frames, ImportedFramesStopAtTheCapacityAndPushTheFramesBehind) {
    PaintManager::SetMaxAnimationFrames(8);
    AnimFrameList& l = make({1, 5}, 6);
    const int32_t stacks = pm.GetStackCount();
    // Ten are offered and six fit: numbers 2 to 8 are seven places, and the frame at 5 needs one.
    // It is pushed to 8, and the new frames take 2 to 7. Sources without layers still make frames.
    std::vector<AnimFrameSource> sources(10);
    om::RefPtr<ilImage> picture(new ilSmartImage(ilPixel{}));
    sources[0].layers.push_back({picture, 3, 4});
    sources[0].layers.push_back({picture, 0, 0});  // a new stack has one layer: ignored
    recorder.reset();
    EXPECT_EQ(l.AddFrames(2, sources, true, true), 6);
    EXPECT_EQ(starts(l), (Numbers{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(l.GetAnimationLength(), 8u);
    // The last frame brought in becomes the current one, at number 7 and position 6.
    EXPECT_EQ(l.GetCurrentFrameNumber(), 7u);
    ASSERT_EQ(recorder.frames.size(), 1u);
    EXPECT_EQ(recorder.frames[0], (Numbers{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), l.FrameAt(6)->GetLayerStackIndex());
    float x = 0, y = 0;
    pm.GetLayerPositionF(x, y, 1, l.FrameAt(1)->GetLayerStackIndex());
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
    // All eight numbers are taken now, so nothing is added, and newest() below still gives the
    // record of the import.
    EXPECT_EQ(l.AddFrames(0, sources, true, true), 0);

    const int handle = newest()->GetUndoHandle();
    undo(handle);
    EXPECT_EQ(starts(l), (Numbers{1, 5}));
    EXPECT_EQ(l.GetAnimationLength(), 6u);
    // The six new stacks outlive the undo, since the record holds their frames for a redo; the
    // flush then deletes them.
    EXPECT_EQ(pm.GetStackCount(), stacks + 6);
    flush(handle);
    EXPECT_EQ(pm.GetStackCount(), stacks);
}

}  // namespace
