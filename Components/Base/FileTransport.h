#pragma once
// File transports: the file-system back-end behind one omOS::File. A transport owns the path and the
// open stream and performs opening, reading, writing, listing, copying, moving, removing, folder
// creation and status queries. omOS::FileTransport is the interface, with generic copy and move
// operations that work through it alone; the local transport serves the host's file system. Transport
// factories decide per path which transport serves it; the file factory (Base/File.h) asks them.
//
// Codes and texts are those of the file error table (Base/File.h), except code -1 for
// "This function is not implemented.", "This function still not supported." and
// "Failed to query Owner/Group of %s", and code 4 or 14 carrying a system message text.

#include <memory>

#include "Base/File.h"

namespace omOS {

class FileTransport : public IOStream {
public:
    ~FileTransport() override;

    omUtil::Error read(void* buffer, std::size_t length, std::size_t* count = nullptr) override = 0;
    omUtil::Error write(const void* data, std::size_t length, std::size_t* count = nullptr) override = 0;
    // mode: the File::Mode flags.
    virtual omUtil::Error open(int mode) = 0;
    // Not implemented here.
    virtual omUtil::Error openTemporary(int mode);
    virtual omUtil::Error close() = 0;
    virtual omUtil::Error makeDirectory() = 0;
    // Not implemented here.
    virtual omUtil::Error makeTemporaryDirectory();
    // Not implemented here.
    virtual omUtil::Error makeDirectories();
    // Empties names, then appends every entry of the folder.
    virtual omUtil::Error list(omString::IStringList& names, bool fullPaths) = 0;
    // Generic copy: a file block by block, a folder with its contents (see copyFolderContents).
    // 9 when either transport is open; 7 when both name the same file.
    virtual omUtil::Error copyTo(FileTransport& other);
    // Generic move: copyTo, then remove this path. 9 when open; 7 when both name the same file.
    virtual omUtil::Error moveTo(FileTransport& other);
    virtual omUtil::Error remove() = 0;
    virtual bool isDirectory() = 0;
    virtual bool isOpen() const = 0;
    virtual omString::IString path() const = 0;
    virtual omString::IString directoryPart() const = 0;
    virtual omString::IString namePart() const = 0;
    virtual char16_t separator() const = 0;
    virtual omString::IString kindName() const = 0;
    virtual omUtil::Error status(FileStatus& status) = 0;
    // Sets owner and group to "Unknown" and answers -1 "This function still not supported.".
    virtual omUtil::Error ownerAndGroup(FileStatus& status);

    // Copies (with move, then removes) every entry of this folder into the other folder. 10 unless
    // both are folders; the first failure is the result, and every entry is tried. Symbolic links
    // inside the folder are left out: the copy never reads or writes through them.
    omUtil::Error copyFolderContents(FileTransport& other, bool move);
    // Removes everything below this folder, then the folder. A symbolic link is removed as an entry
    // and never followed, so nothing outside the folder is reached.
    omUtil::Error removeRecursively();

protected:
    // Whether this path and other's name the same file: the same file-system identity when both
    // exist, otherwise the same text.
    bool sameFileAs(FileTransport& other);
};

// Decides whether it serves a path.
class FileTransportFactory {
public:
    virtual ~FileTransportFactory();
    // A new transport for path, or null when this factory does not serve it.
    virtual std::unique_ptr<FileTransport> create(const omString::IString& path) = 0;
};

// The factory of the local transport; it serves every path. "file:" in front is taken off, with
// the slashes after it reduced to the one of an absolute path.
class LocalFileTransportFactory : public FileTransportFactory {
public:
    std::unique_ptr<FileTransport> create(const omString::IString& path) override;
};

// The error value of "not implemented": code -1, "This function is not implemented.".
omUtil::Error notImplementedError();

}  // namespace omOS
