#pragma once
// Named icon images that do not live in the brush library: "palette_" and "bk_" names come from the
// program's resources, every other name from PNG files in the icon folders (the per-user
// "BrushPresetIcons" and "BrushTextureIcons" folders, then "BrushPresetIcons" beside the program).
// Every image loaded is cached by its exact name for the life of the process. Also the palette icon
// names of the brushes of the older brush-presets file.
//
// The portable class holds the rules; TpWinBrushPresetIconManager supplies the folders. The image
// lookup and the cache are main-thread only; the name functions touch no state.

#include <cstdint>
#include <map>

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class ilImage;
class TpBrushPresetItem;

// The per-user data folder relative to the roaming application-data folder, a setting of the
// application read by the icon manager and the custom brush manager when they set their folder names.
// Until it is set, the per-user data folder's path below the application-data folder (empty when it
// lies elsewhere).
void setBrushDataFolderSetting(const omString::IString& relativeFolder);
omString::IString brushDataFolderSetting();
// The program's folder as the brush manager sees it (its test override included), ending in '/'.
omString::IString brushProgramFolder();
// folder joined with name when name is one plain file name (no separator, no "..", no control
// character, not empty); false otherwise or for an empty folder.
bool joinPlainFileName(const omString::IString& folder, const omString::IString& name, omString::IString& path);

class TpBrushPresetIconManager {
public:
    // The one manager (a TpWinBrushPresetIconManager), made on the first call from any thread and kept
    // until exit.
    static TpBrushPresetIconManager* createInstance();

    virtual ~TpBrushPresetIconManager();
    TpBrushPresetIconManager(const TpBrushPresetIconManager&) = delete;
    TpBrushPresetIconManager& operator=(const TpBrushPresetIconManager&) = delete;

    // The cached image of the name, else a resource image for a resource name, else the first icon
    // file of that name; found images are cached. None for the empty name or nothing found.
    virtual om::RefPtr<ilImage> iconImage(const omString::IString& name);
    virtual omString::IString programIconFolder() = 0;
    virtual omString::IString userIconFolder() = 0;
    virtual omString::IString userTextureIconFolder() = 0;

    void initFolderNames();
    om::RefPtr<ilImage> cachedIcon(const omString::IString& name) const;
    // Replaces an image cached under the name; nothing for none.
    void cacheIcon(const omString::IString& name, ilImage* image);
    std::size_t cacheSize() const { return m_cache.size(); }
    // Begins with "palette_" or "bk_", ignoring case.
    static bool isResourceIconName(const omString::IString& name);
    // The user icon folder, the user texture-icon folder, then the program icon folder, each joined
    // with the name; the first that is a file wins. Otherwise false with path holding the last
    // candidate. A name that is not one plain file name is never looked up.
    bool findIconFile(const omString::IString& name, omString::IString& path);

    const omString::IString& iconFolderName() const { return m_iconFolderName; }
    const omString::IString& userIconFolderRelative() const { return m_userIconFolder; }
    const omString::IString& textureIconFolderName() const { return m_textureIconFolderName; }
    const omString::IString& userTextureIconFolderRelative() const { return m_userTextureIconFolder; }

    // base + ".png"; empty stays empty.
    static omString::IString iconFileName(const omString::IString& base);
    // By the media type of the brush's current record; for media types 20 to 22 the built-in brush's
    // own icon (paintIconName of its id) instead.
    static omString::IString paletteIconName(const TpBrushPresetItem& brush);
    static omString::IString paletteIconFileName(const TpBrushPresetItem& brush);
    // The icons of the synthetic-paint (100 to 117) and smudge (149 to 157) brushes; empty otherwise.
    static omString::IString paintIconName(std::int32_t number);

protected:
    TpBrushPresetIconManager();

private:
    omString::IString m_iconFolderName;
    omString::IString m_userIconFolder;
    omString::IString m_textureIconFolderName;
    omString::IString m_userTextureIconFolder;
    std::map<omString::IString, om::RefPtr<ilImage>> m_cache;
};

// The folders on this platform: the program's folder and the roaming application-data folder.
class TpWinBrushPresetIconManager : public TpBrushPresetIconManager {
public:
    TpWinBrushPresetIconManager();
    ~TpWinBrushPresetIconManager() override;

    omString::IString programIconFolder() override;
    // Made with its parents when missing; empty (and tried again next time) when the application-data
    // folder cannot be named.
    omString::IString userIconFolder() override;
    omString::IString userTextureIconFolder() override;

private:
    omString::IString m_programIconFolder;
    omString::IString m_userIconFolderPath;
    omString::IString m_userTextureIconFolderPath;
};
