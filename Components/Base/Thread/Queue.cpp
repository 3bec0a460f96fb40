#include "Base/Thread/Queue.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace omThread {

// The consumers' half, the producers' half and the hand-over between them each on a cache line of
// their own.
//
// Only the consumer that holds the head lock ever sleeps, and it says so in waiting before it looks
// at the chain for the last time. A push links its node and then reads waiting, all in one total
// order: either the push sees the sleeper and changes wakeups, on which it sleeps, or the sleeper
// sees the node.
//
// Consumers collect the dummies they retire in freed and hand a full batch over in returned, which
// producers take whole into spare when it runs dry.
struct QueueChain::Record {
    alignas(64) std::mutex head;
    QueueNode* dummy;  // guarded by head
    QueueNode* freed = nullptr;
    int freedCount = 0;
    alignas(64) std::mutex tail;
    QueueNode* last;  // guarded by tail
    QueueNode* spare = nullptr;
    alignas(64) std::atomic<QueueNode*> returned{nullptr};
    std::atomic<bool> waiting{false};
    std::atomic<std::uint32_t> wakeups{0};
    std::size_t nodeSize;
};

namespace {

// A consumer that finds the queue empty watches for a push this many times before it sleeps: a
// producer that is about to push is cheaper to wait for than to be woken by.
constexpr int kSpins = 100;
// Retired nodes handed back to the producers at a time; beyond twice as many they are freed.
constexpr int kBatch = 32;

inline void pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

void freeChain(QueueNode* node) {
    while (node) {
        QueueNode* next = node->next.load(std::memory_order_relaxed);
        ::operator delete(node);
        node = next;
    }
}

}  // namespace

QueueChain::QueueChain(std::size_t nodeSize) : m_record(new Record) {
    m_record->nodeSize = nodeSize;
    try {
        m_record->dummy = m_record->last = new (::operator new(nodeSize)) QueueNode;
    } catch (...) {
        delete m_record;
        throw;
    }
}

QueueChain::~QueueChain() {
    Record& r = *m_record;
    freeChain(r.dummy);
    freeChain(r.freed);
    freeChain(r.spare);
    freeChain(r.returned.load(std::memory_order_acquire));
    delete m_record;
}

QueueNode* QueueChain::lockBack() {
    Record& r = *m_record;
    r.tail.lock();
    if (!r.spare) {
        r.spare = r.returned.exchange(nullptr, std::memory_order_acquire);
    }
    if (QueueNode* node = r.spare) {
        r.spare = node->next.load(std::memory_order_relaxed);
        node->next.store(nullptr, std::memory_order_relaxed);
        return node;
    }
    try {
        return new (::operator new(r.nodeSize)) QueueNode;
    } catch (...) {
        r.tail.unlock();
        throw;
    }
}

void QueueChain::appendAndUnlock(QueueNode* node) {
    Record& r = *m_record;
    r.last->next.store(node, std::memory_order_seq_cst);
    r.last = node;
    r.tail.unlock();
    if (r.waiting.load(std::memory_order_seq_cst)) {
        r.wakeups.fetch_add(1, std::memory_order_seq_cst);
        r.wakeups.notify_one();
    }
}

void QueueChain::unlockBack(QueueNode* node) {
    Record& r = *m_record;
    node->next.store(r.spare, std::memory_order_relaxed);
    r.spare = node;
    r.tail.unlock();
}

QueueNode* QueueChain::lockFront() {
    Record& r = *m_record;
    r.head.lock();
    QueueNode* front = r.dummy->next.load(std::memory_order_acquire);
    for (int i = 0; !front && i < kSpins; ++i) {
        pause();
        front = r.dummy->next.load(std::memory_order_acquire);
    }
    if (!front) {
        r.waiting.store(true, std::memory_order_seq_cst);
        for (;;) {
            const std::uint32_t seen = r.wakeups.load(std::memory_order_seq_cst);
            if ((front = r.dummy->next.load(std::memory_order_seq_cst))) {
                break;
            }
            r.wakeups.wait(seen, std::memory_order_seq_cst);
        }
        r.waiting.store(false, std::memory_order_relaxed);
    }
    return front;
}

void QueueChain::popFront() {
    Record& r = *m_record;
    QueueNode* old = r.dummy;
    r.dummy = old->next.load(std::memory_order_relaxed);
    QueueNode* surplus = nullptr;
    old->next.store(r.freed, std::memory_order_relaxed);
    r.freed = old;
    if (++r.freedCount >= kBatch) {
        QueueNode* expected = nullptr;
        if (r.returned.compare_exchange_strong(expected, r.freed, std::memory_order_release,
                                               std::memory_order_relaxed)) {
            r.freed = nullptr;
            r.freedCount = 0;
        } else if (r.freedCount >= 2 * kBatch) {
            surplus = r.freed;
            r.freed = nullptr;
            r.freedCount = 0;
        }
    }
    r.head.unlock();
    freeChain(surplus);
}

void QueueChain::unlockFront() {
    m_record->head.unlock();
}

QueueNode* QueueChain::first() const {
    return m_record->dummy->next.load(std::memory_order_relaxed);
}

}  // namespace omThread
