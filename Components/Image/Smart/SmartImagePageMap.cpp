/*
 * Keeps an image's pixels in shared, reference-counted pages of 128 x 128 pixels, whose slots are
 * grouped in blocks of 16 x 16. A slot stays empty until its page is asked for; it then takes the
 * owner's source page or the shared fill page. Before a page changes the owner is told, so that
 * copies can take the old one, and a write to a shared page goes to a fresh copy. Shrinking the
 * bounds drops or refills the pages outside. The last slot found is remembered, so code that
 * empties slots has to forget it too.
 */
#include "Image/Smart/SmartImagePageMap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Image/Base/Image.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"
#include "Image/Smart/SwapFile.h"

// Rounds the origin down and the far edge up to whole pages. With x = 130 and nx = 10 the origin
// becomes 128 and the width (130 + 10 - 128 + 127) & ~127 = 128. An empty box that starts off a
// page edge still comes out one page wide, while one on a page edge stays empty.
ilTile alignToPages(const ilTile& box) {
    ilTile out = box;
    out.x = floorToPage(box.x);
    out.y = floorToPage(box.y);
    out.nx = static_cast<int32_t>((int64_t{box.x} + box.nx - out.x + 127) & ~int64_t{127});
    out.ny = static_cast<int32_t>((int64_t{box.y} + box.ny - out.y + 127) & ~int64_t{127});
    return out;
}

// Returns true when any of the four values changed, which includes a negative length being turned
// into 0.
bool clampToAddressable(int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    // Clipped, never moved: the part of the box outside the square is dropped, and a box wholly outside
    // becomes empty at the nearest edge.
    const int32_t ox = x, oy = y, ow = w, oh = h;
    const auto clip = [](int32_t& start, int32_t& length) {
        // The end is taken from the unclipped start, in 64 bits; clipping the start first would
        // move the box instead of cutting it. A span starting 10 below the upper limit with length
        // 50 ends at the limit and keeps length 10.
        const int64_t end =
            std::clamp<int64_t>(int64_t{start} + std::max(length, 0), -kAddressLimit, kAddressLimit);
        start = std::clamp(start, -kAddressLimit, kAddressLimit);
        length = static_cast<int32_t>(std::max<int64_t>(end - start, 0));
    };
    clip(x, w);
    clip(y, h);
    return x != ox || y != oy || w != ow || h != oh;
}

// Grows the span [start, start + length) to the smallest one that also holds [s, s + l), gaps
// included: 0, 10 joined with 20, 5 gives 0, 25. An empty span adds nothing, wherever it starts.
void spanUnion(int32_t& start, int32_t& length, int32_t s, int32_t l) {
    if (l <= 0) {
        return;
    }
    if (length <= 0) {
        start = s;
        length = l;
        return;
    }
    // Must come before start is overwritten, as the old start is part of the sum.
    const int64_t end = std::max(int64_t{start} + length, int64_t{s} + l);
    start = std::min(start, s);
    // Two spans far apart can be longer together than 32 bits hold, so the length stops at
    // INT32_MAX.
    length = static_cast<int32_t>(std::min<int64_t>(end - start, INT32_MAX));
}

namespace {

// Boxes are half-open, so two that only share an edge do not meet, and an empty box meets nothing.
// The sums are made in 64 bits because an origin plus a size can exceed 32.
bool intersects(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw, int32_t bh) {
    return aw > 0 && ah > 0 && bw > 0 && bh > 0 && int64_t{ax} < int64_t{bx} + bw && int64_t{bx} < int64_t{ax} + aw &&
           int64_t{ay} < int64_t{by} + bh && int64_t{by} < int64_t{ay} + ah;
}

// Unlike intersects, this has no test for empty boxes: an empty first box counts as inside when
// its origin and end lie within the second.
bool inside(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw, int32_t bh) {
    return ax >= bx && ay >= by && int64_t{ax} + aw <= int64_t{bx} + bw && int64_t{ay} + ah <= int64_t{by} + bh;
}

// Both limits are themselves accepted. Callers that pass a page test its origin, not its far
// corner.
bool addressable(int32_t x, int32_t y) {
    return x >= -kAddressLimit && x <= kAddressLimit && y >= -kAddressLimit && y <= kAddressLimit;
}

}  // namespace

SmartImagePageMap::~SmartImagePageMap() {
    // destroy changes the signature, so a map already destroyed by hand is not taken down a second
    // time here.
    if (signature == kValid)
        destroy();
}

bool SmartImagePageMap::valid() const {
    // Both signatures have to match; a mismatch raises the fault flag, and the caller is left to
    // back out without touching the slots.
    if (signature == kValid && signature2 == kValid)
        return true;
    SmartImageCache::setFault();
    return false;
}

// Pointers are overwritten here without releasing what they held, so a map that already holds
// pages has to go through destroy first. A channel count other than 1 or 4 raises the fault flag
// and is then treated as 4.
void SmartImagePageMap::init(int32_t channelCount, Owner* mapOwner) {
    SmartImageLock hold;
    signature = signature2 = kValid;
    boundsX = boundsY = boundsW = boundsH = 0;
    // All bits set: 0xffffffff for four channels, 0xff once masked for one.
    fillValue = -1;
    lastBlock = nullptr;
    lastPageSlot = nullptr;
    if (channelCount != 1 && channelCount != 4)
        SmartImageCache::setFault();
    channels = static_cast<uint8_t>(channelCount == 1 ? 1 : 4);
    pixelShift = channels == 4 ? 2 : 0;
    owner = mapOwner;
    ownFill = nullptr;
    fillSlot = &ownFill;
    SmartImagePage::newSolid(fillSlot, static_cast<uint32_t>(fillValue), channels);
    if (*fillSlot != nullptr)
        ++(*fillSlot)->refCount;  // the map holds two references
    firstBlock = Block{};
}

// Empties the slots from usedFrom up to but not including usedTo. Slots outside that range are not
// looked at, so a slot that is given a page has to lie within it.
void SmartImagePageMap::releaseBlock(Block& block, uint32_t tag) {
    // Most slots of a link in a long chain hold pages shared with the links around it: dropping such a
    // reference is a decrement, done here so that dropping a long history stays a tight loop.
    for (int32_t i = block.usedFrom; i < block.usedTo; ++i) {
        SmartImagePage*& slot = block.pageSlots[i];
        SmartImagePage* page = slot;
        if (page == nullptr)
            continue;
        // Only a reference that is not the last may be dropped by hand; the last one goes through
        // release, which has the page itself to deal with.
        if (page->signature == SmartImagePage::kValid && page->refCount > 1) {
            --page->refCount;
            slot = nullptr;
            continue;
        }
        SmartImagePage::release(&slot, tag);
    }
}

void SmartImagePageMap::destroy() {
    SmartImageLock hold;
    if (!valid()) {
        return;
    }
    for (Block* b = firstBlock.next; b != nullptr;) {
        // Read before the block is deleted, as the link lives inside it.
        Block* next = b->next;
        releaseBlock(*b, 1234007);
        delete b;
        b = next;
    }
    firstBlock.next = nullptr;
    if (fillSlot != nullptr) {
        // The pointer is kept across the first release so that it can be put back for the second:
        // init took two references. Slots of the embedded block may still show the fill page here,
        // and their own references are dropped further down.
        SmartImagePage* fill = *fillSlot;
        SmartImagePage::release(fillSlot, 1234008);
        *fillSlot = fill != nullptr && fill->signature == SmartImagePage::kValid ? fill : nullptr;
        SmartImagePage::release(fillSlot, 1234009);
        fillSlot = nullptr;
    }
    if (outOfRangeSlot != nullptr) {
        SmartImagePage::release(outOfRangeSlot, 1234010);
        delete outOfRangeSlot;
        outOfRangeSlot = nullptr;
    }
    signature = signature2 = kFreed;
    releaseBlock(firstBlock, 1234007);
    lastBlock = nullptr;
    lastPageSlot = nullptr;
}

// Fills an empty slot from the source at the same coordinates. A source with a page map of its own
// lends its page by reference, without copying pixels; any other source gets a page that is loaded
// later. The owner must not be null, which pageAt ensures by looking for a source only when there
// is one.
void SmartImagePageMap::createFromSource(SmartImagePage** slot, ilImage* source, int32_t x, int32_t y) {
    SmartImagePage::release(slot, 1234099);
    if (SmartImagePageMap* sourceMap = owner->smartMapOf(source)) {
        // Pages can be shared only whole, so the position has to be a page origin. Otherwise the
        // slot is left released and the fault flag is raised.
        if (floorToPage(x) != x || floorToPage(y) != y) {
            SmartImageCache::setFault();
            return;
        }
        SmartImagePage::assign(slot, *sourceMap->sharedSlot(x, y));
        return;
    }
    source->validate();
    SmartImagePage::newPendingLoad(slot, source, x, y, source->size.c == 1 ? 1 : 4);
}

// Finds the slot for the page whose origin is (x, y), making the slot and its page when needed.
// With create set, the caller is about to write: the owner is told first, and a place outside the
// bounds gets a slot of its own instead of the shared fill slot.
SmartImagePage** SmartImagePageMap::pageAt(int32_t x, int32_t y, bool create) {
    SmartImageLock hold;
    if (!valid()) {
        return fillSlot;
    }
    const bool inBounds = intersects(x, y, 128, 128, boundsX, boundsY, boundsW, boundsH);
    // Reads outside the bounds share one slot and do not touch lastPageSlot, so callers that
    // compute an offset from lastPageX and lastPageY must check which slot they got.
    if (!create && !inBounds) {
        return fillSlot;
    }
    if (!addressable(x, y)) {
        // There is one such slot and it is replaced at each request, so a slot returned from here
        // is good only until the next request beyond the plane.
        if (outOfRangeSlot != nullptr) {
            SmartImagePage::release(outOfRangeSlot, 1234011);
            delete outOfRangeSlot;
        }
        outOfRangeSlot = new SmartImagePage*(nullptr);
        SmartImagePage::newSolid(outOfRangeSlot, static_cast<uint32_t>(fillValue), channels);
        return outOfRangeSlot;
    }
    // The remembered slot is used only while it still holds a valid page. An emptied one falls
    // through to the full path, which fills it again.
    if (lastPageSlot != nullptr && lastPageX == x && lastPageY == y && *lastPageSlot != nullptr &&
        (*lastPageSlot)->signature == SmartImagePage::kValid) {
        if (create)
            changing(x, y, lastPageSlot);
        return lastPageSlot;
    }
    ilImage* source = nullptr;
    // The source counts only where the page lies in the bounds and also touches the source region;
    // elsewhere the page starts as fill.
    if (owner != nullptr && inBounds) {
        if (ilImage* candidate = owner->pageSource()) {
            const ilTile region = owner->pageSourceRegion();
            if (intersects(x, y, 128, 128, region.x, region.y, region.nx, region.ny))
                source = candidate;
        }
    }
    SmartImagePage** slot = blockFor(x, y)->slotFor(x, y);
    // The fill page is shared by reference, so a page nobody has written costs a slot but no pixel
    // buffer.
    if (*slot == nullptr) {
        if (source != nullptr)
            createFromSource(slot, source, x, y);
        else
            SmartImagePage::assign(slot, *fillSlot);
    }
    lastPageSlot = slot;
    lastPageX = x;
    lastPageY = y;
    if (*slot == nullptr || !SmartImagePage::valid(*slot) || (*slot)->state == Invalid)
        SmartImageCache::setFault();
    else if (create)
        changing(x, y, slot);
    return slot;
}

SmartImagePageMap* SmartImagePageMap::answeringMap(int32_t x, int32_t y) {
    // Iterative, and the maps passed keep their empty slots: a chain of undo links thousands deep must
    // neither recurse that deep nor leave a reference to every page read in every link, which would make
    // dropping the chain cost its length times the pages read. A link with an empty slot shows its
    // source's page as it is now, so leaving the slot empty shows the same pixels.
    SmartImagePageMap* map = this;
    for (;;) {
        if (!map->valid() || !addressable(x, y) || map->owner == nullptr ||
            !intersects(x, y, 128, 128, map->boundsX, map->boundsY, map->boundsW, map->boundsH)) {
            return map;
        }
        SmartImagePage** held = map->existingSlot(x, y);
        // The first map that holds the page wins. If C copies B and B copies A, and only A has the
        // page, C and B are passed over and A answers.
        if (held != nullptr && *held != nullptr) {
            return map;
        }
        ilImage* source = map->owner->pageSource();
        SmartImagePageMap* next = source != nullptr ? map->owner->smartMapOf(source) : nullptr;
        const ilTile region = map->owner->pageSourceRegion();
        // The walk also ends where the source has no page map, is this same map or does not cover
        // the page. The map reached then answers by itself, from a load or with its fill.
        if (next == nullptr || next == map || !intersects(x, y, 128, 128, region.x, region.y, region.nx, region.ny)) {
            return map;
        }
        map = next;
    }
}

// Only the map at the end of the chain can get its slot filled by this call; those passed on the
// way stay as they were.
SmartImagePage** SmartImagePageMap::sharedSlot(int32_t x, int32_t y) {
    return answeringMap(x, y)->pageAt(x, y, false);
}

// Looks along the chain without creating, loading or sharing anything. Null means that the place
// shows fill or has not been read yet. The pointer comes without a reference of its own.
SmartImagePage* SmartImagePageMap::pageSeenAt(int32_t x, int32_t y) {
    SmartImageLock hold;
    SmartImagePageMap* map = answeringMap(x, y);
    if (!map->valid() || !addressable(x, y) ||
        !intersects(x, y, 128, 128, map->boundsX, map->boundsY, map->boundsW, map->boundsH)) {
        return nullptr;
    }
    SmartImagePage** held = map->existingSlot(x, y);
    return held != nullptr ? *held : nullptr;
}

// Searches this map's blocks and makes none. Null means no block covers the place; a slot that is
// returned can still be empty.
SmartImagePage** SmartImagePageMap::existingSlot(int32_t x, int32_t y) {
    for (Block* b = &firstBlock; b != nullptr; b = b->next) {
        if (b->covers(x, y))
            return b->slotAt(x, y);
    }
    return nullptr;
}

// Tries the cheap places first: the embedded block, then the block found last, then the list.
// Blocks are linked and not copied, so slot addresses handed out stay good until their block is
// deleted.
SmartImagePageMap::Block* SmartImagePageMap::blockFor(int32_t x, int32_t y) {
    if (firstBlock.covers(x, y))
        return &firstBlock;
    if (lastBlock != nullptr && lastBlock->covers(x, y))
        return lastBlock;
    // Moving is possible only while no slot is in use, as a page's position follows from its
    // block's origin: moving later would shift every page held.
    if (firstBlock.next == nullptr && firstBlock.usedFrom > firstBlock.usedTo && owner != nullptr &&
        owner->pageSource() != nullptr) {
        // A copy that has handed out no slot yet (an undo step, say, which writes a few pages anywhere):
        // the embedded block moves to the first place asked for rather than a block being made there.
        firstBlock.x = floorToBlock(x);
        firstBlock.y = floorToBlock(y);
        return &firstBlock;
    }
    Block* block = nullptr;
    for (Block* b = firstBlock.next; b != nullptr && block == nullptr; b = b->next) {
        if (b->covers(x, y))
            block = b;
    }
    if (block == nullptr) {
        block = new Block;
        block->x = floorToBlock(x);
        block->y = floorToBlock(y);
        // New blocks go in right behind the embedded one, whose address serves as their prev, so
        // unlinking needs no special case for the first in the list.
        block->next = firstBlock.next;
        block->prev = &firstBlock;
        if (firstBlock.next != nullptr)
            firstBlock.next->prev = block;
        firstBlock.next = block;
    }
    lastBlock = block;
    return block;
}

// Copies made from the owner share its pages only once they read them: before a page changes, the
// copies that have not read it yet get it as it is, and the write that follows copies it (copy-on-write).
void SmartImagePageMap::changing(int32_t x, int32_t y, SmartImagePage** slot) {
    // The fill slot stands for many places at once and the out-of-range slot for none in the
    // plane, so neither is passed on as the page at (x, y).
    if (owner != nullptr && slot != fillSlot && slot != outOfRangeSlot && *slot != nullptr)
        owner->pageChanging(x, y, *slot);
}

// Gives this copy the source's page as it was before a change, by reference.
void SmartImagePageMap::takeUnreadPage(int32_t x, int32_t y, SmartImagePage* page) {
    SmartImageLock hold;
    if (!valid() || page == nullptr || !addressable(x, y) || owner == nullptr || owner->pageSource() == nullptr ||
        !intersects(x, y, 128, 128, boundsX, boundsY, boundsW, boundsH)) {
        return;
    }
    const ilTile region = owner->pageSourceRegion();
    // These are the conditions under which pageAt would read from the source. Outside them the
    // place shows fill, and storing the page would change what is seen.
    if (!intersects(x, y, 128, 128, region.x, region.y, region.nx, region.ny))
        return;
    SmartImagePage** slot = blockFor(x, y)->slotFor(x, y);
    // A slot already filled has its own view of the place, read or written earlier, and must keep
    // it.
    if (*slot == nullptr)
        SmartImagePage::assign(slot, page);
}

// Tells whether the pixels of part that lie on this page, leaving out those in keep, all have the
// fill value. Both boxes are in image coordinates, (px, py) being the page origin. False can also
// mean unknown: a page that is neither solid nor in memory is not loaded to find out.
bool SmartImagePageMap::pageHoldsFill(const SmartImagePage* page, int32_t px, int32_t py, const ilTile& part,
                                      const ilTile& keep) const {
    if (page == nullptr) {
        return false;
    }
    const uint32_t value = channels == 4 ? static_cast<uint32_t>(fillValue) : static_cast<uint32_t>(fillValue) & 0xff;
    if (page->state == Solid) {
        return (channels == 4 ? page->solidValue : page->solidValue & 0xff) == value;
    }
    if (page->state != InMemory || page->data == nullptr) {
        return false;
    }
    // Turns an image column into a page column from 0 to 128. With px = 128 and keep spanning 100
    // to 160, the edges become 0 and 32, so columns 32 to 127 are left to test.
    const auto column = [&](int64_t at) { return static_cast<int32_t>(std::clamp<int64_t>(at - px, 0, 128)); };
    const int32_t left = column(part.x), right = column(int64_t{part.x} + part.nx);
    const int32_t keepFrom = std::clamp(column(keep.x), left, right);
    const int32_t keepTo = std::clamp(column(int64_t{keep.x} + keep.nx), keepFrom, right);
    const bool keepEmpty = keep.nx <= 0 || keep.ny <= 0;
    const auto spanHolds = [&](int32_t v, int32_t from, int32_t to) {
        if (channels == 4) {
            const uint32_t* row = static_cast<const uint32_t*>(page->data) + v * 128;
            return std::all_of(row + from, row + to, [value](uint32_t p) { return p == value; });
        }
        const uint8_t* row = static_cast<const uint8_t*>(page->data) + v * 128;
        return std::all_of(row + from, row + to, [value](uint8_t p) { return p == value; });
    };
    const int32_t bottom = static_cast<int32_t>(std::clamp<int64_t>(int64_t{part.y} - py, 0, 128));
    const int32_t top = static_cast<int32_t>(std::clamp<int64_t>(int64_t{part.y} + part.ny - py, 0, 128));
    for (int32_t v = bottom; v < top; ++v) {
        const int64_t y = int64_t{py} + v;
        // A row that keep does not reach is tested over its whole width, any other only left and
        // right of keep. An empty span passes.
        if (keepEmpty || y < keep.y || y >= int64_t{keep.y} + keep.ny) {
            if (!spanHolds(v, left, right))
                return false;
        } else if (!spanHolds(v, left, keepFrom) || !spanHolds(v, keepTo, right)) {
            return false;
        }
    }
    return true;
}

uint32_t SmartImagePageMap::getPixel(int32_t x, int32_t y) {
    SmartImageLock hold;
    const uint32_t fill = channels == 4 ? static_cast<uint32_t>(fillValue) : static_cast<uint32_t>(fillValue) & 0xff;
    if (!addressable(x, y)) {
        return fill;  // beyond the plane: the fill value, and the page found last stays
    }
    SmartImagePage** slot;
    // Neighbouring reads mostly stay on one page, so the remembered slot is tried before any
    // search.
    if (lastPageSlot != nullptr && x >= lastPageX && x < lastPageX + 128 && y >= lastPageY && y < lastPageY + 128)
        slot = lastPageSlot;
    else
        slot = pageAt(floorToPage(x), floorToPage(y), false);
    SmartImagePage* page = *slot;
    if (page == nullptr) {
        return fill;
    }
    if (page->state != InMemory && page->state != Solid) {
        SmartImagePage::beginUse(slot);
        // A page that is not ready is brought in under a use mark. The pointer is fetched again
        // afterwards because realizing can put another page in the slot.
        SmartImagePage::realize(slot, SmartImagePage::Read);
        SmartImagePage::endUse(slot);
        page = *slot;
    }
    // The offset is valid only for the remembered page. For a page at (128, 256), pixel (130, 257)
    // is at 1 * 128 + 2 = 130. Whatever fails this test is answered by its solid value.
    if (slot != fillSlot && page->state == InMemory && page->data != nullptr && slot == lastPageSlot) {
        const int32_t at = (y - lastPageY) * 128 + (x - lastPageX);
        return channels == 4 ? static_cast<const uint32_t*>(page->data)[at] : static_cast<const uint8_t*>(page->data)[at];
    }
    return channels == 4 ? page->solidValue : page->solidValue & 0xff;
}

void SmartImagePageMap::setPixel(int32_t x, int32_t y, uint32_t value) {
    SmartImageLock hold;
    if (!addressable(x, y)) {
        return;  // no effect beyond the plane
    }
    SmartImagePage** slot = lastPageSlot;
    if (slot == nullptr || !(x >= lastPageX && x < lastPageX + 128 && y >= lastPageY && y < lastPageY + 128))
        slot = pageAt(floorToPage(x), floorToPage(y), true);
    else
        changing(lastPageX, lastPageY, slot);
    if (*slot == nullptr || slot != lastPageSlot) {
        return;
    }
    // Only an in-memory page with a single reference can be written directly; any other is first
    // made writable and this image's own.
    if ((*slot)->state != InMemory || (*slot)->refCount > 1) {
        SmartImagePage::beginUse(slot);
        SmartImagePage::realize(slot, SmartImagePage::Change);
        SmartImagePage::endUse(slot);
    }
    SmartImagePage* page = *slot;
    if (page == nullptr || page->data == nullptr) {
        return;
    }
    const int32_t at = (y - lastPageY) * 128 + (x - lastPageX);
    if (channels == 4)
        static_cast<uint32_t*>(page->data)[at] = value;
    else
        static_cast<uint8_t*>(page->data)[at] = static_cast<uint8_t>(value);
}

// Extends the bounds to cover rect without touching any page or taking the lock. An empty box
// still counts by its origin: bounds 0, 0, 0, 0 joined with 100, 100, 10, 10 become 0, 0, 110,
// 110.
void SmartImagePageMap::growBounds(const ilTile& rect) {
    const int64_t x = std::min(boundsX, rect.x), y = std::min(boundsY, rect.y);
    const int64_t right = std::max(int64_t{boundsX} + boundsW, int64_t{rect.x} + rect.nx);
    const int64_t top = std::max(int64_t{boundsY} + boundsH, int64_t{rect.y} + rect.ny);
    boundsX = static_cast<int32_t>(x);
    boundsY = static_cast<int32_t>(y);
    boundsW = static_cast<int32_t>(std::min<int64_t>(right - x, INT32_MAX));
    boundsH = static_cast<int32_t>(std::min<int64_t>(top - y, INT32_MAX));
}

void SmartImagePageMap::cropBlock(Block& block) {
    const bool hasSource = owner != nullptr && owner->pageSource() != nullptr;
    // Slots run up each column in turn: slot 35 is column 2, row 3, so its page starts 256 right
    // of and 384 above the block's origin.
    for (int32_t i = 0; i < 256; ++i)
        cropSlot(&block.pageSlots[i], block.x + (i / 16) * 128, block.y + (i % 16) * 128, hasSource);
}

// Sets new bounds and crops only the listed pages, so the work follows the list and not the size
// of the map. Held pages that are not listed keep their pixels, even outside the new bounds.
void SmartImagePageMap::cropPages(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<ilTile>& pages) {
    SmartImageLock hold;
    clampToAddressable(x, y, w, h);
    // This pass has to run under the old bounds: once they shrink, pageAt answers with the fill
    // slot for the places cut off, and the copies would not get their pages.
    if (owner != nullptr && owner->hasCopies()) {
        for (const ilTile& page : pages) {
            if (addressable(page.x, page.y) && !inside(page.x, page.y, 128, 128, x, y, w, h))
                changing(page.x, page.y, pageAt(page.x, page.y, false));
        }
    }
    boundsX = x, boundsY = y, boundsW = w, boundsH = h;
    const bool hasSource = owner != nullptr && owner->pageSource() != nullptr;
    for (const ilTile& page : pages) {
        for (Block* b = &firstBlock; b != nullptr; b = b->next) {
            if (b->covers(page.x, page.y)) {
                cropSlot(b->slotFor(page.x, page.y), page.x, page.y, hasSource);
                break;
            }
        }
    }
    // The remembered slot may just have been emptied or given another page.
    lastPageSlot = nullptr;
}

void SmartImagePageMap::cropSlot(SmartImagePage** slot, int32_t px, int32_t py, bool hasSource) {
    cropSlotTo(slot, px, py, hasSource, {boundsX, boundsY, 0, boundsW, boundsH, 1});
}

// Crops one held page to keep and leaves the bounds alone.
void SmartImagePageMap::cropPageTo(int32_t px, int32_t py, const ilTile& keep) {
    SmartImageLock hold;
    if (SmartImagePage** slot = existingSlot(px, py))
        cropSlotTo(slot, px, py, owner != nullptr && owner->pageSource() != nullptr, keep);
    lastPageSlot = nullptr;
}

// Looks in this map alone, without following the source or checking the bounds; it takes no lock
// and adds no reference.
SmartImagePage* SmartImagePageMap::heldPage(int32_t x, int32_t y) {
    SmartImagePage** slot = existingSlot(x, y);
    return slot != nullptr ? *slot : nullptr;
}

void SmartImagePageMap::cropSlotTo(SmartImagePage** slot, int32_t px, int32_t py, bool hasSource, const ilTile& keep) {
    // keep stands in for the bounds in every test and fill below.
    const int32_t boundsX = keep.x, boundsY = keep.y, boundsW = keep.nx, boundsH = keep.ny;
    if (*slot == nullptr)
        return;
    if (inside(px, py, 128, 128, boundsX, boundsY, boundsW, boundsH))
        return;
    changing(px, py, slot);
    // Without a source an empty slot reads as fill, so a page wholly outside can go. With one, an
    // empty slot means the source's page, and dropping it would bring the old pixels back if the
    // bounds grew again; such a page is kept and filled.
    if (!intersects(px, py, 128, 128, boundsX, boundsY, boundsW, boundsH) && !hasSource) {
        SmartImagePage::release(slot, 1234012);
        *slot = nullptr;
        return;
    }
    // Kept: every pixel outside the bounds takes the fill value. A written page that holds it there already
    // stays as it is rather than be copied away from the images that share it (an unwritten one is made
    // the image's own, as a commit into the source takes only written pages).
    const ilTile page{px, py, 0, 128, 128, 1};
    if ((*slot)->untouched == 0 && pageHoldsFill(*slot, px, py, page, {boundsX, boundsY, 0, boundsW, boundsH, 1}))
        return;
    SmartImagePage::beginUse(slot);
    SmartImagePage::realize(slot, SmartImagePage::Change);
    SmartImagePage* kept = *slot;
    if (kept != nullptr && kept->data != nullptr) {
        // Row by row: the part of a row inside the bounds is one span [keepFrom, keepTo) of it.
        const auto column = [](int64_t at) { return static_cast<int32_t>(std::clamp<int64_t>(at, 0, 128)); };
        // With boundsX = 100 and boundsW = 60, the page at 0 keeps columns 100 to 127 and the page
        // at 128 keeps 0 to 31.
        const int32_t keepFrom = column(int64_t{boundsX} - px);
        const int32_t keepTo = std::max(keepFrom, column(int64_t{boundsX} + boundsW - px));
        for (int32_t v = 0; v < 128; ++v) {
            const int64_t y = int64_t{py} + v;
            const bool rowInside = y >= boundsY && y + 1 <= int64_t{boundsY} + boundsH;
            // For a row outside, both edges are 128: the first fill then covers the whole row and
            // the second nothing.
            const int32_t from = rowInside ? keepFrom : 128, to = rowInside ? keepTo : 128;
            if (channels == 4) {
                uint32_t* row = static_cast<uint32_t*>(kept->data) + v * 128;
                std::fill(row, row + from, static_cast<uint32_t>(fillValue));
                std::fill(row + to, row + 128, static_cast<uint32_t>(fillValue));
            } else {
                uint8_t* row = static_cast<uint8_t*>(kept->data) + v * 128;
                std::fill(row, row + from, static_cast<uint8_t>(fillValue));
                std::fill(row + to, row + 128, static_cast<uint8_t>(fillValue));
            }
        }
    }
    SmartImagePage::endUse(slot);
}

// Sets the bounds and, unless keepPages is set, crops what falls outside. With keepPages, pages
// outside stay held with their pixels and show again if the bounds later reach them.
void SmartImagePageMap::setBounds(int32_t x, int32_t y, int32_t w, int32_t h, bool keepPages) {
    SmartImageLock hold;
    clampToAddressable(x, y, w, h);
    // When the old bounds lie within the new ones nothing is cut off, so there is nothing to hand
    // to copies or to crop.
    const bool contained = inside(boundsX, boundsY, boundsW, boundsH, x, y, w, h);
    if (!contained && owner != nullptr && owner->hasCopies()) {
        // Copies read the pages the bounds leave as fill: they get them as they are, also those this map
        // would still take from its own source.
        if (owner->pageSource() != nullptr && boundsW > 0 && boundsH > 0) {
            // With a source, pages not read yet exist only as empty slots, so the old bounds are
            // walked page by page and pageAt fetches each one. Without a source, walking the slots
            // held is enough. Either way it happens before the bounds change.
            const int64_t right = int64_t{boundsX} + boundsW, top = int64_t{boundsY} + boundsH;
            for (int64_t py = floorToPage(boundsY); py < top; py += 128) {
                for (int64_t px = floorToPage(boundsX); px < right; px += 128) {
                    const auto cx = static_cast<int32_t>(px), cy = static_cast<int32_t>(py);
                    if (addressable(cx, cy) && !inside(cx, cy, 128, 128, x, y, w, h))
                        changing(cx, cy, pageAt(cx, cy, false));
                }
            }
        } else {
            for (Block* b = &firstBlock; b != nullptr; b = b->next) {
                for (int32_t i = 0; i < 256; ++i) {
                    const int32_t px = b->x + (i / 16) * 128, py = b->y + (i % 16) * 128;
                    if (b->pageSlots[i] != nullptr && !inside(px, py, 128, 128, x, y, w, h))
                        changing(px, py, &b->pageSlots[i]);
                }
            }
        }
    }
    boundsX = x, boundsY = y, boundsW = w, boundsH = h;
    if (keepPages || contained) {
        return;
    }
    const bool hasSource = owner != nullptr && owner->pageSource() != nullptr;
    for (Block* b = firstBlock.next; b != nullptr;) {
        Block* next = b->next;
        if (!inside(b->x, b->y, 2048, 2048, x, y, w, h)) {
            // A block wholly outside goes in one piece, but only without a source, for the same
            // reason as a single page. The embedded block is part of the map and is cropped slot
            // by slot below.
            if (!intersects(b->x, b->y, 2048, 2048, x, y, w, h) && !hasSource) {
                unlinkBlock(b);
                releaseBlock(*b, 1234007);
                delete b;
                lastBlock = nullptr;
            } else {
                cropBlock(*b);
            }
        }
        b = next;
    }
    cropBlock(firstBlock);
    lastPageSlot = nullptr;
}

void SmartImagePageMap::setFillValue(uint32_t value) {
    SmartImageLock hold;
    // The full value is stored even for one channel and masked where it is used.
    fillValue = static_cast<int32_t>(value);
    // The fill page is changed in place, so slots that still share it show the new value at once.
    // Pages written or cropped earlier keep the old fill in their pixels.
    if (fillSlot != nullptr && *fillSlot != nullptr && (*fillSlot)->state == Solid)
        (*fillSlot)->solidValue = channels == 4 ? value : value & 0xff;
}

void SmartImagePageMap::setFillFromImage(ilImage* image) {
    SmartImageLock hold;
    if (image == nullptr || fillSlot == nullptr || *fillSlot == nullptr) {
        return;
    }
    image->validate();
    SmartImagePage* fill = *fillSlot;
    // Any channel count other than 1 is handled as 4, so four bytes of the image's fill data are
    // read below.
    fill->channels = static_cast<uint8_t>(image->size.c == 1 ? 1 : 4);
    fill->pixelShift = fill->channels == 4 ? 2 : 0;
    if (fill->state == Solid) {
        uint32_t value = 0;
        if (fill->channels == 4)
            std::memcpy(&value, image->fill.data, 4);
        else
            value = image->fill.data[0];
        fill->solidValue = value;
    }
}

// Takes the block out of the list only; releasing its pages and deleting it is left to the caller.
// The embedded block cannot be unlinked.
void SmartImagePageMap::unlinkBlock(Block* block) {
    SmartImageLock hold;
    if (block == &firstBlock) {
        return;
    }
    if (block->prev != nullptr)
        block->prev->next = block->next;
    if (block->next != nullptr)
        block->next->prev = block->prev;
    block->next = block->prev = nullptr;
    // The remembered slot may lie in this block, so it is forgotten along with it.
    if (lastBlock == block) {
        lastBlock = nullptr;
        lastPageSlot = nullptr;
    }
}

// ---- SmartImagePageIterator ---------------------------------------------------------------------------------

SmartImagePageIterator::SmartImagePageIterator(SmartImagePageMap* map, int32_t x, int32_t y, int32_t w, int32_t h,
                                               bool forWrite, bool sort) {
    if (w <= 0 || h <= 0) {
        return;
    }
    // Only the part of the box inside the addressable square has pages.
    const int32_t left = std::max(x, -kAddressLimit), bottom = std::max(y, -kAddressLimit);
    const int64_t right = std::min<int64_t>(int64_t{x} + w, kAddressLimit);
    const int64_t top = std::min<int64_t>(int64_t{y} + h, kAddressLimit);
    if (right <= left || top <= bottom) {
        return;
    }
    SmartImageLock hold;
    // An upper bound for any alignment: two pixels can straddle a page edge, and (2 + 256) / 128 =
    // 2 allows for it.
    const int64_t capacity = ((top - bottom + 256) / 128) * ((right - left + 256) / 128) + 1;
    items_ = new Item[static_cast<size_t>(capacity) + 1]();
    bool ready = true;
    for (int64_t row = floorToPage(bottom); row < top; row += 128) {
        for (int64_t column = floorToPage(left); column < right && count_ < capacity; column += 128) {
            SmartImagePage** slot = map->pageAt(static_cast<int32_t>(column), static_cast<int32_t>(row), forWrite);
            // Every page is marked in use at once, before any is handed out, and stays so until
            // the caller has moved past it or the iterator ends.
            SmartImagePage::beginUse(slot);
            items_[count_++] = {static_cast<int32_t>(column), static_cast<int32_t>(row), slot, true};
            const int32_t state = *slot != nullptr ? (*slot)->state : Invalid;
            // A solid page is ready for reading, but writing needs a pixel buffer.
            ready = ready && (state == InMemory || (!forWrite && state == Solid));
        }
    }
    // Order matters only when some page still has to be made ready. Pages not swapped out come
    // first, those in memory by latest stamp, then swapped ones by rising file offset: stamps 3
    // and 9 with offsets 512 and 0 come out as 9, 3, 0, 512.
    if (sort && count_ > 4 && !ready) {
        std::stable_sort(items_, items_ + count_, [](const Item& a, const Item& b) {
            const SmartImagePage* p = *a.slot;
            const SmartImagePage* q = *b.slot;
            const bool pSwapped = p != nullptr && p->state == SwappedOut, qSwapped = q != nullptr && q->state == SwappedOut;
            if (pSwapped != qSwapped)
                return !pSwapped;
            if (!pSwapped && p != nullptr && q != nullptr && p->state == InMemory && q->state == InMemory)
                return p->stamp > q->stamp;
            if (pSwapped && p->swapSlot != nullptr && q->swapSlot != nullptr)
                return p->swapSlot->offset < q->swapSlot->offset;
            return false;
        });
    }
}

SmartImagePageIterator::~SmartImagePageIterator() {
    if (items_ == nullptr) {
        return;
    }
    SmartImageLock hold;
    for (int32_t i = 0; i < count_; ++i) {
        // Covers a loop left early: pages not handed out yet, and the one handed out last, are
        // still in use.
        if (items_[i].inUse)
            SmartImagePage::endUse(items_[i].slot);
    }
    delete[] items_;
}

// Hands out the next page and ends the use of the one before, so a slot may be worked on only
// until the next call. At the end it returns null and leaves x and y alone.
SmartImagePage** SmartImagePageIterator::next(int32_t& x, int32_t& y) {
    SmartImageLock hold;
    if (previous_ >= 0 && items_[previous_].inUse) {
        SmartImagePage::endUse(items_[previous_].slot);
        // Cleared so that the destructor does not end the same use twice.
        items_[previous_].inUse = false;
    }
    if (position_ >= count_) {
        return nullptr;
    }
    previous_ = position_;
    const Item& item = items_[position_++];
    x = item.x;
    y = item.y;
    return item.slot;
}
