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

// The tiles each thread renders, in list order: [0] the calling thread's share (the first tiles), then
// one entry per worker in creation order. Up to 2 x processors - 1 workers, each with at least 5 tiles
// (2 with the Lanczos kind) while that many remain.
std::vector<int32_t> planResampleWork(int32_t listed, int32_t processors, bool lanczos);

struct ResampleWorkerHooks {
    // The processor count the split is made for. Empty: the foundation's count.
    int32_t (*processors)() = nullptr;
    // Empty: the thread's own start and wait.
    omUtil::Error (*start)(omThread::Thread& thread) = nullptr;
    omUtil::Error (*wait)(omThread::Thread& thread) = nullptr;
};

inline ResampleWorkerHooks resampleWorkerHooks;
