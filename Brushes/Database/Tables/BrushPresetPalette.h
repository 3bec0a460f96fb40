#pragma once
// A favourites table ("BrushFavorites" and its factory twin): brush ids with 1-based positions and a
// tier. The library works with the rows of one tier; a converted library holds its palette once for
// each of the tiers 0, 10 and 20. Edits change memory, save through the library, and undo the
// memory change when the save fails.

#include <vector>

#include "Brushes/Database/Tables/BrushPresetTableBase.h"

class BrushPresetPalette : public BrushPresetTableBase {
public:
    class Item : public om::ReferenceCount {
    public:
        Item() = default;
        Item(const omString::IString& id, std::int32_t index, std::int32_t itemTier)
            : brushId(id), paletteIndex(index), tier(itemTier) {}
        omString::IString brushId;
        std::int32_t paletteIndex = 0;
        std::int32_t tier = 0;
    };
    using Items = std::vector<om::RefPtr<Item>>;

    BrushPresetPalette();
    ~BrushPresetPalette() override { clearCache(); }

    void clearCache() override { m_items.clear(); }
    bool load(std::uint32_t tier) override;
    int rewrite(BrushPresetConversionContext& context) override;
    bool readAllRows(Items& out);

    std::size_t size() const { return m_items.size(); }
    // Empty and 0 past the end.
    omString::IString brushIdAt(std::size_t position) const;
    std::int32_t paletteIndexAt(std::size_t position) const;
    bool contains(const omString::IString& brushId) const;
    const Items& items() const { return m_items; }
    std::int32_t currentTier() const { return m_currentTier; }

    bool placeBrush(const omString::IString& brushId, std::size_t position, bool replace, bool shift);
    bool moveBrush(std::size_t from, std::size_t to);
    bool setBrushes(const std::vector<omString::IString>& brushIds, int tier);
    bool copyFrom(const BrushPresetPalette& other, int flags);
    bool save() { return writeRows(m_items, this, false); }
    // The single writer: not direct goes through the library (into the user library's palette when one
    // is attached); direct replaces the rows of the table in one savepoint.
    bool writeRows(const Items& items, BrushPresetPalette* target, bool direct);

private:
    void renumber();

    Items m_items;
    std::int32_t m_currentTier = 0;
};
