// Composing the brush-set list against the number of user membership rows, and one brush move that
// re-spaces a 36-item set (statements and commits counted) against the sqlite3 C interface running the
// same statements.
//
// Compose fixture: a factory library of 50 sets with 20 brushes each; the user library holds 0, 100 or
// 1,000 membership rows, half of them moves (op 3) of factory brushes into another set, half additions
// (op 1). Composing prepares no statement: it reads the tables' caches, so its cost per row should not
// grow with the row count.
//
// Edit fixture: a user set of 36 added brushes crowded at 1 + k * 1e-7; moving its last brush to place 1
// lands within the collision distance of its neighbours and re-spaces the whole set.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brushes/Database/Library/BrushPresetDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

omString::IString u16(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

// Id source for initializeModule(): a counter written as 32 hexadecimal digits, so the tenth id
// ends in 0A.
omString::IString& benchIds(omString::IString& out) {
    static int next = 0;
    out.sprintf(u"%032X", ++next);
    return out;
}

// Runs SQL on a short-lived connection of its own, which is closed again before the library opens
// the file. An error is printed and the program goes on. If a script fails after its BEGIN,
// closing the connection rolls the open transaction back.
void exec(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "fixture: %s\n", message != nullptr ? message : "?");
    }
    sqlite3_free(message);
    sqlite3_close(db);
}

const char* kSetTable =
    "CREATE TABLE [BrushSet] ([id] INTEGER PRIMARY KEY AUTOINCREMENT, [name] TEXT, [uuid] TEXT, [state] TEXT,"
    " [tier] INTEGER DEFAULT 0, [index] double DEFAULT 0, [personalizedName] TEXT, [op] INTEGER DEFAULT 0);";
// The inserts into this table name no columns, so they depend on this column order. SQLite gives a
// column declared STRING numeric affinity; ids such as b0001, set00 and c35 do not read as numbers
// and so stay text.
const char* kMapTable =
    "CREATE TABLE [Brush_BrushSet_Map] ([brushUUID] STRING, [setUUID] STRING, [setIndex] REAL DEFAULT 0,"
    " [op] INTEGER DEFAULT 0);";

// Takes the columns from BrushPresetTable itself, so the fixture follows the library's layout. The
// name lets the same layout serve for CustomBrush and CustomBrushDefaults.
std::string brushTable(const char* name = "Brush") {
    BrushPresetTable layout;
    return std::string("CREATE TABLE [") + name + "] (" + layout.columnDefinitions().asUTF8() + ");";
}

// A factory file of 50 sets x 20 brushes and an empty user library in folder.
void makeLibraries(const fs::path& folder, int factorySets, int brushesPerSet) {
    const std::string factory = (folder / "factory.sqlite3").string();
    exec(factory, "PRAGMA encoding=\"UTF-16le\"; BEGIN;" + brushTable() + kSetTable + kMapTable +
                      "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                      std::to_string(factorySets - 1) +
                      ") INSERT INTO BrushSet (name, uuid, state, tier, [index], personalizedName, op)"
                      " SELECT printf('Set %d', i), printf('set%02d', i), '[common]', 20, i + 1, '', 0 FROM s;"
                      "WITH RECURSIVE b(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM b WHERE i < " +
                      std::to_string(factorySets * brushesPerSet - 1) +
                      ") INSERT INTO Brush (id, angle) SELECT printf('b%04d', i), 1 FROM b;"
                      "INSERT INTO Brush_BrushSet_Map SELECT id, printf('set%02d', CAST(substr(id, 2) AS INTEGER) / " +
                      std::to_string(brushesPerSet) + "), CAST(substr(id, 2) AS INTEGER) % " +
                      std::to_string(brushesPerSet) + " + 1, 0 FROM Brush;"
                      "COMMIT; PRAGMA user_version = 103;");
    // Opens the user file by itself once and lets it go at the end of the function. The series
    // then add their tables and rows to the same path with exec().
    BrushPresetDatabase user;
    user.open(u16((folder / "UserBrushes_v103.sqlite3").string()), omString::IString());
}

// The steps run in this order and stop at the first that fails. The library is returned even then,
// after a message.
std::unique_ptr<BrushPresetDatabase> openLibraries(const fs::path& folder) {
    auto library = std::make_unique<BrushPresetDatabase>();
    if (!library->open(u16((folder / "factory.sqlite3").string()), u16(folder.string())) || !library->loadBrushes() ||
        !library->loadImages() || !library->loadSets()) {
        std::fprintf(stderr, "libraries not opened\n");
    }
    return library;
}

void composeSeries(const fs::path& base) {
    std::printf("compose() against user membership rows (50 factory sets x 20 brushes; half op 3, half op 1)\n");
    double perRowAt100 = 0;
    // The order of the counts matters: the run with 0 rows gives the baseline, the one with 100
    // the cost per row, and the one with 1000 is compared with both.
    for (int rows : {0, 100, 1000}) {
        const fs::path folder = base / ("compose" + std::to_string(rows));
        fs::create_directories(folder);
        makeLibraries(folder, 50, 20);
        // The user tables are created for 0 rows as well, so the empty case differs from the
        // others only in its rows.
        std::string sql = std::string("BEGIN;") + kSetTable + kMapTable;
        for (int r = 0; r < rows; ++r) {
            char row[160];
            if (r % 2 == 0) {  // a factory brush moved into the next set
                // For even r below 1000 these numbers are all different, so no brush is moved
                // twice. r = 2 moves b0014 from set00 to set01 at 2.5, between two factory places;
                // brushes of the last set wrap round to set00.
                const int brush = (r * 7) % 1000;
                std::snprintf(row, sizeof row, "INSERT INTO Brush_BrushSet_Map VALUES('b%04d', 'set%02d', %d.5, 3);",
                              brush, (brush / 20 + 1) % 50, r % 20);
            } else {
                // Additions use places ending in .25 and moves places ending in .5, so the two
                // kinds never share a position. r = 1 adds u0001 to set01 at 1.25.
                std::snprintf(row, sizeof row, "INSERT INTO Brush_BrushSet_Map VALUES('u%04d', 'set%02d', %d.25, 1);", r,
                              r % 50, r % 20);
            }
            sql += row;
        }
        exec((folder / "UserBrushes_v103.sqlite3").string(), sql + "COMMIT;");
        std::unique_ptr<BrushPresetDatabase> library = openLibraries(folder);
        BrushPresetSetComposer& composer = library->composer();
        std::vector<double> times;
        // An odd number of repeats, so that after sorting times[50] is the true middle, with 50
        // runs on either side.
        for (int repeat = 0; repeat < 101; ++repeat) {
            const Clock::time_point start = Clock::now();
            composer.compose();
            times.push_back(msSince(start));
        }
        std::sort(times.begin(), times.end());
        // The fastest run is the work itself; on a loaded machine the median also holds preemptions.
        const double median = times.front();
        std::printf("  %5d rows: %8.3f ms (fastest of 101; median %.3f ms), %zu sets", rows, median,
                    times[times.size() / 2], composer.setCount());
        // Static so that the baseline from the first pass is still there in the later ones.
        static double zeroRows = 0;
        if (rows == 0) {
            zeroRows = median;
            std::printf("\n");
        } else {
            // Milliseconds over the baseline per row, times 1000 for microseconds: 1.5 ms at 100
            // rows against 1.0 ms at none gives 5 us. Noise can make this zero or negative, hence
            // the check on perRowAt100 before dividing by it.
            const double perRow = (median - zeroRows) / rows * 1000.0;
            std::printf(", %.2f us per row over the empty case", perRow);
            if (rows == 100) {
                perRowAt100 = perRow;
            } else if (perRowAt100 > 0) {
                std::printf(" (%.2fx the per-row cost at 100)", perRow / perRowAt100);
            }
            std::printf("\n");
        }
    }
}

struct Counts {
    int statements = 0;
    int commits = 0;
};

// Trace callback for SQLITE_TRACE_STMT, called when a statement starts to run; context is the
// Counts given at registration. A commit is recognised by how its SQL begins, regardless of case,
// and counts as a statement too.
int countStatement(unsigned, void* context, void* statement, void*) {
    auto* counts = static_cast<Counts*>(context);
    ++counts->statements;
    const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (text != nullptr && (sqlite3_strnicmp(text, "commit", 6) == 0 || sqlite3_strnicmp(text, "release", 7) == 0)) {
        ++counts->commits;
    }
    return 0;
}

// Builds the state in which a move has to re-space: a small factory library of 5 sets with 10
// brushes, and a user set "crowd" whose 36 members lie 1e-7 apart. Each member also gets a row in
// CustomBrush.
void makeCrowdedSet(const fs::path& folder) {
    fs::create_directories(folder);
    makeLibraries(folder, 5, 10);
    std::string sql = std::string("BEGIN;") + kSetTable + kMapTable +
                      "INSERT INTO BrushSet (name, uuid, state, tier, [index], personalizedName, op)"
                      " VALUES('Crowded', 'crowd', '[common]', 20, 50, '', 1);" +
                      brushTable("CustomBrush") + brushTable("CustomBrushDefaults");
    for (int k = 0; k < 36; ++k) {
        char row[160];
        // 17 significant digits carry a double through text unchanged. With six decimals,
        // neighbours such as 1 and 1.0000001 would become equal.
        std::snprintf(row, sizeof row, "INSERT INTO Brush_BrushSet_Map VALUES('c%02d', 'crowd', %.17g, 1);", k, 1 + k * 1e-7);
        sql += row;
        std::snprintf(row, sizeof row, "INSERT INTO CustomBrush (id) VALUES('c%02d');", k);
        sql += row;
    }
    exec((folder / "UserBrushes_v103.sqlite3").string(), sql + "COMMIT;");
}

// The same statements through the C interface: the move's UPDATE in one transaction, then the 36
// anchor queries and 36 position UPDATEs in another; each kind prepared once.
double referenceEdit(const std::string& userFile, Counts& counts) {
    sqlite3* db = nullptr;
    sqlite3_open(userFile.c_str(), &db);
    // Tracing is on during the timed part, as it is for the library, so both sides pay for the
    // callback. The run below counts 77 statements: 3 for the move, 36 queries and 38 for the
    // second transaction; 2 of them are commits.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &countStatement, &counts);
    const Clock::time_point start = Clock::now();
    sqlite3_exec(db, "begin transaction", nullptr, nullptr, nullptr);
    sqlite3_stmt* move = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Brush_BrushSet_Map SET setIndex=?, op=? WHERE brushUUID = ? AND setUUID = ?", -1, &move,
                       nullptr);
    // Halfway between c00 at 1 and c01 at 1.0000001, which makes c35 the second item.
    sqlite3_bind_double(move, 1, 1.00000005);
    sqlite3_bind_int(move, 2, 1);
    sqlite3_bind_text(move, 3, "c35", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(move, 4, "crowd", -1, SQLITE_TRANSIENT);
    sqlite3_step(move);
    sqlite3_finalize(move);
    sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr);
    sqlite3_stmt* op = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "SELECT op FROM Brush_BrushSet_Map WHERE setUUID = ? AND brushUUID = ?", -1, &op, nullptr);
    sqlite3_prepare_v2(db, "UPDATE Brush_BrushSet_Map SET setIndex=? WHERE brushUUID = ? AND setUUID = ?", -1, &update,
                       nullptr);
    // These queries run before the second transaction begins, so each one is a read transaction of
    // its own.
    for (int k = 0; k < 36; ++k) {
        char id[8];
        std::snprintf(id, sizeof id, "c%02d", k);
        sqlite3_bind_text(op, 1, "crowd", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(op, 2, id, -1, SQLITE_TRANSIENT);
        sqlite3_step(op);
        sqlite3_reset(op);
    }
    sqlite3_exec(db, "begin transaction", nullptr, nullptr, nullptr);
    for (int k = 0; k < 36; ++k) {
        char id[8];
        std::snprintf(id, sizeof id, "c%02d", k);
        // Spreads the 36 items evenly, from 100 / 38 = 2.63 for the first to 3600 / 38 = 94.74 for
        // the last.
        sqlite3_bind_double(update, 1, (k + 1) * 100.0 / 38);
        sqlite3_bind_text(update, 2, id, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 3, "crowd", -1, SQLITE_TRANSIENT);
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr);
    const double ms = msSince(start);
    sqlite3_finalize(op);
    sqlite3_finalize(update);
    sqlite3_close(db);
    return ms;
}

// Each repeat builds fresh files for both sides, because a move leaves the set spaced out and a
// second one would not meet the crowded state again.
void editSeries(const fs::path& base) {
    std::printf("one brush move re-spacing a 36-item set\n");
    std::vector<double> ours;
    std::vector<double> reference;
    Counts counts;
    Counts referenceCounts;
    for (int repeat = 0; repeat < 11; ++repeat) {
        const fs::path folder = base / ("edit" + std::to_string(repeat));
        makeCrowdedSet(folder);
        std::unique_ptr<BrushPresetDatabase> library = openLibraries(folder);
        BrushPresetSetComposer& composer = library->composer();
        std::size_t crowded = 0;
        // moveBrush() takes the set's position in the composed list, so the position is looked up
        // by uuid first.
        while (crowded < composer.setCount() && composer.setAt(crowded)->uuid != omString::IString(u"crowd")) {
            ++crowded;
        }
        Counts run;
        // Only the connection of the user library is traced, so statements on the factory file are
        // not counted.
        sqlite3_trace_v2(library->userLibrary()->handle(), SQLITE_TRACE_STMT, &countStatement, &run);
        const Clock::time_point start = Clock::now();
        const bool moved = library->moveBrush(u"c35", crowded, 1);
        ours.push_back(msSince(start));
        // The callback holds a pointer to run, which ends with this pass of the loop, so tracing
        // is switched off here.
        sqlite3_trace_v2(library->userLibrary()->handle(), 0, nullptr, nullptr);
        const double spread = composer.setAt(crowded)->items.back()->index;
        // Shows that the move really re-spaced the set: positions left crowded stay near 1, while
        // an even spread like that of referenceEdit() ends near 94.7.
        if (!moved || spread < 90) {
            std::fprintf(stderr, "the move did not re-space the set (last position %g)\n", spread);
        }
        // Keeps the counts of the latest repeat instead of adding them up, so the printed numbers
        // are those of one move. referenceCounts is cleared each time for the same reason.
        counts = run;
        // Destroys the library before the reference is timed. The composer reference belongs to it
        // and is not used after this.
        library.reset();
        const fs::path again = base / ("reference" + std::to_string(repeat));
        makeCrowdedSet(again);
        referenceCounts = Counts();
        reference.push_back(referenceEdit((again / "UserBrushes_v103.sqlite3").string(), referenceCounts));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(reference.begin(), reference.end());
    // Index 5 of the 11 sorted times, the median.
    const double a = ours[ours.size() / 2];
    const double b = reference[reference.size() / 2];
    std::printf("  library %.3f ms, %d statements, %d commits; sqlite3 reference %.3f ms, %d statements, %d commits;"
                " ratio %.2f (median of 11)\n",
                a, counts.statements, counts.commits, b, referenceCounts.statements, referenceCounts.commits, a / b);
}

}  // namespace

int main() {
    BrushPresetDatabase::initializeModule(&benchIds, nullptr);
    // An array rather than a pointer to a literal, because mkdtemp() writes the final name into
    // it.
    char pattern[] = "/tmp/setcompose-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) {
        return 1;
    }
    const fs::path base(made);
    composeSeries(base);
    editSeries(base);
    std::error_code error;
    fs::remove_all(base, error);
    return 0;
}
