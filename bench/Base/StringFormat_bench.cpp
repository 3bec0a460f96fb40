// IString::sprintf and CString::sprintf against snprintf with the same format and arguments, and a UTF-8
// %s argument into UTF-16 against QString::asprintf.

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <string>

#include "Base/String.h"
#include "../BenchReport.h"

namespace {

// Pairs of functions format the same arguments, one through the string classes and one through the
// C library or Qt. The "ours" functions reuse one string object for all iterations, and the
// snprintf functions reuse one stack buffer. The four fixed formats take a counter that changes on
// each pass, while the %s cases repeat one constant path. Handing each result to DoNotOptimize
// keeps the compiler from dropping the work. The fixed formats are registered by the macros at the
// end, the path cases by a static initializer.
void BM_Format_int_ours(benchmark::State& state) {
    omString::IString s;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.sprintf(u"%d", ++i));
    }
}
void BM_Format_int_reference(benchmark::State& state) {
    char buffer[256];
    int i = 0;
    for (auto _ : state) {
        // The value kept is the returned length; the buffer has ample room for the longest int, 11
        // characters and a NUL.
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%d", ++i));
    }
}

void BM_Format_name_ours(benchmark::State& state) {
    omString::IString s;
    int i = 0;
    for (auto _ : state) {
        // The mask applies after the increment and keeps the number within 0 to 1023. Three digits
        // are a minimum width: 7 gives "frame007.tiff", 1023 gives "frame1023.tiff", and 1024
        // wraps to "frame000.tiff".
        benchmark::DoNotOptimize(s.sprintf(u"frame%03d.tiff", ++i & 1023));
    }
}
void BM_Format_name_reference(benchmark::State& state) {
    char buffer[256];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "frame%03d.tiff", ++i & 1023));
    }
}

void BM_Format_message_ours(benchmark::State& state) {
    omString::IString s;
    int i = 0;
    for (auto _ : state) {
        // The format is UTF-16 but the %s argument is a narrow string, so this case includes
        // widening it. The first pass corresponds to "Layer 12: 1 x 768 pixels, 42.50% done".
        benchmark::DoNotOptimize(s.sprintf(u"%s: %d x %d pixels, %.2f%% done", "Layer 12", ++i, 768, 42.5));
    }
}
void BM_Format_message_reference(benchmark::State& state) {
    char buffer[256];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%s: %d x %d pixels, %.2f%% done",
                                               "Layer 12", ++i, 768, 42.5));
    }
}

void BM_Format_narrow_ours(benchmark::State& state) {
    omString::CString s;
    int i = 0;
    for (auto _ : state) {
        // Narrow on both sides, so no change of encoding is involved; the first result corresponds
        // to "00000001-0000beef-brush".
        benchmark::DoNotOptimize(s.sprintf("%08x-%08x-%s", ++i, 0xBEEF, "brush"));
    }
}
void BM_Format_narrow_reference(benchmark::State& state) {
    char buffer[256];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%08x-%08x-%s", ++i, 0xBEEF, "brush"));
    }
}

// A file name as the program formats it into messages, all ASCII or with some non-ASCII characters.
const char* const kArguments[] = {
    "/home/painter/Pictures/sketches/harbour at dusk, layer 12 (final).png",
    "/home/painter/Bilder/Entw\xC3\xBCrfe/Hafen \xE2\x80\x93 Ebene 12 \xE7\xAD\x86\xE5\x9C\xA7.png",
};

void formatStringOurs(benchmark::State& state, const char* argument) {
    omString::IString s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.sprintf(u"%s", argument));
    }
}
void formatStringReference(benchmark::State& state, const char* argument) {
    for (auto _ : state) {
        // asprintf reads %s as UTF-8 and returns a new QString, so creating and destroying the
        // string is timed in each pass.
        const QString s = QString::asprintf("%s", argument);
        benchmark::DoNotOptimize(s.constData());
    }
}

// The lambda is called on the spot, so registration happens during static initialization, before
// main runs the benchmarks.
const int registered = [] {
    // Must keep the order of kArguments, since one index picks both the label and the path.
    const char* kinds[] = {"ascii", "mixed"};
    for (int kind = 0; kind < 2; ++kind) {
        const std::string name = std::string("Format/string/") + kinds[kind];
        benchmark::RegisterBenchmark((name + "/ours").c_str(), formatStringOurs, kArguments[kind]);
        benchmark::RegisterBenchmark((name + "/reference").c_str(), formatStringReference, kArguments[kind]);
    }
    return 0;
}();

}  // namespace

// The explicit names supply the "/ours" and "/reference" parts by which the ratio printout finds
// partners; the function names have no slash.
BENCHMARK(BM_Format_int_ours)->Name("Format/int/ours");
BENCHMARK(BM_Format_int_reference)->Name("Format/int/reference");
BENCHMARK(BM_Format_name_ours)->Name("Format/name/ours");
BENCHMARK(BM_Format_name_reference)->Name("Format/name/reference");
BENCHMARK(BM_Format_message_ours)->Name("Format/message/ours");
BENCHMARK(BM_Format_message_reference)->Name("Format/message/reference");
BENCHMARK(BM_Format_narrow_ours)->Name("Format/narrow/ours");
BENCHMARK(BM_Format_narrow_reference)->Name("Format/narrow/reference");
