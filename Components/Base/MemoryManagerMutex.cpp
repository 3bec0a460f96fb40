#include "Base/MemoryManagerMutex.h"

#include <atomic>

namespace {

// A waiting thread looks at the lock this many times before it sleeps, pausing twice as long after each
// look up to kMaxPauses: the manager holds its lock for well under a microsecond, and waiters that look
// less often leave the lock's cache line to the holder, so that the holder's release does not stall. All
// looks together take some hundred pauses (microseconds), so a holder that was preempted or is paging out
// a block sends the waiters to sleep instead of burning their cores.
constexpr int kSpinLooks = 10;
constexpr int kMaxPauses = 64;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

}  // namespace

uint32_t pcoreAssignThreadId() {
    // Numbered in the order threads first take a lock. Unlike the kernel's thread id, a number is never
    // handed out twice in a process, also not after a fork (whose child goes on counting from the parent's
    // count while its thread keeps its number). 31 bits: the top bit of the lock word is a flag.
    static std::atomic<uint32_t> count{0};
    pcoreCachedThreadId = count.fetch_add(1, std::memory_order_relaxed) % 0x7fffffffu + 1;
    return pcoreCachedThreadId;
}

void PCoreMutex::lockContended(uint32_t self) {
    int pauses = 1;
    for (int look = 0; look < kSpinLooks; ++look) {
        uint32_t seen = word_.load(std::memory_order_relaxed);
        if (seen == 0 &&
            word_.compare_exchange_weak(seen, self, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        for (int i = 0; i < pauses; ++i)
            cpuRelax();
        if (pauses < kMaxPauses)
            pauses *= 2;
    }
    uint32_t seen = word_.load(std::memory_order_relaxed);
    for (;;) {
        if (seen == 0) {
            // Others may still sleep: taken with the flag, this owner wakes one of them when it leaves.
            if (word_.compare_exchange_weak(seen, self | kSleepers, std::memory_order_acquire,
                                            std::memory_order_relaxed))
                return;
            continue;
        }
        if (!(seen & kSleepers)) {
            if (!word_.compare_exchange_weak(seen, seen | kSleepers, std::memory_order_relaxed,
                                             std::memory_order_relaxed))
                continue;
            seen |= kSleepers;
        }
        word_.wait(seen, std::memory_order_relaxed);
        seen = word_.load(std::memory_order_relaxed);
    }
}

void PCoreMutex::wakeOne() {
    word_.notify_one();
}
