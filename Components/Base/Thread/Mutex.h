#pragma once
// Mutex and ScopedLock: the lock of the portable code and its scope holder.
//
// Both forms of a Mutex are re-entrant: the thread that holds one may lock it again and must then
// unlock it as often. The second form exists for Condition, which releases its own mutex while it
// sleeps; every other user creates the default form.

class Condition;

class Mutex {
public:
    // Throws omUtil::Error (kind 1, the system's text for the failure) when the lock cannot be made;
    // nothing is left allocated then.
    explicit Mutex(bool useCriticalSection = true);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();
    bool usesCriticalSection() const { return m_useCriticalSection; }

private:
    friend class Condition;
    struct Record;

    Record* m_record;  // owned
    bool m_useCriticalSection;
};

// Locks a Mutex for a scope. Construction does not lock: the usual use is ScopedLock::lock right
// after construction and an explicit unlock or the destructor at the end. A holder made with
// unlockOnDestroy false must unlock explicitly.
class ScopedLock {
public:
    explicit ScopedLock(Mutex& mutex, bool unlockOnDestroy = true)
        : m_mutex(mutex), m_unlockOnDestroy(unlockOnDestroy) {}
    ~ScopedLock() {
        if (m_unlockOnDestroy && m_locked) {
            m_mutex.unlock();
        }
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    void lock() {
        m_mutex.lock();
        m_locked = true;
    }
    void unlock() {
        m_mutex.unlock();
        m_locked = false;
    }

private:
    Mutex& m_mutex;
    bool m_locked = false;
    bool m_unlockOnDestroy;
};
