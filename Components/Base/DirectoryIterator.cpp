/*
 * Walks a folder tree breadth first, with a queue whose front entry is the current one. next puts
 * the children of a folder at the back before removing the folder itself, so a start holding b and
 * c yields the start, b, c and then what lies in b. skipChildren therefore has to be called before
 * next. Paths whose status cannot be read are left out, and links met on the way are reported but
 * not entered.
 */
#include "Base/DirectoryIterator.h"

#include <deque>

#include "Base/File.h"

namespace omOS {

namespace {

struct Entry {
    omString::IString path;
    bool exists = false;
    bool isDirectory = false;
    bool skipChildren = false;
    bool isLink = false;
};

bool isSeparator(char16_t unit) {
    return unit == u'/' || unit == u'\\';
}

// A child path that names its folder or the folder's parent: it ends with a separator and "." or "..".
bool isDotEntry(const omString::IString& path) {
    const int n = path.length();
    auto at = [&](int i) { return path.charAt(unsigned(i)); };
    // Following these entries would queue the folder or its parent again without end.
    if (n >= 2 && at(n - 1) == u'.' && isSeparator(at(n - 2))) {
        return true;
    }
    return n >= 3 && at(n - 1) == u'.' && at(n - 2) == u'.' && isSeparator(at(n - 3));
}

bool statusOf(const omString::IString& path, Entry& entry) {
    FileStatus status;
    if (getFileStatus(path, status).details() || !status.exists) {
        return false;
    }
    entry.path = path;
    entry.exists = true;
    entry.isDirectory = status.isDirectory;
    entry.isLink = status.isLink;
    return true;
}

}  // namespace

struct DirectoryIterator::Queue {
    std::deque<Entry> entries;
};

DirectoryIterator::DirectoryIterator(const omString::IString& path) : m_queue(std::make_unique<Queue>()) {
    omString::IString start(path);
    // The length test keeps a lone "/" whole, while "/tmp//" becomes "/tmp".
    while (start.length() > 1 && isSeparator(start.charAt(unsigned(start.length() - 1)))) {
        start.erase(unsigned(start.length() - 1));
    }
    Entry entry;
    if (statusOf(start, entry)) {
        // The start itself is walked even when it is a link: the caller named it.
        entry.isLink = false;
        m_queue->entries.push_back(std::move(entry));
    }
}

DirectoryIterator::~DirectoryIterator() = default;

bool DirectoryIterator::valid() const {
    return !m_queue->entries.empty();
}

omString::IString DirectoryIterator::currentPath() const {
    return valid() ? m_queue->entries.front().path : omString::IString();
}

bool DirectoryIterator::isDirectory() const {
    return valid() && m_queue->entries.front().isDirectory;
}

bool DirectoryIterator::isFile() const {
    // Whatever exists and is no folder counts as a file here.
    return valid() && !m_queue->entries.front().isDirectory;
}

void DirectoryIterator::skipChildren() {
    if (valid()) {
        m_queue->entries.front().skipChildren = true;
    }
}

void DirectoryIterator::next() {
    if (!valid()) {
        return;
    }
    // The reference stays valid while children are added, because push_back on a deque moves no
    // elements; pop_front ends it and so must come last.
    const Entry& current = m_queue->entries.front();
    if (current.isDirectory && !current.skipChildren && !current.isLink) {
        File folder(current.path);
        omString::IStringList children;
        if (!folder.list(children, true).details()) {
            for (const omString::IString& child : children) {
                Entry entry;
                if (!isDotEntry(child) && statusOf(child, entry)) {
                    m_queue->entries.push_back(std::move(entry));
                }
            }
        }
    }
    m_queue->entries.pop_front();
}

}  // namespace omOS
