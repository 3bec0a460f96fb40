// Brush packages: a set written as its brush XML with the texture and icon files in a ZIP, and
// packages, ZIP archives and bare brush XML files imported into new sets in one transaction.
//
// Packages come from outside. They are unpacked only through the archives' safe extraction into a
// folder of their own, their XML through the brush XML reader (no entities, names kept inside the
// folder), and a failed import rolls the library back and reads its caches again from the file.

#include "Brushes/Management/BrushPackages.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "Base/File.h"
#include "Base/TempDirectory.h"
#include "Base/UUID.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Library/BrushScratchFolders.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/BrushManagerServices.h"
#include "Brushes/Management/BrushXmlIO.h"
#include "Brushes/Management/CommandItemTable.h"
#include "Platform/ImageFileManager.h"
#include "Platform/ResourceManager.h"
#include "Platform/SandboxService.h"
#include "Platform/ZIPFile.h"

using omString::IString;

namespace {

// Without a resource manager the key itself comes back, so callers get the English text.
IString brushPackagesLocalized(const IString& key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

IString fromUtf8(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

std::filesystem::path pathOf(const IString& text) {
    return std::filesystem::path(std::string(text.asUTF8()));
}

IString lowered(const IString& text) {
    IString copy = text;
    copy.toLower();
    return copy;
}

// An absolute name would replace the folder instead of extending it, so a name taken from a brush
// has to pass isPlainBrushFileName before it gets here.
IString joined(const IString& folder, const IString& name) {
    return fromUtf8((pathOf(folder) / pathOf(name)).string());
}

// A folder of its own for the scratch files of one export, which no other account can enter.
IString makeScratchFolder() {
    // mkdtemp overwrites the six X's in this buffer, so the string must be writable; an empty
    // result means no folder was made.
    std::string pattern = std::string(omOS::tempDirectory().path().asUTF8()) + "/qs-brushes-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? fromUtf8(pattern) : IString();
}

// Errors are dropped: a folder that cannot be removed does not change the result of the export or
// import that used it.
void removeFolder(const IString& folder) {
    if (!folder.isEmpty()) {
        std::error_code ignored;
        // Links inside are removed as entries; nothing outside the folder is followed.
        std::filesystem::remove_all(pathOf(folder), ignored);
    }
}

// A name beside the target, reserved by creating it, for the archive to be built under.
IString reserveBeside(const IString& target) {
    // The suffix goes on the full target path, which keeps the new file in the target's own
    // folder, so the later rename stays within one file system.
    std::string pattern = std::string(target.asUTF8()) + ".XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        return IString();
    }
    ::close(descriptor);
    // The empty file stays behind to hold the name; the caller has to rename it or unlink it.
    return fromUtf8(pattern);
}

bool writeImageFile(ilImage* image, const IString& path, const char* format) {
    omImageFileManager* manager = omImageFileManager::createInstance();
    if (manager == nullptr || image == nullptr) {
        return false;
    }
    omImageFileDescriptor descriptor;
    descriptor.setImage(image);
    descriptor.fileName = path;
    descriptor.formatTag = omString::CString(format);
    return manager->writeWithGdiPlus(descriptor);
}

// Writes image as folder/name unless that name went out already in this call.
bool writeOnce(ilImage* image, const IString& folder, const IString& name, const char* format,
               std::vector<IString>& files, std::set<IString>& written) {
    // Brushes of a set may share a texture or icon, so a repeat counts as success. The name
    // includes its extension: "leaf.tif" and "leaf.png" are two entries.
    if (written.count(name) != 0) {
        return true;
    }
    const IString path = joined(folder, name);
    if (!writeImageFile(image, path, format)) {
        return false;
    }
    files.push_back(path);
    written.insert(name);
    return true;
}

bool hasExtension(const IString& path, const char16_t* extension) {
    // The dot must come after the last separator: in "sets.old/ink" the dot is at 4 and the slash
    // at 8, so the path has no extension. The comparison ignores case.
    const int dot = path.rfind(u'.');
    const int slash = path.findLastOf(IString(u"/\\"));
    return dot > slash && path.substr(unsigned(dot + 1)).compareNoCase(IString(extension)) == 0;
}

// The package's XML: the one named after the package, else the first ".xml" file of the folder.
IString findPackageXml(const IString& folder, const IString& packagePath) {
    // For "Ink.qelbrushes" this is "Ink.xml", the name exportBrushSet gives the XML. A package
    // renamed since then misses here and falls through to the search. symlink_status looks at the
    // entry itself, so a link does not pass as a regular file.
    const std::filesystem::path named = pathOf(folder) / (pathOf(packagePath).stem().string() + ".xml");
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(named, error))) {
        return fromUtf8(named.string());
    }
    // Directory order is unspecified, so with several XML files and no name match any of them may
    // be taken. The size test drops a file called just ".xml", and a folder that cannot be read
    // gives an empty answer.
    for (std::filesystem::directory_iterator it(pathOf(folder), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && fromUtf8(name.substr(name.size() - 4)).compareNoCase(IString(u".xml")) == 0 &&
            it->is_regular_file(error) && !it->is_symlink(error)) {
            return fromUtf8(it->path().string());
        }
    }
    return IString();
}

}  // namespace

// A name that passes is a single path component, so joining it to a folder stays inside that
// folder. "../leaf" fails on its slash, while "..leaf" passes as an ordinary name. Both kinds of
// slash and the control characters are refused on every platform.
bool isPlainBrushFileName(const IString& name) {
    if (name.isEmpty() || name == IString(u".") || name == IString(u"..")) {
        return false;
    }
    for (int i = 0; i < name.length(); ++i) {
        const char16_t c = name[unsigned(i)];
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
            return false;
        }
    }
    return true;
}

bool writeBrushTextureFile(const IString& folder, BrushPreset& brush, BrushPreset& defaults, std::vector<IString>& files,
                           std::set<IString>& written, bool paper) {
    ilImage* first = nullptr;
    // The first pass writes the brush's own texture, the second that of its defaults. With image A
    // named "a" and default image B named "b", both a.tif and b.tif go out; if both passes find
    // the same image, the second ends without writing.
    for (int pass = 0; pass < 2; ++pass) {
        BrushPreset& source = pass == 0 ? brush : defaults;
        std::int32_t kind = 0;
        ilImage* image = paper ? source.findPaperTextureImage(kind, false) : source.findTextureImage(kind, false);
        IString name = paper ? source.paperTextureName() : source.textureName();
        if (pass == 1 && image == first) {
            return true;
        }
        bool last = false;
        // A brush without a texture name borrows the default's name for the image it found. That
        // file name is then taken, so the second pass is skipped.
        if (pass == 0 && name.isEmpty()) {
            name = paper ? defaults.paperTextureName() : defaults.textureName();
            last = true;
        }
        if (image != nullptr && !name.isEmpty()) {
            if (!isPlainBrushFileName(name)) {
                return false;
            }
            // Paper textures are converted to four channels, other textures go out as they are. A
            // paper image whose layout cannot be converted fails the whole call.
            om::RefPtr<ilImage> stored = paper ? copyAsRGBA(image) : om::RefPtr<ilImage>(image);
            if (!stored || !writeOnce(stored.get(), folder, name + IString(u".tif"), "TIFF", files, written)) {
                return false;
            }
        }
        first = image;
        if (last) {
            return true;
        }
    }
    return true;
}

bool writeBrushIconFiles(const IString& folder, BrushPreset& brush, std::vector<IString>& files,
                         std::set<IString>& written) {
    const IString icon = brush.thumbnail();
    if (icon.isEmpty()) {
        return true;
    }
    if (!isPlainBrushFileName(icon)) {
        return false;
    }
    ilImage* normal = brush.thumbnailImage(false, false);
    if (normal != nullptr && !writeOnce(normal, folder, icon + IString(u".png"), "PNG", files, written)) {
        return false;
    }
    ilImage* doubled = brush.thumbnailImage(true, false);
    return doubled == nullptr || writeOnce(doubled, folder, icon + IString(u"@2x.png"), "PNG", files, written);
}

// An empty answer means there is nothing to report: it is returned for kImported and for codes not
// listed here.
IString brushImportMessage(int code) {
    switch (code) {
        case TpBrushLibraryManager::kUnsupportedVersion:
            return brushPackagesLocalized(
                u"These brushes were made in the latest version of Quillstead. Please update to the "
                u"newest version to import them.");
        case TpBrushLibraryManager::kNotBrushFile:
            return brushPackagesLocalized(
                u"Sorry, we cannot recognize your brush file. Ensure it is a Quillstead Brush "
                u"(.qelbrushes, .xml, and .zip) file, before trying again.");
        case TpBrushLibraryManager::kLibraryRefused:
        case TpBrushLibraryManager::kCannotImport:
            return brushPackagesLocalized(u"Sorry, an error occured while importing brushes.");
        default:
            return IString();
    }
}

// Just the description is translated; the patterns and the bars that separate and end the entries
// have to stay as they are.
IString exportFileFilter() {
    IString filter = brushPackagesLocalized(u"Quillstead Brush Files");
    filter += IString(u" (*.qelbrushes) | *.qelbrushes||");
    return filter;
}

IString importFileFilter() {
    IString filter = brushPackagesLocalized(u"Quillstead Brush Files");
    filter += IString(u" (*.qelbrushes, *.zip, *.xml) | *.qelbrushes; *.zip; *.xml||");
    return filter;
}

// ---- export --------------------------------------------------------------------------------------------

bool TpBrushLibraryManager::exportBrushSetToFile(std::size_t index, const IString& path) {
    if (!m_library || index >= brushSetCount()) {
        return false;
    }
    // The service is installed on demand, because the lines below use it without a null check.
    if (TpSandboxService::current == nullptr) {
        TpWinSandboxService::install();
    }
    TpSandboxService* sandbox = TpSandboxService::current;
    if (!sandbox->isSandboxed()) {
        return exportBrushSet(index, path);
    }
    // In a sandbox the package is first built at the container path and then copied out. The
    // staged file is removed whether or not the copy succeeded; details() being null means the
    // copy had no error.
    const IString mapped = sandbox->containerPath(path);
    if (!exportBrushSet(index, mapped)) {
        return false;
    }
    omOS::File staged(mapped);
    omOS::File target(path);
    const bool copied = staged.copyTo(target).details() == nullptr;
    staged.remove();
    return copied;
}

bool TpBrushLibraryManager::exportBrushSet(std::size_t index, const IString& path) {
    om::RefPtr<BrushPresetSet> set = brushSet(index);
    // The upper bound is there because the XML writer takes the index as an int, and a larger
    // value would change in the cast.
    if (!set || path.isEmpty() || index > std::size_t(INT32_MAX)) {
        return false;
    }
    // Scratch files go to a folder of this export alone: fixed names in the shared temporary folder
    // could meet another export's, or a link planted there.
    const IString scratch = makeScratchFolder();
    if (scratch.isEmpty()) {
        return false;
    }
    std::vector<IString> files;
    bool complete = false;
    {
        const IString xml = joined(scratch, fromUtf8(pathOf(path).stem().string() + ".xml"));
        TpDbBrushIO writer(this);
        std::vector<om::RefPtr<BrushPreset>> brushes;
        // Brushes the set answers null for are passed over and do not fail the export.
        for (std::size_t b = 0; b < set->brushCount(); ++b) {
            if (om::RefPtr<BrushPreset> brush = set->brushAt(b)) {
                brushes.push_back(brush);
            }
        }
        // The comma expression adds the XML to the list once it is written, ahead of the images,
        // and yields true so that the chain goes on to writeBrushImages.
        complete = writer.exportBrushSet(int(index), xml) && (files.push_back(xml), true) &&
                   writeBrushImages(brushes, scratch, files);
    }
    // The archive is built under a name reserved beside the target and renamed over it only when
    // every member went in.
    const IString building = complete ? reserveBeside(path) : IString();
    if (!building.isEmpty()) {
        std::unique_ptr<omZIPFile> zip(createZIPFile(building));
        complete = zip && zip->create();
        for (const IString& file : files) {
            // Members are stored under their bare file names, so the archive is flat. Once
            // complete is false, addFile is no longer called, which also covers a null zip.
            complete = complete && zip->addFile(file, fromUtf8(pathOf(file).filename().string()));
        }
        // close stands before complete so that the archive is closed even after a member failed.
        // It is closed and released before the rename, so the file is finished when it takes the
        // target's name.
        complete = zip && zip->close() && complete;
        zip.reset();
        // rename replaces an existing file in one step. If anything failed, path keeps what it
        // held and the reserved file is deleted.
        complete = complete && ::rename(building.asUTF8(), path.asUTF8()) == 0;
        if (!complete) {
            ::unlink(building.asUTF8());
        }
    } else {
        complete = false;
    }
    removeFolder(scratch);
    return complete;
}

bool TpBrushLibraryManager::writeBrushImages(const std::vector<om::RefPtr<BrushPreset>>& brushes, const IString& folder,
                                             std::vector<IString>& files) {
    // One set of names serves all brushes of the call, which is what makes a shared image go out
    // once.
    std::set<IString> written;
    for (const om::RefPtr<BrushPreset>& brush : brushes) {
        if (!brush) {
            continue;
        }
        // A brush without a default stands in as its own. The first failure ends the call and
        // leaves the files written so far to the caller, which removes the folder.
        om::RefPtr<BrushPreset> defaults(defaultBrush(brush->getId()));
        BrushPreset& fallback = defaults ? *defaults : *brush;
        if (!writeBrushTextureFile(folder, *brush, fallback, files, written, false) ||
            !writeBrushTextureFile(folder, *brush, fallback, files, written, true) ||
            !writeBrushIconFiles(folder, *brush, files, written)) {
            return false;
        }
    }
    return true;
}

// ---- import --------------------------------------------------------------------------------------------

void removeStaleImportFolders() {
    removeStaleBrushScratchFolders();
}

int TpBrushLibraryManager::importBrushFile(const IString& path, int position, std::vector<std::uint64_t>& indices) {
    if (!m_library) {
        return kCannotImport;
    }
    m_importedSetIndices.clear();
    // Any other extension goes to the XML reader, so "Ink.ZIP" is unpacked and "ink.txt" is read
    // as XML.
    if (!hasExtension(path, u"zip") && !hasExtension(path, u"qelbrushes")) {
        const int result = importBrushXML(position, path);
        // On kCannotImport the caller's list is left untouched. After a refused import it becomes
        // empty, because importBrushXML clears the member list and fills it after the commit.
        if (result != kCannotImport) {
            indices = m_importedSetIndices;
        }
        return result;
    }
    omUUID identifier;
    if (!identifier.generate()) {
        return kCannotImport;
    }
    removeStaleImportFolders();
    const std::string name =
        kPackageImportFolderPrefix + std::to_string(::getpid()) + "-" + std::string(identifier.toString().c_str());
    const IString folder = joined(omOS::tempDirectory().path(), fromUtf8(name));
    // Made here, by this call: an existing folder of that name is never used.
    if (::mkdir(folder.asUTF8(), 0700) != 0) {
        return kCannotImport;
    }
    std::unique_ptr<omZIPFile> zip(createZIPFile(path));
    // A failed extraction may have left some files behind, so the folder goes here too.
    if (!zip || !zip->extractAll(folder)) {
        zip.reset();
        removeFolder(folder);
        return kNotBrushFile;
    }
    zip.reset();
    // This stands when the archive unpacks but holds no XML file.
    int result = kNotBrushFile;
    const IString xml = findPackageXml(folder, path);
    if (!xml.isEmpty()) {
        // The import data lives inside this call, so the unpacked files are no longer needed when
        // it returns and the folder can go.
        result = importBrushXML(position, xml);
        ::unlink(xml.asUTF8());
    }
    removeFolder(folder);
    if (result != kCannotImport) {
        indices = m_importedSetIndices;
    }
    return result;
}

int TpBrushLibraryManager::importBrushXML(int position, const IString& path) {
    if (!m_library) {
        return kCannotImport;
    }
    m_importedSetIndices.clear();
    ImportBrushData data;
    data.manager = this;
    // These checks come before the transaction, so a file that cannot be read leaves the library
    // untouched. A reader failure without a code, and a file without sets, both count as
    // kNotBrushFile.
    if (!TpDbBrushIO::importFile(data, path)) {
        return data.errorCode != 0 ? data.errorCode : kNotBrushFile;
    }
    if (data.errorCode != 0) {
        return data.errorCode;
    }
    if (data.sets.empty()) {
        return kNotBrushFile;
    }
    // Lets go of the set lent by brushSetAt before the library changes; a pointer obtained from it
    // earlier must not be used after an import.
    m_borrowedSet = nullptr;
    if (m_library->beginTransaction() != 0) {
        return kLibraryRefused;
    }
    std::vector<std::uint64_t> created;
    // Textures and icons go in before the sets, because the brushes must be given the stored names
    // before they are added. The first failure returns false and the whole import is undone below.
    const auto steps = [&]() -> bool {
        std::map<IString, IString> textureNames;
        for (const auto& [key, texture] : data.textures) {
            const IString stored = addTexture(texture->image.get(), key, texture->imageType, texture->kind, false);
            if (stored.isEmpty()) {
                return false;
            }
            textureNames[key] = stored;
        }
        std::map<IString, IString> iconNames;
        for (const auto& [key, icon] : data.icons) {
            // An icon needs both sizes. One that lacks either is skipped without an error, and its
            // brushes keep the icon name they came with.
            if (!icon->image || !icon->image2x) {
                continue;
            }
            const IString stored = addIcon(icon->image.get(), icon->image2x.get(), IString(), false);
            if (stored.isEmpty()) {
                return false;
            }
            iconNames[key] = stored;
        }
        const auto storedName = [](const std::map<IString, IString>& names, const IString& name, IString& out) {
            if (name.isEmpty()) {
                return false;
            }
            // The lookup is in lower case, so "Leaf" finds the key "leaf"; the keys of the import
            // data must therefore be lower case already. A name that is not found leaves the
            // brush's name as it was.
            const auto found = names.find(lowered(name));
            if (found == names.end()) {
                return false;
            }
            out = found->second;
            return true;
        };
        int p = position;
        for (const om::RefPtr<ImportBrushSet>& imported : data.sets) {
            const IString shownName = imported->displayName.isEmpty() ? imported->name : imported->displayName;
            // With position 2, the first set goes to 3 and, after p is raised below, the second to
            // 4; -1 stays -1 and appends each set. The unique name is asked for set by set, after
            // the earlier ones are in.
            om::RefPtr<BrushPresetSet> set = m_library->addBrushSet(uniqueSetName(imported->name), shownName, IString(),
                                                                    p == -1 ? -1 : p + 1, -1);
            if (!set) {
                return false;
            }
            // The first set's index is looked up by its UUID. Each later set lands right behind
            // the one before, so its index is one higher.
            if (created.empty()) {
                std::size_t at = 0;
                while (at < m_library->brushSetCount() && m_library->brushSetAt(at)->uuid.compareNoCase(set->uuid) != 0) {
                    ++at;
                }
                created.push_back(at);
            } else {
                created.push_back(created.back() + 1);
            }
            for (const om::RefPtr<BrushPreset>& brush : imported->brushes) {
                IString stored;
                if (storedName(textureNames, brush->textureName(), stored)) {
                    brush->setTextureName(stored);
                }
                if (storedName(textureNames, brush->paperTextureName(), stored)) {
                    brush->setPaperTexture(stored);
                }
                if (storedName(iconNames, brush->thumbnail(), stored)) {
                    brush->setThumbnail(stored);
                }
                // Loading applies the media type's rules; so does the import, or the brush would
                // change at the next start.
                brush->applyMediaTypeRules();
                // Inside this import's transaction: the library must not begin one of its own.
                if (!m_library->addBrush(brush.get(), set->uuid, true, -1, nullptr, true)) {
                    return false;
                }
            }
            if (p != -1) {
                ++p;
            }
        }
        return true;
    };
    // If a step fails, the commit is not tried; a failed commit takes the same way back.
    if (!steps() || m_library->commitTransaction() != 0) {
        m_library->rollbackTransaction();
        // The edits changed the caches as they went; memory is read again from the file.
        m_library->reloadAfterRollback();
        return kLibraryRefused;
    }
    // Indices and command items are published after the commit, so menus do not get a brush from
    // an import that was rolled back.
    m_importedSetIndices = created;
    for (std::uint64_t index : created) {
        om::RefPtr<BrushPresetSet> set = brushSet(std::size_t(index));
        for (std::size_t b = 0; set && b < set->brushCount(); ++b) {
            if (om::RefPtr<BrushPreset> brush = set->brushAt(b)) {
                TpBrushCommandInfo item;
                fillBrushCommandItem(*brush, item);
                registerCommandItem(item);
            }
        }
    }
    return kImported;
}
