#include "Image/Smart/PageAccessCache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Base/Image.h"
#include "Image/Masks/MaskBlending.h"
#include "Image/Base/Page.h"
#include "Image/Smart/SmartImage.h"
#include "Base/SmartImageCache.h"
#include "Image/Smart/SmartImagePageCache.h"

ilPageAccessCache::ilPageAccessCache(ilImage* target, int32_t ox, int32_t oy)
    : image(target), originX(ox), originY(oy) {
    if (image != nullptr)
        image->retain();
    else
        SmartImageCache::setFault();
}

ilPageAccessCache::~ilPageAccessCache() {
    flush();
    if (image != nullptr)
        image->release();
}

void ilPageAccessCache::flush() {
    SmartImageLock hold;
    ++changes;
    for (ilPageAccessEntry& entry : entries)
        unload(entry);
    currentIndex = 0;
    current = entries;
    std::fill(std::begin(used), std::end(used), 0);
    clock = 0;
}

void ilPageAccessCache::load(ilPageAccessEntry& entry, int32_t x, int32_t y) {
    SmartImageLock hold;
    ++changes;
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
        entry.width = entry.height = entry.stride = 128;
        if (entry.page != nullptr && (image->pageSize.x != 128 || image->pageSize.y != 128)) {
            // One page of the whole pixel block (in-memory images): it covers the image from its origin,
            // rows of the image's width. Pixels outside it get no pointer.
            entry.pageX = entry.pageY = 0;
            entry.width = entry.stride = image->pageSize.x;
            entry.height = image->pageSize.y;
        }
    }
    entry.cursor = nullptr;
    entry.lastX = kPageAccessNone;
    if (entry.page == nullptr || entry.data == nullptr || !entry.covers(x, y))
        SmartImageCache::setFault();
}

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

ilPageAccessEntry* ilPageAccessCache::pageAt(int32_t x, int32_t y) {
    const int32_t c = currentIndex;
    int32_t chosen = -1;
    uint8_t& hint = hints[hintOf(x, y)];
    if (hint != c && entries[hint].width == 128 && entries[hint].covers(x, y)) {
        chosen = hint;
    } else {
        for (int32_t i = (c + 1) % kEntries; i != c; i = (i + 1) % kEntries) {
            if (entries[i].covers(x, y)) {
                chosen = i;
                break;
            }
        }
    }
    if (chosen < 0) {
        SmartImageLock hold;
        chosen = (c + kEntries - 1) % kEntries;
        if (entries[chosen].pageX != kPageAccessNone) {
            for (int32_t i = 0; i < kEntries; ++i)
                if (i != c && used[i] < used[chosen])
                    chosen = i;
        }
        load(entries[chosen], x, y);
    }
    hint = static_cast<uint8_t>(chosen);
    used[chosen] = ++clock;
    currentIndex = static_cast<uint8_t>(chosen);
    current = &entries[chosen];
    if (!current->covers(x, y))
        SmartImageCache::setFault();
    return current;
}

// ---- edge smoothing --------------------------------------------------------------------------------------

void ilPageAccessCache::ramp(bool vertical, int32_t line, int32_t start, int32_t end, int32_t first, int32_t last) {
    const float span = static_cast<float>(end - start + 1);
    for (int32_t p = start; p < end; ++p) {
        const float u = static_cast<float>(p - start + 1) / span;
        const auto r = static_cast<uint8_t>(static_cast<int32_t>((1.0f - u) * static_cast<float>(first) +
                                                                 u * static_cast<float>(last)));
        uint8_t* pixel = vertical ? rampCache->pixelAt(line, p) : rampCache->pixelAt(p, line);
        if (pixel != nullptr && *pixel < r)
            *pixel = r;
    }
}

namespace {

// The run tracking of one pair of lines: A the line read first, B the other. Class bit 1 means B is at or
// above the threshold, bit 2 that A is. A run of B-only pixels ramps on line A, an A-only run on line B.
// One step: the pixel at position p of both lines; ramp(onB, start, end, from, to) draws a finished run.
template <class Ramp>
inline void trackRun(uint8_t& g, uint8_t& s, uint8_t& v, uint8_t& previousA, uint8_t& previousB, int32_t& f,
                     int32_t p, uint8_t a, uint8_t b, int32_t t, Ramp&& ramp) {
    const uint8_t k = static_cast<uint8_t>((b >= t ? 1 : 0) + (a >= t ? 2 : 0));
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
        case 3:
            if (g == 2)
                ramp(true, f, p, v, b);
            else if (g == 1)
                ramp(false, f, p, v, a);
            break;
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

inline uint64_t word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether the 8 bytes at p all hold `fill` (0 or 255) and classify as `cls` (0 or 3) under threshold t:
// such stretches change no run state but the previous values.
inline bool uniformWord(const uint8_t* p, uint8_t fill, int32_t t) {
    const uint64_t expected = fill == 0 ? 0 : ~uint64_t{0};
    return word(p) == expected && (fill == 0 ? t > 0 : t <= 255);
}

}  // namespace

void ilPageAccessCache::fetchRows(int32_t x0, int32_t w, int32_t y, int32_t rows, uint8_t* out) {
    for (int32_t x = x0; x < x0 + w;) {
        const uint8_t* first = pixelAt(x, y);
        const int32_t run = std::min(x0 + w - x, pixelsToPageEnd(x));
        const int32_t shift = current->pixelShift, stride = current->stride;
        // Rows below the end of the page handed out (an in-memory image's last row) read 0.
        const int32_t held = first != nullptr ? std::min(rows, current->pageY + current->height - (y - originY)) : 0;
        for (int32_t r = 0; r < rows; ++r) {
            uint8_t* to = out + static_cast<size_t>(r) * w + (x - x0);
            if (r >= held) {
                std::memset(to, 0, static_cast<size_t>(run));
            } else if (shift == 0) {
                std::memcpy(to, first + static_cast<ptrdiff_t>(r) * stride, static_cast<size_t>(run));
            } else {
                const uint8_t* from = first + ((static_cast<ptrdiff_t>(r) * stride) << shift);
                for (int32_t k = 0; k < run; ++k)
                    to[k] = from[k << shift];
            }
        }
        x += run;
    }
}

void ilPageAccessCache::sweep(int32_t t, const ilTile& region) {
    const int32_t x0 = region.x, y0 = region.y, w = region.nx, h = region.ny;
    if (w <= 0 || h <= 0)
        return;
    // Column pass state, one entry per column pair (i, i + 1) for i = x0 + 1 .. x0 + w - 2. The column pass
    // numbers its classes the other way round (1: only the current column at or above), which is the row
    // rule with the next column as line A and the current one as line B.
    const int32_t pairs = std::max(w - 2, 0);
    std::vector<uint8_t> g(pairs, 0), s(pairs, 0), v(pairs, 0), pa(pairs, 0), pb(pairs, 0);
    std::vector<int32_t> f(pairs, 0);
    std::vector<uint8_t> band(static_cast<size_t>(w) * 128), previous(static_cast<size_t>(w));
    bool havePrevious = false;

    for (int32_t y = y0; y < y0 + h;) {
        const int32_t rows = std::min(y0 + h - y, 128 - ((y - originY) & 127));
        fetchRows(x0, w, y, rows, band.data());
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t line = y + r;
            const uint8_t* row = band.data() + static_cast<size_t>(r) * w;
            // Row pass for the pair (line - 1, line).
            if (havePrevious) {
                const uint8_t* above = r > 0 ? row - w : previous.data();
                const int32_t i = line - 1;
                uint8_t rg = 0, rs = 0, rv = 0, ra = 0, rb = 0;
                int32_t rf = 0;
                auto rampRow = [&](bool onB, int32_t start, int32_t end, int32_t from, int32_t to) {
                    ramp(false, onB ? i + 1 : i, start, end, from, to);
                };
                for (int32_t k = 0; k < w;) {
                    if (k + 8 <= w && (rg == 0 || rg == 3)) {
                        const uint8_t fill = rg == 0 ? 0 : 255;
                        if (uniformWord(above + k, fill, t) && uniformWord(row + k, fill, t)) {
                            ra = rb = fill;
                            k += 8;
                            continue;
                        }
                    }
                    trackRun(rg, rs, rv, ra, rb, rf, x0 + k, above[k], row[k], t, rampRow);
                    ++k;
                }
            }
            // Column pass: one step of every column pair at this line.
            for (int32_t c = 0; c < pairs;) {
                const int32_t i = x0 + 1 + c;
                if (c + 8 <= pairs && c + 10 <= w) {
                    const uint64_t states = word(g.data() + c);
                    if (states == 0 || states == 0x0303030303030303ull) {
                        const uint8_t fill = states == 0 ? 0 : 255;
                        if (uniformWord(row + c + 1, fill, t) && uniformWord(row + c + 2, fill, t)) {
                            std::memset(pa.data() + c, fill, 8);
                            std::memset(pb.data() + c, fill, 8);
                            c += 8;
                            continue;
                        }
                    }
                }
                auto rampColumn = [&](bool onCurrent, int32_t start, int32_t end, int32_t from, int32_t to) {
                    ramp(true, onCurrent ? i : i + 1, start, end, from, to);
                };
                trackRun(g[c], s[c], v[c], pa[c], pb[c], f[c], line, row[c + 2], row[c + 1], t, rampColumn);
                ++c;
            }
            havePrevious = true;
        }
        std::memcpy(previous.data(), band.data() + static_cast<size_t>(rows - 1) * w, static_cast<size_t>(w));
        y += rows;
    }
}

void ilPageAccessCache::smoothEdges(int32_t threshold, const ilTile& region) {
    SmartImageLock hold;
    if (image == nullptr)
        return;
    om::RefPtr<ilSmartImage> ramps(new ilSmartImage(ilZeroGreyPixel()));
    rampCache = new ilPageAccessCache(ramps.get(), 0, 0);
    sweep(threshold, region);
    delete rampCache;  // its pages go back to the ramp image before the merge reads it
    rampCache = nullptr;
    std::unique_ptr<ilMaskBlender> merge = ilCreateMaskBlender(image);
    merge->setBlendOp(1, 7);
    merge->rectCopy(region.x, region.y, region.nx, region.ny, ramps.get(), region.x, region.y);
}
