#pragma once
// A brush set: one row of a set table with its brushes in display order. Each item names a brush by
// id, carries an order value and caches the preset once it has been looked up. Positions are
// 0-based; counts are the number of items before the operation.

#include <map>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Brushes/Presets/BrushPreset.h"

class BrushPresetTableBase;
class BrushPresetConversionContext;

class BrushPresetSet : public om::ReferenceCount {
public:
    class BrushItemInfo : public om::ReferenceCount {
    public:
        omString::IString brushId;
        double index = 0;
        om::RefPtr<BrushPreset> preset;
    };
    using Item = om::RefPtr<BrushItemInfo>;

    BrushPresetSet(const omString::IString& uuid, const omString::IString& name, double index,
                   const omString::IString& personalizedName);
    // Shares the item objects of the other set.
    BrushPresetSet(const BrushPresetSet& other);
    BrushPresetSet& operator=(const BrushPresetSet&) = delete;

    // A new set with the same properties and table and copies of the items.
    om::RefPtr<BrushPresetSet> clone() const;
    void copyProperties(const BrushPresetSet& other);

    // The set takes over the caller's reference (the holder is cleared).
    void appendBrush(om::RefPtr<BrushPreset>& preset);
    void addBrushId(const omString::IString& id, double index);
    bool insertBrush(BrushPreset* preset, int position, double index);
    void setBrushIndex(const omString::IString& id, double index);
    bool replaceBrush(om::RefPtr<BrushPreset>& preset);
    void setBrushAt(std::size_t position, om::RefPtr<BrushPreset>& preset);
    bool removeBrushAt(int position);
    bool removeBrush(const omString::IString& id);
    bool moveBrush(const omString::IString& id, int position);
    void clearBrushes();
    void sortBrushes();

    bool containsBrush(const omString::IString& id) const { return itemsById.count(id) != 0; }
    int indexOfBrush(const omString::IString& id) const;
    // The item's preset, looked up through the set's library on first use (again while not found).
    om::RefPtr<BrushPreset> brushAt(std::size_t position);
    om::RefPtr<BrushPreset> brushById(const omString::IString& id);
    Item itemById(const omString::IString& id) const;
    std::size_t brushCount() const { return items.size(); }

    void renameBrushIds(const BrushPresetConversionContext& context);
    bool save();

    std::int32_t id = 0;
    omString::IString name;
    omString::IString uuid;
    omString::IString state;
    std::int32_t tier = 20;
    double index = 0;
    std::int32_t op = 0;
    omString::IString personalizedName;
    std::vector<Item> items;
    std::map<omString::IString, Item> itemsById;
    BrushPresetTableBase* table = nullptr;

private:
    om::RefPtr<BrushPreset> loadBrush(BrushItemInfo& item);
    void store(const Item& item) { itemsById[item->brushId] = item; }
};
