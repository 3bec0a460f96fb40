#pragma once
// Fills the polygon of a lasso while it is still being drawn: each update adds the new points' edges,
// closes the polygon with a straight edge back to the first point, re-renders only the rows those edges
// touch (an even-odd scan-line fill) and writes an 8-bit coverage with softened staircase steps into the
// target. Above a million square pixels of bounding box the softening along columns and the smoothing are
// dropped until the final update, which renders everything again at full quality.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/Tree.h"
#include "Base/TypedArray.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class ilPageAccessCache;
class ilSmartImage;

// One point of the lasso stroke; only x and y are read.
struct LassoPoint {
    int32_t x = 0, y = 0;
    uint8_t extra[8] = {};
};

struct LassoEdge {
    int32_t yMax = 0;      // the row below the edge's last row
    float x = 0.0f;        // x at the current row (at entry, of the upper end point)
    float invSlope = 0.0f;  // dx / dy
    int8_t mark = 0;       // the generation marker for the closing edge, else 0
};

// Covered pixels x0 .. x1 - 1 with ramps from ax0 to ax1; for a column run the first and last row.
struct FillSpan {
    int32_t x0 = 0, x1 = 0, ax0 = 0, ax1 = 0;
    uint8_t open = 0;
};
using FillSpanList = omArrayOf<FillSpan>;

namespace Masking {

class IncrementalSelectionFillGenerator : public om::ReferenceCount {
public:
    // Takes over the holder's reference to the target; smoothing switches the ramps and column runs on.
    IncrementalSelectionFillGenerator(ilImage*& target, uint8_t smoothing);
    ~IncrementalSelectionFillGenerator() override;

    // Adds the new points (finish 0) or ends the stroke (finish non-zero); returns the changed region of
    // the target, {0, 0, 0, 0, 0, 1} when nothing changed.
    ilTile update(const omArrayOf<LassoPoint>& points, uint8_t finish);

    om::RefPtr<ilSmartImage> coverage;
    om::RefPtr<ilSmartImage> smoothed;
    ilImage* target = nullptr;
    omMapOf<int32_t, omArrayOf<LassoEdge>> edgeTable;
    omMapOf<int32_t, FillSpanList> rowSpans;
    omMapOf<int32_t, FillSpanList> columnRuns;
    std::vector<LassoEdge> activeEdges;
    int32_t dirtyTop = 0, dirtyBottom = 0;
    int32_t pointCount = 0;
    int32_t marker = 1;
    int32_t firstX = 0, firstY = 0, lastX = 0, lastY = 0;
    int32_t maxY = INT32_MIN, minY = INT32_MAX, maxX = INT32_MIN, minX = INT32_MAX;
    uint8_t smoothing = 0;
    uint8_t fullQuality = 1;

private:
    void addPoints(const omArrayOf<LassoPoint>& points);
    void addEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool closing);
    void render();
    void advanceEdges();
    void addRowEdges(int32_t row, int32_t above);
    void rampRow(int32_t start, int32_t end, int32_t fixed, int32_t from, int32_t to, bool vertical);
    void horizontalRamps(int32_t row);
    // Gap columns: the uncovered columns beside each span, open from the row they started in.
    void followGapColumns(int32_t row, bool startNew, bool ramp);
    void rampGapColumn(int32_t x, int32_t y0, int32_t y1);
    void cutColumnRuns();
    void updateColumnRuns(int32_t row);
    void closeColumnRuns();
    void smoothLine(ilSmartImage* source, bool toTarget, int32_t line, bool vertical, const FillSpanList& spans,
                    int32_t& lowest, int32_t& highest);
    ilTile targetBounds();

    std::map<int32_t, int32_t> gapColumns;  // column -> first row of its open stretch
    int32_t rampTop = 0;
    ilPageAccessCache* coveragePixels = nullptr;
    bool copyWhole = false;  // the coverage's pages while a render writes them
};

}  // namespace Masking
