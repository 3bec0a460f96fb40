// JSON text to a value tree: parse plus tree build in MB/s, ours (yajl's events into omJSONValue)
// against nlohmann/json on the same text. Two bodies: records of mixed kinds, as web services
// answer, and a long array of numbers.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "../BenchReport.h"
#include "Platform/JSONValue.h"

namespace {

// Built on the first call and kept, so both parsers read the very same string and its construction
// stays out of the timed loops.
const std::string& records() {
    static const std::string text = [] {
        std::mt19937 random(110);
        std::string out = "[";
        for (int i = 0; i < 20000; ++i) {
            // The longest record, at i = 19999, takes about 200 characters, so snprintf never
            // truncates here.
            char record[512];
            std::snprintf(record, sizeof record,
                          "%s{\"id\": %d, \"name\": \"Brush %d \\u00e9\", \"size\": %.3f, \"enabled\": %s, "
                          "\"tags\": [\"round\", \"soft\", %u], \"meta\": {\"created\": \"March 5, 2014 "
                          "10:00:00\", \"opacity\": %.2f, \"owner\": null}}",
                          i ? ", " : "", i, i, (random() % 100000) / 7.0, i % 3 ? "true" : "false",
                          static_cast<unsigned>(random() % 1000), (random() % 100) / 100.0);
            out += record;
        }
        return out + "]";
    }();
    return text;
}

const std::string& numbers() {
    static const std::string text = [] {
        std::mt19937_64 random(111);
        std::uniform_real_distribution<double> real(-1e6, 1e6);
        std::string out = "[";
        for (int i = 0; i < 200000; ++i) {
            char number[64];
            // Odd entries are reals with 17 significant digits, enough to restore a double
            // exactly. Even ones are integers: 64 random bits shifted right by 20 leave 44, at
            // most 17,592,186,044,415.
            if (i % 2) {
                std::snprintf(number, sizeof number, "%s%.17g", i ? "," : "", real(random));
            } else {
                std::snprintf(number, sizeof number, "%s%lld", i ? "," : "",
                              static_cast<long long>(random() >> 20));
            }
            out += number;
        }
        return out + "]";
    }();
    return text;
}

// The text source is a template argument, so one body serves both texts. Text() runs before the
// loop, which keeps the generation untimed.
template <const std::string& (*Text)()>
void BM_Ours(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        omJSONValuePtr root = omJSONValue::parse(text.c_str());
        // A null root means the text was rejected. After SkipWithError the loop must be left by
        // hand, hence the break.
        if (!root) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

template <const std::string& (*Text)()>
void BM_Reference(benchmark::State& state) {
    const std::string& text = Text();
    for (auto _ : state) {
        // Throws on malformed text, so there is no result to check. The tree is destroyed at the
        // end of each pass, which puts its teardown inside the timing.
        nlohmann::json root = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(root);
    }
    // Counts input text, not tree size: passes times text length, reported as bytes per second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_Ours<records>)->Name("JSONParse/records/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference<records>)->Name("JSONParse/records/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours<numbers>)->Name("JSONParse/numbers/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference<numbers>)->Name("JSONParse/numbers/reference")->Unit(benchmark::kMillisecond);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
