#pragma once
// Rasterises one closed polygon of integer edges into a one-channel 8-bit mask: every pixel inside it, its
// boundary pixels included, becomes 255 and nothing else is touched. Rows are filled between pairs of
// crossings kept per row; writes go through a page access cache straight into the image's pages.

#include <cstdint>
#include <vector>

#include "Base/Tree.h"
#include "Base/TypedArray.h"

class ilImage;
class ilPageAccessCache;

// One polygon edge from (x, y) to (x + dx, y + dy).
struct PolygonEdge {
    int32_t x = 0, y = 0, dx = 0, dy = 0;
};
using PolygonEdgeList = omArrayOf<PolygonEdge>;

// Pixels x0 .. x1 of one row; horizontal 1 for a horizontal run of the outline, 0 for one crossing.
struct MaskSpan {
    int32_t x0 = 0, x1 = 0, horizontal = 0;
};

namespace Masking {

class SelectionMaskGenerator {
public:
    // The image (one unsigned 8-bit channel) is kept by the generator's cache; the holder's reference is
    // released and the holder nulled.
    explicit SelectionMaskGenerator(ilImage*& image);
    virtual ~SelectionMaskGenerator();
    SelectionMaskGenerator(const SelectionMaskGenerator&) = delete;
    SelectionMaskGenerator& operator=(const SelectionMaskGenerator&) = delete;

    // Fills the polygon (each edge starting where the previous one ends) with 255; one polygon per generator.
    void fillEdges(const PolygonEdgeList& polygon);

    // The crossings of each row, sorted by x0 (filled by fillEdges).
    omMapOf<int32_t, omArrayOf<MaskSpan>> spans;
    ilPageAccessCache* cache = nullptr;
    int32_t maxY = 0, minY = 0;

private:
    void buildSpans(PolygonEdgeList edges);
    void addSpan(int32_t row, const MaskSpan& span);
    struct FillRun {
        int32_t y, x0, x1;  // pixels x0 .. x1 of row y
    };
    void fillRuns(const std::vector<FillRun>& runs);

    std::vector<omArrayOf<MaskSpan>*> rowIndex;  // while the spans are built: the list of each row
    int32_t firstRow = 0, lastRow = -1;          // the rows a write can reach, within minY .. maxY
};

}  // namespace Masking
