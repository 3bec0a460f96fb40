// IString::sprintf and CString::sprintf against snprintf with the same format and arguments.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "Base/String.h"
#include "RatioReporter.h"

namespace {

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
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%d", ++i));
    }
}

void BM_Format_name_ours(benchmark::State& state) {
    omString::IString s;
    int i = 0;
    for (auto _ : state) {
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

}  // namespace

BENCHMARK(BM_Format_int_ours)->Name("Format/int/ours");
BENCHMARK(BM_Format_int_reference)->Name("Format/int/reference");
BENCHMARK(BM_Format_name_ours)->Name("Format/name/ours");
BENCHMARK(BM_Format_name_reference)->Name("Format/name/reference");
BENCHMARK(BM_Format_message_ours)->Name("Format/message/ours");
BENCHMARK(BM_Format_message_reference)->Name("Format/message/reference");
BENCHMARK(BM_Format_narrow_ours)->Name("Format/narrow/ours");
BENCHMARK(BM_Format_narrow_reference)->Name("Format/narrow/reference");
