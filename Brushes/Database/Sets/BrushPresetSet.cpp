/*
 * Keeps a set's brushes in two containers that share the same item objects: items holds the
 * display order, and itemsById finds an item by brush id. Code that adds, removes or renames an
 * item has to change both. Presets are loaded on demand through the owning table's library, so an
 * item may hold nothing but an id and an order value. Order values are separate from positions:
 * inserting or moving a brush leaves those of the other items as they were.
 */
#include "Brushes/Database/Sets/BrushPresetSet.h"

#include <algorithm>

#include "Brushes/Database/Library/BrushPresetConversionContext.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sets/BrushPresetSetTable.h"

BrushPresetSet::BrushPresetSet(const omString::IString& setUuid, const omString::IString& setName, double setIndex,
                               const omString::IString& setPersonalizedName)
    : name(setName), uuid(setUuid), state(u"[common]"), index(setIndex), personalizedName(setPersonalizedName) {}

// The vector and the map copy references, so an index or preset changed through one set shows in
// the other; clone() gives separate items.
BrushPresetSet::BrushPresetSet(const BrushPresetSet& other)
    : om::ReferenceCount(),
      id(other.id),
      name(other.name),
      uuid(other.uuid),
      state(other.state),
      tier(other.tier),
      index(other.index),
      op(other.op),
      personalizedName(other.personalizedName),
      items(other.items),
      itemsById(other.itemsById),
      table(other.table) {}

om::RefPtr<BrushPresetSet> BrushPresetSet::clone() const {
    om::RefPtr<BrushPresetSet> copy(new BrushPresetSet(uuid, name, index, personalizedName));
    copy->copyProperties(*this);
    // copyProperties leaves the table out, and without it the copy could neither look up presets
    // nor save itself.
    copy->table = table;
    for (const Item& item : items) {
        Item fresh(new BrushItemInfo());
        fresh->brushId = item->brushId;
        fresh->index = item->index;
        fresh->preset = item->preset;
        copy->items.push_back(fresh);
        copy->store(fresh);
    }
    return copy;
}

void BrushPresetSet::copyProperties(const BrushPresetSet& other) {
    id = other.id;
    state = other.state;
    tier = other.tier;
    uuid = other.uuid;
    name = other.name;
    index = other.index;
    op = other.op;
    personalizedName = other.personalizedName;
}

void BrushPresetSet::appendBrush(om::RefPtr<BrushPreset>& preset) {
    if (!preset) {
        return;
    }
    Item item(new BrushItemInfo());
    item->brushId = preset->getId();
    item->preset = preset;
    // Taken before the push, so the values are 1-based: the third brush gets 3.
    item->index = static_cast<double>(items.size() + 1);
    items.push_back(item);
    store(item);
    preset.reset();
}

void BrushPresetSet::addBrushId(const omString::IString& brushId, double itemIndex) {
    Item item(new BrushItemInfo());
    item->brushId = brushId;
    // Zero or a negative value asks for the next number: with two items present, -1 gives 3.
    item->index = itemIndex > 0 ? itemIndex : static_cast<double>(items.size() + 1);
    items.push_back(item);
    store(item);
}

bool BrushPresetSet::insertBrush(BrushPreset* preset, int position, double itemIndex) {
    const int count = static_cast<int>(items.size());
    if (preset == nullptr || position < -1 || position > count) {
        return false;
    }
    if (position == -1) {
        position = count;
    }
    Item item(new BrushItemInfo());
    item->brushId = preset->getId();
    item->preset = preset;
    // The items behind keep their values: inserting at position 1 into 1, 2, 3 gives 1, 2, 2, 3,
    // and the stable sort in sortBrushes keeps the new item ahead of its equal.
    item->index = itemIndex > 0 ? itemIndex : static_cast<double>(position + 1);
    items.insert(items.begin() + position, item);
    store(item);
    return true;
}

void BrushPresetSet::setBrushIndex(const omString::IString& brushId, double itemIndex) {
    if (brushId.isEmpty()) {
        return;
    }
    auto found = itemsById.find(brushId);
    if (found != itemsById.end()) {
        // The value changes in place without reordering items; that takes a call of sortBrushes.
        found->second->index = itemIndex;
        return;
    }
    Item item(new BrushItemInfo());
    item->brushId = brushId;
    item->index = itemIndex;
    items.push_back(item);
    store(item);
}

bool BrushPresetSet::replaceBrush(om::RefPtr<BrushPreset>& preset) {
    if (!preset) {
        return false;
    }
    bool replaced = false;
    const omString::IString brushId = preset->getId();
    if (itemsById.count(brushId) != 0) {
        for (const Item& item : items) {
            if (item->brushId == brushId) {
                item->preset = preset;
                replaced = true;
                break;
            }
        }
    }
    // The holder is emptied even when no item matched, so a caller that still needs the preset
    // after false must keep its own reference.
    preset.reset();
    return replaced;
}

// Swaps only the cached preset: the item keeps its brushId, its order value and its key in
// itemsById. The holder is cleared even when the position is out of range.
void BrushPresetSet::setBrushAt(std::size_t position, om::RefPtr<BrushPreset>& preset) {
    if (position < items.size()) {
        items[position]->preset = preset;
    }
    preset.reset();
}

bool BrushPresetSet::removeBrushAt(int position) {
    const int count = static_cast<int>(items.size());
    if (position == -1) {
        if (count == 0) {
            return false;
        }
        position = count - 1;
    }
    if (position < 0 || position >= count) {
        return false;
    }
    // This reference keeps the item, and with it the brushId used as the map key below, alive
    // while both containers let go of it.
    const Item item = items[static_cast<std::size_t>(position)];
    items.erase(items.begin() + position);
    itemsById.erase(item->brushId);
    return true;
}

bool BrushPresetSet::removeBrush(const omString::IString& brushId) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if ((*it)->brushId == brushId) {
            items.erase(it);
            break;
        }
    }
    itemsById.erase(brushId);
    return true;
}

// The position names a gap in the order before the move, so both from and from + 1 mean the
// present place. An unknown brush counts as success.
bool BrushPresetSet::moveBrush(const omString::IString& brushId, int position) {
    const int count = static_cast<int>(items.size());
    if (position > count || position < -1) {
        return false;
    }
    if (position == -1) {
        position = count;
    }
    const int from = indexOfBrush(brushId);
    if (from < 0 || position == from || position == from + 1) {
        return true;
    }
    const Item item = items[static_cast<std::size_t>(from)];
    items.insert(items.begin() + position, item);
    // Inserting first shifts the old entry when the target lies before it. In A B C D, moving A to
    // 3 gives A B C A D and erases 0; moving D to 1 gives A D B C D and erases 4.
    items.erase(items.begin() + (position > from ? from : from + 1));
    return true;
}

void BrushPresetSet::clearBrushes() {
    items.clear();
    itemsById.clear();
}

void BrushPresetSet::sortBrushes() {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a->index < b->index; });
}

int BrushPresetSet::indexOfBrush(const omString::IString& brushId) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->brushId == brushId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

om::RefPtr<BrushPreset> BrushPresetSet::loadBrush(BrushItemInfo& item) {
    if (item.preset) {
        return item.preset;
    }
    BrushPresetDatabase* db = table != nullptr ? table->database() : nullptr;
    if (db == nullptr) {
        return nullptr;
    }
    om::RefPtr<BrushPreset> found = db->findBrush(item.brushId);
    // The parent library is asked only when the set's own library lacks the brush, so the own one
    // wins.
    if (!found && db->parentLibrary() != nullptr) {
        found = db->parentLibrary()->findBrush(item.brushId);
    }
    item.preset = found;
    return found;
}

om::RefPtr<BrushPreset> BrushPresetSet::brushAt(std::size_t position) {
    return position < items.size() ? loadBrush(*items[position]) : nullptr;
}

om::RefPtr<BrushPreset> BrushPresetSet::brushById(const omString::IString& brushId) {
    auto found = itemsById.find(brushId);
    return found != itemsById.end() ? loadBrush(*found->second) : nullptr;
}

BrushPresetSet::Item BrushPresetSet::itemById(const omString::IString& brushId) const {
    auto found = itemsById.find(brushId);
    return found != itemsById.end() ? found->second : nullptr;
}

void BrushPresetSet::renameBrushIds(const BrushPresetConversionContext& context) {
    for (const Item& item : items) {
        omString::IString renamed;
        if (!context.brushIdFor(item->brushId, renamed)) {
            continue;
        }
        // The old key must go before brushId changes, since the key is taken from it. Only the map
        // is altered, so the loop over items stays valid.
        itemsById.erase(item->brushId);
        item->brushId = renamed;
        // The cached preset was found under the old id; dropping it makes the next access look up
        // the new one.
        item->preset.reset();
        store(item);
    }
}

bool BrushPresetSet::save() {
    auto* setTable = dynamic_cast<BrushPresetSetTable*>(table);
    return setTable != nullptr && setTable->updateSet(this);
}
