#pragma once
// The lock of the paint memory manager and of the image library's object pools: a recursive lock of the
// critical-section kind, which the thread that holds it may take again.
//
// Painting workers take it for a few dozen instructions at a time, so a thread that finds it held spins
// briefly before it sleeps, and a lock or unlock that meets no other thread is one atomic operation with
// no call into the kernel. The lock word holds the owner's thread id and a flag that tells the owner to
// wake a sleeper when it leaves; the recursion count is touched only by the owner. Constant-initialised,
// so it can be used before any constructor runs and is never destroyed while hooks may still run.

#include <atomic>
#include <cstdint>

// The calling thread's id, never 0.
uint32_t pcoreAssignThreadId();
// Initial-exec: the lock is linked into the program, so the id sits in the static TLS block and is read
// without a call.
[[gnu::tls_model("initial-exec")]] inline thread_local uint32_t pcoreCachedThreadId = 0;
inline uint32_t pcoreThreadId() {
    const uint32_t id = pcoreCachedThreadId;
    return id != 0 ? id : pcoreAssignThreadId();
}

// On a cache line of its own: the line moves with every change of owner, and must not take data that
// other threads read along with it.
class alignas(64) PCoreMutex {
public:
    constexpr PCoreMutex() = default;
    PCoreMutex(const PCoreMutex&) = delete;
    PCoreMutex& operator=(const PCoreMutex&) = delete;

    void lock() {
        const uint32_t self = pcoreThreadId();
        uint32_t seen = 0;
        if (word_.compare_exchange_strong(seen, self, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        if ((seen & kOwnerMask) == self) {
            ++depth_;
            return;
        }
        lockContended(self);
    }

    bool try_lock() {
        const uint32_t self = pcoreThreadId();
        uint32_t seen = 0;
        if (word_.compare_exchange_strong(seen, self, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
        if ((seen & kOwnerMask) != self)
            return false;
        ++depth_;
        return true;
    }

    // Only by the thread that holds it, once for every lock.
    void unlock() {
        if (depth_ != 0) {
            --depth_;
            return;
        }
        if (word_.exchange(0, std::memory_order_release) & kSleepers)
            wakeOne();
    }

private:
    static constexpr uint32_t kSleepers = 0x80000000u;  // a thread may sleep on the word
    static constexpr uint32_t kOwnerMask = ~kSleepers;

    void lockContended(uint32_t self);
    void wakeOne();

    std::atomic<uint32_t> word_{0};  // owner's thread id (0: free), with kSleepers
    uint32_t depth_ = 0;             // further locks by the owner
};
