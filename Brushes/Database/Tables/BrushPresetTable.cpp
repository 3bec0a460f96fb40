/*
 * Keeps the presets of one SQLite table in the file and in memory. load turns stored rows into
 * presets and passes them to addPreset, which puts them in a list in load order and in a map by
 * key; a cached preset points back at its table until release clears that pointer. A new row
 * begins as a key-only row from insertRow, and BrushPresetRows writes its values afterwards.
 * rewrite and resetFromDefaults write from presets held in memory, so the table they read from has
 * to be loaded first.
 */
#include "Brushes/Database/Tables/BrushPresetTable.h"

#include <sqlite3.h>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"
#include "Brushes/Database/Tables/BrushPresetRows.h"
#include "Brushes/Database/Tables/LegacyBrushNames.h"
#include "Brushes/Presets/BrushPreset.h"

namespace {

// The current layout (version 103), column by column in stored order.
const char16_t* const kColumns[] = {
    u"[id] STRING PRIMARY KEY COLLATE NOCASE",
    u"[stampBlendType] INTEGER DEFAULT 0",
    u"[strokeBlendMode] INTEGER DEFAULT 0",
    u"[angle] REAL DEFAULT 0",
    u"[flowJitter] REAL DEFAULT 0",
    u"[strokeOpacityJitter] REAL DEFAULT 0",
    u"[radiusJitter] REAL DEFAULT 0",
    u"[rotationJitter] REAL DEFAULT 0",
    u"[maximumFlow] REAL DEFAULT 0",
    u"[maximumFlowRange] REAL DEFAULT 0",
    u"[maximumRadius] REAL DEFAULT 0",
    u"[maximumRadiusRange] REAL DEFAULT 0",
    u"[minimumFlow] REAL DEFAULT 0",
    u"[minimumFlowRange] REAL DEFAULT 0",
    u"[minimumRadius] REAL DEFAULT 0",
    u"[minimumRadiusRange] REAL DEFAULT 0",
    u"[minimumStrokeOpacity] REAL DEFAULT 0",
    u"[maximumStrokeOpacity] REAL DEFAULT 0",
    u"[spacingNoise] REAL DEFAULT 0",
    u"[hardness] REAL DEFAULT 1",
    u"[rotateToStroke] INTEGER DEFAULT 0",
    u"[spacingBias] REAL DEFAULT 0",
    u"[squish] REAL DEFAULT 0",
    u"[useStrokeTimer] BOOL DEFAULT 0",
    u"[scaleSaturation] BOOL DEFAULT 0",
    u"[textureType] INTEGER DEFAULT 0",
    u"[texture] STRING",
    u"[thumbnail] STRING",
    u"[state] STRING DEFAULT common",
    u"[stamp1] BLOB",
    u"[stamp2] BLOB",
    u"[stamp3] BLOB",
    u"[stamp4] BLOB",
    u"[stamp5] BLOB",
    u"[extraParams] STRING",
    u"[tier] INTEGER DEFAULT 0",
    u"[isReserved] BOOL DEFAULT 0",
    u"[mediaType] INTEGER DEFAULT 0",
    u"[autoCleanStrokeTip] BOOL DEFAULT 0",
    u"[metaParams] STRING",
    u"[personalizedName] STRING",
    u"[useTextureIcon] BOOL DEFAULT 0",
    u"[subImageOpacity] REAL DEFAULT 1",
    u"[subMediaType] INTEGER DEFAULT 0",
    u"[customizable] BOOL DEFAULT 0",
    u"[tiltFactor] REAL DEFAULT 1",
    u"[usePaperTexture] BOOL DEFAULT 0",
    u"[isPaperTextureEachTip] BOOL DEFAULT 1",
    u"[isPaperTextureInvert] BOOL DEFAULT 0",
    u"[paperTextureScale] REAL DEFAULT 1",
    u"[paperTextureBrightness] REAL DEFAULT 0",
    u"[paperTextureContrast] REAL DEFAULT 0",
    u"[paperTextureBlendMode] INTEGER DEFAULT 100",
    u"[minimumPaperTextureDepth] REAL DEFAULT 1",
    u"[maximumPaperTextureDepth] REAL DEFAULT 1",
    u"[paperTextureDepthJitter] REAL DEFAULT 0",
    u"[isPaperTextureOffsetJitter] BOOL DEFAULT 0",
    u"[paperTexture] STRING",
    u"[useHardnessEdge] BOOL DEFAULT 1",
};
// The 59 columns are 46 followed by the 13 that upgrade appends, in the same order. The order
// matters because copyRowsFrom pairs columns by position, so a created table and an upgraded one
// must agree.
static_assert(sizeof kColumns / sizeof kColumns[0] == 59);

omString::IString columnText() {
    omString::IString text;
    for (const char16_t* column : kColumns) {
        if (!text.isEmpty()) {
            text.append(u",                ");
        }
        text.append(column);
    }
    return text;
}

}  // namespace

BrushPresetTable::BrushPresetTable() {
    static const omString::IString text = columnText();
    setColumnDefinitions(text.c_str());
}

void BrushPresetTable::release(BrushPreset* preset) {
    // A preset that another table has taken over through its addPreset names that table and must
    // keep it, so only a pointer to this table is cleared. A second call for the same preset does
    // nothing.
    if (preset != nullptr && preset->getTable() == this) {
        preset->setTable(nullptr);
    }
}

void BrushPresetTable::clearCache() {
    // List and map can differ: when two presets share a key, the list keeps both and the map only
    // the later one. The pointers are cleared before the containers, because a preset held
    // elsewhere outlives them.
    for (const auto& preset : m_presets) {
        release(preset.get());
    }
    for (const auto& entry : m_presetsByKey) {
        release(entry.second.get());
    }
    m_presets.clear();
    m_presetsByKey.clear();
}

omString::IString BrushPresetTable::keyOf(const BrushPreset& preset) const {
    // Version 8 gives the legacy id, version 100 or 103 the id. Without a database the legacy id
    // is used too.
    const bool current = database() != nullptr && database()->userVersion() >= 100;
    return current ? preset.getId() : preset.getLegacyId();
}

bool BrushPresetTable::load(std::uint32_t) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name()));
    if (!statement.ok()) {
        return false;
    }
    const int version = db->userVersion();
    while (statement.step() == SQLITE_ROW) {
        om::RefPtr<BrushPreset> preset(new BrushPreset(this));
        // The version is the same for all rows, so an unsupported one stops at the first row,
        // before this call has cached anything. A table without rows does not get here and loads
        // as a success at any version.
        if (version != 7 && version != 8 && version != 100 && version != 103) {
            omString::IString text;
            text.sprintf(u"Brush Table's schema (v=%d) is not supported!", version);
            BrushPresetDatabase::setLastError(text);
            preset->setTable(nullptr);
            return false;
        }
        if (BrushPresetRows::readRow(version, *preset, statement, db)) {
            preset->applyMediaTypeRules();
            addPreset(preset.get(), 2);
        } else {
            preset->setTable(nullptr);
        }
    }
    return true;
}

int BrushPresetTable::rewrite(BrushPresetConversionContext& context) {
    if (database() == nullptr) {
        return 1;
    }
    // After the drop, this table's old rows survive only in m_presets. A later failure restores
    // nothing here, so undoing the drop is left to the caller's transaction.
    if (!dropTable() || !createTable()) {
        return 1;
    }
    std::map<omString::IString, om::RefPtr<BrushPreset>> byId;
    for (const auto& preset : m_presets) {
        // insertRow goes first: it gives an id to a preset that has none, and byId is keyed by
        // that id. Ids that differ only in case collide here, because the primary key compares
        // without case, and the rewrite then returns 1.
        if (!insertRow(preset.get()) || !BrushPresetRows::prepareForRewrite(*preset, context) ||
            !BrushPresetRows::writeParameters(*preset) || !BrushPresetRows::writeStamps(*preset)) {
            return 1;
        }
        byId[preset->getId()] = preset;
    }
    m_presetsByKey.swap(byId);
    return 0;
}

bool BrushPresetTable::upgrade(int fromVersion, int toVersion) {
    if (fromVersion != 100 || toVersion != 103) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    // Each definition ends in a semicolon because addColumns puts it last in its statement. ALTER
    // TABLE appends, so this order reproduces the last 13 entries of kColumns.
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
    // Rows whose texture is NULL stay as they are, since a comparison with NULL is not true in
    // SQL.
    return runStatement(sqlText(u"UPDATE [", name(), u"] SET [textureType]=0 WHERE [textureType] != 0 AND [texture]=''"));
}

om::RefPtr<BrushPreset> BrushPresetTable::findPreset(const omString::IString& key) const {
    auto found = m_presetsByKey.find(key);
    return found != m_presetsByKey.end() ? found->second : nullptr;
}

bool BrushPresetTable::addPreset(BrushPreset* preset, int flags) {
    if (preset == nullptr) {
        return false;
    }
    om::RefPtr<BrushPreset> held(preset);
    preset->setTable(this);
    // The row is inserted before the preset is cached, because insertRow may give it the id that
    // keyOf then reads. With flags 3 a failed insert leaves the cache unchanged.
    if ((flags & 1) != 0 && (database() == nullptr || !insertRow(preset))) {
        return false;
    }
    if ((flags & 2) != 0) {
        if (database() == nullptr) {
            return false;
        }
        m_presets.push_back(held);
        m_presetsByKey[keyOf(*preset)] = held;
    }
    return true;
}

bool BrushPresetTable::removePreset(const omString::IString& key, int flags) {
    if (key.isEmpty()) {
        return false;
    }
    auto found = m_presetsByKey.find(key);
    if ((flags & 1) != 0) {
        if (database() == nullptr) {
            return false;
        }
        if (found != m_presetsByKey.end() && !deleteRowsWhere(key, u"id")) {
            return false;
        }
    }
    if ((flags & 2) != 0) {
        // The object the key names leaves the list; below version 100 its id is not the key.
        auto same = m_presets.end();
        if (found != m_presetsByKey.end()) {
            for (auto it = m_presets.begin(); it != m_presets.end(); ++it) {
                if (it->get() == found->second.get()) {
                    same = it;
                    break;
                }
            }
        }
        // Reached without a result when the key is not in the map or its object is not in the
        // list. At version 8 this lets an id find a preset that is cached under its legacy id.
        if (same == m_presets.end()) {
            for (auto it = m_presets.begin(); it != m_presets.end(); ++it) {
                if ((*it)->getId() == key) {
                    same = it;
                    break;
                }
            }
        }
        if (same != m_presets.end()) {
            // The extra reference keeps the object alive after the erase, so it can still be
            // compared and released. If the map entry is the same object, the release further down
            // handles it.
            om::RefPtr<BrushPreset> gone = *same;
            m_presets.erase(same);
            if (found == m_presetsByKey.end() || found->second.get() != gone.get()) {
                release(gone.get());
            }
        }
        if (found != m_presetsByKey.end()) {
            release(found->second.get());
            m_presetsByKey.erase(found);
        }
    }
    return true;
}

bool BrushPresetTable::insertRow(BrushPreset* preset) {
    if (database() == nullptr || preset == nullptr || name().isEmpty()) {
        return false;
    }
    omString::IString id = preset->getId();
    // For an empty id the name decides: Pencils_Hard becomes Hard Pencil, and a name the legacy
    // table does not know is used as the id itself.
    if (id.isEmpty()) {
        const omString::IString legacyName = preset->getName();
        if (legacyName.isEmpty()) {
            return false;
        }
        id = legacyBrushName(legacyName);
        if (id.isEmpty()) {
            id = legacyName;
        }
    }
    if (!insertKey(id, u"id")) {
        return false;
    }
    // Set only after the insert, so a refused key leaves the preset as it was.
    preset->setId(id);
    return true;
}

bool BrushPresetTable::reloadPreset(BrushPreset* preset) {
    BrushPresetDatabase* db = database();
    if (db == nullptr || preset == nullptr) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name(), u" WHERE [id]==@brushId"));
    // One step is enough, as id is the primary key. A missing row gives false and leaves the
    // preset unread, while a missing table gives true above.
    if (!statement.ok() || sqlBindString(statement, 1, preset->getId(), db) != SQLITE_OK ||
        statement.step() != SQLITE_ROW) {
        return false;
    }
    return BrushPresetRows::readRowV100(*preset, statement, db);
}

bool BrushPresetTable::resetFromDefaults(BrushPresetTable& source, int flags) {
    if (database() == nullptr || !source.isFactoryDefaults()) {
        return false;
    }
    if ((flags & 1) != 0) {
        if (!deleteAllRows() || !createTable()) {
            return false;
        }
        for (const auto& preset : source.m_presets) {
            if (!insertRow(preset.get()) || !BrushPresetRows::writeToTable(*preset, this, false)) {
                return false;
            }
        }
    }
    if ((flags & 2) != 0) {
        // Values are copied into the existing objects, so pointers to them held elsewhere stay
        // valid. A preset without a match in source keeps its values, and none is added or
        // removed.
        for (const auto& preset : m_presets) {
            if (om::RefPtr<BrushPreset> from = source.findPreset(preset->getId())) {
                preset->copyFrom(from.get(), false, false, BrushPreset::kCopyAll);
            }
        }
    }
    return true;
}
