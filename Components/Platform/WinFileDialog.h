#pragma once
// The open and save dialogs of the main window's file commands and of several dialogs.

#include <cstdint>

#include "Base/String.h"
#include "native/Types.h"

class omWinFileDialog {
public:
    // Empty texts, filter index 0, both flags false.
    explicit omWinFileDialog(native::HWND owner);

    // Runs the open or the save dialog; true when the user chose a file (fileName then holds its path,
    // filterIndex the filter in use). A cancelled dialog leaves fileName and readOnlyChosen as they were;
    // a filter index preselected here is kept either way.
    bool show(bool open);
    // Stores the extension without its leading dots.
    void setDefaultExtension(const omString::IString& extension);

    native::HWND owner;
    omString::IString initialFolder;  // shown first; not used when empty
    omString::IString fileName;       // proposed name on entry, chosen path on return
    // Descriptions and patterns alternating, each followed by "|", the list ended by a second "|";
    // "All Files (*.*)|*.*||" when empty.
    omString::IString filter;
    int32_t filterIndex = 0;             // 1-based; 0 lets the dialog preselect
    omString::IString defaultExtension;  // appended when the user types none
    bool showReadOnly = false;           // the read-only box of open dialogs
    bool readOnlyChosen = false;
    omString::IString title;  // not used when empty
};

// The 1-based index of the first filter whose patterns include "*.ext" for the extension (one leading
// "." skipped; null stands for "*"), comparing as many characters as the pattern's extension has without
// regard to case, so "tif" also matches "tiff" and "*.*" only a missing extension; 0 when none.
int32_t omWinFindFilterIndex(const omString::IString& filter, const char16_t* extension);
