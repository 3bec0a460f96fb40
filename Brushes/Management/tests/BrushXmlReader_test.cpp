// Reading brush XML documents into import records.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Brushes/Management/BrushFiles.h"
#include "Brushes/Management/BrushXmlIO.h"
#include "BrushXmlTestSupport.h"

using namespace brushxmltest;
using omString::IString;

namespace {

// Sends each document through TpDbBrushIO::importFile and keeps the outcome in data, where brush()
// picks records out of it. Image files and the brush manager are fakes that a test fills before it
// imports.
class BrushXmlReaderTest : public ::testing::Test {
protected:
    // Reads xml as the document "brushes.xml" of the scratch folder.
    bool import(const std::string& xml) {
        // Starts from an empty record, so a test can import several times without sets, textures
        // or version numbers adding up. It also ends the life of brushes from the previous import,
        // so references obtained earlier must not be used afterwards.
        data = ImportBrushData();
        // Has to follow the reset, which would otherwise drop the pointer.
        data.manager = &manager;
        writeAll(folder.file("brushes.xml"), xml);
        return TpDbBrushIO::importFile(data, wide(folder.file("brushes.xml")));
    }
    // The document of one brush made of the given parameter elements.
    bool importBrush(const std::string& elements, const std::string& version = "2.0") {
        // The brush is named "b", which is what a check sees when nothing in the elements
        // overrides the name.
        return import("<brushPresets version=\"" + version + "\"><brush name=\"b\">" + elements + "</brush></brushPresets>");
    }
    // Uses at(), so a missing set or brush ends the test with an exception instead of reading out
    // of bounds. The reference is valid until the next import.
    BrushPreset& brush(std::size_t set = 0, std::size_t index = 0) { return *data.sets.at(set)->brushes.at(index); }

    ScratchFolder folder;
    FakeImageFiles images;
    FakeBrushManager manager;
    ImportBrushData data;
};

}  // namespace

// The major number selects the rules and the minor one is a whole number, not a decimal fraction:
// "1.10" gives minor 10, above 1.3. "1" stands alone but "2" does not, "2.x" falls back to minor
// 0, and a leading blank is refused.
TEST_F(BrushXmlReaderTest, AcceptsVersionsOneToTwoPointX) {
    const struct {
        const char* version;
        bool read;
        int major;
        int minor;
    } cases[] = {
        {"1", true, 1, 0},   {"1.3", true, 1, 3},  {"2.0", true, 2, 0}, {"1.10", true, 1, 10}, {"2.x", true, 2, 0},
        {"2", false, 0, 0},  {"", false, 0, 0},    {"3.0", false, 0, 0}, {"1,3", false, 0, 0}, {" 1.0", false, 0, 0},
        {"0", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(importBrush("", c.version), c.read);
        // A refused version leaves code 1, both numbers at 0 and no set, so nothing half read is
        // left behind.
        EXPECT_EQ(data.errorCode, c.read ? 0 : 1);
        EXPECT_EQ(data.majorVersion, c.major);
        EXPECT_EQ(data.minorVersion, c.minor);
        EXPECT_EQ(data.sets.size(), c.read ? 1u : 0u);
    }
}

// With 20 as minimum and 5 as maximum, a 1.3 file comes out as 5 to 20, while a 1.4 file keeps 5
// as its maximum. The swap therefore depends on the file version and not merely on the order of
// the two values.
TEST_F(BrushXmlReaderTest, SwapsRadiiOnlyInFilesBeforeOnePointFour) {
    const std::string elements = "<brushParameters minRadius=\"20\" maxRadius=\"5\"/>";
    ASSERT_TRUE(importBrush(elements, "1.3"));
    EXPECT_FLOAT_EQ(brush().getRadius().minimum, 5);
    EXPECT_FLOAT_EQ(brush().getRadius().maximum, 20);
    ASSERT_TRUE(importBrush(elements, "1.4"));
    EXPECT_FLOAT_EQ(brush().getRadius().maximum, 5);
}

// Loose brushes collect in an unnamed set until a group comes, and a loose brush after the group
// opens another, so document order is kept in three sets. The mixed spellings of the brush tag
// show that element names ignore case.
TEST_F(BrushXmlReaderTest, NamesBrushesAndGathersThemIntoSets) {
    ASSERT_TRUE(import("<brushPresets version=\"2.0\">"
                       "<brush/><BRUSH name=\"loose\"/>"
                       "<group name=\"G\" displayName=\"Gee\"><Brush name=\"n\" displayName=\"d\"/>"
                       "<brush name=\"n\"><personalized name=\"p\"/></brush></group>"
                       "<brush displayName=\"after\"/>"
                       "</brushPresets>"));
    ASSERT_EQ(data.sets.size(), 3u);
    EXPECT_EQ(utf8(data.sets[0]->name), "");
    ASSERT_EQ(data.sets[0]->brushes.size(), 2u);
    // The name is taken from the personalized element first, then displayName, then name, and a
    // brush with none of them gets this fixed text.
    EXPECT_EQ(utf8(brush(0, 0).getPersonalizedName()), "Do-It-Yourself Brush");
    EXPECT_EQ(utf8(brush(0, 1).getPersonalizedName()), "loose");
    EXPECT_EQ(utf8(data.sets[1]->name), "G");
    EXPECT_EQ(utf8(data.sets[1]->displayName), "Gee");
    EXPECT_EQ(utf8(brush(1, 0).getPersonalizedName()), "d");
    // Both brushes of the group are called "n" and both are kept; a repeated name does not merge
    // or drop a record.
    EXPECT_EQ(utf8(brush(1, 1).getPersonalizedName()), "p");
    EXPECT_EQ(utf8(brush(2, 0).getPersonalizedName()), "after");
    // An imported brush has no id and belongs to no table yet; it is only a record in memory.
    EXPECT_TRUE(brush(1, 0).getId().isEmpty());
    EXPECT_EQ(brush(1, 0).getTable(), nullptr);
}

// Separates two kinds of absence that give different values. A missing element leaves the defaults
// of the brush, such as spacing bias 1 and paper scale 1, while an element that is present without
// the attribute applies the attribute's own fallback, which is 0 for both.
TEST_F(BrushXmlReaderTest, MissingElementsAndAttributesTakeTheirTableValues) {
    // No element at all.
    ASSERT_TRUE(importBrush(""));
    BrushPreset* b = &brush();
    EXPECT_FLOAT_EQ(b->getSpacingBias(), 1);
    EXPECT_FLOAT_EQ(b->getSquish(), 1);
    EXPECT_FLOAT_EQ(b->getTiltFactor(), 1);
    EXPECT_FLOAT_EQ(b->getHardness(), 0);
    EXPECT_FLOAT_EQ(b->getPaperTextureScale(), 1);
    EXPECT_TRUE(b->getIsPaperTextureEachTip());
    EXPECT_TRUE(b->getAutoCleanStrokeTip());
    EXPECT_EQ(b->getMediaType(), BrushPreset::kCustom);
    EXPECT_TRUE(b->getCustomizable());

    // Every element present, every attribute missing or unreadable.
    ASSERT_TRUE(importBrush("<strokeParameters spacingBias=\"x\" tiltFactor=\"nan\" subImageOpacity=\"1e999\"/>"
                            "<brushParameters/><mediaType value=\"crayon\"/><paperTexture paperTextureDepthMin=\"deep\"/>"));
    // The second import replaced data, so the earlier pointer is dead and has to be fetched again.
    b = &brush();
    EXPECT_FLOAT_EQ(b->getSpacingBias(), 0);
    EXPECT_FLOAT_EQ(b->getTiltFactor(), 1);  // 0, raised to 1
    // The overflowing 1e999 ends at 1 here, whereas the unreadable spacing bias above becomes 0:
    // the fallback belongs to the attribute and is not one value for all.
    EXPECT_FLOAT_EQ(b->getSubImageOpacity(), 1);
    EXPECT_FLOAT_EQ(b->getSquish(), 0.01f);  // 0, clamped
    EXPECT_EQ(b->getMediaType(), BrushPreset::kCustom);
    EXPECT_FLOAT_EQ(b->getPaperTextureScale(), 0);
    EXPECT_FALSE(b->getIsPaperTextureEachTip());
    EXPECT_FLOAT_EQ(b->paperTextureDepth().minimum, 0);
    // The minimum was unreadable and the maximum missing, which together open the full range of 0
    // to 1.
    EXPECT_FLOAT_EQ(b->paperTextureDepth().maximum, 1);
}

// Each entry is a small document with the one rule it has to show, mostly which of two competing
// attributes or elements wins. The entries are independent, as importBrush starts over for each.
TEST_F(BrushXmlReaderTest, AttributeRules) {
    const struct {
        const char* name;
        std::string elements;
        // Receives the only brush of the document after a successful import.
        std::function<void(BrushPreset&)> check;
    } cases[] = {
        {"tiltType wins over rotateToStroke", "<strokeParameters rotateToStroke=\"true\" tiltType=\"2\"/>",
         [](BrushPreset& b) { EXPECT_EQ(b.getRotateToStroke(), 2); }},
        {"rotateToStroke alone", "<strokeParameters rotateToStroke=\"TRUE\"/>",
         [](BrushPreset& b) { EXPECT_EQ(b.getRotateToStroke(), 1); }},
        {"marker blend wins", "<strokeParameters useMarkerBlend=\"yes\" stampBlendStyle=\"pastel\"/>",
         [](BrushPreset& b) { EXPECT_EQ(b.getStampBlendType(), BrushPreset::kMarkerBlend); }},
        {"eraser media type", "<strokeParameters stampBlendStyle=\"normal\"/><mediaType value=\"softEraser\"/>",
         [](BrushPreset& b) { EXPECT_EQ(b.getStampBlendType(), BrushPreset::kEraserBlend); }},
        {"smudge media type", "<strokeParameters stampBlendStyle=\"smudge\"/><mediaType value=\"SMUDGE\"/>",
         [](BrushPreset& b) {
             // The media type is written in capitals in the document, so its words are matched
             // without regard to case.
             EXPECT_EQ(b.getMediaType(), BrushPreset::kSmudge);
             EXPECT_EQ(b.getStampBlendType(), BrushPreset::kSmudgeBlend);
         }},
        // The media type decides the stamp blend without a style word or with "normal"; another style
        // word is the brush's own and is kept.
        {"smudge without a style word", "<mediaType value=\"Smudge\"/>",
         [](BrushPreset& b) { EXPECT_EQ(b.getStampBlendType(), BrushPreset::kSmudgeBlend); }},
        {"smudge with the normal style word", "<strokeParameters stampBlendStyle=\"normal\"/><mediaType value=\"Smudge\"/>",
         [](BrushPreset& b) { EXPECT_EQ(b.getStampBlendType(), BrushPreset::kSmudgeBlend); }},
        {"smudge with another style word", "<strokeParameters stampBlendStyle=\"pastel\"/><mediaType value=\"Smudge\"/>",
         [](BrushPreset& b) { EXPECT_EQ(b.getStampBlendType(), BrushPreset::kPastelBlend); }},
        {"synthetic paint without a style word", "<mediaType value=\"Synthetic Paint\"/>",
         [](BrushPreset& b) {
             // No style word is given, so the acrylic blend can only come from the media type. The
             // next entry shows that "normal" gives way to it as well.
             EXPECT_EQ(b.getMediaType(), BrushPreset::kSyntheticPaint);
             EXPECT_EQ(b.getStampBlendType(), BrushPreset::kAcrylicBlend);
         }},
        {"synthetic paint with another style word",
         "<strokeParameters stampBlendStyle=\"normal\"/><mediaType value=\"Synthetic Paint\"/>",
         [](BrushPreset& b) { EXPECT_EQ(b.getStampBlendType(), BrushPreset::kAcrylicBlend); }},
        {"words ignore case", "<strokeParameters stampBlendStyle=\"OILPAINTING\" strokeBlendMode=\"strokeblendscreen\"/>",
         [](BrushPreset& b) {
             EXPECT_EQ(b.getStampBlendType(), BrushPreset::kOilPaintingBlend);
             EXPECT_EQ(b.getStrokeBlendMode(), 3);
         }},
        {"hardness wins over profile", "<strokeParameters hardness=\"0.5\" profile=\"sharp\"/>",
         [](BrushPreset& b) { EXPECT_FLOAT_EQ(b.getHardness(), 0.5f); }},
        {"profile alone", "<strokeParameters profile=\"hardSolid\"/>",
         [](BrushPreset& b) { EXPECT_FLOAT_EQ(b.getHardness(), 0.88f); }},
        {"unknown profile keeps 255", "<strokeParameters profile=\"fuzzy\"/>",
         [](BrushPreset& b) { EXPECT_FLOAT_EQ(b.getHardness(), 0); }},
        {"smear flag on a custom brush", "<brushParameters smear=\"true\"/>",
         [](BrushPreset& b) {
             // The flag changes the media type of a brush that has no mediaType element, but the
             // brush stays customizable.
             EXPECT_EQ(b.getMediaType(), BrushPreset::kSmear);
             EXPECT_TRUE(b.getCustomizable());
         }},
        {"decimal comma", "<brushParameters minRadius=\"2,5\" maxRadius=\"12,25\"/>",
         [](BrushPreset& b) { EXPECT_FLOAT_EQ(b.getRadius().maximum, 12.25f); }},
        {"pastel strength is persistence", "<strokeParameters stampBlendStyle=\"pastel\"/><brushParameters strength=\"0.25\"/>",
         [](BrushPreset& b) {
             // The strength attribute changes its meaning with the stamp blend: with pastel, 0.25
             // must arrive as persistence.
             float value = 0;
             EXPECT_TRUE(b.getPersistence(value));
             EXPECT_FLOAT_EQ(value, 0.25f);
         }},
        {"meta parameter renamed", "<mediaType value=\"blur\"/><metaParameter name=\"Smudge_Strength\" value=\"7\"/>",
         [](BrushPreset& b) {
             // The old name is looked up as "strength". The blur media type is needed for this to
             // work, since a custom brush has no media parameters and drops the element, as the
             // next entry shows.
             float value = 0;
             EXPECT_TRUE(b.mediaParameterValue(u"strength", value));
             EXPECT_FLOAT_EQ(value, 7);
         }},
        {"meta parameter on a custom brush is dropped", "<metaParameter name=\"strength\" value=\"7\"/>",
         [](BrushPreset& b) { EXPECT_EQ(b.mediaParameterCount(), 0); }},
        {"default element is skipped",
         "<strokeParameters spacingBias=\"0.5\"/><mediaType value=\"blur\"/>"
         "<default><strokeParameters spacingBias=\"9\"/><mediaType value=\"pen\"/>"
         "<metaParameter name=\"strength\" value=\"3\"/><personalized name=\"no\"/></default>",
         [](BrushPreset& b) {
             // Every value inside the default element contradicts the one outside, so any leak
             // would show: spacing 9, a pen, strength 3 or the name "no".
             EXPECT_FLOAT_EQ(b.getSpacingBias(), 0.5f);
             EXPECT_EQ(b.getMediaType(), BrushPreset::kBlur);
             float value = 0;
             EXPECT_TRUE(b.mediaParameterValue(u"strength", value));
             // The document gives no strength outside the default element, yet the blur brush has
             // one. Its value is not the point here, only that it is not the 3 that was skipped.
             EXPECT_NE(value, 3);
             EXPECT_EQ(utf8(b.getPersonalizedName()), "b");
         }},
        {"paper texture enabled without a name", "<paperTexture paperTextureEnabled=\"true\"/>",
         [](BrushPreset& b) {
             // Enabling the texture without naming one falls back to the paper "Designer 1" and
             // does not switch the texture off.
             EXPECT_TRUE(b.getUsePaperTexture());
             EXPECT_EQ(utf8(b.paperTextureName()), "Designer 1");
         }},
        {"hardness edge", "<customBrush hardnessEdge=\"nope\" name=\"t.tif\" type=\"shape\"/>",
         [](BrushPreset& b) { EXPECT_FALSE(b.getUseHardnessEdge()); }},
        {"texture path in place of an empty name", "<customBrush name=\"\" texturePath=\"dir/Grit.tiff\" type=\"texture\"/>",
         [](BrushPreset& b) {
             // The empty name counts as absent, so the path is used, reduced to its file name
             // without folder or extension.
             EXPECT_EQ(utf8(b.textureName()), "Grit");
             EXPECT_EQ(b.getTextureType(), 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be an ASSERT, as the check needs a brush to look at.
        ASSERT_TRUE(importBrush(c.elements));
        c.check(brush());
    }
}

// Textures and icons are shared between brushes through maps keyed by the bare name in lower case.
// "sub\Grain.tif" and "grain.tif" both become "grain", so the second brush reuses the first
// picture, although no grain.tif lies in the folder itself.
TEST_F(BrushXmlReaderTest, ReadsImagesBesideTheDocumentOnce) {
    const std::string dir = folder.path();
    images.files[dir + "/sub/Grain.tif"] = solidImage(2, 2, 9, 9, 9, 255);
    images.files[dir + "/Paper.tif"] = solidImage(2, 2, 1, 2, 3, 255);
    images.files[dir + "/Star.png"] = solidImage(4, 4, 1, 1, 1, 255);
    images.files[dir + "/Star@2x.png"] = solidImage(8, 8, 1, 1, 1, 255);
    // Only the double-size picture exists for this icon, which has to be enough for a record.
    images.files[dir + "/Half@2x.png"] = solidImage(8, 8, 1, 1, 1, 255);
    // "Shipped" is the only name in both lists, so it is the one icon that the document may use
    // without a file being looked for.
    manager.libraryIcons = {"Shipped", "UserIcon"};
    manager.builtInIcons = {"Shipped", "Gone"};
    ASSERT_TRUE(import("<brushPresets version=\"2.0\">"
                       "<brush><customBrush name=\"sub\\Grain.tif\" type=\"texture\"/><personalized icon=\"Star\"/>"
                       "<paperTexture paperTextureEnabled=\"true\" name=\"Paper.tif\"/></brush>"
                       "<brush><customBrush name=\"grain.tif\" type=\"shape\"/><personalized icon=\"star\"/></brush>"
                       "<brush><personalized icon=\"Shipped\"/></brush>"
                       "<brush><personalized icon=\"Half\"/></brush>"
                       "<brush><personalized icon=\"Missing\"/></brush>"
                       "</brushPresets>"));
    EXPECT_EQ(utf8(brush(0, 0).textureName()), "Grain");
    // Each brush keeps its own spelling of the name even though the texture record is shared.
    EXPECT_EQ(utf8(brush(0, 1).textureName()), "grain");
    EXPECT_EQ(utf8(brush(0, 0).thumbnail()), "Star");
    EXPECT_EQ(utf8(brush(0, 4).thumbnail()), "Missing");  // the name stays without a file

    ASSERT_EQ(data.textures.size(), 2u);
    EXPECT_EQ(data.textures.at(u"grain")->kind, ImportBrushTexture::kBrushTexture);
    // The document calls this a texture, but in version 2.0 without a textureImageType the pixels
    // decide, and equal colour channels with full alpha make a shape. Paper.tif, with channels 1,
    // 2 and 3, stays a texture.
    EXPECT_EQ(data.textures.at(u"grain")->imageType, ImportBrushTexture::kShape);  // grey and opaque
    EXPECT_EQ(data.textures.at(u"paper")->kind, ImportBrushTexture::kPaperTexture);
    EXPECT_EQ(data.textures.at(u"paper")->imageType, ImportBrushTexture::kTexture);
    // Star and Half only: a shipped icon needs no record, and a name with no file gets none.
    ASSERT_EQ(data.icons.size(), 2u);
    EXPECT_TRUE(data.icons.at(u"star")->image && data.icons.at(u"star")->image2x);
    EXPECT_TRUE(!data.icons.at(u"half")->image && data.icons.at(u"half")->image2x);

    const auto askedFor = [&](const std::string& name) {
        // Compares whole paths, so this also proves that the backslash in the document was turned
        // into a slash.
        return int(std::count(images.asked.begin(), images.asked.end(), dir + "/" + name));
    };
    EXPECT_EQ(askedFor("sub/Grain.tif"), 1);
    EXPECT_EQ(askedFor("grain.tif"), 0);  // reused
    EXPECT_EQ(askedFor("Star.png"), 1);
    EXPECT_EQ(askedFor("Shipped.png"), 0);  // the library ships it
    // Both sizes are tried before the icon is given up, and a miss is no error for the import.
    EXPECT_EQ(askedFor("Missing.png") + askedFor("Missing@2x.png"), 2);
}

// In 2.0 a textureImageType attribute wins, and without it the pixels decide, whatever type says.
// In 1.3 the pixels play no part: a "shape" type gives 1 even against textureImageType, a
// "texture" type gives 0, and with "off" the textureImageType counts.
TEST_F(BrushXmlReaderTest, TextureImageTypeRules) {
    const std::string dir = folder.path();
    images.files[dir + "/grey.tif"] = solidImage(3, 3, 7, 7, 7, 255);
    images.files[dir + "/colour.tif"] = solidImage(3, 3, 7, 8, 7, 255);
    // Grey like the first picture but one step short of opaque; alpha 254 is enough to make it a
    // texture.
    images.files[dir + "/clear.tif"] = solidImage(3, 3, 7, 7, 7, 254);
    const struct {
        const char* version;
        const char* attributes;
        int imageType;
    } cases[] = {
        {"2.0", "name=\"grey.tif\" type=\"texture\"", 1},
        {"2.0", "name=\"colour.tif\" type=\"texture\"", 2},
        {"2.0", "name=\"clear.tif\" type=\"shape\"", 2},
        {"2.0", "name=\"colour.tif\" textureImageType=\"shape\"", 1},
        {"1.3", "name=\"colour.tif\" type=\"shape\" textureImageType=\"texture\"", 1},
        {"1.3", "name=\"grey.tif\" type=\"texture\"", 0},
        {"1.3", "name=\"grey.tif\" type=\"off\" textureImageType=\"texture\"", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.attributes);
        ASSERT_TRUE(importBrush(std::string("<customBrush ") + c.attributes + "/>", c.version));
        ASSERT_EQ(data.textures.size(), 1u);
        // The key differs with the file name, so the single record is taken from the start of the
        // map.
        EXPECT_EQ(data.textures.begin()->second->imageType, c.imageType);
    }
}

// A name that could lead out of the folder is never passed on to the image reader, for brush
// textures, icons and paper textures alike. The document itself is still accepted and the brush is
// kept without the picture.
TEST_F(BrushXmlReaderTest, NamesThatLeaveTheFolderAreNotRead) {
    const std::string outside = folder.path().substr(0, folder.path().rfind('/'));
    for (const char* name : {"../x.tif", "/etc/x.tif", "..\\..\\x.tif", "sub/../../x.tif", "C:\\x.tif"}) {
        SCOPED_TRACE(name);
        // The fake keeps its list across imports, so it is emptied before each name.
        images.asked.clear();
        ASSERT_TRUE(importBrush(std::string("<customBrush type=\"shape\" name=\"") + name +
                                "\"/><personalized icon=\"../../icon\"/><paperTexture name=\"/abs/p.tif\"/>"));
        // front() is evaluated only when the check fails, and then the list has an entry.
        EXPECT_TRUE(images.asked.empty()) << images.asked.front();
        EXPECT_TRUE(data.textures.empty());
        EXPECT_TRUE(data.icons.empty());
        // The icon name stays on the brush as plain text; only the file access is withheld.
        EXPECT_EQ(utf8(brush().thumbnail()), "../../icon");
    }
}

// Works on strings alone and needs no fixture or folder. The rule looks at whole path components:
// "x..y.tif" passes because the dots are part of a name, while "a/../b" is refused even though it
// would end inside the folder. Absolute names, drive prefixes, control characters and the empty
// name are refused too.
TEST(BrushFiles, ConfinesNamesToTheFolder) {
    const struct {
        const char16_t* name;
        const char* path;  // empty: refused
    } cases[] = {
        {u"a.png", "/f/a.png"},       {u"sub\\b.tif", "/f/sub/b.tif"}, {u"./c.tif", "/f/./c.tif"},
        {u"x..y.tif", "/f/x..y.tif"}, {u"", ""},                       {u"..", ""},
        {u"a/../b", ""},              {u"\\abs", ""},                  {u"/abs", ""},
        {u"D:x", ""},                 {u"a\x01b", ""},                  {u"a\u0085b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(IString(c.name)));
        // New for each case, so the comparison below also shows that a refusal leaves the result
        // empty.
        IString path;
        EXPECT_EQ(brushFileInside(u"/f", c.name, path), *c.path != '\0');
        EXPECT_EQ(utf8(path), c.path);
    }
}
