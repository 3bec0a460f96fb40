/*
 * Stores which brush belongs to which set and at what order value, in a database table mirrored by
 * the row cache m_memberships and by the item lists of the sets. Loading fills the cache and, in a
 * library without a parent, the sets as well, so the set table has to be filled first. The editing
 * methods take flags: bit 1 writes database rows, bit 2 changes the state in memory, and rows are
 * written first so that a failed write leaves memory alone. The small row methods touch only the
 * database; cacheRow, cacheRowChange and uncacheRow make the matching changes to the cache. The
 * rewrite step converts tables of older libraries to new brush ids.
 */
#include "Brushes/Database/Sets/BrushPresetSetMapTable.h"

#include <algorithm>

#include "Brushes/Database/Library/BrushPresetConversionContext.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sets/BrushPresetSetTable.h"
#include "Brushes/Database/Sql/SqlStatement.h"

BrushPresetSetMapTable::BrushPresetSetMapTable() {
    // The column order matters: readItem and the SELECT * loops fetch brushUUID, setUUID, setIndex
    // and op by position 0 to 3.
    setColumnDefinitions(u"[brushUUID] STRING,                 [setUUID] STRING,                  [setIndex] REAL DEFAULT 0,                  [op] INTEGER DEFAULT 0");
}

// Factory memberships pair with the factory set table and user memberships with the user one. The
// result is null without a database, so callers test it.
BrushPresetSetTable* BrushPresetSetMapTable::sameKindSets() const {
    return database() != nullptr ? database()->setTable(isFactoryDefaults()) : nullptr;
}

// Groups the rows by set and orders them by index within each group; copyFrom relies on the
// grouping. The sort is not stable, so rows with equal set and index may come out in either order.
void BrushPresetSetMapTable::sortMemberships(Memberships& list) {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        const int order = a->setUUID.compare(b->setUUID);
        return order != 0 ? order < 0 : a->setIndex < b->setIndex;
    });
}

om::RefPtr<BrushPresetSetMapTable::BrushPresetSetMapItem> BrushPresetSetMapTable::readItem(sqlite3_stmt* statement) const {
    BrushPresetDatabase* db = database();
    om::RefPtr<BrushPresetSetMapItem> item(new BrushPresetSetMapItem());
    // A table with fewer columns is still readable: the fields without a column keep their
    // defaults.
    const int columns = sqlite3_column_count(statement);
    if (columns > 0) {
        sqlColumnString(0, item->brushUUID, statement, db);
    }
    if (columns > 1) {
        sqlColumnString(1, item->setUUID, statement, db);
    }
    if (columns > 2) {
        item->setIndex = sqlite3_column_double(statement, 2);  // a sort key: full precision
    }
    if (columns > 3) {
        sqlColumnInt(3, item->op, statement, db);
    }
    return item;
}

// Fills the cache in one of three ways: a library with a parent only caches its rows, a factory
// table with a brush table present appends resolved presets, and other tables add bare ids that
// are looked up later. A table that does not exist counts as an empty one and succeeds.
bool BrushPresetSetMapTable::load(std::uint32_t) {
    clearCache();
    BrushPresetDatabase* db = database();
    if (db == nullptr || m_brushTableName.isEmpty()) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    if (db->parentLibrary() != nullptr) {
        // A user library's rows are merged by the set composer; no set is touched here.
        SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name(), u" "));
        if (!statement.ok()) {
            return false;
        }
        while (statement.step() == SQLITE_ROW) {
            m_memberships.push_back(readItem(statement));
        }
        return true;
    }
    // The joined query skips memberships whose brush is not in the brush table and lets SQL do the
    // ordering, so these rows need no sorting in memory.
    const bool joined = isFactoryDefaults() && db->hasTable(m_brushTableName);
    omString::IString text;
    if (joined) {
        text = sqlText(u"SELECT m.* FROM [", name(), u"] AS m WHERE m.[setUUID] = @setId AND m.[brushUUID] IN (SELECT [id] FROM [");
        text.append(m_brushTableName);
        text.append(u"]) ORDER BY m.[setIndex]");
    } else {
        text = sqlText(u"SELECT * FROM ", name(), u" WHERE setUUID = @setId");
    }
    BrushPresetSetTable* sets = sameKindSets();
    bool result = true;
    for (std::size_t s = 0; sets != nullptr && s < sets->setCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = sets->setAt(s);
        SqlStatement statement(db->handle(), text);
        if (!statement.ok() || sqlBindString(statement, 1, set->uuid, db) != SQLITE_OK) {
            return false;
        }
        Memberships work;
        int answer = SQLITE_ROW;
        while ((answer = statement.step()) == SQLITE_ROW) {
            om::RefPtr<BrushPresetSetMapItem> item = readItem(statement);
            // The row is cached even if its preset is not found below, so the cache can hold more
            // rows than the set has items.
            m_memberships.push_back(item);
            if (joined) {
                om::RefPtr<BrushPreset> preset = db->findBrushIn(item->brushUUID, 3);
                if (preset) {
                    set->appendBrush(preset);
                }
            } else {
                work.push_back(item);
            }
        }
        if (joined && answer != SQLITE_DONE && s + 1 == sets->setCount()) {
            result = false;
        }
        sortMemberships(work);
        for (const auto& item : work) {
            // Passing -1 numbers the items by their place after sorting: in an empty set, rows
            // with setIndex 2.5 and 7 become items 1 and 2. The cached rows keep 2.5 and 7.
            set->addBrushId(item->brushUUID, -1);
        }
    }
    return result;
}

// Appends to the caller's list and leaves m_memberships alone, so another table can use it as a
// source. A table that does not exist adds nothing and still succeeds.
bool BrushPresetSetMapTable::readAllRows(Memberships& out) {
    BrushPresetDatabase* db = database();
    if (db == nullptr || m_brushTableName.isEmpty()) {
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
        out.push_back(readItem(statement));
    }
    return true;
}

// Zero also stands for a missing database, a missing table or a failed query, so it does not prove
// that the table is empty.
std::int64_t BrushPresetSetMapTable::rowCount() {
    BrushPresetDatabase* db = database();
    if (db == nullptr || !exists()) {
        return 0;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT Count(*) AS NumOfRows FROM ", name()));
    return statement.ok() && statement.step() == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
}

// True means that the query could be prepared and bound, not that the pair exists: without a row
// op stays 0, the same as a row whose op is 0. Where the table is missing, preparing fails and the
// result is false.
bool BrushPresetSetMapTable::membershipOp(const omString::IString& brushId, const omString::IString& setId,
                                          std::int32_t& op) {
    op = 0;
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT op FROM ", name(), u" WHERE setUUID = @setId AND brushUUID = @brushId"));
    if (!statement.ok() || sqlBindString(statement, 1, setId, db) != SQLITE_OK ||
        sqlBindString(statement, 2, brushId, db) != SQLITE_OK) {
        return false;
    }
    if (statement.step() == SQLITE_ROW) {
        sqlColumnInt(0, op, statement, db);
    }
    return true;
}

bool BrushPresetSetMapTable::insertMembershipRow(const omString::IString& brushId, const omString::IString& setId, int op,
                                                 double setIndex) {
    BrushPresetDatabase* db = database();
    if (db == nullptr || !createTable()) {
        return false;
    }
    SqlStatement statement(db->handle(), sqlText(u"INSERT INTO ", name(),
                                                 u" (brushUUID, setUUID, setIndex, op) VALUES(@brushId, @setId, ?, ?)"));
    // SQLite numbers parameters in order of appearance, so the two named ones are 1 and 2 and the
    // question marks 3 and 4. The && chain runs the insert only after every bind has succeeded.
    return statement.ok() && sqlBindString(statement, 1, brushId, db) == SQLITE_OK &&
           sqlBindString(statement, 2, setId, db) == SQLITE_OK && sqlite3_bind_double(statement, 3, setIndex) == SQLITE_OK &&
           sqlite3_bind_int(statement, 4, op) == SQLITE_OK && statement.run();
}

bool BrushPresetSetMapTable::updateMembershipIndexAndOp(const omString::IString& brushId, const omString::IString& setId,
                                                        int op, double setIndex) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    // Here the question marks come first in the text, so setIndex and op are 1 and 2, the brush 3
    // and the set 4. Reordering the SQL means renumbering the binds. An UPDATE that matches no row
    // is no error in SQLite.
    SqlStatement statement(db->handle(), sqlText(u"UPDATE ", name(),
                                                 u" SET setIndex=?, op=? WHERE brushUUID = @brushId AND setUUID = @id "));
    return statement.ok() && sqlite3_bind_double(statement, 1, setIndex) == SQLITE_OK &&
           sqlite3_bind_int(statement, 2, op) == SQLITE_OK && sqlBindString(statement, 3, brushId, db) == SQLITE_OK &&
           sqlBindString(statement, 4, setId, db) == SQLITE_OK && statement.run();
}

// Leaves op as it is, unlike updateMembershipIndexAndOp, so renumbering a row does not change its
// recorded operation.
bool BrushPresetSetMapTable::updateMembershipIndex(const omString::IString& brushId, const omString::IString& setId,
                                                   double setIndex) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    SqlStatement statement(db->handle(), sqlText(u"UPDATE ", name(),
                                                 u" SET setIndex=? WHERE brushUUID = @brushId AND setUUID = @id "));
    return statement.ok() && sqlite3_bind_double(statement, 1, setIndex) == SQLITE_OK &&
           sqlBindString(statement, 2, brushId, db) == SQLITE_OK && sqlBindString(statement, 3, setId, db) == SQLITE_OK &&
           statement.run();
}

// The caller must have checked the database, which is used here without a test. An empty setId
// means that the text has a single parameter; binding a second one would fail with a range error
// and stop the statement.
bool BrushPresetSetMapTable::runPair(const omString::IString& text, const omString::IString& brushId,
                                     const omString::IString& setId) {
    BrushPresetDatabase* db = database();
    SqlStatement statement(db->handle(), text);
    return statement.ok() && sqlBindString(statement, 1, brushId, db) == SQLITE_OK &&
           (setId.isEmpty() || sqlBindString(statement, 2, setId, db) == SQLITE_OK) && statement.run();
}

bool BrushPresetSetMapTable::deleteMembershipRow(const omString::IString& brushId, const omString::IString& setId) {
    if (database() == nullptr) {
        return false;
    }
    return runPair(sqlText(u"DELETE FROM ", name(), u" where brushUUID = @brushId AND setUUID = @setId"), brushId, setId);
}

bool BrushPresetSetMapTable::deleteSetMemberships(const omString::IString& setId) {
    BrushPresetDatabase* db = database();
    if (db == nullptr || name().isEmpty()) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    SqlStatement statement(db->handle(), sqlText(u"DELETE FROM ", name(), u" WHERE setUUID = @setId"));
    if (!statement.ok() || sqlBindString(statement, 1, setId, db) != SQLITE_OK || !statement.run()) {
        return false;
    }
    // The cache is trimmed only after the DELETE has succeeded, so a failure leaves the cached
    // rows in place. The item list of the set itself is not touched.
    m_memberships.erase(std::remove_if(m_memberships.begin(), m_memberships.end(),
                                       [&](const auto& item) { return item->setUUID == setId; }),
                        m_memberships.end());
    return true;
}

// Deletes the rows of the sets now in the set table, one set at a time. Rows whose setUUID belongs
// to no loaded set stay, and so does m_memberships.
bool BrushPresetSetMapTable::deleteMembershipsOfSets() {
    BrushPresetDatabase* db = database();
    if (db == nullptr || name().isEmpty()) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    BrushPresetSetTable* sets = sameKindSets();
    for (std::size_t s = 0; sets != nullptr && s < sets->setCount(); ++s) {
        SqlStatement statement(db->handle(), sqlText(u"DELETE FROM ", name(), u" WHERE setUUID = @setId"));
        if (!statement.ok() || sqlBindString(statement, 1, sets->setAt(s)->uuid, db) != SQLITE_OK) {
            return false;
        }
        const int answer = statement.step();
        if (answer != SQLITE_DONE && answer != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

// With op 0 the brush joins a loaded set, and the position is checked against that set, -1 meaning
// the end. With another op no set is looked up: only the row is written, and bit 2 has no effect.
bool BrushPresetSetMapTable::addBrushToSet(BrushPreset* preset, const omString::IString& setId, int position, int flags,
                                           int op, double index) {
    BrushPresetDatabase* db = database();
    if (preset == nullptr || db == nullptr) {
        return false;
    }
    const omString::IString brushId = preset->getId();
    if (brushId.isEmpty() || setId.isEmpty()) {
        return false;
    }
    BrushPresetSet* set = nullptr;
    int count = 0;
    if (op == 0) {
        BrushPresetSetTable* sets = sameKindSets();
        set = sets != nullptr ? sets->setByUuid(setId) : nullptr;
        if (set == nullptr) {
            return false;
        }
        count = static_cast<int>(set->brushCount());
        if (position == -1) {
            position = count;
        }
        if (position > count || position < 0) {
            return false;
        }
    }
    if ((flags & 1) != 0) {
        if (!createTable()) {
            return false;
        }
        std::vector<omString::IString> following;
        if (op == 0) {
            // Must run before the insert. Order values are 1-based, so for position 2 the rows
            // above 2 are those behind the gap; the new row, which gets 3 by default, would
            // otherwise be listed as well.
            SqlStatement query(db->handle(), sqlText(u"SELECT * FROM ", name(),
                                                     u" WHERE setUUID = @id AND setIndex > ? order by setIndex"));
            if (!query.ok() || sqlBindString(query, 1, setId, db) != SQLITE_OK ||
                sqlite3_bind_int(query, 2, position) != SQLITE_OK) {
                return false;
            }
            while (query.step() == SQLITE_ROW) {
                omString::IString id;
                sqlColumnString(0, id, query, db);
                following.push_back(id);
            }
        }
        if (!insertMembershipRow(brushId, setId, op, index > 0 ? index : position + 1)) {
            return false;
        }
        if (set != nullptr) {
            // Pushes the following rows past the new one. With four rows numbered 1 to 4 and
            // position 2, two rows follow, the new row gets 3 and base is 4 - 2 + 3 = 5, so the
            // set ends up as 1, 2, 3, 5, 6: a gap, but the right order.
            const int base = count - static_cast<int>(following.size()) + 3;
            for (std::size_t i = 0; i < following.size(); ++i) {
                if (!updateMembershipIndex(following[i], setId, base + static_cast<int>(i))) {
                    return false;
                }
            }
        }
    }
    if (op == 0 && (flags & 2) != 0) {
        // The set is not null here, because op 0 has already returned when it was not found. The
        // row cache is not extended; cacheRow does that.
        set->insertBrush(preset, position, index);
    }
    return true;
}

// An empty setId removes the brush from all sets of this table's kind. A setId that names no
// loaded set fails before any row is deleted.
bool BrushPresetSetMapTable::removeBrush(const omString::IString& brushId, const omString::IString& setId, int flags) {
    BrushPresetDatabase* db = database();
    if (brushId.isEmpty() || db == nullptr) {
        return false;
    }
    BrushPresetSetTable* sets = sameKindSets();
    BrushPresetSet* set = nullptr;
    if (!setId.isEmpty()) {
        set = sets != nullptr ? sets->setByUuid(setId) : nullptr;
        if (set == nullptr) {
            return false;
        }
    }
    if ((flags & 1) != 0) {
        const bool all = setId.isEmpty();
        // The shorter text has no second parameter, which matches runPair skipping the second bind
        // for an empty setId.
        if (!runPair(sqlText(u"DELETE FROM ", name(),
                             all ? u" where brushUUID = @brushId" : u" where brushUUID = @brushId AND setUUID = @setId"),
                     brushId, setId)) {
            return false;
        }
    }
    if ((flags & 2) != 0) {
        if (set == nullptr) {
            m_memberships.erase(std::remove_if(m_memberships.begin(), m_memberships.end(),
                                               [&](const auto& item) { return item->brushUUID == brushId; }),
                                m_memberships.end());
            for (std::size_t s = 0; sets != nullptr && s < sets->setCount(); ++s) {
                sets->setAt(s)->removeBrush(brushId);
            }
        } else {
            // For a single set one cached row is dropped, the first that matches the pair, whereas
            // the branch above drops every cached row of the brush.
            for (auto it = m_memberships.begin(); it != m_memberships.end(); ++it) {
                if ((*it)->brushUUID == brushId && (*it)->setUUID == setId) {
                    m_memberships.erase(it);
                    break;
                }
            }
            set->removeBrush(brushId);
        }
    }
    return true;
}

// Mode 3 only records the move as a row with the given index and never looks at the loaded sets.
// The other modes reorder the set's rows and items by position and ignore index and kind.
bool BrushPresetSetMapTable::moveBrushInSet(const omString::IString& brushId, const omString::IString& setId, int position,
                                            int flags, int mode, int kind, double index) {
    if (brushId.isEmpty() || setId.isEmpty()) {
        return false;
    }
    if (mode == 3) {
        if ((flags & 1) == 0) {
            return true;
        }
        // Kind selects the write: 0 inserts a new row with op 3, while 1 and 3 update the existing
        // row and become its op. For other values nothing is written and the call still succeeds.
        if (kind == 0) {
            return insertMembershipRow(brushId, setId, 3, index);
        }
        if (kind == 1 || kind == 3) {
            return updateMembershipIndexAndOp(brushId, setId, kind, index);
        }
        return true;
    }
    BrushPresetDatabase* db = database();
    BrushPresetSetTable* sets = sameKindSets();
    BrushPresetSet* set = sets != nullptr ? sets->setByUuid(setId) : nullptr;
    if (set == nullptr || db == nullptr) {
        return false;
    }
    const int from = set->indexOfBrush(brushId);
    const int count = static_cast<int>(set->brushCount());
    // The brush has to be in the loaded set even if only rows are to change, since its place there
    // also selects the row to move.
    if (from == -1 || (position != -1 && (position < 0 || position > count))) {
        return false;
    }
    if ((flags & 1) != 0) {
        if (!createTable()) {
            return false;
        }
        std::vector<omString::IString> order;
        {
            // The block ends the query before the updates of the same table begin. The place found
            // in memory is applied to this list, so rows sorted by setIndex are expected to follow
            // the order of the set's items.
            SqlStatement query(db->handle(), sqlText(u"SELECT * FROM ", name(), u" WHERE setUUID = @id order by setIndex"));
            if (!query.ok() || sqlBindString(query, 1, setId, db) != SQLITE_OK) {
                return false;
            }
            while (query.step() == SQLITE_ROW) {
                omString::IString id;
                sqlColumnString(0, id, query, db);
                order.push_back(id);
            }
        }
        if (static_cast<std::size_t>(from) < order.size()) {
            const std::size_t size = order.size();
            // The target is limited to the number of rows, which can be lower than the number of
            // items in memory.
            std::size_t to = position == -1 ? size : std::min(static_cast<std::size_t>(position), size);
            const std::size_t f = static_cast<std::size_t>(from);
            if (to != f && to != f + 1) {
                const omString::IString moving = order[f];
                order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), moving);
                // Same step as in BrushPresetSet::moveBrush: with A B C D, moving 0 to 3 gives A B
                // C A D, erasing 0 leaves B C A D, and the rows are then numbered 1, 2, 3, 4.
                order.erase(order.begin() + static_cast<std::ptrdiff_t>(to > f ? f : f + 1));
            }
        }
        SqlStatement update(db->handle(), sqlText(u"UPDATE ", name(),
                                                  u" SET setIndex=? WHERE brushUUID = @brushId AND setUUID = @id "));
        if (!update.ok()) {
            return false;
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (sqlite3_bind_int(update, 1, static_cast<int>(i + 1)) != SQLITE_OK ||
                sqlBindString(update, 2, order[i], db) != SQLITE_OK || sqlBindString(update, 3, setId, db) != SQLITE_OK ||
                !update.run()) {
                return false;
            }
            // SQLite refuses new binds on a statement that has been stepped until it is reset, so
            // the next round depends on this call.
            update.reset();
        }
    }
    if ((flags & 2) != 0) {
        set->moveBrush(brushId, position);
    }
    return true;
}

// Bit 1 replaces database rows, taken from the source's cache or from its table as fromMemory
// says. Bit 2 always reads the source's cache, so the source must be loaded for it. With renumber
// the rows of each set count up from 1 in source order.
bool BrushPresetSetMapTable::copyFrom(BrushPresetSetMapTable& source, bool fromMemory, int flags, const Renames* renames,
                                      bool renumber) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    auto renamed = [&](const omString::IString& id) {
        if (renames != nullptr) {
            auto found = renames->find(id);
            // An empty replacement counts as no rename, so the brush keeps its id.
            if (found != renames->end() && !found->second.isEmpty()) {
                return found->second;
            }
        }
        return id;
    };
    if ((flags & 1) != 0) {
        // A copy from memory clears only the rows of the loaded sets, a copy from the table clears
        // all rows. The table is created afterwards, so the insert below finds it in either case.
        if (!(fromMemory ? deleteMembershipsOfSets() : deleteAllRows()) || !createTable()) {
            return false;
        }
        Memberships copied;
        if (fromMemory) {
            copied = source.m_memberships;
        } else if (!source.readAllRows(copied)) {
            return false;
        }
        // The op column is left out, so the copied rows get its default of 0 whatever the source
        // rows held.
        SqlStatement insert(db->handle(), sqlText(u"INSERT INTO ", name(),
                                                  u" (brushUUID, setUUID, setIndex) VALUES(@brushId, @setId, ?)"));
        if (!insert.ok()) {
            return false;
        }
        std::map<omString::IString, int> counters;
        for (const auto& item : copied) {
            // One counter per set: rows of sets X, Y, X get 1, 1, 2. Without renumber the index is
            // cut to a whole number, so 2.5 is written as 2, while the cached copies below keep
            // the fraction.
            const int order = renumber ? ++counters[item->setUUID] : static_cast<int>(item->setIndex);
            if (sqlBindString(insert, 1, renamed(item->brushUUID), db) != SQLITE_OK ||
                sqlBindString(insert, 2, item->setUUID, db) != SQLITE_OK ||
                sqlite3_bind_int(insert, 3, order) != SQLITE_OK) {
                return false;
            }
            const int answer = insert.step();
            if (answer != SQLITE_DONE && answer != SQLITE_OK) {
                return false;
            }
            insert.reset();
        }
    }
    if ((flags & 2) != 0) {
        Memberships fresh;
        std::map<omString::IString, int> counters;
        for (const auto& item : source.m_memberships) {
            // New row objects, so the renamed ids and new numbers do not reach the source's cache.
            // The op is not carried over.
            om::RefPtr<BrushPresetSetMapItem> copy(new BrushPresetSetMapItem());
            copy->brushUUID = renamed(item->brushUUID);
            copy->setUUID = item->setUUID;
            copy->setIndex = renumber ? ++counters[item->setUUID] : item->setIndex;
            fresh.push_back(copy);
        }
        sortMemberships(fresh);
        m_memberships = fresh;
        BrushPresetSetTable* userSets = db->setTable(false);
        BrushPresetSet* set = nullptr;
        omString::IString current;
        for (std::size_t i = 0; i < m_memberships.size(); ++i) {
            const auto& item = m_memberships[i];
            // Sorting has put the rows of one set next to each other, so the set is looked up only
            // when the uuid changes. The test for i == 0 forces the lookup for the first row
            // whatever its uuid is.
            if (i == 0 || item->setUUID != current) {
                current = item->setUUID;
                set = userSets->setByUuid(current);
                if (set == nullptr) {
                    return false;
                }
            }
            set->addBrushId(item->brushUUID, -1);
        }
    }
    return true;
}

// Returns 0 on success or when there is nothing to do, otherwise 1 or the SQLite code of the
// failed step. Libraries with a user version of 100 or more are left alone.
int BrushPresetSetMapTable::rewrite(BrushPresetConversionContext& context) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return 1;
    }
    if (db->userVersion() >= 100) {
        return 0;
    }
    const omString::IString insertText =
        sqlText(u"INSERT INTO ", name(), u"(brushUUID, setUUID, setIndex, op) VALUES(@brushId, @setId, ? , ? )");
    if (exists()) {
        Memberships old;
        {
            // The rows are held in memory while the table is rebuilt. The block matters: SQLite
            // does not drop a table while a SELECT on it is still pending.
            SqlStatement query(db->handle(), sqlText(u"SELECT * FROM ", name()));
            const int columns = query.ok() ? sqlite3_column_count(query) : 0;
            while (query.ok() && query.step() == SQLITE_ROW) {
                om::RefPtr<BrushPresetSetMapItem> item(new BrushPresetSetMapItem());
                sqlColumnString(0, item->brushUUID, query, db);
                if (columns > 1) {
                    sqlColumnString(1, item->setUUID, query, db);
                }
                // Tables without an index column give every row 1.
                item->setIndex = columns > 2 ? sqlite3_column_int(query, 2) : 1;
                old.push_back(item);
            }
        }
        if (!dropTable() || !createTable()) {
            return 1;
        }
        SqlStatement insert(db->handle(), insertText);
        if (!insert.ok()) {
            return 1;
        }
        for (const auto& item : old) {
            omString::IString renamedId;
            // A row whose brush has no new id in the context is not written back, so that
            // membership ends here. The cached rows below differ: without a new id they keep the
            // old one.
            if (!context.brushIdFor(item->brushUUID, renamedId)) {
                continue;
            }
            if (sqlBindString(insert, 1, renamedId, db) != SQLITE_OK || sqlBindString(insert, 2, item->setUUID, db) != SQLITE_OK ||
                sqlite3_bind_int(insert, 3, static_cast<int>(item->setIndex)) != SQLITE_OK ||
                sqlite3_bind_int(insert, 4, 0) != SQLITE_OK) {
                return 1;
            }
            const int answer = insert.step();
            if (answer != SQLITE_DONE) {
                return answer;
            }
            insert.reset();
            item->brushUUID = renamedId;
        }
        for (const auto& item : m_memberships) {
            omString::IString renamedId;
            if (context.brushIdFor(item->brushUUID, renamedId)) {
                item->brushUUID = renamedId;
            }
        }
        BrushPresetSetTable* sets = sameKindSets();
        for (std::size_t s = 0; sets != nullptr && s < sets->setCount(); ++s) {
            om::RefPtr<BrushPresetSet> set = sets->setAt(s);
            // Only sets still without brushes are filled, now from the rebuilt rows with their new
            // ids. A set that already has items would otherwise get them twice.
            if (set->brushCount() != 0) {
                continue;
            }
            SqlStatement query(db->handle(), sqlText(u"SELECT * FROM ", name(), u" WHERE setUUID = @id "));
            if (!query.ok()) {
                return 1;
            }
            const int bound = sqlBindString(query, 1, set->uuid, db);
            if (bound != SQLITE_OK) {
                return bound;
            }
            while (query.step() == SQLITE_ROW) {
                omString::IString id;
                sqlColumnString(0, id, query, db);
                set->addBrushId(id, -1);
            }
        }
        return 0;
    }
    // A factory table that does not exist yet is built from the user membership table, for
    // libraries of user version 7 without a parent. Brush ids are taken over unchanged and op is
    // written as 0.
    if (db->parentLibrary() == nullptr && isFactoryDefaults() && db->userVersion() == 7) {
        if (!createTable()) {
            return 1;
        }
        Memberships rows;
        if (!db->membershipTable(false)->readAllRows(rows)) {
            return 1;
        }
        SqlStatement insert(db->handle(), insertText);
        if (!insert.ok()) {
            return 1;
        }
        for (const auto& item : rows) {
            if (sqlBindString(insert, 1, item->brushUUID, db) != SQLITE_OK ||
                sqlBindString(insert, 2, item->setUUID, db) != SQLITE_OK ||
                sqlite3_bind_int(insert, 3, static_cast<int>(item->setIndex)) != SQLITE_OK ||
                sqlite3_bind_int(insert, 4, 0) != SQLITE_OK) {
                return 1;
            }
            const int answer = insert.step();
            if (answer != SQLITE_DONE) {
                return answer;
            }
            insert.reset();
            // Every row goes into the table, but only those of sets marked in the context enter
            // the cache.
            if (context.isSetMarked(item->setUUID)) {
                m_memberships.push_back(item);
            }
        }
    }
    return 0;
}

// ---- rows the set composer wrote ------------------------------------------------------------------------

void BrushPresetSetMapTable::cacheRow(const omString::IString& brushId, const omString::IString& setId, int op,
                                      double setIndex) {
    // Adds to the cache without looking for an existing row of the pair, just as the INSERT does,
    // and leaves the sets' item lists alone.
    om::RefPtr<BrushPresetSetMapItem> item(new BrushPresetSetMapItem());
    item->brushUUID = brushId;
    item->setUUID = setId;
    item->setIndex = setIndex;
    item->op = op;
    m_memberships.push_back(item);
}

void BrushPresetSetMapTable::cacheRowChange(const omString::IString& brushId, const omString::IString& setId, int op,
                                            double setIndex) {
    // Like the UPDATE: every row of the pair.
    for (const auto& item : m_memberships) {
        if (item->brushUUID == brushId && item->setUUID == setId) {
            item->setIndex = setIndex;
            // An op of -1 means that only the index changes, the counterpart of
            // updateMembershipIndex; other values match updateMembershipIndexAndOp.
            if (op != -1) {
                item->op = op;
            }
        }
    }
}

void BrushPresetSetMapTable::uncacheRow(const omString::IString& brushId, const omString::IString& setId) {
    // Drops every cached row of the pair, as the DELETE in deleteMembershipRow does in the table.
    // A pair that is not cached changes nothing.
    m_memberships.erase(std::remove_if(m_memberships.begin(), m_memberships.end(),
                                       [&](const auto& item) { return item->brushUUID == brushId && item->setUUID == setId; }),
                        m_memberships.end());
}
