// The registry's rules of current, previous, temporary and pending tools, over tools that log every
// call made to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commands/Actions/Action.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Tools/Framework/Tool.h"

namespace {

// Global because the tools write to it from their destructors, so it has to outlive them and the
// registry. Entries written after TearDown() are dropped by the next SetUp().
std::vector<std::string> g_log;

class LoggingTool : public omTool {
public:
    LoggingTool(omToolManager* manager, int32_t id, bool acceptsActivation = true)
        : omTool(manager), m_id(id), m_accepts(acceptsActivation) {}
    ~LoggingTool() override { log("delete"); }
    bool activate() override {
        // The flag is read during the call, so an "activate-temp" entry proves that the registry
        // marks a tool as temporary before activating it, not afterwards.
        log(isTemporary() ? "activate-temp" : "activate");
        return m_accepts;
    }
    bool deactivate() override { return log("deactivate"), true; }
    bool suspend() override { return log("suspend"), true; }
    bool resume() override { return log("resume"), true; }
    int32_t id() const override { return m_id; }
    const char* name() const override { return "LoggingTool"; }

private:
    void log(const char* what) { g_log.push_back(std::to_string(m_id) + ":" + what); }
    int32_t m_id;
    bool m_accepts;
};

struct ChangeLog {
    std::vector<int32_t> ids;
    CallbackList trackingCallbacks;
    void changed(int32_t id) { ids.push_back(id); }
};

class ToolRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t id : {0, 2, 5, 7}) {
            registry.registerTool(new LoggingTool(&registry, id));
        }
        // Tool 9 logs its activation but returns false from it, which lets the tests see how the
        // registry recovers from a tool that refuses.
        registry.registerTool(new LoggingTool(&registry, 9, false));
        omRTB::connect(registry.toolChangedCallbacks, &changes, &ChangeLog::changed);
        registry.setCurrentTool(0);
        // Tool 0 is made current with the change listener already connected, so both logs are
        // emptied here and a test starts with nothing but its own calls.
        g_log.clear();
        changes.ids.clear();
    }
    void TearDown() override { g_log.clear(); }

    omToolManager registry;
    ChangeLog changes;
};

TEST_F(ToolRegistryTest, SetCurrentToolDeactivatesOldActivatesNewAndRemembersPrevious) {
    registry.setCurrentTool(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"0:deactivate", "2:activate"}));
    EXPECT_EQ(changes.ids, std::vector<int32_t>{2});
    EXPECT_EQ(registry.currentTool()->id(), 2);
    EXPECT_EQ(registry.previousTool()->id(), 0);

    // The current tool again: one emission, nothing else changes.
    g_log.clear();
    registry.setCurrentTool(2);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(changes.ids, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(registry.previousTool()->id(), 0);

    // Unknown ids change nothing and emit nothing.
    registry.setCurrentTool(42);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(changes.ids.size(), 2u);
}

// A recorded step that switches tools while the recorder plays it back.
class SwitchingAction : public omAction {
public:
    explicit SwitchingAction(omToolManager* registry) : m_registry(registry) {}
    bool perform() override {
        // Noted before the switches are tried. Without this proof that the step ran during
        // playback, the empty logs checked by the test would also fit a step that never ran.
        playing = omActionRecorder::instance().isPlaying();
        m_registry->setCurrentTool(5);
        m_registry->swapToPreviousTool();
        return true;
    }
    omString::CString typeName() const override { return "TestSwitch"; }
    // Static, because the test reads it after deleteRecorded(), when the action object may no
    // longer be used.
    static inline bool playing = false;

private:
    omToolManager* m_registry;
};

TEST_F(ToolRegistryTest, PlaybackIgnoresToolSwitches) {
    registry.setCurrentTool(2);
    g_log.clear();
    changes.ids.clear();
    omActionRecorder& recorder = omActionRecorder::instance();
    std::vector<omAction*> actions{new SwitchingAction(&registry)};
    recorder.replaceRecording(actions, 0.0f);
    omPlaybackResult result;
    recorder.play(result);
    recorder.deleteRecorded();
    ASSERT_TRUE(SwitchingAction::playing);
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(changes.ids.empty());
    EXPECT_EQ(registry.currentTool()->id(), 2);
}

TEST_F(ToolRegistryTest, SwapToPreviousTwiceReturnsToFirstTool) {
    registry.setCurrentTool(2);
    changes.ids.clear();
    registry.swapToPreviousTool();
    EXPECT_EQ(registry.currentTool()->id(), 0);
    EXPECT_EQ(registry.previousTool()->id(), 2);
    registry.swapToPreviousTool();
    EXPECT_EQ(registry.currentTool()->id(), 2);
    EXPECT_EQ(registry.previousTool()->id(), 0);
    // Unlike setCurrentTool(), a swap emits no tool change, so listeners on that list do not hear
    // of it.
    EXPECT_TRUE(changes.ids.empty());
}

// Temporary tools over the current tool, each step one row.
struct TemporaryCase {
    const char* what;
    int32_t current;
    int32_t temporary;
    int32_t pending;  // -2: no setPendingTool
    std::vector<std::string> beginLog;
    std::vector<std::string> endLog;
    int32_t currentAfter;
    int32_t previousAfter;  // -1: previous unchanged from the set-up
};

class TemporaryToolTest : public ToolRegistryTest, public ::testing::WithParamInterface<TemporaryCase> {};

TEST_P(TemporaryToolTest, LaysOverAndHandsBack) {
    const TemporaryCase& c = GetParam();
    registry.setCurrentTool(c.current);
    // Taken after the row's current tool is set, so -1 in the row means that the temporary tool
    // left the previous tool as it was at this point.
    const omTool* previousBefore = registry.previousTool();
    g_log.clear();
    changes.ids.clear();

    registry.beginTemporaryTool(c.temporary);
    EXPECT_EQ(g_log, c.beginLog) << c.what;
    // False for a refusing tool, an unknown id and the current tool itself. Those rows still call
    // endTemporaryTool(), and their empty endLog shows that it then touches no tool.
    const bool laidOver = registry.temporaryTool() != nullptr;
    if (laidOver) {
        EXPECT_TRUE(registry.isToolActive(c.temporary));
        EXPECT_FALSE(registry.isToolActive(c.current));
        EXPECT_TRUE(registry.isTemporaryTool(c.temporary));
        EXPECT_TRUE(registry.temporaryTool()->isTemporary());
    }
    // Set after the temporary tool has begun, because a pending id is kept only while one is in
    // place.
    if (c.pending != -2) {
        registry.setPendingTool(c.pending);
    }
    g_log.clear();
    // A pending tool replaces the resume. With 2 current, 7 laid over it and 0 pending, the end
    // deactivates 7, deactivates 2 without resuming it and activates 0, leaving 0 current and 2
    // previous.
    registry.endTemporaryTool();
    EXPECT_EQ(g_log, c.endLog) << c.what;
    EXPECT_EQ(registry.temporaryTool(), nullptr);
    EXPECT_EQ(registry.pendingTool(), nullptr);
    if (const omTool* temporary = registry.getTool(c.temporary)) {
        EXPECT_FALSE(temporary->isTemporary());
    }
    EXPECT_EQ(registry.currentTool()->id(), c.currentAfter) << c.what;
    if (c.previousAfter == -1) {
        EXPECT_EQ(registry.previousTool(), previousBefore) << c.what;
    } else {
        EXPECT_EQ(registry.previousTool()->id(), c.previousAfter) << c.what;
    }
}

// Rows are named case0, case1 and so on by position, since the descriptions contain spaces and
// slashes that test names may not have. Inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Registry, TemporaryToolTest,
    ::testing::Values(
        TemporaryCase{"brush under pan/zoom", 0, 5, -2, {"0:suspend", "5:activate-temp"}, {"5:deactivate", "0:resume"},
                      0, -1},
        TemporaryCase{"selection under eyedropper", 2, 7, -2, {"2:suspend", "7:activate-temp"},
                      {"7:deactivate", "2:resume"}, 2, -1},
        TemporaryCase{"eyedropper over selection, pending brush", 2, 7, 0, {"2:suspend", "7:activate-temp"},
                      {"7:deactivate", "2:deactivate", "0:activate"}, 0, 2},
        TemporaryCase{"pending is the current tool: just resumes", 2, 7, 2, {"2:suspend", "7:activate-temp"},
                      {"7:deactivate", "2:resume"}, 2, -1},
        TemporaryCase{"pending unknown id: just resumes", 0, 5, 42, {"0:suspend", "5:activate-temp"},
                      {"5:deactivate", "0:resume"}, 0, -1},
        TemporaryCase{"refusing tool leaves the current tool resumed", 0, 9, -2,
                      {"0:suspend", "9:activate-temp", "0:resume"}, {}, 0, -1},
        TemporaryCase{"the current tool itself does nothing", 5, 5, -2, {}, {}, 5, -1},
        TemporaryCase{"unknown id does nothing", 0, 42, -2, {}, {}, 0, -1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ToolRegistryTest, SecondTemporaryToolWhileOneIsSetDoesNothing) {
    registry.beginTemporaryTool(5);
    g_log.clear();
    registry.beginTemporaryTool(7);
    EXPECT_TRUE(g_log.empty());
    EXPECT_TRUE(registry.isTemporaryTool(5));
    // Pending only while a temporary tool is set.
    registry.endTemporaryTool();
    registry.setPendingTool(2);
    EXPECT_EQ(registry.pendingTool(), nullptr);
}

TEST_F(ToolRegistryTest, DuplicateIdIsRefusedAndDeleteAllToolsEmptiesTheRegistry) {
#ifdef NDEBUG
    // The registry deletes a tool it refuses, so the caller must not delete it or use the pointer
    // after a false return.
    EXPECT_FALSE(registry.registerTool(new LoggingTool(&registry, 2)));
    EXPECT_EQ(g_log, std::vector<std::string>{"2:delete"});
    g_log.clear();
#endif
    // A temporary tool is in place, so deleteAllTools() has to clear that state along with the
    // current tool.
    registry.beginTemporaryTool(5);
    g_log.clear();
    registry.deleteAllTools();
    // The tools are deleted in ascending id order and without a deactivate() first, even the
    // current and the temporary one, so clean-up must not rely on that call.
    EXPECT_EQ(g_log, (std::vector<std::string>{"0:delete", "2:delete", "5:delete", "7:delete", "9:delete"}));
    for (int32_t id : {0, 2, 5, 7, 9}) {
        EXPECT_EQ(registry.getTool(id), nullptr);
    }
    EXPECT_EQ(registry.currentTool(), nullptr);
    EXPECT_EQ(registry.temporaryTool(), nullptr);
    // Nothing to lie over any more.
    registry.endTemporaryTool();
    registry.swapToPreviousTool();
}

}  // namespace
