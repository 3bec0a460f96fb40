#include "Image/SelectionMaskGenerator.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Image/Image.h"
#include "Image/PageAccessCache.h"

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

void SelectionMaskGenerator::fillRow(int32_t y, int32_t x0, int32_t x1) {
    for (int32_t x = x0; x <= x1;) {
        const int32_t run = std::min(x1 - x + 1, cache->pixelsToPageEnd(x));
        if (uint8_t* p = cache->pixelAt(x, y))
            std::memset(p, 255, static_cast<size_t>(run));
        x += run;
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
    for (auto row = spans.lowerBound(minY); row != spans.end() && row.key() <= maxY; ++row) {
        const omArrayOf<MaskSpan>& list = row.value();
        const int32_t n = list.size();
        if (n == 1) {
            fillRow(row.key(), list[0].x0, list[0].x1);
            continue;
        }
        for (int32_t i = 0; i < n / 2; ++i)
            fillRow(row.key(), list[2 * i].x0, list[2 * i + 1].x1);
    }
}

}  // namespace Masking
