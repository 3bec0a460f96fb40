#include "Base/Utility/IdleTasks.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using omUtil::IdleTask;
using Log = std::vector<std::string>;

namespace {

// Logs each run under its name, then runs an optional action; logs its deletion.
class NamedTask final : public IdleTask {
public:
    NamedTask(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~NamedTask() override { m_log.push_back("~" + m_name); }

    void run() override {
        m_log.push_back(m_name);
        if (action) {
            action();
        }
    }

    std::function<void()> action;

private:
    Log& m_log;
    std::string m_name;
};

struct Activity {
    void changed() { ++count; }
    int count = 0;
    CallbackList trackingCallbacks;
};

class IdleTasksTest : public ::testing::Test {
protected:
    IdleTasksTest() { omRTB::connect(tasks.activityCallbacks, &activity, &Activity::changed); }

    // Registered; the manager holds the only reference.
    NamedTask* add(const std::string& name) {
        auto* task = new NamedTask(log, name);
        tasks.add(task);
        return task;
    }
    void run(int times) {
        for (int i = 0; i < times; ++i) {
            tasks.runOne();
        }
    }

    Log log;
    Activity activity;
    omUtil::IdleTasksImpl tasks;
};

}  // namespace

TEST_F(IdleTasksTest, NothingRegisteredRunsNothing) {
    run(3);
    EXPECT_FALSE(tasks.hasTasks());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(activity.count, 0);
}

TEST_F(IdleTasksTest, TasksTakeTurnsInRegistrationOrder) {
    add("A");
    add("B");
    add("C");
    run(6);
    EXPECT_EQ(log, (Log{"A", "B", "C", "A", "B", "C"}));
}

TEST_F(IdleTasksTest, TaskAddedWhileOthersWaitJoinsAtTheBack) {
    add("A");
    NamedTask* b = add("B");
    b->action = [this, added = false]() mutable {
        if (!added) {
            added = true;
            add("D");
        }
    };
    add("C");
    run(5);
    EXPECT_EQ(log, (Log{"A", "B", "C", "D", "A"}));
}

TEST_F(IdleTasksTest, TaskFinishedDuringItsRunIsRemovedAndDeletedAfterIt) {
    add("A");
    NamedTask* b = add("B");
    b->action = [b] { b->setFinished(); };
    add("C");
    run(5);
    EXPECT_EQ(log, (Log{"A", "B", "~B", "C", "A", "C"}));
}

TEST_F(IdleTasksTest, RemovingTheNextTaskMakesTheOneAfterItRun) {
    add("A");
    NamedTask* b = add("B");
    add("C");
    run(1);  // the cursor is on B now
    om::RefPtr<IdleTask> held(b);
    tasks.remove(held);
    run(2);
    EXPECT_EQ(log, (Log{"A", "C", "A"}));
    held.reset();
    EXPECT_EQ(log.back(), "~B") << "the caller's reference was the last";
}

TEST_F(IdleTasksTest, RemovalDuringARun) {
    NamedTask* a = add("A");
    NamedTask* b = add("B");
    add("C");
    // A removes B, which would run next, and then itself.
    a->action = [&] {
        tasks.remove(b);
        tasks.remove(a);
    };
    run(3);
    EXPECT_EQ(log, (Log{"A", "~B", "~A", "C", "C"}));
}

TEST_F(IdleTasksTest, DuplicatesAreIgnoredAndActivityIsReportedAtTheEdges) {
    NamedTask* a = add("A");
    EXPECT_EQ(activity.count, 1);
    tasks.add(a);
    NamedTask* b = add("B");
    EXPECT_EQ(activity.count, 1);
    run(3);
    EXPECT_EQ(log, (Log{"A", "B", "A"})) << "A is registered once";

    om::RefPtr<IdleTask> heldA(a);
    tasks.remove(heldA);
    EXPECT_EQ(activity.count, 1);
    tasks.remove(heldA);  // no longer registered: nothing happens
    EXPECT_EQ(activity.count, 1);
    b->setFinished();
    run(1);
    EXPECT_FALSE(tasks.hasTasks());
    EXPECT_EQ(activity.count, 2);
}

TEST(IdleTasks, InstanceIsOneManager) {
    omUtil::IdleTasks* manager = omUtil::IdleTasks::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, omUtil::IdleTasks::instance());
}
