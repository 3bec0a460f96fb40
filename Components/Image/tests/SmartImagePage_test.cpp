// Smart-image pages and the page cache, with the paint memory manager off: copy-on-write, solid pages,
// examination, alpha classes, locking, the budget with eviction to the swap file and back, and the memory
// manager's requests. Cases that set the process-wide fault flag run in a child process.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Base/PlatformHooks.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"
#include "PaintKernels/SpanKernels.h"

namespace {

using Page = SmartImagePage;

uint32_t* words(Page* page) {
    return static_cast<uint32_t*>(page->data);
}

// Every test leaves the fault flag clear and its pages released.
class SmartPages : public testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(SmartImageCache::fault(), 0); }
    SmartImagePageCache& cache = SmartImagePageCache::get();
    SmartImageLock hold;
};

TEST_F(SmartPages, CopyOnWriteLeavesTheOtherSlotAlone) {
    Page* a = nullptr;
    Page::newSolid(&a, 0x11223344u, 4);
    Page* b = nullptr;
    Page::assign(&b, a);
    EXPECT_EQ(a->refCount, 2);
    Page::assign(&b, a);  // the same page again: nothing changes
    EXPECT_EQ(a->refCount, 2);
    Page::setPixelAt(&b, 0xdeadbeefu, 5, 6);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->state, Solid);
    EXPECT_EQ(a->solidValue, 0x11223344u);
    EXPECT_EQ(b->state, InMemory);
    EXPECT_EQ(Page::pixelAt(&b, 5, 6), 0xdeadbeefu);
    EXPECT_EQ(Page::pixelAt(&b, 0, 0), 0x11223344u);
    EXPECT_EQ(Page::pixelAt(&b, 127, 127), 0x11223344u);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(b->refCount, 1);

    // A page whose pixels all became one value turns solid at its next examination; its buffer returns.
    const uint64_t before = cache.bytesInMemory;
    Page::setPixelAt(&b, 0x11223344u, 5, 6);
    EXPECT_TRUE(Page::examinePage(b));
    EXPECT_EQ(b->state, Solid);
    EXPECT_EQ(b->alphaClass, 0);
    EXPECT_EQ(cache.bytesInMemory, before - 65536);
    Page::release(&a, 1);
    Page::release(&b, 1);
    EXPECT_EQ(a, nullptr);
}

TEST_F(SmartPages, RealizeModesAndFills) {
    // Overwrite of a shared page never copies; replace gives a new solid 0 without a buffer.
    Page* shared = nullptr;
    Page::newSolid(&shared, 7, 1);
    Page::setPixelAt(&shared, 9, 1, 1);
    Page* other = nullptr;
    Page::assign(&other, shared);
    Page::realize(&other, Page::Replace);
    ASSERT_NE(other, shared);
    EXPECT_EQ(other->state, Solid);
    EXPECT_EQ(other->solidValue, 0u);
    EXPECT_EQ(other->data, nullptr);
    Page::fillSolid(&other, 42);
    EXPECT_EQ(Page::pixelAt(&other, 3, 3), 42u);
    EXPECT_EQ(Page::pixelAt(&shared, 1, 1), 9u);
    Page::assign(&other, shared);
    Page::realize(&other, Page::Overwrite);
    EXPECT_NE(other, shared);
    EXPECT_EQ(other->state, InMemory);
    EXPECT_EQ(Page::pixelAt(&shared, 1, 1), 9u);

    // fillSolid: an unlocked page gives its buffer back; a locked one is filled and stays locked.
    const uint64_t held = cache.bytesInMemory;
    Page::fillSolid(&other, 3);
    EXPECT_EQ(other->state, Solid);
    EXPECT_EQ(cache.bytesInMemory, held - 16384);
    Page::lock(shared);
    Page::lock(shared);
    EXPECT_EQ(shared->list, 3);
    Page::fillSolid(&shared, 5);
    EXPECT_EQ(shared->state, InMemory);
    EXPECT_EQ(static_cast<uint8_t*>(shared->data)[100], 5);
    Page::unlock(shared);
    EXPECT_EQ(shared->locked, 0);  // locked twice, unlocked once: unlocked
    EXPECT_EQ(shared->list, 2);
    Page::release(&shared, 1);
    Page::release(&other, 1);
}

// A page whose alpha bytes are all 0 or all 255 but for one pixel is of neither class, wherever that
// pixel sits; without it the page is of its class.
TEST_F(SmartPages, OnePixelOfAnotherAlphaAnywhereMakesAPlainPage) {
    struct Case {
        uint32_t alpha, odd;
        int32_t at;  // -1: no odd pixel
        int32_t expected;
    };
    const Case cases[] = {{255, 0, -1, 2}, {0, 0, -1, 1},        {255, 254, 1, 0},    {255, 0, 63, 0},
                          {255, 1, 64, 0}, {0, 255, 127, 0},     {0, 1, 8000, 0},     {255, 128, 16383, 0},
                          {0, 200, 16320, 0}, {255, 7, 16256, 0}, {128, 128, -1, 0}};
    for (const Case& c : cases) {
        Page* page = nullptr;
        Page::newSolid(&page, c.alpha << 24, 4);
        for (int32_t i = 0; i < 16384; i += 97)  // varying colours, so that the page is no solid one
            Page::setPixelAt(&page, (c.alpha << 24) | uint32_t(i & 0xff), i % 128, i / 128);
        if (c.at >= 0)
            Page::setPixelAt(&page, (c.odd << 24) | 0x10u, c.at % 128, c.at / 128);
        EXPECT_FALSE(Page::examinePage(page));
        EXPECT_EQ(page->alphaClass, c.expected) << "alpha " << c.alpha << " odd " << c.odd << " at " << c.at;
        Page::release(&page, 1);
    }
}

TEST_F(SmartPages, AlphaClassesAndPremultiplication) {
    Page* page = nullptr;
    Page::newSolid(&page, 0xff000000u, 4);
    EXPECT_EQ(Page::alphaClassOf(&page, nullptr, true), 0);  // not on the scan list: the cached 0
    Page::setPixelAt(&page, 0xff102030u, 0, 0);
    EXPECT_FALSE(Page::examinePage(page));
    EXPECT_EQ(page->alphaClass, 2);  // every alpha byte 255
    Page* clear = nullptr;
    Page::newSolid(&clear, 0, 4);
    EXPECT_EQ(clear->scanFlag, 1);

    // Colour at most 2 above alpha: 1; colour over alpha 0 everywhere: 3; a plain page: 0.
    uint32_t slightly[2] = {0x10121110u, 0x20202020u};
    Page::normalizePixels(slightly, 2);
    EXPECT_EQ(slightly[0], 0x12121110u);
    Page* bad = nullptr;
    Page::newSolid(&bad, 0x00303030u, 4);
    EXPECT_EQ(Page::premultiplyCheck(&bad), 3);
    Page::normalizeAlpha(&bad, 1);
    EXPECT_EQ(bad->solidValue, 0xff303030u);
    EXPECT_EQ(Page::premultiplyCheck(&bad), 0);
    Page* near = nullptr;
    Page::newSolid(&near, 0x40424140u, 4);
    EXPECT_EQ(Page::premultiplyCheck(&near), 1);
    for (Page** p : {&page, &clear, &bad, &near})
        Page::release(p, 1);
}

TEST_F(SmartPages, CacheFiguresAndTheManagersRequests) {
    struct Case {
        int64_t physical;
        uint64_t budgetMiB;
    };
    for (const Case& c : {Case{8192, 1024}, Case{100, 36}, Case{50, 16}, Case{700, 508}})
        EXPECT_EQ(SmartImagePageCache::initialBudget(c.physical), c.budgetMiB << 20) << c.physical;
    EXPECT_GE(cache.hitRatio(), 0.0f);

    // Only four-channel pages in memory: the small request gets a 64 KiB buffer.
    for (Page* p = cache.small.head; p != nullptr; p = p->listNext)
        FAIL() << "a one-channel page is still in memory";
    Page* noise = nullptr;
    Page::newSolid(&noise, 0, 4);
    Page::realize(&noise, Page::Overwrite);
    std::mt19937 random(3);
    for (int i = 0; i < Page::kPixels; ++i)
        words(noise)[i] = random();
    const std::vector<uint32_t> pixels(words(noise), words(noise) + Page::kPixels);
    const int64_t writes = cache.swapWrites;
    void* buffer = cache.relinquishSmallBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(noise->state, SwappedOut);
    EXPECT_EQ(cache.swapWrites, writes + 1);
    std::free(buffer);  // the manager is off: system-heap pages
    // Read back, then out again unchanged: not rewritten; after a change: written again.
    Page::realize(&noise, Page::Read);
    EXPECT_EQ(std::vector<uint32_t>(words(noise), words(noise) + Page::kPixels), pixels);
    void* again = nullptr;
    ASSERT_NE(again = cache.relinquishBigBuffer(), nullptr);
    EXPECT_EQ(cache.swapWrites, writes + 1);
    std::free(again);
    Page::setPixelAt(&noise, 1, 0, 0);
    ASSERT_NE(again = cache.relinquishBigBuffer(), nullptr);
    EXPECT_EQ(cache.swapWrites, writes + 2);
    std::free(again);
    Page::release(&noise, 1);
}

TEST_F(SmartPages, PagesSurviveABudgetFarBelowTheirSize) {
    // 192 MiB of noise and flat pages under a 64 MiB budget, read back bit for bit; flat pages never reach
    // the swap file.
    platformHooks.availableMemoryKB = [] { return uint64_t{80} * 1024; };  // neither shrinks nor grows it
    cache.setBudget(64ull << 20);
    ASSERT_EQ(cache.budget, 64ull << 20);
    constexpr int kPages = 3072;  // 192 MiB of 64 KiB pages
    std::vector<Page*> pages(kPages, nullptr);
    const int64_t writes = cache.swapWrites;
    const auto expected = [](int i, int p) -> uint32_t {
        if (i % 3 == 0)
            return 0x01010101u * static_cast<uint32_t>(i & 0xff);  // flat
        uint32_t x = static_cast<uint32_t>(i) * 2654435761u + static_cast<uint32_t>(p) * 40503u;
        x ^= x >> 13;
        return x * 2246822519u;
    };
    for (int i = 0; i < kPages; ++i) {
        Page::newSolid(&pages[i], 0, 4);
        Page::beginUse(&pages[i]);
        Page::realize(&pages[i], Page::Overwrite);
        ASSERT_NE(pages[i]->data, nullptr);
        for (int p = 0; p < Page::kPixels; ++p)
            words(pages[i])[p] = expected(i, p);
        Page::markChanged(&pages[i]);
        Page::endUse(&pages[i]);
        ASSERT_LE(cache.bytesInMemory, cache.budget + 65536);
    }
    EXPECT_GE(cache.swapWrites - writes, kPages / 4);            // noise pages went to the swap file
    EXPECT_LE(cache.swapWrites - writes, kPages * 2 / 3 + 1);  // the flat third is never written
    for (int i = 0; i < kPages; ++i) {
        for (int p = 0; p < Page::kPixels; p += 97)
            ASSERT_EQ(Page::pixelAt(&pages[i], p % 128, p / 128), expected(i, p)) << i;
    }
    for (Page*& page : pages)
        Page::release(&page, 1);
    EXPECT_EQ(cache.swapped.count, 0);
    platformHooks.availableMemoryKB = nullptr;
}

[[noreturn]] void realizeAReleasedPage() {
    SmartImageLock hold;
    Page* page = nullptr;
    Page::newSolid(&page, 0, 1);
    page->state = Released;
    Page::realize(&page, Page::Read);
    std::exit(SmartImageCache::fault() != 0 ? 0 : 1);
}

[[noreturn]] void nothingLeavesAfterAFault() {
    SmartImageLock hold;
    SmartImagePageCache& cache = SmartImagePageCache::get();
    Page* page = nullptr;
    Page::newSolid(&page, 0, 4);
    Page::setPixelAt(&page, 1, 0, 0);
    SmartImageCache::setFault();
    std::exit(cache.relinquishBigBuffer() == nullptr && page->state == InMemory ? 0 : 1);
}

// An older version kept as a patch over a newer page: only where both are idle in memory with the same
// channels and differ little; it reads as before, also once the newer page is written through its slot
// (the patch's reference makes that write copy), and its patch goes when it is read back or released.
TEST_F(SmartPages, APatchKeepsWhatDiffersAndReadsAsBefore) {
    const auto noisy = [](int32_t channels, uint32_t seed) {
        Page* page = nullptr;
        Page::newSolid(&page, 0, channels);
        Page::realize(&page, Page::Change);
        std::mt19937 random(seed);
        for (int32_t i = 0; i < Page::kPixels; ++i)
            Page::setPixelAt(&page, random(), i % Page::kSide, i / Page::kSide);
        return page;
    };
    const auto contents = [](Page** slot) {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < Page::kPixels; ++i)
            out.push_back(Page::pixelAt(slot, i % Page::kSide, i / Page::kSide));
        return out;
    };
    const uint64_t patchesBefore = cache.patchBytes;
    struct Case {
        const char* what;
        int32_t changed;  // rows of the newer page changed over 100 pixels
        bool lockOlder, otherChannels, solidNewer;
        bool patches;
    };
    for (const Case& c : {Case{"identical", 0, false, false, false, true}, Case{"a few rows", 6, false, false, false, true},
                          Case{"too many rows", 41, false, false, false, false},
                          Case{"older locked", 1, true, false, false, false},
                          Case{"channels differ", 1, false, true, false, false},
                          Case{"newer solid", 1, false, false, true, false}}) {
        SCOPED_TRACE(c.what);
        Page* older = noisy(4, 1);
        Page* newer = nullptr;
        if (c.otherChannels) {
            newer = noisy(1, 1);
        } else if (c.solidNewer) {
            Page::newSolid(&newer, 5, 4);
        } else {
            newer = noisy(4, 1);  // the same pixels in a page of its own
            for (int32_t row = 0; row < c.changed; ++row)
                for (int32_t x = 10; x < 110; ++x)
                    Page::setPixelAt(&newer, 0xabcdef00u + uint32_t(x), x, 2 * row);
        }
        const std::vector<uint32_t> before = contents(&older);
        if (c.lockOlder)
            Page::lock(older);
        EXPECT_EQ(Page::patchOver(older, newer), c.patches);
        if (c.lockOlder)
            Page::unlock(older);
        if (c.patches) {
            EXPECT_EQ(older->state, SwappedOut);
            EXPECT_EQ(older->data, nullptr);
            EXPECT_EQ(newer->refCount, 2);
            // What differs, with the rows' spans and the patch's own fields, in a slot at most half as big
            // again (the smallest slot 128 bytes).
            EXPECT_LE(older->heldBytes(), std::max(128, (64 + 2 * c.changed + 4 * 100 * c.changed) * 3 / 2));
            // The newer page written: a copy takes the write, the patch still stands on the page it knew.
            Page* reader = nullptr;
            Page::assign(&reader, older);
            Page::setPixelAt(&newer, 1, 0, 0);
            EXPECT_EQ(reader->state, SwappedOut);
            EXPECT_EQ(contents(&reader), before);
            EXPECT_EQ(reader->state, InMemory);
            EXPECT_EQ(reader->patch, nullptr);
            Page::release(&reader, 1);
        } else {
            EXPECT_EQ(older->state, InMemory);
            EXPECT_EQ(contents(&older), before);
        }
        Page::release(&older, 1);
        Page::release(&newer, 1);
        EXPECT_EQ(cache.patchBytes, patchesBefore);
    }
    // A chain of three versions released newest first: the patches go with the oldest.
    Page* v[3] = {noisy(4, 7), nullptr, nullptr};
    for (int32_t k = 1; k < 3; ++k) {
        Page::assign(&v[k], v[k - 1]);
        Page::setPixelAt(&v[k], 0x12345678u * uint32_t(k), 9 * k, 3 * k);
    }
    const std::vector<uint32_t> oldest = contents(&v[0]);
    EXPECT_TRUE(Page::patchOver(v[0], v[1]));
    EXPECT_TRUE(Page::patchOver(v[1], v[2]));
    EXPECT_FALSE(Page::patchOver(v[2], v[0]));  // a patch is no page to stand on
    Page::release(&v[2], 1);
    Page::release(&v[1], 1);
    EXPECT_GT(cache.patchBytes, patchesBefore);
    Page* again = nullptr;
    Page::assign(&again, v[0]);
    EXPECT_EQ(contents(&again), oldest);
    Page::release(&again, 1);
    Page::release(&v[0], 1);
    EXPECT_EQ(cache.patchBytes, patchesBefore);
}

TEST(SmartPagesFaults, FaultsArePrintedAndStopEviction) {
    EXPECT_EXIT(realizeAReleasedPage(), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(nothingLeavesAfterAFault(), testing::ExitedWithCode(0), "");
}

}  // namespace
