// Writing brush XML documents, and reading back what was written.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "BrushXmlTestSupport.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushXmlIO.h"
#include "Brushes/Management/CommandItemTable.h"

using namespace brushxmltest;
using omString::IString;

namespace {

// A smear brush with every parameter the document carries away from its default.
om::RefPtr<BrushPreset> fullBrush(const char* id) {
    // Except for 0.8, the numbers here are exact as floats and need at most three decimals, so
    // they lose nothing in a document that writes six, as in 0.250000.
    om::RefPtr<BrushPreset> b(new BrushPreset);
    b->setId(wide(id));
    b->setMediaType(BrushPreset::kSmear);
    b->setSpacingBias(0.25f);
    b->setSpacingNoise(0.5f);
    b->setFlowJitter(0.125f);
    b->setStrokeOpacityJitter(0.375f);
    b->setRadiusJitter(2.5f);
    b->setRotationJitter(45);
    b->setUseStrokeTimer(true);
    b->setRotateToStroke(2);
    b->setScaleSaturation(true);
    b->setHardness(0.8f);
    b->setStampBlendType(BrushPreset::kOilPaintingBlend, 4);
    b->setSubImageOpacity(0.75f);
    b->setAutoCleanStrokeTip(false);
    b->setTiltFactor(3.5f);
    b->setRadius(2.5f, 40);
    b->setFlow(0.25f, 0.875f);
    b->setStrokeOpacity(0.5f, 0.625f);
    b->setSquish(0.5f);
    b->setAngle(30);
    // Comes after the media type, which decides what media parameters a brush has.
    b->setMediaParameter(u"smear_amount", 0.5f);
    // The accented letter needs UTF-8 beyond ASCII, and the ampersand and angle brackets need
    // escaping in XML, so one name covers both.
    b->setPersonalizedName(u"Grainy Smear \u00e9 & <co>");
    b->setThumbnail(u"palette_smear");
    b->setTexture(u"Grain", 2);
    b->setUseTextureIcon(true);
    b->setUseHardnessEdge(false);
    b->setUsePaperTexture(true);
    b->setPaperTexture(u"Canvas");
    b->setPaperTextureScale(1.5f);
    b->setIsPaperTextureEachTip(false);
    b->setIsPaperTextureInvert(true);
    b->setPaperTextureDepth(0.25f, 0.75f);
    b->setIsPaperTextureOffsetJitter(true);
    b->setPaperTextureBrightness(0.125f);
    b->setPaperTextureContrast(-0.25f);
    return b;
}

class BrushXmlWriterTest : public ::testing::Test {
protected:
    // The command map is shared by the whole process. Numbers left by another test would shift the
    // ones expected here, such as 10012 following 10011.
    void SetUp() override { TpBrushCommandMap::instance().clear(); }
    void TearDown() override {
        TpBrushCommandMap::instance().clear();
        // One test installs its own lookup, and without this it would stay in force for the tests
        // after it.
        TpCommandItemTable::installBrushCommandLookup(nullptr);
    }

    // Each call overwrites the same one.xml. A test therefore imports the file before it exports a
    // second time, and keeps the first text in a string to compare with.
    std::string exportOne(BrushPreset* brush, BrushPreset* defaults = nullptr) {
        const std::string path = folder.file("one.xml");
        EXPECT_TRUE(io.exportBrush(brush, defaults, wide(path)));
        return readAll(path);
    }
    // Starts from fresh import data so that sets of an earlier import do not pile up. The manager
    // is set after that reset, which would otherwise wipe it. Brushes taken by reference from the
    // data belong to this import and must not be used after the next call.
    bool importBack(const std::string& path) {
        data = ImportBrushData();
        data.manager = &manager;
        return TpDbBrushIO::importFile(data, wide(path));
    }

    ScratchFolder folder;
    // Declared before the writer, which is given its address, so it is built first and destroyed
    // last.
    FakeBrushManager manager;
    TpDbBrushIO io{&manager};
    ImportBrushData data;
};

}  // namespace

TEST_F(BrushXmlWriterTest, FullBrushRoundTripsFieldForField) {
    // The fake manager answers 0 for textures it does not know, so Grain is entered with the type
    // that the full brush was given.
    manager.textureTypes["Grain"] = 2;
    const om::RefPtr<BrushPreset> original = fullBrush("9F2C");
    const std::string written = exportOne(original.get());
    ASSERT_TRUE(importBack(folder.file("one.xml")));
    ASSERT_EQ(data.sets.size(), 1u);
    // Fatal, because the next line takes the first brush by index.
    ASSERT_EQ(data.sets[0]->brushes.size(), 1u);
    BrushPreset& b = *data.sets[0]->brushes[0];

    EXPECT_FLOAT_EQ(b.getSpacingBias(), 0.25f);
    EXPECT_FLOAT_EQ(b.getSpacingNoise(), 0.5f);
    EXPECT_FLOAT_EQ(b.getFlowJitter(), 0.125f);
    EXPECT_FLOAT_EQ(b.getStrokeOpacityJitter(), 0.375f);
    EXPECT_FLOAT_EQ(b.getRadiusJitter(), 2.5f);
    EXPECT_FLOAT_EQ(b.getRotationJitter(), 45);
    EXPECT_TRUE(b.getUseStrokeTimer());
    EXPECT_EQ(b.getRotateToStroke(), 2);
    EXPECT_TRUE(b.getScaleSaturation());
    EXPECT_FLOAT_EQ(b.getHardness(), 0.8f);
    EXPECT_EQ(b.getStampBlendType(), BrushPreset::kOilPaintingBlend);
    EXPECT_EQ(b.getStrokeBlendMode(), 4);
    EXPECT_FLOAT_EQ(b.getSubImageOpacity(), 0.75f);
    EXPECT_FALSE(b.getAutoCleanStrokeTip());
    EXPECT_FLOAT_EQ(b.getTiltFactor(), 3.5f);
    EXPECT_FLOAT_EQ(b.getRadius().minimum, 2.5f);
    EXPECT_FLOAT_EQ(b.getRadius().maximum, 40);
    EXPECT_FLOAT_EQ(b.getFlow().minimum, 0.25f);
    EXPECT_FLOAT_EQ(b.getFlow().maximum, 0.875f);
    EXPECT_FLOAT_EQ(b.getStrokeOpacity().minimum, 0.5f);
    EXPECT_FLOAT_EQ(b.getStrokeOpacity().maximum, 0.625f);
    EXPECT_FLOAT_EQ(b.getSquish(), 0.5f);
    EXPECT_FLOAT_EQ(b.getAngle(), 30);
    EXPECT_EQ(b.getMediaType(), BrushPreset::kSmear);
    EXPECT_FALSE(b.getCustomizable());
    // Starts at a value other than the expected 0.5, so a lookup that leaves it alone is noticed.
    float amount = 0;
    EXPECT_TRUE(b.mediaParameterValue(u"smear_amount", amount));
    EXPECT_FLOAT_EQ(amount, 0.5f);
    EXPECT_EQ(utf8(b.getPersonalizedName()), utf8(original->getPersonalizedName()));
    EXPECT_EQ(utf8(b.thumbnail()), "palette_smear");
    EXPECT_EQ(utf8(b.textureName()), "Grain");
    EXPECT_EQ(b.getTextureType(), 2);
    EXPECT_TRUE(b.getUseTextureIcon());
    EXPECT_FALSE(b.getUseHardnessEdge());
    EXPECT_TRUE(b.getUsePaperTexture());
    EXPECT_EQ(utf8(b.paperTextureName()), "Canvas");
    EXPECT_FLOAT_EQ(b.getPaperTextureScale(), 1.5f);
    EXPECT_FALSE(b.getIsPaperTextureEachTip());
    EXPECT_TRUE(b.getIsPaperTextureInvert());
    EXPECT_FLOAT_EQ(b.paperTextureDepth().minimum, 0.25f);
    EXPECT_FLOAT_EQ(b.paperTextureDepth().maximum, 0.75f);
    EXPECT_TRUE(b.getIsPaperTextureOffsetJitter());
    EXPECT_FLOAT_EQ(b.getPaperTextureBrightness(), 0.125f);
    EXPECT_FLOAT_EQ(b.getPaperTextureContrast(), -0.25f);

    // What reads back writes the same document again.
    b.setId(original->getId());
    // Comparing the whole text also covers whatever the document holds that has no check of its
    // own above. The id had to be put back first because it goes into the document.
    EXPECT_EQ(exportOne(&b), written);
}

TEST_F(BrushXmlWriterTest, BrushesOfEveryMediaTypeWriteTheSameDocumentAfterAReadBack) {
    // Type 14 is not in the list; the layout test below uses it as a type the writer has no name
    // for.
    for (std::int32_t media : {0, 1, 2, 3, 4, 5, 6, 9, 12, 13, 20, 21, 22, 23, 24, 25, 26, std::int32_t(BrushPreset::kCustom)}) {
        SCOPED_TRACE(media);
        om::RefPtr<BrushPreset> brush(new BrushPreset);
        // The same id is given to the brush that is read back, since both documents have to carry
        // the same name.
        brush->setId(u"id");
        brush->setMediaType(media);
        // The reader makes every brush but smear, blur and sharpen customizable.
        brush->setCustomizable(media != BrushPreset::kSmear && media != BrushPreset::kBlur &&
                               media != BrushPreset::kSharpen);
        // The reader gives these media types their own stamp blend.
        if (media == BrushPreset::kEraser || media == BrushPreset::kSoftEraser) {
            brush->setStampBlendType(BrushPreset::kEraserBlend, 0);
        } else if (media == BrushPreset::kSmudge) {
            brush->setStampBlendType(BrushPreset::kSmudgeBlend, 0);
        } else if (media == BrushPreset::kSyntheticPaint) {
            brush->setStampBlendType(BrushPreset::kAcrylicBlend, 0);
        }
        // The values below are set on the brush before the first export only. The second export
        // takes them from what the reader found in the file.
        brush->setRadius(1, 20);
        brush->setHardness(0.5f);
        brush->setPersonalizedName(u"p");
        const std::string written = exportOne(brush.get());
        ASSERT_TRUE(importBack(folder.file("one.xml")));
        BrushPreset& back = *data.sets.at(0)->brushes.at(0);
        EXPECT_EQ(back.getMediaType(), media);
        back.setId(u"id");
        EXPECT_EQ(exportOne(&back), written);
    }
}

TEST_F(BrushXmlWriterTest, MediaParametersOfEveryMediaTypeReadBackAsWritten) {
    // Counts the types that really have parameters, so the test cannot pass by skipping all of
    // them.
    int checked = 0;
    for (std::int32_t media : {0, 1, 2, 3, 4, 5, 6, 9, 12, 13, 20, 21, 22, 23, 24, 25, 26}) {
        SCOPED_TRACE(media);
        om::RefPtr<BrushPreset> brush(new BrushPreset);
        brush->setId(u"id");
        brush->setMediaType(media);
        if (brush->mediaParameterCount() == 0) {
            continue;
        }
        ++checked;
        brush->setPersonalizedName(u"p");
        if (media == BrushPreset::kEraser || media == BrushPreset::kSoftEraser) {
            brush->setStampBlendType(BrushPreset::kEraserBlend, 0);
        }
        std::vector<float> values;
        for (int i = 0; i < brush->mediaParameterCount(); ++i) {
            const BrushPreset::Range range = brush->mediaParameterRange(i);
            // Three eighths of the way through the range, which is neither an end nor the middle:
            // a range from 0 to 1 gives 0.375, one from 1 to 5 gives 2.5.
            brush->setMediaParameterAt(i, range.minimum + (range.maximum - range.minimum) * 0.375f);
            // Stores what the brush reports rather than the computed number, so the comparison
            // below measures the file's round trip and not what the setter made of the value.
            values.push_back(brush->mediaParameterValueAt(i));
        }
        const std::string written = exportOne(brush.get());
        ASSERT_TRUE(importBack(folder.file("one.xml")));
        BrushPreset& back = *data.sets.at(0)->brushes.at(0);
        EXPECT_FALSE(back.getCustomizable());
        // Fatal, because the loop below uses the same index for the stored values.
        ASSERT_EQ(back.mediaParameterCount(), static_cast<int>(values.size()));
        for (int i = 0; i < back.mediaParameterCount(); ++i) {
            EXPECT_FLOAT_EQ(back.mediaParameterValueAt(i), values[static_cast<std::size_t>(i)]) << i;
        }
        back.setId(u"id");
        EXPECT_EQ(exportOne(&back), written);
    }
    EXPECT_GT(checked, 0);
}

// Checks the text itself, where the round trip tests would miss a change made in the writer and
// the reader alike.
TEST_F(BrushXmlWriterTest, WritesTheDocumentLayout) {
    om::RefPtr<BrushPreset> brush(new BrushPreset);
    brush->setId(u"Pencil");
    // A type without a name in the document: it is written as unrecognized, with command id 0.
    brush->setMediaType(14);
    om::RefPtr<BrushPreset> defaults(new BrushPreset);
    // Differs from the brush's own 0.000000, so the search below can tell the default block from
    // the current parameters.
    defaults->setSpacingBias(0.5f);
    const std::string text = exportOne(brush.get(), defaults.get());
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<brushPresets version=\"2.0\">\n"
                         "  <brush name=\"Pencil\">\n    <strokeParameters spacingBias=\"0.000000\" spacingNoise=\"0.000000\"",
                         0),
              0u)
        << text;
    // A brush exported by itself has no group around it, unlike the set export further down.
    EXPECT_EQ(text.find("<group"), std::string::npos);
    EXPECT_NE(text.find("<mediaType value=\"Unrecognized media type\" cmdId=\"0\"/>"), std::string::npos);
    EXPECT_NE(text.find("<customBrush type=\"off\" textureImageType=\"shape\" hardnessEdge=\"true\"/>"), std::string::npos);
    // No personalized name was set, so the element is left out altogether.
    EXPECT_EQ(text.find("<personalized"), std::string::npos);
    EXPECT_NE(text.find("    <default>\n      <strokeParameters spacingBias=\"0.500000\""), std::string::npos);
    EXPECT_TRUE(text.ends_with("/>\n    </default>\n  </brush>\n</brushPresets>\n")) << text;

    // Without a personalized element the brush reads back with its name.
    ASSERT_TRUE(importBack(folder.file("one.xml")));
    EXPECT_EQ(utf8(data.sets.at(0)->brushes.at(0)->getPersonalizedName()), "Pencil");
}

TEST_F(BrushXmlWriterTest, NamesCustomBrushesByTheirCommandId) {
    om::RefPtr<BrushPreset> brush(new BrushPreset);
    brush->setId(u"5E1A");
    // Takes number 10011, so the brush exported next is given 10012.
    TpBrushCommandMap::instance().addCommand(10011, u"earlier");
    EXPECT_NE(exportOne(brush.get()).find("<brush name=\"Custom 10012\">"), std::string::npos);
    // The second export of the same brush finds the number it already has and does not use up
    // another.
    EXPECT_NE(exportOne(brush.get()).find("cmdId=\"10012\""), std::string::npos);

    // Now 10012 leads to command id 412. The brush then counts as known, so the document carries
    // its own id as the name and 412 in place of the number.
    TpCommandItemTable::installBrushCommandLookup([](std::uint32_t number, std::uint32_t& id) {
        id = number == 10012 ? 412 : 0;
        return number == 10012;
    });
    const std::string text = exportOne(brush.get());
    EXPECT_NE(text.find("<brush name=\"5E1A\">"), std::string::npos);
    EXPECT_NE(text.find("cmdId=\"412\""), std::string::npos);
}

TEST_F(BrushXmlWriterTest, ExportsASetWithItsGroupAndSkipsBrushesThatNoLongerLoad) {
    om::RefPtr<BrushPresetSet> set(new BrushPresetSet(u"uuid", u"Sketching", 1, u""));
    for (const char* id : {"A", "B"}) {
        om::RefPtr<BrushPreset> brush = fullBrush(id);
        set->appendBrush(brush);
    }
    // An entry with an id but no brush behind it. The set lists four brushes and the document ends
    // up with three.
    set->addBrushId(u"gone", 3);
    om::RefPtr<BrushPreset> last = fullBrush("C");
    set->appendBrush(last);
    manager.sets.push_back(set);
    om::RefPtr<BrushPreset> factory(new BrushPreset);
    // The full brushes have a spacing bias of 0.25, so a default block with 0.125000 can come only
    // from this record, which is entered for B alone.
    factory->setSpacingBias(0.125f);
    manager.defaults["B"] = factory;

    const std::string path = folder.file("set.xml");
    ASSERT_TRUE(io.exportBrushSet(0, wide(path)));
    const std::string text = readAll(path);
    EXPECT_NE(text.find("<group name=\"Sketching\" displayName=\"\" collapsed=\"false\" maxCount=\"18\">"),
              std::string::npos);
    ASSERT_TRUE(importBack(path));
    ASSERT_EQ(data.sets.size(), 1u);
    EXPECT_EQ(utf8(data.sets[0]->name), "Sketching");
    // A, B and C come back, and the entry without a brush is missing.
    EXPECT_EQ(data.sets[0]->brushes.size(), 3u);
    // B's default version is the factory record, the others' their own parameters.
    EXPECT_NE(text.find("<default>\n        <strokeParameters spacingBias=\"0.125000\""), std::string::npos);

    // Until now the display name was written empty; the group's name stays Sketching and only
    // displayName changes.
    set->personalizedName = u"Mine";
    ASSERT_TRUE(io.exportBrushSet(0, wide(path)));
    EXPECT_NE(readAll(path).find("displayName=\"Mine\""), std::string::npos);

    // Four refusals: an index past the last set, an empty path, no brush, and no manager to ask
    // for the set.
    EXPECT_FALSE(io.exportBrushSet(1, wide(path)));
    EXPECT_FALSE(io.exportBrushSet(0, u""));
    EXPECT_FALSE(io.exportBrush(nullptr, nullptr, wide(path)));
    TpDbBrushIO withoutManager(nullptr);
    EXPECT_FALSE(withoutManager.exportBrushSet(0, wide(path)));
}

TEST_F(BrushXmlWriterTest, FailedWriteKeepsTheOldFile) {
    const std::string path = folder.file("kept.xml");
    writeAll(path, "old");
    om::RefPtr<BrushPreset> brush = fullBrush("A");
    // The parent folder does not exist, and the export is expected to fail rather than create it.
    EXPECT_FALSE(io.exportBrush(brush.get(), nullptr, wide(folder.file("missing/one.xml"))));
    // Without write permission on the folder no entry can be added or replaced in it, while
    // kept.xml itself could still be opened and overwritten. The export is expected to fail here,
    // so it must not write straight into the old file.
    ASSERT_EQ(chmod(folder.path().c_str(), 0500), 0);
    const bool written = io.exportBrush(brush.get(), nullptr, wide(path));
    // Restored before any check, so that the folder can be removed at the end even when a check
    // fails.
    chmod(folder.path().c_str(), 0700);
    // Root is not held back by the permission bits, so the outcome says something only for other
    // users.
    if (geteuid() != 0) {
        EXPECT_FALSE(written);
        EXPECT_EQ(readAll(path), "old");
    }
}

// The reader gives Smudge and Synthetic Paint brushes their own stamp blend only when the document
// names none: a brush written with another style reads back with it, and with every other field.
TEST_F(BrushXmlWriterTest, SmudgeAndSyntheticPaintKeepAnotherStampStyle) {
    struct Case {
        std::int32_t media;
        std::int32_t style;
    };
    // Each pair joins a media type with a style other than its own, which is the smudge blend for
    // Smudge and the acrylic blend for Synthetic Paint. A reader that put its own style over the
    // written one would fail every case.
    for (const Case c : {Case{BrushPreset::kSmudge, BrushPreset::kColorlessMarkerBlend},
                         Case{BrushPreset::kSmudge, BrushPreset::kOilPaintingBlend},
                         Case{BrushPreset::kSyntheticPaint, BrushPreset::kOilPaintingBlend},
                         Case{BrushPreset::kSyntheticPaint, BrushPreset::kColorlessMarkerBlend}}) {
        SCOPED_TRACE(std::to_string(c.media) + " " + std::to_string(c.style));
        om::RefPtr<BrushPreset> brush(new BrushPreset);
        brush->setId(u"id");
        brush->setMediaType(c.media);
        brush->setCustomizable(true);
        brush->setStampBlendType(c.style, 0);
        brush->setPersonalizedName(u"p");
        // Read from the brush before the export, so the expected numbers are its own and need not
        // be known here.
        float blending = 0;
        float strength = 0;
        brush->getBlending(blending);
        brush->getStrength(strength);
        const std::string written = exportOne(brush.get());
        ASSERT_TRUE(importBack(folder.file("one.xml")));
        BrushPreset& back = *data.sets.at(0)->brushes.at(0);
        EXPECT_EQ(back.getMediaType(), c.media);
        EXPECT_EQ(back.getStampBlendType(), c.style);
        // Starts at -1 so that a blending left unread shows up as a difference.
        float value = -1;
        back.getBlending(value);
        EXPECT_FLOAT_EQ(value, blending);
        back.getStrength(value);
        EXPECT_FLOAT_EQ(value, strength);
        back.setId(u"id");
        EXPECT_EQ(exportOne(&back), written);
    }
}
