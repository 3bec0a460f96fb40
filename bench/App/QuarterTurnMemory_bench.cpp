// What a quarter turn of a large document and its save hold in memory: a document of six layers of
// N x N varied pixels (QS_BENCH_SIDE, 2000 unless set; the program's own large case is 8000), built
// through the document and the paint manager with undo on as the program has it, turned clockwise through
// the rotate command, saved, undone and redone. For every step the peak resident size above the process
// before the document existed, against the document's own pixel bytes (the reference: 1 x). The goal
// is a peak of at most 2.5 x for the turn and for the save after it.
//
// --duplicates builds the layers as the end-to-end case does: one layer duplicated five times.
// QS_BENCH_SIDE=8000 holds more than 4 GB at its peak.

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Base/MemoryManager.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/Document/CanvasCommands.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "Session/Documents/StillDocument.h"
#include "XML/UserPreferences.h"

namespace {

constexpr int32_t kLayers = 6;

double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) {
            return std::strtod(line.c_str() + length, nullptr) / 1024.0;
        }
    }
    return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int32_t side() {
    const char* text = std::getenv("QS_BENCH_SIDE");
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value >= 128 ? value : 2000;
}

// Varied pixels, no page of them uniform, different for every seed.
om::RefPtr<ilSmartImage> variedLayer(int32_t n, int32_t seed) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel()));
    std::vector<uint32_t> row(std::size_t(n), 0);
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) {
            row[std::size_t(x)] = 0xFF000000u | uint32_t(((x * 7 + y * 3 + seed * 29) & 255) |
                                                         (((x * 3 + y * 5) & 255) << 8) | (((x ^ y) & 255) << 16));
        }
        image->setTile(0, y, 0, n, 1, 1, row.data(), 0, y, 0, n, 1, 1, nullptr);
    }
    return image;
}

struct Step {
    const char* name;
    double seconds;
    double peakMiB;
};

}  // namespace

int main(int argc, char** argv) {
    omMemoryManagerInit(std::getenv("QSP_DISABLE_MEMMGMT") == nullptr);
    const bool duplicates = argc > 1 && std::strcmp(argv[1], "--duplicates") == 0;
    const int32_t n = side();
    const double documentMiB = double(n) * double(n) * 4.0 * kLayers / (1024.0 * 1024.0);

    // As the program sets up its paint core: the paint records go into the document's history.
    InstallPntUndoList(&onPaintUndoRecordAdded, &onPaintUndoRecordResized);
    omLayeredTiffIO::registerPlugin();
    installImageFileManager();
    installPaintManagerAccess();
    tifftest::TempFolder data, folder;
    TpStillDocument::setDataFolderForTesting(tifftest::wide(data.path()));
    omUserPreference::registerBool(u"Save Validation", false, 0) = false;
    omUserPreference::registerBool(u"Create Backup File", false, 0) = false;
    PaintManagerTestHost host;
    host.width = n;
    host.height = n;
    host.pixels.assign(std::size_t(n) * std::size_t(n) * 4, 0);
    const double base = statusMiB("VmRSS:");

    auto document = std::make_unique<TpStillDocument>();
    currentDocumentSlot()->document = document.get();
    document->prepareNew(omString::IString());
    document->setRequestedSize(n, n);
    PaintManager& pm = PaintManager::Instance();
    const int32_t slot = pm.CreateLayerStack(nullptr);
    pm.SetCurrentLayerStack(slot);
    bool loaded = false;
    om::RefPtr<ilImage> canvas = document->load(slot, loaded);
    pm.BindDisplayBitmap(&host, slot);
    for (int32_t k = 0; k < (duplicates ? 1 : kLayers); ++k) {
        om::RefPtr<ilSmartImage> image = variedLayer(n, k);
        pm.AddLayer(image.get(), nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
    }
    if (duplicates) {
        for (int32_t k = 1; k < kLayers; ++k) {
            pm.DuplicateCurrentLayer(slot);
        }
    }
    pm.RefreshLayerStack(true, true, PaintManager::kCurrent, true);
    omUndo::currentManager()->clearAllGroups();
    // What the set-up freed goes back to the system, so that the steps start from the document itself
    // and not from the free memory its making left behind, which they would use up first.
    omMemoryReduce();
    malloc_trim(0);
    const double documentRss = statusMiB("VmRSS:") - base;

    std::vector<Step> steps;
    const auto measure = [&](const char* name, auto&& work) {
        resetPeak();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        steps.push_back({name, seconds, statusMiB("VmHWM:") - base});
        if (!ok) {
            std::fprintf(stderr, "%s failed\n", name);
        }
        return ok;
    };
    const std::string path = folder.file("turned.tif");
    bool ok = measure("turn", [] { return TpRotateCommand::performCommand(true); });
    ok = ok && measure("save", [&] { return document->saveAs(tifftest::wide(path)); });
    ok = ok && measure("undo", [&] { return document->undo(nullptr); });
    ok = ok && measure("redo", [&] { return document->redo(nullptr); });

    std::printf("six layers of %d x %d%s: document %.0f MiB of pixels, %.0f MiB resident\n", n, n,
                duplicates ? " (one duplicated five times)" : "", documentMiB, documentRss);
    std::printf("%-6s %10s %14s %18s\n", "step", "seconds", "peak MiB", "peak / document");
    for (const Step& s : steps) {
        std::printf("%-6s %10.3f %14.0f %18.2f\n", s.name, s.seconds, s.peakMiB, s.peakMiB / documentMiB);
    }
    // The process's paint state is never torn down: the paint manager may be gone before the document.
    document.release();
    return ok ? 0 : 1;
}
