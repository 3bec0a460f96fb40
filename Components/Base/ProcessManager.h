#pragma once
// omOS::ProcessManager starts other programs: detached, so that they run on by themselves, or as a
// job that the caller waits for and whose exit code it receives. Programs are started from an
// argument array (never through a shell); a bare name is looked up along PATH only. A job runs in
// a process group of its own that is killed when the run ends, so that programs the child left
// running end with it.

#include "Base/Filename.h"
#include "Base/String.h"
#include "Base/StringList.h"
#include "Base/Utility/Error.h"

namespace omOS {

// The exit code of a run: the child's exit status, or 128 + the signal that ended it. Meaningful
// only when error is empty.
struct ProcessExit {
    int exitCode = 0;
    omUtil::Error error;
};

// The full path of a program that was found.
struct ProgramPath {
    omString::IString path;
    omUtil::Error error;
};

inline constexpr int kInvalidProcessId = -1;

// A started child's process id; kInvalidProcessId when it could not be started.
struct ProcessHandle {
    int processId = kInvalidProcessId;
    omUtil::Error error;
};

// Errors: 1 when the system refuses (starting, waiting), 2 when no program is named, 3 when the
// program cannot be found or PATH is unusable.
class ProcessManager {
public:
    virtual ~ProcessManager();
    // Element 0 of arguments names the program, the others are its arguments; an empty working
    // folder means the caller's. The child runs on after the caller ends.
    virtual omUtil::Error start(const omString::IStringList& arguments, const Filename& workingDirectory) = 0;
    // Starts the program in a new process group, waits until it ends, kills whatever is left in its
    // group and answers its exit code.
    virtual ProcessExit run(const omString::IStringList& arguments, const Filename& workingDirectory) = 0;

    // The process-wide manager, created on first use unless one was installed before.
    static ProcessManager* instance();
    // Installs manager (which then lives to the end of the process) when none exists yet and answers
    // true; otherwise answers false and the caller keeps manager.
    static bool setInstance(ProcessManager* manager);

    // When true (the default) the child shares the caller's standard input, output and error;
    // otherwise all three are /dev/null. No other descriptor reaches the child.
    bool inheritStdHandles() const { return m_inheritStdHandles; }
    void setInheritStdHandles(bool flag) { m_inheritStdHandles = flag; }

protected:
    ProcessManager() = default;

private:
    bool m_inheritStdHandles = true;
};

class ProcessManagerImpl : public ProcessManager {
public:
    // A name with a '/' is taken as it is; a bare name is looked up in the absolute folders of PATH
    // (split at ':'). The answer is an executable regular file.
    virtual ProgramPath findProgram(const omString::IStringList& arguments) = 0;
    // Finds the program and starts it; inside run, in a process group of its own.
    virtual ProcessHandle spawn(const omString::IStringList& arguments, const Filename& workingDirectory) = 0;
};

// One argument as the C runtime's command-line convention needs it to arrive unchanged: as it is
// when not empty and free of space, tab and double quote; otherwise in double quotes, with a run
// of n backslashes before a double quote doubled plus one, and a run at the end doubled.
omString::IString quoteArgument(const omString::IString& argument);
// A double quote, the program path, a double quote, then a space and the quoted argument for
// every argument after the first. For messages: programs are never started from this text.
omString::IString commandLine(const omString::IString& programPath, const omString::IStringList& arguments);

}  // namespace omOS
