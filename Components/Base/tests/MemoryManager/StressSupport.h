#pragma once
// A randomised allocate-free run on several threads through every entry point (tiny sizes, blocks of every
// class, the system-heap range, pageable, small and fixed pages, reallocation). Every allocation is
// marked with its own byte pattern and checked before it is freed, so an overlap or a stray write shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Base/MemoryHooks.h"
#include "Base/MemoryManager.h"

namespace stress {

// Operations per thread; fewer under AddressSanitizer, whose large allocations cost page faults and shadow
// poisoning per byte. QS_MEMORY_STRESS_OPERATIONS sets the total over all threads for a long manual run
// (10000000 for the full one).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kOperations = 2000;
#else
constexpr int kOperations = 5000;
#endif

inline int operationsPerThread(int threadCount) {
    const char* total = std::getenv("QS_MEMORY_STRESS_OPERATIONS");
    const long long n = total ? std::atoll(total) : 0;
    return n > 0 ? int(std::min<long long>(n / threadCount, INT32_MAX)) : kOperations;
}

enum Kind { kHeap, kBigPage, kSmallPage, kFixedPage };

struct Allocation {
    unsigned char* p;
    uint64_t size;
    Kind kind;
    unsigned char tag;
};

// Allocations above 64 KB are marked in 4 KB stretches at the start, the end and every 256 KB.
template <class Visit>
void forEachMarked(const Allocation& a, Visit visit) {
    constexpr uint64_t kStretch = 4096;
    if (a.size <= 65536) {
        visit(uint64_t(0), a.size);
        return;
    }
    for (uint64_t at = 0; at + kStretch <= a.size; at += 262144)
        visit(at, kStretch);
    visit(a.size - kStretch, kStretch);
}

inline void mark(const Allocation& a) {
    forEachMarked(a, [&](uint64_t at, uint64_t n) { std::memset(a.p + at, a.tag, n); });
}

inline bool intact(const Allocation& a) {
    bool ok = true;
    forEachMarked(a, [&](uint64_t at, uint64_t n) {
        const unsigned char* first = a.p + at;
        ok = ok && std::all_of(first, first + n, [&](unsigned char c) { return c == a.tag; });
    });
    return ok;
}

inline uint64_t heapSize(std::mt19937_64& random) {
    const unsigned r = unsigned(random() % 100);
    if (r < 70)
        return 1 + random() % 4096;
    if (r < 85)
        return random() % 262144;
    if (r < 97)
        return 262144 + random() % (6 << 20);
    return (20 << 20) + random() % (30 << 20);
}

inline void release(const Allocation& a) {
    switch (a.kind) {
        case kHeap:
            omFree(a.p);
            break;
        case kBigPage:
            omMemoryFreeBigPage(a.p, false);
            break;
        case kSmallPage:
            omMemoryFreeSmallPage(a.p);
            break;
        case kFixedPage:
            omMemoryFreeBigPage(a.p, true);
            break;
    }
}

// Allocations one thread hands to another, which checks and releases them: a release often runs on
// another thread than the allocation.
class HandOver {
public:
    // At most 256 wait, so that a long run holds a bounded amount of memory.
    bool put(const Allocation& a) {
        std::lock_guard<std::mutex> guard(lock_);
        if (waiting_.size() >= 256)
            return false;
        waiting_.push_back(a);
        return true;
    }
    bool take(Allocation& a) {
        std::lock_guard<std::mutex> guard(lock_);
        if (waiting_.empty())
            return false;
        a = waiting_.back();
        waiting_.pop_back();
        return true;
    }

private:
    std::mutex lock_;
    std::vector<Allocation> waiting_;
};

inline void runAllocationStress(int threadCount, int operations) {
    std::atomic<int> damaged{0};
    std::atomic<int> refused{0};
    HandOver handOver;
    auto worker = [&](int seed) {
        std::mt19937_64 random(uint64_t(seed) * 7919 + 1);
        std::vector<Allocation> live;
        unsigned char nextTag = static_cast<unsigned char>(seed * 37);
        auto tag = [&] { return ++nextTag ? nextTag : ++nextTag; };
        for (int op = 0; op < operations; ++op) {
            const unsigned action = unsigned(random() % 10);
            if (action == 9) {
                Allocation a;
                if (random() % 2 && !live.empty()) {
                    if (handOver.put(live.back()))
                        live.pop_back();
                } else if (handOver.take(a)) {
                    live.push_back(a);
                }
                continue;
            }
            if (!live.empty() && (live.size() >= 64 || action < 4)) {
                const size_t at = random() % live.size();
                if (!intact(live[at]))
                    ++damaged;
                release(live[at]);
                live[at] = live.back();
                live.pop_back();
                continue;
            }
            if (!live.empty() && action == 4 && live.back().kind == kHeap) {
                Allocation& a = live.back();
                const uint64_t newSize = std::max<uint64_t>(
                    1, random() % 2 ? a.size / 2 : std::min<uint64_t>(a.size * 2, 2 << 20));
                const uint64_t kept = std::min<uint64_t>(std::min<uint64_t>(a.size, newSize), 4096);
                auto* moved = static_cast<unsigned char*>(omRealloc(a.p, newSize));
                if (!moved) {
                    ++refused;
                    continue;
                }
                for (uint64_t i = 0; i < kept; ++i) {
                    if (moved[i] != a.tag) {
                        ++damaged;
                        break;
                    }
                }
                a.p = moved;
                a.size = newSize;
                a.tag = tag();
                mark(a);
                continue;
            }
            Allocation a{nullptr, 0, random() % 6 < 3 ? kHeap : Kind(random() % 3 + 1), tag()};
            switch (a.kind) {
                case kHeap:
                    a.size = heapSize(random);
                    a.p = static_cast<unsigned char*>(omMalloc(a.size));
                    if (a.p && omMemoryManagerEnabled()) {
                        const uint64_t usable = omMemoryUsableSize(a.p);
                        if (usable != 0 && usable < a.size)
                            ++damaged;
                    }
                    break;
                case kBigPage:
                case kFixedPage:
                    a.size = 65536;
                    a.p = static_cast<unsigned char*>(omMemoryAllocBigPage(true, a.kind == kFixedPage));
                    break;
                case kSmallPage:
                    a.size = 16384;
                    a.p = static_cast<unsigned char*>(omMemoryAllocSmallPage(true, false));
                    break;
            }
            if (!a.p) {
                ++refused;
                continue;
            }
            mark(a);
            live.push_back(a);
        }
        for (const Allocation& a : live) {
            if (!intact(a))
                ++damaged;
            release(a);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(worker, t + 1);
    for (std::thread& thread : threads)
        thread.join();
    for (Allocation a; handOver.take(a);) {
        if (!intact(a))
            ++damaged;
        release(a);
    }
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(refused.load(), 0);
}

}  // namespace stress
