#include "Image/Masks/SelectionMaskGenerator.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Image/Base/Image.h"
#include "Image/Smart/PageAccessCache.h"
#include "Image/Smart/SmartImagePageMap.h"

namespace Masking {

namespace {

// The pixels a write can reach along one axis of the plane, moved by the cache's origin on that axis.
int64_t firstReachable(int32_t origin) {
    return int64_t{origin} - kAddressLimit;
}
int64_t lastReachable(int32_t origin) {
    return int64_t{origin} + kAddressLimit - 1;
}

}  // namespace

SelectionMaskGenerator::SelectionMaskGenerator(ilImage*& image) {
    cache = new ilPageAccessCache(image, 0, 0);
    if (image != nullptr)
        image->release();
    image = nullptr;
}

SelectionMaskGenerator::~SelectionMaskGenerator() {
    delete cache;
    spans.clear();
}

void SelectionMaskGenerator::addSpan(int32_t row, const MaskSpan& span) {
    // The map's nodes stay where they are: rows of the polygon's range keep a pointer to their list.
    const bool indexed = row >= firstRow && row <= lastRow && !rowIndex.empty();
    omArrayOf<MaskSpan>* known = indexed ? rowIndex[static_cast<size_t>(row - firstRow)] : nullptr;
    if (known == nullptr) {
        auto found = spans.find(row);
        if (found == spans.end()) {
            omArrayOf<MaskSpan> list;
            list.append(span);
            found = spans.insert(row, list).first;
            if (indexed)
                rowIndex[static_cast<size_t>(row - firstRow)] = &found.value();
            return;
        }
        known = &found.value();
        if (indexed)
            rowIndex[static_cast<size_t>(row - firstRow)] = known;
    }
    omArrayOf<MaskSpan>& list = *known;
    if (span.x0 <= list[0].x0) {
        list.insert(0, span);
    } else if (span.x0 >= list.last().x0) {
        list.append(span);
    } else {
        // Before the first span that starts after it (the list is sorted by x0).
        const MaskSpan* at = std::upper_bound(list.begin(), list.end(), span.x0,
                                              [](int32_t x, const MaskSpan& s) { return x < s.x0; });
        list.insert(static_cast<int32_t>(at - list.begin()), span);
    }
}

void SelectionMaskGenerator::buildSpans(PolygonEdgeList edges) {
    // Step records: one per row an edge enters (its end row is left to the next edge), or the edge itself
    // when it is horizontal. Rows no write can reach get no record, except each edge's first, which a
    // horizontal run before it joins. Crossings are exact: x + i·dx/n truncated in integers, so that one
    // on a pixel never lands just short of it.
    std::vector<PolygonEdge> records;
    const int64_t lo = firstReachable(cache->originY), hi = lastReachable(cache->originY);
    for (const PolygonEdge& e : edges) {
        if (e.dy == 0) {
            records.push_back(e);
            continue;
        }
        const int64_t n = std::abs(int64_t{e.dy});
        const int32_t sign = e.dy > 0 ? 1 : -1;
        const auto stepX = static_cast<int32_t>(e.dx / n);
        const auto record = [&](int64_t i) {
            const int64_t x = (int64_t{e.x} * n + i * e.dx) / n;
            records.push_back({static_cast<int32_t>(x), static_cast<int32_t>(e.y + sign * i), stepX, sign});
        };
        record(0);
        const int64_t from = std::max<int64_t>(1, sign > 0 ? lo - e.y : e.y - hi);
        const int64_t to = std::min<int64_t>(n - 1, sign > 0 ? hi - e.y : e.y - lo);
        for (int64_t i = from; i <= to; ++i)
            record(i);
    }

    const size_t count = records.size();
    const PolygonEdge first = records.empty() ? PolygonEdge{} : records[0];
    for (size_t i = 0; i < count;) {
        const PolygonEdge& r = records[i];
        if (r.dy != 0) {
            addSpan(r.y, {r.x, r.x, 0});
            ++i;
            continue;
        }
        // A horizontal run: it joins the record that follows it (or the polygon's start).
        size_t j = i;
        while (j < count && records[j].dy == 0)
            ++j;
        const size_t e = j < count ? j : count - 1;
        const PolygonEdge& end = records[e];
        if (e == count - 1 && r.y == first.y && !spans.empty()) {
            auto row = spans.find(r.y);
            if (row != spans.end()) {
                for (MaskSpan& span : row.value()) {
                    if (span.x0 == first.x)
                        span = {std::min(first.x, r.x), std::max(first.x, r.x), 1};
                }
            }
        } else {
            addSpan(r.y, {std::min(r.x, end.x), std::max(r.x, end.x), 1});
        }
        i = e + 1;
    }

    // Local tops and bottoms cross their row twice, so that the pairs of the row stay even.
    PolygonEdgeList sloped;
    for (const PolygonEdge& e : edges) {
        if (e.dy != 0)
            sloped.append(e);
    }
    const int32_t n = sloped.size();
    if (n > 2) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t y = sloped[i].y;
            const int32_t yp = sloped[i == 0 ? n - 1 : i - 1].y;
            const int32_t yn = sloped[i == n - 1 ? 0 : i + 1].y;
            // The signs of the two differences, not their product: far vertices would overflow 32 bits.
            const int64_t before = int64_t{y} - yp, after = int64_t{yn} - y;
            if ((before < 0 && after > 0) || (before > 0 && after < 0))
                addSpan(y, {sloped[i].x, sloped[i].x, 0});
        }
    }
}

void SelectionMaskGenerator::fillRuns(const std::vector<FillRun>& runs) {
    // Runs of one band of page rows, cut at page cells and filled page column by page column, so that
    // each page of the band is reached once however wide the rows are (the cache holds fewer pages than
    // a wide band has).
    // Columns no write can reach are cut off first.
    const int64_t lo = firstReachable(cache->originX), hi = lastReachable(cache->originX);
    std::vector<FillRun> clipped;
    clipped.reserve(runs.size());
    for (const FillRun& r : runs) {
        const int64_t x0 = std::max<int64_t>(r.x0, lo), x1 = std::min<int64_t>(r.x1, hi);
        if (x0 <= x1)
            clipped.push_back({r.y, static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
    }
    if (clipped.empty())
        return;
    int32_t left = clipped[0].x0, right = clipped[0].x1;
    for (const FillRun& r : clipped) {
        left = std::min(left, r.x0);
        right = std::max(right, r.x1);
    }
    const int32_t first = floorToPage(left - cache->originX);
    std::vector<std::vector<FillRun>> columns(static_cast<size_t>((floorToPage(right - cache->originX) - first) / 128 + 1));
    for (const FillRun& r : clipped) {
        for (int32_t x = r.x0; x <= r.x1;) {
            const int32_t cell = floorToPage(x - cache->originX);
            const int32_t end = std::min(r.x1, cell + 127 + cache->originX);
            columns[static_cast<size_t>((cell - first) / 128)].push_back({r.y, x, end});
            x = end + 1;
        }
    }
    for (const std::vector<FillRun>& pieces : columns) {
        for (const FillRun& piece : pieces) {
            for (int32_t x = piece.x0; x <= piece.x1;) {
                uint8_t* p = cache->pixelAt(x, piece.y);
                const int32_t run = std::min(piece.x1 - x + 1, cache->pixelsToPageEnd(x));
                if (p != nullptr)
                    std::memset(p, 255, static_cast<size_t>(run));
                x += run;
            }
        }
    }
}

void SelectionMaskGenerator::fillEdges(const PolygonEdgeList& polygon) {
    if (polygon.empty())
        return;
    minY = maxY = polygon[0].y;
    for (const PolygonEdge& e : polygon) {
        minY = std::min(minY, e.y);
        maxY = std::max(maxY, e.y);
    }
    // Only rows a write can reach are indexed and filled.
    firstRow = static_cast<int32_t>(std::max<int64_t>(minY, firstReachable(cache->originY)));
    lastRow = static_cast<int32_t>(std::min<int64_t>(maxY, lastReachable(cache->originY)));
    rowIndex.assign(lastRow >= firstRow ? static_cast<size_t>(int64_t{lastRow} - firstRow + 1) : 0, nullptr);
    buildSpans(polygon);
    rowIndex.clear();
    rowIndex.shrink_to_fit();
    std::vector<FillRun> band;
    int32_t bandPage = 0;
    for (auto row = spans.lowerBound(firstRow); row != spans.end() && row.key() <= lastRow; ++row) {
        const int32_t y = row.key();
        if (!band.empty() && floorToPage(y - cache->originY) != bandPage) {
            fillRuns(band);
            band.clear();
        }
        bandPage = floorToPage(y - cache->originY);
        const omArrayOf<MaskSpan>& list = row.value();
        const int32_t n = list.size();
        if (n == 1) {
            band.push_back({y, list[0].x0, list[0].x1});
            continue;
        }
        // A horizontal run of the outline may sort before the crossing it pairs with (both start at the
        // same x): the pair covers the run whichever comes first, its pixels being boundary pixels.
        for (int32_t i = 0; i < n / 2; ++i)
            band.push_back({y, list[2 * i].x0, std::max(list[2 * i].x1, list[2 * i + 1].x1)});
    }
    fillRuns(band);
}

}  // namespace Masking
