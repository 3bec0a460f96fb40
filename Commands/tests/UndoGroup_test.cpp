// Groups and commands: registration, the state words, the whole and stepped walks.

#include "UndoTestSupport.h"

namespace {

using GroupTest = UndoManagerTest;

// The positions that exist for three commands run from -3 to 2, negative ones counting back from
// the newest, so 3 and -4 are the first on either side to give null.
TEST_F(GroupTest, CommandsJoinInOrderWithIdsAndAreFoundFromBothEnds) {
    omUndo::Group* group = step({"a", "b", "c"});
    ASSERT_EQ(group->numCommands(), 3);
    EXPECT_EQ(group->commandAt(0)->id(), 1);
    EXPECT_STREQ(group->commandAt(0)->name(), "a");
    EXPECT_STREQ(group->commandAt(-1)->name(), "c");
    EXPECT_STREQ(group->commandAt(-3)->name(), "a");
    EXPECT_EQ(group->commandAt(3), nullptr);
    EXPECT_EQ(group->commandAt(-4), nullptr);
    EXPECT_EQ(group->currentIndex(), 2);
    // JournalCommand reports 16 bytes unless told otherwise, and the group's size is the sum over
    // its commands: 3 * 16 = 48.
    EXPECT_EQ(group->size(), 48u);

    // A command made without a group has id 0 and joins through addCommand.
    auto* loose = new JournalCommand(nullptr, journal, "d");
    EXPECT_EQ(loose->id(), 0);
    group->addCommand(loose);
    EXPECT_EQ(loose->id(), 4);
    EXPECT_EQ(group->commandAt(-1), loose);

    // Without a group nothing else owns the command, so it can live on the stack; one that has
    // joined a group is deleted by that group and must come from new.
    JournalCommand unnamed(nullptr, journal, "");
    EXPECT_STREQ(unnamed.name(), "");
}

// The arguments are a half-open range of positions: (1, 3) takes "b" and "c" and leaves "d", while
// (2, 2) is empty and changes nothing.
TEST_F(GroupTest, RemoveCommandsKeepsOrderAndLowersTheCurrentIndex) {
    omUndo::Group* group = step({"a", "b", "c", "d"});
    group->removeCommands(2, 5);  // past the end: nothing
    group->removeCommands(2, 2);
    EXPECT_EQ(group->numCommands(), 4);
    group->removeCommands(1, 3);
    ASSERT_EQ(group->numCommands(), 2);
    EXPECT_STREQ(group->commandAt(0)->name(), "a");
    EXPECT_STREQ(group->commandAt(1)->name(), "d");
    // Both removed commands lay before the current one, so the index drops from 3 to 1 and still
    // points at "d".
    EXPECT_EQ(group->currentIndex(), 1);
    EXPECT_EQ(journal.deleted, 2);
}

// The two undos take the index from 3 to 1, leaving "c" and "d" undone. The constructor of "e"
// joins the group, which first deletes those two, so "e" lands at position 2 and becomes current.
TEST_F(GroupTest, AddingAfterAnUndoInsideTheGroupDropsTheCommandsBeyondTheCurrentOne) {
    omUndo::Group* group = step({"a", "b", "c", "d"});
    group->setStep(1);
    ASSERT_TRUE(group->undoIt(nullptr));
    ASSERT_TRUE(group->undoIt(nullptr));
    ASSERT_EQ(group->currentIndex(), 1);
    auto* added = new JournalCommand(group, journal, "e");
    EXPECT_EQ(group->numCommands(), 3);
    EXPECT_EQ(group->commandAt(2), added);
    EXPECT_EQ(group->currentIndex(), 2);
    EXPECT_EQ(journal.deleted, 2);
}

TEST_F(GroupTest, SteppedWalksMoveOneCommandAndOnlyTheEndsChangeTheGroupState) {
    auto* group = step({"a", "b", "c"});
    group->setStep(1);
    const auto* state = dynamic_cast<omUndo::State*>(group);
    ASSERT_NE(state, nullptr);
    // The index names the newest command still in effect, so -1 means that all are undone. The
    // state is checked before each undo because a partly undone group must not yet count as
    // undone.
    for (int expected : {1, 0, -1}) {
        EXPECT_FALSE(state->isUndone());
        ASSERT_TRUE(group->undoIt(nullptr));
        EXPECT_EQ(group->currentIndex(), expected);
    }
    EXPECT_TRUE(state->isUndone());
    EXPECT_EQ(journal.log, "-c-b-a");
    for (int expected : {0, 1, 2}) {
        EXPECT_FALSE(state->isDone());
        ASSERT_TRUE(group->doIt(nullptr));
        EXPECT_EQ(group->currentIndex(), expected);
    }
    EXPECT_TRUE(state->isDone());
    EXPECT_TRUE(state->hasBeenDone() && state->hasBeenUndone());
    EXPECT_EQ(journal.log, "-c-b-a+a+b+c");
    // Nothing more to do: the walk succeeds without running anything.
    ASSERT_TRUE(group->doIt(nullptr));
    EXPECT_EQ(journal.log, "-c-b-a+a+b+c");
}

// With a step of 2 the index goes from 2 to 0, and the second call finds one command left. It
// undoes that one and still succeeds, leaving the group valid.
TEST_F(GroupTest, AStepLargerThanWhatIsLeftUndoesTheRest) {
    omUndo::Group* group = step({"a", "b", "c"});
    group->setStep(2);
    ASSERT_TRUE(group->undoIt(nullptr));
    EXPECT_EQ(group->currentIndex(), 0);
    ASSERT_TRUE(group->undoIt(nullptr));
    EXPECT_EQ(group->currentIndex(), -1);
    EXPECT_EQ(applied(), "");
    EXPECT_TRUE(dynamic_cast<omUndo::State*>(group)->isValid());
}

TEST_F(GroupTest, WholeGroupsWalkEveryCommandOnceAndRepeatNothing) {
    omUndo::Group* group = step({"a", "b"});
    // Run by their creator, the commands are neither done nor undone: the first undo reaches them.
    ASSERT_TRUE(group->undoIt(nullptr));
    // The repeated call finds nothing left in its direction: it returns true and adds nothing to
    // the log. The same holds for the second doIt below.
    ASSERT_TRUE(group->undoIt(nullptr));
    EXPECT_EQ(journal.log, "-b-a");
    ASSERT_TRUE(group->doIt(nullptr));
    ASSERT_TRUE(group->doIt(nullptr));
    EXPECT_EQ(journal.log, "-b-a+a+b");
    EXPECT_EQ(applied(), "ab");
}

TEST_F(GroupTest, AFailingCommandMarksItAndItsGroupInvalid) {
    omUndo::Group* group = step({"a", "b", "c"});
    // The cast is sound because step() creates nothing but JournalCommands.
    static_cast<JournalCommand*>(group->commandAt(1))->failUndo = true;
    EXPECT_FALSE(group->undoIt(nullptr));
    // "c" is undone and then "b" refuses. The index has already moved past "b" to 0, although its
    // change is still in effect, and "a" is not reached.
    EXPECT_EQ(group->currentIndex(), 0);
    EXPECT_FALSE(group->commandAt(1)->isValid());
    EXPECT_FALSE(dynamic_cast<omUndo::State*>(group)->isValid());
    // An invalid group refuses both walks and runs nothing more.
    const std::string log = journal.log;
    EXPECT_FALSE(group->doIt(nullptr));
    EXPECT_FALSE(group->undoIt(nullptr));
    EXPECT_EQ(journal.log, log);
}

TEST_F(GroupTest, RefreshRequestsOfCommandsReachTheCaller) {
    omUndo::Group* group = step({"a", "b"});
    group->commandAt(0)->setNeedsRefresh(true);
    bool refresh = false;
    ASSERT_TRUE(group->undoIt(&refresh));
    EXPECT_TRUE(refresh);
    // Cleared by hand so that the check after doIt can't see the value left by the undo.
    refresh = false;
    group->commandAt(0)->setNeedsRefresh(false);
    ASSERT_TRUE(group->doIt(&refresh));
    EXPECT_FALSE(refresh);
}

TEST_F(GroupTest, ADestroyedDeclaredPointerInvalidatesTheGroup) {
    omUndo::Group* group = step({"a"});
    int target = 0;
    group->declarePointer(&target);
    // Declaring null is harmless and is not remembered, as isDeclared(nullptr) shows.
    group->declarePointer(nullptr);
    EXPECT_TRUE(group->isDeclared(&target));
    EXPECT_FALSE(group->isDeclared(nullptr));
    // The journal's address was not declared to this group, so its destruction leaves the group
    // valid.
    manager->pointerDestroyed(&journal);
    EXPECT_TRUE(dynamic_cast<omUndo::State*>(group)->isValid());
    manager->pointerDestroyed(&target);
    EXPECT_FALSE(dynamic_cast<omUndo::State*>(group)->isValid());
}

// Each Watcher writes "w" when warned and "d" when destroyed, so "wwdd" means both warnings came
// before the first destructor. Warning and deleting one command at a time would give "wdwd".
TEST_F(GroupTest, DeletingAGroupWarnsEveryCommandBeforeAnyGoes) {
    struct Watcher : JournalCommand {
        Watcher(omUndo::Group* group, Journal& journal, std::string name, std::string& order)
            : JournalCommand(group, journal, std::move(name)), order(order) {}
        ~Watcher() override { order += "d"; }
        void aboutToDelete() override { order += "w"; }
        std::string& order;
    };
    // The Watchers keep a reference to this string and write to it from their destructors, so the
    // history has to be cleared before the test returns, not left to TearDown.
    std::string order;
    // Goes up by one for each busy report and down by one for each end, so 0 after the deletion
    // means that the reports were balanced.
    int busy = 0;
    struct BusyCounter {
        void onBusy(bool on) { *count += on ? 1 : -1; }
        int* count;
        CallbackList trackingCallbacks;
    } counter{&busy, {}};
    omRTB::connect(manager->busyCallbacks, &counter, &BusyCounter::onBusy);
    omUndo::Group* group = manager->newGroup("g", false, false);
    new Watcher(group, journal, "a", order);
    new Watcher(group, journal, "b", order);
    manager->clearAllGroups();
    EXPECT_EQ(order, "wwdd");
    EXPECT_EQ(busy, 0);
}

}  // namespace
