/*
 * Saves a document so that the target holds either its old or its new contents. SaveScratch makes
 * a locked folder below the data folder, the new document is written there under the target's
 * name, and replaceTarget moves it into place by rename, or by copyInto when the target is on
 * another file system. copyToBackup has to run before replaceTarget to keep the old contents. The
 * lock and the journal in each folder let removeLeftovers tell a running save from a dead one and
 * clear up after the latter.
 */
#include "Session/Documents/SaveFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace docfiles {

namespace {

constexpr const char* kSavingFolder = "/saving";
constexpr const char* kLockName = ".lock";
constexpr const char* kJournalName = "journal";
constexpr const char* kTemporaryMark = ".qsave-";
// A save folder without its lock is one being made or being removed; only an old one is litter.
constexpr time_t kUnlockedAge = 600;

// "a.txt" gives "." and "a.txt", "/a.txt" gives "/" and "a.txt", and "/x/y/" gives "/x/y" and an
// empty name, which checkTarget reports as a folder.
void split(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A rename lives in the folder's own data, so the folder needs its own fsync for the new name to
// survive a power loss.
bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
// where it stopped.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Removes a folder and everything below it; links are removed, never followed.
void removeTree(const std::string& folder) {
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0 ||
                std::strcmp(entry->d_name, kLockName) == 0)
                continue;
            const std::string path = folder + "/" + entry->d_name;
            struct stat info;
            if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                removeTree(path);
            else
                unlink(path.c_str());
        }
        closedir(dir);
    }
    // The lock goes last, so that a folder seen without it is empty or nearly so.
    unlink((folder + "/" + kLockName).c_str());
    rmdir(folder.c_str());
}

// A temporary beside a target is "." name ".qsave-" and six letters; only such a name is ever removed
// through a journal.
bool isTemporaryName(const std::string& path) {
    std::string folder, name;
    split(path, folder, name);
    // For ".a.txt.qsave-AbC123" the mark is at 6, and 6 + 7 + 6 is the name's length of 19.
    // Searching from the end copes with a target whose own name contains the mark.
    const size_t mark = name.rfind(kTemporaryMark);
    return name.size() > 1 && name[0] == '.' && mark != std::string::npos &&
           name.size() == mark + std::strlen(kTemporaryMark) + 6;
}

// The temporary shares the target's folder so that the final rename stays within one file system.
// The name may already be taken; copyInto creates it exclusively and tries another.
std::string temporaryBeside(const std::string& target) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::mt19937 random(device() ^ unsigned(getpid()));
    std::string folder, name;
    split(target, folder, name);
    std::string path = folder + "/." + name + kTemporaryMark;
    for (int k = 0; k < 6; ++k)
        path += kLetters[random() % (sizeof(kLetters) - 1)];
    return path;
}

}  // namespace

bool isReadOnlyFile(const std::string& path) {
    struct stat info;
    // The mode bits are tested as well as access, because access grants root writing even to a
    // file with no write bit. A missing file isn't read-only.
    return stat(path.c_str(), &info) == 0 && ((info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0);
}

TargetProblem checkTarget(const std::string& target) {
    std::string folder, name;
    split(target, folder, name);
    struct stat info;
    if (stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return TargetProblem::IsFolder;
        if (isReadOnlyFile(target))
            return TargetProblem::ReadOnlyFile;
    }
    // Reached with an empty name when the path ends in a slash and doesn't exist.
    if (name.empty())
        return TargetProblem::IsFolder;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return TargetProblem::FolderMissing;
    // Creating or renaming an entry needs both write and search permission on the folder.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return TargetProblem::FolderNotWritable;
    return TargetProblem::Ok;
}

// Failure leaves m_lock negative, which the other methods test before they use the folder.
SaveScratch::SaveScratch(const std::string& dataFolder, const std::string& target) : m_target(target) {
    const std::string saving = dataFolder + kSavingFolder;
    // An existing folder makes mkdir fail harmlessly; a real problem shows up in mkdtemp. The
    // parent of the data folder must exist.
    mkdir(dataFolder.c_str(), 0700);
    mkdir(saving.c_str(), 0700);
    for (int attempt = 0; attempt < 3 && m_lock < 0; ++attempt) {
        std::string pattern = saving + "/XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        const int fd = ::open((pattern + "/" + kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;  // the folder was taken away as litter before its lock existed
        // The lock marks the save as live for as long as the object holds the descriptor. The
        // kernel drops it when the process ends, even by a crash, so it can't go stale.
        if (flock(fd, LOCK_EX) != 0) {
            ::close(fd);
            removeTree(pattern);
            return;
        }
        m_lock = fd;
        m_folder = pattern;
    }
    if (m_lock < 0)
        return;
    std::string folder, name;
    split(target, folder, name);
    m_scratch = m_folder + "/" + name;
}

SaveScratch::~SaveScratch() {
    if (m_lock < 0)
        return;
    // Removed while the lock is still held, so that removeLeftovers in another process passes over
    // the folder meanwhile.
    removeTree(m_folder);
    ::close(m_lock);
}

// Records the name of the temporary before it is created, synced to disk, so that a crash during
// the copy leaves a trail to it. Each call overwrites the last name, as one temporary is in use at
// a time.
bool SaveScratch::journal(const std::string& temporary) {
    const std::string path = m_folder + "/" + kJournalName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, temporary.data(), temporary.size()) && fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SaveScratch::copyInto(const std::string& source, const std::string& destination, unsigned mode) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    std::string temporary;
    int out = -1;
    for (int attempt = 0; attempt < 20 && out < 0; ++attempt) {
        temporary = temporaryBeside(destination);
        if (!journal(temporary))
            break;
        out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A taken name is worth another try, up to 20; other errors would only repeat.
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!writeAll(out, buffer, size_t(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // The temporary starts as 0600 and gets its final mode once the contents are complete. fchmod
    // isn't subject to the umask. The data is synced before the rename, so the name can't reach
    // the disk ahead of the contents.
    ok = ok && fchmod(out, mode) == 0 && fsync(out) == 0;
    // close comes first in the expression so that it runs even after a failure; its result counts
    // because some file systems report write errors there.
    ok = ::close(out) == 0 && ok;
    ok = ok && rename(temporary.c_str(), destination.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    std::string folder, name;
    split(destination, folder, name);
    // The result is ignored: the rename has already happened and can't be taken back.
    syncFolder(folder);
    return true;
}

bool SaveScratch::replaceTarget() {
    if (m_lock < 0)
        return false;
    std::string real = m_target;
    struct stat info;
    // Renaming onto a link would replace the link itself, so the file it points to is replaced
    // instead. A dangling link fails here.
    if (lstat(m_target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(m_target.c_str(), resolved) == nullptr)
            return false;
        real = resolved;
    }
    unsigned mode = 0;
    if (stat(real.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return false;
        // An existing file keeps its permissions. A new one gets what an ordinary create would
        // give: with umask 022, 0666 becomes 0644.
        mode = info.st_mode & 07777;
    } else {
        // umask can be read only by setting it, so the old value is put back at once.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::string folder, name;
    split(real, folder, name);
    struct stat scratchInfo, folderInfo;
    if (stat(m_scratch.c_str(), &scratchInfo) != 0 || !S_ISREG(scratchInfo.st_mode) ||
        stat(folder.c_str(), &folderInfo) != 0)
        return false;
    if (scratchInfo.st_dev == folderInfo.st_dev) {
        // The file syncs before it takes the name, so a crash never leaves a named but empty document.
        const int fd = ::open(m_scratch.c_str(), O_RDWR | O_CLOEXEC);
        const bool ok = fd >= 0 && fchmod(fd, mode) == 0 && fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (ok && rename(m_scratch.c_str(), real.c_str()) == 0) {
            syncFolder(folder);
            return true;
        }
        if (!ok)
            return false;
        // Rename can report EXDEV even when the device numbers match, as between two mounts of one
        // file system; the copy below handles that. No call may come between the rename and this
        // test, or errno could change.
        if (errno != EXDEV)
            return false;
    }
    return copyInto(m_scratch, real, mode);
}

bool SaveScratch::copyToBackup() {
    struct stat info;
    if (m_lock < 0 || stat(m_target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // The backup sits beside the path as given, with the target's mode, and replaces an earlier
    // one: "a.txt" goes to "a.txt.bak". On a first save there is no target and the result is
    // false.
    return copyInto(m_target, m_target + ".bak", info.st_mode & 07777);
}

int removeLeftovers(const std::string& dataFolder) {
    const std::string saving = dataFolder + kSavingFolder;
    DIR* dir = opendir(saving.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string folder = saving + "/" + entry->d_name;
        struct stat info;
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        // Taking the lock without waiting tells the cases apart: a live save holds it and its
        // folder is skipped, while a dead save's lock is free and is now held here.
        const int fd = ::open((folder + "/" + kLockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            // rmdir succeeds only on an empty folder. A folder 30 seconds old with something in it
            // is kept, an empty one goes, and from 600 seconds on the contents no longer matter. A
            // save that loses its empty folder this way fails to create its lock and makes another
            // folder.
            if (time(nullptr) - info.st_mtime < kUnlockedAge && rmdir(folder.c_str()) != 0)
                continue;  // being made or being removed by a live save
        } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;  // a save in progress
        }
        // Litter of a save that died: its journalled temporary beside the target goes first.
        const int journal = ::open((folder + "/" + kJournalName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (journal >= 0) {
            char path[PATH_MAX + 1];
            const ssize_t n = ::read(journal, path, PATH_MAX);
            ::close(journal);
            if (n > 0) {
                // The journal has no terminating zero, so the length read sets the end. If the
                // rename had already happened, the name is gone and unlink does nothing.
                const std::string temporary(path, size_t(n));
                if (isTemporaryName(temporary))
                    unlink(temporary.c_str());
            }
        }
        // The lock is kept until the folder is gone, so two clean-ups don't work on it at once.
        removeTree(folder);
        if (fd >= 0)
            ::close(fd);
        ++removed;
    }
    closedir(dir);
    return removed;
}

}  // namespace docfiles
