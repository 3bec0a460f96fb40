/*
 * Checks mutexes, scoped locks, conditions and a blocking queue with real threads and real time.
 * What must happen is awaited with a generous bound or by joining the thread, while what must not
 * happen is watched for a short pause only. Contender tries a mutex from a second thread, because
 * the mutexes are reentrant and their holder would get in again. A Condition brings its own mutex,
 * which callers hold around wait, and a ScopedLock takes its mutex only when lock() is called.
 */
#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Base/Thread/Condition.h"
#include "Base/Thread/Mutex.h"
#include "Base/Thread/Queue.h"
#include "Base/Utility/TimeValue.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Bounds for waits that must happen: generous enough for a loaded two-core machine.
constexpr auto kPatience = std::chrono::seconds(30);

// Polls about once a millisecond and returns as soon as the predicate holds, so the long bound
// costs time only on failure. The predicate runs in the calling thread and may take locks itself.
template <class Predicate>
bool eventually(Predicate predicate) {
    const auto deadline = Clock::now() + kPatience;
    while (!predicate()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

// Another thread that locks the mutex, says so, and unlocks it again.
class Contender {
public:
    // The thread starts while the object is being constructed and tries the lock straight away, so
    // the mutex must already be in the state under test.
    explicit Contender(Mutex& mutex)
        : m_thread([this, &mutex] {
              mutex.lock();
              m_acquired = true;
              mutex.unlock();
          }) {}
    // Joining waits until the thread has had the mutex, so a test has to release the mutex before
    // its Contender goes out of scope or it hangs here.
    ~Contender() { m_thread.join(); }

    // A negative answer only means "not within this short while".
    bool acquiredSoon() {
        std::this_thread::sleep_for(milliseconds(50));
        // The flag stays set after the thread unlocks again, so a brief acquisition during the
        // pause is not missed.
        return m_acquired;
    }
    bool acquiredEventually() {
        return eventually([this] { return m_acquired.load(); });
    }

private:
    // Must stay declared before m_thread: members are initialised in this order, and the thread
    // writes the flag as soon as it runs.
    std::atomic<bool> m_acquired{false};
    std::thread m_thread;
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

TEST(Mutex, BothFormsAreReentrant) {
    for (bool useCriticalSection : {true, false}) {
        SCOPED_TRACE(useCriticalSection ? "critical section" : "mutex object");
        Mutex mutex(useCriticalSection);
        EXPECT_EQ(mutex.usesCriticalSection(), useCriticalSection);
        mutex.lock();
        // A mutex that is not reentrant would block the thread on itself here.
        mutex.lock();
        mutex.unlock();
        Contender contender(mutex);
        EXPECT_FALSE(contender.acquiredSoon()) << "one unlock of two leaves it held";
        // The second unlock matches the second lock, and only now may another thread get in.
        mutex.unlock();
        EXPECT_TRUE(contender.acquiredEventually());
    }
}

TEST(ScopedLock, UnlocksOnDestructionOnlyWhenAskedAndLocked) {
    Mutex mutex;
    {
        ScopedLock lock(mutex);
        lock.lock();
    }
    {
        // Probing after the scope has closed shows that the destructor released the lock.
        Contender contender(mutex);
        EXPECT_TRUE(contender.acquiredEventually());
    }
    {
        ScopedLock lock(mutex);  // never locked: the destructor must not unlock
    }
    {
        // The second argument turns off the unlock at destruction, so this thread still owns the
        // mutex after the scope ends.
        ScopedLock lock(mutex, false);
        lock.lock();
    }
    Contender contender(mutex);
    EXPECT_FALSE(contender.acquiredSoon()) << "a holder without unlockOnDestroy leaves the lock held";
    // Releases the lock the scope left behind, which the contender also needs in order to finish
    // and be joined.
    mutex.unlock();
    EXPECT_TRUE(contender.acquiredEventually());
}

TEST(Condition, TimedWaitReturnsAfterItsTimeOutHoldingTheMutex) {
    Condition condition;
    ScopedLock lock(condition.mutex());
    lock.lock();
    const auto start = Clock::now();
    // The parts are seconds and microseconds: 1 s and 500000 us make the 1.5 s checked below.
    condition.wait(omUtil::TimeValue(1, 500000));
    const double elapsed = secondsSince(start);
    EXPECT_GE(elapsed, 1.5);
    EXPECT_LT(elapsed, 30.0);
    Contender contender(condition.mutex());
    // The contender stays blocked because wait took the mutex again before it returned.
    EXPECT_FALSE(contender.acquiredSoon());
    lock.unlock();
    EXPECT_TRUE(contender.acquiredEventually());
}

TEST(Condition, WaitWithoutTimeOutReturnsOnSignal) {
    Condition condition;
    // A plain bool is enough, since both threads touch it only while holding the condition's
    // mutex.
    bool ready = false;
    std::thread waiter([&] {
        ScopedLock lock(condition.mutex());
        lock.lock();
        // Testing the flag before waiting covers a signal that comes first: ready is then already
        // true and the thread never waits. Without the test it would wait for good.
        while (!ready) {
            // A time of zero means no limit, not an immediate return.
            condition.wait(omUtil::TimeValue(0, 0));
        }
    });
    // Makes it likely that the waiter is already waiting when the signal comes. The result does
    // not depend on it.
    std::this_thread::sleep_for(milliseconds(20));
    {
        ScopedLock lock(condition.mutex());
        lock.lock();
        ready = true;
        condition.signal();
    }
    waiter.join();
}

// A wake-up given while nobody waits must not be stored for a later waiter.
TEST(Condition, SignalOrBroadcastWithoutWaitersLeavesNothingBehind) {
    const std::pair<const char*, void (Condition::*)()> calls[] = {{"signal", &Condition::signal},
                                                                   {"broadcast", &Condition::broadcast}};
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        Condition condition;
        (condition.*call)();
        ScopedLock lock(condition.mutex());
        lock.lock();
        const auto start = Clock::now();
        // A stored wake-up would end this wait early, so lasting the full 200000 us, or 0.2 s,
        // shows that nothing was kept.
        condition.wait(omUtil::TimeValue(0, 200000));
        EXPECT_GE(secondsSince(start), 0.2);
    }
}

// Each waiter calls wait once and counts its return, so every wake-up shows.
TEST(Condition, SignalWakesOneAndBroadcastWakesTheOthersWhileTheCallerHoldsTheMutex) {
    Condition condition;
    int entered = 0;
    std::atomic<int> returned{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            ScopedLock lock(condition.mutex());
            lock.lock();
            ++entered;
            // Deliberately not in a loop: a loop around a flag would hide a surplus wake-up, which
            // here raises the count.
            condition.wait(omUtil::TimeValue(0, 0));
            ++returned;
        });
    }
    // A waiter counted itself under the mutex and only wait has released it since.
    ASSERT_TRUE(eventually([&] {
        // Reading entered under the mutex does more than avoid a race: the lock can be had only
        // once the waiters that counted themselves have released it inside wait.
        ScopedLock lock(condition.mutex());
        lock.lock();
        return entered == 3;
    }));

    condition.signal();
    ASSERT_TRUE(eventually([&] { return returned == 1; }));
    // Gives a second thread, woken by mistake, time to count itself before the check.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(returned, 1);

    {
        ScopedLock lock(condition.mutex());
        lock.lock();
        // Returns although the woken threads cannot take the mutex before this scope ends.
        condition.broadcast();
        // A woken thread must retake the mutex before wait returns, so the count cannot move while
        // this scope holds it.
        EXPECT_EQ(returned, 1);
    }
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(returned, 3);

    ScopedLock lock(condition.mutex());
    lock.lock();
    const auto start = Clock::now();
    condition.wait(omUtil::TimeValue(0, 200000));
    EXPECT_GE(secondsSince(start), 0.2) << "no wake-up is left over";
}

// Timed and unlimited waits racing signals and broadcasts: every broadcast must come back, and
// every waiter must get out once the waiting ends.
TEST(Condition, MixedWaitsSignalsAndBroadcastsNeverStick) {
    Condition condition;
    std::atomic<bool> stop{false};
    std::atomic<int> running{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 6; ++i) {
        // The index is captured by value because the loop changes it while the threads run; the
        // rest is shared by reference.
        waiters.emplace_back([&, i] {
            ++running;
            ScopedLock lock(condition.mutex());
            lock.lock();
            for (int round = 0; !stop; ++round) {
                // Every third round waits without limit, shifted by the thread's index so that the
                // kinds mix. With i = 1 and round = 1 the sum is 2, which gives a timed wait of
                // 1000 * (1 + 2) us, or 3 ms.
                const bool timed = (round + i) % 3 != 0;
                condition.wait(timed ? omUtil::TimeValue(0, 1000 * (1 + (round + i) % 5))
                                     : omUtil::TimeValue(0, 0));
            }
            --running;
        });
    }
    const auto end = Clock::now() + milliseconds(300);
    for (int step = 0; Clock::now() < end; ++step) {
        // One broadcast is followed by three signals, with short pauses between them.
        if (step % 4 == 0) {
            condition.broadcast();
        } else {
            condition.signal();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    // One broadcast would not do. A waiter may have read stop as false just before it was set and
    // begin an unlimited wait after the broadcast, so it is repeated until all have left.
    EXPECT_TRUE(eventually([&] {
        condition.broadcast();
        return running == 0;
    }));
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
}

TEST(Queue, PopWaitsForAPushAndValuesComeOutInOrder) {
    omThread::Queue<int> queue;
    std::atomic<int> popped{0};
    std::thread consumer([&] {
        popped = queue.pop();
        // The order shows in the digits: 4 and then 7 give 4 * 10 + 7 = 47, the reverse order
        // would give 74.
        popped = popped * 10 + queue.pop();
    });
    std::this_thread::sleep_for(milliseconds(30));
    // Still zero, so the consumer is blocked in pop and has not returned with an invented value.
    EXPECT_EQ(popped, 0);
    queue.push(4);
    queue.push(7);
    consumer.join();
    EXPECT_EQ(popped, 47);
}

TEST(Queue, SeveralProducersAndConsumersLoseAndReorderNothing) {
    constexpr int kProducers = 4;
    constexpr int kConsumers = 3;
    constexpr int kItems = 20000;
    struct Item {
        int producer;
        int sequence;
    };
    omThread::Queue<Item> queue;
    std::vector<std::vector<Item>> received(kConsumers);
    std::vector<std::thread> threads;
    for (int c = 0; c < kConsumers; ++c) {
        // Each consumer appends to a vector of its own and needs no lock. The outer vector has its
        // full size before the threads start, so the references stay valid.
        threads.emplace_back([&queue, &mine = received[c]] {
            for (;;) {
                const Item item = queue.pop();
                if (item.producer < 0) {
                    return;
                }
                mine.push_back(item);
            }
        });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            for (int s = 0; s < kItems; ++s) {
                queue.push({p, s});
            }
        });
    }
    // The end marks may be pushed only after all producers are done. Values then stand ahead of
    // the marks, and no consumer leaves while values are still to come.
    for (std::thread& producer : producers) {
        producer.join();
    }
    // A consumer takes exactly one mark and returns, so there must be as many marks as consumers.
    for (int c = 0; c < kConsumers; ++c) {
        queue.push({-1, 0});
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    std::vector<std::vector<int>> seen(kProducers, std::vector<int>(kItems, 0));
    for (const std::vector<Item>& mine : received) {
        // Each consumer sees only part of a producer's values, so gaps are fine but steps back are
        // not: 3, 7, 8 passes and 7, 3 fails.
        std::map<int, int> last;
        for (const Item& item : mine) {
            ++seen[item.producer][item.sequence];
            const auto previous = last.find(item.producer);
            if (previous != last.end()) {
                ASSERT_LT(previous->second, item.sequence) << "one producer's values arrive in order";
            }
            last[item.producer] = item.sequence;
        }
    }
    for (int p = 0; p < kProducers; ++p) {
        for (int s = 0; s < kItems; ++s) {
            // A tally of 0 is a lost value and 2 one delivered twice.
            ASSERT_EQ(seen[p][s], 1) << "producer " << p << " value " << s;
        }
    }
}

// Values that own memory, copies that throw on the way in and out, nodes reused over many batches,
// and values still queued at destruction (the address checker sees leaks and double frees).
TEST(Queue, CopiesThatThrowLeaveTheQueueAsItWasAndQueuedValuesAreFreed) {
    // Declared before the queue so that it outlives the queued values, which point to it.
    bool refuse = false;
    struct Value {
        std::string text;
        const bool* refuse;
        Value(std::string t, const bool* r) : text(std::move(t)), refuse(r) {}
        // Declaring a copy constructor suppresses the implicit move, so each transfer of a Value
        // is a copy that can throw. The text has been copied by then and is freed as the exception
        // unwinds.
        Value(const Value& other) : text(other.text), refuse(other.refuse) {
            if (*refuse) {
                throw std::runtime_error("copy refused");
            }
        }
    };
    const auto text = [](int i) { return "a text long enough to own its characters " + std::to_string(i); };
    omThread::Queue<Value> queue;
    for (int i = 0; i < 500; ++i) {
        queue.push(Value(text(i), &refuse));
        ASSERT_EQ(queue.pop().text, text(i));
    }
    for (int i = 0; i < 300; ++i) {
        queue.push(Value(text(i), &refuse));
    }
    refuse = true;
    EXPECT_THROW(queue.push(Value("refused", &refuse)), std::runtime_error);
    // The failed pop must leave the front value in place, and the failed push must add nothing.
    // The loop below proves the first by starting again at text(0).
    EXPECT_THROW(queue.pop(), std::runtime_error);
    refuse = false;
    // Takes out 150 of the 300 values and leaves the other half for the queue's destructor to
    // free.
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(queue.pop().text, text(i));
    }
}
