/*
 * Finds the images of an already rasterised dab again by its geometry and drops the least recently
 * used ones once a limit is passed. Each item is owned by its slot in the probed table and
 * threaded by raw pointers into a recency list, so both structures have to change together. keyOf
 * gives the number that lookup and insert take; insert links the new item at the recent end and
 * trims from the other. The byte and item totals are adjusted with each insertion and removal
 * instead of being recounted.
 */
#include "BrushRendering/StampImageCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace npc {

namespace {

int32_t imageBytes(ilImage* image) {
    if (image == nullptr) {
        return 0;
    }
    return image->size.x * image->size.y * image->size.c;
}

// Truncation to an unsigned field of at most max; negative values and NaN give 0.
uint64_t field(float v, uint64_t max) {
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= static_cast<float>(max)) {
        return max;
    }
    return static_cast<uint64_t>(v);
}

}  // namespace

int32_t StampImageCacheItem::byteSize() const {
    return imageBytes(mask.get()) + imageBytes(color.get());
}

std::size_t StampImageCache::Hash::operator()(uint64_t key) const {
    unsigned char bytes[8];
    std::memcpy(bytes, &key, sizeof bytes);
    uint64_t h = 14695981039346656037ull;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

uint64_t StampImageCache::keyOf(const DrawStampParams& p) {
    // From the top bit down: 16 bits of radius, 16 of angle, then 8 each for the two scales and
    // the two fractions. A radius of 2.5 gives 40 and a scale of 1 gives (1 + 4) · 32 = 160. A
    // position of 7.25 keeps only its fraction and gives 4, so moves by whole pixels share a key.
    const uint64_t r16 = field(p.radius * 16.0f, 0xFFFF);
    const uint64_t angle = field(p.angle, 359);
    const uint64_t sx = field((p.scaleX + 4.0f) * 32.0f, 0xFF);
    const uint64_t sy = field((p.scaleY + 4.0f) * 32.0f, 0xFF);
    const uint64_t fx = field((p.x - std::floor(p.x)) * 16.0f, 0xFF);
    const uint64_t fy = field((p.y - std::floor(p.y)) * 16.0f, 0xFF);
    return (((((((r16 << 16) | angle) << 8 | sx) << 8 | sy) << 8 | fx) << 8) | fy);
}

bool StampImageCache::sameGeometry(const DrawStampParams& a, const DrawStampParams& b) {
    // Compared exactly, since truncation lets different dabs share a key: radii of 2.01 and 2.05
    // both give 32 there.
    return a.radius == b.radius && a.angle == b.angle && a.scaleX == b.scaleX && a.scaleY == b.scaleY &&
           a.x - std::floor(a.x) == b.x - std::floor(b.x) && a.y - std::floor(a.y) == b.y - std::floor(b.y);
}

StampImageCache::StampImageCache(int32_t budgetBytes) : m_budgetBytes(budgetBytes) {}

// Needs a table that is not empty, hence the item-count tests in lookup and erase. The probe ends
// because at least half of the slots are free.
std::size_t StampImageCache::slotOf(uint64_t key) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = Hash{}(key) & mask;
    while (m_slots[at].item && m_slots[at].key != key) {
        at = (at + 1) & mask;
    }
    return at;
}

void StampImageCache::removeSlot(std::size_t at) {
    const std::size_t mask = m_slots.size() - 1;
    m_slots[at].item.reset();
    // Every following entry of the run whose home lies at or before the freed slot (cyclically) moves
    // into it, so that a probe from its home still meets it before a free slot.
    for (std::size_t next = (at + 1) & mask; m_slots[next].item; next = (next + 1) & mask) {
        const std::size_t home = Hash{}(m_slots[next].key) & mask;
        // Both distances are cyclic. With 16 slots, slot 15 freed and an entry in slot 1 whose
        // home is 14, the entry is 3 from home and 2 from the gap, so it moves. With its home at 0
        // it stays, because a probe from 0 would not pass slot 15 first.
        if (((next - home) & mask) >= ((next - at) & mask)) {
            m_slots[at] = std::move(m_slots[next]);
            m_slots[next].item.reset();
            at = next;
        }
    }
}

// Only the owning pointers move; the items keep their addresses, so the recency links stay valid.
void StampImageCache::rehash(std::size_t size) {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.resize(size);
    for (Slot& slot : old) {
        if (slot.item) {
            m_slots[slotOf(slot.key)] = std::move(slot);
        }
    }
}

StampImageCache::~StampImageCache() = default;

// The item must be in the list: a null neighbour is taken to mean that it is the end on that side.
void StampImageCache::unlink(StampImageCacheItem* item) {
    if (item->moreRecent != nullptr) {
        item->moreRecent->lessRecent = item->lessRecent;
    } else {
        m_mostRecent = item->lessRecent;
    }
    if (item->lessRecent != nullptr) {
        item->lessRecent->moreRecent = item->moreRecent;
    } else {
        m_leastRecent = item->moreRecent;
    }
    item->moreRecent = nullptr;
    item->lessRecent = nullptr;
}

void StampImageCache::linkMostRecent(StampImageCacheItem* item) {
    item->moreRecent = nullptr;
    item->lessRecent = m_mostRecent;
    if (m_mostRecent != nullptr) {
        m_mostRecent->moreRecent = item;
    }
    m_mostRecent = item;
    if (m_leastRecent == nullptr) {
        m_leastRecent = item;
    }
}

std::shared_ptr<StampImageCacheItem> StampImageCache::lookup(uint64_t key) {
    if (m_itemCount == 0) {
        return nullptr;
    }
    const Slot& slot = m_slots[slotOf(key)];
    if (!slot.item) {
        return nullptr;
    }
    StampImageCacheItem* item = slot.item.get();
    if (item != m_mostRecent) {
        unlink(item);
        linkMostRecent(item);
    }
    return slot.item;
}

void StampImageCache::insert(std::shared_ptr<StampImageCacheItem> item, uint64_t key) {
    if (!item) {
        return;
    }
    // Growth comes before the slot is chosen, since it relocates the slots. With 16 slots the
    // eighth item still fits and the ninth doubles the table.
    if (std::size_t(m_itemCount + 1) * 2 > m_slots.size()) {
        rehash(std::max<std::size_t>(16, m_slots.size() * 2));
    }
    Slot& slot = m_slots[slotOf(key)];
    if (slot.item) {
        return;  // an entry already under the key stays
    }
    StampImageCacheItem* raw = item.get();
    slot.key = key;
    slot.item = std::move(item);
    // popLeastRecent finds the slot again through this copy of the key.
    raw->key = key;
    m_totalBytes += raw->byteSize();
    ++m_itemCount;
    linkMostRecent(raw);
    trim();
}

void StampImageCache::trim() {
    // The newest item goes last, but it goes too when it alone exceeds the budget. The test with ≥
    // keeps the count below m_maxItems, and the test for 0 ends the loop when that limit is 0.
    while ((m_totalBytes > m_budgetBytes || m_itemCount >= m_maxItems) && m_itemCount > 0) {
        popLeastRecent();
    }
}

std::shared_ptr<StampImageCacheItem> StampImageCache::popLeastRecent() {
    StampImageCacheItem* item = m_leastRecent;
    if (item == nullptr) {
        return nullptr;
    }
    const std::size_t at = slotOf(item->key);
    // Keeps the item alive after removeSlot lets go of it, as its size is read afterwards. That
    // size must equal what insert added, so the images of a stored item have to keep their
    // dimensions.
    std::shared_ptr<StampImageCacheItem> held = m_slots[at].item;
    unlink(item);
    removeSlot(at);
    m_totalBytes -= item->byteSize();
    --m_itemCount;
    if (m_itemCount == 0) {
        m_mostRecent = nullptr;
        m_leastRecent = nullptr;
    }
    return held;
}

void StampImageCache::erase(uint64_t key) {
    if (m_itemCount == 0) {
        return;
    }
    const std::size_t at = slotOf(key);
    if (!m_slots[at].item) {
        return;
    }
    // Held until the bookkeeping is done: the slot lets go of it first.
    std::shared_ptr<StampImageCacheItem> held = m_slots[at].item;
    unlink(held.get());
    m_totalBytes -= held->byteSize();
    --m_itemCount;
    removeSlot(at);
}

void StampImageCache::clear() {
    // Leaves no slots at all; the next insert starts again with 16.
    m_slots.clear();
    m_mostRecent = nullptr;
    m_leastRecent = nullptr;
    m_totalBytes = 0;
    m_itemCount = 0;
}

void StampImageCache::setBudget(int32_t bytes) {
    m_budgetBytes = bytes;
    trim();
}

void StampImageCache::setMaxItems(int32_t count) {
    if (count != m_maxItems) {
        m_maxItems = count;
        trim();
    }
}

}  // namespace npc
