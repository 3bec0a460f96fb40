// The brush manager over a real library: registering the command items of 400 brushes, and the icons
// of a 36-brush set at display scales 1, 1.5 and 2 (one palette repaint). The icons come from the
// library's palette icon, so the 1.5 case measures the resampling from the double-resolution image.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/CommandItemTable.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

using omString::IString;

IString wide(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

// Writes a new id into the caller's string and returns that same string. The id is four 32-bit
// fields in hex, with the counter in the last, so the first call gives
// 000000BE000000000000000000000001. The ids are therefore distinct and the same from run to run.
IString& benchIds(IString& out) {
    static int next = 0;
    out.sprintf(u"%08X%08X%08X%08X", 0xBE, 0, 0, ++next);
    return out;
}

// A registry that keeps no items, so the timed registration is the manager's own work and not that
// of a user interface.
class CountingItems : public TpCommandItemRegistry {
public:
    void registerCommandItem(const TpBrushCommandInfo&) override { ++count; }
    void unregisterCommandItem(std::int32_t) override {}
    long count = 0;
};

// Makes a square image of four interleaved bytes per pixel. The bytes count up in steps of 13 and
// wrap at 256, so byte 20 holds 260 - 256 = 4. The loop writes side * side * 4 bytes in one run,
// which takes the rows to be packed without padding.
om::RefPtr<ilKVMemoryImg> icon(int side) {
    om::RefPtr<ilKVMemoryImg> made(new ilKVMemoryImg(side, side, 1, 4, ilUChar, ilInterleaved));
    // The pixel pointer is read after this call, which has to come first.
    made->validate();
    auto* p = static_cast<std::uint8_t*>(made->pixelData);
    for (int i = 0; i < side * side * 4; ++i) {
        p[i] = static_cast<std::uint8_t>(i * 13);
    }
    return made;
}

// 400 brushes: 36 in the first set, the rest in a second; a 32/64-pixel palette icon.
struct Library {
    Library() {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qs-brushmgr-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        std::filesystem::create_directories(folder + "/Presets");
        const std::string file = folder + "/Presets/brushes_noCopic.sqlite3";
        BrushPresetDatabase::initializeModule(&benchIds, nullptr);
        BrushPresetTable layout;
        // The columns come from the library's own table layout, so the two hand-made brush tables
        // follow it when a column is added.
        const std::string columns = layout.columnDefinitions().asUTF8();
        std::string sql = "PRAGMA encoding=\"UTF-16le\";BEGIN;CREATE TABLE [Brush] (" + columns +
                          ");CREATE TABLE [BrushFactoryDefaults] (" + columns +
                          ");CREATE TABLE [BrushSet] ([id] INTEGER PRIMARY KEY AUTOINCREMENT, [name] TEXT, [uuid] TEXT,"
                          " [state] TEXT, [tier] INTEGER DEFAULT 0, [index] double DEFAULT 0, [personalizedName] TEXT,"
                          " [op] INTEGER DEFAULT 0);CREATE TABLE [Brush_BrushSet_Map] ([brushUUID] STRING,"
                          " [setUUID] STRING, [setIndex] REAL DEFAULT 0, [op] INTEGER DEFAULT 0);"
                          "INSERT INTO BrushSet (name, uuid, tier, [index], op) VALUES('First', 'S1', 20, 1, 0);"
                          "INSERT INTO BrushSet (name, uuid, tier, [index], op) VALUES('Rest', 'S2', 20, 2, 0);";
        for (int i = 0; i < 400; ++i) {
            const std::string id = "brush" + std::to_string(i);
            sql += "INSERT INTO Brush (id, angle, mediaType) VALUES('" + id + "', 1, 30);";
            sql += "INSERT INTO BrushFactoryDefaults (id, angle, mediaType) VALUES('" + id + "', 1, 30);";
            // Brushes 0 to 35 go to S1 and 36 to 399 to S2. The position is i + 1, so S1 holds 1
            // to 36 and S2 goes on from 37 to 400.
            sql += "INSERT INTO Brush_BrushSet_Map VALUES('" + id + "', '" + (i < 36 ? "S1" : "S2") + "', " +
                   std::to_string(i + 1) + ", 0);";
        }
        sql += "COMMIT;PRAGMA user_version=103;";
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        {
            // The block ends this connection before the manager opens the same file.
            BrushPresetDatabase factory;
            factory.open(wide(file), IString());
            factory.loadImages();
            IString id(u"palette_custombrush");
            // The temporary references keep both images alive until the call returns.
            factory.addIcon(icon(32).get(), icon(64).get(), id, u"Custom", false, 0);
            factory.close();
        }
        TpCommandItemRegistry::install(&items);
        TpBrushLibraryManager::setProgramFolder(wide(folder));
        manager = std::make_unique<TpBrushLibraryManager>();
        manager->openLibrary(wide(file), wide(folder + "/user"), false);
    }
    // The manager goes first, while the registry and the database module are still there. The
    // registry is then uninstalled because it points to the member items, which dies with this
    // object.
    ~Library() {
        manager.reset();
        TpCommandItemRegistry::install(nullptr);
        BrushPresetDatabase::releaseModule();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::string folder;
    CountingItems items;
    std::unique_ptr<TpBrushLibraryManager> manager;
};

// Built on the first call, which both benchmarks make before their timed loop, so the set-up isn't
// measured.
Library& library() {
    static Library made;
    return made;
}

void BM_RegisterBrushCommands(benchmark::State& state) {
    Library& lib = library();
    for (auto _ : state) {
        lib.manager->registerBrushCommands();
    }
    state.SetItemsProcessed(state.iterations() * 400);
}

void BM_SetIcons(benchmark::State& state) {
    Library& lib = library();
    // Benchmark arguments are integers, so the scale is passed doubled: 2, 3 and 4 give 1.0, 1.5
    // and 2.0.
    const float scale = float(state.range(0)) / 2.0f;
    std::vector<std::uint32_t> commands;
    for (std::size_t i = 0; i < 36; ++i) {
        // The commands are looked up ahead of the loop, so that only the icon calls are timed.
        commands.push_back(lib.manager->commandOfBrushAt(0, i));
    }
    for (auto _ : state) {
        for (std::uint32_t command : commands) {
            benchmark::DoNotOptimize(lib.manager->brushIconForCommand(command, scale, false, nullptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * 36);
}

}  // namespace

BENCHMARK(BM_RegisterBrushCommands)->Name("BrushManager/registerBrushCommands400")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetIcons)->Name("BrushManager/brushIconForCommand36/scale_x2")->Arg(2)->Arg(3)->Arg(4)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
