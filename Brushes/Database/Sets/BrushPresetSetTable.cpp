/*
 * Keeps brush sets both as SQLite rows and as a cache: a vector in display order plus a map by
 * uuid, sharing the same objects. Loading fills the cache from the rows. Adding, removing and
 * moving take flags, where bit 1 changes the rows and bit 2 the cache, with the rows first so that
 * a failed write leaves the cache as it was. Positions and counts come from the cache, so it must
 * be loaded before sets are moved, removed or rewritten. The single-row writers underneath work by
 * uuid and leave the cached order alone.
 */
#include "Brushes/Database/Sets/BrushPresetSetTable.h"

#include <algorithm>
#include <cmath>

#include "Brushes/Database/Library/BrushPresetConversionContext.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"

namespace {

// The stored order of a set, as the renumbering compares it.
int wholeIndex(double index) {
    // Rounds to the nearest whole number for indexes from 0 up: 2.4 gives 2 and 2.5 gives 3. The
    // cast truncates toward zero, so -1 gives 0, which never equals a wanted position because
    // those start at 1.
    return static_cast<int>(index + 0.5);
}

}  // namespace

BrushPresetSetTable::BrushPresetSetTable() {
    // The column order here is a contract: rows are read with SELECT * and decoded by position in
    // readRow and refreshSetText. A new column belongs at the end, with the column limit in
    // readRow raised to match. Nothing here makes uuid unique, so SQLite accepts two rows with the
    // same one.
    setColumnDefinitions(u"[id] INTEGER PRIMARY KEY AUTOINCREMENT,                 [name] TEXT,                [uuid] TEXT,                 [state] TEXT,                 [tier] INTEGER DEFAULT 0,                [index] double  DEFAULT 0,                [personalizedName] TEXT,                 [op] INTEGER DEFAULT 0");
    setTextColumnsOnly();
}

void BrushPresetSetTable::clearCache() {
    // Both containers hold references to the same sets, so they have to be emptied together;
    // otherwise a set gone from the list could still be found by uuid.
    m_sets.clear();
    m_byUuid.clear();
}

// Decodes the current row by column position. Without allColumns it stops after tier, and a table
// with fewer columns ends the loop earlier still; fields that are not reached keep the values the
// caller's set already had.
void BrushPresetSetTable::readRow(sqlite3_stmt* statement, BrushPresetSet& set, bool allColumns) {
    BrushPresetDatabase* db = database();
    const int columns = std::min(sqlite3_column_count(statement), allColumns ? 8 : 5);
    for (int c = 0; c < columns; ++c) {
        switch (c) {
        case 0: sqlColumnInt(0, set.id, statement, db); break;
        case 1: sqlColumnString(1, set.name, statement, db); break;
        case 2: sqlColumnString(2, set.uuid, statement, db); break;
        case 3: sqlColumnString(3, set.state, statement, db); break;
        case 4: sqlColumnInt(4, set.tier, statement, db); break;
        case 5: set.index = sqlite3_column_double(statement, 5); break;  // a sort key: full precision
        case 6: sqlColumnString(6, set.personalizedName, statement, db); break;
        case 7: sqlColumnInt(7, set.op, statement, db); break;
        default: break;
        }
    }
}

// Replaces the cache with the table's rows; the tier argument is ignored. A table that does not
// exist yet counts as success and leaves the cache empty, while a missing database or name is a
// failure.
bool BrushPresetSetTable::load(std::uint32_t) {
    clearCache();
    BrushPresetDatabase* db = database();
    if (db == nullptr || name().isEmpty()) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name()));
    if (!statement.ok()) {
        return false;
    }
    // From user version 100 on, rows carry their own index. For older ones just the first five
    // columns are read and the row number, counted from 1, becomes the index, so the file order is
    // the display order.
    const bool current = db->userVersion() > 99;
    int row = 0;
    while (statement.step() == SQLITE_ROW) {
        ++row;
        om::RefPtr<BrushPresetSet> set(new BrushPresetSet(u"", u"", -1, u""));
        readRow(statement, *set, current);
        if (!current) {
            set->index = row;
        }
        set->table = this;
        m_sets.push_back(set);
        // With a repeated uuid the list keeps both sets, but the map points to the one read last.
        m_byUuid[set->uuid] = set;
    }
    // Stable, so sets with equal indexes stay in the order they were read.
    std::stable_sort(m_sets.begin(), m_sets.end(), [](const auto& a, const auto& b) { return a->index < b->index; });
    return true;
}

// Returns a borrowed pointer, or null when the uuid is not cached. A caller that keeps it past a
// cache change needs its own reference.
BrushPresetSet* BrushPresetSetTable::setByUuid(const omString::IString& uuid) const {
    auto found = m_byUuid.find(uuid);
    return found != m_byUuid.end() ? found->second.get() : nullptr;
}

// Gives the zero-based place in the cached list, not the stored index, which counts from 1 after a
// renumbering. It returns -1 when nothing matches.
int BrushPresetSetTable::indexOfSet(const omString::IString& uuid) const {
    for (std::size_t i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i]->uuid == uuid) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The first match in display order wins, by either name. An empty text therefore matches the first
// set whose personalized name is empty.
BrushPresetSet* BrushPresetSetTable::findSetByName(const omString::IString& text) const {
    for (const auto& set : m_sets) {
        if (set->name == text || set->personalizedName == text) {
            return set.get();
        }
    }
    return nullptr;
}

// Reads fresh objects from the file and leaves the cache alone. Unlike load, it asks for the full
// column set whatever the user version.
bool BrushPresetSetTable::readAllRows(Sets& out) {
    out.clear();
    BrushPresetDatabase* db = database();
    if (db == nullptr || name().isEmpty()) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name()));
    if (!statement.ok()) {
        return false;
    }
    while (statement.step() == SQLITE_ROW) {
        om::RefPtr<BrushPresetSet> set(new BrushPresetSet(u"", u"", -1, u""));
        readRow(statement, *set, true);
        out.push_back(set);
    }
    // Sorts by uuid descending, then by index ascending, so rows sharing a uuid end up side by
    // side with the lowest index first. This is not the display order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const int order = a->uuid.compare(b->uuid);
        return order != 0 ? order > 0 : a->index < b->index;
    });
    return true;
}

// Reloads the three text fields of a set from its row and leaves its index, tier and op untouched.
// A missing table is a success that changes nothing; a missing row is a failure.
bool BrushPresetSetTable::refreshSetText(BrushPresetSet* set) {
    BrushPresetDatabase* db = database();
    if (set == nullptr || db == nullptr || name().isEmpty()) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name(), u" WHERE uuid=@setId"));
    if (!statement.ok() || sqlBindText(statement, 1, set->uuid, db) != SQLITE_OK || statement.step() != SQLITE_ROW) {
        return false;
    }
    sqlColumnString(1, set->name, statement, db);
    sqlColumnString(3, set->state, statement, db);
    sqlColumnString(6, set->personalizedName, statement, db);
    return true;
}

// Fits the INSERT text used by both insert methods. SQLite numbers named and plain parameters
// together from left to right, so @name is 1, the first plain one after @state is 4 and @pname is
// 6. Changing the column order there means changing these numbers too.
bool BrushPresetSetTable::bindSetValues(sqlite3_stmt* statement, BrushPresetSet* set, int op, double index) {
    BrushPresetDatabase* db = database();
    return sqlBindText(statement, 1, set->name, db) == SQLITE_OK &&
           sqlBindText(statement, 2, set->uuid, db) == SQLITE_OK &&
           sqlBindText(statement, 3, set->state, db) == SQLITE_OK &&
           sqlite3_bind_int(statement, 4, set->tier) == SQLITE_OK && sqlite3_bind_double(statement, 5, index) == SQLITE_OK &&
           sqlBindText(statement, 6, set->personalizedName, db) == SQLITE_OK &&
           sqlite3_bind_int(statement, 7, op) == SQLITE_OK;
}

// Stores the op and index passed in rather than those of the set, and does not alter the set. It
// creates the table first when needed.
bool BrushPresetSetTable::insertSetWith(BrushPresetSet* set, int op, double index) {
    BrushPresetDatabase* db = database();
    if (set == nullptr || db == nullptr || !createTable()) {
        return false;
    }
    SqlStatement statement(db->handle(), sqlText(u"INSERT INTO ", name(),
                                                 u" ([name], [uuid], [state], [tier], [index], [personalizedName], [op]) "
                                                 u"VALUES(@name, @uuid, @state, ?, ?, @pname, ?)"));
    return statement.ok() && bindSetValues(statement, set, op, index) && statement.run();
}

// Stores the set's own op and index. The table must already exist, since it is not created here;
// addSet and rewrite see to that beforehand.
bool BrushPresetSetTable::insertSetRow(BrushPresetSet* set, bool fetchId) {
    BrushPresetDatabase* db = database();
    if (set == nullptr || db == nullptr) {
        return false;
    }
    SqlStatement statement(db->handle(), sqlText(u"INSERT INTO ", name(),
                                                 u" ([name], [uuid], [state], [tier], [index], [personalizedName], [op]) "
                                                 u"VALUES(@name, @uuid, @state, ?, ?, @pname, ?)"));
    if (!statement.ok() || !bindSetValues(statement, set, set->op, set->index) || !statement.run()) {
        return false;
    }
    if (fetchId) {
        // The id is assigned by SQLite, so it is read back by uuid. If that query finds nothing
        // the set keeps its old id, and the insert still counts as successful.
        SqlStatement query(db->handle(), sqlText(u"SELECT [id] FROM ", name(), u" WHERE uuid=@setId"));
        if (query.ok() && sqlBindText(query, 1, set->uuid, db) == SQLITE_OK && query.step() == SQLITE_ROW) {
            sqlColumnInt(0, set->id, query, db);
        }
    }
    return true;
}

// The direct path updates the row in place; the other hands the set and this table to the database
// object. SQLite reports no error for an UPDATE that matches no row, so success does not prove
// that the uuid exists.
bool BrushPresetSetTable::writeRow(BrushPresetSet* set, bool direct) {
    BrushPresetDatabase* db = database();
    if (set == nullptr || db == nullptr) {
        return false;
    }
    if (!direct) {
        return db->saveBrushSet(set, this);
    }
    SqlStatement statement(db->handle(),
                           sqlText(u"UPDATE ", name(),
                                   u" SET name=@name, [state]=@state, tier=?, personalizedName=@pname, [index]=?, op=? WHERE uuid=@id"));
    // The parameter order differs from the INSERT, with the uuid last for the WHERE clause, so
    // bindSetValues cannot be reused here.
    return statement.ok() && sqlBindText(statement, 1, set->name, db) == SQLITE_OK &&
           sqlBindText(statement, 2, set->state, db) == SQLITE_OK &&
           sqlite3_bind_int(statement, 3, set->tier) == SQLITE_OK &&
           sqlBindText(statement, 4, set->personalizedName, db) == SQLITE_OK &&
           sqlite3_bind_double(statement, 5, set->index) == SQLITE_OK &&
           sqlite3_bind_int(statement, 6, set->op) == SQLITE_OK &&
           sqlBindText(statement, 7, set->uuid, db) == SQLITE_OK && statement.run();
}

// Changes the row only; the index in the set object stays as it was. moveSet relies on this when
// it is asked to change just the file.
bool BrushPresetSetTable::updateSetIndex(BrushPresetSet* set, double index) {
    return set != nullptr && updateSetIndexById(set->uuid, index);
}

bool BrushPresetSetTable::updateSetIndexById(const omString::IString& uuid, double index) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    SqlStatement statement(db->handle(), sqlText(u"UPDATE ", name(), u" SET [index]=? WHERE uuid=@id"));
    return statement.ok() && sqlite3_bind_double(statement, 1, index) == SQLITE_OK &&
           sqlBindText(statement, 2, uuid, db) == SQLITE_OK && statement.run();
}

bool BrushPresetSetTable::updateSetIndexAndOp(const omString::IString& uuid, int op, double index) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    SqlStatement statement(db->handle(), sqlText(u"UPDATE ", name(), u" SET [index]=?, op=? WHERE uuid=@id"));
    return statement.ok() && sqlite3_bind_double(statement, 1, index) == SQLITE_OK &&
           sqlite3_bind_int(statement, 2, op) == SQLITE_OK && sqlBindText(statement, 3, uuid, db) == SQLITE_OK &&
           statement.run();
}

// Position is a zero-based place in the cached list; -1 or anything past the end appends, and
// other negative values are not handled. Without renumber, the row is stored with the index the
// set already has.
bool BrushPresetSetTable::addSet(BrushPresetSet* set, int position, int flags, bool renumber) {
    BrushPresetDatabase* db = database();
    if (set == nullptr || db == nullptr || name().isEmpty()) {
        return false;
    }
    if ((flags & 1) != 0) {
        if (!createTable()) {
            return false;
        }
        std::vector<omString::IString> uuids;
        std::vector<int> stored;
        const int count = static_cast<int>(m_sets.size());
        if (renumber) {
            // Has to run before the insert, so that the new row is not in the list, and before
            // set->index is overwritten, because the incoming index is the lower bound.
            SqlStatement query(db->handle(), sqlText(u"SELECT [uuid], [index] FROM ", name(),
                                                     u" WHERE [index] >= ? ORDER BY [index]"));
            if (!query.ok() || sqlite3_bind_int(query, 1, static_cast<int>(set->index)) != SQLITE_OK) {
                return false;
            }
            while (query.step() == SQLITE_ROW) {
                omString::IString uuid;
                sqlColumnString(0, uuid, query, db);
                uuids.push_back(uuid);
                stored.push_back(sqlite3_column_int(query, 1));
            }
            // Turns the place into an index counted from 1. With three cached sets, position 1
            // gives index 2, while -1 or 7 gives index 4.
            const int k = position == -1 ? count : std::min(position, count);
            set->index = k + 1;
        }
        if (!insertSetRow(set, true)) {
            return false;
        }
        if (renumber && !uuids.empty()) {
            const int p = static_cast<int>(set->index + 0.5);
            const std::size_t at = static_cast<std::size_t>(std::clamp(p - 1, 0, static_cast<int>(uuids.size())));
            // Both lists get the new set at the same place, so that uuids[i] and stored[i] keep
            // describing the same row.
            uuids.insert(uuids.begin() + static_cast<std::ptrdiff_t>(at), set->uuid);
            stored.insert(stored.begin() + static_cast<std::ptrdiff_t>(at), p);
            SqlStatement update(db->handle(), sqlText(u"UPDATE ", name(), u" SET [index]=? WHERE uuid=@uuid"));
            if (!update.ok()) {
                return false;
            }
            // D is 1 .. count + 1; rows after the new set take one more than their new position.
            for (std::size_t i = 0; i < uuids.size() && i < static_cast<std::size_t>(count + 1); ++i) {
                const int wanted = static_cast<int>(i + 1);
                if (static_cast<double>(i + 1) == set->index) {
                    continue;
                }
                if (wanted != stored[i]) {
                    if (sqlite3_bind_double(update, 1, wanted + 1) != SQLITE_OK ||
                        sqlBindText(update, 2, uuids[i], db) != SQLITE_OK || !update.run()) {
                        return false;
                    }
                    // SQLite refuses new bindings on a statement that has been stepped until it is
                    // reset.
                    update.reset();
                }
            }
        }
    }
    if ((flags & 2) != 0) {
        om::RefPtr<BrushPresetSet> held(set);
        if (position == -1 || position >= static_cast<int>(m_sets.size())) {
            m_sets.push_back(held);
        } else {
            m_sets.insert(m_sets.begin() + position, held);
        }
        if (renumber) {
            // Every cached set gets its place plus one, including those before the new set, which
            // closes gaps left by earlier removals.
            for (std::size_t i = 0; i < m_sets.size(); ++i) {
                m_sets[i]->index = static_cast<double>(i + 1);
            }
        }
        set->table = this;
        m_byUuid[set->uuid] = held;
    }
    return true;
}

bool BrushPresetSetTable::removeSetAt(std::size_t position, int flags) {
    if (position >= m_sets.size() || database() == nullptr) {
        return false;
    }
    // This reference keeps the set alive once the list lets go of it, so its uuid can still be
    // used to erase the map entry. The remaining sets are not renumbered.
    const om::RefPtr<BrushPresetSet> set = m_sets[position];
    if ((flags & 1) != 0 && !deleteByUuid(set->uuid)) {
        return false;
    }
    if ((flags & 2) != 0) {
        m_sets.erase(m_sets.begin() + static_cast<std::ptrdiff_t>(position));
        m_byUuid.erase(set->uuid);
    }
    return true;
}

bool BrushPresetSetTable::removeSet(const omString::IString& uuid, int flags) {
    // The lookup goes through the cache, so a row whose set is not cached is not deleted and the
    // result is false.
    const int position = indexOfSet(uuid);
    return position >= 0 && removeSetAt(static_cast<std::size_t>(position), flags);
}

// The target is an insertion point in the list before the move, not the final place. Moving the
// first of A B C D to 3 puts it before D and gives B C A D.
bool BrushPresetSetTable::moveSet(std::size_t from, int to, int flags) {
    const std::size_t count = m_sets.size();
    if (from >= count) {
        return false;
    }
    // A negative target becomes a huge unsigned value and is cut to the count, so -1 means the
    // end. Inserting right before or right after the set itself changes nothing.
    const std::size_t t = std::min(static_cast<std::size_t>(static_cast<unsigned>(to)), count);
    if (t == from || t == from + 1) {
        return true;
    }
    Sets order = m_sets;
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(t), m_sets[from]);
    // Inserting first shifts the old entry by one when the target lies before it. Moving D from 3
    // to 1 in A B C D gives A D B C D, so the entry to erase is at 4.
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(from < t ? from : from + 1));
    const std::size_t first = std::min(t, from);
    if ((flags & 1) != 0) {
        // Places before the lower of the two positions are unaffected. The cached indexes tell
        // which rows need a write, so this must run before the cache is renumbered below, or no
        // difference would be left to find.
        for (std::size_t k = first; k < order.size(); ++k) {
            const int wanted = static_cast<int>(k + 1);
            if (wholeIndex(order[k]->index) != wanted && !updateSetIndex(order[k].get(), wanted)) {
                return false;
            }
        }
    }
    if ((flags & 2) != 0) {
        m_sets = order;
        for (std::size_t k = first; k < m_sets.size(); ++k) {
            m_sets[k]->index = static_cast<double>(k + 1);
        }
    }
    return true;
}

// Replaces the rows here with those of the source, taken from its cache or its file. Bit 2 then
// reloads from this table's own file, so on its own it copies nothing from the source.
bool BrushPresetSetTable::copyFrom(BrushPresetSetTable& source, bool fromMemory, int flags) {
    if (database() == nullptr) {
        return false;
    }
    if ((flags & 1) != 0) {
        if (!deleteAllRows()) {
            return false;
        }
        Sets copied;
        if (fromMemory) {
            copied = source.m_sets;
        } else if (!source.readAllRows(copied)) {
            return false;
        }
        for (std::size_t i = 0; i < copied.size(); ++i) {
            // Renumbering is off, so the sets keep their source indexes. That is why the uuid
            // order of readAllRows does no harm: a later load sorts by index again.
            if (!addSet(copied[i].get(), static_cast<int>(i), 1, false)) {
                return false;
            }
        }
    }
    if ((flags & 2) != 0) {
        return load(0);
    }
    return true;
}

// Drops the table and builds it anew in the current layout, returning 0 on success and 1 on
// failure. For versions below 100 the rows are saved first; from 100 on they come from the cache,
// which must be loaded, since an empty one would leave an empty table.
int BrushPresetSetTable::rewrite(BrushPresetConversionContext& context) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return 1;
    }
    const int version = db->userVersion();
    Sets oldRows;
    if (version < 100 && exists()) {
        SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name(), u" "));
        if (statement.ok()) {
            int row = 0;
            while (statement.step() == SQLITE_ROW) {
                om::RefPtr<BrushPresetSet> set(new BrushPresetSet(u"", u"", -1, u""));
                readRow(statement, *set, false);
                // The old layout yields no index through readRow, so the row number stands in for
                // it, here counted from 0.
                set->index = row++;
                set->table = this;
                oldRows.push_back(set);
            }
        }
        std::sort(oldRows.begin(), oldRows.end(), [](const auto& a, const auto& b) { return a->index < b->index; });
    }
    if (!dropTable() || !createTable()) {
        return 1;
    }
    if (version > 99) {
        for (const auto& set : m_sets) {
            // Renaming comes before the insert so that the new row is written from the already
            // renamed set.
            set->renameBrushIds(context);
            if (!insertSetRow(set.get(), true)) {
                return 1;
            }
        }
    } else {
        for (const auto& set : oldRows) {
            if (!insertSetRow(set.get(), true)) {
                return 1;
            }
        }
        for (const auto& set : m_sets) {
            set->renameBrushIds(context);
        }
    }
    for (const auto& set : m_sets) {
        // Cached sets are what gets marked, in both branches; the rows saved from an old table are
        // not marked from their own list.
        context.markSet(set->uuid);
    }
    return 0;
}
