// The scaled-mask blender against the normal blender through the same mask upscaled by replication, on
// paged images across page boundaries, negative coordinates, every row start, both kernel forms and the
// pool; and the pieces it must leave alone.
#include <gtest/gtest.h>

#include <random>

#include "BrushRendering/BasicBlenders.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/ScaledMaskBlender.h"
#include "FakePagedImage.h"
#include "TestPixels.h"

namespace {

using Paged = om::RefPtr<FakePagedImage>;

// C++ division truncates toward zero, which would map pixels on both sides of 0 to the same mask
// cell. This rounds down: for f = 3, -7 gives -(9 / 3) = -3 and -6 gives -(8 / 3) = -2. The
// divisor must be positive.
int floorDiv(int v, int f) {
    return v >= 0 ? v / f : -((-v + f - 1) / f);
}

struct Case {
    int scale;
    // The box is in destination pixels, given as x, y, z and then the three sizes, unlike the mask
    // offset below.
    ilTile box;
    int maskX, maskY;  // mask offset, in mask pixels
    // Selects between blending from the source image and blending one constant colour.
    bool sourceImage;
};

// The members are counted references, so copying one into another Scene shares the image and its
// pixels.
struct Scene {
    Paged dst, src, mask, upscaled;
};

// Random destination and source pixels over the box and a margin, a random low-resolution mask (zeros
// included) with 8 × 8 pages, and that mask replicated to full resolution.
Scene makeScene(const Case& c, std::mt19937& rng) {
    // Page sizes differ between the images, so page borders of the destination, the small mask and
    // the upscaled mask fall at different places within one blend.
    Scene s{Paged(new FakePagedImage(128, 128, 4)), Paged(new FakePagedImage(128, 128, 4)),
            Paged(new FakePagedImage(8, 8, 1)), Paged(new FakePagedImage(64, 64, 1))};
    for (int y = c.box.y - 2; y < c.box.y + c.box.ny + 2; ++y) {
        for (int x = c.box.x - 2; x < c.box.x + c.box.nx + 2; ++x) {
            // About one pixel in five is fully empty, so blending onto a transparent destination
            // is covered along with ordinary values.
            s.dst->setPixel32(x, y, rng() % 5 == 0 ? 0 : randomPixel(rng));
            s.src->setPixel32(x, y, rng() % 7 == 0 ? 0 : randomPixel(rng));
        }
    }
    // The range is in mask cells and its upper end is inclusive, so it covers every cell the
    // replication loop below reads. With scale 3, y = -7 and height 20, rows -9 to 14 need cells
    // -3 to 4, and the loop fills -3 to 5.
    for (int y = floorDiv(c.box.y - 2, c.scale); y <= floorDiv(c.box.y + c.box.ny + 2, c.scale); ++y) {
        for (int x = floorDiv(c.box.x - 2, c.scale); x <= floorDiv(c.box.x + c.box.nx + 2, c.scale); ++x) {
            *s.mask->pixel(x - c.maskX, y - c.maskY) = rng() % 4 == 0 ? 0 : static_cast<uint8_t>(rng());
        }
    }
    // The mask offset is applied here once, after the division: with scale 3 and maskX -2, x = -13
    // lies in cell -5 and reads mask pixel -3. The upscaled mask can then be used with offset 0.
    for (int y = c.box.y - 2; y < c.box.y + c.box.ny + 2; ++y) {
        for (int x = c.box.x - 2; x < c.box.x + c.box.nx + 2; ++x) {
            *s.upscaled->pixel(x, y) = *s.mask->pixel(floorDiv(x, c.scale) - c.maskX, floorDiv(y, c.scale) - c.maskY);
        }
    }
    return s;
}

// The comparison reaches two pixels beyond the box on each side, so a blender that writes outside
// its box is caught too.
void expectSamePixels(FakePagedImage& a, FakePagedImage& b, const ilTile& box, const char* what) {
    int differing = 0;
    for (int y = box.y - 2; y < box.y + box.ny + 2; ++y) {
        for (int x = box.x - 2; x < box.x + box.nx + 2; ++x) {
            // The counter rises only when the pixels differ, because && stops early. The first
            // three mismatches are printed and the rest are merely counted, which keeps a total
            // failure readable.
            if (a.pixel32(x, y) != b.pixel32(x, y) && ++differing <= 3) {
                ADD_FAILURE() << what << " at " << x << ", " << y << std::hex << ": " << a.pixel32(x, y) << " vs "
                              << b.pixel32(x, y);
            }
        }
    }
    EXPECT_EQ(differing, 0) << what;
}

TEST(ScaledMaskBlender, EqualsTheNormalBlendThroughTheUpscaledMask) {
    const Case cases[] = {
        {1, {3, 5, 0, 150, 40, 1}, 0, 0, true},
        {2, {1, 0, 0, 200, 60, 1}, 0, 0, true},
        {3, {1, 2, 0, 270, 30, 1}, 0, 0, false},     // crosses x = 128 and 256
        {3, {-13, -7, 0, 60, 20, 1}, -2, 3, true},  // negative coordinates: floor division
        {5, {120, 250, 0, 300, 150, 1}, 4, -1, false},  // above 40000 pixels: on the pool
        {4, {-200, -130, 0, 260, 170, 1}, -40, -20, true},
    };
    // A fixed seed repeats the same pixels on every run, so a failure can be reproduced as long as
    // the order of cases and draws stays the same.
    std::mt19937 rng(21);
    for (const Case& c : cases) {
        for (const bool vector : {false, true}) {
            for (const float opacity : {1.0f, 0.7f}) {
                Scene s = makeScene(c, rng);
                Paged expected(new FakePagedImage(128, 128, 4));
                std::vector<uint32_t> before;
                for (int y = c.box.y - 2; y < c.box.y + c.box.ny + 2; ++y) {
                    for (int x = c.box.x - 2; x < c.box.x + c.box.nx + 2; ++x) {
                        // The scaled blender draws straight into the scene's destination, so the
                        // normal blender needs its own copy, margin included, taken before either
                        // one runs.
                        expected->setPixel32(x, y, s.dst->pixel32(x, y));
                        before.push_back(s.dst->pixel32(x, y));
                    }
                }
                npc::NormalBlender normal(expected.get(), 0, 0);
                npc::ScaledMaskBlender scaled(s.dst.get(), 0, 0);
                // Only the scaled blender switches kernels. Both of its forms are measured against
                // the same unswitched reference.
                scaled.install_kernels(vector);
                // The casts give the braced list a single element type, without which the loop
                // would not compile, and the loop gives both blenders identical settings.
                for (npc::GenericBlender* b : {static_cast<npc::GenericBlender*>(&normal),
                                               static_cast<npc::GenericBlender*>(&scaled)}) {
                    b->set_opacity(opacity);
                    if (c.sourceImage) {
                        b->set_source(s.src.get(), 0, 0, false);
                    } else {
                        // The alpha byte is 0xC0, so the colour is partly transparent and the
                        // destination shows through even where the mask is 255.
                        b->set_colour(0xC0603010);
                    }
                }
                normal.set_mask(s.upscaled.get(), 0, 0, false);
                scaled.set_mask(s.mask.get(), c.maskX, c.maskY, false);
                normal.blend_rect(c.box);
                scaled.blend_rect(c.box, c.scale);
                // The flag is read after the blend and must match the area: 300 × 150 = 45000 goes
                // to the pool, while 270 × 30 = 8100 does not.
                EXPECT_EQ(scaled.multithreaded(), static_cast<int64_t>(c.box.nx) * c.box.ny > 40000);
                const std::string what = "scale " + std::to_string(c.scale) + (vector ? " vector" : " plain");
                expectSamePixels(*s.dst, *expected, c.box, what.c_str());
                std::size_t changed = 0, i = 0;
                for (int y = c.box.y - 2; y < c.box.y + c.box.ny + 2; ++y) {
                    for (int x = c.box.x - 2; x < c.box.x + c.box.nx + 2; ++x) {
                        // The index relies on this loop visiting pixels in the same row order in
                        // which they were saved.
                        changed += s.dst->pixel32(x, y) != before[i++] ? 1 : 0;
                    }
                }
                // Two blenders that both did nothing would also agree, so at least a third of the
                // area, margin included, must really have changed.
                EXPECT_GT(changed, before.size() / 3) << what;
                // Every page locked during the blend must have been released, also when the pool
                // did the work.
                EXPECT_EQ(s.dst->openLocks(), 0u);
                EXPECT_EQ(s.mask->openLocks(), 0u);
            }
        }
    }
}

// Every start of a row (head of 0 to 3 pixels and any phase) and every length up to a few groups.
TEST(ScaledMaskBlender, EveryRowSplitAndPhase) {
    std::mt19937 rng(4);
    // Starts from -3 to 7 combine each of the three phases within a mask pixel with each remainder
    // modulo 4, on both sides of zero. The widths run 1, 4, 7 up to 19.
    for (int x0 = -3; x0 < 8; ++x0) {
        for (int width = 1; width < 20; width += 3) {
            const Case c{3, {x0, 1, 0, width, 4, 1}, 0, 0, true};
            Scene a = makeScene(c, rng);
            // Only the destination is new; source and masks are shared with the first scene, so
            // both blenders read the same input.
            Scene b{Paged(new FakePagedImage(128, 128, 4)), a.src, a.mask, a.upscaled};
            // These bounds are the box plus the two-pixel margin that expectSamePixels reads: rows
            // -1 to 6 for a box of four rows starting at 1.
            for (int y = -1; y < 7; ++y) {
                for (int x = x0 - 2; x < x0 + width + 2; ++x) {
                    b.dst->setPixel32(x, y, a.dst->pixel32(x, y));
                }
            }
            npc::NormalBlender normal(b.dst.get(), 0, 0);
            normal.set_source(a.src.get(), 0, 0, false);
            normal.set_mask(a.upscaled.get(), 0, 0, false);
            normal.blend_rect(c.box);
            npc::ScaledMaskBlender scaled(a.dst.get(), 0, 0);
            scaled.set_source(a.src.get(), 0, 0, false);
            scaled.set_mask(a.mask.get(), 0, 0, false);
            scaled.blend_rect(c.box, 3);
            expectSamePixels(*a.dst, *b.dst, c.box, "row split");
        }
    }
}

// The pixel is reset before each blend, so no check depends on the result of the one before. No
// mask image is set, so the constant mask value applies.
uint32_t blendOnePixel(npc::ScaledMaskBlender& b, FakePagedImage& dst, uint32_t d) {
    dst.setPixel32(0, 0, d);
    b.blend_rect(ilTile{0, 0, 0, 1, 1, 1}, 2);
    return dst.pixel32(0, 0);
}

// Each setting that stops the blend is put back before the next is tried, so an unchanged pixel
// has one possible cause.
TEST(ScaledMaskBlender, PiecesItLeavesAlone) {
    Paged dst(new FakePagedImage(128, 128, 4));
    npc::ScaledMaskBlender b(dst.get(), 0, 0);
    b.set_colour(0xFF0000FF);
    EXPECT_EQ(blendOnePixel(b, *dst, 0x80402010), 0xFF0000FFu) << "constant mask 255, opaque colour";

    // The generic blend path draws nothing.
    dst->setPixel32(0, 0, 0x80402010);
    // The qualified name calls Blender's own one-argument blend_rect directly, which takes no mask
    // scale.
    b.npc::Blender::blend_rect(ilTile{0, 0, 0, 1, 1, 1});
    EXPECT_EQ(dst->pixel32(0, 0), 0x80402010u);

    b.set_opacity(0.0f);
    EXPECT_EQ(blendOnePixel(b, *dst, 0x80402010), 0x80402010u) << "opacity 0";
    b.set_opacity(1.0f);
    b.set_colour(0);
    EXPECT_EQ(blendOnePixel(b, *dst, 0x80402010), 0x80402010u) << "colour 0";
    b.set_colour(0xFF0000FF);
    b.set_mask_value(0);
    EXPECT_EQ(blendOnePixel(b, *dst, 0x80402010), 0x80402010u) << "constant mask 0";
    b.set_mask_value(255);
    // The helper always passes scale 2, so this calls blend_rect itself. The pixel still holds the
    // value from the previous check.
    b.blend_rect(ilTile{0, 0, 0, 1, 1, 1}, 0);
    EXPECT_EQ(dst->pixel32(0, 0), 0x80402010u) << "scale 0";

    Paged low(new FakePagedImage(128, 128, 4));
    b.set_output_low(low.get(), 0, 0);
    EXPECT_EQ(blendOnePixel(b, *dst, 0x80402010), 0x80402010u) << "input 1 present";
    b.set_output_low(nullptr, 0, 0);

    Paged bytes(new FakePagedImage(128, 128, 1));
    b.set_output(bytes.get(), 0, 0);
    *bytes->pixel(0, 0) = 77;
    // The colour is opaque and the mask value is back at 255, so only the one-channel destination
    // can be the reason that 77 survives.
    b.blend_rect(ilTile{0, 0, 0, 1, 1, 1}, 2);
    EXPECT_EQ(*bytes->pixel(0, 0), 77) << "8-bit destination";
}

TEST(ScaledMaskBlender, PreservedAlpha) {
    std::mt19937 rng(8);
    for (const bool vector : {false, true}) {
        Paged dst(new FakePagedImage(128, 128, 4));
        Paged mask(new FakePagedImage(16, 16, 1));
        std::vector<uint32_t> before;
        for (int x = 0; x < 40; ++x) {
            // Setting the lowest alpha bit keeps the alpha from being 0, so every pixel has some
            // coverage to preserve.
            before.push_back(randomPixel(rng) | 0x01000000u);
            dst->setPixel32(x, 0, before.back());
            *mask->pixel(x / 2, 0) = static_cast<uint8_t>(rng());
        }
        npc::ScaledMaskBlender b(dst.get(), 0, 0);
        b.install_kernels(vector);
        b.set_colour(0xFF2040C0);
        b.set_mask(mask.get(), 0, 0, false);
        b.set_preserve_alpha(true);
        b.blend_rect(ilTile{0, 0, 0, 40, 1, 1}, 2);
        for (int x = 0; x < 40; ++x) {
            // Only the top byte is compared, as the colour channels are free to change. An opaque
            // colour would push a partial alpha upward if it were not preserved.
            EXPECT_EQ(dst->pixel32(x, 0) >> 24, before[static_cast<std::size_t>(x)] >> 24) << x;
        }
    }
}

TEST(ScaledMaskBlender, TheFactoryMakesIt) {
    // The cast gives null both for a blender of another type and for no blender at all, so the
    // assertion must come before mode() is called.
    auto b = std::dynamic_pointer_cast<npc::ScaledMaskBlender>(npc::CreateBlender(99));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mode(), 99);
}

}  // namespace
