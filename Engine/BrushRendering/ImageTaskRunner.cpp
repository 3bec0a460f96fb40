#include "BrushRendering/ImageTaskRunner.h"

#include <vector>

#include "BrushRendering/WorkerPool.h"

namespace npc {

int32_t WorkerPoolTaskRunner::threads() const {
    return static_cast<int32_t>(m_pool.worker_count() > 0 ? m_pool.worker_count() : 1);
}

void WorkerPoolTaskRunner::run(int32_t count, void (*body)(void*), void* context) {
    std::vector<TaskFuture> calls;
    calls.reserve(count > 1 ? static_cast<size_t>(count - 1) : 0);
    for (int32_t k = 1; k < count; ++k)
        calls.push_back(m_pool.submit([body, context] { body(context); }));
    body(context);
    // A call no worker has started runs here; its body then finds the work done.
    for (const TaskFuture& call : calls)
        call.wait();
}

void lendWorkersToImageLibrary() {
    static WorkerPoolTaskRunner runner(WorkerPool::instance());
    imageTaskRunner = &runner;
}

}  // namespace npc
