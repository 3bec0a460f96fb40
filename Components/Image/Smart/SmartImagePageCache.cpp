#include "Image/Smart/SmartImagePageCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/MemoryManager.h"
#include "Base/MemoryManagerMutex.h"
#include "Base/PlatformHooks.h"
#include "Base/SystemInfo.h"
#include "Image/Smart/SmartImagePage.h"
#include "PaintKernels/SpanKernels.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kBig = 65536, kSmall = 16384;

// The image library's own lock while the memory manager is off.
PCoreMutex& ownLock() {
    static PCoreMutex mutex;
    return mutex;
}

SmartImagePageCache* theCache = nullptr;

SmartImageCache* makeCache();

uint64_t totalMemoryKB() {
    return platformHooks.totalMemoryKB != nullptr ? platformHooks.totalMemoryKB()
                                                  : omSystemInfo::instance().totalPhysicalMemoryKB();
}

uint64_t availableMemoryKB() {
    return platformHooks.availableMemoryKB != nullptr ? platformHooks.availableMemoryKB()
                                                      : omSystemInfo::instance().availablePhysicalMemoryKB();
}

void exitStep() {
    if (theCache != nullptr && SmartImageCache::fault() == 0) {
        SmartImageCache::setFault();
        theCache->swap4.closeAndDelete();
        theCache->swap1.closeAndDelete();
    }
}

// Intrusive lists through a pair of link members.
template <SmartImagePage* SmartImagePage::*Next, SmartImagePage* SmartImagePage::*Prev>
struct Links {
    static void pushHead(SmartImagePageCache::List& list, SmartImagePage* page) {
        page->*Prev = nullptr;
        page->*Next = list.head;
        if (list.head != nullptr)
            list.head->*Prev = page;
        else
            list.tail = page;
        list.head = page;
        ++list.count;
    }
    static void unlink(SmartImagePageCache::List& list, SmartImagePage* page) {
        if (page->*Prev != nullptr)
            page->*Prev->*Next = page->*Next;
        else
            list.head = page->*Next;
        if (page->*Next != nullptr)
            page->*Next->*Prev = page->*Prev;
        else
            list.tail = page->*Prev;
        page->*Next = page->*Prev = nullptr;
        --list.count;
    }
};
using CacheLinks = Links<&SmartImagePage::listNext, &SmartImagePage::listPrev>;
using ScanLinks = Links<&SmartImagePage::scanNext, &SmartImagePage::scanPrev>;

void paintCheck(SmartImagePage* page, int32_t channels, uint32_t four, uint8_t one) {
    if (channels == 4)
        fillWordPage(static_cast<uint32_t*>(page->data), four);
    else
        std::memset(page->data, one, SmartImagePage::kPixels);
}

}  // namespace

SmartImageLock::SmartImageLock() : managed_(omMemoryManagerEnabled()) {
    if (managed_)
        managerLock_.lock();
    else
        ownLock().lock();
}

SmartImageLock::~SmartImageLock() {
    if (!managed_)
        ownLock().unlock();
}

namespace {
SmartImageCache* makeCache() {
    return &SmartImagePageCache::get();
}
}  // namespace

SmartImagePageCache& SmartImagePageCache::get() {
    static SmartImagePageCache* cache = [] {
        auto* made = new SmartImagePageCache;
        theCache = made;
        SmartImageCache::setFactory(makeCache);
        return made;
    }();
    return *cache;
}

SmartImagePageCache::SmartImagePageCache() {
    swap4.setPageBytes(kBig);
    swap4.bytePlanes = true;
    swap4.compress = true;
    swap1.setPageBytes(kSmall);
    swap1.compress = true;
    if (std::getenv("ORMEL_KV_SMARTIMAGE_CHECKING") != nullptr) {
        checking = true;
        std::printf("KVD: SmartImage checking is enabled.\n");
    }
    if (std::getenv("ORMEL_KV_USE_OLD_IMAGEID") != nullptr) {
        oldImageId = true;
        std::printf("\nKVD: Using Old ImageID method. Performance may be degraded.\n");
        std::printf("Korvane: to use the new method, unsetenv ORMEL_KV_USE_OLD_IMAGEID\n\n");
    }
    const uint64_t kb = totalMemoryKB();
    physicalMiB = kb > 0 ? static_cast<int64_t>(kb / 1024) : 2048;
    budget = initialBudget(physicalMiB);
    std::atexit(exitStep);
}

int64_t SmartImagePageCache::reserveMiB(int64_t m) {
    int64_t r;
    if (m >= 768)
        r = m - 256;
    else if (m >= 384)
        r = m - 192;
    else if (m >= 256)
        r = m - 128;
    else if (m >= 192)
        r = m - 96;
    else if (m >= 128)
        r = m - 80;
    else if (m >= 96)
        r = m - 64;
    else if (m >= 64)
        r = m - 48;
    else
        r = 16;
    return std::clamp<int64_t>(r, 16, 1536);
}

uint64_t SmartImagePageCache::initialBudget(int64_t m) {
    const int64_t r = reserveMiB(m);
    return r >= 1024 ? 1024 * kMiB : static_cast<uint64_t>(r) * kMiB;
}

SwapFile& SmartImagePageCache::swapFileFor(const SmartImagePage* page) {
    return page->channels == 4 ? swap4 : swap1;
}

float SmartImagePageCache::hitRatio() const {
    return misses == 0 ? 1.0f : static_cast<float>(hits) / static_cast<float>(hits + misses);
}

// ---- buffers --------------------------------------------------------------------------------------------

void* SmartImagePageCache::newBuffer(int32_t channels, bool mayReclaim) {
    return channels == 4 ? omMemoryAllocBigPage(mayReclaim, false) : omMemoryAllocSmallPage(mayReclaim, false);
}

void SmartImagePageCache::freeBuffer(void* buffer, int32_t channels) {
    if (buffer == nullptr)
        return;
    if (channels == 4)
        omMemoryFreeBigPage(buffer, false);
    else
        omMemoryFreeSmallPage(buffer);
}

void SmartImagePageCache::allocateBuffer(SmartImagePage* page) {
    if (!SmartImagePage::valid(page) || page->data != nullptr) {
        return;
    }
    if (!omMemoryManagerEnabled()) {
        while (bytesInMemory > budget - budget / 4 && scanOne()) {
        }
        if (bytesInMemory >= budget)
            adjustBudget(false, true);
    }
    void* buffer = newBuffer(page->channels, true);
    if (buffer == nullptr) {
        SmartImageCache::setFault();
        return;  // the page owns no buffer
    }
    page->data = buffer;
    if (page->channels == 4) {
        auto* w = static_cast<uint32_t*>(buffer);
        w[0] = 0x11111111u, w[127] = 0x22222222u, w[16256] = 0x33333333u, w[16383] = 0x44444444u;
    } else {
        auto* b = static_cast<uint8_t*>(buffer);
        b[0] = 0x11, b[127] = 0x22, b[16256] = 0x33, b[16383] = 0x44;
    }
    bytesInMemory += static_cast<uint64_t>(page->bufferBytes());
    page->state = InMemory;
    addToLru(page);
    if (checking)
        paintCheck(page, page->channels, 0xFF10FF10u, 0x35);
}

void SmartImagePageCache::releaseMemory(SmartImagePage* page, void** bufferOut) {
    if (bufferOut != nullptr)
        *bufferOut = nullptr;
    if (!SmartImagePage::valid(page)) {
        return;
    }
    if (page->lockCount != 0 || page->locked != 0) {
        SmartImageCache::setFault();
        return;
    }
    if (page->state == InMemory && page->data != nullptr) {
        if (checking)
            paintCheck(page, page->channels, 0xFF1010FFu, 0xA5);
        removeFromLru(page);
        removeFromScanList(page);
        if (bufferOut != nullptr)
            *bufferOut = page->data;
        else
            freeBuffer(page->data, page->channels);
        bytesInMemory -= static_cast<uint64_t>(page->bufferBytes());
        page->state = Freed;
    } else if (page->state == SwappedOut) {
        releaseSwapSlot(page);
        removeFromSwapped(page);
        SmartImagePage::dropPatch(page);
        page->state = Freed;
    }
    page->data = nullptr;
}

void SmartImagePageCache::pageIn(SmartImagePage* page) {
    if (!SmartImagePage::valid(page) || page->state != SwappedOut) {
        return;
    }
    if (page->patch != nullptr) {
        SmartImagePage::restoreFromPatch(page);
        return;
    }
    removeFromSwapped(page);
    page->state = Freed;
    allocateBuffer(page);
    if (page->data == nullptr) {
        // No memory: the pixels stay in the swap file.
        page->state = SwappedOut;
        addToSwapped(page);
        return;
    }
    if (page->swapSlot != nullptr)
        swapFileFor(page).read(page->swapSlot, page->data);  // keeps the slot: unchanged pages need no rewrite
}

bool SmartImagePageCache::pageOut(SmartImagePage* page) {
    if (!SmartImagePage::valid(page) || page->state != InMemory || page->data == nullptr) {
        return false;
    }
    ++page->busyCount;
    const bool uniform = page->channels == 4 ? isUniformPage32(static_cast<uint32_t*>(page->data), nullptr) != 0
                                             : isUniformPage8(static_cast<uint8_t*>(page->data), nullptr) != 0;
    bool moved = true;
    if (uniform) {
        page->solidValue = page->channels == 4 ? *static_cast<uint32_t*>(page->data) : *static_cast<uint8_t*>(page->data);
        removeFromLru(page);
        removeFromScanList(page);
        releaseSwapSlot(page);
        page->data = nullptr;
        page->state = Solid;
    } else {
        if (page->swapSlot == nullptr) {
            page->swapSlot = swapFileFor(page).write(page->data);
            ++swapWrites;
        }
        if (page->swapSlot == nullptr) {
            moved = false;  // not written: the page stays in memory and on its list
        } else {
            removeFromLru(page);
            removeFromScanList(page);
            page->data = nullptr;
            page->state = SwappedOut;
            addToSwapped(page);
        }
    }
    --page->busyCount;
    return moved;
}

// ---- lists -----------------------------------------------------------------------------------------------

void SmartImagePageCache::addToLru(SmartImagePage* page) {
    if (!SmartImagePage::valid(page) || page->list != 0) {
        return;
    }
    if (page->state != InMemory) {
        std::printf("KVD: Error: Adding a page that's not ValidInMem\n");
        SmartImageCache::setFault();
        return;
    }
    const bool four = page->channels == 4;
    CacheLinks::pushHead(four ? big : small, page);
    page->list = four ? 1 : 2;
    checkLists();
}

void SmartImagePageCache::removeFromLru(SmartImagePage* page) {
    if (!SmartImagePage::valid(page) || (page->list != 1 && page->list != 2)) {
        return;
    }
    CacheLinks::unlink(page->list == 1 ? big : small, page);
    page->list = 0;
    checkLists();
}

void SmartImagePageCache::addToLocked(SmartImagePage* page) {
    if (!SmartImagePage::valid(page) || page->list != 0) {
        return;
    }
    CacheLinks::pushHead(lockedList, page);
    page->list = 3;
}

void SmartImagePageCache::removeFromLocked(SmartImagePage* page) {
    if (!SmartImagePage::valid(page) || page->list != 3) {
        return;
    }
    CacheLinks::unlink(lockedList, page);
    page->list = 0;
}

void SmartImagePageCache::addToSwapped(SmartImagePage* page) {
    if (!SmartImagePage::valid(page) || page->list != 0) {
        return;
    }
    CacheLinks::pushHead(swapped, page);
    page->list = 4;
}

void SmartImagePageCache::removeFromSwapped(SmartImagePage* page) {
    if (!SmartImagePage::valid(page) || page->list != 4) {
        return;
    }
    CacheLinks::unlink(swapped, page);
    page->list = 0;
}

void SmartImagePageCache::addToScanList(SmartImagePage* page) {
    if (!SmartImagePage::valid(page) || page->state != InMemory || page->scanFlag == 0) {
        return;
    }
    ScanLinks::pushHead(scan, page);
    page->scanFlag = 0;
}

void SmartImagePageCache::removeFromScanList(SmartImagePage* page) {
    if (!SmartImagePage::valid(page)) {
        return;
    }
    if (page->scanFlag == 0)
        ScanLinks::unlink(scan, page);
    if (page->scanFlag != 255)
        page->scanFlag = 1;
}

void SmartImagePageCache::moveToHead(SmartImagePage* page) {
    if ((page->list == 1 || page->list == 2) && page->listPrev != nullptr) {
        List& list = page->list == 1 ? big : small;
        CacheLinks::unlink(list, page);
        CacheLinks::pushHead(list, page);
    }
}

void SmartImagePageCache::releaseSwapSlot(SmartImagePage* page) {
    if (page->swapSlot != nullptr) {
        swapFileFor(page).releaseSlot(page->swapSlot);
        page->swapSlot = nullptr;
    }
}

void SmartImagePageCache::checkLists() {
    if (!checking)
        return;
    for (List* list : {&big, &small}) {
        int32_t n = 0;
        for (SmartImagePage* p = list->head; p != nullptr; p = p->listNext, ++n) {
            if (p->signature != SmartImagePage::kValid || p->state != InMemory || p->data == nullptr)
                SmartImageCache::setFault();
        }
        if (n != list->count)
            SmartImageCache::setFault();
    }
}

// ---- eviction and budget ------------------------------------------------------------------------------------

SmartImagePage* SmartImagePageCache::lruVictim(List& list) {
    if (SmartImageCache::fault() != 0) {
        return nullptr;
    }
    for (SmartImagePage* p = list.tail; p != nullptr; p = p->listPrev) {
        if (p->state == InMemory && p->signature == SmartImagePage::kValid && p->data != nullptr && p->busyCount == 0)
            return p;
    }
    return nullptr;
}

bool SmartImagePageCache::scanOne() {
    for (SmartImagePage* p = scan.head; p != nullptr; p = p->scanNext) {
        if (p->lockCount == 0) {
            SmartImagePage::examine(p, nullptr, nullptr);
            return true;
        }
    }
    return false;
}

void* SmartImagePageCache::harvest(int32_t channels) {
    for (SmartImagePage* p = scan.head; p != nullptr;) {
        SmartImagePage* next = p->scanNext;
        if (p->lockCount == 0 && p->channels == channels) {
            void* buffer = nullptr;
            if (SmartImagePage::examine(p, nullptr, &buffer) && buffer != nullptr)
                return buffer;
        } else {
            removeFromScanList(p);
        }
        p = next;
    }
    return nullptr;
}

// The victim of the list moved out; its buffer, or null.
void* SmartImagePageCache::evict(List& list) {
    for (;;) {
        SmartImagePage* victim = lruVictim(list);
        if (victim == nullptr)
            return nullptr;
        void* buffer = victim->data;
        const uint64_t bytes = static_cast<uint64_t>(victim->bufferBytes());
        if (!pageOut(victim))
            return nullptr;  // could not be written: it stays, and so does everything after it
        bytesInMemory -= bytes;
        return buffer;
    }
}

void SmartImagePageCache::setBudget(uint64_t bytes) {
    if (SmartImageCache::fault() != 0) {
        return;
    }
    budget = std::min(bytes, static_cast<uint64_t>(reserveMiB(physicalMiB)) * kMiB);
    budget = std::clamp<uint64_t>(budget, 32 * kMiB, 1024 * kMiB);
    while (bytesInMemory > budget && scanOne()) {
    }
    while (bytesInMemory >= budget) {
        void* buffer = evict(big);
        if (buffer == nullptr)
            break;
        freeBuffer(buffer, 4);
    }
    if (bytesInMemory >= budget) {
        if (void* buffer = evict(small))
            freeBuffer(buffer, 1);
    }
}

void SmartImagePageCache::adjustBudget(bool shrink, bool growLimited) {
    if (omMemoryManagerEnabled()) {
        return;
    }
    const uint64_t kb = availableMemoryKB();
    const uint64_t available = kb > 0 ? kb / 1024 : 2048;
    uint64_t next = budget;
    if (shrink && available < 64) {
        next = std::max<uint64_t>(std::min(budget - std::min<uint64_t>(budget, 16 * kMiB), bytesInMemory), 64 * kMiB);
    } else if (available > 96) {
        if (growLimited)
            next = budget + std::min<uint64_t>(available - 64, 16) * kMiB;
        else
            next = budget + (available - 96) * kMiB;
    }
    setBudget(next);
}

// ---- the memory manager's calls -------------------------------------------------------------------------------

void* SmartImagePageCache::relinquishBigBuffer() {
    if (void* buffer = harvest(4))
        return buffer;
    return big.count > 0 ? evict(big) : nullptr;
}

void* SmartImagePageCache::relinquishSmallBuffer() {
    if (void* buffer = harvest(1))
        return buffer;
    if (void* buffer = evict(small))
        return buffer;
    return evict(big);
}

bool SmartImagePageCache::countBuffersInRange(const void* low, const void* high, int32_t wanted, int32_t* flags) {
    if (flags != nullptr)
        *flags = 0;
    if (wanted <= 0) {
        return true;
    }
    int32_t found = 0;
    for (List* list : {&big, &small}) {
        for (SmartImagePage* p = list->tail; p != nullptr; p = p->listPrev) {
            if (p->state == InMemory && p->signature == SmartImagePage::kValid && p->data != nullptr &&
                p->busyCount == 0 && p->data >= low && p->data < high) {
                if (flags != nullptr)
                    *flags |= list == &big ? 2 : 1;
                if (++found >= wanted)
                    return true;
            }
        }
    }
    return false;
}

int64_t SmartImagePageCache::relocateBuffersInRange(const void* low, const void* high, int32_t wanted,
                                                    int32_t flags) {
    int64_t moved = 0;
    int32_t done = 0;
    for (List* list : {&small, &big}) {
        if ((flags & (list == &big ? 2 : 1)) == 0)
            continue;
        bool buffersLeft = true;
        for (SmartImagePage* p = list->tail; p != nullptr && done < wanted;) {
            SmartImagePage* previous = p->listPrev;
            if (p->state == InMemory && p->signature == SmartImagePage::kValid && p->data != nullptr &&
                p->busyCount == 0 && p->data >= low && p->data < high) {
                ++p->busyCount;
                void* old = p->data;
                const auto bytes = static_cast<uint64_t>(p->bufferBytes());
                void* fresh = buffersLeft ? newBuffer(p->channels, false) : nullptr;
                bool handled = true;
                if (fresh != nullptr) {
                    std::memcpy(fresh, old, bytes);
                    p->data = fresh;
                } else {
                    buffersLeft = false;
                    --p->busyCount;
                    handled = pageOut(p);
                    ++p->busyCount;
                    if (handled)
                        bytesInMemory -= bytes;
                }
                --p->busyCount;
                if (handled) {
                    freeBuffer(old, p->channels);
                    moved += static_cast<int64_t>(bytes);
                    ++done;
                }
            }
            p = previous;
        }
    }
    return moved;
}

// ---- whole-cache steps ----------------------------------------------------------------------------------------

void SmartImagePageCache::forgetSwapCopies() {
    while (swapped.head != nullptr) {
        SmartImagePage* p = swapped.head;
        pageIn(p);
        if (p->state == SwappedOut)
            break;  // no memory to read it back into
    }
    for (List* list : {&small, &big}) {
        for (SmartImagePage* p = list->head; p != nullptr; p = p->listNext)
            releaseSwapSlot(p);
    }
}

void SmartImagePageCache::swapInAll() {
    SmartImageCache::setFault();
    while (swapped.head != nullptr) {
        SmartImagePage* p = swapped.head;
        pageIn(p);
        if (p->state == SwappedOut)
            break;
    }
    swap4.closeIfUnused();
    swap1.closeIfUnused();
}
