#include "Base/ProgramInfo.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

#include "Base/Environment.h"
#include "Base/File.h"

namespace omOS {

namespace {

std::atomic<void*> currentModuleHandle{nullptr};

// Guards the first computation of the cached folders.
std::mutex& folderMutex() {
    static std::mutex mutex;
    return mutex;
}

bool isExistingDirectory(const omString::IString& path) {
    FileStatus status;
    return !path.isEmpty() && getFileStatus(path, status).code() == 0 && status.exists && status.isDirectory;
}

bool pathExists(const omString::IString& path) {
    FileStatus status;
    return !path.isEmpty() && getFileStatus(path, status).code() == 0 && status.exists;
}

bool listContains(const omString::IStringList& list, const omString::IString& text) {
    for (const omString::IString& entry : list) {
        if (entry == text) {
            return true;
        }
    }
    return false;
}

omString::IString directoryOf(const omString::IString& path) {
    return path.isEmpty() ? omString::IString() : Filename(path).directory();
}

omString::IString programInfoFromUtf8(const char* text) {
    return omString::IString(text, omString::kUTF8Encoding);
}

omString::IString readExecutablePath() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) {
        return omString::IString();
    }
    buffer.resize(static_cast<std::size_t>(n));
    return programInfoFromUtf8(buffer.c_str());
}

// The file of the shared object that holds address, made absolute; empty when unknown.
omString::IString moduleFileOf(void* address) {
    Dl_info info;
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) {
        return omString::IString();
    }
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved)) {
        return omString::IString();
    }
    return programInfoFromUtf8(resolved);
}

}  // namespace

// ----- SearchPath -----------------------------------------------------------------------------

SearchPath::SearchPath(const SearchPath& other)
    : m_directories(other.m_directories),
      m_separator(other.m_separator),
      m_searchGivenDirectory(other.m_searchGivenDirectory),
      m_initialised(other.m_initialised) {}

SearchPath& SearchPath::operator=(const SearchPath& other) {
    if (this != &other) {
        m_directories = other.m_directories;
        m_joined = omString::IString();
        m_separator = other.m_separator;
        m_searchGivenDirectory = other.m_searchGivenDirectory;
        m_initialised = other.m_initialised;
    }
    return *this;
}

void SearchPath::setFromText(const omString::IString& text, char16_t separator) {
    m_separator = separator;
    m_initialised = true;
    for (const omString::IString& part : omString::splitString(text, separator, true)) {
        addDirectory(part);
    }
}

void SearchPath::setFromText(const omString::IString& text) {
    setFromText(text, pathListSeparator);
}

void SearchPath::setEmpty() {
    setFromText(omString::IString());
}

bool SearchPath::addDirectory(const omString::IString& folder) {
    if (!isExistingDirectory(folder)) {
        return false;
    }
    m_directories.append(folder);
    m_joined = omString::IString();
    return true;
}

bool SearchPath::prependDirectory(const omString::IString& folder) {
    if (!isExistingDirectory(folder)) {
        return false;
    }
    m_directories.insert(0, folder);
    m_joined = omString::IString();
    return true;
}

bool SearchPath::removeDirectory(const omString::IString& folder) {
    for (int i = 0; i < m_directories.size(); ++i) {
        if (m_directories[i] == folder) {
            m_directories.eraseAt(i);
            m_joined = omString::IString();
            return true;
        }
    }
    return false;
}

bool SearchPath::contains(const omString::IString& folder) const {
    return listContains(m_directories, folder);
}

void SearchPath::clear() {
    m_directories.clear();
    m_joined = omString::IString();
}

void SearchPath::reset() {
    clear();
    m_searchGivenDirectory = true;
}

const omString::IString& SearchPath::joined() const {
    if (m_joined.isEmpty()) {
        for (int i = 0; i < m_directories.size(); ++i) {
            if (i > 0) {
                m_joined.append(m_separator);
            }
            m_joined.append(m_directories[i]);
        }
    }
    return m_joined;
}

omString::IString SearchPath::find(const omString::IString& name) const {
    const Filename filename(name);
    if (filename.isAbsolute() || (m_searchGivenDirectory && !filename.directory().isEmpty())) {
        return pathExists(name) ? name : omString::IString();
    }
    for (const omString::IString& folder : m_directories) {
        omString::IString candidate = joinPath(folder, name);
        if (pathExists(candidate)) {
            return candidate;
        }
    }
    return omString::IString();
}

omString::IString SearchPath::findDirectory(const omString::IString& name) const {
    return directoryOf(find(name));
}

// ----- ProgramInfo ----------------------------------------------------------------------------

ProgramInfo& ProgramInfo::instance() {
    static ProgramInfo info;
    return info;
}

ProgramInfo::ProgramInfo() {
    m_uptime.start();
}

void ProgramInfo::setArguments(int count, char** arguments, char** environment) {
    m_argumentCount = count;
    m_arguments = arguments;
    m_environment = environment;
}

void ProgramInfo::setArgumentsW(int count, char16_t** arguments, char16_t** environment) {
    m_argumentCount = count;
    m_argumentsW = arguments;
    m_environmentW = environment;
}

void ProgramInfo::arguments(omString::IStringList& list) const {
    list.clear();
    for (int i = 0; i < m_argumentCount; ++i) {
        if (m_arguments) {
            appendCString(list, m_arguments[i]);
        } else if (m_argumentsW) {
            list.append(omString::IString(m_argumentsW[i]));
        }
    }
}

const omString::IString& ProgramInfo::executableName() {
    std::lock_guard<std::mutex> lock(folderMutex());
    if (!m_executableKnown) {
        m_executableName = readExecutablePath();
        m_executableDirectory = directoryOf(m_executableName);
        m_executableKnown = true;
    }
    return m_executableName;
}

const omString::IString& ProgramInfo::executableDirectory() {
    executableName();
    return m_executableDirectory;
}

const omString::IString& ProgramInfo::moduleDirectory() {
    const omString::IString& executable = executableDirectory();
    std::lock_guard<std::mutex> lock(folderMutex());
    if (!m_moduleKnown) {
        const omString::IString module = moduleFileOf(moduleHandle());
        m_moduleDirectory = module.isEmpty() ? executable : directoryOf(module);
        m_moduleParentDirectory = directoryOf(m_moduleDirectory);
        m_moduleGrandparentDirectory = directoryOf(m_moduleParentDirectory);
        m_moduleKnown = true;
    }
    return m_moduleDirectory;
}

const omString::IString& ProgramInfo::moduleParentDirectory() {
    moduleDirectory();
    return m_moduleParentDirectory;
}

bool ProgramInfo::moduleGrandparentDirectory(omString::IString& out) {
    moduleDirectory();
    out = m_moduleGrandparentDirectory;
    return !out.isEmpty();
}

void ProgramInfo::plugInDirectories(omString::IStringList& list) {
    appendPlugInDirectories(moduleDirectory(), executableDirectory(), list);
}

SearchPath& ProgramInfo::programSearchPath() {
    if (!m_programSearchPath.isInitialised()) {
        const char* path = getEnv8(u"PATH");
        m_programSearchPath.setFromText(programInfoFromUtf8(path), pathListSeparator);
    }
    return m_programSearchPath;
}

bool ProgramInfo::addProgramDirectory(const omString::IString& folder) {
    return programSearchPath().addDirectory(folder);
}

bool ProgramInfo::removeProgramDirectory(const omString::IString& folder) {
    return programSearchPath().removeDirectory(folder);
}

omString::IString ProgramInfo::findProgramDirectory(const omString::IString& name) {
    return programSearchPath().findDirectory(name);
}

// ----- Module handle and plug-ins -------------------------------------------------------------

bool setModuleHandle(void* handle, int reason) {
    if (reason == 1) {
        currentModuleHandle.store(handle);
    } else if (reason == 0) {
        currentModuleHandle.store(nullptr);
    }
    return true;
}

void* moduleHandle() {
    return currentModuleHandle.load();
}

void appendPlugInDirectories(const omString::IString& moduleDirectory,
                             const omString::IString& executableDirectory, omString::IStringList& list) {
    const omString::IString parent = directoryOf(moduleDirectory);
    const omString::IString grandparent = directoryOf(parent);
    const auto consider = [&list](const omString::IString& base, const omString::IString& candidate) {
        // An empty base would make the candidate relative to the working folder.
        if (!base.isEmpty() && !listContains(list, candidate) && isExistingDirectory(candidate)) {
            list.append(candidate);
        }
    };
    consider(moduleDirectory, joinPath(moduleDirectory, u"plug-ins"));
    if (executableDirectory != moduleDirectory) {
        consider(executableDirectory, joinPath(executableDirectory, u"plug-ins"));
    }
    consider(parent, joinPath(parent, u"bin", u"plug-ins"));
    consider(parent, joinPath(parent, u"plug-ins"));
    consider(grandparent, joinPath(grandparent, u"bin", u"plug-ins"));
}

}  // namespace omOS
