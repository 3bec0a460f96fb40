/*
 * Runs the file dialogs for importing and exporting brushes and carries the folder of the last
 * confirmed choice over to the next dialog. Both choose functions take the same path: they set up
 * a dialog owned by the palette window, start it in the remembered folder, run it through
 * runDialog, and on success hand back the path and store its folder. A cancelled dialog leaves the
 * caller's path and the remembered folder as they were.
 */
#include "UI/Panes/Brushes/BrushPersistenceHandler.h"

#include <string>

#include "Brushes/Management/BrushPackages.h"
#include "Platform/ResourceManager.h"
#include "Platform/WinFileDialog.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QtWindowMgr.h"

namespace {

constexpr int kMaxSuggestedName = 200;


native::HWND paletteWindow() {
    QWidget* palette = TpQWindowMgr::instance()->brushPalette();
    return palette != nullptr ? nativeWindowHandle(palette) : nullptr;
}

// Other modeless windows are disabled while the dialog runs.
bool runDialog(omWinFileDialog& dialog, bool open) {
    TpWin32Dialog::disableAllWindows(true);
    const bool chosen = dialog.show(open);
    // Has to run after a cancel as well as after a choice, so the answer waits in a local;
    // returning it straight from show() would leave the windows disabled.
    TpWin32Dialog::disableAllWindows(false);
    return chosen;
}

}  // namespace

TpBrushPersistenceHandler& TpBrushPersistenceHandler::instance() {
    // Built on the first call, so the preference and the reset handler are registered from then
    // on.
    static TpWin32BrushPersistenceHandler handler;
    return handler;
}

// Keeps the address of the registered string itself, so reads, writes and resets here act on the
// preference directly and there is no second copy to keep in step.
TpBrushPersistenceHandler::TpBrushPersistenceHandler()
    : m_lastFolder(&omUserPreference::registerString(omString::IString(u"Last Brush File Directory"),
                                                     omString::IString(), 0)) {
    omPreferenceResetEventHandler::addHandler(this);
}

TpBrushPersistenceHandler::~TpBrushPersistenceHandler() {
    omPreferenceResetEventHandler::removeHandler(this);
}

omString::IString TpBrushPersistenceHandler::lastFolder() const {
    return *m_lastFolder;
}

void TpBrushPersistenceHandler::setLastFolder(const omString::IString& folder) {
    *m_lastFolder = folder;
}

void TpBrushPersistenceHandler::resetPreferences(int flags) {
    if ((flags & 0x08) != 0) {
        *m_lastFolder = omString::IString();
    }
}

void TpBrushPersistenceHandler::rememberFolderOf(const omString::IString& path) {
    const std::u16string text(path.c_str());
    const std::size_t slash = text.find_last_of(u"/\\");
    if (slash != std::u16string::npos) {
        // Either separator ends the folder: D:\art/set.qelbrushes gives D:\art. A separator at
        // index 0 is kept, so /a gives / and not an empty folder. A path without a separator
        // leaves the preference unchanged.
        setLastFolder(omString::IString(text.substr(0, slash == 0 ? 1 : slash).c_str()));
    }
}

bool TpWin32BrushPersistenceHandler::chooseExportFile(omString::IString& path, const omString::IString& suggestedName) {
    omWinFileDialog dialog(paletteWindow());
    dialog.filter = exportFileFilter();
    dialog.filterIndex = 0;
    const omString::IString name = brushFileNameFromSetName(suggestedName);
    // Tests the cleaned name, not the suggested one: a set called "//" cleans to nothing and gets
    // the default name too.
    dialog.fileName = name.isEmpty() ? localizedBrushText(u"Custom Brush Set") : name;
    dialog.initialFolder = lastFolder();
    dialog.setDefaultExtension(omString::IString(u"qelbrushes"));
    if (!runDialog(dialog, false)) {
        return false;
    }
    path = dialog.fileName;
    rememberFolderOf(path);
    return true;
}

bool TpWin32BrushPersistenceHandler::chooseImportFile(omString::IString& path) {
    omWinFileDialog dialog(paletteWindow());
    dialog.filter = importFileFilter();
    dialog.filterIndex = 0;
    dialog.initialFolder = lastFolder();
    if (!runDialog(dialog, true)) {
        return false;
    }
    path = dialog.fileName;
    rememberFolderOf(path);
    return true;
}

omString::IString brushFileNameFromSetName(const omString::IString& name) {
    std::u16string cleaned;
    // The explicit length lets the loop go past an embedded NUL, which the test below then drops.
    // The c_str() at the end would otherwise cut the name there.
    for (const char16_t c : std::u16string(name.c_str(), std::size_t(name.length()))) {
        if (c < 0x20 || c == 0x7f || c == u'/' || c == u'\\') {
            continue;
        }
        cleaned.push_back(c);
        // Counts kept characters only, so dropped ones do not use up the limit.
        if (cleaned.size() >= std::size_t(kMaxSuggestedName)) {
            break;
        }
    }
    return omString::IString(cleaned.c_str());
}
