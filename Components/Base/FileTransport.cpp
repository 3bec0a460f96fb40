/*
 * Gives files and folders one interface for opening, reading, copying, moving, listing and
 * removing, and implements it for local paths. The FileTransport base builds copying, moving and
 * recursive removal from the virtual primitives, so they also work between different kinds of
 * transport. LocalFileTransport supplies those primitives through C streams and POSIX calls, and
 * takes the short way of a rename where it can. Folder operations create a File for each entry and
 * recurse through it. A transport holds at most one open stream, and copies require both sides to
 * be closed beforehand. The factory at the end turns a path or "file:" text into a local
 * transport.
 */
#include "Base/FileTransport.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "Base/ErrorText.h"
#include "Base/Filename.h"
#include "Base/TempFolder.h"

namespace omOS {

namespace {

// An error that carries details but code 0 counts as success, so results here are judged with this
// test and not by details() alone.
bool transportFailed(const omUtil::Error& e) {
    return e.details() && e.code() != 0;
}

bool endsWith(const omString::IString& text, char16_t unit) {
    return text.length() > 0 && text.charAt(unsigned(text.length() - 1)) == unit;
}

// text followed by separator unless it already ends with it; an empty text stays empty.
omString::IString withSeparator(const omString::IString& text, char16_t separator) {
    // Adding a separator to an empty path would turn names relative to the current folder into
    // names under the root.
    if (text.isEmpty() || endsWith(text, separator)) {
        return text;
    }
    omString::IString out(text);
    out.append(separator);
    return out;
}

// Listings contain these two entries. A recursion that followed them would visit the same folder
// again or climb into its parent.
bool isDotName(const omString::IString& name) {
    return name == omString::IString(u".") || name == omString::IString(u"..");
}

}  // namespace

// The code is not 0, so transportFailed reports a failure and callers do not take an unsupported
// operation for done.
omUtil::Error notImplementedError() {
    return omUtil::Error(-1, omString::IString(u"This function is not implemented."));
}

// ---- the interface and its generic operations ----

FileTransport::~FileTransport() = default;

omUtil::Error FileTransport::openTemporary(int) {
    return notImplementedError();
}

omUtil::Error FileTransport::makeTemporaryDirectory() {
    return notImplementedError();
}

omUtil::Error FileTransport::makeDirectories() {
    return notImplementedError();
}

// Both names are filled in even though the call fails, so a caller that ignores the error still
// has text to show.
omUtil::Error FileTransport::ownerAndGroup(FileStatus& status) {
    status.owner = "Unknown";
    status.group = "Unknown";
    return omUtil::Error(-1, omString::IString(u"This function still not supported."));
}

bool FileTransport::sameFileAs(FileTransport& other) {
    FileStatus mine;
    FileStatus theirs;
    // File identity is preferred because two paths can lead to one file through links. An inode of
    // 0 means that a transport gave none; then, or when either side does not exist, the path texts
    // decide.
    if (!transportFailed(status(mine)) && !transportFailed(other.status(theirs)) && mine.exists &&
        theirs.exists && mine.inode != 0 && theirs.inode != 0) {
        return mine.device == theirs.device && mine.inode == theirs.inode;
    }
    return path() == other.path();
}

omUtil::Error FileTransport::copyTo(FileTransport& other) {
    // The copy opens and closes both transports itself, which would disturb a stream the caller is
    // still using.
    if (isOpen() || other.isOpen()) {
        return makeFileError(kFileOpen);
    }
    // Opening the target for writing empties it, so copying a file onto itself would destroy it.
    if (sameFileAs(other)) {
        return makeFileError(kNoOverwritePermission);
    }
    if (isDirectory()) {
        omUtil::Error made = other.makeDirectory();
        // An existing target folder is accepted and the contents are merged into it. If a plain
        // file has that name, copyFolderContents refuses it with kNotADirectory.
        if (transportFailed(made) && made.code() != kFileExists) {
            return made;
        }
        return copyFolderContents(other, false);
    }
    // The source is opened first, so that a copy from a missing or unreadable file leaves the
    // target untouched.
    omUtil::Error result = open(File::modeRead | File::modeBinary);
    if (transportFailed(result)) {
        return result;
    }
    if (transportFailed(other.open(File::modeWrite | File::modeCreate))) {
        close();
        return makeFileError(kIOError);
    }
    std::array<unsigned char, 4096> block;
    std::size_t count = 0;
    omUtil::Error readResult = read(block.data(), block.size(), &count);
    omUtil::Error writeResult;
    // The read that meets the end reports kEndOfFile together with its last bytes, so the loop
    // stops with a block still unwritten. A file of 10000 bytes gives 4096 and 4096 inside the
    // loop and leaves 1808 for the write after it. With 8192 bytes the last count is 0 and nothing
    // remains.
    while (!transportFailed(readResult)) {
        writeResult = other.write(block.data(), count);
        if (transportFailed(writeResult)) {
            break;
        }
        readResult = read(block.data(), block.size(), &count);
    }
    if (readResult.code() == kEndOfFile && !transportFailed(writeResult) && count > 0) {
        writeResult = other.write(block.data(), count);
    }
    // Reaching the end of the file is the normal outcome, so it must not be handed on as an error.
    if (transportFailed(readResult) && readResult.code() != kEndOfFile) {
        result = readResult;
    } else if (transportFailed(writeResult)) {
        result = writeResult;
    }
    omUtil::Error closed = close();
    omUtil::Error otherClosed = other.close();
    // Both sides are closed whatever happened. The target's close matters even after successful
    // writes, because buffered bytes may fail only then. An earlier error is kept, as it lies
    // nearer to the cause.
    if (!transportFailed(result)) {
        result = transportFailed(closed) ? closed : otherClosed;
    }
    return result;
}

omUtil::Error FileTransport::moveTo(FileTransport& other) {
    if (isOpen()) {
        return makeFileError(kFileOpen);
    }
    if (sameFileAs(other)) {
        return makeFileError(kNoOverwritePermission);
    }
    omUtil::Error copied = copyTo(other);
    // The source is removed only after the copy has fully succeeded, including the closing of the
    // target.
    if (transportFailed(copied)) {
        return copied;
    }
    return remove();
}

omUtil::Error FileTransport::copyFolderContents(FileTransport& other, bool move) {
    if (!isDirectory() || !other.isDirectory()) {
        return makeFileError(kNotADirectory);
    }
    omString::IStringList names;
    omUtil::Error result = list(names, false);
    if (transportFailed(result)) {
        return result;
    }
    const omString::IString sourceBase = withSeparator(path(), separator());
    const omString::IString targetBase = withSeparator(other.path(), other.separator());
    for (const omString::IString& name : names) {
        if (isDotName(name)) {
            continue;
        }
        File source(sourceBase + name);
        File target(targetBase + name);
        FileStatus entry;
        // Links are left out: following one could copy data from outside this folder, or run in
        // circles when it points to a parent.
        if (!transportFailed(source.status(entry)) && entry.isLink) {
            continue;
        }
        omUtil::Error done = source.copyTo(target);
        if (!transportFailed(done) && move) {
            done = source.remove(File::removeNonRecursive);
        }
        // One failing entry does not stop the others. The first error is kept and returned at the
        // end, so a failure can still mean that many entries were copied.
        if (transportFailed(done) && !transportFailed(result)) {
            result = done;
        }
    }
    return result;
}

omUtil::Error FileTransport::removeRecursively() {
    FileStatus own;
    // A link to a folder is removed as a link; listing it would empty the folder it points to.
    if (!transportFailed(status(own)) && own.isLink) {
        return remove();
    }
    // The names are collected in full before anything is deleted, so the removal does not disturb
    // a directory read in progress.
    omString::IStringList names;
    omUtil::Error listed = list(names, false);
    if (transportFailed(listed)) {
        return listed;
    }
    const omString::IString base = withSeparator(path(), separator());
    for (const omString::IString& name : names) {
        if (!isDotName(name)) {
            // Errors of single entries are not collected. An entry that stays behind keeps the
            // folder from being empty, so the final remove() fails and reports it.
            File(base + name).remove(File::removeRecursive);
        }
    }
    return remove();
}

FileTransportFactory::~FileTransportFactory() = default;

// ---- the local transport ----

namespace {

// The C runtime mode text of the open flags, as the mode flags spell it: "r" for read, "w" for
// write, "a+" replacing both for append, then "t" or "b".
omString::CString modeText(int mode) {
    omString::CString text;
    if (mode & File::modeRead) {
        text += 'r';
    }
    if (mode & File::modeWrite) {
        text += 'w';
    }
    if (mode & File::modeAppend) {
        // This replaces what read or write put there: read, append and binary together give "a+b".
        text = "a+";
    }
    // Binary is the default when the text flag is absent. Read and write together give "rwb", and
    // neither of them gives "b"; posixMode refuses both. Other flags such as modeCreate are not
    // looked at, so write with create is simply "wb".
    text += (mode & File::modeText) ? 't' : 'b';
    return text;
}

// The POSIX mode of a valid mode text ('t' and 'b' make no difference here; 'e' keeps the stream out
// of child processes), or null for a text the C runtime refuses, such as "rwb".
const char* posixMode(const omString::CString& text) {
    static constexpr struct {
        const char* text;
        const char* posix;
    } kModes[] = {
        {"rb", "re"}, {"rt", "re"}, {"wb", "we"}, {"wt", "we"}, {"a+b", "a+e"}, {"a+t", "a+e"},
    };
    // The comparison is exact, so a text outside the table yields null and the callers fail before
    // they touch a file.
    for (const auto& m : kModes) {
        if (text == m.text) {
            return m.posix;
        }
    }
    return nullptr;
}

// Reduces errno to the codes that callers tell apart; a refused permission, for example, comes out
// as the general kIOError.
omUtil::Error openError(int error) {
    switch (error) {
        case ENOENT:
            return makeFileError(kFileDoesNotExist);
        case EEXIST:
            return makeFileError(kFileExists);
        default:
            return makeFileError(kIOError);
    }
}

omUtil::Error makeDirectoryError(int error) {
    return makeFileError(error == EEXIST ? kFileExists : kIOError);
}

std::string transportUtf8(const omString::IString& text) {
    return text.asUTF8();
}

omString::IString fromUtf8(const char* text) {
    return omString::IString(text, omString::kUTF8Encoding);
}

class LocalFileTransport final : public FileTransport {
public:
    explicit LocalFileTransport(const omString::IString& path) : m_path(path) {}
    // Closes a stream left open, but an error from flushing it is lost here. A writer that must
    // know its data arrived calls close() itself.
    ~LocalFileTransport() override { close(); }

    omUtil::Error read(void* buffer, std::size_t length, std::size_t* count) override;
    omUtil::Error write(const void* data, std::size_t length, std::size_t* count) override;
    omUtil::Error open(int mode) override;
    omUtil::Error openTemporary(int mode) override;
    omUtil::Error close() override;
    omUtil::Error makeDirectory() override;
    omUtil::Error makeTemporaryDirectory() override;
    omUtil::Error makeDirectories() override;
    omUtil::Error list(omString::IStringList& names, bool fullPaths) override;
    omUtil::Error moveTo(FileTransport& other) override;
    omUtil::Error remove() override;
    bool isDirectory() override;
    bool isOpen() const override { return m_stream != nullptr; }
    omString::IString path() const override { return m_path; }
    omString::IString directoryPart() const override;
    omString::IString namePart() const override;
    char16_t separator() const override { return pathSeparator; }
    omString::IString kindName() const override { return omString::IString(u"LocalFileTransport"); }
    omUtil::Error status(FileStatus& status) override;
    omUtil::Error ownerAndGroup(FileStatus& status) override;

private:
    // The remembered answer of isDirectory() belongs to the old path, so it has to be dropped
    // along with it.
    void setPath(const omString::IString& path) {
        m_path = path;
        m_directoryKnown = false;
    }
    // Reads and writes of a few kilobytes then cost one system call per 64 KiB instead of one each.
    // The buffer is the transport's, kept across openings; glibc ignores the size without one.
    void useLargeBuffer() {
        constexpr std::size_t kStreamBuffer = std::size_t(64) << 10;
        // Must run right after the stream is opened, since setvbuf is only valid before the first
        // read or write. The stream uses this memory until fclose, which the destructor calls
        // before the members are destroyed.
        if (!m_buffer) {
            m_buffer = std::make_unique<char[]>(kStreamBuffer);
        }
        std::setvbuf(m_stream, m_buffer.get(), _IOFBF, kStreamBuffer);
    }
    // The folder of the path, or the private temporary folder when the path has none.
    omString::IString folderForTemporary() const;

    omString::IString m_path;
    std::FILE* m_stream = nullptr;
    std::unique_ptr<char[]> m_buffer;  // the open stream's buffer
    // m_isDirectory means something only while this is true.
    bool m_directoryKnown = false;
    bool m_isDirectory = false;
};

omUtil::Error LocalFileTransport::read(void* buffer, std::size_t length, std::size_t* count) {
    if (!m_stream) {
        return makeFileError(kIOError);
    }
    const std::size_t got = std::fread(buffer, 1, length, m_stream);
    // The count is set before errors are examined, so it is right even when the call reports an
    // end or a failure.
    if (count) {
        *count = got;
    }
    // A failing read is no end of file: answering success would let a reader loop forever.
    if (std::ferror(m_stream)) {
        return makeFileError(kIOError);
    }
    // The end is reported by the same call that delivers the last bytes. A caller therefore has to
    // use count before it acts on kEndOfFile, as copyTo does.
    if (std::feof(m_stream)) {
        return makeFileError(kEndOfFile);
    }
    return {};
}

omUtil::Error LocalFileTransport::write(const void* data, std::size_t length, std::size_t* count) {
    if (!m_stream) {
        return makeFileError(kIOError);
    }
    // A length of 0 succeeds without looking at data. Success means that the stream took the
    // bytes; they may still sit in its buffer until close().
    const std::size_t put = length == 0 ? 0 : std::fwrite(data, 1, length, m_stream);
    if (count) {
        *count = put;
    }
    if (put != length) {
        return makeFileError(kIOError);
    }
    return {};
}

omUtil::Error LocalFileTransport::open(int mode) {
    // Reopening is allowed: the previous stream is closed first, even if the new mode then turns
    // out to be invalid.
    close();
    const char* posix = posixMode(modeText(mode));
    if (!posix) {
        return makeFileError(kIOError);
    }
    // A write mode empties an existing file or creates a missing one, a read mode needs the file
    // to exist, and append keeps what is there.
    m_stream = std::fopen(transportUtf8(m_path).c_str(), posix);
    if (!m_stream) {
        return openError(errno);
    }
    useLargeBuffer();
    return {};
}

omString::IString LocalFileTransport::folderForTemporary() const {
    const Filename name(m_path);
    if (!name.directory().isEmpty()) {
        return name.directory();
    }
    return detail::processTempDirectory().path();
}

// The file is created and opened in one step, readable and writable by its owner only, and never
// through a link, so no other account can put a file of its own in its place.
omUtil::Error LocalFileTransport::openTemporary(int mode) {
    close();
    const char* posix = posixMode(modeText(mode));
    if (!posix) {
        return makeFileError(kIOError);
    }
    const omString::IString folder = folderForTemporary();
    if (folder.isEmpty()) {
        return openError(errno);
    }
    omString::IString prefix = Filename(m_path).fileName();
    // A path without a usable file name gets a fixed start for the temporary name. Just the first
    // three units of any prefix go into it.
    if (prefix.isEmpty() || prefix == omString::IString(u".")) {
        prefix = u"OQT";
    }
    int error = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        omString::IString name = prefix.substr(0, 3);
        name += detail::randomHexNumber();
        name += u".tmp";
        const omString::IString candidate = joinPath(folder, name);
        const int fd = ::open(transportUtf8(candidate).c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The descriptor is open for reading and writing, so each mode posixMode can return is
            // allowed on it. From here the stream owns the descriptor, and fclose closes both.
            m_stream = ::fdopen(fd, posix);
            if (m_stream) {
                useLargeBuffer();
                // The transport now stands for the created file, so path() tells the caller its
                // name.
                setPath(candidate);
                return {};
            }
            // Without a stream nobody would own the descriptor or the new file, so both are
            // cleaned up. errno is saved before these calls can change it.
            error = errno;
            ::close(fd);
            ::unlink(transportUtf8(candidate).c_str());
            break;
        }
        error = errno;
        // Only a taken name justifies another try; a missing or write-protected folder would fail
        // in the same way again.
        if (error != EEXIST) {
            break;
        }
        // A collision also changes the start of the name, on top of the new number for each
        // attempt.
        prefix = detail::randomLetters(5);
    }
    // After ten taken names error is still EEXIST, so the caller gets kFileExists.
    return openError(error);
}

omUtil::Error LocalFileTransport::close() {
    if (!m_stream) {
        return {};
    }
    // The last buffered bytes reach the file here: a failure now means a short file.
    const int result = std::fclose(m_stream);
    // fclose ends the stream even when it fails, so the pointer must not be used again. A second
    // close() finds null and succeeds.
    m_stream = nullptr;
    if (result != 0) {
        return makeFileError(kIOError);
    }
    return {};
}

omUtil::Error LocalFileTransport::makeDirectory() {
    // The umask reduces 0777, so 022 leaves 0755. Only the last part of the path is created;
    // makeDirectories() is there for missing parents.
    if (::mkdir(transportUtf8(m_path).c_str(), 0777) != 0) {
        return makeDirectoryError(errno);
    }
    return {};
}

omUtil::Error LocalFileTransport::makeTemporaryDirectory() {
    // Taken before the loop, because setPath below replaces the path from which the folder is
    // derived.
    const omString::IString base = folderForTemporary();
    if (base.isEmpty()) {
        return makeDirectoryError(errno);
    }
    int error = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The path changes before each attempt, so on success it names the new folder, and after a
        // failure the last name tried. Mode 0700 keeps the folder to its owner.
        setPath(joinPath(base, detail::randomLetters(10)));
        if (::mkdir(transportUtf8(m_path).c_str(), 0700) == 0) {
            return {};
        }
        error = errno;
    }
    return makeDirectoryError(error);
}

omUtil::Error LocalFileTransport::makeDirectories() {
    // This ends the recursion at the nearest parent that exists and makes the call succeed for a
    // folder already there.
    if (isDirectory()) {
        return {};
    }
    // The parent is the path cut at its last separator, trailing separators aside; a path with no
    // separator, or only a leading one, has none.
    omString::IString trimmed(m_path);
    while (trimmed.length() > 1 && endsWith(trimmed, pathSeparator)) {
        trimmed.erase(unsigned(trimmed.length() - 1));
    }
    const int cut = trimmed.rfind(pathSeparator);
    // For "/a/b/c/" the trimmed text is "/a/b/c" and the cut is 4, so the parent is "/a/b", whose
    // own parent is "/a". There the cut is 0 and the recursion stops. The folders are then made
    // from the outside in, as mkdir needs an existing parent.
    if (cut > 0) {
        LocalFileTransport parent(trimmed.substr(0, unsigned(cut)));
        omUtil::Error made = parent.makeDirectories();
        if (transportFailed(made)) {
            return made;
        }
    }
    return makeDirectory();
}

omUtil::Error LocalFileTransport::list(omString::IStringList& names, bool fullPaths) {
    // Cleared first, so old entries do not survive a failed listing.
    names.clear();
    const omString::IString base = withSeparator(m_path, pathSeparator);
    if (base.length() > maxPathLength) {
        return makeFileError(kPathTooLong);
    }
    DIR* folder = ::opendir(base.isEmpty() ? "." : transportUtf8(base).c_str());
    if (!folder) {
        // A missing folder counts as an empty one, so an empty list does not prove that the folder
        // exists. An empty path lists the current folder.
        return errno == ENOENT ? omUtil::Error() : makeFileError(kIOError);
    }
    // "." and ".." are handed on with the rest, in the order the system gives them; callers that
    // recurse have to skip them.
    while (const dirent* entry = ::readdir(folder)) {
        if (fullPaths) {
            names.append(base + fromUtf8(entry->d_name));
        } else {
            names.append(fromUtf8(entry->d_name));
        }
    }
    ::closedir(folder);
    return {};
}

omUtil::Error LocalFileTransport::moveTo(FileTransport& other) {
    FileStatus mine;
    FileStatus theirs;
    omUtil::Error queried = status(mine);
    if (transportFailed(queried)) {
        return queried;
    }
    other.status(theirs);
    // exists follows links, so a link whose target is missing is refused here too.
    if (!mine.exists) {
        return makeFileError(kFileDoesNotExist);
    }
    // The matching kind shows that the other path is a local one that rename can use. A file is
    // not renamed onto a folder or the reverse; a target of the same type or a free name is
    // needed.
    if (kindName() == other.kindName() && (mine.isDirectory == theirs.isDirectory || !theirs.exists)) {
        if (::rename(transportUtf8(m_path).c_str(), transportUtf8(other.path()).c_str()) == 0) {
            return {};
        }
    }
    // Reached as well when rename itself fails, for instance between two file systems; copying and
    // then removing can still do the move.
    return FileTransport::moveTo(other);
}

omUtil::Error LocalFileTransport::remove() {
    const std::string path = transportUtf8(m_path);
    struct stat entry;
    // A link goes as an entry, whatever it points to.
    if (::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        return ::unlink(path.c_str()) == 0 ? omUtil::Error() : makeFileError(kIOError);
    }
    // Handles only empty folders; removeRecursively() clears the contents before it calls this.
    if (isDirectory()) {
        if (::rmdir(path.c_str()) != 0) {
            const int error = errno;
            // POSIX lets rmdir report a folder that still has entries with either of these two
            // numbers.
            return makeFileError(error == ENOTEMPTY || error == EEXIST ? kDirectoryNotEmpty : kIOError);
        }
        return {};
    }
    if (::unlink(path.c_str()) != 0) {
        return makeFileError(kIOError);
    }
    return {};
}

bool LocalFileTransport::isDirectory() {
    // A remembered answer saves a stat for each call and stays until setPath() changes the path.
    if (m_directoryKnown) {
        return m_isDirectory;
    }
    omString::IString query(m_path);
    // The length test keeps the root "/" whole, which would otherwise become an empty path.
    if (query.length() > 1 && endsWith(query, pathSeparator)) {
        query.erase(unsigned(query.length() - 1));
    }
    struct stat st;
    if (::stat(transportUtf8(query).c_str(), &st) != 0) {
        // A failure is not remembered. copyTo depends on that: it asks the target again after
        // makeDirectory() has created it, and must then see a folder.
        return false;
    }
    m_directoryKnown = true;
    m_isDirectory = S_ISDIR(st.st_mode);
    return m_isDirectory;
}

omString::IString LocalFileTransport::directoryPart() const {
    const int at = m_path.rfind(pathSeparator);
    // The separator stays with the folder: "/a/b.txt" is cut at 2 and gives "/a/", to which a name
    // can be added directly. A path without a separator has an empty folder part.
    return at < 0 ? omString::IString() : m_path.substr(0, unsigned(at + 1));
}

omString::IString LocalFileTransport::namePart() const {
    const int at = m_path.rfind(pathSeparator);
    return at < 0 ? omString::IString() : m_path.substr(unsigned(at + 1));
}

omUtil::Error LocalFileTransport::status(FileStatus& status) {
    status.reset();
    omString::IString query;
    if (!m_path.isEmpty()) {
        normalizeSeparators(m_path, pathSeparator, query);
    }
    const std::string path = transportUtf8(query);
    struct stat st;
    // stat follows links and cannot tell that there was one, so lstat is asked first, for this
    // flag alone. The other fields describe what the link points to.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        status.isLink = true;
    }
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        // A path that leads nowhere is an answer, not an error: the call succeeds and exists is
        // not set. Callers such as moveTo must look at exists besides the result. A link with a
        // missing target ends here with isLink set.
        if (error == ENOENT || error == ENOTDIR) {
            return {};
        }
        return omUtil::Error(kIOError, win32ErrorText(error));
    }
    status.isDirectory = S_ISDIR(st.st_mode);
    status.isFile = S_ISREG(st.st_mode);
    // Devices, sockets and pipes do not count as existing, although their size, times and inode
    // are still filled in below.
    status.exists = status.isDirectory || status.isFile;
    status.size = std::int64_t(st.st_size);
    status.accessTime = std::int64_t(st.st_atime);
    status.modificationTime = std::int64_t(st.st_mtime);
    status.changeTime = std::int64_t(st.st_ctime);
    status.device = std::uint64_t(st.st_dev);
    status.inode = std::uint64_t(st.st_ino);
    if (status.exists) {
        // access() judges by the process's real user and group, at this moment; a later open can
        // still turn out differently.
        status.readable = ::access(path.c_str(), R_OK) == 0;
        status.writable = ::access(path.c_str(), W_OK) == 0;
    }
    return {};
}

// Account names of the owner and group; a name the system cannot find stays "Unknown". Linux
// accounts have no domain, so the name stands alone.
omUtil::Error LocalFileTransport::ownerAndGroup(FileStatus& status) {
    status.owner = "Unknown";
    status.group = "Unknown";
    omString::IString query;
    normalizeSeparators(m_path, pathSeparator, query);
    struct stat st;
    if (m_path.isEmpty() || ::stat(transportUtf8(query).c_str(), &st) != 0) {
        return omUtil::Error(-1, "Failed to query Owner/Group of %s", transportUtf8(m_path).c_str());
    }
    std::vector<char> buffer(4096);
    for (;;) {
        passwd entry;
        passwd* found = nullptr;
        const int result = ::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means that the account's strings do not fit. The buffer doubles from 4096 up to
        // 1048576 bytes, eight steps at most; if that is still too small, the name stays
        // "Unknown".
        if (result == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (result == 0 && found) {
            // pw_name points into buffer, which the group query below overwrites, so the name has
            // to be taken over before that.
            status.owner = found->pw_name;
        }
        break;
    }
    for (;;) {
        group entry;
        group* found = nullptr;
        const int result = ::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found);
        // The buffer keeps the size it reached for the user; a group with a long member list may
        // need more.
        if (result == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (result == 0 && found) {
            status.group = found->gr_name;
        }
        break;
    }
    return {};
}

}  // namespace

// "file:" in front names a local path: the text after it, its leading slashes reduced to the one
// that makes a POSIX path absolute.
std::unique_ptr<FileTransport> LocalFileTransportFactory::create(const omString::IString& path) {
    const int colon = path.find(u':');
    // Only a lower-case "file" directly before the first colon counts. A colon elsewhere is an
    // ordinary character of a file name.
    if (colon == 4 && path.substr(0, 4) == omString::IString(u"file")) {
        omString::IString rest = path.substr(5);
        int slashes = 0;
        while (slashes < rest.length() && rest.charAt(unsigned(slashes)) == u'/') {
            ++slashes;
        }
        if (slashes > 0) {
            rest.erase(0, unsigned(slashes - 1));
        }
        return std::make_unique<LocalFileTransport>(rest);
    }
    return std::make_unique<LocalFileTransport>(path);
}

}  // namespace omOS
