#pragma once
// omOS::File: the program's file handle, a thin front for the file-system transport
// (Base/FileTransport.h) that the file factory picks for its path. It adds the checks every transport
// shares: an open file cannot be opened again, copied, moved, removed or made into a folder, and a
// closed one cannot be closed. Every operation answers an omUtil::Error: empty for success, otherwise
// a code of the file error table below and its message.
//
// Also here: the byte-stream interface that files and transports share, the status record of a path,
// the file factory, and path-level conveniences (exists, writable, copy, read the head of a file).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Base/String.h"
#include "Base/StringList.h"
#include "Base/Utility/Error.h"

namespace omOS {

class Filename;
class FileTransport;
class FileTransportFactory;

// The file error table: omUtil::Error::code of a file error, with makeFileError's message.
enum ErrorCode : int {
    kNoError = 0,
    kNotImplemented = 1,         // "Not Implemented"
    kFileExists = 2,             // "File Exists"
    kEndOfFile = 3,              // "End Of File"
    kIOError = 4,                // "An I/O problem has occurred"
    kNoWritePermission = 5,      // "No write permission"
    kNoReadPermission = 6,       // "No read permission"
    kNoOverwritePermission = 7,  // "No Overwrite permission"
    kFileNotOpen = 8,            // "File is not open"
    kFileOpen = 9,               // "File is open"
    kNotADirectory = 10,         // "Resource is not a directory"
    kNotAFile = 11,              // "Resource is not a file"
    kPathTooLong = 12,           // "The path is too long"
    kDirectoryNotEmpty = 13,     // "The directory is not empty"
    kSyscallError = 14,          // "ErrSyscall"
    kInvalidURL = 15,            // "The URL is invalid"
    kPermissionDenied = 16,      // "Permission Denied"
    kAuthenticationFailed = 17,  // "Authentication Failed"
    kFileDoesNotExist = 18,      // "File does not exist"
    kRootHasNoParent = 19,       // "Cannot become the parent of a root directory"
};
inline constexpr int kFileErrorCount = 20;

// The error value of a table entry: empty for 0; code 4 for a code outside the table.
omUtil::Error makeFileError(int code);

// The abstract byte stream.
class IOStream {
public:
    virtual ~IOStream();
    // Reads up to length bytes; the number read goes to *count when count is given.
    virtual omUtil::Error read(void* buffer, std::size_t length, std::size_t* count = nullptr) = 0;
    // Writes length bytes; the number written goes to *count when count is given.
    virtual omUtil::Error write(const void* data, std::size_t length, std::size_t* count = nullptr) = 0;
};

// The status of a path. A new or reset status has every flag false, numbers 0 and texts empty.
struct FileStatus {
    bool exists = false;  // a folder or a regular file
    bool readable = false;
    bool writable = false;
    bool isDirectory = false;
    bool isFile = false;    // a regular file
    bool isLink = false;    // the path itself is a symbolic link; the other fields describe its target
    std::int64_t size = 0;  // bytes
    // Seconds since 1970-01-01 UTC.
    std::int64_t changeTime = 0;
    std::int64_t accessTime = 0;
    std::int64_t modificationTime = 0;
    omString::CString owner;  // filled by the owner query only
    omString::CString group;
    // The file's identity on its file system (0 when the transport does not know it): two paths
    // name the same file when both are equal.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    void reset() { *this = FileStatus(); }
};

class File : public IOStream {
public:
    // Open mode flags, combined by bitwise or. Callers use 4 and 6 (binary read), 5 (text read),
    // 10 and 42 (binary write), 41 (text write) and 16 (append).
    enum Mode : int {
        modeText = 1,    // text mode; binary without it
        modeBinary = 2,  // no effect on the local transport
        modeRead = 4,
        modeWrite = 8,    // created or truncated
        modeAppend = 16,  // reading and appending; overrides read and write
        modeCreate = 32,  // no effect on the local transport
    };
    // Remove flags: removeNonRecursive removes a folder only when it is empty; without it a folder
    // goes with everything below it (callers pass removeRecursive).
    enum RemoveFlags : int {
        removeNonRecursive = 64,
        removeRecursive = 128,
    };

    // The transport that the file factory gives for the path.
    explicit File(const omString::IString& path);
    // Takes ownership of transport.
    explicit File(std::unique_ptr<FileTransport> transport);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() override;

    // False only when no factory serves the path; such a file answers every operation with
    // 1 "Not Implemented" and every query with false or an empty text.
    bool hasTransport() const { return m_transport != nullptr; }
    FileTransport* transport() const { return m_transport.get(); }

    // 9 when already open; otherwise the transport's open.
    omUtil::Error open(int mode);
    // 9 when open; otherwise the transport creates and opens a new uniquely named file next to the
    // path, and from then on the file's path is that name.
    omUtil::Error openTemporary(int mode);
    // 8 when not open.
    omUtil::Error close();
    // Forwarded without a check of their own (the transport answers 4 when nothing is open).
    omUtil::Error read(void* buffer, std::size_t length, std::size_t* count = nullptr) override;
    omUtil::Error write(const void* data, std::size_t length, std::size_t* count = nullptr) override;

    bool isOpen() const;
    bool isDirectory() const;
    omString::IString path() const;
    omString::IString directoryPart() const;
    omString::IString namePart() const;
    char16_t separator() const;
    omString::IString kindName() const;

    // 10 when the path is not a folder; otherwise empties names and fills them with the entries
    // ("." and ".." included), as full paths or bare names.
    omUtil::Error list(omString::IStringList& names, bool fullPaths);
    // 9 when this file is open; otherwise the transport's copy (a folder with its contents).
    omUtil::Error copyTo(File& other);
    // 9 when this file is open; otherwise the transport's move.
    omUtil::Error moveTo(File& other);
    // 9 when open. A folder goes with its contents unless flags holds removeNonRecursive; a symbolic
    // link is removed as an entry, never what it points to.
    omUtil::Error remove(int flags = removeRecursive);
    // 9 when open; otherwise one level, every missing level, or a new uniquely named folder next to
    // the path (which then becomes the file's path).
    omUtil::Error makeDirectory();
    omUtil::Error makeDirectories();
    omUtil::Error makeTemporaryDirectory();
    // Resets status and fills it; with withOwner, a successful query is followed by the owner and
    // group query, whose result is then the result.
    omUtil::Error status(FileStatus& status, bool withOwner = false);

private:
    std::unique_ptr<FileTransport> m_transport;
};

// The process-wide choice of a transport for a path.
class FileFactory {
public:
    virtual ~FileFactory();
    // A new file over createTransport's transport for the path, or null when there is none.
    virtual std::unique_ptr<File> createFile(const omString::IString& path) = 0;
    // The first transport that a registered factory gives, else the local transport.
    virtual std::unique_ptr<FileTransport> createTransport(const omString::IString& path) = 0;
    // Adds a factory that createTransport asks before the local one, after those registered before.
    // The factory is not owned and never removed: register at start-up, before other threads use
    // files.
    virtual void registerTransportFactory(FileTransportFactory* factory) = 0;

    // Made on first use (thread-safe), destroyed at exit.
    static FileFactory& instance();
};

// The status without owner; 1 when no transport serves the path. A missing path is no error.
omUtil::Error getFileStatus(const Filename& filename, FileStatus& status);
omUtil::Error getFileStatus(const omString::IString& path, FileStatus& status);

// True when the status query succeeded and the path exists.
bool exists(const Filename& filename);
bool exists(const omString::IString& path);
// 8-bit text in the locale encoding.
bool exists(const char* path);
// Goes through a Filename (normalised text) and answers the exists flag even when the query failed.
bool exists(const omString::CString& path);

// True when the status query succeeded and the path is writable.
bool isWritable(const Filename& filename);
bool isWritable(const omString::IString& path);
bool isWritable(const char* path);  // locale encoding

// Copies source onto target with File::copyTo. True when the copy failed, also when either file
// cannot be made; false on success.
bool copyFileContents(const omString::IString& source, const omString::IString& target);
bool copyFileContents(const char* source, const char* target);  // locale encoding

// Reads the first count bytes of a file into buffer: count on success; -1 for a null buffer, a
// negative count, a file that cannot be opened or one shorter than count; 0 for a zero count.
std::int64_t readFileHead(const omString::IString& path, void* buffer, std::int64_t count);
std::int64_t readFileHead(const char* path, void* buffer, std::int64_t count);  // locale encoding

}  // namespace omOS
