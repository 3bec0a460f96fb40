#pragma once
// omOS::DirectoryIterator: a breadth-first walk of a folder tree. The start path comes first, then its
// children in listing order, then the children of the first child, and so on. Symbolic links inside
// the tree are reported as what they point to but never descended, so the walk stays inside the tree
// and ends. The walk reports no errors: an unreadable folder has no children, and entries that vanish
// are left out.
//
//     for (omOS::DirectoryIterator it(path); it.valid(); it.next()) { ... it.currentPath() ... }

#include <memory>

#include "Base/String.h"

namespace omOS {

class DirectoryIterator {
public:
    // Trailing separators of path are dropped (never its first code unit); the walk starts there when
    // the path exists.
    explicit DirectoryIterator(const omString::IString& path);
    DirectoryIterator(const DirectoryIterator&) = delete;
    DirectoryIterator& operator=(const DirectoryIterator&) = delete;
    virtual ~DirectoryIterator();

    // True while there is a current entry.
    bool valid() const;
    // Of the current entry: its full path, and whether it is a folder or not.
    omString::IString currentPath() const;
    bool isDirectory() const;
    bool isFile() const;
    // next() will not descend into the current entry.
    void skipChildren();
    // Queues the current entry's children (when it is a folder to descend) and moves on.
    void next();

private:
    struct Queue;
    std::unique_ptr<Queue> m_queue;
};

}  // namespace omOS
