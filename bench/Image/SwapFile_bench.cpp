// Swap-out and page-in of four-channel pages through the swap file (byte planes, packing on, as the
// page cache sets it up) against pwrite and pread of the same pages at the same offsets of a scratch
// file: noise, which ends up stored raw, and a flat page, which packs. A ring of pages is reused so
// the file stays small and in the page cache on both sides.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Image/Smart/SwapFile.h"

namespace {

constexpr uint32_t kPage = 65536;
constexpr int kRing = 64;

std::vector<uint8_t> pages(bool flat) {
    std::vector<uint8_t> p(size_t(kPage) * kRing);
    std::mt19937 random(5);
    for (uint8_t& b : p)
        b = flat ? 77 : static_cast<uint8_t>(random());
    return p;
}

void swapOutOurs(benchmark::State& state, bool flat) {
    const auto data = pages(flat);
    SwapFile file;
    file.setPageBytes(kPage);
    file.compress = true;
    file.bytePlanes = true;
    std::vector<SwapSlot*> slots(kRing, nullptr);
    SwapSlot* keep = file.write(data.data());  // the file stays open across the ring
    int at = 0;
    for (auto _ : state) {
        file.releaseSlot(slots[at]);
        slots[at] = file.write(data.data() + size_t(at) * kPage);
        if (slots[at] == nullptr) {
            state.SkipWithError("swap write failed");
            break;
        }
        at = (at + 1) % kRing;
    }
    for (SwapSlot* s : slots)
        file.releaseSlot(s);
    file.releaseSlot(keep);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPage);
}

int scratchFile() {
    return ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

void swapOutReference(benchmark::State& state, bool flat) {
    const auto data = pages(flat);
    const int fd = scratchFile();
    int at = 0;
    for (auto _ : state) {
        const ssize_t n = ::pwrite(fd, data.data() + size_t(at) * kPage, kPage, off_t(at + 1) * kPage);
        benchmark::DoNotOptimize(n);
        at = (at + 1) % kRing;
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPage);
}

void pageInOurs(benchmark::State& state, bool flat) {
    const auto data = pages(flat);
    SwapFile file;
    file.setPageBytes(kPage);
    file.compress = true;
    file.bytePlanes = true;
    std::vector<SwapSlot*> slots(kRing);
    for (int i = 0; i < kRing; ++i)
        slots[i] = file.write(data.data() + size_t(i) * kPage);
    std::vector<uint8_t> back(kPage);
    int at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(file.read(slots[at], back.data()));
        at = (at + 1) % kRing;
    }
    for (SwapSlot* s : slots)
        file.releaseSlot(s);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPage);
}

void pageInReference(benchmark::State& state, bool flat) {
    const auto data = pages(flat);
    const int fd = scratchFile();
    for (int i = 0; i < kRing; ++i)
        benchmark::DoNotOptimize(::pwrite(fd, data.data() + size_t(i) * kPage, kPage, off_t(i) * kPage));
    std::vector<uint8_t> back(kPage);
    int at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::pread(fd, back.data(), kPage, off_t(at) * kPage));
        at = (at + 1) % kRing;
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPage);
}

const int registered = [] {
    for (const bool flat : {false, true}) {
        const std::string kind = flat ? "flat" : "noise";
        benchmark::RegisterBenchmark(("SwapOut/" + kind + "/ours").c_str(), swapOutOurs, flat);
        benchmark::RegisterBenchmark(("SwapOut/" + kind + "/reference").c_str(), swapOutReference, flat);
        benchmark::RegisterBenchmark(("PageIn/" + kind + "/ours").c_str(), pageInOurs, flat);
        benchmark::RegisterBenchmark(("PageIn/" + kind + "/reference").c_str(), pageInReference, flat);
    }
    return 0;
}();

}  // namespace
