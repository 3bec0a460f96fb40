#pragma once
// A brush table ("Brush", "BrushFactoryDefaults", "CustomBrush", "CustomBrushDefaults"): the presets of
// the table in load order with a lookup by id, and the version 100 to 103 upgrade of its columns.
//
// Reading rows into presets, the column list of a new table and the row writers come with the preset
// record; until then load reads no rows and a row is written only into a table that exists.

#include <map>
#include <vector>

#include "Brushes/Database/Tables/BrushPresetTableBase.h"

class BrushPresetTable : public BrushPresetTableBase {
public:
    BrushPresetTable() = default;
    ~BrushPresetTable() override { clearCache(); }

    void clearCache() override;
    bool load(std::uint32_t tier = 0) override;
    bool upgrade(int fromVersion, int toVersion) override;

    om::RefPtr<BrushPreset> findBrush(const omString::IString& id) const;
    std::size_t presetCount() const { return m_presets.size(); }
    om::RefPtr<BrushPreset> presetAt(std::size_t i) const { return i < m_presets.size() ? m_presets[i] : nullptr; }
    // Phase 1 writes a new row for the preset, phase 2 caches it (the table becomes its table).
    bool addPreset(BrushPreset* preset, int flags);
    // Phase 1 deletes the preset's row, phase 2 drops it from the cache.
    bool removePreset(const omString::IString& id, int flags);
    bool insertRow(BrushPreset* preset);
    // Reads the preset's values back from its row.
    bool reloadBrush(BrushPreset* preset);

private:
    std::vector<om::RefPtr<BrushPreset>> m_presets;
    std::map<omString::IString, om::RefPtr<BrushPreset>> m_presetsByKey;
};
