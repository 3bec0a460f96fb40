#pragma once
// Direct pixel access to an image by pointer: up to 64 of its 128 x 128 pages held out for writing
// (getPages with 0x200), found again through a hint by page position or a ring search, the least recently
// used one replaced, so that walks in arbitrary order (flood fills, mask rasterising) reach a pixel with a
// few comparisons. Writes through a pointer go straight into the image's page. Beside it the threshold edge
// smoother, which softens the hard edge of a thresholded one-channel image with coverage ramps.

#include <algorithm>
#include <cstdint>

#include "Image/Base/ImageTypes.h"

class ilImage;
class ilPage;

constexpr int32_t kPageAccessNone = -2147483647;

// One page held out of the image.
struct ilPageAccessEntry {
    uint8_t* data = nullptr;    // the page's pixels; null when empty or the page has none
    uint8_t* cursor = nullptr;  // the last pixel reached through this entry
    int32_t pageX = kPageAccessNone;
    int32_t pageY = kPageAccessNone;
    int32_t lastX = kPageAccessNone;
    ilImage* image = nullptr;  // not counted
    ilPage* page = nullptr;
    uint8_t channels = 0;
    uint8_t pixelShift = 0;  // bytes per pixel = 1 << pixelShift
    // The pixels the page holds from (pageX, pageY), and its row length in pixels: 128 for the pages of
    // paged images; an in-memory image hands out one page of its whole pixel block.
    int32_t width = 0, height = 0, stride = 0;

    // Whether (x, y) in cache coordinates lies in the page (unsigned differences: an empty entry covers
    // nothing and nothing overflows).
    bool covers(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(x) - static_cast<uint32_t>(pageX) < static_cast<uint32_t>(width) &&
               static_cast<uint32_t>(y) - static_cast<uint32_t>(pageY) < static_cast<uint32_t>(height);
    }
};

class ilPageAccessCache {
public:
    static constexpr int32_t kEntries = 64;

    // Takes a reference on image for the cache's lifetime. Cache coordinates are caller coordinates minus
    // the origin. A null image sets the fault flag; such a cache hands out no pointer.
    ilPageAccessCache(ilImage* image, int32_t originX, int32_t originY);
    ~ilPageAccessCache();
    ilPageAccessCache(const ilPageAccessCache&) = delete;
    ilPageAccessCache& operator=(const ilPageAccessCache&) = delete;

    // Gives every page back.
    void flush();
    // The entry holding the page of (x, y) in cache coordinates. When no entry has it, it is loaded into
    // the slot before the current one while that is empty, else into the least recently used slot: the 64
    // pages last made current stay held, as a walk to and fro over a row of pages needs.
    ilPageAccessEntry* pageAt(int32_t x, int32_t y);

    // The first byte of the pixel at caller coordinates (x, y), or null when no page holds it with pixels.
    uint8_t* pixelAt(int32_t x, int32_t y) {
        const int32_t cx = x - originX, cy = y - originY;
        ilPageAccessEntry* entry = current->covers(cx, cy) ? current : pageAt(cx, cy);
        lastX = cx;
        lastY = cy;
        entry->lastX = cx;
        if (entry->data == nullptr || !entry->covers(cx, cy))
            return nullptr;
        uint8_t* p = entry->data + (((cy - entry->pageY) * entry->stride + (cx - entry->pageX)) << entry->pixelShift);
        entry->cursor = p;
        return p;
    }
    // After pixelAt(x, y): the pixels from x to the end of the row within its 128-pixel page cell and the
    // page handed out, so that a run of that many bytes (one-byte pixels) stays inside the page.
    int32_t pixelsToPageEnd(int32_t x) const {
        const int32_t cx = x - originX;
        const int32_t cell = 128 - (cx & 127);
        return current->covers(cx, lastY) ? std::min(cell, current->pageX + current->width - cx) : cell;
    }

    // Softens the boundary between values at or above threshold and below it inside region (caller
    // coordinates; the cache must have origin (0, 0)). Only ever raises values; one-channel images only.
    void smoothEdges(int32_t threshold, const ilTile& region);

    ilPageAccessEntry entries[kEntries];
    // Counts the loads and flushes: a pointer taken from an entry stays valid while the count is unchanged.
    uint32_t changes = 0;
    ilImage* image = nullptr;
    int32_t lastX = kPageAccessNone, lastY = kPageAccessNone;
    int32_t originX = 0, originY = 0;
    ilPageAccessEntry* current = entries;
    uint8_t currentIndex = 0;
    ilPageAccessCache* rampCache = nullptr;

private:
    // The entry that last held each page position, by position modulo 16 x 16 pages: a guess checked by
    // covers before use (a page is held by one entry at most), so that finding a held page takes no walk
    // round the ring.
    static constexpr int32_t kHints = 256;
    uint8_t hints[kHints] = {};
    // When each entry last became the current one.
    uint64_t used[kEntries] = {};
    uint64_t clock = 0;
    static int32_t hintOf(int32_t x, int32_t y) {
        return static_cast<int32_t>((static_cast<uint32_t>(x >> 7) & 15u) | (static_cast<uint32_t>(y >> 7) & 15u) << 4);
    }

    void load(ilPageAccessEntry& entry, int32_t x, int32_t y);
    static void unload(ilPageAccessEntry& entry);
    // First bytes of the pixels (x0 .. x0 + w - 1, y .. y + rows - 1), rows inside one row of pages, into
    // out (w bytes a row); pixels without page data read 0.
    void fetchRows(int32_t x0, int32_t w, int32_t y, int32_t rows, uint8_t* out);
    // The row pass (runs along rows between each pair of rows) and the column pass (runs down columns
    // between each pair of columns, from the region's second column), swept together band by band of pages.
    void sweep(int32_t threshold, const ilTile& region);
    // A linear ramp along row `line` (or column, when vertical) from start to end - 1, raising the ramp
    // image's pixels to it.
    void ramp(bool vertical, int32_t line, int32_t start, int32_t end, int32_t first, int32_t last);
};
