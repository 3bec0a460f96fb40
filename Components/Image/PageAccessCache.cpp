/*
 * Reads an image's pixels through a small ring of pages held at once and, on top of that, smooths
 * the stair steps of thresholded edges. pageAt looks a position up among the entries and on a miss
 * has load fetch the page, which first has unload hand back the one it replaces. smoothEdges walks
 * pairs of neighbouring rows, then of columns, and has ramp write brightness ramps into a separate
 * grey image through a second cache, rampCache. The mask blender then merges that image into the
 * target.
 */
#include "Image/PageAccessCache.h"

#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Image.h"
#include "Image/MaskBlending.h"
#include "Image/Page.h"
#include "Image/SmartImage.h"
#include "Image/SmartImageCache.h"
#include "Image/SmartImagePageCache.h"

ilPageAccessCache::ilPageAccessCache(ilImage* target, int32_t ox, int32_t oy)
    : image(target), originX(ox), originY(oy) {
    if (image != nullptr)
        image->retain();
    else
        SmartImageCache::setFault();
}

ilPageAccessCache::~ilPageAccessCache() {
    // The pages go back while the constructor's reference still holds the image, because unload
    // calls freePages on it.
    flush();
    if (image != nullptr)
        image->release();
}

void ilPageAccessCache::flush() {
    SmartImageLock hold;
    for (ilPageAccessEntry& entry : entries)
        unload(entry);
    currentIndex = 0;
    current = entries;
}

// An entry that ends without a page, without data or on a page not covering (x, y) raises the
// fault; with no image that is the outcome too, since unload has just emptied the entry.
void ilPageAccessCache::load(ilPageAccessEntry& entry, int32_t x, int32_t y) {
    SmartImageLock hold;
    unload(entry);
    entry.pageX = floorToPage(x);
    entry.pageY = floorToPage(y);
    if (image != nullptr) {
        ilPageRequest request;
        request.x = entry.pageX;
        request.y = entry.pageY;
        image->getPages(&request, 0x200, 1);
        entry.page = request.page;
        entry.data = entry.page != nullptr ? static_cast<uint8_t*>(entry.page->data()) : nullptr;
        image->validate();
        entry.channels = static_cast<uint8_t>(image->size.c);
        entry.pixelShift = image->size.c == 4 ? 2 : 0;
        entry.image = image;
    }
    entry.cursor = nullptr;
    entry.lastX = kPageAccessNone;
    if (entry.page == nullptr || entry.data == nullptr || !entry.covers(x, y))
        SmartImageCache::setFault();
}

// The request is rebuilt from the page's own position. Resetting the entry afterwards makes a
// second unload of it do nothing, so flush can run over empty entries.
void ilPageAccessCache::unload(ilPageAccessEntry& entry) {
    SmartImageLock hold;
    if (entry.image != nullptr && entry.page != nullptr) {
        ilPageRequest request;
        request.x = entry.page->x;
        request.y = entry.page->y;
        request.z = entry.page->z;
        request.c = entry.page->c;
        request.page = entry.page;
        entry.image->freePages(&request, 1);
    }
    entry = ilPageAccessEntry{};
}

// The current entry is not examined, so a caller tests that one first. A miss replaces the entry
// just before the current one: with four entries and index 1, the search visits 2, 3, 0 and a miss
// reloads 0. Successive misses thus step backwards through the ring.
ilPageAccessEntry* ilPageAccessCache::pageAt(int32_t x, int32_t y) {
    SmartImageLock hold;
    const int32_t c = currentIndex;
    int32_t chosen = -1;
    for (int32_t i = (c + 1) % kEntries; i != c; i = (i + 1) % kEntries) {
        if (entries[i].covers(x, y)) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0) {
        chosen = (c + kEntries - 1) % kEntries;
        load(entries[chosen], x, y);
    }
    currentIndex = static_cast<uint8_t>(chosen);
    current = &entries[chosen];
    if (!current->covers(x, y))
        SmartImageCache::setFault();
    return current;
}

// ---- edge smoothing --------------------------------------------------------------------------------------

void ilPageAccessCache::ramp(bool vertical, int32_t line, int32_t start, int32_t end, int32_t first, int32_t last) {
    // Dividing by one more than the length keeps both end values out of the ramp: start 10, end
    // 13, first 0, last 200 gives a span of 4 and writes 50, 100 and 150.
    const float span = static_cast<float>(end - start + 1);
    for (int32_t p = start; p < end; ++p) {
        const float u = static_cast<float>(p - start + 1) / span;
        const auto r = static_cast<uint8_t>(static_cast<int32_t>((1.0f - u) * static_cast<float>(first) +
                                                                 u * static_cast<float>(last)));
        uint8_t* pixel = vertical ? rampCache->pixelAt(line, p) : rampCache->pixelAt(p, line);
        // The larger value stays where ramps of the row and column passes overlap.
        if (pixel != nullptr && *pixel < r)
            *pixel = r;
    }
}

namespace {

// The run tracking of one pair of lines: A the line read first, B the other. Class bit 1 means B is at or
// above the threshold, bit 2 that A is. A run of B-only pixels ramps on line A, an A-only run on line B.
struct RunTracker {
    // g is the class at the previous position, s the class before the current run, v the ramp's
    // starting value and f the run's first position. reset leaves f alone, as entering class 1 or
    // 2 sets it before a ramp uses it.
    int32_t g = 0, s = 0, v = 0, previousA = 0, previousB = 0, f = 0;

    void reset() { g = s = v = previousA = previousB = 0; }

    // Calls ramp(onB, start, end, from, to) for a run that ends at position p.
    template <class Ramp>
    void step(int32_t p, int32_t a, int32_t b, int32_t t, Ramp&& ramp) {
        const int32_t k = (b >= t ? 1 : 0) + (a >= t ? 2 : 0);
        switch (k) {
            case 1:
                if (g != 1) {
                    f = p;
                    s = g;
                    v = previousA;
                }
                break;
            case 2:
                if (g != 2) {
                    f = p;
                    s = g;
                    v = previousB;
                }
                break;
            // A run that meets a position where both lines reach the threshold ramps towards the
            // value there.
            case 3:
                if (g == 2)
                    ramp(true, f, p, v, b);
                else if (g == 1)
                    ramp(false, f, p, v, a);
                break;
            // Below the threshold on both lines, the run fades to 0, but only if it began beside
            // another class; a run with class 0 on both sides gets no ramp.
            default:
                if (g == 2 && (s == 1 || s == 3))
                    ramp(true, f, p, v, 0);
                else if (g == 1 && (s == 2 || s == 3))
                    ramp(false, f, p, v, 0);
                break;
        }
        g = k;
        previousA = a;
        previousB = b;
    }
};

}  // namespace

void ilPageAccessCache::smoothRows(int32_t t, const ilTile& region) {
    const int32_t x0 = region.x, y0 = region.y, w = region.nx, h = region.ny;
    if (w <= 0)
        return;
    std::vector<uint8_t> prev(static_cast<size_t>(w));
    RunTracker run;
    for (int32_t i = y0; i < y0 + h - 1; ++i) {
        if (i == y0) {
            for (int32_t k = 0; k < w; ++k)
                prev[k] = valueAt(x0 + k, y0);
        }
        run.reset();
        for (int32_t x = x0; x < x0 + w; ++x) {
            const int32_t a = prev[x - x0];
            const int32_t b = valueAt(x, i + 1);
            run.step(x, a, b, t, [&](bool onB, int32_t start, int32_t end, int32_t from, int32_t to) {
                ramp(false, onB ? i + 1 : i, start, end, from, to);
            });
            // prev turns into the next pair's upper row as the scan passes, so each row is read
            // once.
            prev[x - x0] = static_cast<uint8_t>(b);
        }
    }
}

void ilPageAccessCache::smoothColumns(int32_t t, const ilTile& region) {
    const int32_t x0 = region.x, y0 = region.y, w = region.nx, h = region.ny;
    if (h <= 0 || w <= 2)
        return;
    // The column pass numbers its classes the other way round (1: only the current column at or above),
    // which is the row rule with the next column as line A and the current one as line B.
    std::vector<uint8_t> prev(static_cast<size_t>(h));
    RunTracker run;
    // Pairs start at the second column: with x0 = 0 and w = 4 they are (1, 2) and (2, 3).
    for (int32_t i = x0 + 1; i < x0 + w - 1; ++i) {
        if (i == x0 + 1) {
            for (int32_t k = 0; k < h; ++k)
                prev[k] = valueAt(x0 + 1, y0 + k);
        }
        run.reset();
        for (int32_t y = y0; y < y0 + h; ++y) {
            const int32_t current = prev[y - y0];
            const int32_t next = valueAt(i + 1, y);
            run.step(y, next, current, t, [&](bool onCurrent, int32_t start, int32_t end, int32_t from, int32_t to) {
                ramp(true, onCurrent ? i : i + 1, start, end, from, to);
            });
            prev[y - y0] = static_cast<uint8_t>(next);
        }
    }
}

void ilPageAccessCache::smoothEdges(int32_t threshold, const ilTile& region) {
    SmartImageLock hold;
    if (image == nullptr)
        return;
    // ramp writes only through rampCache, so the second pass is not fed the first one's ramps.
    om::RefPtr<ilSmartImage> ramps(new ilSmartImage(ilZeroGreyPixel()));
    rampCache = new ilPageAccessCache(ramps.get(), 0, 0);
    smoothRows(threshold, region);
    smoothColumns(threshold, region);
    delete rampCache;  // its pages go back to the ramp image before the merge reads it
    rampCache = nullptr;
    std::unique_ptr<ilMaskBlender> merge = ilCreateMaskBlender(image);
    merge->setBlendOp(1, 7);
    merge->rectCopy(region.x, region.y, region.nx, region.ny, ramps.get(), region.x, region.y);
}
