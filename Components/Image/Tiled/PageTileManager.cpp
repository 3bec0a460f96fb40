#include "Image/Tiled/PageTileManager.h"

#include <vector>

bool ilPageTileManager::addTile(const ilTile& tile) {
    if (tile.isEmpty()) {
        return false;
    }
    bool changed = false;
    const int64_t firstX = tile.x & ~int64_t{127}, lastX = (int64_t{tile.x} + tile.nx - 1) & ~int64_t{127};
    const int64_t firstY = tile.y & ~int64_t{127}, lastY = (int64_t{tile.y} + tile.ny - 1) & ~int64_t{127};
    for (int64_t py = firstY; py <= lastY; py += 128) {
        for (int64_t px = firstX; px <= lastX; px += 128) {
            const ilTile page{static_cast<int32_t>(px), static_cast<int32_t>(py), 0, 128, 128, 1};
            const ilTile piece = ilTile::intersection(tile, page);
            const Key key{static_cast<int32_t>(px >> 7), static_cast<int32_t>(py >> 7)};
            auto [entry, inserted] = pages_.try_emplace(key, piece);
            if (inserted) {
                changed = true;
                continue;
            }
            const ilTile grown = ilTile::unionBox(entry->second, piece);
            const ilTile& old = entry->second;
            if (grown.x != old.x || grown.y != old.y || grown.z != old.z || grown.nx != old.nx || grown.ny != old.ny ||
                grown.nz != old.nz) {
                entry->second = grown;
                changed = true;
            }
        }
    }
    bounds_ = ilTile::unionBox(bounds_, tile);
    return changed;
}

bool ilPageTileManager::merge(const ilPageTileManager& other) {
    if (other.pages_.empty()) {
        return false;
    }
    // A copy, so that merging a manager into itself walks a stable map.
    const std::vector<ilTile> pieces = [&] {
        std::vector<ilTile> list;
        list.reserve(other.pages_.size());
        for (const auto& [key, rect] : other.pages_)
            list.push_back(rect);
        return list;
    }();
    bool changed = false;
    for (const ilTile& piece : pieces)
        changed |= addTile(piece);
    return changed;
}

void ilPageTileManager::clear() {
    pages_.clear();
    bounds_ = {0, 0, 0, 0, 0, 1};
}
