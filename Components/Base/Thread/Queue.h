#pragma once
// omThread::Queue: a blocking first-in first-out queue. Values are copied in and out; any number of
// producers and consumers may share one queue.
//
// Producers and consumers do not share a lock: values sit in a singly linked chain behind a dummy
// node, producers append under a tail lock and consumers take the node after the dummy under a head
// lock, so a push and a pop never wait for each other. A push wakes a sleeping consumer only after
// it has let go of its lock, and the woken consumer takes no further lock. Nodes go back from the
// consumers to the producers in batches, so that a steady flow of values allocates nothing.

#include <atomic>
#include <cstddef>
#include <new>

namespace omThread {

// A link of a Queue's chain; the value follows it in the same block.
struct QueueNode {
    std::atomic<QueueNode*> next{nullptr};
};

// The chain of a Queue apart from the element type: its nodes, its two locks and the waiting of
// consumers.
class QueueChain {
public:
    // Nodes are nodeSize bytes.
    explicit QueueChain(std::size_t nodeSize);
    // Frees every node; the owner has destroyed the values still queued.
    ~QueueChain();
    QueueChain(const QueueChain&) = delete;
    QueueChain& operator=(const QueueChain&) = delete;

    // Takes the tail lock and returns a free node for the next value (std::bad_alloc, with the
    // lock released, when none can be made).
    QueueNode* lockBack();
    // Links the node with its value at the back, unlocks, and wakes a sleeping consumer.
    void appendAndUnlock(QueueNode* node);
    // Gives back the node lockBack answered, without a value, and unlocks.
    void unlockBack(QueueNode* node);

    // Takes the head lock and waits until a node follows the dummy; returns that node, whose value
    // the caller copies and destroys under the lock.
    QueueNode* lockFront();
    // Makes that node the dummy and unlocks.
    void popFront();
    // Unlocks without taking the node.
    void unlockFront();

    // The first node with a value, or null; for the owner's destructor.
    QueueNode* first() const;

private:
    struct Record;

    Record* m_record;  // owned
};

template <class T>
class Queue {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned values are not supported");

public:
    Queue() = default;
    // Frees what is still queued without looking at the values (pointers are not deleted).
    virtual ~Queue() {
        for (QueueNode* node = m_chain.first(); node; node = node->next.load(std::memory_order_relaxed)) {
            valueOf(node)->~T();
        }
    }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // Appends a copy at the back and wakes one waiting consumer.
    void push(const T& value) {
        QueueNode* node = m_chain.lockBack();
        try {
            new (storageOf(node)) T(value);
        } catch (...) {
            m_chain.unlockBack(node);
            throw;
        }
        m_chain.appendAndUnlock(node);
    }

    // Waits without time-out until the queue holds a value, then removes and returns the front one.
    T pop() {
        T* stored = valueOf(m_chain.lockFront());
        struct Unlock {
            QueueChain* chain;
            ~Unlock() {
                if (chain) {
                    chain->unlockFront();
                }
            }
        } unlock{&m_chain};  // when the copy throws, the value stays queued
        T value(*stored);
        unlock.chain = nullptr;
        stored->~T();
        m_chain.popFront();
        return value;
    }

private:
    static constexpr std::size_t kValueOffset =
        (sizeof(QueueNode) + alignof(T) - 1) / alignof(T) * alignof(T);

    static void* storageOf(QueueNode* node) { return reinterpret_cast<unsigned char*>(node) + kValueOffset; }
    static T* valueOf(QueueNode* node) { return std::launder(static_cast<T*>(storageOf(node))); }

    QueueChain m_chain{kValueOffset + sizeof(T)};
};

}  // namespace omThread
