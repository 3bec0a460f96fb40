#pragma once
// The rasterised images of recent dabs, keyed by a 64-bit number of the dab's quantised geometry: a hash
// map and a least-recently-used list, bounded by a byte budget and an item count. It holds images only.
// The map is one flat table probed in order from the key's hash (deletion shifts the following entries
// back, so it keeps no tombstones): a lookup, hit or miss, reads one or two neighbouring entries rather
// than a chain of separately allocated nodes. Unguarded: used from the thread that draws the dabs.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "BrushRendering/DrawStampParams.h"
#include "Image/Base/Image.h"

namespace npc {

struct StampImageCacheItem {
    om::RefPtr<ilImage> mask;   // 8-bit, one channel, width a multiple of 16
    om::RefPtr<ilImage> color;  // 8-bit, four channels, width a multiple of 4; may be empty
    // The quantised dab that made the images: a hit is only good for the same geometry.
    DrawStampParams params;
    StampImageCacheItem* moreRecent = nullptr;
    StampImageCacheItem* lessRecent = nullptr;
    uint64_t key = 0;

    // Allocated width × height × channels of each present image.
    int32_t byteSize() const;
};

class StampImageCache {
public:
    static constexpr int32_t kDefaultMaxItems = 8192;

    explicit StampImageCache(int32_t budgetBytes);
    StampImageCache(const StampImageCache&) = delete;
    StampImageCache& operator=(const StampImageCache&) = delete;
    ~StampImageCache();

    // The item of the key, made the most recent; empty when absent.
    std::shared_ptr<StampImageCacheItem> lookup(uint64_t key);
    // Stores the item as the most recent (an entry already under the key stays), then trims.
    void insert(std::shared_ptr<StampImageCacheItem> item, uint64_t key);
    void clear();
    void erase(uint64_t key);
    std::shared_ptr<StampImageCacheItem> popLeastRecent();

    void setBudget(int32_t bytes);
    int32_t getBudget() const { return m_budgetBytes; }
    void setMaxItems(int32_t count);
    int32_t getMaxItems() const { return m_maxItems; }
    int32_t totalBytes() const { return m_totalBytes; }
    int32_t itemCount() const { return m_itemCount; }
    const StampImageCacheItem* mostRecent() const { return m_mostRecent; }
    const StampImageCacheItem* leastRecent() const { return m_leastRecent; }

    // The key of a quantised dab. Each field is held to its width (a radius of 4096, a scale of ±4 and
    // more saturate), so neighbouring fields never mix; the renderer compares the stored dab on a hit.
    static uint64_t keyOf(const DrawStampParams& quantised);
    // The two quantised dabs rasterise alike: same radius, angle, scales and position within the pixel.
    static bool sameGeometry(const DrawStampParams& a, const DrawStampParams& b);
    // 64-bit FNV-1a over the key's eight bytes in memory order.
    struct Hash {
        std::size_t operator()(uint64_t key) const;
    };

private:
    struct Slot {
        uint64_t key = 0;
        std::shared_ptr<StampImageCacheItem> item;  // empty: a free slot
    };

    void trim();
    void unlink(StampImageCacheItem* item);
    void linkMostRecent(StampImageCacheItem* item);
    // The slot holding the key, or the free slot where it would go.
    std::size_t slotOf(uint64_t key) const;
    // Empties the slot and moves the entries after it that belong before it back.
    void removeSlot(std::size_t at);
    // A table of the given power-of-two size holding the present entries.
    void rehash(std::size_t size);

    std::vector<Slot> m_slots;  // a power of two long, at most half full; empty before the first insert
    int32_t m_totalBytes = 0;
    int32_t m_budgetBytes;
    int32_t m_itemCount = 0;
    int32_t m_maxItems = kDefaultMaxItems;
    StampImageCacheItem* m_mostRecent = nullptr;
    StampImageCacheItem* m_leastRecent = nullptr;
};

}  // namespace npc
