/*
 * Builds the filter texts from the registered plug-ins, runs the open and save dialogs with them,
 * and maps the user's choice back to a plug-in. TpFileBrowserController is the front: it pushes
 * its folder and name into a browser object it creates on first use, then reads path and plug-in
 * back from that object. A save builds the filter and its recorded plug-ins together, shows the
 * dialog, looks the chosen filter up by position, and only then asks for the format's options. The
 * int results of the browser become bool in the front, 0 meaning success.
 */
#include "UI/Dialogs/Files/FileBrowser.h"

#include <set>
#include <string>

#include "FileFormats/Flipbook/AnimationFileManager.h"
#include "FileFormats/Framework/FileIO.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Platform/ResourceManager.h"
#include "Platform/WinFileDialog.h"
#include "UI/Dialogs/Files/FilesOwner.h"
#include "UI/Dialogs/Files/SaveOptions.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "XML/UserPreferences.h"

using native::HWND;
using omString::IString;

namespace {

// Ordered by UTF-16 code units, shorter first on a common prefix: std::u16string's own order.
using ExtensionSet = std::set<std::u16string>;

// Without a resource manager the English key itself is the entry, so filters can still be built.
std::u16string localizedEntry(const IString& entry) {
    const IString text = omResourceManager::current != nullptr ? omResourceManager::current->localizedString(entry)
                                                               : entry;
    return std::u16string(text.c_str());
}

// Joins the extensions, dots included, into one pattern list: {".jpg", ".png"} gives "Image
// Files|*.jpg;*.png|" when untranslated. The order is that of the set, not of the caller.
std::u16string imageFilesEntry(const ExtensionSet& extensions) {
    std::u16string patterns;
    for (const std::u16string& extension : extensions) {
        if (!patterns.empty())
            patterns += u";";
        patterns += u"*" + extension;
    }
    std::u16string entry = localizedEntry(IString(u"Image Files|%S|"));
    // A localized text without %S is used as it stands; calling replace with npos would throw.
    const std::size_t at = entry.find(u"%S");
    if (at != std::u16string::npos)
        entry.replace(at, 2, patterns);
    return entry;
}

std::u16string text(const IString& s) {
    return std::u16string(s.c_str());
}

// A null controller makes fileQuestionOwner look for the application's own window.
HWND mainWindow() {
    return fileQuestionOwner(nullptr);
}

// May be null, either because no hook is set or because the hook has no owner; the save options
// then look for a window when they are run.
TpDialogOwner* applicationWindowController() {
    auto owner = TpDialogHooks::instance().applicationOwner;
    return owner != nullptr ? owner() : nullptr;
}

// Decides which manager supplies the export filters, and in saveDocument whether a plug-in is
// looked up and options are asked.
bool isStillFormat(int32_t format) {
    return format == 0 || format == 1 || format == 6;
}

// The name without folder and extension, and the extension without its dot.
void splitName(const IString& proposed, IString& base, IString& extension) {
    std::u16string name = text(proposed);
    const std::size_t slash = name.find_last_of(u'/');
    if (slash != std::u16string::npos)
        name.erase(0, slash + 1);
    // Only the last dot separates, so "a.b.tif" gives "a.b" and "tif". A name that starts with its
    // only dot, such as ".profile", is kept whole with no extension.
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0) {
        extension = IString(name.substr(dot + 1).c_str());
        name.erase(dot);
    } else {
        extension = IString();
    }
    base = IString(name.c_str());
}

}  // namespace

// ---- filters ---------------------------------------------------------------------------------------------

IString TpWinSystemFileBrowserControllerImpl::extensionListFilter(const IString& extensionList) {
    ExtensionSet wanted;
    const std::u16string list = text(extensionList);
    std::size_t start = 0;
    // Splits at semicolons. A missing separator clamps end to the list's size, so the last piece
    // is taken and start then passes the size and ends the loop. Empty pieces are dropped:
    // ".xyz;;" yields just ".xyz".
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(u';', start), list.size());
        if (end > start)
            wanted.insert(list.substr(start, end - start));
        start = end + 1;
    }
    std::u16string entries;
    omWinImageFileManager* files = winImageFileManager();
    for (int32_t p = 0; p < files->pluginCount(); ++p) {
        omImageFileIO* plugin = files->plugin(p);
        if (plugin == nullptr || !plugin->canRead())
            continue;
        // A plug-in takes part when one of its extensions equals a wanted one exactly, including
        // case and dot.
        bool reads = false;
        for (int32_t e = 0; e < plugin->readExtensionCount() && !reads; ++e)
            reads = wanted.count(text(plugin->readExtension(e))) != 0;
        if (!reads)
            continue;
        for (int32_t f = 0; f < plugin->readFilterCount(); ++f) {
            const std::u16string entry = text(plugin->readFilter(f));
            // A plug-in may have filters for several formats, so each entry is tested on its own,
            // by substring: ".tif" also accepts an entry that lists only ".tiff". The break keeps
            // an entry that matches several extensions from being added twice.
            for (const std::u16string& extension : wanted) {
                if (entry.find(extension) != std::u16string::npos) {
                    entries += localizedEntry(plugin->readFilter(f));
                    break;
                }
            }
        }
    }
    // The combined entry comes first and lists the wanted extensions even if no plug-in reads
    // them. An empty list leaves nothing but the closing "|".
    if (!wanted.empty())
        entries = imageFilesEntry(wanted) + entries;
    entries += u"|";
    return IString(entries.c_str());
}

// Offers what the plug-ins can read, animation formats only on request, behind one combined entry
// for all their extensions.
IString TpWinSystemFileBrowserControllerImpl::documentOpenFilter(bool includeAnimations) {
    ExtensionSet all;
    std::u16string entries;
    omWinImageFileManager* files = winImageFileManager();
    for (int32_t p = 0; p < files->pluginCount(); ++p) {
        omImageFileIO* plugin = files->plugin(p);
        if (plugin == nullptr || !plugin->canRead() || (plugin->isAnimationFormat() && !includeAnimations))
            continue;
        for (int32_t f = 0; f < plugin->readFilterCount(); ++f)
            entries += localizedEntry(plugin->readFilter(f));
        for (int32_t e = 0; e < plugin->readExtensionCount(); ++e)
            all.insert(text(plugin->readExtension(e)));
    }
    if (!all.empty())
        entries = imageFilesEntry(all) + entries;
    // This text brings its own closing "||", so no further "|" is added here as the other filters
    // do.
    entries += localizedEntry(IString(u"All Files (*.*)|*.*||"));
    return IString(entries.c_str());
}

// recorded runs parallel to the entries: a plug-in with two write filters is recorded twice, so
// the dialog's 1-based filter index minus one always finds its plug-in. Skipping either push or
// entry would shift every later choice.
IString TpWinSystemFileBrowserControllerImpl::saveFilter(bool isAnimation, std::vector<omImageFileIO*>& recorded) {
    recorded.clear();
    std::u16string entries;
    omWinImageFileManager* files = winImageFileManager();
    for (int32_t p = 0; p < files->pluginCount(); ++p) {
        omImageFileIO* plugin = files->plugin(p);
        if (plugin == nullptr || !plugin->canWrite() || plugin->isAnimationFormat() != isAnimation)
            continue;
        for (int32_t f = 0; f < plugin->writeFilterCount(); ++f) {
            entries += localizedEntry(plugin->writeFilter(f));
            recorded.push_back(plugin);
        }
    }
    entries += u"|";
    return IString(entries.c_str());
}

// Still formats are offered by the image-file plug-ins, all others by the animation manager. The
// latter has plug-ins of another type, so recorded stays empty for them and saveDocument reports
// no plug-in.
IString TpWinSystemFileBrowserControllerImpl::exportFilter(const TpFileBrowserExportSettings& settings,
                                                           std::vector<omImageFileIO*>& recorded) {
    recorded.clear();
    const omExportRange range{settings.firstFrame, settings.lastFrame, settings.format};
    std::u16string entries;
    if (isStillFormat(settings.format)) {
        omWinImageFileManager* files = winImageFileManager();
        for (int32_t p = 0; p < files->pluginCount(); ++p) {
            omImageFileIO* plugin = files->plugin(p);
            if (plugin == nullptr || !plugin->supportsFrameExport())
                continue;
            // The range is passed along because the number of filters a plug-in offers can depend
            // on it.
            const int32_t count = plugin->exportFilterCount(range);
            for (int32_t f = 0; f < count; ++f) {
                entries += localizedEntry(plugin->exportFilter(range, f));
                recorded.push_back(plugin);
            }
        }
    } else {
        omAnimationFileManager* animations = omAnimationFileManager::createInstance();
        for (int32_t p = 0; p < animations->pluginCount(); ++p) {
            omAnimationFileIO* plugin = animations->pluginAt(p);
            if (plugin == nullptr)
                continue;
            const int32_t count = plugin->exportFilterCount(range);
            for (int32_t f = 0; f < count; ++f)
                entries += localizedEntry(plugin->exportFilter(range, f));
        }
    }
    entries += u"|";
    return IString(entries.c_str());
}

// An extension in the proposed name wins over the preference: "drawing.psd" gives "psd" and
// "drawing". An empty name clears both results.
void TpWinSystemFileBrowserControllerImpl::defaultsForName(const IString& proposed, bool isAnimation, bool exporting,
                                                           IString& defaultExtension, IString& fileName) {
    defaultExtension = IString();
    fileName = IString();
    if (proposed.isEmpty())
        return;
    IString base, extension;
    splitName(proposed, base, extension);
    // Without an extension, an animation defaults to "qsan" and a still to "tif" or "psd" by
    // preference. An export gets no default, since its format comes from the export filter.
    if (!extension.isEmpty())
        defaultExtension = extension;
    else if (!exporting)
        defaultExtension = isAnimation ? IString(u"qsan")
                           : omUserPreference::registerBool(u"Default save format is Tiff", true, 0) ? IString(u"tif")
                                                                                                     : IString(u"psd");
    fileName = base;
}

// ---- dialogs ---------------------------------------------------------------------------------------------

TpSystemFileBrowserControllerImpl* TpSystemFileBrowserControllerImpl::create() {
    return new TpWinSystemFileBrowserControllerImpl;
}

int TpWinSystemFileBrowserControllerImpl::runOpen(const IString& filter) {
    omWinFileDialog dialog(mainWindow());
    dialog.filter = filter;
    dialog.filterIndex = 0;
    if (!m_initialFolder.isEmpty())
        dialog.initialFolder = m_initialFolder;
    // The windows are enabled again straight after the dialog, before the result is looked at, so
    // that a cancel cannot leave them disabled.
    TpWin32Dialog::disableAllWindows(true);
    const bool chosen = dialog.show(true);
    TpWin32Dialog::disableAllWindows(false);
    // m_path keeps its former value on cancel; callers must go by the result.
    if (!chosen)
        return 1;
    m_path = dialog.fileName;
    return 0;
}

int TpWinSystemFileBrowserControllerImpl::openWithExtensions(const IString& extensionList) {
    return runOpen(extensionListFilter(extensionList));
}

int TpWinSystemFileBrowserControllerImpl::openDocument(bool includeAnimations) {
    return runOpen(documentOpenFilter(includeAnimations));
}

int TpWinSystemFileBrowserControllerImpl::saveDocument(bool saveACopy, TpSaveOptionController* saveOptions,
                                                       bool isAnimation, bool exporting,
                                                       const TpFileBrowserExportSettings& exportSettings) {
    std::vector<omImageFileIO*> recorded;
    omWinFileDialog dialog(mainWindow());
    // The filter and recorded must come from the same call, as the index lookup below relies on
    // their matching order.
    dialog.filter = exporting ? exportFilter(exportSettings, recorded) : saveFilter(isAnimation, recorded);
    dialog.filterIndex = 0;
    if (!m_initialFolder.isEmpty())
        dialog.initialFolder = m_initialFolder;
    IString defaultExtension, fileName;
    defaultsForName(m_fileName, isAnimation, exporting, defaultExtension, fileName);
    if (!defaultExtension.isEmpty())
        dialog.setDefaultExtension(defaultExtension);
    if (!m_fileName.isEmpty())
        dialog.fileName = fileName;
    if (saveACopy)
        dialog.title = IString(localizedEntry(IString(u"Save a Copy As")).c_str());
    TpWin32Dialog::disableAllWindows(true);
    const bool chosen = dialog.show(false);
    TpWin32Dialog::disableAllWindows(false);
    if (!chosen)
        return 1;
    m_path = dialog.fileName;
    if (isStillFormat(exportSettings.format)) {
        // After the dialog the index is the user's choice, counted from 1: choice 6 takes
        // recorded[5]. Zero or an index past the list gives null.
        const int32_t index = dialog.filterIndex;
        m_chosen = index >= 1 && size_t(index) <= recorded.size() ? recorded[size_t(index) - 1] : nullptr;
        // The format tag comes from the chosen path, not from the chosen filter, so it is the
        // file's name that decides whether JPEG options are asked.
        const omString::CString tag = winImageFileManager()->formatTag(m_path);
        // Cancelled options cancel the whole save: the path is emptied and the result is the same
        // as for a cancelled dialog.
        if (saveOptions != nullptr && !saveOptions->run(IString(tag.c_str(), omString::kUTF8Encoding), nullptr)) {
            m_path = IString();
            return 1;
        }
    } else {
        m_chosen = nullptr;
    }
    return 0;
}

// ---- the front -------------------------------------------------------------------------------------------

TpFileBrowserController::TpFileBrowserController()
    : m_saveOptions(std::make_unique<TpWinSaveOptionController>(applicationWindowController())) {}

// Defined here because the header only declares TpSaveOptionController, and unique_ptr needs the
// complete type to delete it.
TpFileBrowserController::~TpFileBrowserController() = default;

// Created on first use and then kept, so path() and selectedFileIO() answer from the same object
// that ran the dialog.
TpFileBrowserControllerImpl& TpFileBrowserController::browser() {
    if (m_browser == nullptr)
        m_browser.reset(TpSystemFileBrowserControllerImpl::create());
    return *m_browser;
}

// The folder is handed over before each dialog because it may have been set again since the last
// one.
bool TpFileBrowserController::open() {
    browser().setInitialFolder(m_initialFolder);
    m_exported = false;
    return browser().openDocument(m_animation) == 0;
}

bool TpFileBrowserController::saveAs(bool saveACopy) {
    browser().setInitialFolder(m_initialFolder);
    browser().setFileName(m_fileName);
    m_exported = false;
    return browser().saveDocument(saveACopy, m_saveOptions.get(), m_animation, false, m_exportSettings) == 0;
}

// The settings are copied into the member, so the caller's object need not outlive the call.
bool TpFileBrowserController::exportFile(const TpFileBrowserExportSettings& settings) {
    m_exportSettings = settings;
    browser().setInitialFolder(m_initialFolder);
    browser().setFileName(m_fileName);
    m_exported = true;
    return browser().saveDocument(false, m_saveOptions.get(), m_animation, true, m_exportSettings) == 0;
}

IString TpFileBrowserController::path() {
    return browser().path();
}

// Set by saveDocument alone; null until a save or export has matched a filter to a plug-in.
omImageFileIO* TpFileBrowserController::selectedFileIO() {
    return browser().chosenFileIO();
}
