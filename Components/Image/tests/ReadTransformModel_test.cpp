// The resampled reads against a per-pixel model written straight from the sampling rules, bit for bit:
// random images at 0.5x, 2x and a 30-degree turn, one and four channels, every filter, edges included.
// The model computes every channel separately and clamps every tap, with no fast paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "Image/Memory/KVMemoryImg.h"
#include "SampledImages.h"

using sampled::Pixels;

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain cast of v + 0.5 would
// give -2. Zero takes the second branch and stays 0.
int64_t roundHalfAway(double v) {
    return v > 0 ? static_cast<int64_t>(v + 0.5) : -static_cast<int64_t>(0.5 - v);
}

uint32_t byteOf(uint32_t word, int k) {
    return (word >> (8 * k)) & 0xFFu;
}

// Reads the image's bytes in place through `p`, so it must not outlive the image's pixels; the
// fill bytes are copied. Rows are taken as packed, w * c bytes apart with channels interleaved.
struct Model {
    const uint8_t* p;
    int64_t w, h;
    int c;
    Pixels fill;

    explicit Model(const ilKVMemoryImg& img)
        : p(static_cast<const uint8_t*>(img.pixelData)), w(img.size.x), h(img.size.y), c(img.size.c),
          fill(img.fill.data, img.fill.data + img.size.c) {}

    uint32_t at(int64_t x, int64_t y, int k) const { return p[(y * w + x) * c + k]; }
    uint32_t clamped(int64_t x, int64_t y, int k) const {
        return at(std::clamp<int64_t>(x, 0, w - 1), std::clamp<int64_t>(y, 0, h - 1), k);
    }
    bool inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }

    // The 4 × 4 taps around (col, row): each tap row reduced with wx and cut to 8 bits, then the rows with wy.
    uint32_t bspline(int64_t col, int64_t row, uint32_t fx, uint32_t fy, int k) const {
        // Each table entry packs four byte weights and is chosen by the 8-bit fraction; byte 0
        // belongs to the tap before the centre and byte 3 to the one two ahead.
        const uint32_t* weights = ilBSplineWeights();
        uint32_t sum = 0;
        for (int r = 0; r < 4; ++r) {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v += byteOf(weights[fx], i) * clamped(col - 1 + i, row - 1 + r, k);
            // Cutting each row sum to 8 bits here, before the vertical weights, decides the low
            // bits of the result; one sum over all 16 taps with a single shift could differ by a
            // level.
            sum += byteOf(weights[fy], r) * ((v >> 8) & 0xFF);
        }
        return sum >> 8;
    }
    // Keeps full precision up to the one shift by 16. With p00 = 0, p10 = 200, fx = 128 and fy = 0
    // the sum is 200 × 128 × 256, which gives 100.
    static uint32_t bilinear1(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
        return ((p00 * (256 - fx) + p10 * fx) * (256 - fy) + (p01 * (256 - fx) + p11 * fx) * fy) >> 16;
    }
    // Cuts to 8 bits after each blend, so nested calls depend on their order, and since f ends at
    // 255 the second value is not quite reached: lerp(0, 255, 255) is 254.
    static uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) { return (a * (256 - f) + b * f) >> 8; }
};

// What a read writes: the buffer it started from, with (x, y) set to sample(k) for every channel k.
struct Out {
    Pixels bytes;
    int64_t width, height;
    int c;
    // Positions outside the buffer are dropped before sample runs, which lets the callers walk the
    // full destination box even when part of it lies left of or above the buffer.
    void put(int64_t x, int64_t y, const std::function<uint32_t(int)>& sample) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        for (int k = 0; k < c; ++k)
            bytes[(y * width + x) * c + k] = static_cast<uint8_t>(sample(k));
    }
};

enum Filter { Nearest, Bilinear, Bicubic };

void axisAligned(const ilKVMemoryImg& img, Filter filter, float x, float y, float width, float height,
                 int64_t destX, int64_t destY, Out& out) {
    const Model m(img);
    const float sx = img.xTable.scale, sy = img.yTable.scale;
    const int64_t cols = static_cast<int64_t>(std::ceil(double{width} * sx));
    const int64_t rows = static_cast<int64_t>(std::ceil(double{height} * sy));
    // The start is rounded in destination pixels, not source pixels: x = 2.5 at scale 0.5 gives
    // 1.25, so output begins at 1, and startX becomes 65536 × 1 / 0.5, source column 2.
    const int64_t o[2] = {roundHalfAway(double{x} * sx), roundHalfAway(double{y} * sy)};
    const int64_t maxX = (m.w - 1) << 16, maxY = (m.h - 1) << 16;
    const int64_t stepX = roundHalfAway(65536.0 / sx), stepY = roundHalfAway(65536.0 / sy);
    const auto startX = static_cast<int64_t>(65536.0 * o[0] / sx), startY = static_cast<int64_t>(65536.0 * o[1] / sy);
    if (filter == Nearest || (filter == Bilinear && m.c == 4)) {
        // Half a source pixel goes on the start for four-channel nearest alone. At scale 2 the
        // step is 0x8000, so output 1 sits at 0x10000 and shows column 1; with one channel it sits
        // at 0x8000 and still shows column 0.
        const int64_t half = filter == Nearest && m.c == 4 ? 0x8000 : 0;
        const int64_t x0 = std::clamp<int64_t>(startX + half, 0, maxX), y0 = std::clamp<int64_t>(startY + half, 0, maxY);
        for (int64_t j = 0; j < rows; ++j) {
            const int64_t rowPos = std::min(y0 + j * stepY, maxY), row = rowPos >> 16;
            for (int64_t i = 0; i < cols; ++i) {
                const int64_t pos = x0 + i * stepX;
                if (filter == Nearest) {
                    const int64_t col = std::min(pos, maxX) >> 16;
                    out.put(destX + i, destY + j, [&](int k) { return m.at(col, row, k); });
                    continue;
                }
                const int64_t p = std::min(pos, maxX), col = p >> 16, right = std::min(col + 1, m.w - 1);
                const int64_t below = std::min(row + 1, m.h - 1);
                const uint32_t fx = (p >> 8) & 0xFF, fy = row + 1 < m.h ? (rowPos >> 8) & 0xFF : 0;
                // Blends down the columns first, then across, while the turned read goes across
                // first. The cuts in lerp make that visible: with 0 and 1 on top, 2 and 1 below
                // and both fractions 128, this order gives 1 and the other gives 0.
                out.put(destX + i, destY + j, [&](int k) {
                    return Model::lerp(Model::lerp(m.at(col, row, k), m.at(col, below, k), fy),
                                       Model::lerp(m.at(right, row, k), m.at(right, below, k), fy), fx);
                });
            }
        }
        return;
    }
    ilResampleTable xt, yt;
    // build() is given ranges but neither filter nor scale, so these have to be in the tables
    // before the call.
    for (ilResampleTable* t : {&xt, &yt}) {
        t->minifyFilterCopy = img.minifyFilter;
        t->magnifyFilterCopy = img.magnifyFilter;
    }
    xt.scale = sx;
    yt.scale = sy;
    ASSERT_TRUE(xt.build(static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::ceil(double{x} + width)), 0,
                         static_cast<int32_t>(m.w)));
    ASSERT_TRUE(yt.build(static_cast<int32_t>(std::floor(y)), static_cast<int32_t>(std::ceil(double{y} + height)), 0,
                         static_cast<int32_t>(m.h)));
    // One channel bilinear samples where four channels do, at i / s, clamped to the last pixel.
    const auto linear = [&](const ilResampleTable& t, int64_t index, int64_t size) {
        const double step = 1.0 / t.scale;
        // Adds the step again and again instead of multiplying, so the rounding of the doubles is
        // that of a running sum. At scale 2 from first = 0, index 3 reaches 1.5, stored as 384:
        // column 1, fraction 128. Indices past t.last repeat its position.
        double position = t.first / double{t.scale};
        for (int64_t k = t.first; k < std::min<int64_t>(index, t.last); ++k)
            position += step;
        return static_cast<int32_t>(256.0 * std::clamp<double>(position, 0, static_cast<double>(size - 1)) +
                                    0.5);
    };
    const bool oneLinear = m.c == 1 && filter == Bilinear;
    for (int64_t j = 0; j < rows; ++j) {
        const int32_t ey = oneLinear ? linear(yt, o[1] + j, m.h)
                                     : yt.entries[std::min<int64_t>(o[1] + j - yt.first, yt.last - yt.first)];
        for (int64_t i = 0; i < cols; ++i) {
            const int32_t ex = oneLinear
                                   ? linear(xt, o[0] + i, m.w)
                                   : xt.entries[std::min<int64_t>(o[0] + i - xt.first, xt.last - xt.first)];
            const int64_t col = ex >> 8, row = ey >> 8;
            const uint32_t fx = ex & 0xFF, fy = ey & 0xFF;
            out.put(destX + i, destY + j, [&](int k) {
                if (filter == Bicubic)
                    return m.bspline(col, row, fx, fy, k);
                return Model::bilinear1(m.clamped(col, row, k), m.clamped(col + 1, row, k), m.clamped(col, row + 1, k),
                                        m.clamped(col + 1, row + 1, k), fx, fy);
            });
        }
    }
    xt.drop();
    yt.drop();
}

// Models turned reads. The four corners of the rectangle go through the transform to give a
// destination box, the box's corners are mapped back to the source, and each output row is walked
// in equal fixed-point steps between its left and right edge positions.
void rotated(const ilKVMemoryImg& img, Filter filter, double x, double y, double width, double height, int64_t destX,
             int64_t destY, Out& out) {
    const Model m(img);
    const double sx = img.xTable.scale, sy = img.yTable.scale, ox = img.readOffset[0], oy = img.readOffset[1];
    // The factor is about 4e-10 above pi / 180. At 90 degrees the angle overshoots by some 4e-8
    // radians, enough for floor or ceil to take one more column or row, so M_PI / 180 could change
    // the box.
    const double theta = img.readAngle * 0.017453292942065223, c = std::cos(theta), s = std::sin(theta);
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const auto& [u, v] : {std::pair{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}}) {
        const double a = (u - ox) * sx, b = (v - oy) * sy;
        const double X = a * c - b * s + ox * sx, Y = b * c + a * s + oy * sy;
        minX = std::min(minX, X);
        minY = std::min(minY, Y);
        maxX = std::max(maxX, X);
        maxY = std::max(maxY, Y);
    }
    const auto boxX = static_cast<int64_t>(std::floor(minX)), boxY = static_cast<int64_t>(std::floor(minY));
    const int64_t cols = static_cast<int64_t>(std::ceil(maxX)) - boxX, rows = static_cast<int64_t>(std::ceil(maxY)) - boxY;
    // Scales by 65535 although positions are later shifted by 16, so a distance of exactly 1
    // becomes 65535 and still falls in pixel 0. The cast cuts toward zero, which takes -2.7 + 0.5
    // to -2; roundHalfAway would give -3.
    const auto F = [](double v) { return static_cast<int64_t>(v * 65535 + 0.5); };
    // The corner (X, Y) of the box mapped back, as a fixed-point offset from (x, y); k = 0 for x, 1 for y.
    const auto corner = [&](double X, double Y, int k) {
        const double qx = X - ox * sx, qy = Y - oy * sy;
        return F(k == 0 ? (qx * c + qy * s) / sx + ox - x : (qy * c - qx * s) / sy + oy - y);
    };
    const auto perRow = [&](int64_t from, int64_t to) {
        return static_cast<int64_t>(static_cast<double>(to - from) / 65535.0 / static_cast<double>(rows) * 65535.0 + 0.5);
    };
    int64_t L[2], R[2], dL[2], dR[2];
    for (int k = 0; k < 2; ++k) {
        L[k] = corner(boxX, boxY, k);
        R[k] = corner(boxX + cols, boxY, k);
        dL[k] = perRow(L[k], corner(boxX, boxY + rows, k));
        dR[k] = perRow(R[k], corner(boxX + cols, boxY + rows, k));
    }
    const auto ix = static_cast<int64_t>(x), iy = static_cast<int64_t>(y);
    for (int64_t row = 0; row < rows; ++row) {
        int64_t pos[2], step[2];
        for (int k = 0; k < 2; ++k) {
            // Edges move on before they are used, as does pos in the column loop, so the first
            // sample lies one step down and one step across from the box's corner.
            L[k] += dL[k];
            R[k] += dR[k];
            step[k] = static_cast<int64_t>(static_cast<double>(R[k] - L[k]) * 65535.0 / (65536.0 * static_cast<double>(cols)) + 0.5);
            pos[k] = L[k];
        }
        for (int64_t col = 0; col < cols; ++col) {
            pos[0] += step[0];
            pos[1] += step[1];
            // The shift rounds down, so an offset of -1 gives pixel ix - 1, whereas a division
            // would give ix itself and could count the point as inside.
            const int64_t px = ix + (pos[0] >> 16), py = iy + (pos[1] >> 16);
            const uint32_t fx = (pos[0] >> 8) & 0xFF, fy = (pos[1] >> 8) & 0xFF;
            out.put(destX + col, destY + row, [&](int k) -> uint32_t {
                // The base pixel alone decides between fill and image; a B-spline centred inside
                // clamps its outer taps instead of mixing in the fill.
                if (!m.inside(px, py))
                    return m.fill[k];
                if (filter == Nearest)
                    return m.at(px, py, k);
                if (filter == Bicubic)
                    return m.bspline(px, py, fx, fy, k);
                const bool right = px + 1 < m.w, below = py + 1 < m.h;
                // Beyond the right or bottom edge: the fill byte for one channel, transparent for four.
                const uint32_t beyond = m.c == 1 ? m.fill[0] : 0;
                const uint32_t p10 = right ? m.at(px + 1, py, k) : beyond, p01 = below ? m.at(px, py + 1, k) : beyond;
                const uint32_t p11 = right && below ? m.at(px + 1, py + 1, k) : beyond;
                if (m.c == 1)
                    return Model::bilinear1(m.at(px, py, k), p10, p01, p11, fx, fy);
                return Model::lerp(Model::lerp(m.at(px, py, k), p10, fx), Model::lerp(p01, p11, fx), fy);
            });
        }
    }
}

struct Case {
    float scale, angle;
};

TEST(ReadTransformModel, EveryReadMatchesThePerPixelRulesBitForBit) {
    // One fixed seed runs through all the images, so their bytes differ from one another yet
    // repeat from run to run.
    uint32_t seed = 2024;
    const auto random = [&](int32_t, int32_t, int32_t) { return static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24); };
    struct Rect {
        float x, y, w, h;
    };
    for (int32_t c : {1, 4}) {
        for (const auto& [iw, ih] : {std::pair{41, 33}, {3, 2}, {1, 5}}) {
            auto img = sampled::image(iw, ih, c, random);
            const uint8_t fill[4] = {201, 7, 99, 150};
            img->fill.set(ilUChar, c, fill);
            const Rect whole{0, 0, static_cast<float>(iw), static_cast<float>(ih)};
            const bool large = iw > 10 && ih > 10;
            // A fractional start, 2.5 and 3.25, brings in the rounding of the origin; on the large
            // image the rectangle ends at 34.5 and 28.25, inside its 41 × 33 pixels.
            const Rect inner = large ? Rect{2.5f, 3.25f, iw - 9.0f, ih - 8.0f} : whole;
            for (const Case& cs : {Case{0.5f, 0}, Case{2, 0}, Case{1, 30}, Case{2, 30}}) {
                for (int32_t filter : {0, 1, 2}) {
                    for (const Rect& r : {whole, inner}) {
                        for (bool toOrigin : {false, true}) {
                            if (toOrigin && (r.x != 0 || r.y != 0))
                                continue;  // placed by destOrigin (0, 0): the read starts at the buffer's corner
                            img->minifyFilter = img->magnifyFilter = filter;
                            ilImage::setReadTransform(img.get(), cs.scale, cs.scale, cs.angle, iw * 0.5f, ih * 0.4f);
                            int32_t bw, bh, bx, by;
                            img->transformedBounds(r.x, r.y, r.w, r.h, bw, bh, bx, by);
                            // The buffer cuts two columns on the left and leaves a margin at the right and bottom.
                            const int32_t W = bw + 3, H = bh + 2, dx = toOrigin ? 0 : -2, dy = toOrigin ? 0 : 1;
                            // Both buffers start with the same filler, so a stray write outside
                            // the box shows up as a difference too.
                            Out want{Pixels(int64_t{W} * H * c, 0x5A), W, H, c};
                            Pixels got = want.bytes;
                            Filter f = filter == 1 ? Bilinear : filter == 2 ? Bicubic : Nearest;
                            if (toOrigin && f == Bicubic && c == 1)
                                f = Bilinear;
                            if (cs.angle != 0)
                                rotated(*img, f, r.x, r.y, r.w, r.h, dx, dy, want);
                            else
                                axisAligned(*img, f, r.x, r.y, r.w, r.h, dx, dy, want);
                            ASSERT_EQ(toOrigin ? img->readResampledToOrigin(r.x, r.y, r.w, r.h, got.data(), W, H)
                                               : img->readResampled(r.x, r.y, r.w, r.h, got.data(), dx, dy, W, H),
                                      0);
                            for (size_t i = 0; i < got.size(); ++i)
                                ASSERT_EQ(got[i], want.bytes[i])
                                    << "channels " << c << " image " << iw << "x" << ih << " scale " << cs.scale
                                    << " angle " << cs.angle << " filter " << filter << " rect " << r.x << "," << r.y
                                    << " toOrigin " << toOrigin << " pixel " << (i / c) % W << "," << (i / c) / W;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
