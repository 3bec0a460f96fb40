#pragma once
// A brush table ("Brush", "BrushFactoryDefaults", "CustomBrush", "CustomBrushDefaults"): every preset of
// the table in load order with a lookup by key (the id from version 100 on, the legacy id below), the
// rows of the four stored layouts read into presets, the current layout created, the version 100 to
// 103 upgrade in place and the rewrite of a version 7 or 8 table in the current layout.
//
// The table drops its claim on every preset it lets go of (clearCache, removal, destruction), so a
// preset kept by a brush tool never points at a table that is gone.

#include <map>
#include <vector>

#include "Brushes/Database/Tables/BrushPresetTableBase.h"

class BrushPresetTable : public BrushPresetTableBase {
public:
    BrushPresetTable();
    ~BrushPresetTable() override { clearCache(); }

    void clearCache() override;
    int rewrite(BrushPresetConversionContext& context) override;
    bool load(std::uint32_t tier = 0) override;
    bool upgrade(int fromVersion, int toVersion) override;

    om::RefPtr<BrushPreset> findPreset(const omString::IString& key) const;
    std::size_t presetCount() const { return m_presets.size(); }
    // Null at or beyond presetCount.
    om::RefPtr<BrushPreset> presetAt(std::size_t i) const { return i < m_presets.size() ? m_presets[i] : nullptr; }
    // Phase 1 inserts the preset's key row, phase 2 caches it; the preset belongs to this table after.
    bool addPreset(BrushPreset* preset, int flags);
    // Phase 1 deletes the rows of a cached key, phase 2 drops the preset from the cache.
    bool removePreset(const omString::IString& key, int flags);
    // The key row of the preset; an id-less legacy preset receives its current brush name as id.
    bool insertRow(BrushPreset* preset);
    // Reads the preset's values back from its row (columns of version 100 only).
    bool reloadPreset(BrushPreset* preset);
    // Refills this table from a factory-defaults table: phase 1 the rows, phase 2 the cached values.
    bool resetFromDefaults(BrushPresetTable& source, int flags);

    // The key a preset is cached under in this table's library.
    omString::IString keyOf(const BrushPreset& preset) const;

private:
    void release(BrushPreset* preset);

    std::vector<om::RefPtr<BrushPreset>> m_presets;
    std::map<omString::IString, om::RefPtr<BrushPreset>> m_presetsByKey;
};
