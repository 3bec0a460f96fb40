#pragma once
// The open and save dialogs: Qt's own file dialog (never the desktop's, so that it runs the same
// everywhere, headless included). The filter is the platform's list: description and pattern strings,
// each ended by a NUL, the list ended by a second NUL; patterns are separated by ";". Needs the widget
// application; main thread only.

#include <string>

#include "native/Types.h"

namespace native {

inline constexpr DWORD OFN_READONLY = 0x0001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x0002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x0004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x0800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

struct OPENFILENAMEW {
    HWND hwndOwner = nullptr;
    const char16_t* lpstrFilter = nullptr;  // null: every file
    DWORD nFilterIndex = 0;                 // 1-based; 0 selects the first filter; the choice on return
    char16_t* lpstrFile = nullptr;          // proposed name in, chosen path out (NUL-terminated)
    DWORD nMaxFile = 0;                     // code units of lpstrFile, the NUL included
    const char16_t* lpstrInitialDir = nullptr;
    const char16_t* lpstrTitle = nullptr;
    DWORD Flags = 0;                        // OFN_READONLY is set on return when the read-only box was ticked
    const char16_t* lpstrDefExt = nullptr;  // appended when the user types no extension
};

// True when the user chose a file; false on cancel, or when the chosen path does not fit lpstrFile.
bool GetOpenFileNameW(OPENFILENAMEW* request);
bool GetSaveFileNameW(OPENFILENAMEW* request);

// Answers a dialog in place of the user, without showing it: called with the request (open or save),
// puts the chosen path into *path and answers true, or answers false for a cancelled dialog. Null
// shows the dialogs again. For tests and automation.
using FileDialogAnswerer = bool (*)(const OPENFILENAMEW& request, bool open, std::u16string* path);
void setFileDialogAnswerer(FileDialogAnswerer answerer);
// The 1-based filter the next answered dialog reports as chosen; 0 (and after that dialog): the
// preselected one, as a user who leaves the filter alone.
void setAnsweredFilterIndex(DWORD index);

}  // namespace native
