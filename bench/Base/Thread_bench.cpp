// The asynchronous worker's submit-to-completion latency, and blocking-queue throughput, against the
// same hand-offs written with std::mutex and std::condition_variable.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Base/Thread/AsyncTask.h"
#include "Base/Thread/Queue.h"
#include "Base/Utility/IdleTasks.h"
#include "../BenchReport.h"

namespace {

// The outside reference: a deque under one mutex with one condition variable.
template <class T>
class StdQueue {
public:
    void push(const T& value) {
        {
            std::lock_guard lock(m_mutex);
            m_items.push_back(value);
        }
        m_ready.notify_one();
    }
    T pop() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_items.empty(); });
        T value = m_items.front();
        m_items.pop_front();
        return value;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<T> m_items;
};

// Producers push kItems values each, consumers pop until each takes one stop marker (-1).
template <class Queue>
void queueThroughput(benchmark::State& state) {
    const int threads = int(state.range(0));
    constexpr int kItems = 20000;
    for (auto _ : state) {
        Queue queue;
        std::vector<std::thread> consumers;
        for (int c = 0; c < threads; ++c) {
            consumers.emplace_back([&queue] {
                long sum = 0;
                for (int value; (value = queue.pop()) >= 0;) {
                    sum += value;
                }
                benchmark::DoNotOptimize(sum);
            });
        }
        std::vector<std::thread> producers;
        for (int p = 0; p < threads; ++p) {
            producers.emplace_back([&queue] {
                for (int i = 0; i < kItems; ++i) {
                    queue.push(i);
                }
            });
        }
        for (std::thread& producer : producers) {
            producer.join();
        }
        for (int c = 0; c < threads; ++c) {
            queue.push(-1);
        }
        for (std::thread& consumer : consumers) {
            consumer.join();
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * threads * kItems);
}

class EmptyTask final : public omThread::AsyncTask {
public:
    void run() override {}
};

struct Completion {
    void completed(omThread::AsyncTask*) { done = true; }
    bool done = false;
    CallbackList trackingCallbacks;
};

// Submit, then idle passes on the main thread until the completion callback has run. With a pause
// of 100 ms between passes this is the application's runner loop; without one it shows the cost of
// the hand-off itself.
void asyncCompletion(benchmark::State& state, int pauseMilliseconds) {
    omUtil::IdleTasks* idle = omUtil::IdleTasks::instance();
    for (auto _ : state) {
        om::RefPtr<EmptyTask> task(new EmptyTask);
        Completion completion;
        omRTB::connect(task->completionCallbacks, &completion, &Completion::completed);
        task->start();
        while (!completion.done) {
            idle->runOne();
            if (completion.done) {
                break;
            }
            if (pauseMilliseconds > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
            } else {
                std::this_thread::yield();
            }
        }
    }
}

// The same round trip with a std::thread worker fed by the reference queue, completion by a future.
void referenceCompletion(benchmark::State& state) {
    StdQueue<std::promise<void>*> queue;
    std::thread worker([&queue] {
        while (std::promise<void>* done = queue.pop()) {
            done->set_value();
        }
    });
    for (auto _ : state) {
        std::promise<void> done;
        std::future<void> completed = done.get_future();
        queue.push(&done);
        completed.wait();
    }
    queue.push(nullptr);
    worker.join();
}

void registerAll() {
    for (int threads : {1, 4}) {
        const std::string name = "QueuePushPop/" + std::to_string(threads) + "x" + std::to_string(threads);
        benchmark::RegisterBenchmark((name + "/ours").c_str(), queueThroughput<omThread::Queue<int>>)
            ->Arg(threads)
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "/reference").c_str(), queueThroughput<StdQueue<int>>)
            ->Arg(threads)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("AsyncCompletion/ours", asyncCompletion, 0)->UseRealTime();
    benchmark::RegisterBenchmark("AsyncCompletion/reference", referenceCompletion)->UseRealTime();
    benchmark::RegisterBenchmark("AsyncCompletion/runnerLoop100ms", asyncCompletion, 100)
        ->UseRealTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
}

const int registered = (registerAll(), 0);

}  // namespace
