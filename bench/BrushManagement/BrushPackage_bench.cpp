// Brush packages of 36 brushes with 20 textures of 1024^2 and 36 icon pairs: the export of the set,
// the whole import of the package, and the import split into its parts: unzip (the safe extraction),
// decode (the brush XML read with its TIFF textures and PNG icons), encode (the textures and icons
// written as files) and the import of the extracted XML (decode plus the library's transaction, so the
// database share is that time less decode). Each import goes into a fresh copy of the same user
// library, so that no texture is reused from an earlier round.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QtCore/QCoreApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "Base/TempDirectory.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/BrushXmlIO.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Framework/WinZIPFile.h"
#include "Image/Memory/KVMemoryImg.h"
#include "native/Zip.h"

namespace {

using omString::IString;

IString wide(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

// Supplies the database module with ids. The counter isn't reset between the libraries this
// process opens, so their ids can't collide: the first ends in 00000001, the next in 00000002.
IString& benchIds(IString& out) {
    static int next = 0;
    out.sprintf(u"%08X%08X%08X%08X", 0xBF, 0, 0, ++next);
    return out;
}

// A picture with smooth gradients and some grain, compressing about as real textures do.
om::RefPtr<ilKVMemoryImg> picture(int side, int seed) {
    om::RefPtr<ilKVMemoryImg> made(new ilKVMemoryImg(side, side, 1, 4, ilUChar, ilInterleaved));
    made->validate();
    auto* p = static_cast<std::uint8_t*>(made->pixelData);
    // The start value must not be zero, because the xorshift step below would then yield zero for
    // ever. Adding the seed gives each texture and icon number its own grain.
    std::uint32_t noise = 2463534242u + std::uint32_t(seed);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x, p += 4) {
            // One xorshift step per pixel; its low four bits give a grain of 0 to 15.
            noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
            const int grain = int(noise & 15);
            // The mask makes the sum wrap instead of saturating. With side 1024 and seed 0, x =
            // 1023 gives 254, and a grain of 15 makes 269, stored as 13.
            p[0] = std::uint8_t((x * 255 / side + grain + seed * 11) & 255);
            p[1] = std::uint8_t((y * 255 / side + grain) & 255);
            // Blue has no grain, so this channel stays a smooth diagonal gradient.
            p[2] = std::uint8_t(((x + y) * 127 / side + seed) & 255);
            p[3] = 255;
        }
    }
    return made;
}

// mkdtemp fills in the name inside the string's own buffer, so the pattern itself is returned. A
// failure gives an empty string.
std::string makeScratch() {
    std::string pattern = std::string(omOS::tempDirectory().path().asUTF8()) + "/qs-package-bench-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// What the six benchmarks share: the exporting library, the package made from it, the extracted
// package and an empty user library to copy. The constructor builds them in that order, since each
// export or extraction needs the step before it.
struct Package {
    Package() {
        folder = makeScratch();
        std::filesystem::create_directories(folder + "/Presets");
        factory = folder + "/Presets/brushes_noCopic.sqlite3";
        BrushPresetDatabase::initializeModule(&benchIds, nullptr);
        // Both installers run before the first export below, which has to write images and a ZIP
        // archive.
        installImageFileManager();
        installZIPFiles();
        BrushPresetTable layout;
        const std::string columns = layout.columnDefinitions().asUTF8();
        const std::string sql =
            "PRAGMA encoding=\"UTF-16le\";BEGIN;CREATE TABLE [Brush] (" + columns +
            ");CREATE TABLE [BrushFactoryDefaults] (" + columns +
            ");CREATE TABLE [BrushSet] ([id] INTEGER PRIMARY KEY AUTOINCREMENT, [name] TEXT, [uuid] TEXT,"
            " [state] TEXT, [tier] INTEGER DEFAULT 0, [index] double DEFAULT 0, [personalizedName] TEXT,"
            " [op] INTEGER DEFAULT 0);CREATE TABLE [Brush_BrushSet_Map] ([brushUUID] STRING,"
            " [setUUID] STRING, [setIndex] REAL DEFAULT 0, [op] INTEGER DEFAULT 0);"
            "INSERT INTO BrushSet (name, uuid, tier, [index], op) VALUES('Basic', 'S1', 20, 1, 0);"
            "INSERT INTO Brush (id, angle, mediaType) VALUES('basic', 1, 30);"
            "INSERT INTO BrushFactoryDefaults (id, angle, mediaType) VALUES('basic', 1, 30);"
            "INSERT INTO Brush_BrushSet_Map VALUES('basic', 'S1', 1, 0);COMMIT;PRAGMA user_version=103;";
        sqlite3* db = nullptr;
        sqlite3_open(factory.c_str(), &db);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);

        // The exporting library: a set of 36 brushes over 20 textures, each brush with an icon of its own.
        std::filesystem::create_directories(folder + "/source");
        manager = std::make_unique<TpBrushLibraryManager>();
        manager->openLibrary(wide(factory), wide(folder + "/source"), false);
        manager->newBrushSet(u"Package", -1);
        // The new set is taken to be the last one, so its index is the count less one. BM_Export
        // uses this index again, so no set may be added or moved after this point.
        setIndex = manager->brushSetCount() - 1;
        std::vector<IString> textures;
        for (int t = 0; t < 20; ++t) {
            // Each texture is 1024 * 1024 * 4 bytes, 4 MiB before compression, so the twenty make
            // 80 MiB of pixels. The returned names are kept in order for the brushes to pick from.
            textures.push_back(manager->addTexture(picture(1024, t).get(), wide("Texture " + std::to_string(t)), 2, 1,
                                                   false));
        }
        for (int b = 0; b < 36; ++b) {
            std::uint32_t command = 0;
            // The call reports the new brush through command, which the next line needs to fetch
            // the brush object.
            manager->newCustomBrush(BrushPreset::kSmear, setIndex, 0, command);
            om::RefPtr<BrushPreset> brush = manager->brushForCommand(command);
            brush->setUseTexture(true);
            // Brushes 20 to 35 wrap round to textures 0 to 15. Those sixteen are used twice and
            // textures 16 to 19 once, so the set refers to all twenty and also has shared ones.
            brush->setTexture(textures[std::size_t(b % 20)], 2);
            // Both sizes are drawn with the same seed, and the gradients scale with the side, so
            // the pair shows the same picture at 32 and 64 pixels.
            brush->setThumbnail(manager->addIcon(picture(32, b).get(), picture(64, b).get(), IString(), false));
            // Saved after the last setter, so that the library has the texture and the icon before
            // the export.
            manager->saveBrush(brush.get());
            brushes.push_back(brush);
        }
        package = folder + "/Package.qelbrushes";
        manager->exportBrushSet(setIndex, wide(package));

        // The importing library, copied fresh for every import.
        std::filesystem::create_directories(folder + "/pristine");
        // Opening a library on the empty folder creates the user database that freshTarget()
        // copies. It is closed at once, so that the file is complete and no connection holds it
        // when it is copied.
        TpBrushLibraryManager empty;
        empty.openLibrary(wide(factory), wide(folder + "/pristine"), false);
        empty.close();
        extracted = folder + "/extracted";
        mkdir(extracted.c_str(), 0700);
        // Leaves Package.xml and its images on disk for BM_Decode and BM_ImportXml, which start
        // from the extracted files.
        native::extractAll(package, extracted);
    }
    // The manager is closed and destroyed before the module is released, and the folder goes last
    // because the databases lie in it. The error code keeps a failed removal from throwing out of
    // the destructor.
    ~Package() {
        manager->close();
        manager.reset();
        BrushPresetDatabase::releaseModule();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // A manager on a fresh copy of the empty user library.
    std::unique_ptr<TpBrushLibraryManager> freshTarget() {
        // The previous target must be closed by now, since its files are deleted here. The folder
        // has to be emptied because copy_file fails when the destination exists.
        std::error_code error;
        std::filesystem::remove_all(folder + "/target", error);
        std::filesystem::create_directories(folder + "/target");
        std::filesystem::copy_file(folder + "/pristine/UserBrushes_v103.sqlite3",
                                   folder + "/target/UserBrushes_v103.sqlite3");
        auto target = std::make_unique<TpBrushLibraryManager>();
        target->openLibrary(wide(factory), wide(folder + "/target"), false);
        return target;
    }

    std::string folder;
    std::string factory;
    std::string package;
    std::string extracted;
    std::size_t setIndex = 0;
    // Kept from the set-up so that BM_Encode can pass the brushes straight to writeBrushImages().
    std::vector<om::RefPtr<BrushPreset>> brushes;
    std::unique_ptr<TpBrushLibraryManager> manager;
};

Package& package() {
    static Package made;
    return made;
}

void BM_Export(benchmark::State& state) {
    Package& p = package();
    // A file of its own, overwritten each round, so the package that the import benchmarks read
    // stays as it was.
    const std::string target = p.folder + "/Export.qelbrushes";
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.manager->exportBrushSet(p.setIndex, wide(target)));
    }
}

void BM_Import(benchmark::State& state) {
    Package& p = package();
    for (auto _ : state) {
        // Copying and opening the target library isn't part of an import, so the clock stands
        // still meanwhile.
        state.PauseTiming();
        std::unique_ptr<TpBrushLibraryManager> target = p.freshTarget();
        state.ResumeTiming();
        std::vector<std::uint64_t> indices;
        benchmark::DoNotOptimize(target->importBrushFile(wide(p.package), -1, indices));
        state.PauseTiming();
        // Closed outside the timed part, and before the next round, in which freshTarget() deletes
        // this library's folder.
        target->close();
        target.reset();
        state.ResumeTiming();
    }
}

void BM_Unzip(benchmark::State& state) {
    Package& p = package();
    const std::string into = p.folder + "/unzip";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code error;
        // Each round starts with an empty folder, so the extraction creates its files anew instead
        // of overwriting old ones.
        std::filesystem::remove_all(into, error);
        mkdir(into.c_str(), 0700);
        state.ResumeTiming();
        // Opening the archive is timed along with the extraction, and so is destroying the object
        // at the end of the round.
        std::unique_ptr<omZIPFile> zip(createZIPFile(wide(p.package)));
        benchmark::DoNotOptimize(zip->extractAll(wide(into)));
    }
}

void BM_Decode(benchmark::State& state) {
    Package& p = package();
    const IString xml = wide(p.extracted + "/Package.xml");
    for (auto _ : state) {
        // A new record for each round, so nothing decoded earlier is reused. Freeing the decoded
        // images falls inside the timed part.
        ImportBrushData data;
        benchmark::DoNotOptimize(TpDbBrushIO::importFile(data, xml));
    }
}

void BM_Encode(benchmark::State& state) {
    Package& p = package();
    const std::string into = p.folder + "/encode";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code error;
        // The output folder is emptied with the clock stopped, so that each round writes the full
        // set of files.
        std::filesystem::remove_all(into, error);
        mkdir(into.c_str(), 0700);
        state.ResumeTiming();
        std::vector<IString> files;
        benchmark::DoNotOptimize(p.manager->writeBrushImages(p.brushes, wide(into), files));
    }
}

// The same round as BM_Import but without the archive, so the time of BM_Import less this one is
// about the share of the unzipping.
void BM_ImportXml(benchmark::State& state) {
    Package& p = package();
    const IString xml = wide(p.extracted + "/Package.xml");
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TpBrushLibraryManager> target = p.freshTarget();
        state.ResumeTiming();
        benchmark::DoNotOptimize(target->importBrushXML(-1, xml));
        state.PauseTiming();
        target->close();
        target.reset();
        state.ResumeTiming();
    }
}

}  // namespace

// Real time is used in this group because much of the work waits for the disk or may run on other
// threads, which the CPU time of the main thread would leave out.
BENCHMARK(BM_Export)->Name("BrushPackage/export36")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Import)->Name("BrushPackage/import36")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Unzip)->Name("BrushPackage/import36/unzip")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decode)->Name("BrushPackage/import36/decode")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportXml)->Name("BrushPackage/import36/decodeAndDatabase")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Encode)->Name("BrushPackage/export36/encode")->Unit(benchmark::kMillisecond)->UseRealTime();

// Written out instead of BENCHMARK_MAIN() so that the application object exists before the first
// benchmark runs. The package() fixture, which encodes pictures, is built inside that first
// benchmark and so comes later still.
int main(int argc, char** argv) {
    // The image codecs are Qt's plug-ins.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
