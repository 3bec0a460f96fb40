#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>

#include "Base/ErrorText.h"
#include "Base/String.h"
#include "Base/Thread/Condition.h"
#include "Base/Thread/Mutex.h"
#include "Base/Utility/Error.h"
#include "Base/Utility/TimeValue.h"

// Both forms are one re-entrant lock: the critical-section form always was, and the mutex-object
// form is re-entrant for the thread that owns it.
struct Mutex::Record {
    std::recursive_mutex mutex;
};

namespace {

[[noreturn]] void throwCreationFailure(const std::system_error& failure) {
    throw omUtil::Error(1, u"%S", omOS::win32ErrorText(failure.code().value()).c_str());
}

}  // namespace

Mutex::Mutex(bool useCriticalSection) : m_useCriticalSection(useCriticalSection) {
    try {
        m_record = new Record;
    } catch (const std::system_error& failure) {
        throwCreationFailure(failure);
    }
}

Mutex::~Mutex() {
    delete m_record;
}

void Mutex::lock() {
    m_record->mutex.lock();
}

void Mutex::unlock() {
    m_record->mutex.unlock();
}

// Sleepers wait on a private state lock, never on the condition's own mutex: a broadcast must be
// able to wait for the threads it woke while its caller still holds that mutex, so "woken" is the
// moment a sleeper leaves the state lock, before it takes the own mutex back.
//
// Every thread inside wait is counted exactly once: in waiters (asleep, not yet released), in
// released (picked by a signal, not yet woken), or in toWake (released by the broadcast in progress,
// not yet woken). A broadcast moves everybody asleep at that moment into a new generation, so
// threads that start waiting during the broadcast can neither take its wake-ups nor be counted by it.
struct Condition::Record {
    std::mutex state;       // guards the counts below
    std::mutex signalLock;  // serialises signal and broadcast; taken before state
    std::condition_variable wake;
    std::condition_variable broadcastDone;
    // Changed under the state lock only; read without it by signal's early exit.
    std::atomic<std::int64_t> waiters{0};
    std::int64_t released = 0;
    std::int64_t toWake = 0;
    std::uint64_t generation = 0;
    bool broadcasting = false;  // a broadcast waits for its waiters
};

Condition::Condition() {
    try {
        m_record = new Record;
    } catch (const std::system_error& failure) {
        throwCreationFailure(failure);
    }
}

Condition::~Condition() {
    delete m_record;
}

void Condition::wait(const omUtil::TimeValue& timeout) {
    using Clock = std::chrono::steady_clock;
    const bool unlimited = timeout.seconds == 0 && timeout.microseconds == 0;
    const std::int64_t milliseconds =
        std::max<std::int64_t>(0, std::int64_t(timeout.seconds) * 1000 + timeout.microseconds / 1000);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);

    Record& r = *m_record;
    std::recursive_mutex& own = m_mutex.m_record->mutex;
    std::unique_lock state(r.state);
    const std::uint64_t generation = r.generation;
    ++r.waiters;
    // Released while the state lock is held: no signal can slip in between.
    own.unlock();

    const auto woken = [&] { return r.generation != generation || r.released > 0; };
    bool signalled = true;
    if (unlimited) {
        r.wake.wait(state, woken);
    } else {
        signalled = r.wake.wait_until(state, deadline, woken);
    }
    if (r.generation != generation) {
        if (--r.toWake == 0) {
            r.broadcastDone.notify_all();
        }
    } else if (signalled) {
        --r.released;
    } else {
        --r.waiters;
    }
    state.unlock();
    own.lock();
}

void Condition::signal() {
    Record& r = *m_record;
    // A waiter counts itself before it lets go of the own mutex, and whoever changed the state that
    // this signal announces took that mutex after it: nobody who must be woken can be missed here.
    if (r.waiters.load(std::memory_order_acquire) == 0) {
        return;
    }
    std::unique_lock state(r.state);
    // Only a broadcast in progress needs the serialising lock; otherwise the state lock orders this
    // signal before or after any broadcast.
    std::unique_lock<std::mutex> serial;
    if (r.broadcasting) {
        state.unlock();
        serial = std::unique_lock(r.signalLock);
        state.lock();
    }
    if (r.waiters > 0) {
        --r.waiters;
        ++r.released;
        r.wake.notify_one();
    }
}

void Condition::broadcast() {
    Record& r = *m_record;
    std::lock_guard serial(r.signalLock);
    std::unique_lock state(r.state);
    if (r.waiters <= 0) {
        return;
    }
    // Threads picked by earlier signals are asleep in the same generation and wake with the others.
    r.toWake = r.waiters.load() + r.released;
    r.waiters = 0;
    r.released = 0;
    ++r.generation;
    r.broadcasting = true;
    r.wake.notify_all();
    r.broadcastDone.wait(state, [&] { return r.toWake == 0; });
    r.broadcasting = false;
}
