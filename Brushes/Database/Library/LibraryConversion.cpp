// Whole-library operations: converting a version 7 or 8 library, bringing the contents up to date after
// loading, returning to the factory state, dropping every table, purging textures no brush uses, and
// composing the shown set list. A change that rolls back reloads the caches from the file, so memory
// never shows what the file does not hold.

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"

namespace {

// The set the migration of older brush sets gives the "Basic" set, and the factory set it stands for.
constexpr char16_t kRetiredBasicSetId[] = u"349D3148430CEF2EF328DC891787B36F";
constexpr char16_t kBasicSetId[] = u"CC2C0AE640963784A2FA03A138C65916";

// A transaction on this connection only (the caller's transaction helpers go to the deepest library).
int execOn(sqlite3* connection, const char* text) {
    if (connection == nullptr) {
        return SQLITE_MISUSE;
    }
    char* message = nullptr;
    const int result = sqlite3_exec(connection, text, nullptr, nullptr, &message);
    if (result != SQLITE_OK && message != nullptr) {
        BrushPresetDatabase::setLastError(omString::IString(message, omString::kUTF8Encoding));
    }
    sqlite3_free(message);
    return result;
}

}  // namespace

bool BrushPresetDatabase::rewriteTables() {
    m_conversion.clearMaps();
    m_conversion.setResetOnly(false);
    // Brushes first: they fill the id maps that every other table reads.
    for (BrushPresetTable* table : {&m_brushFactoryDefaults, &m_brushes}) {
        if (table->exists() && table->rewrite(m_conversion) != 0) {
            return false;
        }
    }
    for (BrushPresetTableBase* table : m_tableList) {
        if (table == &m_brushFactoryDefaults || table == &m_brushes || !table->exists()) {
            continue;
        }
        if (table->rewrite(m_conversion) != 0) {
            return false;
        }
    }
    for (BrushPresetTableBase* table : m_tableList) {
        if (table == &m_brushFactoryDefaults || table == &m_brushes || table == &m_customBrushes ||
            table == &m_customBrushDefaults) {
            continue;
        }
        if (!table->exists() && !table->createTable()) {
            return false;
        }
    }
    return writeUserVersion();
}

bool BrushPresetDatabase::upgradeContents() {
    if (m_userLibrary && !m_userLibrary->upgradeContents()) {
        return false;
    }
    bool result = true;
    if (m_connection != nullptr && m_userVersion >= 0 && m_userVersion < 100) {
        if (execOn(m_connection, "begin transaction") != SQLITE_OK) {
            return false;
        }
        result = rewriteTables() && execOn(m_connection, "commit transaction") == SQLITE_OK;
        if (!result) {
            execOn(m_connection, "rollback transaction");
        }
        // The tables rewrote their caches as they went, and converted presets still carry what only the
        // old layout stored: after a rollback as after the commit, memory is read again from the file.
        reloadFromFile();
    }
    m_currentSet.reset();
    composeSets();
    return result;
}

bool BrushPresetDatabase::resetToFactoryDefaults() {
    if (m_connection == nullptr) {
        return true;
    }
    m_currentSet.reset();
    if (m_userLibrary) {
        if (!m_userLibrary->resetToFactoryDefaults()) {
            return false;
        }
        m_currentSet.reset();
        composeSets();
        return true;
    }
    // Phase 1 touches no cache, only the names of the tables made or dropped: they are put back.
    const std::set<omString::IString> names = m_tableNames;
    auto fail = [this, &names]() {
        execOn(m_connection, "rollback transaction");
        m_tableNames = names;
        return false;
    };
    if (m_parentLibrary != nullptr) {
        // A user library: every user row goes; its factory-defaults tables and Configurations stay.
        if (execOn(m_connection, "begin transaction") != SQLITE_OK) {
            return false;
        }
        for (BrushPresetTableBase* table : std::initializer_list<BrushPresetTableBase*>{
                 &m_brushes, &m_sets, &m_map, &m_customBrushes, &m_customBrushDefaults, &m_favorites, &m_icons,
                 &m_textures}) {
            if (!table->dropTable()) {
                return fail();
            }
        }
        if (!m_config.setQuickBrushSet(omString::IString(), 1) || execOn(m_connection, "commit transaction") != SQLITE_OK) {
            return fail();
        }
        // The caches follow only once the file has changed.
        for (BrushPresetTableBase* table : std::initializer_list<BrushPresetTableBase*>{
                 &m_brushes, &m_sets, &m_map, &m_customBrushes, &m_customBrushDefaults, &m_favorites, &m_icons,
                 &m_textures}) {
            table->clearCache();
        }
        m_config.setQuickBrushSet(omString::IString(), 2);
        return true;
    }
    // A read-write library on its own: its working tables take the rows of their factory twins.
    if (execOn(m_connection, "begin transaction") != SQLITE_OK) {
        return false;
    }
    if (!m_favorites.copyFrom(m_favoritesFactoryDefaults, 1)) {
        return fail();
    }
    // Whole rows, stamps included, from the twin of the same layout.
    if (m_brushFactoryDefaults.exists() &&
        (!m_brushes.deleteAllRows() || !m_brushes.createTable() || !m_brushes.copyRowsFrom(m_brushFactoryDefaults))) {
        return fail();
    }
    if (m_setFactoryDefaults.setCount() == 0 && !m_setFactoryDefaults.load(kLibraryTier)) {
        return fail();
    }
    if (!m_sets.copyFrom(m_setFactoryDefaults, true, 1)) {
        return fail();
    }
    if (m_mapFactoryDefaults.rowCount() > 0 && !m_map.copyFrom(m_mapFactoryDefaults, false, 1, nullptr, false)) {
        return fail();
    }
    if (!m_customBrushes.reset(1) || !m_customBrushDefaults.reset(1) ||
        !m_config.setQuickBrushSet(omString::IString(), 1) || execOn(m_connection, "commit transaction") != SQLITE_OK) {
        return fail();
    }
    reloadFromFile();
    m_currentSet.reset();
    composeSets();
    return true;
}

bool BrushPresetDatabase::dropAllTables() {
    for (BrushPresetTableBase* table : m_tableList) {
        if (!table->dropTable()) {
            return false;
        }
        table->clearCache();
    }
    return true;
}

void BrushPresetDatabase::purgeUnusedTextures() {
    if (!m_userLibrary) {
        return;
    }
    BrushPresetDatabase& user = *m_userLibrary;
    // Texture ids are case-insensitive keys: a brush naming "web" uses the row "Web".
    std::map<omString::IString, bool> referenced;
    auto key = [](omString::IString id) {
        id.toLower();
        return id;
    };
    for (std::uint64_t i = 0; i < user.m_textures.textureCount(); ++i) {
        referenced[key(user.m_textures.textureAt(i)->id)] = false;
    }
    for (BrushPresetTable* table :
         {&user.m_brushes, &user.m_brushFactoryDefaults, &user.m_customBrushes, &user.m_customBrushDefaults}) {
        for (std::size_t i = 0; i < table->presetCount(); ++i) {
            om::RefPtr<BrushPreset> brush = table->presetAt(i);
            for (const omString::IString& name : {brush->textureName(), brush->paperTextureName()}) {
                auto found = name.isEmpty() ? referenced.end() : referenced.find(key(name));
                if (found != referenced.end()) {
                    found->second = true;
                }
            }
        }
    }
    std::vector<omString::IString> unused;
    for (std::uint64_t i = 0; i < user.m_textures.textureCount(); ++i) {
        const omString::IString& id = user.m_textures.textureAt(i)->id;
        if (!referenced[key(id)]) {
            unused.push_back(id);
        }
    }
    for (const omString::IString& id : unused) {
        user.m_textures.removeTexture(id);
    }
}

bool BrushPresetDatabase::reloadFromFile() {
    if (m_connection == nullptr) {
        return false;
    }
    m_currentSet.reset();
    m_conversion.clearMaps();
    m_tableNames.clear();
    {
        SqlStatement tables(m_connection, u"SELECT * FROM sqlite_master where type = 'table'");
        while (tables.ok() && tables.step() == SQLITE_ROW) {
            omString::IString name;
            sqlColumnString(1, name, tables, this);
            if (!name.isEmpty()) {
                m_tableNames.insert(name);
            }
        }
    }
    {
        SqlStatement version(m_connection, u"pragma user_version");
        if (version.ok() && version.step() == SQLITE_ROW) {
            m_userVersion = sqlite3_column_int(version, 0);
        }
    }
    for (BrushPresetTableBase* table : m_tableList) {
        table->clearCache();
    }
    bool ok = true;
    for (BrushPresetTable* table : {&m_brushes, &m_brushFactoryDefaults, &m_customBrushes, &m_customBrushDefaults}) {
        ok = table->load(0) && ok;
    }
    ok = m_icons.load(0) && ok;
    ok = m_textures.load(0) && ok;
    for (BrushPresetTableBase* table : std::initializer_list<BrushPresetTableBase*>{
             &m_sets, &m_setFactoryDefaults, &m_map, &m_mapFactoryDefaults, &m_favorites, &m_favoritesFactoryDefaults}) {
        ok = table->load(kLibraryTier) && ok;
    }
    ok = m_config.load(0) && ok;
    return ok;
}
