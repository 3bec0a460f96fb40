#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "Brushes/Presets/BrushPreset.h"
#include "Brushes/Presets/MediaParameterSet.h"
#include "Base/tests/TestText.h"

using omString::IString;

namespace {

// Runs the texts under both a comma-decimal process locale and the C locale.
class BrushPresetJson : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_before = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, GetParam()) == nullptr) {
            GTEST_SKIP() << GetParam() << " is not installed";
        }
    }
    void TearDown() override { std::setlocale(LC_ALL, m_before.c_str()); }

private:
    std::string m_before;
};

TEST_P(BrushPresetJson, ExtraParamsAreCompactObjectsInNameOrder) {
    om::RefPtr<BrushPreset> preset(new BrushPreset());
    preset->writeExtraParams();
    EXPECT_EQ(utf8(preset->extraParams()), "");  // an empty map writes no text

    preset->setNamedParameter(u"dilution", 1, false);
    preset->setNamedParameter(u"blending", 0.5f, false);
    preset->writeExtraParams();
    EXPECT_EQ(utf8(preset->extraParams()), "{\"blending\":0.5,\"dilution\":1}");

    preset->setNamedParameter(u"strength", 0.1f, false);
    preset->setNamedParameter(u"Zeta", -1250000, false);           // capitals sort first
    preset->setNamedParameter(u"q\"\\\n\x01", 1e-7f, false);       // escaped name
    preset->setNamedParameter(u"\u00e4", 3.25f, false);            // UTF-8 name
    preset->writeExtraParams();
    EXPECT_EQ(utf8(preset->extraParams()),
              "{\"Zeta\":-1250000,\"blending\":0.5,\"dilution\":1,\"q\\\"\\\\\\n\\u0001\":"
              "1.0000000116860974231e-07,\"strength\":0.10000000149011611938,\"\xc3\xa4\":3.25}");

    // A number that has no JSON form is left out rather than spoil the text.
    preset->setNamedParameter(u"Zeta", std::numeric_limits<float>::quiet_NaN(), false);
    preset->setNamedParameter(u"q\"\\\n\x01", 0, true);
    preset->setNamedParameter(u"\u00e4", INFINITY, false);
    preset->writeExtraParams();
    EXPECT_EQ(utf8(preset->extraParams()),
              "{\"blending\":0.5,\"dilution\":1,\"strength\":0.10000000149011611938}");
}

TEST_P(BrushPresetJson, ExtraParamsReadBackNumbersOnly) {
    om::RefPtr<BrushPreset> preset(new BrushPreset());
    preset->setNamedParameter(u"old", 7, false);
    // Texts that change nothing: empty, unparsable, not an object, an empty object.
    for (const char16_t* text : {u"", u"{\"a\":", u"[1,2]", u"3.5", u"{}"}) {
        preset->setExtraParams(text);
        preset->readExtraParams();
        ASSERT_EQ(preset->namedParameters().size(), 1u) << utf8(IString(text));
    }
    preset->setExtraParams(u"{\"a\":\"text\",\"b\":2,\"c\":0.10000000149011611938,\"d\":true,\"e\":-1.5e3,"
                           u"\"\u00e4\":[1],\"big\":18446744073709551615}");
    preset->readExtraParams();
    const BrushPreset::ParameterMap& map = preset->namedParameters();
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map.at(u"b"), 2.0f);
    EXPECT_EQ(map.at(u"c"), 0.1f);
    EXPECT_EQ(map.at(u"e"), -1500.0f);
    EXPECT_EQ(map.at(u"big"), 18446744073709551615.0f);
    EXPECT_EQ(map.count(u"old"), 0u);

    // What is written reads back to the same floats.
    preset->setNamedParameter(u"tiny", 1.17549435e-38f, false);
    preset->setNamedParameter(u"odd", 0.333333343f, false);
    const BrushPreset::ParameterMap before = map;
    preset->writeExtraParams();
    preset->readExtraParams();
    EXPECT_EQ(preset->namedParameters(), before);
}

TEST_P(BrushPresetJson, MetaParamsFollowTheMediaSet) {
    om::RefPtr<BrushPreset> preset(new BrushPreset());
    preset->writeMetaParams();
    EXPECT_EQ(utf8(preset->metaParams()), "");  // no set

    preset->setMediaType(BrushPreset::kSharpen);
    preset->setMediaParameter(u"sharpness", 7.5f);
    preset->writeMetaParams();
    EXPECT_EQ(utf8(preset->metaParams()), "{\"size\":24,\"strength\":2.5,\"sharpness\":7.5}");  // list order

    // Known keys take the value unclamped; unknown keys and other kinds are ignored; the rest start from
    // the static defaults.
    preset->setMetaParams(u"{\"strength\":40,\"bogus\":1,\"size\":\"big\"}");
    preset->readMetaParams();
    float v = 0;
    ASSERT_TRUE(preset->mediaParameterValue(u"strength", v));
    EXPECT_EQ(v, 40.0f);
    ASSERT_TRUE(preset->mediaParameterValue(u"size", v));
    EXPECT_EQ(v, 24.0f);
    ASSERT_TRUE(preset->mediaParameterValue(u"sharpness", v));
    EXPECT_EQ(v, 5.0f);

    // Texts that change nothing, and a media type without a set.
    preset->setMediaParameter(u"size", 99);
    for (const char16_t* text : {u"", u"nonsense", u"[{\"size\":3}]", u"{}"}) {
        preset->setMetaParams(text);
        preset->readMetaParams();
        ASSERT_TRUE(preset->mediaParameterValue(u"size", v));
        EXPECT_EQ(v, 99.0f) << utf8(IString(text));
    }
    om::RefPtr<BrushPreset> fill(new BrushPreset());
    fill->setMediaType(BrushPreset::kFloodFill);
    fill->setMetaParams(u"{\"size\":3}");
    fill->readMetaParams();
    fill->writeMetaParams();
    EXPECT_EQ(utf8(fill->metaParams()), "");
}

INSTANTIATE_TEST_SUITE_P(Locales, BrushPresetJson, testing::Values("de_DE.UTF-8", "C"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == 'C' ? "C" : "German");
                         });

}  // namespace
