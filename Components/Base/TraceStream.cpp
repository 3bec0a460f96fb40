#include "Base/TraceStream.h"

#include <cstring>
#include <ctime>

#include "Base/File.h"

bool omTraceStream::open(const omString::IString& name, bool append) {
    close();
    m_atLineStart = true;
    if (name == omString::IString(u"-")) {
        m_file = stdout;
        m_ownsFile = false;
    } else {
        m_file = std::fopen(name.asUTF8(), append ? "ae" : "we");
        m_ownsFile = m_file != nullptr;
    }
    return m_file != nullptr;
}

bool omTraceStream::setSink(omOS::IOStream* sink) {
    close();
    m_atLineStart = true;
    m_sink = sink;
    return true;
}

void omTraceStream::close() {
    if (m_file && m_ownsFile) {
        std::fclose(m_file);
    }
    m_file = nullptr;
    m_ownsFile = false;
    m_sink = nullptr;
}

const char* omTraceStream::printf(int level, const char* format, ...) {
    if (m_level < level) {
        return format;
    }
    va_list args;
    va_start(args, format);
    write(format, args);
    va_end(args);
    return nullptr;
}

const char* omTraceStream::vprintf(int level, const char* format, va_list args) {
    if (m_level < level) {
        return format;
    }
    write(format, args);
    return nullptr;
}

void omTraceStream::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(format, args);
    va_end(args);
}

void omTraceStream::vprint(const char* format, va_list args) {
    write(format, args);
}

void omTraceStream::setLevel(int level) {
    if (isOpen()) {
        m_level = level;
    }
}

int omTraceStream::setIndent(int n) {
    const int previous = m_indent;
    if (isOpen()) {
        m_indent = n < 0 ? 0 : n;
        m_prefix = omString::CString(static_cast<unsigned>(m_indent), ' ');
    }
    return previous;
}

void omTraceStream::flush() {
    if (m_file) {
        std::fflush(m_file);
    }
}

void omTraceStream::printTimestamp() {
    const std::time_t now = std::time(nullptr);
    char text[64];
    if (!::ctime_r(&now, text)) {
        return;
    }
    print("Timestamp: %s", text);
}

void omTraceStream::write(const char* format, va_list args) {
    if (!isOpen() || !format) {
        return;
    }
    omString::CString indented;
    if (m_indent <= 0) {
        if (*format) {
            m_atLineStart = format[std::strlen(format) - 1] == '\n';
        }
    } else {
        // The prefix goes in front of every piece of the format that starts a line; line ends that
        // the arguments bring in are not indented.
        for (const char* piece = format; *piece;) {
            const char* end = std::strchr(piece, '\n');
            const std::size_t length = end ? static_cast<std::size_t>(end - piece) : std::strlen(piece);
            if (m_atLineStart) {
                indented.append(m_prefix);
            }
            indented.append(omString::CString(piece, static_cast<unsigned>(length)));
            if (end) {
                indented.append('\n');
                m_atLineStart = true;
                piece = end + 1;
            } else {
                m_atLineStart = false;
                piece += length;
            }
        }
        format = indented.c_str();
    }
    omString::CString text;
    if (text.vsprintf(format, args) < 0) {
        return;
    }
    if (m_file) {
        std::fwrite(text.c_str(), 1, static_cast<std::size_t>(text.length()), m_file);
        if (!m_buffered) {
            std::fflush(m_file);
        }
    } else {
        m_sink->write(text.c_str(), static_cast<std::size_t>(text.length()));
    }
}

omTraceStreams& omTraceStreams::instance() {
    static omTraceStreams streams;
    return streams;
}

void omTraceStreams::setLevelAll(int level) {
    for (omTraceStream& s : m_streams) {
        s.setLevel(level);
    }
}

void omTraceStreams::printfFirstTwo(int level, const char* format, ...) {
    for (int i = 0; i < 2; ++i) {
        va_list args;
        va_start(args, format);
        m_streams[i].vprintf(level, format, args);
        va_end(args);
    }
}

void omTraceStreams::printFirstTwo(const char* format, ...) {
    for (int i = 0; i < 2; ++i) {
        va_list args;
        va_start(args, format);
        m_streams[i].vprint(format, args);
        va_end(args);
    }
}

bool omTraceStreams::beginSection(int level) {
    if (m_streams[0].level() < level) {
        return false;
    }
    m_streams[0].indentMore();
    return true;
}

void omTraceStreams::endSection(bool answer) {
    if (answer) {
        m_streams[0].indentLess();
    }
}

const char* omFormatDuration(const omTraceStream& stream, double seconds) {
    thread_local omString::CString text;
    text = omString::CString();
    if (!stream.isOpen()) {
        return text.c_str();
    }
    if (seconds < 0.001) {
        text.sprintf("%.3f milliseconds", seconds * 1000.0);
    } else if (seconds < 60.0) {
        text.sprintf("%.3f seconds", seconds);
    } else {
        const long long whole = static_cast<long long>(seconds);
        text.sprintf("%02d:%02d minutes", static_cast<int>(whole / 60), static_cast<int>(whole % 60));
    }
    return text.c_str();
}

const char* omPluralSuffix(long long count) {
    return count == 1 ? "" : "s";
}

const char* omBoolText(bool flag) {
    return flag ? "true" : "false";
}
