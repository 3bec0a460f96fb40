/*
 * Builds and runs the SQL that a table object needs for its own SQLite table. attach has to come
 * first, because the methods that send SQL answer with a failure while there is no database. Table
 * and column names are pasted into the text, as SQLite cannot bind identifiers, while keys and new
 * names go through bindText. createTable and dropTable also report the table's name to the
 * database, which exists asks.
 */
#include "Brushes/Database/Tables/BrushPresetTableBase.h"

#include <sqlite3.h>

#include "Image/Base/Image.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"
#include "Brushes/Presets/BrushPreset.h"

void BrushPresetTableBase::attach(const omString::IString& name, BrushPresetDatabase* database,
                                  bool isFactoryDefaults, bool isCustom) {
    m_name = name;
    m_database = database;
    m_isFactoryDefaults = isFactoryDefaults;
    m_isCustom = isCustom;
}

bool BrushPresetTableBase::runStatement(const omString::IString& text) const {
    if (m_database == nullptr) {
        return false;
    }
    SqlStatement statement(m_database->handle(), text);
    return statement.ok() && statement.run();
}

bool BrushPresetTableBase::exists() const {
    // Also false without a database, so the methods that take a missing table as success test
    // m_database first.
    return m_database != nullptr && m_database->hasTable(m_name);
}

bool BrushPresetTableBase::createTable() {
    if (m_database == nullptr || m_name.isEmpty() || m_columnDefinitions.isEmpty()) {
        return false;
    }
    if (exists()) {
        return true;
    }
    omString::IString text = sqlText(u"CREATE TABLE [", m_name, u"] (");
    text.append(m_columnDefinitions);
    text.append(u")");
    if (!runStatement(text)) {
        return false;
    }
    // Recorded only after the CREATE has succeeded, so a failed statement leaves the database's
    // list of names unchanged.
    m_database->addTableName(m_name);
    return true;
}

bool BrushPresetTableBase::dropTable() {
    if (m_database == nullptr || m_name.isEmpty()) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    if (!runStatement(sqlText(u"DROP TABLE ", m_name))) {
        return false;
    }
    m_database->removeTableName(m_name);
    return true;
}

bool BrushPresetTableBase::deleteAllRows() {
    if (m_database == nullptr || m_name.isEmpty()) {
        return false;
    }
    return !exists() || runStatement(sqlText(u"DELETE FROM ", m_name));
}

bool BrushPresetTableBase::addColumns(const char16_t* const* definitions, int count) {
    if (m_database == nullptr || m_name.isEmpty()) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    // SQLite adds one column per ALTER TABLE, at the end of the table. A failure stops the loop,
    // and the columns added before it remain unless the caller rolls back.
    for (int i = 0; i < count; ++i) {
        omString::IString text = sqlText(u"ALTER TABLE [", m_name, u"] ADD ");
        text.append(definitions[i]);
        if (!runStatement(text)) {
            return false;
        }
    }
    return true;
}

bool BrushPresetTableBase::copyRowsFrom(const BrushPresetTableBase& source) {
    if (m_database == nullptr || m_name.isEmpty()) {
        return false;
    }
    if (!exists() && !createTable()) {
        return false;
    }
    // SELECT * pairs the columns by position, not by name, so both tables need the same columns in
    // the same order. The source name is resolved on this table's connection, so the source must
    // be reachable there.
    omString::IString text = sqlText(u"INSERT INTO [", m_name, u"] SELECT * FROM [");
    text.append(source.name());
    text.append(u"];");
    return runStatement(text);
}

bool BrushPresetTableBase::reset(int flags) {
    // With flags 3 a failed deletion returns here and the cache keeps its rows.
    if ((flags & 1) != 0 && !deleteAllRows()) {
        return false;
    }
    if ((flags & 2) != 0) {
        clearCache();
    }
    return true;
}

int BrushPresetTableBase::bindText(sqlite3_stmt* statement, int index, const omString::IString& text) const {
    // insertKey, deleteRowsWhere and renameRow share this choice, so a key is searched for in the
    // same form in which it was written.
    return m_textColumnsOnly ? sqlBindText(statement, index, &text, m_database)
                             : sqlBindString(statement, index, &text, m_database);
}

bool BrushPresetTableBase::deleteRowsWhere(const omString::IString& key, const char16_t* column) {
    if (m_database == nullptr || m_name.isEmpty()) {
        return false;
    }
    omString::IString text = sqlText(u"DELETE FROM ", m_name, u" where [");
    text.append(column);
    text.append(u"] = @id");
    SqlStatement statement(m_database->handle(), text);
    return statement.ok() && bindText(statement, 1, key) == SQLITE_OK && statement.run();
}

bool BrushPresetTableBase::renameRow(const omString::IString& key, const omString::IString& newName) {
    if (m_database == nullptr || m_name.isEmpty()) {
        return false;
    }
    SqlStatement statement(m_database->handle(), sqlText(u"UPDATE ", m_name, u" SET personalizedName=@pname WHERE id=@id"));
    // SQLite numbers named parameters by first appearance: @pname is 1 and @id is 2.
    return statement.ok() && bindText(statement, 1, newName) == SQLITE_OK &&
           bindText(statement, 2, key) == SQLITE_OK && statement.run();
}

bool BrushPresetTableBase::insertKey(const omString::IString& key, const char16_t* column) {
    if (m_database == nullptr || column == nullptr || column[0] == 0) {
        return false;
    }
    if (!exists() && !createTable()) {
        return false;
    }
    // Columns not named here take their defaults, so a new row of a brush table starts with
    // hardness 1 and tier 0. A key that exists already is refused where the column is a primary
    // key.
    omString::IString text = sqlText(u"INSERT INTO ", m_name, u" ([");
    text.append(column);
    text.append(u"]) VALUES(@key)");
    SqlStatement statement(m_database->handle(), text);
    return statement.ok() && bindText(statement, 1, key) == SQLITE_OK && statement.run();
}

int BrushPresetTableBase::bindImageBlob(sqlite3_stmt* statement, int index, ilImage* image,
                                        om::RefPtr<omData>& data, bool flip) {
    if (statement == nullptr) {
        return SQLITE_ERROR;
    }
    // A given image supplies the bytes in data; with a null image the bytes already there are
    // bound.
    if (image != nullptr && !imageToPNGData(image, data, flip)) {
        return SQLITE_ERROR;
    }
    if (data && data->data() != nullptr && data->length() > 0) {
        // SQLite takes the length as an int: 2147483647 still fits, and one byte more would turn
        // negative in the cast below.
        if (data->length() > 0x7FFFFFFF) {
            return SQLITE_TOOBIG;
        }
        return sqlite3_bind_blob(statement, index, data->data(), static_cast<int>(data->length()), SQLITE_STATIC);
    }
    return sqlite3_bind_null(statement, index);
}

om::RefPtr<ilImage> BrushPresetTableBase::libraryIconImage(BrushPreset* preset, int variant, bool rowOrder) {
    if (preset == nullptr || m_isFactoryDefaults || m_database == nullptr) {
        return nullptr;
    }
    return m_database->defaultsIconImage(preset, variant, rowOrder);
}

om::RefPtr<ilImage> BrushPresetTableBase::libraryTextureImage(BrushPreset* preset, std::int32_t* flags,
                                                              bool rowOrder) {
    if (preset == nullptr || m_isFactoryDefaults || m_database == nullptr) {
        return nullptr;
    }
    return m_database->defaultsTextureImage(preset, flags, rowOrder);
}

om::RefPtr<ilImage> BrushPresetTableBase::libraryPaperTextureImage(BrushPreset* preset, std::int32_t* flags,
                                                                   bool rowOrder) {
    if (preset == nullptr || m_isFactoryDefaults || m_database == nullptr) {
        return nullptr;
    }
    return m_database->defaultsPaperTextureImage(preset, flags, rowOrder);
}

bool BrushPresetTableBase::resetBrush(BrushPreset* preset, int a, int b) {
    // The database receives the preset's id, not the object, and a and b are passed on unchanged.
    return preset != nullptr && m_database != nullptr && m_database->resetBrushToDefaults(preset->getId(), a, b);
}
