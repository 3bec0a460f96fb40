/*
 * Runs the native open or save dialog on texts and flags that the caller sets first and reads back
 * afterwards. The proposed name goes into a large buffer, a filter is picked from that name's
 * extension or the default one, and the filter text becomes the dialog's NUL-separated list; the
 * user's choice is stored only on acceptance. The filter lookup parses the same "|" text, so its
 * index and the dialog's list count filters alike.
 */
#include "Platform/WinFileDialog.h"

#include <vector>

#include "Base/CharClass.h"
#include "native/FileDialog.h"

namespace {

// Code units of the file-name buffer, the NUL included: a Linux path is not cut at the Windows 260.
constexpr int kLongPathChars = 32768;
constexpr const char16_t* kAllFiles = u"All Files (*.*)|*.*||";

// The extension of the last path component (after its last "."), or empty.
omString::IString extensionOf(const omString::IString& fileName) {
    const int slash = fileName.rfind(u'/');
    const int dot = fileName.rfind(u'.');
    // A dot before the last slash belongs to a folder: "/a.b/scan" has its dot at 2 and its slash
    // at 4, so the result is empty.
    if (dot < 0 || dot < slash) {
        return {};
    }
    return omString::IString(fileName.c_str() + dot + 1);
}

}  // namespace

omWinFileDialog::omWinFileDialog(native::HWND ownerWindow) : owner(ownerWindow) {}

void omWinFileDialog::setDefaultExtension(const omString::IString& extension) {
    int start = 0;
    while (start < extension.length() && extension.charAt(start) == u'.') {
        ++start;
    }
    defaultExtension = omString::IString(extension.c_str() + start);
}

bool omWinFileDialog::show(bool open) {
    std::vector<char16_t> buffer(kLongPathChars, 0);
    // Stopping one short of the buffer's end keeps the last unit 0, so an overlong name is cut but
    // still terminated.
    for (int i = 0; i < fileName.length() && i < kLongPathChars - 1; ++i) {
        buffer[i] = fileName.charAt(i);
    }
    const omString::IString filterText = filter.isEmpty() ? omString::IString(kAllFiles) : filter;

    const omString::IString ownExtension = extensionOf(fileName);
    // An index set beforehand wins. An open dialog with neither extension keeps 0, while a save
    // dialog with neither looks up "*" and so lands on a "*.*" filter if the list has one.
    if (filterIndex == 0 && (!ownExtension.isEmpty() || !defaultExtension.isEmpty() || !open)) {
        const omString::IString& wanted = !ownExtension.isEmpty() ? ownExtension : defaultExtension;
        filterIndex = omWinFindFilterIndex(filterText, wanted.isEmpty() ? nullptr : wanted.c_str());
        if (filterIndex < 1 && !defaultExtension.isEmpty()) {
            filterIndex = omWinFindFilterIndex(filterText, defaultExtension.c_str());
        }
    }

    // The dialog takes the list with every "|" as a NUL.
    std::vector<char16_t> filterList(filterText.c_str(), filterText.c_str() + filterText.length() + 1);
    for (char16_t& c : filterList) {
        if (c == u'|') {
            c = 0;
        }
    }
    // Together with the copied terminator this ends the list with two NULs even when the filter
    // text lacks its closing "||".
    filterList.push_back(0);

    native::OPENFILENAMEW request;
    request.hwndOwner = owner;
    request.lpstrFilter = filterList.data();
    request.nFilterIndex = static_cast<native::DWORD>(filterIndex > 0 ? filterIndex : 0);
    request.lpstrFile = buffer.data();
    request.nMaxFile = kLongPathChars;
    request.lpstrInitialDir = initialFolder.isEmpty() ? nullptr : initialFolder.c_str();
    request.lpstrTitle = title.isEmpty() ? nullptr : title.c_str();
    request.lpstrDefExt = defaultExtension.isEmpty() ? nullptr : defaultExtension.c_str();
    request.Flags = native::OFN_PATHMUSTEXIST | (showReadOnly ? 0 : native::OFN_HIDEREADONLY) |
                    (open ? native::OFN_FILEMUSTEXIST : native::OFN_OVERWRITEPROMPT);
    if (!(open ? native::GetOpenFileNameW(&request) : native::GetSaveFileNameW(&request))) {
        return false;
    }
    filterIndex = static_cast<int32_t>(request.nFilterIndex);
    fileName = omString::IString(buffer.data());
    readOnlyChosen = open && (request.Flags & native::OFN_READONLY) != 0;
    return true;
}

int32_t omWinFindFilterIndex(const omString::IString& filter, const char16_t* extension) {
    const char16_t* wanted = extension == nullptr ? u"*" : (extension[0] == u'.' ? extension + 1 : extension);
    const char16_t* text = filter.c_str();
    const int length = filter.length();
    int32_t separators = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] == u'|') {
            ++separators;
            continue;
        }
        // Fields alternate description, pattern: a pattern character has an odd count before it.
        if (separators % 2 == 0 || text[i] != u'*' || i + 1 >= length || text[i + 1] != u'.') {
            continue;
        }
        const int start = i + 2;
        int end = start;
        while (end < length && text[end] != u'|' && text[end] != u';') {
            ++end;
        }
        bool match = end > start;
        for (int k = 0; match && k < end - start; ++k) {
            // The test for 0 comes first, so an extension shorter than the pattern's stops the
            // comparison at its terminator.
            match = wanted[k] != 0 && omString::toLower(wanted[k]) == omString::toLower(text[start + k]);
        }
        if (match) {
            // In "TIFF|*.tif|All|*.*||" the pattern "*.tif" has 1 separator before it, giving (1 +
            // 1) / 2 = 1, and "*.*" has 3, giving 2.
            return (separators + 1) / 2;
        }
    }
    return 0;
}
