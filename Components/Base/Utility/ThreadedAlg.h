#pragma once
// Threaded algorithms: computations that can be split over several threads, the pool that runs
// them, and a queue that runs trees of dependent tasks. Both the pool and the queue have a built-in
// sequential implementation, returned while no other is installed: it runs everything on the
// calling thread, as thread 0 of 1.

#include <cstdint>

namespace omUtil {

class Progress;

class ThreadedAlgBase {
public:
    virtual ~ThreadedAlgBase() = default;

    // Reports into and polls the progress (not owned; null for none).
    void attachProgress(Progress* progress) { m_progress = progress; }
    // On thread 0 with a progress attached, asks it and latches a true answer; other threads only
    // read the latched flag.
    bool isCancelled(int threadIndex);
    // On thread 0 with a progress attached, sets its value; otherwise nothing.
    void setProgress(int threadIndex, double value);

private:
    Progress* m_progress = nullptr;
    bool m_cancelled = false;
};

class ThreadedAlg : public ThreadedAlgBase {
public:
    virtual void begin(int /*threadCount*/) {}
    virtual void run(int threadIndex, int threadCount) = 0;
    virtual void end() {}
};

class ThreadedChunkAlg : public ThreadedAlgBase {
public:
    virtual void begin(int /*threadCount*/) {}
    virtual void runChunk(int chunkIndex, int threadIndex, int threadCount) = 0;
    virtual void end() {}

    std::int32_t chunkCount = 100;
};

class ThreadPool {
public:
    virtual ~ThreadPool() = default;
    // begin, every chunk, end.
    virtual void runChunked(ThreadedChunkAlg& algorithm) = 0;
    // begin, run on every thread, end.
    virtual void run(ThreadedAlg& algorithm) = 0;

    // The installed pool, or the built-in sequential one.
    static ThreadPool* current();
    // Installs a pool (not owned); null returns to the built-in one.
    static void install(ThreadPool* pool);

    std::int32_t threadCount = 1;
};

// A node of a task tree. Sub-tasks run before the task's own run, follow-up tasks after it; the
// queue owns every task it is given or receives from subTask and followUpTask, and deletes each one
// after processing it.
class ThreadedTask {
public:
    virtual ~ThreadedTask() = default;
    // A new task for the index, or null when there are no more.
    virtual ThreadedTask* subTask(unsigned /*index*/) { return nullptr; }
    virtual void run(int /*threadIndex*/) {}
    virtual ThreadedTask* followUpTask(unsigned /*index*/) { return nullptr; }

    // Only the sub-tasks and follow-up tasks run, not the task's own run.
    bool skipRun = false;
    // The queue stops polling for cancellation from this task on.
    bool noCancelPolling = false;
};

class ThreadedTaskQueue {
public:
    virtual ~ThreadedTaskQueue() = default;
    virtual void stop() = 0;
    // Processes the task tree (taking ownership of the task); false when it was cancelled before
    // the task could start.
    virtual bool process(ThreadedTask* task) = 0;
    virtual void finish() = 0;
    virtual void reset() = 0;
    virtual int threadCount() const = 0;
    virtual void setProgress(Progress* progress) = 0;
    virtual bool isCancelled() = 0;

    // The installed queue, or the built-in sequential one.
    static ThreadedTaskQueue* current();
    // Installs a queue (not owned); null returns to the built-in one.
    static void install(ThreadedTaskQueue* queue);
};

// Below this many indices smpSort stays on the calling thread: waking a pool costs more than a stable
// sort of that many saves when split over two threads (measured by bench/Layers/LayerList_bench.cpp).
constexpr std::int32_t kSmpSortCutoff = 1 << 17;

// Sorts the indices [first, last) so that their keys ascend; equal keys keep their index order. With
// a pool of more than one thread and at least kSmpSortCutoff indices, the halves are sorted on threads
// 0 and 1 in one pass of the pool and merged on the calling thread.
void smpSort(std::int32_t* first, std::int32_t* last, const std::int32_t* keys);

}  // namespace omUtil
