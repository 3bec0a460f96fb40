#include <list>
#include <mutex>
#include <system_error>
#include <thread>

#include "native/Http.h"

namespace native {

// One thread per started job. A finished thread is joined by the next start or by the destructor,
// so no thread outlives the worker.
struct HttpWorker::Runners {
    struct Runner {
        std::thread thread;
        bool done = false;  // guarded by mutex
    };

    explicit Runners(std::string agent) : userAgent(std::move(agent)) {}

    // Joins the threads whose jobs have ended.
    void reap() {
        std::list<Runner> finished;
        {
            std::lock_guard lock(mutex);
            for (auto it = runners.begin(); it != runners.end();) {
                auto next = std::next(it);
                if (it->done) {
                    finished.splice(finished.end(), runners, it);
                }
                it = next;
            }
        }
        for (Runner& runner : finished) {
            runner.thread.join();
        }
    }

    const std::string userAgent;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::list<Runner> runners;
};

HttpWorker::HttpWorker(std::string userAgent) : m_runners(std::make_unique<Runners>(std::move(userAgent))) {}

HttpWorker::~HttpWorker() {
    m_runners->stopping = true;
    std::list<Runners::Runner> all;
    {
        std::lock_guard lock(m_runners->mutex);
        all.swap(m_runners->runners);
    }
    for (Runners::Runner& runner : all) {
        runner.thread.join();
    }
}

bool HttpWorker::start(Job job) {
    m_runners->reap();
    Runners& runners = *m_runners;
    std::lock_guard lock(runners.mutex);
    runners.runners.emplace_back();
    auto runner = std::prev(runners.runners.end());
    try {
        // The thread reaches its list entry only under the mutex, which this call holds until the
        // entry is complete.
        runner->thread = std::thread([&runners, runner, job = std::move(job)] {
            {
                HttpSession session(runners.userAgent, &runners.stopping);
                job(session);
            }
            std::lock_guard done(runners.mutex);
            runner->done = true;
        });
    } catch (const std::system_error&) {
        runners.runners.erase(runner);
        return false;
    }
    return true;
}

}  // namespace native
