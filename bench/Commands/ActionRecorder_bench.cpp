// The brush event path and the recording file. Per pen sample: addStrokeMove -> addEvent ->
// applyEvent -> setCurrentAction with a brush tool that does nothing, recording on, against the plainest
// record of a sample there is (the same inputs as a 32-byte struct appended to a reserved std::vector). Heap allocations and bytes
// per sample are counted by the global allocation operators. Then a 10-minute painting session at 1000 Hz
// (strokes of a second and a half with the hover between them, each pen-down carrying its brush as the
// brush tool records it) is loaded from its XML file, by the reader the program uses and by the general
// reader alone, and replayed on a clock that the pump moves (so no real waiting), against libxml2's own
// SAX parse of the same file with empty callbacks.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "../BenchReport.h"
#include "Commands/Actions/ActionClock.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/ActionRecordingFile.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Commands/Actions/BrushAction.h"
#include "Commands/Actions/BrushToolServices.h"

namespace {

long g_allocations = 0;
long g_bytes = 0;

}  // namespace

void* operator new(std::size_t bytes) {
    ++g_allocations;
    g_bytes += long(bytes);
    if (void* p = std::malloc(bytes != 0 ? bytes : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kSamplesPerStroke = 600'000;  // ten minutes at 1000 Hz

// The recorded session: strokes of 1.5 s, with 0.2 s of hover at 100 Hz before each, one brush action per
// 40 strokes (the tool is put down and taken up again), the brush changed every 10 strokes.
constexpr int kSessionStrokes = 400;
constexpr int kSamplesPerSessionStroke = kSamplesPerStroke / kSessionStrokes;
constexpr int kHoverSamples = 20;
constexpr int kStrokesPerAction = 40;
constexpr int kStrokesPerBrush = 10;

// The time source of the replay: every pump moves it a second on.
struct JumpingClock : omActionTimeSource, omMessagePump {
    double now = 0.0;
    double seconds() override { return now; }
    void pump() override { now += 1.0; }
};

void sample(TpBrushAction& action, int i) {
    action.addStrokeMove(100.0f + float(i % 1000) * 0.25f, 200.0f + std::sin(float(i) * 0.01f) * 50.0f,
                         0.5f + 0.4f * std::sin(float(i) * 0.003f), 0.0f, 70.0f, 20.0f);
}

void BM_RecordSample(benchmark::State& state) {
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    auto* action = new TpBrushAction();
    action->addStrokeDown(100, 200, 0.5f, 0, 70, 20, 0);
    int i = 0;
    long allocations = 0, bytes = 0, samples = 0;
    for (auto _ : state) {
        const long a = g_allocations, b = g_bytes;
        sample(*action, i);
        allocations += g_allocations - a;
        bytes += g_bytes - b;
        ++samples;
        if (++i == kSamplesPerStroke) {
            state.PauseTiming();
            recorder.submit(action, false);
            recorder.deleteRecorded();
            action = new TpBrushAction();
            action->addStrokeDown(100, 200, 0.5f, 0, 70, 20, 0);
            i = 0;
            state.ResumeTiming();
        }
    }
    recorder.submit(action, false);
    recorder.stopRecording();
    recorder.deleteRecorded();
    state.counters["allocs/sample"] = double(allocations) / double(samples);
    state.counters["bytes/sample"] = double(bytes) / double(samples);
}

struct PlainSample {
    std::int16_t dx, dy;
    std::uint16_t pressure, dt;
    float rotation, altitude, azimuth;
    std::uint32_t spare[3];
};
static_assert(sizeof(PlainSample) == 32);

// The same inputs appended to storage reserved once for a whole stroke, so that neither the heap nor
// page faults of a growing vector are measured.
void BM_RecordSampleReference(benchmark::State& state) {
    std::vector<PlainSample> samples;
    samples.reserve(kSamplesPerStroke);
    int i = 0;
    for (auto _ : state) {
        const float x = 100.0f + float(i % 1000) * 0.25f;
        const float y = 200.0f + std::sin(float(i) * 0.01f) * 50.0f;
        const float p = 0.5f + 0.4f * std::sin(float(i) * 0.003f);
        samples.push_back(PlainSample{std::int16_t(x * 256), std::int16_t(y * 256), std::uint16_t(p * 65535), 1,
                                      0.0f, 70.0f, 20.0f, {}});
        benchmark::DoNotOptimize(samples.data());
        if (++i == kSamplesPerStroke) {
            samples.clear();
            i = 0;
        }
    }
}

// The folder of the saved recording, removed when the program ends (the file is a third of a GB).
struct BenchFolder {
    std::string path;
    ~BenchFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

// The brush tool's current brush and colour, as the painting program hands them to the recorder.
struct SessionBrushes : TpBrushToolServices {
    om::RefPtr<BrushPreset> brush;
    SessionBrushes() { TpBrushToolServices::install(this); }
    ~SessionBrushes() override { TpBrushToolServices::install(nullptr); }
    om::RefPtr<BrushPreset> getCurrentPreset() override { return brush; }
    PaintColor brushColor() override { return PaintColor{0.8f, 0.3f, 0.1f, 1.0f}; }

    // The n-th brush of the session: media types with their media parameters, textures and names.
    void choose(int n) {
        static const BrushPreset::MediaType kMedia[] = {BrushPreset::kPencil, BrushPreset::kAirbrush,
                                                        BrushPreset::kMarker, BrushPreset::kSmear,
                                                        BrushPreset::kInkingPen, BrushPreset::kEraser};
        brush = new BrushPreset();
        brush->setMediaType(kMedia[n % 6]);
        brush->setRadius(1.0f + float(n % 7), 12.0f + float(n % 5) * 6.5f);
        brush->setFlow(0.25f, 0.9f);
        brush->setAngle(float(n * 15 % 360));
        if (n % 3 == 0)
            brush->setTexture(u"canvas grain", 1 + n % 2);
        brush->setPersonalizedName(n % 2 == 0 ? u"Dry ink" : u"Soft pencil \u00e9bauche");
    }
};

// The 10-minute session saved once; shared by the load cases.
const std::string& recordingPath() {
    static BenchFolder benchFolder;
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "qs-action-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
        benchFolder.path = folder;
        JumpingClock clock;
        setActionTimeSource(&clock);
        SessionBrushes brushes;
        omActionRecorder& recorder = omActionRecorder::instance();
        recorder.startRecording();
        TpBrushAction* action = nullptr;
        int i = 0;
        for (int stroke = 0; stroke < kSessionStrokes; ++stroke) {
            if (stroke % kStrokesPerBrush == 0)
                brushes.choose(stroke / kStrokesPerBrush);
            if (stroke % kStrokesPerAction == 0) {
                if (action != nullptr)
                    recorder.submit(action, false);
                action = new TpBrushAction();
            }
            for (int h = 0; h < kHoverSamples; ++h) {
                clock.now += 0.01;
                action->addPreviewPoint(90.0f + float(h), 190.0f, 0.0f, 70.0f, 20.0f);
            }
            action->addStrokeDown(100, 200, 0.5f, 0, 70, 20, 0);
            for (int s = 0; s < kSamplesPerSessionStroke; ++s, ++i) {
                clock.now += 0.001;
                sample(*action, i);
            }
            action->addStrokeUp(100, 200, 0.0f, 0, 70, 20);
        }
        recorder.submit(action, false);
        recorder.stopRecording();
        const std::string file = folder + "/recording.xml";
        if (!saveRecordingFile(omString::IString(file.c_str(), omString::kUTF8Encoding)))
            std::abort();
        recorder.deleteRecorded();
        setActionTimeSource(nullptr);
        std::printf("10-minute recording: %ju bytes\n", std::uintmax_t(std::filesystem::file_size(file)));
        return file;
    }();
    return path;
}

void BM_LoadAndReplay(benchmark::State& state) {
    const omString::IString path(recordingPath().c_str(), omString::kUTF8Encoding);
    omActionRecorder& recorder = omActionRecorder::instance();
    JumpingClock clock;
    setActionTimeSource(&clock);
    recorder.setMessagePump(&clock);
    for (auto _ : state) {
        if (!loadRecordingFile(path))
            state.SkipWithError("load failed");
        omPlaybackResult result;
        recorder.play(result);
        recorder.deleteRecorded();
    }
    recorder.setMessagePump(nullptr);
    setActionTimeSource(nullptr);
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(recordingPath())));
}

void BM_LoadOnly(benchmark::State& state) {
    const omString::IString path(recordingPath().c_str(), omString::kUTF8Encoding);
    for (auto _ : state) {
        if (!loadRecordingFile(path))
            state.SkipWithError("load failed");
        omActionRecorder::instance().deleteRecorded();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(recordingPath())));
}

// The general reader alone, which the quick one must beat to be worth its code.
void BM_LoadGeneral(benchmark::State& state) {
    const omString::IString path(recordingPath().c_str(), omString::kUTF8Encoding);
    for (auto _ : state) {
        omActionXMLDataFile file(path);
        if (!file.read(omActionXMLDataFile::ReadPath::generalOnly))
            state.SkipWithError("load failed");
        // As loadRecordingFile hands them over, so that both cases pay the same for the actions.
        std::vector<omAction*> actions = file.takeActions();
        omActionRecorder::instance().replaceRecording(actions, file.duration());
        omActionRecorder::instance().deleteRecorded();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(recordingPath())));
}

void emptyStartElement(void*, const xmlChar*, const xmlChar**) {}
void emptyEndElement(void*, const xmlChar*) {}
void emptyCharacters(void*, const xmlChar*, int) {}

void BM_LoadReference(benchmark::State& state) {
    xmlSAXHandler handlers{};
    handlers.startElement = emptyStartElement;
    handlers.endElement = emptyEndElement;
    handlers.characters = emptyCharacters;
    for (auto _ : state) {
        if (xmlSAXUserParseFile(&handlers, nullptr, recordingPath().c_str()) != 0)
            state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(recordingPath())));
}

BENCHMARK(BM_RecordSample)->Name("RecordSample/ours")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RecordSampleReference)->Name("RecordSample/reference")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LoadAndReplay)->Name("Load10Minutes/replay/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadOnly)->Name("Load10Minutes/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGeneral)->Name("Load10Minutes/general")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadReference)->Name("Load10Minutes/reference")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
