#pragma once
// Shell folders: the path of one of the current user's special folders, with a sub-path appended
// and created on demand. The program's preference and brush folders live under the per-user data
// folder (CSIDL_APPDATA), which on this platform is the user's XDG data folder (normally
// ~/.local/share); callers append "organisation/application/version".

#include "Base/String.h"

// Folder numbers of omWinGetSpecialFolderPath.
enum omWinSpecialFolder : int {
    CSIDL_APPDATA = 0x001A,  // the current user's (roaming) application data
};

// path receives the folder's path with subPath appended below it (joined with '/' and normalised;
// a leading separator of subPath does not lead out of the folder). With create, the folder and every
// missing parent are made. False, with path unchanged, for an unknown folder number, a folder the
// system cannot name, or a folder that cannot be made.
bool omWinGetSpecialFolderPath(int folder, const omString::IString& subPath, omString::IString& path,
                               bool create);
