// The selection masks' blends through the paint operations give the same bytes as the image library's
// software stand-in, for every pair the masks use, on boxes that cross page corners.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "Image/Masks/MaskBlending.h"
#include "PaintOps/MaskBlenderOps.h"
#include "PaintOpsTestImages.h"

namespace {

// The writes the masks and the edge smoother make: copies with the combine pairs and the ramp merge, fills
// with the plain copy, the inversion (9, 0) and the merge.
struct Write {
    int32_t op, mode;
    bool fill;
};
const Write kWrites[] = {{1, 0, false}, {1, 1, false}, {0, 7, false}, {1, 7, false},
                         {1, 0, true},  {9, 0, true},  {1, 7, true}};

class MaskBlenderOps : public ::testing::Test {
protected:
    void TearDown() override { ilInstallMaskBlenderFactory(nullptr); }
};

TEST_F(MaskBlenderOps, PaintOperationsMatchTheStandIn) {
    std::mt19937 rng(21);
    const ilTile box = tile(100, 90, 70, 60);  // crosses the page corner at (128, 128)
    const ilTile source = tile(-20, 5, 70, 60);
    const auto start = randomPixels(rng, size_t(box.nx) * box.ny, 1);
    const auto src = randomPixels(rng, size_t(source.nx) * source.ny, 1);
    SmartRef sourceImage = smartImage(1);
    writePixels(sourceImage.get(), source, src);
    for (const Write w : kWrites) {
        SmartRef viaStandIn = smartImage(1), viaOps = smartImage(1);
        writePixels(viaStandIn.get(), box, start);
        writePixels(viaOps.get(), box, start);
        std::unique_ptr<ilMaskBlender> standIn(ilCreateSoftwareMaskBlender(viaStandIn.get()));
        installPaintOpsMaskBlender();
        std::unique_ptr<ilMaskBlender> ops = ilCreateMaskBlender(viaOps.get());
        ASSERT_TRUE(standIn->setBlendOp(w.op, w.mode));
        ASSERT_TRUE(ops->setBlendOp(w.op, w.mode));
        if (w.fill) {
            EXPECT_EQ(standIn->fillRect(box.x + 3, box.y + 2, 50, 41, 0x5A), 0);
            EXPECT_EQ(ops->fillRect(box.x + 3, box.y + 2, 50, 41, 0x5A), 0);
        } else {
            EXPECT_EQ(standIn->rectCopy(box.x + 3, box.y + 2, 50, 41, sourceImage.get(), source.x, source.y), 0);
            EXPECT_EQ(ops->rectCopy(box.x + 3, box.y + 2, 50, 41, sourceImage.get(), source.x, source.y), 0);
        }
        EXPECT_EQ(readPixels(viaOps.get(), box), readPixels(viaStandIn.get(), box))
            << "pair (" << w.op << ", " << w.mode << ") " << (w.fill ? "fill" : "copy");
    }
}

TEST_F(MaskBlenderOps, UnknownPairsWriteNothing) {
    installPaintOpsMaskBlender();
    SmartRef target = smartImage(1);
    writePixels(target.get(), tile(0, 0, 8, 8), std::vector<uint32_t>(64, 7));
    std::unique_ptr<ilMaskBlender> ops = ilCreateMaskBlender(target.get());
    EXPECT_FALSE(ops->setBlendOp(6, 7));
    EXPECT_NE(ops->fillRect(0, 0, 8, 8, 200), 0);
    EXPECT_EQ(readPixels(target.get(), tile(0, 0, 8, 8)), std::vector<uint32_t>(64, 7));
}

}  // namespace
