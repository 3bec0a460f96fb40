// The brush manager's brush commands: command items of library brushes and the translation between
// command numbers, brushes and sets.

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/CommandItemTable.h"
#include "Platform/ResourceManager.h"

using omString::IString;

namespace {

// One icon name shared by the brush items built here, whatever the brush looks like.
const char16_t* const kCommandIcon = u"db_img";

// The number comes from the command map and not from the brush, so the result depends on the state
// of the map at the time of the call.
std::uint32_t commandOf(const IString& brushId) {
    return TpBrushCommandMap::instance().commandForBrush(brushId);
}

}  // namespace

// The user's own name wins. Without one, the brush id serves as the key for the localized name,
// and without a resource manager the id itself is shown.
IString TpBrushLibraryManager::brushDisplayName(const BrushPreset& brush) {
    const IString name = brush.getPersonalizedName();
    if (!name.isEmpty()) {
        return name;
    }
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(brush.getId())
                                                 : brush.getId();
}

// Builds the item from the current command map, so a new brush needs its number assigned before
// this is called. Registering and unregistering both take their id from here, which is what makes
// them meet on the same table entry.
void TpBrushLibraryManager::fillBrushCommandItem(BrushPreset& brush, TpBrushCommandInfo& item) const {
    const std::uint32_t number = commandOf(brush.getId());
    std::uint32_t commandId = 0;
    // commandId is only used when the conversion succeeds; otherwise the brush number itself
    // becomes the item id.
    item.id = std::int32_t(commandIdFromBrushCommand(number, commandId) ? commandId : number);
    item.name = brushDisplayName(brush);
    item.icon = IString(kCommandIcon);
}

// Adds or removes the command items of the brushes found in the sets. Removal recomputes the ids
// through the command map, so it has to run while the library is still open and before the map is
// cleared or renumbered.
void TpBrushLibraryManager::registerSetBrushes(BrushPresetDatabase& library, bool unregister) {
    for (std::size_t s = 0; s < library.brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = library.brushSetAt(s);
        for (std::size_t b = 0; set && b < set->brushCount(); ++b) {
            if (om::RefPtr<BrushPreset> brush = set->brushAt(b)) {
                TpBrushCommandInfo item;
                fillBrushCommandItem(*brush, item);
                if (unregister) {
                    unregisterCommandItem(item.id);
                } else {
                    registerCommandItem(item);
                }
            }
        }
    }
}

void TpBrushLibraryManager::registerBrushCommands() {
    if (!m_library) {
        return;
    }
    // With sets present, only brushes that belong to a set get an item. The walk over the whole
    // brush list below serves libraries that have no sets.
    if (m_library->brushSetCount() > 0) {
        registerSetBrushes(*m_library, false);
        return;
    }
    for (std::size_t i = 0; i < m_library->brushCount(); ++i) {
        if (om::RefPtr<BrushPreset> brush = m_library->brushAt(i)) {
            TpBrushCommandInfo item;
            fillBrushCommandItem(*brush, item);
            registerCommandItem(item);
        }
    }
}

// Goes from number to brush id through the map, then from id to brush through the library. The
// result is null when either step fails, for example for a number whose brush has since been
// deleted. A non-null result also proves that m_library is set, which several callers rely on.
om::RefPtr<BrushPreset> TpBrushLibraryManager::brushForCommand(std::uint32_t command) const {
    if (!m_library) {
        return nullptr;
    }
    const IString id = TpBrushCommandMap::instance().brushForCommand(command);
    return id.isEmpty() ? nullptr : m_library->findBrush(id);
}

bool TpBrushLibraryManager::hasBrushForCommand(std::uint32_t command) const {
    return bool(brushForCommand(command));
}

IString TpBrushLibraryManager::brushNameForCommand(std::uint32_t command) const {
    om::RefPtr<BrushPreset> brush = brushForCommand(command);
    return brush ? brushDisplayName(*brush) : IString();
}

// Returns the first set that contains the brush, so a brush held by sets 1 and 3 reports 1. -1
// covers a closed library, an unknown number and a brush in no set.
int TpBrushLibraryManager::setIndexOfCommand(std::uint32_t command) const {
    if (!m_library) {
        return -1;
    }
    const IString id = TpBrushCommandMap::instance().brushForCommand(command);
    if (id.isEmpty()) {
        return -1;
    }
    for (std::size_t s = 0; s < m_library->brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = m_library->brushSetAt(s);
        if (set && set->containsBrush(id)) {
            return int(s);
        }
    }
    return -1;
}

// Picks the brush to turn to when the given one goes away. The order is the next brush in its set,
// the previous one, the first brush of a later set, then the last brush of an earlier set. 0 means
// that nothing else was found. Pass the set's index as removedSet when the whole set goes, so that
// no brush from it is chosen.
std::uint32_t TpBrushLibraryManager::neighbourBrushCommand(std::uint32_t command, int removedSet) const {
    om::RefPtr<BrushPreset> brush = brushForCommand(command);
    const int s = setIndexOfCommand(command);
    if (!brush || s < 0) {
        return 0;
    }
    om::RefPtr<BrushPreset> chosen;
    if (removedSet != s) {
        om::RefPtr<BrushPresetSet> set = brushSet(std::size_t(s));
        const int c = set ? set->indexOfBrush(brush->getId()) : -1;
        const int count = set ? int(set->brushCount()) : 0;
        // In a set of five, the brush at index 1 yields index 2, while the last one at index 4 has
        // no successor (5 is not below 5) and yields index 3.
        if (c + 1 < count) {
            chosen = set->brushAt(std::size_t(c + 1));
        } else if (c != 0 && c - 1 >= 0) {
            chosen = set->brushAt(std::size_t(c - 1));
        }
    }
    // The test of chosen in the loop condition skips this search when the set itself supplied a
    // neighbour, and ends it at the first set that has a brush.
    for (std::size_t t = std::size_t(s) + 1; !chosen && t < brushSetCount(); ++t) {
        om::RefPtr<BrushPresetSet> set = brushSet(t);
        if (set && set->brushCount() > 0) {
            chosen = set->brushAt(0);
        }
    }
    // Walking backwards, the nearest brush is the last one of the set. The counter is signed so
    // that the loop can end below 0.
    for (int t = s - 1; !chosen && t >= 0; --t) {
        om::RefPtr<BrushPresetSet> set = brushSet(std::size_t(t));
        if (set && set->brushCount() > 0) {
            chosen = set->brushAt(set->brushCount() - 1);
        }
    }
    return chosen ? commandOf(chosen->getId()) : 0;
}

std::uint32_t TpBrushLibraryManager::commandOfCurrentSetBrush(std::size_t index) const {
    if (!m_library) {
        return 0;
    }
    om::RefPtr<BrushPresetSet> set = m_library->currentBrushSet();
    if (!set || index >= set->brushCount()) {
        return 0;
    }
    om::RefPtr<BrushPreset> brush = set->brushAt(index);
    return brush ? commandOf(brush->getId()) : 0;
}

std::uint32_t TpBrushLibraryManager::commandOfBrushAt(std::size_t setIndex, std::size_t brushIndex) const {
    om::RefPtr<BrushPresetSet> set = brushSet(setIndex);
    if (!set || brushIndex >= set->brushCount()) {
        return 0;
    }
    om::RefPtr<BrushPreset> brush = set->brushAt(brushIndex);
    return brush ? commandOf(brush->getId()) : 0;
}

// Empty sets are passed over; the first set with a brush decides the result, even if that brush
// cannot be fetched, which gives 0.
std::uint32_t TpBrushLibraryManager::firstBrushCommand() const {
    for (std::size_t s = 0; s < brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = brushSet(s);
        if (set && set->brushCount() > 0) {
            om::RefPtr<BrushPreset> brush = set->brushAt(0);
            return brush ? commandOf(brush->getId()) : 0;
        }
    }
    return 0;
}

void TpBrushLibraryManager::currentSetCommands(std::vector<std::uint32_t>& commands) const {
    commands.clear();
    if (!m_library) {
        return;
    }
    om::RefPtr<BrushPresetSet> set = m_library->currentBrushSet();
    if (!set) {
        return;
    }
    // Reads the ids from the set's items without fetching the brushes, so commands[i] belongs to
    // item i of the set.
    for (const BrushPresetSet::Item& item : set->items) {
        commands.push_back(commandOf(item->brushId));
    }
}

void TpBrushLibraryManager::brushCommandItems(std::map<std::int32_t, TpBrushCommandInfo>& items) const {
    items.clear();
    for (std::size_t s = 0; s < brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = brushSet(s);
        for (std::size_t b = 0; set && b < set->brushCount(); ++b) {
            if (om::RefPtr<BrushPreset> brush = set->brushAt(b)) {
                TpBrushCommandInfo item;
                fillBrushCommandItem(*brush, item);
                // The map is keyed by item id, so a brush that occurs in two sets appears once,
                // with the later entry replacing the earlier one.
                items[item.id] = item;
            }
        }
    }
}

// Appends to the caller's list without clearing it, unlike brushCommandItems. Only a missing
// library gives false; a library without sets gives true and adds nothing.
bool TpBrushLibraryManager::brushSetList(std::vector<BrushSetEntry>& entries) const {
    if (!m_library) {
        return false;
    }
    for (std::size_t s = 0; s < brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = brushSet(s);
        if (!set) {
            continue;
        }
        BrushSetEntry entry;
        // This is the index in the library, which can differ from the position in entries: if set
        // 1 cannot be fetched, set 2 becomes the second entry but keeps index 2.
        entry.index = s;
        entry.name = set->name;
        entry.displayName = brushSetDisplayName(s);
        for (std::size_t b = 0; b < set->brushCount(); ++b) {
            if (om::RefPtr<BrushPreset> brush = set->brushAt(b)) {
                // The id here is the brush's command number as the map gives it, without the
                // conversion in fillBrushCommandItem.
                entry.items.push_back({std::int32_t(commandOf(brush->getId())), brushDisplayName(*brush),
                                       IString(kCommandIcon)});
            }
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

bool TpBrushLibraryManager::mediaTypeIs(std::uint32_t command, std::int32_t mediaType) const {
    om::RefPtr<BrushPreset> brush = brushForCommand(command);
    return brush && brush->getMediaType() == mediaType;
}

bool TpBrushLibraryManager::isCommandInCurrentSet(std::uint32_t command) const {
    om::RefPtr<BrushPreset> brush = brushForCommand(command);
    if (!brush) {
        return false;
    }
    // No test of m_library is needed, because brushForCommand finds a brush only when the library
    // is there.
    om::RefPtr<BrushPresetSet> set = m_library->currentBrushSet();
    return set && set->containsBrush(brush->getId());
}
