// Exporting a whole brush library (a factory library of 400 brushes with their twins, 10 sets, 600
// icon pairs and 60 textures, with a user library of 20 custom brushes in a set of their own) into a
// new library file, against SQLite copying the factory file alone: VACUUM INTO (the reference) and the
// online backup API.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../BenchReport.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Database/Tables/BrushPresetRows.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

// Id source handed to initializeModule(). The static counter keeps ids distinct within the
// process: BENCH00000001, BENCH00000002 and so on.
omString::IString& benchId(omString::IString& out) {
    static int next = 0;
    out.sprintf(u"BENCH%08d", ++next);
    return out;
}

// Scrambled bytes that differ by seed. The product is shifted before the xor: with side 64 and
// seed 0, byte 1 is 2654435761 >> 11 = 1296111, whose low eight bits are 239. The buffer is filled
// as one run of side * side * channels bytes, so rows must lie without padding.
om::RefPtr<ilKVMemoryImg> noise(int side, int channels, int seed) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(side, side, 1, channels, ilUChar, ilInterleaved));
    image->validate();
    auto* p = static_cast<std::uint8_t*>(image->pixelData);
    const std::size_t count = static_cast<std::size_t>(side) * side * channels;
    for (std::size_t i = 0; i < count; ++i) {
        p[i] = static_cast<std::uint8_t>(((i + seed) * 2654435761u) >> 11 ^ (i / side));
    }
    return image;
}

// Writes a clone, so one brush can go to several tables. The id is set on the clone explicitly,
// which gives the row the caller's id whatever clone() assigns.
void writeBrush(BrushPresetTable& table, BrushPreset& brush) {
    om::RefPtr<BrushPreset> copy = BrushPreset::clone(&brush);
    copy->setId(brush.getId());
    table.addPreset(copy.get(), 1);
    BrushPresetRows::writeToTable(*copy, &table, true);
    BrushPresetRows::writeStampsToTable(*copy, &table, true);
}

// Derives the fields from i, so runs build the same library: brush 64 gets angle 64, icon0064 and
// texture004. Textures go to every fourth brush, and as 60 is a multiple of 4, only texture000,
// 004 up to 056 are used.
om::RefPtr<BrushPreset> brushNumber(const char* prefix, int i) {
    om::RefPtr<BrushPreset> brush(new BrushPreset());
    omString::IString id;
    id.sprintf(u"%s%04d", prefix, i);
    brush->setId(id);
    brush->setAngle(static_cast<float>(i % 360));
    omString::IString icon;
    icon.sprintf(u"icon%04d", i % 600);
    brush->setThumbnail(icon);
    if (i % 4 == 0) {
        omString::IString texture;
        texture.sprintf(u"texture%03d", i % 60);
        brush->setTexture(texture, 1);
    }
    brush->setStampImage(0, noise(64, 1, i).get());
    return brush;
}

// Writes the factory file, adds the user library through a second open, then leaves both open and
// loaded for the benchmarks. Each stage closes its database before the next opens the same file.
struct Fixture {
    Fixture() {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp() replaces the X's in place, so it needs this writable string.
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/brushexport-XXXXXX";
        folder = ::mkdtemp(pattern.data());
        factory = folder + "/factory.sqlite3";
        BrushPresetDatabase::initializeModule(&benchId, nullptr);
        BrushPresetDatabase writer;
        writer.open(omString::IString(factory.c_str(), omString::kUTF8Encoding), omString::IString());
        // One transaction around all inserts, since otherwise SQLite would commit, and sync, for
        // each statement.
        writer.beginTransaction();
        for (int i = 0; i < 400; ++i) {
            om::RefPtr<BrushPreset> brush = brushNumber("brush", i);
            writeBrush(writer.brushTable(false, false), *brush);
            writeBrush(writer.brushTable(true, false), *brush);
        }
        for (bool twin : {false, true}) {
            for (int s = 0; s < 10; ++s) {
                omString::IString uuid, name;
                uuid.sprintf(u"set%02d", s);
                name.sprintf(u"Set %02d", s);
                om::RefPtr<BrushPresetSet> set(new BrushPresetSet(uuid, name, s + 1, u""));
                writer.setTable(twin)->insertSetWith(set.get(), 0, s + 1);
                // Ten sets of 40 cover the 400 brushes once each: set 3, b = 5 gives brush0125 at
                // place 6. The id format has to match brushNumber().
                for (int b = 0; b < 40; ++b) {
                    omString::IString id;
                    id.sprintf(u"brush%04d", s * 40 + b);
                    writer.membershipTable(twin)->insertMembershipRow(id, uuid, 0, b + 1);
                }
            }
        }
        for (int i = 0; i < 600; ++i) {
            om::RefPtr<BrushPresetIconTable::BrushIcon> icon(new BrushPresetIconTable::BrushIcon());
            icon->id.sprintf(u"icon%04d", i);
            icon->imageNormal = noise(32, 4, i);
            icon->imageHD = noise(64, 4, i);
            writer.icons().addIcon(icon, 3);
        }
        // The sides repeat every four textures: 30 of 256, 15 of 512 and 15 of 1024, about 20.6
        // MiB of raw pixels.
        const int sides[] = {256, 512, 256, 1024};
        for (int i = 0; i < 60; ++i) {
            om::RefPtr<BrushPresetTextureTable::BrushTexture> texture(new BrushPresetTextureTable::BrushTexture());
            texture->id.sprintf(u"texture%03d", i);
            texture->textureImage = noise(sides[i % 4], 1, i);
            texture->flags = 2;
            writer.textures().addTexture(texture, 3);
        }
        writer.commitTransaction();
        writer.close();

        library.open(omString::IString(factory.c_str(), omString::kUTF8Encoding),
                     omString::IString(folder.c_str(), omString::kUTF8Encoding));
        // This reference belongs to library, so it is not used after library.close() below.
        BrushPresetDatabase& user = *library.userLibrary();
        user.beginTransaction();
        om::RefPtr<BrushPresetSet> mine(new BrushPresetSet(u"mine", u"Mine", 20, u""));
        user.setTable(false)->insertSetWith(mine.get(), 1, 20);
        for (int i = 0; i < 20; ++i) {
            om::RefPtr<BrushPreset> brush = brushNumber("custom", i);
            writeBrush(user.brushTable(false, true), *brush);
            writeBrush(user.brushTable(true, true), *brush);
            // The set and its memberships go only into the tables for false, while the brushes go
            // into both.
            user.membershipTable(false)->insertMembershipRow(brush->getId(), u"mine", 1, i + 1);
        }
        user.commitTransaction();
        // Reopening makes the loads below start from the committed files instead of the state left
        // by the writes.
        library.close();
        library.open(omString::IString(factory.c_str(), omString::kUTF8Encoding),
                     omString::IString(folder.c_str(), omString::kUTF8Encoding));
        library.loadBrushes();
        library.loadImages();
        library.loadSets();
        library.upgradeContents();
    }
    // Closes the library before deleting its folder. The error_code overload reports a failed
    // removal without throwing from the destructor.
    ~Fixture() {
        library.close();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    // One path shared by the three benchmarks, so each removes the file when it ends.
    std::string target() const { return folder + "/export.sqlite3"; }

    std::string folder;
    std::string factory;
    BrushPresetDatabase library;
};

// Built on the first call, before that benchmark's timed loop starts, and kept until exit. Later
// benchmarks, and repeated calls of the same one, reuse it.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_Export_ours(benchmark::State& state) {
    Fixture& f = fixture();
    const omString::IString target(f.target().c_str(), omString::kUTF8Encoding);
    for (auto _ : state) {
        omString::IString error;
        if (!f.library.exportLibrary(target, false, error)) {
            state.SkipWithError(error.asUTF8());
            break;
        }
    }
    // Size of the last file written. Shown beside the reference's counter, it tells whether a time
    // difference comes with a size difference.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.target()));
    std::filesystem::remove(f.target());
}

// The factory file copied by SQLite itself: the floor for writing the same pages into a new file.
void BM_Export_reference(benchmark::State& state) {
    Fixture& f = fixture();
    sqlite3* source = nullptr;
    sqlite3_open_v2(f.factory.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql = "VACUUM INTO '" + f.target() + "'";
    for (auto _ : state) {
        // VACUUM INTO refuses a target that already has content, so the previous copy has to go
        // first. The removal is part of the measured time.
        std::filesystem::remove(f.target());
        if (sqlite3_exec(source, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(source));
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.target()));
    sqlite3_close(source);
    std::filesystem::remove(f.target());
}

void BM_Export_backup(benchmark::State& state) {
    Fixture& f = fixture();
    sqlite3* source = nullptr;
    sqlite3_open_v2(f.factory.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        std::filesystem::remove(f.target());
        sqlite3* copy = nullptr;
        sqlite3_open(f.target().c_str(), &copy);
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        // -1 copies all remaining pages in one step. The backup must be finished before the copy
        // is closed, as SQLite will not close a connection with an unfinished backup.
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        sqlite3_close(copy);
    }
    sqlite3_close(source);
    std::filesystem::remove(f.target());
}

}  // namespace

// UseRealTime() appends "/real_time" to the name, so "/ours" is followed by a slash, which
// oursAt() accepts. The backup case has no "/ours" segment and appears only in the console table.
BENCHMARK(BM_Export_ours)->Name("Export/400brushes/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export_reference)->Name("Export/400brushes/reference")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export_backup)->Name("Export/400brushes/backup")->Unit(benchmark::kMillisecond)->UseRealTime();

QS_BENCHMARK_MAIN_WITH_RATIOS()
