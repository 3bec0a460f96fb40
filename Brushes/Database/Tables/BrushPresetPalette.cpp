/*
 * Holds the ordered brush list of one tier and stores it as rows of brush id, index and tier.
 * placeBrush and moveBrush change the list first, then save, and undo the change if saving fails;
 * setBrushes writes first and replaces the list afterwards. writeRows either hands the rows to the
 * database's savePalette or replaces them itself inside a savepoint. Files with a user version
 * below 100 are read without a tier, and rewrite spreads their single list over three tiers.
 */
#include "Brushes/Database/Tables/BrushPresetPalette.h"

#include "Brushes/Database/Library/BrushPresetConversionContext.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Sql/SqlStatement.h"

BrushPresetPalette::BrushPresetPalette() {
    // The column order matters: rows are read by column number and inserted without column names.
    setColumnDefinitions(u"[brushUUID] STRING,                     [paletteIndex] DEFAULT 0,                     [tier] DEFAULT 0");
}

omString::IString BrushPresetPalette::brushIdAt(std::size_t position) const {
    // Positions count from 0, while the stored index counts from 1.
    return position < m_items.size() ? m_items[position]->brushId : omString::IString();
}

std::int32_t BrushPresetPalette::paletteIndexAt(std::size_t position) const {
    return position < m_items.size() ? m_items[position]->paletteIndex : 0;
}

bool BrushPresetPalette::contains(const omString::IString& brushId) const {
    for (const auto& item : m_items) {
        if (item->brushId == brushId) {
            return true;
        }
    }
    return false;
}

void BrushPresetPalette::renumber() {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_items[i]->paletteIndex = static_cast<std::int32_t>(i + 1);
    }
}

bool BrushPresetPalette::load(std::uint32_t tier) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    // Set before the table is looked for, so a file without one still moves the palette to the new
    // tier, with an empty list.
    m_currentTier = static_cast<std::int32_t>(tier);
    clearCache();
    if (!exists()) {
        return true;
    }
    // Below version 100 there is no filter: all rows are loaded and take m_currentTier as their
    // tier.
    const bool tiered = db->userVersion() >= 100;
    SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name(), tiered ? u" WHERE tier = ?" : u""));
    if (!statement.ok() || (tiered && sqlite3_bind_int64(statement, 1, tier) != SQLITE_OK)) {
        return false;
    }
    // SELECT * returns whatever columns the file's table has, so each is read only if present.
    const int columns = sqlite3_column_count(statement);
    while (statement.step() == SQLITE_ROW) {
        om::RefPtr<Item> item(new Item());
        item->tier = m_currentTier;
        if (columns > 0) {
            sqlColumnString(0, item->brushId, statement, db);
        }
        if (columns > 1) {
            sqlColumnInt(1, item->paletteIndex, statement, db);
        }
        if (tiered && columns > 2) {
            sqlColumnInt(2, item->tier, statement, db);
        }
        // The list keeps the order in which SQLite returns the rows; paletteIndex is read but not
        // sorted by.
        m_items.push_back(item);
    }
    return true;
}

bool BrushPresetPalette::readAllRows(Items& out) {
    // The rows of all tiers go to the caller's list; m_items is not touched.
    out.clear();
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return false;
    }
    if (!exists()) {
        return true;
    }
    // An older table has no tiers to report and is a failure, unlike a missing table, which gives
    // an empty list and success.
    if (db->userVersion() < 100) {
        return false;
    }
    SqlStatement statement(db->handle(), sqlText(u"SELECT * FROM ", name()));
    if (!statement.ok()) {
        return false;
    }
    const int columns = sqlite3_column_count(statement);
    while (statement.step() == SQLITE_ROW) {
        om::RefPtr<Item> item(new Item());
        item->tier = m_currentTier;
        sqlColumnString(0, item->brushId, statement, db);
        if (columns > 1) {
            sqlColumnInt(1, item->paletteIndex, statement, db);
        }
        if (columns > 2) {
            sqlColumnInt(2, item->tier, statement, db);
        }
        out.push_back(item);
    }
    return true;
}

bool BrushPresetPalette::writeRows(const Items& items, BrushPresetPalette* target, bool direct) {
    BrushPresetDatabase* db = database();
    if (target == nullptr || db == nullptr) {
        return false;
    }
    // The indirect path leaves the whole write to the database object; the steps below belong to
    // the direct one.
    if (!direct) {
        return db->savePalette(items, target);
    }
    BrushPresetDatabase* targetDb = target->database();
    if (targetDb == nullptr || !target->createTable()) {
        return false;
    }
    // Delete and insert land together: a failed insert must not leave the palette emptied.
    SqlSavepoint savepoint(targetDb->handle());
    if (!savepoint.ok()) {
        return false;
    }
    const bool oneTier = items.size() >= 2 && items.front()->tier == items.back()->tier;
    SqlStatement clear(targetDb->handle(), sqlText(u"DELETE FROM ", target->name(), oneTier ? u" WHERE tier = ?" : u""));
    if (!clear.ok() || (oneTier && sqlite3_bind_int(clear, 1, target->m_currentTier) != SQLITE_OK) || !clear.run()) {
        return false;
    }
    // The named parameter is number 1 and the two bare marks are 2 and 3. Both statements are
    // declared after the savepoint, so on an early return they are finalized before its destructor
    // rolls back.
    SqlStatement insert(targetDb->handle(), sqlText(u"INSERT INTO ", target->name(), u" VALUES(@brushId, ?, ?)"));
    if (!insert.ok()) {
        return false;
    }
    for (const auto& item : items) {
        if (sqlBindString(insert, 1, item->brushId, targetDb) != SQLITE_OK ||
            sqlite3_bind_int(insert, 2, item->paletteIndex) != SQLITE_OK ||
            sqlite3_bind_int(insert, 3, item->tier) != SQLITE_OK || !insert.run()) {
            return false;
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        insert.reset();
    }
    return savepoint.release();
}

bool BrushPresetPalette::placeBrush(const omString::IString& brushId, std::size_t position, bool replace, bool shift) {
    const std::size_t count = m_items.size();
    // A position equal to count is valid and means append.
    if (position > count) {
        return false;
    }
    enum class Change { Replaced, Shifted, Inserted, Appended } change = Change::Appended;
    omString::IString remembered;
    // The order of the tests settles the flags: replace wins over shift, and neither matters at
    // the end of the list.
    if (position < count && replace) {
        remembered = m_items[position]->brushId;
        m_items[position]->brushId = brushId;
        change = Change::Replaced;
    } else if (position < count && shift) {
        // Shifting keeps the length and drops the last id: X placed at 1 in A, B, C gives A, X, B,
        // and C is remembered for the undo. Only the ids move; each item keeps its index and tier.
        remembered = m_items.back()->brushId;
        // Runs from the back, so each id is copied on before it is overwritten.
        for (std::size_t i = count - 1; i > position; --i) {
            m_items[i]->brushId = m_items[i - 1]->brushId;
        }
        m_items[position]->brushId = brushId;
        change = Change::Shifted;
    } else if (position < count) {
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position),
                       om::RefPtr<Item>(new Item(brushId, static_cast<std::int32_t>(position + 1), m_currentTier)));
        // The items behind the new one move up by one: inserting at 1 in a list of two gives the
        // new item index 2 and the old second item 3.
        for (std::size_t i = position + 1; i < m_items.size(); ++i) {
            m_items[i]->paletteIndex = static_cast<std::int32_t>(i + 1);
        }
        change = Change::Inserted;
    } else {
        m_items.push_back(om::RefPtr<Item>(new Item(brushId, static_cast<std::int32_t>(count + 1), m_currentTier)));
    }
    if (save()) {
        return true;
    }
    switch (change) {
    case Change::Replaced:
        m_items[position]->brushId = remembered;
        break;
    case Change::Shifted:
        // The undo runs forwards: A, X, B first becomes A, B, B, and the remembered C then goes
        // back into the last place.
        for (std::size_t i = position; i + 1 < count; ++i) {
            m_items[i]->brushId = m_items[i + 1]->brushId;
        }
        m_items.back()->brushId = remembered;
        break;
    case Change::Inserted:
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
        for (std::size_t i = position; i < m_items.size(); ++i) {
            m_items[i]->paletteIndex = static_cast<std::int32_t>(i + 1);
        }
        break;
    case Change::Appended:
        m_items.pop_back();
        break;
    }
    return false;
}

bool BrushPresetPalette::moveBrush(std::size_t from, std::size_t to) {
    const std::size_t count = m_items.size();
    if (from >= count) {
        return false;
    }
    if (count < 2) {
        return true;
    }
    // The target is a gap in the list as it stands before the move, from 0 to count.
    to = std::min(to, count);
    // These two gaps lie directly before and after the brush, so nothing would change and no save
    // is needed.
    if (to == from || to == from + 1) {
        return true;
    }
    // This copies references to the items, not their fields. It can restore the order, but the
    // indexes have to be renumbered after it.
    const Items before = m_items;
    om::RefPtr<Item> moving = m_items[from];
    // Inserting first leaves the brush in the list twice, and the old entry sits one place higher
    // if the gap was before it. In A, B, C, moving 0 to 3 gives A, B, C, A and erases 0; moving 2
    // to 0 gives C, A, B, C and erases 3.
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(to), moving);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(to > from ? from : from + 1));
    renumber();
    if (save()) {
        return true;
    }
    m_items = before;
    renumber();
    return false;
}

bool BrushPresetPalette::setBrushes(const std::vector<omString::IString>& brushIds, int tier) {
    const std::int32_t keptTier = m_currentTier;
    // A tier of -1 stands for the current one.
    const std::int32_t useTier = tier == -1 ? m_currentTier : tier;
    Items fresh;
    for (std::size_t i = 0; i < brushIds.size(); ++i) {
        fresh.push_back(om::RefPtr<Item>(new Item(brushIds[i], static_cast<std::int32_t>(i + 1), useTier)));
    }
    // The tier is switched only for the write, which has this palette as its own target, and is
    // put back whether or not the write succeeds.
    m_currentTier = useTier;
    const bool written = writeRows(fresh, this, false);
    m_currentTier = keptTier;
    if (written) {
        m_items = fresh;
    }
    return written;
}

bool BrushPresetPalette::copyFrom(const BrushPresetPalette& other, int flags) {
    if (database() == nullptr) {
        return false;
    }
    // Flag 1 writes the table and flag 2 fills the list. With both (3) the write comes first, so
    // its failure leaves the list as it was.
    if ((flags & 1) != 0 && !writeRows(other.m_items, this, true)) {
        return false;
    }
    if ((flags & 2) != 0) {
        clearCache();
        for (const auto& item : other.m_items) {
            // New items are made because a shared one would carry later edits of either palette
            // into the other.
            m_items.push_back(om::RefPtr<Item>(new Item(item->brushId, item->paletteIndex, item->tier)));
        }
    }
    return true;
}

int BrushPresetPalette::rewrite(BrushPresetConversionContext& context) {
    BrushPresetDatabase* db = database();
    if (db == nullptr) {
        return 1;
    }
    const bool current = db->userVersion() >= 100;
    // Answers 0 for success and 1 for failure. A table that already has tiers is left alone unless
    // a reset is asked for.
    if (!context.resetOnly() && current) {
        return 0;
    }
    // The old rows are gone after this, and the ones written below come from m_items, so the
    // palette must have been loaded beforehand.
    if (!dropTable() || !createTable()) {
        return 1;
    }
    // A reset of a current table ends here, with the table empty.
    if (current) {
        return 0;
    }
    for (const auto& item : m_items) {
        omString::IString renamed;
        // An id the context has no new name for is kept as it is.
        if (context.brushIdFor(item->brushId, renamed)) {
            item->brushId = renamed;
            item->tier = m_currentTier;
        }
    }
    Items all;
    // Each brush is written once per tier with the same index, so two brushes make six rows.
    for (std::int32_t tier : {0, 10, 20}) {
        for (const auto& item : m_items) {
            all.push_back(om::RefPtr<Item>(new Item(item->brushId, item->paletteIndex, tier)));
        }
    }
    for (const auto& item : m_items) {
        item->tier = 0;
    }
    // The first row has tier 0 and the last 20, so writeRows clears the table without a tier
    // filter.
    const bool written = writeRows(all, this, true);
    // Whether or not the write succeeded, the items end up on m_currentTier; for tier 0 the loop
    // above has already done that.
    if (m_currentTier != 0) {
        for (const auto& item : m_items) {
            item->tier = m_currentTier;
        }
    }
    return written ? 0 : 1;
}
