#include "Image/SelectionMaskGenerator.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Image/Image.h"
#include "Image/PageAccessCache.h"
#include "Image/SmartImagePageMap.h"

namespace Masking {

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
    auto found = spans.find(row);
    if (found == spans.end()) {
        omArrayOf<MaskSpan> list;
        list.append(span);
        spans.insert(row, list);
        return;
    }
    omArrayOf<MaskSpan>& list = found.value();
    if (span.x0 <= list[0].x0) {
        list.insert(0, span);
    } else if (span.x0 >= list.last().x0) {
        list.append(span);
    } else {
        int32_t k = 1;
        while (!(list[k - 1].x0 <= span.x0 && span.x0 < list[k].x0))
            ++k;
        list.insert(k, span);
    }
}

void SelectionMaskGenerator::buildSpans(PolygonEdgeList edges) {
    // Step records: one per row an edge enters (its end row is left to the next edge), or the edge itself
    // when it is horizontal.
    std::vector<PolygonEdge> records;
    for (const PolygonEdge& e : edges) {
        if (e.dy == 0) {
            records.push_back(e);
            continue;
        }
        const int32_t n = std::abs(e.dy);
        const double stepX = static_cast<double>(e.dx) / n, stepY = static_cast<double>(e.dy) / n;
        for (int32_t i = 0; i < n; ++i) {
            records.push_back({static_cast<int32_t>(i * stepX + e.x), static_cast<int32_t>(i * stepY + e.y),
                               static_cast<int32_t>(stepX), static_cast<int32_t>(stepY)});
        }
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
            const int32_t before = y - yp, after = yn - y;
            if ((before < 0 && after > 0) || (before > 0 && after < 0))
                addSpan(y, {sloped[i].x, sloped[i].x, 0});
        }
    }
}

void SelectionMaskGenerator::fillRuns(const std::vector<FillRun>& runs) {
    // Runs of one band of page rows, filled page column by page column, so that each page of the band is
    // reached once however wide the rows are (the cache holds fewer pages than a wide band has).
    if (runs.empty())
        return;
    int32_t left = runs[0].x0, right = runs[0].x1;
    for (const FillRun& r : runs) {
        left = std::min(left, r.x0);
        right = std::max(right, r.x1);
    }
    std::vector<int32_t> next(runs.size(), 0);  // per run: the first pixel not yet written
    for (size_t i = 0; i < runs.size(); ++i)
        next[i] = runs[i].x0;
    for (int32_t page = floorToPage(left - cache->originX) + cache->originX; page <= right; page += 128) {
        for (size_t i = 0; i < runs.size(); ++i) {
            const int32_t x = next[i];
            if (x > runs[i].x1 || x >= page + 128 || x < page)
                continue;
            uint8_t* p = cache->pixelAt(x, runs[i].y);
            const int32_t run = std::min(runs[i].x1 - x + 1, cache->pixelsToPageEnd(x));
            if (p != nullptr)
                std::memset(p, 255, static_cast<size_t>(run));
            next[i] = x + run;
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
    buildSpans(polygon);
    std::vector<FillRun> band;
    int32_t bandPage = 0;
    for (auto row = spans.lowerBound(minY); row != spans.end() && row.key() <= maxY; ++row) {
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
        for (int32_t i = 0; i < n / 2; ++i)
            band.push_back({y, list[2 * i].x0, list[2 * i + 1].x1});
    }
    fillRuns(band);
}

}  // namespace Masking
