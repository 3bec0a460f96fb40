// Statistics, the usage dump and "Reduce Memory" of the paint memory manager.

#include <cstdio>

#include "Base/MemoryManager.h"
#include "Base/MemoryManagerInternal.h"
#include "Base/ObjectPool.h"
#include "Base/SmartImageCache.h"

namespace {

constexpr const char* kRule = "\n------------------------------------------------\n";

uint64_t usedBytes() {
    uint64_t used = 0;
    for (int32_t i = 0; i < pcore.slotCount; ++i) {
        const PCoreMemBlockAllocator* a = pcore.slotTable[i];
        if (a && !a->frozen)
            used += uint64_t(a->usedCount) * a->elementSize;
    }
    return used;
}

// The block size in MB of the class whose slot range holds the slot.
unsigned classMB(int32_t slot) {
    int c = kPCoreClassCount - 1;
    while (c > 0 && slot < pcore.firstSlot[c])
        --c;
    return unsigned(pcore.classes[c].blockSize >> 20);
}

double percent(uint64_t part, uint64_t whole) {
    return whole ? double(part) * 100.0 / double(whole) : 0.0;
}

void dumpBlocks(std::FILE* out, int32_t pageDataCount) {
    std::fputs(kRule, out);
    std::fprintf(out, "Allocator count: %d.\n", pcore.slotCount);
    std::fputs("#: TSize-ESize-ACount\n", out);
    uint64_t total = 0;
    uint64_t used = 0;
    int32_t fixedCount = 0;
    size_t bigOwned = 0;
    size_t smallOwned = 0;
    for (int32_t i = 0; i < pcore.slotCount; ++i) {
        const PCoreMemBlockAllocator* a = pcore.slotTable[i];
        if (!a) {
            std::fprintf(out, "%d: %uM------\n", i, classMB(i));
            continue;
        }
        std::fprintf(out, "%d: %zdM-", i, size_t(a->blockSize >> 20));
        if (a->frozen) {
            std::fputs("*Frozen\n", out);
            used += a->blockSize;
        } else if (a->fixed) {
            std::fprintf(out, "#Fixed-%zd\n", size_t(a->elementSize));
            used += a->blockSize;
            ++fixedCount;
        } else if (a->frozenAlloc) {
            std::fputs("*frozenAlloc\n", out);
            used += a->blockSize;
        } else if (a->freeCount != 0) {
            std::fprintf(out, "%zd-%d/%d\n", size_t(a->elementSize), a->usedCount,
                         a->usedCount + a->freeCount);
            used += uint64_t(a->usedCount) * a->elementSize;
        } else {
            std::fprintf(out, "%zd-(Free=0)\n", size_t(a->elementSize));
            used += a->blockSize;
        }
        if (!a->released)
            total += a->blockSize;
        if (a->owner == &pcore.bigPool)
            ++bigOwned;
        else if (a->owner == &pcore.smallPool)
            ++smallOwned;
    }
    std::fprintf(out, "---Big Allocators is %zd/%zd(bigPage/free).\n", bigOwned,
                 size_t(pcore.bigPool.freeList.length));
    std::fprintf(out, "---Small Allocators is %zd/%zd(smallPage/free).\n", smallOwned,
                 size_t(pcore.smallPool.freeList.length));
    std::fprintf(out, "---Fixed Big Free Allocators is %zd.\n", size_t(pcore.bigPool.fixedList.length));
    std::fprintf(out, "---Empty Big Allocators is %zd.\n", size_t(pcore.empty.length));
    if (used < 1048576) {
        std::fprintf(
            out,
            "---------------Big Total Size = %zdM, Used = %zdK (%.2f%%)---------------------------------\n",
            size_t(total >> 20), size_t(used >> 10), percent(used, total));
    } else {
        std::fprintf(
            out,
            "---------------Big Total Size = %zdM, Used = %zdM (%.2f%%)---------------------------------\n",
            size_t(total >> 20), size_t(used >> 20), percent(used, total));
    }

    std::fputs(kRule, out);
    std::fprintf(out, "Tiny allocator count: %d.\n", kPCoreTinyCount);
    std::fputs("#: TSize(M)-ESize-ACount\n", out);
    uint64_t tinySize = 0;
    uint64_t tinyUsed = 0;
    for (const PCoreTinyBlockAllocator* tiny : pcore.tiny) {
        if (!tiny)
            continue;
        const size_t elementSize = size_t(tiny->elementSize);
        if (elementSize < 1024)
            std::fprintf(out, "\t->%zd (x%d)\n", elementSize, tiny->children.length);
        else
            std::fprintf(out, "\t->%zdK (x%d)\n", elementSize >> 10, tiny->children.length);
        for (const PCoreMemBlockAllocator* child = tiny->children.head; child; child = child->next) {
            const double share =
                percent(uint64_t(child->usedCount), uint64_t(child->usedCount + child->freeCount));
            if (elementSize < 1024) {
                std::fprintf(out, "\t\t->%zd-%zd-%d(%.2f%%)", size_t(child->blockSize >> 20), elementSize,
                             child->usedCount, share);
            } else {
                std::fprintf(out, "\t\t->%zd-%zdK-%u(%.2f%%)", size_t(child->blockSize >> 20),
                             elementSize >> 10, unsigned(child->usedCount), share);
            }
            if (child->data) {
                std::fprintf(out, "\t0x%zx\n", reinterpret_cast<size_t>(child->data));
                tinyUsed += uint64_t(child->usedCount) * child->elementSize;
                tinySize += child->blockSize;
            } else {
                std::fputs("@(DataPtr is NULL)\n", out);
            }
        }
    }
    if (tinyUsed < 1048576) {
        std::fprintf(
            out, "---------------Tiny Size = %zdB, Used = %zdK(%.2f%%) ---------------------------------\n",
            size_t(tinySize), size_t(tinyUsed >> 10), percent(tinyUsed, tinySize));
    } else {
        std::fprintf(
            out, "---------------Tiny Size = %zdK, Used = %zdM(%.2f%%) ---------------------------------\n",
            size_t(tinySize >> 10), size_t(tinyUsed >> 20), percent(tinyUsed, tinySize));
    }
    if (SmartImageCache::exists()) {
        SmartImageCache* cache = SmartImageCache::instance();
        std::fprintf(out, "In Memory Page Count = %d.\n", cache->bigPageCount());
        std::fprintf(out, "Swap object count = %d.\n", cache->swappedPageCount());
    }
    if (fixedCount > 0) {
        std::fputs("------------------------*****----------------------\n", out);
        std::fprintf(out, "There are %d fixed allocator(s).\n", fixedCount);
        std::fputs("------------------------*****----------------------\n", out);
    }
    std::fprintf(out, "PageData count is %d.\n", pageDataCount);
}

// Pages out every pageable block, stopping at the first one that keeps pages; true when all were emptied.
bool pageOutAll() {
    if (!pcoreCache())
        return true;
    for (int32_t i = 0; i < pcore.slotCount; ++i) {
        PCoreMemBlockAllocator* a = pcore.slotTable[i];
        if (!a || a->fixed || a->frozen || a->frozenAlloc)
            continue;
        pcorePageOut(a);
        if (a->usedCount > 0)
            return false;
    }
    return true;
}

}  // namespace

uint64_t omMemoryUsedBytes() {
    if (!omMemoryManagerEnabled())
        return 0;
    PCoreManagerGuard guard;
    pcoreDrainThreadCaches();
    return usedBytes();
}

void omMemoryDumpUsageTo(std::FILE* out) {
    if (!omMemoryManagerEnabled()) {
        std::fputs("\nPaint Core Memory Manager is not enabled!\n", out);
        return;
    }
    PCoreManagerGuard guard;
    pcoreDrainThreadCaches();
    // Read without the pool's lock: the pool takes the manager lock when it falls back on it.
    const int32_t pageDataCount = omMemoryPageDataPool().usedCount();
    dumpBlocks(out, pageDataCount);
    if (pageOutAll())
        std::fputs("Succeeded to page out all blocks!\n", out);
    std::fflush(out);
}

void omMemoryDumpUsage() {
    omMemoryDumpUsageTo(stdout);
}

void omMemoryReduceTo(std::FILE* out) {
    if (!omMemoryManagerEnabled())
        return;
    PCoreManagerGuard guard;
    pcoreDrainThreadCaches();
    std::fputs(kRule, out);
    std::fputs("Reduce Memory\n", out);
    uint64_t savings = 0;
    for (PCoreMemBlockAllocator* a = pcore.empty.head; a; a = a->next) {
        savings += a->blockSize;
        pcoreReleaseBlockMemory(a);
    }
    // The second figure is the block memory the manager has obtained in all.
    std::fprintf(out, "Total size savings=%zdM allocated=%zdM \n", size_t(savings >> 20),
                 size_t(pcore.allocatedMB));
    std::fflush(out);
}

void omMemoryReduce() {
    omMemoryReduceTo(stdout);
}
