// The swap file: the run-length code, slots and their reuse, the private file, and failures that lose no
// pixel. Cases that set the process-wide fault flag run in a child process.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// The run-length packer as it was written first, one byte a step: the packer's output must stay this
// stream byte for byte (swapped pages in files already written are read back with the same code).
int64_t packByteByByte(const uint8_t* in, int64_t n, uint8_t* out) {
    int64_t size = 0, start = 0, length = 0;
    bool repeat = false;
    const auto literal = [&](int64_t from, int64_t count) {
        out[size++] = static_cast<uint8_t>(128 + count);
        std::memcpy(out + size, in + from, static_cast<size_t>(count));
        size += count;
    };
    const auto run = [&](int64_t from, int64_t count) {
        out[size++] = static_cast<uint8_t>(count);
        out[size++] = in[from];
    };
    for (int64_t i = 0;; ++i) {
        if ((size > n / 2 && i < n / 2) || size > n - n / 8 || size + 128 >= n)
            return n;
        if (i == n)
            break;
        if (length == 0) {
            start = i;
            length = 1;
            continue;
        }
        if (!repeat) {
            ++length;
            if (in[i] == in[i - 1]) {
                if (length > 2)
                    literal(start, length - 2);
                start = i - 1;
                length = 2;
                repeat = true;
            } else if (length == 127) {
                literal(start, length);
                length = 0;
            }
        } else if (in[i] == in[i - 1]) {
            if (++length == 129) {
                run(start, 128);
                start = i;
                length = 1;
            }
        } else {
            run(start, length);
            start = i;
            length = 1;
            repeat = false;
        }
    }
    if (length > 0) {
        if (repeat)
            run(start, length);
        else
            literal(start, length);
    }
    return size;
}

// Random pages of runs of random lengths (long and short, flat and nearly flat) and noise, of page sizes
// and of small ones, where abandoning falls at every point: the stream and the answer equal the
// byte-by-byte packer's.
TEST(SwapFile, PackedStreamsEqualTheByteByByteCode) {
    std::mt19937 random(17);
    for (int round = 0; round < 3000; ++round) {
        const int64_t sizes[] = {65536, 16384, 1 + int64_t(random() % 600)};
        const int64_t n = sizes[round % 3];
        std::vector<uint8_t> in(static_cast<size_t>(n));
        const uint32_t longest = 1u + random() % (round % 2 == 0 ? 2000u : 12u);
        const uint32_t noiseShare = random() % 100;
        for (int64_t i = 0; i < n;) {
            const int64_t length = std::min<int64_t>(n - i, 1 + random() % longest);
            const bool noise = random() % 100 < noiseShare;
            const uint8_t value = static_cast<uint8_t>(random() % 4);
            // Noise takes four bytes from each draw: the generator is most of the time in an unoptimised build.
            uint32_t bits = 0;
            for (int64_t k = 0; k < length; ++k) {
                if (noise && k % 4 == 0)
                    bits = static_cast<uint32_t>(random());
                in[static_cast<size_t>(i + k)] = noise ? static_cast<uint8_t>(bits >> (k % 4 * 8)) : value;
            }
            i += length;
        }
        std::vector<uint8_t> expected(static_cast<size_t>(n) + 256), got(static_cast<size_t>(n) + 256);
        const int64_t want = packByteByByte(in.data(), n, expected.data());
        const int64_t have = SwapFile::pack(in.data(), n, got.data());
        ASSERT_EQ(have, want) << "round " << round << " size " << n;
        if (want < n) {
            ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + want, got.begin())) << "round " << round;
            std::vector<uint8_t> back(static_cast<size_t>(n));
            ASSERT_EQ(SwapFile::unpack(got.data(), have, back.data(), n), n);
            ASSERT_EQ(back, in) << "round " << round;
        }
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
