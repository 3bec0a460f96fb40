#pragma once
// Composited images of chains of layers, each keyed by the ordered ids of the layers that went into it.
// Compositing asks for the longest cached prefix of a chain, continues after the last id it covers and
// stores the new partial results; a changed layer drops every entry that holds its id, and a stack copy
// gives the copy images of its own (sharing their pages copy-on-write) and maps the ids to the copy's
// layers. Main thread only.
//
// Every entry carries a hash of its ids, so that a lookup hashes the query's prefixes once and compares
// whole chains only for the entry it picks: a lookup costs the query's length plus the number of entries.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"

class ilImage;
class ilSmartImage;

class LayerChainImageCache {
public:
    struct Entry {
        std::vector<int32_t> ids;  // the chain in compositing order
        om::RefPtr<ilSmartImage> image;  // null: the chain draws nothing (only a kept latest chain)
        bool latest = false;             // the one entry kept by KeepLatest
        uint64_t hash = 0;               // of ids, see HashIds
    };

    LayerChainImageCache();
    ~LayerChainImageCache();
    // A copy shares the entries' images; Assign gives it images of its own.
    LayerChainImageCache(const LayerChainImageCache& other);
    LayerChainImageCache& operator=(const LayerChainImageCache& other);

    // The longest entry whose ids are the first ids of the query (ties keep the earlier entry): its image
    // is copied into target over the image's data bounds, lastId receives its last id and the answer is
    // true. The target reference is given up either way.
    // Entries without an image are not considered.
    bool FindLongestPrefix(const std::vector<int32_t>& query, int32_t* lastId, om::RefPtr<ilImage> target);
    // The entry FindLongestPrefix would pick with the entries without an image taken into account too;
    // null when none matches. Valid until the cache changes.
    const Entry* LongestPrefix(const std::vector<int32_t>& query) const;
    // Copies the entry's image (when it has one) into target over the image's bounds.
    static void CopyImage(const Entry& entry, ilImage* target);
    // Stores a copy of the image under the ids, unless the chain has 2 ids or fewer, or an entry's length
    // differs from it by 1 or 2 (neighbouring lengths would only duplicate each other's work).
    // The kept latest chain does not count for the lengths.
    void Add(const std::vector<int32_t>& ids, om::RefPtr<ilImage> image);
    // Stores the image's pixels (whole pages shared copy-on-write) under the ids whatever their length,
    // in place of the previous chain stored so: the composite a caller built last, so that the next one that extends the chain starts
    // from it. A null image records a chain that draws nothing.
    void KeepLatest(const std::vector<int32_t>& ids, om::RefPtr<ilImage> image);
    // Erases every entry whose ids hold any of the given ids.
    void RemoveContaining(const std::vector<int32_t>& ids);
    void RemoveContaining(int32_t id);
    // Every id found in fromIds (first match) becomes the toIds value at the same position.
    void RemapIds(const std::vector<int32_t>& fromIds, const std::vector<int32_t>& toIds);
    // Every image becomes a new smart image of the same pixels, whole pages shared copy-on-write (entry
    // images are never written: an entry is replaced whole).
    void Assign(const LayerChainImageCache& other);

    void Clear();
    int32_t Count() const { return int32_t(m_entries.size()); }
    const Entry& At(int32_t i) const { return m_entries[size_t(i)]; }

    static uint64_t HashIds(const int32_t* ids, size_t count);

private:
    // The best entry for the query, with or without the entries that hold no image.
    const Entry* Pick(const std::vector<int32_t>& query, bool withEmpty) const;

    std::vector<Entry> m_entries;
};
