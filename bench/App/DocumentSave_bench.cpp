// Open and save of a 4000 x 3000 document of 20 layers through the document (its private save folder,
// the replacement of the target, the read into a fresh stack) against the layered TIFF plug-in alone
// writing the same descriptor and reading through its document entry (layers and the stored composite)
// into a stack of its own. Both save cases flatten the stack first, as every save must. Goal: ours at most 1.1 times the plug-in's time.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "BenchReport.h"
#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Session/Documents/StillDocument.h"
#include "XML/UserPreferences.h"

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000, kLayers = 20;

// The folders are statics of their own: the bench state is never destroyed (the paint manager it uses
// may be gone at exit), yet the folders, half a gigabyte of files, must go.
struct Folders {
    tifftest::TempFolder data, folder;
};

Folders& folders() {
    static Folders kept;
    return kept;
}

struct Bench {
    Bench() {
        omLayeredTiffIO::registerPlugin();
        installImageFileManager();
        installPaintManagerAccess();
        TpStillDocument::setDataFolderForTesting(tifftest::wide(data.path()));
        omUserPreference::registerBool(u"Save Validation", false, 0) = false;
        omUserPreference::registerBool(u"Create Backup File", false, 0) = false;
        host.pixels.reserve(size_t(kWidth) * kHeight * 4);
        document = std::make_unique<TpStillDocument>();
        document->prepareNew(omString::IString());
        document->setRequestedSize(kWidth, kHeight);
        stack = attach(*document);
        for (int32_t k = 0; k < kLayers; ++k) {
            const int32_t x = (k * 97) % (kWidth - 2000), y = (k * 53) % (kHeight - 1500);
            om::RefPtr<ilSmartImage> image = tifftest::patternLayer(x, y, 2000, 1500, k);
            PaintManager::Instance().AddLayer(image.get(), nullptr, false, 0, false, stack, 0, 0, false, false, -2,
                                              false, -1, true);
        }
        ours = folder.file("ours.tif");
        reference = folder.file("reference.tif");
        document->saveAs(tifftest::wide(ours));
        warmUp();
    }
    // The first read of a process grows the heap and the page cache's pool for the whole stack; whichever
    // case ran first paid for it. One untimed read through the plug-in leaves both cases the same start.
    void warmUp() {
        const int32_t slot = PaintManager::Instance().CreateLayerStack(nullptr);
        omImageFileInfo info;
        omImageFileDescriptor in;
        in.fileName = tifftest::wide(ours);
        in.layerStack = slot;
        in.info = &info;
        om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
        plugin->read(in);
        PaintManager::Instance().DeleteLayerStack(slot);
    }
    int32_t attach(TpStillDocument& doc) {
        PaintManager& pm = PaintManager::Instance();
        const int32_t slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        bool loaded = false;
        om::RefPtr<ilImage> canvas = doc.load(slot, loaded);
        canvas->validate();
        host.width = canvas->getWidth();
        host.height = canvas->getHeight();
        host.pixels.resize(size_t(host.width) * size_t(host.height) * 4);
        pm.BindDisplayBitmap(&host, slot);
        return slot;
    }

    PaintManagerTestHost host;
    tifftest::TempFolder& data = folders().data;
    tifftest::TempFolder& folder = folders().folder;
    std::unique_ptr<TpStillDocument> document;
    int32_t stack = -1;
    std::string ours, reference;
};

Bench& bench() {
    static Bench* instance = new Bench;
    return *instance;
}

void saveOurs(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        b.document->setModified(true);
        if (!b.document->save(0, false))
            state.SkipWithError("save failed");
    }
}

void saveReference(benchmark::State& state) {
    Bench& b = bench();
    om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
    for (auto _ : state) {
        om::RefPtr<ilImage> composite = PaintManager::Instance().FlattenLayerStack(b.stack, 0);
        omImageFileDescriptor out;
        out.setImage(composite.get());
        out.fileName = tifftest::wide(b.reference);
        out.layerStack = b.stack;
        out.formatTag = "TIFF";
        if (!plugin->write(out))
            state.SkipWithError("write failed");
    }
}

void openOurs(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        TpStillDocument document;
        document.prepareNew(tifftest::wide(b.ours));
        const int32_t slot = PaintManager::Instance().CreateLayerStack(nullptr);
        bool loaded = false;
        om::RefPtr<ilImage> canvas = document.load(slot, loaded);
        if (!loaded)
            state.SkipWithError("open failed");
        state.PauseTiming();
        canvas = nullptr;
        PaintManager::Instance().DeleteLayerStack(slot);
        state.ResumeTiming();
    }
}

void openReference(benchmark::State& state) {
    Bench& b = bench();
    om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
    for (auto _ : state) {
        const int32_t slot = PaintManager::Instance().CreateLayerStack(nullptr);
        omImageFileInfo info;
        omImageFileDescriptor in;
        in.fileName = tifftest::wide(b.ours);
        in.layerStack = slot;
        in.info = &info;
        if (!plugin->read(in) || !in.layersLoaded)
            state.SkipWithError("read failed");
        state.PauseTiming();
        PaintManager::Instance().DeleteLayerStack(slot);
        state.ResumeTiming();
    }
}

BENCHMARK(saveOurs)->Name("document/save/ours")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(saveReference)->Name("document/save/reference")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(openOurs)->Name("document/open/ours")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(openReference)->Name("document/open/reference")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
