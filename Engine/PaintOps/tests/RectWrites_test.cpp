// The software rectangle writes around the row stage: plain copies with channel masks, the changed and
// stroke regions, format mismatches, fills, caller buffers, preserved transparency and page hand-back.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImagePage.h"
#include "PaintOps/PaintOps.h"
#include "PaintOps/SoftPaintOps.h"
#include "PaintOpsTestImages.h"

namespace {

using OpsRef = om::RefPtr<PaintOps>;

// Reaches the software implementation behind the wrapper. The cast is to a reference, so any other
// implementation throws std::bad_cast and fails the test instead of yielding a null pointer.
SoftPaintOps& soft(PaintOps& ops) {
    return dynamic_cast<SoftPaintOps&>(innermostPaintOps(ops));
}

// Compares only position and size in x and y, so it works on boxes whose other members were never
// set.
bool sameTile(const ilTile& a, const ilTile& b) {
    return a.x == b.x && a.y == b.y && a.nx == b.nx && a.ny == b.ny;
}

// Runs every masked channel against three pairs written as two decimal digits, source factor
// first: 17 is set_blend_op(1, 7) and 10 is the plain copy (1, 0).
TEST(RectWrites, ChannelMasksLeaveMaskedChannelsBitForBit) {
    std::mt19937 rng(3);
    // Covers x 90 to 189 and y 100 to 159, so it crosses 128 on both axes, the step by which the
    // page hand-back test walks the page map.
    const ilTile box = tile(90, 100, 100, 60);
    for (int masked = 0; masked < 4; ++masked) {
        for (int pair : {10, 17, 91}) {
            SCOPED_TRACE(testing::Message() << "masked channel " << masked << " pair " << pair);
            SmartRef target = smartImage(4);
            SmartRef source = smartImage(4);
            fillRandom(rng, target.get(), box);
            fillRandom(rng, source.get(), box);
            const std::vector<uint32_t> before = readPixels(target.get(), box);
            const std::vector<uint32_t> from = readPixels(source.get(), box);
            OpsRef ops(new PaintOps(target.get(), true));
            int flags[4] = {1, 1, 1, 1};
            flags[masked] = 0;
            ops->set_channel_mask(flags[0], flags[1], flags[2], flags[3]);
            ops->set_blend_op(pair / 10, pair % 10);
            ASSERT_EQ(ops->rect_copy(box.x, box.y, box.nx, box.ny, source.get(), box.x, box.y, nullptr, 1, 1), 0);
            const std::vector<uint32_t> after = readPixels(target.get(), box);
            // Channel c sits in bits 8c to 8c + 7 of a pixel word, so masked channel 3 gives
            // 0xFF000000, the alpha byte.
            const uint32_t keep = 0xFFu << (8 * masked);
            for (size_t i = 0; i < after.size(); ++i) {
                ASSERT_EQ(after[i] & keep, before[i] & keep) << i;
                // A copy takes the other channels from the source; a blend with a narrowed mask writes nothing.
                ASSERT_EQ(after[i] & ~keep, (pair == 10 ? from[i] : before[i]) & ~keep) << i;
            }
        }
    }
}

// A masked copy works on the part of the box the target can hold: a box far larger than the image
// allocates nothing for the rest.
TEST(RectWrites, AMaskedCopyOfAHugeBoxWritesTheImageOnly) {
    // The target is a plain 8 x 8 memory image with a fixed extent, unlike the smart images
    // elsewhere, whose tests write at negative coordinates too.
    om::RefPtr<ilKVMemoryImg> target(new ilKVMemoryImg(8, 8, 1, 4, ilUChar, ilInterleaved));
    ASSERT_EQ(target->validate(), 0);
    std::mt19937 rng(5);
    const ilTile whole = tile(0, 0, 8, 8);
    fillRandom(rng, target.get(), whole);
    SmartRef source = smartImage(4);
    fillRandom(rng, source.get(), whole);
    const std::vector<uint32_t> before = readPixels(target.get(), whole);
    const std::vector<uint32_t> from = readPixels(source.get(), whole);
    OpsRef ops(new PaintOps(target.get(), true));
    ops->set_channel_mask(1, 1, 1, 0);
    // The box runs from -524288 to 524287 on both axes, 2^20 pixels a side. At four bytes a pixel,
    // a scratch copy of all of it would take 4 TiB, so the call can only succeed by cutting the
    // box to the image first. Source and box start at the same point, so target pixel (x, y) takes
    // source pixel (x, y).
    const int32_t half = 1 << 19;
    ASSERT_EQ(ops->rect_copy(-half, -half, 2 * half, 2 * half, source.get(), -half, -half, nullptr, 1, 1), 0);
    const std::vector<uint32_t> after = readPixels(target.get(), whole);
    for (size_t i = 0; i < after.size(); ++i) {
        // Channels 0 to 2 come from the source and the masked alpha stays, which also shows that
        // the cut moved the source start along with the box.
        ASSERT_EQ(after[i], (from[i] & 0x00FFFFFFu) | (before[i] & 0xFF000000u)) << i;
    }
}

// The regions live on the innermost implementation, not on the wrapper. The changed region keeps
// growing over the object's life, while the stroke region can be restarted on its own.
TEST(RectWrites, ChangedAndStrokeRegionsAreTheUnionOfTheWrittenBoxes) {
    SmartRef target = smartImage(4);
    SmartRef source = smartImage(4, 0xFF112233u);
    OpsRef ops(new PaintOps(target.get(), true));
    ops->set_blend_op(1, 7);
    // An empty box succeeds but must not count: a union with a zero-width box at (5, 5) could
    // otherwise drag the region to that corner.
    EXPECT_EQ(ops->rect_copy(5, 5, 0, 10, source.get(), 0, 0, nullptr, 1, 1), 0);
    PaintOps& inner = innermostPaintOps(*ops);
    EXPECT_EQ(inner.changedRegion.nx, 0);

    ASSERT_EQ(ops->rect_copy(10, 20, 30, 40, source.get(), 0, 0, nullptr, 1, 1), 0);
    const uint32_t value = 0xFF0000FFu;
    ASSERT_EQ(ops->fill_rect(200, -50, 10, 10, &value, nullptr), 0);
    ops->set_blend_op(0, 1);  // writes nothing, still counts
    ASSERT_EQ(ops->rect_copy(-20, 100, 5, 5, source.get(), 0, 0, nullptr, 1, 1), 0);
    // The three boxes span x 10 to 40, 200 to 210 and -20 to -15, and y 20 to 60, -50 to -40 and
    // 100 to 105. The union runs from -20 to 210 and from -50 to 105, hence 230 by 155.
    const ilTile expected = tile(-20, -50, 230, 155);
    EXPECT_TRUE(sameTile(inner.changedRegion, expected));
    EXPECT_TRUE(sameTile(inner.strokeRegion, expected));

    clearStrokeRegion(*ops);
    EXPECT_EQ(inner.strokeRegion.nx, 0);
    ops->set_blend_op(1, 0);
    ASSERT_EQ(ops->rect_copy(0, 0, 8, 8, source.get(), 0, 0, nullptr, 1, 1), 0);
    EXPECT_TRUE(sameTile(inner.strokeRegion, tile(0, 0, 8, 8)));
    // The 8 x 8 box already lies inside the earlier union, so the changed region stays the same
    // while the stroke region starts afresh from that box.
    EXPECT_TRUE(sameTile(inner.changedRegion, expected));

    // The scale applies to the written box.
    ops->set_scale(0.5f, 0.5f);
    clearStrokeRegion(*ops);
    ASSERT_EQ(ops->rect_copy(3, 3, 5, 5, source.get(), 0, 0, nullptr, 1, 1), 0);
    // Halving the edges 3 and 8 gives 1.5 and 4, and the recorded box runs from 2 to 4, so the
    // width is 2.
    EXPECT_TRUE(sameTile(inner.strokeRegion, tile(2, 2, 2, 2)));
}

// Separates two outcomes that both leave the pixels alone: a mismatch answers -1, prints a message
// and leaves the region empty, while a pair that does nothing for these channel counts answers 0
// and counts its box.
TEST(RectWrites, AFormatMismatchIsReportedAndNotCountedButARowStageNoOpSucceeds) {
    SmartRef target = smartImage(4);
    OpsRef ops(new PaintOps(target.get(), true));
    ops->set_blend_op(1, 7);
    // Sixteen-bit channels against the target's eight-bit ones; the channel count agrees, so the
    // channel type alone causes the refusal.
    om::RefPtr<ilKVMemoryImg> wide(new ilKVMemoryImg(16, 16, 1, 4, ilUShort, ilInterleaved));
    testing::internal::CaptureStdout();
    EXPECT_EQ(ops->rect_copy(0, 0, 16, 16, wide.get(), 0, 0, nullptr, 1, 1), -1);
    // A missing source takes the same path as a wrong format, so the captured text holds the
    // message twice.
    EXPECT_EQ(ops->rect_copy(0, 0, 16, 16, nullptr, 0, 0, nullptr, 1, 1), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "SoftPaintOps::rect_copy unable to blend due to image format incompatibilities\n"
                   "SoftPaintOps::rect_copy unable to blend due to image format incompatibilities\n");
    EXPECT_EQ(innermostPaintOps(*ops).changedRegion.nx, 0);

    // A layout that reorders channels is a mismatch too; one that leaves a channel out narrows the mask.
    SmartRef source = smartImage(4, 0xFF445566u);
    // Exchanges channels 0 and 2 and leaves 1 and 3 in place, so no channel is missing and only
    // the order differs.
    const int32_t swapped[4] = {2, 1, 0, 3};
    ilPixelLayout layout;
    ilPixelLayout::init(layout, ilUChar, ilInterleaved, 4, swapped, 0, 0, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ops->rect_copy(0, 0, 4, 4, source.get(), 0, 0, &layout, 1, 1), -1);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());

    // (1, 7) from a one-channel source onto a four-channel target writes nothing and succeeds.
    SmartRef mask = smartImage(1, 200);
    EXPECT_EQ(ops->rect_copy(0, 0, 16, 16, mask.get(), 0, 0, nullptr, 1, 1), 0);
    EXPECT_TRUE(sameTile(innermostPaintOps(*ops).changedRegion, tile(0, 0, 16, 16)));
    // All zeros also proves that the refused 4 x 4 copy above wrote nothing, since its box lies
    // inside this one.
    EXPECT_EQ(readPixels(target.get(), tile(0, 0, 16, 16)), std::vector<uint32_t>(256, 0u));
}

TEST(RectWrites, FillsTakeTheFastPathOrGoThroughTheConstantImage) {
    std::mt19937 rng(5);
    SmartRef target = smartImage(4);
    const ilTile around = tile(100, 100, 80, 80);
    fillRandom(rng, target.get(), around);
    OpsRef ops(new PaintOps(target.get(), true));
    const uint32_t red = 0xFF0000FFu;
    // No pair has been set yet, and the random pixels below are still replaced outright: a new
    // object starts out copying.
    ASSERT_EQ(ops->fill_rect(110, 110, 20, 20, &red, nullptr), 0);
    EXPECT_EQ(readPixels(target.get(), tile(110, 110, 20, 20)), std::vector<uint32_t>(400, red));

    // Erase pair with an opaque constant clears; a transparent normal fill changes nothing.
    const std::vector<uint32_t> before = readPixels(target.get(), around);
    ops->set_blend_op(1, 7);
    const uint32_t clear = 0;
    // With (1, 7) a constant of all zeros adds nothing and takes nothing away, so even the red
    // square written above must survive.
    ASSERT_EQ(ops->fill_rect(100, 100, 80, 80, &clear, nullptr), 0);
    EXPECT_EQ(readPixels(target.get(), around), before);
    ops->set_blend_op(0, 6);
    // The colour bytes are full but alpha is 0. Under (0, 6) none of that colour reaches the
    // target, and all four channels end at 0, alpha included.
    const uint32_t none = 0x00FFFFFFu;
    ASSERT_EQ(ops->fill_rect(150, 150, 10, 10, &none, nullptr), 0);
    EXPECT_EQ(readPixels(target.get(), tile(150, 150, 10, 10)), std::vector<uint32_t>(100, 0u));

    // One-channel targets: the selection mask's pairs.
    SmartRef grey = smartImage(1);
    OpsRef maskOps(new PaintOps(grey.get(), true));
    const uint8_t full = 255, half = 128;
    // The box starts at negative coordinates and runs past 128, so the fill is spread over several
    // steps of the page grid.
    ASSERT_EQ(maskOps->fill_rect(-10, -10, 140, 140, &full, nullptr), 0);
    maskOps->set_blend_op(0, 6);
    const uint8_t zero = 0;
    ASSERT_EQ(maskOps->fill_rect(0, 0, 10, 10, &zero, nullptr), 0);
    maskOps->set_blend_op(9, 0);
    // The target is already at 255 here, which leaves no room for the 128 under source factor 9,
    // and destination factor 0 drops the old value. The result is 0, not 128.
    ASSERT_EQ(maskOps->fill_rect(100, 100, 10, 10, &half, nullptr), 0);
    EXPECT_EQ(readPixels(grey.get(), tile(0, 0, 10, 10)), std::vector<uint32_t>(100, 0u));
    EXPECT_EQ(readPixels(grey.get(), tile(100, 100, 10, 10)), std::vector<uint32_t>(100, 0u));
    // Lies outside both small fills, so it still shows the 255 of the first one.
    EXPECT_EQ(readPixels(grey.get(), tile(50, 50, 1, 1))[0], 255u);
}

TEST(RectWrites, CallerBuffersAndWholeImages) {
    SmartRef target = smartImage(4);
    OpsRef ops(new PaintOps(target.get(), true));
    std::vector<uint32_t> buffer(12 * 7);
    // Each pixel carries its own index under a full alpha, so a shifted row or a swapped pixel
    // shows up in the comparison. The 12 columns from x 125 also cross 128.
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = 0xFF000000u | uint32_t(i);
    ASSERT_EQ(ops->write_rect(125, 120, 12, 7, buffer.data(), nullptr), 0);
    std::vector<uint32_t> back(buffer.size());
    ASSERT_EQ(ops->read_rect(125, 120, 12, 7, back.data(), nullptr), 0);
    EXPECT_EQ(back, buffer);

    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(buffer.data(), 12, 7, 1, 4, ilUChar, ilInterleaved));
    ops->set_blend_op(1, 7);
    // The two numbers name the image pixel that lands on the target's origin, not a target
    // position: image pixel (2, 3) goes to (0, 0), so the image's corner goes to (-2, -3). The
    // pixels are opaque, so blending with (1, 7) gives them back unchanged.
    ASSERT_EQ(ops->write_image(image.get(), 2, 3), 0);
    EXPECT_EQ(readPixels(target.get(), tile(-2, -3, 12, 7)), buffer);
    EXPECT_EQ(ops->write_image(nullptr, 0, 0), -1);
}

// Runs with and without the second plane, because a target with a low-byte plane keeps part of its
// value there and that plane's alpha has to hold as well.
TEST(RectWrites, PreserveTransparencyKeepsEveryAlpha) {
    std::mt19937 rng(9);
    const ilTile box = tile(60, 70, 150, 90);
    for (bool withLowPlane : {false, true}) {
        SCOPED_TRACE(withLowPlane ? "with a low-byte plane" : "one plane");
        SmartRef target = smartImage(4);
        SmartRef source = smartImage(4);
        fillRandom(rng, target.get(), box);
        fillRandom(rng, source.get(), box);
        SmartRef low = smartImage(4);
        fillRandom(rng, low.get(), box);
        const std::vector<uint32_t> before = readPixels(target.get(), box);
        const std::vector<uint32_t> lowBefore = readPixels(low.get(), box);
        OpsRef ops(new PaintOps(target.get(), true));
        if (withLowPlane) ops->set_low_byte_plane(low.get());
        ops->set_preserve_transparency(1);
        ops->set_blend_op(1, 7);
        ASSERT_EQ(ops->rect_copy(box.x, box.y, box.nx, box.ny, source.get(), box.x, box.y, nullptr, 1, 1), 0);
        const std::vector<uint32_t> after = readPixels(target.get(), box);
        const std::vector<uint32_t> lowAfter = readPixels(low.get(), box);
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            // Compares alpha only; the colour channels are expected to change.
            ASSERT_EQ(after[i] >> 24, before[i] >> 24) << i;
            if (withLowPlane) {
                ASSERT_EQ(lowAfter[i] >> 24, lowBefore[i] >> 24) << i;
            }
            // Colours are stored multiplied by alpha, so none may exceed it. Keeping the old alpha
            // while taking new colour could break this if the colour were not scaled to the old
            // alpha.
            for (int c = 0; c < 3; ++c) ASSERT_LE((after[i] >> (8 * c)) & 255, after[i] >> 24) << i;
            changed += after[i] != before[i];
        }
        // Guards against passing by writing nothing at all: more than 1000 of the 13500 pixels
        // must really differ.
        EXPECT_GT(changed, 1000);
    }
}

// The first half checks that a blend over many pages returns each page it borrowed, from target
// and source alike. The second half checks the image's own fixed bounds, which are separate from
// the paint limits tested further down.
TEST(RectWrites, PagesAreHandedBackAndTheLimitRectangleClips) {
    std::mt19937 rng(13);
    SmartRef target = smartImage(4);
    SmartRef source = smartImage(4);
    const ilTile box = tile(-70, 30, 400, 300);
    // The copy reads the source from (-150, -60) to (250, 240), which this filled area contains,
    // so every page it needs has data.
    fillRandom(rng, source.get(), tile(-200, -100, 600, 500));
    OpsRef ops(new PaintOps(target.get(), true));
    ops->set_blend_op(9, 1);
    ASSERT_EQ(ops->rect_copy(box.x, box.y, box.nx, box.ny, source.get(), -150, -60, nullptr, 1, 1), 0);
    for (ilSmartImage* image : {target.get(), source.get()}) {
        // Steps of 128 from -256 to 384 take in both the written box and the source area read.
        for (int py = -256; py < 512; py += 128) {
            for (int px = -256; px < 512; px += 128) {
                SmartImagePage** slot = image->pageMap.pageAt(px, py, false);
                // Parts of the grid that were never painted have no slot or an empty one, so both
                // levels are tested before the count is read.
                if (slot != nullptr && *slot != nullptr) {
                    // A count left above zero means a page was taken and not given back.
                    ASSERT_EQ((*slot)->handOutCount, 0u) << px << "," << py;
                }
            }
        }
    }
    // The list of source pages kept during a copy must be empty afterwards, or it would refer to
    // pages already handed back.
    EXPECT_TRUE(soft(*ops).sourcePages.empty());

    SmartRef limited = smartImage(4);
    limited->fixedBounds = tile(0, 0, 50, 50);
    limited->fixedBoundsOn = 1;
    OpsRef limitedOps(new PaintOps(limited.get(), true));
    limitedOps->set_blend_op(1, 7);
    SmartRef red = smartImage(4, 0xFF0000FFu);
    ASSERT_EQ(limitedOps->rect_copy(-10, -10, 100, 100, red.get(), 0, 0, nullptr, 1, 1), 0);
    // The bounds are switched off before reading, so that the reads at x 50 and at -5 look at the
    // image itself and are not cut by the limit.
    limited->fixedBoundsOn = 0;
    // Pixel 49 is the last one inside the 50 x 50 bounds and 50 the first one outside, so the two
    // reads pin the edge to the pixel.
    EXPECT_EQ(readPixels(limited.get(), tile(49, 49, 1, 1))[0], 0xFF0000FFu);
    EXPECT_EQ(readPixels(limited.get(), tile(50, 10, 1, 1))[0], 0u);
    EXPECT_EQ(readPixels(limited.get(), tile(-5, -5, 1, 1))[0], 0u);
}

// Each box must be dropped without its coordinates wrapping round into the painted area.
TEST(RectWrites, BoxesFarOutsideTheAddressableSquareChangeNothing) {
    const ilTile painted = tile(0, 0, 900, 200);
    SmartRef source = smartImage(4, 0xFF0000FFu);
    SmartRef mask = smartImage(1, 0xFFu);
    // A start of -2147483492 is only 156 above the smallest 32-bit integer, so taking any larger
    // margin or offset from it would wrap to a large positive x. Pair 6 stands for (0, 6) and
    // takes the one-channel image as its source.
    const struct {
        int pair;
        ilTile box;
    } cases[] = {
        {17, tile(-2147483492, 0, 1000, 100)},          {81, tile(-2147483492, 0, 1000, 100)},
        {17, tile(10, -1000000000, 20000, 100)},        {6, tile(10, -1000000000, 20000, 100)},
        {17, tile(2147000000, 2147000000, 3000, 3000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pair " << c.pair << " at " << c.box.x << ", " << c.box.y);
        SmartRef target = smartImage(4);
        const uint32_t opaque = 0xFF204060u;
        ASSERT_EQ(target->fillTile(0, 0, 0, painted.nx, painted.ny, 1, &opaque, nullptr, nullptr), 0);
        OpsRef ops(new PaintOps(target.get(), true));
        ops->set_blend_op(c.pair / 10, c.pair % 10);
        EXPECT_EQ(ops->rect_copy(c.box.x, c.box.y, c.box.nx, c.box.ny,
                                 c.pair == 6 ? mask.get() : source.get(), 0, 0, nullptr, 1, 1),
                  0);
        // Half-covering white would visibly alter the opaque paint under each of these pairs, so a
        // stray write cannot go unnoticed.
        const uint32_t value = 0x80FFFFFFu;
        EXPECT_EQ(ops->fill_rect(c.box.x, c.box.y, c.box.nx, c.box.ny, &value, nullptr), 0);
        ilTile bounds;
        // The data bounds are checked as well as the pixels: a write landing far away would
        // enlarge them without touching the painted area.
        EXPECT_TRUE(sameTile(target->getDataBounds(bounds), painted));
        EXPECT_EQ(readPixels(target.get(), painted), std::vector<uint32_t>(size_t(900) * 200, opaque));
    }

    // A source offset beyond 32 bits from the target box: the source's data never reaches the box.
    SmartRef target = smartImage(4);
    SmartRef small = smartImage(4);
    writePixels(small.get(), tile(0, 0, 2, 2), {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu});
    OpsRef ops(new PaintOps(target.get(), true));
    ops->set_blend_op(1, 7);
    // Source pixel 0 would land at x 100000 + 2147483000 = 2147583000, beyond the largest 32-bit
    // value 2147483647. The next call does the same on the negative side. Wrapped arithmetic could
    // bring the four red pixels to a wrong place.
    EXPECT_EQ(ops->rect_copy(100000, 0, 100, 100, small.get(), -2147483000, 0, nullptr, 1, 1), 0);
    EXPECT_EQ(ops->rect_copy(-100000, 0, 100, 100, small.get(), 2147483000, 0, nullptr, 1, 1), 0);
    EXPECT_EQ(readPixels(target.get(), tile(100000, 0, 100, 100)), std::vector<uint32_t>(100 * 100, 0));
    EXPECT_EQ(readPixels(target.get(), tile(-100000, 0, 100, 100)), std::vector<uint32_t>(100 * 100, 0));
}

// Unlike an empty box, which succeeds, a scale that gives no usable box is an error. The factor
// set on the object and the one passed to the call are each tried, with y left at 1 so that x
// alone is at fault.
TEST(RectWrites, UnusableScalesWriteNothingAndFail) {
    SmartRef source = smartImage(4, 0xFF0000FFu);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float objectX, callX;
    } cases[] = {{nan, 1}, {1e30f, 1}, {inf, 1}, {1, nan}, {1, 1e30f}, {1, 0}, {0.5f, 1e-30f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scales " << c.objectX << " and " << c.callX);
        SmartRef target = smartImage(4);
        OpsRef ops(new PaintOps(target.get(), true));
        ops->set_blend_op(1, 7);
        ops->set_scale(c.objectX, 1);
        EXPECT_EQ(ops->rect_copy(5, 5, 50, 50, source.get(), 0, 0, nullptr, c.callX, 1), -1);
        ilTile bounds;
        // Nothing may be written before the scale is rejected, so the target must still have no
        // data.
        EXPECT_TRUE(target->getDataBounds(bounds).isEmpty());
    }
}

// ---- paint limits ------------------------------------------------------------------------------------

// Every way of writing, each the same box over the limits: what lands is the unlimited write's pixels
// inside the limits and nothing beyond them, and only the part that landed counts as changed.
TEST(PaintLimits, WritesBeyondTheLimitsAreDroppedAndThoseInsideLand) {
    std::mt19937 rng(44);
    const ilTile written = tile(-20, -10, 96, 80);
    // Lies wholly inside the written box, which spans x -20 to 75 and y -10 to 69, so every side
    // of the limits cuts something off.
    const ilTile limits = tile(10, 20, 30, 40);
    // Reaches at least 20 pixels beyond the written box on all sides, so spill outside that box is
    // seen too.
    const ilTile around = tile(-40, -40, 160, 160);
    SmartRef source = smartImage(4);
    std::vector<uint32_t> opaque = randomPixels(rng, size_t(written.nx) * written.ny, 4);
    // Full alpha keeps every colour channel at or below alpha and makes every source pixel
    // non-zero, which the check that something landed relies on.
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    writePixels(source.get(), written, opaque);
    const uint32_t red = 0xFF0000FFu, half = 0x80402010u;
    struct Case {
        const char* name;
        int32_t sourceFactor, destinationFactor;
        std::function<int32_t(PaintOps&)> write;
    } cases[] = {
        {"fill, copy pair", 1, 0, [&](PaintOps& o) { return o.fill_rect(-20, -10, 96, 80, &red, nullptr); }},
        {"fill, normal pair", 1, 7, [&](PaintOps& o) { return o.fill_rect(-20, -10, 96, 80, &half, nullptr); }},
        {"copy of a source", 1, 0,
         [&](PaintOps& o) { return o.rect_copy(-20, -10, 96, 80, source.get(), -20, -10, nullptr, 1, 1); }},
        {"blend of a source", 1, 7,
         [&](PaintOps& o) { return o.rect_copy(-20, -10, 96, 80, source.get(), -20, -10, nullptr, 1, 1); }},
        {"caller buffer", 1, 7, [&](PaintOps& o) { return o.write_rect(-20, -10, 96, 80, opaque.data(), nullptr); }},
        {"zoomed blend", 1, 7,
         [&](PaintOps& o) { return o.rect_copy(-20, -10, 96, 80, source.get(), -20, -10, nullptr, 0.5f, 0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same write goes to two blank images, one with limits and one without, so the
        // expected pixels come from the code itself and need no model of the blending.
        SmartRef reference = smartImage(4), target = smartImage(4);
        OpsRef plain(new PaintOps(reference.get(), true)), limited(new PaintOps(target.get(), true));
        plain->set_blend_op(c.sourceFactor, c.destinationFactor);
        limited->set_blend_op(c.sourceFactor, c.destinationFactor);
        setPaintLimits(*limited, limits);
        ASSERT_EQ(c.write(*plain), 0);
        ASSERT_EQ(c.write(*limited), 0);
        const std::vector<uint32_t> all = readPixels(reference.get(), around), kept = readPixels(target.get(), around);
        for (int y = 0; y < around.ny; ++y) {
            for (int x = 0; x < around.nx; ++x) {
                const int cx = x + around.x, cy = y + around.y;
                const bool inside = cx >= 10 && cx < 40 && cy >= 20 && cy < 60;
                const size_t i = size_t(y) * around.nx + x;
                // Inside the limits the pixels must match exactly: cutting the box must not shift
                // the source start or, in the zoomed case, the sampling positions.
                ASSERT_EQ(kept[i], inside ? all[i] : 0u) << cx << "," << cy;
            }
        }
        // Without this check, a write that did nothing on both images would pass the comparison.
        EXPECT_NE(readPixels(target.get(), tile(10, 20, 1, 1))[0], 0u);
        // This holds for the zoomed case as well, so the 0.5 passed to rect_copy does not shrink
        // the written box as set_scale does. A halved box would end at x 38 and y 35, short of the
        // limits.
        EXPECT_TRUE(sameTile(innermostPaintOps(*limited).changedRegion, limits));

        // Wholly beyond them a write lands nothing and changes nothing.
        SmartRef untouched = smartImage(4);
        OpsRef beyond(new PaintOps(untouched.get(), true));
        beyond->set_blend_op(c.sourceFactor, c.destinationFactor);
        setPaintLimits(*beyond, tile(200, 200, 10, 10));
        // Missing the limits entirely counts as success, but the region stays empty, unlike a pair
        // that writes nothing, whose box is still counted.
        ASSERT_EQ(c.write(*beyond), 0);
        ilTile data;
        EXPECT_TRUE(untouched->getDataBounds(data).isEmpty());
        EXPECT_EQ(innermostPaintOps(*beyond).changedRegion.nx, 0);
    }
}

TEST(PaintLimits, OnlyLimitsSetForTheWritesCutThemAndTheyOutliveAReTarget) {
    const uint32_t red = 0xFF0000FFu;
    SmartRef target = smartImage(4);
    OpsRef ops(new PaintOps(target.get(), true));
    ops->set_blend_op(1, 7);
    // The box a new object starts with is far smaller than the images plain paint operations draw.
    ASSERT_EQ(ops->fill_rect(2990, 2990, 20, 20, &red, nullptr), 0);
    EXPECT_EQ(readPixels(target.get(), tile(3005, 3005, 1, 1))[0], red);

    // From here on only x and y from 0 to 15 accept paint.
    setPaintLimits(*ops, tile(0, 0, 16, 16));
    SmartRef other = smartImage(4);
    ops->attach_image(other.get(), false, false);  // a new implementation takes the limits over
    ASSERT_EQ(ops->fill_rect(8, 8, 16, 16, &red, nullptr), 0);
    // The fill covers 8 to 23, so x 15 is the last pixel let through and x 16 the first one cut.
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(readPixels(other.get(), tile(15, 15, 2, 1)), (std::vector<uint32_t>{red, 0u}));
}

}  // namespace
