// Pixel transfers of the image library on RGBA pictures of 1024^2 and 4096^2: same-layout reads, copies
// and fills in GB/s against memcpy/memset of the same bytes (the limit), and type-converting copies of the
// copy engine in ns per element.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../BenchReport.h"
#include "Image/Base/CopyView.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

// Times whole-picture reads, copies, fills and layout conversions, with memcpy and memset over the
// same number of bytes as the limit. Each benchmark allocates and fills its pictures and buffers
// before the timed loop, so the loop holds one transfer and a DoNotOptimize that keeps it from
// being dropped. The rate helpers run after the loop, when the iteration count is final. The
// registrations pair an ours case with a reference case through the shared first part of the name;
// the conversions have no partner.
om::RefPtr<ilKVMemoryImg> picture(int32_t side) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(side, side, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    auto* p = static_cast<uint8_t*>(image->pixelData);
    // The shift adds one at each 4096-byte step; without it the bytes would repeat every 256,
    // since 256 * 31 is 0 modulo 256.
    for (size_t i = 0; i < size_t(side) * side * 4; ++i)
        p[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
    return image;
}

// Counts the bytes once per iteration although a copy both reads and writes them: side 1024 gives
// 4,194,304.
void bytesRate(benchmark::State& state, int64_t side) {
    state.SetBytesProcessed(state.iterations() * side * side * 4);
}

// An element is one channel value, not a pixel. kIsRate divides the count by the elapsed seconds
// and kInvert turns that over, so 1e9 elements in one second give 1e-9, a nanosecond each.
void elementRate(benchmark::State& state, int64_t elements) {
    state.counters["ns/element"] = benchmark::Counter(static_cast<double>(state.iterations() * elements),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GetTile_ours(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    auto image = picture(side);
    std::vector<uint8_t> buffer(size_t(side) * side * 4);
    for (auto _ : state) {
        image->getTile(0, 0, 0, side, side, 1, buffer.data(), 0, 0, 0, side, side, 1, nullptr);
        benchmark::DoNotOptimize(buffer.data());
    }
    bytesRate(state, side);
}

void BM_CopyTile_ours(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    auto source = picture(side);
    om::RefPtr<ilKVMemoryImg> target(new ilKVMemoryImg(side, side, 1, 4, ilUChar, ilInterleaved));
    target->validate();
    for (auto _ : state) {
        target->copyTile(0, 0, 0, side, side, 1, source.get(), 0, 0, 0, nullptr, 1);
        benchmark::DoNotOptimize(target->pixelData);
    }
    bytesRate(state, side);
}

// Registered twice, as the partner of both GetTile and CopyTile.
void BM_Copy_reference(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    auto source = picture(side);
    std::vector<uint8_t> buffer(size_t(side) * side * 4);
    for (auto _ : state) {
        std::memcpy(buffer.data(), source->pixelData, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    bytesRate(state, side);
}

void BM_FillTile_ours(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    auto image = picture(side);
    const uint8_t colour[4] = {10, 20, 30, 255};
    for (auto _ : state) {
        image->fillTile(0, 0, 0, side, side, 1, colour, nullptr, nullptr);
        benchmark::DoNotOptimize(image->pixelData);
    }
    bytesRate(state, side);
}

// memset repeats a single byte where fillTile repeats a four-byte colour, so this is a bound and
// not equal work.
void BM_Fill_reference(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> buffer(size_t(side) * side * 4);
    for (auto _ : state) {
        std::memset(buffer.data(), 0x5a, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    bytesRate(state, side);
}

// One copy of the whole picture through the engine into a buffer of another layout.
template <int32_t DestinationType, int32_t SourceType, bool List, bool ReverseY>
void BM_Convert(benchmark::State& state) {
    const auto side = static_cast<int32_t>(state.range(0));
    const size_t elements = size_t(side) * side * 4;
    // Sized for the widest case, not per type: 4 bytes per source element and 8 per target
    // element, or 256 MiB and 512 MiB at side 4096.
    std::vector<uint8_t> source(elements * 4), target(elements * 8);
    // For floats only the top byte of each little-endian value is set, giving 0x42000000 = 32.0f
    // throughout, so no NaN or denormal distorts the timing.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(SourceType == ilFloat ? (i % 4 == 3 ? 0x42 : 0) : i * 7);
    const int32_t swap[4] = {2, 1, 0, 3};
    ilCopyView from(source.data(), SourceType, ilInterleaved, 4, nullptr, side, side, 1, 0, 0, 0, 0);
    ilCopyView to(target.data(), DestinationType, ilInterleaved, 4, List ? swap : nullptr, side, side, 1, 0, 0, 0, 0);
    // The flag changes after construction, so the strides are computed again before the first
    // copy.
    to.reverseY = ReverseY;
    to.computeStrides();
    for (auto _ : state) {
        to.copyFrom(from);
        benchmark::DoNotOptimize(target.data());
    }
    elementRate(state, static_cast<int64_t>(elements));
}

#define SIZES ->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_GetTile_ours)->Name("GetTile/ours") SIZES;
BENCHMARK(BM_Copy_reference)->Name("GetTile/reference") SIZES;
BENCHMARK(BM_CopyTile_ours)->Name("CopyTile/ours") SIZES;
BENCHMARK(BM_Copy_reference)->Name("CopyTile/reference") SIZES;
BENCHMARK(BM_FillTile_ours)->Name("FillTile/ours") SIZES;
BENCHMARK(BM_Fill_reference)->Name("FillTile/reference") SIZES;
// The template arguments name the destination type first, the reverse of the order in the case
// name.
BENCHMARK(BM_Convert<ilUShort, ilUChar, false, false>)->Name("Convert/u8-to-u16") SIZES;
BENCHMARK(BM_Convert<ilUChar, ilFloat, false, false>)->Name("Convert/float-to-u8") SIZES;
BENCHMARK(BM_Convert<ilUChar, ilUChar, true, false>)->Name("Convert/channel-list") SIZES;
BENCHMARK(BM_Convert<ilUChar, ilUChar, false, true>)->Name("Convert/reverse-y") SIZES;

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS();
