#pragma once
// How the polygon shader spreads the tiles of one large four-byte triangle over worker threads, and the
// seams through which it counts processors and starts and waits for workers (tests make a start or a
// wait fail, benchmarks choose the thread count).

#include <cstdint>
#include <vector>

#include "Base/Utility/Error.h"

namespace omThread {
class Thread;
}

// The even split of the tiles over the threads: [0] the calling thread's share, then one entry per
// worker in creation order. Up to processors - 1 workers, each with at least 5 tiles (2 with the Lanczos
// kind) while that many remain. The shader runs one worker per entry after the first (on the image
// library's lent workers when there are, else on threads it starts) and hands the tiles out one at a
// time to whichever thread is free.
std::vector<int32_t> planResampleWork(int32_t listed, int32_t processors, bool lanczos);

struct ResampleWorkerHooks {
    // The processor count the split is made for. Empty: the lent workers' thread count, else the
    // foundation's count.
    int32_t (*processors)() = nullptr;
    // Empty: the thread's own start and wait. Threads are started only while no workers are lent.
    omUtil::Error (*start)(omThread::Thread& thread) = nullptr;
    omUtil::Error (*wait)(omThread::Thread& thread) = nullptr;
};

inline ResampleWorkerHooks resampleWorkerHooks;
