#include "Toolkit/Core/DumpFile.h"

#include <cstdarg>
#include <cstring>
#include <ctime>

namespace omUI {

DumpFile::~DumpFile() {
    if (m_ownsStream && m_stream != nullptr) {
        std::fclose(m_stream);
    }
}

bool DumpFile::open(const omString::IString& path) {
    if (m_ownsStream && m_stream != nullptr) {
        std::fclose(m_stream);
    }
    m_stream = nullptr;
    m_ownsStream = false;
    m_open = false;
    if (path == omString::IString(u">")) {
        m_stream = stdout;
    } else {
        m_stream = std::fopen(path.asUTF8(), "w");
        m_ownsStream = m_stream != nullptr;
    }
    m_open = m_stream != nullptr;
    return m_open;
}

const char* DumpFile::indentation(int level) {
    // One buffer for every line: a bar at every fourth position, blanks between.
    static std::string buffer;
    const std::size_t length = level > 0 ? std::size_t(level) * 2 : 0;
    const std::size_t old = buffer.size();
    buffer.resize(length);
    for (std::size_t i = old; i < length; ++i) {
        buffer[i] = i % 4 == 0 ? '|' : ' ';
    }
    return buffer.c_str();
}

void DumpFile::print(int level, const char* format, ...) {
    if (m_stream == nullptr) {
        return;
    }
    std::fprintf(m_stream, "%05d: %s", m_lineCount, indentation(level));
    va_list args;
    va_start(args, format);
    std::vfprintf(m_stream, format, args);
    va_end(args);
    if (std::strchr(format, '\n') != nullptr) {
        ++m_lineCount;
    }
}

void DumpFile::writeHeader() {
    const std::time_t now = std::time(nullptr);
    // The ctime text without its line end.
    char text[64] = "";
    if (ctime_r(&now, text) == nullptr) {
        text[0] = '\0';
    }
    if (char* end = std::strchr(text, '\n')) {
        *end = '\0';
    }
    print(0, "------------------------------------------------\n");
    print(0, "omUI dump file at: %s\n", text);
    print(0, "\n");
}

int DumpFile::lineOf(const Entity* entity) {
    const auto [position, inserted] = m_lines.emplace(entity, m_lineCount);
    return inserted ? -1 : position->second;
}

}  // namespace omUI
