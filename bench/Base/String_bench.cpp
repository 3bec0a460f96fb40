// IString construction plus the first asUTF8, against QString and toUtf8 of the same text.

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QString>

#include <string>

#include "Base/String.h"
#include "RatioReporter.h"

namespace {

std::u16string makeText(int kind, int length) {
    static const char16_t* const pieces[] = {
        u"brush stroke ",                            // ASCII
        u"\u7B46\u5727\u30EC\u30A4\u30E4\u30FC",     // CJK
        u"Ebene \u7B46 gr\u00FC\u00DF \U0001F58C ",  // mixed, with a supplementary character
    };
    std::u16string text;
    while (int(text.size()) < length) {
        text += pieces[kind];
    }
    text.resize(std::size_t(length));
    if (text.back() >= 0xD800 && text.back() <= 0xDBFF) {
        text.back() = u'x';
    }
    return text;
}

void ours(benchmark::State& state, int kind, int length) {
    const std::u16string text = makeText(kind, length);
    for (auto _ : state) {
        const omString::IString s(text.c_str());
        benchmark::DoNotOptimize(s.asUTF8());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()) * 2);
}

void reference(benchmark::State& state, int kind, int length) {
    const std::u16string text = makeText(kind, length);
    for (auto _ : state) {
        const QString s = QString::fromUtf16(text.c_str());
        const QByteArray utf8 = s.toUtf8();
        benchmark::DoNotOptimize(utf8.constData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()) * 2);
}

void cached(benchmark::State& state) {
    const omString::IString s(makeText(0, 1024).c_str());
    s.asUTF8();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.asUTF8());
    }
}

void registerPairs() {
    const char* kinds[] = {"ascii", "cjk", "mixed"};
    for (int kind = 0; kind < 3; ++kind) {
        for (int length : {16, 1024}) {
            const std::string name =
                std::string("IStringToUtf8/") + kinds[kind] + "/" + std::to_string(length);
            benchmark::RegisterBenchmark((name + "/ours").c_str(), ours, kind, length);
            benchmark::RegisterBenchmark((name + "/reference").c_str(), reference, kind, length);
        }
    }
    benchmark::RegisterBenchmark("IStringToUtf8/cached/1024", cached);
}

const int registered = (registerPairs(), 0);

}  // namespace
