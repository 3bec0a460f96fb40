#pragma once
// The base of every table object of a brush library: its database, its SQLite table name, the body of
// its CREATE statement and the factory-defaults and custom flags, with the SQL steps every table shares.
//
// Changing operations take a phase mask: 1 changes the file, 2 the rows held in memory, 3 both. The
// library runs phase 1 of a multi-table change inside one transaction and phase 2 only after the
// commit. No operation here opens a transaction; failures answer false (or non-zero from rewrite).

#include <cstdint>

#include "Base/Data.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
struct sqlite3_stmt;
class BrushPreset;
class BrushPresetDatabase;
class BrushPresetConversionContext;
class ilImage;

class BrushPresetTableBase {
public:
    BrushPresetTableBase() = default;
    virtual ~BrushPresetTableBase() = default;
    BrushPresetTableBase(const BrushPresetTableBase&) = delete;
    BrushPresetTableBase& operator=(const BrushPresetTableBase&) = delete;

    // Drops the rows held in memory.
    virtual void clearCache() {}
    // Rebuilds the stored table in the current layout while an older library is converted; 0 on success.
    virtual int rewrite(BrushPresetConversionContext& context) {
        (void)context;
        return 0;
    }
    virtual bool load(std::uint32_t tier) = 0;
    virtual bool upgrade(int fromVersion, int toVersion) {
        (void)fromVersion;
        (void)toVersion;
        return false;
    }

    // The database binds every table to its name (always one of the library's own constants).
    void attach(const omString::IString& name, BrushPresetDatabase* database, bool isFactoryDefaults,
                bool isCustom);
    BrushPresetDatabase* database() const { return m_database; }
    omString::IString tableName() const { return m_name; }
    const omString::IString& name() const { return m_name; }
    bool isFactoryDefaults() const { return m_isFactoryDefaults; }
    bool isCustom() const { return m_isCustom; }
    const omString::IString& columnDefinitions() const { return m_columnDefinitions; }

    bool exists() const;
    // True also when the table exists already (then no SQL is sent).
    bool createTable();
    bool dropTable();
    bool deleteAllRows();
    // One ALTER TABLE per definition; true when the table does not exist.
    bool addColumns(const char16_t* const* definitions, int count);
    bool copyRowsFrom(const BrushPresetTableBase& source);
    // Phase 1 deletes every row, phase 2 clears the cache; false only when the deletion fails.
    bool reset(int flags);

    bool deleteRowsWhere(const omString::IString& key, const char16_t* column);
    bool deleteByUuid(const omString::IString& key) { return deleteRowsWhere(key, u"uuid"); }
    // Sets personalizedName of the row whose id is `key`.
    bool renameRow(const omString::IString& key, const omString::IString& newName);
    // Inserts one row that gives only the column; the table is created first when it is missing.
    bool insertKey(const omString::IString& key, const char16_t* column);

    // Binds a PNG blob: a given image is encoded (rows reversed first with flip) into data, then the
    // bytes of data are bound statically (data must outlive the step), or NULL without a block.
    int bindImageBlob(sqlite3_stmt* statement, int index, ilImage* image, om::RefPtr<omData>& data, bool flip);

    // Images of the preset's default copy, for a preset that holds none itself; none for a table of
    // factory defaults (its presets are the default copies).
    om::RefPtr<ilImage> libraryIconImage(BrushPreset* preset, int variant, bool rowOrder);
    om::RefPtr<ilImage> libraryTextureImage(BrushPreset* preset, std::int32_t* flags, bool rowOrder);
    om::RefPtr<ilImage> libraryPaperTextureImage(BrushPreset* preset, std::int32_t* flags, bool rowOrder);
    // Restores the preset from its default copy and writes it.
    bool resetBrush(BrushPreset* preset, int a, int b);

protected:
    void setColumnDefinitions(const char16_t* text) { m_columnDefinitions = text; }
    // A table whose text columns are all declared TEXT keeps every text as text: such texts are bound as
    // text, which also matches the rows earlier versions wrote.
    void setTextColumnsOnly() { m_textColumnsOnly = true; }
    int bindText(sqlite3_stmt* statement, int index, const omString::IString& text) const;
    // The icon and texture tables cache their rows in a map by lower-cased id and a row list: these
    // delete or rename the row of an id in the file and then in that cache. False when the cache has
    // no such row (removal: none with an image either) or the statement fails.
    template <class Map, class Rows>
    bool removeCachedRow(const omString::IString& id, const omString::IString& lowerId, Map& byId, Rows& rows) {
        auto found = byId.find(lowerId);
        if (found == byId.end() || !found->second || !deleteRowsWhere(id, u"id")) {
            return false;
        }
        byId.erase(found);
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            if ((*it)->id.compareNoCase(id) == 0) {
                rows.erase(it);
                break;
            }
        }
        return true;
    }
    template <class Map>
    bool renameCachedRow(const omString::IString& id, const omString::IString& lowerId,
                         const omString::IString& newName, Map& byId) {
        auto found = byId.find(lowerId);
        if (found == byId.end() || !renameRow(id, newName)) {
            return false;
        }
        if (found->second) {
            found->second->personalizedName = newName;
        }
        return true;
    }
    // Prepares, steps once and finalizes a statement without parameters; true when it is done.
    bool runStatement(const omString::IString& text) const;

private:
    BrushPresetDatabase* m_database = nullptr;
    bool m_isFactoryDefaults = false;
    bool m_isCustom = false;
    omString::IString m_name;
    omString::IString m_columnDefinitions;
    bool m_textColumnsOnly = false;
};
