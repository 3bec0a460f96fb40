/*
 * Keeps the settings in a map that load fills from the table, and writes changes back one row at a
 * time. Lookups read the map alone and never reach the database. setValue chooses between INSERT
 * and UPDATE by the map too, so load must come before writes to a table that already has rows, or
 * a name gets a second row.
 */
#include "Brushes/Database/Tables/BrushPresetConfig.h"

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"

BrushPresetConfig::BrushPresetConfig() {
    setColumnDefinitions(u"[Name] STRING,                     [Value] STRING");
}

bool BrushPresetConfig::load(std::uint32_t) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    // Emptied before the table is looked for, so a file without the table loads successfully as no
    // settings.
    clearCache();
    if (!exists()) {
        return true;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name()));
    if (!statement.ok()) {
        return false;
    }
    while (statement.step() == SQLITE_ROW) {
        omString::IString key, value;
        sqlColumnString(0, key, statement, db);
        sqlColumnString(1, value, statement, db);
        // If a name occurs in several rows, the last one read wins.
        m_values[key] = value;
    }
    return true;
}

bool BrushPresetConfig::getValue(const omString::IString& key, omString::IString& value) const {
    auto found = m_values.find(key);
    if (found == m_values.end()) {
        return false;
    }
    value = found->second;
    return true;
}

omString::IString BrushPresetConfig::quickBrushSet() const {
    omString::IString value;
    // The result can be ignored: when the setting is missing, value stays empty.
    getValue(omString::IString(u"QuickBrushSet"), value);
    return value;
}

bool BrushPresetConfig::setValue(const omString::IString& key, const omString::IString& value, int phases) {
    if (key.isEmpty()) {
        return false;
    }
    if ((phases & 1) != 0) {
        BrushPresetDatabase* db = database();
        if (db == nullptr || (!exists() && !createTable())) {
            return false;
        }
        const bool cached = m_values.count(key) != 0;
        SqlStatement statement(db->handle(), cached ? sqlText(u"UPDATE ", name(), u" SET  Value=@Value WHERE Name=@Name")
                                                    : sqlText(u"INSERT INTO ", name(), u"  VALUES(@Name, @Value)"));
        // Parameters are numbered by first appearance: the UPDATE names @Value first, the INSERT
        // @Name.
        const omString::IString& first = cached ? value : key;
        const omString::IString& second = cached ? key : value;
        if (!statement.ok() || sqlBindString(statement, 1, first, db) != SQLITE_OK ||
            sqlBindString(statement, 2, second, db) != SQLITE_OK || !statement.run()) {
            return false;
        }
    }
    // Reached only after a successful write when both phases are asked for (3), so a failed write
    // leaves the cache unchanged.
    if ((phases & 2) != 0) {
        m_values[key] = value;
    }
    return true;
}
