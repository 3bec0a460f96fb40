/*
 * Supplies the sequential pool and task queue, lets a program install its own in their place, and
 * sorts index arrays by key. Callers fetch a pool or queue through current(), which falls back to
 * the sequential object while the installed pointer is null. smpSort chooses between a plain
 * stable sort and SMPSort, which the pool drives through run on its threads and then end. The
 * installed pointers are plain process-wide variables that are not owned, so install before other
 * threads call current() and keep the object alive while it is installed.
 */
#include "Base/Utility/ThreadedAlg.h"

#include <algorithm>

#include "Base/TypedArray.h"
#include "Base/Utility/Ordering.h"
#include "Base/Utility/Progress.h"

namespace omUtil {

namespace {

class SimpleThreadPool final : public ThreadPool {
public:
    void runChunked(ThreadedChunkAlg& algorithm) override {
        algorithm.begin(1);
        for (int chunk = 0; chunk < algorithm.chunkCount; ++chunk) {
            algorithm.runChunk(chunk, 0, 1);
        }
        algorithm.end();
    }
    void run(ThreadedAlg& algorithm) override {
        algorithm.begin(1);
        algorithm.run(0, 1);
        algorithm.end();
    }
};

// Depth first on the calling thread, so there is nothing to stop or to wait for.
class SimpleQueue final : public ThreadedTaskQueue {
public:
    void stop() override {}
    bool process(ThreadedTask* task) override { return processTree(task); }
    void finish() override {}
    // Polling comes back on and the progress is detached, so a caller that wants cancellation
    // calls setProgress after reset, not before.
    void reset() override {
        m_pollingEnabled = true;
        m_progress = nullptr;
    }
    int threadCount() const override { return 1; }
    void setProgress(Progress* progress) override { m_progress = progress; }
    bool isCancelled() override {
        return m_pollingEnabled && m_progress != nullptr && m_progress->isCancelled();
    }

private:
    // Both returns delete the task, so the pointer is dead to the caller afterwards. False makes
    // the loop one level up stop asking for further siblings.
    bool processTree(ThreadedTask* task) {
        if (isCancelled()) {
            delete task;
            return false;
        }
        // Polling stays off for the rest of this tree and for later trees until reset, not just
        // for this task's children.
        if (task->noCancelPolling) {
            m_pollingEnabled = false;
        }
        for (unsigned index = 0;; ++index) {
            ThreadedTask* sub = task->subTask(index);
            if (sub == nullptr || !processTree(sub)) {
                break;
            }
        }
        // Cancellation is asked again because it may have come while the sub-tasks ran. The task
        // counts as started by now, so the answer is true even if its own run is left out.
        if (!task->skipRun && !isCancelled()) {
            task->run(0);
        }
        for (unsigned index = 0;; ++index) {
            ThreadedTask* followUp = task->followUpTask(index);
            if (followUp == nullptr || !processTree(followUp)) {
                break;
            }
        }
        delete task;
        return true;
    }

    bool m_pollingEnabled = true;
    Progress* m_progress = nullptr;
};

SimpleThreadPool simplePool;
SimpleQueue simpleQueue;
ThreadPool* installedPool = nullptr;
ThreadedTaskQueue* installedQueue = nullptr;

using IndexLess = Ordering::IndexedLessThan<std::int32_t>;

}  // namespace

// One pool pass: thread 0 stable-sorts the first ceil(n / 2) indices, thread 1 the rest, and end merges
// the halves stably on the calling thread. A second pass for a merge from both ends costs another wake
// of the pool, more than the half of a linear merge it saves.
class SMPSort final : public ThreadedAlg {
public:
    // Adding 1 before halving gives an odd index to the first half: 5 indices split into 3 and 2.
    SMPSort(std::int32_t* first, std::int32_t* last, const std::int32_t* keys)
        : m_first(first), m_middle(first + (last - first + 1) / 2), m_last(last), m_keys(keys) {}

    // Needs a pool of at least two threads, or the second half would stay unsorted; threads from 2
    // on do nothing.
    void run(int threadIndex, int) override {
        if (threadIndex == 0) {
            std::stable_sort(m_first, m_middle, IndexLess{m_keys});
        } else if (threadIndex == 1) {
            std::stable_sort(m_middle, m_last, IndexLess{m_keys});
        }
    }

    // On a tie the first half's index goes first, so the merge keeps index order.
    void end() override {
        // std::merge must not write over its own input, so the result goes through a buffer.
        omArrayOf<std::int32_t> merged;
        merged.resize(std::int32_t(m_last - m_first));
        std::merge(m_first, m_middle, m_middle, m_last, merged.begin(), IndexLess{m_keys});
        std::copy(merged.begin(), merged.end(), m_first);
    }

private:
    std::int32_t* m_first;
    std::int32_t* m_middle;
    std::int32_t* m_last;
    const std::int32_t* m_keys;
};

bool ThreadedAlgBase::isCancelled(int threadIndex) {
    if (m_progress != nullptr && threadIndex == 0 && m_progress->isCancelled()) {
        m_cancelled = true;
    }
    return m_cancelled;
}

void ThreadedAlgBase::setProgress(int threadIndex, double value) {
    if (m_progress != nullptr && threadIndex == 0) {
        m_progress->setValue(value);
    }
}

ThreadPool* ThreadPool::current() {
    return installedPool != nullptr ? installedPool : &simplePool;
}

void ThreadPool::install(ThreadPool* pool) {
    installedPool = pool;
}

ThreadedTaskQueue* ThreadedTaskQueue::current() {
    return installedQueue != nullptr ? installedQueue : &simpleQueue;
}

void ThreadedTaskQueue::install(ThreadedTaskQueue* queue) {
    installedQueue = queue;
}

void smpSort(std::int32_t* first, std::int32_t* last, const std::int32_t* keys) {
    ThreadPool* pool = ThreadPool::current();
    if (pool->threadCount == 1 || last - first < kSmpSortCutoff) {
        std::stable_sort(first, last, IndexLess{keys});
        return;
    }
    SMPSort sort(first, last, keys);
    pool->run(sort);
}

}  // namespace omUtil
