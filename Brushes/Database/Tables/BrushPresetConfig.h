#pragma once
// The "Configurations" table: named text settings of one library file, all held in a cache and
// written through one value at a time. Names are case-sensitive. The one setting in use is
// "QuickBrushSet", the name of the current brush set.

#include <map>

#include "Brushes/Database/Tables/BrushPresetTableBase.h"

class BrushPresetConfig : public BrushPresetTableBase {
public:
    BrushPresetConfig();
    ~BrushPresetConfig() override { clearCache(); }

    void clearCache() override { m_values.clear(); }
    bool load(std::uint32_t tier = 0) override;

    bool getValue(const omString::IString& name, omString::IString& value) const;
    omString::IString quickBrushSet() const;
    // Phase 1 writes the value (INSERT when the cache lacks the name, else UPDATE), phase 2 caches it.
    bool setValue(const omString::IString& name, const omString::IString& value, int phases);
    bool setQuickBrushSet(const omString::IString& value, int phases) {
        return setValue(omString::IString(u"QuickBrushSet"), value, phases);
    }

private:
    std::map<omString::IString, omString::IString> m_values;
};
