// The generic blender's row drivers: entry choice, row splitting, merging, skipping, alpha handling,
// 16-bit and 8-bit destinations, and the blend modes on memory and paged images.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BlendRows.h"
#include "BrushRendering/BasicBlendModes.h"
#include "BrushRendering/BlenderFactory.h"
#include "TestPixels.h"
#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/WorkerPool.h"
#include "FakePagedImage.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

using npc::GenericBlender;
using MemRef = om::RefPtr<ilKVMemoryImg>;

// Makes a w × h byte image filled with one value. Four channels take fill as a whole 32-bit word;
// otherwise just its low byte goes to w × h bytes, which covers a one-channel image. The returned
// reference owns the image, so the raw pointers from pixels32() and pixels8() need it to stay
// alive.
MemRef memoryImage(int w, int h, int channels, uint32_t fill = 0) {
    MemRef image(new ilKVMemoryImg(w, h, 1, channels, ilUChar, ilInterleaved));
    image->validate();
    if (channels == 4) {
        auto* p = static_cast<uint32_t*>(image->pixelData);
        std::fill(p, p + static_cast<std::size_t>(w) * h, fill);
    } else {
        std::memset(image->pixelData, static_cast<int>(fill & 0xFF), static_cast<std::size_t>(w) * h);
    }
    return image;
}
uint32_t* pixels32(ilKVMemoryImg* image) {
    return static_cast<uint32_t*>(image->pixelData);
}
uint8_t* pixels8(ilKVMemoryImg* image) {
    return static_cast<uint8_t*>(image->pixelData);
}


// Logs every kernel call as "entry:count" (a for the aligned entries) and what it saw.
class RecordingBlender : public GenericBlender {
public:
    // Inside a constructor the virtual call reaches this class's own override, and readsSource8
    // already has its initial value, because members are initialised before the body runs.
    RecordingBlender() { install_kernels(true); }
    void install_kernels(bool vector_allowed) override {
        // The base call comes first so that it cannot overwrite the recording entries. The lambdas
        // capture nothing and find their blender through the b argument. None of them writes a
        // pixel, so whatever changes in a destination during a recorded blend comes from the row
        // driver.
        GenericBlender::install_kernels(vector_allowed);
        m_kernels.blend_row = [](const GenericBlender& b, uint32_t* d, const uint32_t*, std::size_t n) {
            self(b).log("row", n, d);
        };
        m_kernels.blend_row_aligned = [](const GenericBlender& b, uint32_t* d, const uint32_t*, std::size_t n) {
            self(b).log("row-a", n, d);
        };
        m_kernels.blend_row_masked = [](const GenericBlender& b, uint32_t* d, const uint32_t*, const uint8_t* m,
                                        std::size_t n) { self(b).log("masked", n, d, m); };
        m_kernels.blend_row_masked_aligned = [](const GenericBlender& b, uint32_t* d, const uint32_t*,
                                                const uint8_t* m,
                                                std::size_t n) { self(b).log("masked-a", n, d, m); };
        m_kernels.blend_row_8 = [](const GenericBlender& b, uint8_t*, const uint8_t*, std::size_t n) {
            self(b).log("row8", n, nullptr);
        };
        m_kernels.row_8_reads_source = readsSource8;
    }
    // Adds one kernel call to the log, under a lock because a large blend may run on several
    // threads. d and m are read at call time, so firstDst and firstMask hold the first pixel and
    // mask byte as the kernel received them. Their indices do not match those of calls: an 8-bit
    // entry adds a call but no pixel, and an unmasked entry adds no mask byte.
    void log(const char* entry, std::size_t n, const uint32_t* d, const uint8_t* m = nullptr) {
        std::lock_guard lock(mutex);
        calls.push_back(std::string(entry) + ":" + std::to_string(n));
        if (d != nullptr) {
            firstDst.push_back(*d);
        }
        if (m != nullptr) {
            firstMask.push_back(*m);
        }
    }
    // The kernels get a const blender but have to write the log. The downcast holds because these
    // lambdas are installed only in a RecordingBlender's table, and the const_cast because the
    // tests create their blenders as non-const objects.
    static RecordingBlender& self(const GenericBlender& b) {
        return const_cast<RecordingBlender&>(static_cast<const RecordingBlender&>(b));
    }
    void setReadsSource8(bool on) {
        readsSource8 = on;
        // The table holds a copy of the flag, so it is built again for a change to take effect.
        install_kernels(true);
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<uint32_t> firstDst;
    std::vector<uint8_t> firstMask;
    bool readsSource8 = false;
};

using Calls = std::vector<std::string>;

TEST(GenericBlender, RowsAreCutAtSixteenByteBoundaries) {
    MemRef dst = memoryImage(64, 4, 4);
    // The cut depends on the address, so an aligned image start lets x alone decide it. For x = 1
    // and n = 10, three pixels reach the boundary at x = 4, four fill the aligned part up to x =
    // 7, and three remain. With x = 3 the single pixel ends on the boundary and leaves nothing for
    // the aligned entry.
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(dst->pixelData) % 16, 0u);
    const struct {
        int x, n;
        Calls calls;
    } cases[] = {
        {1, 10, {"row:3", "row-a:4", "row:3"}},  // starts 4 bytes after a boundary
        {1, 2, {"row:2"}},                       // reaches no boundary: all head
        {0, 8, {"row-a:8"}},
        {4, 5, {"row-a:4", "row:1"}},
        {3, 1, {"row:1"}},
    };
    for (const auto& c : cases) {
        RecordingBlender b;
        b.set_output(dst.get(), 0, 0);
        b.blend_rect(ilTile{c.x, 0, 0, c.n, 1, 1});
        EXPECT_EQ(b.calls, c.calls) << "x " << c.x << " n " << c.n;
    }
}

TEST(GenericBlender, MasksAndOpacityChooseTheEntries) {
    MemRef dst = memoryImage(8, 2, 4, 0x11223344);
    MemRef src = memoryImage(8, 2, 4, 0xFF0000FF);
    MemRef mask = memoryImage(8, 2, 1, 0x80);
    {
        // Opacity 1, no mask: the unmasked entries; a whole-width source merges the piece into one run.
        RecordingBlender b;
        b.set_output(dst.get(), 0, 0);
        b.set_source(src.get(), 0, 0, false);
        b.blend_rect(ilTile{0, 0, 0, 8, 2, 1});
        EXPECT_EQ(b.calls, (Calls{"row-a:16"}));
    }
    {
        // Opacity 0.5, no mask: the masked entries over the constant mask 0xFF, never merged.
        RecordingBlender b;
        b.set_output(dst.get(), 0, 0);
        b.set_source(src.get(), 0, 0, false);
        b.set_opacity(0.5f);
        b.blend_rect(ilTile{0, 0, 0, 8, 2, 1});
        EXPECT_EQ(b.calls, (Calls{"masked-a:8", "masked-a:8"}));
        EXPECT_EQ(b.firstMask, (std::vector<uint8_t>{0xFF, 0xFF}));
    }
    {
        // A mask image selects the masked entries even at opacity 1. It is as wide as the box,
        // like the source, so both rows still form one run and a single first mask byte is logged.
        RecordingBlender b;
        b.set_output(dst.get(), 0, 0);
        b.set_source(src.get(), 0, 0, false);
        b.set_mask(mask.get(), 0, 0, false);
        b.blend_rect(ilTile{0, 0, 0, 8, 2, 1});
        EXPECT_EQ(b.calls, (Calls{"masked-a:16"}));
        EXPECT_EQ(b.firstMask, (std::vector<uint8_t>{0x80}));
    }
}

TEST(GenericBlender, EmptyPiecesAreSkippedUnlessTheModeMustRun) {
    MemRef dst = memoryImage(8, 1, 4, 0x80808080);
    const ilTile box{0, 0, 0, 8, 1, 1};
    {
        RecordingBlender b;
        b.set_output(dst.get(), 0, 0);
        b.set_colour(0);
        b.blend_rect(box);
        EXPECT_TRUE(b.calls.empty()) << "no source and a zero colour";
        // Each step removes the previous reason for skipping before it adds its own, so every
        // empty log has one cause. The log is never cleared, so the single entry at the end also
        // shows that nothing ran earlier. The constant mask comes into play only because the
        // opacity is then 0.5.
        b.set_colour(0xFF000000);
        b.set_opacity(0.0f);
        b.blend_rect(box);
        EXPECT_TRUE(b.calls.empty()) << "opacity 0";
        b.set_opacity(0.5f);
        b.set_mask_value(0);
        b.blend_rect(box);
        EXPECT_TRUE(b.calls.empty()) << "constant mask 0";
        b.set_mask_value(1);
        b.blend_rect(box);
        EXPECT_EQ(b.calls, (Calls{"masked-a:8"}));
    }
    // Replace runs with skipping off: a transparent constant colour clears the destination.
    npc::ReplaceBlender replace(dst.get(), 0, 0);
    replace.set_colour(0);
    replace.blend_rect(box);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(pixels32(dst.get())[i], 0u);
    }
}

// Opacity 0 leaves every destination bit for bit, in every mode, also those that run their kernels
// with skipping off: 32-bit and 16-bit destinations, through a mask image and the constant mask, plain
// and vector kernels.
TEST(GenericBlender, ZeroOpacityLeavesEveryDestination) {
    std::mt19937 rng(41);
    // 21 is not a multiple of four, so groups of four pixels alone cannot cover a row.
    constexpr int kW = 21, kH = 2;
    const ilTile box{0, 0, 0, kW, kH, 1};
    for (int mode = 0; mode <= 100; ++mode) {
        if (!npc::IsBlendModeSupported(mode)) {
            continue;
        }
        auto b = makeBlender(mode);
        const bool pickup = mode == 26 || mode == 27 || mode == 29;
        for (const bool vector : {false, true}) {
            b->install_kernels(vector);
            b->set_opacity(0.0f);
            for (const bool masked : {false, true}) {
                const char* how = vector ? (masked ? " vector masked" : " vector") : (masked ? " plain masked" : " plain");
                const BlendImages in = randomImages(rng, kW, kH, masked);
                EXPECT_EQ(blendImages(*b, in, box), in.dst) << "mode " << mode << how;
                const Images16 in16 = randomImages16(rng, kW, kH, masked);
                const Planes out = blend16(*b, in16, box, pickup);
                EXPECT_EQ(out.hi, in16.planes.hi) << "mode " << mode << how << " 16-bit";
                EXPECT_EQ(out.lo, in16.planes.lo) << "mode " << mode << how << " 16-bit";
            }
        }
    }
}

// The same where a positive opacity and mask give a 16-bit coverage of 0 (m × op16 below 256): Normal,
// Replace, Smudge and Paint leave the destination pair.
TEST(GenericBlender, ZeroSixteenBitCoverageLeavesTheDestination) {
    std::mt19937 rng(43);
    constexpr int kW = 21, kH = 2;
    const ilTile box{0, 0, 0, kW, kH, 1};
    for (const int mode : {0, 24, 27, 30}) {
        auto b = makeBlender(mode);
        for (const bool vector : {false, true}) {
            b->install_kernels(vector);
            // The setter multiplies by 65535 and truncates, so 1.5 / 65535 becomes 1 with room for
            // float rounding on both sides. The largest product with a mask byte is then 255 × 1,
            // and 255 >> 8 is 0, so the coverage is 0 over the whole image.
            b->set_opacity(1.5f / 65535.0f);
            // An opacity16 of 0 would let the test pass through the zero-opacity rule instead of
            // the coverage rule meant here.
            ASSERT_EQ(b->opacity16(), 1);
            const Images16 in = randomImages16(rng, kW, kH, true);
            const Planes out = blend16(*b, in, box, mode == 27);
            EXPECT_EQ(out.hi, in.planes.hi) << "mode " << mode << (vector ? " vector" : " plain");
            EXPECT_EQ(out.lo, in.planes.lo) << "mode " << mode << (vector ? " vector" : " plain");
        }
    }
}

TEST(GenericBlender, SettersQuantiseAndResetRestoresTheDefaults) {
    npc::NormalBlender b;
    const struct {
        float in, stored;
        int32_t integer;
    } cases[] = {{1.5f, 1.0f, 65535}, {-1.0f, 0.0f, 0}, {0.5f, 0.5f, 32767}, {1.0f, 1.0f, 65535}};
    for (const auto& c : cases) {
        b.set_opacity(c.in);
        EXPECT_EQ(b.opacity(), c.stored);
        EXPECT_EQ(b.opacity16(), c.integer);
        b.set_factor1(c.in);
        EXPECT_EQ(b.factor(1), c.stored);
        EXPECT_EQ(b.factor1_16(), c.integer);
    }
    MemRef dst = memoryImage(4, 4, 4);
    MemRef other = memoryImage(4, 4, 4);
    MemRef mask = memoryImage(4, 4, 1);
    // The offset and the values below differ from the defaults, so a field that reset() wrongly
    // keeps or wrongly clears shows up.
    b.set_output(dst.get(), 3, 4);
    b.set_source(other.get(), 0, 0, false);
    b.set_mask(mask.get(), 0, 0, false);
    b.set_alpha_image(mask.get(), 0, 0, false);
    b.set_opacity(0.25f);
    b.set_factor1(0.75f);
    b.set_factor2(0.125f);
    b.set_colour(0x12345678);
    b.set_mask_value(9);
    b.set_preserve_alpha(true);
    b.reset();
    EXPECT_EQ(b.input(0).image.get(), dst.get());
    EXPECT_EQ(b.input(0).x, 3);
    EXPECT_EQ(b.input(0).y, 4);
    EXPECT_EQ(b.input_count(), GenericBlender::kInputCount);
    for (int slot = 1; slot < GenericBlender::kInputCount; ++slot) {
        EXPECT_EQ(b.input(slot).image.get(), nullptr) << slot;
    }
    EXPECT_EQ(b.opacity(), 1.0f);
    EXPECT_EQ(b.source_step(), 0);
    EXPECT_EQ(b.mask_step(), 0);
    EXPECT_EQ(b.colour(), 0xFF000000u);
    EXPECT_EQ(b.mask_value(), 0xFF);
    EXPECT_EQ(b.factor(1), 0.75f);
    EXPECT_EQ(b.factor2_16(), static_cast<int32_t>(0.125f * 65535));
    EXPECT_TRUE(b.preserve_alpha());
}

TEST(GenericBlender, AlphaImageAndPreservedAlpha) {
    {
        // A pixel of alpha 0 becomes opaque black for the kernel; afterwards the alpha image's value
        // is applied, so a colourless pixel becomes v << 24.
        MemRef dst = memoryImage(4, 1, 4, 0x00112233);
        MemRef alpha = memoryImage(4, 1, 1, 0x40);
        // The recording kernels write nothing, so the final pixels show the driver's own two
        // steps: the colour 0x112233 goes with the zero alpha before the kernel runs, and the
        // black that is left takes alpha 0x40 afterwards.
        RecordingBlender b;
        b.set_output(dst.get(), 0, 0);
        b.set_alpha_image(alpha.get(), 0, 0, false);
        b.blend_rect(ilTile{0, 0, 0, 4, 1, 1});
        EXPECT_EQ(b.firstDst, (std::vector<uint32_t>{0xFF000000u}));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pixels32(dst.get())[i], 0x40000000u);
        }
    }
    {
        // Preserved alpha: Normal paints opaque red, the alpha stays and the colour is rescaled to it.
        MemRef dst = memoryImage(8, 1, 4, 0x80402010);
        // Normal at opacity 1 gives 0xFF0000FF. Going back to the old alpha 0x80 scales red to 255
        // × 128 / 255 = 128, hence 0x80000080. Red left at 0xFF would exceed its alpha, which a
        // premultiplied colour may not do.
        npc::NormalBlender b(dst.get(), 0, 0);
        b.set_colour(0xFF0000FF);
        b.set_preserve_alpha(true);
        b.blend_rect(ilTile{0, 0, 0, 8, 1, 1});
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(pixels32(dst.get())[i], 0x80000080u);
        }
        // The plain routines: set_alpha caps each colour at the new alpha.
        uint32_t p[2] = {0x80402010, 0};
        // 0x20 × 255 / 128 = 63.75 gives 0x3F, and 0x10 gives 31.875, so 0x1F. The second pixel
        // has alpha 0 and therefore no ratio to scale by; it becomes black at the new alpha.
        GenericBlender::set_alpha(p, 0xFF, 2);
        EXPECT_EQ(p[0], 0xFF7F3F1Fu);  // truncated: 0x40 × 255 / 128 = 127.5
        EXPECT_EQ(p[1], 0xFF000000u);
    }
}

// Runs the same random images through each blender and compares every pixel with the one-pixel
// function of its mode. start keeps the original destination, because a blend overwrites its input
// and the expected value still needs it. The expected functions read src and mask through
// pointers, so both images have to outlive the cases.
TEST(GenericBlender, ModesOnMemoryImagesMatchTheirFormulas) {
    std::mt19937 rng(11);
    const int w = 37, h = 5;
    MemRef src = memoryImage(w, h, 4);
    MemRef mask = memoryImage(w, h, 1);
    std::vector<uint32_t> start(w * h);
    for (int i = 0; i < w * h; ++i) {
        pixels32(src.get())[i] = randomPixel(rng);
        pixels8(mask.get())[i] = static_cast<uint8_t>(rng());
        start[i] = randomPixel(rng);
    }
    const uint32_t* s = pixels32(src.get());
    const uint8_t* m = pixels8(mask.get());
    struct Case {
        const char* name;
        std::shared_ptr<GenericBlender> blender;
        bool masked;
        float opacity;
        std::function<uint32_t(int)> expected;
    };
    auto solid = std::make_shared<npc::SolidColorPaintBlender>();
    solid->set_alpha_limit(0.5f);
    auto paint = std::make_shared<npc::PaintBlender>();
    paint->set_alpha_limit(0.75f);
    // 0.75 × 65535 = 49151.25, truncated to 49151. The literals in the table follow the same rule:
    // opacity 0.7 gives 45874, and 0.5 gives 32767.
    const uint32_t paintL = static_cast<uint32_t>(0.75f * 65535);
    const Case cases[] = {
        {"normal", std::make_shared<npc::NormalBlender>(), false, 1.0f,
         [&](int i) { return npc::pixel::normal(s[i], start[i]); }},
        {"normal masked", std::make_shared<npc::NormalBlender>(), true, 0.7f,
         [&](int i) { return npc::pixel::normal_masked(s[i], start[i], m[i], 45874); }},
        {"normal half", std::make_shared<npc::NormalBlender>(), false, 0.5f,
         [&](int i) { return npc::pixel::normal_masked(s[i], start[i], 255, 32767); }},
        {"replace", std::make_shared<npc::ReplaceBlender>(), false, 1.0f, [&](int i) { return s[i]; }},
        {"replace masked", std::make_shared<npc::ReplaceBlender>(), true, 1.0f,
         [&](int i) { return npc::pixel::replace_masked(s[i], start[i], m[i], 65535); }},
        {"paint masked", paint, true, 1.0f,
         [&](int i) { return npc::pixel::paint_masked(s[i], start[i], m[i], 65535, paintL); }},
        {"paint unmasked draws nothing", std::make_shared<npc::PaintBlender>(), false, 1.0f,
         [&](int i) { return start[i]; }},
        {"solid", solid, false, 1.0f, [&](int i) { return npc::pixel::solid_color_paint(s[i], start[i], 32767); }},
        {"solid masked", solid, true, 1.0f,
         [&](int i) {
             return npc::pixel::solid_color_paint_masked(s[i], start[i], m[i], 65535,
                                                         npc::pixel::solid_color_target_scale(32767));
         }},
    };
    // Every input is set again for each case because solid serves two of them: without the
    // explicit null mask and opacity, a case would depend on what an earlier one left in its
    // blender.
    for (const Case& c : cases) {
        MemRef dst = memoryImage(w, h, 4);
        std::copy(start.begin(), start.end(), pixels32(dst.get()));
        c.blender->install_kernels(false);  // the formulas are those of the plain kernels
        c.blender->set_output(dst.get(), 0, 0);
        c.blender->set_source(src.get(), 0, 0, false);
        c.blender->set_mask(c.masked ? mask.get() : nullptr, 0, 0, false);
        c.blender->set_opacity(c.opacity);
        c.blender->blend_rect(ilTile{0, 0, 0, w, h, 1});
        for (int i = 0; i < w * h; ++i) {
            ASSERT_EQ(pixels32(dst.get())[i], c.expected(i)) << c.name << " pixel " << i;
        }
    }
}

// Each channel's 16-bit value is split over two images, high bytes in hi and low bytes in lo, so
// 0x12 and 0x34 together mean 0x1234. The opacity stays at its default of 1, which is the 65535
// handed to the formulas. Both planes are compared, since a difference of one unit may show in the
// low byte alone.
TEST(GenericBlender, SixteenBitDestinations) {
    std::mt19937 rng(5);
    const int w = 21, h = 3;
    MemRef src = memoryImage(w, h, 4);
    MemRef mask = memoryImage(w, h, 1);
    MemRef hi = memoryImage(w, h, 4);
    MemRef lo = memoryImage(w, h, 4);
    std::vector<uint32_t> startHi(w * h), startLo(w * h);
    for (int i = 0; i < w * h; ++i) {
        pixels32(src.get())[i] = randomPixel(rng);
        pixels8(mask.get())[i] = static_cast<uint8_t>(rng());
        startHi[i] = randomPixel(rng);
        startLo[i] = static_cast<uint32_t>(rng());
    }
    for (const int mode : {0, 24, 30, 32}) {
        std::shared_ptr<GenericBlender> b;
        // h2 and l2 come in as the destination pair and go out as the result, so the comparison
        // loop passes copies and the start values survive for the next mode.
        std::function<void(uint32_t, uint32_t&, uint32_t&, uint8_t)> f;
        switch (mode) {
            case 0:
                b = std::make_shared<npc::NormalBlender>();
                f = [](uint32_t s, uint32_t& h2, uint32_t& l2, uint8_t m) {
                    npc::pixel::normal_16_masked(s, h2, l2, m, 65535);
                };
                break;
            case 24:
                b = std::make_shared<npc::ReplaceBlender>();
                f = [](uint32_t s, uint32_t& h2, uint32_t& l2, uint8_t m) {
                    npc::pixel::replace_16_masked(s, h2, l2, m, 65535);
                };
                break;
            case 30:
                b = std::make_shared<npc::PaintBlender>();
                f = [](uint32_t s, uint32_t& h2, uint32_t& l2, uint8_t m) {
                    npc::pixel::paint_16_masked(s, h2, l2, m, 65535, 65535);
                };
                break;
            default:
                b = std::make_shared<npc::SolidColorPaintBlender>();
                f = [](uint32_t s, uint32_t& h2, uint32_t& l2, uint8_t m) {
                    npc::pixel::solid_color_paint_16_masked(s, h2, l2, m, 65535, 257);
                };
        }
        // The previous mode has written over both planes, so both go back to the start; restoring
        // only one would join high and low bytes of different values.
        std::copy(startHi.begin(), startHi.end(), pixels32(hi.get()));
        std::copy(startLo.begin(), startLo.end(), pixels32(lo.get()));
        b->install_kernels(false);  // the formulas are those of the plain kernels
        b->set_output(hi.get(), 0, 0);
        b->set_output_low(lo.get(), 0, 0);
        b->set_source(src.get(), 0, 0, false);
        b->set_mask(mask.get(), 0, 0, false);
        b->blend_rect(ilTile{0, 0, 0, w, h, 1});
        for (int i = 0; i < w * h; ++i) {
            uint32_t eh = startHi[i], el = startLo[i];
            f(pixels32(src.get())[i], eh, el, pixels8(mask.get())[i]);
            ASSERT_EQ(pixels32(hi.get())[i], eh) << "mode " << mode << " pixel " << i;
            ASSERT_EQ(pixels32(lo.get())[i], el) << "mode " << mode << " pixel " << i;
        }
    }
}

TEST(GenericBlender, EightBitDriverSkipsAKernelThatReadsAMissingSource) {
    MemRef dst = memoryImage(20, 1, 1);
    MemRef src = memoryImage(20, 1, 1);
    RecordingBlender b;
    b.set_output(dst.get(), 0, 0);
    b.blend_rect(ilTile{0, 0, 0, 20, 1, 1});
    EXPECT_EQ(b.calls.size(), 2u) << "head and aligned middle of a kernel that needs no source";
    b.calls.clear();
    // Now the table says that the kernel reads the source while none is attached, so the driver
    // has to leave the row out: the kernel would have no bytes to read. Attaching src afterwards
    // is the only change, and it brings the calls back.
    b.setReadsSource8(true);
    b.blend_rect(ilTile{0, 0, 0, 20, 1, 1});
    EXPECT_TRUE(b.calls.empty());
    b.set_source(src.get(), 0, 0, false);
    b.blend_rect(ilTile{0, 0, 0, 20, 1, 1});
    EXPECT_FALSE(b.calls.empty());
}

TEST(GenericBlender, AnInvalidSourcePageSkipsItsPieces) {
    om::RefPtr<FakePagedImage> dst(new FakePagedImage(128, 128, 4));
    om::RefPtr<FakePagedImage> src(new FakePagedImage(128, 128, 4));
    // Both source pages get red pixels before one is marked invalid, so the untouched destination
    // at x = 200 is due to the missing signature and not to an empty page. The box covers pages 0
    // to 127 and 128 to 255; the pixel at x = 5 proves that the blend itself ran.
    for (int x = 0; x < 256; ++x) {
        src->setPixel32(x, 0, 0xFF0000FF);
    }
    src->invalid.insert({128, 0});
    npc::NormalBlender b(dst.get(), 0, 0);
    b.set_source(src.get(), 0, 0, false);
    b.set_opacity(0.999f);  // the constant-mask path, whose buffer a missing mask row must not reach
    b.blend_rect(ilTile{0, 0, 0, 256, 1, 1});
    EXPECT_NE(dst->pixel32(5, 0), 0u);
    EXPECT_EQ(dst->pixel32(200, 0), 0u);
}

TEST(GenericBlender, PoolBlendEqualsTheSameBlendOnOneThread) {
    std::mt19937 rng(3);
    // The first box is one row of 40001 pixels, one more than stays on the calling thread; the
    // second has 283 × 283 = 80089. Both start at negative coordinates, and the mask's 100 × 64
    // pages end at other places than the 128 × 128 pages of the other images, so page borders do
    // not line up.
    const struct {
        ilTile box;
        float opacity;
    } cases[] = {{{-50, 7, 0, 40001, 1, 1}, 1.0f}, {{-13, -29, 0, 283, 283, 1}, 0.7f}};
    for (const auto& c : cases) {
        om::RefPtr<FakePagedImage> src(new FakePagedImage(128, 128, 4));
        om::RefPtr<FakePagedImage> mask(new FakePagedImage(100, 64, 1));
        om::RefPtr<FakePagedImage> pooled(new FakePagedImage(128, 128, 4));
        om::RefPtr<FakePagedImage> single(new FakePagedImage(128, 128, 4));
        for (int y = c.box.y; y < c.box.y + c.box.ny; ++y) {
            for (int x = c.box.x; x < c.box.x + c.box.nx; ++x) {
                const uint32_t d = randomPixel(rng);
                pooled->setPixel32(x, y, d);
                single->setPixel32(x, y, d);
                // The source is attached at offset (3, -5), so output pixel (x, y) reads source
                // pixel (x - 3, y + 5). Filled at (x, y) instead, it would leave part of the box
                // reading zeros.
                src->setPixel32(x - 3, y + 5, randomPixel(rng));
                *mask->pixel(x, y) = static_cast<uint8_t>(rng());
            }
        }
        // The calling thread takes part in a pooled blend, so which threads ran its pieces is the
        // scheduler's choice; the pixels must be the same either way.
        npc::NormalBlender b;
        b.set_source(src.get(), 3, -5, false);
        b.set_mask(mask.get(), 0, 0, false);
        b.set_opacity(c.opacity);
        b.set_output(pooled.get(), 0, 0);
        b.blend_rect(c.box);
        // This has to be asked before the next blend_rect, because the same blender reports the
        // opposite after the small blends below.
        EXPECT_TRUE(b.multithreaded());

        // The same blend in rows of at most 40000 pixels stays on this thread.
        b.set_output(single.get(), 0, 0);
        // The halves are 20000 and 20001 pixels for the first box, 141 and 142 for the second. The
        // right one takes nx - half, so an odd width loses no pixel.
        const int half = c.box.nx / 2;
        for (int y = c.box.y; y < c.box.y + c.box.ny; ++y) {
            b.blend_rect(ilTile{c.box.x, y, 0, half, 1, 1});
            b.blend_rect(ilTile{c.box.x + half, y, 0, c.box.nx - half, 1, 1});
            ASSERT_FALSE(b.multithreaded());
        }
        for (int y = c.box.y; y < c.box.y + c.box.ny; ++y) {
            for (int x = c.box.x; x < c.box.x + c.box.nx; ++x) {
                ASSERT_EQ(pooled->pixel32(x, y), single->pixel32(x, y)) << x << "," << y;
            }
        }
    }
}

}  // namespace
