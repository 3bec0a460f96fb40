#include "Base/FileModes.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Read without changing it: umask() sets the mask as it answers, for every thread of the process.
mode_t processUmask() {
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = mode_t(std::strtoul(line + 6, nullptr, 8)) & 0777;
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

}  // namespace

mode_t omTargetFileMode(const std::string& target) {
    struct stat info;
    if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 07777;
    }
    return 0666 & ~processUmask();
}

bool omApplyTargetFileMode(int descriptor, const std::string& target) {
    return descriptor >= 0 && fchmod(descriptor, omTargetFileMode(target)) == 0;
}
