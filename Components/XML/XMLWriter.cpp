#include "XML/XMLWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "Base/FileModes.h"
#include "XML/ValueText.h"

namespace omXML {

using omString::IString;

namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The UTF-8 form of escapeText's text.
void appendEscaped(std::string& out, const IString& text) {
    out += escapeText(text).asUTF8();
}

// The folder of a path ("" for a bare name, else up to and with its last '/') and its leaf.
void splitPath(const std::string& path, std::string& folder, std::string& leaf) {
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isAsciiAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether name has the form of our temporary files for leaf: "." leaf "." and mkostemp's six
// letters and digits.
bool isTemporaryNameOf(const char* name, const std::string& leaf) {
    const std::size_t length = std::strlen(name);
    if (length != leaf.size() + 8 || name[0] != '.' ||
        leaf.compare(0, leaf.size(), name + 1, leaf.size()) != 0 || name[leaf.size() + 1] != '.') {
        return false;
    }
    return std::all_of(name + leaf.size() + 2, name + length, isAsciiAlphanumeric);
}

// A save killed while it wrote leaves its temporary file behind for good. Before a new save of the
// same target, those of them that are ours (regular files of this user, named for the target) and
// older than any save in progress can be are removed.
void removeStaleTemporaries(const std::string& folder, const std::string& leaf) {
    constexpr time_t kStaleSeconds = 60;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return;
    }
    const time_t limit = std::time(nullptr) - kStaleSeconds;
    while (const dirent* entry = readdir(dir)) {
        struct stat info;
        if (isTemporaryNameOf(entry->d_name, leaf) &&
            fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid() && info.st_mtime < limit) {
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
    }
    closedir(dir);
}

// After a rename the folder holds the new entry only in memory until the folder itself is synced;
// a power cut before that can bring the old file back.
void syncFolderOf(const std::string& path) {
    std::string folder;
    std::string leaf;
    splitPath(path, folder, leaf);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The new file is in place whatever this answers, so a failure cannot undo the save.
        fsync(fd);
        ::close(fd);
    }
}

// A new temporary file beside target, with the permissions the target has (or a new file would
// get); -1 when it cannot be made. Stale temporary files of earlier saves of target go first.
int createTemporaryBeside(const std::string& target, std::string& temporaryPath) {
    std::string folder;
    std::string leaf;
    splitPath(target, folder, leaf);
    if (leaf.empty()) {
        return -1;
    }
    removeStaleTemporaries(folder, leaf);
    std::string pattern = folder + "." + leaf + ".XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (!omApplyTargetFileMode(fd, target)) {
        // The file keeps mkostemp's 0600, which is only stricter.
    }
    temporaryPath = pattern;
    return fd;
}

}  // namespace

std::string XMLWriter::replacedFile(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            std::string resolved(real);
            free(real);
            return resolved;
        }
    }
    return path;
}

XMLWriter::~XMLWriter() {
    detach();
    close();
}

bool XMLWriter::open(const IString& path) {
    if (m_file || path.isEmpty()) {
        return false;
    }
    const std::string target = replacedFile(path.asUTF8());
    // A file the user may not write stays protected, as it would from writing in place.
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) {
        return false;
    }
    std::string temporary;
    const int fd = createTemporaryBeside(target, temporary);
    if (fd < 0) {
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        unlink(temporary.c_str());
        return false;
    }
    m_file = file;
    m_borrowed = false;
    m_failed = false;
    m_temporaryPath = temporary;
    m_targetPath = target;
    return true;
}

bool XMLWriter::attach(std::FILE* file) {
    if (!file) {
        return false;
    }
    if (m_file) {
        return m_file == file;
    }
    m_file = file;
    m_borrowed = true;
    m_failed = false;
    return true;
}

bool XMLWriter::put(const char* bytes, std::size_t count) {
    if (count > 0 && std::fwrite(bytes, 1, count, m_file) != count) {
        m_failed = true;
        return false;
    }
    return true;
}

bool XMLWriter::writeDeclaration() {
    if (!m_file || m_declared) {
        return false;
    }
    m_declared = true;
    return put(kDeclaration, sizeof kDeclaration - 1);
}

bool XMLWriter::startElement(const IString& name) {
    if (!m_file || !m_declared) {
        return false;
    }
    m_line.clear();
    if (m_tagOpen) {
        m_line += ">\n";
    }
    indent(m_line);
    m_line += '<';
    const char* utf8 = name.asUTF8();
    m_line += utf8;
    // Pushed whatever the stream says, so the stack stays balanced with the caller's endElement.
    m_elements.emplace_back(utf8);
    m_tagOpen = true;
    return put(m_line);
}

bool XMLWriter::writeAttribute(const IString& name, const IString& value) {
    if (!m_file || !m_tagOpen) {
        return false;
    }
    m_line.assign(1, ' ');
    m_line += name.asUTF8();
    m_line += "=\"";
    appendEscaped(m_line, value);
    m_line += '"';
    return put(m_line);
}

bool XMLWriter::writeText(const IString& text) {
    if (!m_file || m_elements.empty()) {
        return false;
    }
    IString trimmed(text);
    trimmed.trimLeft().trimRight();
    if (trimmed.isEmpty()) {
        return true;
    }
    m_line.clear();
    if (m_tagOpen) {
        m_line += ">\n";
        m_tagOpen = false;
    }
    indent(m_line);
    appendEscaped(m_line, trimmed);
    m_line += '\n';
    return put(m_line);
}

bool XMLWriter::writeTextElement(const IString& name, const IString& text) {
    const bool started = startElement(name);
    if (!m_declared) {
        return false;
    }
    m_line.assign(1, '>');
    appendEscaped(m_line, text);
    m_line += "</";
    m_line += m_elements.back().c_str();
    m_line += ">\n";
    m_elements.pop_back();
    m_tagOpen = false;
    return put(m_line) && started;
}

bool XMLWriter::endElement() {
    if (!m_file || m_elements.empty()) {
        return false;
    }
    const omString::CString name = m_elements.back();
    m_elements.pop_back();
    if (m_tagOpen) {
        m_tagOpen = false;
        return put("/>\n", 3);
    }
    m_line.clear();
    indent(m_line);
    m_line += "</";
    m_line += name.c_str();
    m_line += ">\n";
    return put(m_line);
}

bool XMLWriter::endAllElements() {
    if (!m_file) {
        return false;
    }
    bool result = true;
    while (!m_elements.empty() && result) {
        result = endElement();
    }
    m_elements.clear();
    m_tagOpen = false;
    m_declared = false;
    return result;
}

void XMLWriter::reset() {
    m_file = nullptr;
    m_borrowed = false;
    m_failed = false;
    m_tagOpen = false;
    m_declared = false;
    m_elements.clear();
    m_temporaryPath.clear();
    m_targetPath.clear();
}

bool XMLWriter::close() {
    if (!m_file || m_borrowed) {
        return false;
    }
    endAllElements();
    // Every byte must be on the disk before the rename makes the new file the target.
    bool ok = !m_failed && std::fflush(m_file) == 0 && !std::ferror(m_file);
    ok = ok && fdatasync(fileno(m_file)) == 0;
    ok = std::fclose(m_file) == 0 && ok;
    ok = ok && std::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) == 0;
    if (ok) {
        syncFolderOf(m_targetPath);
    } else {
        unlink(m_temporaryPath.c_str());
    }
    reset();
    return ok;
}

void XMLWriter::discard() {
    if (!m_file || m_borrowed) {
        return;
    }
    std::fclose(m_file);
    unlink(m_temporaryPath.c_str());
    reset();
}

bool XMLWriter::detach() {
    if (!m_file || !m_borrowed) {
        return false;
    }
    endAllElements();
    const bool ok = std::fflush(m_file) == 0 && !m_failed;
    reset();
    return ok;
}

}  // namespace omXML
