#pragma once
// The folders that hold brush images outside the brush library: the per-user "BrushTextures" and
// "CustomBrushes" folders and "BrushPresetTextures" beside the program. Brush textures are found by
// name (the program's folder first) and read as TIFF images; nothing is cached but the folder paths.
//
// The portable class holds the rules; TpWinCustomBrushManager supplies the folders. Used by the brush
// migration on the asynchronous worker while the main thread waits; it takes no lock.

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class ilImage;

class TpCustomBrushManager {
public:
    // The one manager (a TpWinCustomBrushManager), made on the first call from any thread and kept
    // until exit.
    static TpCustomBrushManager* createInstance();

    virtual ~TpCustomBrushManager();
    TpCustomBrushManager(const TpCustomBrushManager&) = delete;
    TpCustomBrushManager& operator=(const TpCustomBrushManager&) = delete;

    virtual omString::IString programTextureFolder() = 0;
    virtual omString::IString userCustomBrushFolder() = 0;
    virtual omString::IString userTextureFolder() = 0;
    virtual void setUserCustomBrushFolder(const omString::IString& path) = 0;

    // Sets the folder names and the relative user folders from the data-folder setting; absolute
    // paths already known stay as they are.
    void initFolderNames();
    // The program texture folder joined with the name when that file exists, else the user texture
    // folder joined with it; whether the path held then is a file. A name that is not one plain file
    // name is never looked up.
    bool findTextureFile(const omString::IString& name, omString::IString& path);
    // The found file read as a TIFF image; none for an empty name, no file or an unreadable image.
    om::RefPtr<ilImage> loadTexture(const omString::IString& name);

    const omString::IString& textureFolderName() const { return m_textureFolderName; }
    const omString::IString& userTextureFolderRelative() const { return m_userTextureFolder; }
    const omString::IString& customBrushFolderName() const { return m_customBrushFolderName; }
    const omString::IString& userCustomBrushFolderRelative() const { return m_userCustomBrushFolder; }
    const omString::IString& programTextureFolderName() const { return m_programTextureFolderName; }

protected:
    TpCustomBrushManager();

private:
    omString::IString m_textureFolderName;
    omString::IString m_userTextureFolder;
    omString::IString m_customBrushFolderName;
    omString::IString m_userCustomBrushFolder;
    omString::IString m_programTextureFolderName;
};

class TpWinCustomBrushManager : public TpCustomBrushManager {
public:
    TpWinCustomBrushManager();
    ~TpWinCustomBrushManager() override;

    omString::IString programTextureFolder() override;
    // Made with their parents when missing; empty (and tried again next time) when the
    // application-data folder cannot be named.
    omString::IString userCustomBrushFolder() override;
    omString::IString userTextureFolder() override;
    void setUserCustomBrushFolder(const omString::IString& path) override { m_userCustomBrushFolderPath = path; }

private:
    omString::IString m_userCustomBrushFolderPath;
    omString::IString m_userTextureFolderPath;
    omString::IString m_programTextureFolderPath;
};
