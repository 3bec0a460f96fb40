/*
 * Manages fixed-size square pixel pages that callers reach through slots, where a slot is a
 * pointer that an operation may redirect to another page. A page's content is one solid value, a
 * buffer in memory, a swapped-out copy, a patch over a newer page, or a load still to be done;
 * realize() turns these into something usable and is the step before pixel access. Pages are
 * shared by reference count, so write modes first give the slot a page of its own. Busy marks and
 * locks keep a page in place while its buffer is in use, and the shared page cache supplies
 * buffers and keeps the lists. Changed pages are queued so that examine() can later turn uniform
 * ones back into solid pages and give up their buffers.
 */
#include "Image/Smart/SmartImagePage.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Base/ObjectPool.h"
#include "Image/Memory/ConstImg.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImagePageCache.h"
#include "PaintKernels/PaintNesting.h"
#include "PaintKernels/SpanKernels.h"

namespace {

SmartImagePageCache& cache() {
    return SmartImagePageCache::get();
}

// The next stamp touch() hands out. It starts at 1, which leaves 0 to mean a page that has not
// been touched.
uint32_t stampCounter = 1;

uint32_t* words(SmartImagePage* page) {
    return static_cast<uint32_t*>(page->data);
}
uint8_t* bytes(SmartImagePage* page) {
    return static_cast<uint8_t*>(page->data);
}

// Needs a page that already has a buffer. One-channel pages use the low byte of the value alone,
// so 0x1234 fills with 0x34.
void fillBuffer(SmartImagePage* page, uint32_t value) {
    if (page->channels == 4)
        fillWordPage(words(page), value);
    else
        std::memset(page->data, static_cast<int>(value & 0xff), SmartImagePage::kPixels);
}

// Returns false so that a check can report and fail in one statement. A null message sets the
// fault flag without printing.
bool fault(const char* message) {
    if (message != nullptr)
        std::printf("%s", message);
    SmartImageCache::setFault();
    return false;
}

}  // namespace

// Detects a stale pointer by its signature: destroy() overwrites the signature and leaves the
// release tag in stamp, which is the number printed here. A null page is a fault too, so callers
// that accept null test for it before calling.
bool SmartImagePage::valid(const SmartImagePage* page) {
    if (page != nullptr && page->signature == kValid)
        return true;
    if (page != nullptr)
        std::printf("Korvane: Invalid page -- Unrefed at %d (Sig - %8x)\n", static_cast<int>(page->stamp),
                    page->signature);
    return fault(nullptr);
}

// Builds the record in pool memory, so it must go back through destroy() and not through delete.
// Any channel count other than 4 becomes 1. The caller still has to give the page content and a
// state.
SmartImagePage* SmartImagePage::create(int32_t channels) {
    void* memory = omMemoryPageDataPool().allocate();
    if (memory == nullptr) {
        fault("KVD: Error: no memory for a page record\n");
        return nullptr;
    }
    auto* page = new (memory) SmartImagePage;
    page->channels = static_cast<uint8_t>(channels == 4 ? 4 : 1);
    // The shift turns a pixel count into bytes: 10 pixels are 10 << 2 = 40 bytes with four
    // channels and 10 bytes with one.
    page->pixelShift = channels == 4 ? 2 : 0;
    return page;
}

// Overwrites the slot without releasing what it held, so the caller must have released that first,
// as replaceWithSolid() does. The slot is null when no record could be had.
void SmartImagePage::newSolid(SmartImagePage** slot, uint32_t value, int32_t channels) {
    SmartImagePage* page = create(channels);
    if (page != nullptr) {
        page->solidValue = value;
        page->state = Solid;
    }
    *slot = page;
}

// Puts off reading the source until realize() needs the pixels. The reference taken on the source
// here is given back by whichever comes first: resolvePendingLoad(), dropContent() or destroy().
// The slot's old page is not released.
void SmartImagePage::newPendingLoad(SmartImagePage** slot, ilImage* source, int32_t x, int32_t y, int32_t channels) {
    SmartImagePage* page = create(channels);
    if (page != nullptr) {
        source->retain();
        page->pendingLoad = new SmartImagePendingLoad{kValid, source, x, y};
        page->state = PendingLoad;
    }
    *slot = page;
}

void SmartImagePage::assign(SmartImagePage** slot, SmartImagePage* page) {
    if (*slot == page) {
        return;  // the slot holds it already: releasing first could destroy it
    }
    // Counted before the old page goes, so that nothing torn down by the release can take the new
    // page with it.
    if (page != nullptr)
        ++page->refCount;
    release(slot, 1234001);
    *slot = page;
}

// Frees the page whatever its count, so callers must have settled that nobody holds or locks it;
// *slot must not be null. The tag differs between call sites and stays in stamp, where valid() can
// print it for a stale pointer.
void SmartImagePage::destroy(SmartImagePage** slot, uint32_t tag) {
    SmartImagePage* page = *slot;
    if (page->pendingLoad != nullptr) {
        page->pendingLoad->source->release();
        delete page->pendingLoad;
        page->pendingLoad = nullptr;
    }
    // The buffer goes back while the record is still intact; only afterwards is it marked as
    // freed.
    cache().releaseMemory(page, nullptr);
    page->state = Released;
    page->stamp = tag;
    page->signature = kFreed;
    page->data = nullptr;
    cache().releaseSwapSlot(page);
    page->~SmartImagePage();
    omMemoryPageDataPool().free(page);
    *slot = nullptr;
}

// Gives up the slot's reference and clears the slot, destroying the page when that was the last
// one and no lock is held. An invalid page is left alone, slot included.
void SmartImagePage::release(SmartImagePage** slot, uint32_t tag) {
    SmartImagePage* page = *slot;
    if (page == nullptr || !valid(page)) {
        return;
    }
    // A locked page outlives its last reference: with refCount 1 and a lock held, the count drops
    // to 0, the slot is cleared, and unlockAndRelease() later sees the zero count and destroys the
    // page.
    if (--page->refCount > 0 || page->locked != 0) {
        *slot = nullptr;
        return;
    }
    cache().removeFromScanList(page);
    if (page->lockCount > 0) {
        *slot = nullptr;
        return;
    }
    destroy(slot, tag);
}

// The mark sits on the page and not on the slot, so code that puts another page in the slot has to
// carry the mark over, as realize() does.
void SmartImagePage::beginUse(SmartImagePage** slot) {
    if (*slot != nullptr)
        ++(*slot)->busyCount;
}

// Does nothing at zero, so a surplus call cannot make the count negative.
void SmartImagePage::endUse(SmartImagePage** slot) {
    if (*slot != nullptr && (*slot)->busyCount > 0)
        --(*slot)->busyCount;
}

void SmartImagePage::touch(SmartImagePage* page) {
    // With the counter at 8, the page stamped 7 was touched last and needs no move. The test for 0
    // matters at the start, when the counter is 1 and an untouched page would otherwise look like
    // the latest.
    if (page->stamp + 1 == stampCounter && page->stamp != 0) {
        return;  // the most recently touched page already
    }
    page->stamp = stampCounter++;
    // Locked pages are kept in a different list, so only unlocked ones can move to the head here.
    if (page->state == InMemory && page->locked == 0)
        cache().moveToHead(page);
}

// Makes an independent page with the same content, for copy-on-write. Only solid and in-memory
// sources carry over their pixels; realize() brings a page into one of those states before calling
// this. Examining may turn the source itself solid.
SmartImagePage* SmartImagePage::copyOf(SmartImagePage* source) {
    if (source->scanFlag == 0 && paintOperationsInProgress.load(std::memory_order_relaxed) == 0)
        examine(source, nullptr, nullptr);  // a uniform source is copied as a solid page
    SmartImagePage* copy = create(source->channels);
    if (copy == nullptr) {
        return nullptr;
    }
    copy->copySource = source;
    copy->copied = 1;
    if (source->state == InMemory) {
        const bool wasLocked = source->locked != 0;
        // Finding a buffer for the copy may put pressure on the cache, and the lock keeps the
        // source's buffer off the LRU list until memcpy has read it. A lock that was already there
        // belongs to someone else and is left in place.
        if (!wasLocked)
            lock(source);
        cache().allocateBuffer(copy);
        if (copy->data != nullptr) {
            std::memcpy(copy->data, source->data, static_cast<size_t>(source->bufferBytes()));
        } else {
            // Without a buffer the copy still comes back usable, as a solid page of value 0, and
            // not as null.
            copy->state = Solid;
            copy->solidValue = 0;
        }
        if (!wasLocked)
            unlock(source);
    } else {
        copy->state = Solid;
        copy->solidValue = source->solidValue;
    }
    return copy;
}

// Makes the slot's page ready for the given mode. Read accepts a solid page as it is, while the
// other modes make the slot the sole holder of its page. The slot may point to a different page
// afterwards, so callers must read *slot again and not keep an older pointer.
void SmartImagePage::realize(SmartImagePage** slot, int32_t mode) {
    SmartImagePage* page = *slot;
    if (page == nullptr || !valid(page)) {
        return;
    }
    while (page->state == PendingLoad) {
        resolvePendingLoad(slot);
        // Still pending means that no buffer was found. Leaving here keeps the loop from spinning
        // on a load that cannot proceed.
        if (page->state == PendingLoad) {
            fault(nullptr);
            return;
        }
    }
    bool done = false;
    // The old pixels are not wanted in these two modes, so nothing is paged in or copied for them.
    // A locked page takes the general path below instead.
    if ((mode == Overwrite || mode == Replace) && page->locked == 0) {
        // The sole holder keeps the buffer it has. Its old pixels stay in it, so the caller must
        // write all it later relies on.
        if (page->refCount == 1 && page->state == InMemory) {
            cache().countHit();
            touch(page);
            done = true;
        } else {
            if (page->refCount == 1 && page->state == SwappedOut) {
                cache().releaseMemory(page, nullptr);
            } else if (page->refCount > 1) {
                // Other holders keep the old page and this slot gets an empty one. One busy mark
                // moves along with it, so that the caller's later endUse() finds a mark to take
                // off.
                SmartImagePage* fresh = create(page->channels);
                if (fresh == nullptr)
                    return;
                fresh->busyCount = page->busyCount > 0 ? 1 : 0;
                endUse(slot);
                release(slot, 1234005);
                *slot = page = fresh;
            } else if (page->state == InMemory) {
                cache().releaseMemory(page, nullptr);
            }
            // Replace stops at a solid 0 without a buffer; Overwrite goes on to get a buffer,
            // whose content is not set here.
            page->solidValue = 0;
            page->state = Solid;
            if (mode == Overwrite)
                cache().allocateBuffer(page);
            cache().countHit();
            done = true;
        }
    }
    if (!done) {
        switch (page->state) {
            case InMemory:
                cache().countHit();
                touch(page);
                break;
            // A page reduced to a patch by patchOver() is in this state as well.
            case SwappedOut:
                cache().pageIn(page);
                cache().countMiss();
                break;
            case Solid:
                // A shared solid page is not expanded here: it is first copied below, and only the
                // copy gets a buffer, so the other holders keep the cheap form.
                if (mode != Read && page->refCount == 1)
                    expandSolid(slot);
                break;
            case Invalid:
                fault("\nKVD: Error: Invalid page\n");
                return;
            case Freed:
                fault("\nKVD: Error: Freed page\n");
                return;
            case Unrealized:
                fault("\nKVD: Error: Unrealized page\n");
                return;
            case Released:
                fault("\nKVD: Error: Attempting to realize a zero refcount page!\n");
                return;
            default:
                fault(nullptr);
                return;
        }
        // Copy on write: the other holders keep the old page and its pixels. If no copy can be
        // made, the slot stays on the shared page and the change bookkeeping below is skipped.
        if (mode != Read && page->refCount > 1) {
            touch(page);
            SmartImagePage* copy = copyOf(page);
            if (copy == nullptr)
                return;
            const bool inUse = page->busyCount > 0;
            endUse(slot);
            release(slot, 1234006);
            *slot = page = copy;
            if (inUse)
                beginUse(slot);
            // The copy is solid when the source was, or when copyOf() found the source uniform,
            // and a writer needs a real buffer.
            if (page->state == Solid)
                expandSolid(slot);
        }
    }
    if (mode != Read) {
        if (page->state == InMemory) {
            // These describe the pixels as they were before the write that is about to come, so
            // they are reset now.
            page->alphaClass = 0;
            page->copied = 0;
            page->untouched = 0;
            markChanged(slot);
        }
        cache().releaseSwapSlot(page);  // a swap copy is stale now
    }
    if (page->state != InMemory && page->state != Solid)
        fault(nullptr);
}

// Locks do not nest: locked is a flag, and a second call while it is set returns at once, so a
// single unlock ends both. Code that locks for a while must therefore remember whether the page
// was locked already, as copyOf() and restoreFromPatch() do.
void SmartImagePage::lock(SmartImagePage* page) {
    if (page == nullptr || !valid(page) || page->locked != 0) {
        return;
    }
    page->locked = 255;
    // Moves the page out of reach of LRU eviction and takes it off the scan list, since a scan
    // could replace the buffer with a solid value while the lock holder uses it.
    if (page->lockCount == 0 && page->state == InMemory) {
        cache().removeFromLru(page);
        cache().addToLocked(page);
        cache().removeFromScanList(page);
    }
    ++page->lockCount;
}

void SmartImagePage::unlock(SmartImagePage* page) {
    if (page == nullptr || !valid(page) || page->locked == 0) {
        return;
    }
    if (--page->lockCount <= 0) {
        page->lockCount = 0;
        page->locked = 0;
        // A page that had no buffer when it was locked was not put in the locked list, so there
        // may be nothing to move back.
        if (page->list == 3) {
            cache().removeFromLocked(page);
            cache().addToLru(page);
        }
    }
}

// Unlocks and then finishes a release that release() had to leave open because of the lock. It
// does not drop a reference itself, and the slot is cleared only if the page is destroyed.
void SmartImagePage::unlockAndRelease(SmartImagePage** slot) {
    SmartImagePage* page = *slot;
    if (page == nullptr || !valid(page) || page->locked == 0) {
        return;
    }
    if (--page->lockCount <= 0) {
        page->lockCount = 0;
        page->locked = 0;
        if (page->list == 3)
            cache().removeFromLocked(page);
        if (page->state == InMemory) {
            // This flag value makes the page give up its buffer and turn solid with the solidValue
            // it holds; otherwise it goes back to the LRU list and is queued for a scan, because
            // the lock holder may have written to it.
            if (page->scanFlag == 255) {
                cache().releaseMemory(page, nullptr);
                page->state = Solid;
                page->scanFlag = 1;
            } else {
                cache().addToLru(page);
                markChanged(slot);
            }
        }
    }
    if (page->refCount <= 0 && page->lockCount == 0)
        destroy(slot, page->stamp);
}

// Reads without giving a solid page a buffer. One-channel pages return a value from 0 to 255, and
// a page that cannot be read gives 0 and sets the fault flag. Both x and y must lie in 0 to kSide
// - 1, as they are not checked.
uint32_t SmartImagePage::pixelAt(SmartImagePage** slot, int32_t x, int32_t y) {
    beginUse(slot);
    realize(slot, Read);
    SmartImagePage* page = *slot;
    uint32_t value = 0;
    const int32_t at = y * kSide + x;
    if (page != nullptr && page->state == InMemory && page->data != nullptr)
        value = page->channels == 4 ? words(page)[at] : bytes(page)[at];
    else if (page != nullptr && page->state == Solid)
        value = page->channels == 4 ? page->solidValue : page->solidValue & 0xff;
    else
        fault(nullptr);
    endUse(slot);
    return value;
}

// Change mode gives the slot its own in-memory page first, so other holders do not see the new
// pixel. With one channel only the low byte is stored: 0x1ff writes 0xff.
void SmartImagePage::setPixelAt(SmartImagePage** slot, uint32_t value, int32_t x, int32_t y) {
    beginUse(slot);
    realize(slot, Change);
    SmartImagePage* page = *slot;
    if (page != nullptr && page->state == InMemory && page->data != nullptr) {
        const int32_t at = y * kSide + x;
        if (page->channels == 4)
            words(page)[at] = value;
        else
            bytes(page)[at] = static_cast<uint8_t>(value);
    } else {
        fault(nullptr);
    }
    endUse(slot);
}

// Works on the page itself and makes no copy, so each slot sharing it sees the new value. While
// locked, the page keeps its buffer and that is filled instead, because the lock holder may be
// using it.
void SmartImagePage::fillSolid(SmartImagePage** slot, uint32_t value) {
    SmartImagePage* page = *slot;
    if (page == nullptr || !valid(page)) {
        return;
    }
    if (page->locked == 0) {
        if (page->state != Solid)
            dropContent(slot);
        page->solidValue = page->channels == 4 ? value : value & 0xff;
        page->state = Solid;
    } else if (page->state == InMemory && page->data != nullptr) {
        fillBuffer(page, value);
    }
}

// Leaves the page Unrealized, a state realize() reports as an error, so the caller must give it
// new content at once, as fillSolid() does. Locked pages are refused.
void SmartImagePage::dropContent(SmartImagePage** slot) {
    SmartImagePage* page = *slot;
    if (page == nullptr || !valid(page) || page->locked != 0) {
        fault(nullptr);
        return;
    }
    if (page->state == InMemory || page->state == SwappedOut) {
        cache().releaseMemory(page, nullptr);
        cache().releaseSwapSlot(page);
    } else if (page->state == PendingLoad) {
        page->pendingLoad->source->release();
        delete page->pendingLoad;
        page->pendingLoad = nullptr;
    }
    page->state = Unrealized;
}

// Unlike fillSolid(), this leaves the old page untouched for its other holders and puts a new one
// in the slot, moving one busy mark across.
void SmartImagePage::replaceWithSolid(SmartImagePage** slot, uint32_t value, int32_t channels) {
    const bool inUse = *slot != nullptr && (*slot)->busyCount > 0;
    if (inUse)
        endUse(slot);
    release(slot, 1234002);
    newSolid(slot, value, channels);
    if (inUse)
        beginUse(slot);
}

void SmartImagePage::expandSolid(SmartImagePage** slot) {
    SmartImagePage* page = *slot;
    if (page == nullptr || page->state != Solid) {
        return;
    }
    cache().allocateBuffer(page);
    if (page->data != nullptr)
        fillBuffer(page, page->solidValue);
}

// Forgets the cached alpha class and queues the page for a scan. A locked page is not queued;
// unlockAndRelease() calls this again once the lock is gone.
void SmartImagePage::markChanged(SmartImagePage** slot) {
    SmartImagePage* page = *slot;
    if (page == nullptr)
        return;
    page->alphaClass = 0;
    if (page->state == InMemory && page->locked == 0)
        cache().addToScanList(page);
}

namespace {

bool wholePage(const PageRect* region) {
    return region == nullptr || (region->x == 0 && region->y == 0 && region->width == SmartImagePage::kSide &&
                                 region->height == SmartImagePage::kSide);
}

// 1 when every alpha byte is 0, 2 when every one is 255, else 0.
int32_t classifyAlpha(const uint32_t* pixels) {
    // The first pixel decides which of the two classes is still possible. An alpha of 128 there
    // rules out both, and the answer is 0 without reading further.
    const uint32_t first = pixels[0] >> 24;
    if (first != 0 && first != 255)
        return 0;
    // A few scattered pixels reject most mixed pages cheaply. With 128 pixels to a row, 127, 16256
    // and 16383 are the other three corners and 8256 is row 64, column 64.
    constexpr int32_t quick[] = {127, 16256, 16383, 8256, 4160, 12352};
    for (int32_t i : quick) {
        if (pixels[i] >> 24 != first)
            return 0;
    }
    // Sixteen bytes at a time, 64 pixels without an early exit: all alpha bytes are 0 when their or is,
    // all are 255 when their and is.
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const auto at = [pixels](int32_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)); };
    static_assert(SmartImagePage::kPixels % 64 == 0);
    for (int32_t i = 0; i < SmartImagePage::kPixels; i += 64) {
        __m128i all = at(i);
        if (first == 0) {
            for (int32_t j = 4; j < 64; j += 4)
                all = _mm_or_si128(all, at(i + j));
            all = _mm_and_si128(all, alpha);
            // The mask has one bit for each of the 16 bytes, so 0xFFFF means that all of them
            // match. A single alpha of 1 in the block leaves a set bit after the ors and fails
            // this test.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_setzero_si128())) != 0xFFFF)
                return 0;
        } else {
            for (int32_t j = 4; j < 64; j += 4)
                all = _mm_and_si128(all, at(i + j));
            all = _mm_and_si128(all, alpha);
            // One alpha of 254 among 255s turns the combined byte into 254, which fails the
            // comparison.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, alpha)) != 0xFFFF)
                return 0;
        }
    }
    return first == 0 ? 1 : 2;
}

}  // namespace

// Tells whether the region holds a single value. For a whole page it also acts on the answer: a
// uniform one becomes solid and loses its buffer, and a mixed one gets its alpha class cached.
// False can also mean that the page was not looked at, being locked, lent out, not in memory or
// flagged against scanning.
bool SmartImagePage::examine(SmartImagePage* page, const PageRect* region, void** bufferOut) {
    if (page == nullptr || !valid(page)) {
        return false;
    }
    ++page->busyCount;
    bool uniform = false;
    if (page->state == Solid) {
        uniform = true;
    } else if (!wholePage(region)) {
        // Part of a page is only tested; its being uniform says nothing about the rest, so the
        // page keeps its buffer.
        if (page->state == InMemory && page->data != nullptr)
            uniform = page->channels == 4 ? isUniformPage32(words(page), region) != 0
                                          : isUniformPage8(bytes(page), region) != 0;
    } else if (page->scanFlag == 0) {
        if (page->state == InMemory && page->data != nullptr && page->locked == 0 && page->lentCount == 0) {
            const bool same =
                page->channels == 4 ? isUniformPage32(words(page), nullptr) != 0 : isUniformPage8(bytes(page), nullptr) != 0;
            if (same) {
                // Read before the release below, after which the buffer is no longer the page's.
                const uint32_t value = page->channels == 4 ? words(page)[0] : bytes(page)[0];
                cache().releaseMemory(page, bufferOut);
                cache().releaseSwapSlot(page);
                page->solidValue = value;
                page->state = Solid;
                uniform = true;
            } else {
                page->alphaClass = page->channels == 4 ? classifyAlpha(words(page)) : 0;
            }
        }
        // The page leaves the queue even if it could not be examined; markChanged() puts it back
        // after the next change.
        cache().removeFromScanList(page);
    }
    --page->busyCount;
    return uniform;
}

bool SmartImagePage::examinePage(SmartImagePage* page) {
    if (page != nullptr && page->lockCount > 0)
        return false;
    return examine(page, nullptr, nullptr);
}

// A null slot counts as uniform, a locked page as not uniform.
bool SmartImagePage::isUniformRegion(SmartImagePage** slot, const PageRect* region) {
    SmartImagePage* page = *slot;
    if (page == nullptr)
        return true;
    if (page->lockCount > 0)
        return false;
    return page->state == Solid || examine(page, region, nullptr);
}

// Here a locked page answers true, the opposite of isUniformRegion(), so the two cannot be
// swapped.
bool SmartImagePage::examineSlot(SmartImagePage** slot, const PageRect* region) {
    SmartImagePage* page = *slot;
    if (page == nullptr || page->lockCount > 0)
        return true;
    if (page->state != Solid)
        page->copySource = nullptr;
    return examine(page, region, nullptr);
}

// Uses the classes of classifyAlpha(): 1 all transparent, 2 all opaque, 0 mixed or unknown. An
// empty slot is transparent. With compute false only a cached class or a solid page gives an
// answer other than 0, and no pixels are read.
int32_t SmartImagePage::alphaClassOf(SmartImagePage** slot, const PageRect* region, bool compute) {
    SmartImagePage* page = *slot;
    if (page == nullptr)
        return 1;
    if (page->scanFlag != 0 || page->alphaClass != 0)
        return page->alphaClass;
    if (!compute && page->state != Solid)
        return 0;
    if (!wholePage(region))
        return 0;
    int32_t result = 0;
    if (page->state == Solid) {
        // A one-channel page's value is itself taken as the alpha: solid 255 gives class 2, and so
        // does 0xff102030 with four channels.
        const uint32_t a = page->channels == 4 ? page->solidValue >> 24 : page->solidValue & 0xff;
        result = a == 0 ? 1 : a == 255 ? 2 : 0;
    } else if (page->state == InMemory && page->channels == 4 && page->data != nullptr) {
        result = classifyAlpha(words(page));
    }
    page->alphaClass = result;
    return result;
}

namespace {

// 0 no colour byte above alpha; 1 at most 2 above; 3 above with every alpha 0; else 2.
int32_t checkPremultiplied(const uint32_t* pixels, int64_t count) {
    uint32_t largestExcess = 0, largestAlpha = 0;
    bool any = false;
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i], a = p >> 24;
        largestAlpha = std::max(largestAlpha, a);
        for (int k = 0; k < 3; ++k) {
            const uint32_t c = (p >> (8 * k)) & 0xff;
            if (c > a) {
                any = true;
                largestExcess = std::max(largestExcess, c - a);
            }
        }
    }
    if (!any)
        return 0;
    // Tested before the alpha-0 case, so 0x00010101 gives 1 and not 3. Likewise 0x80828080 exceeds
    // its alpha of 128 by 2 and gives 1, while 0x80ff0000 exceeds it by 127 and gives 2.
    if (largestExcess <= 2)
        return 1;
    return largestAlpha == 0 ? 3 : 2;
}

// The kinds are repairs, not results of checkPremultiplied(): 1 makes pixels opaque, 2 raises
// alpha to the largest colour byte, 3 multiplies the colours by alpha. Kind 2 turns 0x80828080
// into 0x82828080.
void fixPremultiplied(uint32_t* pixels, int64_t count, int32_t kind) {
    for (int64_t i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        const uint32_t a = p >> 24;
        if (kind == 1) {
            p |= 0xff000000u;
        } else if (kind == 2) {
            uint32_t m = a;
            for (int k = 0; k < 3; ++k)
                m = std::max(m, (p >> (8 * k)) & 0xff);
            p = (p & 0x00ffffffu) | (m << 24);
        } else if (kind == 3) {
            uint32_t out = a << 24;
            for (int k = 0; k < 3; ++k) {
                const float c = static_cast<float>((p >> (8 * k)) & 0xff);
                // Both bytes are scaled to 0 to 1, multiplied and scaled back, and the cast drops
                // the fraction: colour 200 with alpha 128 gives about 100.4 and is stored as 100.
                const float v = c * 0.003921569f * static_cast<float>(a) * 0.003921569f * 255.0f;
                out |= static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)) << (8 * k);
            }
            p = out;
        }
        pixels[i] = p;
    }
}

}  // namespace

// Looks only at content that is at hand. A swapped-out or pending page gives 0, the same as one in
// order, so realize the page first if the answer matters.
int32_t SmartImagePage::premultiplyCheck(SmartImagePage** slot) {
    SmartImagePage* page = *slot;
    if (page == nullptr || page->channels != 4)
        return 0;
    if (page->state == InMemory && page->data != nullptr)
        return checkPremultiplied(words(page), kPixels);
    if (page->state == Solid)
        return checkPremultiplied(&page->solidValue, 1);
    return 0;
}

// The kind is one of fixPremultiplied()'s, so a result of premultiplyCheck() must be translated
// first, as normalizePixels() does. The page is changed in place, without a copy for this slot.
void SmartImagePage::normalizeAlpha(SmartImagePage** slot, int32_t kind) {
    SmartImagePage* page = *slot;
    if (page == nullptr || page->channels != 4 || kind < 1 || kind > 3)
        return;
    if (page->state == Solid) {
        fixPremultiplied(&page->solidValue, 1, kind);
    } else if (page->state == InMemory && page->data != nullptr) {
        fixPremultiplied(words(page), kPixels, kind);
        markChanged(slot);
    } else {
        fault(nullptr);
    }
}

void SmartImagePage::normalizePixels(uint32_t* pixels, int64_t count) {
    // A small excess is met by raising alpha, a large one by multiplying the colours, and colours
    // with alpha 0 throughout by making the pixels opaque.
    switch (checkPremultiplied(pixels, count)) {
        case 1: fixPremultiplied(pixels, count, 2); break;
        case 2: fixPremultiplied(pixels, count, 3); break;
        case 3: fixPremultiplied(pixels, count, 1); break;
        default: break;
    }
}

// Here x and y are the image position of the page's top left corner. Without a config the data is
// described as interleaved bytes with the page's own channel count. The result stays
// ilStatusBadInput if the page has neither a buffer nor a solid value.
int32_t SmartImagePage::copyToImage(SmartImagePage** slot, ilImage* image, int32_t x, int32_t y,
                                    const ilPixelLayout* config) {
    beginUse(slot);
    realize(slot, Read);
    SmartImagePage* page = *slot;
    int32_t result = ilStatusBadInput;
    if (page != nullptr && page->state == InMemory && page->data != nullptr) {
        ilPixelLayout layout;
        ilPixelLayout::init(layout, ilUChar, ilInterleaved, page->channels, nullptr, 0, 0, 0);
        result = image->setTile(x, y, 0, kSide, kSide, 1, page->data, x, y, 0, kSide, kSide, 1,
                                config != nullptr ? config : &layout);
    } else if (page != nullptr && page->state == Solid) {
        ilPixelLayout layout;
        ilPixelLayout::init(layout, ilUChar, ilInterleaved, page->channels, nullptr, 0, 0, 0);
        // A solid page is written as a fill from its one value, which saves giving it a buffer
        // just for the copy.
        result = image->fillTile(x, y, 0, kSide, kSide, 1, &page->solidValue, config != nullptr ? config : &layout,
                                 nullptr);
    }
    endUse(slot);
    return result;
}

// Reads the source tile into a new buffer and gives up the load record. If no buffer is found, the
// record and its source reference are kept, so a later call can try again.
void SmartImagePage::resolvePendingLoad(SmartImagePage** slot) {
    SmartImagePage* page = *slot;
    if (page == nullptr || page->state != PendingLoad || page->pendingLoad == nullptr) {
        return;
    }
    SmartImagePendingLoad* load = page->pendingLoad;
    cache().allocateBuffer(page);
    if (page->data == nullptr) {
        return;
    }
    ilPixelLayout layout;
    ilPixelLayout::init(layout, ilUChar, ilInterleaved, page->channels, nullptr, 0, 0, 0);
    load->source->getTile(load->x, load->y, 0, kSide, kSide, 1, page->data, load->x, load->y, 0, kSide, kSide, 1,
                          &layout);
    load->source->release();
    delete load;
    page->pendingLoad = nullptr;
    markChanged(slot);
}

// ---- SmartImagePageView -----------------------------------------------------------------------------------

SmartImagePageView::~SmartImagePageView() {
    // Both images were retained in bind(), and the private buffer came from malloc(); each may
    // still be null if it was not needed.
    if (wrapper != nullptr)
        wrapper->release();
    if (constant != nullptr)
        constant->release();
    std::free(privateBuffer);
}

// Gives an image to access the page through, or null if there is none. The view keeps the
// reference, so the image is good only until the next bind() or the view's end. Realizing may
// change *pageSlot.
ilImage* SmartImagePageView::bind(SmartImagePage** pageSlot, int32_t mode, bool writable) {
    slot = pageSlot;
    SmartImagePage::realize(slot, mode);
    SmartImagePage* page = *slot;
    current = nullptr;
    backed = false;
    if (page == nullptr)
        return nullptr;
    void* pixels = nullptr;
    if (page->state == InMemory) {
        pixels = page->data;
    } else if (page->state == Solid && writable) {
        // Room for four channels, so the same buffer serves pages of either kind on later binds.
        // It is refilled each time, and writes to it leave the page itself solid.
        if (privateBuffer == nullptr)
            privateBuffer = std::malloc(SmartImagePage::kPixels * 4);
        if (privateBuffer != nullptr) {
            if (page->channels == 4)
                fillWordPage(static_cast<uint32_t*>(privateBuffer), page->solidValue);
            else
                std::memset(privateBuffer, static_cast<int>(page->solidValue & 0xff), SmartImagePage::kPixels);
            pixels = privateBuffer;
        }
    }
    if (pixels != nullptr) {
        // The channel count is fixed when the wrapper is made; with the same count it is just
        // pointed at the new pixels.
        if (wrapper == nullptr || wrapper->size.c != page->channels) {
            if (wrapper != nullptr)
                wrapper->release();
            wrapper = new ilKVMemoryImg(pixels, SmartImagePage::kSide, SmartImagePage::kSide, 1, page->channels, ilUChar,
                                        ilInterleaved);
            wrapper->retain();
        } else {
            wrapper->useMemory(pixels);
        }
        current = wrapper;
        backed = true;
        return current;
    }
    // Reached for a read-only bind of a solid page, and for a writable one when no private buffer
    // could be had; backed stays false in both cases.
    if (page->state == Solid) {
        if (constant != nullptr)
            constant->release();
        uint8_t value[4];
        std::memcpy(value, &page->solidValue, 4);
        constant = new ilConstImg(ilPixel(ilUChar, page->channels, value));
        constant->retain();
        current = constant;
    }
    return current;
}

// ---- patches ------------------------------------------------------------------------------------------------

// What an older version of a page keeps of its own: for each row of [firstRow, firstRow + rowCount) the span
// [from, to) of pixels that differ from the newer page, packed after the rows' spans. The rest of the page
// reads as the newer page, itself possibly patched over a still newer one.
struct SmartImagePagePatch {
    SmartImagePage* newer = nullptr;  // one reference
    int64_t bytes = 0;                // the whole allocation
    int32_t firstRow = 0;
    int32_t rowCount = 0;

    uint8_t* spans() { return reinterpret_cast<uint8_t*>(this + 1); }
    // Two bytes for each row come first, so with 10 rows the pixels start 20 bytes after the
    // spans. The position depends on rowCount, which must be set before this is called.
    uint8_t* pixels() { return spans() + 2 * rowCount; }
    // Puts the kept pixels over a buffer holding the newer page's.
    void applyTo(uint8_t* buffer, int32_t shift) {
        // The kept pixels have no offsets of their own, so rows must be walked in order. With
        // 128-pixel rows, firstRow 5, r 2, span [10, 14) and shift 2, 16 bytes go to offset (7 *
        // 128 + 10) * 4 = 3624. An unchanged row has span [0, 0) and copies nothing.
        const uint8_t* span = spans();
        const uint8_t* from = pixels();
        for (int32_t r = 0; r < rowCount; ++r, span += 2) {
            const size_t length = static_cast<size_t>(span[1] - span[0]) << shift;
            std::memcpy(buffer + ((static_cast<size_t>(firstRow + r) * SmartImagePage::kSide + span[0]) << shift), from,
                        length);
            from += length;
        }
    }
};

namespace {

// Patches come from pools of a few sizes, each at most half again the one below: a dropped history frees
// them by the thousand, and a pooled slot goes back without the heap merging it with its neighbours. The
// slots stay with the pools for the next strokes' patches.
constexpr int32_t kPatchSizes[] = {128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384};
constexpr int32_t kPatchClasses = static_cast<int32_t>(sizeof(kPatchSizes) / sizeof(kPatchSizes[0]));

// Finds the smallest size that fits: 200 bytes give index 2, the 256-byte pool. An exact pool size
// maps to its own index, which is how dropPatch() finds the pool again.
int32_t patchClass(int64_t bytes) {
    int32_t i = 0;
    while (i < kPatchClasses && kPatchSizes[i] < bytes)
        ++i;
    return i;  // kPatchClasses: larger than any pool's
}

// Makes each pool on first use and keeps it. The index must be below kPatchClasses, so the result
// of patchClass() has to be checked first.
PCoreObjectPool& patchPool(int32_t index) {
    static PCoreObjectPool* pools[kPatchClasses] = {};
    if (pools[index] == nullptr) {
        const auto size = static_cast<uint64_t>(kPatchSizes[index]);
        pools[index] = new PCoreObjectPool(size, std::max<uint64_t>(4, 65536 / size));
    }
    return *pools[index];
}

}  // namespace

// The patch is asked first because a patched page is also SwappedOut and would otherwise count as
// a full buffer.
int64_t SmartImagePage::heldBytes() const {
    if (patch != nullptr)
        return patch->bytes;
    return state == InMemory || state == SwappedOut ? bufferBytes() : 0;
}

namespace {

// True only if nobody can be relying on the page's buffer, so it may be taken away.
bool idleInMemory(const SmartImagePage* page) {
    return page->state == InMemory && page->data != nullptr && page->locked == 0 && page->lockCount == 0 &&
           page->busyCount == 0 && page->lentCount == 0 && page->handOutCount == 0 && page->patch == nullptr;
}

bool samePixel(const uint8_t* a, const uint8_t* b, int32_t shift) {
    if (shift == 0)
        return *a == *b;
    uint32_t p, q;
    std::memcpy(&p, a, 4);
    std::memcpy(&q, b, 4);
    return p == q;
}

}  // namespace

// Replaces the older page's buffer by a patch holding just its differences from the newer page. A
// false return leaves both pages as they were. Equal pages give a patch with no rows at all.
bool SmartImagePage::patchOver(SmartImagePage* older, SmartImagePage* newer) {
    if (older == nullptr || newer == nullptr || older == newer || !valid(older) || !valid(newer)) {
        return false;
    }
    if (!idleInMemory(older) || newer->state != InMemory || newer->data == nullptr || older->channels != newer->channels) {
        return false;
    }
    const int32_t shift = older->pixelShift;
    const size_t rowBytes = static_cast<size_t>(kSide) << shift;
    const uint8_t* a = bytes(older);
    const uint8_t* b = bytes(newer);
    uint8_t from[kSide], to[kSide];
    int32_t first = -1, last = -1;
    int64_t kept = 0;
    for (int32_t y = 0; y < kSide; ++y) {
        const uint8_t* rowA = a + static_cast<size_t>(y) * rowBytes;
        const uint8_t* rowB = b + static_cast<size_t>(y) * rowBytes;
        from[y] = to[y] = 0;
        if (std::memcmp(rowA, rowB, rowBytes) == 0)
            continue;
        // Neither loop needs a bound, as memcmp has just found a difference to stop at. If only
        // pixels 10 and 13 differ, the span is [10, 14) and the two equal pixels between are kept
        // as well.
        int32_t left = 0, right = kSide;
        while (samePixel(rowA + (left << shift), rowB + (left << shift), shift))
            ++left;
        while (samePixel(rowA + ((right - 1) << shift), rowB + ((right - 1) << shift), shift))
            --right;
        from[y] = static_cast<uint8_t>(left);
        to[y] = static_cast<uint8_t>(right);
        kept += right - left;
        first = first < 0 ? y : first;
        last = y;
    }
    const int32_t rows = first < 0 ? 0 : last - first + 1;
    // With 8-byte pointers the header is 24 bytes, so ten rows of 20 pixels in four channels need
    // 24 + 20 + 800 = 844 bytes and take a 1024-byte slot.
    const int64_t needed = static_cast<int64_t>(sizeof(SmartImagePagePatch)) + 2 * rows + (kept << shift);
    const int32_t sizeClass = patchClass(needed);
    if (needed > older->bufferBytes() / 4 || sizeClass >= kPatchClasses) {
        return false;  // too much of it differs for a patch to be worth its reading
    }
    void* memory = patchPool(sizeClass).allocate();
    if (memory == nullptr) {
        return false;
    }
    // The size of the whole slot is recorded, not the bytes needed, so that patchBytes goes down
    // by what it went up.
    const int64_t size = kPatchSizes[sizeClass];
    auto* patch = new (memory) SmartImagePagePatch;
    patch->bytes = size;
    patch->firstRow = first < 0 ? 0 : first;
    patch->rowCount = rows;
    uint8_t* span = patch->spans();
    uint8_t* out = patch->pixels();
    for (int32_t r = 0; r < rows; ++r, span += 2) {
        const int32_t y = patch->firstRow + r;
        span[0] = from[y];
        span[1] = to[y];
        const size_t length = static_cast<size_t>(to[y] - from[y]) << shift;
        std::memcpy(out, a + static_cast<size_t>(y) * rowBytes + (static_cast<size_t>(from[y]) << shift), length);
        out += length;
    }
    // Only now may the buffer go, since the kept pixels have been copied out of it.
    cache().releaseMemory(older, nullptr);
    cache().releaseSwapSlot(older);
    // Besides keeping the newer page alive, the extra reference makes realize() see it as shared,
    // so a writer gets a copy and the pixels this patch depends on stay as they are.
    ++newer->refCount;
    patch->newer = newer;
    older->patch = patch;
    older->state = SwappedOut;
    cache().patchBytes += static_cast<uint64_t>(size);
    return true;
}

// Gives a patched page its full buffer again. Only this page is rebuilt; those between it and the
// base keep their patches.
void SmartImagePage::restoreFromPatch(SmartImagePage* page) {
    if (page == nullptr || !valid(page) || page->patch == nullptr || page->state != SwappedOut) {
        return;
    }
    // The first page down the chain that holds its pixels itself; the patches on the way are put over its
    // pixels from the newest to this page's own.
    std::vector<SmartImagePage*> chain;
    SmartImagePage* base = page;
    // If A is patched over B and B over C, the chain becomes A, B and the base is C.
    while (base->patch != nullptr) {
        chain.push_back(base);
        base = base->patch->newer;
    }
    SmartImagePage* baseSlot = base;
    beginUse(&baseSlot);  // no eviction takes it while the buffer below is found
    realize(&baseSlot, Read);
    const bool wasLocked = base->locked != 0;
    if (!wasLocked)
        lock(base);  // nor does a scan turn it solid
    page->state = Freed;
    cache().allocateBuffer(page);
    if (page->data == nullptr) {
        page->state = SwappedOut;  // no memory: the pixels stay in the patch
    } else {
        if (base->state == InMemory && base->data != nullptr) {
            std::memcpy(page->data, base->data, static_cast<size_t>(page->bufferBytes()));
        } else {
            if (base->state != Solid)
                fault(nullptr);
            fillBuffer(page, base->solidValue);
        }
        // Counts down without the unsigned index passing below 0. In the example above B's patch
        // goes on first and then A's, because A's spans were taken against B's finished pixels.
        for (size_t i = chain.size(); i-- > 0;)
            chain[i]->patch->applyTo(bytes(page), page->pixelShift);
    }
    if (!wasLocked)
        unlock(base);
    endUse(&baseSlot);
    // Last of all, because dropping the patch may destroy the base, which has to be unlocked and
    // out of use by then. If no buffer was found the patch stays, being the only record of the
    // pixels.
    if (page->data != nullptr)
        dropPatch(page);
}

// The pointer is lent without a reference, and is good only as long as the patch exists.
const SmartImagePage* SmartImagePage::patchedOver(const SmartImagePage* page) {
    return page != nullptr && page->patch != nullptr ? page->patch->newer : nullptr;
}

// Frees the page's patch and gives up its reference to the newer page, following the chain as far
// as pages die with it. The page's own pixels are lost unless it has a buffer again.
void SmartImagePage::dropPatch(SmartImagePage* page) {
    SmartImagePagePatch* patch = page != nullptr ? page->patch : nullptr;
    if (patch == nullptr) {
        return;
    }
    page->patch = nullptr;
    while (patch != nullptr) {
        // Pointer and size are read before the patch goes back to its pool.
        SmartImagePage* newer = patch->newer;
        cache().patchBytes -= static_cast<uint64_t>(patch->bytes);
        const int32_t sizeClass = patchClass(patch->bytes);
        patch->~SmartImagePagePatch();
        patchPool(sizeClass).free(patch);
        patch = nullptr;
        // The patch's reference, released as release() would; a newer page that goes with it hands on its
        // own patch here instead of through a nested release, chains being as long as a history.
        if (newer == nullptr || !valid(newer) || --newer->refCount > 0 || newer->locked != 0) {
            break;
        }
        cache().removeFromScanList(newer);
        if (newer->lockCount > 0) {
            break;
        }
        patch = newer->patch;
        // Taken off the page before destroy(), so that the loop alone frees it on its next round.
        // If A's patch held the last reference to B, B goes here and its patch over C follows.
        newer->patch = nullptr;
        destroy(&newer, 1234007);
    }
}

static_assert(sizeof(SmartImagePage) <= 136, "page records come from the 136-byte page-record pool");
