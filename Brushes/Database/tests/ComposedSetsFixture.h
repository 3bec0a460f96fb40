#pragma once
// A factory library written with plain SQL (opened read-only) and a user library beside it, opened the
// way the program opens them, and a text picture of the composed list to compare two states with.

#include <cstdio>
#include <memory>

#include "LibraryFixture.h"

namespace brushtest {

inline const char* kSetTableSql =
    "CREATE TABLE [%s] ([id] INTEGER PRIMARY KEY AUTOINCREMENT, [name] TEXT, [uuid] TEXT, [state] TEXT,"
    " [tier] INTEGER DEFAULT 0, [index] double DEFAULT 0, [personalizedName] TEXT, [op] INTEGER DEFAULT 0);";
inline const char* kMapTableSql =
    "CREATE TABLE [%s] ([brushUUID] STRING, [setUUID] STRING, [setIndex] REAL DEFAULT 0, [op] INTEGER DEFAULT 0);";

inline std::string tableSql(const char* pattern, const char* name) {
    char text[400];
    std::snprintf(text, sizeof text, pattern, name);
    return text;
}

// Factory sets: (uuid, index, brush ids at positions 1, 2, ...); each brush gets a row in Brush and in
// BrushFactoryDefaults.
struct FactorySet {
    std::string uuid;
    double index;
    std::vector<std::string> brushes;
};

inline std::string factorySql(const std::vector<FactorySet>& sets, const char* setTable = "BrushSet") {
    std::string sql = brushTableSql() + brushTableSql("BrushFactoryDefaults") + tableSql(kSetTableSql, setTable) +
                      tableSql(kMapTableSql, "Brush_BrushSet_Map");
    for (const FactorySet& set : sets) {
        sql += "INSERT INTO [" + std::string(setTable) + "] (name, uuid, state, tier, [index], personalizedName, op) VALUES('" +
               set.uuid + " name', '" + set.uuid + "', '[common]', 20, " + std::to_string(set.index) + ", '', 0);";
        for (std::size_t i = 0; i < set.brushes.size(); ++i) {
            const std::string& id = set.brushes[i];
            sql += "INSERT INTO Brush (id, angle) VALUES('" + id + "', 1);";
            sql += "INSERT INTO BrushFactoryDefaults (id, angle) VALUES('" + id + "', 1);";
            sql += "INSERT INTO Brush_BrushSet_Map VALUES('" + id + "', '" + set.uuid + "', " + std::to_string(i + 1) + ", 0);";
        }
    }
    return sql;
}

inline omString::IString& countingIds(omString::IString& out) {
    static int next = 0;
    out.sprintf(u"%08X%08X%08X%08X", 0x51AB, 0, 0, ++next);
    return out;
}

class ComposedLibrary {
public:
    // userSql runs on the user library after the program made it (its tables may not exist yet).
    explicit ComposedLibrary(const std::string& factory, const std::string& userSql = std::string())
        : factoryFile(folder.file("factory.sqlite3")), userFile(folder.file("UserBrushes_v103.sqlite3")) {
        BrushPresetDatabase::initializeModule(&countingIds, nullptr);
        // One transaction each: a commit per statement would cost a sync per row.
        makeLibraryFile(factoryFile, 103, "BEGIN;" + factory + "COMMIT;");
        {
            BrushPresetDatabase user;
            EXPECT_TRUE(user.open(u16(userFile), omString::IString()));
        }
        if (!userSql.empty()) {
            execSql(userFile, "BEGIN;" + userSql + "COMMIT;");
        }
        library = open();
    }

    std::unique_ptr<BrushPresetDatabase> open() const {
        auto made = std::make_unique<BrushPresetDatabase>();
        EXPECT_TRUE(made->open(u16(factoryFile), u16(folder.path())));
        EXPECT_NE(made->userLibrary(), nullptr);
        EXPECT_TRUE(made->loadBrushes());
        EXPECT_TRUE(made->loadImages());
        EXPECT_TRUE(made->loadSets());
        return made;
    }

    BrushPresetSetComposer& composer() { return library->composer(); }

    TempFolder folder;
    std::string factoryFile;
    std::string userFile;
    std::unique_ptr<BrushPresetDatabase> library;
};

inline std::string position(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Sets in order with their name, personalized name, op and index, their items with positions, and
// every operation map that holds an entry.
inline std::string picture(const BrushPresetSetComposer& composer) {
    std::string text;
    for (const auto& set : composer.sets()) {
        text += u8(set->uuid) + " '" + u8(set->personalizedName) + "' op" + std::to_string(set->op) + " @" +
                position(set->index) + ":";
        for (const auto& item : set->items) {
            text += " " + u8(item->brushId) + "@" + position(item->index);
        }
        text += "\n";
    }
    for (const auto& [uuid, map] : composer.operationMaps()) {
        if (map->ops.empty()) {
            continue;
        }
        text += "ops " + u8(uuid) + ":";
        for (const auto& [brush, op] : map->ops) {
            text += " " + u8(brush) + "=" + std::to_string(op);
        }
        text += "\n";
    }
    return text;
}

inline std::vector<std::string> setOrder(const BrushPresetSetComposer& composer) {
    std::vector<std::string> uuids;
    for (const auto& set : composer.sets()) {
        uuids.push_back(u8(set->uuid));
    }
    return uuids;
}

inline std::vector<std::string> itemsOf(const BrushPresetSet& set) {
    std::vector<std::string> items;
    for (const auto& item : set.items) {
        items.push_back(u8(item->brushId) + "@" + position(item->index));
    }
    return items;
}

// Every row of the user library's set and membership tables, for before-and-after comparisons.
inline std::vector<std::string> userRows(const std::string& file) {
    std::vector<std::string> rows = querySql(
        file, "SELECT uuid || '|' || ifnull(personalizedName,'') || '|' || [index] || '|' || op FROM BrushSet ORDER BY id");
    for (const std::string& row :
         querySql(file, "SELECT brushUUID || '|' || setUUID || '|' || setIndex || '|' || op FROM Brush_BrushSet_Map ORDER BY rowid")) {
        rows.push_back(row);
    }
    for (const std::string& row : querySql(file, "SELECT 'custom ' || id FROM CustomBrush ORDER BY rowid")) {
        rows.push_back(row);
    }
    return rows;
}

}  // namespace brushtest
