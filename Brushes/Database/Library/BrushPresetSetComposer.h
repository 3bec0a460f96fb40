#pragma once
// The composed list of brush sets that a factory library with a user library shows: the factory sets
// with the user's op-coded rows applied. This holds the list and the operations the library's access
// layer asks of it; composing the list and editing through it come with the set editing.

#include <vector>

#include "Brushes/Database/Sets/BrushPresetSet.h"

class BrushPresetDatabase;

class BrushPresetSetComposer {
public:
    void attach(BrushPresetDatabase* factory, BrushPresetDatabase* user);
    void reset();

    std::size_t setCount() const { return m_sets.size(); }
    om::RefPtr<BrushPresetSet> setAt(std::size_t i) const { return i < m_sets.size() ? m_sets[i] : nullptr; }
    om::RefPtr<BrushPresetSet> findSetByName(const omString::IString& name) const;
    om::RefPtr<BrushPresetSet> findSetByUuid(const omString::IString& uuid) const;
    // Writes a composed set into the user set table; false when no composed set has its uuid.
    bool saveSet(BrushPresetSet* set);
    // The composed sets hold the preset in place of the object with the same id.
    void refreshBrush(BrushPreset* preset);
    std::vector<om::RefPtr<BrushPresetSet>>& sets() { return m_sets; }

private:
    BrushPresetDatabase* m_factory = nullptr;
    BrushPresetDatabase* m_user = nullptr;
    std::vector<om::RefPtr<BrushPresetSet>> m_sets;
};
