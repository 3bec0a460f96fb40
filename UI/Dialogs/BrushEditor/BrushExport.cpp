// Exporting the edited brush: the save question with its proposed name, the staging of a sandbox, and
// the package (a ZIP of the brush XML and its images) or the plain brush XML with the images beside it.
//
// The package is assembled from scratch files in a folder of this export alone and built under a name
// reserved beside the target, which replaces the target only once every member went in; whatever fails,
// the scratch folder goes and the user is told.

#include "UI/Dialogs/BrushEditor/BrushExport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include "Base/File.h"
#include "Base/FileModes.h"
#include "Base/Filename.h"
#include "Base/TempFolder.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/BrushPackages.h"
#include "Brushes/Management/BrushXmlIO.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Platform/SandboxService.h"
#include "Platform/WinFileDialog.h"
#include "Platform/ZIPFile.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorDialogView.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"
#include "UI/Dialogs/BrushEditor/BrushTextures.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "UI/Panes/Brushes/BrushPersistenceHandler.h"
#include "UI/Qt/NativeWindowHelpers.h"
#include "UI/Qt/QtWindow.h"
#include "XML/MessageBox.h"

using omString::IString;

namespace {

constexpr int kMaxFileNameBytes = 255;
constexpr char16_t kForbidden[] = u"\\/:?*\"<>|";

// The bytes one character takes in UTF-8: A takes 1, é 2, € 3, and a character above U+FFFF 4. A
// surrogate without its partner falls in the three-byte range.
int utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

IString fromUtf8(const std::string& text) { return IString(text.c_str(), omString::kUTF8Encoding); }

std::filesystem::path pathOf(const IString& text) { return std::filesystem::path(std::string(text.asUTF8())); }

// Decides between the two forms of export. Case does not matter, so SET.ZIP is a package, while a
// path ending in .xml or without an extension gets the plain XML form.
bool isPackagePath(const IString& path) {
    const IString extension = omOS::Filename(path).extension();
    return extension.compareNoCase(IString(u"zip")) == 0 || extension.compareNoCase(IString(u"qelbrushes")) == 0;
}

// An empty name means that no folder was made. Errors are dropped because the outcome of the
// export is already settled when this runs.
void removeFolder(const IString& folder) {
    if (!folder.isEmpty()) {
        std::error_code ignored;
        std::filesystem::remove_all(pathOf(folder), ignored);
    }
}

// A folder of this export alone inside the program's private temporary folder.
IString makeStagingFolder() {
    const IString base = omOS::detail::processTempDirectory().path();
    if (base.isEmpty()) {
        return IString();
    }
    // mkdtemp needs the six X at the end and writes the chosen letters over them, so the pattern
    // must be a writable string. It creates the folder in the same step, open to the current user
    // only.
    std::string pattern = std::string(base.asUTF8()) + "/qs-brush-export-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? fromUtf8(pattern) : IString();
}

// A name beside the target, reserved by creating it, for the archive to be built under; it takes the
// mode the target will have.
IString reserveBeside(const IString& target) {
    // Standing in the target's own folder keeps both names on one file system, which the final
    // rename needs.
    std::string pattern = std::string(target.asUTF8()) + ".XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        return IString();
    }
    // mkstemp creates the file for its owner alone, and a rename keeps the mode of the file that
    // is moved, so the mode has to be set on this file.
    omApplyTargetFileMode(descriptor, std::string(target.asUTF8()));
    ::close(descriptor);
    return fromUtf8(pattern);
}

// Adds the system's reason in brackets, as in "... (No space left on device)". errno is read here,
// so call this before any other step that may set it.
IString systemError(const char16_t* what) {
    IString text = brushEditorText(what);
    text += IString(u" (");
    text += fromUtf8(std::strerror(errno));
    text += IString(u")");
    return text;
}

}  // namespace

// Works in two passes, the cut and then the replacement. A forbidden character and the blank are
// one byte each and a run shrinks to one blank, so the second pass can never push the name over
// the limit again. The name is rewritten even when the result is false.
bool sanitizeBrushFileName(IString& name) {
    const std::u16string text(name.c_str(), std::size_t(name.length()));
    // The cut: whole characters only, so that a surrogate pair is never split.
    const int budget = kMaxFileNameBytes - int(std::char_traits<char16_t>::length(kBrushPackageExtension));
    std::size_t end = 0;
    int bytes = 0;
    while (end < text.size()) {
        char32_t c = text[end];
        std::size_t units = 1;
        // A high surrogate followed by a low one makes one character of two units: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && end + 1 < text.size() && text[end + 1] >= 0xDC00 && text[end + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[end + 1] - 0xDC00);
            units = 2;
        }
        // Stops at the first character that does not fit, without trying shorter ones after it. At
        // 243 bytes a two-byte character would make 245, so the name ends there.
        if (bytes + utf8Length(c) > budget) {
            break;
        }
        bytes += utf8Length(c);
        end += units;
    }
    std::u16string out;
    bool replaced = false;
    bool inRun = false;
    for (std::size_t i = 0; i < end; ++i) {
        const bool forbidden = std::u16string_view(kForbidden).find(text[i]) != std::u16string_view::npos;
        if (forbidden) {
            // Only the first character of a run writes a blank: "a/:b" becomes "a b". Any allowed
            // character, a blank included, ends the run, so "a/ /b" yields three blanks.
            if (!inRun) {
                out.push_back(u' ');
                replaced = true;
            }
            inRun = true;
        } else {
            out.push_back(text[i]);
            inRun = false;
        }
    }
    name = IString(out.c_str());
    return replaced;
}

IString trimmedFilterList(const IString& filter) {
    const std::u16string text(filter.c_str(), std::size_t(filter.length()));
    std::u16string out;
    std::size_t start = 0;
    // Less-or-equal lets a list that ends in a bar take one more round with an empty last part.
    // Empty parts and all bars survive, which keeps the pairs of name and pattern in step:
    // "Brushes | *.zip" becomes "Brushes|*.zip".
    while (start <= text.size()) {
        std::size_t bar = text.find(u'|', start);
        const std::size_t stop = bar == std::u16string::npos ? text.size() : bar;
        std::size_t first = start, last = stop;
        while (first < last && text[first] == u' ') {
            ++first;
        }
        while (last > first && text[last - 1] == u' ') {
            --last;
        }
        out.append(text, first, last - first);
        if (bar == std::u16string::npos) {
            break;
        }
        out.push_back(u'|');
        start = bar + 1;
    }
    return IString(out.c_str());
}

// ---- the controller's export --------------------------------------------------------------------------------

void TpQBrushEditorDialogController::exportBrush() {
    // No export starts while capture mode is on; the user gets a message instead of the save
    // question.
    if (isCaptureModeOn()) {
        showCaptureModeMessage(3);
        return;
    }
    exportBrushWithFileDialog();
}

void TpQBrushEditorDialogController::exportBrushWithFileDialog() {
    TpBrushEditorServices& services = TpBrushEditorServices::current();
    TpQWindow* window = this->window();
    omWinFileDialog dialog(window != nullptr ? nativeWindowHandle(window) : nullptr);
    dialog.filter = trimmedFilterList(exportFileFilter());
    dialog.filterIndex = 0;
    IString name = services.brushNameForCommand(m_editedCommand);
    // The user is told of replaced characters before the file dialog opens. A name that was merely
    // cut appears there without a message.
    if (sanitizeBrushFileName(name)) {
        services.messageBox(brushEditorText(u"There are some characters such as / \\ : ? | < > * \" replaced by a empty "
                                            u"space which are forbidden in the file name in Windows."),
                            IString(), kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
    }
    dialog.fileName = name;
    TpBrushPersistenceHandler& folders = TpBrushPersistenceHandler::instance();
    dialog.initialFolder = folders.lastFolder();
    dialog.setDefaultExtension(IString(u"qelbrushes"));
    // The program's other windows stay disabled while the question is open. They are enabled again
    // before the result is looked at, so a cancelled dialog does not leave them dead.
    TpWin32Dialog::disableAllWindows(true);
    const bool chosen = dialog.show(false);
    TpWin32Dialog::disableAllWindows(false);
    if (!chosen) {
        return;
    }
    writeBrushFile(dialog.fileName);
    // The folder is remembered whether or not the writing succeeded; the result of writeBrushFile
    // is not needed, as it reports a failure to the user itself.
    folders.setLastFolder(omOS::Filename(dialog.fileName).directory());
}

bool TpQBrushEditorDialogController::writeBrushFile(const IString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // The service is installed on first need, because its current pointer is used without a test
    // just below.
    if (TpSandboxService::current == nullptr) {
        TpWinSandboxService::install();
    }
    TpSandboxService* sandbox = TpSandboxService::current;
    bool written = false;
    // In a sandbox the file is first written inside the container and then copied to the chosen
    // path. The staged file is removed only after a good copy.
    if (sandbox->isSandboxed()) {
        const IString staged = sandbox->containerPath(path);
        written = writeBrushPackage(staged);
        if (written) {
            omOS::File from(staged);
            omOS::File to(path);
            written = from.copyTo(to).code() == 0;
            if (written) {
                from.remove();
            } else {
                // The staged file stays where the sandbox keeps it.
                m_exportFailure = systemError(u"The exported file could not be copied out of the sandbox.");
            }
        }
    } else {
        written = writeBrushPackage(path);
    }
    if (!written) {
        // m_exportFailure gives the details. It was set by writeBrushPackage or by the failed copy
        // above. An empty path has already left the method without a message.
        TpBrushEditorServices::current().messageBox(brushEditorText(u"The brush could not be exported."),
                                                    m_exportFailure, kMessageBoxWarning, kMessageBoxOK,
                                                    kMessageBoxResultOK);
    }
    return written;
}

bool TpQBrushEditorDialogController::writeBrushPackage(const IString& path) {
    m_exportFailure = IString();
    if (path.isEmpty() || !m_editedBrush) {
        m_exportFailure = brushEditorText(u"There is no brush to export.");
        return false;
    }
    TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
    om::RefPtr<BrushPreset> reference;
    if (BrushPresetDatabase* library = manager.library()) {
        // The library's brush with the same id serves as the reference for the writer, and without
        // one the edited brush is its own reference. The RefPtr must live as long as the raw
        // pointer defaults is in use.
        reference = library->findBrush(m_editedBrush->getId());
    }
    BrushPreset* defaults = reference ? reference.get() : m_editedBrush.get();
    std::vector<om::RefPtr<BrushPreset>> brushes{m_editedBrush};
    std::vector<IString> files;
    TpDbBrushIO writer(&manager);

    // The plain form writes straight into the target's folder, pictures first and XML second, with
    // no staging, so pictures already written stay there if the XML fails.
    if (!isPackagePath(path)) {
        const IString folder = omOS::Filename(path).directory();
        if (!manager.writeBrushImages(brushes, folder, files)) {
            m_exportFailure = systemError(u"The brush's pictures could not be written beside the file.");
            return false;
        }
        if (!writer.exportBrush(m_editedBrush.get(), defaults, path)) {
            m_exportFailure = systemError(u"The brush file could not be written.");
            return false;
        }
        return true;
    }

    const IString staging = makeStagingFolder();
    if (staging.isEmpty()) {
        m_exportFailure = systemError(u"No folder for the brush's files could be made.");
        return false;
    }
    // From here on a failure only clears this flag instead of returning, so that every path
    // reaches the removal of the staging folder at the end.
    bool complete = true;
    const IString xml = fromUtf8((pathOf(staging) / (pathOf(omOS::Filename(path).baseName()).string() + ".xml")).string());
    if (!writer.exportBrush(m_editedBrush.get(), defaults, xml)) {
        m_exportFailure = systemError(u"The brush file could not be written.");
        complete = false;
    } else {
        // The XML heads the list of members; the loop below packs whatever the list holds by then.
        files.push_back(xml);
        if (!manager.writeBrushImages(brushes, staging, files)) {
            m_exportFailure = systemError(u"The brush's pictures could not be written.");
            complete = false;
        }
    }
    // The name is reserved only when all parts are ready, so a failure in staging leaves nothing
    // in the user's folder.
    const IString building = complete ? reserveBeside(path) : IString();
    if (complete && building.isEmpty()) {
        m_exportFailure = systemError(u"The file could not be made in the chosen folder.");
        complete = false;
    }
    if (complete) {
        std::unique_ptr<omZIPFile> zip(createZIPFile(building));
        complete = zip && zip->create();
        for (const IString& file : files) {
            complete = complete && zip->addFileByName(file);
        }
        // close() stands before the flag on purpose: the archive is closed even when a member
        // failed, and a failed close counts as a failure too.
        complete = zip && zip->close() && complete;
        zip.reset();
        // The archive object is gone before the rename. The rename replaces an existing file in
        // one step, so until then the old target keeps its content.
        complete = complete && ::rename(building.asUTF8(), path.asUTF8()) == 0;
        if (!complete) {
            // The message is built before the unlink, which could set errno anew and hide the real
            // reason.
            m_exportFailure = systemError(u"The brush package could not be written.");
            ::unlink(building.asUTF8());
        }
    }
    removeFolder(staging);
    return complete;
}
