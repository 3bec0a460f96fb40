#include "Brushes/Database/Library/BrushPresetSetComposer.h"

#include "Brushes/Database/Library/BrushPresetDatabase.h"

void BrushPresetSetComposer::attach(BrushPresetDatabase* factory, BrushPresetDatabase* user) {
    m_factory = factory;
    m_user = user;
}

void BrushPresetSetComposer::reset() {
    m_sets.clear();
    m_factory = nullptr;
    m_user = nullptr;
}

om::RefPtr<BrushPresetSet> BrushPresetSetComposer::findSetByName(const omString::IString& name) const {
    for (const auto& set : m_sets) {
        if (set->name == name) {
            return set;
        }
    }
    return nullptr;
}

om::RefPtr<BrushPresetSet> BrushPresetSetComposer::findSetByUuid(const omString::IString& uuid) const {
    for (const auto& set : m_sets) {
        if (set->uuid == uuid) {
            return set;
        }
    }
    return nullptr;
}

bool BrushPresetSetComposer::saveSet(BrushPresetSet* set) {
    if (set == nullptr || m_user == nullptr) {
        return false;
    }
    om::RefPtr<BrushPresetSet> composed = findSetByUuid(set->uuid);
    if (!composed) {
        return false;
    }
    BrushPresetSetTable* userSets = m_user->setTable(false);
    // Rows for factory sets that the user changes are written by the set editing; here only the
    // user's own rows are updated.
    return userSets->setByUuid(set->uuid) != nullptr && userSets->writeRow(set, true);
}

void BrushPresetSetComposer::refreshBrush(BrushPreset* preset) {
    if (preset == nullptr) {
        return;
    }
    const omString::IString id = preset->getId();
    for (const auto& set : m_sets) {
        for (const auto& item : set->items) {
            if (item->brushId == id) {
                item->preset = preset;
            }
        }
    }
}
