// The older brush-preset record: its two constructors field by field, the texts of its four
// enumerations, which fields equality looks at, copies, the debug dump and the built-in records.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Base/DebugOutput.h"
#include "XML/BrushPresetParameters.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::utf8;
using Record = omBrushPresetParameters;

// One numeric or flag field of the record, read as a double so one table holds them all.
struct Field {
    // Names the field in a failure message, since the getter alone leaves nothing to print.
    const char* name;
    // Floats, flags and enumeration numbers all widen to double without loss, so one exact
    // comparison serves them all. An expected value must therefore be exact as a float too: 0.125
    // works, whereas a double 0.1 would not equal a stored 0.1f.
    std::function<double(const Record&)> get;
};

// The order here is a contract with both constructor tests, whose expected values are matched by
// position: 19 stroke entries, then 14 brush entries, then media type, icon flag and command id,
// 36 in all. A field added in the middle shifts every later value, so both lists must change with
// it.
const std::vector<Field>& fields() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every caller.
    static const std::vector<Field> all = {
        {"spacingBias", [](const Record& r) { return r.stroke.spacingBias; }},
        {"spacingNoise", [](const Record& r) { return r.stroke.spacingNoise; }},
        {"opacityJitter", [](const Record& r) { return r.stroke.opacityJitter; }},
        {"radiusJitter", [](const Record& r) { return r.stroke.radiusJitter; }},
        {"colorJitterH", [](const Record& r) { return r.stroke.colorJitterH; }},
        {"colorJitterS", [](const Record& r) { return r.stroke.colorJitterS; }},
        {"colorJitterL", [](const Record& r) { return r.stroke.colorJitterL; }},
        {"rotationJitter", [](const Record& r) { return r.stroke.rotationJitter; }},
        {"useMarkerBlend", [](const Record& r) { return r.stroke.useMarkerBlend; }},
        {"useStrokeTimer", [](const Record& r) { return r.stroke.useStrokeTimer; }},
        {"rotateToStroke", [](const Record& r) { return r.stroke.rotateToStroke; }},
        {"scaleSaturation", [](const Record& r) { return r.stroke.scaleSaturation; }},
        {"profile", [](const Record& r) { return r.stroke.profile; }},
        {"stampBlendStyle", [](const Record& r) { return r.stroke.stampBlendStyle; }},
        {"strokeBlendOpacity", [](const Record& r) { return r.stroke.strokeBlendOpacity; }},
        {"strokeBlendMode", [](const Record& r) { return r.stroke.strokeBlendMode; }},
        {"autoCleanStrokeTip", [](const Record& r) { return r.stroke.autoCleanStrokeTip; }},
        {"minStrokeOpacity", [](const Record& r) { return r.stroke.minStrokeOpacity; }},
        {"maxStrokeOpacity", [](const Record& r) { return r.stroke.maxStrokeOpacity; }},
        {"minRadius", [](const Record& r) { return r.brush.minRadius; }},
        {"maxRadius", [](const Record& r) { return r.brush.maxRadius; }},
        {"minOpacity", [](const Record& r) { return r.brush.minOpacity; }},
        {"maxOpacity", [](const Record& r) { return r.brush.maxOpacity; }},
        {"squish", [](const Record& r) { return r.brush.squish; }},
        {"angle", [](const Record& r) { return r.brush.angle; }},
        {"paintOpacity", [](const Record& r) { return r.brush.paintOpacity; }},
        {"smear", [](const Record& r) { return r.brush.smear; }},
        {"eraser", [](const Record& r) { return r.brush.eraser; }},
        {"wetness", [](const Record& r) { return r.brush.wetness; }},
        {"strength", [](const Record& r) { return r.brush.strength; }},
        {"blending", [](const Record& r) { return r.brush.blending; }},
        {"dilution", [](const Record& r) { return r.brush.dilution; }},
        {"tiltFactor", [](const Record& r) { return r.brush.tiltFactor; }},
        {"mediaType", [](const Record& r) { return r.mediaType; }},
        {"useTextureIcon", [](const Record& r) { return r.useTextureIcon; }},
        {"cmdId", [](const Record& r) { return r.cmdId; }},
    };
    return all;
}

// Expected values in the order of fields().
void expectFields(const Record& record, const std::vector<double>& expected) {
    // A list of the wrong length stops here, before the loop could index past the shorter one. The
    // assertion leaves only this helper; the calling test carries on with its next statement.
    ASSERT_EQ(expected.size(), fields().size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fields()[i].get(record), expected[i]) << fields()[i].name;
    }
}

// Covers the members that cannot be read as a double and so have no place in fields(): the meta
// parameter map and the four strings.
void expectNoTexts(const Record& record) {
    EXPECT_TRUE(record.metaParameters.empty());
    EXPECT_TRUE(record.personalizedName.isEmpty());
    EXPECT_TRUE(record.personalizedIcon.isEmpty());
    EXPECT_TRUE(record.customBrushType.isEmpty());
    EXPECT_TRUE(record.customBrushName.isEmpty());
}

TEST(BrushPresetParameters, DefaultConstructorGivesTheDefaultOfEveryField) {
    const Record record;
    expectFields(record, {
                             0,   0,   0,   0,   0,   0, 0, 0,  // spacing and the six jitters
                             0,   0,   0,   0,                  // marker blend, timer, rotate, saturation
                             0,   0,   1.0, 0,                  // profile, stamp, stroke opacity, stroke mode
                             1,   1.0, 1.0,                     // autoClean, min/max stroke opacity
                             0,   1.0, 1.0, 1.0,                // radius, opacity
                             0,   0,   1.0, 0,   0,             // squish, angle, paint opacity, smear, eraser
                             1.0, 1.0, 1.0, 0,   1.0,  // wetness, strength, blending, dilution 0, tilt
                             0,   1,   0,              // pencil, useTextureIcon, cmdId
                         });
    expectNoTexts(record);
}

TEST(BrushPresetParameters, TwentyFourValueConstructorPutsEachArgumentInItsField) {
    // Distinct values for every argument, so a swapped pair shows.
    const Record record(1.5f, 2.5f, 3.5f, true, false, true, 7, 4.5f, 5.5f, 0.25f, 0.75f, 6.5f, 45.0f, 0.5f,
                        false, true, 26, 9, 0.125f, 12, false, 0.375f, 0.625f, 2.25f);
    expectFields(record, {
                             1.5, 2.5,  0,     0,  0, 0,     0,     3.5,  // the other jitters stay 0
                             1,   0,    1,     0,                         // scaleSaturation false
                             7,   9,    0.125, 12, 0, 0.375, 0.625, 4.5, 5.5, 0.25, 0.75,
                             6.5, 45.0, 0.5,   0,  1, 1.0,   1.0,   1.0, 1.0, 2.25,  // dilution 1.0 here
                             26,  1,    0,
                         });
    expectNoTexts(record);
}

// The text is a borrowed pointer. Literals live long enough by themselves; a row built from a
// std::string needs that string to outlive the check.
struct EnumCase {
    std::int32_t number;
    const char* text;
};

// Takes the free naming functions, which accept a plain number, so values outside the enumeration
// can be passed as well. The media type test has a loop of its own because that name is read
// through a record's member function.
void expectTexts(const std::vector<EnumCase>& cases, const char16_t* (*name)(std::int32_t)) {
    for (const EnumCase& c : cases) {
        EXPECT_EQ(utf8(name(c.number)), c.text) << c.number;
    }
}

TEST(BrushPresetParameters, MediaTypeTexts) {
    // Named values run from -1 to 13 and from 20 to 27. The rows 14 and 19 are the two ends of the
    // gap between them, and 28 and -2 lie just outside the whole range. Because -1 has a text of
    // its own, the first unrecognized negative number is -2.
    const std::vector<EnumCase> cases = {
        {-1, "disabled"},
        {0, "pencil"},
        {1, "pen"},
        {2, "brush"},
        {3, "airbrush"},
        {4, "marker"},
        {5, "smear"},
        {6, "eraser"},
        {7, "chiselTip"},
        {8, "feltPen"},
        {9, "softEraser"},
        {10, "floodFill"},
        {11, "floodFillAll"},
        {12, "blur"},
        {13, "sharpen"},
        {14, "Unrecognized media type"},
        {19, "Unrecognized media type"},
        {20, "Smudge"},
        {21, "Synthetic Paint"},
        {22, "Colorless Blender"},
        {23, "glow"},
        {24, "pastel"},
        {25, "shading"},
        {26, "inkingPen"},
        {27, "custom"},
        {28, "Unrecognized media type"},
        {-2, "Unrecognized media type"},
    };
    for (const EnumCase& c : cases) {
        // A new record for each row keeps one case from influencing the next. The field accepts
        // any integer, so an unknown number is stored as it is and is only noticed when its name
        // is asked for.
        Record record;
        record.mediaType = c.number;
        EXPECT_EQ(utf8(record.mediaTypeName()), c.text) << c.number;
    }
}

TEST(BrushPresetParameters, ProfileStampAndStrokeBlendTexts) {
    // The custom profile is 255, far from the run 0 to 8, so 9 must give the fallback text and not
    // the custom one.
    expectTexts({{0, "airbrush"},
                 {1, "gaussAirbrush"},
                 {2, "regularSolid"},
                 {3, "mediumSolid"},
                 {4, "hardSolid"},
                 {5, "softBuzz"},
                 {6, "mediumBuzz"},
                 {7, "hardBuzz"},
                 {8, "sharp"},
                 {9, "Unrecognized Profile"},
                 {255, "custom"},
                 {-1, "Unrecognized Profile"}},
                omProfileTypeName);
    expectTexts({{0, "normal"},
                 {1, "marker"},
                 {2, "smudge"},
                 {3, "acrylic"},
                 {4, "makerColorless"},
                 {5, "oilPainting"},
                 {6, "pastel"},
                 {7, "replace"},
                 {8, "eraser"},
                 {9, "glowBrush"},
                 {10, "Unrecognized Stamp Blend Style"},
                 {-1, "Unrecognized Stamp Blend Style"}},
                omStampBlendStyleName);
    // The position in this array is the enumeration number: "Normal" is 0, "Overlay" 4 and
    // "Replace" 24. Inserting a name anywhere but at the end renumbers all that follow.
    const char* modes[] = {"Normal",     "Multiply",   "Add",        "Screen",      "Overlay",
                           "Lighten",    "Darken",     "Exclusion",  "Color",       "Hue",
                           "Saturation", "Luminosity", "Difference", "ColorBurn",   "LinearBurn",
                           "HardLight",  "SoftLight",  "VividLight", "LinearLight", "PinLight",
                           "HardMix",    "ColorDodge", "Glow",       "SoftGlow",    "Replace"};
    std::vector<EnumCase> strokeCases;
    std::vector<std::string> texts;
    // Together with the split into two loops this keeps the pointers valid. If the vector grew
    // after c_str() had been taken, its strings would move, and a short string's characters can
    // move with it, leaving the rows pointing at freed memory.
    texts.reserve(std::size(modes));
    for (int i = 0; i < int(std::size(modes)); ++i) {
        texts.push_back(std::string("StrokeBlend") + modes[i]);
    }
    for (int i = 0; i < int(std::size(modes)); ++i) {
        strokeCases.push_back({i, texts[i].c_str()});
    }
    // With 25 names the last valid number is 24, so 25 is the first one past the end.
    strokeCases.push_back({25, "Unrecognized Stroke Blend Style"});
    strokeCases.push_back({-1, "Unrecognized Stroke Blend Style"});
    expectTexts(strokeCases, omStrokeBlendModeName);

    // The record's own forms read its fields.
    Record record;
    // Uses the named constants where the tables above use bare numbers, so this part also ties the
    // enumerators to their texts. Each field gets a different kind of value, and a getter that
    // read its neighbour's field would return a text from the wrong list.
    record.stroke.profile = omProfileCustom;
    record.stroke.stampBlendStyle = omStampBlendGlowBrush;
    record.stroke.strokeBlendMode = omStrokeBlendSoftGlow;
    EXPECT_EQ(utf8(record.profileName()), "custom");
    EXPECT_EQ(utf8(record.stampBlendStyleName()), "glowBrush");
    EXPECT_EQ(utf8(record.strokeBlendModeName()), "StrokeBlendSoftGlow");
}

// Several tests depend on the exact contents: two meta parameters, a command id left at 0 and an
// empty personalized icon. The copy test checks the count and the id, and the debug dump test
// expects these numbers in its text, so a change here has to be carried into both.
Record sample() {
    Record r;
    r.stroke.spacingBias = 2.5f;
    r.brush.maxRadius = 12;
    r.mediaType = omMediaMarker;
    // The first three numbers come back in the debug dump as value, minValue and maxValue.
    r.metaParameters[u"flow"] = omMetaParameterValue(0.5f, 0, 1, 0.1f);
    r.metaParameters[u"grain"] = omMetaParameterValue(2, 1, 3, 0.5f);
    r.personalizedName = u"Ink";
    r.customBrushType = u"shape";
    r.customBrushName = u"dots.png";
    return r;
}

TEST(BrushPresetParameters, EqualityComparesTheBlocksMediaMetaParametersAndCustomType) {
    struct Case {
        const char* change;
        std::function<void(Record&)> apply;
        // True marks a field that equality ignores. Two records can therefore compare equal and
        // still differ in their personalized name, icon, brush file name, icon flag or command id,
        // so code that needs those to match must compare them itself.
        bool staysEqual;
    };
    // Every row moves its field away from what sample() holds, otherwise a row expecting
    // inequality would fail and one expecting equality would prove nothing. For example,
    // useTextureIcon starts as true and is set to false.
    const std::vector<Case> cases = {
        {"personalizedName", [](Record& r) { r.personalizedName = u"Other"; }, true},
        {"personalizedIcon", [](Record& r) { r.personalizedIcon = u"x.png"; }, true},
        {"customBrushName", [](Record& r) { r.customBrushName = u"other.png"; }, true},
        {"useTextureIcon", [](Record& r) { r.useTextureIcon = false; }, true},
        {"cmdId", [](Record& r) { r.cmdId = 4711; }, true},
        {"eraser", [](Record& r) { r.brush.eraser = true; }, false},
        {"tiltFactor", [](Record& r) { r.brush.tiltFactor = 2; }, false},
        {"dilution", [](Record& r) { r.brush.dilution = 0.5f; }, false},
        {"customBrushType", [](Record& r) { r.customBrushType = u"texture"; }, false},
        {"mediaType", [](Record& r) { r.mediaType = omMediaPen; }, false},
        {"colorJitterL", [](Record& r) { r.stroke.colorJitterL = 0.1f; }, false},
        {"autoCleanStrokeTip", [](Record& r) { r.stroke.autoCleanStrokeTip = false; }, false},
        {"strokeBlendMode", [](Record& r) { r.stroke.strokeBlendMode = omStrokeBlendAdd; }, false},
        {"a meta value", [](Record& r) { r.metaParameters[u"grain"].stepValue = 0.25f; }, false},
        {"a meta entry more", [](Record& r) { r.metaParameters[u"size"] = omMetaParameterValue(); }, false},
        {"a meta key",
         [](Record& r) {
             // Renaming the key keeps the entry count at 2 and the value identical, so only a
             // comparison of the keys themselves can tell the records apart.
             r.metaParameters.erase(IString(u"grain"));
             r.metaParameters[u"grains"] = omMetaParameterValue(2, 1, 3, 0.5f);
         },
         false},
        {"NaN spacing", [](Record& r) { r.stroke.spacingBias = std::numeric_limits<float>::quiet_NaN(); },
         false},
        {"NaN meta value", [](Record& r) { r.metaParameters[u"flow"].value = std::nanf(""); }, false},
    };
    const Record original = sample();
    for (const Case& c : cases) {
        // Starts again from the untouched sample, so the differences of earlier rows do not pile
        // up.
        Record changed = original;
        c.apply(changed);
        // Both directions are checked, since an operator that walked only one side's meta
        // parameters could miss an entry that the other side has in addition.
        EXPECT_EQ(changed == original, c.staysEqual) << c.change;
        EXPECT_EQ(original == changed, c.staysEqual) << c.change;
        // A NaN is not even equal to itself.
        const bool hasNaN = std::string(c.change).rfind("NaN", 0) == 0;
        // The flag comes from the row's label: rfind with position 0 tests whether the text begins
        // with "NaN", so a new NaN row must be labelled that way. Comparing with a separate copy
        // shows that the numbers are compared as floats; a comparison of raw bytes would call the
        // two records equal.
        EXPECT_EQ(changed == Record(changed), !hasNaN) << c.change;
    }
}

TEST(BrushPresetParameters, MetaParametersCompareInKeyOrderWhateverTheInsertionOrder) {
    Record forwards;
    Record backwards;
    const char16_t* keys[] = {u"alpha", u"beta", u"gamma", u"delta", u"epsilon"};
    for (int i = 0; i < 5; ++i) {
        // At i = 0 one map receives "alpha" with 0 and the other "epsilon" with 4. After five
        // rounds both hold the same pairs, because each value is tied to its key's index. Neither
        // direction is sorted order, as "gamma" is listed before "delta".
        forwards.metaParameters[keys[i]] = omMetaParameterValue(float(i), 0, 10, 1);
        backwards.metaParameters[keys[4 - i]] = omMetaParameterValue(float(4 - i), 0, 10, 1);
    }
    EXPECT_TRUE(forwards == backwards);
    // Key order is ordinal: "Zeta" (upper case) sorts before "alpha".
    forwards.metaParameters[u"Zeta"] = omMetaParameterValue();
    // The capital Z is U+005A and the small a is U+0061, so the new key becomes the first entry.
    // An order that ignored case would put it last.
    EXPECT_EQ(utf8(forwards.metaParameters.begin().key()), "Zeta");
}

TEST(BrushPresetParameters, CopiesAreWholeAndIndependent) {
    const Record original = sample();
    Record target;
    // Gives the target something that the source lacks. An assignment that merged the maps would
    // leave three entries where two are expected.
    target.metaParameters[u"leftover"] = omMetaParameterValue(9, 9, 9, 9);
    target.cmdId = 3;
    target = original;
    EXPECT_TRUE(target == original);
    EXPECT_FALSE(target.metaParameters.contains(u"leftover")) << "assignment replaces the meta parameters";
    EXPECT_EQ(target.metaParameters.size(), 2);
    // The name, the brush file name and the command id are looked at one by one because the
    // equality check above ignores them. The id must drop from 3 to the sample's 0.
    EXPECT_EQ(utf8(target.personalizedName), "Ink");
    EXPECT_EQ(utf8(target.customBrushName), "dots.png");
    EXPECT_EQ(target.cmdId, 0);

    Record copy(original);
    // Editing the copy and then reading the original shows that the two share no storage, neither
    // for a map entry nor for a string.
    copy.metaParameters[u"flow"].value = 0.9f;
    copy.personalizedName = u"Changed";
    // The original is const, so the entry is looked up with find. The first value() yields the map
    // entry, and the member after it is that entry's number.
    EXPECT_FLOAT_EQ(original.metaParameters.find(u"flow").value().value, 0.5f);
    EXPECT_EQ(utf8(original.personalizedName), "Ink");

    const Record& alias = target;
    // An assignment that emptied its own map before copying would lose both meta parameters here,
    // and the comparison with the original would then fail.
    target = alias;  // self-assignment keeps the record
    EXPECT_TRUE(target == original);
}

TEST(BrushPresetParameters, VaryingRadiusOrOpacity) {
    Record r;
    // The two radii have to be made equal first, because a default record runs from radius 0 to 1
    // and already counts as varying. Its opacities are both 1.
    r.brush.minRadius = r.brush.maxRadius = 4;
    EXPECT_FALSE(r.hasVaryingRadiusOrOpacity());
    r.brush.minOpacity = 0.5f;
    EXPECT_TRUE(r.hasVaryingRadiusOrOpacity());
    // Restores the opacity so that the radius pair, now 4 and 5, is the only difference left.
    // Without this the last check would pass on the opacity alone.
    r.brush.minOpacity = 1;
    r.brush.maxRadius = 5;
    EXPECT_TRUE(r.hasVaryingRadiusOrOpacity());
}

TEST(BrushPresetParameters, DebugDumpWritesItsLinesAndTheMetaValuesWithoutBreaks) {
    xmltest::ScratchFolder folder;
    const std::string path = folder.file("dump.dbg");
    omDebugTools::omDebugOutput output(u"test", xmltest::wide(path));

    Record r = sample();
    r.stroke.profile = omProfileHardBuzz;
    r.stroke.stampBlendStyle = omStampBlendAcrylic;
    r.stroke.useMarkerBlend = true;
    r.personalizedIcon = u"ink.png";
    // An output starts out disabled. This first call must neither write nor create the file, which
    // is why it comes before setEnabled.
    r.debugPrint(output);
    EXPECT_FALSE(xmltest::fileExists(path)) << "nothing while the output is disabled";

    output.setEnabled(true);
    r.debugPrint(output);
    // The file is read while the output object is still alive, so the text must have reached the
    // disk by the time debugPrint returns. The profile is written as a word but both blend
    // settings as numbers, here 3 for acrylic. A meta entry has a line break only after its name,
    // so the next "name =" or "personalizedName =" continues the same line. The media type, step
    // values and custom brush texts set by sample() do not appear.
    EXPECT_EQ(xmltest::readFile(path),
              "SpacingBias = 2.5\n"
              "SpacingNoise = 0\n"
              "RotationJitter = 0\n"
              "UseMarkerBlend = T\n"
              "ScaleSaturation = F\n"
              "RotateToStroke = F\n"
              "ProfType = hardBuzz\n"
              "StampBlendStyle = 3\n"
              "StrokeBlendMode = 0\n"
              "StrokeBlendOpacity = 1\n"
              "AutoCleanStrokeTip = T\n"
              "MinRadius = 0\n"
              "MaxRadius = 12\n"
              "MinOpacity = 1\n"
              "MaxOpacity = 1\n"
              "Squish = 0\n"
              "Angle = 0\n"
              "PaintOpacity = 1\n"
              "Smear = F\n"
              "Eraser = F\n"
              "Wetness = 1\n"
              "Strength = 1\n"
              "Blending = 1\n"
              "Dilution = 0\n"
              "name = flow\n"
              "value = 0.500000minValue = 0.000000maxValue = 1.000000name = grain\n"
              "value = 2.000000minValue = 1.000000maxValue = 3.000000personalizedName = Ink\n"
              "personalizedIcon = ink.png\n"
              "useTextureIcon = T\n");
}

TEST(BrushPresetParameters, StaticDefaultRecords) {
    std::vector<std::string> roles;
    for (int i = 0; i < Record::kStaticDefaultCount; ++i) {
        const Record* r = Record::staticDefault(i);
        // Ends the test on a missing record, since the lines below dereference the pointer.
        ASSERT_NE(r, nullptr);
        // Stored before the checks so that roles.back() can label each failure with the record it
        // belongs to.
        roles.push_back(utf8(Record::staticDefaultRole(i)));
        // Shared by all 19, and the constructor's own choices (dilution 1, autoClean off here).
        EXPECT_EQ(r->stroke.spacingNoise, 0) << roles.back();
        EXPECT_EQ(r->stroke.rotationJitter, 0) << roles.back();
        EXPECT_FALSE(r->stroke.rotateToStroke) << roles.back();
        EXPECT_FALSE(r->stroke.autoCleanStrokeTip) << roles.back();
        EXPECT_EQ(r->stroke.strokeBlendOpacity, 1.0f) << roles.back();
        EXPECT_EQ(r->stroke.strokeBlendMode, 0) << roles.back();
        EXPECT_EQ(r->brush.tiltFactor, 1.0f) << roles.back();
        EXPECT_EQ(r->brush.dilution, 1.0f) << roles.back();
        // Erasers and only erasers erase, with no paint, and blend as erasers.
        const bool eraser = roles.back().rfind("eraser", 0) == 0;
        EXPECT_EQ(r->brush.eraser, eraser) << roles.back();
        EXPECT_EQ(r->brush.paintOpacity, eraser ? 0.0f : 1.0f) << roles.back();
        EXPECT_EQ(r->stroke.stampBlendStyle == omStampBlendEraser, eraser) << roles.back();
        EXPECT_EQ(r->brush.smear, roles.back().rfind("smear", 0) == 0) << roles.back();
    }
    // Fixes the order as well as the names, because callers fetch records by index. Within a group
    // the sizes do not rise steadily: the brushes go 1.5, 96, 8. The numbered lookups further down
    // rely on this list, such as 9 for "marker 2.5" and 14 for "pencil 1.2-3.75".
    EXPECT_EQ(roles, (std::vector<std::string>{"airbrush 8", "airbrush 96", "airbrush 16", "brush 1.5",
                                               "brush 96", "brush 8", "eraser 4", "eraser 96", "eraser 32",
                                               "marker 2.5", "marker 10", "marker 5", "pen 1.4",
                                               "pencil 1.1-1.4", "pencil 1.2-3.75", "pencil 1.1-1.75",
                                               "smear 1.5", "smear 96", "smear 8"}));
    // With 19 records the last index is 18, so this is the first one past the end. An index
    // outside the range yields null, which a caller has to test for.
    EXPECT_EQ(Record::staticDefault(19), nullptr);
    EXPECT_EQ(Record::staticDefault(-1), nullptr);

    // The rows with values of their own.
    const Record& marker = *Record::staticDefault(9);
    EXPECT_EQ(marker.stroke.spacingBias, 3.5f);
    EXPECT_TRUE(marker.stroke.useMarkerBlend && marker.stroke.useStrokeTimer);
    // The f suffix matters in these exact comparisons: 0.6f widened to double is not the double
    // 0.6, so a plain literal would never match the stored float.
    EXPECT_EQ(marker.brush.squish, 0.6f);
    EXPECT_EQ(marker.brush.angle, 120.0f);
    EXPECT_EQ(marker.mediaType, omMediaMarker);
    EXPECT_EQ(marker.stroke.stampBlendStyle, omStampBlendMarker);
    const Record& pencil = *Record::staticDefault(14);
    EXPECT_EQ(pencil.stroke.spacingBias, 1.5f);
    EXPECT_EQ(pencil.brush.minRadius, 1.2f);
    EXPECT_EQ(pencil.brush.maxRadius, 3.75f);
    EXPECT_EQ(pencil.brush.minOpacity, 0.1f);
    EXPECT_EQ(pencil.brush.maxOpacity, 0.55f);
    EXPECT_EQ(pencil.brush.squish, 0.66f);
    EXPECT_EQ(pencil.brush.angle, 75.0f);
    // Radius 1.2 to 3.75 and opacity 0.1 to 0.55 both vary, and either pair would be enough for
    // this answer.
    EXPECT_TRUE(pencil.hasVaryingRadiusOrOpacity());
    const Record& airbrush = *Record::staticDefault(1);
    EXPECT_EQ(airbrush.brush.minOpacity, 0.001f);
    EXPECT_EQ(airbrush.brush.maxOpacity, 0.025f);
    EXPECT_EQ(airbrush.brush.maxRadius, 96.0f);
    EXPECT_EQ(airbrush.mediaType, omMediaAirbrush);
    EXPECT_EQ(Record::staticDefault(16)->stroke.profile, omProfileAirbrush) << "smear 1.5 is the soft smear";
    EXPECT_EQ(Record::staticDefault(17)->stroke.profile, omProfileRegularSolid);
    EXPECT_EQ(Record::staticDefault(12)->mediaType, omMediaPen);
}

}  // namespace
