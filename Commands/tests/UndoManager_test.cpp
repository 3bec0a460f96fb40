// The undo manager: walks, limits, dynamic and open groups, clearing and notifications, checked against
// a model history where the sequence matters.

#include <random>
#include <vector>

#include "UndoTestSupport.h"

namespace {

// The history as a list of undo steps with a cursor: what the manager must look like from outside.
struct ModelHistory {
    struct Group {
        std::vector<std::string> commands;
        std::uint64_t bytes = 0;
        bool dynamic = false;
    };
    using Step = std::vector<Group>;

    std::vector<Step> steps;
    std::size_t cursor = 0;
    int maxSteps = 0;
    std::uint64_t maxBytes = 0;

    std::uint64_t bytes() const {
        std::uint64_t total = 0;
        for (const Step& s : steps) {
            for (const Group& g : s) {
                total += g.bytes;
            }
        }
        return total;
    }
    static bool empty(const Step& s) {
        for (const Group& g : s) {
            if (!g.commands.empty()) {
                return false;
            }
        }
        return true;
    }
    // The oldest step goes whole, unless it starts with a dynamic group (one made into an empty
    // history): that group goes alone and the next one starts the step.
    void dropOldest() {
        Step& oldest = steps.front();
        if (oldest.front().dynamic && oldest.size() > 1) {
            oldest.erase(oldest.begin());
        } else {
            steps.erase(steps.begin());
        }
    }
    void newGroup(Group group, bool dynamic) {
        steps.resize(cursor);
        if (maxSteps != 0) {
            while (!steps.empty() && static_cast<int>(steps.size()) > maxSteps - 1) {
                dropOldest();
            }
        }
        if (maxBytes != 0) {
            while (!steps.empty() && bytes() > maxBytes) {
                dropOldest();
            }
        }
        group.dynamic = dynamic;
        if (dynamic && !steps.empty()) {
            steps.back().push_back(std::move(group));
        } else {
            steps.push_back({std::move(group)});
        }
        cursor = steps.size();
    }
    // Steps without commands are walked over in the same call.
    void undo() {
        while (cursor > 0) {
            --cursor;
            if (!empty(steps[cursor])) {
                break;
            }
        }
    }
    void redo() {
        while (cursor < steps.size()) {
            ++cursor;
            if (!empty(steps[cursor - 1])) {
                break;
            }
        }
    }
    std::string applied() const {
        std::set<std::string> names;
        for (std::size_t i = 0; i < cursor; ++i) {
            for (const Group& g : steps[i]) {
                names.insert(g.commands.begin(), g.commands.end());
            }
        }
        std::string text;
        for (const std::string& name : names) {
            text += name;
        }
        return text;
    }
};

using ManagerTest = UndoManagerTest;

struct Limits {
    int maxSteps;
    std::uint64_t maxBytes;
};

class ManagerModelTest : public UndoManagerTest, public ::testing::WithParamInterface<Limits> {};

// Random sequences of new groups (plain, dynamic, empty, of one or two commands of varied size), undos
// and redos; after every operation the manager must agree with the model on the commands in effect,
// the number of steps and both queries.
TEST_P(ManagerModelTest, RandomSequencesAgreeWithTheModel) {
    const Limits limits = GetParam();
    manager->setMaxGroups(limits.maxSteps);
    manager->setMaxBytes(static_cast<std::int64_t>(limits.maxBytes));
    ModelHistory model;
    model.maxSteps = limits.maxSteps;
    model.maxBytes = limits.maxBytes;
    std::mt19937 random(48);
    int names = 0;
    for (int op = 0; op < 3000; ++op) {
        const unsigned choice = random() % 10;
        std::string what;
        if (choice < 4) {
            const bool dynamic = random() % 4 == 0;
            const int count = static_cast<int>(random() % 3);
            ModelHistory::Group modelGroup;
            omUndo::Group* group = manager->newGroup("g", dynamic, false);
            ASSERT_NE(group, nullptr);
            for (int i = 0; i < count; ++i) {
                // Unique names in a sortable form, so that the applied set reads as one text.
                const std::string name = "<" + std::to_string(names++) + ">";
                const std::uint64_t bytes = 8 + random() % 64;
                new JournalCommand(group, journal, name, true, bytes);
                modelGroup.commands.push_back(name);
                modelGroup.bytes += bytes;
            }
            // The model's erased groups no longer count as applied.
            model.newGroup(modelGroup, dynamic);
            what = "new";
        } else if (choice < 7) {
            ASSERT_TRUE(manager->undoIt(nullptr));
            model.undo();
            what = "undo";
        } else {
            ASSERT_TRUE(manager->doIt(nullptr));
            model.redo();
            what = "redo";
        }
        // Commands of deleted groups are forgotten by the journal's applied set only through the
        // walks, so compare only what the model keeps: every kept command must match.
        std::set<std::string> kept;
        for (const auto& s : model.steps) {
            for (const auto& g : s) {
                kept.insert(g.commands.begin(), g.commands.end());
            }
        }
        std::string actual;
        for (const std::string& name : journal.applied) {
            if (kept.count(name)) {
                actual += name;
            }
        }
        ASSERT_EQ(actual, model.applied()) << "operation " << op << " " << what;
        ASSERT_EQ(manager->numGroups(true), static_cast<int>(model.steps.size())) << "operation " << op;
        ASSERT_EQ(manager->canUndo(), model.cursor > 0) << "operation " << op;
        // Redo is offered for any undone step, except a newest one that is a single empty group.
        const bool emptyLast = model.cursor + 1 == model.steps.size() && model.steps.back().size() == 1 &&
                               model.steps.back()[0].commands.empty();
        ASSERT_EQ(manager->canRedo(), model.cursor < model.steps.size() && !emptyLast) << "operation " << op;
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, ManagerModelTest,
                         ::testing::Values(Limits{0, 0}, Limits{3, 0}, Limits{50, 0}, Limits{0, 400},
                                           Limits{10, 1000}));

// Hand-written sequences: applied commands after each operation.
TEST_F(ManagerTest, SequencesOfDoUndoRedoAndNewGroups) {
    struct Op {
        char kind;  // 'n' new step, 'u' undo, 'r' redo
        const char* name;
        const char* applied;
        bool canUndo, canRedo;
    };
    const Op ops[] = {
        {'u', "", "", false, false},  {'r', "", "", false, false},  {'n', "a", "a", true, false},
        {'n', "b", "ab", true, false}, {'n', "c", "abc", true, false}, {'u', "", "ab", true, true},
        {'u', "", "a", true, true},   {'r', "", "ab", true, true},  {'n', "d", "abd", true, false},
        {'r', "", "abd", true, false}, {'u', "", "ab", true, true},  {'u', "", "a", true, true},
        {'u', "", "", false, true},   {'u', "", "", false, true},   {'r', "", "a", true, true},
    };
    for (const Op& op : ops) {
        if (op.kind == 'n') {
            step({op.name});
        } else if (op.kind == 'u') {
            ASSERT_TRUE(manager->undoIt(nullptr));
        } else {
            ASSERT_TRUE(manager->doIt(nullptr));
        }
        EXPECT_EQ(applied(), op.applied) << op.kind << " " << op.name;
        EXPECT_EQ(manager->canUndo(), op.canUndo) << op.kind << " " << op.name;
        EXPECT_EQ(manager->canRedo(), op.canRedo) << op.kind << " " << op.name;
    }
    // The new group after two undos deleted the undone "c": only a, b and d remain.
    EXPECT_EQ(manager->numGroups(false), 3);
}

TEST_F(ManagerTest, TheStepLimitKeepsTheNewestStepsIncludingTheNewOne) {
    manager->setMaxGroups(50);
    for (int i = 0; i < 60; ++i) {
        step({"x"});
        ASSERT_LE(manager->numGroups(true), 50);
    }
    EXPECT_EQ(manager->numGroups(false), 50);
    EXPECT_EQ(manager->groupAt(0)->id(), 11);
    EXPECT_EQ(manager->groupAt(-1)->id(), 60);
    // Lowering the limit at the end of the queue applies at once, without a place reserved.
    manager->setMaxGroups(5);
    EXPECT_EQ(manager->numGroups(true), 5);
    EXPECT_EQ(manager->groupAt(0)->id(), 56);
}

TEST_F(ManagerTest, LimitsStopAtAGroupThatIsNotDeletable) {
    manager->setMaxGroups(3);
    step({"a"})->setDeletable(false);
    for (int i = 0; i < 5; ++i) {
        step({"x"});
    }
    EXPECT_EQ(manager->groupAt(0)->id(), 1);
    EXPECT_EQ(manager->numGroups(false), 6);
}

TEST_F(ManagerTest, TheByteLimitDropsTheOldestStepsAndSumsIn64Bits) {
    // Three gigabytes each: a 32-bit sum would wrap and keep everything.
    constexpr std::uint64_t kBig = 3ull << 30;
    manager->setMaxBytes(std::int64_t{7} << 30);
    for (const char* name : {"a", "b", "c", "d"}) {
        omUndo::Group* group = manager->newGroup(name, false, false);
        new JournalCommand(group, journal, name, true, kBig);
    }
    // Before "d" the three older steps held 9 GB: "a" went; "b" and "c" make 6 GB.
    EXPECT_EQ(manager->numGroups(false), 3);
    EXPECT_STREQ(manager->groupAt(0)->name(), "b");
    manager->setMaxBytes(std::int64_t{4} << 30);
    EXPECT_EQ(manager->numGroups(false), 1);
    EXPECT_STREQ(manager->groupAt(0)->name(), "d");
}

TEST_F(ManagerTest, DynamicGroupsFormOneStepWithTheGroupBefore) {
    step({"a"});
    step({"b"}, true);
    step({"c"});
    EXPECT_EQ(manager->numGroups(true), 2);
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(applied(), "ab");
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(applied(), "");
    EXPECT_EQ(journal.log, "-c-b-a");
    ASSERT_TRUE(manager->doIt(nullptr));
    EXPECT_EQ(applied(), "ab");
    ASSERT_TRUE(manager->doIt(nullptr));
    EXPECT_EQ(applied(), "abc");
}

TEST_F(ManagerTest, AssociateGroupsMakesTheRangeOneStep) {
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
        step({name}, std::string(name) == "e");
    }
    // ids 5 to 7 ("e", "f", "g"): 5 starts the step whatever it was, 6 and 7 join it.
    manager->associateGroups(5, 7);
    EXPECT_FALSE(manager->findGroup(5)->isDynamic());
    EXPECT_TRUE(manager->findGroup(6)->isDynamic());
    EXPECT_TRUE(manager->findGroup(7)->isDynamic());
    EXPECT_EQ(manager->numGroups(true), 5);
    EXPECT_TRUE(manager->undoWouldReach(5));
    EXPECT_FALSE(manager->undoWouldReach(4));
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(applied(), "abcd");
    // The oldest group starts a step even when dynamic.
    manager->findGroup(1)->setDynamic(true);
    EXPECT_EQ(manager->numGroups(true), 5);
}

TEST_F(ManagerTest, EmptyGroupsAreSkippedInTheSameCall) {
    step({"a"});
    step({});
    step({"c"});
    ASSERT_TRUE(manager->undoIt(nullptr));
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(applied(), "");
    ASSERT_TRUE(manager->doIt(nullptr));
    ASSERT_TRUE(manager->doIt(nullptr));
    EXPECT_EQ(applied(), "ac");
    EXPECT_FALSE(manager->canRedo());
}

TEST_F(ManagerTest, AnOpenSteppedGroupConfinesUndoToItsOwnCommands) {
    step({"a"});
    omUndo::Group* edit = manager->newGroup("edit", false, true);
    edit->setStep(1);
    int before = changes;
    for (const char* name : {"x", "y", "z"}) {
        new JournalCommand(edit, journal, name);
    }
    EXPECT_EQ(changes - before, 3);  // adding to a stepped group notifies
    for (const char* expected : {"axy", "ax", "a"}) {
        ASSERT_TRUE(manager->undoIt(nullptr));
        EXPECT_EQ(applied(), expected);
        EXPECT_EQ(manager->currentGroup(), edit);
    }
    EXPECT_FALSE(manager->canUndo());
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(applied(), "a");
    ASSERT_TRUE(manager->doIt(nullptr));
    EXPECT_EQ(applied(), "ax");
    EXPECT_TRUE(manager->canRedo());

    // The tool gives up its edit: the group goes and the cursor moves to the end.
    delete edit;
    EXPECT_EQ(manager->currentGroup(), nullptr);
    EXPECT_EQ(manager->numGroups(false), 1);
    EXPECT_TRUE(manager->canUndo());
    EXPECT_FALSE(manager->canRedo());
}

TEST_F(ManagerTest, AClosedGroupDeletedAtTheCursorLeavesTheCursorAtTheEnd) {
    step({"a"});
    omUndo::Group* b = step({"b"});
    ASSERT_TRUE(manager->undoIt(nullptr));
    ASSERT_EQ(manager->currentGroup(), b);
    delete b;
    EXPECT_EQ(manager->currentGroup(), nullptr);
    EXPECT_FALSE(manager->canRedo());
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(applied(), "");
}

TEST_F(ManagerTest, DeleteLastGroupCases) {
    // With undone groups present: nothing.
    step({"a"});
    step({"b"});
    ASSERT_TRUE(manager->undoIt(nullptr));
    manager->deleteLastGroup();
    EXPECT_EQ(manager->numGroups(false), 2);
    ASSERT_TRUE(manager->doIt(nullptr));
    // An empty newest group: only it goes.
    manager->newGroup("empty", false, false);
    manager->deleteLastGroup();
    EXPECT_EQ(manager->numGroups(false), 2);
    // A newest group with a command: the whole history goes.
    manager->deleteLastGroup();
    EXPECT_EQ(manager->numGroups(false), 0);
    EXPECT_EQ(journal.deleted, 2);
}

TEST_F(ManagerTest, AFailingCommandClearsTheWholeHistory) {
    for (bool duringRedo : {false, true}) {
        SCOPED_TRACE(duringRedo ? "redo" : "undo");
        step({"a"});
        omUndo::Group* b = step({"b", "c"});
        if (duringRedo) {
            ASSERT_TRUE(manager->undoIt(nullptr));
            static_cast<JournalCommand*>(b->commandAt(1))->failDo = true;
            EXPECT_FALSE(manager->doIt(nullptr));
        } else {
            static_cast<JournalCommand*>(b->commandAt(0))->failUndo = true;
            EXPECT_FALSE(manager->undoIt(nullptr));
        }
        EXPECT_EQ(manager->numGroups(false), 0);
        EXPECT_FALSE(manager->canUndo());
        EXPECT_FALSE(manager->canRedo());
    }
    // A group that was invalid already moves no command: the history is emptied and the walk starts
    // again on the empty queue.
    step({"a"});
    int gone = 0;
    step({"b"})->declarePointer(&gone);
    manager->pointerDestroyed(&gone);
    EXPECT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(manager->numGroups(false), 0);
}

TEST_F(ManagerTest, HeldNotificationsArriveOnceOnRelease) {
    manager->holdNotifications();
    EXPECT_TRUE(manager->notificationsHeld());
    const int before = changes;
    step({"a"});
    step({"b"});
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(changes, before);
    manager->releaseNotifications();
    EXPECT_EQ(changes, before + 1);
    manager->holdNotifications();
    manager->releaseNotifications();
    EXPECT_EQ(changes, before + 1);
}

TEST_F(ManagerTest, BusyDuringWalksAndGroupDeletionIsReported) {
    struct Listener {
        void onBusy(bool on) {
            log += on ? "[" : "]";
            sawBusy = sawBusy || (manager && manager->isBusy());
            if (on && manager != nullptr) {
                redoing += manager->isRedoing() ? "r" : "u";
            }
        }
        void onDeleted(omUndo::Group* group) { log += group->name(); }
        omUndo::Manager* manager = nullptr;
        std::string log;
        bool sawBusy = false;
        std::string redoing;
        CallbackList trackingCallbacks;
    } listener;
    listener.manager = manager;
    manager->newGroup("g", false, false);
    omRTB::connect(manager->busyCallbacks, &listener, &Listener::onBusy);
    omRTB::connect(manager->groupDeletedCallbacks, &listener, &Listener::onDeleted);
    ASSERT_TRUE(manager->undoIt(nullptr));
    ASSERT_TRUE(manager->doIt(nullptr));
    ASSERT_TRUE(manager->undoIt(nullptr));
    manager->clearAllGroups();
    EXPECT_EQ(listener.log, "[][][][g]");
    EXPECT_EQ(listener.redoing, "uruu");  // undo, redo, undo, then the deletion
    EXPECT_TRUE(listener.sawBusy);
    EXPECT_FALSE(manager->isBusy());
    EXPECT_FALSE(manager->isRedoing());
}

TEST_F(ManagerTest, QueriesByPositionAndId) {
    step({"a"});
    step({"b"});
    EXPECT_EQ(manager->groupAt(2), nullptr);
    EXPECT_EQ(manager->groupAt(-1)->id(), 2);
    EXPECT_EQ(manager->groupAt(-2)->id(), 1);
    EXPECT_EQ(manager->groupAt(-3), nullptr);
    EXPECT_EQ(manager->findGroup(2), manager->groupAt(1));
    EXPECT_EQ(manager->findGroup(3), nullptr);
    EXPECT_EQ(manager->currentGroup(), nullptr);
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_EQ(manager->currentGroup()->id(), 2);
    EXPECT_TRUE(manager->undoWouldReach(1));
    EXPECT_FALSE(manager->undoWouldReach(0));
    ASSERT_TRUE(manager->undoIt(nullptr));
    EXPECT_FALSE(manager->undoWouldReach(1));  // at the oldest group
}

TEST_F(ManagerTest, UndoOffRefusesNewGroups) {
    step({"a"});
    manager->setMaxGroups(-1);
    EXPECT_EQ(manager->newGroup("g", false, false), nullptr);
    EXPECT_EQ(manager->numGroups(false), 0);
}

TEST(UndoManagerSlot, TheSlotOwnsTheCurrentManager) {
    struct Watch {
        void onChanged(bool value) { last = value ? 1 : 0; }
        int last = -1;
        CallbackList trackingCallbacks;
    } watch;
    omUndo::Manager* first = omUndo::createManager();
    omUndo::setCurrentManager(first);
    omRTB::connect(first->changedCallbacks, &watch, &Watch::onChanged);
    omUndo::setCurrentManager(first);  // the same manager: nothing deleted
    EXPECT_EQ(omUndo::currentManager(), first);
    EXPECT_EQ(watch.last, -1);
    omUndo::setCurrentManager(omUndo::createManager());
    EXPECT_EQ(watch.last, 0);  // the first one said goodbye as it was deleted
    omUndo::setCurrentManager(nullptr);
    EXPECT_EQ(omUndo::currentManager(), nullptr);
}

}  // namespace
