#include "Layers/Shapes/ShapeFillRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Base/MemoryHooks.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeImageParms.h"

namespace {

constexpr float kMinimumSpan = 0.003921569f;  // 1/255 of a pixel
constexpr int32_t kRetries = 19;
// Masks larger than this many bytes count as an allocation failure.
constexpr int64_t kMaximumMaskBytes = int64_t(1) << 30;

// Owned scratch memory from the paint memory hooks, left as it comes: the rasteriser writes every byte.
struct Scratch {
    explicit Scratch(size_t bytes) : data(bytes != 0 ? omMalloc(bytes) : nullptr) {}
    ~Scratch() { omFree(data); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    void* data;
};

// The coverage sums of one output line from its sample lines, for lines of many crossings: the partly
// covered end pixels of every span are added directly, the whole pixels between them as a difference run
// (+255 where the run starts, -255 after it ends). Between the touched pixels the sum is constant, so a
// sample line costs its crossings and an output line its touched pixels plus one fill per constant
// stretch, not a step per pixel. Touched pixels are kept as bits, read back in order a word at a time.
// All sums are whole numbers, so the order of the additions never shows.
struct LineSums {
    explicit LineSums(int32_t n) : ends(size_t(n)), runs(size_t(n) + 1), bits((size_t(n) + 63) / 64) {}

    // The inside spans of one sample line (sorted crossings in pairs). A span inside one pixel adds its
    // own length; pairs narrower than 1/255 of a pixel add nothing.
    void add(const float* c, size_t count) {
        // Locals: the stores through the arrays could otherwise alias the members.
        uint16_t* const e = ends.data();
        int32_t* const r = runs.data();
        uint64_t* const b = bits.data();
        size_t m = marks;
        for (size_t i = 0; i + 1 < count; i += 2) {
            const float a = c[i], z = c[i + 1];
            if (z - a < kMinimumSpan) {
                continue;
            }
            const int32_t pa = int32_t(a), pb = int32_t(z);
            if (pa == pb) {
                e[pa] = static_cast<uint16_t>(e[pa] + int32_t((z - a) * 255.0f));
                b[size_t(pa) >> 6] |= uint64_t(1) << (pa & 63);
                ++m;
                continue;
            }
            e[pa] = static_cast<uint16_t>(e[pa] + int32_t((1.0f - (a - float(pa))) * 255.0f));
            e[pb] = static_cast<uint16_t>(e[pb] + int32_t((z - float(pb)) * 255.0f));
            b[size_t(pa) >> 6] |= uint64_t(1) << (pa & 63);
            b[size_t(pb) >> 6] |= uint64_t(1) << (pb & 63);
            m += 2;
            if (pb - pa > 1) {
                r[size_t(pa) + 1] += 255;
                r[size_t(pb)] -= 255;
                b[size_t(pa + 1) >> 6] |= uint64_t(1) << ((pa + 1) & 63);
                m += 2;
            }
        }
        marks = m;
    }

    // constant(begin, end, sum) for each stretch of equal sums, pixel(i, sum) for each touched pixel, in
    // order along the line; leaves the sums empty.
    template <class Constant, class Pixel>
    void emit(Constant&& constant, Pixel&& pixel) {
        uint16_t* const e = ends.data();
        int32_t* const r = runs.data();
        uint64_t* const b = bits.data();
        const int32_t n = int32_t(ends.size());
        if (marks > ends.size() * 2) {
            // Densely touched: one step per pixel is cheaper than reading the touched pixels.
            int32_t run = 0;
            for (int32_t i = 0; i < n; ++i) {
                run += r[i];
                pixel(i, uint32_t(e[i]) + uint32_t(run));
            }
            std::fill(ends.begin(), ends.end(), uint16_t(0));
            std::fill(runs.begin(), runs.end(), 0);
            std::fill(bits.begin(), bits.end(), uint64_t(0));
            marks = 0;
            return;
        }
        int32_t run = 0, begin = 0;
        const size_t words = bits.size();
        for (size_t w = 0; w < words; ++w) {
            uint64_t word = b[w];
            if (word == 0) {
                continue;
            }
            b[w] = 0;
            do {
                const int32_t i = int32_t(w * 64) + __builtin_ctzll(word);
                word &= word - 1;
                if (i > begin) {
                    constant(begin, i, uint32_t(run));
                }
                run += r[i];
                pixel(i, uint32_t(e[i]) + uint32_t(run));
                e[i] = 0;
                r[i] = 0;
                begin = i + 1;
            } while (word != 0);
        }
        if (n > begin) {
            constant(begin, n, uint32_t(run));
        }
        marks = 0;
    }

    std::vector<uint16_t> ends;
    std::vector<int32_t> runs;
    std::vector<uint64_t> bits;
    size_t marks = 0;  // marks since the last output, repeats included
};

// The mean of five samples (sum / 5 by multiply and shift), held to a byte.
inline uint8_t meanOfFive(uint32_t sum) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, (sum * 13108u) >> 16));
}

// The first index in [k, end) whose byte is neither 0 nor 255, else end.
inline int32_t nextPartial(const uint8_t* row, int32_t k, int32_t end) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(char(-1));
    for (; k + 16 <= end; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        const int settled = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, full)));
        if (settled != 0xFFFF) {
            return k + __builtin_ctz(~unsigned(settled));
        }
    }
#endif
    for (; k < end; ++k) {
        if (uint8_t(row[k] - 1) < 254) {
            return k;
        }
    }
    return end;
}

// One partly covered pixel of a one-pixel step takes its neighbour's value; true when it changed.
inline bool smoothPixel(uint8_t* row, int32_t k) {
    uint8_t& c = row[k];
    const uint8_t L = row[k - 1], R = row[k + 1], L2 = row[k - 2], R2 = row[k + 2];
    if (L == 0 && R > 0 && R < c && R2 >= R) {
        c = R;
        return true;
    }
    if (R == 0 && L < c) {
        if (L == 0) {
            return false;
        }
        if (L2 >= L) {
            c = L;
            return true;
        }
    }
    if (L == 255 && c < R && R < 255) {
        if (R2 <= R) {
            c = R;
            return true;
        }
        return false;
    }
    if (R == 255 && c < L && L < 255 && L2 <= L) {
        c = L;
        return true;
    }
    return false;
}

// The pixels of the 64 from row + first that smoothPixel would change as the row stands, one bit each;
// reads two bytes either side.
inline uint64_t smoothingCandidates(const uint8_t* row, int32_t first) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(char(-1));
    auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // a >= b, unsigned: b - a saturates to zero.
    auto atLeast = [&zero](__m128i a, __m128i b) { return _mm_cmpeq_epi8(_mm_subs_epu8(b, a), zero); };
    uint64_t bits = 0;
    for (int32_t q = 0; q < 64; q += 16) {
        const uint8_t* at = row + first + q;
        const __m128i c = load(at), L = load(at - 1), L2 = load(at - 2), R = load(at + 1), R2 = load(at + 2);
        const __m128i cEmpty = _mm_cmpeq_epi8(c, zero), cFull = _mm_cmpeq_epi8(c, full);
        const __m128i lEmpty = _mm_cmpeq_epi8(L, zero), lFull = _mm_cmpeq_epi8(L, full);
        const __m128i rEmpty = _mm_cmpeq_epi8(R, zero), rFull = _mm_cmpeq_epi8(R, full);
        // Each test as smoothPixel has it, "x < y" as "not x >= y".
        const __m128i toRight =  // L == 0, 0 < R < c, R2 >= R
            _mm_andnot_si128(_mm_or_si128(rEmpty, atLeast(R, c)), _mm_and_si128(lEmpty, atLeast(R2, R)));
        const __m128i toLeft =  // R == 0, 0 < L < c, L2 >= L
            _mm_andnot_si128(_mm_or_si128(lEmpty, atLeast(L, c)), _mm_and_si128(rEmpty, atLeast(L2, L)));
        const __m128i upRight =  // L == 255, c < R < 255, R2 <= R
            _mm_andnot_si128(_mm_or_si128(rFull, atLeast(c, R)), _mm_and_si128(lFull, atLeast(R, R2)));
        const __m128i upLeft =  // R == 255, c < L < 255, L2 <= L
            _mm_andnot_si128(_mm_or_si128(lFull, atLeast(c, L)), _mm_and_si128(rFull, atLeast(L, L2)));
        const __m128i any = _mm_andnot_si128(_mm_or_si128(cEmpty, cFull),
                                             _mm_or_si128(_mm_or_si128(toRight, toLeft), _mm_or_si128(upRight, upLeft)));
        bits |= uint64_t(uint32_t(_mm_movemask_epi8(any))) << q;
    }
    return bits;
#else
    (void)row;
    (void)first;
    return ~uint64_t(0);
#endif
}

#if defined(__x86_64__)
__attribute__((target("avx2"), always_inline)) inline __m256i loadSmoothingBytes(const uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// a >= b, unsigned, as in smoothingCandidates.
__attribute__((target("avx2"), always_inline)) inline __m256i smoothingAtLeast(__m256i a, __m256i b) {
    return _mm256_cmpeq_epi8(_mm256_subs_epu8(b, a), _mm256_setzero_si256());
}

// smoothingCandidates 32 pixels a step.
__attribute__((target("avx2"))) uint64_t smoothingCandidatesAvx2(const uint8_t* row, int32_t first) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi8(char(-1));
    uint64_t bits = 0;
    for (int32_t q = 0; q < 64; q += 32) {
        const uint8_t* at = row + first + q;
        const __m256i c = loadSmoothingBytes(at), L = loadSmoothingBytes(at - 1), L2 = loadSmoothingBytes(at - 2);
        const __m256i R = loadSmoothingBytes(at + 1), R2 = loadSmoothingBytes(at + 2);
        const __m256i cEmpty = _mm256_cmpeq_epi8(c, zero), cFull = _mm256_cmpeq_epi8(c, full);
        const __m256i lEmpty = _mm256_cmpeq_epi8(L, zero), lFull = _mm256_cmpeq_epi8(L, full);
        const __m256i rEmpty = _mm256_cmpeq_epi8(R, zero), rFull = _mm256_cmpeq_epi8(R, full);
        const __m256i toRight = _mm256_andnot_si256(_mm256_or_si256(rEmpty, smoothingAtLeast(R, c)),
                                                    _mm256_and_si256(lEmpty, smoothingAtLeast(R2, R)));
        const __m256i toLeft = _mm256_andnot_si256(_mm256_or_si256(lEmpty, smoothingAtLeast(L, c)),
                                                   _mm256_and_si256(rEmpty, smoothingAtLeast(L2, L)));
        const __m256i upRight = _mm256_andnot_si256(_mm256_or_si256(rFull, smoothingAtLeast(c, R)),
                                                    _mm256_and_si256(lFull, smoothingAtLeast(R, R2)));
        const __m256i upLeft = _mm256_andnot_si256(_mm256_or_si256(lFull, smoothingAtLeast(c, L)),
                                                   _mm256_and_si256(rFull, smoothingAtLeast(L, L2)));
        const __m256i any =
            _mm256_andnot_si256(_mm256_or_si256(cEmpty, cFull),
                                _mm256_or_si256(_mm256_or_si256(toRight, toLeft), _mm256_or_si256(upRight, upLeft)));
        bits |= uint64_t(uint32_t(_mm256_movemask_epi8(any))) << q;
    }
    return bits;
}
#endif

// smoothPixel over the partly covered pixels of [begin, last) in order, all within the 64 from first.
// A pixel changes only if its test holds as the row stands or a pixel one or two to its left changed
// before it, so only those are tried. The two bytes either side of the 64 must be readable.
inline void smoothBlock(uint8_t* row, int32_t first, int32_t begin, int32_t last, bool avx2) {
    const uint64_t inRange = (last - first >= 64 ? ~uint64_t(0) : (uint64_t(1) << (last - first)) - 1) &
                             ~((uint64_t(1) << (begin - first)) - 1);
#if defined(__x86_64__)
    const uint64_t candidates = avx2 ? smoothingCandidatesAvx2(row, first) : smoothingCandidates(row, first);
#else
    (void)avx2;
    const uint64_t candidates = smoothingCandidates(row, first);
#endif
    uint64_t todo = candidates & inRange;
    while (todo != 0) {
        const int32_t b = __builtin_ctzll(todo);
        todo &= todo - 1;
        const int32_t k = first + b;
        if (uint8_t(row[k] - 1) < 254 && smoothPixel(row, k)) {
            todo |= ((uint64_t(3) << b) << 1) & inRange;
        }
    }
}
// Left to right along each row (a smoothed pixel is the next one's left neighbour). Only the 64-pixel
// blocks marked in blocks (wordsPerRow words a row) can hold partly covered pixels; empty and full pixels
// stay as they are, so the others are skipped whole. The marked blocks a few rows ahead are fetched
// early: on a large mask each is a cache miss.
void smoothSteps(uint8_t* out, int32_t nx, int32_t ny, const uint64_t* blocks, size_t wordsPerRow) {
    constexpr int32_t kAhead = 24;
    const int64_t total = int64_t(nx) * ny;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
#else
    constexpr bool avx2 = false;
#endif
    auto fetch = [&](int32_t j) {
        const uint8_t* row = out + int64_t(j) * nx;
        const uint64_t* marks = blocks + size_t(j) * wordsPerRow;
        for (size_t w = 0; w < wordsPerRow; ++w) {
            for (uint64_t word = marks[w]; word != 0; word &= word - 1) {
                const size_t first = (w * 64 + size_t(__builtin_ctzll(word))) * 64;
                __builtin_prefetch(row + first, 1);
                __builtin_prefetch(row + std::min(first + 63, size_t(nx) - 1), 1);
            }
        }
    };
    for (int32_t j = 0; j < std::min(kAhead, ny); ++j) {
        fetch(j);
    }
    for (int32_t j = 0; j < ny; ++j) {
        if (j + kAhead < ny) {
            fetch(j + kAhead);
        }
        uint8_t* row = out + int64_t(j) * nx;
        const uint64_t* marks = blocks + size_t(j) * wordsPerRow;
        for (size_t w = 0; w < wordsPerRow; ++w) {
            for (uint64_t word = marks[w]; word != 0; word &= word - 1) {
                const int32_t first = int32_t((w * 64 + size_t(__builtin_ctzll(word))) * 64);
                const int32_t begin = std::max(first, 2), last = std::min(first + 64, nx - 2);
                if (begin >= last) {
                    continue;
                }
                const int64_t at = int64_t(j) * nx + first;
                if (at >= 2 && at + 66 <= total) {
                    smoothBlock(row, first, begin, last, avx2);
                    continue;
                }
                for (int32_t k = nextPartial(row, begin, last); k < last; k = nextPartial(row, k + 1, last)) {
                    smoothPixel(row, k);
                }
            }
        }
    }
}

// One edge as the sample lines of one pass meet it: they run across it from start to end and cross it at
// base + (line - start) * inverse * step; high is the larger of start and end.
struct PassEdge {
    float start, end, base, inverse, step, high;
    float key;  // its last crossing: the active edges are kept in this order
};

// The crossing of one edge with a sample line as an offset from the origin clamped to [0, max]; false
// when the line misses the edge.
__attribute__((always_inline)) inline bool crossingOf(const PassEdge& e, float line, float origin, float max,
                                                      float& out) {
    if (!((line >= e.start && line <= e.end) || (line <= e.start && line >= e.end))) {
        return false;
    }
    const float v = e.base + (line - e.start) * e.inverse * e.step - origin;
    // An edge along the sample line has no single crossing: its arithmetic gives no number.
    if (!std::isfinite(v)) {
        return false;
    }
    out = v < 0.0f ? 0.0f : std::min(v, max);
    return true;
}

// The crossings of the active edges with one sample line; out holds one float an edge.
inline size_t crossingsAt(const PassEdge* edges, size_t n, float line, float origin, float max, float* out) {
    size_t count = 0;
    for (size_t k = 0; k < n; ++k) {
        count += crossingOf(edges[k], line, origin, max, out[count]);
    }
    return count;
}

// Ascending order; the few crossings of most lines by insertion.
inline void sortCrossings(float* a, size_t n) {
    if (n == 2) {
        if (a[1] < a[0]) {
            std::swap(a[0], a[1]);
        }
        return;
    }
    if (n > 16) {
        std::sort(a, a + n);
        return;
    }
    for (size_t i = 1; i < n; ++i) {
        const float x = a[i];
        size_t j = i;
        for (; j > 0 && x < a[j - 1]; --j) {
            a[j] = a[j - 1];
        }
        a[j] = x;
    }
}

// The edges that may cross the sample lines of one pass, kept as the lines advance: an edge joins when
// the line reaches its low end and leaves once the line (and its retries, at most 0.01 lower) has passed
// its high end. Each member is still tested exactly, so the crossings are those of every edge. Members
// are copied in whole so a line reads them in one stream.
struct LineSweep {
    std::vector<PassEdge> byLow;  // edges by their low end
    std::vector<float> low;
    std::vector<PassEdge> active;
    size_t nextIn = 0;
    size_t settled = 0;  // the active edges before this many are in the order of their last crossings
    float firstLeave = std::numeric_limits<float>::infinity();  // the least high end among the active

    LineSweep(const ShapeEdge* e, const float* inverseSteps, int32_t n, bool rows) {
        std::vector<int32_t> order(static_cast<size_t>(n));
        std::vector<float> lowOf(static_cast<size_t>(n)), highOf(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const float start = rows ? e[i].y : e[i].x;
            const float end = start + (rows ? e[i].dy : e[i].dx);
            lowOf[i] = std::min(start, end);
            highOf[i] = std::max(start, end);
            order[i] = i;
        }
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return lowOf[a] < lowOf[b]; });
        byLow.resize(size_t(n));
        low.resize(size_t(n));
        for (int32_t k = 0; k < n; ++k) {
            const int32_t i = order[k];
            const float start = rows ? e[i].y : e[i].x;
            byLow[k] = PassEdge{start,
                                start + (rows ? e[i].dy : e[i].dx),
                                rows ? e[i].x : e[i].y,
                                inverseSteps[2 * i + (rows ? 1 : 0)],
                                rows ? e[i].dx : e[i].dy,
                                highOf[i],
                                std::numeric_limits<float>::infinity()};
            low[k] = lowOf[i];
        }
        active.reserve(size_t(n));
    }

    // Most lines neither take nor drop an edge: that check stays inline.
    __attribute__((always_inline)) void advance(float line) {
        if (nextIn < byLow.size() && low[nextIn] <= line) {
            join(line);
        }
        const float leave = line - 0.02f;
        if (firstLeave < leave) {
            drop(leave);
        }
    }

    __attribute__((noinline)) void join(float line) {
        while (nextIn < byLow.size() && low[nextIn] <= line) {
            active.push_back(byLow[nextIn]);
            firstLeave = std::min(firstLeave, byLow[nextIn].high);
            ++nextIn;
        }
    }

    __attribute__((noinline)) void drop(float leave) {
        // In order: the members stay sorted by their last crossing.
        firstLeave = std::numeric_limits<float>::infinity();
        size_t kept = 0, settledKept = 0;
        for (size_t k = 0; k < active.size(); ++k) {
            if (active[k].high < leave) {
                continue;
            }
            firstLeave = std::min(firstLeave, active[k].high);
            if (k < settled) {
                ++settledKept;
            }
            active[kept++] = active[k];
        }
        active.resize(kept);
        settled = settledKept;
    }
};

}  // namespace

// The 64-pixel blocks of each row that were given a value other than 0 or 255, one bit a block.
struct ShapeFillRenderer::PartialBlocks {
    PartialBlocks(int32_t nx, int32_t ny)
        : wordsPerRow((size_t(nx) + 4095) / 4096), words(wordsPerRow * size_t(ny)) {}

    void mark(int64_t row, int32_t i) {
        words[size_t(row) * wordsPerRow + (size_t(i) >> 12)] |= uint64_t(1) << ((i >> 6) & 63);
    }
    void markRange(int64_t row, int32_t begin, int32_t end) {
        for (int32_t b = begin >> 6; b <= (end - 1) >> 6; ++b) {
            mark(row, b << 6);
        }
    }

    size_t wordsPerRow;
    std::vector<uint64_t> words;
};

ShapeFillRenderer::ShapeFillRenderer() = default;

ShapeFillRenderer::ShapeFillRenderer(const ShapeRenderer* source) {
    CopyStateFrom(source);
}

ShapeFillRenderer::ShapeFillRenderer(std::unique_ptr<ShapeEdge[]> list, int32_t count, const ilTile& box) {
    SetEdges(std::move(list), count);
    maskImage = NewShapeMask();
    if (box.nx <= 0 || box.ny <= 0 || int64_t(box.nx) * int64_t(box.ny) > kMaximumMaskBytes) {
        return;
    }
    Scratch output(size_t(box.nx) * size_t(box.ny));
    if (output.data == nullptr) {
        return;
    }
    uint8_t* buffer = static_cast<uint8_t*>(output.data);
    Rasterise(box, buffer);
    maskImage->setTile(box.x, box.y, 0, box.nx, box.ny, 1, buffer, box.x, box.y, 0, box.nx, box.ny, 1, nullptr);
}

ShapeFillRenderer::~ShapeFillRenderer() = default;

void ShapeFillRenderer::SetEdges(std::unique_ptr<ShapeEdge[]> list, int32_t count) {
    edges = std::move(list);
    edgeCount = edges ? std::max(count, 0) : 0;
    inverseSteps.reset();
    if (edgeCount == 0) {
        edges.reset();
        return;
    }
    inverseSteps = std::make_unique<float[]>(size_t(edgeCount) * 2);
    for (int32_t i = 0; i < edgeCount; ++i) {
        inverseSteps[2 * i] = 1.0f / edges[i].dx;
        inverseSteps[2 * i + 1] = 1.0f / edges[i].dy;
    }
}

void ShapeFillRenderer::SetEdgesFromCurve(og_curve* curve, const ilTile& box) {
    if (curve == nullptr) {
        return;
    }
    int32_t count = 0;
    std::unique_ptr<ShapeEdge[]> list = shapecurves::EdgeList(curve, box, count);
    SetEdges(std::move(list), count);
}
namespace {

// Finds and sorts the crossings of one sample line, retrying an odd count slightly lower; false when the
// count stays odd. count is that of the last try.
// The crossings of the active edges with one sample line in ascending order. The edges are kept in the
// order of their last crossings, so a line's crossings come out nearly sorted: the edges that joined
// since the last line are sorted on their own and merged in, the others mostly need no more than a
// check, and a stretch that reorders much is sorted whole.
void reorder(LineSweep& sweep, float* out, size_t count, size_t settled, size_t settledCount, size_t descents);

inline size_t sortedCrossings(LineSweep& sweep, float line, float origin, float max, float* out) {
    std::vector<PassEdge>& active = sweep.active;
    PassEdge* a = active.data();
    const size_t n = active.size();
    const size_t settled = std::min(sweep.settled, n);
    size_t count = 0, settledCount = 0, descents = 0;
    float previous = -std::numeric_limits<float>::infinity();
    for (size_t k = 0; k < n; ++k) {
        if (k == settled) {
            settledCount = count;
        }
        float v;
        if (!crossingOf(a[k], line, origin, max, v)) {
            continue;
        }
        a[k].key = v;
        descents += v < previous;
        previous = v;
        out[count++] = v;
    }
    if (settled == n) {
        settledCount = count;
    }
    sweep.settled = n;
    if (descents != 0) {
        reorder(sweep, out, count, settled, settledCount, descents);
    }
    return count;
}

__attribute__((noinline)) void reorder(LineSweep& sweep, float* out, size_t count, size_t settled,
                                       size_t settledCount, size_t descents) {
    PassEdge* a = sweep.active.data();
    const size_t n = sweep.active.size();
    auto byKey = [](const PassEdge& x, const PassEdge& y) { return x.key < y.key; };
    const bool joined = settled < n;
    if (joined) {
        std::sort(a + settled, a + n, byKey);
        std::sort(out + settledCount, out + count);
    }
    if (descents > 8 + (joined ? count - settledCount : 0)) {
        std::sort(out, out + settledCount);
        std::sort(a, a + settled, byKey);
    } else {
        for (size_t i = 1; i < settledCount; ++i) {
            const float x = out[i];
            size_t j = i;
            for (; j > 0 && x < out[j - 1]; --j) {
                out[j] = out[j - 1];
            }
            out[j] = x;
        }
        for (size_t i = 1; i < settled; ++i) {
            if (!(a[i].key < a[i - 1].key)) {
                continue;
            }
            const PassEdge x = a[i];
            size_t j = i;
            for (; j > 0 && x.key < a[j - 1].key; --j) {
                a[j] = a[j - 1];
            }
            a[j] = x;
        }
    }
    if (joined) {
        std::inplace_merge(a, a + settled, a + n, byKey);
        std::inplace_merge(out, out + settledCount, out + count);
    }
}

__attribute__((noinline)) bool retryLine(const LineSweep& sweep, float line, float origin, float max, float* out,
                                         size_t& count) {
    const PassEdge* a = sweep.active.data();
    const size_t n = sweep.active.size();
    for (int32_t r = 0; r < kRetries; ++r) {
        const float retry = float(double(line) - 0.01 + double(r) * 0.001);
        count = crossingsAt(a, n, retry, origin, max, out);
        sortCrossings(out, count);
        if (count % 2 == 0) {
            return true;
        }
    }
    return false;
}

inline bool sampleLine(LineSweep& sweep, float line, float origin, float max, float* out, size_t& count) {
    count = sortedCrossings(sweep, line, origin, max, out);
    return count % 2 == 0 || retryLine(sweep, line, origin, max, out, count);
}

// One sample line as the output lines read it: its crossings and, when they make one span that starts
// and ends in different pixels, that span as whole pixels and end coverages.
struct SampleRow {
    std::vector<float> crossings;
    size_t count = 0;
    bool good = false;  // an even count: the line adds
    int8_t spans = 0;   // 0: adds nothing; 1: the one span below; 2: for the general sums only
    int32_t left = 0, right = 0, leftCover = 0, rightCover = 0;

    void classify() {
        spans = 0;
        if (!good || count < 2) {
            return;
        }
        if (count != 2) {
            spans = 2;
            return;
        }
        float a = crossings[0];
        // Kept apart from the next load: one paired load of the two stores just made would stall.
        asm("" : "+x"(a));
        const float z = crossings[1];
        if (z - a < kMinimumSpan) {
            return;
        }
        left = int32_t(a);
        right = int32_t(z);
        if (left == right) {
            spans = 2;
            return;
        }
        leftCover = int32_t((1.0f - (a - float(left))) * 255.0f);
        rightCover = int32_t((z - float(right)) * 255.0f);
        spans = 1;
    }
};

// Pairs of whole numbers by the first, by insertion (at most five).
inline void sortPairs(int32_t* key, int32_t* value, int n) {
    for (int i = 1; i < n; ++i) {
        const int32_t k = key[i], v = value[i];
        int j = i;
        for (; j > 0 && k < key[j - 1]; --j) {
            key[j] = key[j - 1];
            value[j] = value[j - 1];
        }
        key[j] = k;
        value[j] = v;
    }
}

// The four sample lines of an output line from first + k / 4 at once, when the same two edges cross all
// of them and none joins or leaves meanwhile: most lines of a simple outline. Each crossing is the
// arithmetic crossingOf does, four lanes a step, so the lines hold the very floats the general search
// gives; false (nothing written) when the sweep is not in that state or a crossing is no number.
bool twoEdgeLines(LineSweep& sweep, float first, int64_t k, float origin, float max, SampleRow* out) {
#if defined(__SSE2__)
    if (sweep.active.size() != 2) {
        return false;
    }
    float at[4];
    for (int i = 0; i < 4; ++i) {
        at[i] = first + float(k + i) * 0.25f;
    }
    if (sweep.nextIn < sweep.byLow.size() && sweep.low[sweep.nextIn] <= at[3]) {
        return false;
    }
    PassEdge* const a = sweep.active.data();
    for (int e = 0; e < 2; ++e) {
        // Within the edge's reach from the first line to the last: no drop either.
        if (!(std::min(a[e].start, a[e].end) <= at[0] && at[3] <= std::max(a[e].start, a[e].end))) {
            return false;
        }
    }
    // Put together in registers: one wide load of the four narrow stores would stall.
    const __m128 lines = _mm_setr_ps(at[0], at[1], at[2], at[3]);
    const __m128 zero = _mm_setzero_ps(), high = _mm_set1_ps(max);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 c[2];
    for (int e = 0; e < 2; ++e) {
        const PassEdge& p = a[e];
        __m128 v = _mm_mul_ps(_mm_sub_ps(lines, _mm_set1_ps(p.start)), _mm_set1_ps(p.inverse));
        v = _mm_add_ps(_mm_set1_ps(p.base), _mm_mul_ps(v, _mm_set1_ps(p.step)));
        v = _mm_sub_ps(v, _mm_set1_ps(origin));
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_and_ps(v, magnitude), infinity)) != 0xF) {
            return false;
        }
        // v < 0 ? 0 : min(v, max), as crossingOf has it.
        const __m128 over = _mm_cmplt_ps(high, v);
        const __m128 held = _mm_or_ps(_mm_and_ps(over, high), _mm_andnot_ps(over, v));
        c[e] = _mm_andnot_ps(_mm_cmplt_ps(v, zero), held);
    }
    // Equal crossings are equal in value whichever comes first.
    const __m128 lo = _mm_min_ps(c[0], c[1]), hi = _mm_max_ps(c[0], c[1]);
    const __m128i left = _mm_cvttps_epi32(lo), right = _mm_cvttps_epi32(hi);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128i leftCover = _mm_cvttps_epi32(
        _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), _mm_sub_ps(lo, _mm_cvtepi32_ps(left))), scale));
    const __m128i rightCover = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(hi, _mm_cvtepi32_ps(right)), scale));
    const int narrow = _mm_movemask_ps(_mm_cmplt_ps(_mm_sub_ps(hi, lo), _mm_set1_ps(kMinimumSpan)));
    const int onePixel = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(left, right)));
    alignas(16) float los[4], his[4];
    alignas(16) int32_t ls[4], rs[4], lcs[4], rcs[4];
    _mm_store_ps(los, lo);
    _mm_store_ps(his, hi);
    _mm_store_si128(reinterpret_cast<__m128i*>(ls), left);
    _mm_store_si128(reinterpret_cast<__m128i*>(rs), right);
    _mm_store_si128(reinterpret_cast<__m128i*>(lcs), leftCover);
    _mm_store_si128(reinterpret_cast<__m128i*>(rcs), rightCover);
    for (int i = 0; i < 4; ++i) {
        SampleRow& s = out[i];
        s.crossings[0] = los[i];
        s.crossings[1] = his[i];
        s.count = 2;
        s.good = true;
        s.spans = (narrow >> i) & 1 ? 0 : ((onePixel >> i) & 1 ? 2 : 1);
        s.left = ls[i], s.right = rs[i], s.leftCover = lcs[i], s.rightCover = rcs[i];
    }
    // The edges left in the order of their last crossings, as the general search keeps them.
    a[0].key = _mm_cvtss_f32(_mm_shuffle_ps(c[0], c[0], 3));
    a[1].key = _mm_cvtss_f32(_mm_shuffle_ps(c[1], c[1], 3));
    if (a[1].key < a[0].key) {
        std::swap(a[0], a[1]);
    }
    sweep.settled = 2;
    return true;
#else
    (void)sweep, (void)first, (void)k, (void)origin, (void)max, (void)out;
    return false;
#endif
}

// The sums of an output line whose sample lines each hold at most one span, all of them sharing the
// pixels between the last left end and the first right end: left of that stretch a pixel adds 255 for
// each span starting before it, right of it for each span ending after it, plus the end coverages in
// it. The same sums as LineSums gives, without its per-pixel arrays.
template <class Constant, class Pixel>
void emitSpans(int32_t* L, int32_t* EL, int32_t* R, int32_t* ER, int n, Constant&& constant, Pixel&& pixel) {
    for (int a = 0; a < n;) {
        const int32_t x = L[a];
        uint32_t sum = uint32_t(a) * 255u;
        int b = a;
        for (; b < n && L[b] == x; ++b) {
            sum += uint32_t(EL[b]);
        }
        pixel(x, sum);
        const int32_t next = b < n ? L[b] : R[0];
        if (next > x + 1) {
            constant(x + 1, next, uint32_t(b) * 255u);
        }
        a = b;
    }
    for (int a = 0; a < n;) {
        const int32_t y = R[a];
        uint32_t sum = 0;
        int b = a;
        for (; b < n && R[b] == y; ++b) {
            sum += uint32_t(ER[b]);
        }
        pixel(y, sum + uint32_t(n - b) * 255u);
        if (b < n && R[b] > y + 1) {
            constant(y + 1, R[b], uint32_t(n - b) * 255u);
        }
        a = b;
    }
}

// The sums of the eight pixels from x0 over n spans whose left (or right) ends lie in them: 255 for each
// span reaching past the pixel's far side, plus the end coverage of each span ending in it.
inline void endSums(const int32_t* ends, const int32_t* covers, int n, int32_t x0, bool left, uint16_t* out) {
#if defined(__SSE2__)
    const __m128i at = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), whole = _mm_set1_epi16(255);
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < n; ++i) {
        const __m128i end = _mm_set1_epi16(int16_t(ends[i] - x0));
        const __m128i past = left ? _mm_cmpgt_epi16(at, end) : _mm_cmpgt_epi16(end, at);
        const __m128i in = _mm_cmpeq_epi16(at, end);
        sum = _mm_add_epi16(sum, _mm_or_si128(_mm_and_si128(past, whole),
                                              _mm_and_si128(in, _mm_set1_epi16(int16_t(covers[i])))));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sum);
#else
    for (int32_t x = 0; x < 8; ++x) {
        uint32_t sum = 0;
        for (int i = 0; i < n; ++i) {
            const int32_t d = ends[i] - x0;
            sum += (left ? d < x : d > x) ? 255u : (d == x ? uint32_t(covers[i]) : 0u);
        }
        out[x] = uint16_t(sum);
    }
#endif
}

// Walks the sample lines of one pass, a quarter pixel apart from first, and hands each output line (made
// of five sample lines: the one on the boundary between two output lines counts in both) to
// begin(index), then constant and pixel as LineSums::emit does, then end(index). An odd count that no
// retry mends leaves its line out; the boundary sample is then the last good line since the previous
// output line (for the first output line, since the first line).
template <class Begin, class Constant, class Pixel, class End>
void scanLines(LineSweep& sweep, int32_t outputs, int32_t width, float first, float origin, size_t capacity,
               bool rows, Begin&& begin, Constant&& constant, Pixel&& pixel, End&& end) {
    const float max = float(width - 1);
    SampleRow lines[5];  // the boundary sample, then the four of the line
    for (SampleRow& l : lines) {
        l.crossings.resize(std::max<size_t>(capacity, 1));
    }
    std::unique_ptr<LineSums> sums;  // made for the first line of many crossings
    // The next output line starts from the last good sample since the previous output line; for the
    // first output line that includes its own first sample.
    auto keepSeed = [&lines](int64_t index) {
        int32_t seed = 4;
        while (seed > 0 && !lines[seed].good) {
            --seed;
        }
        if (seed > 0) {
            std::swap(lines[0], lines[seed]);
        } else if (index != 0) {
            lines[0].good = false;
            lines[0].spans = 0;
        }
    };
    const int64_t total = int64_t(outputs) * 4;
    for (int64_t k = 0; k < total; ++k) {
        const float line = first + float(k) * 0.25f;
        sweep.advance(line);
        const int32_t slot = k == 0 ? 0 : (k % 4 == 0 ? 4 : int32_t(k % 4));
        if (slot == 1 && k + 3 < total && twoEdgeLines(sweep, first, k, origin, max, lines + 1)) {
            k += 3;  // the sweep's advances over those lines would change nothing
        } else {
            SampleRow& s = lines[slot];
            s.good = sampleLine(sweep, line, origin, max, s.crossings.data(), s.count);
            if (!s.good) {
                if (rows) {
                    std::printf("Odd number of Horizontal intersection points! %f, %d\n", double(line),
                                int(s.count));
                } else {
                    std::printf("Odd number of Vertical intersection points! %f, %d, \n", double(line),
                                int(s.count));
                }
            }
            s.classify();
            if (slot != 4) {
                continue;
            }
        }
        const int64_t index = k / 4 - 1;
        begin(index);
        int32_t L[5], EL[5], R[5], ER[5];
        int n = 0;
        bool general = false;
        int32_t leftLow = std::numeric_limits<int32_t>::max(), leftHigh = std::numeric_limits<int32_t>::min();
        int32_t rightLow = leftLow, rightHigh = leftHigh;
        for (const SampleRow& l : lines) {
            if (l.spans == 2) {
                general = true;
                break;
            }
            if (l.spans == 1) {
                L[n] = l.left, EL[n] = l.leftCover, R[n] = l.right, ER[n] = l.rightCover;
                leftLow = std::min(leftLow, l.left), leftHigh = std::max(leftHigh, l.left);
                rightLow = std::min(rightLow, l.right), rightHigh = std::max(rightHigh, l.right);
                ++n;
            }
        }
        general = general || (n > 0 && leftHigh >= rightLow);
        if (!general && n > 0 && leftHigh - leftLow < 8 && rightHigh - rightLow < 8) {
            // Ends a few pixels apart: the eight pixels from the first end at once.
            uint16_t sums[8];
            endSums(L, EL, n, leftLow, true, sums);
            for (int32_t x = leftLow; x <= leftHigh; ++x) {
                pixel(x, sums[x - leftLow]);
            }
            if (rightLow > leftHigh + 1) {
                constant(leftHigh + 1, rightLow, uint32_t(n) * 255u);
            }
            endSums(R, ER, n, rightLow, false, sums);
            for (int32_t y = rightLow; y <= rightHigh; ++y) {
                pixel(y, sums[y - rightLow]);
            }
            end(index);
            keepSeed(index);
            continue;
        }
        if (!general && n > 0) {
            sortPairs(L, EL, n);
            sortPairs(R, ER, n);
        }
        if (general) {
            if (!sums) {
                sums = std::make_unique<LineSums>(width);
            }
            for (const SampleRow& l : lines) {
                if (l.good) {
                    sums->add(l.crossings.data(), l.count);
                }
            }
            sums->emit(constant, pixel);
        } else if (n > 0) {
            emitSpans(L, EL, R, ER, n, constant, pixel);
        }
        end(index);
        keepSeed(index);
    }
}

// A stretch of pixels of one column with the same partial coverage, waiting for their corrections.
struct ColumnPixel {
    int32_t j, count;
    uint8_t v;
};

// The partly covered pixels of one column; appending stays inline, growing does not.
struct ColumnPixels {
    std::unique_ptr<ColumnPixel[]> data;
    size_t size = 0, capacity = 0;

    void push(ColumnPixel q) {
        if (size == capacity) {
            grow();
        }
        data[size++] = q;
    }
    __attribute__((noinline)) void grow() {
        capacity = std::max<size_t>(64, capacity * 2);
        auto larger = std::make_unique<ColumnPixel[]>(capacity);
        std::copy(data.get(), data.get() + size, larger.get());
        data = std::move(larger);
    }
};

// One of a pair of pixels empty and the other full, without a branch.
inline bool crossingPairOf(uint32_t a, uint32_t b) {
    return (a + b == 255u) & (((a + 1u) & 0xFEu) == 0u);
}

// The corrections of column c from its partly covered pixels, down the column. Only pixels away from the
// first and last rows are corrected (from the third row in the first column, whose left neighbour on the
// second row would be the first row's end); the right diagonal of the last column's second last row
// would lie past the mask. Corrected pixels are marked in blocks (wordsPerRow words a row).
void correctColumnPixels(uint8_t* out, int32_t nx, int32_t ny, int64_t c, const ColumnPixel* pixels, size_t count,
                         uint64_t* blocks, size_t wordsPerRow) {
    const int64_t stride = nx;
    const int32_t low = c == 0 ? 2 : 1, high = ny - 2;
    uint64_t* const marks = blocks + (size_t(c) >> 12);
    const uint64_t bit = uint64_t(1) << ((c >> 6) & 63);
    for (size_t i = 0; i < count; ++i) {
        const ColumnPixel q = pixels[i];
        const uint32_t v = q.v;
        const int32_t last = std::min(q.j + q.count - 1, high);
        for (int32_t j = std::max(q.j, low); j <= last; ++j) {
            uint8_t* const at = out + c + int64_t(j) * stride;
            const bool vert = crossingPairOf(at[-stride], at[stride]);
            const bool h = crossingPairOf(at[-1], at[1]);
            if (vert) {
                *at = static_cast<uint8_t>(h ? (*at + v) >> 1 : v);
            } else if (h) {
                continue;
            } else {
                const bool leftDiagonal = crossingPairOf(at[-stride - 1], at[stride - 1]);
                const bool rightDiagonal =
                    (j + 2 < ny || c + 1 < nx) && crossingPairOf(at[-stride + 1], at[stride + 1]);
                if (!(leftDiagonal | rightDiagonal)) {
                    continue;
                }
                *at = static_cast<uint8_t>(v);
            }
            marks[size_t(j) * wordsPerRow] |= bit;
        }
    }
}

}  // namespace

void ShapeFillRenderer::ScanRows(const ilTile& box, uint8_t* out, PartialBlocks& partial) {
    const int32_t nx = box.nx;
    LineSweep sweep(edges.get(), inverseSteps.get(), edgeCount, true);
    int64_t j = 0;
    uint8_t* row = out;
    // A line's sums come as one stretch in order; the bytes either side of it are cleared at its end, so
    // each byte is written once and the caller need not clear the buffer.
    int32_t written = 0, writtenEnd = 0;
    scanLines(
        sweep, box.ny, nx, float(box.y), float(box.x), size_t(edgeCount), true,
        [&](int64_t index) {
            j = index;
            row = out + index * int64_t(nx);
            written = -1;
        },
        [&](int32_t begin, int32_t end, uint32_t sum) {
            written = written < 0 ? begin : written;
            writtenEnd = end;
            const uint8_t v = meanOfFive(sum);
            std::memset(row + begin, v, size_t(end - begin));
            if (uint8_t(v - 1) < 254) {
                partial.markRange(j, begin, end);
            }
        },
        [&](int32_t i, uint32_t sum) {
            written = written < 0 ? i : written;
            writtenEnd = i + 1;
            const uint8_t v = meanOfFive(sum);
            row[i] = v;
            if (uint8_t(v - 1) < 254) {
                partial.mark(j, i);
            }
        },
        [&](int64_t) {
            if (written < 0) {
                std::memset(row, 0, size_t(nx));
                return;
            }
            std::memset(row, 0, size_t(written));
            std::memset(row + writtenEnd, 0, size_t(nx - writtenEnd));
        });
    // The sums stop a line short of the box: the last line stays empty.
    std::memset(out + int64_t(box.ny - 1) * nx, 0, size_t(nx));
}

void ShapeFillRenderer::ScanColumns(const ilTile& box, uint8_t* out, PartialBlocks& partial) {
    const int32_t nx = box.nx, ny = box.ny;
    LineSweep sweep(edges.get(), inverseSteps.get(), edgeCount, false);
    // A column's corrections wait until a few more columns are summed, so the rows they read (one row
    // apart, each a cache line of its own, mostly out of cache) are fetched meanwhile. The columns are
    // still corrected in order, each before the next.
    constexpr int64_t kLag = 6;
    ColumnPixels waiting[kLag + 1];
    int64_t summed = 0;  // columns summed so far
    auto correctColumn = [&](int64_t c, const ColumnPixels& pixels) {
        correctColumnPixels(out, nx, ny, c, pixels.data.get(), pixels.size, partial.words.data(), partial.wordsPerRow);
    };
    const uint8_t* column = out;
    ColumnPixels* fresh = &waiting[0];
    auto collect = [&](int32_t j, int32_t count, uint8_t v) __attribute__((always_inline)) {
        fresh->push(ColumnPixel{j, count, v});
        // A longer stretch reads its rows in order, which the hardware fetches by itself.
        const uint8_t* at = column + int64_t(j) * nx;
        __builtin_prefetch(at - (j > 0 ? nx : 0));
        __builtin_prefetch(at);
        __builtin_prefetch(at + nx);
    };
    scanLines(
        sweep, nx, ny, float(box.x), float(box.y), size_t(edgeCount), false,
        [&](int64_t c) {
            fresh = &waiting[c % (kLag + 1)];
            fresh->size = 0;
            column = out + c;
        },
        [&](int32_t begin, int32_t end, uint32_t sum) __attribute__((always_inline)) {
            if (const uint8_t v = meanOfFive(sum); v >= 3 && v <= 252) {
                collect(begin, end - begin, v);
            }
        },
        [&](int32_t j, uint32_t sum) __attribute__((always_inline)) {
            if (const uint8_t v = meanOfFive(sum); v >= 3 && v <= 252) {
                collect(j, 1, v);
            }
        },
        [&](int64_t c) {
            summed = c + 1;
            if (c >= kLag) {
                correctColumn(c - kLag, waiting[(c - kLag) % (kLag + 1)]);
            }
        });
    for (int64_t c = std::max<int64_t>(0, summed - kLag); c < summed; ++c) {
        correctColumn(c, waiting[c % (kLag + 1)]);
    }
    smoothSteps(out, nx, ny, partial.words.data(), partial.wordsPerRow);
}

void ShapeFillRenderer::Rasterise(const ilTile& box, uint8_t* buffer) {
    if (buffer == nullptr || box.nx <= 0 || box.ny <= 0) {
        return;
    }
    // Without edges every sum is zero.
    if (edgeCount == 0) {
        std::memset(buffer, 0, size_t(box.nx) * size_t(box.ny));
        return;
    }
    PartialBlocks partial(box.nx, box.ny);
    ScanRows(box, buffer, partial);
    ScanColumns(box, buffer, partial);
}

void ShapeFillRenderer::ApplyOpacityAndStore(const ShapeImageParms* parms, const ilTile& box, uint8_t* buffer) {
    if (!maskImage || parms == nullptr) {
        return;
    }
    const size_t bytes = size_t(box.nx) * size_t(box.ny);
    if (parms->fillOpacity < 0.997f) {
        const float f = std::max(parms->fillOpacity, -1.0f) * 256.0f;  // held in range for the conversion
        int32_t factor = f > 0.0f ? int32_t(f + 0.5f) : -int32_t(0.5f - f);
        factor = std::clamp(factor, 0, 256);  // a negative opacity covers nothing
        for (size_t i = 0; i < bytes; ++i) {
            buffer[i] = static_cast<uint8_t>((factor * buffer[i]) >> 8);
        }
    }
    maskImage->setTile(box.x, box.y, 0, box.nx, box.ny, 1, buffer, box.x, box.y, 0, box.nx, box.ny, 1, nullptr);
}

void ShapeFillRenderer::BuildMask(Shape* shape) {
    if (!maskDirty || shape == nullptr || shape->GetFillCurve() == nullptr) {
        return;
    }
    const ilTile box = GetBounds(shape);
    SetEdgesFromCurve(shape->GetFillCurve(), box);
    maskImage = NewShapeMask();
    ShapeImageParms* parms = shape->GetParms();
    if (parms != nullptr && parms->fillEnabled) {
        if (box.nx > 0 && box.ny > 0) {
            if (int64_t(box.nx) * int64_t(box.ny) > kMaximumMaskBytes) {
                return;
            }
            Scratch output(size_t(box.nx) * size_t(box.ny));
            if (output.data == nullptr) {
                return;  // stays dirty: the next render tries again
            }
            uint8_t* buffer = static_cast<uint8_t*>(output.data);
            Rasterise(box, buffer);
            ApplyOpacityAndStore(parms, box, buffer);
        }
        parms->FinishMask(maskImage.get(), true);
    }
    maskDirty = false;
}

void ShapeFillRenderer::Composite(PaintOps* target, Shape* shape) {
    if (shape == nullptr || !maskImage) {
        return;
    }
    ilTile bounds{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(maskImage.get())) {
        smart->shrinkWrap(false);
        smart->getDataBounds(bounds);
    }
    ShapeImageParms* parms = shape->GetParms();
    if (parms == nullptr) {
        return;
    }
    ilImage* generated = parms->GenerateFill(bounds.nx, bounds.ny);
    CompositeThroughMask(maskImage.get(), generated, target);
}

ilTile ShapeFillRenderer::GetBounds(Shape* shape) {
    ilTile box{0, 0, 0, 0, 0, 0};
    ShapeCurveBox curveBox;
    if (shape == nullptr || !shapecurves::BoundingBox(shape->GetFillCurve(), curveBox)) {
        return box;
    }
    const float minX = float(curveBox.minimum[0]), minY = float(curveBox.minimum[1]);
    const float maxX = float(curveBox.maximum[0]), maxY = float(curveBox.maximum[1]);
    // A box that is no number, or reaches beyond the plane, measures nothing.
    constexpr float kLimit = 1.0e6f;
    for (const float v : {minX, minY, maxX, maxY}) {
        if (!(std::fabs(v) < kLimit)) {
            return box;
        }
    }
    box.x = int32_t(minX - 2.0f);
    box.nx = int32_t(maxX + 3.0f) - box.x + 1;
    box.y = int32_t(minY - 2.0f);
    box.ny = int32_t(maxY + 3.0f) - box.y + 1;
    box.z = 0;
    box.nz = 1;
    return box;
}
