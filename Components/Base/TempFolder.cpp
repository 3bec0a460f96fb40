#include "Base/TempFolder.h"

#include <ftw.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Base/ProductInfo.h"
#include "Base/TempDirectory.h"

namespace omOS::detail {

namespace {

struct PrivateFolder {
    std::string base;    // the temporary folder it was made under (UTF-8)
    std::string folder;  // UTF-8
    pid_t owner;         // the process that made it and removes it
};

struct PrivateFolders {
    std::mutex lock;
    std::vector<PrivateFolder> folders;
    bool removalRegistered = false;
};

PrivateFolders& privateFolders() {
    static PrivateFolders state;
    return state;
}

int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_DP) {
        ::rmdir(path);
    } else {
        ::unlink(path);
    }
    return 0;
}

// At exit: FTW_PHYS never follows a link, so only the folder's own entries go. A child made by
// fork that exits does not remove its parent's folder.
void removePrivateFolders() {
    PrivateFolders& state = privateFolders();
    std::lock_guard<std::mutex> guard(state.lock);
    for (const PrivateFolder& f : state.folders) {
        if (f.owner == ::getpid()) {
            ::nftw(f.folder.c_str(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
    state.folders.clear();
}

// Still the folder we made: a real folder (not a link), ours, closed to everyone else.
bool stillPrivate(const std::string& folder) {
    struct stat st;
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

std::string lowerCase(const char* text) {
    std::string out;
    for (; *text; ++text) {
        const char c = *text;
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

}  // namespace

Filename processTempDirectory() {
    const std::string base = tempDirectory().path().asUTF8();
    PrivateFolders& state = privateFolders();
    std::lock_guard<std::mutex> guard(state.lock);
    const pid_t self = ::getpid();
    for (auto it = state.folders.begin(); it != state.folders.end(); ++it) {
        if (it->base == base && it->owner == self) {
            if (stillPrivate(it->folder)) {
                return Filename(omString::IString(it->folder.c_str(), omString::kUTF8Encoding));
            }
            state.folders.erase(it);
            break;
        }
    }
    std::string name = base;
    if (name.empty() || name.back() != '/') {
        name += '/';
    }
    name += lowerCase(omProduct::kApplicationName) + "-" + std::to_string(self) + "-XXXXXX";
    if (!::mkdtemp(name.data())) {
        return Filename();
    }
    state.folders.push_back({base, name, self});
    if (!state.removalRegistered) {
        state.removalRegistered = true;
        std::atexit(&removePrivateFolders);
    }
    return Filename(omString::IString(name.c_str(), omString::kUTF8Encoding));
}

void randomBytes(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const ssize_t got = ::getrandom(out, count, 0);
        if (got > 0) {
            out += got;
            count -= std::size_t(got);
        } else if (got < 0 && errno != EINTR) {
            std::random_device device;
            for (; count > 0; --count) {
                *out++ = static_cast<unsigned char>(device());
            }
        }
    }
}

omString::IString randomLetters(int count) {
    unsigned char bytes[32];
    omString::IString letters;
    while (count > 0) {
        const int n = count < int(sizeof bytes) ? count : int(sizeof bytes);
        randomBytes(bytes, std::size_t(n));
        for (int i = 0; i < n; ++i) {
            letters.append(char16_t(u'a' + bytes[i] % 25));
        }
        count -= n;
    }
    return letters;
}

omString::IString randomHexNumber() {
    std::uint32_t value;
    randomBytes(&value, sizeof value);
    omString::IString text;
    text.sprintf(u"%X", unsigned(value));
    return text;
}

}  // namespace omOS::detail
