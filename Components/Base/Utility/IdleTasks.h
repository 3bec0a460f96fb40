#pragma once
// Idle tasks: small pieces of work that the main thread runs one at a time while it waits for
// something else. A task runs again and again, one call per turn, until it declares itself finished;
// it is then removed. The manager has no lock: every caller is on the main thread, and only the
// creation of the process-wide manager is safe against concurrent first calls.

#include <cstdint>

#include "Base/CallbackList.h"
#include "Base/List.h"
#include "Base/ReferenceCount.h"
#include "Base/Tree.h"

namespace omUtil {

class IdleTask : public om::ReferenceCount {
public:
    virtual void run() = 0;

    // Asks for no further turns: the manager removes the task after its current run.
    void setFinished() { m_finished = true; }
    bool isFinished() const { return m_finished; }

private:
    bool m_finished = false;
};

class IdleTasks {
public:
    virtual ~IdleTasks() = default;

    // The process-wide manager, created on first use and destroyed at process exit.
    static IdleTasks* instance();

    // Registers the task unless it is registered already. A task added while others wait joins at
    // the back of the rotation.
    virtual void add(om::RefPtr<IdleTask> task) = 0;
    // Unregisters the task when it is registered.
    virtual void remove(om::RefPtr<IdleTask> task) = 0;
    // Runs the next task once, in registration order and rotation; nothing without tasks.
    virtual void runOne() = 0;
    virtual bool hasTasks() const = 0;

    // Emitted without an argument when the number of tasks goes from 0 to 1 and from 1 to 0.
    CallbackList activityCallbacks;
};

class IdleTasksImpl final : public IdleTasks {
public:
    IdleTasksImpl() = default;
    // Releases whatever is still registered, without emitting.
    ~IdleTasksImpl() override = default;
    IdleTasksImpl(const IdleTasksImpl&) = delete;
    IdleTasksImpl& operator=(const IdleTasksImpl&) = delete;

    void add(om::RefPtr<IdleTask> task) override;
    void remove(om::RefPtr<IdleTask> task) override;
    void runOne() override;
    bool hasTasks() const override { return m_tasks.size() != 0; }

private:
    struct PointerLess {
        bool operator()(const IdleTask* a, const IdleTask* b) const {
            return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
        }
    };

    void unregister(IdleTask* task);

    // Registration order; the list holds one reference to each task.
    omListOf<om::RefPtr<IdleTask>> m_tasks;
    omMapOf<IdleTask*, omListNode*, PointerLess> m_index;
    // The node whose task runs next; the list's end means "start again at the first".
    omListNode* m_cursor = m_tasks.raw().end();
};

}  // namespace omUtil
