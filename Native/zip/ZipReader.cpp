/*
 * Reads ZIP archives through minizip and extracts members below a folder. ZipReader keeps a
 * minizip handle and the index that handle stands on; entry() moves it and reads the header there,
 * and find() scans with entry(). extractAll checks all members before it writes anything, then
 * walks them again and hands each to extractMember, which reads whatever member the handle stands
 * on. extractFile takes the same path for one member. A failure gives false and a reason, and what
 * was already written stays on disk.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <unzip.h>

#include "Native/core/AsciiText.h"
#include "SafePath.h"
#include "native/Zip.h"

namespace native {

namespace {

constexpr uLong kUnixHost = 3;
constexpr uLong kDosDirectoryAttribute = 0x10;
constexpr uLong kEncryptedFlag = 0x1;

// Returns false so that a caller can set the reason and fail in one statement. A null error drops
// the reason.
bool zipReaderFail(std::string* error, const std::string& reason) {
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

// Makes (or finds) each component below folder as a real folder, never following a link.
bool makeFolders(const std::string& folder, const std::vector<std::string>& components, std::size_t count) {
    std::string path = folder;
    for (std::size_t i = 0; i < count; ++i) {
        path += '/';
        path += components[i];
        // EEXIST is also the answer for a file or a link of that name, so the lstat below decides.
        // It does not follow links, and a link to a folder therefore fails S_ISDIR.
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            return false;
        }
    }
    return true;
}

// ZIP numbers are stored low byte first: the bytes 05 01 give 5 + 256 = 261.
unsigned littleEndian16(const unsigned char* bytes) {
    return bytes[0] | unsigned(bytes[1]) << 8;
}

// Whether the file is nothing but an end record that lists no members (and its comment). minizip
// takes an end record found at offset 0 for none found, so it cannot open such an archive.
bool isEmptyArchive(const std::string& path) {
    const int input = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        return false;
    }
    constexpr std::size_t kEndRecordSize = 22;
    unsigned char record[kEndRecordSize];
    struct stat status {};
    // A file shorter than 22 bytes gives a short read and so does not count as an empty archive.
    const bool read = fstat(input, &status) == 0 && S_ISREG(status.st_mode) &&
                      pread(input, record, sizeof record, 0) == static_cast<ssize_t>(sizeof record);
    ::close(input);
    if (!read || std::memcmp(record, "PK\x05\x06", 4) != 0) {
        return false;
    }
    // Disk numbers, member counts, directory size and offset: all zero.
    for (std::size_t i = 4; i < 20; ++i) {
        if (record[i] != 0) {
            return false;
        }
    }
    // The record's last two bytes give the comment length. With a 5-byte comment the file must be
    // exactly 27 bytes long.
    return static_cast<std::uint64_t>(status.st_size) == kEndRecordSize + littleEndian16(record + 20);
}

}  // namespace

// --- ZipReader -----------------------------------------------------------------------------------

bool ZipReader::open(const std::string& path) {
    close();
    m_unzip = unzOpen64(path.c_str());
    // Tried only after minizip refused the file. m_unzip stays null then, and count() answers 0
    // through m_empty.
    m_empty = m_unzip == nullptr && isEmptyArchive(path);
    m_current = -1;
    return isOpen();
}

void ZipReader::close() {
    if (m_unzip != nullptr) {
        unzClose(static_cast<unzFile>(m_unzip));
        m_unzip = nullptr;
    }
    m_empty = false;
    m_current = -1;
}

// Returns -1 when nothing is open or the directory cannot be read, which callers must keep apart
// from 0, an archive without members.
std::int64_t ZipReader::count() {
    if (m_empty) {
        return 0;
    }
    unz_global_info64 info{};
    if (m_unzip == nullptr || unzGetGlobalInfo64(static_cast<unzFile>(m_unzip), &info) != UNZ_OK) {
        return -1;
    }
    return static_cast<std::int64_t>(info.number_entry);
}

// Moves by "first" and "next" alone, so going back means starting over: from 4 to 5 is one step,
// from 5 to 4 is a rewind and four steps. Callers that go through the members in rising order stay
// cheap.
bool ZipReader::goTo(std::int64_t index) {
    unzFile unzip = static_cast<unzFile>(m_unzip);
    if (unzip == nullptr || index < 0) {
        return false;
    }
    if (m_current < 0 || index < m_current) {
        if (unzGoToFirstFile(unzip) != UNZ_OK) {
            return false;
        }
        m_current = 0;
    }
    while (m_current < index) {
        if (unzGoToNextFile(unzip) != UNZ_OK) {
            // The handle's position is unknown after a failed step; -1 makes the next call rewind.
            m_current = -1;
            return false;
        }
        ++m_current;
    }
    return true;
}

bool ZipReader::entry(std::int64_t index, ZipEntry& entry) {
    if (!goTo(index)) {
        return false;
    }
    unz_file_info64 info{};
    char name[4096];
    // The longest name accepted is 4095 bytes. A longer one would arrive cut off, so the call
    // fails instead.
    if (unzGetCurrentFileInfo64(static_cast<unzFile>(m_unzip), &info, name, sizeof name, nullptr, 0, nullptr,
                                0) != UNZ_OK ||
        info.size_filename >= sizeof name) {
        return false;
    }
    // The length comes from the header, not from a terminator, so a zero byte inside the name is
    // kept and hasControlCharacter() can find it.
    entry.name.assign(name, info.size_filename);
    entry.size = info.uncompressed_size;
    entry.isEncrypted = (info.flag & kEncryptedFlag) != 0;
    // The high byte of the version names the host system. For Unix, the upper half of the
    // attributes is the file mode: 0xA1FF0000 gives 0xA1FF, whose type bits 0xA000 mean a link.
    const uLong host = info.version >> 8;
    const uLong mode = info.external_fa >> 16;
    entry.isLink = host == kUnixHost && (mode & S_IFMT) == S_IFLNK;
    // One of three marks is enough: a trailing slash, a Unix folder mode or the DOS folder bit,
    // which is tested whatever the host.
    entry.isDirectory = (!entry.name.empty() && entry.name.back() == '/') ||
                        (host == kUnixHost && (mode & S_IFMT) == S_IFDIR) ||
                        (info.external_fa & kDosDirectoryAttribute) != 0;
    return true;
}

// Of several members with the same name the lowest index wins. Unreadable members are passed over,
// and a count of -1 or 0 skips the loop.
std::int64_t ZipReader::find(const std::string& name, bool ignoreCase) {
    const std::int64_t members = count();
    ZipEntry candidate;
    for (std::int64_t i = 0; i < members; ++i) {
        if (entry(i, candidate) &&
            (ignoreCase ? equalsIgnoringAsciiCase(candidate.name, name) : candidate.name == name)) {
            return i;
        }
    }
    return -1;
}

// --- extractAll ----------------------------------------------------------------------------------

namespace {

// A member's name and kind.
bool checkMember(const ZipEntry& entry, std::string* error) {
    // Tested first, so that the messages below can quote the name without carrying control
    // characters into the caller's output.
    if (hasControlCharacter(entry.name)) {
        return zipReaderFail(error, "member name holds a control character");
    }
    if (!isSafeMemberName(entry.name)) {
        return zipReaderFail(error, "member name leaves the folder: " + entry.name);
    }
    if (entry.isLink) {
        return zipReaderFail(error, "member is a link: " + entry.name);
    }
    if (entry.isEncrypted) {
        return zipReaderFail(error, "member is encrypted: " + entry.name);
    }
    return true;
}

// Every member's name, kind and declared size, before anything is written.
bool checkMembers(ZipReader& reader, std::int64_t members, const ExtractLimits& limits, std::string* error) {
    // Stays at or below maxTotalBytes, so the subtraction in the size test cannot wrap. With a
    // limit of 100 and 70 declared, a member of 31 is refused because 31 > 30; no sum is formed
    // that could overflow.
    std::uint64_t declared = 0;
    for (std::int64_t index = 0; index < members; ++index) {
        ZipEntry entry;
        if (!reader.entry(index, entry)) {
            return zipReaderFail(error, "unreadable member");
        }
        if (!checkMember(entry, error)) {
            return false;
        }
        // Members may share their data, so the declared sizes are what extraction would write.
        if (entry.size > limits.maxMemberBytes || entry.size > limits.maxTotalBytes - declared) {
            return zipReaderFail(error, "archive too large");
        }
        declared += entry.size;
    }
    return true;
}

// Writes one checked member below folder; total counts the bytes inflated so far.
bool extractMember(void* handle, const ZipEntry& entry, const std::string& folder, const ExtractLimits& limits,
                   std::uint64_t& total, std::vector<char>& buffer, std::string* error) {
    // The handle must already stand on this entry's member, because unzOpenCurrentFile takes no
    // index. Both callers run entry() just before.
    unzFile unzip = static_cast<unzFile>(handle);
    const std::vector<std::string> components = memberComponents(entry.name);
    if (entry.isDirectory) {
        if (!makeFolders(folder, components, components.size())) {
            return zipReaderFail(error, "cannot make folder for " + entry.name);
        }
        return true;
    }
    // The last component is the file itself: "a/b/c.txt" makes a and a/b. checkMember() has
    // refused names without components, so the subtraction cannot wrap.
    if (!makeFolders(folder, components, components.size() - 1)) {
        return zipReaderFail(error, "cannot make folder for " + entry.name);
    }
    std::string path = folder;
    for (const std::string& component : components) {
        path += '/';
        path += component;
    }
    if (unzOpenCurrentFile(unzip) != UNZ_OK) {
        return zipReaderFail(error, "cannot read member " + entry.name);
    }
    // O_EXCL makes an existing file or link an error, so nothing is overwritten and a second
    // member of the same name ends the extraction.
    const int output = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (output < 0) {
        unzCloseCurrentFile(unzip);
        return zipReaderFail(error, "cannot create " + entry.name);
    }
    bool ok = true;
    bool tooLarge = false;
    std::uint64_t written = 0;
    for (;;) {
        const int n = unzReadCurrentFile(unzip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        written += static_cast<std::uint64_t>(n);
        total += static_cast<std::uint64_t>(n);
        // Real output is held against the declared size as well as the limits, before the block is
        // written. A member that declares 10 bytes and inflates to 11 stops here.
        if (written > entry.size || written > limits.maxMemberBytes || total > limits.maxTotalBytes) {
            ok = false;
            tooLarge = true;
            break;
        }
        const char* data = buffer.data();
        std::size_t left = static_cast<std::size_t>(n);
        while (ok && left > 0) {
            const ssize_t put = write(output, data, left);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            // write may take less than it was given, so the loop goes on with the rest. A result
            // of 0 counts as failure, or the loop would not end.
            ok = put > 0;
            data += put > 0 ? put : 0;
            left -= put > 0 ? static_cast<std::size_t>(put) : 0;
        }
        if (!ok) {
            break;
        }
    }
    // Both closes stand left of the && so that they run even after an earlier failure.
    ok = unzCloseCurrentFile(unzip) == UNZ_OK && ok;  // UNZ_CRCERROR for damaged data
    ok = ::close(output) == 0 && ok;
    if (!ok) {
        return zipReaderFail(error, tooLarge ? "archive too large" : "cannot extract " + entry.name);
    }
    return true;
}

}  // namespace

bool extractAll(const std::string& archive, const std::string& folder, const ExtractLimits& limits,
                std::string* error) {
    ZipReader reader;
    if (!reader.open(archive)) {
        return zipReaderFail(error, "not a readable ZIP archive");
    }
    const std::int64_t members = reader.count();
    if (members < 0) {
        return zipReaderFail(error, "unreadable member list");
    }
    // The cast needs the negative case gone first, as -1 would turn into a huge count.
    if (static_cast<std::uint64_t>(members) > limits.maxEntries) {
        return zipReaderFail(error, "too many members");
    }
    if (!checkMembers(reader, members, limits, error)) {
        return false;
    }
    std::uint64_t total = 0;
    std::vector<char> buffer(1 << 16);
    for (std::int64_t index = 0; index < members; ++index) {
        ZipEntry entry;
        if (!reader.entry(index, entry)) {
            return zipReaderFail(error, "unreadable member");
        }
        if (!extractMember(reader.m_unzip, entry, folder, limits, total, buffer, error)) {
            return false;
        }
    }
    return true;
}

bool extractFile(const std::string& archive, const std::string& name, const std::string& folder,
                 bool ignoreCase, const ExtractLimits& limits, std::string* error) {
    ZipReader reader;
    if (!reader.open(archive)) {
        return zipReaderFail(error, "not a readable ZIP archive");
    }
    const std::int64_t index = reader.find(name, ignoreCase);
    ZipEntry entry;
    if (index < 0 || !reader.entry(index, entry)) {
        return zipReaderFail(error, "no member " + name);
    }
    if (!checkMember(entry, error)) {
        return false;
    }
    // Just the chosen member is checked, so other members cannot make this call fail by their
    // names or sizes. It keeps its own folders: "a/b.txt" lands in folder/a/b.txt.
    if (entry.isDirectory || entry.size > limits.maxMemberBytes || entry.size > limits.maxTotalBytes) {
        return zipReaderFail(error, entry.isDirectory ? "member is a folder: " + entry.name : "archive too large");
    }
    std::uint64_t total = 0;
    std::vector<char> buffer(1 << 16);
    return extractMember(reader.m_unzip, entry, folder, limits, total, buffer, error);
}

}  // namespace native
