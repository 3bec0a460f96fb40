// The files of a save: the file a link names, the temporary beside the document, the folder's sync
// after the rename, and the removal of temporaries that killed saves left behind.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "FileFormats/Tiff/TiffHandle.h"

namespace layeredtiff {

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// "." name "." and six letters or digits.
bool isTemporaryNameOf(const char* entry, const std::string& name) {
    const size_t length = std::strlen(entry);
    if (length != name.size() + 8 || entry[0] != '.' || name.compare(0, name.size(), entry + 1, name.size()) != 0 ||
        entry[name.size() + 1] != '.') {
        return false;
    }
    return std::all_of(entry + name.size() + 2, entry + length,
                       [](char c) { return std::strchr(kLetters, c) != nullptr && c != '\0'; });
}

}  // namespace

std::string createTemporaryBeside(const std::string& target, int& descriptor) {
    std::string folder, name;
    splitPath(target, folder, name);
    std::random_device device;
    std::mt19937_64 random((uint64_t(device()) << 32) ^ device() ^ uint64_t(getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = folder + "/." + name + ".";
        for (int k = 0; k < 6; ++k) {
            path += kLetters[random() % (sizeof(kLetters) - 1)];
        }
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            break;
        }
        struct stat info;
        bool ok = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        if (ok && stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            if (fchown(descriptor, uid_t(-1), info.st_gid) != 0) {
                // A group the user may not give stays the user's own; the mode still holds.
            }
            ok = fchmod(descriptor, info.st_mode & 07777) == 0;
        }
        if (!ok) {
            ::close(descriptor);
            unlink(path.c_str());
            break;
        }
        return path;
    }
    descriptor = -1;
    return std::string();
}

std::string linkedFile(const std::string& path) {
    std::string file = path;
    for (int hop = 0; hop < 40; ++hop) {
        char buffer[4096];
        const ssize_t length = readlink(file.c_str(), buffer, sizeof(buffer));
        if (length < 0) {
            return file;  // not a link (or nothing there yet): the file itself
        }
        if (size_t(length) >= sizeof(buffer)) {
            return std::string();
        }
        const std::string points(buffer, size_t(length));
        if (!points.empty() && points[0] == '/') {
            file = points;
        } else {
            std::string folder, name;
            splitPath(file, folder, name);
            file = folder + "/" + points;
        }
    }
    return std::string();  // a loop of links
}

void syncFolderOf(const std::string& path) {
    std::string folder, name;
    splitPath(path, folder, name);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The new file is in place whatever this answers; a failure cannot undo the save.
        fsync(fd);
        ::close(fd);
    }
}

void removeStaleTemporaries(const std::string& target) {
    std::string folder, name;
    splitPath(target, folder, name);
    if (name.empty()) {
        return;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (!isTemporaryNameOf(entry->d_name, name)) {
            continue;
        }
        const int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info;
        // Only the user's own regular files, and only when no save holds the file's lock.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
        ::close(fd);
    }
    closedir(dir);
}

}  // namespace layeredtiff
