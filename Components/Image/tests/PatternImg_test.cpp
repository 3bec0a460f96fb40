// Pattern images: a texture repeated over the plane, read by pages.

#include <gtest/gtest.h>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Base/Page.h"
#include "Image/Memory/PatternImg.h"
#include "SampledImages.h"

namespace {

// The page of the pattern holding plane position (x, y); checks every byte against the value rule.
void expectPage(ilPatternImg& pattern, int32_t x, int32_t y, int32_t originX, int32_t originY, int32_t w, int32_t h) {
    ilPageRequest request;
    request.x = x;
    request.y = y;
    ASSERT_EQ(pattern.getPages(&request, 0, 1), 0);
    ASSERT_NE(request.page, nullptr);
    EXPECT_EQ(request.status, 0);
    EXPECT_EQ(request.page->x, originX);
    EXPECT_EQ(request.page->y, originY);
    EXPECT_EQ(request.page->c, 1);
    const auto* data = static_cast<const uint8_t*>(request.page->data());
    for (int32_t v = 0; v < 128; ++v)
        for (int32_t u = 0; u < 128; ++u) {
            const int32_t px = ((originX + u) % w + w) % w, py = ((originY + v) % h + h) % h;
            ASSERT_EQ(data[v * 128 + u], sampled::noise(px, py, 0)) << u << "," << v;
        }
    pattern.freePages(&request, 1);
    EXPECT_EQ(request.page, nullptr);
}

TEST(PatternImg, PagesRepeatTheTexture) {
    struct Case {
        int32_t w, h, across, down;
        int32_t x, y, originX, originY;
    };
    const Case cases[] = {
        {100, 60, 1, 1, 10, 10, 0, 0},      // one page, wrapped both ways
        {100, 60, 1, 1, -1, 0, -100, 0},     // c = 99: the page starts at -100
        {100, 60, 1, 1, 250, 130, 200, 120}, // c = 50, d = 10
        {300, 200, 3, 2, 5, 5, 0, 0},        // an interior page, read from the texture
        {300, 200, 3, 2, 260, 10, 256, 0},   // last column: columns 300 and on wrap to 0
        {300, 200, 3, 2, 10, 150, 0, 128},   // last row
        {300, 200, 3, 2, 270, 199, 256, 128},  // the corner page
    };
    for (const Case& c : cases) {
        om::RefPtr<ilKVMemoryImg> texture = sampled::image(c.w, c.h, 1, sampled::noise);
        om::RefPtr<ilPatternImg> pattern(new ilPatternImg(texture));
        EXPECT_FALSE(texture);  // consumed
        EXPECT_EQ(pattern->kind, 8);
        EXPECT_STREQ(pattern->className(), "PattternImg");
        EXPECT_EQ(pattern->pagesAcross, c.across);
        EXPECT_EQ(pattern->pagesDown, c.down);
        expectPage(*pattern, c.x, c.y, c.originX, c.originY, c.w, c.h);
    }
}

TEST(PatternImg, BoxOperationsDoNothingAndBadTexturesGiveNoPages) {
    om::RefPtr<ilKVMemoryImg> texture = sampled::constant(8, 8, {5});
    om::RefPtr<ilPatternImg> pattern(new ilPatternImg(texture));
    sampled::Pixels buffer(16, 9);
    EXPECT_EQ(pattern->getTile(0, 0, 0, 4, 4, 1, buffer.data(), 0, 0, 0, 4, 4, 1, nullptr), 0);
    EXPECT_EQ(buffer, sampled::Pixels(16, 9));
    EXPECT_EQ(pattern->fillTile(0, 0, 0, 4, 4, 1, buffer.data(), nullptr, nullptr), 0);

    om::RefPtr<ilKVMemoryImg> colour = sampled::constant(8, 8, {1, 2, 3, 4});
    om::RefPtr<ilPatternImg> none(new ilPatternImg(colour));
    ilPageRequest request;
    EXPECT_EQ(none->getPages(&request, 0, 1), ilStatusBadInput);
    EXPECT_EQ(request.page, nullptr);
}

}  // namespace
