// UTF-16 to UTF-8 (IString construction plus the first asUTF8, against QString and toUtf8) and UTF-8
// to UTF-16 (IString from UTF-8 bytes, against QString::fromUtf8), for ASCII, CJK and mixed text of 16,
// 1Ki and 1Mi source units (UTF-16 units, or bytes of UTF-8).

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QString>

#include <string>

#include "Base/String.h"
#include "../BenchReport.h"

namespace {

// Source text is prepared before each timed loop, as UTF-16 by makeText or as UTF-8 by makeUtf8,
// which re-encodes the output of makeText. The loops then build a new string object per iteration,
// so a result stored in an earlier object cannot shorten the conversion; cached does the opposite
// and asks one object again and again. registerPairs runs before main and combines three kinds of
// text with three lengths in both directions, each with a reference partner.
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
    // Whole pieces are appended until the text is long enough, then cut: 16 ASCII units come from
    // two 13-unit pieces and read "brush stroke bru".
    text.resize(std::size_t(length));
    // A cut can separate a surrogate pair. Mixed text of length 14 would end in the high half
    // 0xD83D, which is not valid alone, so it becomes 'x' and the length stays the same.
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
    // Throughput counts source bytes, two per UTF-16 unit: 1024 units are 2048 bytes.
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

// The same kind of text as length UTF-8 bytes (fewer to end on a whole character), NUL-terminated.
std::string makeUtf8(int kind, int length) {
    const QByteArray utf8 = QString::fromStdU16String(makeText(kind, length)).toUtf8();
    // Reading length bytes stays inside the array, because each UTF-16 unit yields at least one
    // byte of UTF-8.
    std::string bytes(utf8.constData(), std::size_t(length));
    // Removes trailing continuation bytes; the lead byte they belong to goes in the next step. A
    // complete multi-byte character at the end is dropped too: 16 bytes of mixed text end in a
    // whole two-byte character and shrink to 14.
    while ((bytes.back() & 0xC0) == 0x80) {
        bytes.pop_back();
    }
    // Catches a lead byte left at the end: 16 bytes of CJK are five characters and one lead byte,
    // so 15 remain.
    if (static_cast<unsigned char>(bytes.back()) >= 0xC0) {
        bytes.pop_back();
    }
    return bytes;
}

void oursFromUtf8(benchmark::State& state, int kind, int length) {
    const std::string bytes = makeUtf8(kind, length);
    for (auto _ : state) {
        const omString::IString s(bytes.c_str(), omString::kUTF8Encoding);
        benchmark::DoNotOptimize(s.c_str());
    }
    // Uses the real size, which can be below length after trimming.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void referenceFromUtf8(benchmark::State& state, int kind, int length) {
    const std::string bytes = makeUtf8(kind, length);
    for (auto _ : state) {
        const QString s = QString::fromUtf8(bytes.c_str());
        benchmark::DoNotOptimize(s.constData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void cached(benchmark::State& state) {
    const omString::IString s(makeText(0, 1024).c_str());
    // Makes the first conversion outside the loop, so only repeated calls are timed.
    s.asUTF8();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.asUTF8());
    }
}

void registerPairs() {
    const char* kinds[] = {"ascii", "cjk", "mixed"};
    for (int kind = 0; kind < 3; ++kind) {
        for (int length : {16, 1024, 1 << 20}) {
            // The labels are tied to the three lengths above; a further length would be named
            // "1Mi" unless it is added here.
            const std::string size = length == 16 ? "16" : length == 1024 ? "1Ki" : "1Mi";
            const std::string name = std::string("IStringToUtf8/") + kinds[kind] + "/" + size;
            benchmark::RegisterBenchmark((name + "/ours").c_str(), ours, kind, length);
            benchmark::RegisterBenchmark((name + "/reference").c_str(), reference, kind, length);
            const std::string from = std::string("IStringFromUtf8/") + kinds[kind] + "/" + size;
            benchmark::RegisterBenchmark((from + "/ours").c_str(), oursFromUtf8, kind, length);
            benchmark::RegisterBenchmark((from + "/reference").c_str(), referenceFromUtf8, kind, length);
        }
    }
    benchmark::RegisterBenchmark("IStringToUtf8/cached/1024", cached);
}

const int registered = (registerPairs(), 0);

}  // namespace
