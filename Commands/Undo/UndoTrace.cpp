/*
 * Keeps one process-wide trace stream that setTraceFile opens or replaces and trace appends to;
 * with none open, trace returns before formatting anything.
 */
#include "Commands/Undo/UndoTrace.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace omUndo {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Closed when the process ends.
std::unique_ptr<std::FILE, FileCloser>& traceFile() {
    static std::unique_ptr<std::FILE, FileCloser> file;
    return file;
}

}  // namespace

bool setTraceFile(const char* path) {
    std::FILE* file = path != nullptr ? std::fopen(path, "a") : nullptr;
    // reset closes the previous file, so a null path or a failed open also ends an earlier trace.
    traceFile().reset(file);
    if (file == nullptr) {
        return false;
    }
    std::fputs("\n------------------------------\n\n", file);
    std::fflush(file);
    return true;
}

bool tracing() { return traceFile() != nullptr; }

void trace(const char* format, ...) {
    std::FILE* file = traceFile().get();
    if (file == nullptr) {
        return;
    }
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fputs(line, file);
    // Flushed on each call so that lines already traced survive a crash.
    std::fflush(file);
}

}  // namespace omUndo
