// The symmetry record: defaults, independent flag bits, values, and the renderer a stroke picks from it.
#include <gtest/gtest.h>

#include "BrushRendering/StrokeSymmetry.h"
#include "BrushRendering/SymmetryStrokeRenderer.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

// The last check reads the process-wide manager, so it holds only while no earlier test in the
// same process leaves a symmetry mode set there.
TEST(Symmetry, ANewRecordHasNoSymmetryOneSectorAndRightAngles) {
    const Symmetry s;
    EXPECT_FALSE(s.IsSymmetryX());
    EXPECT_FALSE(s.IsSymmetryY());
    EXPECT_FALSE(s.IsRadial());
    EXPECT_FALSE(s.IsMirroredRadial());
    EXPECT_FALSE(s.IsFree());
    EXPECT_EQ(s.GetSectorCount(), 1);
    EXPECT_FALSE(s.GetStopAtCenter());
    EXPECT_FLOAT_EQ(s.GetAngle(), 3.14159265f / 2);
    EXPECT_FLOAT_EQ(s.GetFreeAngle(), 3.14159265f / 2);
    EXPECT_EQ(PaintManager::Instance().GetSymmetry().mode, 0);
}

TEST(Symmetry, EachSetterChangesOnlyItsOwnBit) {
    Symmetry s;
    EXPECT_TRUE(s.SetSymmetryX(true));
    EXPECT_TRUE(s.SetSymmetryY(true));
    EXPECT_TRUE(s.SetRadial(true));
    s.SetFree(true);
    // The setter answers with the state the bit now has, not whether it changed: a repeated set
    // still gives true, and the clear below gives false.
    EXPECT_TRUE(s.SetSymmetryX(true));  // twice stays set
    EXPECT_TRUE(s.IsSymmetryX());
    EXPECT_FALSE(s.SetSymmetryX(false));
    EXPECT_FALSE(s.IsSymmetryX());
    EXPECT_TRUE(s.IsSymmetryY());
    EXPECT_TRUE(s.IsRadial());
    EXPECT_TRUE(s.IsFree());
    // Comparing the whole mode also catches a stray bit that the getters above do not ask about,
    // such as the radial mirror.
    EXPECT_EQ(s.mode, Symmetry::kY | Symmetry::kRadial | Symmetry::kFree);

    // These values are exact in binary, so plain equality shows that they are stored without
    // rounding.
    const float center[2] = {12.5f, -3.0f};
    s.SetCenter(center);
    float back[2] = {};
    s.GetCenter(back);
    EXPECT_EQ(back[0], 12.5f);
    EXPECT_EQ(back[1], -3.0f);
    s.SetSectorCount(7);
    s.SetStopAtCenter(true);
    s.SetAngle(0.25f);
    s.SetFreeAngle(1.25f);
    EXPECT_EQ(s.GetSectorCount(), 7);
    EXPECT_TRUE(s.GetStopAtCenter());
    EXPECT_EQ(s.GetAngle(), 0.25f);
    EXPECT_EQ(s.GetFreeAngle(), 1.25f);
}

// With five sectors, X and Y together give 2 x 2 = 4 copies and free gives 2, so the sector count
// plays no part there. Radial gives 5 with or without its mirror bit, while the mirror bit alone
// gives 2 x 5 = 10 under kind 0.
TEST(Symmetry, TheMirrorBitsWinOverFreeAndRadial) {
    const struct {
        int32_t mode;
        int32_t sectors;
        int kind;
        uint32_t copies;
    } cases[] = {
        {Symmetry::kX | Symmetry::kY | Symmetry::kRadial, 5, 0, 4},
        {Symmetry::kX | Symmetry::kFree, 5, 0, 2},
        {Symmetry::kFree | Symmetry::kRadial, 5, 0, 2},
        {Symmetry::kRadial, 5, 1, 5},
        {Symmetry::kRadial | Symmetry::kRadialMirror, 5, 1, 5},
        {Symmetry::kRadialMirror, 5, 0, 10},
    };
    for (const auto& c : cases) {
        Symmetry s;
        // Writing the field directly lets a row hold any mix of bits.
        s.mode = c.mode;
        s.SetSectorCount(c.sectors);
        // A new renderer for each row keeps one row's kind and copies from reaching the next.
        npc::SymmetryStrokeRenderer renderer(nullptr);
        ASSERT_TRUE(renderer.setSymmetry(s, 0.0f, 0.0f)) << c.mode;
        EXPECT_EQ(renderer.kind(), c.kind) << c.mode;
        EXPECT_EQ(renderer.copies(), c.copies) << c.mode;
    }
}

}  // namespace
