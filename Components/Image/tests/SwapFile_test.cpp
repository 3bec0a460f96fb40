// The swap file: the run-length code, slots and their reuse, the private file, and failures that lose no
// pixel. Cases that set the process-wide fault flag run in a child process.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "Base/SmartImageCache.h"
#include "Image/Smart/SwapFile.h"

namespace {

std::vector<uint8_t> page(uint32_t bytes, int kind, uint32_t seed = 1) {
    std::vector<uint8_t> p(bytes);
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < bytes; ++i) {
        switch (kind) {
            case 0: p[i] = 77; break;                                          // flat
            case 1: p[i] = static_cast<uint8_t>(i / 512); break;               // gradient rows
            case 2: p[i] = static_cast<uint8_t>(random()); break;              // noise
            case 3: p[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i / 4096); break;  // colour with opaque alpha
            case 4: p[i] = i < bytes / 2 ? 5 : static_cast<uint8_t>(random()); break;  // flat, then noise
            default: p[i] = i % 1000 == 0 ? 1 : 0; break;                     // sparse
        }
    }
    return p;
}

TEST(SwapFile, RunLengthCode) {
    std::vector<uint8_t> out(65536 + 256);
    const std::vector<uint8_t> flat(16384, 9);
    EXPECT_EQ(SwapFile::pack(flat.data(), 16384, out.data()), 256);
    EXPECT_EQ(out[0], 128);
    EXPECT_EQ(out[1], 9);

    std::vector<uint8_t> input(16384, 0);
    for (int i = 0; i < 129; ++i)
        input[i] = 5;
    input[129] = 6;
    input[16382] = 3;
    input[16383] = 3;
    const int64_t n = SwapFile::pack(input.data(), 16384, out.data());
    ASSERT_LT(n, 16384);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6), (std::vector<uint8_t>{128, 5, 1, 5, 129, 6}));
    EXPECT_EQ(out[n - 2], 2);  // the trailing pair is a repeat packet of 2
    EXPECT_EQ(out[n - 1], 3);
    std::vector<uint8_t> back(16384);
    EXPECT_EQ(SwapFile::unpack(out.data(), n, back.data(), 16384), 16384);
    EXPECT_EQ(back, input);

    const auto noise = page(16384, 2);
    EXPECT_EQ(SwapFile::pack(noise.data(), 16384, out.data()), 16384);  // abandoned: stored raw

    // Hostile streams never write past the page.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> stream(1 + random() % 300);
        for (uint8_t& b : stream)
            b = static_cast<uint8_t>(random());
        std::vector<uint8_t> small(256);
        const int64_t produced = SwapFile::unpack(stream.data(), static_cast<int64_t>(stream.size()), small.data(), 256);
        ASSERT_LE(produced, 256);
    }
}

TEST(SwapFile, PagesRoundTripAndSlotsAreReused) {
    for (uint32_t bytes : {65536u, 16384u}) {
        SwapFile file;
        file.setPageBytes(bytes);
        file.compress = true;
        file.bytePlanes = bytes == 65536;
        std::vector<SwapSlot*> slots;
        std::vector<std::vector<uint8_t>> pages;
        for (int kind = 0; kind < 6; ++kind) {
            pages.push_back(page(bytes, kind, kind + 1));
            slots.push_back(file.write(pages.back().data()));
            ASSERT_NE(slots.back(), nullptr);
        }
        EXPECT_EQ(slots[0]->length, bytes / 64);  // repeat packets of 128
        EXPECT_EQ(slots[2]->length, bytes);  // noise is stored raw
        EXPECT_LT(slots[4]->length, bytes * 6 / 10);  // half flat: still packed
        EXPECT_EQ(slots[1]->offset, slots[0]->length);  // regions back to back
        for (size_t i = 0; i < slots.size(); ++i) {
            std::vector<uint8_t> back(bytes, 0xee);
            ASSERT_EQ(file.read(slots[i], back.data()), bytes);
            EXPECT_EQ(back, pages[i]) << "kind " << i;
        }
        // The file is private: no name left, readable by its owner only.
        struct stat info;
        ASSERT_EQ(fstat(file.Open(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_nlink, 0u);
        EXPECT_EQ(SmartImageCache::fault(), 0);
    }

    // Reuse by size class: g, g + 1 or g + 2 granules, never more; class 0 is never reused.
    SwapFile file;
    file.setPageBytes(16384);
    file.compress = true;
    const auto flat = page(16384, 0);                 // 256 bytes: 16 granules of 16
    std::vector<uint8_t> noisy = page(16384, 2);      // raw: 1024 granules
    SwapSlot* keep = file.write(noisy.data());
    SwapSlot* a = file.write(flat.data());
    const uint64_t aOffset = a->offset;
    file.releaseSlot(a);
    SwapSlot* b = file.write(flat.data());
    EXPECT_EQ(b->offset, aOffset);  // class 16 taken again
    std::vector<uint8_t> bigger(16384, 0);
    for (int i = 0; i < 16384; i += 128)
        bigger[i] = 1;  // a longer packed stream than the flat page
    SwapSlot* c = file.write(bigger.data());
    EXPECT_GE(c->offset, aOffset + 256);
    file.releaseSlot(b);
    file.releaseSlot(c);
    file.releaseSlot(keep);  // the last one: the file restarts at offset 0
    SwapSlot* fresh = file.write(flat.data());
    EXPECT_EQ(fresh->offset, 0u);
    file.releaseSlot(fresh);
}

// A full disk: the write is refused after a few attempts and the page stays with its owner.
[[noreturn]] void writeToAFullDisk() {
    signal(SIGXFSZ, SIG_IGN);
    SwapFile file;
    file.setPageBytes(16384);
    file.Open();
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto noise = page(16384, 2);
    SwapSlot* slot = file.write(noise.data());
    std::exit(slot == nullptr && SmartImageCache::fault() != 0 && file.slotsInUse == 0 ? 0 : 1);
}

// A read that keeps failing gives zeros, never leftovers, and keeps the slot for a retry.
[[noreturn]] void readPastTheEnd() {
    SwapFile file;
    file.setPageBytes(16384);
    const auto flat = page(16384, 0);
    SwapSlot* slot = file.write(flat.data());
    SwapSlot broken = *slot;
    broken.offset = 1 << 20;
    std::vector<uint8_t> back(16384, 0xee);
    const int64_t n = file.read(&broken, back.data());
    const bool zeroed = back == std::vector<uint8_t>(16384, 0);
    std::exit(n != 16384 && zeroed && SmartImageCache::fault() != 0 && file.slotsInUse == 1 ? 0 : 1);
}

TEST(SwapFile, FailuresLoseNoPixelAndSetTheFaultFlag) {
    EXPECT_EXIT(writeToAFullDisk(), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(readPastTheEnd(), testing::ExitedWithCode(0), "");
}

}  // namespace
