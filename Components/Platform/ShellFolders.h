#pragma once
// Shell folders and system tests: the path of one of the current user's special folders, with a
// sub-path appended and created on demand; the tests of the system's version and of tablet-PC support
// that decide which input and window features are used; and omWinShellNamespace, the shell's item
// identifier lists and folders through which the file-system manager lists the files of a folder.
//
// The program's preference and brush folders live under the per-user data folder (CSIDL_APPDATA),
// which on this platform is the user's XDG data folder (normally ~/.local/share); callers append
// "organisation/application/version". The version tests answer the platform layer's fixed modern
// profile. Main thread (the cached tests are plain variables).

#include <cstdint>

#include "Base/String.h"
#include "native/ShellFolders.h"

// Folder numbers of omWinGetSpecialFolderPath (the platform layer's values).
enum omWinSpecialFolder : int {
    CSIDL_PERSONAL = 0x0005,                 // the user's documents
    CSIDL_DESKTOPDIRECTORY = 0x0010,         // the user's desktop folder
    CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019,  // the shared desktop folder (none on this platform)
    CSIDL_APPDATA = 0x001A,                  // the current user's (roaming) application data
    CSIDL_MYPICTURES = 0x0027,               // the user's pictures
};

// path receives the folder's path with subPath appended below it (joined with '/' and normalised;
// a leading separator of subPath does not lead out of the folder). With create, the folder and every
// missing parent are made. False, with path unchanged, for an unknown folder number, a folder the
// system cannot name, or a folder that cannot be made.
bool omWinGetSpecialFolderPath(int folder, const omString::IString& subPath, omString::IString& path,
                               bool create);

// The system's version is major.minor or later.
bool omWinIsWindowsVersionAtLeast(uint32_t major, uint32_t minor);
// Cached: each asks the system once per run (5.1, 6.0, 6.1, 6.2 and 6.3).
bool omWinIsXPOrLater();
bool omWinIsVistaOrLater();
bool omWinIsWindows7OrLater();
bool omWinIsWindows8OrLater();
// By the product version of the system's core library, else by comparing the version.
bool omWinIsWindows81OrLater();
// Whether the system offers tablet-PC ink services (cached).
bool omWinIsTabletPC();

// The identifier list of a special folder, allocated with the shell allocator; false when the folder
// is unknown.
bool omWinGetFolderLocation(int folder, native::LPITEMIDLIST* list);
// The path names exactly the special folder.
bool omWinIsSpecialFolder(const omString::IString& path, int folder);
// The path is the user's or the shared desktop folder.
bool omWinIsDesktopFolder(const omString::IString& path);

class omWinShellNamespace {
public:
    omWinShellNamespace() = default;
    // Releases the desktop folder and the allocator.
    ~omWinShellNamespace();
    omWinShellNamespace(const omWinShellNamespace&) = delete;
    omWinShellNamespace& operator=(const omWinShellNamespace&) = delete;

    // The allocator and the desktop folder, obtained on first use.
    bool ensure();
    // The desktop folder (no reference added), or null; the Ref form adds a reference.
    native::IShellFolder* desktopFolder();
    native::IShellFolder* desktopFolderRef();

    // The item after the one at the position, or null at the end or for null.
    static native::LPCITEMIDLIST nextItem(native::LPCITEMIDLIST position);
    // Bytes of all items plus 2 for the terminator; 0 for null.
    static uint32_t idListSize(native::LPCITEMIDLIST list);
    // Lists made here come from the shell allocator and go back through free (null ignored).
    native::LPITEMIDLIST copy(native::LPCITEMIDLIST list);
    native::LPITEMIDLIST copyFirstItem(native::LPCITEMIDLIST list);
    native::LPITEMIDLIST concatenate(native::LPCITEMIDLIST a, native::LPCITEMIDLIST b);
    void free(native::LPITEMIDLIST list);
    // Item by item the same bytes, ending together; a null list equals an empty one.
    static bool isEqual(native::LPCITEMIDLIST a, native::LPCITEMIDLIST b);

    // Names of an item of the folder: relative to the folder, its parsing name (the full path of a
    // file-system item), and its parsing name within the folder. Buffers of kMaxPath units for the last
    // two.
    bool displayNameInFolder(native::IShellFolder* folder, native::LPCITEMIDLIST item, char16_t* buffer,
                             uint32_t size);
    bool parsingName(native::IShellFolder* folder, native::LPCITEMIDLIST item, char16_t* buffer);
    bool parsingNameInFolder(native::IShellFolder* folder, native::LPCITEMIDLIST item, char16_t* buffer);

    // Folders, each with a reference for the caller: a sub-folder, the folder of a list (the desktop
    // for null), the folder of a path.
    native::IShellFolder* bindToFolder(native::IShellFolder* folder, native::LPCITEMIDLIST item);
    native::IShellFolder* folderFromIdList(native::LPCITEMIDLIST list);
    native::IShellFolder* folderFromPath(const omString::IString& path);

    // The list of a path inside the special folder, relative to a root list (or one parsed from the root
    // parsing name) when given: 0 and the list, 1 when the path is not inside the folder, a negative
    // code on failure.
    native::HRESULT parseUnderSpecialFolder(const omString::IString& path, int folder,
                                            native::LPCITEMIDLIST root, const char16_t* rootParsingName,
                                            native::LPITEMIDLIST* list);
    // The list of a path: under the documents folder relative to its shell item, under the user's or
    // the shared desktop folder, else parsed whole from the desktop.
    bool idListFromPath(const omString::IString& path, native::LPITEMIDLIST* list);

private:
    native::IMalloc* m_allocator = nullptr;
    native::IShellFolder* m_desktop = nullptr;
};
