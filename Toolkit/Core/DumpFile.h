#pragma once
// omUI::DumpFile: the target of the toolkit's plain-text debug dump. Every line starts with a
// five-digit line number and an indentation of two characters per level; an object reached twice
// is written in full only the first time, later lines name the line where it was written.

#include <cstdio>
#include <map>
#include <string>

#include "Base/String.h"

namespace omUI {

class Entity;

class DumpFile {
public:
    DumpFile() = default;
    ~DumpFile();
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    // ">" selects the standard output (not owned); any other path is created as a new text file
    // (owned, closed with the dump file). False, and no stream, when the file cannot be created.
    bool open(const omString::IString& path);
    bool isOpen() const { return m_open; }

    // Writes "%05d: " with the line counter, the indentation of the level, then the formatted text.
    // The counter moves on by one when the format holds a line end. Formats are constants.
    void print(int level, const char* format, ...);
    // A rule of 48 dashes, "omUI dump file at: <local time>" and an empty line, at level 0.
    void writeHeader();

    // The line on which the entity was first written, or -1 after noting the current line for it.
    int lineOf(const Entity* entity);
    int lineCount() const { return m_lineCount; }

private:
    const char* indentation(int level);

    std::FILE* m_stream = nullptr;
    bool m_open = false;
    bool m_ownsStream = false;
    int m_lineCount = 0;
    std::map<const Entity*, int> m_lines;
};

}  // namespace omUI
