// The copied-image records: a copy is found again by its size and pixels, and only the last copy counts.

#include <gtest/gtest.h>

#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "Tools/Selection/CopiedImageInfo.h"

namespace {

om::RefPtr<ilImage> image(int32_t w, int32_t h, uint32_t seed) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (size_t i = 0; i < px.size(); ++i) {
        px[i] = seed + uint32_t(i) * 2654435761u;
    }
    om::RefPtr<ilImage> out(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    out->setTile(0, 0, 0, w, h, 1, px.data(), 0, 0, 0, w, h, 1, nullptr);
    return out;
}

class CopiedImageInfoTest : public ::testing::Test {
protected:
    void SetUp() override { records->clear(); }
    void TearDown() override { records->clear(); }
    om::RefPtr<TpCopiedImageInfoManager> records = TpCopiedImageInfoManager::instance();
};

TEST_F(CopiedImageInfoTest, TheLastCopyIsFoundAtItsPosition) {
    om::RefPtr<ilImage> first = image(6, 4, 1), second = image(6, 4, 2);
    records->record(3, 5, first.get());
    records->record(7, 9, second.get());
    EXPECT_EQ(records->count(), 1);
    int32_t x = 0, y = 0;
    EXPECT_FALSE(records->lookup(first.get(), x, y));
    ASSERT_TRUE(records->lookup(second.get(), x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);

    // Equal pixels share the digest; the last copy's position wins. A cleared list finds nothing.
    om::RefPtr<ilImage> same = image(6, 4, 2);
    records->record(1, 2, same.get());
    ASSERT_TRUE(records->lookup(second.get(), x, y));
    EXPECT_EQ(x, 1);
    records->clear();
    EXPECT_FALSE(records->lookup(second.get(), x, y));
}

TEST_F(CopiedImageInfoTest, TheDigestCoversTheShapeAndEveryPixel) {
    om::RefPtr<ilImage> wide = image(6, 4, 5);
    // The same bytes as a 4 x 6 image: a transposed copy must not match.
    std::vector<uint32_t> px(24);
    wide->getTile(0, 0, 0, 6, 4, 1, px.data(), 0, 0, 0, 6, 4, 1, nullptr);
    om::RefPtr<ilImage> tall(new ilKVMemoryImg(4, 6, 1, 4, ilUChar, ilInterleaved));
    tall->setTile(0, 0, 0, 4, 6, 1, px.data(), 0, 0, 0, 4, 6, 1, nullptr);
    const std::string d = TpCopiedImageInfoManager::digestOf(wide.get());
    EXPECT_EQ(d.size(), 32u);
    EXPECT_EQ(d.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(d, TpCopiedImageInfoManager::digestOf(tall.get()));

    records->record(0, 0, wide.get());
    int32_t x = 0, y = 0;
    EXPECT_FALSE(records->lookup(tall.get(), x, y));
    // One changed pixel is another image.
    const uint32_t changed = px[10] ^ 1u;
    wide->setTile(4, 1, 0, 1, 1, 1, &changed, 4, 1, 0, 1, 1, 1, nullptr);
    EXPECT_FALSE(records->lookup(wide.get(), x, y));
    EXPECT_FALSE(records->lookup(nullptr, x, y));
}

}  // namespace
