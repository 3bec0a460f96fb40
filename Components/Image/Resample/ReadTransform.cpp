#include "Image/Resample/ReadTransform.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Base/MemoryHooks.h"
#include "Base/PixelChannels.h"
#include "Base/DataType.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Resample/SampleKernels.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292942065223;
// Largest table built at once; a request beyond it has no sensible destination.
constexpr int64_t kMaxTableEntries = int64_t{1} << 28;

ilBackgroundColourQuery backgroundQuery = nullptr;

int64_t roundHalfAway(double v) {
    return v > 0 ? static_cast<int64_t>(v + 0.5) : -static_cast<int64_t>(0.5 - v);
}

bool usable(double v) {
    return ilUsable(v);
}

}  // namespace

// ---- tables -----------------------------------------------------------------------------------------------

bool ilResampleTable::allocate(int64_t count) {
    if (count <= 0 || count > kMaxTableEntries)
        return false;
    entries = static_cast<int32_t*>(omMalloc(static_cast<size_t>(count) * sizeof(int32_t)));
    return entries != nullptr;
}

void ilResampleTable::drop() {
    if (entries != nullptr)
        omFree(entries);
    entries = nullptr;
    first = last = 0;
    sourceStart = sourceEnd = 0;
    form = Centred;
}

bool ilResampleTable::begin(int32_t start, int32_t end) {
    drop();
    if (end <= start)
        return true;
    const auto f = roundHalfAway(static_cast<double>(start) * scale), l = roundHalfAway(static_cast<double>(end) * scale);
    if (!allocate(l - f + 1))
        return false;
    sourceStart = start;
    sourceEnd = end;
    first = static_cast<int32_t>(f);
    last = static_cast<int32_t>(l);
    return true;
}

bool ilResampleTable::build(int32_t start, int32_t end, int32_t low, int32_t high) {
    if (!begin(start, end))
        return false;
    if (entries == nullptr)
        return true;
    const int64_t f = first, l = last;
    // Positions reach the last pixel's centre, as they reach the first one's at the left: the samplers
    // clamp their taps into the image, so no filter needs a column to spare.
    const double upper = high - 1;
    const double step = 1.0 / scale;
    double position = first / double{scale} - 0.5;
    for (int64_t k = 0; k <= l - f; ++k, position += step) {
        const double clamped = std::max<double>(low, std::min(position, upper));
        entries[k] = static_cast<int32_t>(256.0 * clamped + 0.5);
    }
    return true;
}

bool ilResampleTable::buildLinear(int32_t start, int32_t end, int32_t high) {
    if (!begin(start, end))
        return false;
    if (entries == nullptr)
        return true;
    const int64_t f = first, l = last;
    form = Linear;
    const double upper = high - 1;
    const double step = 1.0 / scale;
    double position = first / double{scale};
    for (int64_t k = 0; k <= l - f; ++k, position += step) {
        const double clamped = std::max<double>(0, std::min(position, upper));
        entries[k] = static_cast<int32_t>(256.0 * clamped + 0.5);
    }
    return true;
}

bool ilResampleTable::buildWrapped(int32_t start, int32_t end, int32_t high) {
    if (!begin(start, end))
        return false;
    if (entries == nullptr)
        return true;
    const int64_t f = first, l = last;
    form = Wrapped;
    for (int64_t k = 0; k <= l - f; ++k) {
        double t = std::clamp((first + k + 0.5) / scale, 0.0, static_cast<double>(high));
        if (t == high)
            t = 0;
        entries[k] = static_cast<int32_t>(256.0 * t);
    }
    return true;
}

// Weights of the cubic B-spline: the outer piece (2 − d)³ / 6 at d = 1 + f and 2 − f, the inner piece
// (3d³ − 6d² + 4) / 6 at d = f and 1 − f, each × 256 and rounded; the smaller inner weight takes the
// rounding remainder so that the four add up to 256.
const uint32_t* ilBSplineWeights() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        const auto inner = [](double d) { return static_cast<uint32_t>(256.0 * (3 * d * d * d - 6 * d * d + 4) / 6 + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const double f = (2 * i + 1) / 512.0;
            const auto b0 = static_cast<uint32_t>(256.0 * (1 - f) * (1 - f) * (1 - f) / 6 + 0.5);
            const auto b3 = static_cast<uint32_t>(256.0 * f * f * f / 6 + 0.5);
            uint32_t b1 = inner(f), b2 = inner(1 - f);
            if (b1 < b2)
                b1 = (256 - b0 - b2 - b3) & 0xFFu;
            else
                b2 = (256 - b0 - b1 - b3) & 0xFFu;
            t[i] = b0 | b1 << 8 | b2 << 16 | b3 << 24;
        }
        return t;
    }();
    return table.data();
}

void ilSetBackgroundColourQuery(ilBackgroundColourQuery query) {
    backgroundQuery = query;
}

// ---- the read transform -----------------------------------------------------------------------------------

void ilImage::setReadScale(ilKVMemoryImg* image, float sx, float sy) {
    if (image == nullptr)
        return;
    if (image->xTable.scale != sx) {
        image->xTable.drop();
        image->xTable.scale = sx;
    }
    if (image->yTable.scale != sy) {
        image->yTable.drop();
        image->yTable.scale = sy;
    }
}

void ilImage::setReadTransform(ilKVMemoryImg* image, float sx, float sy, float angle, float ox, float oy) {
    if (image == nullptr)
        return;
    setReadScale(image, sx, sy);
    float a = std::isfinite(angle) ? std::fmod(angle, 360.0f) : 0.0f;
    if (a < 0)
        a += 360.0f;
    image->readAngle = a < 0.001f || a >= 360.0f ? 0.0f : a;
    image->readOffset[0] = ox;
    image->readOffset[1] = oy;
}

void ilKVMemoryImg::setFilters(int32_t minify, int32_t magnify) {
    for (ilResampleTable* table : {&xTable, &yTable}) {
        if (table->minifyFilterCopy != minify || table->magnifyFilterCopy != magnify) {
            xTable.drop();
            yTable.drop();
        }
    }
    for (ilResampleTable* table : {&xTable, &yTable}) {
        table->minifyFilterCopy = minify;
        table->magnifyFilterCopy = magnify;
    }
}

void ilKVMemoryImg::setRemapColors(ilKVMemoryImg* image, float r1, float g1, float b1, float a1, float r2, float g2,
                                   float b2, float a2) {
    if (image == nullptr)
        return;
    const auto pack = [](float r, float g, float b, float a) {
        uint32_t word = 0;
        int shift = 0;
        for (float v : {r, g, b, a}) {
            const float c = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
            word |= static_cast<uint32_t>(c * 255.0f) << shift;
            shift += 8;
        }
        return word;
    };
    image->remapHigh = pack(r1, g1, b1, a1);
    image->remapLow = pack(r2, g2, b2, a2);
}

namespace {

struct Point {
    double x, y;
};

// D(u, v) and its inverse for an image's read transform.
struct Transform {
    explicit Transform(const ilKVMemoryImg& image)
        : sx(image.xTable.scale), sy(image.yTable.scale), ox(image.readOffset[0]), oy(image.readOffset[1]),
          rotated(image.readAngle != 0.0f) {
        const double theta = image.readAngle * kDegreesToRadians;
        c = std::cos(theta);
        s = std::sin(theta);
    }
    Point forward(double u, double v) const {
        if (!rotated)
            return {u * sx, v * sy};
        const double a = (u - ox) * sx, b = (v - oy) * sy;
        return {a * c - b * s + ox * sx, b * c + a * s + oy * sy};
    }
    Point inverse(double X, double Y) const {
        if (!rotated)
            return {X / sx, Y / sy};
        const double qx = X - ox * sx, qy = Y - oy * sy;
        return {(qx * c + qy * s) / sx + ox, (qy * c - qx * s) / sy + oy};
    }
    double sx, sy, ox, oy, c, s;
    bool rotated;
};

struct Box {
    int64_t x, y, width, height;
};

// An empty box at (0, 0) when a corner lands where no integer box can hold it.
Box boundsOf(const Transform& t, double x, double y, double w, double h) {
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const Point corner : {Point{x, y}, Point{x + w, y}, Point{x + w, y + h}, Point{x, y + h}}) {
        const Point p = t.forward(corner.x, corner.y);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (!usable(minX) || !usable(minY) || !usable(maxX) || !usable(maxY))
        return {0, 0, 0, 0};
    const auto bx = static_cast<int64_t>(std::floor(minX)), by = static_cast<int64_t>(std::floor(minY));
    return {bx, by, static_cast<int64_t>(std::ceil(maxX)) - bx, static_cast<int64_t>(std::ceil(maxY)) - by};
}

// The source pixels of an unsigned 8-bit image of one or four interleaved channels.
struct Source {
    const uint8_t* data;
    int32_t width, height, channels;
    uint32_t fill;  // the fill value: its first byte, or its 32-bit word

    uint32_t word(int64_t x, int64_t y) const {
        uint32_t v;
        std::memcpy(&v, data + (y * width + x) * 4, 4);
        return v;
    }
    uint8_t byte(int64_t x, int64_t y) const { return data[y * width + x]; }
    bool inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

bool sampleable(ilKVMemoryImg& image, Source& out) {
    const int32_t c = image.size.c;
    if (image.pixelData == nullptr || image.dataType != ilUChar || image.size.x <= 0 || image.size.y <= 0 ||
        !(c == 1 || (c == 4 && image.order == ilInterleaved)))
        return false;
    out.data = static_cast<const uint8_t*>(image.pixelData);
    out.width = image.size.x;
    out.height = image.size.y;
    out.channels = c;
    out.fill = 0;
    std::memcpy(&out.fill, image.fill.data, c == 4 ? 4 : 1);
    return true;
}

// The destination buffer and the part of an output run that lands in it.
struct Dest {
    uint8_t* data;
    int64_t x, y, width, height;  // position of output (0, 0) and the buffer's size
    int32_t channels;

    uint8_t* at(int64_t col, int64_t row) const { return data + ((y + row) * width + x + col) * channels; }
    void put(int64_t col, int64_t row, uint32_t value) const {
        if (channels == 4)
            std::memcpy(at(col, row), &value, 4);
        else
            *at(col, row) = static_cast<uint8_t>(value);
    }
};

// Output columns [begin, end) and rows of a run of cols × rows that fall inside the buffer.
struct Span {
    int64_t beginX, endX, beginY, endY;
};

Span clipRun(const Dest& d, int64_t cols, int64_t rows) {
    return {std::max<int64_t>(0, -d.x), std::min(cols, d.width - d.x), std::max<int64_t>(0, -d.y),
            std::min(rows, d.height - d.y)};
}

enum Filter { Nearest, Bilinear, Bicubic };

// ---- axis-aligned samplers ------------------------------------------------------------------------------

// 16.16 stepping without tables. Positions are clamped into the image (the four-channel nearest sampler
// rounds them first), so pixels past the last column take the last column.
void steppingNearest(const Source& s, const Dest& d, const Span& span, int64_t start[2], int64_t step[2]) {
    const int64_t maxX = int64_t{s.width - 1} << 16, maxY = int64_t{s.height - 1} << 16;
    const bool four = s.channels == 4;
    const int64_t x0 = std::clamp<int64_t>(start[0] + (four ? 0x8000 : 0), 0, maxX);
    const int64_t y0 = std::clamp<int64_t>(start[1] + (four ? 0x8000 : 0), 0, maxY);
    // The columns are the same on every row.
    std::vector<int64_t> columns;
    columns.reserve(static_cast<size_t>(span.endX - span.beginX));
    for (int64_t i = span.beginX; i < span.endX; ++i) {
        const int64_t pos = x0 + i * step[0];
        columns.push_back(pos <= maxX ? pos >> 16 : s.width - 1);
    }
    for (int64_t j = span.beginY; j < span.endY; ++j) {
        const int64_t row = std::min(y0 + j * step[1], maxY) >> 16;
        uint8_t* out = d.at(span.beginX, j);
        if (four) {
            const uint8_t* line = s.data + row * s.width * 4;
            for (size_t i = 0; i < columns.size(); ++i)
                std::memcpy(out + i * 4, line + columns[i] * 4, 4);
        } else {
            const uint8_t* line = s.data + row * s.width;
            for (size_t i = 0; i < columns.size(); ++i)
                out[i] = line[columns[i]];
        }
    }
}

// Four channels: each of the two neighbouring columns blended with the row below, then the two blended;
// columns past the last repeat it, and the last row blends with itself. The columns and their weights are
// the same on every row and are worked out once; each row then runs four pixels a step.
void steppingBilinear4(const Source& s, const Dest& d, const Span& span, int64_t start[2], int64_t step[2]) {
    const int64_t maxX = int64_t{s.width - 1} << 16, maxY = int64_t{s.height - 1} << 16;
    const int64_t x0 = std::clamp<int64_t>(start[0], 0, maxX);
    const int64_t y0 = std::clamp<int64_t>(start[1], 0, maxY);
    const int64_t n = span.endX - span.beginX;
    // Pixels before `blended` have a column to their right (position below maxX); the rest sit on the last
    // column with fraction 0.
    std::vector<int64_t> offsets;
    std::vector<uint16_t> weights;  // per pixel 256 − fx four times, then fx four times
    offsets.reserve(static_cast<size_t>(n));
    weights.reserve(static_cast<size_t>(n) * 8);
    int64_t blended = 0;
    for (int64_t i = span.beginX; i < span.endX; ++i) {
        const int64_t pos = x0 + i * step[0];
        if (pos >= maxX)
            break;
        offsets.push_back((pos >> 16) * 4);
        const auto fx = static_cast<uint16_t>((pos >> 8) & 0xFF);
        weights.insert(weights.end(), 4, static_cast<uint16_t>(256 - fx));
        weights.insert(weights.end(), 4, fx);
        ++blended;
    }
    const __m128i zero = _mm_setzero_si128();
    for (int64_t j = span.beginY; j < span.endY; ++j) {
        const int64_t rowPos = std::min(y0 + j * step[1], maxY);
        const int64_t row = rowPos >> 16;
        const bool lastRow = row >= s.height - 1;
        const uint32_t fy = lastRow ? 0 : (rowPos >> 8) & 0xFF;
        const uint8_t* top = s.data + row * s.width * 4;
        const uint8_t* bottom = lastRow ? top : top + int64_t{s.width} * 4;
        const __m128i gy = _mm_set1_epi16(static_cast<int16_t>(256 - fy)), wy = _mm_set1_epi16(static_cast<int16_t>(fy));
        // The column and the one right of it, each blended with the row below: [left, right] in 16-bit lanes.
        const auto column = [&](int64_t k) {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + offsets[k]));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + offsets[k]));
            return _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), gy), _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wy)),
                8);
        };
        // Two neighbouring output pixels k and k + 1, blended across.
        const auto two = [&](int64_t k) {
            const __m128i p = column(k), q = column(k + 1);
            const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&weights[k * 8]));
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&weights[k * 8 + 8]));
            // g holds 256 − fx of k then fx of k; w the same of k + 1: regroup into per-pixel halves.
            const __m128i gx = _mm_unpacklo_epi64(g, w), fx = _mm_unpackhi_epi64(g, w);
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi64(p, q), gx),
                                                _mm_mullo_epi16(_mm_unpackhi_epi64(p, q), fx)),
                                  8);
        };
        auto* out = reinterpret_cast<uint32_t*>(d.at(span.beginX, j));
        int64_t k = 0;
        for (; k + 4 <= blended; k += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(two(k), two(k + 2)));
        for (; k < blended; ++k)
            out[k] = ilSample::lerp4Twice(s.word(offsets[k] / 4, row), s.word(offsets[k] / 4 + 1, row),
                                          s.word(offsets[k] / 4, lastRow ? row : row + 1),
                                          s.word(offsets[k] / 4 + 1, lastRow ? row : row + 1), fy, weights[k * 8 + 4]);
        if (k < n) {
            const uint32_t a = s.word(s.width - 1, row), b = s.word(s.width - 1, lastRow ? row : row + 1);
            std::fill(out + k, out + n, ilSample::lerp4Twice(a, a, b, b, fy, 0));
        }
    }
}

// The four-channel table B-spline, separable: each source row it needs is reduced across once for all
// output columns (each tap row cut to 8 bits, kept in 16-bit lanes; four such rows at a time) and the
// output rows combine four of them down. Taps are clamped into the image, which inside it changes
// nothing, so the result is bspline4 per pixel bit for bit.
void tableBSpline4(const Source& s, const Dest& d, const Span& span, const ilResampleTable& yt, int64_t outY0,
                   const std::vector<int32_t>& cols, const std::vector<uint32_t>& fxs) {
    const uint32_t* weights = ilBSplineWeights();
    const int64_t n = span.endX - span.beginX, padded = (n + 1) & ~int64_t{1};
    struct Spread {
        __m128i w01, w23;
    };
    std::vector<Spread> xw(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        ilSample::spreadWeights(weights[fxs[i]], xw[i].w01, xw[i].w23);
    // Four slots of reduced rows, source row r in slot r & 3: a window's rows are consecutive.
    std::vector<uint16_t> across(static_cast<size_t>(4 * padded * 4));
    int32_t slotRow[4] = {-1, -1, -1, -1};
    const auto reduce = [&](int32_t r, uint16_t* into) {
        const uint8_t* line = s.data + int64_t{r} * s.width * 4;
        alignas(16) uint8_t edge[16];
        const auto halves = [&](int64_t i) {
            const int32_t col = cols[i];
            const uint8_t* taps = line + int64_t{col - 1} * 4;
            if (col < 1 || col > s.width - 3) {
                for (int32_t t = 0; t < 4; ++t)
                    std::memcpy(edge + 4 * t, line + int64_t{std::clamp(col - 1 + t, 0, s.width - 1)} * 4, 4);
                taps = edge;
            }
            return ilSample::tapHalves(taps, xw[i].w01, xw[i].w23);
        };
        for (int64_t i = 0; i < n; i += 2) {
            const __m128i a = halves(i), b = i + 1 < n ? halves(i + 1) : a;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(into + i * 4), ilSample::foldHalves(a, b));
        }
    };
    for (int64_t j = span.beginY; j < span.endY; ++j) {
        const int32_t ey = yt.at(outY0 + j);
        const int32_t row = std::clamp(ey >> 8, 0, s.height - 1);
        const uint32_t wy = weights[ey & 0xFF];
        const uint16_t* tapRows[4];
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t r = std::clamp(row - 1 + k, 0, s.height - 1);
            uint16_t* slot = across.data() + (r & 3) * padded * 4;
            if (slotRow[r & 3] != r) {
                reduce(r, slot);
                slotRow[r & 3] = r;
            }
            tapRows[k] = slot;
        }
        __m128i w[4];
        for (int32_t k = 0; k < 4; ++k)
            w[k] = _mm_set1_epi16(static_cast<int16_t>((wy >> (8 * k)) & 0xFF));
        // Output pixels i and i + 1.
        const auto two = [&](int64_t i) {
            __m128i sum = _mm_setzero_si128();
            for (int32_t k = 0; k < 4; ++k)
                sum = _mm_add_epi16(sum, _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tapRows[k] + i * 4)), w[k]));
            return _mm_srli_epi16(sum, 8);
        };
        auto* out = reinterpret_cast<uint32_t*>(d.at(span.beginX, j));
        int64_t i = 0;
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(two(i), two(i + 2)));
        for (; i < n; i += 2) {
            const __m128i v = _mm_packus_epi16(two(i), two(i));
            if (i + 1 < n)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), v);
            else
                out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
        }
    }
}

// Through the tables: one-channel bilinear with taps clamped into the image, or the B-spline. The columns
// and fractions of the x table are looked up once for all rows.
void tableSampler(const Source& s, const Dest& d, const Span& span, const ilResampleTable& xt,
                  const ilResampleTable& yt, int64_t out0[2], Filter filter) {
    const uint32_t* weights = ilBSplineWeights();
    const int64_t n = span.endX - span.beginX;
    std::vector<int32_t> cols(static_cast<size_t>(n));
    std::vector<uint32_t> fxs(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const int32_t ex = xt.at(out0[0] + span.beginX + i);
        cols[i] = std::clamp(ex >> 8, 0, s.width - 1);
        fxs[i] = ex & 0xFF;
    }
    if (filter == Bicubic && s.channels == 4) {
        tableBSpline4(s, d, span, yt, out0[1], cols, fxs);
        return;
    }
    for (int64_t j = span.beginY; j < span.endY; ++j) {
        const int32_t ey = yt.at(out0[1] + j);
        const int32_t row = std::clamp(ey >> 8, 0, s.height - 1);
        const uint32_t fy = ey & 0xFF;
        uint8_t* out = d.at(span.beginX, j);
        if (filter == Bilinear) {
            const uint8_t* top = s.data + int64_t{row} * s.width;
            const uint8_t* bottom = s.data + int64_t{std::min(row + 1, s.height - 1)} * s.width;
            for (int64_t i = 0; i < n; ++i) {
                const int32_t col = cols[i], c1 = std::min(col + 1, s.width - 1);
                out[i] = ilSample::bilinear1(top[col], top[c1], bottom[col], bottom[c1], fxs[i], fy);
            }
        } else {
            for (int64_t i = 0; i < n; ++i)
                out[i] = ilSample::bspline(s.data, s.width, s.height, 1, 0, cols[i], row, weights[fxs[i]], weights[fy]);
        }
    }
}

// ---- the rotated walker ---------------------------------------------------------------------------------

// The B-spline weights spread for the four-channel kernel, made once.
struct SpreadBSpline {
    __m128i w01[256], w23[256];
};
const SpreadBSpline& spreadBSplineWeights() {
    static const SpreadBSpline table = [] {
        SpreadBSpline t;
        const uint32_t* weights = ilBSplineWeights();
        for (int i = 0; i < 256; ++i)
            ilSample::spreadWeights(weights[i], t.w01[i], t.w23[i]);
        return t;
    }();
    return table;
}

// One rotated sample at pixel (px, py) with 8-bit fractions; outside the image the fill value.
template <int Channels, Filter F>
uint32_t rotatedSample(const Source& s, int64_t px, int64_t py, uint32_t fx, uint32_t fy) {
    if (!s.inside(px, py))
        return s.fill;
    if constexpr (F == Nearest) {
        return Channels == 4 ? s.word(px, py) : s.byte(px, py);
    } else if constexpr (F == Bicubic) {
        const uint32_t* weights = ilBSplineWeights();
        if constexpr (Channels == 4) {
            if (px >= 1 && px <= s.width - 3 && py >= 1 && py <= s.height - 3) {
                const SpreadBSpline& spread = spreadBSplineWeights();
                const uint8_t* first = s.data + ((py - 1) * s.width + px - 1) * 4;
                const int64_t stride = int64_t{s.width} * 4;
                const uint8_t* const rows[4] = {first, first + stride, first + 2 * stride, first + 3 * stride};
                return ilSample::bspline4(rows, spread.w01[fx], spread.w23[fx], spread.w01[fy], spread.w23[fy]);
            }
            return ilSample::bspline4At(s.data, s.width, s.height, static_cast<int32_t>(px), static_cast<int32_t>(py),
                                        weights[fx], weights[fy]);
        }
        return ilSample::bspline(s.data, s.width, s.height, 1, 0, static_cast<int32_t>(px), static_cast<int32_t>(py),
                                 weights[fx], weights[fy]);
    } else {
        const bool right = px + 1 < s.width, below = py + 1 < s.height;
        if constexpr (Channels == 4) {
            if (right && below) {
                const uint8_t* top = s.data + (py * s.width + px) * 4;
                return ilSample::lerp4Rows(top, top + int64_t{s.width} * 4, fx, fy);
            }
            // Neighbours beyond the right or bottom edge are transparent.
            return ilSample::lerp4Twice(s.word(px, py), below ? s.word(px, py + 1) : 0, right ? s.word(px + 1, py) : 0,
                                        right && below ? s.word(px + 1, py + 1) : 0, fx, fy);
        }
        const uint32_t f = s.fill & 0xFF;
        return ilSample::bilinear1(s.byte(px, py), right ? s.byte(px + 1, py) : f, below ? s.byte(px, py + 1) : f,
                                   right && below ? s.byte(px + 1, py + 1) : f, fx, fy);
    }
}

// Walks the destination box of the rectangle row by row: the box's corners mapped back to source offsets
// from (x, y) give a left and a right edge in 16.16 fixed point, stepped down the rows, and each row is
// stepped across. Only the columns and rows that land in the buffer are sampled; the position of a row's
// first sampled column is reached in one multiplication. sample(px, py, fx, fy) answers the destination value.
template <int Channels, class Sample>
void walkRotated(const Transform& t, double x, double y, double w, double h, const Dest& d, Sample sample) {
    const Box box = boundsOf(t, x, y, w, h);
    const int64_t cols = box.width, rows = box.height;
    if (cols <= 0 || rows <= 0)
        return;
    const auto offset = [&](double X, double Y) {
        const Point p = t.inverse(X, Y);
        return Point{p.x - x, p.y - y};
    };
    const auto fixed = [](double v) { return static_cast<int64_t>(v * 65535 + 0.5); };
    const Point c0 = offset(box.x, box.y), c1 = offset(box.x, box.y + rows);
    const Point c2 = offset(box.x + cols, box.y + rows), c3 = offset(box.x + cols, box.y);
    // A scale so small that the box maps back beyond any fixed-point position samples nothing.
    for (const Point& c : {c0, c1, c2, c3}) {
        if (!usable(c.x) || !usable(c.y))
            return;
    }
    int64_t left[2] = {fixed(c0.x), fixed(c0.y)}, right[2] = {fixed(c3.x), fixed(c3.y)};
    const auto perRow = [rows](int64_t from, int64_t to) {
        return static_cast<int64_t>(static_cast<double>(to - from) / 65535.0 / static_cast<double>(rows) * 65535.0 + 0.5);
    };
    const int64_t dLeft[2] = {perRow(left[0], fixed(c1.x)), perRow(left[1], fixed(c1.y))};
    const int64_t dRight[2] = {perRow(right[0], fixed(c2.x)), perRow(right[1], fixed(c2.y))};
    const auto ix = static_cast<int64_t>(x), iy = static_cast<int64_t>(y);
    const int64_t colBegin = std::max<int64_t>(0, -d.x), colEnd = std::min(cols, d.width - d.x);
    const int64_t rowBegin = std::max<int64_t>(0, -d.y), rowEnd = std::min(rows, d.height - d.y);
    if (colBegin >= colEnd || rowBegin >= rowEnd)
        return;
    // Each row's left edge and step, so that the box can be walked in strips of columns: a strip's rows
    // read source rows that the strip's previous rows have just brought into the cache.
    struct RowWalk {
        int64_t left[2], step[2];
    };
    std::vector<RowWalk> walks(static_cast<size_t>(rowEnd - rowBegin));
    for (int64_t row = 0; row < rowEnd; ++row) {
        for (int k = 0; k < 2; ++k) {
            left[k] += dLeft[k];
            right[k] += dRight[k];
        }
        if (row < rowBegin)
            continue;
        RowWalk& walk = walks[static_cast<size_t>(row - rowBegin)];
        for (int k = 0; k < 2; ++k) {
            walk.left[k] = left[k];
            walk.step[k] = static_cast<int64_t>(static_cast<double>(right[k] - left[k]) * 65535.0 / (65536.0 * static_cast<double>(cols)) + 0.5);
        }
    }
    constexpr int64_t kStrip = 32;
    for (int64_t stripBegin = colBegin; stripBegin < colEnd; stripBegin += kStrip) {
        const int64_t stripEnd = std::min(colEnd, stripBegin + kStrip);
        for (int64_t row = rowBegin; row < rowEnd; ++row) {
            const RowWalk& walk = walks[static_cast<size_t>(row - rowBegin)];
            // Each column first steps, then samples.
            int64_t px = walk.left[0] + stripBegin * walk.step[0], py = walk.left[1] + stripBegin * walk.step[1];
            uint8_t* out = d.at(stripBegin, row);
            for (int64_t col = stripBegin; col < stripEnd; ++col, out += Channels) {
                px += walk.step[0];
                py += walk.step[1];
                const uint32_t value = sample(ix + (px >> 16), iy + (py >> 16), static_cast<uint32_t>((px >> 8) & 0xFF),
                                              static_cast<uint32_t>((py >> 8) & 0xFF));
                if constexpr (Channels == 4)
                    std::memcpy(out, &value, 4);
                else
                    *out = static_cast<uint8_t>(value);
            }
        }
    }
}

template <int Channels, Filter F>
void rotatedRead(const Source& s, const Transform& t, double x, double y, double w, double h, const Dest& d) {
    // The source by value: the walker's byte stores cannot alias the copy, so its fields stay in registers.
    walkRotated<Channels>(t, x, y, w, h, d, [s](int64_t px, int64_t py, uint32_t fx, uint32_t fy) {
        return rotatedSample<Channels, F>(s, px, py, fx, fy);
    });
}

template <int Channels>
void rotatedRead(const Source& s, Filter filter, const Transform& t, double x, double y, double w, double h,
                 const Dest& d) {
    if (filter == Nearest)
        rotatedRead<Channels, Nearest>(s, t, x, y, w, h, d);
    else if (filter == Bilinear)
        rotatedRead<Channels, Bilinear>(s, t, x, y, w, h, d);
    else
        rotatedRead<Channels, Bicubic>(s, t, x, y, w, h, d);
}

Filter filterOf(int32_t code) {
    return code == 1 ? Bilinear : code == 2 ? Bicubic : Nearest;
}

}  // namespace

// ---- reads ------------------------------------------------------------------------------------------------

void ilKVMemoryImg::transformedBounds(float x, float y, float width, float height, int32_t& boxWidth,
                                      int32_t& boxHeight, int32_t& boxX, int32_t& boxY) const {
    const Box box = boundsOf(Transform(*this), x, y, width, height);
    const auto narrow = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    boxWidth = narrow(box.width);
    boxHeight = narrow(box.height);
    boxX = narrow(box.x);
    boxY = narrow(box.y);
}

namespace {

// The shared body of readResampled and readResampledToOrigin from the scale-8192 fill on.
int32_t resample(ilKVMemoryImg& image, float x, float y, float width, float height, uint8_t* buffer, int32_t destX,
                 int32_t destY, int32_t bufferWidth, int32_t bufferHeight, bool toOrigin) {
    const float sx = image.xTable.scale, sy = image.yTable.scale;
    if (!usable(x) || !usable(y) || !usable(width) || !usable(height) || !(sx > 0) || !(sy > 0) ||
        !std::isfinite(sx) || !std::isfinite(sy))
        return 0;
    const bool rotated = image.readAngle != 0.0f;
    if ((sx > 4096 || sy > 4096) && !rotated) {
        // Each source pixel covers thousands of destination pixels: the one at the corner fills the rest.
        const int64_t bytes = ilDataTypeSize(image.dataType, image.size.c);
        uint8_t pixel[64] = {};
        if (bytes <= 0 || bytes > 64)
            return 0;
        const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
        image.getTile(px, py, 0, 1, 1, 1, pixel, px, py, 0, 1, 1, 1, nullptr);
        for (int64_t j = std::max(destY, 0); j < bufferHeight; ++j)
            for (int64_t i = std::max(destX, 0); i < bufferWidth; ++i)
                std::memcpy(buffer + (j * bufferWidth + i) * bytes, pixel, static_cast<size_t>(bytes));
        return 0;
    }
    width = std::max(width, 0.0f);
    height = std::max(height, 0.0f);
    if (double{width} * height <= 0 || int64_t{bufferWidth} * bufferHeight <= 0 || bufferWidth <= 0)
        return 0;
    // Steps of 1 / scale must fit their fixed-point forms.
    if (!usable(1.0 / sx) || !usable(1.0 / sy))
        return 0;
    if (sx == 1 && sy == 1 && !rotated && image.remapHigh == 0xFFFFFFFFu && image.remapLow == 0) {
        const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
        return image.getTile(px, py, 0, static_cast<int32_t>(width), static_cast<int32_t>(height), 1, buffer,
                             px - destX, py - destY, 0, bufferWidth, bufferHeight, 1, nullptr);
    }
    image.setFilters(image.minifyFilter, image.magnifyFilter);
    Filter filter = filterOf(sx > 1 || sy > 1 ? image.magnifyFilter : image.minifyFilter);
    Source s;
    if (!sampleable(image, s))
        return 0;
    const Dest d{buffer, destX, destY, bufferWidth, bufferHeight, s.channels};
    const Transform t(image);
    if (rotated) {
        if (toOrigin && filter == Bicubic && s.channels == 1)
            filter = Bilinear;
        if (s.channels == 4)
            rotatedRead<4>(s, filter, t, x, y, width, height, d);
        else
            rotatedRead<1>(s, filter, t, x, y, width, height, d);
        return 0;
    }
    const int64_t cols = static_cast<int64_t>(std::ceil(double{width} * sx));
    const int64_t rows = static_cast<int64_t>(std::ceil(double{height} * sy));
    int64_t out0[2] = {roundHalfAway(double{x} * sx), roundHalfAway(double{y} * sy)};
    const Span span = clipRun(d, cols, rows);
    if (span.endX <= span.beginX || span.endY <= span.beginY)
        return 0;
    if (filter == Nearest || (filter == Bilinear && s.channels == 4)) {
        int64_t step[2] = {roundHalfAway(65536.0 / sx), roundHalfAway(65536.0 / sy)};
        int64_t start[2] = {static_cast<int64_t>(65536.0 * out0[0] / sx), static_cast<int64_t>(65536.0 * out0[1] / sy)};
        if (filter == Nearest)
            steppingNearest(s, d, span, start, step);
        else
            steppingBilinear4(s, d, span, start, step);
    } else {
        // One channel bilinear samples where the four-channel bilinear does, at i / scale up to the last
        // pixel, so that a mask lands on its layer; it also stands in for the cubic when placed by the
        // origin.
        if (toOrigin && filter == Bicubic && s.channels == 1)
            filter = Bilinear;
        const bool linear = s.channels == 1 && filter == Bilinear;
        const auto form = linear ? ilResampleTable::Linear : ilResampleTable::Centred;
        const auto build = [&](ilResampleTable& table, int32_t from, int32_t to, int32_t high) {
            if (table.covers(from, to, form))
                return true;
            return linear ? table.buildLinear(from, to, high) : table.build(from, to, 0, high);
        };
        const auto x0 = static_cast<int32_t>(std::floor(x)), x1 = static_cast<int32_t>(std::ceil(double{x} + width));
        const auto y0 = static_cast<int32_t>(std::floor(y)), y1 = static_cast<int32_t>(std::ceil(double{y} + height));
        if (!build(image.xTable, x0, x1, s.width))
            return ilStatusNoMemory;
        if (!build(image.yTable, y0, y1, s.height))
            return ilStatusNoMemory;
        if (image.xTable.isEmpty() || image.yTable.isEmpty())
            return 0;
        tableSampler(s, d, span, image.xTable, image.yTable, out0, filter);
    }
    if (s.channels == 4 && (image.remapHigh != 0xFFFFFFFFu || (image.remapLow & 0x00FFFFFFu) != 0)) {
        for (int64_t j = span.beginY; j < span.endY; ++j)
            scalePixelChannels(reinterpret_cast<uint32_t*>(d.at(span.beginX, j)),
                               static_cast<int32_t>(span.endX - span.beginX), image.remapHigh, image.remapLow);
    }
    return 0;
}

// Steps 2 to 4 of the reads placed by destOrigin: the rectangle clipped to the image, then cut where it
// would start left of (or below) destOrigin; answers the destination position.
bool clipToOrigin(const ilKVMemoryImg& image, float& x, float& y, float& width, float& height, int32_t& destX,
                  int32_t& destY) {
    const float sx = image.xTable.scale, sy = image.yTable.scale;
    if (!usable(x) || !usable(y) || !usable(width) || !usable(height) || !(sx > 0) || !(sy > 0) ||
        !std::isfinite(sx) || !std::isfinite(sy) || image.size.x <= 0 || image.size.y <= 0)
        return false;
    const auto clip = [&] {
        x = std::clamp(x, 0.0f, static_cast<float>(image.size.x - 1));
        y = std::clamp(y, 0.0f, static_cast<float>(image.size.y - 1));
        width = std::clamp(width, 0.0f, static_cast<float>(image.size.x) - x);
        height = std::clamp(height, 0.0f, static_cast<float>(image.size.y) - y);
    };
    clip();
    const float dx = sx * x - image.destOrigin[0], dy = sy * y - image.destOrigin[1];
    if (!usable(dx) || !usable(dy))
        return false;
    if (dx < 0) {
        x += -dx / sx;
        width -= -dx / sx;
    }
    if (dy < 0) {
        y += -dy / sy;
        height -= -dy / sy;
    }
    clip();
    destX = static_cast<int32_t>(roundHalfAway(std::max(dx, 0.0f)));
    destY = static_cast<int32_t>(roundHalfAway(std::max(dy, 0.0f)));
    return true;
}

}  // namespace

int32_t ilKVMemoryImg::readResampled(float x, float y, float width, float height, void* buffer, int32_t destX,
                                     int32_t destY, int32_t bufferWidth, int32_t bufferHeight) {
    if (buffer == nullptr)
        return ilStatusBadInput;
    if (const int32_t result = validate(); result != 0)
        return result;
    ilBSplineWeights();
    return resample(*this, x, y, width, height, static_cast<uint8_t*>(buffer), destX, destY, bufferWidth,
                    bufferHeight, false);
}

int32_t ilKVMemoryImg::readResampledToOrigin(float x, float y, float width, float height, void* buffer,
                                             int32_t bufferWidth, int32_t bufferHeight) {
    if (buffer == nullptr)
        return ilStatusBadInput;
    if (const int32_t result = validate(); result != 0)
        return result;
    ilBSplineWeights();
    int32_t destX = 0, destY = 0;
    if (!clipToOrigin(*this, x, y, width, height, destX, destY))
        return 0;
    return resample(*this, x, y, width, height, static_cast<uint8_t*>(buffer), destX, destY, bufferWidth,
                    bufferHeight, true);
}

int32_t ilKVMemoryImg::readRotatedOverBackground(float x, float y, float width, float height, void* buffer,
                                                 int32_t destX, int32_t destY, int32_t bufferWidth,
                                                 int32_t bufferHeight, bool extendEdges) {
    if (buffer == nullptr)
        return ilStatusBadInput;
    if (const int32_t result = validate(); result != 0)
        return result;
    const float sx = xTable.scale, sy = yTable.scale;
    if (!usable(x) || !usable(y) || !usable(width) || !usable(height) || !(sx > 0) || !(sy > 0) ||
        !std::isfinite(sx) || !std::isfinite(sy))
        return 0;
    width = std::max(width, 0.0f);
    height = std::max(height, 0.0f);
    Source s;
    if (double{width} * height <= 0 || int64_t{bufferWidth} * bufferHeight <= 0 || bufferWidth <= 0 ||
        !sampleable(*this, s) || s.channels != 4)
        return 0;
    uint32_t background = 0;
    float rgba[4];
    if (backgroundQuery != nullptr && backgroundQuery(rgba)) {
        for (int k = 0; k < 4; ++k) {
            const float v = std::isfinite(rgba[k]) ? std::clamp(rgba[k], 0.0f, 1.0f) : 0.0f;
            background |= static_cast<uint32_t>(v * 255.0f + 0.5f) << (8 * k);
        }
    }
    const auto strictlyInside = [&](int64_t px, int64_t py) {
        return px >= 1 && py >= 1 && px <= s.width - 2 && py <= s.height - 2;
    };
    const int64_t shiftX = roundHalfAway(x) - static_cast<int64_t>(x), shiftY = roundHalfAway(y) - static_cast<int64_t>(y);
    const Dest d{static_cast<uint8_t*>(buffer), destX, destY, bufferWidth, bufferHeight, 4};
    walkRotated<4>(Transform(*this), x, y, width, height, d, [&](int64_t px, int64_t py, uint32_t fx, uint32_t fy) {
        if (strictlyInside(px, py))
            return rotatedSample<4, Bilinear>(s, px, py, fx, fy);
        if (extendEdges && strictlyInside(px + shiftX, py + shiftY))
            return s.word(px + shiftX, py + shiftY);
        return background;
    });
    return 0;
}

int32_t ilKVMemoryImg::readWrapped(float x, float y, float width, float height, void* buffer, int32_t bufferWidth,
                                   int32_t bufferHeight) {
    if (buffer == nullptr)
        return ilStatusBadInput;
    if (const int32_t result = validate(); result != 0)
        return result;
    Source s;
    if (!sampleable(*this, s) || s.channels != 1)
        return 0;
    int32_t destX = 0, destY = 0;
    if (!clipToOrigin(*this, x, y, width, height, destX, destY) || double{width} * height <= 0 ||
        int64_t{bufferWidth} * bufferHeight <= 0 || bufferWidth <= 0)
        return 0;
    setFilters(minifyFilter, magnifyFilter);
    const float sx = xTable.scale, sy = yTable.scale;
    const auto x0 = static_cast<int32_t>(std::floor(x)), x1 = static_cast<int32_t>(std::ceil(double{x} + width));
    const auto y0 = static_cast<int32_t>(std::floor(y)), y1 = static_cast<int32_t>(std::ceil(double{y} + height));
    if (!xTable.covers(x0, x1, ilResampleTable::Wrapped) && !xTable.buildWrapped(x0, x1, s.width))
        return ilStatusNoMemory;
    if (!yTable.covers(y0, y1, ilResampleTable::Wrapped) && !yTable.buildWrapped(y0, y1, s.height))
        return ilStatusNoMemory;
    if (xTable.isEmpty() || yTable.isEmpty())
        return 0;
    const Dest d{static_cast<uint8_t*>(buffer), destX, destY, bufferWidth, bufferHeight, 1};
    const Span span = clipRun(d, static_cast<int64_t>(std::ceil(double{width} * sx)),
                              static_cast<int64_t>(std::ceil(double{height} * sy)));
    const int64_t out0[2] = {roundHalfAway(double{x} * sx), roundHalfAway(double{y} * sy)};
    for (int64_t j = span.beginY; j < span.endY; ++j) {
        const int32_t ey = yTable.at(out0[1] + j);
        const int32_t row = std::clamp(ey >> 8, 0, s.height - 1);
        const int32_t below = row + 1 < s.height ? row + 1 : 0;
        for (int64_t i = span.beginX; i < span.endX; ++i) {
            const int32_t ex = xTable.at(out0[0] + i);
            const int32_t col = std::clamp(ex >> 8, 0, s.width - 1);
            const int32_t right = col + 1 < s.width ? col + 1 : 0;
            d.put(i, j, ilSample::bilinear1(s.byte(col, row), s.byte(right, row), s.byte(col, below),
                                            s.byte(right, below), ex & 0xFF, ey & 0xFF));
        }
    }
    return 0;
}
