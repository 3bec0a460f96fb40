#include "PaintOps/LayerChainImageCache.h"

#include <algorithm>

#include "Image/Smart/SmartImage.h"

namespace {

// The box an image holds: a smart image's data bounds, any other image's whole extent.
ilTile heldBounds(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
        return box;
    }
    image->validate();
    return ilTile{0, 0, 0, image->size.x, image->size.y, std::max(1, image->size.z)};
}

// The box of source into target. Where every page of a smart source is solid, the target pulls the pages
// and shares them (no pixel moves). Varied pages are copied: the composite is written again next, and a
// shared page would then be scanned and copied at a higher price.
void copyPixels(ilImage* source, const ilTile& box, ilImage* target) {
    ilSmartImage* smart = ilSmartImage::isSmartImage(source);
    if (smart != nullptr && ilSmartImage::isSmartImage(target) != nullptr && smart->allPagesSolid(box, true)) {
        target->copyTile(box.x, box.y, box.z, box.nx, box.ny, box.nz, source, box.x, box.y, box.z, nullptr, 1);
        return;
    }
    source->copyTile(box.x, box.y, box.z, box.nx, box.ny, box.nz, target, box.x, box.y, box.z, nullptr, 0);
}

// A new smart image with the source's fill value holding the source's pixels over its bounds.
om::RefPtr<ilSmartImage> copyIntoSmartImage(ilImage* source) {
    source->validate();
    om::RefPtr<ilSmartImage> copy(new ilSmartImage(source->fill));
    const ilTile box = heldBounds(source);
    if (!box.isEmpty()) {
        copyPixels(source, box, copy.get());
    }
    return copy;
}

}  // namespace

LayerChainImageCache::LayerChainImageCache() = default;
LayerChainImageCache::~LayerChainImageCache() = default;
LayerChainImageCache::LayerChainImageCache(const LayerChainImageCache& other) = default;
LayerChainImageCache& LayerChainImageCache::operator=(const LayerChainImageCache& other) = default;

void LayerChainImageCache::Clear() {
    m_entries.clear();
}

bool LayerChainImageCache::FindLongestPrefix(const std::vector<int32_t>& query, int32_t* lastId,
                                             om::RefPtr<ilImage> target) {
    const Entry* best = nullptr;
    for (const Entry& entry : m_entries) {
        const size_t n = entry.ids.size();
        if (n == 0 || n > query.size() || (best != nullptr && n <= best->ids.size())) {
            continue;
        }
        if (std::equal(entry.ids.begin(), entry.ids.end(), query.begin())) {
            best = &entry;
        }
    }
    if (best == nullptr) {
        return false;
    }
    if (lastId != nullptr) {
        *lastId = best->ids.back();
    }
    if (target) {
        const ilTile box = heldBounds(best->image.get());
        if (!box.isEmpty()) {
            copyPixels(best->image.get(), box, target.get());
        }
    }
    return true;
}

void LayerChainImageCache::Add(const std::vector<int32_t>& ids, om::RefPtr<ilImage> image) {
    const size_t a = ids.size();
    if (a <= 2 || !image) {
        return;
    }
    for (const Entry& entry : m_entries) {
        const size_t m = entry.ids.size();
        if (m != a && m + 2 >= a && m <= a + 2) {
            return;
        }
    }
    m_entries.push_back(Entry{ids, copyIntoSmartImage(image.get())});
}

void LayerChainImageCache::RemoveContaining(const std::vector<int32_t>& ids) {
    std::erase_if(m_entries, [&](const Entry& entry) {
        return std::any_of(entry.ids.begin(), entry.ids.end(),
                           [&](int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
    });
}

void LayerChainImageCache::RemoveContaining(int32_t id) {
    RemoveContaining(std::vector<int32_t>{id});
}

void LayerChainImageCache::RemapIds(const std::vector<int32_t>& fromIds, const std::vector<int32_t>& toIds) {
    const size_t n = std::min(fromIds.size(), toIds.size());
    for (Entry& entry : m_entries) {
        for (int32_t& id : entry.ids) {
            const auto at = std::find(fromIds.begin(), fromIds.begin() + std::ptrdiff_t(n), id);
            if (at != fromIds.begin() + std::ptrdiff_t(n)) {
                id = toIds[size_t(at - fromIds.begin())];
            }
        }
    }
}

void LayerChainImageCache::Assign(const LayerChainImageCache& other) {
    if (&other == this) {
        return;
    }
    m_entries.clear();
    for (const Entry& entry : other.m_entries) {
        m_entries.push_back(Entry{entry.ids, copyIntoSmartImage(entry.image.get())});
    }
}
