// The field codecs: attribute texts, the Software tag, the application-info text, blend modes and the
// text-layer block, including damaged blocks.

#include <clocale>
#include <cstring>

#include "TiffTestSupport.h"

namespace {

// Each test hands literal texts or blocks to the static functions of omLayeredTiffIO, so no TIFF
// file is opened. Attribute texts go through formatLayerAttributes and come back by way of parse()
// into Attributes, which gathers the parser's twelve output references into one value. Text blocks
// start from sampleText(), are packed once, and then single bytes or 32-bit fields of a copy are
// overwritten at fixed offsets to show what the reader refuses, cuts or clamps.
struct Attributes {
    float opacity;
    uint32_t fill;
    bool visible, locked, label;
    int32_t flags, blend;
    bool group, collapsed;
    int32_t preserve, parent;
    bool clipping;
};

// Starts from an all-zero struct, so a true flag or a non-zero number in the result was put there
// by the parser.
Attributes parse(const char* text) {
    Attributes a{};
    omLayeredTiffIO::parseLayerAttributes(text, a.opacity, a.fill, a.visible, a.locked, a.label, a.flags, a.blend,
                                          a.group, a.collapsed, a.preserve, a.parent, a.clipping);
    return a;
}

TEST(LayeredTiffCodecs, AttributeTextIsWrittenInTheCFormUnderAnyLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the storage its result
    // points to.
    const std::string saved = previous != nullptr ? previous : "C";
    // German writes a decimal comma, which would also split the opacity in two, as commas separate
    // the fields. Where the locale is not installed, setlocale returns null and changes nothing,
    // so the test still runs under the current one.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    char text[omLayeredTiffIO::kAttributeTextSize];
    omLayeredTiffIO::formatLayerAttributes(0.5f, 0x11223344u, 1, 0, 1, 0x204, 25, 1, 1, 1, 12, 1, text);
    const Attributes a = parse(text);
    // Restored before the first expectation, after both writing and parsing have run under the
    // other locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The text's order is not the argument order: the group flag comes sixth, before the layer
    // flags and the blend mode. The fill is hexadecimal, the flags decimal (0x204 is 516) and the
    // parent padded to five digits.
    EXPECT_STREQ(text, "0.500, 11223344, 1, 0, 1, 1, 516, 25, 1, 1, 00012, 1") << (german ? "de_DE" : "C");
    EXPECT_EQ(a.opacity, 0.5f);
    EXPECT_EQ(a.fill, 0x11223344u);
    EXPECT_TRUE(a.visible && !a.locked && a.label && a.group && a.collapsed && a.clipping);
    EXPECT_EQ(a.flags, 0x204);
    EXPECT_EQ(a.blend, 25);
    EXPECT_EQ(a.preserve, 1);
    EXPECT_EQ(a.parent, 12);
}

// Opacities that are not whole thousandths (a PSD's 254 / 255, a slider's fraction) read back as the
// same float: three decimals would turn 254 / 255 into 0.996, which a PSD export writes as 253.
TEST(LayeredTiffCodecs, OpacityReadsBackAsTheSameFloat) {
    const struct {
        float opacity;
        const char* text;  // the start of the attribute text, where it is fixed
    } cases[] = {
        {0.5f, "0.500,"},        {1.0f, "1.000,"},      {0.0f, "0.000,"},    {0.6f, "0.600,"},
        {0.05f, "0.050,"},       {254.0f / 255.0f, ""}, {1.0f / 255.0f, ""}, {0.1234567f, ""},
        {0.30000001f, "0.300,"}, {1e-6f, ""},           {0.99999994f, ""},
    };
    // Three decimals are enough for 0.30000001f, which is the same float as 0.3f. They are not for
    // 0.99999994f, which would round to 1.000, or for 1e-6f, which would become 0.000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        char text[omLayeredTiffIO::kAttributeTextSize];
        omLayeredTiffIO::formatLayerAttributes(c.opacity, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, text);
        // Compares only as many characters as the case gives, so the fields after the opacity play
        // no part.
        EXPECT_EQ(std::strncmp(text, c.text, std::strlen(c.text)), 0) << text;
        EXPECT_EQ(parse(text).opacity, c.opacity) << text;
    }
}

TEST(LayeredTiffCodecs, ShortAndMissingAttributeTexts) {
    // The text ends after the third field; the fields it lacks come back as zero or false.
    Attributes a = parse("0.500, 00000000, 1");
    EXPECT_EQ(a.opacity, 0.5f);
    EXPECT_TRUE(a.visible);
    EXPECT_FALSE(a.locked || a.label || a.group || a.collapsed || a.clipping);
    EXPECT_EQ(a.blend, 0);
    EXPECT_EQ(a.parent, 0);
    // No text at all differs from a short one: the layer is then fully opaque and visible, not
    // zeroed.
    a = parse(nullptr);
    EXPECT_EQ(a.opacity, 1.0f);
    EXPECT_TRUE(a.visible);
    // Only 1 makes a group, a collapsed group or a clipping mask; any non-zero value sets the others.
    a = parse("1.000, 0, 5, 7, 9, 2, 0, 0, 2, 0, 0, 2");
    EXPECT_TRUE(a.visible && a.locked && a.label);
    EXPECT_FALSE(a.group || a.collapsed || a.clipping);
    // Fields that are no numbers count as 0, so the layer ends up transparent and hidden. The last
    // field is too large for any integer type here and only has to be survived; its result is not
    // checked.
    a = parse("garbage, zz, , -, 99999999999999999999");
    EXPECT_EQ(a.opacity, 0.0f);
    EXPECT_FALSE(a.visible);
}

TEST(LayeredTiffCodecs, AdditionalAndCanvasData) {
    char text[omLayeredTiffIO::kAttributeTextSize];
    omLayeredTiffIO::formatLayerAdditionalData(6, text);
    EXPECT_STREQ(text, "6, 0, 0, 0, 0, 0, 0, 0");
    int32_t label = -1;
    omLayeredTiffIO::parseLayerAdditionalData(text, label);
    EXPECT_EQ(label, 6);
    // Without a text the parser leaves the caller's label alone, so the 6 from the call before
    // stays.
    omLayeredTiffIO::parseLayerAdditionalData(nullptr, label);
    EXPECT_EQ(label, 6);
    omLayeredTiffIO::formatCanvasData(3, 4, text);
    int32_t a = 0, b = 0;
    omLayeredTiffIO::parseCanvasData(text, a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
}

// The version is ten times the major digit plus the minor one, so V2.5 gives 25. Text around the
// tag is allowed, but a second minor digit (V1.10) or a version below 1.0 is not recognised.
TEST(LayeredTiffCodecs, SoftwareTagVersions) {
    const struct {
        const char* text;
        bool recognised;
        int32_t version;
    } cases[] = {
        {"Ormel MultiLayer TIFF V1.0", true, 10},
        {"Ormel MultiLayer TIFF V1.1", true, 11},
        {"Ormel MultiLayer TIFF V2.5", true, 25},
        {"made by Ormel MultiLayer TIFF V3.0 somewhere", true, 30},
        {"Ormel MultiLayer TIFF V0.9", false, 0},
        {"Ormel MultiLayer TIFF V1.10", false, 0},
        {"Ormel MultiLayer TIFF V1", false, 0},
        {"Ormel MultiLayer TIFF X1.1", false, 0},
        {"Ormel MultiLayer TIFFV1.1", false, 0},
        {"GIMP 2.10", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        int32_t version = 0;
        EXPECT_EQ(omLayeredTiffIO::parseSoftwareTag(c.text, version), c.recognised) << c.text;
        if (c.recognised) {
            EXPECT_EQ(version, c.version) << c.text;
        }
    }
    EXPECT_STREQ(omLayeredTiffIO::versionString(11).c_str(), "V1.1");
    EXPECT_STREQ(omLayeredTiffIO::versionString(25).c_str(), "V2.5");
}

TEST(LayeredTiffCodecs, ApplicationInfo) {
    omString::CString platform, product, version;
    // The fields are split at underscores, and whatever follows the version is ignored.
    EXPECT_TRUE(omLayeredTiffIO::parseAppInfo("V1_Linux_Quillstead_9.0.0.1_extra", platform, product, version));
    EXPECT_STREQ(platform.c_str(), "Linux");
    EXPECT_STREQ(product.c_str(), "Quillstead");
    EXPECT_STREQ(version.c_str(), "9.0.0.1");
    for (const char* bad : {"V_Linux_Q_1", "X1_Linux_Q_1", "V1_Linux__1", "V1_Linux_Q", "V1___"}) {
        EXPECT_FALSE(omLayeredTiffIO::parseAppInfo(bad, platform, product, version)) << bad;
        EXPECT_TRUE(platform.isEmpty() && product.isEmpty() && version.isEmpty());
    }
}

TEST(LayeredTiffCodecs, BlendModesKeptByWriterAndReader) {
    // Modes without a blender that a PSD brings (Exclusion, Difference, 17 to 20) are kept both ways.
    for (const int32_t mode : {7, 12, 17, 18, 19, 20}) {
        EXPECT_EQ(omLayeredTiffIO::writtenBlendMode(mode), mode);
        EXPECT_EQ(omLayeredTiffIO::readBlendMode(mode), mode);
    }
    // Writing and reading filter differently: 25 is written as it is but read back as 0, the value
    // that also replaces modes outside the accepted ones. parseLayerAttributes does not filter,
    // which is why the first test gets its 25 back.
    EXPECT_EQ(omLayeredTiffIO::writtenBlendMode(25), 25);
    EXPECT_EQ(omLayeredTiffIO::writtenBlendMode(65535), 65535);
    EXPECT_EQ(omLayeredTiffIO::writtenBlendMode(31), 0);
    EXPECT_EQ(omLayeredTiffIO::writtenBlendMode(36), 0);
    EXPECT_EQ(omLayeredTiffIO::writtenBlendMode(-1), 0);
    EXPECT_EQ(omLayeredTiffIO::readBlendMode(25), 0);
    EXPECT_EQ(omLayeredTiffIO::readBlendMode(7), 7);
    EXPECT_EQ(omLayeredTiffIO::readBlendMode(35), 35);
    EXPECT_EQ(omLayeredTiffIO::readBlendMode(-3), 0);
}

omTextLayerRecord sampleText() {
    omTextLayerRecord text;
    text.texts = {omString::CString("first"), omString::CString("")};
    // One style for each text, matched by index.
    text.styles.resize(2);
    std::strcpy(text.styles[0].fontName, "DejaVu Sans");
    text.styles[0].size = 18;
    text.styles[0].color[1] = 0.5f;
    text.scaleY = 3;
    text.positionX = 10;
    text.positionY = 20;
    return text;
}

TEST(LayeredTiffCodecs, TextBlockRoundTrip) {
    std::vector<uint8_t> block;
    const omTextLayerRecord text = sampleText();
    const size_t size = omLayeredTiffIO::packTextObject(&text, -40, -2, 100, 200, block);
    EXPECT_EQ(size, block.size());
    // A 20-byte header, then 24 bytes a run plus its font name and text with their NULs: 12 for
    // "DejaVu Sans" and 6 for "first", then 1 and 1. With the 28 bytes after the runs that makes
    // 116.
    EXPECT_EQ(size, 20u + (24 + 12 + 6) + (24 + 1 + 1) + 28);
    int32_t dx = 0, dy = 0, version = 0;
    omTextLayerRecord back;
    ASSERT_TRUE(omLayeredTiffIO::unpackTextObject(block.data(), block.size(), dx, dy, version, back));
    EXPECT_EQ(version, 3);
    EXPECT_EQ(dx, -40);
    EXPECT_EQ(dy, -2);
    ASSERT_EQ(back.texts.size(), 2u);
    EXPECT_STREQ(back.texts[0].c_str(), "first");
    EXPECT_STREQ(back.styles[0].fontName, "DejaVu Sans");
    // Colours are stored as bytes: 0.5 becomes 128, which reads back as about 0.502, so an exact
    // comparison with 0.5 would fail.
    EXPECT_NEAR(back.styles[0].color[1], 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(back.scaleY, 3.0f);
    // The reader is given no origin, so the sum 10 + 100 is already in the block.
    EXPECT_EQ(back.positionX, 110.0f);  // with the canvas origin
    EXPECT_EQ(back.positionY, 220.0f);
    EXPECT_EQ(omLayeredTiffIO::packTextObject(nullptr, 0, 0, 0, 0, block), 0u);
}

TEST(LayeredTiffCodecs, DamagedTextBlocksAreRefusedOrCut) {
    std::vector<uint8_t> good;
    const omTextLayerRecord text = sampleText();
    omLayeredTiffIO::packTextObject(&text, 0, 0, 0, 0, good);
    int32_t dx = 0, dy = 0, version = 0;
    omTextLayerRecord back;
    // Count differing from the total size, bad magic, version 0: no text object.
    EXPECT_FALSE(omLayeredTiffIO::unpackTextObject(good.data(), good.size() - 1, dx, dy, version, back));
    std::vector<uint8_t> bad = good;
    // Bytes 0 to 3 hold the total size, 4 and 5 the magic, 6 the low byte of the version.
    bad[4] = 0;
    EXPECT_FALSE(omLayeredTiffIO::unpackTextObject(bad.data(), bad.size(), dx, dy, version, back));
    bad = good;
    bad[6] = 0;
    EXPECT_FALSE(omLayeredTiffIO::unpackTextObject(bad.data(), bad.size(), dx, dy, version, back));
    EXPECT_FALSE(omLayeredTiffIO::unpackTextObject(good.data(), 0, dx, dy, version, back));
    // Lengths past the block and a huge run count keep the runs that fit.
    const uint32_t huge = 0xFFFFFFF0u;
    bad = good;
    std::memcpy(&bad[20 + 16], &huge, 4);  // the first font-name length
    ASSERT_TRUE(omLayeredTiffIO::unpackTextObject(bad.data(), bad.size(), dx, dy, version, back));
    // The next run's start depends on this length, so nothing after it can be found either; the
    // block still counts as a text object, with no runs.
    EXPECT_TRUE(back.texts.empty());
    bad = good;
    std::memcpy(&bad[16], &huge, 4);  // the run count
    ASSERT_TRUE(omLayeredTiffIO::unpackTextObject(bad.data(), bad.size(), dx, dy, version, back));
    // The 28 bytes behind the second run must not be taken for a third.
    EXPECT_EQ(back.texts.size(), 2u);
    // A font name without its NUL inside its length stays inside the block.
    bad = good;
    // The name starts 20 bytes into the run that begins at offset 20, so this is its twelfth byte,
    // the NUL. The reader has to stop at the stored length of 12 and end the string itself.
    bad[20 + 20 + 11] = 'X';
    ASSERT_TRUE(omLayeredTiffIO::unpackTextObject(bad.data(), bad.size(), dx, dy, version, back));
    EXPECT_STREQ(back.styles[0].fontName, "DejaVu SansX");
    // Offsets as far out as 32 bits go are held to the range of page positions.
    for (const int32_t far : {INT32_MIN, -70000, 70000, INT32_MAX}) {
        SCOPED_TRACE(far);
        bad = good;
        // Offset 8 holds dx and offset 12 holds dy.
        std::memcpy(&bad[8], &far, 4);
        std::memcpy(&bad[12], &far, 4);
        ASSERT_TRUE(omLayeredTiffIO::unpackTextObject(bad.data(), bad.size(), dx, dy, version, back));
        EXPECT_EQ(dx, far < 0 ? -omLayeredTiffIO::kMaxPosition : omLayeredTiffIO::kMaxPosition);
        EXPECT_EQ(dy, dx);
    }
    // A version 1 block: runs from offset 12, no layout, no dx and dy.
    std::vector<uint8_t> v1 = {0, 0, 0, 0, 0x01, 0xAA, 1, 0, 0, 0, 0, 0};
    // The block must state its own size, here 12, in its first bytes or it would be refused.
    v1[0] = uint8_t(v1.size());
    // A value no block supplies, to show that a version 1 block leaves the caller's offsets
    // untouched.
    dx = dy = 77;
    ASSERT_TRUE(omLayeredTiffIO::unpackTextObject(v1.data(), v1.size(), dx, dy, version, back));
    EXPECT_EQ(version, 1);
    EXPECT_EQ(dx, 77);
    EXPECT_EQ(back.scaleX, 1.0f);
}

}  // namespace
