/*
 * Exercises BrushPreset through its public calls: the values a new preset holds, clamping in the
 * parameter constructor, copying by mask, cloning, and how icons and textures are found. Presets
 * reach a library through a BrushPresetTableBase that points to a BrushPresetDatabase, so tests
 * that need one build database, table and preset in that order, and locals are destroyed in
 * reverse. FakeLibraryServices supplies a log of library calls and a decode count, which let the
 * tests check which lookups ran as well as what they returned. The copy and clone tests share
 * fullSource, whose values differ from the defaults so that a copied part can be told from an
 * untouched one.
 */
#include "Brushes/Presets/BrushPreset.h"

#include <gtest/gtest.h>

#include <functional>

#include "Brushes/Presets/MediaParameterSet.h"
#include "FakeBrushLibrary.h"

using omString::IString;

namespace {

// One row of the defaults table. The reader turns the field into a float whatever its own type, so
// bools, enums and integers can share one loop: false reads as 0 and true as 1.
struct FieldDefault {
    const char* field;
    std::function<float(const BrushPreset&)> read;
    // Compared exactly, not within a tolerance, so it must be the same float as the stored
    // default: 0.1f matches, while the double 0.1 would not. The media type 0x7fffffff has no
    // exact float form, but both sides round to 2147483648 and compare equal.
    float expected;
};

TEST(BrushPreset, NewPresetHoldsEveryDefault) {
    // A new preset starts at the full radius range, 0.1 to 511, while its flow starts at 1 to 1
    // inside a permitted range of 0.01 to 1. A new field with a plain numeric default needs only
    // one more row here.
    const FieldDefault cases[] = {
        {"mediaType", [](const BrushPreset& p) { return float(p.getMediaType()); }, float(0x7fffffff)},
        {"minimumRadiusRange", [](const BrushPreset& p) { return p.getRadiusRange().minimum; }, 0.1f},
        {"maximumRadiusRange", [](const BrushPreset& p) { return p.getRadiusRange().maximum; }, 511},
        {"minimumFlowRange", [](const BrushPreset& p) { return p.getFlowRange().minimum; }, 0.01f},
        {"maximumFlowRange", [](const BrushPreset& p) { return p.getFlowRange().maximum; }, 1},
        {"minimumRadius", [](const BrushPreset& p) { return p.getRadius().minimum; }, 0.1f},
        {"maximumRadius", [](const BrushPreset& p) { return p.getRadius().maximum; }, 511},
        {"minimumFlow", [](const BrushPreset& p) { return p.getFlow().minimum; }, 1},
        {"maximumFlow", [](const BrushPreset& p) { return p.getFlow().maximum; }, 1},
        {"minimumStrokeOpacity", [](const BrushPreset& p) { return p.getStrokeOpacity().minimum; }, 1},
        {"maximumStrokeOpacity", [](const BrushPreset& p) { return p.getStrokeOpacity().maximum; }, 1},
        {"stampBlendType", [](const BrushPreset& p) { return float(p.getStampBlendType()); }, 0},
        {"strokeBlendMode", [](const BrushPreset& p) { return float(p.getStrokeBlendMode()); }, 0},
        {"angle", [](const BrushPreset& p) { return p.getAngle(); }, 0},
        {"strokeOpacityJitter", [](const BrushPreset& p) { return p.getStrokeOpacityJitter(); }, 0},
        {"flowJitter", [](const BrushPreset& p) { return p.getFlowJitter(); }, 0},
        {"radiusJitter", [](const BrushPreset& p) { return p.getRadiusJitter(); }, 0},
        {"rotationJitter", [](const BrushPreset& p) { return p.getRotationJitter(); }, 0},
        {"spacingNoise", [](const BrushPreset& p) { return p.getSpacingNoise(); }, 0},
        {"rotateToStroke", [](const BrushPreset& p) { return float(p.getRotateToStroke()); }, 0},
        {"useTexture", [](const BrushPreset& p) { return float(p.getUseTexture()); }, 0},
        {"useHardnessEdge", [](const BrushPreset& p) { return float(p.getUseHardnessEdge()); }, 1},
        {"usePaperTexture", [](const BrushPreset& p) { return float(p.getUsePaperTexture()); }, 0},
        {"isPaperTextureEachTip", [](const BrushPreset& p) { return float(p.getIsPaperTextureEachTip()); }, 1},
        {"isPaperTextureInvert", [](const BrushPreset& p) { return float(p.getIsPaperTextureInvert()); }, 0},
        {"paperTextureScale", [](const BrushPreset& p) { return p.getPaperTextureScale(); }, 1},
        {"paperTextureBrightness", [](const BrushPreset& p) { return p.getPaperTextureBrightness(); }, 0},
        {"paperTextureContrast", [](const BrushPreset& p) { return p.getPaperTextureContrast(); }, 0},
        {"paperTextureBlendMode", [](const BrushPreset& p) { return float(p.getPaperTextureBlendMode()); }, 100},
        {"minimumPaperTextureDepth", [](const BrushPreset& p) { return p.paperTextureDepth().minimum; }, 1},
        {"maximumPaperTextureDepth", [](const BrushPreset& p) { return p.paperTextureDepth().maximum; }, 1},
        {"paperTextureDepthJitter", [](const BrushPreset& p) { return p.getPaperTextureDepthJitter(); }, 0},
        {"isPaperTextureOffsetJitter",
         [](const BrushPreset& p) { return float(p.getIsPaperTextureOffsetJitter()); }, 0},
        {"useStrokeTimer", [](const BrushPreset& p) { return float(p.getUseStrokeTimer()); }, 0},
        {"scaleSaturation", [](const BrushPreset& p) { return float(p.getScaleSaturation()); }, 0},
        {"autoCleanStrokeTip", [](const BrushPreset& p) { return float(p.getAutoCleanStrokeTip()); }, 0},
        {"spacingBias", [](const BrushPreset& p) { return p.getSpacingBias(); }, 0},
        {"squish", [](const BrushPreset& p) { return p.getSquish(); }, 0.01f},
        {"subImageOpacity", [](const BrushPreset& p) { return p.getSubImageOpacity(); }, 1},
        {"tiltFactor", [](const BrushPreset& p) { return p.getTiltFactor(); }, 1},
        {"hardness", [](const BrushPreset& p) { return p.getHardness(); }, 1},
        {"textureType", [](const BrushPreset& p) { return float(p.getTextureType()); }, 0},
        {"decodedTextureType", [](const BrushPreset& p) { return float(p.getDecodedTextureType()); }, 0},
        {"tier", [](const BrushPreset& p) { return float(p.getTier()); }, 20},
        {"isReserved", [](const BrushPreset& p) { return float(p.getIsReserved()); }, 0},
        {"useTextureIcon", [](const BrushPreset& p) { return float(p.getUseTextureIcon()); }, 0},
        {"subMediaType", [](const BrushPreset& p) { return float(p.getSubMediaType()); }, 0},
        {"customizable", [](const BrushPreset& p) { return float(p.getCustomizable()); }, 0},
    };
    om::RefPtr<BrushPreset> preset(new BrushPreset());
    for (const FieldDefault& c : cases) {
        // The field name is streamed into the failure message because every row fails at this same
        // line.
        EXPECT_EQ(c.read(*preset), c.expected) << c.field;
    }
    // The state is the one text checked here that does not start out empty; the loop below covers
    // those that do.
    EXPECT_EQ(preset->getState(), IString(u"[common]"));
    for (const IString& text : {preset->getId(), preset->getName(), preset->getPersonalizedName(),
                                preset->getLegacyId(), preset->getLegacyType(), preset->thumbnail(),
                                preset->extraParams(), preset->metaParams()}) {
        EXPECT_EQ(text.length(), 0);
    }
    EXPECT_TRUE(preset->namedParameters().empty());
    EXPECT_EQ(preset->getTable(), nullptr);
    EXPECT_FALSE(preset->isCustomBrush());
    EXPECT_EQ(preset->mediaParameterSet(), nullptr);  // custom media type: no set
    EXPECT_EQ(preset->legacyIconData(), nullptr);
    EXPECT_EQ(preset->stampImage(0), nullptr);
    // The getters above hand out pointers and strings without leaving an extra reference on the
    // preset, so the local RefPtr is still its only holder.
    EXPECT_EQ(preset->referenceCount(), 1);
}

TEST(BrushPreset, ParameterConstructorClampsPairsAndMapsTheProfile) {
    // Pairs the profile number given to the constructor with the hardness it must produce.
    struct Case {
        int32_t profile;
        float hardness;
    };
    // Profiles 0 to 8 and 255 are listed with their hardness; 9, 200 and -3 show that numbers
    // outside the mapping fall back to 0.28, the same value as profiles 0 and 1. A negative
    // profile is therefore accepted input.
    const Case profiles[] = {{0, 0.28f}, {1, 0.28f}, {2, 0.75f}, {3, 0.75f}, {4, 0.88f}, {5, 0},  {6, 0},
                             {7, 0},     {8, 1},     {255, 0},   {200, 0.28f}, {-3, 0.28f}, {9, 0.28f}};
    for (const Case& c : profiles) {
        // The out-of-range arguments are deliberate. Radius 0.01 to 600 must come back as 0.1 to
        // 511, flow 0 to 2 as 0.01 to 1, and squish 0 as 0.01, so each limit is hit from outside.
        BrushPreset preset(1.5f, 0.2f, 30, true, 1, c.profile, 0.01f, 600, 0, 2, 0, 400, BrushPreset::kMarker, 12,
                           0.5f, 40, true);
        EXPECT_FLOAT_EQ(preset.getHardness(), c.hardness) << c.profile;
        EXPECT_FLOAT_EQ(preset.getRadius().minimum, 0.1f);
        EXPECT_FLOAT_EQ(preset.getRadius().maximum, 511);
        EXPECT_FLOAT_EQ(preset.getFlow().minimum, 0.01f);
        EXPECT_FLOAT_EQ(preset.getFlow().maximum, 1);
        EXPECT_FLOAT_EQ(preset.getSquish(), 0.01f);
        // Angle, stamp blend type and stroke blend mode are stored unchecked.
        EXPECT_FLOAT_EQ(preset.getAngle(), 400);
        EXPECT_EQ(preset.getStampBlendType(), 12);
        EXPECT_EQ(preset.getStrokeBlendMode(), 40);
        EXPECT_EQ(preset.getMediaType(), BrushPreset::kMarker);
        EXPECT_FLOAT_EQ(preset.getSpacingBias(), 1.5f);
        EXPECT_FLOAT_EQ(preset.getSpacingNoise(), 0.2f);
        EXPECT_FLOAT_EQ(preset.getRotationJitter(), 30);
        EXPECT_TRUE(preset.getUseStrokeTimer());
        EXPECT_EQ(preset.getRotateToStroke(), 1);
        EXPECT_FLOAT_EQ(preset.getSubImageOpacity(), 0.5f);
        EXPECT_TRUE(preset.getAutoCleanStrokeTip());
        // The constructor has no argument for the tier, so it keeps the default of 20.
        EXPECT_EQ(preset.getTier(), 20);
    }
}

// A preset with something in every part that copyFrom distinguishes.
om::RefPtr<BrushPreset> fullSource(BrushPresetTableBase* table = nullptr) {
    // With the default null table the preset stands alone; tests that need a library behind the
    // source pass a table, which must live as long as the preset uses it.
    om::RefPtr<BrushPreset> p(new BrushPreset(table));
    p->setId(u"source-id");
    p->setLegacyId(u"0123456789abcdef0123456789abcdef");
    p->setName(u"Name");
    p->setLegacyType(u"eraser");
    p->setThumbnail(u"icon");
    p->setUseTextureIcon(true);
    p->setPersonalizedName(u"Mine");
    // Nothing here calls setUseTexture, yet the mask test expects the flag on in a parameter copy,
    // so these setters turn it on as a side effect.
    p->setTexture(u"Grain", 1);
    p->setPaperTexture(u"Canvas");
    // Has to come before setMediaParameter below: a preset still at its default media type has no
    // media set to hold a value.
    p->setMediaType(BrushPreset::kAirbrush);
    p->setRadius(3, 40);
    p->setHardness(0.5f);
    p->setTier(10);
    p->setSubMediaType(4);
    p->setStampBlendType(BrushPreset::kSmudgeBlend, 0);
    p->setNamedParameter(u"blending", 0.25f, false);
    // Differs from the airbrush set's own default flow of 0.1, so a copy that rebuilt the set from
    // the media type instead of copying the values would be noticed.
    p->setMediaParameter(u"flow", 0.4f);
    p->setExtraParams(u"{\"blending\":0.25}");
    // The default is true, so false is the value that proves this flag was copied.
    p->setIsPaperTextureEachTip(false);
    return p;
}

TEST(BrushPreset, CopyFromCopiesThePartsOfTheMask) {
    om::RefPtr<BrushPreset> source = fullSource();
    // One copy request and the parts expected to arrive. A false flag is checked as strictly as a
    // true one, so a mask that copies too much fails as well.
    struct Case {
        int32_t mask;
        bool keepPersonalizedName;
        bool thumbnail, personalizedName, texture, paperTexture, parameters;
    };
    // Bit 1 selects the thumbnail, 2 the personalized name, 4 the texture and 8 the paper texture.
    // Bit 128 brings the parameters and also both texture names, but not the thumbnail or the
    // personalized name. keepPersonalizedName overrides bit 2, which is why {2, true} copies
    // nothing and {255, true} copies all but that name.
    const Case cases[] = {
        {1, false, true, false, false, false, false},   {2, false, false, true, false, false, false},
        {2, true, false, false, false, false, false},   {4, false, false, false, true, false, false},
        {8, false, false, false, false, true, false},   {128, false, false, false, true, true, true},
        {255, true, true, false, true, true, true},     {255, false, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        // A fresh destination for each row keeps parts copied under one mask from showing up under
        // the next.
        om::RefPtr<BrushPreset> p(new BrushPreset());
        p->setId(u"own-id");
        p->copyFrom(source.get(), false, c.keepPersonalizedName, c.mask);
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(p->getId(), IString(u"own-id"));  // never copied
        EXPECT_EQ(p->getLegacyId().length(), 0);
        EXPECT_EQ(p->thumbnail() == IString(u"icon"), c.thumbnail);
        // The flag for using the texture as icon travels with the thumbnail bit, not with the
        // parameters.
        EXPECT_EQ(p->getUseTextureIcon(), c.thumbnail);
        EXPECT_EQ(p->getPersonalizedName() == IString(u"Mine"), c.personalizedName);
        EXPECT_EQ(p->textureName() == IString(u"Grain"), c.texture);
        EXPECT_EQ(p->paperTextureName() == IString(u"Canvas"), c.paperTexture);
        EXPECT_EQ(p->getMediaType() == BrushPreset::kAirbrush, c.parameters);
        EXPECT_EQ(p->getRadius().maximum == 40.0f, c.parameters);
        EXPECT_EQ(p->getHardness() == 0.5f, c.parameters);
        EXPECT_EQ(p->getTier() == 10, c.parameters);
        EXPECT_EQ(p->getName() == IString(u"Name"), c.parameters);
        EXPECT_EQ(p->getLegacyType() == IString(u"eraser"), c.parameters);
        EXPECT_EQ(p->getSubMediaType() == 4, c.parameters);
        // Whether the texture is used belongs to the parameters, although its name has a bit of
        // its own: mask 4 brings "Grain" and leaves the flag off.
        EXPECT_EQ(p->getUseTexture(), c.parameters);
        EXPECT_EQ(p->getIsPaperTextureEachTip(), !c.parameters);
        EXPECT_EQ(p->namedParameters().size(), c.parameters ? 1u : 0u);
        EXPECT_EQ(p->extraParams() == IString(u"{\"blending\":0.25}"), c.parameters);
        float flow = 0;
        // Returns whether the value exists and writes it to the second argument. Without the
        // parameters the destination keeps the custom media type, has no media set, and the lookup
        // must report false.
        EXPECT_EQ(p->mediaParameterValue(u"flow", flow), c.parameters);
        if (c.parameters) {
            EXPECT_FLOAT_EQ(flow, 0.4f);  // the source's own copy, not the static set's default
        }
    }
}

TEST(BrushPreset, CopiedMediaSetIsDeepAndCustomPresetsGetNone) {
    om::RefPtr<BrushPreset> source = fullSource();
    om::RefPtr<BrushPreset> copy(new BrushPreset());
    copy->copyParameters(source.get(), false, 255);
    ASSERT_NE(copy->mediaParameterSet(), source->mediaParameterSet());
    // Writes to the copy and then reads the source, which must still hold 0.4. A shared set would
    // give 0.9 here.
    copy->setMediaParameter(u"flow", 0.9f);
    float flow = 0;
    source->mediaParameterValue(u"flow", flow);
    EXPECT_FLOAT_EQ(flow, 0.4f);
    // The set returned for the media type is common to all airbrush presets, so an edit to one
    // preset must leave its flow at 0.1.
    EXPECT_FLOAT_EQ(mediaTypeParameterSet(BrushPreset::kAirbrush)->find(u"flow")->value, 0.1f);

    // A customizable source gives the copy no media set, and the set left in the copy by the first
    // call has to go as well.
    source->setCustomizable(true);
    copy->copyParameters(source.get(), false, 255);
    EXPECT_TRUE(copy->getCustomizable());
    EXPECT_EQ(copy->mediaParameterSet(), nullptr);
    copy->copyParameters(nullptr, false, 255);  // nothing
    EXPECT_TRUE(copy->getCustomizable());
}

TEST(BrushPreset, CloneCopiesImagesDeeplyAndBelongsToNoTable) {
    FakeLibraryServices services;
    BrushPresetDatabase db;
    BrushPresetTableBase table{&db};
    om::RefPtr<BrushPreset> source = fullSource(&table);
    // Two blocks are stored but only the icon is requested before cloning, so the source holds one
    // decoded image and one block still undecoded. Clone treats these two states differently, so
    // the request below must stay ahead of the clone call.
    source->setLegacyIconData(block("P\x05").get());
    source->setLegacyTextureData(block("P\x09").get());
    ASSERT_NE(source->iconImage(false, false, false), nullptr);  // decoded: icon image and block held
    om::RefPtr<ilImage> stamp = filledImage(3);
    source->setStampImage(2, stamp.get());
    source->setStampData(4, block("raw").get());

    om::RefPtr<BrushPreset> clone = BrushPreset::clone(source.get());
    EXPECT_EQ(clone->referenceCount(), 1);
    EXPECT_EQ(clone->getTable(), nullptr);
    EXPECT_EQ(clone->getId().length(), 0);
    EXPECT_EQ(clone->getPersonalizedName(), IString(u"Mine"));
    // A decoded image becomes a distinct copy with the same pixels and no block.
    EXPECT_EQ(clone->legacyIconData(), nullptr);
    ilImage* icon = clone->iconImage(false, false, false);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon, source->iconImage(false, false, false));
    // In these fake blocks the byte after P becomes the pixel value, so "P\x05" decodes to an
    // image whose first pixel is 5.
    EXPECT_EQ(firstPixel(icon), 5);
    // An undecoded block is copied byte for byte into a block of its own.
    ASSERT_NE(clone->legacyTextureData(), nullptr);
    EXPECT_NE(clone->legacyTextureData(), source->legacyTextureData());
    EXPECT_EQ(clone->legacyTextureData()->length(), 2u);
    // Stamp images and stamp data sit in numbered slots, and a copy must land in the same slot as
    // in the source: 2 for the image, 4 for the data.
    ASSERT_NE(clone->stampImage(2), nullptr);
    EXPECT_NE(clone->stampImage(2), stamp.get());
    EXPECT_EQ(firstPixel(clone->stampImage(2)), 3);
    ASSERT_NE(clone->stampData(4), nullptr);
    // The length is given explicitly because a block is raw bytes and need not end in a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(clone->stampData(4)->data()), 3), "raw");
    EXPECT_EQ(BrushPreset::clone(nullptr), nullptr);

    // Copying without images drops every image and block of the destination, keeping its own names.
    clone->setPersonalizedName(u"Kept");
    clone->copyFrom(source.get(), false, true, 255);
    EXPECT_EQ(clone->getPersonalizedName(), IString(u"Kept"));
    EXPECT_EQ(clone->legacyTextureData(), nullptr);
    EXPECT_EQ(clone->stampImage(2), nullptr);
    EXPECT_EQ(clone->stampData(4), nullptr);
    // Null, not a default icon: the clone has no table, and the default copy comes from the table.
    EXPECT_EQ(clone->iconImage(false, false, false), nullptr);
}

TEST(BrushPreset, CopyFromAnOlderLibraryMovesTheExtraParametersIntoTheMediaValues) {
    FakeLibraryServices services;
    BrushPresetDatabase oldLibrary, newLibrary;
    // The version belongs to the database and is reached through the source's table, which is why
    // both presets in this test are built with one.
    oldLibrary.version = 8;
    BrushPresetTableBase oldTable{&oldLibrary}, newTable{&newLibrary};
    om::RefPtr<BrushPreset> source(new BrushPreset(&oldTable));
    source->setMediaType(BrushPreset::kAirbrush);
    source->setExtraParams(u"{\"flow\":0.5,\"size\":80}");
    source->setNamedParameter(u"wetness", 0.3f, false);

    om::RefPtr<BrushPreset> dest(new BrushPreset(&newTable));
    dest->copyParameters(source.get(), false, 255);
    // The source's extra parameters arrive as the destination's meta parameters, and their entries
    // also become media values: flow 0.5 and size 80 are read back below. The extra parameters and
    // the named map, including "wetness", stay empty in the destination.
    EXPECT_EQ(dest->metaParams(), IString(u"{\"flow\":0.5,\"size\":80}"));
    EXPECT_EQ(dest->extraParams().length(), 0);
    EXPECT_TRUE(dest->namedParameters().empty());
    float flow = 0, size = 0;
    EXPECT_TRUE(dest->mediaParameterValue(u"flow", flow));
    EXPECT_TRUE(dest->mediaParameterValue(u"size", size));
    EXPECT_FLOAT_EQ(flow, 0.5f);
    EXPECT_FLOAT_EQ(size, 80);

    // Between current libraries the named map travels as it is.
    oldLibrary.version = 103;
    om::RefPtr<BrushPreset> other(new BrushPreset(&newTable));
    other->copyParameters(source.get(), false, 255);
    EXPECT_EQ(other->extraParams(), IString(u"{\"flow\":0.5,\"size\":80}"));
    EXPECT_EQ(other->namedParameters().size(), 1u);
}

TEST(BrushPreset, NamedImagesAreLookedUpInTheLibraryChain) {
    FakeLibraryServices services;
    BrushPresetDatabase user{"user"}, factory{"factory"};
    // The owner link forms the chain: a name is sought in the user library first and in the
    // factory library only if the first has no match.
    user.owner = &factory;
    BrushPresetTableBase table{&user};
    om::RefPtr<BrushPreset> preset(new BrushPreset(&table));

    // An empty icon name consults no library.
    EXPECT_EQ(preset->thumbnailImage(false, false), nullptr);
    EXPECT_TRUE(services.log.empty());

    om::RefPtr<ilImage> factoryIcon = filledImage(1);
    factory.icons[u"brushy"] = factoryIcon;
    preset->setThumbnail(u"brushy");
    // Only the factory has this icon, so the log shows a miss in the user library and then the
    // hit. The two flags are passed on to both lookups as hd and flip, and the caller gets the
    // library's own image, not a copy.
    EXPECT_EQ(preset->thumbnailImage(true, true), factoryIcon.get());
    EXPECT_EQ(services.log, (std::vector<std::string>{"icon user brushy hd flip", "icon factory brushy hd flip"}));

    // The texture name defaults to "Brush 7" once a texture is used; the kind comes from the store.
    services.log.clear();
    om::RefPtr<ilImage> grain = filledImage(2);
    user.textures[u"Brush 7"] = grain;
    user.textureKind = 2;
    preset->setUseTexture(true);
    int32_t kind = -1;
    // The user library has this texture, so the search stops there; the log checked below has no
    // factory entry for "Brush 7".
    EXPECT_EQ(preset->findTextureImage(kind, false), grain.get());
    EXPECT_EQ(kind, 2);
    // The paper texture defaults to "Designer 1"; nothing has it.
    preset->setUsePaperTexture(true);
    // Reset to a value no lookup here supplies, so the check below shows that a failed search
    // leaves the caller's kind untouched.
    kind = -1;
    EXPECT_EQ(preset->findPaperTextureImage(kind, true), nullptr);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(services.log, (std::vector<std::string>{"texture user Brush 7", "texture user Designer 1 flip",
                                                      "texture factory Designer 1 flip"}));

    // Without a table, or a table without a library, there is no image.
    services.log.clear();
    BrushPresetTableBase orphan;
    om::RefPtr<BrushPreset> lone(new BrushPreset(&orphan));
    // Both presets in this part have a non-empty icon name, so the null results come from the
    // absent library and not from the empty-name shortcut tested at the top.
    lone->setThumbnail(u"brushy");
    EXPECT_EQ(lone->thumbnailImage(false, false), nullptr);
    preset->setTable(nullptr);
    EXPECT_EQ(preset->thumbnailImage(false, false), nullptr);
    EXPECT_TRUE(services.log.empty());
}

TEST(BrushPreset, LegacyImagesDecodeOnceAndFallBackToTheDefaultCopy) {
    FakeLibraryServices services;
    BrushPresetDatabase db;
    BrushPresetTableBase table{&db};
    // Different pixel values from the blocks below, so a decoded image cannot be mistaken for a
    // default one.
    table.defaultIcon = filledImage(8);
    table.defaultTexture = filledImage(9);
    om::RefPtr<BrushPreset> preset(new BrushPreset(&table));

    // No block: the table's default copy answers and is not kept.
    EXPECT_EQ(preset->iconImage(false, false, false), table.defaultIcon.get());
    int32_t kind = 0;
    // The kind is an output here too: it goes from 0 to 7 along with the default texture.
    EXPECT_EQ(preset->textureImage(false, kind, false), table.defaultTexture.get());
    EXPECT_EQ(kind, 7);

    // A block decodes on first request; the texture reports the texture type it was decoded at.
    preset->setLegacyIconHDData(block("P\x04").get());
    // The type must be 2 before the first request, because that request decodes the block and
    // fixes the kind reported from then on.
    preset->setTexture(u"", 2);
    preset->setLegacyTextureData(block("P\x06").get());
    ilImage* hd = preset->iconImage(false, true, false);
    ASSERT_NE(hd, nullptr);
    EXPECT_EQ(firstPixel(hd), 4);
    // The second request returns the same pointer, so the decoded image is kept by the preset
    // rather than made anew for each call.
    EXPECT_EQ(preset->iconImage(false, true, false), hd);
    ilImage* texture = preset->textureImage(false, kind, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(kind, 2);
    // Changing the type after decoding neither decodes again nor alters the reported kind, which
    // stays 2.
    preset->setTextureType(1);
    EXPECT_EQ(preset->textureImage(false, kind, false), texture);
    EXPECT_EQ(kind, 2);
    // Four requests were answered from blocks, two for the HD icon and two for the texture, yet
    // each block was decoded once.
    EXPECT_EQ(services.decodes, 2);
    EXPECT_NE(preset->legacyIconHDData(), nullptr);  // the block stays held

    // A block that does not decode gives the default copy and stays held.
    preset->setLegacyIconData(block("junk").get());
    // The standard and HD icons have separate blocks, so the HD image decoded earlier does not
    // stand in for the one that fails here.
    EXPECT_EQ(preset->iconImage(false, false, false), table.defaultIcon.get());
    EXPECT_NE(preset->legacyIconData(), nullptr);

    // A new texture name drops the legacy texture.
    preset->setTextureName(u"Other");
    EXPECT_EQ(preset->legacyTextureData(), nullptr);
    EXPECT_EQ(preset->textureImage(false, kind, false), table.defaultTexture.get());
}

TEST(BrushPreset, TableQueriesGoThroughTheLibrary) {
    FakeLibraryServices services;
    BrushPresetDatabase db;
    // The second value marks the table as custom, and isCustomBrush answers from it; the preset
    // has no such flag of its own set here.
    BrushPresetTableBase table{&db, true};
    om::RefPtr<BrushPreset> preset(new BrushPreset(&table));
    EXPECT_TRUE(preset->isCustomBrush());
    EXPECT_TRUE(preset->resetFromLibrary(true, 128));
    // The log entry shows both arguments reaching the library unchanged, with true written as 1
    // and the mask as 128.
    EXPECT_EQ(services.log, std::vector<std::string>{"reset 1 128"});
    preset->setTable(nullptr);
    EXPECT_FALSE(preset->isCustomBrush());
    EXPECT_FALSE(preset->resetFromLibrary(false, 255));
    // Still one entry: without a table the reset returns false before any library call is made.
    EXPECT_EQ(services.log.size(), 1u);
}

}  // namespace
