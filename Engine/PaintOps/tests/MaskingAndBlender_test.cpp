// The masking paint operations and the image blender facade.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PaintOps/ImageBlender.h"
#include "PaintOps/MaskingPaintOps.h"
#include "PaintOpsTestImages.h"

namespace {

using OpsRef = om::RefPtr<PaintOps>;
using MaskingRef = om::RefPtr<MaskingPaintOps>;

// Pixel words keep channel 0 in the lowest byte and alpha in the highest, so both colours are
// opaque, and they differ in channels 0 and 1. A result therefore tells at once whether the paint
// or the mask supplied the pixel.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kMaskColour = 0xFF00FF00u;

// A mask image holding one opaque square at (mx, my) in mask coordinates and transparent pixels around it.
SmartRef squareMask(int mx, int my, int side, uint32_t outside) {
    // The image answers with the outside value wherever nothing has been written. The square of
    // zeros is real data directly to the right of the opaque one, so a test with a non-zero
    // outside value can tell a transparent mask pixel from a point beyond the data.
    SmartRef mask = smartImage(4, outside);
    writePixels(mask.get(), tile(mx, my, side, side), std::vector<uint32_t>(size_t(side) * side, kMaskColour));
    writePixels(mask.get(), tile(mx + side, my, side, side), std::vector<uint32_t>(size_t(side) * side, 0u));
    return mask;
}

// Runs the same masked fill through a MaskingPaintOps built on the image and through one built
// around another PaintOps; both must give identical pixels. Under an opaque pixel of a
// four-channel mask the result is the mask's own colour, not what the target held before.
TEST(MaskingPaintOps, WritesKeepTheMaskedPixelsAndLeaveEverythingElse) {
    std::mt19937 rng(17);
    for (bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "around other paint operations" : "own software implementation");
        SmartRef target = smartImage(4);
        const ilTile around = tile(0, 0, 200, 120);
        fillRandom(rng, target.get(), around);
        const std::vector<uint32_t> before = readPixels(target.get(), around);
        // Mask pixel (x + 5, y - 10) covers target pixel (x, y): the opaque square covers target (35..54, 50..69).
        SmartRef mask = squareMask(40, 40, 20, 0);
        OpsRef inner(new PaintOps(target.get(), true));
        MaskingRef ops(wrapped ? new MaskingPaintOps(inner.get(), mask.get(), 5, -10)
                               : new MaskingPaintOps(target.get(), mask.get(), 5, -10));
        // The fill covers x 30..89 and y 45..74, a margin around the covered square, so one call
        // yields untouched, covered and freely painted pixels.
        ASSERT_EQ(ops->fill_rect(30, 45, 60, 30, &kRed, nullptr), 0);
        EXPECT_FALSE(ops->hasSnapshot);
        const std::vector<uint32_t> after = readPixels(target.get(), around);
        for (int y = 0; y < around.ny; ++y) {
            for (int x = 0; x < around.nx; ++x) {
                const bool written = x >= 30 && x < 90 && y >= 45 && y < 75;
                const bool covered = x >= 35 && x < 55 && y >= 50 && y < 70;
                // The row stride is 200, the width of the box read back. For example (40, 55) is
                // covered and expects the mask colour, (60, 55) falls on the mask's written zeros
                // and expects red, and (10, 10) keeps its random start value.
                const uint32_t expected = !written ? before[size_t(y) * 200 + x] : covered ? kMaskColour : kRed;
                ASSERT_EQ(after[size_t(y) * 200 + x], expected) << x << "," << y;
            }
        }
    }
}

// With an opaque outside value the mask also covers points that have no mask data. A write wholly
// beside the data, which here spans x 0..19 and y 0..9, is dropped, while a write that touches the
// data is masked over its whole box.
TEST(MaskingPaintOps, AnOutsideThatCoversSkipsWritesBesideTheMaskData) {
    SmartRef target = smartImage(4);
    SmartRef mask = squareMask(0, 0, 10, 0xFFFFFFFFu);
    MaskingRef ops(new MaskingPaintOps(target.get(), mask.get(), 0, 0));
    ASSERT_EQ(ops->fill_rect(100, 100, 20, 20, &kRed, nullptr), 0);
    EXPECT_EQ(readPixels(target.get(), tile(100, 100, 20, 20)), std::vector<uint32_t>(400, 0u));
    // The skipped fill must not reach the innermost operations either, so their changed region
    // stays empty.
    EXPECT_EQ(innermostPaintOps(*ops).changedRegion.nx, 0);

    // Over the data the whole written box is covered: the outside value lands beside the square.
    ASSERT_EQ(ops->fill_rect(5, 5, 30, 4, &kRed, nullptr), 0);
    EXPECT_EQ(readPixels(target.get(), tile(5, 5, 1, 1))[0], kMaskColour);
    EXPECT_EQ(readPixels(target.get(), tile(15, 5, 1, 1))[0], kRed);  // a transparent mask pixel
    EXPECT_EQ(readPixels(target.get(), tile(25, 5, 1, 1))[0], 0xFFFFFFFFu);

    // The reported bounds end with the mask's data at x = 19, although the second fill has put
    // outside-value pixels further right, at x = 25 for instance.
    ilTile bounds;
    ops->bounds(bounds);
    EXPECT_LE(bounds.x + bounds.nx, 20);
}

// While a snapshot exists, set_mask moves the offsets but keeps the mask image it already holds.
// The flag is set by hand here, so no snapshot has to be made.
TEST(MaskingPaintOps, SettingTheMaskDuringASnapshotChangesOnlyTheOffsets) {
    SmartRef target = smartImage(4);
    SmartRef first = squareMask(0, 0, 8, 0);
    SmartRef second = squareMask(0, 0, 8, 0);
    MaskingRef ops(new MaskingPaintOps(target.get(), first.get(), 1, 2));
    ops->hasSnapshot = true;
    ops->set_mask(second.get(), 3, 4);
    EXPECT_EQ(ops->mask.get(), first.get());
    // Both offsets are checked in one number: 3 * 10 + 4 = 34.
    EXPECT_EQ(ops->maskOffsetX * 10 + ops->maskOffsetY, 34);
    ops->hasSnapshot = false;
    // Once the flag is cleared, the same call replaces the mask and the refreshed mask together.
    ops->set_mask(second.get(), 0, 0);
    EXPECT_EQ(ops->mask.get(), second.get());
    EXPECT_EQ(ops->refreshedMask.get(), second.get());

    // Without a snapshot reads come from the target.
    writePixels(target.get(), tile(2, 2, 1, 1), {kRed});
    // Point (2, 2) lies under the opaque square of the second mask, yet the read returns the
    // target's own red: the mask acts on writes and not on this read.
    uint32_t read = 0;
    ASSERT_EQ(ops->read_rect(2, 2, 1, 1, &read, nullptr), 0);
    EXPECT_EQ(read, kRed);
    ops->begin_paint();
    EXPECT_TRUE(ops->sectionOpen);
    ops->end_paint();
    EXPECT_FALSE(ops->sectionOpen);
}

// A facade mode with the pair of blend numbers it is expected to set on the underlying operations.
struct ModeCase {
    int mode, sf, df;
};

TEST(ImageBlender, ModesMapToTheirPairsAndBlendLikeThem) {
    // Modes 7 and -1 lie outside the range and are accepted like mode 0: they set the copy pair
    // (1, 0) and read back as mode 0.
    const ModeCase cases[] = {{0, 1, 0}, {1, 1, 7}, {2, 9, 1}, {3, 0, 6}, {4, 0, 7}, {7, 1, 0}, {-1, 1, 0}};
    std::mt19937 rng(19);
    const ilTile box = tile(100, 60, 90, 90);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        SmartRef target = smartImage(4);
        // Both targets start from the same random pixels. One is written through the facade and
        // the other by plain PaintOps with the expected pair, so equal bytes show that the facade
        // adds nothing of its own to the blend.
        SmartRef pairTarget = smartImage(4);
        SmartRef source = smartImage(4);
        fillRandom(rng, source.get(), tile(0, 0, 90, 90));
        const std::vector<uint32_t> start = randomPixels(rng, size_t(box.nx) * box.ny, 4);
        writePixels(target.get(), box, start);
        writePixels(pairTarget.get(), box, start);

        ImageBlender blender(target.get());
        ASSERT_EQ(blender.set_blend_op(c.mode), 0);
        // Starting from -1 makes an output that was never filled in fail the comparison. The pair
        // is packed as sf * 10 + df, so (9, 1) becomes 91.
        int sf = -1, df = -1;
        blender.ops->get_blend_op(sf, df);
        EXPECT_EQ(sf * 10 + df, c.sf * 10 + c.df);
        EXPECT_EQ(blender.blend_mode(), c.mode >= 1 && c.mode <= 4 ? c.mode : 0);
        ASSERT_EQ(blender.rect_copy(box.x, box.y, box.nx, box.ny, source.get(), 0, 0, nullptr), 0);
        EXPECT_EQ(blender.target(), target.get());

        OpsRef ops(new PaintOps(pairTarget.get(), true));
        ops->set_blend_op(c.sf, c.df);
        ASSERT_EQ(ops->rect_copy(box.x, box.y, box.nx, box.ny, source.get(), 0, 0, nullptr, 1, 1), 0);
        EXPECT_EQ(readPixels(target.get(), box), readPixels(pairTarget.get(), box));
    }
}

TEST(ImageBlender, APairOutsideTheTableFallsBackToCopy) {
    SmartRef target = smartImage(4);
    ImageBlender blender(target.get());
    // The pair is set on the inner operations directly, because set_blend_op of the facade takes a
    // mode and could not produce it.
    blender.ops->set_blend_op(6, 0);
    EXPECT_EQ(blender.blend_mode(), 0);
    int sf = -1, df = -1;
    blender.ops->get_blend_op(sf, df);
    // After blend_mode() has answered 0, the pair reads back as (1, 0), packed as 10, so the fill
    // that follows is a plain copy.
    EXPECT_EQ(sf * 10 + df, 10);
    ASSERT_EQ(blender.fill_rect(0, 0, 4, 4, &kRed), 0);
    EXPECT_EQ(readPixels(target.get(), tile(0, 0, 4, 4)), std::vector<uint32_t>(16, kRed));

    // Blending a 16-bit image reports the format message and fails.
    om::RefPtr<ilKVMemoryImg> wide(new ilKVMemoryImg(4, 4, 1, 4, ilUShort, ilInterleaved));
    blender.set_blend_op(1);
    // Capturing has to begin before the failing call, and fetching the text ends it, so both the
    // -1 and the printed message can be checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(blender.rect_copy(0, 0, 4, 4, wide.get(), 0, 0, nullptr), -1);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
}

// ---- one-channel masks ---------------------------------------------------------------------------------

// The value a channel takes under a mask byte m: the write's change scaled by the free part (255 - m).
uint32_t scaledChange(uint32_t before, uint32_t after, uint32_t m) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t b = (before >> (8 * c)) & 255, a = (after >> (8 * c)) & 255;
        // Adding 127 before dividing by 255 rounds to the nearest value. With b = 16, a = 200 and
        // m = 64 the sum is 38200 + 1024 + 127 = 39351, giving 154. The ends are exact: m = 0
        // returns a and m = 255 returns b.
        out |= ((a * (255 - m) + b * m + 127) / 255) << (8 * c);
    }
    return out;
}

// A selection or the attached masks: one channel saying how much of each pixel is masked off. Every pixel
// the mask holds back keeps every bit, a partial value scales the change, and an outside value of 255
// keeps everything beside the mask's data.
TEST(MaskingPaintOps, AOneChannelMaskScalesEachChangeByHowMuchItMasksOff) {
    std::mt19937 rng(105);
    const ilTile around = tile(-8, -8, 96, 80);
    const uint32_t half = 0x80402010u;
    for (uint8_t outside : {uint8_t(0), uint8_t(255)}) {
        for (bool wrapped : {false, true}) {
            SCOPED_TRACE(std::to_string(outside) + (wrapped ? " around other paint operations" : " own"));
            SmartRef target = smartImage(4);
            fillRandom(rng, target.get(), around);
            const std::vector<uint32_t> before = readPixels(target.get(), around);
            // Mask point (x + 3, y - 2) stands for target point (x, y); its data covers mask (8..47, 6..35)
            // with every value, 0 and 255 among them.
            SmartRef mask = smartImage(1, outside);
            std::vector<uint32_t> values(40 * 30);
            // Fixed places guarantee both extremes: in each run of seven values the first is 255
            // and the second 0, with random bytes between them.
            for (size_t i = 0; i < values.size(); ++i) values[i] = i % 7 == 0 ? 255 : i % 7 == 1 ? 0 : rng() & 255;
            writePixels(mask.get(), tile(8, 6, 40, 30), values);
            // The reference gets the same start pixels and the same fill without a mask. It
            // supplies the full change, which the expected value then scales.
            SmartRef reference = smartImage(4);
            writePixels(reference.get(), around, before);
            OpsRef plain(new PaintOps(reference.get(), true));
            OpsRef inner(new PaintOps(target.get(), true));
            MaskingRef ops(wrapped ? new MaskingPaintOps(inner.get(), mask.get(), 3, -2)
                                   : new MaskingPaintOps(target.get(), mask.get(), 3, -2));
            for (PaintOps* o : {static_cast<PaintOps*>(plain.get()), static_cast<PaintOps*>(ops.get())}) {
                o->set_blend_op(1, 7);
                ASSERT_EQ(o->fill_rect(0, 0, 70, 50, &half, nullptr), 0);
            }
            const std::vector<uint32_t> unmasked = readPixels(reference.get(), around);
            const std::vector<uint32_t> after = readPixels(target.get(), around);
            // Reading the mask through the box shifted by its offsets lines up index i in all the
            // arrays, and points without mask data read as the outside value. Pixels beyond the
            // fill need no special case: before and after are equal there, so scaling gives the
            // same value for any m.
            const std::vector<uint32_t> coverage = readPixels(mask.get(), tile(around.x + 3, around.y - 2, 96, 80));
            int held = 0, scaled = 0;
            for (size_t i = 0; i < after.size(); ++i) {
                const uint32_t m = coverage[i];
                ASSERT_EQ(after[i], scaledChange(before[i], unmasked[i], m)) << i % 96 - 8 << "," << i / 96 - 8;
                // Only pixels that the unmasked fill really changes are counted, since a held
                // pixel that would have stayed the same anyway proves nothing.
                held += m == 255 && before[i] != unmasked[i];
                scaled += m != 0 && m != 255 && before[i] != unmasked[i];
            }
            EXPECT_GT(held, 100);  // the table reaches all three kinds of pixel
            EXPECT_GT(scaled, 100);
        }
    }
}

// The mask's data holds back the left 16 columns; the right 16 have no data and take the outside
// value 0, which leaves them free. In the held half both byte planes must keep every bit.
TEST(MaskingPaintOps, AOneChannelMaskHoldsTheLowBytesBackWithTheHighOnes) {
    std::mt19937 rng(7);
    SmartRef target = smartImage(4), low = smartImage(4);
    const ilTile box = tile(0, 0, 32, 8);
    fillRandom(rng, target.get(), box);
    fillRandom(rng, low.get(), box);
    const std::vector<uint32_t> highBefore = readPixels(target.get(), box), lowBefore = readPixels(low.get(), box);
    SmartRef mask = smartImage(1, 0);
    writePixels(mask.get(), tile(0, 0, 16, 8), std::vector<uint32_t>(16 * 8, 255));
    OpsRef inner(new PaintOps(target.get(), true));
    // The low plane belongs to the wrapped operations, so the masking layer has to restore a plane
    // it was not given itself.
    inner->set_low_byte_plane(low.get());
    inner->set_preserve_transparency(1);  // the normal blend rewrites the low bytes as well
    MaskingRef ops(new MaskingPaintOps(inner.get(), mask.get(), 0, 0));
    ops->set_blend_op(1, 7);
    const uint32_t half = 0x80402010u;
    ASSERT_EQ(ops->fill_rect(0, 0, 32, 8, &half, nullptr), 0);
    const std::vector<uint32_t> highAfter = readPixels(target.get(), box), lowAfter = readPixels(low.get(), box);
    int changed = 0;
    for (size_t i = 0; i < highAfter.size(); ++i) {
        if (i % 32 < 16) {
            ASSERT_EQ(highAfter[i], highBefore[i]) << i;
            ASSERT_EQ(lowAfter[i], lowBefore[i]) << i;
        } else {
            changed += highAfter[i] != highBefore[i];
        }
    }
    // Some high bytes in the free half must differ, otherwise a fill that wrote nothing would pass
    // the equality checks.
    EXPECT_GT(changed, 0);
}

}  // namespace
