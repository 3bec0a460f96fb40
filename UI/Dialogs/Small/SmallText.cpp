/*
 * Looks the text up on every call, so a manager installed later takes effect.
 */
#include "UI/Dialogs/Small/SmallText.h"

#include "Platform/ResourceManager.h"

omString::IString smallLocalized(const char16_t* key) {
    const omString::IString k(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k) : k;
}
