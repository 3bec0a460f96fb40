#include "PaintOps/Fill/PagedFloodFill.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Image/Base/Page.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"
#include "PaintOps/Fill/PageRowBits.h"

// ---- FloodFillWave ---------------------------------------------------------------------------------------

FloodFillWave::~FloodFillWave() {
    delete flankA;
    delete flankB;
}

void FloodFillWave::advance() {
    if (flankA == nullptr)
        flankA = new FloodFillWave(cellX(0) + dx, cellY(0) + dy, 1, -dy, dx);
    else
        flankA->appendCell();
    const int32_t last = length - 1;
    if (flankB == nullptr)
        flankB = new FloodFillWave(cellX(last) + dx, cellY(last) + dy, 1, dy, -dx);
    else
        flankB->prependCell();
    x += dx;
    y += dy;
}

FloodFillWave* FloodFillWave::split(int32_t i) {
    FloodFillWave* rest = new FloodFillWave(cellX(i + 1), cellY(i + 1), length - i - 1, dx, dy);
    rest->flankB = flankB;
    flankB = nullptr;
    length = i;
    return rest;
}

// ---- SmartImageFloodFillAlg ------------------------------------------------------------------------------

namespace {

constexpr int32_t kSide = 128;

// A page's pixels handed out by its image for the duration of one page's fill.
class HeldPage {
public:
    HeldPage(ilSmartImage* image, int32_t x, int32_t y, bool write) : image_(image) {
        request_.x = x;
        request_.y = y;
        image_->getPages(&request_, write ? 0x200 : 0, 1);
    }
    ~HeldPage() {
        if (request_.page != nullptr)
            image_->freePages(&request_, 1);
    }
    HeldPage(const HeldPage&) = delete;
    HeldPage& operator=(const HeldPage&) = delete;
    uint8_t* data() const { return request_.page != nullptr ? static_cast<uint8_t*>(request_.page->data()) : nullptr; }

private:
    ilSmartImage* image_;
    ilPageRequest request_;
};

// The solid value of the image's page at (x, y), or false when the page holds pixels.
bool solidPage(ilSmartImage* image, int32_t x, int32_t y, uint32_t& value) {
    SmartImagePage** slot = image->pageMap.pageAt(x, y, false);
    if (slot == nullptr || *slot == nullptr || (*slot)->state != Solid)
        return false;
    value = (*slot)->solidValue;
    return true;
}

bool insideBox(const ilTile& box, int32_t x, int32_t y) {
    return x >= box.x && y >= box.y && x - box.x < box.nx && y - box.y < box.ny;
}

// The distance and coverage of sixteen pixels at a time, by the same sums, products and truncations as
// the distance tables hold and by buildTable's formula for the coverage.
struct PagedCoverageLanes {
    __m128i seed, low, top, zero, soft, below;
    __m128 factor, divisor;

    PagedCoverageLanes(int32_t red, int32_t green, int32_t blue, int32_t alpha, float alphaFactor, int32_t t)
        : seed(_mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
                                                   static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(alpha) << 24))),
          low(_mm_set1_epi32(0xFF)),
          top(_mm_set1_epi32(255)),
          zero(_mm_setzero_si128()),
          soft(_mm_set1_epi32(t - std::min(t, 32))),
          below(_mm_set1_epi32(t - 1)),
          factor(_mm_set1_ps(alphaFactor)),
          divisor(_mm_set1_ps(static_cast<float>(std::min(t, 32) + (t > 127 ? 255 - t : 128)))) {}

    // Distance, coverage and whether it ends the walk (the distance reaches the tolerance), of four pixels.
    void four(const uint8_t* p, __m128i& coverage, __m128i& ends) const {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i diff = _mm_or_si128(_mm_subs_epu8(px, seed), _mm_subs_epu8(seed, px));
        const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(diff, low), _mm_and_si128(_mm_srli_epi32(diff, 8), low)),
                                          _mm_and_si128(_mm_srli_epi32(diff, 16), low));
        __m128i d = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), factor));
        const __m128i over = _mm_cmpgt_epi32(d, top);
        d = _mm_or_si128(_mm_andnot_si128(over, d), _mm_and_si128(over, top));
        const __m128i alpha = _mm_srli_epi32(diff, 24);
        const __m128i more = _mm_cmpgt_epi32(alpha, d);
        d = _mm_or_si128(_mm_andnot_si128(more, d), _mm_and_si128(more, alpha));
        // (t - d - m) * 255 / span + 255 held to 0..255: 255 up to d = t - m, then falling (the quotient of
        // a product below 2^16 by span is exact in single precision).
        __m128i past = _mm_sub_epi32(d, soft);
        past = _mm_and_si128(past, _mm_cmpgt_epi32(past, zero));
        const __m128i fall = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_mullo_epi16(past, top)), divisor));
        const __m128i c = _mm_sub_epi32(top, fall);
        coverage = _mm_and_si128(c, _mm_cmpgt_epi32(c, zero));
        ends = _mm_cmpgt_epi32(d, below);
    }

    // The coverage bytes of the sixteen pixels from p in memory order, and the bytes of those that end it.
    __m128i sixteen(const uint8_t* p, __m128i& ends) const {
        __m128i c0, c1, c2, c3, e0, e1, e2, e3;
        four(p, c0, e0);
        four(p + 16, c1, e1);
        four(p + 32, c2, e2);
        four(p + 48, c3, e3);
        ends = _mm_packs_epi16(_mm_packs_epi32(e0, e1), _mm_packs_epi32(e2, e3));
        return _mm_packus_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3));
    }
};

}  // namespace

SmartImageFloodFillAlg::SmartImageFloodFillAlg() {
    buildTable();
}

SmartImageFloodFillAlg::~SmartImageFloodFillAlg() {
    clearMasks();
}

void SmartImageFloodFillAlg::clearMasks() {
    for (PageBorderBitMask*& mask : borderMasks) {
        delete mask;
        mask = nullptr;
    }
    pendingPages.clear();
}

void SmartImageFloodFillAlg::buildTable() {
    const int32_t t = tolerance;
    const int32_t m = std::min(t, 32);
    const int32_t n = m + (t > 127 ? 255 - t : 128);
    for (int32_t i = 0; i < 256; ++i)
        coverageTable[i] = static_cast<uint8_t>(std::clamp((t - i - m) * 255 / n + 255, 0, 255));
}

void SmartImageFloodFillAlg::setTolerance(uint8_t t) {
    if (t == tolerance)
        return;
    tolerance = t;
    buildTable();
}

void SmartImageFloodFillAlg::setImages(ilSmartImage* src, ilSmartImage* dst) {
    clearMasks();
    source = src;
    destination = dst;
    pagesPerRow = 0;
    pageCount = 0;
    sourceBounds = ilTile{0, 0, 0, 0, 0, 1};
    borderMasks.clear();
    if (source == nullptr)
        return;
    source->getDataBounds(sourceBounds);
    if (sourceBounds.nx <= 0 || sourceBounds.ny <= 0)
        return;
    gridX0 = floorToPage(sourceBounds.x);
    gridY0 = floorToPage(sourceBounds.y);
    pagesPerRow = (floorToPage(sourceBounds.x + sourceBounds.nx - 1) - gridX0) / kSide + 1;
    const int32_t rows = (floorToPage(sourceBounds.y + sourceBounds.ny - 1) - gridY0) / kSide + 1;
    pageCount = pagesPerRow * rows;
    borderMasks.assign(static_cast<size_t>(pageCount), nullptr);
}

int32_t SmartImageFloodFillAlg::pageIndex(int32_t pageX, int32_t pageY) const {
    if (pageX < gridX0 || pageY < gridY0)
        return -1;
    const int32_t column = (pageX - gridX0) / kSide;
    if (column >= pagesPerRow)
        return -1;
    const int64_t index = int64_t(column) + int64_t((pageY - gridY0) / kSide) * pagesPerRow;
    return index < pageCount ? static_cast<int32_t>(index) : -1;
}

inline int32_t SmartImageFloodFillAlg::distance(uint32_t p) const {
    auto ch = [p](int shift) { return static_cast<int32_t>((p >> shift) & 0xFF); };
    const int32_t sum = std::abs(seedRed - ch(0)) + std::abs(seedGreen - ch(8)) + std::abs(seedBlue - ch(16));
    return std::max(static_cast<int32_t>(sumDistance[sum]), std::abs(seedAlpha - ch(24)));
}

inline bool SmartImageFloodFillAlg::inSource(int32_t u, int32_t v) const {
    return insideBox(sourceBounds, curX + u, curY + v);
}

inline bool SmartImageFloodFillAlg::markCell(int32_t u, int32_t v) {
    uint32_t p;
    std::memcpy(&p, sourcePixels + (v * kSide + u) * 4, 4);
    const int32_t d = distance(p);
    const uint8_t c = coverageTable[d];
    uint8_t& out = destPixels[v * kSide + u];
    if (out >= c)
        return true;
    out = c;
    return d >= tolerance;
}

// How many of the cells (u + k·su, v + k·sv), k < count, lie in the page and in the source, given that
// the first does; one of su, sv is 0.
inline int32_t SmartImageFloodFillAlg::cellsInside(int32_t u, int32_t v, int32_t su, int32_t sv, int32_t count) const {
    int32_t n = count;
    if (su > 0)
        n = std::min(n, std::min(kSide - 1, sourceBounds.x + sourceBounds.nx - 1 - curX) - u + 1);
    else if (su < 0)
        n = std::min(n, u - std::max(0, sourceBounds.x - curX) + 1);
    if (sv > 0)
        n = std::min(n, std::min(kSide - 1, sourceBounds.y + sourceBounds.ny - 1 - curY) - v + 1);
    else if (sv < 0)
        n = std::min(n, v - std::max(0, sourceBounds.y - curY) + 1);
    return n;
}

inline void SmartImageFloodFillAlg::halfMark(int32_t u, int32_t v) {
    if (u < 0 || u >= kSide || v < 0 || v >= kSide || !inSource(u, v))
        return;
    uint32_t p;
    std::memcpy(&p, sourcePixels + (v * kSide + u) * 4, 4);
    const uint8_t c = static_cast<uint8_t>(coverageTable[distance(p)] / 2);
    uint8_t& out = destPixels[v * kSide + u];
    if (out < c)
        out = c;
}

bool SmartImageFloodFillAlg::prepareSeed() {
    if (source == nullptr || destination == nullptr || pageCount <= 0 || !insideBox(sourceBounds, seedX, seedY))
        return false;
    source->validate();
    destination->validate();
    if (source->size.c != 4 || destination->size.c != 1)
        return false;
    clearMasks();
    const int32_t pageX = floorToPage(seedX), pageY = floorToPage(seedY);
    uint32_t seed = 0;
    uint32_t solid;
    if (solidPage(source, pageX, pageY, solid)) {
        seed = solid;
    } else {
        HeldPage page(source, pageX, pageY, false);
        if (page.data() != nullptr)
            std::memcpy(&seed, page.data() + ((seedY - pageY) * kSide + (seedX - pageX)) * 4, 4);
    }
    seedRed = static_cast<int32_t>(seed & 0xFF);
    seedGreen = static_cast<int32_t>((seed >> 8) & 0xFF);
    seedBlue = static_cast<int32_t>((seed >> 16) & 0xFF);
    seedAlpha = seedAlpha2 = static_cast<int32_t>(seed >> 24);
    // The colour part of the distance by the summed channel differences, in single precision as ever.
    alphaFactor = static_cast<float>(seedAlpha) * 0.003921569f;
    for (int32_t sum = 0; sum < 766; ++sum)
        sumDistance[sum] = static_cast<uint8_t>(std::min(255, static_cast<int32_t>(static_cast<float>(sum) * alphaFactor)));
    return true;
}

void SmartImageFloodFillAlg::runWaves() {
    SmartImageLock hold;
    if (!prepareSeed())
        return;
    const int32_t pageX = floorToPage(seedX), pageY = floorToPage(seedY);
    const int32_t u = seedX - pageX, v = seedY - pageY;
    WaveList waves;
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
        waves.push_back(new FloodFillWave(u, v, 1, dx, dy));
    markSeed = true;
    fillPage(pageX, pageY, waves);
    markSeed = false;
    releaseWaves(waves);
    while (!pendingPages.empty()) {
        const int32_t index = *pendingPages.begin();
        pendingPages.erase(pendingPages.begin());
        const int32_t px = gridX0 + (index % pagesPerRow) * kSide, py = gridY0 + (index / pagesPerRow) * kSide;
        takeEntryWaves(px, py, waves);
        fillPage(px, py, waves);
        releaseWaves(waves);
    }
}

void SmartImageFloodFillAlg::takeEntryWaves(int32_t pageX, int32_t pageY, WaveList& waves) {
    const int32_t index = pageIndex(pageX, pageY);
    if (index < 0 || borderMasks[static_cast<size_t>(index)] == nullptr)
        return;
    PageBorderBitMask* mask = borderMasks[static_cast<size_t>(index)];
    for (int32_t side = 0; side < 4; ++side) {
        const std::bitset<128>& bits = mask->sides[side];
        for (int32_t b = 0; b < kSide;) {
            if (!bits[static_cast<size_t>(b)]) {
                ++b;
                continue;
            }
            int32_t e = b;
            while (e + 1 < kSide && bits[static_cast<size_t>(e + 1)])
                ++e;
            const int32_t length = e - b + 1;
            switch (side) {
            case 0: waves.push_back(new FloodFillWave(-1, e, length, 1, 0)); break;
            case 1: waves.push_back(new FloodFillWave(kSide, b, length, -1, 0)); break;
            case 2: waves.push_back(new FloodFillWave(b, -1, length, 0, 1)); break;
            default: waves.push_back(new FloodFillWave(e, kSide, length, 0, -1)); break;
            }
            b = e + 1;
        }
    }
    delete mask;
    borderMasks[static_cast<size_t>(index)] = nullptr;
}

void SmartImageFloodFillAlg::releaseWaves(WaveList& waves) {
    for (FloodFillWave* wave : waves)
        delete wave;
    waves.clear();
}

bool SmartImageFloodFillAlg::coverSolidPage(int32_t pageX, int32_t pageY, uint32_t solid) {
    const int32_t d = distance(solid);
    const uint8_t c = coverageTable[d];
    uint32_t destSolid = 0;
    const uint8_t m = solidPage(destination, pageX, pageY, destSolid) ? static_cast<uint8_t>(destSolid) : 0;
    if (m < c)
        destination->fillTile(pageX, pageY, 0, kSide, kSide, 1, &c, nullptr, nullptr);
    return d < tolerance && m < c;
}

void SmartImageFloodFillAlg::fillPage(int32_t pageX, int32_t pageY, WaveList& waves) {
    std::bitset<128> exits[4];  // left, right, lower, upper
    curX = pageX;
    curY = pageY;
    uint32_t solid;
    if (solidPage(source, pageX, pageY, solid)) {
        if (coverSolidPage(pageX, pageY, solid))
            for (std::bitset<128>& e : exits)
                e.set();
        releaseWaves(waves);
    } else {
        HeldPage src(source, pageX, pageY, false);
        HeldPage dst(destination, pageX, pageY, true);
        sourcePixels = src.data();
        destPixels = dst.data();
        if (sourcePixels != nullptr && destPixels != nullptr) {
            if (markSeed)
                destPixels[(seedY - pageY) * kSide + (seedX - pageX)] = 255;
            sweep(waves, exits);
        } else {
            releaseWaves(waves);
        }
        sourcePixels = nullptr;
        destPixels = nullptr;
    }
    handOut(pageX - kSide, pageY, 1, exits[0]);
    handOut(pageX + kSide, pageY, 0, exits[1]);
    handOut(pageX, pageY - kSide, 3, exits[2]);
    handOut(pageX, pageY + kSide, 2, exits[3]);
}

void SmartImageFloodFillAlg::sweep(WaveList& stack, std::bitset<128> exits[4]) {
    auto push = [&stack](FloodFillWave*& wave) {
        if (wave != nullptr) {
            stack.push_back(wave);
            wave = nullptr;
        }
    };
    // Each channel's distance from the seed by value, for the marking walk below.
    int16_t offRed[256], offGreen[256], offBlue[256], offAlpha[256];
    for (int32_t i = 0; i < 256; ++i) {
        offRed[i] = static_cast<int16_t>(std::abs(seedRed - i));
        offGreen[i] = static_cast<int16_t>(std::abs(seedGreen - i));
        offBlue[i] = static_cast<int16_t>(std::abs(seedBlue - i));
        offAlpha[i] = static_cast<int16_t>(std::abs(seedAlpha - i));
    }
    while (!stack.empty()) {
        FloodFillWave* w = stack.back();
        stack.pop_back();
        while (w->length > 0) {
            for (int32_t i = 0; i < w->length;) {
                const int32_t u = w->cellX(i) + w->dx, v = w->cellY(i) + w->dy;
                if (u < 0 || u >= kSide || v < 0 || v >= kSide) {
                    if (u < 0)
                        exits[0].set(static_cast<size_t>(v));
                    else if (u >= kSide)
                        exits[1].set(static_cast<size_t>(v));
                    else if (v < 0)
                        exits[2].set(static_cast<size_t>(u));
                    else
                        exits[3].set(static_cast<size_t>(u));
                    push(w->flankA);
                    w->dropFirst();
                    if (w->length == 0)
                        push(w->flankB);
                    continue;
                }
                if (inSource(u, v)) {
                    // The cells from i on that stay in the page and the source, marked one after another
                    // until one is blocked: each is its own pixel, so none changes another's test.
                    const int32_t n = cellsInside(u, v, w->dy, -w->dx, w->length - i);
                    const int32_t step = w->dy - w->dx * kSide;
                    const uint8_t* from = sourcePixels + (v * kSide + u) * 4;
                    uint8_t* to = destPixels + v * kSide + u;
                    int32_t k = 0;
                    bool blocked = false;
                    // As markCell, with the channel distances from tables (the byte writes could alias the
                    // members) and the distance of a repeated pixel taken over from the one before.
                    auto plain = [&](int32_t limit) {
                        const int32_t t = tolerance;
                        uint32_t last = 0;
                        int32_t lastD = -1;
                        uint8_t lastC = 0;
                        for (; k < limit; ++k, from += step * 4, to += step) {
                            uint32_t p;
                            std::memcpy(&p, from, 4);
                            if (p != last || lastD < 0) {
                                const int32_t sum = offRed[p & 0xFF] + offGreen[(p >> 8) & 0xFF] + offBlue[(p >> 16) & 0xFF];
                                last = p;
                                lastD = std::max(int32_t(sumDistance[sum]), int32_t(offAlpha[p >> 24]));
                                lastC = coverageTable[lastD];
                            }
                            if (*to >= lastC) {
                                blocked = true;
                                return;
                            }
                            *to = lastC;
                            if (lastD >= t) {
                                blocked = true;
                                return;
                            }
                        }
                    };
                    // Along a row, once a few cells are through, sixteen at a time (most walks stop at once).
                    if ((step == 1 || step == -1) && n >= 20) {
                        plain(4);
                        if (!blocked) {
                            const int32_t more = markRow(from, to, step, n - k);
                            k += more;
                            from += more * step * 4;
                            to += more * step;
                        }
                    }
                    if (!blocked)
                        plain(n);
                    i += k;
                    if (k == n)
                        continue;
                }
                if (w->length == 1) {
                    push(w->flankA);
                    push(w->flankB);
                    halfMark(w->cellX(i - 1) + w->dx, w->cellY(i - 1) + w->dy);
                    halfMark(w->cellX(i + 1) + w->dx, w->cellY(i + 1) + w->dy);
                    w->length = 0;
                    break;
                }
                if (i == 0) {
                    push(w->flankA);
                    halfMark(w->cellX(-1) + w->dx, w->cellY(-1) + w->dy);
                    w->dropFirst();
                    continue;
                }
                if (i == w->length - 1) {
                    push(w->flankB);
                    halfMark(w->cellX(i + 1) + w->dx, w->cellY(i + 1) + w->dy);
                    w->dropLast();
                    break;
                }
                stack.push_back(w->split(i));
                break;
            }
            if (w->length > 0)
                w->advance();
        }
        delete w;
    }
}

// The marking walk of the cells along a row, sixteen at a time: the distances by the same sums, products
// and truncations as sumDistance holds, the coverage by buildTable's formula. Marks the cells before the
// first that it cannot mark or that lies at or beyond the tolerance and stops there; the walk after it
// meets that cell again and decides it as ever.
int32_t SmartImageFloodFillAlg::markRow(const uint8_t* from, uint8_t* to, int32_t step, int32_t n) {
    const PagedCoverageLanes lanesOf(seedRed, seedGreen, seedBlue, seedAlpha, alphaFactor, tolerance);
    const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    int32_t k = 0;
    while (k + 16 <= n) {
        // Sixteen pixels in memory order: cells k.. forwards, or k + 15 down to k backwards.
        const uint8_t* p = step > 0 ? from : from - 60;
        uint8_t* q = step > 0 ? to : to - 15;
        __m128i ends;
        const __m128i coverage = lanesOf.sixteen(p, ends);
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i held = _mm_cmpeq_epi8(_mm_max_epu8(old, coverage), old);
        const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(held, ends)));
        // The cells before the first stop, as a byte mask in memory order.
        int32_t first;
        __m128i write;
        if (step > 0) {
            first = stops == 0 ? 16 : __builtin_ctz(stops);
            write = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(first)), lanes);
        } else {
            first = stops == 0 ? 16 : 15 - (31 - __builtin_clz(stops));
            write = _mm_cmpgt_epi8(lanes, _mm_set1_epi8(static_cast<char>(15 - first)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                         _mm_or_si128(_mm_andnot_si128(write, old), _mm_and_si128(write, coverage)));
        k += first;
        if (first < 16)
            return k;
        from += step * 64;
        to += step * 16;
    }
    return k;
}

void SmartImageFloodFillAlg::handOut(int32_t pageX, int32_t pageY, int32_t side, const std::bitset<128>& bits) {
    if (bits.none())
        return;
    const int32_t index = pageIndex(pageX, pageY);
    if (index < 0)
        return;
    PageBorderBitMask*& mask = borderMasks[static_cast<size_t>(index)];
    if (mask == nullptr)
        mask = new PageBorderBitMask;
    mask->sides[side] |= bits;
    pendingPages.insert(index);
}

// ---- The scan-line traversal -----------------------------------------------------------------------------

namespace {

// A page row of 128 pixels, bit u for the pixel at u.
using PagedFillBits = page_row_bits::Bits;

constexpr PagedFillBits kPagedFillAll = ~PagedFillBits{0};

PagedFillBits pagedFillHighestBit(PagedFillBits bits) {
    return page_row_bits::bit(page_row_bits::highest(bits));
}

// The bits of the run of set bits in m that holds bit b (a single bit of m).
PagedFillBits pagedFillRunAt(PagedFillBits m, PagedFillBits b) {
    const PagedFillBits up = ((m + b) ^ m) & m;  // the carry runs from b through the run's top
    const PagedFillBits below = b - 1, gaps = ~m & below;
    return up | (gaps != 0 ? below & ~((pagedFillHighestBit(gaps) << 1) - 1) : below);
}

// The bits u0..u1 (inclusive, 0 <= u0 <= u1 <= 127).
PagedFillBits pagedFillSpan(int32_t u0, int32_t u1) {
    const PagedFillBits upTo = u1 == 127 ? kPagedFillAll : page_row_bits::bit(u1 + 1) - 1;
    return upTo & ~(page_row_bits::bit(u0) - 1);
}

// Sixteen bits of a row as a byte mask: byte i is 0xFF when bit i is set.
__m128i pagedFillBytes(unsigned bits) {
    const __m128i select = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i spread = _mm_set_epi64x(static_cast<int64_t>(0x0101010101010101ull * ((bits >> 8) & 0xFF)),
                                          static_cast<int64_t>(0x0101010101010101ull * (bits & 0xFF)));
    return _mm_cmpeq_epi8(_mm_and_si128(spread, select), select);
}

}  // namespace

struct SmartImageFloodFillAlg::ScanPage {
    enum Kind : uint8_t { Unseen, Pixels, NoPixels, SolidReached, SolidBlocked };
    Kind kind = Unseen;
    bool queued = false;
    // The pixels entered from each side (as the border masks number them) since the last visit.
    PagedFillBits entries[4] = {};
    // Pixels of the source whose distance is below the tolerance and whose coverage exceeds what the
    // destination held; the region's pixels.
    // Set on the first visit.
    PagedFillBits passable[kSide];
    PagedFillBits reached[kSide];
};

// The traversal's per-pixel tests sixteen pixels at a time: the distance by the sum itself where the
// tables say it is that, and the coverage by integer steps where they give the table's values exactly
// (both checked over every input when the run starts), by the single-precision lanes elsewhere.
struct SmartImageFloodFillAlg::ScanLanes {
    PagedCoverageLanes exact;
    __m128i seed, colourBytes, evenBytes, ones16, tolerance16, soft, top16, magic;
    int32_t shift = 0;
    bool plainSums = false;    // the colour distance is the sum itself, held to 255
    bool integerFall = false;  // the coverage's fall by a multiply and a shift

    ScanLanes(const SmartImageFloodFillAlg& alg)
        : exact(alg.seedRed, alg.seedGreen, alg.seedBlue, alg.seedAlpha, alg.alphaFactor, alg.tolerance),
          seed(exact.seed),
          colourBytes(_mm_set1_epi32(0x00FFFFFF)),
          evenBytes(_mm_set1_epi32(0x00FF00FF)),
          ones16(_mm_set1_epi16(1)) {
        const int32_t t = alg.tolerance;
        tolerance16 = _mm_set1_epi16(static_cast<int16_t>(t));
        plainSums = true;
        for (int32_t s = 0; s < 766; ++s)
            plainSums = plainSums && alg.sumDistance[s] == std::min(s, 255);
        const int32_t m = std::min(t, 32), span = m + (t > 127 ? 255 - t : 128);
        soft = _mm_set1_epi16(static_cast<int16_t>(t - m));
        top16 = _mm_set1_epi16(255);
        for (shift = 0; shift < 16 && !integerFall; ++shift) {
            const uint32_t factor = static_cast<uint32_t>(((uint64_t{1} << (16 + shift)) + span - 1) / span);
            if (factor > 0xFFFF)
                break;
            bool all = true;
            for (uint32_t past = 0; past < 256 && all; ++past)
                all = ((past * 255 * factor) >> 16 >> shift) == past * 255 / static_cast<uint32_t>(span);
            if (all) {
                integerFall = true;
                magic = _mm_set1_epi16(static_cast<int16_t>(factor));
                break;
            }
        }
    }

    // The summed colour differences and the alpha difference of four pixels, one a lane.
    __attribute__((always_inline)) void parts(const uint8_t* p, __m128i& sum, __m128i& alpha) const {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i diff = _mm_or_si128(_mm_subs_epu8(px, seed), _mm_subs_epu8(seed, px));
        // Red and green, blue and nothing, as 16-bit pairs; then each pair added.
        const __m128i colour = _mm_and_si128(diff, colourBytes);
        const __m128i pairs = _mm_add_epi16(_mm_and_si128(colour, evenBytes), _mm_srli_epi16(colour, 8));
        sum = _mm_madd_epi16(pairs, ones16);
        alpha = _mm_srli_epi32(diff, 24);
    }

    // The coverage bytes of the sixteen pixels from s, and as bits those whose distance is below the
    // tolerance and whose coverage exceeds the destination byte at d: the passable ones.
    __attribute__((always_inline)) __m128i coverage(const uint8_t* s, const uint8_t* d, unsigned& passable) const {
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        __m128i c, near;
        if (!plainSums || !integerFall) {
            __m128i ends;
            c = exact.sixteen(s, ends);
            near = _mm_xor_si128(ends, _mm_set1_epi8(-1));
        } else {
            // The distance is the sum held to 255, or the alpha difference when that is more.
            __m128i d16[2], in[2];
            for (int32_t h = 0; h < 2; ++h) {
                __m128i s0, a0, s1, a1;
                parts(s + 32 * h, s0, a0);
                parts(s + 32 * h + 16, s1, a1);
                const __m128i dist = _mm_max_epi16(_mm_min_epi16(_mm_packs_epi32(s0, s1), top16), _mm_packs_epi32(a0, a1));
                in[h] = _mm_cmpgt_epi16(tolerance16, dist);
                const __m128i past = _mm_subs_epu16(dist, soft);
                const __m128i fall = _mm_srl_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(past, top16), magic), _mm_cvtsi32_si128(shift));
                d16[h] = _mm_subs_epu16(top16, fall);
            }
            c = _mm_packus_epi16(d16[0], d16[1]);
            near = _mm_packs_epi16(in[0], in[1]);
        }
        const __m128i held = _mm_cmpeq_epi8(_mm_max_epu8(old, c), old);
        passable = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(held, near)));
        return c;
    }
};

SmartImageFloodFillAlg::ScanPage& SmartImageFloodFillAlg::scanPage(int32_t index) {
    std::unique_ptr<ScanPage>& page = scanPages[static_cast<size_t>(index)];
    if (page == nullptr)
        page.reset(new ScanPage);
    return *page;
}

// The region is the seed and the pixels joined to it through passable ones; the passable test takes what
// the destination held before the run, as the sweep's marks never change it: a full mark falls only on a
// pixel that is in the region or stops it, a half mark stays below the pixel's coverage. Every mark only
// raises a byte, so a page is marked for what each visit adds to the region, and the order pages are
// visited in is free.
void SmartImageFloodFillAlg::run() {
    SmartImageLock hold;
    if (!prepareSeed())
        return;
    scanPages.clear();
    scanPages.resize(static_cast<size_t>(pageCount));
    scanQueue.clear();
    scanLanes = std::make_unique<ScanLanes>(*this);
    scanCoverage.resize(size_t(kSide) * kSide);
    scanVisit(pageIndex(floorToPage(seedX), floorToPage(seedY)), true);
    while (!scanQueue.empty()) {
        const int32_t index = scanQueue.back();
        scanQueue.pop_back();
        scanVisit(index, false);
    }
    scanPages.clear();
    scanLanes.reset();
}

void SmartImageFloodFillAlg::scanHandOut(int32_t pageX, int32_t pageY, int32_t side, uint64_t low, uint64_t high) {
    if ((low | high) == 0)
        return;
    const int32_t index = pageIndex(pageX, pageY);
    if (index < 0)
        return;
    ScanPage& page = scanPage(index);
    if (page.kind == ScanPage::SolidReached || page.kind == ScanPage::SolidBlocked || page.kind == ScanPage::NoPixels)
        return;
    PagedFillBits bits = static_cast<PagedFillBits>(high) << 64 | low;
    if (page.kind == ScanPage::Pixels) {
        // A pixel entered that the region already holds was marked with its neighbours when it was reached.
        if (side >= 2) {
            bits &= ~page.reached[side == 2 ? 0 : kSide - 1];
        } else {
            const int32_t u = side == 0 ? 0 : kSide - 1;
            for (PagedFillBits rest = bits; rest != 0; rest &= rest - 1) {
                const int32_t v = page_row_bits::lowest(rest);
                if (((page.reached[v] >> u) & 1) != 0)
                    bits &= ~page_row_bits::bit(v);
            }
        }
        if (bits == 0)
            return;
    }
    page.entries[side] |= bits;
    if (!page.queued) {
        page.queued = true;
        scanQueue.push_back(index);
    }
}

void SmartImageFloodFillAlg::scanVisit(int32_t index, bool withSeed) {
    ScanPage& page = scanPage(index);
    page.queued = false;
    const int32_t pageX = gridX0 + (index % pagesPerRow) * kSide, pageY = gridY0 + (index / pagesPerRow) * kSide;
    const bool first = page.kind == ScanPage::Unseen;
    if (first) {
        uint32_t solid;
        if (solidPage(source, pageX, pageY, solid)) {
            // As the sweep: the page is covered at once and, when its colour passes, entered on every side.
            page.kind = coverSolidPage(pageX, pageY, solid) ? ScanPage::SolidReached : ScanPage::SolidBlocked;
            if (page.kind == ScanPage::SolidReached) {
                scanHandOut(pageX - kSide, pageY, 1, ~uint64_t{0}, ~uint64_t{0});
                scanHandOut(pageX + kSide, pageY, 0, ~uint64_t{0}, ~uint64_t{0});
                scanHandOut(pageX, pageY - kSide, 3, ~uint64_t{0}, ~uint64_t{0});
                scanHandOut(pageX, pageY + kSide, 2, ~uint64_t{0}, ~uint64_t{0});
            }
            return;
        }
    } else if (page.kind != ScanPage::Pixels) {
        return;
    }
    HeldPage src(source, pageX, pageY, false);
    HeldPage dst(destination, pageX, pageY, true);
    if (src.data() == nullptr || dst.data() == nullptr) {
        page.kind = ScanPage::NoPixels;
        return;
    }
    page.kind = ScanPage::Pixels;
    const int32_t u0 = std::max(0, sourceBounds.x - pageX), u1 = std::min(kSide - 1, sourceBounds.x + sourceBounds.nx - 1 - pageX);
    const int32_t v0 = std::max(0, sourceBounds.y - pageY), v1 = std::min(kSide - 1, sourceBounds.y + sourceBounds.ny - 1 - pageY);
    const PagedFillBits columns = pagedFillSpan(u0, u1);
    // On the first visit the passable pixels, from what the destination held before the run, and every
    // pixel's coverage with them for the marks below (most of a page is reached on its first visit); later
    // visits take the coverage of what they mark.
    uint8_t* const coverage = scanCoverage.data();
    const ScanLanes& lanes = *scanLanes;
    if (first) {
        std::memset(page.reached, 0, sizeof(page.reached));
        for (int32_t v = 0; v < kSide; ++v)
            if (v < v0 || v > v1)
                page.passable[v] = 0;
        for (int32_t v = v0; v <= v1; ++v) {
            const uint8_t* s = src.data() + v * kSide * 4;
            const uint8_t* d = dst.data() + v * kSide;
            uint64_t halves[2];
            for (int32_t h = 0; h < 2; ++h) {
                uint64_t bits = 0;
                for (int32_t g = 0; g < 4; ++g) {
                    const int32_t u = 64 * h + 16 * g;
                    unsigned passable;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(coverage + v * kSide + u), lanes.coverage(s + 4 * u, d + u, passable));
                    bits |= static_cast<uint64_t>(passable) << (16 * g);
                }
                halves[h] = bits;
            }
            page.passable[v] = (static_cast<PagedFillBits>(halves[1]) << 64 | halves[0]) & columns;
        }
    }

    PagedFillBits* const pass = page.passable;
    PagedFillBits* const reached = page.reached;
    // The rows this visit changes, each kept as it was when first changed.
    PagedFillBits* const before = scanBefore;
    PagedFillBits changed = 0;
    auto reach = [&](int32_t v, PagedFillBits bits) {
        if (((changed >> v) & 1) == 0) {
            changed |= page_row_bits::bit(v);
            before[v] = reached[v];
        }
        reached[v] |= bits;
    };
    // Seeds: a pixel and its row; a seed already reached or not passable is dropped when taken.
    std::vector<std::pair<int32_t, int32_t>>& seeds = scanSeeds;
    seeds.clear();
    auto plantRuns = [&](int32_t v, PagedFillBits candidates) {
        candidates &= pass[v] & ~reached[v];
        while (candidates != 0) {
            const int32_t u = page_row_bits::lowest(candidates);
            seeds.emplace_back(u, v);
            const PagedFillBits b = page_row_bits::bit(u);
            candidates &= ~(((pass[v] + b) ^ pass[v]) & pass[v]);
        }
    };
    // The pixels entered from the neighbours take their coverage, those beside them along the border half
    // (the diagonal steps from the neighbour's region that stay off the page corners).
    const PagedFillBits enteredLeft = page.entries[0], enteredRight = page.entries[1];
    const PagedFillBits enteredTop = page.entries[2], enteredBottom = page.entries[3];
    for (PagedFillBits rest = enteredLeft; rest != 0; rest &= rest - 1)
        plantRuns(page_row_bits::lowest(rest), page_row_bits::bit(0));
    for (PagedFillBits rest = enteredRight; rest != 0; rest &= rest - 1)
        plantRuns(page_row_bits::lowest(rest), page_row_bits::bit(kSide - 1));
    plantRuns(0, enteredTop);
    plantRuns(kSide - 1, enteredBottom);
    for (PagedFillBits& e : page.entries)
        e = 0;
    const PagedFillBits besideLeft = enteredLeft << 1 | enteredLeft >> 1, besideRight = enteredRight << 1 | enteredRight >> 1;
    // Rows with marks: those changed, their neighbours and those entered.
    const PagedFillBits entered = enteredLeft | enteredRight | (enteredTop != 0 ? 1 : 0);
    if (withSeed) {
        // The seed belongs to the region whatever it holds; its neighbours are tested as ever.
        const int32_t u = seedX - pageX, v = seedY - pageY;
        const PagedFillBits b = page_row_bits::bit(u);
        if ((pass[v] & b) != 0) {
            seeds.emplace_back(u, v);
        } else {
            reach(v, b);
            plantRuns(v, (b << 1 | b >> 1));
            if (v > 0)
                plantRuns(v - 1, b);
            if (v < kSide - 1)
                plantRuns(v + 1, b);
        }
    }
    while (!seeds.empty()) {
        const auto [u, v] = seeds.back();
        seeds.pop_back();
        const PagedFillBits b = page_row_bits::bit(u);
        if ((reached[v] & b) != 0 || (pass[v] & b) == 0)
            continue;
        const PagedFillBits run = pagedFillRunAt(pass[v], b);
        reach(v, run);
        if (v > 0)
            plantRuns(v - 1, run);
        if (v < kSide - 1)
            plantRuns(v + 1, run);
    }

    // The marks of what this visit added, each pixel raised to them at least: the new region and the pixels
    // next to it take the coverage, those only diagonal to it half.
    PagedFillBits freshLeft = 0, freshRight = 0;
    const __m128i halfMask = _mm_set1_epi8(0x7F);
    const PagedFillBits rows = changed | changed << 1 | changed >> 1 | entered | besideLeft | besideRight |
                               (enteredBottom != 0 ? page_row_bits::bit(kSide - 1) : 0);
    auto fresh = [&](int32_t v) -> PagedFillBits {
        return ((changed >> v) & 1) != 0 ? reached[v] & ~before[v] : 0;
    };
    for (int32_t v = v0; v <= v1; ++v) {
        if (((rows >> v) & 1) == 0)
            continue;
        const PagedFillBits here = fresh(v);
        const PagedFillBits above = v > 0 ? fresh(v - 1) : 0;
        const PagedFillBits beneath = v < kSide - 1 ? fresh(v + 1) : 0;
        freshLeft |= (here & 1) << v;
        freshRight |= (here >> 127) << v;
        PagedFillBits enteredHere = ((enteredLeft >> v) & 1) | ((enteredRight >> v) & 1) << 127;
        PagedFillBits besideHere = ((besideLeft >> v) & 1) | ((besideRight >> v) & 1) << 127;
        if (v == 0) {
            enteredHere |= enteredTop;
            besideHere |= enteredTop << 1 | enteredTop >> 1;
        }
        if (v == kSide - 1) {
            enteredHere |= enteredBottom;
            besideHere |= enteredBottom << 1 | enteredBottom >> 1;
        }
        const PagedFillBits full = (here | here << 1 | here >> 1 | above | beneath | enteredHere) & columns;
        const PagedFillBits half = (above << 1 | above >> 1 | beneath << 1 | beneath >> 1 | besideHere) & columns & ~full;
        if ((full | half) == 0)
            continue;
        const uint64_t fullHalves[2] = {static_cast<uint64_t>(full), static_cast<uint64_t>(full >> 64)};
        const uint64_t halfHalves[2] = {static_cast<uint64_t>(half), static_cast<uint64_t>(half >> 64)};
        uint8_t* d = dst.data() + v * kSide;
        for (int32_t u = 0; u < kSide; u += 16) {
            const unsigned f = static_cast<unsigned>(fullHalves[u >> 6] >> (u & 63)) & 0xFFFFu;
            const unsigned h = static_cast<unsigned>(halfHalves[u >> 6] >> (u & 63)) & 0xFFFFu;
            if ((f | h) == 0)
                continue;
            unsigned passable;
            const __m128i c = first ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + v * kSide + u))
                                    : lanes.coverage(src.data() + (v * kSide + u) * 4, d + u, passable);
            __m128i mark = c;
            if (f != 0xFFFFu) {
                const __m128i halved = _mm_and_si128(_mm_srli_epi16(c, 1), halfMask);
                mark = _mm_or_si128(_mm_and_si128(pagedFillBytes(f), c), _mm_and_si128(pagedFillBytes(h), halved));
            }
            __m128i* q = reinterpret_cast<__m128i*>(d + u);
            _mm_storeu_si128(q, _mm_max_epu8(_mm_loadu_si128(q), mark));
        }
    }
    if (withSeed)
        dst.data()[(seedY - pageY) * kSide + (seedX - pageX)] = 255;

    // What the region newly reached along the borders enters the neighbours.
    auto hand = [this](int32_t x, int32_t y, int32_t side, PagedFillBits bits) {
        scanHandOut(x, y, side, static_cast<uint64_t>(bits), static_cast<uint64_t>(bits >> 64));
    };
    hand(pageX - kSide, pageY, 1, freshLeft);
    hand(pageX + kSide, pageY, 0, freshRight);
    hand(pageX, pageY - kSide, 3, fresh(0));
    hand(pageX, pageY + kSide, 2, fresh(kSide - 1));
}
