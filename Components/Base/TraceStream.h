#pragma once
// Trace streams: small printf-style text sinks for diagnostics. A stream writes to the standard
// output, to a file or to any omOS::IOStream, drops messages above its verbosity level and can
// indent every line it writes. The program keeps four of them in omTraceStreams; they start closed,
// so a trace call costs a level test and nothing more until someone opens a stream.
//
// Formats follow the om conventions (Base/StringFormat.h): %s 8-bit, %S UTF-16.

#include <cstdarg>
#include <cstdio>

#include "Base/String.h"

namespace omOS {
class IOStream;
}

class omTraceStream {
public:
    // Unbuffered streams flush their file after every message.
    explicit omTraceStream(bool buffered = true) : m_buffered(buffered) {}
    ~omTraceStream() { close(); }
    omTraceStream(const omTraceStream&) = delete;
    omTraceStream& operator=(const omTraceStream&) = delete;

    // Closes the stream, then writes to the standard output for the name "-" (not owned), else to
    // the file of that name opened for appending or rewritten (owned). True when a file is open.
    bool open(const omString::IString& name, bool append);
    // Closes the stream and writes to sink from now on; the caller keeps ownership. Always true.
    bool setSink(omOS::IOStream* sink);
    // Closes an owned file; forgets the standard output and the sink.
    void close();
    bool isOpen() const { return m_file || m_sink; }

    // Writes the message when the stream's level is at least level. Answers null when it wrote or
    // tried to, and format when the level suppressed the message.
    const char* printf(int level, const char* format, ...);
    const char* vprintf(int level, const char* format, va_list args);
    // Writes without a level test.
    void print(const char* format, ...);
    void vprint(const char* format, va_list args);

    // Only while open.
    void setLevel(int level);
    int level() const { return m_level; }
    // Only while open; a negative n counts as 0. Answers the previous indent.
    int setIndent(int n);
    int indent() const { return m_indent; }
    // setIndent with 4 more or 4 fewer spaces.
    int indentMore() { return setIndent(m_indent + 4); }
    int indentLess() { return setIndent(m_indent - 4); }

    void flush();
    // "Timestamp: " and the local time in the C runtime's ctime form, which ends with a line end.
    void printTimestamp();

private:
    void write(const char* format, va_list args);

    std::FILE* m_file = nullptr;
    omOS::IOStream* m_sink = nullptr;
    int m_level = 0;
    int m_indent = 0;
    omString::CString m_prefix;  // m_indent spaces
    bool m_ownsFile = false;
    bool m_buffered;
    bool m_atLineStart = true;  // the last text written ended with a line end
};

// The process-wide set of four streams, each unbuffered and closed until opened.
class omTraceStreams {
public:
    static constexpr int kCount = 4;

    static omTraceStreams& instance();

    omTraceStream& stream(int index) { return m_streams[index]; }
    omTraceStream& operator[](int index) { return m_streams[index]; }

    // setLevel on all four.
    void setLevelAll(int level);
    // The same message to streams 0 and 1.
    void printfFirstTwo(int level, const char* format, ...);
    void printFirstTwo(const char* format, ...);
    // When stream 0's level is at least level: indentMore on it and true; else false.
    bool beginSection(int level);
    // indentLess on stream 0 when beginSection answered true.
    void endSection(bool answer);

private:
    omTraceStreams() = default;

    omTraceStream m_streams[kCount]{omTraceStream(false), omTraceStream(false), omTraceStream(false),
                                    omTraceStream(false)};
};

// A duration in readable units: "%.3f milliseconds" below 0.001 seconds, "%.3f seconds" below 60,
// else "%02d:%02d minutes" of whole minutes and seconds; empty when stream is closed. The text is
// valid on the calling thread until its next call.
const char* omFormatDuration(const omTraceStream& stream, double seconds);
// "" for 1, else "s".
const char* omPluralSuffix(long long count);
// "true" or "false".
const char* omBoolText(bool flag);
