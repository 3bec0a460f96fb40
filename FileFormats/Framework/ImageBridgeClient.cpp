/*
 * Hands image work to a separate program and waits for it to finish. Each command fills a
 * fixed-size request record, writes it to a temporary file and passes that file's name on the
 * command line; the program replies in an answer file whose name the request carries. Pixels
 * travel as raw bytes in a further file, moved in bands of rows. The caller of runBridge creates
 * and deletes the answer file, while runBridge looks after the request file. installImageBridge
 * registers the open function with the platform layer; size queries and saves are called directly.
 */
#include "FileFormats/Framework/ImageBridgeClient.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Base/TempFolder.h"
#include "Image/Base/Image.h"
#include "Image/Smart/SmartImage.h"
#include "Platform/ImageBridge.h"

// POSIX leaves this declaration to the program. It is passed on so that the bridge runs with the
// same environment.
extern char** environ;

namespace {

// Limits for pictures coming back from the bridge. They are 64-bit so that width * height cannot
// overflow before it is compared: 10000 x 10000 just passes, while 30000 x 30000 passes the side
// test and fails the area test.
constexpr int64_t kMaxSide = 30000;
constexpr int64_t kMaxArea = 100000000;
// Rows moved at a time. At the widest accepted picture a band takes 30000 * 256 * 4 = 30720000
// bytes, whatever the height.
constexpr int32_t kBand = 256;

// Guards g_programPath. While that path is empty, the program is looked for beside the running
// executable.
std::mutex g_pathMutex;
omString::IString g_programPath;

std::string utf8(const omString::IString& text) {
    return text.asUTF8();
}

// write may accept only part of the data or be interrupted by a signal, so the loop goes on from
// where it stopped. True means that every byte was accepted.
bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file. Reaching it early counts as failure, so a short or empty
        // file never passes as a whole record or band.
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// A new empty file in the private temporary folder, "QSP" + random + ".tmp"; empty on failure. The
// descriptor is returned open (close-on-exec) when asked for, else closed.
std::string makeTempFile(int* descriptor = nullptr) {
    const std::string folder = utf8(omOS::detail::processTempDirectory().path());
    if (folder.empty()) {
        return std::string();
    }
    std::string pattern = folder + "/QSPXXXXXX.tmp";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // The 4 is the length of ".tmp", which tells mkostemps where the six X characters end. It
    // writes the chosen letters into the buffer, hence the writable, null-terminated copy.
    const int fd = mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        return std::string();
    }
    if (descriptor != nullptr) {
        *descriptor = fd;
    } else {
        ::close(fd);
    }
    return std::string(name.data());
}

// A file the program may read and delete: a plain name directly inside the private temporary folder.
bool isOwnTempFile(const std::string& path) {
    const std::string folder = utf8(omOS::detail::processTempDirectory().path());
    // The separator test rejects a sibling that merely begins alike: with the folder "/tmp/q", the
    // path "/tmp/qx/a" has an x where the slash must be.
    if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
        path[folder.size()] != '/') {
        return false;
    }
    const std::string name = path.substr(folder.size() + 1);
    // A further slash would lead into a subfolder or back out through "..", so only a direct child
    // is accepted.
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

bool sameSize(const omImageBridgeHeader& a, const omImageBridgeHeader& b) {
    return a.width == b.width && a.height == b.height && a.channels == b.channels;
}

// Whether the bridge program exists; every command gives up at once without it.
bool bridgeExists() {
    const std::string program = utf8(bridgeProgramPath());
    struct stat status;
    return !program.empty() && stat(program.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// Clears the whole field first, so no stale characters remain behind a shorter text. One unit is
// kept for the terminator: a field of 260 takes at most 259 units, and a longer text leaves it
// empty and returns false instead of being cut.
bool setBridgeText(char16_t* field, int32_t units, const omString::IString& text) {
    std::memset(field, 0, size_t(units) * sizeof(char16_t));
    if (text.length() >= units) {
        return false;
    }
    std::memcpy(field, text.c_str(), size_t(text.length()) * sizeof(char16_t));
    return true;
}

omString::IString bridgeText(const char16_t* field, int32_t units) {
    int32_t length = 0;
    // The bound matters for records filled by the other program, where a field may arrive without
    // a terminating zero.
    while (length < units && field[length] != 0) {
        ++length;
    }
    return omString::IString(field, unsigned(length));
}

omString::IString bridgeProgramPath() {
    {
        // The lock covers only the look at the configured path; the default is worked out
        // afterwards from local data.
        std::lock_guard<std::mutex> lock(g_pathMutex);
        if (!g_programPath.isEmpty()) {
            return g_programPath;
        }
    }
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) {
        return omString::IString();
    }
    // readlink adds no terminator, so the string is built from the returned length.
    std::string path(buffer, size_t(n));
    const size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/QuillsteadBridge";
    return omString::IString(path.c_str(), omString::kUTF8Encoding);
}

void setBridgeProgramPath(const omString::IString& path) {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_programPath = path;
}

// Blocks the calling thread until the program ends. The request must already name an answer file
// inside the private temporary folder; otherwise the program still runs but the result is false.
bool runBridge(const omImageBridgeRecord& request, omImageBridgeRecord& answer) {
    const std::string program = utf8(bridgeProgramPath());
    if (!bridgeExists()) {
        return false;
    }
    int fd = -1;
    const std::string requestFile = makeTempFile(&fd);
    if (requestFile.empty()) {
        return false;
    }
    // The record goes out as its bytes in memory, so both programs must agree on its exact layout
    // and size.
    const bool written = writeAll(fd, &request, sizeof(request));
    // close stands first in the condition so that the descriptor is closed even after a failed
    // write; an error that appears only on closing counts as well.
    if (::close(fd) != 0 || !written) {
        unlink(requestFile.c_str());
        return false;
    }
    std::vector<std::string> arguments = {program, "/file", requestFile};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        // argv points into the strings of arguments, which must stay unchanged until the spawn. No
        // shell is involved, so spaces in a path need no quoting.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // Every descriptor of the program is close-on-exec, so the bridge inherits none.
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        unlink(requestFile.c_str());
        return false;
    }
    int exitStatus = 0;
    // A signal can interrupt the wait, which is then resumed; the answer must not be read before
    // the program has ended. Success is judged by the answer file and not by the exit status.
    while (waitpid(child, &exitStatus, 0) < 0 && errno == EINTR) {
    }
    bool result = false;
    const std::string answerFile = utf8(bridgeText(request.answerFile, 260));
    if (isOwnTempFile(answerFile)) {
        // O_NOFOLLOW refuses a symbolic link as the last component. The file was created empty
        // beforehand, so a program that wrote nothing makes the read fail.
        const int answerFd = open(answerFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (answerFd >= 0) {
            result = readAll(answerFd, &answer, sizeof(answer));
            ::close(answerFd);
        }
    }
    const omString::IString command = bridgeText(request.command, 50);
    // A save must echo the width, height and channels it was given. For the other commands the
    // size is itself the answer, so there is nothing to compare.
    if (result && (command.compareNoCase(omString::IString(u"SaveToFile")) == 0 ||
                   command.compareNoCase(omString::IString(u"SaveToClipboard")) == 0)) {
        result = sameSize(answer.options, request.options);
    }
    unlink(requestFile.c_str());
    return result;
}

bool bridgeGetSize(const omString::IString& fileName, int32_t& width, int32_t& height) {
    if (!bridgeExists()) {
        return false;
    }
    omImageBridgeRecord request;
    // Creating the file now reserves its name, which the request then carries to the program. It
    // is deleted below whether or not the command succeeds.
    const std::string answerFile = makeTempFile();
    if (answerFile.empty()) {
        return false;
    }
    bool result = setBridgeText(request.command, 50, omString::IString(u"GetSize")) &&
                  setBridgeText(request.imageFile, 260, fileName) &&
                  setBridgeText(request.answerFile, 260, omString::IString(answerFile.c_str(), omString::kUTF8Encoding));
    omImageBridgeRecord answer;
    result = result && runBridge(request, answer);
    if (result) {
        width = answer.options.width;
        height = answer.options.height;
    }
    unlink(answerFile.c_str());
    return result;
}

// The options work both ways: they go out with the request and are replaced by the answer's only
// when the whole picture has been read. On failure the caller's values stay.
om::RefPtr<ilSmartImage> bridgeOpenFromFileImpl(const omString::IString& fileName, omImageBridgeHeader* options) {
    if (!bridgeExists()) {
        return nullptr;
    }
    omImageBridgeRecord request;
    if (options != nullptr) {
        request.options = *options;
    }
    const std::string answerFile = makeTempFile();
    if (answerFile.empty()) {
        return nullptr;
    }
    omImageBridgeRecord answer;
    const bool ran = setBridgeText(request.command, 50, omString::IString(u"OpenFromFile")) &&
                     setBridgeText(request.imageFile, 260, fileName) &&
                     setBridgeText(request.answerFile, 260, omString::IString(answerFile.c_str(), omString::kUTF8Encoding)) &&
                     runBridge(request, answer);
    // The answer is already in memory by now, so its file can go before the outcome is tested.
    unlink(answerFile.c_str());
    if (!ran) {
        return nullptr;
    }
    const std::string pixelFile = utf8(bridgeText(answer.pixelFile, 260));
    // Only a file of our own folder is read and deleted: the answer comes from another program.
    if (!isOwnTempFile(pixelFile)) {
        return nullptr;
    }
    const int fd = open(pixelFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return nullptr;
    }
    const int64_t width = answer.options.width;
    const int64_t height = answer.options.height;
    om::RefPtr<ilSmartImage> image;
    // The sizes come from the other program and are checked before any memory is sized by them.
    if (answer.options.channels == 4 && width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
        width * height <= kMaxArea) {
        ilPixel transparent;
        image = new ilSmartImage(transparent);
        std::vector<uint8_t> band(size_t(width) * kBand * 4);
        for (int64_t row = 0; row < height; row += kBand) {
            // The last band may be shorter: 600 rows arrive as 256, 256 and 88.
            const int64_t rows = std::min<int64_t>(kBand, height - row);
            if (!readAll(fd, band.data(), size_t(rows * width * 4)) ||
                image->setTile(0, int32_t(row), 0, int32_t(width), int32_t(rows), 1, band.data(), 0, int32_t(row), 0,
                               int32_t(width), int32_t(rows), 1, nullptr) != 0) {
                // One short or failed band discards the whole picture, so callers never see it
                // half filled.
                image = nullptr;
                break;
            }
        }
    }
    ::close(fd);
    // The pixel file is deleted here even when the size was refused or the reading failed.
    unlink(pixelFile.c_str());
    if (image && options != nullptr) {
        *options = answer.options;
    }
    return image;
}

bool bridgeSaveToFile(ilImage* image, const omString::IString& fileName, const omString::CString& formatTag,
                      const omImageBridgeHeader* options) {
    if (image == nullptr) {
        return false;
    }
    image->validate();
    const int64_t width = image->getWidth();
    const int64_t rows = image->getHeight();
    const int64_t channels = image->size.c;
    const int64_t rowBytes = width * channels;
    // The file holds one byte per sample without any header, so only ilUChar images can be sent.
    if (width <= 0 || rows <= 0 || rowBytes <= 0 || image->dataType != ilUChar || !bridgeExists()) {
        return false;
    }
    int fd = -1;
    const std::string pixelFile = makeTempFile(&fd);
    if (pixelFile.empty()) {
        return false;
    }
    bool ok = true;
    std::vector<uint8_t> band(size_t(rowBytes) * kBand);
    for (int64_t row = 0; ok && row < rows; row += kBand) {
        const int64_t count = std::min<int64_t>(kBand, rows - row);
        ok = image->getTile(0, int32_t(row), 0, int32_t(width), int32_t(count), 1, band.data(), 0, int32_t(row), 0,
                            int32_t(width), int32_t(count), 1, nullptr) == 0 &&
             writeAll(fd, band.data(), size_t(count * rowBytes));
    }
    // Closed on success and failure alike, and before the bridge opens the file. A failed close
    // also stops the save.
    ok = ::close(fd) == 0 && ok;
    const std::string answerFile = ok ? makeTempFile() : std::string();
    if (ok && !answerFile.empty()) {
        omImageBridgeRecord request;
        if (options != nullptr) {
            request.options = *options;
        }
        // The size always comes from the image itself, overriding whatever the caller's options
        // held, because the program needs it to interpret the raw bytes.
        request.options.width = int32_t(width);
        request.options.height = int32_t(rows);
        request.options.channels = int32_t(channels);
        omImageBridgeRecord answer;
        // A path or tag too long for its field ends the chain before the program is started.
        // imageFile names the destination here, and pixelFile the source.
        ok = setBridgeText(request.command, 50, omString::IString(u"SaveToFile")) &&
             setBridgeText(request.imageFile, 260, fileName) &&
             setBridgeText(request.pixelFile, 260, omString::IString(pixelFile.c_str(), omString::kUTF8Encoding)) &&
             setBridgeText(request.formatTag, 50, omString::IString(formatTag, omString::kUTF8Encoding)) &&
             setBridgeText(request.answerFile, 260, omString::IString(answerFile.c_str(), omString::kUTF8Encoding)) &&
             runBridge(request, answer);
    } else {
        ok = false;
    }
    unlink(pixelFile.c_str());
    if (!answerFile.empty()) {
        unlink(answerFile.c_str());
    }
    return ok;
}

void installImageBridge() {
    setBridgeOpenFromFile(&bridgeOpenFromFileImpl);
}
