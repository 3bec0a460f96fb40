/*
 * Keeps brush icon rows in memory and pulls their pictures out of SQLite only when asked. Loading
 * caches id, name and flags; a picture request then goes from the decoded slot to the PNG block,
 * and from there back through the row's table pointer to the file. Each cached row is referenced
 * from a vector, which gives positions, and from a map under its lower-case id. New rows are
 * written to the file before they enter the cache.
 */
#include "Brushes/Database/Images/BrushPresetIconTable.h"

#include "Image/Memory/KVMemoryImg.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"

namespace {

// Holds a re-entrant Mutex for one scope.
struct Hold {
    explicit Hold(Mutex& m) : mutex(m) { mutex.lock(); }
    ~Hold() { mutex.unlock(); }
    Mutex& mutex;
};

}  // namespace

BrushPresetIconTable::BrushIcon::~BrushIcon() = default;

// The resolution only selects which slot, block and flag the references name, so one path serves
// both sizes. The row's lock is held from the first test to the return, so two threads cannot
// decode the same slot at once.
ilImage* BrushPresetIconTable::BrushIcon::image(bool doubleResolution, bool reversed) {
    Hold hold(lock);
    om::RefPtr<ilKVMemoryImg>& slot = doubleResolution ? imageHD : imageNormal;
    om::RefPtr<omData>& block = doubleResolution ? imageHDData : imageData;
    bool& flipped = doubleResolution ? imageHDFlipped : imageFlipped;
    if (!slot) {
        if (!block) {
            // A row that was never passed to addIcon has no table to read from.
            if (table == nullptr) {
                return nullptr;
            }
            table->fetchIconData(this, doubleResolution);
        }
        // The block is dropped only after a successful decode; after a failure it stays, and the
        // next request decodes it again without a new query.
        if (block && omDataToImage(block.get(), slot)) {
            block.reset();
            flipped = false;
        }
    }
    return (doubleResolution ? imageHDOtherOrder : imageOtherOrder).of(slot, flipped, reversed);
}

BrushPresetIconTable::BrushPresetIconTable() {
    // fetchIconData reads by position from SELECT *, so img must stay column 1 and imgHD column 2.
    setColumnDefinitions(u"[id] TEXT PRIMARY KEY COLLATE NOCASE,                  [img] BLOB,                  "
                         u"[imgHD] BLOB,                  [personalizedName] TEXT ,                 [flags] DEFAULT 0");
    setTextColumnsOnly();
}

omString::IString BrushPresetIconTable::key(const omString::IString& id) {
    omString::IString lower(id);
    lower.toLower();
    return lower;
}

void BrushPresetIconTable::clearCache() {
    m_rows.clear();
    m_byId.clear();
}

// A missing table counts as empty and succeeds. Rows are appended to what the cache holds, so call
// clearCache first for a fresh load.
bool BrushPresetIconTable::load(std::uint32_t) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT [id],[personalizedName],[flags] FROM ", name()));
    if (!statement.ok()) {
        return false;
    }
    while (statement.step() == SQLITE_ROW) {
        // A file at user version 99 thus loads no rows, yet load still returns true.
        if (db->userVersion() < 100) {
            continue;
        }
        om::RefPtr<BrushIcon> row(new BrushIcon());
        sqlColumnString(0, row->id, statement, db);
        sqlColumnString(1, row->personalizedName, statement, db);
        sqlColumnInt(2, row->flags, statement, db);
        // Phase 2 alone: the row came from the file and must only be cached.
        addIcon(row, 2);
    }
    return true;
}

// The flags are a mask: 1 writes, 2 caches, 3 does both, and a failed write then leaves the cache
// as it was.
bool BrushPresetIconTable::addIcon(om::RefPtr<BrushIcon> row, int flags) {
    if (!row) {
        return false;
    }
    // A plain pointer, not a reference: a row kept longer than its table must not be asked for a
    // picture it has yet to read.
    row->table = this;
    const omString::IString lower = key(row->id);
    const bool cached = m_byId.count(lower) != 0;
    if ((flags & 1) != 0 && !cached) {
        if (database() == nullptr || !insertIcon(row.get())) {
            return false;
        }
    }
    // Caching has to follow the write, because insertIcon takes a cached id as already stored and
    // writes nothing.
    if ((flags & 2) != 0) {
        m_rows.push_back(row);
        m_byId[lower] = row;
    }
    return true;
}

bool BrushPresetIconTable::insertIcon(BrushIcon* row) {
    if (database() == nullptr || row == nullptr || name().isEmpty() || row->id.isEmpty()) {
        return false;
    }
    if (m_byId.count(key(row->id)) != 0) {
        return true;
    }
    // The key row and its columns land together: a half-written row would block the id for good.
    SqlSavepoint savepoint(database()->handle());
    if (!savepoint.ok() || !insertKey(row->id, u"id") || !updateIcon(row)) {
        return false;
    }
    return savepoint.release();
}

// Needs a database and a row, which insertIcon has checked, and an existing key row, since UPDATE
// creates none. SQLite numbers the parameters as they appear, so the plain ? is 4 and @id is 5.
bool BrushPresetIconTable::updateIcon(BrushIcon* row) {
    BrushPresetDatabase* db = database();
    SqlStatement statement(db->handle(), sqlText(u"UPDATE ", name(),
                                                 u" SET img=@img, imgHD=@imgHD, personalizedName=@pname, flags=? WHERE id=@id"));
    if (!statement.ok()) {
        return false;
    }
    // A held reversed image is stored in its stored order: encoded from a reversed copy.
    if (bindImageBlob(statement, 1, row->imageNormal.get(), row->imageData, row->imageFlipped) != SQLITE_OK ||
        bindImageBlob(statement, 2, row->imageHD.get(), row->imageHDData, row->imageHDFlipped) != SQLITE_OK ||
        sqlBindText(statement, 3, row->personalizedName, db) != SQLITE_OK ||
        sqlite3_bind_int(statement, 4, row->flags) != SQLITE_OK || sqlBindText(statement, 5, row->id, db) != SQLITE_OK) {
        return false;
    }
    return statement.run();
}

bool BrushPresetIconTable::fetchIconData(BrushIcon* row, bool doubleResolution) {
    BrushPresetDatabase* db = database();
    if (row == nullptr || db == nullptr) {
        return false;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name(), u" where [id] = @id"));
    if (!statement.ok() || sqlBindText(statement, 1, row->id, db) != SQLITE_OK) {
        return false;
    }
    if (statement.step() != SQLITE_ROW || db->userVersion() < 100) {
        return false;
    }
    // The result is true once the row is found, even if its blob is NULL, so image() tests the
    // block instead.
    sqlColumnData(doubleResolution ? 2 : 1, doubleResolution ? row->imageHDData : row->imageData, statement, db);
    return true;
}

bool BrushPresetIconTable::removeIcon(const omString::IString& id) {
    return removeCachedRow(id, key(id), m_byId, m_rows);
}

bool BrushPresetIconTable::renameIcon(const omString::IString& id, const omString::IString& newName) {
    return renameCachedRow(id, key(id), newName, m_byId);
}

// The pointer is borrowed from the cache; take a reference to keep the row past a removal or
// clearCache.
BrushPresetIconTable::BrushIcon* BrushPresetIconTable::findIcon(const omString::IString& id) const {
    auto found = m_byId.find(key(id));
    return found != m_byId.end() ? found->second.get() : nullptr;
}

bool BrushPresetIconTable::hasIcon(const omString::IString& id) const {
    return m_byId.count(key(id)) != 0;
}

BrushPresetIconTable::BrushIcon* BrushPresetIconTable::iconAt(std::uint64_t position) const {
    return position < m_rows.size() ? m_rows[position].get() : nullptr;
}
