#pragma once
// The program's own location and arguments, the folders where plug-ins may be installed, its
// running time, and ordered folder lists for finding programs and files.

#include "Base/Filename.h"
#include "Base/Stopwatch.h"
#include "Base/String.h"
#include "Base/StringList.h"

namespace omOS {

// An ordered list of folders to look names up in.
class SearchPath {
public:
    SearchPath() = default;
    // Copies take the folders, the separator and the flags; the joined text is built anew.
    SearchPath(const SearchPath& other);
    SearchPath& operator=(const SearchPath& other);

    // Sets the separator and the initialised flag, splits text at the separator (empty parts
    // skipped) and adds each part with addDirectory. The list is not emptied first. The one-argument
    // form splits at the host's list separator ':'.
    void setFromText(const omString::IString& text, char16_t separator);
    void setFromText(const omString::IString& text);
    void setEmpty();
    bool isInitialised() const { return m_initialised; }

    // Appends (or puts in front) the folder when it is an existing folder; a folder already in the
    // list is added again.
    bool addDirectory(const omString::IString& folder);
    bool prependDirectory(const omString::IString& folder);
    // Removes the first entry of the same text.
    bool removeDirectory(const omString::IString& folder);
    bool contains(const omString::IString& folder) const;
    void clear();
    // clear, and searchGivenDirectory back to true.
    void reset();
    // When true (the default), a name with a folder part is looked up as it is instead of along
    // the list.
    void setSearchGivenDirectory(bool flag) { m_searchGivenDirectory = flag; }
    bool searchGivenDirectory() const { return m_searchGivenDirectory; }

    const omString::IStringList& directories() const { return m_directories; }
    // The folders in order, separated by the separator.
    const omString::IString& joined() const;

    // An absolute name, or with searchGivenDirectory a name with a folder part, when it exists;
    // otherwise the first join of a listed folder and the name that exists (a folder or a regular
    // file). Empty when nothing is found.
    omString::IString find(const omString::IString& name) const;
    // The folder of what find answers.
    omString::IString findDirectory(const omString::IString& name) const;

private:
    omString::IStringList m_directories;
    mutable omString::IString m_joined;  // empty when stale
    char16_t m_separator = pathListSeparator;
    bool m_searchGivenDirectory = true;
    bool m_initialised = false;
};

// The process's own files and arguments. One object, created on first use.
class ProgramInfo {
public:
    // Thread-safe creation.
    static ProgramInfo& instance();

    // Store the entry point's vectors; the caller keeps them alive.
    void setArguments(int count, char** arguments, char** environment);
    void setArgumentsW(int count, char16_t** arguments, char16_t** environment);
    bool argumentsUnset() const { return m_argumentCount == -1; }
    // Empties list and appends every stored argument: the 8-bit ones (locale encoding) when they
    // were stored, else the wide ones.
    void arguments(omString::IStringList& list) const;

    // The full path of the running executable (/proc/self/exe); empty when it cannot be read.
    const omString::IString& executableName();
    // Its folder; empty when the name is.
    const omString::IString& executableDirectory();
    // The folder of the module whose handle is set (see setModuleHandle), else of the executable.
    const omString::IString& moduleDirectory();
    const omString::IString& moduleParentDirectory();
    // The folder above moduleParentDirectory into out; false when that is empty.
    bool moduleGrandparentDirectory(omString::IString& out);
    // Appends the plug-in folders that exist, each once (see appendPlugInDirectories).
    void plugInDirectories(omString::IStringList& list);
    // Seconds since the object was created.
    double uptime() const { return m_uptime.elapsed(); }

    // Fill the program search path from $PATH on first use, then add, remove or look up on it.
    bool addProgramDirectory(const omString::IString& folder);
    bool removeProgramDirectory(const omString::IString& folder);
    omString::IString findProgramDirectory(const omString::IString& name);

    ProgramInfo(const ProgramInfo&) = delete;
    ProgramInfo& operator=(const ProgramInfo&) = delete;

private:
    ProgramInfo();
    SearchPath& programSearchPath();

    int m_argumentCount = -1;
    char** m_arguments = nullptr;
    char** m_environment = nullptr;
    char16_t** m_argumentsW = nullptr;
    char16_t** m_environmentW = nullptr;

    omString::IString m_executableName, m_executableDirectory, m_moduleDirectory, m_moduleParentDirectory,
        m_moduleGrandparentDirectory;
    bool m_executableKnown = false, m_moduleKnown = false;
    SearchPath m_programSearchPath;
    omStopwatch m_uptime;
};

// The library-entry hook: reason 1 (loaded) stores handle, reason 0 (unloaded) clears it, other
// reasons change nothing; answers true. The handle is an address inside the module, such as one
// of its functions.
bool setModuleHandle(void* handle, int reason);
void* moduleHandle();

// The plug-in rule for the given module and executable folders: each of these that is an existing
// folder and not yet in list is appended, in this order: module/"plug-ins"; executable/"plug-ins"
// when the two folders differ; parent/"bin"/"plug-ins"; parent/"plug-ins";
// grandparent/"bin"/"plug-ins" (parent and grandparent of the module folder).
void appendPlugInDirectories(const omString::IString& moduleDirectory,
                             const omString::IString& executableDirectory, omString::IStringList& list);

}  // namespace omOS
