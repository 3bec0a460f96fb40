/*
 * Makes scratch folders in the temporary directory whose names carry the maker's process id, and
 * sweeps out those whose process has ended. The sweep reads the id back from the name, so both
 * sides must keep the same layout of prefix, id and dash.
 */
#include "Brushes/Database/Library/BrushScratchFolders.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "Base/TempDirectory.h"

namespace {

constexpr char kLibraryImportFolderPrefix[] = "qs-brush-library-";

std::filesystem::path temporaryFolder() {
    return std::filesystem::path(omOS::tempDirectory().path().asUTF8());
}

// For example, "qs-brush-library-512-ab12cd" parses to 512, stops at the dash, and is stale only
// when no process 512 exists.
bool isStaleWithPrefix(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0) {
        return false;
    }
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    // Zero and negative ids must not reach kill, which would take them for process groups.
    if (end == digits || *end != '-' || errno != 0 || pid <= 0 || pid == long(::getpid())) {
        return false;
    }
    // Only a process known to be gone: one of another user answers EPERM and is kept.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string makeLibraryImportFolder() {
    std::string pattern =
        (temporaryFolder() / (kLibraryImportFolderPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp fills in the X's in place, so pattern then holds the real path; an empty result
    // means failure.
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

bool isStaleBrushScratchFolder(const std::string& name) {
    return isStaleWithPrefix(name, kPackageImportFolderPrefix) || isStaleWithPrefix(name, kLibraryImportFolderPrefix);
}

void removeStaleBrushScratchFolders() {
    std::error_code error;
    std::filesystem::directory_iterator entries(temporaryFolder(), error);
    if (error) {
        return;
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        std::error_code ignored;
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored) &&
            isStaleBrushScratchFolder(entry.path().filename().string())) {
            // Links inside are removed as entries; nothing outside the folder is followed.
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}
