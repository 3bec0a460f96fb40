#pragma once
// omXML::XMLWriter: the streaming writer of every XML file the program writes. UTF-8, one element
// per line, two blanks of indentation per open element, attribute values and text escaped with
// character references (XML/ValueText.h, escapeText), no document tree. Lines end with a line feed.
//
// A file opened with open() is written safely: the output goes to a new temporary file in the
// target's folder, and close() renames it over the target only when every write, the flush to the
// disk and the close succeeded; the folder is synced after the rename. Until then, and whenever
// anything failed, the old file stays as it was. A write error is remembered: close() (or detach()
// for an attached stream) then answers false. The temporary file is ".<name>.XXXXXX"; open()
// first removes such files of the same target that a killed save left (older than a minute).
//
// One document per file: open, writeDeclaration, nested startElement / writeAttribute /
// writeText / endElement, then close (the destructor closes a writer left open). After close the
// same writer can write another file.

#include <cstdio>
#include <string>
#include <vector>

#include "Base/String.h"

namespace omXML {

class XMLWriter {
public:
    XMLWriter() = default;
    XMLWriter(const XMLWriter&) = delete;
    XMLWriter& operator=(const XMLWriter&) = delete;
    // detach(), then close().
    ~XMLWriter();

    // False when a file is already set, the target exists but may not be written, or the temporary
    // file cannot be made in the target's folder.
    bool open(const omString::IString& path);
    // Writes into the caller's stream, which the writer never closes. False for null or while
    // another stream is set; true when it is the stream already set.
    bool attach(std::FILE* file);

    // "<?xml version="1.0" encoding="UTF-8" standalone="yes"?>" and a line end; false without a file
    // or when the declaration was already written.
    bool writeDeclaration();
    // Closes an open start tag with ">" and a line end, then writes "<name" indented; the tag stays
    // open for attributes. False (and nothing written) before the declaration.
    bool startElement(const omString::IString& name);
    // name="value" in the open start tag, the value escaped; false when no start tag is open.
    bool writeAttribute(const omString::IString& name, const omString::IString& value);
    // The text trimmed of white space, escaped, on a line of its own; nothing for empty text. False
    // when no element is open.
    bool writeText(const omString::IString& text);
    // Start tag, escaped untrimmed text and end tag on one line.
    bool writeTextElement(const omString::IString& name, const omString::IString& text);
    // Ends the innermost element: "/>" when its start tag is still open, else its end tag on a line
    // of its own. False without a file or an open element.
    bool endElement();
    // Ends every open element and starts a new document (the declaration may be written again).
    bool endAllElements();

    // For a file of open(): ends every element and commits the file as described above. False for
    // an attached stream, without a file, or when anything written to this file failed.
    bool close();
    // For a file of open(): drops what was written, so that the target stays as it was (a writer
    // that found its content wrong half-way). Nothing for an attached stream.
    void discard();
    // For an attached stream: ends every element and flushes. False when the stream is not attached,
    // or when anything written since attach failed.
    bool detach();

    bool hasFile() const { return m_file != nullptr; }
    int depth() const { return static_cast<int>(m_elements.size()); }

    // The file a save to path (UTF-8) replaces: path itself, or for a symbolic link the file it
    // points to, so that the link survives the save.
    static std::string replacedFile(const std::string& path);

private:
    bool put(const char* bytes, std::size_t count);
    bool put(const std::string& bytes) { return put(bytes.data(), bytes.size()); }
    void indent(std::string& line) const { line.append(m_elements.size() * 2, ' '); }
    void reset();

    std::FILE* m_file = nullptr;
    bool m_borrowed = false;
    bool m_tagOpen = false;
    bool m_declared = false;
    bool m_failed = false;                      // a write to the current file failed
    std::vector<omString::CString> m_elements;  // open element names as UTF-8
    std::string m_line;
    // For a file of open(): the temporary file and the file it replaces when committed.
    std::string m_temporaryPath;
    std::string m_targetPath;
};

}  // namespace omXML
