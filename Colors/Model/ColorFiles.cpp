/*
 * Reads small files under a size cap and replaces files through a temporary one, keeping no state
 * between calls. Reading splits early: Qt resource paths go through QFile, other paths through a
 * descriptor that is checked before its content is read. Neither reading nor writing logs
 * anything; a caller passes a refused read's result to warnRefusedRead with its own category.
 */
#include "Colors/Model/ColorFiles.h"

#include "Base/FileModes.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace colorfiles {

namespace {

bool isResourcePath(const QString& path) {
    return path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"));
}

ReadResult readResource(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    // QFile knows resources by the ":/" form, so "qrc:/a.json" loses three characters and becomes
    // ":/a.json".
    QFile file(path.startsWith(QLatin1String("qrc:")) ? path.mid(3) : path);
    if (!file.open(QIODevice::ReadOnly)) {
        return ReadResult::cannotOpen;
    }
    if (file.size() > maxBytes) {
        return ReadResult::tooLarge;
    }
    bytes = file.readAll();
    return ReadResult::ok;
}

}  // namespace

ReadResult readSmallFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    // The output is filled only on success, so after any refusal the caller holds an empty array
    // and not its old content.
    bytes.clear();
    if (isResourcePath(path)) {
        return readResource(path, maxBytes, bytes);
    }
    // Not blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // On Linux, opening a socket fails with ENXIO. A folder or FIFO does open here and is
        // refused by the file type check below.
        return errno == ENXIO ? ReadResult::notRegular : ReadResult::cannotOpen;
    }
    struct stat status {};
    // Asking the descriptor and not the path ensures that the file checked is the file read.
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return ReadResult::cannotOpen;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return ReadResult::notRegular;
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        return ReadResult::tooLarge;
    }
    // The size may change between the check and the read: never more than the cap plus one byte.
    QByteArray buffer;
    // The spare byte lets an unchanged file reach its end without growing the buffer: 100 bytes go
    // into 101, and the next read returns 0. It also keeps the buffer from being empty for a file
    // of size 0, so doubling works.
    buffer.resize(static_cast<qsizetype>(status.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        // A full buffer means the file is longer than fstat said. With a cap of 1000 and a file
        // that grew from 600 to 5000 bytes, the buffer goes from 601 to 1001, fills again, and the
        // read is refused.
        if (filled == buffer.size()) {
            if (filled > maxBytes) {
                ::close(fd);
                return ReadResult::tooLarge;
            }
            buffer.resize(std::min<qsizetype>(buffer.size() * 2, static_cast<qsizetype>(maxBytes) + 1));
        }
        const ssize_t got = ::read(fd, buffer.data() + filled, static_cast<size_t>(buffer.size() - filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return ReadResult::cannotOpen;
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    ::close(fd);
    if (filled > maxBytes) {
        return ReadResult::tooLarge;
    }
    buffer.truncate(filled);
    bytes = std::move(buffer);
    return ReadResult::ok;
}

void warnRefusedRead(const QLoggingCategory& category, ReadResult result, const QString& path, qint64 maxBytes) {
    switch (result) {
    case ReadResult::ok:
        break;
    case ReadResult::cannotOpen:
        qCWarning(category) << "could not open file" << path << "for reading";
        break;
    case ReadResult::notRegular:
        qCWarning(category) << "file" << path << "is not a regular file";
        break;
    case ReadResult::tooLarge:
        qCWarning(category) << "file" << path << "is larger than" << maxBytes << "bytes";
        break;
    }
}

WriteResult replaceFile(const QString& path, const QByteArray& bytes) {
    // A link stays a link: the file it points to is the one replaced.
    QByteArray target = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(target.constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // With a null buffer, realpath allocates the result, which must be freed once it is
        // copied.
        if (char* real = ::realpath(target.constData(), nullptr)) {
            target = QByteArray(real);
            std::free(real);
        }
    }
    // The folder keeps its slash: "/a/b.json" splits into "/a/" and "b.json". Without a slash the
    // folder is empty and the file lies in the working directory. A path ending in a slash has no
    // leaf and is refused.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray leaf = slash < 0 ? target : target.mid(slash + 1);
    if (leaf.isEmpty()) {
        return WriteResult::cannotOpen;
    }
    // The temporary file sits in the target's folder because rename cannot cross file systems.
    // mkostemp writes the chosen name into this array, which the rename and unlink below rely on.
    QByteArray temporary = folder + '.' + leaf + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return WriteResult::cannotOpen;
    }
    // The permissions the old file had, or the ones a new file gets; mkostemp's 0600 otherwise.
    (void)omApplyTargetFileMode(fd, std::string(target.constData()));
    bool ok = true;
    // write may take only part of the data, so the loop continues from what was accepted. A result
    // of 0 counts as failure, which keeps the loop from spinning. Empty input skips the loop and
    // gives an empty file.
    for (qsizetype written = 0; ok && written < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        ok = put > 0;
        written += ok ? put : 0;
    }
    // Every byte on the disk before the rename makes the new file the old one's successor.
    ok = ok && ::fdatasync(fd) == 0;
    // close stands first so that it runs even after a failure; the other order would leave the
    // descriptor open.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return WriteResult::writeFailed;
    }
    // Syncing the folder puts the rename itself on the disk, not just the file's content.
    const int dir = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // The new file is in place whatever this answers.
        (void)::fsync(dir);
        ::close(dir);
    }
    return WriteResult::ok;
}

}  // namespace colorfiles
