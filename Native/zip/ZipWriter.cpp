/*
 * Writes an archive into a temporary file beside the target and renames it into place once no step
 * has failed, so the target path shows the old file or the finished new one. create() gives
 * minizip a prepared stream, addFile() deflates one regular file, and close() finishes, syncs and
 * renames, while discard() deletes the temporary. A failure inside a member sets m_failed;
 * addFile() then refuses and close() deletes instead of renaming. Destroying an open writer closes
 * it and so publishes what was added.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include <zip.h>

#include "native/Zip.h"

namespace native {

namespace {

// minizip's stdio functions, except that "opening" hands over a stream opened beforehand, so the
// archive is written into the temporary file that mkstemp made and no name is ever opened twice.
voidpf openPrepared(voidpf opaque, const void*, int) {
    return opaque;
}

// The local time of the file's modification, as the member's date.
void setMemberTime(zip_fileinfo& info, const struct stat& status) {
    struct tm local {};
    const time_t when = status.st_mtime;
    if (localtime_r(&when, &local) == nullptr) {
        return;
    }
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    // struct tm counts years from 1900, so 124 becomes 2024. Months count from 0 on both sides.
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
}

constexpr uLong kWriterUnixHost = 3 << 8;  // "version made by": Unix, so the mode bits are read
constexpr uLong kVersion20 = 20;         // deflate
constexpr uLong kUtf8NamesFlag = 0x800;  // general purpose bit 11: names are UTF-8

}  // namespace

ZipWriter::~ZipWriter() {
    if (isOpen()) {
        close();
    }
}

bool ZipWriter::create(const std::string& path) {
    if (isOpen() || path.empty()) {
        return false;
    }
    const std::size_t slash = path.rfind('/');
    // The target's own folder keeps the rename within one directory: "a/b.zip" gives "a", "/b.zip"
    // gives "/" and "b.zip" gives ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string temporary = folder + "/.zip-XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    // zipClose closes the stream and its descriptor with it, so a duplicate is kept for the fsync
    // that has to follow.
    const int syncDescriptor = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = syncDescriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) {
        ::close(descriptor);
        if (syncDescriptor >= 0) {
            ::close(syncDescriptor);
        }
        unlink(temporary.c_str());
        return false;
    }
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = openPrepared;
    functions.opaque = stream;
    zipFile zip = zipOpen2_64(temporary.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (zip == nullptr) {
        std::fclose(stream);
        ::close(syncDescriptor);
        unlink(temporary.c_str());
        return false;
    }
    m_zip = zip;
    m_syncDescriptor = syncDescriptor;
    m_failed = false;
    m_temporaryPath = temporary;
    m_targetPath = path;
    return true;
}

bool ZipWriter::addFile(const std::string& source, const std::string& name) {
    // Refusals up to the fstat test leave m_failed alone: a missing source costs that one file,
    // and the archive can still be completed.
    if (!isOpen() || m_failed || !isSafeMemberName(name)) {
        return false;
    }
    const int input = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        return false;
    }
    struct stat status {};
    if (fstat(input, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(input);
        return false;
    }
    zip_fileinfo info{};
    setMemberTime(info, status);
    // The upper half holds the Unix mode, here a regular file with its permission bits;
    // set-user-ID and similar bits are dropped.
    info.external_fa = static_cast<uLong>(S_IFREG | (status.st_mode & 0777)) << 16;
    // Decided before the data, because the local header in front of it must already have room for
    // 64-bit sizes.
    const int zip64 = status.st_size >= 0xffffffffLL ? 1 : 0;
    zipFile zip = static_cast<zipFile>(m_zip);
    if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, kWriterUnixHost | kVersion20, kUtf8NamesFlag, zip64) != ZIP_OK) {
        ::close(input);
        m_failed = true;
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t n = read(input, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    ::close(input);
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    if (!ok) {
        m_failed = true;
    }
    return ok;
}

bool ZipWriter::close() {
    if (!isOpen()) {
        return false;
    }
    // This writes the central directory and flushes the stream, so it must come before the fsync,
    // and the fsync before the rename.
    bool ok = zipClose(static_cast<zipFile>(m_zip), nullptr) == ZIP_OK && !m_failed;
    m_zip = nullptr;
    ok = fsync(m_syncDescriptor) == 0 && ok;
    ok = ::close(m_syncDescriptor) == 0 && ok;
    m_syncDescriptor = -1;
    if (ok && rename(m_temporaryPath.c_str(), m_targetPath.c_str()) == 0) {
        return true;
    }
    unlink(m_temporaryPath.c_str());
    return false;
}

void ZipWriter::discard() {
    if (!isOpen()) {
        return;
    }
    // Still needed when the result is thrown away, since it frees minizip's handle and closes the
    // stream.
    zipClose(static_cast<zipFile>(m_zip), nullptr);
    m_zip = nullptr;
    ::close(m_syncDescriptor);
    m_syncDescriptor = -1;
    unlink(m_temporaryPath.c_str());
}

}  // namespace native
