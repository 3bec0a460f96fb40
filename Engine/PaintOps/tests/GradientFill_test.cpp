// Gradient fills: stop editing, the eased evaluation, and solid, linear and radial renders through a mask
// against a double-precision model of the stops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "Image/Memory/KVMemoryImg.h"
#include "PaintOpsTestImages.h"
#include "PaintOps/Fill/GradientFill.h"

namespace {

PaintColor rgba(float r, float g, float b, float a) {
    PaintColor c;
    c.red = r;
    c.green = g;
    c.blue = b;
    c.alpha = a;
    return c;
}

std::vector<float> positions(const GradientStops& s) {
    std::vector<float> out;
    for (const GradientStop& stop : s.stops) out.push_back(stop.position);
    return out;
}

void expectPositions(const GradientStops& s, std::vector<float> expected) {
    const std::vector<float> got = positions(s);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6) << i;
}

TEST(GradientStops, EditingKeepsTheEndsAndTheOrder) {
    GradientStops s;
    expectPositions(s, {0, 1});
    EXPECT_FLOAT_EQ(s.stopAt(1).colour.red, 0.5f);
    EXPECT_EQ(s.setStopAt(0.5f, rgba(1, 0, 0, 1)), 1);
    EXPECT_EQ(s.setStopAt(0.5000005f, rgba(0, 1, 0, 1)), 1);  // recolours within 0.000001
    EXPECT_FLOAT_EQ(s.stopAt(1).colour.green, 1.0f);
    EXPECT_EQ(s.setStopAt(2.0f, rgba(0, 0, 1, 1)), 3);  // no stop beyond: at the end
    s.removeStopAt(2.0f);                               // neither an end nor 0 / 1: removed by position
    expectPositions(s, {0, 0.5f, 1});
    s.appendStop(1.0f, rgba(0, 0, 0, 1));
    expectPositions(s, {0, 0.25f, 0.5f, 1});
    s.prependStop(1.0f, rgba(0, 0, 0, 1));
    expectPositions(s, {0, 0.5f, 0.625f, 0.75f, 1});
    s.removeStopAt(0.0f);
    expectPositions(s, {0, 0.25f, 0.5f, 1});
    s.removeStopAt(1.0f);
    expectPositions(s, {0, 0.5f, 1});
    s.setColourAt(0.3f, rgba(1, 1, 1, 1));  // no stop there: nothing
    s.setColourAtIndex(7, rgba(1, 1, 1, 1));
    EXPECT_EQ(s.indexOfStop(0.3f), -1);
    EXPECT_TRUE(s.hasStopAt(0.5f));
    const std::vector<GradientStop> before = s.stops;
    s.reverse();
    expectPositions(s, {0, 0.5f, 1});
    s.reverse();
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(s.stops[i].position, before[i].position);
        EXPECT_FLOAT_EQ(s.stops[i].colour.red, before[i].colour.red);
    }
    s.removeStopAt(0.5f);
    s.removeStopAt(0.0f);  // two left: nothing
    s.removeStopAt(1.0f);
    EXPECT_EQ(s.count(), 2);
    std::vector<GradientStop> given{{rgba(1, 0, 0, 1), 0}, {rgba(0, 0, 1, 1), 1}};
    GradientStops taken(given);
    EXPECT_TRUE(given.empty());
    EXPECT_EQ(taken.count(), 2);
    EXPECT_TRUE(taken.renderStops.empty());
}

TEST(GradientStops, EvaluationEasesWithTheCosine) {
    GradientStops s;
    EXPECT_FLOAT_EQ(s.colourAt(-1).red, 1.0f);
    EXPECT_FLOAT_EQ(s.colourAt(2).red, 0.5f);
    EXPECT_NEAR(s.colourAt(0.5f).red, 0.75f, 1e-6);
    const double w = (std::cos(1.25 * M_PI) + 1) / 2;
    EXPECT_NEAR(s.colourAt(0.25f).red, 1 - 0.5 * w, 1e-6);
    // Premultiplied render copies.
    s.setColourAtIndex(1, rgba(1, 0.5f, 0, 0.5f));
    s.prepareRender();
    EXPECT_FLOAT_EQ(s.renderStops[1].colour.red, 0.5f);
    EXPECT_FLOAT_EQ(s.renderStops[1].colour.green, 0.25f);
    EXPECT_FLOAT_EQ(s.stops[1].colour.red, 1.0f);
}

// The packed colour of the stops at t, in double precision.
uint32_t model(const GradientStops& s, double t) {
    const std::vector<GradientStop>& st = s.stops;
    double c[4];
    auto comp = [](const PaintColor& p, int i) { return double(i == 0 ? p.red : i == 1 ? p.green : i == 2 ? p.blue : p.alpha); };
    if (t <= 0 || t >= 1) {
        const PaintColor& p = t <= 0 ? st.front().colour : st.back().colour;
        for (int i = 0; i < 4; ++i) c[i] = comp(p, i);
    } else {
        size_t k = 0;
        while (st[k].position <= t) ++k;
        const double f = (t - st[k - 1].position) / (st[k].position - st[k - 1].position);
        const double w = (std::cos((f + 1) * M_PI) + 1) / 2;
        for (int i = 0; i < 4; ++i) c[i] = comp(st[k - 1].colour, i) + (comp(st[k].colour, i) - comp(st[k - 1].colour, i)) * w;
    }
    const double a = c[3];
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= uint32_t(int((i < 3 ? c[i] * a : a) * 255 + 0.5)) << (8 * i);
    return out;
}

int maxChannelDifference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int i = 0; i < 4; ++i) d = std::max(d, std::abs(int((a >> (8 * i)) & 255) - int((b >> (8 * i)) & 255)));
    return d;
}

// A fill over a 60 x 40 region at (10, 20) through a full mask into a transparent image.
struct Fixture {
    GradientFillParams params;
    SmartRef mask = smartImage(1);
    SmartRef target = smartImage(4);
    explicit Fixture(int mode) {
        std::vector<uint32_t> full(60 * 40, 255);
        writePixels(mask.get(), tile(10, 20, 60, 40), full);
        params.mode = mode;
        params.setMask(mask.get());
        params.setRegion(params.maskBounds);
        params.stops.setStopAt(0.4f, rgba(0.2f, 0.9f, 0.1f, 1));
    }
};

TEST(GradientFill, LinearAndRadialFillsFollowTheStops) {
    for (const int mode : {1, 2}) {
        for (const bool dither : {false, true}) {
            Fixture f(mode);
            f.params.dither = dither;
            f.params.startX = 20;
            f.params.startY = 30;
            f.params.endX = 55;
            f.params.endY = 45;
            ASSERT_TRUE(f.params.render(f.target.get()));
            const std::vector<uint32_t> got = readPixels(f.target.get(), tile(10, 20, 60, 40));
            const double dx = 35, dy = 15, l2 = dx * dx + dy * dy;
            int worst = 0;
            for (int y = 20; y < 60; ++y)
                for (int x = 10; x < 70; ++x) {
                    const double t = mode == 1 ? ((x - 20) * dx + (y - 30) * dy) / l2
                                               : std::sqrt(((x - 20.0) * (x - 20) + (y - 30.0) * (y - 30)) / l2);
                    worst = std::max(worst, maxChannelDifference(got[(y - 20) * 60 + (x - 10)], model(f.params.stops, t)));
                }
            // The table's steps of 1/8192 and the dither's one unit.
            EXPECT_LE(worst, dither ? 2 : 1) << "mode " << mode << " dither " << dither;
        }
    }
    // The ends: before the start the first colour, beyond the end (or the radius) the last.
    Fixture f(2);
    f.params.dither = false;
    f.params.startX = 40;
    f.params.startY = 40;
    f.params.endX = 45;
    f.params.endY = 40;
    ASSERT_TRUE(f.params.render(f.target.get()));
    EXPECT_EQ(readPixels(f.target.get(), tile(40, 40, 1, 1))[0], 0xFFFFFFFFu);
    // Undithered, the table's last entry stands at 8191 / 8192: within a unit of the last stop.
    EXPECT_LE(maxChannelDifference(readPixels(f.target.get(), tile(10, 20, 1, 1))[0], 0xFF808080u), 1);
}

TEST(GradientFill, SolidFillsReplaceThroughTheMask) {
    Fixture f(0);
    // Only the left half of the mask is set.
    std::vector<uint32_t> half(60 * 40);
    for (int i = 0; i < 60 * 40; ++i) half[i] = (i % 60) < 30 ? 255 : 0;
    writePixels(f.mask.get(), tile(10, 20, 60, 40), half);
    writePixels(f.target.get(), tile(10, 20, 60, 40), std::vector<uint32_t>(60 * 40, 0xFF0000FFu));
    f.params.solidColour = 0x80004000u;
    ASSERT_TRUE(f.params.render(f.target.get()));
    const std::vector<uint32_t> got = readPixels(f.target.get(), tile(10, 20, 60, 40));
    EXPECT_EQ(got[5 * 60 + 3], 0x80004000u);
    EXPECT_EQ(got[5 * 60 + 45], 0xFF0000FFu);
}

TEST(GradientFill, DegenerateFillsAreDefined) {
    // Start equal to end: the last colour everywhere.
    for (const int mode : {1, 2}) {
        Fixture f(mode);
        f.params.dither = mode == 1;
        f.params.startX = f.params.endX = 30;
        f.params.startY = f.params.endY = 30;
        ASSERT_TRUE(f.params.render(f.target.get()));
        const std::vector<uint32_t> got = readPixels(f.target.get(), tile(10, 20, 60, 40));
        for (uint32_t p : got) ASSERT_EQ(p, 0xFF808080u);
    }
    // An empty region or no target: nothing rendered.
    Fixture f(1);
    f.params.setRegion(tile(0, 0, 0, 5));
    EXPECT_FALSE(f.params.render(f.target.get()));
    EXPECT_FALSE(f.params.render(nullptr));
    // An unknown mode renders nothing: the target stays transparent.
    Fixture g(7);
    ASSERT_TRUE(g.params.render(g.target.get()));
    EXPECT_EQ(readPixels(g.target.get(), tile(30, 30, 1, 1))[0], 0u);
}

TEST(GradientFill, BlueGreenRedOrderSwapsRedAndBlue) {
    PaintColor::isBGRAOrder = true;
    Fixture f(1);
    f.params.stops = GradientStops();
    f.params.stops.setColourAtIndex(0, rgba(1, 0, 0, 1));
    f.params.stops.setColourAtIndex(1, rgba(1, 0, 0, 1));
    f.params.dither = false;
    f.params.endX = 100;
    ASSERT_TRUE(f.params.render(f.target.get()));
    PaintColor::isBGRAOrder = false;
    EXPECT_EQ(readPixels(f.target.get(), tile(30, 30, 1, 1))[0], 0xFFFF0000u);
}

TEST(GradientFill, MaskContainsReadsTheMaskAtTheMappedPoint) {
    Fixture f(1);
    EXPECT_TRUE(f.params.maskContains(10.5f, 20.5f));
    EXPECT_FALSE(f.params.maskContains(9.5f, 20.5f));
    EXPECT_FALSE(f.params.maskContains(NAN, 3.0f));
    f.params.setMask(nullptr);
    EXPECT_FALSE(f.params.maskContains(30.0f, 30.0f));
}

// The per-pixel render the span renderer replaced: the position stepped along the row, an 8192-entry table
// read per pixel and dithered by a multiply-with-carry generator. Kept here to measure the new pixels by.
std::vector<uint32_t> perPixelRender(const GradientFillParams& p, int32_t width, int32_t height) {
    auto pack = [](const PaintColor& c) {
        auto byte = [](float v) { return uint32_t(int32_t(v * 255.0f + 0.5f)) & 0xFFu; };
        return byte(c.red) | byte(c.green) << 8 | byte(c.blue) << 16 | byte(c.alpha) << 24;
    };
    std::vector<uint32_t> table(8192);
    std::vector<uint16_t> dither(8192 * 4);
    for (int i = 0; i < 8192; ++i) {
        const PaintColor c = p.stops.renderColourAt(float(i) / 8192.0f);
        table[i] = pack(c);
        dither[i * 4] = uint16_t(c.alpha * 65535.0f);
        dither[i * 4 + 1] = uint16_t(c.red * 65535.0f);
        dither[i * 4 + 2] = uint16_t(c.green * 65535.0f);
        dither[i * 4 + 3] = uint16_t(c.blue * 65535.0f);
    }
    const uint32_t atStart = pack(p.stops.renderColourAt(0)), atEnd = pack(p.stops.renderColourAt(1));
    uint32_t z = 0x1234, w = 0xABCD;
    auto put = [&](float t) -> uint32_t {
        const float kf = t * 8192.0f;
        if (!p.dither) return table[!(kf > 0) ? 0 : kf >= 8191 ? 8191 : int(kf)];
        if (!(kf > 0)) return atStart;
        if (kf >= 8191) return atEnd;
        const uint16_t* e = &dither[size_t(kf) * 4];
        z = 36969u * ((z + 1u) & 0xFFFFu) + ((z + 1u) >> 16);
        w = 18000u * ((w + 1u) & 0xFFFFu) + ((w + 1u) >> 16);
        const uint32_t r = (z << 16) + w;
        auto channel = [](uint32_t v, uint32_t noise) -> uint32_t {
            const uint32_t lifted = v >= 65409u ? 65535u : v + 127u;
            return noise < lifted ? ((lifted - noise) >> 8) & 0xFFu : 0u;
        };
        const uint32_t alpha = e[0] >= 65409u ? 255u : (uint32_t(e[0]) + 127u) >> 8;
        return channel(e[1], (r >> 16) & 0xFF) | channel(e[2], (r >> 8) & 0xFF) << 8 |
               channel(e[3], r & 0xFF) << 16 | alpha << 24;
    };
    std::vector<uint32_t> out(size_t(width) * height);
    const float dx = p.endX - p.startX, dy = p.endY - p.startY, inv = 1.0f / (dx * dx + dy * dy);
    for (int row = 0; row < height; ++row) {
        const float y = float(p.clipY0 + row) - p.startY, x0 = float(p.clipX0) - p.startX;
        float t = (x0 * dx + y * dy) * inv;
        for (int col = 0; col < width; ++col, t += dx * inv) {
            const float x = x0 + float(col);
            out[size_t(row) * width + col] = put(p.mode == 1 ? t : std::sqrt((x * x + y * y) * inv));
        }
    }
    return out;
}

std::vector<uint32_t> fillRender(GradientFillParams& p, int32_t width, int32_t height) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    p.stops.prepareRender();
    FillAlgorithm::resetRandom();
    FillAlgorithm& renderer = FillAlgorithm::instance();
    renderer.setup(&p, image.get());
    renderer.render();
    renderer.setup(nullptr, nullptr);
    const uint32_t* px = static_cast<const uint32_t*>(image->pixelData);
    return std::vector<uint32_t>(px, px + size_t(width) * height);
}

// A random region of the size near the origin, ends around it at most reach apart, and two to five random
// stops, opaque or of random alphas.
void randomGradient(GradientFillParams& p, std::mt19937& rng, int32_t width, int32_t height, float reach,
                    bool opaque) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    p.setRegion(tile(int32_t(rng() % 200) - 100, int32_t(rng() % 200) - 100, width, height));
    p.startX = p.clipX0 + (unit(rng) - 0.25f) * 1.5f * float(width);
    p.startY = p.clipY0 + (unit(rng) - 0.25f) * 1.5f * float(height);
    p.endX = p.startX + (unit(rng) - 0.5f) * reach;
    p.endY = p.startY + (unit(rng) - 0.5f) * reach;
    std::vector<GradientStop> stops;
    const int n = 2 + int(rng() % 4);
    for (int i = 0; i < n; ++i) {
        const float a = opaque ? 1.0f : unit(rng);
        stops.push_back({rgba(unit(rng), unit(rng), unit(rng), a), i == 0 ? 0.0f : i == n - 1 ? 1.0f : unit(rng)});
    }
    std::sort(stops.begin(), stops.end(), [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
    p.stops = GradientStops(stops);
}

TEST(GradientFill, SpanRenderMatchesThePerPixelRender) {
    std::mt19937 rng(143);
    for (int trial = 0; trial < 120; ++trial) {
        GradientFillParams p;
        p.mode = 1 + trial % 2;
        p.dither = (trial / 2) % 2 == 1;
        const int32_t width = 1 + int32_t(rng() % 300), height = 1 + int32_t(rng() % 40);
        // Ends inside, outside and far from the region; some a fraction of a pixel apart.
        const float reach = trial % 7 == 0 ? 4000.0f : trial % 7 == 1 ? 0.7f : 400.0f;
        randomGradient(p, rng, width, height, reach, trial % 3 == 0);
        const std::vector<uint32_t> got = fillRender(p, width, height);
        p.stops.prepareRender();
        const std::vector<uint32_t> old = perPixelRender(p, width, height);
        int worst = 0;
        double sum[2][4] = {};
        for (size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, maxChannelDifference(got[i], old[i]));
            for (int c = 0; c < 4; ++c) {
                sum[0][c] += (got[i] >> (8 * c)) & 255;
                sum[1][c] += (old[i] >> (8 * c)) & 255;
            }
        }
        // Undithered one unit (a neighbouring table entry); dithered the noise's one unit more.
        ASSERT_LE(worst, p.dither ? 2 : 1) << "trial " << trial;
        if (p.dither && got.size() >= 2000) {
            // Both dithers average to the same colour: the mean of n pixels moves by about 0.5 / sqrt(n).
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(sum[0][c] / double(got.size()), sum[1][c] / double(got.size()), 4.0 / std::sqrt(double(got.size())))
                    << "trial " << trial << " channel " << c;
        }
    }
}

// Caps the rows' instruction set for its lifetime.
struct RowFormCap {
    FillAlgorithm::RowForm inEffect;
    explicit RowFormCap(FillAlgorithm::RowForm widest) : inEffect(FillAlgorithm::limitRowForm(widest)) {}
    ~RowFormCap() { FillAlgorithm::limitRowForm(FillAlgorithm::RowForm::Avx2); }
};

TEST(GradientFill, EveryInstructionSetGivesThePlainPixels) {
    using Form = FillAlgorithm::RowForm;
    {
        RowFormCap plain(Form::Plain);
        EXPECT_EQ(plain.inEffect, Form::Plain);
    }
#if defined(__SSE2__)
    {
        RowFormCap sse2(Form::Sse2);
        EXPECT_EQ(sse2.inEffect, Form::Sse2);
    }
#endif
    if (RowFormCap(Form::Avx2).inEffect != Form::Avx2) {
        std::printf("This processor has no AVX2: the eight-wide rows are not compared.\n");
    }
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Widths below a block, about one and two blocks, and longer ones with every tail.
    const int32_t widths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 61, 64, 131, 257, 300};
    int trial = 0;
    for (const int32_t width : widths) {
        for (int k = 0; k < 8; ++k, ++trial) {
            SCOPED_TRACE(testing::Message() << "width " << width << " trial " << trial);
            GradientFillParams p;
            p.mode = 1 + k % 2;
            p.dither = k % 4 < 2 || k == 7;
            const int32_t height = 1 + int32_t(rng() % 6);
            // Ends inside and far outside the region, some less than a pixel apart.
            randomGradient(p, rng, width, height, k == 3 ? 0.6f : k == 5 ? 5000.0f : 20.0f + unit(rng) * 400.0f,
                           k % 3 == 0);
            std::vector<uint32_t> plain;
            {
                RowFormCap cap(Form::Plain);
                plain = fillRender(p, width, height);
            }
            for (const Form form : {Form::Sse2, Form::Avx2}) {
                RowFormCap cap(form);
                if (cap.inEffect != form)
                    continue;
                ASSERT_EQ(fillRender(p, width, height), plain) << "form " << int(form) << " dither " << p.dither;
            }
        }
    }
}

TEST(GradientFill, BandsOfAWideRegionBlendTheWholeRender) {
    // A region wide enough to be rendered and blended in several bands, over a transparent layer through
    // a full mask: the layer takes the whole render's pixels, the noise running on across the bands.
    for (const int mode : {1, 2}) {
        GradientFillParams p;
        SmartRef mask = smartImage(1), target = smartImage(4);
        const ilTile region = tile(-7, 3, 3001, 61);
        writePixels(mask.get(), region, std::vector<uint32_t>(size_t(region.nx) * region.ny, 255));
        p.mode = mode;
        p.setMask(mask.get());
        p.setRegion(p.maskBounds);
        p.stops.setStopAt(0.4f, rgba(0.2f, 0.9f, 0.1f, 1));
        p.startX = 100, p.startY = 10, p.endX = 2500, p.endY = 50;
        FillAlgorithm::resetRandom();
        ASSERT_TRUE(p.render(target.get()));
        const std::vector<uint32_t> whole = fillRender(p, region.nx, region.ny);
        EXPECT_EQ(readPixels(target.get(), region), whole) << "mode " << mode;
    }
}

TEST(GradientFill, DitherRoundsUpByTheFractionWithIndependentNoise) {
    // One colour throughout: every dithered pixel is the colour's byte or the one below, up with the
    // probability of the lifted value's fraction, each channel and each pixel on its own.
    const float value[3] = {0.3f, 0.5019f, 0.0043f};
    GradientFillParams p;
    p.mode = 1;
    p.dither = true;
    p.setRegion(tile(0, 0, 512, 256));
    std::vector<GradientStop> stops{{rgba(value[0], value[1], value[2], 1), 0.0f},
                                    {rgba(value[0], value[1], value[2], 1), 1.0f}};
    p.stops = GradientStops(stops);
    p.startX = -1.0f;  // every pixel inside the ramp
    p.endX = 600.0f;
    const std::vector<uint32_t> got = fillRender(p, 512, 256);
    const double n = double(got.size());
    for (int c = 0; c < 3; ++c) {
        const uint32_t lifted = uint32_t(uint16_t(value[c] * 65535.0f)) + 127u;
        const uint32_t high = lifted >> 8;
        const double up = double((lifted & 255u) + 1u) / 256.0;
        double ups = 0, pairs = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const uint32_t v = (got[i] >> (8 * c)) & 255;
            ASSERT_TRUE(v == high || v + 1 == high) << "channel " << c << " value " << v;
            ups += v == high;
            // Neighbours rise together no more often than chance has it.
            const uint32_t next = (got[(i + 1) % got.size()] >> (8 * c)) & 255;
            pairs += (v == high) && (next == high);
        }
        const double sigma = std::sqrt(n * up * (1 - up));
        EXPECT_NEAR(ups, n * up, 5 * sigma + 1) << "channel " << c;
        EXPECT_NEAR(pairs, n * up * up, 5 * std::sqrt(n * up * up) + 1) << "channel " << c;
        EXPECT_EQ((got[0] >> 24) & 255, 255u);
    }
    // The same noise after a reset: a preview shows the pixels its commit paints.
    EXPECT_EQ(fillRender(p, 512, 256), got);
}

}  // namespace

TEST(GradientFill, ReplacedPagesMatchTheBlend) {
    // Over a paged layer, the whole pages an opaque fill covers under a full mask take the rendered rows
    // without a blend. Against the same fill blended into an in-memory copy of the layer: random opaque
    // and translucent fills over random pixels, through a mask full but for a few pixels of one page.
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        const bool opaque = round % 3 != 2;
        GradientFillParams p;
        const int32_t x0 = 3 + int32_t(rng() % 150), y0 = 2 + int32_t(rng() % 150);
        const int32_t width = 260 + int32_t(rng() % 200), height = 260 + int32_t(rng() % 150);
        randomGradient(p, rng, width, height, 400.0f, opaque);
        p.mode = 1 + round % 2;
        p.dither = round % 4 < 2;
        const ilTile region = tile(x0, y0, width, height);
        SmartRef mask = smartImage(1);
        std::vector<uint32_t> coverage(size_t(width) * height, 255);
        if (round % 2 == 0)
            coverage[size_t(200) * width + 200] = 17;  // one page left for the blend
        writePixels(mask.get(), region, coverage);
        p.setMask(mask.get());
        p.setRegion(p.maskBounds);
        const int32_t sizeX = x0 + width + 40, sizeY = y0 + height + 40;
        const ilTile all = tile(0, 0, sizeX, sizeY);
        const std::vector<uint32_t> before = randomPixels(rng, size_t(sizeX) * sizeY, 4);
        SmartRef layer = smartImage(4);
        writePixels(layer.get(), all, before);
        om::RefPtr<ilKVMemoryImg> memory(new ilKVMemoryImg(sizeX, sizeY, 1, 4, ilUChar, ilInterleaved));
        memory->validate();
        std::copy(before.begin(), before.end(), static_cast<uint32_t*>(memory->pixelData));
        FillAlgorithm::resetRandom();
        ASSERT_TRUE(p.render(layer.get()));
        FillAlgorithm::resetRandom();
        ASSERT_TRUE(p.render(memory.get()));
        const std::vector<uint32_t> got = readPixels(layer.get(), all);
        const auto* expected = static_cast<const uint32_t*>(memory->pixelData);
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, maxChannelDifference(got[i], expected[i]));
        EXPECT_EQ(worst, 0) << "round " << round << " opaque " << opaque;
    }
}
