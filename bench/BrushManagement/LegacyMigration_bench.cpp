// The migration of an older brush-presets file of 300 brushes in 10 groups (five shared 256 x 256
// textures) into a fresh user library: reading the file, writing the migration library and importing
// it, against the library's own import of the same migration library file alone. The conversion alone
// is reported too, as is the conversion with a commit per brush (the cost one transaction avoids).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "../BenchReport.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/LegacyBrushMigration.h"
#include "Brushes/Management/LegacyBrushPresets.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ImageFileManager.h"

namespace {

using omString::IString;

IString wide(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

// Writes 32 hex digits in four groups of eight. The counter goes up before use, so the first id is
// 000000BE000000010000000000000001 and the next ends in 2. Ids are unique within a run and the
// same in every run.
IString& benchIds(IString& out) {
    static int next = 0;
    out.sprintf(u"%08X%08X%08X%08X", 0xBE, 1, 0, ++next);
    return out;
}

// Serves one prepared texture for every file that exists.
class TextureFiles : public omImageFileManager {
public:
    TextureFiles() {
        // The factory lambda captures nothing and finds the object through this static pointer, so
        // the pointer is set before the factory is installed. The factory hands out this existing
        // object and creates no new one.
        s_current = this;
        installFactory([]() -> omImageFileManager* { return s_current; });
        om::RefPtr<ilKVMemoryImg> made(new ilKVMemoryImg(256, 256, 1, 1, ilUChar, ilInterleaved));
        made->validate();
        auto* p = static_cast<std::uint8_t*>(made->pixelData);
        for (int i = 0; i < 256 * 256; ++i) {
            // The product is cut to a byte: i = 37 gives 259, stored as 3. Since 7 is odd, each
            // row of 256 holds every byte value once, and every row is the same.
            p[i] = std::uint8_t(i * 7);
        }
        m_texture = made;
    }
    bool readFlattened(omImageFileDescriptor& descriptor) override {
        if (!std::filesystem::exists(descriptor.fileName.asUTF8())) {
            return false;
        }
        descriptor.setImage(m_texture.get());
        return true;
    }
    bool imageSize(const IString&, int32_t, int32_t&, int32_t&) override { return false; }
    bool writeWithGdiPlus(omImageFileDescriptor&) override { return false; }

private:
    om::RefPtr<ilImage> m_texture;
    static inline TextureFiles* s_current = nullptr;
};

std::string olderFile() {
    static const char* const groups[] = {"Basic", "Synthetic Paint", "Traditional", "Texture", "Shape",
                                         "Splatter", "Smudge", "Glow Brush", "Colorless Blender", "Mine"};
    static const char* const media[] = {"pencil", "pen", "brush", "airbrush", "marker", "inkingPen"};
    std::string xml = "<?xml version=\"1.0\"?>\n<brushPresets version=\"1.4\"><groups>\n";
    for (int g = 0; g < 10; ++g) {
        xml += std::string("<group name=\"") + groups[g] + "\">\n";
        for (int i = 0; i < 30; ++i) {
            // k numbers the brushes 0 to 299 across the groups and drives everything that varies.
            // Group 2, i = 6 gives k = 66: "Brush 66", media 66 % 6 = 0 "pencil", cmdId 10066,
            // and, as 66 divides by 3, texture Tex1.tif (66 % 5). A third of the brushes, 100,
            // carry a texture, 20 for each of the five files.
            const int k = g * 30 + i;
            xml += "<brush name=\"Brush " + std::to_string(k) + "\"><brushParameters minRadius=\"2\" maxRadius=\"20\"/>"
                   "<strokeParameters spacingBias=\"0.2\" profile=\"hardSolid\"/><mediaType value=\"" +
                   std::string(media[k % 6]) + "\" cmdId=\"" + std::to_string(10000 + k) + "\"/>" +
                   (k % 3 == 0 ? "<customBrush type=\"texture\" name=\"Tex" + std::to_string(k % 5) + ".tif\"/>" : "") +
                   "<metaParameter name=\"size\" value=\"0.5\"/><default><brushParameters maxRadius=\"1\"/></default>"
                   "</brush>\n";
        }
        xml += "</group>\n";
    }
    // The quick group refers to brushes by cmdId: 10001 is Brush 1 and 10100 is Brush 100, so both
    // entries match a brush written above.
    xml += "</groups><quickGroup><cmdId value=\"10001\"/><cmdId value=\"10100\"/></quickGroup></brushPresets>\n";
    return xml;
}

// A program folder with a small factory library and the five textures, a user folder with the older
// file, and the migration library made once for the reference.
struct Fixture {
    Fixture() {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qs-legacy-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        program = root + "/program";
        user = root + "/user";
        std::filesystem::create_directories(program + "/Presets");
        std::filesystem::create_directories(program + "/BrushPresetTextures");
        std::filesystem::create_directories(user);
        for (int t = 0; t < 5; ++t) {
            std::ofstream(program + "/BrushPresetTextures/Tex" + std::to_string(t) + ".tif") << "tiff";
        }
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before readStore() reads it below.
        std::ofstream(user + "/brushPresets.xml") << olderFile();
        BrushPresetDatabase::initializeModule(&benchIds, nullptr);
        TpBrushLibraryManager::setProgramFolder(wide(program));
        factory = program + "/Presets/brushes_noCopic.sqlite3";
        {
            // The block ends this database's life before openFresh() opens the same factory file.
            BrushPresetDatabase made;
            made.open(wide(factory), IString());
            made.loadBrushes();
            made.loadImages();
            made.loadSets();
            made.addBrushSet(u"Factory", IString(), u"FACTORYSET", -1, -1);
            for (int i = 0; i < 20; ++i) {
                om::RefPtr<BrushPreset> brush(new BrushPreset());
                brush->setId(wide("factory" + std::to_string(i)));
                made.addBrush(brush.get(), u"FACTORYSET", false, -1, nullptr, false);
            }
            made.close();
        }
        // The conversion below takes its brushes from the shared store, so the store has to be
        // filled first.
        readStore();
        auto library = openFresh();
        reference = user + "/reference.sqlite3";
        std::map<std::uint32_t, IString> pairs;
        convertLegacyBrushes(TpBrushPresetStore::instance(), *library, wide(reference), pairs, nullptr, 0.5f);
        library->close();
    }
    ~Fixture() {
        // The error_code overload reports a failed removal without throwing, which matters inside
        // a destructor.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    void readStore() {
        // The store is one instance shared by all the benchmarks and may still hold an earlier
        // read, so it is reset before the file is read again.
        TpBrushPresetStore::instance().reset();
        TpBrushPresetIO io;
        io.placeInFolder(wide(user));
        io.read(TpBrushPresetStore::instance());
    }

    // The factory library with a new, empty user library attached.
    std::unique_ptr<BrushPresetDatabase> openFresh() {
        // Any library opened earlier must be closed before this call, because its files are
        // deleted here. The journal goes too, since SQLite matches a journal to a database by
        // name. The older XML file and reference.sqlite3 are not listed and survive for later
        // passes.
        for (const char* name : {"UserBrushes_v103.sqlite3", "UserBrushes_v103.sqlite3-journal", "brushPresets.sqlite3"}) {
            // Removing a file that does not exist is no error, so the first call works in an empty
            // folder.
            std::filesystem::remove(user + "/" + name);
        }
        auto library = std::make_unique<BrushPresetDatabase>();
        library->open(wide(factory), wide(user));
        library->loadBrushes();
        library->loadImages();
        library->loadSets();
        library->upgradeContents();
        return library;
    }

    std::string root;
    std::string program;
    std::string user;
    std::string factory;
    std::string reference;
    // Members are constructed before the constructor body runs, so the image factory is already
    // installed when the body loads and converts brushes.
    TextureFiles files;
};

Fixture& fixture() {
    // Built by the first benchmark that asks for it, outside its timed loop, then shared. The
    // temporary folder is removed at normal program exit.
    static Fixture made;
    return made;
}

void BM_Migration(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // The command map outlives an iteration, so it is emptied to keep one pass's entries out
        // of the next.
        TpBrushCommandMap::instance().clear();
        auto library = f.openFresh();
        state.ResumeTiming();
        f.readStore();
        migrateLegacyBrushes(TpBrushPresetStore::instance(), *library, wide(f.user), nullptr);
        // Emptying the store is part of the timed work. It also leaves nothing for a later
        // benchmark, which is why the conversion benchmarks call readStore() themselves.
        TpBrushPresetStore::instance().clear();
        state.PauseTiming();
        // Closing and destroying the library stay untimed, and must be done before the next
        // openFresh() deletes its files.
        library->close();
        library.reset();
        state.ResumeTiming();
    }
    // One item is one brush, 300 per pass in all four benchmarks, so their item rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * 300);
}

void BM_ImportAlone(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto library = f.openFresh();
        state.ResumeTiming();
        // The reference file comes from the same conversion of the same 300 brushes, made once in
        // Fixture.
        library->importLibrary(wide(f.reference), &localizedSetName, nullptr, 0.5f);
        state.PauseTiming();
        library->close();
        library.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 300);
}

void BM_Conversion(benchmark::State& state) {
    Fixture& f = fixture();
    f.readStore();
    // One library serves all passes; only the output file is replaced, so every conversion starts
    // without the rows of the previous one.
    auto library = f.openFresh();
    const std::string path = f.user + "/converted.sqlite3";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        std::map<std::uint32_t, IString> pairs;
        convertLegacyBrushes(TpBrushPresetStore::instance(), *library, wide(path), pairs, nullptr, 0.5f);
    }
    library->close();
    state.SetItemsProcessed(state.iterations() * 300);
}

// The same rows with each brush in a transaction of its own, as without the one around the whole.
void BM_ConversionCommitPerBrush(benchmark::State& state) {
    Fixture& f = fixture();
    f.readStore();
    const std::string path = f.user + "/per-brush.sqlite3";
    TpBrushPresetStore& store = TpBrushPresetStore::instance();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        BrushPresetDatabase target;
        target.open(wide(path), IString());
        target.loadSets();
        for (std::size_t g = 0; g < store.groupCount(); ++g) {
            const TpBrushPresetGroup& group = *store.groupAt(g);
            IString setId;
            // One id per group, made before its brushes, because each addBrush() below names the
            // set it belongs to.
            BrushPresetDatabase::newId(setId);
            target.addBrushSet(group.name(), group.displayName(), setId, -1, -1);
            for (std::size_t b = 0; b < group.brushCount(); ++b) {
                om::RefPtr<BrushPreset> brush(new BrushPreset());
                convertLegacyBrush(*group.brushAt(b), *brush);
                target.addBrush(brush.get(), setId, false, -1, nullptr, false);
            }
        }
        // Closing is inside the timed part here, as are opening the file and creating the sets.
        target.close();
    }
    state.SetItemsProcessed(state.iterations() * 300);
}

}  // namespace

// Wall-clock time is used because waiting for the disk costs little CPU time and would otherwise
// hardly show.
BENCHMARK(BM_Migration)->Name("LegacyMigration/300brushes/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportAlone)->Name("LegacyMigration/300brushes/reference")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Conversion)->Name("LegacyMigration/conversion300/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
// Here "reference" names the variant with a commit per brush, paired with conversion300/ours, and
// not an outside library.
BENCHMARK(BM_ConversionCommitPerBrush)->Name("LegacyMigration/conversion300/reference")
    ->Unit(benchmark::kMillisecond)->UseRealTime();

QS_BENCHMARK_MAIN_WITH_RATIOS()
