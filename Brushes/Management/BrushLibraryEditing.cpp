// The brush manager's edits of brushes and sets: copies, new do-it-yourself brushes, deletions, new
// sets, moves, renames and the reset to the factory library. The library changes first; the command
// map and the command items follow only when it accepted the change.

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/CommandItemTable.h"
#include "Platform/ResourceManager.h"

using omString::IString;

namespace {

const char16_t* const kDoItYourselfName = u"Do-It-Yourself Brush";
// The leading space belongs to the text, since the suffix is appended directly to the brush name.
const char16_t* const kCopySuffix = u" copy";
const char16_t* const kSetNamePattern = u"Set %02d";
const char16_t* const kDoItYourselfIcon = u"palette_custombrush";

// Without a resource manager the key is returned, so the English texts above double as the names
// shown.
IString localized(const IString& key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

// The name the user gave takes precedence; the set's own name is only a key for localization.
IString setDisplayName(const BrushPresetSet& set) {
    return set.personalizedName.isEmpty() ? localized(set.name) : set.personalizedName;
}

// The id under which the command item table knows the brush command.
std::int32_t itemIdOf(std::uint32_t command) {
    // Applies the same conversion as fillBrushCommandItem, but needs only the number. It therefore
    // still works after the brush has left the library.
    std::uint32_t commandId = 0;
    return std::int32_t(commandIdFromBrushCommand(command, commandId) ? commandId : command);
}

}  // namespace

// Copies a brush into a set and makes the copy usable as a command. newCommand is written only on
// success, so callers must look at the result first. The finished set and brush lookups imply an
// open library, hence the direct use of m_library.
bool TpBrushLibraryManager::newBrushCopy(std::uint32_t source, std::size_t setIndex, int position, bool doItYourself,
                                         std::uint32_t& newCommand) {
    om::RefPtr<BrushPresetSet> set = brushSet(setIndex);
    om::RefPtr<BrushPreset> original = brushForCommand(source);
    if (!set || !original) {
        return false;
    }
    IString name;
    IString icon;
    if (doItYourself) {
        name = localized(kDoItYourselfName);
        icon = IString(kDoItYourselfIcon);
    } else {
        name = brushDisplayName(*original);
        // A copy of a copy collects the suffix twice, because the name starts from the one
        // currently shown.
        name += localized(kCopySuffix);
    }
    om::RefPtr<BrushPreset> copy =
        m_library->duplicateBrush(original->getId(), set->uuid, name, position, doItYourself, icon);
    if (!copy) {
        return false;
    }
    // The number must be assigned before the item is filled, because fillBrushCommandItem looks it
    // up in the map by brush id.
    newCommand = TpBrushCommandMap::instance().assignCommand(copy->getId());
    TpBrushCommandInfo item;
    fillBrushCommandItem(*copy, item);
    registerCommandItem(item);
    return true;
}

bool TpBrushLibraryManager::copyBrushAfter(std::uint32_t source, std::uint32_t& newCommand, std::size_t setIndex,
                                           std::uint32_t anchor, bool doItYourself) {
    om::RefPtr<BrushPresetSet> set = brushSet(setIndex);
    if (!set) {
        return false;
    }
    const IString anchorId = TpBrushCommandMap::instance().brushForCommand(anchor);
    const int at = anchorId.isEmpty() ? -1 : set->indexOfBrush(anchorId);
    // The copy goes right behind the anchor: an anchor at index 2 gives position 3. An anchor that
    // is not in the set has to stay -1, since adding one would turn it into position 0, the front
    // of the set.
    return newBrushCopy(source, setIndex, at < 0 ? -1 : at + 1, doItYourself, newCommand);
}

// Works like copyBrushAfter, except that the library creates the brush from a media type instead
// of duplicating one.
bool TpBrushLibraryManager::newCustomBrush(std::uint32_t mediaType, std::size_t setIndex, std::uint32_t anchor,
                                           std::uint32_t& newCommand) {
    om::RefPtr<BrushPresetSet> set = brushSet(setIndex);
    if (!set) {
        return false;
    }
    const IString anchorId = TpBrushCommandMap::instance().brushForCommand(anchor);
    const int at = anchorId.isEmpty() ? -1 : set->indexOfBrush(anchorId);
    om::RefPtr<BrushPreset> brush = m_library->newCustomBrush(mediaType, set->uuid, localized(kDoItYourselfName),
                                                              at < 0 ? -1 : at + 1, IString(kDoItYourselfIcon));
    if (!brush) {
        return false;
    }
    newCommand = TpBrushCommandMap::instance().assignCommand(brush->getId());
    TpBrushCommandInfo item;
    fillBrushCommandItem(*brush, item);
    // Items with an id of 500 or below are not registered here; the call still succeeds and
    // newCommand is set.
    if (item.id > 500) {
        registerCommandItem(item);
    }
    return true;
}

// The number is translated to an id first, and the item is removed only once the library has
// deleted the brush. A refused deletion leaves the command as it was.
bool TpBrushLibraryManager::deleteBrush(std::uint32_t command) {
    if (!m_library) {
        return false;
    }
    const IString id = TpBrushCommandMap::instance().brushForCommand(command);
    if (id.isEmpty() || !m_library->deleteBrush(id)) {
        return false;
    }
    unregisterCommandItem(itemIdOf(command));
    return true;
}

bool TpBrushLibraryManager::deleteBrushSet(std::size_t index) {
    om::RefPtr<BrushPresetSet> set = brushSet(index);
    if (!set) {
        return false;
    }
    // The ids are collected beforehand, as the brushes can no longer be listed from the library
    // once the set is gone.
    std::vector<IString> ids;
    for (std::size_t b = 0; b < set->brushCount(); ++b) {
        if (om::RefPtr<BrushPreset> brush = set->brushAt(b)) {
            ids.push_back(brush->getId());
        }
    }
    // Drops the reference behind the pointer last returned by brushSetAt. Callers must not use
    // that pointer after this call, even when the deletion fails.
    m_borrowedSet = nullptr;
    if (!m_library->deleteBrushSet(index, true)) {
        return false;
    }
    for (const IString& id : ids) {
        // The lookup works after the deletion because this method leaves the command map alone.
        unregisterCommandItem(itemIdOf(TpBrushCommandMap::instance().commandForBrush(id)));
    }
    return true;
}

bool TpBrushLibraryManager::newBrushSet(const IString& wanted, int position) {
    return m_library && m_library->addBrushSet(uniqueSetName(wanted), IString(), IString(), position, -1);
}

// Returns the wanted name if it is free, otherwise the first free numbered name. With "Inks" and
// "Set 01" in use, a request for "Inks" gives "Set 02": the wanted text is dropped and not
// extended. An empty request goes straight to the numbered names.
IString TpBrushLibraryManager::uniqueSetName(const IString& wanted) const {
    std::vector<IString> shown;
    for (std::size_t i = 0; i < brushSetCount(); ++i) {
        if (om::RefPtr<BrushPresetSet> set = brushSet(i)) {
            shown.push_back(setDisplayName(*set));
        }
    }
    // A name counts as taken if a set is displayed under it or if the library finds a set by it.
    // Both tests are needed, since a renamed or localized set shows a name other than its own.
    const auto taken = [&](const IString& name) {
        for (const IString& other : shown) {
            if (other == name) {
                return true;
            }
        }
        return m_library && m_library->findBrushSet(name);
    };
    if (!wanted.isEmpty() && !taken(wanted)) {
        return wanted;
    }
    const IString pattern = localized(kSetNamePattern);
    for (int k = 1;; ++k) {
        IString candidate;
        candidate.sprintf(pattern, k);
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

// Compares the set's own name, ignoring case, so renaming through renameBrushSet does not change
// the answer. A set that does not exist also gives false, so false alone does not prove that the
// set is the basic one.
bool TpBrushLibraryManager::isNotBasicSet(std::size_t index) const {
    om::RefPtr<BrushPresetSet> set = brushSet(index);
    return set && set->name.compareNoCase(IString(u"Basic")) != 0;
}

bool TpBrushLibraryManager::isBrushSetFull(std::size_t index) const {
    if (index >= brushSetCount()) {
        return false;
    }
    om::RefPtr<BrushPresetSet> set = brushSet(index);
    // An index past the end was answered with false above, but a set that exists and cannot be
    // fetched counts as full.
    return !set || set->brushCount() >= kBrushSetCapacity;
}

// The anchor is 64 bits wide so that -1 can mean "no anchor" beside the full range of 32-bit
// command numbers. Other negative or larger values match no brush and make the move fail.
bool TpBrushLibraryManager::moveBrush(std::uint32_t command, std::size_t targetSet, std::int64_t anchor) {
    om::RefPtr<BrushPreset> brush = brushForCommand(command);
    om::RefPtr<BrushPresetSet> target = brushSet(targetSet);
    if (!brush || !target) {
        return false;
    }
    int position = -1;
    if (anchor != -1) {
        om::RefPtr<BrushPreset> anchorBrush =
            anchor < 0 || anchor > std::int64_t(UINT32_MAX) ? nullptr : brushForCommand(std::uint32_t(anchor));
        if (!anchorBrush) {
            return false;
        }
        // The anchor's own index is passed on, not the one behind it: an anchor at index 3 gives
        // 3, where copyBrushAfter would give 4.
        position = target->indexOfBrush(anchorBrush->getId());
    }
    return m_library->moveBrush(brush->getId(), targetSet, position);
}

bool TpBrushLibraryManager::moveBrushSet(std::size_t from, std::size_t to) {
    return m_library && m_library->moveBrushSet(from, to);
}

void TpBrushLibraryManager::renameBrushSet(std::size_t index, const IString& name) {
    om::RefPtr<BrushPresetSet> set = brushSet(index);
    if (!set) {
        return;
    }
    const IString former = set->personalizedName;
    set->personalizedName = name;
    // A set that comes with its own table is saved there; otherwise the cast gives null and the
    // library supplies the table.
    auto* table = dynamic_cast<BrushPresetSetTable*>(set->table);
    if (!m_library->saveBrushSet(set.get(), table != nullptr ? table : m_library->setTable(false))) {
        // What is shown stays what the file holds.
        set->personalizedName = former;
    }
}

// Replaces the library's contents with the factory state and rebuilds the command numbers and
// items. It does nothing while m_reloading is set. If the library refuses the reset, the map and
// the items stay as they were, though the borrowed pointers are already released.
void TpBrushLibraryManager::resetBrushLibrary() {
    if (!m_library || m_reloading) {
        return;
    }
    // The items to remove are gathered first: the numbers only change once the library was reset.
    std::vector<std::int32_t> stale;
    for (std::size_t s = 0; s < brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = brushSet(s);
        for (std::size_t b = 0; set && b < set->brushCount(); ++b) {
            if (om::RefPtr<BrushPreset> brush = set->brushAt(b)) {
                TpBrushCommandInfo item;
                fillBrushCommandItem(*brush, item);
                stale.push_back(item.id);
            }
        }
    }
    // The borrowed set and default brush belong to the old contents, so they are let go before the
    // reset; pointers from brushSetAt and defaultBrush end here.
    m_borrowedSet = nullptr;
    m_borrowedDefaults = nullptr;
    if (!m_library->resetToFactoryDefaults()) {
        return;
    }
    for (std::int32_t id : stale) {
        unregisterCommandItem(id);
    }
    // Clearing comes after the stale items are removed and before the new ones are registered, so
    // that the new items are not built on the old numbering.
    TpBrushCommandMap::instance().clear();
    registerSetBrushes(*m_library, false);
}

bool TpBrushLibraryManager::saveBrush(BrushPreset* brush) {
    return brush != nullptr && m_library && m_library->saveBrush(brush, brush->getTable());
}
