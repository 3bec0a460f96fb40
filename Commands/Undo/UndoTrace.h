#pragma once
// The undo trace: a developer's log of every walk, closed unless a trace file is opened.

namespace omUndo {

// Appends to the file and writes a separator line; false when it cannot be opened.
bool setTraceFile(const char* path);
// Whether a trace file is open: callers skip computing the arguments (sizes walk the history) otherwise.
bool tracing();
// printf-style, cut to 1023 characters. The format is always a constant of the library.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace omUndo
