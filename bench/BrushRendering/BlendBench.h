#pragma once
// What the blend benchmarks share: random premultiplied pixels in memory images, the rates of a case,
// and the machine's limit, a memcpy of the destination buffer.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"

inline om::RefPtr<ilKVMemoryImg> benchImage(int w, int h, int channels, const void* pixels) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, channels, ilUChar, ilInterleaved));
    image->validate();
    std::memcpy(image->pixelData, pixels, static_cast<std::size_t>(w) * h * channels);
    return image;
}

// Pixels per second, and bytes at 12 per pixel unmasked (source and destination read, destination
// written), 13 masked.
inline void setBlendRates(benchmark::State& state, int n, bool masked) {
    const int64_t pixels = static_cast<int64_t>(state.iterations()) * n * n;
    state.SetItemsProcessed(pixels);
    state.SetBytesProcessed(pixels * (masked ? 13 : 12));
}

// memcpy of an n × n 32-bit buffer, counted as bytes read plus bytes written.
inline void copyBandwidth(benchmark::State& state, int n) {
    std::vector<uint32_t> a(static_cast<std::size_t>(n) * n, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * a.size() * 8);
}
