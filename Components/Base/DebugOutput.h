#pragma once
// Debug trace channels: indented, block-structured printf-style traces to the standard output, the
// standard error or a file of their own. The program's three channels are made on first use and
// start disabled. Also the debugger test and the debug-string capture, which has no system channel
// to read on this platform.
//
// Formats follow the om conventions (Base/StringFormat.h): %s 8-bit, %S UTF-16.

#include <cstdarg>
#include <memory>

#include "Base/String.h"

namespace omOS {
class File;
}

namespace omDebugTools {

class omDebugTrace {
public:
    explicit omDebugTrace(const omString::IString& name) : m_name(name) {}
    virtual ~omDebugTrace();

    const omString::IString& name() const { return m_name; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    omString::IString m_name;
    bool m_enabled = false;
};

// Writes only while enabled. A block is its header line, then "{" on a line of its own, and its
// lines one level deeper, up to "}"; each level indents by 3 spaces, and beyond 10 levels a line
// starts with "-N->" and 30 spaces, N being the levels beyond 10.
class omDebugOutput : public omDebugTrace {
public:
    // target: empty or "stdout" for the standard output, "stderr" for the standard error, anything
    // else is the path of a file of the channel's own; an existing file of that name is removed.
    omDebugOutput(const omString::IString& name, const omString::IString& target);
    ~omDebugOutput() override;
    omDebugOutput(const omDebugOutput&) = delete;
    omDebugOutput& operator=(const omDebugOutput&) = delete;

    // The indentation, then the formatted text.
    void printf(const char* format, ...);
    // The formatted text without indentation.
    void printfUnindented(const char* format, ...);
    // The indentation, the title and a line end, the indentation and "{\n"; one level deeper.
    virtual void beginTitledBlock(const char* title);
    // The same with a formatted header.
    virtual void beginBlock(const char* format, ...);
    virtual void vbeginBlock(const char* format, va_list args);
    // One level up, then the indentation and "}\n".
    virtual void endBlock();

    int depth() const { return m_depth; }

private:
    enum class Target { standardOutput, standardError, file };

    void writeText(const omString::CString& text);
    void beginWith(const omString::CString& header);

    Target m_target = Target::standardOutput;
    std::unique_ptr<omOS::File> m_file;
    int m_depth = 0;
};

// The indentation of a depth: nothing for 0 and below, 3 spaces per level up to 10, then "-%d->"
// with the levels beyond 10 followed by 30 spaces.
omString::CString indentation(int depth);

// The program's channels by name: "persistentData" writing "persistentData.dbg", "actions" writing
// "ActionTrace.dbg" and "actionRegister" writing "ActionRegister.dbg" (in the working folder). Each
// is made on first use (thread-safe) and destroyed at exit; null for any other name.
omDebugOutput* debugChannel(const char* name);

// Whether a debugger traces this process (TracerPid of /proc/self/status).
bool isDebuggerPresent();
// The TracerPid field of a /proc/<pid>/status text; 0 when it is missing.
int tracerPid(const char* statusText);

// What the capture of debugger strings would hold.
struct DebugCaptureState {
    int standardError = -1;  // descriptor the strings would be copied to
    int processId = 0;
};

// Copying the strings the process sends to the system debugger into the standard error needs a
// system channel for them, and this platform has none: the answer is always false, after the same
// checks as where there is one (a debugger is attached; the standard error is unusable).
bool captureDebugOutput(DebugCaptureState& state);

}  // namespace omDebugTools
