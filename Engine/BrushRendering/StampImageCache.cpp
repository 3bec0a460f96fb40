#include "BrushRendering/StampImageCache.h"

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
    const uint64_t r16 = field(p.radius * 16.0f, 0xFFFF);
    const uint64_t angle = field(p.angle, 359);
    const uint64_t sx = field((p.scaleX + 4.0f) * 32.0f, 0xFF);
    const uint64_t sy = field((p.scaleY + 4.0f) * 32.0f, 0xFF);
    const uint64_t fx = field((p.x - std::floor(p.x)) * 16.0f, 0xFF);
    const uint64_t fy = field((p.y - std::floor(p.y)) * 16.0f, 0xFF);
    return (((((((r16 << 16) | angle) << 8 | sx) << 8 | sy) << 8 | fx) << 8) | fy);
}

bool StampImageCache::sameGeometry(const DrawStampParams& a, const DrawStampParams& b) {
    return a.radius == b.radius && a.angle == b.angle && a.scaleX == b.scaleX && a.scaleY == b.scaleY &&
           a.x - std::floor(a.x) == b.x - std::floor(b.x) && a.y - std::floor(a.y) == b.y - std::floor(b.y);
}

StampImageCache::StampImageCache(int32_t budgetBytes) : m_budgetBytes(budgetBytes) {
    m_map.max_load_factor(1.0f);
    m_map.reserve(kDefaultMaxItems);
}

StampImageCache::~StampImageCache() = default;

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
    if (m_map.empty()) {
        return nullptr;
    }
    auto it = m_map.find(key);
    if (it == m_map.end()) {
        return nullptr;
    }
    StampImageCacheItem* item = it->second.get();
    if (item != m_mostRecent) {
        unlink(item);
        linkMostRecent(item);
    }
    return it->second;
}

void StampImageCache::insert(std::shared_ptr<StampImageCacheItem> item, uint64_t key) {
    if (!item) {
        return;
    }
    StampImageCacheItem* raw = item.get();
    if (!m_map.emplace(key, std::move(item)).second) {
        return;
    }
    raw->key = key;
    m_totalBytes += raw->byteSize();
    ++m_itemCount;
    linkMostRecent(raw);
    trim();
}

void StampImageCache::trim() {
    while ((m_totalBytes > m_budgetBytes || m_itemCount >= m_maxItems) && !m_map.empty()) {
        popLeastRecent();
    }
}

std::shared_ptr<StampImageCacheItem> StampImageCache::popLeastRecent() {
    StampImageCacheItem* item = m_leastRecent;
    if (item == nullptr) {
        return nullptr;
    }
    auto it = m_map.find(item->key);
    std::shared_ptr<StampImageCacheItem> held = it->second;
    unlink(item);
    m_map.erase(it);
    m_totalBytes -= item->byteSize();
    --m_itemCount;
    if (m_map.empty()) {
        m_mostRecent = nullptr;
        m_leastRecent = nullptr;
    }
    return held;
}

void StampImageCache::erase(uint64_t key) {
    auto it = m_map.find(key);
    if (it == m_map.end()) {
        return;
    }
    unlink(it->second.get());
    m_totalBytes -= it->second->byteSize();
    --m_itemCount;
    m_map.erase(it);
}

void StampImageCache::clear() {
    m_map.clear();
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
