// Resample filters: kinds and binding, constants and identity, edge modes, the cubic kernels.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Image/Resample/ResampleFilter.h"

namespace {

// A source of w x h pixels of bpp bytes at (x0, y0); asking for a pixel outside it is a fault.
class ArrayReader final : public ResamplePixelReader {
public:
    // The storage starts at 0, and tests count on that for the pixels they don't set. The product
    // w * h * bpp is taken in int32_t, so sizes must stay small.
    ArrayReader(int32_t w, int32_t h, int32_t bpp, int32_t x0 = 0, int32_t y0 = 0)
        : w_(w), h_(h), bpp_(bpp), x0_(x0), y0_(y0), data_(size_t(w * h * bpp)) {}

    // The failure is non-fatal, so a pointer to outside_ is handed back to let the filter finish.
    // A stray access counts in reads too. The origin is taken off before indexing: with a 9-wide,
    // 4-byte source at (-3, 2), pixel (-2, 3) lies at byte (1 * 9 + 1) * 4 = 40.
    const void* pixelAt(int32_t x, int32_t y) const override {
        ++reads;
        if (x < x0_ || x >= x0_ + w_ || y < y0_ || y >= y0_ + h_) {
            ADD_FAILURE() << "read outside the source at " << x << "," << y;
            return outside_;
        }
        return &data_[size_t(((y - y0_) * w_ + (x - x0_)) * bpp_)];
    }
    // Writes go through here in the same coordinates as pixelAt, but without a range check and
    // without counting in reads.
    uint8_t* at(int32_t x, int32_t y) { return &data_[size_t(((y - y0_) * w_ + (x - x0_)) * bpp_)]; }
    void fill(uint8_t value) { std::fill(data_.begin(), data_.end(), value); }
    // The same seed gives the same bytes on each run, so a failing position can be reproduced.
    void randomise(uint32_t seed) {
        std::mt19937 random(seed);
        for (uint8_t& b : data_)
            b = uint8_t(random());
    }
    // The bounds are half-open: x0 + w and y0 + h are the first column and row outside. The filter
    // holds this object's address, so the reader must outlive the binding.
    bool begin(ResampleFilter& f) const { return f.begin(this, x0_, y0_, x0_ + w_, y0_ + h_); }

    // Mutable because pixelAt is const; a test compares the count before and after a call to show
    // that no pixel was fetched.
    mutable int64_t reads = 0;

private:
    int32_t w_, h_, bpp_, x0_, y0_;
    std::vector<uint8_t> data_;
    // Four bytes, enough for the widest pixel these tests use.
    uint8_t outside_[4] = {0, 0, 0, 0};
};

// Releases the caller's reference of a created filter.
struct FilterRef {
    // Takes over the reference that the factory or clone() returns, without a retain of its own,
    // so refCount() still reads 1 afterwards.
    explicit FilterRef(ResampleFilter* f) : filter(f) {}
    ~FilterRef() {
        // A null pointer is wrapped before the test asserts on it, so the destructor has to accept
        // one.
        if (filter != nullptr)
            filter->release();
    }
    ResampleFilter* operator->() const { return filter; }
    ResampleFilter& operator*() const { return *filter; }
    ResampleFilter* filter;
};

uint8_t sample1(ResampleFilter& f, double u, double v) {
    // Preset to a value other than 0, so a filter that writes nothing can't pass for one that
    // wrote 0.
    uint8_t out = 77;
    f.sample1(out, u, v);
    return out;
}

std::array<uint8_t, 4> sample4(ResampleFilter& f, double u, double v) {
    uint32_t out = 0x77777777u;
    f.sample4(out, u, v);
    std::array<uint8_t, 4> bytes;
    // Copying the bytes keeps them in memory order, so results compare directly with source pixels
    // whatever the machine's byte order.
    std::memcpy(bytes.data(), &out, 4);
    return bytes;
}

// The cubic convolution kernel with parameter -0.75. It is 1 at 0 and 0 at distances 1, 2 and
// beyond; halfway between pixels the four weights are -0.09375, 0.59375, 0.59375, -0.09375, which
// sum to 1.
double keys(double x) {
    const double t = std::fabs(x);
    return t <= 1 ? 1.25 * t * t * t - 2.25 * t * t + 1 : t < 2 ? -0.75 * (t * t * t - 5 * t * t + 8 * t - 4) : 0;
}

TEST(ResampleFilters, FactoryKindsWindowsAndBinding) {
    struct Case {
        int32_t kind, windowX;
        bool windowFixed;
    };
    const Case cases[] = {{0, 1, true}, {1, 2, true}, {2, 4, true}, {3, 4, false}, {4, 1, false}};
    ArrayReader first(4, 4, 4), second(4, 4, 4);
    for (const Case& c : cases) {
        FilterRef f(createResampleFilter(c.kind, 2));
        ASSERT_NE(f.filter, nullptr);
        EXPECT_EQ(f->kind(), c.kind);
        EXPECT_EQ(f->edgeMode(), 2);
        EXPECT_EQ(f->refCount(), 1);
        EXPECT_EQ(f->windowX(), c.windowX);
        EXPECT_EQ(f->windowY(), c.windowX);
        // A kind with a fixed window refuses the call and keeps its size; the others take 6 x 7.
        EXPECT_EQ(f->setWindow(6, 7), !c.windowFixed) << c.kind;
        EXPECT_EQ(f->windowX(), c.windowFixed ? c.windowX : 6);

        // Before any begin there is nothing to end, and a null reader is refused without binding,
        // or the begin that follows would fail.
        EXPECT_FALSE(f->end());
        EXPECT_FALSE(f->begin(nullptr, 0, 0, 4, 4));
        EXPECT_TRUE(first.begin(*f));
        EXPECT_FALSE(second.begin(*f));  // a second begin keeps the first reader
        EXPECT_EQ(f->reader(), &first);
        EXPECT_TRUE(f->isBound());
        EXPECT_TRUE(f->end());
        EXPECT_FALSE(f->end());
    }
    // The valid kinds run from 0 to 4; these two are the nearest values outside.
    EXPECT_EQ(createResampleFilter(5, 0), nullptr);
    EXPECT_EQ(createResampleFilter(-1, 0), nullptr);

    // An unknown edge mode is kept but leaves the rule as it was (clamp here).
    FilterRef nearest(createResampleFilter(0, 1));
    nearest->setEdgeMode(9);
    EXPECT_EQ(nearest->edgeMode(), 9);
    ArrayReader one(2, 1, 1);
    one.at(0, 0)[0] = 50;
    one.begin(*nearest);
    // Clamping reads column 0, which holds 50. Wrapping would take column -3 to column 1 and the
    // zero rule would read nothing; both would give 0.
    EXPECT_EQ(sample1(*nearest, -3.0, 0.5), 50);
}

TEST(ResampleFilters, EveryFilterReproducesAConstantImage) {
    // Clamp mode makes the image constant beyond its edges too, so every position must give the constant.
    struct Case {
        int32_t kind, window;
    };
    // Window 0 leaves the filter at its default size.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 4}, {3, 5}, {3, 6}, {3, 9}, {3, 12}, {3, 19}};
    std::mt19937 random(3);
    // The range reaches 5 pixels past the 20 x 20 source on each side, so whole windows can fall
    // outside it.
    std::uniform_real_distribution<double> position(-5.0, 25.0);
    for (const uint8_t value : {uint8_t(0), uint8_t(1), uint8_t(128), uint8_t(254), uint8_t(255)}) {
        ArrayReader mask(20, 20, 1), colour(20, 20, 4);
        mask.fill(value);
        colour.fill(value);
        for (const Case& c : cases) {
            FilterRef f(createResampleFilter(c.kind, ResampleFilter::kEdgeClamp));
            if (c.window != 0)
                f->setWindow(c.window, c.window);
            for (int i = 0; i < 200; ++i) {
                const double u = position(random), v = position(random);
                // A bound filter refuses another begin, so each reader needs its end() before the
                // next one is bound.
                mask.begin(*f);
                ASSERT_EQ(sample1(*f, u, v), value) << c.kind << " window " << c.window << " at " << u << "," << v;
                f->end();
                colour.begin(*f);
                const std::array<uint8_t, 4> expected{value, value, value, value};
                ASSERT_EQ(sample4(*f, u, v), expected) << c.kind << " window " << c.window;
                f->end();
            }
        }
    }

    // The solid filter ignores the source: green with full alpha, and its low byte.
    FilterRef solid(createResampleFilter(4, 0));
    // No begin comes first: this kind answers without a bound reader.
    EXPECT_EQ(sample4(*solid, 3.0, -9.0), (std::array<uint8_t, 4>{0x00, 0xff, 0x00, 0xff}));
    EXPECT_EQ(sample1(*solid, 3.0, -9.0), 0x00);
}

TEST(ResampleFilters, PixelCentresReturnTheSourceExactly) {
    ArrayReader mask(9, 7, 1, -3, 2), colour(9, 7, 4, -3, 2);
    mask.randomise(1);
    colour.randomise(2);
    for (const int32_t kind : {0, 1, 2, 3}) {
        // Edge pixels have taps outside the source that read as 0. They must not darken the
        // result, and don't, because the kernels weigh a tap at a whole-pixel distance from a
        // centre as 0.
        FilterRef f(createResampleFilter(kind, ResampleFilter::kEdgeZero));
        for (int32_t y = 2; y < 9; ++y)
            for (int32_t x = -3; x < 6; ++x) {
                mask.begin(*f);
                ASSERT_EQ(sample1(*f, x + 0.5, y + 0.5), mask.at(x, y)[0]) << kind << " " << x << "," << y;
                f->end();
                colour.begin(*f);
                std::array<uint8_t, 4> expected;
                std::memcpy(expected.data(), colour.at(x, y), 4);
                ASSERT_EQ(sample4(*f, x + 0.5, y + 0.5), expected) << kind;
                f->end();
            }
    }
}

TEST(ResampleFilters, BilinearHalfwayBetweenBlackAndWhite) {
    ArrayReader mask(2, 1, 1), colour(2, 1, 4);
    mask.at(1, 0)[0] = 255;
    std::memset(colour.at(1, 0), 255, 4);
    FilterRef f(createResampleFilter(1, ResampleFilter::kEdgeClamp));
    mask.begin(*f);
    EXPECT_EQ(sample1(*f, 1.0, 0.5), 126);  // wx = 127: (255 x 127) >> 8
    f->end();
    colour.begin(*f);
    EXPECT_EQ(sample4(*f, 1.0, 0.5), (std::array<uint8_t, 4>{126, 126, 126, 126}));
}

TEST(ResampleFilters, EdgeModesDecideWhatLiesBeyondTheSource) {
    // Ten columns 10, 20, ..., 100 in one row.
    ArrayReader row(10, 1, 1);
    for (int32_t x = 0; x < 10; ++x)
        row.at(x, 0)[0] = uint8_t(10 * (x + 1));
    struct Case {
        int32_t kind, mode;
        double u, v;
        // For a blend with the zero border the test pins the range, not the rounding of the
        // weights.
        int32_t expected;  // -1: strictly between 0 and the border pixel
    };
    // Wrapping must hold for negative columns several widths away: -25.5 falls in column -26,
    // which wraps to column 4 and gives 50. At u = -9.0 even the four-tap windows lie wholly
    // outside, so clamping gives the border's 10 and the zero rule gives 0.
    const Case cases[] = {
        {0, 0, -0.5, 0.5, 0},    {0, 1, -0.5, 0.5, 10},   {0, 2, -0.5, 0.5, 100},  // column -1
        {0, 2, 10.5, 0.5, 10},   {0, 2, 3.5, -0.5, 40},   {0, 2, -10.5, 0.5, 100},  // wraps in y too
        {0, 2, -25.5, 0.5, 50},  {0, 0, 3.5, 1.5, 0},     {0, 1, 3.5, 7.5, 40},
        {1, 0, 0.0, 0.5, -1},    {1, 1, 0.0, 0.5, 10},    {1, 0, 0.5, 0.0, -1},
        {1, 1, -9.0, 0.5, 10},   {2, 1, -9.0, 0.5, 10},   {3, 1, -9.0, 0.5, 10},
        {1, 0, -9.0, 0.5, 0},    {2, 0, -9.0, 0.5, 0},    {3, 0, -9.0, 0.5, 0},
    };
    for (const Case& c : cases) {
        FilterRef f(createResampleFilter(c.kind, c.mode));
        row.begin(*f);
        // Widened so that a failure prints a number rather than a character.
        const int32_t out = sample1(*f, c.u, c.v);
        if (c.expected < 0) {
            EXPECT_GT(out, 0) << c.kind << " mode " << c.mode << " at " << c.u;
            EXPECT_LT(out, 10) << c.kind << " mode " << c.mode << " at " << c.u;
        } else {
            EXPECT_EQ(out, c.expected) << c.kind << " mode " << c.mode << " at " << c.u << "," << c.v;
        }
    }
}

TEST(ResampleFilters, PositionsFarOutsideOrUndefinedReadNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 3e9 is past the int32_t range while its y is valid, so one bad coordinate has to be enough;
    // NaN is tried on each axis.
    const double positions[][2] = {{nan, 0.5}, {0.5, nan}, {1e300, 0.5}, {-1e300, -1e300}, {3e9, 2.5}};
    ArrayReader colour(4, 4, 4);
    colour.fill(200);
    for (const int32_t kind : {0, 1, 2, 3})
        for (const auto& p : positions) {
            FilterRef f(createResampleFilter(kind, ResampleFilter::kEdgeZero));
            colour.begin(*f);
            EXPECT_EQ(sample4(*f, p[0], p[1]), (std::array<uint8_t, 4>{0, 0, 0, 0})) << kind;
        }

    // An empty source has no border to clamp to and nothing to wrap to: every tap reads as 0.
    for (const int32_t mode : {1, 2}) {
        FilterRef f(createResampleFilter(2, mode));
        // An empty rectangle is a valid binding. The position still lies inside the reader's own 4
        // x 4 pixels, so a wrong fetch would raise no failure there; the read count and the value
        // 200 would show it.
        ASSERT_TRUE(f->begin(&colour, 3, 0, 3, 4));
        const int64_t reads = colour.reads;
        EXPECT_EQ(sample4(*f, 3.5, 1.5), (std::array<uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(colour.reads, reads);
    }
}

TEST(ResampleFilters, BicubicClampsOvershootAtHardEdges) {
    // Columns 0..4 are 0, 5..9 are 255: the kernel's negative lobes overshoot on both sides.
    ArrayReader step(10, 1, 1);
    for (int32_t x = 5; x < 10; ++x)
        step.at(x, 0)[0] = 255;
    FilterRef f(createResampleFilter(2, ResampleFilter::kEdgeClamp));
    step.begin(*f);
    // The taps are columns 4 to 7 and only column 4 is dark: 0.59375 + 0.59375 - 0.09375 =
    // 1.09375.
    EXPECT_EQ(sample1(*f, 6.0, 0.5), 255);  // 1.09375 x 255 before clamping
    EXPECT_EQ(sample1(*f, 4.0, 0.5), 0);    // -0.09375 x 255
    const uint8_t middle = sample1(*f, 5.0, 0.5);
    EXPECT_EQ(middle, 127);  // symmetric weights: half of 255, truncated
}

TEST(ResampleFilters, LanczosWithAFourByFourWindowIsBicubic) {
    ArrayReader mask(12, 12, 1), colour(12, 12, 4);
    mask.randomise(5);
    colour.randomise(6);
    FilterRef bicubic(createResampleFilter(2, ResampleFilter::kEdgeZero));
    FilterRef lanczos(createResampleFilter(3, ResampleFilter::kEdgeZero));
    ASSERT_TRUE(lanczos->setWindow(1, 3));  // raised to 4 x 4
    EXPECT_EQ(lanczos->windowX(), 4);
    // The cast relies on kind 3 being a LanczosFilter. A start of -1 puts the four taps at offsets
    // -1 to 2, as in the bicubic filter.
    EXPECT_EQ(static_cast<LanczosFilter&>(*lanczos).startX(), -1);
    EXPECT_EQ(static_cast<LanczosFilter&>(*lanczos).scaleX(), 1.0);
    // The steps are exact in binary and visit fractions in eighths across and quarters down,
    // running past the source on each side.
    for (double v = -1.0; v < 13.0; v += 0.75)
        for (double u = -1.0; u < 13.0; u += 0.625) {
            // One reader can serve two filters at once; the binding belongs to the filter.
            mask.begin(*bicubic), mask.begin(*lanczos);
            ASSERT_EQ(sample1(*lanczos, u, v), sample1(*bicubic, u, v)) << u << "," << v;
            bicubic->end(), lanczos->end();
            colour.begin(*bicubic), colour.begin(*lanczos);
            ASSERT_EQ(sample4(*lanczos, u, v), sample4(*bicubic, u, v)) << u << "," << v;
            bicubic->end(), lanczos->end();
        }
}

TEST(ResampleFilters, LanczosStretchesTheKernelOverItsWindow) {
    struct Case {
        int32_t window, start;
        double scale;
    };
    // In these cases the start is -((window - 1) / 2) in whole numbers, and the scale is 5 over
    // the window, with an even window counted as one larger: 8 gives -3 and 5/9.
    const Case cases[] = {{5, -2, 1.0}, {8, -3, 5.0 / 9}, {9, -4, 5.0 / 9}, {19, -9, 5.0 / 19}};
    // One bright pixel at (10, 10): the response at distance d follows K(d x scale), normalised by the
    // weight total of the window.
    ArrayReader impulse(21, 21, 1);
    impulse.at(10, 10)[0] = 255;
    for (const Case& c : cases) {
        auto* lanczos = new LanczosFilter(ResampleFilter::kEdgeZero);
        FilterRef hold(lanczos);
        lanczos->retain();
        ASSERT_TRUE(lanczos->setWindow(c.window, c.window));
        EXPECT_EQ(lanczos->startX(), c.start);
        EXPECT_DOUBLE_EQ(lanczos->scaleY(), c.scale);
        impulse.begin(*lanczos);
        for (int32_t d = 0; d <= 3; ++d) {
            // The total is squared below because both axes are normalised. For window 9 it is
            // about 1.797, so distance 0 gives 255 / 1.797² ≈ 79 and distance 1 about 41, while
            // distance 2 is negative and becomes 0.
            double total = 0;
            for (int32_t k = 0; k < c.window; ++k)
                total += keys((c.start + k) * c.scale);
            // The negative lobe is clamped to 0.
            const double expected = std::max(0.0, 255.0 * keys(d * c.scale) * keys(0) / (total * total));
            EXPECT_NEAR(sample1(*lanczos, 10.5 + d, 10.5), expected, 1.0) << c.window << " d " << d;
        }
    }
    LanczosFilter lanczos;
    // A window over the limit on one axis is refused whole, and the default of 4 stays.
    EXPECT_FALSE(lanczos.setWindow(LanczosFilter::kMaxWindow + 1, 4));
    EXPECT_EQ(lanczos.windowX(), 4);
}

TEST(ResampleFilters, LanczosClonesCarryTheBindingWithTheirOwnCaches) {
    ArrayReader colour(30, 30, 4);
    colour.randomise(9);
    FilterRef lanczos(createResampleFilter(3, ResampleFilter::kEdgeWrap));
    // Different sizes per axis, so a clone that mixed them up would show.
    lanczos->setWindow(9, 7);
    // Bound before cloning, since the clone has to take over the binding as well as the settings.
    colour.begin(*lanczos);
    FilterRef copy(lanczos->clone());
    ASSERT_NE(copy.filter, nullptr);
    EXPECT_NE(copy.filter, lanczos.filter);
    EXPECT_EQ(copy->refCount(), 1);
    EXPECT_EQ(copy->kind(), 3);
    EXPECT_EQ(copy->edgeMode(), 2);
    EXPECT_EQ(copy->windowX(), 9);
    EXPECT_EQ(copy->windowY(), 7);
    EXPECT_TRUE(copy->isBound());
    EXPECT_EQ(copy->reader(), &colour);
    // The positions run past both sides of the 30-pixel source, so the copied wrap rule is
    // exercised too. Sampling the two in turn would show caches that disturb each other.
    for (double u = -3.0; u < 33.0; u += 1.7)
        EXPECT_EQ(sample4(*copy, u, 0.3 * u), sample4(*lanczos, u, 0.3 * u));

    // The sharing kinds answer no clone.
    for (const int32_t kind : {0, 1, 2, 4}) {
        FilterRef f(createResampleFilter(kind, 0));
        EXPECT_EQ(f->clone(), nullptr);
    }
}

}  // namespace
