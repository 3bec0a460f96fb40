#include "PaintOps/LayerChainImageCache.h"

#include <algorithm>
#include <unordered_map>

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

// The same pixels with every whole page of a smart source shared copy-on-write: a copied cache is only
// read until its entry is replaced, so the pages it never writes need no copy at all.
om::RefPtr<ilSmartImage> shareIntoSmartImage(ilImage* source) {
    source->validate();
    om::RefPtr<ilSmartImage> copy(new ilSmartImage(source->fill));
    const ilTile box = heldBounds(source);
    if (!box.isEmpty()) {
        copy->copyTile(box.x, box.y, box.z, box.nx, box.ny, box.nz, source, box.x, box.y, box.z, nullptr, 1);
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

uint64_t LayerChainImageCache::HashIds(const int32_t* ids, size_t count) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ uint32_t(ids[i])) * 0x100000001b3ull;
    }
    return hash;
}

const LayerChainImageCache::Entry* LayerChainImageCache::Pick(const std::vector<int32_t>& query, bool withEmpty) const {
    size_t longest = 0;
    for (const Entry& entry : m_entries) {
        if (entry.ids.size() <= query.size()) {
            longest = std::max(longest, entry.ids.size());
        }
    }
    if (longest == 0) {
        return nullptr;
    }
    // prefix[n - 1] is the hash of the query's first n ids.
    std::vector<uint64_t> prefix(longest);
    uint64_t hash = HashIds(nullptr, 0);
    for (size_t i = 0; i < longest; ++i) {
        hash = (hash ^ uint32_t(query[i])) * 0x100000001b3ull;
        prefix[i] = hash;
    }
    std::vector<const Entry*> candidates;
    for (const Entry& entry : m_entries) {
        const size_t n = entry.ids.size();
        if (n != 0 && n <= longest && (withEmpty || entry.image) && entry.hash == prefix[n - 1]) {
            candidates.push_back(&entry);
        }
    }
    // The longest candidate, the earlier of equal ones, whose ids really are the query's first ids; a
    // hash collision only costs another round.
    for (;;) {
        const Entry** best = nullptr;
        for (const Entry*& candidate : candidates) {
            if (candidate != nullptr && (best == nullptr || candidate->ids.size() > (*best)->ids.size())) {
                best = &candidate;
            }
        }
        if (best == nullptr) {
            return nullptr;
        }
        const Entry* entry = *best;
        if (std::equal(entry->ids.begin(), entry->ids.end(), query.begin())) {
            return entry;
        }
        *best = nullptr;
    }
}

const LayerChainImageCache::Entry* LayerChainImageCache::LongestPrefix(const std::vector<int32_t>& query) const {
    return Pick(query, true);
}

void LayerChainImageCache::CopyImage(const Entry& entry, ilImage* target) {
    if (entry.image && target != nullptr) {
        const ilTile box = heldBounds(entry.image.get());
        if (!box.isEmpty()) {
            copyPixels(entry.image.get(), box, target);
        }
    }
}

bool LayerChainImageCache::FindLongestPrefix(const std::vector<int32_t>& query, int32_t* lastId,
                                             om::RefPtr<ilImage> target) {
    const Entry* best = Pick(query, false);
    if (best == nullptr) {
        return false;
    }
    if (lastId != nullptr) {
        *lastId = best->ids.back();
    }
    CopyImage(*best, target.get());
    return true;
}

void LayerChainImageCache::Add(const std::vector<int32_t>& ids, om::RefPtr<ilImage> image) {
    const size_t a = ids.size();
    if (a <= 2 || !image) {
        return;
    }
    for (const Entry& entry : m_entries) {
        const size_t m = entry.ids.size();
        if (!entry.latest && m != a && m + 2 >= a && m <= a + 2) {
            return;
        }
    }
    m_entries.push_back(Entry{ids, copyIntoSmartImage(image.get()), false, HashIds(ids.data(), ids.size())});
}

void LayerChainImageCache::KeepLatest(const std::vector<int32_t>& ids, om::RefPtr<ilImage> image) {
    const auto kept = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.latest; });
    if (ids.empty()) {
        if (kept != m_entries.end()) {
            m_entries.erase(kept);
        }
        return;
    }
    // Shared, not copied: the caller's composite is finished when it is kept, and is read from then on,
    // so the entry and the composite hold one set of pages instead of two canvas-sized images.
    om::RefPtr<ilSmartImage> copy = image ? shareIntoSmartImage(image.get()) : om::RefPtr<ilSmartImage>();
    if (kept == m_entries.end()) {
        m_entries.push_back(Entry{ids, copy, true, HashIds(ids.data(), ids.size())});
        return;
    }
    // In place: the id list keeps its room, chains on top of long stacks are long.
    kept->ids.assign(ids.begin(), ids.end());
    kept->image = copy;
    kept->hash = HashIds(ids.data(), ids.size());
}

void LayerChainImageCache::RemoveContaining(const std::vector<int32_t>& ids) {
    if (ids.empty() || m_entries.empty()) {
        return;
    }
    // Sorted once, so that the work follows the entries' lengths, not their product with the list's.
    std::vector<int32_t> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    std::erase_if(m_entries, [&](const Entry& entry) {
        return std::any_of(entry.ids.begin(), entry.ids.end(),
                           [&](int32_t id) { return std::binary_search(sorted.begin(), sorted.end(), id); });
    });
}

void LayerChainImageCache::RemoveContaining(int32_t id) {
    RemoveContaining(std::vector<int32_t>{id});
}

void LayerChainImageCache::RemapIds(const std::vector<int32_t>& fromIds, const std::vector<int32_t>& toIds) {
    if (m_entries.empty()) {
        return;
    }
    const size_t n = std::min(fromIds.size(), toIds.size());
    std::unordered_map<int32_t, int32_t> replacement;  // the first match wins
    replacement.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        replacement.emplace(fromIds[k], toIds[k]);
    }
    for (Entry& entry : m_entries) {
        for (int32_t& id : entry.ids) {
            if (const auto at = replacement.find(id); at != replacement.end()) {
                id = at->second;
            }
        }
        entry.hash = HashIds(entry.ids.data(), entry.ids.size());
    }
}

void LayerChainImageCache::Assign(const LayerChainImageCache& other) {
    if (&other == this) {
        return;
    }
    m_entries.clear();
    for (const Entry& entry : other.m_entries) {
        m_entries.push_back(Entry{entry.ids, entry.image ? shareIntoSmartImage(entry.image.get()) : om::RefPtr<ilSmartImage>(),
                                  entry.latest, entry.hash});
    }
}
