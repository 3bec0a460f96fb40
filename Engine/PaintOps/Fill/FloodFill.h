#pragma once
// Seed fills over a pixel grid. FloodFill fixes the operations a fill is built from (inside test, pixel and
// span writes, scans along a row) and keeps the inclusive box of what was filled; FloodFillOperation is the
// tolerance fill that reads a source and paints a fill colour into a destination, both through page access
// caches (they may be one cache: an in-place fill).

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Base/PaintColor.h"

class ilPageAccessCache;

class FloodFill {
public:
    FloodFill() = default;
    FloodFill(const FloodFill&) = delete;
    FloodFill& operator=(const FloodFill&) = delete;
    virtual ~FloodFill();

    // The default four-connected span fill over inside/setSpan; bounds are inclusive and nothing outside them
    // is written. fillOutside is for subclasses; the default ignores it.
    virtual void fill(int32_t seedX, int32_t seedY, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax,
                      bool fillOutside);
    virtual bool inside(int32_t x, int32_t y) = 0;
    // The last x to the right (left) of x reached while the next pixel is inside and within the bounds.
    virtual int32_t scanRight(int32_t x, int32_t y);
    virtual int32_t scanLeft(int32_t x, int32_t y);
    // At least one step right, then on while the pixel is not inside and x does not exceed limit.
    virtual int32_t skipOutside(int32_t x, int32_t y, int32_t limit);
    virtual void setPixel(int32_t x, int32_t y) = 0;
    virtual void setSpan(int32_t x0, int32_t x1, int32_t y);

    int32_t xMin = 0, yMin = 0, xMax = -1, yMax = -1;
    // The inclusive box of the filled pixels.
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;

protected:
    // Widens the filled box by a span.
    void widen(int32_t x0, int32_t x1, int32_t y);

private:
    // The default fill's filled spans per row (inclusive ends keyed by their start).
    std::map<int32_t, std::map<int32_t, int32_t>> filledSpans;
    bool spanFilled(int32_t x, int32_t y) const;
};

class FloodFillOperation : public FloodFill {
public:
    // Fills into destination at (x + destOffsetX, y + destOffsetY); the source is read at (x, y).
    FloodFillOperation(int32_t seedX, int32_t seedY, int32_t destOffsetX, int32_t destOffsetY, float tolerance,
                       const PaintColor& colour, ilPageAccessCache* source, ilPageAccessCache* destination,
                       bool sourceOneChannel, bool destOneChannel);
    // In place: one cache, no offset.
    FloodFillOperation(int32_t seedX, int32_t seedY, float tolerance, const PaintColor& colour,
                       ilPageAccessCache* image, bool oneChannel);
    ~FloodFillOperation() override;

    // Scan-line fill from the seed. With fillOutside, a fill whose box reaches the bounds also paints the
    // surrounding pages outside the box and makes the fill colour the destination's fill value.
    void fill(int32_t seedX, int32_t seedY, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax,
              bool fillOutside) override;
    bool inside(int32_t x, int32_t y) override;
    void setPixel(int32_t x, int32_t y) override;

    // Whether the destination pixel already holds the fill (or cannot be written: it then stops the fill).
    bool isFilled(int32_t x, int32_t y);

    uint32_t seedColour = 0;
    int32_t destOffsetX = 0, destOffsetY = 0;
    int32_t tolerance = 0;
    uint32_t fillColour = 0;
    ilPageAccessCache* source = nullptr;
    ilPageAccessCache* destination = nullptr;
    int32_t spanRight = 0, spanLeft = 0;
    bool sourceOneChannel = false, destOneChannel = false;
    bool touchedBounds = false;
    // Whether a fill of one-byte pixels between two paged images whose pages line up may go page by page
    // over bit rows; the span walk fills the same pixels and box.
    bool pageWalk = true;

private:
    // A run's right end and the filled span of the row it was found from (parentY is kNoParent for
    // the first seed): that span needs no second scan.
    struct Seed {
        int32_t x, y;
        int32_t parentY, parentLeft, parentRight;
    };
    static constexpr int32_t kNoParent = INT32_MIN;
    std::vector<Seed> seeds;  // a stack

    // The page by page fill: per page, the pixels inside, those also open (not holding the fill before),
    // the filled ones; a span runs through inside pixels, a step to the next row needs an open one.
    struct WalkPage;
    std::vector<std::unique_ptr<WalkPage>> walkPages;
    std::vector<int32_t> walkQueue;
    std::vector<uint32_t> walkSeeds;
    int32_t walkX0 = 0, walkY0 = 0, walkColumns = 0, walkRows = 0;
    bool fillByPages(int32_t seedX, int32_t seedY);
    void walkVisit(int32_t index, int32_t seedU, int32_t seedV);
    void walkHand(int32_t column, int32_t row, int32_t side, unsigned __int128 bits);

    void push(int32_t x, int32_t y, int32_t parentY);
    void extendRight(int32_t x, int32_t y);
    void extendLeft(int32_t x, int32_t y);
    // Plants a seed at the end of each open run of row r within [from, to].
    void scanRow(int32_t r, int32_t from, int32_t to, int32_t parentY);
    void fillSurroundings();
    uint32_t readSource(int32_t x, int32_t y, bool& present);
    // The row walks step pointers within the pages of both caches: the source and destination pixels of
    // (x, y) and how many pixels from there, in direction step, stay in both pages; 0 when either has no
    // pixels there.
    int32_t rowPointers(int32_t x, int32_t y, int32_t step, const uint8_t*& s, uint8_t*& d);
    // The same through the caches alone, for pixels the kept pages below do not cover.
    int32_t lookUpRowPointers(int32_t x, int32_t y, int32_t step, const uint8_t*& s, uint8_t*& d);
    // Where the source and destination pages last found overlap, kept by page position while neither cache
    // has loaded a page since: the rows above and below a span mostly lie in the same pages.
    struct PageCell {
        int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive, in source coordinates
        const uint8_t* s = nullptr;                // the pixels at (x0, y0) and the bytes per row
        uint8_t* d = nullptr;
        int32_t sRow = 0, dRow = 0;
        uint32_t sourceChanges = 0, destChanges = 0;
    };
    PageCell cells[64];
    // Two rows of 32 pages each: a span over a 4096-wide canvas and the row beyond it.
    static int32_t cellSlot(int32_t x, int32_t y) { return ((x >> 7) & 31) | ((y >> 2) & 32); }
    bool findCell(int32_t x, int32_t y, PageCell& cell);
    bool insideAt(const uint8_t* p) const;
    bool filledAt(const uint8_t* p) const;
    void setAt(uint8_t* p) const;
    void fillRun(uint8_t* p, int32_t n) const;
};

// The tolerance of a fill: t × 255 rounded half away from zero, held to 0..255 (NaN gives 0).
int32_t floodFillTolerance(float t);
