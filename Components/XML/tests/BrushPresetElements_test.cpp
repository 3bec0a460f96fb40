// The XML form of a brush-preset record: each element reader against attribute lists made from the
// element tables (reading defaults that differ from the record's, texts in any case, the fields a
// reader leaves alone), the writer's run byte for byte, and what a write and read keeps and loses.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Base/tests/LocaleScope.h"
#include "XML/BrushPresetFile.h"
#include "XML/SAXContentHandler.h"
#include "XML/XMLWriter.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::utf8;
using xmltest::wide;
using Handler = omBrushPresetContentHandler;
using Record = omBrushPresetParameters;

// An empty list gives an attribute list with nothing in it, which is how the tests ask for the
// reading defaults. Names and values go in as given, so a test can use any letter case or leave
// out any attribute.
omXML::SAXAttributesImpl attributes(std::initializer_list<std::pair<const char*, const char*>> list) {
    omXML::SAXAttributesImpl result;
    for (const auto& [name, value] : list) {
        result.append(wide(name), wide(value));
    }
    return result;
}

// A record whose every field differs from what any reader takes by default.
Record unusual() {
    Record r;
    // Filled by position, so the values follow the field order of the struct: eight numbers, four
    // flags, the profile, the stamp blend style, the blend opacity and mode, the tip flag and the
    // two stroke opacities. A field added in the middle shifts everything after it.
    r.stroke = omStrokeParameters{9,
                                  9,
                                  9,
                                  9,
                                  9,
                                  9,
                                  9,
                                  9,
                                  true,
                                  true,
                                  true,
                                  true,
                                  omProfileSharp,
                                  omStampBlendPastel,
                                  9,
                                  omStrokeBlendHue,
                                  true,
                                  9,
                                  9};
    // The two flags in the middle are smear and eraser, in that order. Both start true, so a
    // reader that sets one false can be told from a reader that leaves it alone.
    r.brush = omBrushParameters{9, 9, 9, 9, 9, 9, 9, true, true, 9, 9, 9, 9, 9};
    r.mediaType = omMediaGlow;
    r.cmdId = 99;
    return r;
}

TEST(BrushPresetElements, StrokeParametersWithoutAttributesTakeTheReadingDefaults) {
    Record r = unusual();
    // Starting from unusual() matters: a field the reader skipped would still hold 9 or true, so
    // each 0 and false below must have been stored by this call. On a fresh record a skipped field
    // could pass unnoticed.
    Handler::readStrokeParameters(attributes({}), &r);
    const omStrokeParameters& s = r.stroke;
    for (float v : {s.spacingBias, s.spacingNoise, s.colorJitterH, s.colorJitterS, s.colorJitterL,
                    s.opacityJitter, s.radiusJitter, s.rotationJitter}) {
        EXPECT_EQ(v, 0.0f);
    }
    for (bool b :
         {s.useMarkerBlend, s.useStrokeTimer, s.rotateToStroke, s.scaleSaturation, s.autoCleanStrokeTip}) {
        EXPECT_FALSE(b) << "autoCleanStrokeTip too reads as false, unlike the record default";
    }
    EXPECT_EQ(s.profile, omProfileSharp) << "an absent profile leaves the field";
    EXPECT_EQ(s.stampBlendStyle, omStampBlendNormal);
    EXPECT_EQ(s.strokeBlendMode, omStrokeBlendNormal);
    EXPECT_EQ(s.strokeBlendOpacity, 1.0f);
    EXPECT_EQ(s.minStrokeOpacity, 1.0f);
    EXPECT_EQ(s.maxStrokeOpacity, 1.0f);
    // unusual() is called again for an untouched copy. Comparing the whole brush block catches a
    // stray store to any field that its equality covers.
    EXPECT_EQ(r.brush, unusual().brush) << "only the stroke block is read";
    EXPECT_EQ(r.mediaType, omMediaGlow);
}

TEST(BrushPresetElements, StrokeParametersReadEveryAttribute) {
    Record r;
    // Attribute names are matched without regard to case (ROTATETOSTROKE), and both "true" and
    // "yes" count as true in any case. The six jitters have different values, so two that were
    // mixed up would show.
    Handler::readStrokeParameters(attributes({{"spacingBias", "1.5"},
                                              {"spacingNoise", "0.25"},
                                              {"colorJitterH", "0.1"},
                                              {"colorJitterS", "0.2"},
                                              {"colorJitterL", "0.3"},
                                              {"opacityJitter", "0.4"},
                                              {"radiusJitter", "0.5"},
                                              {"rotationJitter", "0.6"},
                                              {"useMarkerBlend", "true"},
                                              {"useStrokeTimer", "YES"},
                                              {"ROTATETOSTROKE", "True"},
                                              {"scaleSaturation", "yes"},
                                              {"profile", "softBuzz"},
                                              {"stampBlendStyle", "oilPainting"},
                                              {"strokeBlendOpacity", "0.7"},
                                              {"strokeBlendMode", "StrokeBlendPinLight"},
                                              {"autoCleanStrokeTip", "true"},
                                              {"minStrokeOpacity", "0.2"},
                                              {"maxStrokeOpacity", "0.8"}}),
                                  &r);
    // The struct order is not the order of the attributes above: the opacity and radius jitters
    // come before the three colour jitters, so 0.4 and 0.5 stand ahead of 0.1, 0.2 and 0.3.
    EXPECT_EQ(r.stroke, (omStrokeParameters{1.5f, 0.25f, 0.4f, 0.5f, 0.1f, 0.2f, 0.3f, 0.6f, true, true, true,
                                            true, omProfileSoftBuzz, omStampBlendOilPainting, 0.7f,
                                            omStrokeBlendPinLight, true, 0.2f, 0.8f}));
}

// One attribute text and the number the field must hold after reading it. For text that matches
// nothing, the expected number is the kept value or the fallback, depending on the attribute.
struct TextCase {
    const char* text;
    std::int32_t expected;
};

// Each enumeration attribute against its texts in any letter case, and against text that matches
// nothing: the profile keeps what the record held, the two blend attributes fall back to 0.
TEST(BrushPresetElements, EnumerationTextsOfTheStrokeElement) {
    // The record starts with omProfileHardSolid, which is 4, so the last four rows expect 4
    // because the field is left alone. The row "9" shows that digits are not taken as a profile
    // number. The known words run from 0 to 8, and custom stands apart at 255.
    const std::vector<TextCase> profiles = {
        {"airbrush", 0},
        {"GAUSSAIRBRUSH", 1},
        {"regularSolid", 2},
        {"mediumsolid", 3},
        {"hardSolid", 4},
        {"softBuzz", 5},
        {"mediumBuzz", 6},
        {"hardBuzz", 7},
        {"Sharp", 8},
        {"custom", 255},
        {"rocket", 4},
        {"", 4},
        {"9", 4},
        {"Unrecognized Profile", 4},
    };
    for (const TextCase& c : profiles) {
        Record r;
        r.stroke.profile = omProfileHardSolid;
        Handler::readStrokeParameters(attributes({{"profile", c.text}}), &r);
        EXPECT_EQ(r.stroke.profile, c.expected) << c.text;
    }
    // The word for 4 is spelled makerColorless, and markerColorless matches nothing and gives 0.
    // The record starts with omStampBlendReplace, which is 7, so a 0 here means that the reader
    // stored the fallback rather than kept the old value.
    const std::vector<TextCase> stamps = {
        {"normal", 0},          {"Marker", 1}, {"smudge", 2},  {"ACRYLIC", 3}, {"makerColorless", 4},
        {"oilPainting", 5},     {"pastel", 6}, {"replace", 7}, {"eraser", 8},  {"glowBrush", 9},
        {"markerColorless", 0}, {"rocket", 0}, {"", 0},
    };
    for (const TextCase& c : stamps) {
        Record r;
        r.stroke.stampBlendStyle = omStampBlendReplace;
        Handler::readStrokeParameters(attributes({{"stampBlendStyle", c.text}}), &r);
        EXPECT_EQ(r.stroke.stampBlendStyle, c.expected) << c.text;
    }
    // The texts come from omStrokeBlendModeName, so the reader is held to the same names that
    // function gives, here in upper case. The loop needs the modes to be consecutive from 0 up to
    // omStrokeBlendReplace; a mode added after that one is not reached until the bound moves.
    for (std::int32_t mode = 0; mode <= omStrokeBlendReplace; ++mode) {
        Record r;
        IString text(omStrokeBlendModeName(mode));
        text.toUpper();
        Handler::readStrokeParameters(attributes({{"strokeBlendMode", text.asUTF8()}}), &r);
        EXPECT_EQ(r.stroke.strokeBlendMode, mode) << utf8(text);
    }
    // The names carry a prefix, as in StrokeBlendPinLight, and the bare word "Glow" is not
    // accepted. Starting from omStrokeBlendGlow separates the two outcomes: a match or an
    // untouched field would leave glow, while the fallback gives normal.
    Record r;
    r.stroke.strokeBlendMode = omStrokeBlendGlow;
    Handler::readStrokeParameters(attributes({{"strokeBlendMode", "Glow"}}), &r);
    EXPECT_EQ(r.stroke.strokeBlendMode, omStrokeBlendNormal);
}

TEST(BrushPresetElements, BrushParametersReadingDefaultsAndTheRadiusOrder) {
    Record r = unusual();
    Handler::readBrushParameters(attributes({}), &r);
    const omBrushParameters& b = r.brush;
    for (float v :
         {b.minRadius, b.maxRadius, b.minOpacity, b.maxOpacity, b.squish, b.angle, b.paintOpacity}) {
        EXPECT_EQ(v, 0.0f) << "paintOpacity too reads as 0, unlike the record default 1";
    }
    EXPECT_FALSE(b.smear);
    for (float v : {b.wetness, b.strength, b.blending, b.dilution, b.tiltFactor}) {
        EXPECT_EQ(v, 1.0f);
    }
    EXPECT_TRUE(b.eraser) << "eraser is not read: it keeps what the record held";
    EXPECT_EQ(r.stroke, unusual().stroke);

    // The radii are given the wrong way round, 20 and 5, and the reader must store them as 5 and
    // 20. The same record is used again, so eraser is still true from unusual().
    Handler::readBrushParameters(attributes({{"minRadius", "20"},
                                             {"maxRadius", "5"},
                                             {"minOpacity", "0.1"},
                                             {"maxOpacity", "0.9"},
                                             {"squish", "0.5"},
                                             {"angle", "-30"},
                                             {"paintOpacity", "0.75"},
                                             {"smear", "no"},
                                             {"wetness", "0.2"},
                                             {"strength", "0.3"},
                                             {"blending", "0.4"},
                                             {"dilution", "0.6"},
                                             {"tiltFactor", "2.5"}}),
                                 &r);
    // The ninth value, true, is the eraser flag carried over from the start of the test, not
    // something read from the list. The first two are the swapped radii.
    EXPECT_EQ(r.brush, (omBrushParameters{5, 20, 0.1f, 0.9f, 0.5f, -30, 0.75f, false, true, 0.2f, 0.3f, 0.4f,
                                          0.6f, 2.5f}));
}

TEST(BrushPresetElements, MediaTypeTexts) {
    struct Case {
        const char* text;
        std::int32_t media;
        std::int32_t stamp;  // the stamp blend style afterwards; the record starts with acrylic
    };
    // The starting media type is blur, so the rows that expect this value mean that the field was
    // not touched. The starting stamp style is acrylic, which no row sets, so the switch to eraser
    // stands out.
    const std::int32_t before = omMediaBlur;
    const std::int32_t acrylic = omStampBlendAcrylic;
    // Two words do more than set the media type: eraser and softeraser also change the stamp blend
    // style to eraser, whatever the case of the text. The numbers are not consecutive, with smudge
    // following at 20 after sharpen at 13, and a digit such as "6" is not accepted as a media
    // type.
    const std::vector<Case> cases = {
        {"disabled", -1, acrylic},
        {"pencil", 0, acrylic},
        {"pen", 1, acrylic},
        {"brush", 2, acrylic},
        {"airbrush", 3, acrylic},
        {"marker", 4, acrylic},
        {"smear", 5, acrylic},
        {"eraser", 6, omStampBlendEraser},
        {"ERASER", 6, omStampBlendEraser},
        {"chiselTip", 7, acrylic},
        {"feltPen", 8, acrylic},
        {"softeraser", 9, omStampBlendEraser},
        {"floodFill", 10, acrylic},
        {"floodFillAll", 11, acrylic},
        {"blur", 12, acrylic},
        {"sharpen", 13, acrylic},
        {"smudge", 20, acrylic},
        {"Synthetic Paint", 21, acrylic},
        {"colorless blender", 22, acrylic},
        {"glow", 23, acrylic},
        {"pastel", 24, acrylic},
        {"shading", 25, acrylic},
        {"inkingPen", 26, acrylic},
        {"Custom", 27, acrylic},
        // The older marker nib words read as pencil.
        {"copicOval", 0, acrylic},
        {"copicSquareFine", 0, acrylic},
        {"copicSquareMedium", 0, acrylic},
        {"copicWide", 0, acrylic},
        {"COPICMULTILINER", 0, acrylic},
        {"copicFODrawingPen", 0, acrylic},
        // Anything else leaves the media type.
        {"rocket", before, acrylic},
        {"", before, acrylic},
        {"Unrecognized media type", before, acrylic},
        {"6", before, acrylic},
    };
    for (const Case& c : cases) {
        Record r;
        r.mediaType = before;
        r.stroke.stampBlendStyle = acrylic;
        // A value other than 0, so that the check below proves a missing cmdId is stored as 0 and
        // not just left.
        r.cmdId = 7;
        Handler::readMediaType(attributes({{"value", c.text}}), &r);
        EXPECT_EQ(r.mediaType, c.media) << c.text;
        EXPECT_EQ(r.stroke.stampBlendStyle, c.stamp) << c.text;
        EXPECT_EQ(r.cmdId, 0) << "cmdId reads as 0 when absent";
    }
    Record r;
    Handler::readMediaType(attributes({{"value", "pen"}, {"CMDID", "10042"}}), &r);
    EXPECT_EQ(r.cmdId, 10042);
    // The same record is read again without a value attribute, so the media type stays pen from
    // the call before. The number is taken from the start of the text: "-3x" gives -3 and the
    // trailing letter is ignored.
    Handler::readMediaType(attributes({{"cmdId", "-3x"}}), &r);
    EXPECT_EQ(r.cmdId, -3);
    EXPECT_EQ(r.mediaType, omMediaPen);
}

TEST(BrushPresetElements, MetaParametersAreKeyedByTheLowerCasedName) {
    Record r;
    Handler::readMetaParameter(
        attributes(
            {{"name", "Flow"}, {"value", "0.5"}, {"minValue", "0"}, {"maxValue", "1"}, {"stepValue", "0.1"}}),
        &r);
    // "Flow" and "flow" share one key, so this element replaces the one before. It has no minValue
    // or stepValue, and those become 0 instead of keeping the earlier numbers: the step goes from
    // 0.1 to 0.
    Handler::readMetaParameter(attributes({{"name", "flow"}, {"value", "0.75"}, {"maxValue", "2"}}), &r);
    Handler::readMetaParameter(attributes({{"NAME", "Grain Size"}, {"VALUE", "3"}}), &r);
    // Without a name the element is still stored, under the empty key. With "flow" and "grain
    // size" that makes the three entries counted below.
    Handler::readMetaParameter(attributes({{"value", "4"}}), &r);
    ASSERT_EQ(r.metaParameters.size(), 3);
    EXPECT_EQ(r.metaParameters.find(u"flow").value(), omMetaParameterValue(0.75f, 0, 2, 0))
        << "the later element replaces every value";
    EXPECT_EQ(r.metaParameters.find(u"grain size").value(), omMetaParameterValue(3, 0, 0, 0));
    EXPECT_EQ(r.metaParameters.find(u"").value(), omMetaParameterValue(4, 0, 0, 0));
    // The folding to lower case is done by the reader, not by the map: a lookup with a capital
    // letter finds nothing, so callers must ask with the lower-case key.
    EXPECT_FALSE(r.metaParameters.contains(u"Flow"));
}

TEST(BrushPresetElements, PersonalizedAndCustomBrush) {
    Record r;
    Handler::readPersonalized(attributes({{"name", "My Ink"}, {"icon", "ink.png"}}), &r);
    EXPECT_EQ(utf8(r.personalizedName), "My Ink");
    EXPECT_EQ(utf8(r.personalizedIcon), "ink.png");
    EXPECT_FALSE(r.useTextureIcon) << "an absent useTextureIcon reads as false, unlike the record default";
    // This second call has no name, and the name from the first call is cleared. An absent text
    // attribute reads as empty here; it does not keep the old text.
    Handler::readPersonalized(attributes({{"useTextureIcon", "true"}}), &r);
    EXPECT_TRUE(r.personalizedName.isEmpty());
    EXPECT_TRUE(r.useTextureIcon);

    struct Case {
        // The lists stay valid for as long as the array of cases, because aggregate initialization
        // extends the life of the arrays behind them. Giving Case a constructor would end that and
        // leave the lists dangling.
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        const char* type;
        const char* name;
    };
    // The name wins when it is not empty, and texturePath is used when the name is empty or
    // absent. With neither, the "before.png" set in the loop must be cleared, so the last row
    // expects empty text.
    const Case cases[] = {
        {{{"type", "shape"}, {"name", "dots.png"}, {"texturePath", "unused.png"}}, "shape", "dots.png"},
        {{{"type", "texture"}, {"name", ""}, {"texturePath", "a.png"}}, "texture", "a.png"},
        {{{"texturePath", "b.png"}}, "", "b.png"},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        Record custom;
        custom.customBrushName = u"before.png";
        Handler::readCustomBrush(attributes(c.attributes), &custom);
        EXPECT_EQ(utf8(custom.customBrushType), c.type);
        EXPECT_EQ(utf8(custom.customBrushName), c.name);
    }
}

TEST(BrushPresetElements, ReadersLeaveANullRecordAlone) {
    // These attributes hold values that several readers would store, so a reader that did not
    // check the record would write through the null pointer. The test has no expectation to fail;
    // passing means that none of the calls crashed.
    const auto all = attributes({{"value", "pen"}, {"name", "x"}, {"minRadius", "3"}});
    // The list deduces a single pointer type, so it compiles as long as all six readers keep the
    // same signature.
    for (auto reader : {Handler::readStrokeParameters, Handler::readBrushParameters, Handler::readMediaType,
                        Handler::readMetaParameter, Handler::readPersonalized, Handler::readCustomBrush}) {
        reader(all, nullptr);
    }
}

// Calls the reader of each parameter element, as the brush-preset handlers do.
class RunHandler : public omXML::SAXContentHandler {
public:
    // Filled in document order across the whole run. For an eraser the order of elements counts:
    // mediaType sets the stamp blend style to eraser, while a later strokeParameters element
    // without that attribute would set it back to normal.
    Record record;

    bool startElement(const IString&, const IString& localName, const IString&,
                      const omXML::SAXAttributes& a) override {
        using Reader = void (*)(const omXML::SAXAttributes&, Record*);
        // Element names are compared exactly here, unlike the attribute names inside the readers.
        // The root "run" matches no entry and is passed over.
        static const std::pair<const char*, Reader> readers[] = {
            {"strokeParameters", Handler::readStrokeParameters},
            {"brushParameters", Handler::readBrushParameters},
            {"mediaType", Handler::readMediaType},
            {"metaParameter", Handler::readMetaParameter},
            {"personalized", Handler::readPersonalized},
            {"customBrush", Handler::readCustomBrush},
        };
        for (const auto& [name, read] : readers) {
            if (utf8(localName) == name) {
                read(a, &record);
            }
        }
        return true;
    }
};

// The run of a record inside a root element "run", written to path.
bool writeRun(const std::string& path, const Record& record) {
    // The order is fixed by the writer: startElement answers false until the declaration is
    // written, and the declaration needs an open file.
    omXML::XMLWriter writer;
    if (!writer.open(wide(path)) || !writer.writeDeclaration() || !writer.startElement(u"run")) {
        return false;
    }
    omBrushPresetIO::writeParameters(writer, record);
    // The root is left open on purpose, since close() ends open elements before it commits the
    // file. It also reports a failed write from writeParameters, because the writer remembers
    // errors until then.
    return writer.close();
}

Record readRun(const std::string& path) {
    // A failed parse is recorded with EXPECT, since ASSERT needs a function that returns void. The
    // caller then still gets whatever was read before the error.
    RunHandler handler;
    EXPECT_TRUE(xmltest::parseDocument(handler, xmltest::readFile(path)));
    return handler.record;
}

Record full() {
    Record r(1.25f, 0.005f, 0.0625f, true, false, true, omProfileCustom, 2, 40, 0.1f, 0.9f, 0.5f, -45, 0.8f,
             true, false, omMediaInkingPen, omStampBlendGlowBrush, 0.6f, omStrokeBlendColorDodge, true, 0.3f,
             0.95f, 1.0f);
    r.stroke.opacityJitter = 0.125f;
    r.stroke.radiusJitter = 0.25f;
    r.stroke.colorJitterH = 0.03f;
    // Large, but exactly representable as a float, so it must come back unchanged. With the
    // negative value below it covers number forms that the small fractions do not reach.
    r.stroke.colorJitterS = 123456.5f;
    r.stroke.colorJitterL = -0.5f;
    r.stroke.scaleSaturation = true;
    r.brush.wetness = 0.2f;
    r.brush.strength = 0.4f;
    r.brush.blending = 0.6f;
    r.brush.dilution = 0.7f;
    r.metaParameters[u"size"] = omMetaParameterValue(12, 1, 100, 0.5f);
    r.metaParameters[u"flow"] = omMetaParameterValue(0.5f, 0, 1, 0.01f);
    r.cmdId = 10017;
    // Holds both kinds of quote, both angle brackets and an ampersand. Written unescaped, the
    // double quote would end the attribute early, and the ampersand or the opening bracket would
    // make the file ill-formed.
    r.personalizedName = u"Tom's \"Ink\" <&>";
    r.personalizedIcon = u"ink.png";
    r.useTextureIcon = false;
    r.customBrushType = u"texture";
    r.customBrushName = u"paper grain.png";
    return r;
}

TEST(BrushPresetElements, WriterRunByteForByteUnderACommaLocale) {
    // The German locale has a decimal comma, so a number written through locale-dependent
    // formatting would appear as 1,25 instead of 1.25 and break the comparison.
    QS_USE_LOCALE("de_DE.UTF-8");
    xmltest::ScratchFolder folder;
    const std::string path = folder.file("run.xml");
    ASSERT_TRUE(writeRun(path, full()));
    // The expected bytes are kept in a data file, so a change to the element order, the
    // indentation or the number format of the writer must be matched there.
    EXPECT_EQ(xmltest::readFile(path), xmltest::readFile(xmltest::dataPath("brushPreset-run.xml")));
    EXPECT_TRUE(xmltest::xmllintAccepts(path));
}

TEST(BrushPresetElements, WriteThenReadKeepsTheRecordButForTheDocumentedLosses) {
    QS_USE_LOCALE("de_DE.UTF-8");
    xmltest::ScratchFolder folder;
    const std::string path = folder.file("run.xml");

    Record written = full();
    written.brush.tiltFactor = 2.5f;  // not written: reads back as 1
    written.brush.eraser = true;      // neither written nor read
    ASSERT_TRUE(writeRun(path, written));
    Record read = readRun(path);
    // The two losses have different causes: tiltFactor becomes 1 because the reader stores its
    // default for a missing attribute, while eraser is false because the reader does not touch it
    // and the handler's record began that way.
    EXPECT_EQ(read.brush.tiltFactor, 1.0f);
    EXPECT_FALSE(read.brush.eraser);
    // Putting the two lost fields back lets a single comparison of whole records cover the others,
    // instead of a list of fields that would have to grow with the struct.
    read.brush.tiltFactor = 2.5f;
    read.brush.eraser = true;
    EXPECT_TRUE(read == written);
    EXPECT_EQ(utf8(read.personalizedName), utf8(written.personalizedName));
    EXPECT_EQ(utf8(read.personalizedIcon), "ink.png");
    EXPECT_EQ(utf8(read.customBrushName), "paper grain.png");
    EXPECT_EQ(read.cmdId, 10017);
    EXPECT_FALSE(read.useTextureIcon) << "a personalized element carries useTextureIcon";

    // Without personalisation there is no element to carry useTextureIcon false, and without a
    // custom-brush name no element carries the type.
    Record plain;
    plain.useTextureIcon = false;
    plain.customBrushType = u"shape";
    // Too small for the six decimals that are written, so the text becomes 0.000000 and the value
    // comes back as 0. The values in full() have few enough decimals to survive.
    plain.stroke.spacingBias = 1e-7f;
    ASSERT_TRUE(writeRun(path, plain));
    const std::string text = xmltest::readFile(path);
    EXPECT_EQ(text.find("<personalized"), std::string::npos);
    EXPECT_EQ(text.find("<customBrush"), std::string::npos);
    EXPECT_NE(text.find("spacingBias=\"0.000000\""), std::string::npos);
    const Record back = readRun(path);
    // True is the default of a fresh record. The reader's own default of false applies when a
    // personalized element is present without the attribute, and here there is no such element.
    EXPECT_TRUE(back.useTextureIcon);
    EXPECT_TRUE(back.customBrushType.isEmpty());
    EXPECT_EQ(back.stroke.spacingBias, 0.0f);
}

}  // namespace
