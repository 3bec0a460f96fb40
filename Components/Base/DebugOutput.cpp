/*
 * Writes trace text to one of three targets, with blocks that indent what lies between their begin
 * and end. The printing and block calls check the enabled flag, build their complete text from the
 * current depth and hand it to writeText, which does not check the flag. The begin calls meet in
 * beginWith, which raises the depth that endBlock lowers. debugChannel keeps the shared instances,
 * while the debugger test stands apart and reads the process status.
 */
#include "Base/DebugOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "Base/File.h"
#include "Base/Filename.h"

namespace omDebugTools {

namespace {

constexpr int kSpacesPerLevel = 3;
constexpr int kMaxLevels = 10;
constexpr const char* kDeepIndentation = "                              ";  // 30 spaces

struct ChannelEntry {
    const char* name;
    const char16_t* fileName;
};

constexpr ChannelEntry kChannels[] = {
    {"persistentData", u"persistentData.dbg"},
    {"actions", u"ActionTrace.dbg"},
    {"actionRegister", u"ActionRegister.dbg"},
};

// A null format or a failed conversion gives an empty text. The methods call this with its
// namespace because their own parameter named format hides it.
omString::CString format(const char* format, va_list args) {
    omString::CString text;
    if (format && text.vsprintf(format, args) < 0) {
        text = omString::CString();
    }
    return text;
}

}  // namespace

omDebugTrace::~omDebugTrace() = default;

omDebugOutput::omDebugOutput(const omString::IString& name, const omString::IString& target)
    : omDebugTrace(name) {
    if (target.isEmpty() || target == omString::IString(u"stdout")) {
        m_target = Target::standardOutput;
    } else if (target == omString::IString(u"stderr")) {
        m_target = Target::standardError;
    } else {
        m_target = Target::file;
        m_file = omOS::FileFactory::instance().createFile(target);
        omOS::FileStatus status;
        // Only a file of that name goes; a folder of that name is never emptied.
        if (m_file && m_file->status(status).code() == 0 && status.isFile) {
            // writeText only appends, so without this the traces of an earlier run would stay in
            // front of the new ones.
            m_file->remove(omOS::File::removeNonRecursive);
        }
    }
}

// Defined here, where omOS::File is complete, as the unique_ptr member needs that to delete it.
omDebugOutput::~omDebugOutput() = default;

void omDebugOutput::writeText(const omString::CString& text) {
    if (text.isEmpty()) {
        return;
    }
    switch (m_target) {
        case Target::standardOutput:
            std::fputs(text.c_str(), stdout);
            break;
        case Target::standardError:
            std::fputs(text.c_str(), stderr);
            break;
        case Target::file:
            // Opened for every text, so the file is complete whenever the program stops.
            if (m_file && m_file->open(omOS::File::modeAppend).code() == 0) {
                m_file->write(text.c_str(), static_cast<std::size_t>(text.length()));
                m_file->close();
            }
            break;
    }
}

void omDebugOutput::printf(const char* format, ...) {
    if (!isEnabled()) {
        return;
    }
    va_list args;
    va_start(args, format);
    omString::CString text = indentation(m_depth);
    text.append(omDebugTools::format(format, args));
    va_end(args);
    writeText(text);
}

void omDebugOutput::printfUnindented(const char* format, ...) {
    if (!isEnabled()) {
        return;
    }
    va_list args;
    va_start(args, format);
    const omString::CString text = omDebugTools::format(format, args);
    va_end(args);
    writeText(text);
}

// Leaves the enabled test to its callers. The depth goes up only after writing, so header and
// brace stand at the outer level.
void omDebugOutput::beginWith(const omString::CString& header) {
    const omString::CString indent = indentation(m_depth);
    omString::CString text = indent;
    text.append(header).append('\n').append(indent).append("{\n");
    writeText(text);
    ++m_depth;
}

void omDebugOutput::beginTitledBlock(const char* title) {
    if (isEnabled()) {
        beginWith(omString::CString(title));
    }
}

void omDebugOutput::beginBlock(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Goes through the virtual method, so an override of vbeginBlock also receives these blocks.
    vbeginBlock(format, args);
    va_end(args);
}

void omDebugOutput::vbeginBlock(const char* format, va_list args) {
    if (isEnabled()) {
        beginWith(omDebugTools::format(format, args));
    }
}

void omDebugOutput::endBlock() {
    if (!isEnabled()) {
        return;
    }
    // Lowered before the brace is built, so that it lines up with its header. A disabled begin or
    // end leaves the depth alone, so the enabled flag must not change between the two.
    --m_depth;
    omString::CString text = indentation(m_depth);
    text.append("}\n");
    writeText(text);
}

// Depth 2 gives 6 spaces; depth 12 gives "-2->" and 30 spaces.
omString::CString indentation(int depth) {
    if (depth <= 0) {
        return omString::CString();
    }
    if (depth <= kMaxLevels) {
        return omString::CString(static_cast<unsigned>(depth * kSpacesPerLevel), ' ');
    }
    omString::CString text;
    text.sprintf("-%d->%s", depth - kMaxLevels, kDeepIndentation);
    return text;
}

omDebugOutput* debugChannel(const char* name) {
    static std::unique_ptr<omDebugOutput> channels[std::size(kChannels)];
    static std::once_flag once[std::size(kChannels)];
    for (std::size_t i = 0; i < std::size(kChannels); ++i) {
        if (name && std::strcmp(name, kChannels[i].name) == 0) {
            // One flag per channel lets threads ask for the same channel at once while a single
            // one builds it. Building also removes the channel's old file, even if the channel is
            // never enabled. The array keeps ownership, so callers must not delete the pointer.
            std::call_once(once[i], [i] {
                channels[i] = std::make_unique<omDebugOutput>(
                    omString::IString(kChannels[i].name, omString::kUTF8Encoding), kChannels[i].fileName);
            });
            return channels[i].get();
        }
    }
    return nullptr;
}

int tracerPid(const char* statusText) {
    static const char kKey[] = "TracerPid:";
    for (const char* line = statusText; line && *line;) {
        // Matches only at the start of a line; atoi skips the white space after the key.
        if (std::strncmp(line, kKey, sizeof kKey - 1) == 0) {
            return std::atoi(line + sizeof kKey - 1);
        }
        line = std::strchr(line, '\n');
        if (line) {
            ++line;
        }
    }
    return 0;
}

bool isDebuggerPresent() {
    std::FILE* file = std::fopen("/proc/self/status", "re");
    if (!file) {
        return false;
    }
    std::string text;
    char buffer[1024];
    std::size_t n;
    // Files under /proc report a size of 0, so the text is read until nothing more comes.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return tracerPid(text.c_str()) != 0;
}

bool captureDebugOutput(DebugCaptureState& state) {
    if (isDebuggerPresent()) {
        return false;  // the debugger receives the strings
    }
    if (::fcntl(STDERR_FILENO, F_GETFD) < 0) {
        return false;
    }
    // Filled in once both checks pass, although the answer is still false.
    state.standardError = STDERR_FILENO;
    state.processId = static_cast<int>(::getpid());
    // No system channel carries debugger strings here.
    return false;
}

}  // namespace omDebugTools
