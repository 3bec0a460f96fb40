#pragma once
// Which parts of an image changed, page by page: for every touched 128 x 128 page the union of the parts of
// all recorded tiles inside it, and the bounding box of everything recorded. Owners feed it invalidated
// rectangles and later walk the recorded pages to refresh only those. One thread at a time.

#include <cstdint>
#include <map>
#include <utility>

#include "Image/Base/ImageTypes.h"

class ilPageTileManager {
public:
    // Page column and row: the page origin shifted right by 7 (negative positions in negative pages).
    using Key = std::pair<int32_t, int32_t>;

    ilPageTileManager() = default;
    ilPageTileManager(const ilPageTileManager&) = default;
    ilPageTileManager& operator=(const ilPageTileManager&) = default;
    virtual ~ilPageTileManager() = default;

    // Records a tile; true when a page's rectangle changed. An empty tile changes nothing.
    bool addTile(const ilTile& tile);
    // Records every rectangle of other; true when anything changed.
    bool merge(const ilPageTileManager& other);
    void clear();

    // The recorded pages in key order (column, then row) with the rectangle touched inside each.
    const std::map<Key, ilTile>& pages() const { return pages_; }
    const ilTile& bounds() const { return bounds_; }

private:
    std::map<Key, ilTile> pages_;
    ilTile bounds_{0, 0, 0, 0, 0, 1};
};
