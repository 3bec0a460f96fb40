// Named icons outside the brush library, their folders, and the palette icon names of older brushes.

#include "Brushes/Management/BrushPresetIconManager.h"

#include <sys/stat.h>

#include <mutex>

#include "Base/Filename.h"
#include "Base/LogServices.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/LegacyBrushPresets.h"
#include "Image/Base/Image.h"
#include "Platform/ImageFileManager.h"
#include "Platform/ResourceManager.h"
#include "Platform/ShellFolders.h"

using omString::IString;

namespace {

// The mutex, the value and its flag are function-local statics, so each exists from its first use,
// even when that use comes from the initializer of a static object in another file.
std::mutex& settingMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared string, so callers hold settingMutex() for as long as they use
// it.
IString& dataFolderSetting() {
    static IString setting;
    return setting;
}

// Tells a setting given as the empty string from one never given. Only the latter falls back to
// defaultDataFolder(). Guarded by settingMutex() like the value.
bool& dataFolderSettingGiven() {
    static bool given = false;
    return given;
}

// stat follows symbolic links, so a link to a regular file counts, while a folder with an icon's
// name does not.
bool isFile(const IString& path) {
    struct stat info {};
    return !path.isEmpty() && ::stat(path.asUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

// The per-user data folder below the application-data folder, as a relative path.
IString defaultDataFolder() {
    IString root;
    if (!omWinGetSpecialFolderPath(CSIDL_APPDATA, IString(), root, false) || root.isEmpty()) {
        return IString();
    }
    const IString data = omPerUserDataFolder();
    IString prefix = root;
    // The separator joins the prefix before the comparison so that only whole folder names match:
    // with root "/u/Roaming", "/u/Roaming/Foo" gives "Foo" but "/u/Roaming2/Foo" gives the empty
    // string. The check for an empty root above keeps length() - 1 valid.
    if (prefix.charAt(unsigned(prefix.length() - 1)) != u'/') {
        prefix += u'/';
    }
    // Data equal to the prefix is refused too, since nothing would be left as a relative path.
    if (data.length() <= prefix.length() || data.substr(0, unsigned(prefix.length())) != prefix) {
        return IString();
    }
    return data.substr(unsigned(prefix.length()));
}

bool startsWithNoCase(const IString& text, const char16_t* prefix) {
    const IString start(prefix);
    return text.length() >= start.length() && text.substr(0, unsigned(start.length())).compareNoCase(start) == 0;
}

// An absolute folder below the application-data folder, made when missing.
IString appDataFolder(const IString& relative) {
    IString path;
    if (relative.isEmpty() || !omWinGetSpecialFolderPath(CSIDL_APPDATA, relative, path, false)) {
        return IString();
    }
    // A folder that cannot be made still names where its files would be.
    IString made;
    // The result is ignored on purpose, and the separate output string keeps a failed creation
    // from disturbing the path already found.
    omWinGetSpecialFolderPath(CSIDL_APPDATA, relative, made, true);
    return path;
}

// Null when there is no manager, when the read fails or when it yields no image. iconImage()
// caches none of these, so a later request reads the file again.
om::RefPtr<ilImage> readImageFile(const IString& path) {
    omImageFileManager* manager = omImageFileManager::createInstance();
    if (manager == nullptr) {
        return nullptr;
    }
    omImageFileDescriptor descriptor;
    descriptor.fileName = path;
    descriptor.formatTag = manager->formatTag(path);
    if (!manager->readFlattened(descriptor) || descriptor.image == nullptr) {
        return nullptr;
    }
    return om::RefPtr<ilImage>(descriptor.image);
}

}  // namespace

// Value and flag change under one lock, so no reader sees the flag set with the old value. The
// icon manager reads the setting in its constructor and keeps the absolute folders it derives, so
// call this before the first createInstance().
void setBrushDataFolderSetting(const IString& relativeFolder) {
    std::lock_guard<std::mutex> lock(settingMutex());
    dataFolderSetting() = relativeFolder;
    dataFolderSettingGiven() = true;
}

IString brushDataFolderSetting() {
    {
        // The value is copied out while the lock is held. The lock ends with this block, before
        // the fallback asks the platform for folders, which needs no guarded state.
        std::lock_guard<std::mutex> lock(settingMutex());
        if (dataFolderSettingGiven()) {
            return dataFolderSetting();
        }
    }
    return defaultDataFolder();
}

IString brushProgramFolder() {
    // The factory library lies in "Presets" of the program's folder; its path carries the manager's
    // override.
    static const IString kFactoryLeaf(u"Presets/brushes_noCopic.sqlite3");
    IString path = TpBrushLibraryManager::factoryLibraryPath();
    if (path.length() < kFactoryLeaf.length()) {
        return IString();
    }
    // The leaf is cut off by length alone, without comparing its text, so factoryLibraryPath() has
    // to end in exactly this leaf: "/app/Presets/brushes_noCopic.sqlite3" loses 31 characters and
    // leaves "/app/".
    path.erase(unsigned(path.length() - kFactoryLeaf.length()));
    return path;
}

// On false, path keeps what it held. Dots inside a longer name, as in "a..b", are accepted,
// because without a separator they cannot climb out of the folder.
bool joinPlainFileName(const IString& folder, const IString& name, IString& path) {
    if (folder.isEmpty() || name.isEmpty() || name == IString(u".") || name == IString(u"..")) {
        return false;
    }
    for (int i = 0; i < name.length(); ++i) {
        const char16_t c = name.charAt(unsigned(i));
        // Both separators are refused on every platform. The ranges cover the control characters
        // below 0x20 and those from 0x7F to 0x9F.
        if (c == u'/' || c == u'\\' || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            return false;
        }
    }
    path = omOS::joinPath(folder, name);
    return true;
}

// ---- icon manager ------------------------------------------------------------------------------------

TpBrushPresetIconManager* TpBrushPresetIconManager::createInstance() {
    // The pointer refers to a static object, so callers must not delete it.
    static TpWinBrushPresetIconManager manager;
    return &manager;
}

TpBrushPresetIconManager::TpBrushPresetIconManager() {
    // Only the relative names are set here. The absolute folders come from virtual methods of the
    // derived class, which cannot be reached during base construction, so they are worked out on
    // first use.
    initFolderNames();
}

TpBrushPresetIconManager::~TpBrushPresetIconManager() = default;

void TpBrushPresetIconManager::initFolderNames() {
    const IString relative = brushDataFolderSetting();
    m_iconFolderName = u"BrushPresetIcons";
    m_textureIconFolderName = u"BrushTextureIcons";
    // With no relative data folder both user folders stay empty. appDataFolder() then returns an
    // empty path, joinPlainFileName() refuses it, and the lookup goes on to the program folder.
    m_userIconFolder = relative.isEmpty() ? IString() : omOS::joinPath(relative, m_iconFolderName);
    m_userTextureIconFolder = relative.isEmpty() ? IString() : omOS::joinPath(relative, m_textureIconFolderName);
}

om::RefPtr<ilImage> TpBrushPresetIconManager::iconImage(const IString& name) {
    if (name.isEmpty()) {
        return nullptr;
    }
    // The cache comes first, so an image put in by cacheIcon() wins over resources and files, and
    // a file changed on disk after loading is not noticed.
    if (om::RefPtr<ilImage> cached = cachedIcon(name)) {
        return cached;
    }
    om::RefPtr<ilImage> image;
    // A resource name that fails to load is not searched for among the icon files.
    if (isResourceIconName(name)) {
        if (omResourceManager::current != nullptr) {
            image = omResourceManager::current->loadImage(name, false);
        }
    } else {
        IString path;
        if (findIconFile(name, path)) {
            image = readImageFile(path);
        }
    }
    if (image) {
        cacheIcon(name, image.get());
    }
    return image;
}

om::RefPtr<ilImage> TpBrushPresetIconManager::cachedIcon(const IString& name) const {
    // Uses find rather than operator[], which would insert a null entry for every unknown name.
    const auto found = m_cache.find(name);
    return found != m_cache.end() ? found->second : nullptr;
}

void TpBrushPresetIconManager::cacheIcon(const IString& name, ilImage* image) {
    // Null is kept out, so every entry in the cache holds an image. The entry's RefPtr shares
    // ownership with the caller.
    if (image != nullptr) {
        m_cache[name] = image;
    }
}

bool TpBrushPresetIconManager::isResourceIconName(const IString& name) {
    return startsWithNoCase(name, u"palette_") || startsWithNoCase(name, u"bk_");
}

bool TpBrushPresetIconManager::findIconFile(const IString& name, IString& path) {
    // All three folders are fetched before the search starts, so the first lookup tries to create
    // both user folders even when the icon lies in the first.
    const IString folders[] = {userIconFolder(), userTextureIconFolder(), programIconFolder()};
    for (const IString& folder : folders) {
        IString candidate;
        if (joinPlainFileName(folder, name, candidate)) {
            // Set before the file check, which leaves the last candidate in path when nothing is
            // found.
            path = candidate;
            if (isFile(candidate)) {
                return true;
            }
        }
    }
    return false;
}

IString TpBrushPresetIconManager::iconFileName(const IString& base) {
    return base.isEmpty() ? IString() : base + IString(u".png");
}

IString TpBrushPresetIconManager::paletteIconName(const TpBrushPresetItem& brush) {
    const std::int32_t media = brush.current().mediaType;
    // Media types without a case, such as 14 or 24, keep this empty name, and iconFileName() then
    // adds no extension to it.
    const char16_t* base = u"";
    switch (media) {
        case 0: base = u"palette_pencil"; break;
        case 1: base = u"palette_pen"; break;
        case 2: base = u"palette_brush"; break;
        case 3: base = u"palette_airbrush"; break;
        case 4: base = u"palette_marker"; break;
        case 5: base = u"palette_smear"; break;
        case 6: base = u"palette_hardEraser"; break;
        case 7: base = u"palette_chiselPen"; break;
        case 8: base = u"palette_feltTipPen"; break;
        case 9: base = u"palette_softEraser"; break;
        case 10: base = u"palette_floodFill"; break;
        case 11: base = u"palette_floodFillAll"; break;
        case 12: base = u"palette_brushBlur"; break;
        case 13: base = u"palette_brushSharpen"; break;
        case 20:
        case 22:
        case 23:
        case 25: base = u"palette_Smudge_Web_Brush"; break;
        case 21: base = u"palette_Web_Brush"; break;
        case 26: base = u"palette_InkingPen"; break;
        case 27: base = u"palette_customBrush"; break;
        default: break;
    }
    // For these types the brush's id decides, not the switch: media type 21 with id 104 gives
    // "palette_Web_Brush", and an id outside the ranges of paintIconName() gives an empty name.
    // Types 23 and 25 keep the name from the switch.
    if (media >= 20 && media <= 22) {
        return paintIconName(brush.id());
    }
    return IString(base);
}

IString TpBrushPresetIconManager::paletteIconFileName(const TpBrushPresetItem& brush) {
    return iconFileName(paletteIconName(brush));
}

IString TpBrushPresetIconManager::paintIconName(std::int32_t number) {
    // The position is the brush number minus 100, so entries must keep their order, and the 18
    // names must match the range tested below.
    static const char16_t* const kSynthetic[] = {
        u"palette_Soft_round_brush",     u"palette_Soft_round_brush2",     u"palette_Round_bristle_brush",
        u"palette_Coarse_round_brush",   u"palette_Web_Brush",             u"palette_Bristle_round_brush",
        u"palette_Flat_brush3",          u"palette_Fan_brush",             u"palette_Soft_flat_brush",
        u"palette_Soft_flat_brush2",     u"palette_Coarse_angular_brush",  u"palette_Heavy_flat_brush2",
        u"palette_Coarse_angular_brush2", u"palette_Heavy_flat_brush",     u"palette_Flat_bristle_brush",
        u"palette_Flat_bristle_brush2",  u"palette_Flat_bristle_brush3",   u"palette_Angular_flat_brush",
    };
    // Indexed by number minus 149: 149 is the first entry and 157 the ninth and last.
    static const char16_t* const kSmudge[] = {
        u"palette_Smudge_Web_Brush",          u"palette_Smudge_Flat_brush3",
        u"palette_Smudge_Coarse_angular_brush", u"palette_Smudge_Flat_bristle_brush3",
        u"palette_Smudge_Soft_round_brush",   u"palette_Smudge_Soft_round_brush2",
        u"palette_Smudge_Round_bristle_brush", u"palette_Smudge_Coarse_round_brush",
        u"palette_Smudge_Soft_flat_brush",
    };
    if (number >= 100 && number <= 117) {
        return IString(kSynthetic[number - 100]);
    }
    if (number >= 149 && number <= 157) {
        return IString(kSmudge[number - 149]);
    }
    return IString();
}

// ---- folders of this platform --------------------------------------------------------------------------

TpWinBrushPresetIconManager::TpWinBrushPresetIconManager() = default;

TpWinBrushPresetIconManager::~TpWinBrushPresetIconManager() = default;

IString TpWinBrushPresetIconManager::programIconFolder() {
    // An empty result is not kept, so the folder is asked for again until the program's folder is
    // known.
    if (m_programIconFolder.isEmpty()) {
        const IString program = brushProgramFolder();
        if (!program.isEmpty()) {
            m_programIconFolder = omOS::joinPath(program, iconFolderName());
        }
    }
    return m_programIconFolder;
}

// Resolving the path also creates the folder. Once a path is stored, neither is repeated, so a
// folder deleted while the program runs is not made again here.
IString TpWinBrushPresetIconManager::userIconFolder() {
    if (m_userIconFolderPath.isEmpty()) {
        m_userIconFolderPath = appDataFolder(userIconFolderRelative());
    }
    return m_userIconFolderPath;
}

IString TpWinBrushPresetIconManager::userTextureIconFolder() {
    if (m_userTextureIconFolderPath.isEmpty()) {
        m_userTextureIconFolderPath = appDataFolder(userTextureIconFolderRelative());
    }
    return m_userTextureIconFolderPath;
}
