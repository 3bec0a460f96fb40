// Brush XML from outside: hostile and damaged documents are refused without a crash, and mutated
// documents never harm the reader.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushXmlIO.h"
#include "BrushXmlTestSupport.h"
#include "XML/SAXReader.h"

using namespace brushxmltest;
using omString::IString;

namespace {

// Holds one named group of two brushes and one loose brush, so it reads as two sets. Both
// Grain.tif names lead to a single texture record; with Canvas.tif that makes two textures, and
// star makes one icon. TheValidDocumentReads relies on these counts, and the mutation test uses
// the text as its starting point, so a change here affects both.
const std::string kValidDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<brushPresets version=\"2.0\">\n"
    "  <group name=\"G\" displayName=\"Gee\" collapsed=\"false\" maxCount=\"18\">\n"
    "    <brush name=\"Custom 10001\">\n"
    "      <strokeParameters spacingBias=\"0.250000\" opacityJitter=\"0.1\" useMarkerBlend=\"false\" tiltType=\"1\""
    " profile=\"hardSolid\" hardness=\"0.880000\" stampBlendStyle=\"pastel\" strokeBlendMode=\"StrokeBlendAdd\""
    " subImageOpacity=\"0.5\" tiltFactor=\"2\" minStrokeOpacity=\"0.5\" maxStrokeOpacity=\"1\"/>\n"
    "      <brushParameters minRadius=\"2\" maxRadius=\"30\" minOpacity=\"0.2\" maxOpacity=\"0.9\" squish=\"0.5\""
    " angle=\"20\" smear=\"false\" wetness=\"0.5\" strength=\"0.5\" blending=\"0.5\" dilution=\"0.5\"/>\n"
    "      <mediaType value=\"blur\" cmdId=\"10001\"/>\n"
    "      <metaParameter name=\"strength\" value=\"4\" minValue=\"0\" maxValue=\"32\" stepValue=\"0.1\"/>\n"
    "      <personalized name=\"Soft &amp; wet\" icon=\"star\" iconType=\"custom\" useTextureIcon=\"true\"/>\n"
    "      <customBrush type=\"texture\" textureImageType=\"texture\" name=\"Grain.tif\" hardnessEdge=\"false\"/>\n"
    "      <paperTexture paperTextureEnabled=\"true\" name=\"Canvas.tif\" paperTextureScale=\"2\""
    " paperTextureDepthMin=\"0.2\" paperTextureDepthMax=\"0.8\" paperTextureContrast=\"0.5\"/>\n"
    "      <default>\n"
    "        <strokeParameters spacingBias=\"1.000000\"/>\n"
    "      </default>\n"
    "    </brush>\n"
    "    <brush name=\"Pencil\"><mediaType value=\"pencil\"/><metaParameter name=\"size\" value=\"3\"/></brush>\n"
    "  </group>\n"
    "  <brush><brushParameters smear=\"yes\"/><customBrush name=\"sub\\Grain.tif\" type=\"shape\"/></brush>\n"
    "</brushPresets>\n";

// Drives TpDbBrushContentHandler directly through a SAX reader, so a test sees the parser and the
// handler without what importFile adds around them. Image requests go to the fake, which serves
// the pictures in its files map and lists requested paths in asked.
class BrushXmlHostileTest : public ::testing::Test {
protected:
    // Registers the three pictures that kValidDocument names, under their full paths in the
    // scratch folder. They must be in place before a document is parsed, because the handler asks
    // for images while it reads.
    void SetUp() override {
        images.files[folder.file("Grain.tif")] = solidImage(2, 2, 5, 5, 5, 255);
        images.files[folder.file("Canvas.tif")] = solidImage(2, 2, 5, 6, 7, 255);
        images.files[folder.file("star.png")] = solidImage(2, 2, 1, 1, 1, 255);
    }

    // Parses bytes as a document of the scratch folder with a fresh handler and no diagnostics printed.
    bool parse(const std::string& bytes, ImportBrushData& data) {
        const std::string path = folder.file("doc.xml");
        writeAll(path, bytes);
        std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
        EXPECT_TRUE(reader);
        // The handler is given the folder of the document, since image names in the XML are
        // relative to it.
        TpDbBrushContentHandler handler(data, wide(folder.path()));
        reader->setContentHandler(&handler);
        const bool result = reader->parseFile(wide(path));
        // The handler is declared after the reader and so is destroyed first. Detaching it keeps
        // the reader from holding a pointer to a dead object during its own destruction.
        reader->setContentHandler(nullptr);
        return result;
    }

    // The same from decoded text, without a file: the mutation loop runs in memory.
    bool parseText(const std::string& bytes, ImportBrushData& data) {
        std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
        EXPECT_TRUE(reader);
        TpDbBrushContentHandler handler(data, wide(folder.path()));
        reader->setContentHandler(&handler);
        // The bytes go through the UTF-8 decoding of IString before the parser sees them, whereas
        // parse leaves the decoding of the file to the reader.
        const bool result = reader->parseString(IString(bytes.data(), omString::kUTF8Encoding));
        reader->setContentHandler(nullptr);
        return result;
    }

    // Gives the tests a real directory for documents and the prefix that requested image paths are
    // compared with.
    ScratchFolder folder;
    FakeImageFiles images;
};

}  // namespace

TEST_F(BrushXmlHostileTest, TheValidDocumentReads) {
    ImportBrushData data;
    ASSERT_TRUE(parse(kValidDocument, data));
    // Must be an ASSERT, because the lines below index into both sets.
    ASSERT_EQ(data.sets.size(), 2u);
    EXPECT_EQ(data.sets[0]->brushes.size(), 2u);
    EXPECT_EQ(data.sets[1]->brushes.size(), 1u);
    // The second Grain.tif sits in a sub folder that has no picture registered; the count stays at
    // two because the record of the first one is reused.
    EXPECT_EQ(data.textures.size(), 2u);
    EXPECT_EQ(data.icons.size(), 1u);
    BrushPreset& blur = *data.sets[0]->brushes[0];
    // The personalized name replaces "Custom 10001" from the brush element, and the &amp; entity
    // arrives decoded.
    EXPECT_EQ(utf8(blur.getPersonalizedName()), "Soft & wet");
    float strength = 0;
    EXPECT_TRUE(blur.mediaParameterValue(u"strength", strength));
    EXPECT_FLOAT_EQ(strength, 4);
}

// Runs each document through parse and compares three things: whether it was read, which error
// code was left, and what reached the brushes. A well-formed document with a wrong root or version
// ends with code 1, while one that the parser itself gives up on keeps code 0.
TEST_F(BrushXmlHostileTest, RefusesHostileDocumentsWithoutReadingBrushes) {
    // Refers to an entity e that the surrounding document type may or may not declare. If its
    // content were loaded, it would show up in the personalized name, which is where the loop
    // looks for it.
    const std::string brush = "<brush name=\"x\"><personalized name=\"&e;\"/></brush>";
    // Builds nine levels above e0, each made of ten references to the level below. Fully expanded,
    // &e9; would be 10^9 copies of "lol", about three billion characters from a document of under
    // a thousand bytes, so the parser has to stop before expanding it.
    std::string laughs = "<!DOCTYPE b [<!ENTITY e0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            laughs += "&e" + std::to_string(i - 1) + ";";
        }
        laughs += "\">";
    }
    laughs += "]><brushPresets version=\"2.0\"><brush name=\"&e9;\"/></brushPresets>";
    const struct {
        const char* name;
        std::string bytes;
        // 1 where the root element or its version is turned down, 0 where parsing fails for
        // another reason or succeeds.
        int errorCode;
        bool mayRead;  // the document is well-formed: only what it must not bring in is checked
    } cases[] = {
        {"wrong root", "<brushCommands version=\"2.0\"><brush name=\"x\"/></brushCommands>", 1, false},
        {"root of the command file", "<commands version=\"1.0\"><brush/></commands>", 1, false},
        {"unsupported version", "<brushPresets version=\"3.0\"><brush/></brushPresets>", 1, false},
        {"external entity to a file",
         "<!DOCTYPE b [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><brushPresets version=\"2.0\">" + brush +
             "</brushPresets>",
         0, false},
        {"external entity over the network",
         "<!DOCTYPE b [<!ENTITY e SYSTEM \"http://127.0.0.1:9/x\">]><brushPresets version=\"2.0\">" + brush +
             "</brushPresets>",
         0, false},
        {"external DTD", "<!DOCTYPE b SYSTEM \"file:///etc/passwd\"><brushPresets version=\"2.0\">" + brush +
                             "</brushPresets>",
         0, true},
        {"billion laughs", laughs, 0, false},
        {"truncated", kValidDocument.substr(0, kValidDocument.size() / 2), 0, false},
        {"empty", "", 0, false},
        {"not XML", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 0, false},
        {"invalid UTF-8", "<brushPresets version=\"2.0\"><brush name=\"\xff\xfe\xc3\"/></brushPresets>", 0, false},
        {"unclosed", "<brushPresets version=\"2.0\"><brush><group>", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so neither an error code nor a set can carry over from the document
        // before.
        ImportBrushData data;
        const bool read = parse(c.bytes, data);
        if (!c.mayRead) {
            EXPECT_FALSE(read);
        }
        EXPECT_EQ(data.errorCode, c.errorCode);
        for (const auto& set : data.sets) {
            for (const auto& b : set->brushes) {
                // "root:" is how the first line of /etc/passwd commonly begins, so finding it in a
                // name would mean that the external file had been pulled into the document.
                EXPECT_EQ(utf8(b->getPersonalizedName()).find("root:"), std::string::npos);
            }
        }
        // Brushes are counted only for cases with a nonzero code or with "entit" in their name, so
        // the wording of a case name decides whether this check runs. The damaged documents are
        // left out: for them the test makes no demand on what was gathered before the failure.
        if (c.errorCode != 0 || std::string(c.name).find("entit") != std::string::npos) {
            std::size_t count = 0;
            for (const auto& set : data.sets) {
                count += set->brushes.size();
            }
            EXPECT_EQ(count, 0u);
        }
    }
}

// Goes through importFile, not the bare handler, because the limit is tested at that entry point.
// A tag with 256 attributes still reads; one with 20000 is turned down with a message that
// contains the limit.
TEST_F(BrushXmlHostileTest, ATagWithMoreAttributesThanAnyBrushFileIsRefusedUnread) {
    // Each value holds a second '=' and the comment holds two more. Counting every equals sign
    // would find 512 in the tag of document(256) and refuse a document that has to pass.
    const auto document = [](int attributes) {
        std::string tag = "<brushParameters";
        for (int i = 0; i < attributes; ++i) {
            tag += " a" + std::to_string(i) + "='x=y'";  // an '=' inside a value is no attribute
        }
        return "<brushPresets version=\"2.0\"><!-- a=1 b=2 --><brush name=\"x\">" + tag + "/></brush></brushPresets>";
    };
    const std::string path = folder.file("wide.xml");
    writeAll(path, document(256));
    ImportBrushData data;
    // The attributes a0 to a255 mean nothing to a brush, yet the brush is still read: unknown
    // attributes do not fail a document.
    EXPECT_TRUE(TpDbBrushIO::importFile(data, wide(path)));
    ASSERT_EQ(data.sets.size(), 1u);
    EXPECT_EQ(data.sets[0]->brushes.size(), 1u);

    writeAll(path, document(20000));
    // The last error is shared and outlives a call, so it is emptied first; otherwise the text
    // checked below could stem from an earlier import.
    BrushPresetDatabase::setLastError(omString::IString());
    ImportBrushData refused;
    EXPECT_FALSE(TpDbBrushIO::importFile(refused, wide(path)));
    // Not even a set exists, which shows that the refusal came before any brush was gathered.
    EXPECT_TRUE(refused.sets.empty());
    EXPECT_NE(utf8(BrushPresetDatabase::lastError()).find("256"), std::string::npos);
}

// Feeds 40 blocks of 1 to 4096 bytes from a fixed seed, so a failing round comes back on the next
// run. Even rounds are pure noise; odd rounds start with a valid root and an open brush tag, which
// takes the parser past the root check before the noise begins.
TEST_F(BrushXmlHostileTest, RandomBytesAreRefused) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::string bytes(1 + random() % 4096, '\0');
        for (char& byte : bytes) {
            byte = char(random());
        }
        if (round % 2 == 1) {
            bytes.insert(0, "<brushPresets version=\"2.0\"><brush ");  // garbage inside a brush element
        }
        ImportBrushData data;
        EXPECT_FALSE(parse(bytes, data));
        // A set may already exist when parsing stops, but the start tag of the brush was never
        // completed, so no brush may have been added to it.
        for (const auto& set : data.sets) {
            EXPECT_TRUE(set->brushes.empty());
        }
    }
}

// Values that are out of range, overflowing or not numbers must not fail the document; each is
// brought to something the brush accepts. The checks pin exact results where the fallback is fixed
// and only bounds elsewhere.
TEST_F(BrushXmlHostileTest, HugeValuesStayInsideTheBrushRanges) {
    // 1048576 characters, used both as a brush name, which must survive at full length, and as a
    // media type word, which matches nothing and so leaves kCustom.
    const std::string big(1 << 20, 'n');
    ImportBrushData data;
    ASSERT_TRUE(parse("<brushPresets version=\"2.0\"><brush name=\"" + big + "\">"
                      "<strokeParameters spacingBias=\"1e999\" tiltFactor=\"-1e30\" subImageOpacity=\"99999\""
                      " tiltType=\"99999999999\" hardness=\"nan\" maxStrokeOpacity=\"inf\"/>"
                      "<brushParameters minRadius=\"-1e38\" maxRadius=\"1e38\" maxOpacity=\"1e300\" squish=\"-5\""
                      " angle=\"1e20\" wetness=\"1e30\" strength=\"-1e30\"/>"
                      "<mediaType value=\"" + big + "\"/>"
                      "<paperTexture paperTextureDepthMin=\"-1e38\" paperTextureDepthMax=\"1e38\"/>"
                      "</brush></brushPresets>",
                      data));
    BrushPreset& b = *data.sets.at(0)->brushes.at(0);
    EXPECT_EQ(b.getPersonalizedName().length(), 1 << 20);
    // 1e999 does not fit a float and ends as 0. The tilt factor of -1e30 is raised to its floor of
    // 1, and the hardness "nan" becomes 0.
    EXPECT_FLOAT_EQ(b.getSpacingBias(), 0);
    EXPECT_FLOAT_EQ(b.getTiltFactor(), 1);
    EXPECT_FLOAT_EQ(b.getHardness(), 0);
    EXPECT_LE(b.getSubImageOpacity(), 1);
    EXPECT_LE(b.getRadius().maximum, BrushPreset::kRadiusLimits.maximum);
    EXPECT_GE(b.getRadius().minimum, BrushPreset::kRadiusLimits.minimum);
    EXPECT_LE(b.getFlow().maximum, 1);
    EXPECT_LE(b.getStrokeOpacity().maximum, 1);
    // A squish of -5 has to come up to the floor of 0.01, so zero and negative values never reach
    // the brush.
    EXPECT_GE(b.getSquish(), 0.01f);
    EXPECT_LE(b.getAngle(), 360);
    EXPECT_GE(b.paperTextureDepth().minimum, 0);
    EXPECT_LE(b.paperTextureDepth().maximum, 1);
    EXPECT_EQ(b.getMediaType(), BrushPreset::kCustom);
    // 99999999999 is beyond a 32-bit int, so the result saturates at 2147483647 and does not wrap
    // to an arbitrary or negative number.
    EXPECT_EQ(b.getRotateToStroke(), 0x7fffffff);
}

// Makes one to four random edits to the valid document in each of 3000 rounds and parses the
// result in memory. Whether a round reads or fails is left open; what must hold either way is that
// the sets and brushes are whole, their values are in range and image requests stay in the folder.
TEST_F(BrushXmlHostileTest, MutatedDocumentsNeverHarmTheReader) {
    std::mt19937 random(20261216);
    // Returns an index from 0 to n - 1. n must not be 0, as the remainder would then be undefined.
    const auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
    const std::string specials[] = {"<", ">", "&", "\"", "'", "/", "=", "<brush>", "</brush>", "<default>",
                                    "</default>", "<group name=\"x\">", "</group>", "&amp;", "&#0;", "&#x10FFFF;",
                                    "\xc3", "\xff", "\x00", "nan", "-", "1e40", "..\\..\\", "<![CDATA[", "]]>",
                                    "<!ENTITY x \"y\">", "version=\"1.2\"", "<brushPresets version=\"1\">"};
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        // Each round starts again from the valid text. Edits that piled up over rounds would soon
        // leave nothing that parses.
        std::string bytes = kValidDocument;
        const int edits = 1 + int(pick(4));
        // A cut at position 0 leaves an empty string, and pick(0) would follow on the next edit,
        // hence the test for empty.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const std::size_t at = pick(bytes.size());
            switch (pick(5)) {
                case 0:  // flip a byte
                    bytes[at] = char(bytes[at] ^ (1 << pick(8)));
                    break;
                case 1:  // drop a run
                    // The run may reach past the end, since erase stops at the last byte; the same
                    // goes for substr in the next case.
                    bytes.erase(at, pick(40));
                    break;
                case 2:  // repeat a run
                    bytes.insert(at, bytes.substr(pick(bytes.size()), pick(200)));
                    break;
                case 3:  // insert a piece of markup
                    bytes.insert(at, specials[pick(std::size(specials))]);
                    break;
                default:  // cut the document
                    bytes.resize(at);
                    break;
            }
        }
        ImportBrushData data;
        if (parseText(bytes, data)) {
            ++read;
        }
        // Checked after failed parses too, because a document that breaks off may leave brushes
        // behind and these must obey the same limits.
        for (const auto& set : data.sets) {
            ASSERT_TRUE(set);
            for (const auto& b : set->brushes) {
                ASSERT_TRUE(b);
                EXPECT_GE(b->getSquish(), 0.01f);
                EXPECT_GE(b->getTiltFactor(), 1);
            }
        }
        for (const auto& asked : images.asked) {
            // rfind with position 0 matches only at the start, so this is a prefix test. The added
            // slash keeps a sibling folder whose name merely begins with the same letters from
            // passing. The "..\..\" piece among the insertions is there to push names out of the
            // folder.
            ASSERT_EQ(asked.rfind(folder.path() + "/", 0), 0u) << asked;
        }
        // Emptied so that a bad path is reported in the round that caused it and the list does not
        // grow over 3000 rounds.
        images.asked.clear();
    }
    // The mutations must leave some documents readable, or the apply steps were never exercised.
    EXPECT_GT(read, 100);
}
