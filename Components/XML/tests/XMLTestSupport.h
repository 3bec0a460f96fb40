#pragma once
// Shared helpers of the XML tests: a scratch folder per test, whole-file reads and writes, the
// xmllint check, and a content handler that records every event as one line of text.

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Base/String.h"
#include "Base/tests/TestText.h"
#include "XML/SAXContentHandler.h"
#include "XML/SAXReader.h"

namespace xmltest {

using ::utf8;

inline omString::IString wide(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

// A new empty folder under the test's temporary folder, removed with its contents at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qs-xml-XXXXXX";
        if (mkdtemp(pattern.data())) {
            m_path = pattern;
        }
    }
    ~ScratchFolder() {
        if (!m_path.empty()) {
            const std::string command = "chmod -R u+rwx '" + m_path + "' && rm -rf '" + m_path + "'";
            if (std::system(command.c_str()) != 0) {
                ADD_FAILURE() << "could not remove " << m_path;
            }
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The entries of a folder, "." and ".." left out, sorted.
inline std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A fixture or golden file of the source tree.
inline std::string dataPath(const std::string& name) {
    const char* root = std::getenv("QS_XML_TEST_DATA");
    return std::string(root ? root : "data") + "/" + name;
}

// Whether xmllint finds the file well-formed (it never loads anything from the network).
inline bool xmllintAccepts(const std::string& path) {
    const char* tool = std::getenv("QS_XMLLINT");
    const std::string command =
        std::string(tool && *tool ? tool : "xmllint") + " --noout --nonet '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Parses a whole document held in text with handler; the reader's result.
inline bool parseDocument(omXML::SAXContentHandler& handler, const std::string& document) {
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    if (!reader) {
        return false;
    }
    reader->setContentHandler(&handler);
    const bool result = reader->parseString(wide(document));
    reader->setContentHandler(nullptr);
    return result;
}

// Records every event as one line: "start name a=1 b=2", "end name", "text ...", "pi target data",
// "startDocument", "endDocument". Refuses the event named by refuseAt (its line, exactly).
class RecordingHandler : public omXML::SAXContentHandler {
public:
    std::vector<std::string> events;
    std::string refuseAt;

    bool startDocument() override { return record("startDocument"); }
    bool endDocument() override { return record("endDocument"); }
    bool startElement(const omString::IString& uri, const omString::IString& localName,
                      const omString::IString& qName, const omXML::SAXAttributes& attributes) override {
        std::string line = "start " + utf8(localName);
        for (int i = 0; i < attributes.getLength(); ++i) {
            line += " " + utf8(attributes.getLocalName(i)) + "=" + utf8(attributes.getValue(i));
        }
        if (!uri.isEmpty() || !qName.isEmpty()) {
            line += " (uri or qName set)";
        }
        return record(line);
    }
    bool endElement(const omString::IString&, const omString::IString& localName,
                    const omString::IString&) override {
        return record("end " + utf8(localName));
    }
    bool characters(const omString::IString& text) override { return record("text " + utf8(text)); }
    bool ignorableWhitespace(const omString::IString& text) override {
        return record("whitespace " + utf8(text));
    }
    bool processingInstruction(const omString::IString& target, const omString::IString& data) override {
        return record("pi " + utf8(target) + " " + utf8(data));
    }

    // Every text event joined, as a handler that accumulates text sees it.
    std::string allText() const {
        std::string text;
        for (const std::string& e : events) {
            if (e.rfind("text ", 0) == 0) {
                text += e.substr(5);
            }
        }
        return text;
    }

private:
    bool record(const std::string& line) {
        events.push_back(line);
        if (line == refuseAt) {
            setErrorText(u"refused");
            return false;
        }
        return true;
    }
};

}  // namespace xmltest
