#include "native/Mail.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace native {

int SendMailWithAttachment(const std::string& path) {
    if (path.empty())
        return -3;
    std::string program = "xdg-email", option = "--attach", file = path;
    char* argv[] = {program.data(), option.data(), file.data(), nullptr};
    pid_t child = -1;
    if (posix_spawnp(&child, "xdg-email", nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -3;
    }
    if (!WIFEXITED(status))
        return -3;
    // xdg-email: 0 success, 3 no tool to do the job, 4 the mail program failed.
    switch (WEXITSTATUS(status)) {
    case 0: return 0;
    case 3: return -1;
    case 4: return -2;
    default: return -3;
    }
}

}  // namespace native
