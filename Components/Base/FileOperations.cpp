/*
 * Copies, deletes and moves files by name, makes unique temporary names, sweeps old temporary
 * files and offers small time helpers. The narrow and wide overloads convert their text and
 * forward to the Filename overloads, which turn paths into UTF-8 for the system calls. A move
 * between folders is a copy followed by a delete, so it goes through copyFile and deleteFile. Both
 * temporary-name functions end in makeTempName, and the sweep matches the names in a folder
 * against a pattern table, checks their age and then deletes through deleteFile. Failures come
 * back as omUtil::Error values, empty names or smaller counts.
 */
#include "Base/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "Base/ErrorText.h"
#include "Base/File.h"
#include "Base/Stopwatch.h"
#include "Base/SystemInfo.h"
#include "Base/TempDirectory.h"
#include "Base/TempFolder.h"

namespace omOS {

namespace {

using omString::IString;

std::string utf8(const IString& text) {
    return text.asUTF8();
}

// Narrow paths are read in the locale encoding here, while utf8() always hands UTF-8 to the
// system.
Filename fromLocale(const char* path) {
    return Filename(IString(path, omString::kLocaleEncoding));
}

Filename fromWide(const char16_t* path) {
    return Filename(IString(path));
}

// ---- copying ----

class Descriptor {
public:
    // Owns the descriptor: it is closed on every return path of the function that holds it. A
    // negative number means none is held, so the result of a failed open can be passed in
    // directly.
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Takes ownership of fd and closes the one held before. With nothing held no system call is
    // made, so the errno of the open that produced fd is still there for the caller to read.
    void reset(int fd) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }
    // Closes and answers the close's result (0 or an error number).
    int close() {
        // The number is given up even when close fails. Linux releases it in either case, so a
        // second close from the destructor could hit a descriptor opened meanwhile elsewhere in
        // the process.
        const int result = ::close(m_fd) == 0 ? 0 : errno;
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// Every byte from in to out, in kernel space where the file systems allow it; 0 or an error number.
int copyBytes(int in, int out) {
    // Once the kernel copy is refused it is not tried again; the read and write loop below then
    // runs until it returns.
    bool kernelCopy = true;
    for (;;) {
        if (kernelCopy) {
            // Null offsets make the call use and advance the descriptors' own positions. A refusal
            // after some data has gone over therefore does no harm: read and write carry on at the
            // byte where the kernel copy stopped. Each call asks for at most 1 GiB.
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
            if (n > 0) {
                continue;
            }
            if (n == 0) {
                return 0;
            }
            if (errno == EINTR) {
                continue;
            }
            // These errors mean that the call cannot serve this pair of files, for instance
            // because they lie on different file systems, and plain reads and writes may still
            // work. Others, such as ENOSPC or EIO, would hit the fallback as well and are reported
            // at once.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                errno != EPERM) {
                return errno;
            }
            kernelCopy = false;
        }
        static constexpr std::size_t kBlock = std::size_t(1) << 17;
        std::vector<char> buffer(kBlock);
        for (;;) {
            const ssize_t got = ::read(in, buffer.data(), kBlock);
            if (got == 0) {
                return 0;
            }
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            // write may take less than it was given. With 131072 bytes read and 100000 accepted,
            // the next turn writes the remaining 31072 from offset 100000.
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(out, buffer.data() + done, std::size_t(got - done));
                if (put < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    return errno;
                }
                done += put;
            }
        }
    }
}

omUtil::Error copyError(int code, const Filename& source, const Filename& target, const IString& text) {
    return omUtil::Error(code, u"Error copying %S to %S: %S", source.path().c_str(), target.path().c_str(),
                         text.c_str());
}

omUtil::Error copyError(int code, const Filename& source, const Filename& target, int error) {
    // The system's number appears only as text in the message; code is the operation's own small
    // number.
    return copyError(code, source, target, win32ErrorText(error));
}

}  // namespace

omUtil::Error copyFile(const Filename& source, const Filename& target, bool overwrite) {
    Descriptor in(::open(utf8(source.path()).c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        // errno is saved first, because building the message may make calls that change it.
        const int error = errno;
        return copyError(error == ENOENT ? 2 : 1, source, target, error);
    }
    struct stat from;
    if (::fstat(in.get(), &from) != 0) {
        return copyError(1, source, target, errno);
    }
    // Opening a folder read-only succeeds on Linux, so it has to be turned away here, before a
    // target file is created for it.
    if (S_ISDIR(from.st_mode)) {
        return copyError(1, source, target, EISDIR);
    }
    const std::string targetPath = utf8(target.path());
    const mode_t mode = from.st_mode & 0777;
    bool created = true;
    // The exclusive create settles in one step whether the target is new. That answer decides
    // below whether the target must be emptied first and whether a failed copy may delete it.
    Descriptor out(::open(targetPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (out.get() < 0 && errno == EEXIST && overwrite) {
        created = false;
        // Opened without O_TRUNC on purpose: the target may be the source under another name, and
        // its contents must survive until the comparison below has ruled that out.
        out.reset(::open(targetPath.c_str(), O_WRONLY | O_CLOEXEC));
    }
    if (out.get() < 0) {
        const int error = errno;
        // EEXIST is left over only when overwrite is false, since otherwise the second open has
        // replaced it with a result of its own.
        return copyError(error == EEXIST ? 3 : 1, source, target, error);
    }
    if (!created) {
        // Another name of the source itself: truncating it would destroy what is to be copied.
        struct stat to;
        if (::fstat(out.get(), &to) != 0) {
            return copyError(1, source, target, errno);
        }
        // Device and inode together identify a file, so hard links and symbolic links to the
        // source are recognised although the paths differ.
        if (to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
            return copyError(1, source, target, IString(u"The source and the target are the same file."));
        }
        if (::ftruncate(out.get(), 0) != 0) {
            return copyError(1, source, target, errno);
        }
    }
    int error = copyBytes(in.get(), out.get());
    // The mode is set again because the umask may have taken bits from it at creation, and an
    // overwritten target still has its old one. With umask 022 a 0666 source would otherwise yield
    // 0644. The times come after the last write, which would move the modification time again.
    if (error == 0) {
        ::fchmod(out.get(), mode);
        const timespec times[2] = {from.st_atim, from.st_mtim};
        ::futimens(out.get(), times);
    }
    // Closed by hand rather than by the destructor, because some file systems report a failed
    // write only at close. An earlier copy error takes precedence over this one.
    const int closed = out.close();
    if (error == 0) {
        error = closed;
    }
    if (error != 0) {
        // Only a file this call created is removed again; a target that was there before keeps its
        // name.
        if (created) {
            ::unlink(targetPath.c_str());
        }
        return copyError(1, source, target, error);
    }
    return {};
}

omUtil::Error copyFile(const char* source, const char* target, bool overwrite) {
    return copyFile(fromLocale(source), fromLocale(target), overwrite);
}

omUtil::Error copyFile(const char16_t* source, const char16_t* target, bool overwrite) {
    return copyFile(fromWide(source), fromWide(target), overwrite);
}

omUtil::Error deleteFile(const Filename& filename) {
    if (::unlink(utf8(filename.path()).c_str()) != 0) {
        return omUtil::Error(1, lastErrorText());
    }
    return {};
}

omUtil::Error deleteFile(const char* filename) {
    return deleteFile(fromLocale(filename));
}

omUtil::Error deleteFile(const char16_t* filename) {
    return deleteFile(fromWide(filename));
}

omUtil::Error moveFileByCopy(const Filename& source, const Filename& target, bool overwrite) {
    omUtil::Error copied = copyFile(source, target, overwrite);
    // An error without details() is the success value. The source goes only then, so a failed copy
    // never costs the data.
    if (!copied.details()) {
        deleteFile(source);
    }
    return copied;
}

omUtil::Error moveFileByCopy(const char* source, const char* target, bool overwrite) {
    return moveFileByCopy(fromLocale(source), fromLocale(target), overwrite);
}

omUtil::Error moveFileByCopy(const char16_t* source, const char16_t* target, bool overwrite) {
    return moveFileByCopy(fromWide(source), fromWide(target), overwrite);
}

omUtil::Error moveFile(const Filename& source, const Filename& target) {
    // rename cannot cross file systems, and two folders may lie on different ones, so only a move
    // within one folder relies on it.
    if (source.directory() != target.directory()) {
        return moveFileByCopy(source, target, true);
    }
    if (::rename(utf8(source.path()).c_str(), utf8(target.path()).c_str()) == 0) {
        return {};
    }
    switch (errno) {
        case ENOENT:
            return omUtil::Error(6, u"File or path specified by %S name not found.", target.path().c_str());
        case EACCES:
            return omUtil::Error(6, IString(u"A component of either path prefix deniessearch permission"));
        case EINVAL:
            return omUtil::Error(6, IString(u"source is a parent directory of target, or an attempt is made "
                                            u"to rename the .  or ..  directory."));
        default:
            return omUtil::Error(6, IString(u"Unkown system error."));
    }
}

omUtil::Error moveFile(const char* source, const char* target) {
    return moveFile(fromLocale(source), fromLocale(target));
}

omUtil::Error moveFile(const char16_t* source, const char16_t* target) {
    return moveFile(fromWide(source), fromWide(target));
}

// ---- temporary names ----

namespace {

// The system's way of making a unique name, done safely: reserve prefix + number + ".tmp" with an
// exclusive create (which also proves that the folder takes files), delete it again, and build the
// name from the number and the process id. A name some file already has is never answered.
Filename makeTempName(const IString& directory, const IString& prefix, const IString& extension) {
    // An empty name is this function's sign of failure, and the C forms at the end turn it into
    // null.
    if (directory.isEmpty()) {
        return Filename();
    }
    const IString shortPrefix = prefix.substr(0, 3);
    IString process;
    process.sprintf(u"%d", omSystemInfo::instance().processId());
    // A collision draws a new number. The limit ends the search in a folder where a hundred draws
    // in a row are taken.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const IString base = shortPrefix + detail::randomHexNumber();
        const std::string reserved = utf8(joinPath(directory, base + IString(u".tmp")));
        const int fd = ::open(reserved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another number. Other errors, such as a missing or
            // read-only folder, would come back on each attempt.
            if (errno == EEXIST) {
                continue;
            }
            return Filename();
        }
        ::close(fd);
        ::unlink(reserved.c_str());
        // With prefix "recover", a drawn number of 1a2b, process 4321 and extension "txt" this
        // gives "rec1a2b4321.txt". The extension is passed without its dot.
        IString name = base + process;
        if (!extension.isEmpty()) {
            name += u'.';
            name += extension;
        }
        Filename result(joinPath(directory, name));
        struct stat st;
        // lstat also sees a link whose target is missing, so such a name counts as taken. Only
        // ENOENT proves a name free; if the lookup fails for another reason, the next number is
        // tried.
        if (::lstat(utf8(result.path()).c_str(), &st) != 0 && errno == ENOENT) {
            return result;
        }
    }
    return Filename();
}

}  // namespace

Filename makeTempFilename(const IString& extension, const IString& prefix) {
    return makeTempName(detail::processTempDirectory().path(), prefix.isEmpty() ? IString(u"OQTMP") : prefix,
                        extension);
}

Filename makeTempFilenameIn(const Filename& directory, const IString& prefix, const IString& extension) {
    const IString folder = directory.isEmpty() ? detail::processTempDirectory().path() : directory.path();
    return makeTempName(folder, prefix.isEmpty() ? IString(u"recover") : prefix, extension);
}

// ---- stale temporary files ----

namespace {

constexpr std::int64_t kStaleAge = 604800;  // seconds: seven days

// Names other programs leave in temporary folders. In a suffix '#' stands for one decimal digit.
struct StalePattern {
    const char16_t* prefix;
    const char16_t* suffix;
    // Least length of the whole name. It can exceed prefix plus suffix and so demand characters
    // between them: "zib" and "out#" make 7, but 10 are required, so at least three must stand in
    // the middle.
    int shortest;
};

constexpr StalePattern kStalePatterns[] = {
    {u"wyx", u".detach", 13}, {u"wyxelTempSnap.", u"", 15}, {u"", u".qx$", 5},
    {u"zib", u"out#", 10},    {u"zib", u"cmd#.bat", 14},
};

// '#' is special only in the pattern; a '#' in the file name is an ordinary character and does not
// match a digit place.
bool unitMatches(char16_t pattern, char16_t unit) {
    return pattern == u'#' ? (unit >= u'0' && unit <= u'9') : pattern == unit;
}

bool matches(const IString& name, const StalePattern& pattern) {
    const std::u16string_view prefix(pattern.prefix);
    const std::u16string_view suffix(pattern.suffix);
    const std::size_t n = std::size_t(name.length());
    // The second test keeps prefix and suffix from overlapping and start below from wrapping
    // around. For "zib123out4" n is 10, start is 6, and "out4" matches "out#".
    if (int(n) < pattern.shortest || n < prefix.size() + suffix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (name.charAt(unsigned(i)) != prefix[i]) {
            return false;
        }
    }
    const std::size_t start = n - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (!unitMatches(suffix[i], name.charAt(unsigned(start + i)))) {
            return false;
        }
    }
    return true;
}

bool isStaleCandidate(const IString& name) {
    for (const StalePattern& pattern : kStalePatterns) {
        if (matches(name, pattern)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int cleanTempDirectory(const Filename& directory) {
    const IString& folderText = directory.path();
    File folder(folderText);
    omString::IStringList entries;
    // A folder that cannot be listed counts as one with nothing to delete.
    if (folder.list(entries, true).details()) {
        return 0;
    }
    const bool endsWithSeparator =
        folderText.length() > 0 && (folderText.charAt(unsigned(folderText.length() - 1)) == u'/' ||
                                    folderText.charAt(unsigned(folderText.length() - 1)) == u'\\');
    // The entries carry the folder's path in front, and the patterns apply to the bare name. For
    // "/tmp" the name starts at 4 + 1 = 5, for "/tmp/" at 5 + 0 = 5.
    const unsigned nameStart = unsigned(folderText.length()) + (endsWithSeparator ? 0u : 1u);
    const std::int64_t limit = currentTime() - kStaleAge;
    int deleted = 0;
    for (const IString& entry : entries) {
        if (unsigned(entry.length()) <= nameStart || !isStaleCandidate(entry.substr(nameStart))) {
            continue;
        }
        FileStatus status;
        std::int64_t modified = 0;
        if (!getFileStatus(entry, status).details()) {
            modified = status.modificationTime;
        }
        // A folder whose name fits a pattern stays: deleteFile uses unlink, which refuses folders,
        // and then nothing is counted.
        if (modified < limit && !deleteFile(Filename(entry)).details()) {
            ++deleted;
        }
    }
    return deleted;
}

int cleanTempDirectories() {
    const Filename temp = tempDirectory();
    int deleted = cleanTempDirectory(temp);
    const IString& text = temp.path();
    // The comparison avoids a second pass over a folder that has just been swept.
    if (text != IString(u"/tmp") && text != IString(u"\\tmp")) {
        FileStatus status;
        if (!getFileStatus(IString(u"/tmp"), status).details() && status.isDirectory) {
            deleted += cleanTempDirectory(Filename(IString(u"/tmp")));
        }
    }
    return deleted;
}

// ---- time ----

std::int64_t currentTime() {
    return std::int64_t(std::time(nullptr));
}

std::int64_t fileTimeToUnixSeconds(std::int64_t fileTime) {
    // The constant is 1970-01-01 as a file time. 116444736010000000 leaves 10000000 units, which
    // is 1 second. Division truncates toward zero, so half a second before 1970 gives 0, not -1.
    return (fileTime - 116444736000000000LL) / 10000000LL;
}

void sleepMilliseconds(int ms) {
    // Negative values yield as well.
    if (ms <= 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

double busyWaitMilliseconds(int ms) {
    omStopwatch stopwatch;
    stopwatch.start();
    // The stopwatch counts in seconds, so 250 becomes 0.25. Zero or a negative ms returns at the
    // first reading.
    const double wanted = ms / 1000.0;
    for (;;) {
        const double elapsed = stopwatch.elapsed();
        if (elapsed >= wanted) {
            return elapsed;
        }
    }
}

}  // namespace omOS

char* omMakeTempFilename(const char* extension, const char* prefix) {
    const omOS::Filename name =
        omOS::makeTempFilename(omString::IString(extension, omString::kLocaleEncoding),
                               omString::IString(prefix, omString::kLocaleEncoding));
    return name.isEmpty() ? nullptr : name.path().mallocNarrowCopy(omString::kLocaleEncoding);
}

char16_t* omMakeTempFilenameW(const char16_t* extension, const char16_t* prefix) {
    const omOS::Filename name =
        omOS::makeTempFilename(omString::IString(extension), omString::IString(prefix));
    return name.isEmpty() ? nullptr : name.path().mallocCopy();
}
