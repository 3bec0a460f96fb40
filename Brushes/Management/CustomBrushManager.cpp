// Brush texture files outside the library: their folders, lookup by name and reading as TIFF.

#include "Brushes/Management/CustomBrushManager.h"

#include <sys/stat.h>

#include "Base/Filename.h"
#include "Brushes/Management/BrushPresetIconManager.h"
#include "Image/Base/Image.h"
#include "Platform/ImageFileManager.h"
#include "Platform/ShellFolders.h"

using omString::IString;

namespace {

// Resolves brush image names to files and reads a match as a flattened TIFF image. The base class
// keeps the folder names and relative folders, while the derived class turns them into absolute
// paths on first request and holds on to them. loadTexture relies on findTextureFile, which asks
// the virtual folder getters, so each lookup follows the path the derived class holds at that
// time. An empty path stands for failure throughout and is not kept as an answer.
bool customBrushManagerIsFile(const IString& path) {
    struct stat info {};
    return !path.isEmpty() && ::stat(path.asUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

// An absolute folder below the application-data folder, made when missing; a folder that cannot be
// made still gives its path.
IString customBrushManagerAppDataFolder(const IString& relative) {
    // The first call only names the folder. The second one creates it and writes to a separate
    // string, so a failed creation cannot disturb the path that is returned.
    IString path;
    if (relative.isEmpty() || !omWinGetSpecialFolderPath(CSIDL_APPDATA, relative, path, false)) {
        return IString();
    }
    IString made;
    omWinGetSpecialFolderPath(CSIDL_APPDATA, relative, made, true);
    return path;
}

}  // namespace

TpCustomBrushManager* TpCustomBrushManager::createInstance() {
    static TpWinCustomBrushManager manager;
    return &manager;
}

TpCustomBrushManager::TpCustomBrushManager() {
    initFolderNames();
}

TpCustomBrushManager::~TpCustomBrushManager() = default;

void TpCustomBrushManager::initFolderNames() {
    // Runs from the constructor and again whenever a migration starts. With a setting of "A", the
    // relative texture folder becomes "A" joined with "BrushTextures". With an empty setting both
    // relative folders stay empty, and the user folder getters then have nothing to resolve.
    const IString relative = brushDataFolderSetting();
    m_textureFolderName = u"BrushTextures";
    m_customBrushFolderName = u"CustomBrushes";
    m_programTextureFolderName = u"BrushPresetTextures";
    m_userTextureFolder = relative.isEmpty() ? IString() : omOS::joinPath(relative, m_textureFolderName);
    m_userCustomBrushFolder = relative.isEmpty() ? IString() : omOS::joinPath(relative, m_customBrushFolderName);
}

bool TpCustomBrushManager::findTextureFile(const IString& name, IString& path) {
    IString held;
    if (joinPlainFileName(programTextureFolder(), name, held) && customBrushManagerIsFile(held)) {
        path = held;
        return true;
    }
    joinPlainFileName(userTextureFolder(), name, held);
    // The path receives the user-folder candidate even when no file is there, so callers must go
    // by the return value and not by a non-empty path.
    if (!held.isEmpty()) {
        path = held;
    }
    return customBrushManagerIsFile(held);
}

om::RefPtr<ilImage> TpCustomBrushManager::loadTexture(const IString& name) {
    IString path;
    if (name.isEmpty() || !findTextureFile(name, path)) {
        return nullptr;
    }
    omImageFileManager* manager = omImageFileManager::createInstance();
    if (manager == nullptr) {
        return nullptr;
    }
    omImageFileDescriptor descriptor;
    descriptor.fileName = path;
    descriptor.formatTag = omString::CString("TIFF");
    if (!manager->readFlattened(descriptor) || descriptor.image == nullptr) {
        return nullptr;
    }
    return om::RefPtr<ilImage>(descriptor.image);
}

TpWinCustomBrushManager::TpWinCustomBrushManager() = default;

TpWinCustomBrushManager::~TpWinCustomBrushManager() = default;

IString TpWinCustomBrushManager::programTextureFolder() {
    // Empty means not resolved yet, so an unknown program folder is asked for again on the next
    // call.
    if (m_programTextureFolderPath.isEmpty()) {
        const IString program = brushProgramFolder();
        if (!program.isEmpty()) {
            m_programTextureFolderPath = omOS::joinPath(program, programTextureFolderName());
        }
    }
    return m_programTextureFolderPath;
}

IString TpWinCustomBrushManager::userCustomBrushFolder() {
    // A path given to setUserCustomBrushFolder is returned here unchanged; setting an empty one
    // brings back the application-data folder.
    if (m_userCustomBrushFolderPath.isEmpty()) {
        m_userCustomBrushFolderPath = customBrushManagerAppDataFolder(userCustomBrushFolderRelative());
    }
    return m_userCustomBrushFolderPath;
}

IString TpWinCustomBrushManager::userTextureFolder() {
    if (m_userTextureFolderPath.isEmpty()) {
        m_userTextureFolderPath = customBrushManagerAppDataFolder(userTextureFolderRelative());
    }
    return m_userTextureFolderPath;
}
