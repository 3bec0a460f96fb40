// The starting brushes of each media type, the key-point curve look-ups and the pencil grades.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Brushes/Database/Library/MediaTypeBrushTemplates.h"
#include "Brushes/Presets/BrushPreset.h"

namespace {

// Compares the brushes that createMediaTypeBrush makes with a table of expected values, one row
// for each media type, and then checks settings that the table has no column for. Media types
// without a template must give no brush and empty the holder. The curve look-ups and the pencil
// grades are checked with small inputs chosen on, beside and beyond their limits. The tests share
// no state and can run in any order.
struct TemplateCase {
    std::uint32_t mediaType;
    int stampBlendType;
    float spacingBias;
    float hardness;
    float minimumFlow, maximumFlow;
    float minimumRadius, maximumRadius;
    const char16_t* texture;
    const char16_t* thumbnail;
};

// Turns the library's strings into std::string, which GoogleTest can compare and print. The UTF-16
// literals of the table convert to IString on the way in.
std::string text(const omString::IString& s) {
    return s.asUTF8();
}

}  // namespace

TEST(MediaTypeTemplates, EveryRowGivesItsValues) {
    const TemplateCase cases[] = {
        {2, 0, 1.0f, 0.75f, 0.88f, 0.88f, 18, 24, u"", u""},
        {4, 1, 2.5f, 0.75f, 0.66f, 0.66f, 16, 16, u"", u""},
        {5, 0, 0.43f, 0.75f, 0.77f, 0.77f, 14, 14, u"", u""},
        {9, 8, 1.0f, 0.28f, 0.01f, 0.08f, 25, 25, u"", u""},
        {20, 2, 0.1f, 0.75f, 0.8f, 0.8f, 57.2f, 57.2f, u"Web", u"palette_Smudge_Web_Brush"},
        {21, 3, 0.1f, 0.75f, 0.83f, 0.83f, 40.1f, 40.1f, u"Soft Flat Brush", u"palette_Soft_flat_brush"},
        {22, 4, 0.1f, 0.75f, 0.12f, 0.2f, 32, 77, u"", u""},
        {23, 9, 0.966667f, 0.75f, 0.4f, 0.4f, 18, 24, u"", u""},
        {24, 6, 0.4f, 1.0f, 0.15f, 0.6f, 35, 35, u"", u""},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.mediaType);
        om::RefPtr<BrushPreset> brush;
        // ASSERT, because the checks below dereference the brush.
        ASSERT_TRUE(createMediaTypeBrush(brush, c.mediaType, true));
        EXPECT_EQ(brush->getMediaType(), static_cast<int>(c.mediaType));
        EXPECT_EQ(brush->getStampBlendType(), c.stampBlendType);
        EXPECT_FLOAT_EQ(brush->getSpacingBias(), c.spacingBias);
        EXPECT_FLOAT_EQ(brush->getHardness(), c.hardness);
        EXPECT_FLOAT_EQ(brush->getFlow().minimum, c.minimumFlow);
        EXPECT_FLOAT_EQ(brush->getFlow().maximum, c.maximumFlow);
        EXPECT_FLOAT_EQ(brush->getRadius().minimum, c.minimumRadius);
        EXPECT_FLOAT_EQ(brush->getRadius().maximum, c.maximumRadius);
        EXPECT_FLOAT_EQ(brush->getStrokeOpacity().minimum, 1.0f);
        EXPECT_FLOAT_EQ(brush->getStrokeOpacity().maximum, 1.0f);
        EXPECT_FLOAT_EQ(brush->getSubImageOpacity(), 1.0f);
        EXPECT_EQ(brush->getStrokeBlendMode(), 0);
        EXPECT_FALSE(brush->getAutoCleanStrokeTip());
        EXPECT_EQ(text(brush->textureName()), text(c.texture));
        EXPECT_EQ(text(brush->thumbnail()), text(c.thumbnail));
        // A custom brush without texture shows its texture icon.
        EXPECT_EQ(brush->getUseTextureIcon(), c.texture[0] == 0);
    }
}

TEST(MediaTypeTemplates, MarkerSmudgeAndPastelSettings) {
    om::RefPtr<BrushPreset> marker;
    ASSERT_TRUE(createMediaTypeBrush(marker, 4, true));
    EXPECT_FLOAT_EQ(marker->getAngle(), 120);
    EXPECT_FLOAT_EQ(marker->getSquish(), 0.6f);
    EXPECT_TRUE(marker->getUseStrokeTimer());
    EXPECT_TRUE(marker->getScaleSaturation());
    float value = 0;
    // The slant parameter must give the same 120 as getAngle() above.
    ASSERT_TRUE(marker->mediaParameterValue(u"slant", value));
    EXPECT_FLOAT_EQ(value, 120);

    om::RefPtr<BrushPreset> smudge;
    ASSERT_TRUE(createMediaTypeBrush(smudge, 20, true));
    EXPECT_EQ(smudge->getTextureType(), 1);
    EXPECT_TRUE(smudge->getStrength(value));
    EXPECT_FLOAT_EQ(value, 0.29f);

    om::RefPtr<BrushPreset> paint;
    ASSERT_TRUE(createMediaTypeBrush(paint, 21, false));
    EXPECT_EQ(paint->getRotateToStroke(), 1);
    EXPECT_FALSE(paint->getUseTextureIcon());

    om::RefPtr<BrushPreset> pastel;
    ASSERT_TRUE(createMediaTypeBrush(pastel, 24, true));
    // The getters can share one loop because they have the same signature; the pairs would
    // otherwise differ in type and the list would not compile.
    for (auto [get, expected] : {std::pair{&BrushPreset::getBlending, 0.32f}, std::pair{&BrushPreset::getPersistence, 0.54f},
                                 std::pair{&BrushPreset::getDilution, 0.1f}}) {
        EXPECT_TRUE((pastel.get()->*get)(value, nullptr));
        EXPECT_FLOAT_EQ(value, expected);
    }
    EXPECT_FLOAT_EQ(pastel->getSquish(), 1.0f);
}

TEST(MediaTypeTemplates, OtherMediaTypesGiveNoBrush) {
    for (std::uint32_t type : {0u, 1u, 3u, 6u, 12u, 25u, 100u, 0x7fffffffu}) {
        // The holder starts with a brush in it, so the test sees that a refused type clears it and
        // does not leave the old brush behind.
        om::RefPtr<BrushPreset> holder(new BrushPreset());
        EXPECT_FALSE(createMediaTypeBrush(holder, type, true)) << type;
        EXPECT_FALSE(holder) << type;
    }
}

TEST(KeyPointCurves, LookUpsBelowOnBetweenAndAboveTheKeys) {
    // Each row is a key x followed by its three values, with the keys rising. The last argument of
    // the look-up is the number of rows.
    const float points3[][4] = {{1, 10, 20, 30}, {2, 20, 40, 60}, {4, 0, 0, 0}};
    float out3[4];
    interpolateKeyPoints3(out3, 0.5f, points3, 3);  // below: the first point, its own x too
    EXPECT_EQ(std::vector<float>(out3, out3 + 4), (std::vector<float>{1, 10, 20, 30}));
    interpolateKeyPoints3(out3, 2.0f, points3, 3);  // on an inner key: that key's values
    EXPECT_EQ(std::vector<float>(out3, out3 + 4), (std::vector<float>{2, 20, 40, 60}));
    // Halfway between the keys 1 and 2, so each value is the mean of the two rows: 10 and 20 give
    // 15. The x given back is the one asked for.
    interpolateKeyPoints3(out3, 1.5f, points3, 3);
    EXPECT_EQ(std::vector<float>(out3, out3 + 4), (std::vector<float>{1.5f, 15, 30, 45}));
    // Above the last key the last row comes back whole, so x is 4 and not 9.
    interpolateKeyPoints3(out3, 9.0f, points3, 3);
    EXPECT_EQ(std::vector<float>(out3, out3 + 4), (std::vector<float>{4, 0, 0, 0}));

    const float points7[][8] = {{0, 0, 0, 0, 0, 0, 0, 0}, {10, 1, 2, 3, 4, 5, 6, 7}};
    float out7[8];
    // 2.5 is a quarter of the way from 0 to 10, so the values 1 to 7 come out as 0.25 to 1.75.
    // Quarters are exact in binary, which is why the vectors can be compared without a tolerance.
    interpolateKeyPoints7(out7, 2.5f, points7, 2);
    EXPECT_EQ(std::vector<float>(out7, out7 + 8), (std::vector<float>{2.5f, 0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f}));
}

TEST(PencilGrades, NamesAndThresholds) {
    // 0.65f still belongs to 4H and 0.66f to 2H, while 13.255f itself already counts as 14B.
    const std::pair<float, const char*> cases[] = {
        {0.1f, "4H"},  {0.65f, "4H"}, {0.66f, "2H"},  {1.5f, "HB"},    {2.05f, "2B"},  {3.1f, "2B"},
        {3.15f, "4B"}, {5.0f, "6B"},  {9.0f, "10B"},  {11.0f, "12B"},  {12.3f, "12B"}, {13.0f, "12B"},
        {13.255f, "14B"}, {14.0f, "14B"},
    };
    for (const auto& [x, grade] : cases) {
        EXPECT_EQ(std::string(omString::IString(pencilGradeName(x)).asUTF8()), grade) << x;
    }
    EXPECT_FLOAT_EQ(pencilGradeThreshold(1), 0.65f);
    // EXPECT_FLOAT_EQ accepts a difference of up to four steps of float precision, so it cannot
    // tell the threshold from 0.65f. This strict comparison does, and it is what keeps 0.65f in
    // the grade 4H.
    EXPECT_GT(pencilGradeThreshold(1), 0.65f);  // just above in single precision
    EXPECT_FLOAT_EQ(pencilGradeThreshold(10), 13.255f);
    EXPECT_FLOAT_EQ(pencilGradeThreshold(9), 12.255f);
    // 0 and 11 lie just outside the numbers checked above and give exactly zero.
    EXPECT_EQ(pencilGradeThreshold(0), 0.0f);
    EXPECT_EQ(pencilGradeThreshold(11), 0.0f);
}
