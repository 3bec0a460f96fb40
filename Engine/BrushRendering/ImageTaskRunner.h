#pragma once
// The painting worker pool lent to the image library's filters (Image/Base/TaskRunner.h).

#include "Image/Base/TaskRunner.h"

namespace npc {

class WorkerPool;

class WorkerPoolTaskRunner final : public ilTaskRunner {
public:
    explicit WorkerPoolTaskRunner(WorkerPool& pool) : m_pool(pool) {}
    // One thread for each worker: the caller takes the place of the one it may itself be.
    int32_t threads() const override;
    void run(int32_t count, void (*body)(void*), void* context) override;

private:
    WorkerPool& m_pool;
};

// Installs a runner over the process-wide pool as the image library's runner (once; later calls keep it).
void lendWorkersToImageLibrary();

}  // namespace npc
