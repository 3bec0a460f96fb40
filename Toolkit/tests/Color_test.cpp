/*
 * Pins the number handling behind colours: how component arrays round when read with a factor or
 * set from a double, that a clone ignores writes, and how a colour packs its components into one
 * 32-bit pixel. Many inputs sit on rounding or range limits, where similar rules give different
 * results.
 */
#include "Toolkit/Graphics/Color.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

using omUI::IntValueArray;

TEST(ValueArray, GetIntsRoundsHalvesUpAndSetDoubleTruncatesAfterAddingAHalf) {
    const std::int32_t values[] = {255, 0, 3, 1};
    IntValueArray array(values, 4);
    std::int32_t out[4];
    array.getInts(out, 1.0);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], 3);
    array.getInts(out, 0.5);
    EXPECT_EQ(out[0], 128);  // 127.5 goes up
    EXPECT_EQ(out[2], 2);    // 1.5 goes up
    // The telling case: rounding halves to even would give 0 here, but would agree on the two
    // above.
    EXPECT_EQ(out[3], 1);    // 0.5 goes up
    double doubles[4];

    // Truncation goes towards zero: -0.6 + 0.5 = -0.1 becomes 0, and -2.5 + 0.5 gives -2, where
    // rounding halves away from zero would give -3.
    const struct {
        double in;
        int stored;
    } cases[] = {{2.5, 3}, {-2.5, -2}, {0.49, 0}, {254.6, 255}, {-0.6, 0}};
    for (const auto& c : cases) {
        array.setDouble(1, c.in);
        array.getDoubles(doubles, 1.0);
        EXPECT_EQ(doubles[1], c.stored) << c.in;
    }
}

TEST(ValueArray, AClonedIntArrayCannotBeChangedThroughTheInterface) {
    const std::int32_t values[] = {10, 20};
    IntValueArray array(values, 2);
    std::unique_ptr<omUI::IValueArray> copy(array.clone());
    EXPECT_EQ(dynamic_cast<IntValueArray*>(copy.get()), nullptr);
    copy->setInt(0, 99);
    copy->setDouble(1, 99.0);
    std::int32_t out[2];
    copy->getInts(out, 1.0);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 20);
}

TEST(Color, CreateGivesTheCallerOneReferenceAndPacksByTheOrderFlag) {
    const om::RefPtr<omUI::Color> clear = omUI::Color::create(0, 0, 0, 0);
    EXPECT_EQ(clear->referenceCount(), 1);
    ASSERT_NE(dynamic_cast<IntValueArray*>(clear->values()), nullptr);
    std::int32_t c[4] = {9, 9, 9, 9};
    clear->components(c);
    EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 0);

    const om::RefPtr<omUI::Color> color = omUI::Color::create(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(color->pixel(), 0x44332211u) << "bytes red, green, blue, alpha";
    color->setBgrOrder(1);
    EXPECT_EQ(color->pixel(), 0x44112233u) << "bytes blue, green, red, alpha";
    // Components are kept unclamped; packing keeps each in its own byte.
    const om::RefPtr<omUI::Color> wide = omUI::Color::create(300, -5, 0, 255);
    // 300 packs as 0xFF and -5 as 0; keeping just the low bytes would give 0x2C and 0xFB.
    EXPECT_EQ(wide->pixel(), 0xFF0000FFu);
}

}  // namespace
