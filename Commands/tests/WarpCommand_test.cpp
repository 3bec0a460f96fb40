#include "Commands/Warp/WarpCommand.h"

#include <string>

#include "UndoTestSupport.h"

namespace {

// A snapshot that notes every apply in a shared log under its tag.
class TaggedState : public WarpCommandState {
public:
    TaggedState(std::string& log, char tag) : m_log(log), m_tag(tag) {}
    bool capture(WarpEngineBase&) override { return true; }
    bool apply(WarpEngineBase&) override {
        m_log += m_tag;
        return true;
    }

private:
    std::string& m_log;
    char m_tag;
};

class WarpUndoRecorderTest : public UndoManagerTest {
protected:
    void SetUp() override {
        UndoManagerTest::SetUp();
        recorder = new WarpUndoRecorder(manager);
        for (char tag : std::string("abcd")) {
            states.emplace_back(new TaggedState(log, tag));
        }
    }
    void TearDown() override {
        states.clear();
        recorder = nullptr;
        UndoManagerTest::TearDown();
    }
    // Three drags a->b, b->c, c->d sharing their middle states, as the manipulator hands them over.
    void threeDrags() {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(recorder->recordStep(engine, *states[i], *states[i + 1]));
        }
    }

    WarpEngineBase engine;
    om::RefPtr<WarpUndoRecorder> recorder;
    std::vector<om::RefPtr<WarpCommandState>> states;
    std::string log;
};

TEST_F(WarpUndoRecorderTest, ThreeDragsMakeOneGroupOfThreeCommandsSharingTheirStates) {
    threeDrags();
    ASSERT_EQ(manager->numGroups(false), 1);
    omUndo::Group* group = manager->groupAt(-1);
    ASSERT_EQ(group, recorder->group());
    EXPECT_STREQ(group->name(), "WarpLayers");
    ASSERT_EQ(group->numCommands(), 3);
    auto* first = dynamic_cast<WarpCommand*>(group->commandAt(0));
    auto* second = dynamic_cast<WarpCommand*>(group->commandAt(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->afterState(), second->beforeState());
    EXPECT_EQ(log, "");  // recording applies nothing: the drag already changed the engine
}

TEST_F(WarpUndoRecorderTest, UndoAndRedoWalkOneDragAtATimeApplyingTheStatesInOrder) {
    threeDrags();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(manager->undoIt(nullptr));
    }
    EXPECT_EQ(log, "cba");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(manager->doIt(nullptr));
    }
    EXPECT_EQ(log, "cbabcd");
}

TEST_F(WarpUndoRecorderTest, FinishingTheWarpRemovesTheGroupAndKeepsEarlierHistory) {
    for (bool committed : {false, true}) {
        SCOPED_TRACE(committed);
        step({"earlier"});
        const int before = manager->numGroups(false);
        threeDrags();
        recorder->warpFinished(committed);
        EXPECT_EQ(recorder->group(), nullptr);
        EXPECT_EQ(manager->numGroups(false), before);
        EXPECT_STREQ(manager->groupAt(-1)->name(), "step");
        // The states were released with the commands: only the fixture holds them now.
        for (auto& state : states) {
            EXPECT_EQ(state->referenceCount(), 1);
        }
        // A new warp opens a new group.
        ASSERT_TRUE(recorder->recordStep(engine, *states[0], *states[1]));
        EXPECT_NE(recorder->group(), nullptr);
        recorder->warpFinished(false);
    }
}

TEST_F(WarpUndoRecorderTest, AGroupDeletedByTheManagerIsForgottenAndUndoOffRecordsNothing) {
    threeDrags();
    manager->clearAllGroups();
    EXPECT_EQ(recorder->group(), nullptr);
    recorder->warpFinished(false);  // must not reach the freed group

    manager->setMaxGroups(-1);
    EXPECT_FALSE(recorder->recordStep(engine, *states[0], *states[1]));
    EXPECT_EQ(recorder->group(), nullptr);
}

}  // namespace
