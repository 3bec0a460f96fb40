// Opening and loading a factory brush library of realistic size, and first and repeated image fetches,
// against the sqlite3 C interface running the same statements (and Qt decoding the same PNG) alone.
//
// The image fixture: 400 brush rows, 600 icons (32 and 64 pixels square), 200 textures from 256 to
// 2048 pixels square with thumbnails. The brush fixture: a version-103 library of 5,000 brushes in the
// current layout, 50 sets and 5,000 memberships, loaded into presets and sets against the same SELECTs
// stepped alone. Cold runs first ask the kernel to drop the file's cached pages.
// Both sides run on the calling thread alone.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtGui/QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds, so that fetches far shorter than a millisecond do not round to zero.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Fills the image with a repeatable pattern that differs by seed. x counts bytes, not pixels, so
// the channels of one pixel differ too. With seed 0, x = 10 and y = 2 the byte is (30 + 10) ^ 20 =
// 60.
om::RefPtr<ilKVMemoryImg> gradient(int side, int channels, int seed) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(side, side, 1, channels, ilUChar, ilInterleaved));
    image->validate();
    auto* p = static_cast<std::uint8_t*>(image->pixelData);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side * channels; ++x) {
            p[static_cast<std::size_t>(y) * side * channels + x] = static_cast<std::uint8_t>((x * 3 + y * 5 + seed) ^ (x * y));
        }
    }
    return image;
}

// Writes the image fixture. The brush table here is a small one of three columns made by plain
// SQL; the icons and textures go through the library's own tables, so they are stored in the form
// the library reads back.
void buildFixture(const std::string& file) {
    BrushPresetDatabase writer;
    writer.open(omString::IString(file.c_str(), omString::kUTF8Encoding), omString::IString());
    // This SQL opens and commits its own transaction. It must end before writer.beginTransaction()
    // below, because SQLite does not nest BEGIN.
    sqlite3_exec(writer.handle(),
                 "BEGIN; CREATE TABLE [Brush] ([id] TEXT PRIMARY KEY COLLATE NOCASE, [name] TEXT, [size] REAL);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                 " INSERT INTO Brush SELECT printf('%032X', i), 'Brush ' || i, i FROM n; COMMIT;",
                 nullptr, nullptr, nullptr);
    writer.beginTransaction();
    for (int i = 0; i < 600; ++i) {
        om::RefPtr<BrushPresetIconTable::BrushIcon> icon(new BrushPresetIconTable::BrushIcon());
        icon->id.sprintf(u"icon%04d", i);
        icon->imageNormal = gradient(32, 4, i);
        icon->imageHD = gradient(64, 4, i);
        writer.icons().addIcon(icon, 3);
    }
    // The 200 textures split into 50 of each side, about 265.6 MiB of raw pixels. An index with i
    // % 4 = 3 gets the largest side, which is why main() fetches texture003 as its 2048-pixel
    // case.
    const int sides[] = {256, 512, 1024, 2048};
    for (int i = 0; i < 200; ++i) {
        om::RefPtr<BrushPresetTextureTable::BrushTexture> texture(new BrushPresetTextureTable::BrushTexture());
        texture->id.sprintf(u"texture%03d", i);
        texture->textureImage = gradient(sides[i % 4], 1, i);
        texture->flags = 2;
        writer.textures().addTexture(texture, 3);
    }
    writer.commitTransaction();
}

// Makes the next run read from storage. The sync comes first because the kernel does not drop
// dirty pages on this advice; offset 0 with length 0 means the whole file. It is advice only, and
// a file that cannot be opened is passed over without a message. SQLite's own page cache is not
// touched, but the timed runs each open a new connection.
void dropCache(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Milliseconds per loading step. A step that a run does not perform stays 0 and so adds nothing to
// the total: the brush fixture's runs have no images step.
struct Steps {
    double open = 0, brushes = 0, images = 0, sets = 0;
    double total() const { return open + brushes + images + sets; }
};

// Times the library's steps one by one on a new database object, so nothing cached in an earlier
// object carries over. The object is destroyed after the last reading, which keeps closing out of
// the figures.
Steps ours(const std::string& file, const std::string& userFolder) {
    Steps s;
    BrushPresetDatabase library;
    auto t = Clock::now();
    library.open(omString::IString(file.c_str(), omString::kUTF8Encoding),
                 omString::IString(userFolder.c_str(), omString::kUTF8Encoding));
    s.open = msSince(t);
    t = Clock::now();
    library.loadBrushes();
    s.brushes = msSince(t);
    t = Clock::now();
    library.loadImages();
    s.images = msSince(t);
    t = Clock::now();
    library.loadSets();
    s.sets = msSince(t);
    return s;
}

// Steps the statement to its end reading every column of every row as its stored type, as the loads
// do (text as UTF-16, the form our strings hold), so that both sides fetch the same values.
void stepAll(sqlite3* db, const char* sql) {
    // The volatile sink gives the values read below a visible use, so the compiler cannot drop the
    // work on them.
    static volatile std::size_t sink = 0;
    sqlite3_stmt* statement = nullptr;
    // A statement that does not prepare, for instance because its table is absent, reads nothing
    // and adds just the failed prepare to the time. sqlite3_finalize() accepts the null statement
    // that results.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        const int columns = sqlite3_column_count(statement);
        std::size_t seen = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // The type is asked before any value is fetched, since SQLite leaves it undefined
                // once a fetch has converted the column.
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    seen += static_cast<std::size_t>(sqlite3_column_int64(statement, c));
                    break;
                case SQLITE_FLOAT:
                    seen += static_cast<std::size_t>(sqlite3_column_double(statement, c));
                    break;
                case SQLITE_TEXT:
                    // The text is fetched before its length: this call does any conversion to
                    // UTF-16, and the byte count then refers to the converted text.
                    seen += sqlite3_column_text16(statement, c) != nullptr;
                    seen += static_cast<std::size_t>(sqlite3_column_bytes16(statement, c));
                    break;
                case SQLITE_BLOB:
                    seen += sqlite3_column_blob(statement, c) != nullptr;
                    seen += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
                    break;
                default:
                    break;
                }
            }
        }
        sink = sink + seen;
    }
    sqlite3_finalize(statement);
}

// The same statements through the C interface alone: open read-only, integrity check, the loads' SELECTs.
Steps reference(const std::string& file, double* integrity) {
    Steps s;
    sqlite3* db = nullptr;
    auto t = Clock::now();
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The integrity check is timed by itself but also lies inside the open step, so the separate
    // figure is a share of s.open and not an addition to it.
    const auto checkStart = Clock::now();
    stepAll(db, "PRAGMA integrity_check;");
    *integrity = msSince(checkStart);
    stepAll(db, "pragma schema_version");
    stepAll(db, "pragma encoding");
    stepAll(db, "SELECT * FROM sqlite_master where type = 'table'");
    stepAll(db, "pragma user_version");
    stepAll(db, "SELECT * FROM Configurations");
    s.open = msSince(t);
    t = Clock::now();
    stepAll(db, "SELECT * FROM Brush");
    s.brushes = msSince(t);
    t = Clock::now();
    // The images step reads ids, names and flags, not the pixel blobs. Decoding is measured
    // separately by referenceFetch().
    stepAll(db, "SELECT [id],[personalizedName],[flags] FROM Icons");
    stepAll(db, "SELECT [id],[personalizedName],[flags],[filterType] FROM Textures");
    s.images = msSince(t);
    t = Clock::now();
    stepAll(db, "SELECT * FROM BrushSet");
    s.sets = msSince(t);
    sqlite3_close(db);
    return s;
}

// Times one image read from prepare to finalize on a connection of its own. SQLite opens files
// lazily, so reading the schema falls into the timed prepare although sqlite3_open_v2() comes
// before the clock starts.
double referenceFetch(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto t = Clock::now();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW) {
        // The blob pointer is valid only until the statement moves on or is finalized, so the PNG
        // is decoded here into memory that the QImage owns.
        QImage image;
        image.loadFromData(static_cast<const uchar*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0),
                           "PNG");
        // One byte per pixel, the same layout as the single-channel textures of the fixture.
        image = image.convertToFormat(QImage::Format_Grayscale8);
    }
    sqlite3_finalize(statement);
    const double ms = msSince(t);
    sqlite3_close(db);
    return ms;
}

// ---- brushes, sets and memberships --------------------------------------------------------------

void buildBrushFixture(const std::string& file) {
    // The library creates the three tables, so the fixture has its current layout; the rows then
    // come from SQL on the same connection. That SQL has no BEGIN of its own because the writer's
    // transaction is already open.
    BrushPresetDatabase writer;
    writer.open(omString::IString(file.c_str(), omString::kUTF8Encoding), omString::IString());
    writer.beginTransaction();
    writer.brushTable(false, false).createTable();
    writer.setTable(false)->createTable();
    writer.membershipTable(false)->createTable();
    // As 7 and 5000 share no factor, (i * 7) % 5000 reaches each brush exactly once. Row i = 123
    // puts Brush0861 into set23 at place 123 / 50 + 1 = 3. Each set ends up with 100 brushes at
    // places 1 to 100.
    sqlite3_exec(writer.handle(),
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999)"
                 " INSERT INTO Brush (id, stampBlendType, angle, flowJitter, maximumFlow, maximumRadius, minimumRadius,"
                 " hardness, texture, textureType, thumbnail, state, extraParams, tier, mediaType, metaParams,"
                 " personalizedName, tiltFactor, usePaperTexture, paperTexture)"
                 " SELECT printf('Brush%04d', i), i % 2, i % 360, 0.1, 0.9, 20 + i % 100, 1, 0.8, 'Grain', 1,"
                 " printf('Icon%04d', i), '[common]', '{\"strength\":0.5,\"blending\":0.25}', 20, i % 5,"
                 " '{\"size\":0.3,\"strength\":0.7}', printf('My brush %d', i), 1.5, 1, 'Paper' FROM n;"
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49)"
                 " INSERT INTO BrushSet (name, uuid, state, tier, [index], personalizedName)"
                 " SELECT printf('Set %d', i), printf('set%02d', i), '', 20, i + 1, '' FROM n;"
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999)"
                 " INSERT INTO Brush_BrushSet_Map (brushUUID, setUUID, setIndex, op)"
                 " SELECT printf('Brush%04d', (i * 7) % 5000), printf('set%02d', i % 50), i / 50 + 1, 0 FROM n;",
                 nullptr, nullptr, nullptr);
    writer.commitTransaction();
}

// As ours(), but with an empty user folder and without loadImages(), because this fixture is about
// brushes and sets.
Steps oursBrushes(const std::string& file) {
    Steps s;
    BrushPresetDatabase library;
    auto t = Clock::now();
    library.open(omString::IString(file.c_str(), omString::kUTF8Encoding), omString::IString());
    s.open = msSince(t);
    t = Clock::now();
    library.loadBrushes();
    s.brushes = msSince(t);
    t = Clock::now();
    library.loadSets();
    s.sets = msSince(t);
    // The counts are those buildBrushFixture() inserts. A short load would look fast, so it is
    // announced; the timings are still returned.
    if (library.brushCount() != 5000 || library.brushSetCount() != 50) {
        std::printf("fixture not loaded whole: %zu brushes, %zu sets\n", library.brushCount(), library.brushSetCount());
    }
    return s;
}

Steps referenceBrushes(const std::string& file) {
    Steps s;
    sqlite3* db = nullptr;
    auto t = Clock::now();
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The same six statements as the open step of reference(), integrity check included.
    for (const char* sql : {"PRAGMA integrity_check;", "pragma schema_version", "pragma encoding",
                            "SELECT * FROM sqlite_master where type = 'table'", "pragma user_version",
                            "SELECT * FROM Configurations"}) {
        stepAll(db, sql);
    }
    s.open = msSince(t);
    t = Clock::now();
    stepAll(db, "SELECT * FROM Brush");
    s.brushes = msSince(t);
    t = Clock::now();
    stepAll(db, "SELECT * FROM BrushSet");
    sqlite3_stmt* members = nullptr;
    // Prepared once and run once per set, so the sets step costs one query on BrushSet and 50 on
    // the memberships.
    sqlite3_prepare_v2(db, "SELECT * FROM Brush_BrushSet_Map WHERE setUUID = @setId", -1, &members, nullptr);
    for (int i = 0; i < 50; ++i) {
        char uuid[16];
        std::snprintf(uuid, sizeof uuid, "set%02d", i);
        // A statement that has been stepped must be reset before it takes a new binding. On the
        // first pass the reset does nothing.
        sqlite3_reset(members);
        // SQLITE_TRANSIENT makes SQLite copy the text, since uuid lives only for this pass of the
        // loop.
        sqlite3_bind_text(members, 1, uuid, -1, SQLITE_TRANSIENT);
        while (sqlite3_step(members) == SQLITE_ROW) {
            sqlite3_column_text16(members, 0);
        }
    }
    // Finalized before sqlite3_close(), which refuses to close a connection that still has
    // statements.
    sqlite3_finalize(members);
    s.sets = msSince(t);
    sqlite3_close(db);
    return s;
}

// The step columns are those of a; of b only the total is shown. The ratio is a / b, so below 1
// means that the library was faster.
void report(const char* what, const Steps& a, const Steps& b) {
    std::printf("%-26s open %8.2f  brushes %6.2f  images %7.2f  sets %6.2f  total %8.2f ms  (reference %8.2f ms, ratio %.2f)\n",
                what, a.open, a.brushes, a.images, a.sets, a.total(), b.total(), a.total() / b.total());
}

}  // namespace

int main() {
    BrushPresetDatabase::initializeModule(nullptr, nullptr);
    const char* base = std::getenv("TMPDIR");
    // mkdtemp() writes the final name into this string, so folder holds the real path afterwards.
    std::string folder = std::string(base != nullptr ? base : "/tmp") + "/brushdb-bench-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        return 1;
    }
    const std::string file = folder + "/factory.sqlite3";
    auto t = Clock::now();
    buildFixture(file);
    std::printf("fixture: %.1f MB written in %.0f ms\n", std::filesystem::file_size(file) / 1048576.0, msSince(t));

    double integrity = 0;
    // Dropped again before the second side, which would otherwise find the pages that the first
    // has just read.
    dropCache(file);
    const Steps coldOurs = ours(file, folder + "/user");
    dropCache(file);
    const Steps coldRef = reference(file, &integrity);
    report("cold open + load", coldOurs, coldRef);
    std::printf("  integrity check (cold): %.2f ms, %.0f%% of the reference open + load\n", integrity,
                100.0 * integrity / coldRef.total());
    // Warm runs alternate the two sides, so a slow spell of the machine tends to touch both. The
    // whole Steps of the fastest run is kept rather than the minimum of each column, so the
    // printed columns add up to the printed total. Run 0 is always taken, since an empty Steps
    // with total 0 could never be beaten.
    Steps warmOurs, warmRef;
    for (int run = 0; run < 5; ++run) {
        const Steps a = ours(file, folder + "/user");
        const Steps b = reference(file, &integrity);
        if (run == 0 || a.total() < warmOurs.total()) {
            warmOurs = a;
        }
        if (run == 0 || b.total() < warmRef.total()) {
            warmRef = b;
        }
    }
    report("warm open + load (best 5)", warmOurs, warmRef);
    std::printf("  integrity check (warm): %.2f ms, %.0f%% of the reference open + load\n", integrity,
                100.0 * integrity / warmRef.total());

    {
        const std::string brushes = folder + "/brushes.sqlite3";
        buildBrushFixture(brushes);
        dropCache(brushes);
        const Steps cold = oursBrushes(brushes);
        // The reference runs as an argument of the report() call below, so this drop comes
        // directly before it.
        dropCache(brushes);
        report("brushes cold open + load", cold, referenceBrushes(brushes));
        Steps best, bestRef;
        for (int run = 0; run < 5; ++run) {
            const Steps a = oursBrushes(brushes);
            const Steps b = referenceBrushes(brushes);
            if (run == 0 || a.total() < best.total()) {
                best = a;
            }
            if (run == 0 || b.total() < bestRef.total()) {
                bestRef = b;
            }
        }
        report("brushes warm (best 5)", best, bestRef);
        // Compares the brush step alone: the time beyond plain stepping is what building presets
        // from the rows costs.
        std::printf("  brush rows into presets: %.2f ms against %.2f ms stepping (ratio %.2f)\n", best.brushes,
                    bestRef.brushes, best.brushes / bestRef.brushes);
    }

    // A new object on the image fixture, so the first fetches below cannot be answered from images
    // an earlier run loaded. The kernel's cache is not dropped here, so these are not cold reads.
    BrushPresetDatabase library;
    library.open(omString::IString(file.c_str(), omString::kUTF8Encoding), omString::IString());
    library.loadImages();
    std::int32_t flags = 0;
    t = Clock::now();
    library.textureImage(u"texture003", &flags, false);  // 2048 x 2048
    const double firstTexture = msSince(t);
    t = Clock::now();
    // Averaged over 1000 calls, because a single repeated fetch may be too short to time by
    // itself.
    for (int i = 0; i < 1000; ++i) {
        library.textureImage(u"texture003", &flags, false);
    }
    const double repeatedTexture = msSince(t) / 1000;
    const double refTexture = referenceFetch(file, "SELECT texture FROM Textures WHERE id = 'texture003'");
    std::printf("texture 2048^2 first fetch %.2f ms (reference read + decode %.2f ms, ratio %.2f); repeated %.4f ms\n",
                firstTexture, refTexture, firstTexture / refTexture, repeatedTexture);
    t = Clock::now();
    // The 600 ids are distinct, so each call in this loop is the first for its icon; the second
    // loop asks for the same ids again. Building the id is inside both loops and counts in both
    // averages.
    for (int i = 0; i < 600; ++i) {
        omString::IString id;
        id.sprintf(u"icon%04d", i);
        library.iconImage(id, 1, false);
    }
    const double firstIcons = msSince(t) / 600;
    t = Clock::now();
    for (int i = 0; i < 600; ++i) {
        omString::IString id;
        id.sprintf(u"icon%04d", i);
        library.iconImage(id, 1, false);
    }
    const double repeatedIcons = msSince(t) / 600;
    std::printf("icon 64^2 first fetch %.3f ms each, repeated %.4f ms each\n", firstIcons, repeatedIcons);
    std::error_code error;
    // With the error_code overload a failed cleanup does not throw, and the program still returns
    // 0.
    std::filesystem::remove_all(folder, error);
    return 0;
}
