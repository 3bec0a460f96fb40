#pragma once
// omThread::Queue: a blocking first-in first-out queue. Values are copied in and out; any number of
// producers and consumers may share one queue, every push and pop taking the condition's mutex.

#include "Base/List.h"
#include "Base/Thread/Condition.h"
#include "Base/Utility/TimeValue.h"

namespace omThread {

template <class T>
class Queue {
public:
    Queue() = default;
    // Frees what is still queued without looking at the values (pointers are not deleted).
    virtual ~Queue() = default;
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // Appends a copy at the back and wakes one waiting consumer. The signal follows the unlock, so
    // the consumer it wakes does not run into the lock still held here.
    void push(const T& value) {
        ScopedLock lock(m_condition.mutex());
        lock.lock();
        m_items.append(value);
        lock.unlock();
        m_condition.signal();
    }

    // Waits without time-out until the queue holds a value, then removes and returns the front one.
    T pop() {
        ScopedLock lock(m_condition.mutex());
        lock.lock();
        while (m_items.empty()) {
            m_condition.wait(omUtil::TimeValue(0, 0));
        }
        T value = m_items.first();
        m_items.removeFirst();
        return value;
    }

private:
    Condition m_condition;
    omListOf<T> m_items;
};

}  // namespace omThread
