/*
 * Translates an English text, reading the current resource manager afresh on each call.
 */
#include "UI/Panes/Timeline/TimelineTexts.h"

#include "Platform/ResourceManager.h"

omString::IString timelineText(const char16_t* english) {
    const omString::IString key(english);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}
