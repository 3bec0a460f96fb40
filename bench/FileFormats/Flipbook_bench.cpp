// The flipbook formats against the outside tools doing the same work:
//
// Save/<ours|reference>: a 100-frame flipbook of 640 x 480 (a full painted layer per frame over a painted
// background) saved as ".qsan" (layered TIFFs, manifest, ZIP), against `zip` packing the same members.
// Pack/<ours|reference>: the packing alone, our ZIP writer over the ready members against `zip`.
// Open/<ours|reference>: the archive opened into a fresh frame list (members extracted, TIFFs read),
// against `unzip` extracting it.
// Video/<ours|reference>: 96 distinct 1920 x 1080 pictures encoded as H.264 MP4 at 8 Mbit/s and 24 fps
// through the video exporter, against the `ffmpeg` command line encoding the same RGBA frames from a raw
// file with the same encoder and settings (its start-up, measured with `ffmpeg -version`, is printed
// and left out of the ratio's reference by VideoNet below).
// VideoFromFlipbook: the same through the animation plug-in from a 1920 x 1080 flipbook (frame walk,
// composite, scale, white base, then the exporter), in frames per second.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../BenchReport.h"
#include "Base/PlatformHooks.h"
#include "FileFormats/Flipbook/AnimationFileManager.h"
#include "FileFormats/Flipbook/QSAnimFileIO.h"
#include "FileFormats/Flipbook/WinVideoExporter.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Framework/WinZIPFile.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "native/Zip.h"

namespace {

// The three values fix the archive's flipbook: kFrames also sets the member names and the count
// that Open/ours demands, so a saved and a reopened book are held to the same number.
constexpr int32_t kFrames = 100;
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kVideoWidth = 1920;
constexpr int32_t kVideoHeight = 1080;
constexpr int32_t kVideoFrames = 96;

// Only the address is used. It stands for the host, its viewer parameters and its display image
// alike, since the hooks below pass the pointer through.
int hostToken = 0;
// The hooks capture nothing and read the view size from here. The latest Flipbook constructed sets
// it for all stacks, which is why its constructor writes both before it creates any.
int32_t g_viewWidth = kWidth;
int32_t g_viewHeight = kHeight;

// mkdtemp writes the chosen name over the six X's in place, so it needs the string's own writable
// buffer. The result is copied into the returned string before pattern goes.
std::string tempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/qs_flipbook_benchXXXXXX";
    return mkdtemp(pattern.data());
}

omString::IString wide(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

// Answers the status of std::system, where 0 means that the command ran and succeeded. With
// commands joined by &&, a failed cd gives a non-zero status too.
int shell(const std::string& command) {
    return std::system(command.c_str());
}

// Soft gradients with a moving disc: about as compressible as painted frames.
void paint(std::vector<uint32_t>& pixels, int32_t w, int32_t h, int32_t seed) {
    // Each pixel is assigned below, so a caller can pass the same vector for picture after picture
    // without clearing it.
    pixels.resize(size_t(w) * size_t(h));
    // The seed moves the disc and the size scales it: at 640 x 480, seed 20 gives cx = 740 % 640 =
    // 100, cy = 460 and r = 96, so this disc is cut off by the edge.
    const int32_t cx = (seed * 37) % w, cy = (seed * 23) % h, r = h / 5;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t red = uint32_t((x * 255) / w), green = uint32_t((y * 255) / h), blue = uint32_t((seed * 9) & 255);
            const int32_t dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < r * r) {
                // Green stays within 40 to 139, so it can't spill into the next byte when the
                // channels are packed.
                red = 250, green = 40 + uint32_t(seed % 100), blue = 30;
            }
            // Red is the lowest byte, so on a little-endian machine memory holds R, G, B, A, the
            // order ffmpeg is told to expect. Inside the disc, seed 20 gives 250, 60, 30 and the
            // word 0xFF1E3CFA. Alpha is always full.
            pixels[size_t(y) * size_t(w) + size_t(x)] = red | green << 8 | blue << 16 | 0xFF000000u;
        }
    }
}

om::RefPtr<ilSmartImage> layerImage(int32_t w, int32_t h, int32_t seed) {
    std::vector<uint32_t> pixels;
    paint(pixels, w, h, seed);
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel()));
    image->setTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
    return image;
}

// Must run before the first CreateLayerStack, as the Flipbook constructor sees to. Repeated calls
// only assign the same hooks again; the undo list and the registrations are guarded below.
void installHost() {
    platformHooks.createHost = [](int32_t, void*) -> void* { return &hostToken; };
    platformHooks.hostViewerParms = [](void* host) -> void* { return host; };
    // The view of every stack is canvas-sized, as the tests have it: a stack's display plane follows it.
    platformHooks.hostDisplayImage = [](void* host) -> void* { return host; };
    platformHooks.imageSize = [](void*, int32_t& w, int32_t& h) { w = g_viewWidth, h = g_viewHeight; };
    platformHooks.displaySize = [](int32_t& w, int32_t& h) { w = g_viewWidth, h = g_viewHeight; };
    if (GetPntUndoDatabase() == nullptr) {
        InstallPntUndoList(nullptr);
    }
    // A function-local static is initialised once, so later flipbooks don't register the plug-ins
    // again. The bool exists only to carry that initialisation.
    static const bool registered = [] {
        omLayeredTiffIO::registerPlugin();
        omQSAnimFileIO::registerPlugin();
        installZIPFiles();
        installPaintManagerAccess();
        return true;
    }();
    (void)registered;
}

// A flipbook of n painted frames at 1..n over a painted background.
struct Flipbook {
    // The order counts: view size, hooks, document stack, then the list that takes the stack as
    // its background. Layers and frames come last.
    Flipbook(int32_t w, int32_t h, int32_t n) : width(w), height(h) {
        g_viewWidth = w, g_viewHeight = h;
        installHost();
        PaintManager& pm = PaintManager::Instance();
        pm.ClearUndo();
        // Undo stays suspended from here on; nothing in these benchmarks turns it back on, so the
        // timed cases run in that state too.
        pm.SetUndoSuspended(true);
        document = pm.CreateLayerStack(&hostToken);
        list = std::make_unique<AnimFrameList>();
        list->InitBackground(&hostToken, document, nullptr, false);
        list->Configure(w, h, uint32_t(n), 24);
        omPaintManagerAccess& access = *paintManagerAccess();
        // Seed 999 lies outside the frame seeds 1..n for both sizes used, 100 and 24, so the
        // background differs from every frame.
        access.AddLayer(document, layerImage(w, h, 999).get());
        for (int32_t i = 1; i <= n; ++i) {
            const int32_t stack = list->CreateFrameLayerStack(document);
            // AddFrame takes the frame's number from 1, while FrameAt below takes an index from 0:
            // frame 1 is FrameAt(0).
            list->AddFrame(uint32_t(i), stack, nullptr, false, false);
            access.AddLayer(stack, layerImage(w, h, i).get());
        }
        // The composites are asked for here, during set-up, so that they are requested before any
        // timing loop starts.
        list->EnsureFrameComposite(list->BackgroundFrame());
        for (int32_t i = 0; i < n; ++i) {
            list->EnsureFrameComposite(list->FrameAt(i));
        }
    }
    ~Flipbook() {
        // The list was given the document stack as its background, so it goes first. Left to
        // member destruction, it would go only after this body had deleted the stack.
        list.reset();
        PaintManager::Instance().DeleteLayerStack(document);
    }
    int32_t width, height;
    int32_t document = -1;
    std::unique_ptr<AnimFrameList> list;
};

// The members are unpacked from an archive that save() wrote, so `zip` and our ZIP writer pack the
// very same files.
struct Archive {
    // The flipbook is built in the initialiser list because save() in the body already needs its
    // frame list.
    Archive() : book(kWidth, kHeight, kFrames) {
        folder = tempFolder();
        work = folder + "/work";
        members = folder + "/members";
        mkdir(work.c_str(), 0700);
        mkdir(members.c_str(), 0700);
        path = folder + "/book.qsan";
        // The archive cases all depend on this file, so a failed save ends the program instead of
        // letting them time nothing.
        if (!save(path)) {
            std::fprintf(stderr, "the flipbook could not be saved\n");
            std::exit(1);
        }
        shell("cd '" + members + "' && unzip -q '" + path + "'");
        names.push_back("manifest.xml");
        names.push_back("background.tiff");
        for (int32_t i = 1; i <= kFrames; ++i) {
            names.push_back(omQSAnimFileIO::frameMemberName(i).asUTF8());
        }
    }
    ~Archive() { shell("rm -rf '" + folder + "'"); }
    // Both the set-up and Save/ours come through here. The image is new and left unpainted; the
    // pictures come from the frame list, which the book still owns. The same work folder serves
    // each save.
    bool save(const std::string& target) {
        om::RefPtr<omQSAnimFileIO> plugin(omQSAnimFileIO::instance());
        omImageFileDescriptor out;
        om::RefPtr<ilImage> image(new ilKVMemoryImg(kWidth, kHeight, 1, 4, ilUChar, ilInterleaved));
        out.setImage(image.get());
        out.fileName = wide(target);
        out.workingFolder = wide(work);
        out.frames = book.list.get();
        return plugin->write(out);
    }
    Flipbook book;
    std::string folder, work, members, path;
    std::vector<std::string> names;
};

// Built on the first call and kept until exit. Callers reach it before their timing loop, so
// painting and saving the book isn't counted.
Archive& archive() {
    static Archive a;
    return a;
}

void Save_ours(benchmark::State& state) {
    Archive& a = archive();
    const std::string target = a.folder + "/saved.qsan";
    for (auto _ : state) {
        if (!a.save(target)) {
            state.SkipWithError("save failed");
        }
    }
    // Opening at the end makes tellg the file's size. It is the file of the last iteration, in
    // units of 1,000,000 bytes.
    std::ifstream in(target, std::ios::binary | std::ios::ate);
    state.counters["MB"] = double(in.tellg()) / 1e6;
}

void zipMembers(benchmark::State& state, const std::string& target) {
    Archive& a = archive();
    // `zip` updates an archive that already exists, so without this the second iteration would do
    // different work from the first.
    unlink(target.c_str());
    // The shell expands frame*.tiff inside the members folder, so the entries carry no folder
    // names. -X leaves out extra file attributes.
    if (shell("cd '" + a.members + "' && zip -q -X '" + target + "' manifest.xml background.tiff frame*.tiff") != 0) {
        state.SkipWithError("zip failed");
    }
}

void Save_reference(benchmark::State& state) {
    const std::string target = archive().folder + "/zipped.zip";
    for (auto _ : state) {
        zipMembers(state, target);
    }
}

void Pack_ours(benchmark::State& state) {
    Archive& a = archive();
    const std::string target = a.folder + "/packed.zip";
    for (auto _ : state) {
        native::ZipWriter writer;
        // After a failure ok skips the remaining files, but close() still runs because it stands
        // first in the condition.
        bool ok = writer.create(target);
        for (const std::string& name : a.names) {
            ok = ok && writer.addFile(a.members + "/" + name, name);
        }
        if (!writer.close() || !ok) {
            state.SkipWithError("packing failed");
        }
    }
}

// The same `zip` run as Save/reference, under a second name so that Pack/ours has its own
// counterpart.
void Pack_reference(benchmark::State& state) {
    Save_reference(state);
}

void Open_ours(benchmark::State& state) {
    Archive& a = archive();
    om::RefPtr<omQSAnimFileIO> plugin(omQSAnimFileIO::instance());
    PaintManager& pm = PaintManager::Instance();
    for (auto _ : state) {
        // Only the read and the frame count check are timed; the empty list, the stack and the
        // descriptor are made while the clock stands still.
        state.PauseTiming();
        AnimFrameList target;
        const int32_t stack = pm.CreateLayerStack(&hostToken);
        omImageFileDescriptor in;
        in.fileName = wide(a.path);
        in.workingFolder = wide(a.work);
        in.frames = &target;
        in.layerStack = stack;
        state.ResumeTiming();
        // The count catches a read that reports success but brings in fewer frames than were
        // saved.
        const bool ok = plugin->read(in) && target.FrameCount() == kFrames;
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("open failed");
        }
        // The list's destructor runs at the end of the iteration, with the clock going again.
        // Emptying the list here keeps freeing the frames out of the time, and it happens before
        // their stack is deleted.
        target.DeleteAllFrames();
        pm.DeleteLayerStack(stack);
        // The library expects a running timer when an iteration ends, so each pause needs its
        // resume.
        state.ResumeTiming();
    }
}

void Open_reference(benchmark::State& state) {
    Archive& a = archive();
    const std::string into = a.folder + "/unzipped";
    for (auto _ : state) {
        state.PauseTiming();
        // An empty folder each time: `unzip` would otherwise stop to ask before overwriting the
        // files of the last iteration.
        shell("rm -rf '" + into + "' && mkdir '" + into + "'");
        state.ResumeTiming();
        if (shell("cd '" + into + "' && unzip -q '" + a.path + "'") != 0) {
            state.SkipWithError("unzip failed");
        }
    }
}

// ---- video -------------------------------------------------------------------------------------------

struct Pictures {
    // Each picture goes both to the raw file and to memory, so the two encoders get the same
    // pixels. One takes 1920 x 1080 x 4 = 8,294,400 bytes, all 96 about 796 MB on each side. The
    // stream closes, and so flushes, when the constructor ends, before ffmpeg reads the file.
    Pictures() {
        folder = tempFolder();
        raw = folder + "/frames.rgba";
        std::ofstream out(raw, std::ios::binary);
        std::vector<uint32_t> pixels;
        for (int32_t k = 0; k < kVideoFrames; ++k) {
            paint(pixels, kVideoWidth, kVideoHeight, k);
            out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size() * 4));
            // The exporter's images keep their bottom row first.
            om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(kVideoWidth, kVideoHeight, 1, 4, ilUChar, ilInterleaved));
            image->validate();
            for (int32_t y = 0; y < kVideoHeight; ++y) {
                // Picture row 0 lands in image row 1079 and row 1079 in image row 0.
                std::copy_n(pixels.data() + size_t(y) * kVideoWidth, kVideoWidth,
                            static_cast<uint32_t*>(image->pixelData) + size_t(kVideoHeight - 1 - y) * kVideoWidth);
            }
            images.push_back(image);
        }
    }
    ~Pictures() { shell("rm -rf '" + folder + "'"); }
    std::string folder, raw;
    std::vector<om::RefPtr<ilKVMemoryImg>> images;
};

Pictures& pictures() {
    static Pictures p;
    return p;
}

void Video_ours(benchmark::State& state) {
    Pictures& p = pictures();
    omWinVideoExporter& video = *omWinVideoExporter::instance();
    const std::string target = p.folder + "/ours.mp4";
    for (auto _ : state) {
        // One exporter serves all iterations, in the order open, begin, addFrame, finish. A
        // failure skips the remaining frames, but finish() is still called, as it stands left of
        // the && below.
        bool ok = video.open(wide(target), omImageSizeRecord{kVideoWidth, kVideoHeight, 1, 4}, 24, kVideoFrames) &&
                  video.begin();
        for (const om::RefPtr<ilKVMemoryImg>& image : p.images) {
            ok = ok && video.addFrame(image.get());
        }
        ok = video.finish() && ok;
        if (!ok) {
            state.SkipWithError("export failed");
        }
    }
    // Items are pictures, so the items per second reported are frames per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kVideoFrames);
}

// Raw video has no header, so the format, size and rate stand before -i to describe the input; the
// options after it apply to the output. -y overwrites the last iteration's file without asking.
std::string ffmpegCommand(const std::string& raw, const std::string& target) {
    return "ffmpeg -y -v error -f rawvideo -pix_fmt rgba -s " + std::to_string(kVideoWidth) + "x" +
           std::to_string(kVideoHeight) + " -r 24 -i '" + raw + "' -c:v libx264 -b:v 8M -pix_fmt yuv420p '" +
           target + "'";
}

void Video_reference(benchmark::State& state) {
    Pictures& p = pictures();
    for (auto _ : state) {
        if (shell(ffmpegCommand(p.raw, p.folder + "/reference.mp4")) != 0) {
            state.SkipWithError("ffmpeg failed");
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVideoFrames);
}

void FfmpegStartup(benchmark::State& state) {
    for (auto _ : state) {
        shell("ffmpeg -v error -version > /dev/null");
    }
}

void VideoFromFlipbook(benchmark::State& state) {
    // Built before the loop, so painting and compositing its 24 frames isn't timed. It also sets
    // the view size to 1920 x 1080.
    Flipbook book(kVideoWidth, kVideoHeight, 24);
    const std::string folder = tempFolder();
    omAnimationFileManager* manager = omAnimationFileManager::createInstance();
    for (auto _ : state) {
        omImageFileDescriptor d;
        d.fileName = wide(folder + "/book.mp4");
        d.frameMode = true;
        d.frames = book.list.get();
        d.exportRange = omExportRange{1, 24, 4};
        d.outputWidth = kVideoWidth;
        d.outputHeight = kVideoHeight;
        d.frameRate = 24;
        if (!manager->write(d)) {
            state.SkipWithError("export failed");
        }
    }
    // This 24 is the frame count given to the flipbook above. The one in main's last printout must
    // change with it.
    state.SetItemsProcessed(int64_t(state.iterations()) * 24);
    shell("rm -rf '" + folder + "'");
}

}  // namespace

// Real time is needed because the references work in child processes, whose processor time isn't
// in this process's own. The fixed iteration count becomes part of the reported name.
BENCHMARK(Save_ours)->Name("Save/ours")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Save_reference)->Name("Save/reference")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Pack_ours)->Name("Pack/ours")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Pack_reference)->Name("Pack/reference")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Open_ours)->Name("Open/ours")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Open_reference)->Name("Open/reference")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// main looks the video cases up by full name, "iterations:2" included, so a changed count here
// must be changed there as well.
BENCHMARK(Video_ours)->Name("Video/ours")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Video_reference)->Name("Video/reference")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(FfmpegStartup)->Name("FfmpegStartup")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(VideoFromFlipbook)->Name("VideoFromFlipbook")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) {
        return 1;
    }
    // The command line's encoding time without its start-up, and our frames per second on both paths.
    const double ours = reporter.time("Video/ours/iterations:2/real_time");
    const double reference = reporter.time("Video/reference/iterations:2/real_time");
    const double startup = reporter.time("FfmpegStartup/iterations:3/real_time");
    // Keeps both divisors below above zero: ours, and the reference less its start-up.
    if (ours > 0 && reference > startup) {
        // The times are taken as milliseconds, the unit the cases are registered with. A reference
        // of 2050 ms with 50 ms of start-up gives 96,000 / 2000 = 48.0 frames/s without it.
        std::printf("\nvideo at %dx%d: ours %.1f frames/s, ffmpeg %.1f frames/s (%.1f without its %.0f ms start-up)\n",
                    kVideoWidth, kVideoHeight, kVideoFrames * 1000.0 / ours, kVideoFrames * 1000.0 / reference,
                    kVideoFrames * 1000.0 / (reference - startup), startup);
        // A ratio of times: below 1 means that ours was faster.
        std::printf("  %-56s %6.2f\n", "Video without ffmpeg's start-up", ours / (reference - startup));
    }
    const double fromBook = reporter.time("VideoFromFlipbook/iterations:1/real_time");
    if (fromBook > 0) {
        std::printf("video from a %dx%d flipbook through the animation plug-in: %.1f frames/s\n", kVideoWidth,
                    kVideoHeight, 24 * 1000.0 / fromBook);
    }
    return 0;
}
