#include "Platform/ResourceManager.h"

#include "Base/Filename.h"
#include "Platform/WinResourceManager.h"

omResourceManager* omResourceManager::current = nullptr;

omResourceManager::~omResourceManager() = default;

void omResourceManager::instance() {
    // Destroyed at exit; its destructor takes itself out of `current`.
    static omWinResourceManager manager;
    current = &manager;
}

bool omHasScaleSuffix(const omString::IString& path) {
    return omOS::Filename(path).baseName().find(u"-2x") >= 0;
}
