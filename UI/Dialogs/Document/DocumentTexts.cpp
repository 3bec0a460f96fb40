#include "UI/Dialogs/Document/DocumentTexts.h"

#include "Platform/ResourceManager.h"

omString::IString localizedText(const omString::IString& key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

QString localizedQString(const char* key) {
    return QString::fromUtf8(localizedText(omString::IString(key, omString::kUTF8Encoding)).asUTF8());
}
