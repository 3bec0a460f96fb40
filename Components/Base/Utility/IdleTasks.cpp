#include "Base/Utility/IdleTasks.h"

namespace omUtil {

IdleTasks* IdleTasks::instance() {
    static IdleTasksImpl manager;
    return &manager;
}

void IdleTasksImpl::add(om::RefPtr<IdleTask> task) {
    if (!task || m_index.contains(task.get())) {
        return;
    }
    omList& list = m_tasks.raw();
    m_tasks.append(task);
    m_index.insert(task.get(), list.last());
    if (m_tasks.size() == 1) {
        activityCallbacks.emitVoid();
    }
}

void IdleTasksImpl::remove(om::RefPtr<IdleTask> task) {
    if (task) {
        unregister(task.get());
    }
}

void IdleTasksImpl::unregister(IdleTask* task) {
    const auto entry = m_index.find(task);
    if (entry == m_index.end()) {
        return;
    }
    omListNode* node = entry.value();
    if (m_cursor == node) {
        m_cursor = node->next;
    }
    m_index.erase(entry);
    // Releases the list's reference; the caller still holds one, so the task outlives this call.
    m_tasks.raw().erase(node);
    if (m_tasks.size() == 0) {
        activityCallbacks.emitVoid();
    }
}

void IdleTasksImpl::runOne() {
    omList& list = m_tasks.raw();
    if (list.isEmpty()) {
        return;
    }
    if (m_cursor == list.end()) {
        m_cursor = list.first();
    }
    // Held for the call: the task may remove itself, or be removed, while it runs.
    om::RefPtr<IdleTask> task = *static_cast<om::RefPtr<IdleTask>*>(list.value(m_cursor));
    m_cursor = m_cursor->next;
    task->run();
    if (task->isFinished()) {
        unregister(task.get());
    }
}

}  // namespace omUtil
