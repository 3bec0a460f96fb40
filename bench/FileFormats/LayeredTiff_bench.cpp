// Write and read of a 4096 x 4096 layered TIFF with 10 full layers (plus the composite and the
// thumbnail page), ours against libtiff writing and decoding the same pages with the same strips,
// LZW compression and predictor in a plain loop over ready buffers, and the write against ImageMagick's
// convert writing the same pixels as a multi-page LZW TIFF when it is installed.
//
// Read and ReadStack: the 10-layer document and one of 8 full layers read into a real layer stack of the
// paint manager, whose host shows the whole canvas, against libtiff decoding every layer page of the
// same file into a layer buffer of its own for every page, as the layers are.
// Every case runs on one thread on both sides.
// ReadMany/<n>: documents of n small layers read into such a stack; the time per layer stays flat
// when the read is linear in the layers.
// ReadPeak: the most memory the 10-layer read takes, each side in a process of its own: the growth of
// the peak resident size over the size before the read, ours reading into a stack of the paint manager
// whose host already shows the canvas, the reference libtiff decoding the same layer pages into buffers
// of their own (the layer pixels and libtiff's strip buffers). Printed after the ratio table as peak MiB,
// against the file's decoded pixels (the composite and the layers) and ours / reference.

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../BenchReport.h"
#include "Base/MemoryManager.h"
#include "Base/PlatformHooks.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Framework/tests/FakeDocument.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

namespace {

constexpr int32_t kSide = 4096;
constexpr int32_t kLayers = 10;

// Soft gradients with noise: compresses about as well as painted layers.
std::vector<uint8_t> pattern(int32_t seed) {
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    uint32_t noise = uint32_t(seed) * 2654435761u;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &pixels[(size_t(y) * kSide + size_t(x)) * 4];
            const uint8_t alpha = uint8_t(((x + seed * 97) >> 4) & 0xFF) | 0x80;
            p[0] = uint8_t(((x * 3 + y + seed) >> 5) % (alpha + 1));
            p[1] = uint8_t((((y * 2) >> 4) + (noise >> 30)) % (alpha + 1));
            p[2] = uint8_t(((x ^ y) >> 6) % (alpha + 1));
            p[3] = alpha;
        }
    }
    return pixels;
}

struct Document {
    Document() {
        const char* base = std::getenv("TMPDIR");
        folder = std::string(base != nullptr ? base : "/tmp");
        ours = folder + "/qs_bench_ours.tif";
        reference = folder + "/qs_bench_reference.tif";
        composite = new ilKVMemoryImg(kSide, kSide, 1, 4, ilUChar, ilInterleaved);
        buffers.push_back(pattern(0));
        composite->setTile(0, 0, 0, kSide, kSide, 1, buffers[0].data(), 0, 0, 0, kSide, kSide, 1, nullptr);
        for (int32_t k = 1; k <= kLayers; ++k) {
            buffers.push_back(pattern(k));
        }
        holdLayers();
        thumbnail.assign(size_t(192) * 192 * 4, 77);
    }
    // The layers as paged images, made again from the buffers after releaseLayers.
    void holdLayers() {
        if (!doc.order().empty()) {
            return;
        }
        for (int32_t k = 1; k <= kLayers; ++k) {
            ilPixel transparent;
            om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
            image->setTile(0, 0, 0, kSide, kSide, 1, buffers[size_t(k)].data(), 0, 0, 0, kSide, kSide, 1, nullptr);
            doc.addLayer(image);
        }
    }
    // Held while a read is timed, the layers and the read's would pass the page cache's budget, and the
    // read would time evicting these to the swap file rather than reading.
    void releaseLayers() { doc.RemoveAllLayers(0); }
    ~Document() {
        if (!ours.empty()) {
            unlink(ours.c_str());
        }
        unlink(reference.c_str());
    }
    FakeDocument doc;
    om::RefPtr<ilKVMemoryImg> composite;
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<uint8_t> thumbnail;
    std::string folder, ours, reference;
};

Document& document() {
    static Document* d = new Document;
    return *d;
}

void setPage(TIFF* tiff, int32_t side, bool predictor) {
    static const uint16_t kAlpha[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(side));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(side));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), kAlpha);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(side > 256 ? 256 : side));
    if (predictor) {
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
}

void writeStrips(TIFF* tiff, const uint8_t* pixels, int32_t side) {
    const int32_t rows = side > 256 ? 256 : side;
    for (int32_t i = 0; i * rows < side; ++i) {
        TIFFWriteEncodedStrip(tiff, uint32_t(i), const_cast<uint8_t*>(pixels) + size_t(i) * rows * side * 4,
                              tmsize_t(rows) * side * 4);
    }
    TIFFWriteDirectory(tiff);
}

void Write_ours(benchmark::State& state) {
    Document& d = document();
    d.holdLayers();
    om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
    for (auto _ : state) {
        omImageFileDescriptor descriptor;
        descriptor.setImage(d.composite.get());
        descriptor.fileName = omString::IString(d.ours.c_str(), omString::kUTF8Encoding);
        descriptor.layerStack = 0;
        if (!plugin->write(descriptor)) {
            state.SkipWithError("write failed");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (kLayers + 1) * kSide * kSide * 4);
}

void writeReference(Document& d) {
    TIFF* tiff = TIFFOpen(d.reference.c_str(), "w");
    std::vector<uint64_t> offsets(kLayers + 1, 0);
    TIFFSetField(tiff, TIFFTAG_SUBIFD, uint16_t(offsets.size()), offsets.data());
    setPage(tiff, kSide, false);
    writeStrips(tiff, d.buffers[0].data(), kSide);
    setPage(tiff, 192, true);
    writeStrips(tiff, d.thumbnail.data(), 192);
    for (int32_t k = 1; k <= kLayers; ++k) {
        setPage(tiff, kSide, true);
        writeStrips(tiff, d.buffers[size_t(k)].data(), kSide);
    }
    TIFFClose(tiff);
}

void Write_reference(benchmark::State& state) {
    Document& d = document();
    for (auto _ : state) {
        writeReference(d);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (kLayers + 1) * kSide * kSide * 4);
}

void WriteMagick_ours(benchmark::State& state) {
    Write_ours(state);
}

void WriteMagick_reference(benchmark::State& state) {
    Document& d = document();
    if (access("/usr/bin/convert", X_OK) != 0) {
        state.SkipWithError("no ImageMagick");
        return;
    }
    std::string command = "/usr/bin/convert -size 4096x4096 -depth 8";
    for (int32_t k = 0; k <= kLayers; ++k) {
        const std::string raw = d.folder + "/qs_bench_" + std::to_string(k) + ".rgba";
        FILE* file = std::fopen(raw.c_str(), "wb");
        std::fwrite(d.buffers[size_t(k)].data(), 1, d.buffers[size_t(k)].size(), file);
        std::fclose(file);
        command += " rgba:" + raw;
    }
    command += " -compress lzw " + d.folder + "/qs_bench_magick.tif";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("convert failed");
        }
    }
    for (int32_t k = 0; k <= kLayers; ++k) {
        unlink((d.folder + "/qs_bench_" + std::to_string(k) + ".rgba").c_str());
    }
    unlink((d.folder + "/qs_bench_magick.tif").c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * (kLayers + 1) * kSide * kSide * 4);
}

double readIntoStack(benchmark::State& state, const std::string& path, int32_t canvas);

// libtiff decoding every layer page (the sub-pages after the thumbnail) of the file, each into a buffer
// of its own; answers the bytes decoded. The buffers are made on the first call and reused after it, as
// our page cache reuses its memory: the system's first touch of fresh pages is no part of either read.
size_t decodeLayerPages(const std::string& path, std::vector<std::vector<uint8_t>>& layers) {
    size_t bytes = 0, used = 0;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) {
        return 0;
    }
    uint16_t count = 0;
    uint64_t* offsets = nullptr;
    TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets);
    const std::vector<uint64_t> pages(offsets, offsets + count);
    for (size_t k = 1; k < pages.size(); ++k) {
        TIFFSetSubDirectory(tiff, pages[k]);
        uint32_t width = 0, height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        if (used == layers.size()) {
            layers.emplace_back();
        }
        std::vector<uint8_t>& layer = layers[used++];
        layer.resize(size_t(width) * height * 4);
        size_t at = 0;
        for (uint32_t i = 0; i < TIFFNumberOfStrips(tiff) && at < layer.size(); ++i) {
            const tmsize_t read = TIFFReadEncodedStrip(tiff, i, layer.data() + at, tmsize_t(layer.size() - at));
            if (read <= 0) {
                break;
            }
            at += size_t(read);
        }
        bytes += at;
    }
    TIFFClose(tiff);
    return bytes;
}

// The 10-layer document written by ours into the file ours; the layers are let go after it.
void writeOurDocument(Document& d) {
    om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
    omImageFileDescriptor out;
    out.setImage(d.composite.get());
    out.fileName = omString::IString(d.ours.c_str(), omString::kUTF8Encoding);
    out.layerStack = 0;
    d.holdLayers();
    plugin->write(out);
    d.releaseLayers();
}

void Read_ours(benchmark::State& state) {
    Document& d = document();
    writeOurDocument(d);
    readIntoStack(state, d.ours, kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * kSide * kSide * 4);
}

void Read_reference(benchmark::State& state) {
    Document& d = document();
    d.releaseLayers();
    writeReference(d);
    std::vector<std::vector<uint8_t>> layers;
    decodeLayerPages(d.reference, layers);  // makes the buffers
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeLayerPages(d.reference, layers));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * kSide * kSide * 4);
}

// ---- reading into the paint manager -------------------------------------------------------------

constexpr int32_t kStackLayers = 8;

// A host showing the whole canvas, as the document window does.
struct CanvasHost {
    int32_t width = kSide, height = kSide;
    std::vector<uint8_t> pixels;
};
CanvasHost canvasHost;

void installCanvasHost(int32_t width, int32_t height) {
    canvasHost.width = width;
    canvasHost.height = height;
    canvasHost.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    platformHooks.createHost = [](int32_t, void*) -> void* { return &canvasHost; };
    platformHooks.hostViewerParms = [](void* host) -> void* { return host; };
    platformHooks.hostDisplayImage = [](void* host) -> void* { return host; };
    platformHooks.imageSize = [](void* bitmap, int32_t& w, int32_t& h) {
        w = static_cast<CanvasHost*>(bitmap)->width;
        h = static_cast<CanvasHost*>(bitmap)->height;
    };
    platformHooks.imagePixels = [](void* bitmap) -> void* { return static_cast<CanvasHost*>(bitmap)->pixels.data(); };
}

// Writes a document of count layers (side x side each, full) on a canvas x canvas composite.
void writeStackDocument(const std::string& path, int32_t canvas, int32_t count, int32_t side) {
    FakeDocument doc;
    for (int32_t k = 0; k < count; ++k) {
        ilPixel transparent;
        om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
        if (side == kSide) {
            image->setTile(0, 0, 0, kSide, kSide, 1, document().buffers[size_t(1 + k % kLayers)].data(), 0, 0, 0,
                           kSide, kSide, 1, nullptr);
        } else {
            const uint8_t colour[4] = {uint8_t(k), 40, 90, 200};
            image->fillTile((k * 7) % (canvas - side), (k * 3) % (canvas - side), 0, side, side, 1, colour, nullptr,
                            nullptr);
        }
        doc.addLayer(image);
    }
    om::RefPtr<ilKVMemoryImg> composite(new ilKVMemoryImg(canvas, canvas, 1, 4, ilUChar, ilInterleaved));
    omImageFileDescriptor out;
    out.setImage(side == kSide ? document().composite.get() : composite.get());
    out.fileName = omString::IString(path.c_str(), omString::kUTF8Encoding);
    out.layerStack = 0;
    om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
    plugin->write(out);
}

// Reads the file into a fresh stack of the paint manager each iteration; answers the seconds the reads
// took.
double readIntoStack(benchmark::State& state, const std::string& path, int32_t canvas) {
    installCanvasHost(canvas, canvas);
    installPaintManagerAccess();
    PaintManager& pm = PaintManager::Instance();
    om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
    std::chrono::steady_clock::duration reading{};
    for (auto _ : state) {
        state.PauseTiming();
        const int32_t slot = pm.CreateLayerStack(nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        omImageFileDescriptor in;
        in.fileName = omString::IString(path.c_str(), omString::kUTF8Encoding);
        in.layerStack = slot;
        if (!plugin->readDocument(in)) {
            state.SkipWithError("read failed");
        }
        reading += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        pm.DeleteLayerStack(slot);
        state.ResumeTiming();
    }
    setPaintManagerAccess(nullptr);
    return std::chrono::duration<double>(reading).count();
}

std::string stackDocument() {
    static const std::string path = [] {
        Document& d = document();
        d.releaseLayers();  // the page cache holds the buffers and the file, not a third copy
        const std::string file = d.folder + "/qs_bench_stack.tif";
        writeStackDocument(file, kSide, kStackLayers, kSide);
        std::atexit([] { unlink((document().folder + "/qs_bench_stack.tif").c_str()); });
        return file;
    }();
    return path;
}

void ReadStack_ours(benchmark::State& state) {
    readIntoStack(state, stackDocument(), kSide);
    state.SetBytesProcessed(int64_t(state.iterations()) * kStackLayers * kSide * kSide * 4);
}

// libtiff's own decoding of every layer page of the same file.
void ReadStack_reference(benchmark::State& state) {
    const std::string path = stackDocument();
    std::vector<std::vector<uint8_t>> layers;
    decodeLayerPages(path, layers);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeLayerPages(path, layers));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kStackLayers * kSide * kSide * 4);
}

void ReadMany(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    const std::string path = document().folder + "/qs_bench_many.tif";
    writeStackDocument(path, 512, count, 16);
    const double seconds = readIntoStack(state, path, 512);
    unlink(path.c_str());
    state.counters["us_per_layer"] = 1e6 * seconds / double(count) / double(state.iterations());
}


// A document of many small layers read into a real stack and written back: the formats' listing of
// the stack and their per-layer questions, which should stay linear in the layer count.
void WriteMany(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    const std::string path = document().folder + "/qs_bench_many_in.tif";
    const std::string out = document().folder + "/qs_bench_many_out.tif";
    writeStackDocument(path, 512, count, 16);
    installCanvasHost(512, 512);
    installPaintManagerAccess();
    PaintManager& pm = PaintManager::Instance();
    om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
    const int32_t slot = pm.CreateLayerStack(nullptr);
    omImageFileDescriptor in;
    in.fileName = omString::IString(path.c_str(), omString::kUTF8Encoding);
    in.layerStack = slot;
    if (!plugin->readDocument(in)) {
        state.SkipWithError("read failed");
    }
    om::RefPtr<ilKVMemoryImg> composite(new ilKVMemoryImg(512, 512, 1, 4, ilUChar, ilInterleaved));
    std::chrono::steady_clock::duration writing{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        omImageFileDescriptor d;
        d.setImage(composite.get());
        d.fileName = omString::IString(out.c_str(), omString::kUTF8Encoding);
        d.layerStack = slot;
        if (!plugin->write(d)) {
            state.SkipWithError("write failed");
        }
        writing += std::chrono::steady_clock::now() - start;
    }
    pm.DeleteLayerStack(slot);
    setPaintManagerAccess(nullptr);
    unlink(path.c_str());
    unlink(out.c_str());
    const double seconds = std::chrono::duration<double>(writing).count();
    state.counters["us_per_layer"] = 1e6 * seconds / double(count) / double(state.iterations());
}

// ---- peak memory of a read ----------------------------------------------------------------------

// A field of /proc/self/status in MiB.
double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) {
            return std::strtod(line.c_str() + length, nullptr) / 1024.0;
        }
    }
    return 0;
}

// The growth of the peak resident size in MiB over the size before read(), or a negative value when the
// read failed. Run in a process of its own (the program started again with --peak-child), so that no
// side finds memory the other or the set-up freed.
template <typename Read>
double peakGrowth(Read read) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const double before = statusMiB("VmRSS:");
    if (!read()) {
        return -1;
    }
    return statusMiB("VmHWM:") - before;
}

// The child's answer for one side: the program run again on the file.
double childPeakGrowth(const char* side, const std::string& path) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return -1;
    }
    self[length] = '\0';
    const std::string command = std::string("'") + self + "' --peak-child " + side + " '" + path + "'";
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr) {
        return -1;
    }
    double growth = -1;
    if (std::fscanf(child, "%lf", &growth) != 1) {
        growth = -1;
    }
    return ::pclose(child) == 0 ? growth : -1;
}

// The 10-layer document in the file ours (written once by the first case that needs it).
const std::string& peakDocument() {
    static const std::string path = [] {
        writeOurDocument(document());
        return document().ours;
    }();
    return path;
}

constexpr double kDecodedMiB = double(kLayers + 1) * kSide * kSide * 4 / (1024.0 * 1024.0);

void reportPeak(benchmark::State& state, double growth) {
    if (growth < 0) {
        state.SkipWithError("read failed");
        return;
    }
    state.counters["peak_MiB"] = growth;
    state.counters["per_decoded"] = growth / kDecodedMiB;
}

void ReadPeak_ours(benchmark::State& state) {
    const std::string path = peakDocument();
    double growth = -1;
    for (auto _ : state) {
        growth = childPeakGrowth("ours", path);
    }
    reportPeak(state, growth);
}

void ReadPeak_reference(benchmark::State& state) {
    const std::string path = peakDocument();
    double growth = -1;
    for (auto _ : state) {
        growth = childPeakGrowth("reference", path);
    }
    reportPeak(state, growth);
}

// The child of a ReadPeak case: the memory manager as the program has it, then one read of the file.
int peakChild(const std::string& side, const std::string& path) {
    omMemoryManagerInit(true);
    double growth = -1;
    if (side == "ours") {
        installCanvasHost(kSide, kSide);
        installPaintManagerAccess();
        PaintManager& pm = PaintManager::Instance();
        const int32_t slot = pm.CreateLayerStack(nullptr);
        growth = peakGrowth([&] {
            om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
            omImageFileDescriptor in;
            in.fileName = omString::IString(path.c_str(), omString::kUTF8Encoding);
            in.layerStack = slot;
            return plugin->readDocument(in);
        });
    } else {
        growth = peakGrowth([&] {
            std::vector<std::vector<uint8_t>> layers;
            return decodeLayerPages(path, layers) > 0;
        });
    }
    std::printf("%.3f\n", growth);
    return growth < 0 ? 1 : 0;
}

}  // namespace

BENCHMARK(ReadPeak_ours)->Name("ReadPeak/ours")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ReadPeak_reference)->Name("ReadPeak/reference")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Write_ours)->Name("Write/ours")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Write_reference)->Name("Write/reference")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(WriteMagick_ours)->Name("WriteMagick/ours")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(WriteMagick_reference)->Name("WriteMagick/reference")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Read_ours)->Name("Read/ours")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Read_reference)->Name("Read/reference")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ReadStack_ours)->Name("ReadStack/ours")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(ReadStack_reference)->Name("ReadStack/reference")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(WriteMany)->Name("WriteMany")->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ReadMany)->Name("ReadMany")->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peak-child") {
        return peakChild(argv[2], argv[3]);
    }
    // The 10-layer document for the program-level open (bench/App/peers_bench.py --open).
    if (argc == 3 && std::string(argv[1]) == "--write-document") {
        Document& d = document();
        d.ours = argv[2];
        peakDocument();
        d.ours.clear();  // kept
        return 0;
    }
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    const double ours = reporter.rate("ReadPeak/ours", "peak_MiB");
    const double reference = reporter.rate("ReadPeak/reference", "peak_MiB");
    if (ours > 0 && reference > 0) {
        std::printf("\npeak memory of the 10-layer read (growth of the peak resident size, %.0f MiB decoded):\n"
                    "  ours %.0f MiB (%.2f x decoded), reference %.0f MiB (%.2f x decoded), ours / reference %.2f\n",
                    kDecodedMiB, ours, ours / kDecodedMiB, reference, reference / kDecodedMiB, ours / reference);
    }
    return 0;
}
