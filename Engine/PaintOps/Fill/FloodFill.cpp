/*
 * Fills the connected area around a seed whose pixels lie within a tolerance of the seed's value.
 * FloodFill is the plain form: it asks inside() and setPixel() pixel by pixel and keeps a map of
 * filled spans as its record of the visit. FloodFillOperation reads a source through one page
 * cache and writes through another, and recognises visited pixels by the fill value in the
 * destination. Its fill() first tries a walk over whole 128 x 128 pages held as bit rows, and
 * falls back to a stack of seeds with spans grown left and right. Both ways widen the same
 * inclusive bounds, and a fill that reached the limits can then be carried on into the
 * surroundings.
 */
#include "PaintOps/Fill/FloodFill.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Image/Base/Image.h"
#include "Image/Smart/PageAccessCache.h"
#include "Image/Smart/SmartImagePageMap.h"
#include "PaintOps/Fill/PageRowBits.h"

// Turns a tolerance of 0 to 1 into 0 to 255 levels, so 0.2 gives 51. The negated comparison also
// sends NaN to 0, and large values are cut off before the rounding, so lround gets nothing out of
// range.
int32_t floodFillTolerance(float t) {
    const float v = t * 255.0f;
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<int32_t>(std::lround(v));
}

// ---- FloodFill -------------------------------------------------------------------------------------------

FloodFill::~FloodFill() = default;

// The bounds are inclusive and only grow, so they must have been set to the seed before the first
// span is added.
void FloodFill::widen(int32_t x0, int32_t x1, int32_t y) {
    minX = std::min(minX, x0);
    maxX = std::max(maxX, x1);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

// A row maps the left end of each span to its right end. With spans 3 to 7 and 12 to 15, x = 5
// finds 12 as the next start, steps back to 3 and is inside since 5 <= 7; x = 9 steps back to the
// same span and fails. This works because spans of one row don't overlap.
bool FloodFill::spanFilled(int32_t x, int32_t y) const {
    const auto row = filledSpans.find(y);
    if (row == filledSpans.end())
        return false;
    auto it = row->second.upper_bound(x);
    if (it == row->second.begin())
        return false;
    --it;
    return x <= it->second;
}

// Takes x itself as inside and answers the last inside pixel of its run. The limit is tested
// first, so inside() isn't asked about pixels beyond the range.
int32_t FloodFill::scanRight(int32_t x, int32_t y) {
    while (x < xMax && inside(x + 1, y))
        ++x;
    return x;
}

int32_t FloodFill::scanLeft(int32_t x, int32_t y) {
    while (x > xMin && inside(x - 1, y))
        --x;
    return x;
}

// Starts one past x and answers limit + 1 when no inside pixel is left, which ends the caller's
// loop.
int32_t FloodFill::skipOutside(int32_t x, int32_t y, int32_t limit) {
    ++x;
    while (x <= limit && !inside(x, y))
        ++x;
    return x;
}

void FloodFill::setSpan(int32_t x0, int32_t x1, int32_t y) {
    for (int32_t x = x0; x <= x1; ++x)
        setPixel(x, y);
}

// The last argument has no effect in this version. A seed out of range or not inside fills nothing
// and leaves the bounds as they were.
void FloodFill::fill(int32_t seedX, int32_t seedY, int32_t xMin_, int32_t yMin_, int32_t xMax_, int32_t yMax_,
                     bool) {
    xMin = xMin_;
    yMin = yMin_;
    xMax = xMax_;
    yMax = yMax_;
    filledSpans.clear();
    if (seedX < xMin || seedX > xMax || seedY < yMin || seedY > yMax || !inside(seedX, seedY))
        return;
    minX = maxX = seedX;
    minY = maxY = seedY;
    // Pending seeds; a seed inside an already filled span is dropped, so the spans record the visit.
    std::vector<std::pair<int32_t, int32_t>> pending{{seedX, seedY}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        // The same run can be pushed from the row above and from the row below before it is
        // filled; the later seed is dropped here.
        if (spanFilled(x, y))
            continue;
        // A span is the whole inside run, up to the limits, so one filled pixel of a run means
        // that the run is filled.
        const int32_t left = scanLeft(x, y), right = scanRight(x, y);
        setSpan(left, right, y);
        filledSpans[y][left] = right;
        widen(left, right, y);
        // The row the seed came from is scanned again as well; its filled runs are turned away by
        // spanFilled.
        for (const int32_t r : {y - 1, y + 1}) {
            if (r < yMin || r > yMax)
                continue;
            // The scan starts at the span's left end even if the run there begins further left,
            // since scanLeft picks up the rest when the seed is taken.
            int32_t c = left;
            if (!inside(c, r))
                c = skipOutside(c, r, right);
            while (c <= right) {
                if (!spanFilled(c, r))
                    pending.emplace_back(c, r);
                // The rest of this run is reached from its pushed pixel.
                while (c <= right && inside(c, r))
                    ++c;
                c = skipOutside(c - 1, r, right);
            }
        }
    }
}

// ---- FloodFillOperation ----------------------------------------------------------------------------------

namespace {

// Red goes into the lowest byte and alpha into the highest. A component of 0.5 becomes 128.
// Components are expected in 0 to 1, as the mask keeps just the low byte.
uint32_t packColour(const PaintColor& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f + 0.5f)) & 0xFFu; };
    return byte(c.red) | byte(c.green) << 8 | byte(c.blue) << 16 | byte(c.alpha) << 24;
}

// The copy needs no alignment of p. On the little-endian processors that have SSE2, byte 0 lands
// in the low bits, the same order as packColour.
uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One-byte source and one-byte mask, sixteen pixels at a time: a source byte is inside when it lies in
// [lo, hi] (the seed value within the tolerance); a pixel is open when it is inside and its mask byte does
// not hold the fill yet. Each count is of the leading pixels (from p forward, or from p backward) that
// are inside, open or not open, up to n.
struct ByteRange {
    // The limits are clamped to a byte: seed 250 with tolerance 10 gives 240 to 255, where a
    // wrapped upper limit would reject everything.
    __m128i lo, hi, fill;
    ByteRange(uint8_t seed, int32_t tolerance, uint8_t fillByte)
        : lo(_mm_set1_epi8(static_cast<char>(std::max(0, seed - tolerance)))),
          hi(_mm_set1_epi8(static_cast<char>(std::min(255, seed + tolerance)))),
          fill(_mm_set1_epi8(static_cast<char>(fillByte))) {}
    // Bit i set when byte i of v is inside.
    int inside(__m128i v) const {
        // SSE2 has no unsigned byte comparison, so v >= lo is tested as max(v, lo) == v, and v <=
        // hi as min(v, hi) == v.
        const __m128i in = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, lo), v), _mm_cmpeq_epi8(_mm_min_epu8(v, hi), v));
        return _mm_movemask_epi8(in);
    }
    // Reads 16 bytes at both pointers, so callers check how much the pages hold before calling.
    int open(const uint8_t* s, const uint8_t* d) const {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i in = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, lo), v), _mm_cmpeq_epi8(_mm_min_epu8(v, hi), v));
        return _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(m, fill), in));
    }
};

// Bit i set when source byte i of the 64 from s is inside (open: and its mask byte at d lacks the fill).
uint64_t inside64(const ByteRange& range, const uint8_t* s) {
    // Joins four 16-bit masks, lowest address in the lowest bits: byte 20 is bit 4 of the second
    // mask and ends up as bit 20. All 64 bytes must be readable.
    uint64_t bits = 0;
    for (int32_t q = 0; q < 4; ++q)
        bits |= static_cast<uint64_t>(static_cast<uint32_t>(
                    range.inside(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * q)))))
                << (16 * q);
    return bits;
}
uint64_t open64(const ByteRange& range, const uint8_t* s, const uint8_t* d) {
    uint64_t bits = 0;
    for (int32_t q = 0; q < 4; ++q)
        bits |= static_cast<uint64_t>(static_cast<uint32_t>(range.open(s + 16 * q, d + 16 * q))) << (16 * q);
    return bits;
}

// Counts the set bits from bit 0 up to the first clear one: 0b0111 gives 3. A full mask is
// answered separately because counting the zeros of 0 is undefined.
int32_t trailingOnes(int bits) {
    const unsigned zeros = ~static_cast<unsigned>(bits) & 0xFFFFu;
    return zeros == 0 ? 16 : __builtin_ctz(zeros);
}

}  // namespace

// The seed's value is read here, before anything is filled, and stays the reference for every
// comparison. Offsets are added to source coordinates to reach the destination.
FloodFillOperation::FloodFillOperation(int32_t seedX, int32_t seedY, int32_t offsetX, int32_t offsetY,
                                       float tol, const PaintColor& colour, ilPageAccessCache* src,
                                       ilPageAccessCache* dst, bool srcOne, bool dstOne)
    : destOffsetX(offsetX),
      destOffsetY(offsetY),
      tolerance(floodFillTolerance(tol)),
      fillColour(packColour(colour)),
      source(src),
      destination(dst),
      sourceOneChannel(srcOne),
      destOneChannel(dstOne) {
    // Whether the pixel was there is not kept: a seed without a page leaves a seed value of 0.
    bool present = false;
    seedColour = readSource(seedX, seedY, present);
    minX = maxX = spanLeft = spanRight = seedX;
    minY = maxY = seedY;
}

// Filling in place uses one cache for both sides with no offset, which also keeps such a fill out
// of the page walk.
FloodFillOperation::FloodFillOperation(int32_t seedX, int32_t seedY, float tol, const PaintColor& colour,
                                       ilPageAccessCache* image, bool oneChannel)
    : FloodFillOperation(seedX, seedY, 0, 0, tol, colour, image, image, oneChannel, oneChannel) {}

FloodFillOperation::~FloodFillOperation() = default;

// Answers the byte itself for one channel or the four bytes packed. A missing pixel also answers
// 0, so callers need present to tell it from a real 0.
uint32_t FloodFillOperation::readSource(int32_t x, int32_t y, bool& present) {
    const uint8_t* p = source != nullptr ? source->pixelAt(x, y) : nullptr;
    present = p != nullptr;
    if (p == nullptr)
        return 0;
    return sourceOneChannel ? *p : load32(p);
}

// Pixels without data count as outside, which stops the fill there. With four channels each has to
// be within the tolerance by itself; differences are not added up.
bool FloodFillOperation::inside(int32_t x, int32_t y) {
    bool present = false;
    const uint32_t p = readSource(x, y, present);
    if (!present)
        return false;
    if (sourceOneChannel)
        return std::abs(static_cast<int32_t>(p & 0xFF) - static_cast<int32_t>(seedColour & 0xFF)) <= tolerance;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t a = static_cast<int32_t>((p >> shift) & 0xFF), b = static_cast<int32_t>((seedColour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

// Takes source coordinates. A one-channel destination gets the alpha byte of the fill colour, and
// a pixel without a page is skipped.
void FloodFillOperation::setPixel(int32_t x, int32_t y) {
    uint8_t* p = destination != nullptr ? destination->pixelAt(x + destOffsetX, y + destOffsetY) : nullptr;
    if (p == nullptr)
        return;
    if (destOneChannel)
        *p = static_cast<uint8_t>(fillColour >> 24);
    else
        std::memcpy(p, &fillColour, 4);
}

// Visited pixels are known by their value, so a destination pixel that held the fill value
// beforehand counts as filled too.
bool FloodFillOperation::isFilled(int32_t x, int32_t y) {
    const uint8_t* p = destination != nullptr ? destination->pixelAt(x + destOffsetX, y + destOffsetY) : nullptr;
    // A pixel that cannot be written would be pushed again and again.
    if (p == nullptr)
        return true;
    return destOneChannel ? *p == static_cast<uint8_t>(fillColour >> 24) : load32(p) == fillColour;
}

// Stores the current span along with the seed as its parent's span, so the span must be fully
// grown before its neighbour rows are scanned.
void FloodFillOperation::push(int32_t x, int32_t y, int32_t parentY) {
    seeds.push_back(Seed{x, y, parentY, spanLeft, spanRight});
}

// The same test as inside(), on a pointer already at hand. Byte c is compared with bits 8c and up
// of the seed value.
inline bool FloodFillOperation::insideAt(const uint8_t* p) const {
    if (sourceOneChannel)
        return std::abs(int32_t(*p) - int32_t(seedColour & 0xFF)) <= tolerance;
    for (int c = 0; c < 4; ++c)
        if (std::abs(int32_t(p[c]) - int32_t((seedColour >> (8 * c)) & 0xFF)) > tolerance)
            return false;
    return true;
}

inline bool FloodFillOperation::filledAt(const uint8_t* p) const {
    return destOneChannel ? *p == static_cast<uint8_t>(fillColour >> 24) : load32(p) == fillColour;
}

inline void FloodFillOperation::setAt(uint8_t* p) const {
    if (destOneChannel)
        *p = static_cast<uint8_t>(fillColour >> 24);
    else
        std::memcpy(p, &fillColour, 4);
}

// The fill into n destination pixels from p on.
void FloodFillOperation::fillRun(uint8_t* p, int32_t n) const {
    // extendLeft and extendRight call this with 0 when the first pixel already fails.
    if (n <= 0)
        return;
    if (destOneChannel) {
        // Most runs are short: two overlapping stores, not a call.
        const uint8_t v = static_cast<uint8_t>(fillColour >> 24);
        // For n = 20 the stores cover bytes 0 to 15 and 4 to 19; the overlap gets the same value
        // twice and nothing past n is written.
        if (n >= 16 && n <= 32) {
            const __m128i f = _mm_set1_epi8(static_cast<char>(v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), f);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 16), f);
        } else if (n >= 8 && n < 16) {
            // The multiplication repeats the byte eight times. For n = 11 the two copies cover
            // bytes 0 to 7 and 3 to 10.
            const uint64_t f = 0x0101010101010101ull * v;
            std::memcpy(p, &f, 8);
            std::memcpy(p + n - 8, &f, 8);
        } else if (n < 8) {
            for (int32_t i = 0; i < n; ++i)
                p[i] = v;
        } else {
            std::memset(p, v, static_cast<size_t>(n));
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(p + 4 * i, &fillColour, 4);
}

// Gives pointers to the source and destination pixel at x, y and answers how many pixels from x
// on, in the direction of step, both pages hold. In a cell from 0 to 127, x = 10 answers 118 to
// the right and 11 to the left. The count ignores the fill's limits, so callers clamp it; 0 or
// less means going pixel by pixel.
__attribute__((always_inline)) inline int32_t FloodFillOperation::rowPointers(int32_t x, int32_t y, int32_t step, const uint8_t*& s, uint8_t*& d) {
    PageCell& cell = cells[cellSlot(x, y)];
    // A slot is shared by several places, so the position is checked, and so are the change
    // counters of both caches: once either cache has changed, the stored pointers may lead to a
    // page it no longer holds.
    if (x < cell.x0 || x > cell.x1 || y < cell.y0 || y > cell.y1 || cell.sourceChanges != source->changes ||
        cell.destChanges != destination->changes) {
        if (!findCell(x, y, cell))
            return lookUpRowPointers(x, y, step, s, d);
    }
    s = cell.s + (y - cell.y0) * cell.sRow + (x - cell.x0) * (sourceOneChannel ? 1 : 4);
    d = cell.d + (y - cell.y0) * cell.dRow + (x - cell.x0) * (destOneChannel ? 1 : 4);
    return step > 0 ? cell.x1 - x + 1 : x - cell.x0 + 1;
}

// Describes the rectangle, in source coordinates, that lies in one source page and one destination
// page at once, with pointers to its first pixel.
bool FloodFillOperation::findCell(int32_t x, int32_t y, PageCell& cell) {
    // Makes the cell empty first, so that after an early return no position matches it.
    cell.x1 = cell.x0 - 1;
    const uint8_t* s = source->pixelAt(x, y);
    if (s == nullptr)
        return false;
    const ilPageAccessEntry* se = source->current;
    uint8_t* d = destination->pixelAt(x + destOffsetX, y + destOffsetY);
    if (d == nullptr)
        return false;
    // An in-place fill has one cache: its current entry is never the one a load replaces, so se holds on.
    const ilPageAccessEntry* de = destination->current;
    // Pixels laid out other than the fill steps through them are left to the look-up pixel by pixel.
    if ((1 << se->pixelShift) != (sourceOneChannel ? 1 : 4) || (1 << de->pixelShift) != (destOneChannel ? 1 : 4))
        return false;
    // Both page origins are brought into source coordinates; for the destination that means taking
    // the offset off again.
    const int32_t sx = se->pageX + source->originX, sy = se->pageY + source->originY;
    const int32_t dx = de->pageX + destination->originX - destOffsetX, dy = de->pageY + destination->originY - destOffsetY;
    // The overlap of the two pages: a source page starting at 0 and a destination page starting at
    // 32, both 128 wide, give 32 to 127.
    cell.x0 = std::max(sx, dx);
    cell.y0 = std::max(sy, dy);
    cell.x1 = std::min(sx + se->width, dx + de->width) - 1;
    cell.y1 = std::min(sy + se->height, dy + de->height) - 1;
    cell.sRow = se->stride << se->pixelShift;
    cell.dRow = de->stride << de->pixelShift;
    // Moves the pointers back from x, y to the top left of the cell, from where rowPointers
    // counts. Strides are in pixels and become bytes through the shift.
    cell.s = s - (y - cell.y0) * cell.sRow - ((x - cell.x0) << se->pixelShift);
    cell.d = d - (y - cell.y0) * cell.dRow - ((x - cell.x0) << de->pixelShift);
    // Taken after both look-ups, since these may themselves change the caches.
    cell.sourceChanges = source->changes;
    cell.destChanges = destination->changes;
    return true;
}

// The fallback without a stored cell: asks the caches afresh and answers the smaller of the two
// counts, or 0 if either side has no page.
int32_t FloodFillOperation::lookUpRowPointers(int32_t x, int32_t y, int32_t step, const uint8_t*& s, uint8_t*& d) {
    s = source->pixelAt(x, y);
    if (s == nullptr)
        return 0;
    const int32_t sx = x - source->originX;
    // To the left the count runs down to the start of the 128-pixel page. The mask also works left
    // of the origin, where -1 gives 127 and so 128 pixels. An entry that starts later shortens the
    // count.
    int32_t n = step > 0 ? source->pixelsToPageEnd(x) : (sx & 127) + 1;
    if (step < 0 && source->current->covers(sx, y - source->originY))
        n = std::min(n, sx - source->current->pageX + 1);
    d = destination->pixelAt(x + destOffsetX, y + destOffsetY);
    if (d == nullptr)
        return 0;
    const int32_t dx = x + destOffsetX - destination->originX;
    int32_t m = step > 0 ? destination->pixelsToPageEnd(x + destOffsetX) : (dx & 127) + 1;
    if (step < 0 && destination->current->covers(dx, y + destOffsetY - destination->originY))
        m = std::min(m, dx - destination->current->pageX + 1);
    return std::min(n, m);
}

// Fills to the right of x while the source is inside and leaves the last filled position in
// spanRight. The pixel at x is the caller's to fill. Destination pixels are not tested, so a span
// also runs across pixels that already hold the fill.
void FloodFillOperation::extendRight(int32_t x, int32_t y) {
    spanRight = x;
    const int32_t sStep = sourceOneChannel ? 1 : 4;
    int32_t c = x + 1;
    while (c <= xMax) {
        const uint8_t* s;
        uint8_t* d;
        // held is how far the pages may be read, n how far the fill may go. Reading whole blocks
        // up to held and cutting the count to n keeps the fast path usable close to the limit.
        const int32_t held = rowPointers(c, y, 1, s, d), n = std::min(held, xMax - c + 1);
        if (n <= 0) {
            // No page there: the pixel by pixel path decides.
            if (!inside(c, y))
                return;
            setPixel(c, y);
            spanRight = c++;
            continue;
        }
        int32_t k = 0;
        if (sourceOneChannel) {
            // Sixteen bytes at a time wherever the page holds them, counted up to n at most.
            const ByteRange range(static_cast<uint8_t>(seedColour), tolerance, 0);
            // Sixteen first (most runs are short), then 64 at a time while all are inside.
            int32_t run = 16;
            // With less than 16 bytes held, run stays at 16, the block loops below fail their own
            // size checks, and the single-pixel loop does the work.
            if (k + 16 <= held) {
                run = std::min(trailingOnes(range.inside(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)))), n);
                k = run;
            }
            // Entered with 64 only if the first 16 were all inside; otherwise run becomes 0 and
            // both block loops are skipped.
            for (run = run == 16 ? 64 : 0; run == 64 && k < n && k + 64 <= held; k += run) {
                const uint64_t bits = inside64(range, s + k);
                run = std::min(bits == ~uint64_t{0} ? 64 : __builtin_ctzll(~bits), n - k);
            }
            for (run = run == 64 ? 16 : 0; run == 16 && k < n && k + 16 <= held; k += run)
                run = std::min(trailingOnes(range.inside(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k)))),
                               n - k);
        }
        // Handles four-channel sources and the tail too short for a block. After a block that
        // found the end, it tests that one pixel again and stops.
        while (k < n && insideAt(s + k * sStep))
            ++k;
        fillRun(d, k);
        c += k;
        spanRight = c - 1 > spanRight ? c - 1 : spanRight;
        // Stopping before n means an outside pixel was met. Reaching n means the page or the limit
        // ended, and the loop goes on with the next page.
        if (k < n)
            return;
    }
}

// The mirror of extendRight: s and d point at the rightmost pixel still to do, and blocks are read
// so that they end there.
void FloodFillOperation::extendLeft(int32_t x, int32_t y) {
    spanLeft = x;
    const int32_t sStep = sourceOneChannel ? 1 : 4, dStep = destOneChannel ? 1 : 4;
    int32_t c = x - 1;
    while (c >= xMin) {
        const uint8_t* s;
        uint8_t* d;
        const int32_t held = rowPointers(c, y, -1, s, d), n = std::min(held, c - xMin + 1);
        if (n <= 0) {
            if (!inside(c, y))
                return;
            setPixel(c, y);
            spanLeft = c--;
            continue;
        }
        int32_t k = 0;
        if (sourceOneChannel) {
            // Sixteen bytes ending at s - k; the count runs down from the top byte.
            const ByteRange range(static_cast<uint8_t>(seedColour), tolerance, 0);
            int32_t run = 16;
            if (k + 16 <= held) {
                // Byte 15 of the block is the pixel at c, so set bits are counted from the top.
                // With the top three inside the bits are 0xE000 and the zeros 0x1FFF, which has 19
                // leading zeros in 32 bits; less 16 that is 3.
                const int bits = range.inside(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s - 15)));
                const unsigned zeros = ~static_cast<unsigned>(bits) & 0xFFFFu;
                run = std::min(zeros == 0 ? 16 : __builtin_clz(zeros) - 16, n);
                k = run;
            }
            for (run = run == 16 ? 64 : 0; run == 64 && k < n && k + 64 <= held; k += run) {
                const uint64_t bits = inside64(range, s - k - 63);
                run = std::min(bits == ~uint64_t{0} ? 64 : __builtin_clzll(~bits), n - k);
            }
            for (run = run == 64 ? 16 : 0; run == 16 && k < n && k + 16 <= held; k += run) {
                const int bits = range.inside(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s - k - 15)));
                const unsigned zeros = ~static_cast<unsigned>(bits) & 0xFFFFu;
                run = std::min(zeros == 0 ? 16 : __builtin_clz(zeros) - 16, n - k);
            }
        }
        while (k < n && insideAt(s - k * sStep))
            ++k;
        // fillRun writes upwards, so it starts at the leftmost pixel: with d at x = 20 and k = 4
        // it fills 17 to 20.
        fillRun(d - (k - 1) * dStep, k);
        c -= k;
        spanLeft = c + 1 < spanLeft ? c + 1 : spanLeft;
        if (k < n)
            return;
    }
}

// Pushes one seed for each run of open pixels in from to to, at the run's last pixel. A single
// seed is enough because growing the span covers the rest. inRun carries over from page to page,
// so a run crossing a border isn't pushed twice.
void FloodFillOperation::scanRow(int32_t r, int32_t from, int32_t to, int32_t parentY) {
    bool inRun = false;
    const int32_t sStep = sourceOneChannel ? 1 : 4, dStep = destOneChannel ? 1 : 4;
    int32_t x = from;
    while (x <= to) {
        const uint8_t* s;
        uint8_t* d;
        const int32_t held = rowPointers(x, r, 1, s, d), n = std::min(held, to - x + 1);
        if (n <= 0) {
            const bool open = inside(x, r) && !isFilled(x, r);
            if (!open && inRun)
                push(x - 1, r, parentY);
            inRun = open;
            ++x;
            continue;
        }
        int32_t i = 0;
        if (sourceOneChannel && destOneChannel) {
            // Sixteen pixels at a time as bits (open or not), read past n where the pages allow and counted
            // up to n; a run ends where a pixel that is not open follows an open one.
            const ByteRange range(static_cast<uint8_t>(seedColour), tolerance, static_cast<uint8_t>(fillColour >> 24));
            while (i < n) {
                uint64_t bits = 0;
                int32_t valid;
                // The 64-pixel step is used when more than 32 are left to count, since the surplus
                // read is masked off anyway.
                if (i + 64 <= held && n - i > 32) {
                    valid = std::min(64, n - i);
                    bits = open64(range, s + i, d + i);
                } else if (i + 16 <= held) {
                    valid = std::min(16, n - i);
                    bits = static_cast<uint32_t>(range.open(s + i, d + i));
                } else {
                    valid = std::min(16, n - i);
                    for (int32_t j = 0; j < valid; ++j)
                        bits |= static_cast<uint64_t>(!filledAt(d + i + j) && insideAt(s + i + j)) << j;
                }
                // Shifting by 64 would be undefined, hence the separate case for a full block.
                const uint64_t mask = valid == 64 ? ~uint64_t{0} : (uint64_t{1} << valid) - 1;
                uint64_t rest = mask;  // the positions not yet passed
                for (;;) {
                    // Looks for the next change: a clear bit within a run, a set bit outside one.
                    // Bits 00111100, with the lowest at x, start a run at 2 and end it at 6, so
                    // the seed is pushed at x + 5.
                    const uint64_t next = (inRun ? ~bits : bits) & rest;
                    if (next == 0)
                        break;
                    const int32_t at = __builtin_ctzll(next);
                    // With at = 0 the run ended exactly at the previous block, and the seed is
                    // that block's last pixel.
                    if (inRun)
                        push(x + at - 1, r, parentY);
                    inRun = !inRun;
                    // Keeps the positions above at. The shift is done in two steps because at may
                    // be 63, and a single shift by 64 is undefined.
                    rest = mask & (~uint64_t{0} << at << 1);
                }
                i += valid;
                x += valid;
            }
            continue;
        }
        while (i < n) {
            // Outside a run, rows already holding the fill are passed eight mask bytes at a time.
            if (!inRun && destOneChannel) {
                // Skipping is limited to places outside a run, because a filled pixel inside one
                // ends it and a seed has to be pushed.
                const uint64_t filled = 0x0101010101010101ull * (fillColour >> 24);
                uint64_t word;
                while (i + 8 <= n && (std::memcpy(&word, d, 8), word == filled)) {
                    i += 8;
                    x += 8;
                    s += 8 * sStep;
                    d += 8;
                }
                if (i >= n)
                    break;
            }
            const bool open = !filledAt(d) && insideAt(s);
            if (!open && inRun)
                push(x - 1, r, parentY);
            inRun = open;
            ++i;
            ++x;
            s += sStep;
            d += dStep;
        }
    }
    // A run still open at the end of the range has no closing pixel, so its seed is pushed here.
    if (inRun)
        push(to, r, parentY);
}

// The seed pixel is filled whatever the source holds there; a seed outside the limits or a missing
// cache leaves everything as it was.
void FloodFillOperation::fill(int32_t seedX, int32_t seedY, int32_t xMin_, int32_t yMin_, int32_t xMax_,
                              int32_t yMax_, bool fillOutside) {
    xMin = xMin_;
    yMin = yMin_;
    xMax = xMax_;
    yMax = yMax_;
    if (seedX < xMin || seedX > xMax || seedY < yMin || seedY > yMax || destination == nullptr || source == nullptr)
        return;
    seeds.clear();
    // The page walk refuses before it writes anything, so the seed stack can start from the
    // beginning after a false.
    if (fillByPages(seedX, seedY)) {
        if (fillOutside && (minX <= xMin || minY <= yMin || maxX >= xMax || maxY >= yMax))
            fillSurroundings();
        return;
    }
    push(seedX, seedY, kNoParent);
    while (!seeds.empty()) {
        const Seed seed = seeds.back();
        seeds.pop_back();
        const int32_t x = seed.x, y = seed.y;
        // A seed found open when pushed and filled since lies in a span already filled and scanned on both
        // sides: nothing is left to reach from it.
        const uint8_t* sp;
        uint8_t* dp;
        // The first seed has no parent and skips the test, so it is filled even if the destination
        // already holds the fill value there.
        if (rowPointers(x, y, 1, sp, dp) > 0) {
            if (seed.parentY != kNoParent && filledAt(dp))
                continue;
            setAt(dp);
        } else {
            if (seed.parentY != kNoParent && isFilled(x, y))
                continue;
            setPixel(x, y);
        }
        // Both ends must be final before the rows are scanned, as push() copies them into the new
        // seeds.
        extendRight(x, y);
        extendLeft(x, y);
        widen(spanLeft, spanRight, y);
        for (const int32_t r : {y + 1, y - 1}) {
            if (r < yMin || r > yMax)
                continue;
            // In the row the seed came from, a parent span of 10 to 20 under a span of 5 to 25
            // leaves just 5 to 9 and 21 to 25 to scan.
            if (r != seed.parentY) {
                scanRow(r, spanLeft, spanRight, y);
                continue;
            }
            // The parent's span is filled: only the ends reaching past it can open new runs.
            if (seed.parentLeft > spanLeft)
                scanRow(r, spanLeft, std::min(seed.parentLeft - 1, spanRight), y);
            if (seed.parentRight < spanRight)
                scanRow(r, std::max(seed.parentRight + 1, spanLeft), spanRight, y);
        }
    }
    if (fillOutside && (minX <= xMin || minY <= yMin || maxX >= xMax || maxY >= yMax))
        fillSurroundings();
}

// Runs when the filled box touches a limit. It fills the page-aligned area around the box and
// makes the fill value the image's own fill pixel as well. touchedBounds is set even if the cache
// has no image.
void FloodFillOperation::fillSurroundings() {
    touchedBounds = true;
    ilImage* image = destination->image;
    if (image == nullptr)
        return;
    // The filled box is inclusive: its last column and row belong to it.
    const ilTile box{minX + destOffsetX, minY + destOffsetY, 0, maxX - minX + 1, maxY - minY + 1, 1};
    const ilTile widened = alignToPages(box);
    // Pages held by the caches must be given back before the image replaces them.
    destination->flush();
    // With one cache for both sides the flush above has already done this.
    if (source != nullptr && source != destination)
        source->flush();
    uint8_t value[4];
    int32_t channels = 4;
    if (destOneChannel) {
        value[0] = static_cast<uint8_t>(fillColour >> 24);
        channels = 1;
    } else {
        std::memcpy(value, &fillColour, 4);
    }
    image->fillTile(widened.x, widened.y, 0, widened.nx, widened.ny, 1, value, nullptr, &box);
    image->setFill(ilPixel(ilUChar, channels, value));
}

// ---- The page by page walk -------------------------------------------------------------------------------

namespace {

using SeedFillBits = page_row_bits::Bits;
using page_row_bits::bit;
using page_row_bits::highest;
using page_row_bits::lowest;

// The run of set bits in m that holds bit b (a single bit of m).
inline __attribute__((always_inline)) SeedFillBits seedFillRunAt(SeedFillBits m, SeedFillBits b) {
    // Needs b to be set in m. Adding b carries through the set bits from b upwards, so the changed
    // bits of m are the upper part of the run; the lower part reaches down to the nearest gap. For
    // m = 01110 and b = 00100 the sum is 10010, the upper part 01100 and the lower part 00010,
    // together 01110.
    const SeedFillBits up = ((m + b) ^ m) & m;
    const SeedFillBits below = b - 1, gaps = ~m & below;
    return up | (gaps != 0 ? below & ~((bit(highest(gaps)) << 1) - 1) : below);
}

// The remainder comes out as 0 to 127 for negative values too: -1 gives 127, where the % operator
// would give -1.
int32_t seedFillModulo(int32_t v) {
    return v & 127;
}

// Whether the entry holds a whole 128 x 128 page of one-byte pixels.
bool seedFillWholePage(const ilPageAccessEntry* e) {
    // The walk addresses pixels as row * 128 + column, which holds only for a page of exactly this
    // shape.
    return e != nullptr && e->data != nullptr && e->pixelShift == 0 && e->width == 128 && e->height == 128 && e->stride == 128;
}

}  // namespace

// The state of one page during the walk. The bit rows have no values until the first visit sets
// seen. After that inside and open stay as computed, and only filled changes, so what can still be
// filled is open without filled.
struct FloodFillOperation::WalkPage {
    bool seen = false, queued = false;
    // Entries: rows entered sideways at u 0 and 127, columns entered from the rows above and below.
    SeedFillBits fromLeft = 0, fromRight = 0, fromAbove = 0, fromBelow = 0;
    SeedFillBits inside[128];
    SeedFillBits open[128];
    SeedFillBits filled[128];
};

// Answers false, with nothing written, if the images or their page layout don't suit the walk. It
// needs one byte per pixel on both sides, two separate images, and pages that start at the same
// places once the offset is taken off.
bool FloodFillOperation::fillByPages(int32_t seedX, int32_t seedY) {
    if (!pageWalk || !sourceOneChannel || !destOneChannel || source == destination || source->image == destination->image)
        return false;
    if (source->pixelAt(seedX, seedY) == nullptr || !seedFillWholePage(source->current))
        return false;
    const int32_t gx = seedFillModulo(source->current->pageX + source->originX), gy = seedFillModulo(source->current->pageY + source->originY);
    if (destination->pixelAt(seedX + destOffsetX, seedY + destOffsetY) == nullptr || !seedFillWholePage(destination->current))
        return false;
    if (seedFillModulo(destination->current->pageX + destination->originX - destOffsetX) != gx ||
        seedFillModulo(destination->current->pageY + destination->originY - destOffsetY) != gy)
        return false;
    // The start of the page that holds the lower limit. With pages starting at multiples of 128,
    // xMin = 10 gives 0 and xMin = -5 gives -128.
    walkX0 = xMin - seedFillModulo(xMin - gx);
    walkY0 = yMin - seedFillModulo(yMin - gy);
    // Counted in 64 bits so that far apart limits don't overflow. The cap bounds the table below,
    // which has an entry for each page in range, reached or not.
    const int64_t columns = (int64_t(xMax) - walkX0) / 128 + 1, rows = (int64_t(yMax) - walkY0) / 128 + 1;
    if (columns * rows > (int64_t{1} << 20))
        return false;
    walkColumns = static_cast<int32_t>(columns);
    walkRows = static_cast<int32_t>(rows);
    walkPages.clear();
    walkPages.resize(static_cast<size_t>(columns * rows));
    walkQueue.clear();
    const int32_t seedColumn = (seedX - walkX0) / 128, seedRow = (seedY - walkY0) / 128;
    walkVisit(seedRow * walkColumns + seedColumn, (seedX - walkX0) & 127, (seedY - walkY0) & 127);
    while (!walkQueue.empty()) {
        const int32_t index = walkQueue.back();
        walkQueue.pop_back();
        // A position of -1 means that no seed is given and the page works from the entries its
        // neighbours handed over. A page can come up again when later entries reach it.
        walkVisit(index, -1, -1);
    }
    walkPages.clear();
    return true;
}

// Sides: 0 entered from the left (at u 0), 1 from the right, 2 from above (row 0), 3 from below.
void FloodFillOperation::walkHand(int32_t column, int32_t row, int32_t side, unsigned __int128 bits) {
    // For entries from the sides bit i stands for row i; for entries from above or below it stands
    // for column i.
    if (bits == 0 || column < 0 || row < 0 || column >= walkColumns || row >= walkRows)
        return;
    const int32_t index = row * walkColumns + column;
    std::unique_ptr<WalkPage>& slot = walkPages[static_cast<size_t>(index)];
    if (slot == nullptr)
        slot.reset(new WalkPage);
    WalkPage& page = *slot;
    // Before a page's first visit its bit rows are not there to compare with, so its entries are
    // kept unfiltered.
    if (page.seen) {
        // Entries the page's filled pixels or its walls already answer need no visit.
        if (side >= 2) {
            const int32_t v = side == 2 ? 0 : 127;
            bits &= page.open[v] & ~page.filled[v];
        } else {
            // Going sideways continues a span, which needs the pixel to be inside, as in
            // extendLeft and extendRight. Going to another row needs an open pixel, as in scanRow.
            // The two must differ so that the walk fills what the seed stack would.
            const SeedFillBits at = bit(side == 0 ? 0 : 127);
            for (SeedFillBits rest = bits; rest != 0; rest &= rest - 1) {
                const int32_t v = lowest(rest);
                if ((page.inside[v] & ~page.filled[v] & at) == 0)
                    bits &= ~bit(v);
            }
        }
        if (bits == 0)
            return;
    }
    (side == 0 ? page.fromLeft : side == 1 ? page.fromRight : side == 2 ? page.fromAbove : page.fromBelow) |= bits;
    // Entries from several neighbours gather in the page while it waits, and it stands in the
    // queue once.
    if (!page.queued) {
        page.queued = true;
        walkQueue.push_back(index);
    }
}

// Fills what can be reached within one page from the given seed or the stored entries, then hands
// the spans that touched its edges to the four neighbours.
void FloodFillOperation::walkVisit(int32_t index, int32_t seedU, int32_t seedV) {
    std::unique_ptr<WalkPage>& slot = walkPages[static_cast<size_t>(index)];
    if (slot == nullptr)
        slot.reset(new WalkPage);
    WalkPage& page = *slot;
    // Cleared at the start, so neighbours visited later can queue this page again.
    page.queued = false;
    const int32_t column = index % walkColumns, row = index / walkColumns;
    const int32_t px = walkX0 + column * 128, py = walkY0 + row * 128;
    // The pages' pixels, when they are whole pages laid out as the fill's; others go pixel by pixel.
    const uint8_t* s = source->pixelAt(px, py);
    // The entry has to start exactly at this page's corner, or offsets from s would address other
    // pixels.
    if (s != nullptr && (!seedFillWholePage(source->current) || source->current->pageX + source->originX != px ||
                         source->current->pageY + source->originY != py))
        s = nullptr;
    const bool sourceWhole = s != nullptr;
    uint8_t* d = destination->pixelAt(px + destOffsetX, py + destOffsetY);
    if (d != nullptr && (!seedFillWholePage(destination->current) ||
                         destination->current->pageX + destination->originX != px + destOffsetX ||
                         destination->current->pageY + destination->originY != py + destOffsetY))
        d = nullptr;
    const bool destWhole = d != nullptr;
    const uint8_t fillByte = static_cast<uint8_t>(fillColour >> 24);
    // The bit rows are built once, before this page is written to, so open describes the
    // destination as it was before the walk.
    if (!page.seen) {
        page.seen = true;
        const int32_t u0 = std::max(0, xMin - px), u1 = std::min(127, xMax - px);
        const int32_t v0 = std::max(0, yMin - py), v1 = std::min(127, yMax - py);
        // Bits u0 to u1: for 3 and 6 this is 0x7F without 0x07, so 0x78. The case of 127 is
        // separate because a shift by 128 is undefined.
        const SeedFillBits columns = (u1 == 127 ? ~SeedFillBits{0} : bit(u1 + 1) - 1) & ~(bit(u0) - 1);
        const ByteRange range(static_cast<uint8_t>(seedColour), tolerance, fillByte);
        for (int32_t v = 0; v < 128; ++v) {
            page.filled[v] = 0;
            SeedFillBits in = 0, open = 0;
            if (v >= v0 && v <= v1 && sourceWhole && destWhole) {
                uint64_t inHalves[2], openHalves[2];
                for (int32_t h = 0; h < 2; ++h) {
                    uint64_t inBits = 0, heldBits = 0;
                    for (int32_t g = 0; g < 4; ++g) {
                        const int32_t at = v * 128 + 64 * h + 16 * g;
                        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
                        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
                        inBits |= static_cast<uint64_t>(static_cast<unsigned>(range.inside(sv))) << (16 * g);
                        heldBits |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(dv, range.fill)))) << (16 * g);
                    }
                    inHalves[h] = inBits;
                    // Open pixels are those inside whose destination byte does not hold the fill
                    // value.
                    openHalves[h] = inBits & ~heldBits;
                }
                in = static_cast<SeedFillBits>(inHalves[1]) << 64 | inHalves[0];
                open = static_cast<SeedFillBits>(openHalves[1]) << 64 | openHalves[0];
            } else if (v >= v0 && v <= v1) {
                for (int32_t u = 0; u < 128; u += 16) {
                    unsigned inBits = 0, openBits = 0;
                    for (int32_t k = 0; k < 16; ++k) {
                        const int32_t x = px + u + k, y = py + v;
                        if (inside(x, y)) {
                            inBits |= 1u << k;
                            if (!isFilled(x, y))
                                openBits |= 1u << k;
                        }
                    }
                    in |= static_cast<SeedFillBits>(inBits) << u;
                    open |= static_cast<SeedFillBits>(openBits) << u;
                }
            }
            // Cutting the rows to the limits here means the spans below need no limit checks of
            // their own.
            page.inside[v] = in & columns;
            page.open[v] = open & columns;
        }
        // The pixel-by-pixel reads above may have moved the caches: take the pages again.
        if (!sourceWhole || !destWhole) {
            // The source pointer isn't needed any more once the bit rows exist, so only the
            // destination is looked up again.
            d = destination->pixelAt(px + destOffsetX, py + destOffsetY);
            if (d != nullptr && (!seedFillWholePage(destination->current) ||
                                 destination->current->pageX + destination->originX != px + destOffsetX ||
                                 destination->current->pageY + destination->originY != py + destOffsetY))
                d = nullptr;
        }
    }
    const bool writeWhole = d != nullptr;

    SeedFillBits* const inside_ = page.inside;
    SeedFillBits* const open = page.open;
    SeedFillBits* const filled = page.filled;
    std::vector<uint32_t>& stack = walkSeeds;
    stack.clear();
    // A seed: its position and whether it was reached sideways (it needs to be inside) or from the next
    // row (it needs to be open).
    auto pushSeed = [&stack](int32_t u, int32_t v, bool sideways) {
        // Row 3, column 5, sideways packs into 768 + 10 + 1 = 779.
        stack.push_back(static_cast<uint32_t>(v) << 8 | static_cast<uint32_t>(u) << 1 | (sideways ? 1u : 0u));
    };
    // One seed for each span that the open pixels among candidates in row v reach.
    auto plant = [&](int32_t v, SeedFillBits candidates) {
        candidates &= open[v] & ~filled[v];
        while (candidates != 0) {
            const int32_t u = lowest(candidates);
            pushSeed(u, v, false);
            // Takes the whole inside run off the candidates, not just the open pixel, because the
            // seed's span will cover all of it, including parts separated by pixels that already
            // hold the fill.
            candidates &= ~seedFillRunAt(inside_[v], bit(u));
        }
    };
    // Collects the places where this visit's spans touch an edge; they are handed on together at
    // the end.
    SeedFillBits leftEdge = 0, rightEdge = 0, topRow = 0, bottomRow = 0;
    // Marks and writes one run, then plants seeds in the rows above and below. Marking comes first
    // so that seeds falling into this run later are recognised as done.
    auto span = [&](int32_t v, SeedFillBits run) {
        filled[v] |= run;
        const int32_t a = lowest(run), b = highest(run);
        if (writeWhole) {
            fillRun(d + v * 128 + a, b - a + 1);
        } else {
            for (int32_t u = a; u <= b; ++u)
                setPixel(px + u, py + v);
        }
        widen(px + a, px + b, py + v);
        if (a == 0)
            leftEdge |= bit(v);
        if (b == 127)
            rightEdge |= bit(v);
        if (v == 0)
            topRow |= run;
        if (v == 127)
            bottomRow |= run;
        if (v > 0)
            plant(v - 1, run);
        if (v < 127)
            plant(v + 1, run);
    };
    if (seedU >= 0) {
        // The first seed is filled whatever it holds, its span the inside pixels either side of it.
        const SeedFillBits b = bit(seedU);
        // The seed's bit is added because seedFillRunAt needs it set, which it isn't when the
        // source pixel is missing.
        span(seedV, seedFillRunAt(inside_[seedV] | b, b) | b);
    }
    for (SeedFillBits rest = page.fromLeft; rest != 0; rest &= rest - 1)
        pushSeed(0, lowest(rest), true);
    for (SeedFillBits rest = page.fromRight; rest != 0; rest &= rest - 1)
        pushSeed(127, lowest(rest), true);
    plant(0, page.fromAbove);
    plant(127, page.fromBelow);
    // The entries now live on as seeds; left in place they would be worked through again at the
    // next visit.
    page.fromLeft = page.fromRight = page.fromAbove = page.fromBelow = 0;
    while (!stack.empty()) {
        const uint32_t seed = stack.back();
        stack.pop_back();
        const int32_t v = static_cast<int32_t>(seed >> 8), u = static_cast<int32_t>((seed >> 1) & 127);
        const SeedFillBits b = bit(u);
        // An earlier span may have filled the pixel since the seed was pushed. Sideways entries
        // from a page not seen before also arrive untested and are checked here.
        if ((filled[v] & b) != 0 || (((seed & 1) != 0 ? inside_[v] : open[v]) & b) == 0)
            continue;
        span(v, seedFillRunAt(inside_[v], b));
    }
    // A span at this page's left edge enters the left neighbour from its right, hence side 1, and
    // the other three are mirrored the same way.
    walkHand(column - 1, row, 1, leftEdge);
    walkHand(column + 1, row, 0, rightEdge);
    walkHand(column, row - 1, 3, topRow);
    walkHand(column, row + 1, 2, bottomRow);
}
