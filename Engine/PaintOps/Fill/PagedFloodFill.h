#pragma once
// The magic wand's coverage mask, computed page by page over the 128 x 128 pages of smart images. The region
// (the pixels joined to the seed through distances below the tolerance) is found by a scan-line traversal
// over per-page bit rows, its entries into a neighbour page handed over at the border; each visit of a page
// writes the coverage of what it added: the region and the pixels beside it take the table's coverage,
// pixels only diagonal to it half. A page whose source is one solid colour is covered in one step
// as a solid destination page, without touching pixels. The older sweep by straight wave fronts writes the
// same bytes and stays as the reference the traversal is checked against.

#include <bitset>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Image/Base/ImageTypes.h"

class ilSmartImage;

// The entries into one page from its four neighbours: side 0 from the left (entering at x 0), 1 from the
// right (x 127), 2 from below (y 0), 3 from above (y 127); bit i is the position along the side.
struct PageBorderBitMask {
    std::bitset<128> sides[4];
};

// A straight front moving one pixel a step. Cell i lies at (x + i·dy, y − i·dx); the cell ahead of it is
// that plus (dx, dy). The flanks collect the positions reached by the first and the last cell and point
// outwards from them.
struct FloodFillWave {
    int32_t x = 0, y = 0, length = 0, dx = 0, dy = 0;
    FloodFillWave* flankA = nullptr;
    FloodFillWave* flankB = nullptr;

    FloodFillWave(int32_t x, int32_t y, int32_t length, int32_t dx, int32_t dy)
        : x(x), y(y), length(length), dx(dx), dy(dy) {}
    ~FloodFillWave();
    FloodFillWave(const FloodFillWave&) = delete;
    FloodFillWave& operator=(const FloodFillWave&) = delete;

    int32_t cellX(int32_t i) const { return x + i * dy; }
    int32_t cellY(int32_t i) const { return y - i * dx; }
    void advance();
    void prependCell() {
        x -= dy;
        y += dx;
        ++length;
    }
    void appendCell() { ++length; }
    void dropFirst() {
        x += dy;
        y -= dx;
        --length;
    }
    void dropLast() { --length; }
    // The cells after i as a new wave that takes over flankB; this wave keeps cells 0..i - 1.
    FloodFillWave* split(int32_t i);
};

class SmartImageFloodFillAlg {
public:
    SmartImageFloodFillAlg();
    virtual ~SmartImageFloodFillAlg();
    SmartImageFloodFillAlg(const SmartImageFloodFillAlg&) = delete;
    SmartImageFloodFillAlg& operator=(const SmartImageFloodFillAlg&) = delete;

    // A four-channel source and a one-channel destination; the page grid covers the source's data bounds.
    void setImages(ilSmartImage* source, ilSmartImage* destination);
    void setSeed(int32_t x, int32_t y) {
        seedX = x;
        seedY = y;
    }
    void setTolerance(uint8_t t);
    // Fills the destination; a seed outside the source's data bounds (or missing images) writes nothing.
    void run();
    // The same fill by the wave sweep, byte for byte.
    void runWaves();

    const uint8_t* coverage() const { return coverageTable; }

    using WaveList = std::vector<FloodFillWave*>;
    // The page's border mask as entry waves, the mask deleted.
    virtual void takeEntryWaves(int32_t pageX, int32_t pageY, WaveList& waves);
    virtual void fillPage(int32_t pageX, int32_t pageY, WaveList& waves);
    virtual void releaseWaves(WaveList& waves);

    ilSmartImage* source = nullptr;
    ilSmartImage* destination = nullptr;
    int32_t pagesPerRow = 0;
    int32_t seedX = -1, seedY = -1;
    int32_t seedAlpha = 0, seedBlue = 0, seedGreen = 0, seedRed = 0, seedAlpha2 = 0;
    uint8_t tolerance = 32;
    uint8_t coverageTable[256] = {};
    std::vector<PageBorderBitMask*> borderMasks;
    std::set<int32_t> pendingPages;
    int32_t gridX0 = 0, gridY0 = 0;
    int32_t pageCount = 0;

private:
    ilTile sourceBounds{0, 0, 0, 0, 0, 1};
    // The pages of the one being filled: source pixels (four bytes, null for none) and the writable
    // destination bytes.
    const uint8_t* sourcePixels = nullptr;
    uint8_t* destPixels = nullptr;
    int32_t curX = 0, curY = 0;
    bool markSeed = false;
    uint8_t sumDistance[766] = {};
    float alphaFactor = 0.0f;  // sumDistance[s] is s times this, truncated, at most 255

    // One grid page's state in the traversal: what it holds, the entries waiting for it, and (for pixel
    // pages) its passable pixels and the region found so far, a bit per pixel.
    struct ScanPage;
    struct ScanLanes;
    std::vector<std::unique_ptr<ScanPage>> scanPages;
    std::unique_ptr<ScanLanes> scanLanes;
    std::vector<int32_t> scanQueue;
    std::vector<std::pair<int32_t, int32_t>> scanSeeds;
    std::vector<uint8_t> scanCoverage;  // the coverage of the page being visited
    alignas(16) unsigned __int128 scanBefore[128];  // its region before the visit

    void buildTable();
    // The seed's channels and the distance tables; false when the run cannot start.
    bool prepareSeed();
    ScanPage& scanPage(int32_t index);
    void scanVisit(int32_t index, bool withSeed);
    void scanHandOut(int32_t pageX, int32_t pageY, int32_t side, uint64_t low, uint64_t high);
    int32_t pageIndex(int32_t pageX, int32_t pageY) const;
    int32_t distance(uint32_t pixel) const;
    // Covers a page of one solid source colour in one step; true when that colour lets the fill through.
    bool coverSolidPage(int32_t pageX, int32_t pageY, uint32_t solid);
    bool inSource(int32_t u, int32_t v) const;
    bool markCell(int32_t u, int32_t v);
    int32_t cellsInside(int32_t u, int32_t v, int32_t su, int32_t sv, int32_t count) const;
    void halfMark(int32_t u, int32_t v);
    int32_t markRow(const uint8_t* from, uint8_t* to, int32_t step, int32_t n);
    void sweep(WaveList& waves, std::bitset<128> exits[4]);
    void handOut(int32_t pageX, int32_t pageY, int32_t side, const std::bitset<128>& bits);
    void clearMasks();
};
