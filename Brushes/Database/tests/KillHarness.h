#pragma once
// A change of the brush library run in a child process and killed with SIGKILL at a random moment of
// it. The same change on the same files first shows the state after it and how long it takes; the
// files the kill left must then show the state before or the state after, pass SQLite's integrity
// check and hold no scratch file or folder of the killed process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Base/TempDirectory.h"
#include "LibraryFixture.h"

namespace brushtest {

struct KillChange {
    // The folder whose files hold the state; it is copied aside and back around the measuring run.
    std::string folder;
    // Opens the files in the folder and describes what the user sees (also what a start after a kill
    // does first, such as removing stale scratch folders).
    std::function<std::vector<std::string>()> picture;
    // Opens the files, calls started() once they are open, then makes the change. Runs in the child.
    std::function<void(const std::function<void()>& started)> change;
    // Brings whatever the change depends on outside the files back to where it was (id counters).
    std::function<void()> rewind;
    // Called at the start of every round: a change that can be made only once sets the files back.
    std::function<void()> prepare;
    // The start that follows a kill, when it is more than what picture() does (the change itself, for
    // a change that the start finishes). With it, every kill must end in the state after the change.
    std::function<void()> nextStart;
};

// An id generator for the module that a test sets back (replayedIdCounter() = n), so that the run
// that measures a change and the killed run make the same ids.
inline int& replayedIdCounter() {
    static int next = 0;
    return next;
}

inline omString::IString& replayedId(omString::IString& out) {
    out.sprintf(u"%08X%08X%08X%08X", 0x4B11, 0, 0, ++replayedIdCounter());
    return out;
}

inline void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

inline std::vector<std::string> temporaryNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(omOS::tempDirectory().path().asUTF8())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Names in the folder and the temporary folder that are left over: scratch copies of the user
// library, the import folders of the given process, and copies under the name that carried no
// process id. A journal is SQLite's: the next open plays a hot one back and ignores an
// empty one.
inline std::vector<std::string> leftoversOf(const std::string& folder, pid_t process,
                                            const std::vector<std::string>& hadBefore) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".new-") != std::string::npos || name.find(".copy-") != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    const std::string id = std::to_string(process) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(omOS::tempDirectory().path().asUTF8())) {
        const std::string name = entry.path().filename().string();
        const bool isNew = std::find(hadBefore.begin(), hadBefore.end(), name) == hadBefore.end();
        if (name.rfind("qs-brush-import-" + id, 0) == 0 || name.rfind("qs-brush-library-" + id, 0) == 0 ||
            (isNew && name.rfind("brush-import-", 0) == 0)) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Runs work in a child process and kills it with SIGKILL a random time (up to twice took) after it
// called started(). Answers whether it started; child receives its process id (-1 without a fork).
inline bool runKilled(const std::function<void(const std::function<void()>& started)>& work,
                      std::chrono::microseconds took, std::mt19937& delays, pid_t& child) {
    int ready[2];
    child = -1;
    if (::pipe(ready) != 0) {
        return false;
    }
    child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (child == 0) {
        ::close(ready[0]);
        work([&] {
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) {
                ::_exit(1);
            }
        });
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(delays() % static_cast<unsigned>(took.count() * 2 + 1)));
    ::kill(child, SIGKILL);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && started;
}

// How many kills a run made and how many of them left the state after the change.
struct KillOutcomes {
    int rounds = 0;
    int afters = 0;
};

// Runs rounds kills of the change, each from the state the previous one left. A change that a start
// does not finish must show kills on both sides of its commit: the kill times come from the measured
// run, and a machine whose load changed since then can put every one on the same side. Then further
// rounds (up to three times as many) halve or double the kill window until the other side was seen.
inline KillOutcomes killDuringChange(const KillChange& c, int rounds, unsigned seed) {
    std::mt19937 delays(seed);
    KillOutcomes outcomes;
    int& afters = outcomes.afters;
    double scale = 1.0;
    const std::filesystem::path saved = std::filesystem::path(c.folder).parent_path() /
                                        (std::filesystem::path(c.folder).filename().string() + ".saved");
    for (int round = 0; round < rounds * 4; ++round) {
        const bool bothSides = afters > 0 && afters < round;
        if (round >= rounds) {
            if (c.nextStart || bothSides) {
                break;
            }
            scale = afters == 0 ? scale * 2.0 : scale / 2.0;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        outcomes.rounds = round + 1;
        if (c.prepare) {
            c.prepare();
        }
        const std::vector<std::string> before = c.picture();
        copyFolder(c.folder, saved);
        if (c.rewind) {
            c.rewind();
        }
        // Only what follows started() can be killed: the time before it (opening the library) would
        // put most kills after the change, all of them on a loaded machine.
        auto start = std::chrono::steady_clock::now();
        c.change([&start] { start = std::chrono::steady_clock::now(); });
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            (std::chrono::steady_clock::now() - start) * scale);
        const std::vector<std::string> after = c.picture();
        EXPECT_NE(after, before) << "the change changes nothing";
        copyFolder(saved, c.folder);

        if (c.rewind) {
            c.rewind();
        }
        const std::vector<std::string> temporaries = temporaryNames();
        pid_t child = 0;
        const bool started = runKilled(c.change, took, delays, child);
        EXPECT_TRUE(started) << "the child did not open the library";
        if (child <= 0) {
            return outcomes;
        }

        if (c.rewind) {
            c.rewind();
        }
        if (c.nextStart) {
            c.nextStart();
        }
        const std::vector<std::string> shown = c.picture();
        if (c.nextStart) {
            EXPECT_EQ(shown, after) << "a start after the kill did not finish the change";
        } else if (shown != after) {
            EXPECT_EQ(shown, before) << "neither before nor after: " << ::testing::PrintToString(after);
        }
        afters += shown == after ? 1 : 0;
        for (const auto& entry : std::filesystem::directory_iterator(c.folder)) {
            if (entry.path().extension() == ".sqlite3") {
                EXPECT_EQ(queryOne(entry.path().string(), "PRAGMA integrity_check"), "ok") << entry.path();
            }
        }
        EXPECT_EQ(leftoversOf(c.folder, child, temporaries), std::vector<std::string>());
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    std::filesystem::remove_all(saved);
    return outcomes;
}

}  // namespace brushtest
