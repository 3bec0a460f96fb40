#include "Brushes/Database/Tables/BrushPresetTable.h"

#include <algorithm>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"

void BrushPresetTable::clearCache() {
    m_presets.clear();
    m_presetsByKey.clear();
}

bool BrushPresetTable::load(std::uint32_t) {
    return database() != nullptr;
}

bool BrushPresetTable::upgrade(int fromVersion, int toVersion) {
    if (fromVersion != 100 || toVersion != 103) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    static const char16_t* const kPaperTextureColumns[] = {
        u"[usePaperTexture] BOOL DEFAULT 0;",        u"[isPaperTextureEachTip] BOOL DEFAULT 1;",
        u"[isPaperTextureInvert] BOOL DEFAULT 0;",   u"[paperTextureScale] REAL DEFAULT 1;",
        u"[paperTextureBrightness] REAL DEFAULT 0;", u"[paperTextureContrast] REAL DEFAULT 0;",
        u"[paperTextureBlendMode] INTEGER DEFAULT 100;", u"[minimumPaperTextureDepth] REAL DEFAULT 1;",
        u"[maximumPaperTextureDepth] REAL DEFAULT 1;", u"[paperTextureDepthJitter] REAL DEFAULT 0;",
        u"[isPaperTextureOffsetJitter] BOOL DEFAULT 0;", u"[paperTexture] STRING;",
        u"[useHardnessEdge] BOOL DEFAULT 1;"};
    if (!addColumns(kPaperTextureColumns, 13)) {
        return false;
    }
    return runStatement(sqlText(u"UPDATE [", name(), u"] SET [textureType]=0 WHERE [textureType] != 0 AND [texture]=''"));
}

om::RefPtr<BrushPreset> BrushPresetTable::findBrush(const omString::IString& id) const {
    auto found = m_presetsByKey.find(id);
    return found != m_presetsByKey.end() ? found->second : nullptr;
}

bool BrushPresetTable::addPreset(BrushPreset* preset, int flags) {
    if (preset == nullptr) {
        return false;
    }
    if ((flags & 1) != 0 && !insertRow(preset)) {
        return false;
    }
    if ((flags & 2) != 0) {
        om::RefPtr<BrushPreset> held(preset);
        preset->setTable(this);
        m_presets.push_back(held);
        m_presetsByKey[preset->getId()] = held;
    }
    return true;
}

bool BrushPresetTable::removePreset(const omString::IString& id, int flags) {
    if ((flags & 1) != 0 && !deleteRowsWhere(id, u"id")) {
        return false;
    }
    if ((flags & 2) != 0) {
        m_presetsByKey.erase(id);
        m_presets.erase(std::remove_if(m_presets.begin(), m_presets.end(),
                                       [&](const auto& preset) { return preset->getId() == id; }),
                        m_presets.end());
    }
    return true;
}

bool BrushPresetTable::insertRow(BrushPreset* preset) {
    if (preset == nullptr || database() == nullptr || !exists()) {
        return false;
    }
    SqlSavepoint savepoint(database()->handle());
    if (!savepoint.ok() || !insertKey(preset->getId(), u"id") || !preset->writeToTable(this, true)) {
        return false;
    }
    return savepoint.release();
}

bool BrushPresetTable::reloadBrush(BrushPreset* preset) {
    return preset != nullptr && database() != nullptr && !exists();
}
