#pragma once
// Shared by the memory manager tests: a fixture that starts every test on a freshly switched-on manager with
// a chosen physical memory figure, and a fake page cache that holds pages in memory or in a "swap file" of
// its own, refuses locked pages and checks that relocation keeps every page's pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Base/MemoryHooks.h"
#include "Base/MemoryManager.h"
#include "Base/MemoryManagerInternal.h"
#include "Base/SmartImageCache.h"

constexpr uint64_t kMB = 1048576;

class FakePageCache : public SmartImageCache {
public:
    struct Page {
        char* buffer = nullptr;  // null while swapped
        bool big = true;
        bool locked = false;
        uint8_t pattern = 0;
        std::vector<char> swapped;  // the pixels while out of memory
        uint64_t bytes() const { return big ? kPCoreBigPageSize : kPCoreSmallPageSize; }
        bool inMemory() const { return buffer != nullptr; }
    };

    static FakePageCache& the() {
        static FakePageCache* cache = new FakePageCache;
        return *cache;
    }
    static SmartImageCache* create() { return &the(); }

    // A page that takes a buffer from the manager as the real cache does (eviction allowed).
    Page* addPage(bool big) {
        auto page = std::make_unique<Page>();
        page->big = big;
        page->pattern = uint8_t(0x40 + pages_.size());
        page->buffer =
            static_cast<char*>(big ? omMemoryAllocBigPage(true, false) : omMemoryAllocSmallPage(true, false));
        std::memset(page->buffer, page->pattern, page->bytes());
        pages_.push_back(std::move(page));
        return pages_.back().get();
    }
    bool intact(const Page* page) const {
        const char* pixels = page->inMemory() ? page->buffer : page->swapped.data();
        if (!page->inMemory() && page->swapped.size() != page->bytes())
            return false;
        for (uint64_t i = 0; i < page->bytes(); ++i) {
            if (uint8_t(pixels[i]) != page->pattern)
                return false;
        }
        return true;
    }
    // Gives every in-memory buffer back and forgets all pages.
    void clear() {
        for (auto& page : pages_) {
            if (!page->inMemory())
                continue;
            if (page->big)
                omMemoryFreeBigPage(page->buffer, false);
            else
                omMemoryFreeSmallPage(page->buffer);
        }
        pages_.clear();
        relocations = 0;
    }

    void* relinquishBigBuffer() override { return giveUp(true); }
    void* relinquishSmallBuffer() override {
        void* buffer = giveUp(false);
        return buffer ? buffer : giveUp(true);
    }
    bool countBuffersInRange(const void* low, const void* high, int32_t wanted, int32_t* flags) override {
        *flags = 0;
        if (wanted < 1)
            return true;
        int32_t found = 0;
        for (bool big : {true, false}) {
            for (auto& page : pages_) {
                if (page->big != big || !movable(*page, low, high))
                    continue;
                *flags |= big ? 2 : 1;
                if (++found >= wanted)
                    return true;
            }
        }
        return false;
    }
    int64_t relocateBuffersInRange(const void* low, const void* high, int32_t wanted,
                                   int32_t flags) override {
        ++relocations;
        int64_t moved = 0;
        int32_t handled = 0;
        for (bool big : {false, true}) {
            if (!(flags & (big ? 2 : 1)))
                continue;
            bool mayAsk = true;
            for (auto& page : pages_) {
                if (handled >= wanted)
                    return moved;
                if (page->big != big || !movable(*page, low, high))
                    continue;
                char* old = page->buffer;
                char* fresh = nullptr;
                if (mayAsk) {
                    fresh = static_cast<char*>(big ? omMemoryAllocBigPage(false, false)
                                                   : omMemoryAllocSmallPage(false, false));
                    mayAsk = fresh != nullptr;
                }
                if (fresh)
                    std::memcpy(fresh, old, page->bytes());
                else
                    page->swapped.assign(old, old + page->bytes());
                page->buffer = fresh;
                if (big)
                    omMemoryFreeBigPage(old, false);
                else
                    omMemoryFreeSmallPage(old);
                moved += int64_t(page->bytes());
                ++handled;
            }
        }
        return moved;
    }
    int32_t bigPageCount() override {
        int32_t n = 0;
        for (auto& page : pages_)
            n += page->inMemory();
        return n;
    }
    int32_t swappedPageCount() override { return int32_t(pages_.size()) - bigPageCount(); }

    int relocations = 0;

private:
    static bool movable(const Page& page, const void* low, const void* high) {
        return page.inMemory() && !page.locked && page.buffer >= low && page.buffer < high;
    }
    // The least recently used unlocked page of the kind, written out; its buffer goes to the caller.
    void* giveUp(bool big) {
        for (auto& page : pages_) {
            if (page->big != big || !page->inMemory() || page->locked)
                continue;
            char* buffer = page->buffer;
            page->swapped.assign(buffer, buffer + page->bytes());
            page->buffer = nullptr;
            return buffer;
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<Page>> pages_;
};

// The allocator that owns a managed address.
inline PCoreMemBlockAllocator* ownerOf(const void* address) {
    std::lock_guard<PCoreMutex> guard(pcoreMutex());
    return pcoreFindOwner(address);
}

// The shared allocators as every statistic sees them: the threads' cached elements given back.
inline void drainCaches() {
    PCoreManagerGuard guard;
    pcoreDrainThreadCaches();
}

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override { restart(8ull << 20); }  // 8 GB: a budget of 6144 MB
    void TearDown() override {
        FakePageCache::the().clear();
        EXPECT_EQ(omMemoryUsedBytes(), 0u) << "a test left pages allocated";
    }

    // A freshly switched-on manager that sees the given physical memory.
    static void restart(uint64_t physicalKB) {
        FakePageCache::the().clear();
        omMemoryManagerResetForTesting();
        physicalKB_ = physicalKB;
        omMemoryManagerSetPhysicalMemorySource([] { return physicalKB_; });
        SmartImageCache::setFactory(&FakePageCache::create);
        SmartImageCache::instance();
        omMemoryManagerInit(true);
        ASSERT_TRUE(omMemoryManagerEnabled());
    }

    // Hands out the first block of every class but the 2 MB one whole, so that only the 2 MB block stays
    // empty. The blocks are freed at the end of the test.
    std::vector<void*> takeLargeFirstBlocks() {
        std::vector<void*> blocks;
        for (int c = 0; c < 7; ++c) {
            void* block = omMalloc(pcore.classes[c].blockSize);
            EXPECT_EQ(omMemoryUsableSize(block), pcore.classes[c].blockSize);
            blocks.push_back(block);
        }
        return blocks;
    }
    static void freeAll(std::vector<void*>& blocks) {
        for (void* block : blocks)
            omFree(block);
        blocks.clear();
    }

    inline static uint64_t physicalKB_ = 0;
};
