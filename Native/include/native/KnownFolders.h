#pragma once
// The user's special folders and the path helpers around them. Folders come from the desktop's
// standard locations: the application-data folders are the XDG data home, documents, pictures and
// desktop the user's folders of those kinds; there is no shared desktop folder. Any thread.

#include "native/Types.h"

namespace native {

inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
inline constexpr int CSIDL_APPDATA = 0x001a;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
inline constexpr int CSIDL_MYPICTURES = 0x0027;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;

inline constexpr int kMaxPath = 260;  // code units of a path buffer, the NUL included

// Codes of SHCreateDirectoryExW.
inline constexpr int ERROR_PATH_NOT_FOUND = 3;
inline constexpr int ERROR_ALREADY_EXISTS = 183;
inline constexpr int ERROR_CANNOT_MAKE = 82;

// The folder's path into path (kMaxPath units); with CSIDL_FLAG_CREATE the folder is created when
// missing. E_FAIL for an unknown folder or one this system has not.
HRESULT SHGetFolderPathW(HWND owner, int folder, void* token, DWORD flags, char16_t* path);
// Appends more to path with one separator between them ('\' in more counts as a separator); false when
// the result does not fit kMaxPath units.
bool PathAppendW(char16_t* path, const char16_t* more);
bool PathFileExistsW(const char16_t* path);
// Creates the folder with every missing parent: 0, ERROR_ALREADY_EXISTS or a failure code.
int SHCreateDirectoryExW(HWND owner, const char16_t* path, void* security);

}  // namespace native
