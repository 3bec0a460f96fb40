// Lets a test program's other threads end before the process exits.
//
// Qt's threads are detached: QThread::wait() returns once run() is over, while the system thread is still
// on its way out. The leak check at exit stops every thread of the process; a thread that is ending then
// cannot be traced, its leaks go unreported and the tracer itself can crash. The widget test programs
// (file dialogs and their folder threads, the global thread pool) call this after the application is gone.
#pragma once

#include <QThreadPool>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace qs_test {

// The threads of this process, as the system lists them.
inline int threadCount() {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return count;
}

// The names of the threads other than the calling one, for the report of those kept to the end.
inline std::string otherThreadNames() {
    std::error_code error;
    std::string names;
    const std::string self = std::to_string(::gettid());
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename() == self) {
            continue;
        }
        std::ifstream comm(it->path() / "comm");
        std::string name;
        std::getline(comm, name);
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

// Ends the global pool's threads (the application object ends them when it goes) and waits until this is
// the process's only thread. An ending thread is gone within milliseconds; a thread kept to the end (a
// worker some library or test never stops) is reported and left after the bound.
inline bool waitForOtherThreadsToEnd(std::chrono::milliseconds bound = std::chrono::seconds(1)) {
    if (QThreadPool* pool = QThreadPool::globalInstance()) {
        pool->waitForDone();
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (threadCount() > 1) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "threads still running at exit: %s\n", otherThreadNames().c_str());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qs_test
