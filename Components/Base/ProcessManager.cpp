/*
 * Launches child processes with posix_spawn, either detached or waited for, and builds quoted
 * command lines as text. Both launch paths go through spawn, which has findProgram resolve the
 * first argument and then prepares descriptors, signals and working folder. A detached child is
 * reaped by a background thread; a waited-for child leads its own process group, so that what it
 * leaves running can be killed before it is reaped. One process-wide manager is created on first
 * use unless another was installed earlier, with a mutex guarding that choice. The quoting helpers
 * work on text alone and take no part in spawning.
 */
#include "Base/ProcessManager.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Base/Environment.h"
#include "Base/ErrorText.h"

extern char** environ;

namespace omOS {

namespace {

bool isExecutableFile(const omString::IString& path) {
    const char* bytes = path.asUTF8();
    struct stat status;
    // Folders usually carry execute permission too, so the regular-file test is needed besides
    // access.
    return ::stat(bytes, &status) == 0 && S_ISREG(status.st_mode) && ::access(bytes, X_OK) == 0;
}

// Owns the spawn records for one call.
class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
    }
    // The destructor releases what the two records hold, so a copy would release it a second time.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Repeats the wait when a signal handler interrupts it. Returns the pid with status filled in, or
// -1 with errno set.
pid_t waitForExit(pid_t pid, int& status) {
    pid_t result;
    do {
        result = ::waitpid(pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Reaps a detached child when it ends, so that it never stays behind as a zombie.
void reapLater(pid_t pid) {
    try {
        std::thread([pid] {
            int status;
            waitForExit(pid, status);
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the child is reaped by init once this process ends.
    }
}

class ProcessManagerPosixImpl final : public ProcessManagerImpl {
public:
    // The returned error covers the launch only; the child's later exit status is collected by
    // reapLater and dropped.
    omUtil::Error start(const omString::IStringList& arguments, const Filename& workingDirectory) override {
        m_job = false;
        ProcessHandle handle = spawn(arguments, workingDirectory);
        if (handle.processId == kInvalidProcessId) {
            return handle.error;
        }
        reapLater(handle.processId);
        return omUtil::Error();
    }

    ProcessExit run(const omString::IStringList& arguments, const Filename& workingDirectory) override {
        ProcessExit result;
        // spawn reads this flag to give the child its own group, so it must be set before the
        // call; without it the killpg below would have no group of that id to reach.
        m_job = true;
        ProcessHandle handle = spawn(arguments, workingDirectory);
        m_job = false;
        if (handle.processId == kInvalidProcessId) {
            result.error = handle.error;
            return result;
        }
        const pid_t pid = handle.processId;
        // Wait without reaping: while the child is unreaped its id, which names its group, cannot
        // be given to another process, so the kill below reaches only what the child left behind.
        siginfo_t info;
        int waited;
        do {
            waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0) {
            result.error = omUtil::Error(1, u"WaitforSingleObject() failed: %S", lastErrorText().c_str());
        }
        ::killpg(pid, SIGKILL);
        int status = 0;
        // This wait reaps the child even when the first wait failed, but an exit code is taken
        // only when both succeeded.
        if (waitForExit(pid, status) == pid && waited == 0) {
            if (WIFEXITED(status)) {
                result.exitCode = WEXITSTATUS(status);
            } else if (WIFSIGNALED(status)) {
                // Death by a signal is reported in the shell's manner: signal 9 gives 137.
                result.exitCode = 128 + WTERMSIG(status);
            }
        } else if (waited == 0) {
            result.error = omUtil::Error(1, u"GetExitCodeProcess() failed: %S", lastErrorText().c_str());
        }
        return result;
    }

    ProgramPath findProgram(const omString::IStringList& arguments) override {
        ProgramPath result;
        if (arguments.empty()) {
            result.error = omUtil::Error(2, "no executable specified");
            return result;
        }
        const omString::IString& name = arguments[0];
        // A name containing a separator is taken as a path and tested as it stands, without
        // consulting PATH; a bare name is looked up folder by folder and the first match wins.
        if (name.find(pathSeparator) >= 0) {
            if (isExecutableFile(name)) {
                result.path = name;
                return result;
            }
        } else {
            omString::IString path;
            if (!getEnvString(u"PATH", path) || path.isEmpty()) {
                result.error = omUtil::Error(3, "PATH environment variable not set.");
                return result;
            }
            const omString::IStringList folders = omString::splitString(path, pathListSeparator, true);
            if (folders.empty()) {
                result.error = omUtil::Error(3, "PATH environment variable is empty.");
                return result;
            }
            for (const omString::IString& folder : folders) {
                // A relative entry would search the working folder.
                if (!Filename(folder).isAbsolute()) {
                    continue;
                }
                const Filename candidate(folder, name);
                if (isExecutableFile(candidate.path())) {
                    result.path = candidate.path();
                    return result;
                }
            }
        }
        result.error = omUtil::Error(3, u"%S: program not found.", name.c_str());
        return result;
    }

    ProcessHandle spawn(const omString::IStringList& arguments, const Filename& workingDirectory) override {
        ProcessHandle handle;
        ProgramPath program = findProgram(arguments);
        if (program.error.code() != 0) {
            handle.error = program.error;
            return handle;
        }

        std::vector<std::string> texts;
        texts.reserve(static_cast<std::size_t>(arguments.size()));
        // The child sees the resolved path as its argument 0, not the name the caller gave, so the
        // loop starts at 1.
        texts.emplace_back(program.path.asUTF8());
        for (int i = 1; i < arguments.size(); ++i) {
            texts.emplace_back(arguments[i].asUTF8());
        }
        // Pointers are taken only once texts is complete: adding a string later could move the
        // others and leave these dangling. texts must also outlive the posix_spawn call.
        std::vector<char*> argv;
        for (std::string& text : texts) {
            argv.push_back(text.data());
        }
        // The argument array must end with a null pointer, which is how posix_spawn finds its
        // length.
        argv.push_back(nullptr);

        SpawnSetup setup;
        // The standard descriptors are pointed at the null device rather than closed; otherwise
        // the first files the child opens would take numbers 0 to 2 and receive its standard
        // output. Descriptors from 3 up are closed in either case.
        if (!inheritStdHandles()) {
            ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
            ::posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
            ::posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
        }
        ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
        std::string folder;
        if (!workingDirectory.isEmpty()) {
            folder = workingDirectory.path().asUTF8();
            ::posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
        }
        // Blocked and ignored signals are inherited across exec, so the child is started with an
        // empty mask and default handling whatever the calling thread has set.
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        ::posix_spawnattr_setsigmask(&setup.attributes, &none);
        ::posix_spawnattr_setsigdefault(&setup.attributes, &all);
        // Group 0 means a new group whose id is the child's own pid, which lets run pass that pid
        // to killpg.
        if (m_job) {
            flags |= POSIX_SPAWN_SETPGROUP;
            ::posix_spawnattr_setpgroup(&setup.attributes, 0);
        }
        ::posix_spawnattr_setflags(&setup.attributes, flags);

        pid_t pid = 0;
        const int failure =
            ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
        // posix_spawn returns the error number itself instead of setting errno, so the text is
        // made from the return value.
        if (failure != 0) {
            handle.error = omUtil::Error(1, u"CreateProcess() failed: %S", win32ErrorText(failure).c_str());
            return handle;
        }
        handle.processId = pid;
        return handle;
    }

private:
    bool m_job = false;  // the spawn belongs to a run: give the child a process group of its own
};

std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference so that instance and setInstance can both write the pointer; each holds
// instanceMutex while using it.
ProcessManager*& installedInstance() {
    static ProcessManager* manager = nullptr;
    return manager;
}

}  // namespace

ProcessManager::~ProcessManager() = default;

ProcessManager* ProcessManager::instance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    ProcessManager*& manager = installedInstance();
    if (!manager) {
        // Once set, the pointer is not replaced, since setInstance then refuses, so every later
        // call returns the same manager.
        manager = new ProcessManagerPosixImpl();
    }
    return manager;
}

bool ProcessManager::setInstance(ProcessManager* manager) {
    std::lock_guard<std::mutex> lock(instanceMutex());
    ProcessManager*& current = installedInstance();
    // An installation must come before the first call of instance, which otherwise has already
    // created the default. Installing null succeeds but leaves the default to be created later.
    if (current) {
        return false;
    }
    current = manager;
    return true;
}

omString::IString quoteArgument(const omString::IString& argument) {
    // An empty argument must still be quoted, or it would vanish from the command line.
    if (!argument.isEmpty() && argument.findFirstOf(omString::IString(u" \t\"")) < 0) {
        return argument;
    }
    omString::IString quoted(u'"');
    // Backslashes are held back until the next character is known, because they need doubling only
    // in front of a quote.
    int backslashes = 0;
    for (int i = 0; i < argument.length(); ++i) {
        const char16_t c = argument[i];
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            // Doubles the pending backslashes and adds one to escape the quote: one backslash
            // before a quote becomes three, which read back as one backslash and a literal quote.
            quoted.append(omString::IString(static_cast<unsigned>(2 * backslashes + 1), u'\\'));
        } else if (backslashes > 0) {
            quoted.append(omString::IString(static_cast<unsigned>(backslashes), u'\\'));
        }
        backslashes = 0;
        quoted.append(c);
    }
    if (backslashes > 0) {
        // Trailing backslashes stand before the closing quote, so they are doubled to keep it from
        // being read as escaped: two become four.
        quoted.append(omString::IString(static_cast<unsigned>(2 * backslashes), u'\\'));
    }
    quoted.append(u'"');
    return quoted;
}

omString::IString commandLine(const omString::IString& programPath, const omString::IStringList& arguments) {
    omString::IString line(u'"');
    line.append(programPath).append(u'"');
    // Argument 0 is skipped because the quoted program path takes its place.
    for (int i = 1; i < arguments.size(); ++i) {
        line.append(u' ').append(quoteArgument(arguments[i]));
    }
    return line;
}

}  // namespace omOS
