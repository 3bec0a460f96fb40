#pragma once
// ZIP archives over minizip, in place of the platform's ZIP kit: standard archives (deflate, UTF-8
// member names, ZIP64 for large members) that other tools open.
//
// Writing is safe: the archive goes to a new temporary file in the target's folder, and close
// renames it over the target only when every write and the close succeeded. Extraction goes
// through one helper for every archive of the program (extractAll): member names that are
// absolute, carry a drive letter, a ".." component or a control character, links, encrypted
// members, a member count, a member size or a total size above the limits, and files that exist
// already are refused, and a refusal fails the whole extraction.
//
// Paths are UTF-8. An object is used by one thread at a time.

#include <cstdint>
#include <string>

namespace native {

class ZipWriter {
public:
    ZipWriter() = default;
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    // Closes an archive still open (the target is replaced when that succeeds).
    ~ZipWriter();

    // Starts a new archive for path; false when one is open or the temporary file cannot be made.
    bool create(const std::string& path);
    // Adds the regular file source under name (see isSafeMemberName); false when no archive is
    // open, the source cannot be read, the name is unsafe or writing fails. A failure leaves the
    // archive unusable: close then fails.
    bool addFile(const std::string& source, const std::string& name);
    // Finishes the archive and puts it in place of the target; false when none is open or anything
    // failed, in which case the target stays as it was.
    bool close();
    // Drops the archive being written; the target stays as it was.
    void discard();
    bool isOpen() const { return m_zip != nullptr; }

private:
    void* m_zip = nullptr;
    int m_syncDescriptor = -1;
    bool m_failed = false;
    std::string m_temporaryPath;
    std::string m_targetPath;
};

struct ZipEntry {
    std::string name;        // as stored, '/' between components
    std::uint64_t size = 0;  // uncompressed, as the archive states it
    bool isDirectory = false;
    bool isLink = false;  // a symbolic link stored by a Unix archiver
    bool isEncrypted = false;
};

class ZipReader {
public:
    ZipReader() = default;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader() { close(); }

    bool open(const std::string& path);
    void close();
    bool isOpen() const { return m_unzip != nullptr || m_empty; }

    // The number of members; -1 when no archive is open.
    std::int64_t count();
    // The member at index (0 .. count-1, in the archive's order).
    bool entry(std::int64_t index, ZipEntry& entry);
    // The index of the member of that name (ignoring ASCII letter case when asked), or -1.
    std::int64_t find(const std::string& name, bool ignoreCase);

private:
    friend bool extractAll(const std::string& archive, const std::string& folder,
                           const struct ExtractLimits& limits, std::string* error);
    friend bool extractFile(const std::string& archive, const std::string& name, const std::string& folder,
                            bool ignoreCase, const struct ExtractLimits& limits, std::string* error);
    bool goTo(std::int64_t index);

    void* m_unzip = nullptr;
    bool m_empty = false;  // an archive without members, which minizip cannot open
    std::int64_t m_current = -1;
};

// Sizes count uncompressed bytes: those the archive declares, and those inflated.
struct ExtractLimits {
    std::uint64_t maxEntries = 100000;
    std::uint64_t maxTotalBytes = std::uint64_t(1) << 30;
    std::uint64_t maxMemberBytes = std::uint64_t(256) << 20;
};

// Extracts every member of the archive into folder (which must exist), making the member's folders
// below it. Names, kinds and declared sizes of all members are checked before anything is written;
// the sizes are held to the limits again while inflating. False at the first refusal or failure,
// with the reason in error when given; members already extracted then stay, for the caller to
// remove with the folder.
bool extractAll(const std::string& archive, const std::string& folder, const ExtractLimits& limits = {},
                std::string* error = nullptr);

// Extracts the one member of that name (letter case ignored when asked) into folder under its stored
// name, with the same checks and limits as extractAll; a folder member is refused.
bool extractFile(const std::string& archive, const std::string& name, const std::string& folder,
                 bool ignoreCase, const ExtractLimits& limits = {}, std::string* error = nullptr);

// Whether a member name may be extracted: not empty, no control character (bytes below 0x20 and
// 0x7F), no root ('/' or '\' first), no drive letter, no ".." component (either separator counts)
// and at least one component other than ".".
bool isSafeMemberName(const std::string& name);

}  // namespace native
