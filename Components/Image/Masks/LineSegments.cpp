/*
 * Turns an 8-bit mask kept in 128 by 128 pixel pages into records of its outline pixels. convert
 * walks the pages of the region: missing and solid pages go to scanSolidPage, which looks at
 * border pixels alone, and pages with pixel data go to scanPixels. Both append to one shared list
 * and ask isOutside about neighbours that lie on another page. LineSegments keeps such a result
 * and tells its caller whether a new one differs.
 */
#include "Image/Masks/LineSegments.h"

#include <algorithm>
#include <cstring>

#include "Image/Smart/SmartImage.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"

namespace Masking {

namespace {

// Copying through memcpy avoids alignment and aliasing trouble. Byte order does not matter, as the
// results are only compared with all zeros, all ones or each other.
inline uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

LineSegments::~LineSegments() = default;

// Records are compared position by position, so the same records in another order count as a
// change.
bool LineSegments::setIfDifferent(const BoundaryRecordLists& other) {
    bool same = lists.size() == other.size();
    for (size_t i = 0; same && i < other.size(); ++i) {
        const BoundaryRecordList& a = lists[i];
        const BoundaryRecordList& b = other[i];
        same = a.size() == b.size();
        for (int32_t k = 0; same && k < a.size(); ++k)
            same = a[k].x == b[k].x && a[k].y == b[k].y && a[k].sides == b[k].sides;
    }
    if (!same)
        lists = other;
    return !same;
}

// The starts are rounded down because convert steps by 128 and the scanners take px and py as page
// corners; the ends stay exact for isOutside. With region.x 130 and nx 10, x0 is 128 and endX is
// 140.
ImageToLineSegsConvertor::ImageToLineSegsConvertor(om::RefPtr<ilSmartImage>& source, const ilTile& region)
    : image(std::move(source)),
      x0(floorToPage(region.x)),
      endX(region.x + region.nx),
      y0(floorToPage(region.y)),
      endY(region.y + region.ny) {}

ImageToLineSegsConvertor::~ImageToLineSegsConvertor() = default;

// The range tests come first, so a coordinate they reject never reaches the page map.
bool ImageToLineSegsConvertor::isOutside(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x > endX || y > endY)
        return true;
    return static_cast<int32_t>(image->pageMap.getPixel(x, y) & 0xff) <= kThreshold;
}

// Whether the page at (px, py) is solid with a value inside the selection.
bool ImageToLineSegsConvertor::solidInside(int32_t px, int32_t py) {
    // A null page stands for the map's fill value. A page that is not solid gives false even if
    // all its pixels are selected, which only costs the caller a pixel-by-pixel border scan.
    SmartImagePage* page = *image->pageMap.pageAt(px, py, false);
    if (page == nullptr)
        return (static_cast<uint32_t>(image->pageMap.fillValue) & 0xff) > kThreshold;
    return page->state == Solid && static_cast<int32_t>(page->solidValue & 0xff) > kThreshold;
}

void ImageToLineSegsConvertor::scanPixels(const uint8_t* pixels, int32_t shift, int32_t px, int32_t py, int32_t w,
                                          int32_t h, BoundaryRecordList& out) {
    const int32_t t = kThreshold;
    // The shift turns a pixel index into a byte offset: with shift 2, pixel (3, 1) is at (128 + 3)
    // << 2 = 524.
    auto at = [&](int32_t g, int32_t e) { return static_cast<int32_t>(pixels[(e * 128 + g) << shift]); };
    for (int32_t e = 0; e < 128 && py + e < h; ++e) {
        const int32_t y = py + e;
        const uint8_t* row = pixels + (e * 128 << shift);
        for (int32_t g = 0; g < 128 && px + g < w; ++g) {
            if (shift == 0 && (g & 7) == 0 && g + 8 <= 128) {
                // Masks are mostly 0 and 255: eight pixels outside, or eight inside with all their
                // neighbours inside, give no records.
                const uint64_t here = load8(row + g);
                if (here == 0) {
                    g += 7;
                    continue;
                }
                // The tests on e and g keep the neighbour reads inside this page's buffer, so the
                // groups at g 0 and 120 take the slow path. Those on y and px keep pixels on the
                // limit's edge from being skipped.
                if (here == ~uint64_t{0} && e > 0 && e < 127 && g > 0 && g + 8 < 128 && y > 0 && y < h - 1 &&
                    px + g + 8 < w && row[g - 1] > t && row[g + 8] > t && load8(row + g - 128) == here &&
                    load8(row + g + 128) == here) {
                    // The loop's own increment adds the eighth step.
                    g += 7;
                    continue;
                }
            }
            if (at(g, e) <= t)
                continue;
            const int32_t x = px + g;
            int32_t sides = 0;
            // The limit is tested first, then the page's own pixels, and the map is asked only
            // across a page border: at x = 128, g is 0 and isOutside(127, y) decides.
            if (x == 0 || (g > 0 ? at(g - 1, e) <= t : isOutside(x - 1, y)))
                sides |= Left;
            if (y == 0 || (e > 0 ? at(g, e - 1) <= t : isOutside(x, y - 1)))
                sides |= Top;
            if (x == w - 1 || (g == 127 ? isOutside(x + 1, y) : at(g + 1, e) <= t))
                sides |= Right;
            if (y == h - 1 || (e == 127 ? isOutside(x, y + 1) : at(g, e + 1) <= t))
                sides |= Bottom;
            if (sides != 0)
                out.append({x, y, sides});
        }
    }
}

void ImageToLineSegsConvertor::scanSolidPage(uint32_t value, int32_t px, int32_t py, int32_t w, int32_t h,
                                             BoundaryRecordList& out) {
    if (static_cast<int32_t>(value & 0xff) <= kThreshold)
        return;
    // The page is clipped to the limits: px 128 with w 200 gives x1 = 199. A page wholly beyond
    // them is dropped by the next test.
    const int32_t x1 = std::min(px + 127, w - 1), y1 = std::min(py + 127, h - 1);
    if (x1 < px || y1 < py)
        return;
    const bool oneColumn = x1 == px, oneRow = y1 == py;
    // Corners belong to a row and a column, so their bits are gathered here and appended last. A
    // top left corner then gives one record with Left | Top = 9; MarchingAntDrawAlg::draw stores
    // sides per pixel with setPixel, so a second record would replace the first.
    int32_t topLeft = 0, bottomLeft = 0, topRight = 0, bottomRight = 0;

    // A solid selected neighbour page means no outline along that side, which saves up to 128
    // isOutside calls.
    const bool scanTop = !(py != 0 && solidInside(px, py - 128));
    const bool scanBottom = !(py + 127 < h && solidInside(px, py + 128));
    const bool scanLeft = !(px != 0 && solidInside(px - 128, py));
    const bool scanRight = !(px + 127 < w && solidInside(px + 128, py));
    auto topBit = [&](int32_t x) { return scanTop && (py == 0 || isOutside(x, py - 1)) ? Top : 0; };
    auto bottomBit = [&](int32_t x) { return scanBottom && (py + 127 >= h || isOutside(x, y1 + 1)) ? Bottom : 0; };
    auto leftBit = [&](int32_t y) { return scanLeft && (px == 0 || isOutside(px - 1, y)) ? Left : 0; };
    auto rightBit = [&](int32_t y) { return scanRight && (px + 127 >= w || isOutside(x1 + 1, y)) ? Right : 0; };

    // Rows: the end pixels go to the corners; a one-row page has its top and bottom bits in one record.
    topLeft |= topBit(px) | bottomBit(px) * oneRow;
    topRight |= topBit(x1) | bottomBit(x1) * oneRow;
    for (int32_t x = px + 1; x < x1; ++x) {
        const int32_t sides = topBit(x) | (oneRow ? bottomBit(x) : 0);
        if (sides != 0)
            out.append({x, py, sides});
    }
    if (!oneRow) {
        bottomLeft |= bottomBit(px);
        bottomRight |= bottomBit(x1);
        for (int32_t x = px + 1; x < x1; ++x) {
            if (const int32_t sides = bottomBit(x))
                out.append({x, y1, sides});
        }
    }
    // Columns likewise; a one-column page has its left and right bits in one record.
    topLeft |= leftBit(py) | rightBit(py) * oneColumn;
    bottomLeft |= leftBit(y1) | rightBit(y1) * oneColumn;
    for (int32_t y = py + 1; y < y1; ++y) {
        const int32_t sides = leftBit(y) | (oneColumn ? rightBit(y) : 0);
        if (sides != 0)
            out.append({px, y, sides});
    }
    if (!oneColumn) {
        topRight |= rightBit(py);
        bottomRight |= rightBit(y1);
        for (int32_t y = py + 1; y < y1; ++y) {
            if (const int32_t sides = rightBit(y))
                out.append({x1, y, sides});
        }
    }
    // Corners that are the same pixel share one record, placed at the first of them.
    if (oneRow) {
        topLeft |= bottomLeft;
        topRight |= bottomRight;
        bottomLeft = bottomRight = 0;
    }
    // On a page clipped to one pixel both blocks run, and all four sides end up in topLeft.
    if (oneColumn) {
        topLeft |= topRight;
        bottomLeft |= bottomRight;
        topRight = bottomRight = 0;
    }
    if (topLeft != 0)
        out.append({px, py, topLeft});
    if (bottomLeft != 0)
        out.append({px, y1, bottomLeft});
    if (topRight != 0)
        out.append({x1, py, topRight});
    if (bottomRight != 0)
        out.append({x1, y1, bottomRight});
}

BoundaryRecordLists ImageToLineSegsConvertor::convert(int32_t limitW, int32_t limitH, bool sort) {
    BoundaryRecordLists result;
    if (!image)
        return result;
    SmartImageLock hold;
    BoundaryRecordList records;
    SmartImagePageMap& map = image->pageMap;
    for (int32_t py = y0; py < endY; py += 128) {
        for (int32_t px = x0; px < endX; px += 128) {
            SmartImagePage** slot = map.pageAt(px, py, false);
            if (*slot == nullptr) {
                // A fill value above the threshold makes missing pages selected, so they can have
                // an outline too.
                scanSolidPage(static_cast<uint32_t>(map.fillValue), px, py, limitW, limitH, records);
                continue;
            }
            // The page stays in use for the whole scan, during which isOutside reads other pages
            // through the same map. Every branch below must reach endUse.
            SmartImagePage::beginUse(slot);
            SmartImagePage::realize(slot, SmartImagePage::Read);
            const SmartImagePage* page = *slot;
            if (page->state == Solid)
                scanSolidPage(page->solidValue, px, py, limitW, limitH, records);
            else if (page->state == InMemory && page->data != nullptr)
                scanPixels(static_cast<const uint8_t*>(page->data), page->pixelShift, px, py, limitW, limitH, records);
            else
                SmartImageCache::setFault();
            SmartImagePage::endUse(slot);
        }
    }
    // No records means no lists, not one empty list; setIfDifferent compares the number of lists
    // first.
    if (records.empty())
        return result;
    if (sort) {
        // Records arrive page by page, so (128, 0) is found after (0, 127) but sorts before it. A
        // pixel has at most one record, so no ties arise.
        std::sort(records.begin(), records.end(), [](const BoundaryRecord& a, const BoundaryRecord& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
    }
    result.push_back(records);
    return result;
}

}  // namespace Masking
