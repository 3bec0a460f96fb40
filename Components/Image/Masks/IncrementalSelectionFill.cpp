/*
 * Fills a growing lasso outline with an even-odd scanline fill and re-renders just the rows that
 * new points affect. update() drops the old closing edge, adds new edges through addPoints() and
 * calls render(), which paints spans into coverage and softens stair steps with horizontal and
 * vertical ramps. At full quality a five-tap filter then runs along rows into smoothed and along
 * columns into target; otherwise coverage is copied to target directly. The edge table, row spans
 * and column runs persist between calls, while active edges and gap columns are rebuilt by walking
 * down from minY.
 */
#include "Image/Masks/IncrementalSelectionFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Image/Smart/PageAccessCache.h"
#include "Image/Smart/SmartImage.h"

namespace Masking {

namespace {

constexpr ilTile kNothing{0, 0, 0, 0, 0, 1};

om::RefPtr<ilSmartImage> newCoverage() {
    return om::RefPtr<ilSmartImage>(new ilSmartImage(ilZeroGreyPixel()));
}

inline int32_t valueAt(ilSmartImage* image, int32_t x, int32_t y) {
    return static_cast<int32_t>(image->pageMap.getPixel(x, y) & 0xff);
}

// Writes go straight into the coverage's pages: whole-row fills through the image would examine each
// page for uniformity on every call.
void fillRowRun(ilPageAccessCache& pixels, int32_t x, int32_t y, int32_t width, uint8_t value) {
    for (const int32_t end = x + width; x < end;) {
        uint8_t* p = pixels.pixelAt(x, y);
        const int32_t run = std::min(end - x, pixels.pixelsToPageEnd(x));
        if (p != nullptr)
            std::memset(p, value, static_cast<size_t>(run));
        x += run;
    }
}

// The covered columns of a row: x0 through x1 of each span, as half-open intervals [x0, x1 + 1).
void coveredIntervals(const FillSpanList* spans, std::vector<std::pair<int32_t, int32_t>>& out) {
    out.clear();
    if (spans == nullptr)
        return;
    for (const FillSpan& s : *spans) {
        // Touching or overlapping spans merge: 10–14 and 15–20 give [10, 15) and [15, 21), joined
        // to [10, 21). This relies on spans ordered from left to right, and forDifference() relies
        // on the result being ordered and disjoint.
        if (!out.empty() && s.x0 <= out.back().second)
            out.back().second = std::max(out.back().second, s.x1 + 1);
        else
            out.emplace_back(s.x0, s.x1 + 1);
    }
}

// Calls f(x) for every column in a but not in b.
template <class F>
void forDifference(const std::vector<std::pair<int32_t, int32_t>>& a, const std::vector<std::pair<int32_t, int32_t>>& b,
                   F&& f) {
    // k moves forward and does not restart for the next interval of a, so both lists are walked
    // once. With a = [10, 20) and b = [12, 15), f gets 10 and 11, x jumps to 15, and f gets 15
    // through 19.
    size_t k = 0;
    for (const auto& [start, end] : a) {
        int32_t x = start;
        while (x < end) {
            while (k < b.size() && b[k].second <= x)
                ++k;
            if (k < b.size() && b[k].first <= x) {
                x = b[k].second;
                continue;
            }
            const int32_t stop = k < b.size() ? std::min(end, b[k].first) : end;
            for (; x < stop; ++x)
                f(x);
        }
    }
}

}  // namespace

IncrementalSelectionFillGenerator::IncrementalSelectionFillGenerator(ilImage*& image, uint8_t smoothingOn)
    : coverage(newCoverage()), smoothed(newCoverage()), target(image), smoothing(smoothingOn) {
    // The caller's reference moves into target without a retain, and its pointer is nulled so that
    // it is not released twice; the destructor gives the reference back.
    image = nullptr;
}

IncrementalSelectionFillGenerator::~IncrementalSelectionFillGenerator() {
    if (target != nullptr)
        target->release();
}

ilTile IncrementalSelectionFillGenerator::targetBounds() {
    if (target == nullptr)
        return kNothing;
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(target)) {
        ilTile b;
        return smart->getDataBounds(b);
    }
    target->validate();
    return {0, 0, 0, target->size.x, target->size.y, target->size.z};
}

ilTile IncrementalSelectionFillGenerator::update(const omArrayOf<LassoPoint>& points, uint8_t finish) {
    if (finish != 0) {
        // Finishing has work to do only if smoothing is on and full quality was given up earlier.
        // It then renders the whole outline again, which also rebuilds the column runs that were
        // cleared at that time.
        if (smoothing == 0 || fullQuality != 0)
            return kNothing;
        fullQuality = 1;
        marker = -marker;
        dirtyTop = minY;
        dirtyBottom = maxY;
        activeEdges.clear();
        render();
        return targetBounds();
    }
    if (points.empty())
        return kNothing;
    dirtyTop = INT32_MAX;
    dirtyBottom = INT32_MIN;
    // A closing edge carries the sign of the update that added it, and the loop below drops those
    // of the opposite sign. Edges of the path itself have mark 0 and stay.
    marker = -marker;
    activeEdges.clear();
    for (const LassoPoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The previous call's closing edge goes: the new edges run from its start to its end.
    for (auto row = edgeTable.begin(); row != edgeTable.end();) {
        omArrayOf<LassoEdge>& list = row.value();
        // Walking backwards keeps the remaining indices valid while entries are erased.
        for (int32_t i = list.size() - 1; i >= 0; --i) {
            if (list[i].mark != 0 && list[i].mark != marker)
                list.eraseAt(i);
        }
        row = list.empty() ? edgeTable.erase(row) : ++row;
    }
    // The new edges form an unbroken chain from the old end point back to the start, so their rows
    // include those of the dropped closing edge. That is why erasing it needs no dirty rows of its
    // own.
    addPoints(points);
    // Holds when all new edges are horizontal: addEdge() skipped them and the dirty range kept its
    // inverted start values.
    if (dirtyBottom <= dirtyTop)
        return kNothing;
    // A 1000 × 1000 box still gets full quality, 1001 × 1000 does not. The product is taken in 64
    // bits.
    if (fullQuality != 0 && int64_t{maxX - minX} * (maxY - minY) > 1000000) {
        fullQuality = 0;
        columnRuns.clear();
        copyWhole = true;  // the smoothed rows of earlier updates go
    }
    render();
    const ilTile d = targetBounds();
    return {d.x, dirtyTop, d.z, d.nx, dirtyBottom - dirtyTop, d.nz};
}

void IncrementalSelectionFillGenerator::addPoints(const omArrayOf<LassoPoint>& p) {
    const int32_t n = p.size();
    // Points A, B, C give edges AB and BC and the closing edge CA. A following call with D adds CD
    // and the closing edge DA. The list must not be empty, which update() has checked.
    if (pointCount == 0) {
        firstX = p[0].x;
        firstY = p[0].y;
    } else {
        addEdge(lastX, lastY, p[0].x, p[0].y, false);
    }
    for (int32_t i = 1; i < n; ++i)
        addEdge(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, false);
    lastX = p[n - 1].x;
    lastY = p[n - 1].y;
    addEdge(lastX, lastY, firstX, firstY, true);
    pointCount += n;
}

void IncrementalSelectionFillGenerator::addEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool closing) {
    // Horizontal edges cross no scanline; their ends are covered by the neighbouring edges.
    if (y0 == y1)
        return;
    const float invSlope =
        x0 == x1 ? 0.0f : 1.0f / (static_cast<float>(y1 - y0) / static_cast<float>(x1 - x0));
    const int32_t top = std::min(y0, y1);
    // An edge is stored under its top row with the x of its upper end. From (10, 0) to (20, 40)
    // that is x 10 under row 0, yMax 40 and a step of 0.25 per row.
    const LassoEdge edge{std::max(y0, y1), static_cast<float>(y0 < y1 ? x0 : x1), invSlope,
                         static_cast<int8_t>(closing ? marker : 0)};
    omArrayOf<LassoEdge>& list = edgeTable[top];
    int32_t at = 0;
    while (at < list.size() && list[at].x <= edge.x)
        ++at;
    list.insert(at, edge);
    dirtyTop = std::min(dirtyTop, top);
    dirtyBottom = std::max(dirtyBottom, edge.yMax);
}

void IncrementalSelectionFillGenerator::addRowEdges(int32_t row, int32_t above) {
    auto found = edgeTable.find(row);
    if (found == edgeTable.end())
        return;
    for (const LassoEdge& e : found.value()) {
        // During the catch-up this leaves out edges that end before the first rendered row, since
        // they would be removed there before painting anyway.
        if (e.yMax <= above)
            continue;
        auto at = std::upper_bound(activeEdges.begin(), activeEdges.end(), e.x,
                                   [](float x, const LassoEdge& a) { return x < a.x; });
        activeEdges.insert(at, e);
    }
}

void IncrementalSelectionFillGenerator::advanceEdges() {
    for (LassoEdge& e : activeEdges)
        e.x += e.invSlope;
    // Stable and cheap for a nearly sorted list.
    for (size_t i = 1; i < activeEdges.size(); ++i) {
        const LassoEdge e = activeEdges[i];
        size_t j = i;
        // Edges that cross between two rows trade places here. The fill pairs neighbours in this
        // list, so it must be in x order again before the next row.
        while (j > 0 && activeEdges[j - 1].x > e.x) {
            activeEdges[j] = activeEdges[j - 1];
            --j;
        }
        activeEdges[j] = e;
    }
}

void IncrementalSelectionFillGenerator::rampRow(int32_t start, int32_t end, int32_t fixed, int32_t from, int32_t to,
                                                bool vertical) {
    if (start >= end)
        return;
    // The end values belong to the pixels just outside the range, at start - 1 and at end. A ramp
    // from 0 to 255 over 10 through 12 has span 4 and writes 63, 127 and 191.
    const float span = static_cast<float>(end - start + 1);
    for (int32_t i = start; i < end; ++i) {
        const float h = static_cast<float>(i - start + 1) / span;
        const auto v = static_cast<uint32_t>(static_cast<int32_t>((1.0f - h) * static_cast<float>(from) +
                                                                  h * static_cast<float>(to)));
        if (uint8_t* p = vertical ? coveragePixels->pixelAt(fixed, i) : coveragePixels->pixelAt(i, fixed))
            *p = static_cast<uint8_t>(v);
    }
}

void IncrementalSelectionFillGenerator::horizontalRamps(int32_t r) {
    auto rowIt = rowSpans.find(r);
    if (rowIt == rowSpans.end() || rowIt.value().empty())
        return;
    auto belowIt = rowSpans.find(r + 1), aboveIt = rowSpans.find(r - 1);
    const FillSpanList* below = belowIt != rowSpans.end() ? &belowIt.value() : nullptr;
    const FillSpanList* above = aboveIt != rowSpans.end() ? &aboveIt.value() : nullptr;
    if ((below == nullptr || below->empty()) && (above == nullptr || above->empty()))
        return;
    FillSpanList& spans = rowIt.value();
    int32_t kb = 0, ka = 0;  // forward-only positions in the neighbour rows
    // The x0 (or x1) of the neighbour span that starts before p and ends after it, if any.
    auto straddling = [](const FillSpanList* row, int32_t& k, int32_t p, bool wantStart, int32_t& value) {
        if (row == nullptr)
            return;
        while (k < row->size() && (*row)[k].x1 <= p)
            ++k;
        if (k < row->size() && (*row)[k].x0 < p && (*row)[k].x1 > p)
            value = wantStart ? std::min(value, (*row)[k].x0) : std::max(value, (*row)[k].x1);
    };
    int32_t prevEnd = 0;
    for (int32_t i = 0; i < spans.size(); ++i) {
        FillSpan& s = spans[i];
        // If a span in the row above or below starts left of x0 and reaches past it, the outline
        // steps sideways here. The ramp runs from that farther start up to x0, and ax0 records
        // where it begins for the smoothing.
        int32_t e = s.x0;
        straddling(below, kb, s.x0, true, e);
        straddling(above, ka, s.x0, true, e);
        if (e < s.x0) {
            int32_t from = 0, start = e;
            // The neighbour span also reaches under the previous span of this row, so the ramp is
            // confined to the gap between the two and has 255 at both ends.
            if (e < prevEnd) {
                from = 255;
                start = prevEnd;
            }
            rampRow(start, s.x0, r, from, 255, false);
            s.ax0 = start;
        } else {
            s.ax0 = s.x0;
        }
        e = s.x1;
        straddling(below, kb, s.x1, false, e);
        straddling(above, ka, s.x1, false, e);
        s.ax1 = s.x1;
        // A right-hand ramp is drawn only if it ends before the next span; otherwise the gap is
        // left to that span's left side.
        if (s.x1 < e && (i == spans.size() - 1 || e < spans[i + 1].x0)) {
            rampRow(s.x1, e, r, 255, 0, false);
            s.ax1 = e;
        }
        prevEnd = s.x1;
    }
}

void IncrementalSelectionFillGenerator::rampGapColumn(int32_t x, int32_t y0, int32_t y1) {
    if (y0 == y1)
        return;
    const uint8_t* above = coveragePixels->pixelAt(x, y0 - 1);
    const int32_t a = above != nullptr ? *above : 0;
    const uint8_t* below = coveragePixels->pixelAt(x, y1 + 1);
    const int32_t b = below != nullptr ? *below : 0;
    if (a == 0 && b == 0)
        return;
    // Any nonzero neighbour counts as full coverage. For rows 10 through 12 with a covered pixel
    // above and an empty one below, the column gets 191, 127 and 63.
    rampRow(y0, y1 + 1, x, a != 0 ? 255 : 0, b != 0 ? 255 : 0, true);
    rampTop = std::min(rampTop, y0);
}

// Tracks the columns just outside each span, x0 - 1 and x1, with the row where each began. If x0
// is 50 in rows 10 to 13 and 49 in row 14, column 49 is open from row 10 and ends at row 14, where
// rows 10 to 13 receive a vertical ramp. The ramp reads the pixel in the current row, so that row
// must be painted before this call.
void IncrementalSelectionFillGenerator::followGapColumns(int32_t row, bool startNew, bool ramp) {
    std::map<int32_t, int32_t> next;
    auto found = rowSpans.find(row);
    if (found != rowSpans.end()) {
        for (const FillSpan& s : found.value()) {
            for (const int32_t x : {s.x0 - 1, s.x1}) {
                auto open = gapColumns.find(x);
                if (open != gapColumns.end())
                    next[x] = open->second;
                else if (startNew)
                    next.emplace(x, row);
            }
        }
    }
    if (ramp) {
        for (const auto& [x, start] : gapColumns) {
            if (next.find(x) == next.end())
                rampGapColumn(x, start, row - 1);
        }
    }
    gapColumns.swap(next);
}

void IncrementalSelectionFillGenerator::cutColumnRuns() {
    for (auto column = columnRuns.begin(); column != columnRuns.end(); ++column) {
        FillSpanList& runs = column.value();
        FillSpanList cut;
        for (const FillSpan& run : runs) {
            // Runs hold their first and last row inclusively. With dirty rows [20, 30), a run of
            // 10–40 splits into 10–20, left open so that rendering can extend or close it, and
            // 30–40.
            if (run.x0 >= dirtyTop && run.x1 < dirtyBottom)
                continue;  // inside the rows rendered again
            FillSpan kept = run;
            if (run.x0 < dirtyTop && run.x1 >= dirtyTop) {
                kept.x1 = dirtyTop;
                kept.open = 1;
                cut.append(kept);
                if (run.x1 >= dirtyBottom)
                    cut.append({dirtyBottom, run.x1, dirtyBottom, run.x1, 0});
                continue;
            }
            if (run.x0 >= dirtyTop && run.x0 < dirtyBottom)
                kept.x0 = dirtyBottom;
            cut.append(kept);
        }
        runs = cut;
    }
}

void IncrementalSelectionFillGenerator::updateColumnRuns(int32_t j) {
    std::vector<std::pair<int32_t, int32_t>> now, before;
    auto a = rowSpans.find(j), b = rowSpans.find(j - 1);
    coveredIntervals(a != rowSpans.end() ? &a.value() : nullptr, now);
    coveredIntervals(b != rowSpans.end() ? &b.value() : nullptr, before);
    // A column covered in row j but not in j - 1 opens a run, inserted in row order; one covered
    // in j - 1 but not in j closes its open run at j - 1.
    forDifference(now, before, [&](int32_t x) {
        FillSpanList& runs = columnRuns[x];
        int32_t at = 0;
        while (at < runs.size() && runs[at].x0 <= j)
            ++at;
        runs.insert(at, {j, j, 0, 0, 1});
    });
    forDifference(before, now, [&](int32_t x) {
        auto found = columnRuns.find(x);
        if (found == columnRuns.end())
            return;
        for (FillSpan& run : found.value()) {
            if (run.open != 0) {
                run.x1 = j - 1;
                run.open = 0;
                break;
            }
        }
    });
}

void IncrementalSelectionFillGenerator::closeColumnRuns() {
    for (auto column = columnRuns.begin(); column != columnRuns.end(); ++column) {
        FillSpanList& runs = column.value();
        for (int32_t i = 0; i < runs.size(); ++i) {
            FillSpan& run = runs[i];
            if (run.open != 0) {
                run.open = 0;
                // A run still open after the last rendered row ends there if it is the last in its
                // column. Otherwise it takes over the end of the following run, so the pieces
                // 10–20 and 30–40 become 10–40 again.
                if (i == runs.size() - 1) {
                    run.x1 = dirtyBottom - 1;
                } else {
                    run.x1 = runs[i + 1].x1;
                    runs.eraseAt(i + 1);
                }
            }
            runs[i].ax0 = runs[i].x0;
            runs[i].ax1 = runs[i].x1;
        }
    }
}

void IncrementalSelectionFillGenerator::smoothLine(ilSmartImage* source, bool toTarget, int32_t line, bool vertical,
                                                   const FillSpanList& spans, int32_t& lowest, int32_t& highest) {
    if (spans.empty())
        return;
    ilSmartImage* destination = toTarget ? ilSmartImage::isSmartImage(target) : smoothed.get();
    lowest = highest = spans[0].ax0;
    auto s = [&](int32_t q) { return vertical ? valueAt(source, line, q) : valueAt(source, q, line); };
    auto stretch = [&](int32_t from, int32_t to) {
        for (int32_t q = from; q <= to; ++q) {
            // The weights sum to 0.9999 and the result is truncated, so five samples of 255 give
            // 254. Source and destination must be different images, because the next position
            // reads pixels this one would have changed.
            const double sum = 0.0013 * s(q - 2) + 0.1573 * s(q - 1) + 0.6827 * s(q) + 0.1573 * s(q + 1) +
                               0.0013 * s(q + 2);
            const auto v = static_cast<uint32_t>(static_cast<int32_t>(sum));
            const int32_t x = vertical ? line : q, y = vertical ? q : line;
            if (destination != nullptr) {
                destination->pageMap.setPixel(x, y, v);
            } else if (target != nullptr) {
                const auto byte = static_cast<uint8_t>(v);
                target->setTile(x, y, 0, 1, 1, 1, &byte, x, y, 0, 1, 1, 1, nullptr);
            }
            if (v != 0) {
                lowest = std::min(lowest, q);
                highest = std::max(highest, q);
            }
        }
    };
    for (const FillSpan& span : spans) {
        // Only the two ends of a span are filtered, including their ramps and two pixels beyond.
        // The middle is not written, so the destination must already hold a copy of the source.
        stretch(span.ax0 - 2, span.x0 + 2);
        if (span.ax1 > span.x0)
            stretch(span.x1 - 2, span.ax1 + 2);
    }
}

void IncrementalSelectionFillGenerator::render() {
    // Room for the ramps and the smoothing's reach beside the bounding box.
    const ilTile reach{minX - 4, minY - 4, 0, maxX - minX + 9, maxY - minY + 9, 1};
    coverage->growBounds(reach);
    smoothed->growBounds(reach);
    gapColumns.clear();
    ilPageAccessCache pixels(coverage.get(), 0, 0);
    coveragePixels = &pixels;
    const bool ramps = smoothing != 0;
    const bool runs = ramps && fullQuality != 0;

    // Catch-up: the active edges and the open gap columns down to the first rendered row, no pixels touched.
    if (minY < dirtyTop) {
        // A row's ramps depend on the spans above and below it, so the unchanged row next to the
        // changed ones is cleared and ramped afresh too. The same holds for the extra row at the
        // bottom.
        --dirtyTop;
        for (int32_t r = minY; r < dirtyTop; ++r) {
            addRowEdges(r, dirtyTop);
            advanceEdges();
            if (ramps)
                followGapColumns(r, true, false);
        }
    }
    if (dirtyBottom < maxY)
        ++dirtyBottom;
    if (runs)
        cutColumnRuns();
    rampTop = dirtyTop;

    for (int32_t j = dirtyTop; j < dirtyBottom; ++j) {
        FillSpanList& spans = rowSpans[j];
        spans.clear();
        // yMax is exclusive. Where an edge over rows 0–10 meets one over 10–20, the first leaves
        // before the second enters, so row 10 counts one crossing and the even-odd pairing holds.
        activeEdges.erase(std::remove_if(activeEdges.begin(), activeEdges.end(),
                                         [j](const LassoEdge& e) { return e.yMax <= j; }),
                          activeEdges.end());
        addRowEdges(j, INT32_MIN);
        fillRowRun(pixels, minX, j, maxX - minX, 0);
        int32_t w = 0;
        for (size_t k = 0; k < activeEdges.size(); ++k) {
            if (k % 2 == 0) {
                w = static_cast<int32_t>(activeEdges[k].x);
                continue;
            }
            const int32_t v = static_cast<int32_t>(activeEdges[k].x);
            const int32_t left = std::min(w, v), width = std::abs(v - w);
            fillRowRun(pixels, left, j, width, 255);
            // Spans at most one column apart are recorded as one, so no ramps are drawn between
            // them; the gap's pixel itself stays unpainted.
            if (!spans.empty() && left - spans.last().x1 <= 1)
                spans.last().x1 = left + width;
            else
                spans.append({left, left + width, left, left + width, 0});
        }
        advanceEdges();
        if (ramps) {
            // Ramps lag one row behind, because row j - 1 needs the spans of row j, which are
            // known only now.
            horizontalRamps(j - 1);
            followGapColumns(j, true, true);
        }
        if (runs)
            updateColumnRuns(j);
    }

    int32_t m = dirtyBottom;
    if (runs)
        closeColumnRuns();
    if (ramps) {
        horizontalRamps(dirtyBottom - 1);
        horizontalRamps(dirtyBottom);
        m = maxY;
        // Gap columns still open at the last rendered row may continue through older rows below.
        // They are followed until none is left or maxY is reached, and m becomes the end of the
        // rows touched.
        for (int32_t k = dirtyBottom; k < maxY; ++k) {
            if (gapColumns.empty() && k != dirtyBottom) {
                m = k;
                break;
            }
            // Row dirtyBottom took its horizontal ramps again just now: the gap columns starting there
            // are followed too, so that their vertical ramps come after those ramps as in a full render.
            followGapColumns(k, k == dirtyBottom, true);
        }
        for (const auto& [x, start] : gapColumns)
            rampGapColumn(x, start, m - 1);
        gapColumns.clear();
    }

    // The first pass of the loop also put ramps into the row above dirtyTop, and row dirtyBottom
    // got its own after the loop, hence the one-row margins.
    const int32_t writtenTop = std::min(rampTop, dirtyTop - 1);
    const int32_t writtenBottom = std::max(m, dirtyBottom + 1);
    pixels.flush();  // the pages go back before the coverage is copied or shared
    coveragePixels = nullptr;
    if (target == nullptr)
        return;
    if (fullQuality != 0) {
        // Changed rows are copied unfiltered first, since smoothLine() rewrites only the span
        // ends.
        if (m > rampTop && maxX > minX)
            smoothed->copyTile(minX, rampTop, 0, maxX - minX, m - rampTop, 1, coverage.get(), minX, rampTop, 0,
                               nullptr, 1);
        int32_t low = 0, high = 0;
        for (auto row = rowSpans.lowerBound(rampTop); row != rowSpans.end() && row.key() < m; ++row)
            smoothLine(coverage.get(), false, row.key(), false, row.value(), low, high);
        ilTile d;
        smoothed->getDataBounds(d);
        if (!d.isEmpty())
            target->copyTile(d.x, d.y, d.z, d.nx, d.ny, d.nz, smoothed.get(), d.x, d.y, d.z, nullptr, 1);
        if (ilSmartImage* smart = ilSmartImage::isSmartImage(target))
            smart->growBounds({d.x, d.y - 4, 0, d.nx, d.ny + 8, 1});
        // The copy above replaced the target's pixels with the picture smoothed along rows only,
        // so the column pass covers every column in the bounds, not just the changed ones.
        for (auto column = columnRuns.lowerBound(d.x); column != columnRuns.end() && column.key() < d.x + d.nx;
             ++column) {
            if (column.value().empty())
                continue;
            smoothLine(smoothed.get(), true, column.key(), true, column.value(), low, high);
            dirtyTop = std::min(dirtyTop, low);
            dirtyBottom = std::max(dirtyBottom, high + 1);
        }
    } else {
        // Only the rows this render wrote differ from what the target already holds.
        ilTile d;
        coverage->getDataBounds(d);
        // After the drop from full quality the target still holds smoothed rows outside the
        // rendered range, so one copy takes the whole coverage; later ones take just the written
        // rows.
        const int32_t top = copyWhole ? d.y : std::max(d.y, writtenTop);
        const int32_t bottom = copyWhole ? d.y + d.ny : std::min(d.y + d.ny, writtenBottom);
        copyWhole = false;
        if (!d.isEmpty() && bottom > top)
            target->copyTile(d.x, top, d.z, d.nx, bottom - top, d.nz, coverage.get(), d.x, top, d.z, nullptr, 1);
    }
    // The changed region also covers what the ramps wrote beside the rendered rows: the row above them,
    // the vertical ramps reaching up and the gap columns followed down.
    dirtyTop = std::min(dirtyTop, writtenTop);
    dirtyBottom = std::max(dirtyBottom, writtenBottom);
}

}  // namespace Masking
