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
    bool processTree(ThreadedTask* task) {
        if (isCancelled()) {
            delete task;
            return false;
        }
        if (task->noCancelPolling) {
            m_pollingEnabled = false;
        }
        for (unsigned index = 0;; ++index) {
            ThreadedTask* sub = task->subTask(index);
            if (sub == nullptr || !processTree(sub)) {
                break;
            }
        }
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

// Thread 0 stable-sorts the first ceil(n / 2) indices, thread 1 the rest.
class SMPSortPiecewise final : public ThreadedAlg {
public:
    SMPSortPiecewise(std::int32_t* first, std::int32_t* last, const std::int32_t* keys)
        : m_first(first), m_middle(first + (last - first + 1) / 2), m_last(last), m_keys(keys) {}

    void run(int threadIndex, int) override {
        if (threadIndex == 0) {
            std::stable_sort(m_first, m_middle, IndexLess{m_keys});
        } else if (threadIndex == 1) {
            std::stable_sort(m_middle, m_last, IndexLess{m_keys});
        }
    }

private:
    std::int32_t* m_first;
    std::int32_t* m_middle;
    std::int32_t* m_last;
    const std::int32_t* m_keys;
};

// Merges the two sorted halves stably: thread 0 fills the front half of the result from the fronts
// of the pieces, thread 1 the back half from their backs; end copies the result back.
class SMPSortMerge final : public ThreadedAlg {
public:
    SMPSortMerge(std::int32_t* first, std::int32_t* last, const std::int32_t* keys)
        : m_first(first), m_middle(first + (last - first + 1) / 2), m_last(last), m_keys(keys) {
        m_merged.resize(std::int32_t(last - first));
    }

    void run(int threadIndex, int) override {
        const std::int32_t n = std::int32_t(m_last - m_first);
        const std::int32_t half = std::int32_t(m_middle - m_first);
        std::int32_t* out = m_merged.data();
        if (threadIndex == 0) {
            const std::int32_t* a = m_first;
            const std::int32_t* b = m_middle;
            for (std::int32_t i = 0; i < half; ++i) {
                // The second piece's element goes first only when its key is smaller.
                if (b != m_last && (a == m_middle || m_keys[*b] < m_keys[*a])) {
                    out[i] = *b++;
                } else {
                    out[i] = *a++;
                }
            }
        } else if (threadIndex == 1) {
            const std::int32_t* a = m_middle;  // one past the first piece's back
            const std::int32_t* b = m_last;    // one past the second piece's back
            for (std::int32_t i = n - 1; i >= half; --i) {
                // The first piece's element goes last only when the second piece's key is smaller.
                if (a != m_first && (b == m_middle || m_keys[b[-1]] < m_keys[a[-1]])) {
                    out[i] = *--a;
                } else {
                    out[i] = *--b;
                }
            }
        }
    }

    void end() override { std::copy(m_merged.begin(), m_merged.end(), m_first); }

private:
    std::int32_t* m_first;
    std::int32_t* m_middle;
    std::int32_t* m_last;
    const std::int32_t* m_keys;
    omArrayOf<std::int32_t> m_merged;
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
    if (pool->threadCount == 1) {
        std::stable_sort(first, last, IndexLess{keys});
        return;
    }
    SMPSortPiecewise pieces(first, last, keys);
    pool->run(pieces);
    SMPSortMerge merge(first, last, keys);
    pool->run(merge);
}

}  // namespace omUtil
