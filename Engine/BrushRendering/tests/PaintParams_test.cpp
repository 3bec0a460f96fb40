// Paint parameters and the brush stamp: defaults, the difference rules, the profile tables, the stamp's
// clamping, rounding and notifications.
#include <gtest/gtest.h>

#include <vector>

#include "BrushRendering/PaintParams.h"
#include "BrushRendering/Stamp.h"
#include "Image/Memory/ConstImg.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

// Each call builds a new object over a constant one-channel image, and the returned RefPtr is its
// sole holder. Tests that count references therefore start from 1.
om::RefPtr<ImagePaintObj> paintObject() {
    const uint8_t grey = 128;
    om::RefPtr<ilImage> image(new ilConstImg(ilPixel(ilUChar, 1, &grey)));
    return om::RefPtr<ImagePaintObj>(new ImagePaintObj(image.get(), true));
}

TEST(PaintParams, DefaultsAndEffectiveHardness) {
    PaintParams p;
    EXPECT_EQ(p.stampProfile.profileId, 255u);
    EXPECT_TRUE(p.useHardnessEdge);
    EXPECT_EQ(p.cloneLayerId, -1);
    EXPECT_FALSE(p.paintSource);
    EXPECT_EQ(p.effectiveHardness(), 0.0f);
    p.hardness = 0.6f;
    EXPECT_EQ(p.effectiveHardness(), 0.6f);
    p.stampProfile.profileId = 4;
    // A profile id other than the default 255 takes over from the hardness field: id 4 yields
    // 0.88, the figure profileHardness(4) gives, although hardness still holds 0.6.
    EXPECT_EQ(p.effectiveHardness(), 0.88f);
}

// Every row alters one field of a default PaintParams and says which of the two predicates must
// notice. Rows with two false flags pin down fields that neither predicate reports, such as flow
// and wetness.
TEST(PaintParams, StrokeAndColourDifferences) {
    struct Case {
        const char* what;
        void (*change)(PaintParams&);
        bool stroke;
        bool colour;
    };
    // In the "source" row the temporary paint object dies at the end of its statement, so the
    // parameters must hold a reference of their own for b to stay valid in the comparisons.
    const Case cases[] = {
        {"alpha", [](PaintParams& p) { p.color.alpha = 0.5f; }, false, true},
        {"flow", [](PaintParams& p) { p.maximumFlow = 0.5f; }, false, false},
        {"wetness", [](PaintParams& p) { p.wetness = 0.3f; }, false, false},
        {"dilution", [](PaintParams& p) { p.dilution = 0.3f; }, false, false},
        {"source", [](PaintParams& p) { p.setPaintSource(paintObject().get()); }, false, false},
        {"edge flag", [](PaintParams& p) { p.useHardnessEdge = false; }, false, false},
        {"radius", [](PaintParams& p) { p.maximumRadius = 3.0f; }, true, false},
        {"hardness", [](PaintParams& p) { p.hardness = 0.5f; }, true, false},
        {"profile value", [](PaintParams& p) { p.stampProfile.profileValues[61] = 1.0f; }, true, false},
        {"clone layer", [](PaintParams& p) { p.cloneLayerId = 4; }, true, false},
        {"smear", [](PaintParams& p) { p.smear = true; }, true, false},
    };
    for (const Case& c : cases) {
        // Both objects are rebuilt for each row, so one row's change cannot leak into the next and
        // a difference has a single cause.
        PaintParams a;
        PaintParams b;
        c.change(b);
        EXPECT_EQ(a.strokeDiffers(b), c.stroke) << c.what;
        EXPECT_EQ(a.colorDiffers(b), c.colour) << c.what;
    }
}

TEST(PaintParams, CopiesShareTheirReferencesAndSelfAssignmentKeepsThem) {
    om::RefPtr<ImagePaintObj> source = paintObject();
    PaintParams p;
    p.setPaintSource(source.get());
    p.setSecondaryPaintSource(source.get());
    om::RefPtr<BrushTextureParameters> texture(new BrushTextureParameters());
    p.setTextureParameters(texture);
    EXPECT_FALSE(texture);  // taken over
    // One reference belongs to the local variable and two to p, which counts its primary and
    // secondary source separately even when they are the same object.
    EXPECT_EQ(source->refCount(), 3);
    {
        PaintParams copy = p;
        // Copying adds one reference for each of the two source slots, 3 + 2 = 5, and leaving the
        // block must give both back.
        EXPECT_EQ(source->refCount(), 5);
        EXPECT_EQ(copy.getTextureParameters().get(), p.textureParameters.get());
    }
    EXPECT_EQ(source->refCount(), 3);
    PaintParams& self = p;
    // An assignment that let go of its old references before taking the new ones would fail here.
    // The source would survive through the local variable, but p is the only holder of the texture
    // parameters, so they would be destroyed. The count of 1 below checks that case.
    p = self;
    EXPECT_EQ(source->refCount(), 3);
    EXPECT_EQ(p.textureParameters->referenceCount(), 1);
}

TEST(PaintParams, ProfileHardnessTables) {
    // The comparison is exact, so the function must return these very float values. Ids 5 and 254
    // show that a number without a hardness of its own gives 0.
    const std::pair<uint32_t, float> ids[] = {{0, 0.28f}, {1, 0.28f}, {2, 0.75f}, {3, 0.75f},
                                              {4, 0.88f}, {5, 0.0f},  {8, 1.0f},  {254, 0.0f}};
    for (auto [id, h] : ids) {
        EXPECT_EQ(profileHardness(id), h) << id;
    }
    // Each threshold belongs to the lower profile: 0.75 still gives 2, while 0.751 gives 4. The
    // two functions are not inverses, since profile 3 maps to 0.75 and that maps back to 2.
    const std::pair<float, int> hs[] = {{0.0f, 0}, {0.28f, 0}, {0.3f, 2}, {0.75f, 2}, {0.751f, 4}, {0.88f, 4}, {0.9f, 8}};
    for (auto [h, id] : hs) {
        EXPECT_EQ(hardnessProfile(h), id) << h;
    }
}

TEST(PaintParams, StampProfilesFromDescriptions) {
    StampProfile block;
    block.profileKind = 0;
    block.profileCount = 9;
    // Kind 0 with nine values is refused with a null result, so callers have to test the pointer
    // before they evaluate it.
    EXPECT_FALSE(makeStampProfile(block, 10.0f));
    block.profileCount = 2;
    block.profileValues[0] = 1.0f;
    block.profileValues[1] = -1.0f;
    // The values are coefficients in ascending powers, here 1 - x, so evaluating at 0.25 gives
    // 0.75.
    om::RefPtr<GenericFunction> line = makeStampProfile(block, 10.0f);
    ASSERT_TRUE(line);
    EXPECT_FLOAT_EQ(line->evaluate(0.25f), 0.75f);

    // Solid with a above 0.98: b = 8, level = x / 2040 + 0.875.
    block = StampProfile{};
    block.profileKind = 1;
    block.profileCount = 1;
    block.profileValues[0] = 1.0f;
    om::RefPtr<GenericFunction> solid = makeStampProfile(block, 204.0f);
    ASSERT_TRUE(solid);
    // With x = 204 the level is 0.1 + 0.875 = 0.975. The expected value is computed by the same
    // formula in float, so equals() need not cope with a differently rounded literal.
    EXPECT_TRUE(solid->equals(SolidProfile(204.0f / 2040.0f + 0.875f)));

    block.profileKind = 7;
    EXPECT_FALSE(makeStampProfile(block, 1.0f));

    // Built-in numbers: the degree-4 polynomial, the solid 0.9 level, the striped linear profile.
    block = StampProfile{};
    block.profileId = 0;
    // Until now the id kept its default 255 and the kind and values described the profile. With id
    // 0 the built-in description is used, though the block's own values were never filled in.
    om::RefPtr<GenericFunction> builtin = makeStampProfile(block, 10.0f);
    ASSERT_TRUE(builtin);
    EXPECT_TRUE(builtin->equals(Poly1D(1.0f, 0.0f, 1.42525f, -7.01f, 4.587f, 0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(builtinStampProfile(7).profileCount, 42);
    EXPECT_EQ(builtinStampProfile(7).profileValues[3], 1.0f);
    EXPECT_EQ(builtinStampProfile(7).profileValues[41], 0.0f);
    // An unknown number gives an empty description with a count of 0, not an error.
    EXPECT_EQ(builtinStampProfile(100).profileCount, 0);
    block.profileId = 7;
    EXPECT_TRUE(makeStampProfile(block, 10.0f));
}

TEST(BrushTextureParameters, OffsetsAndScaleWithAndWithoutAnImage) {
    BrushTextureParameters t;
    t.setScale(2.0f);  // no image: the effective scale keeps its value
    EXPECT_EQ(t.getEffectiveScaleX(), 1.0f);
    om::RefPtr<ilImage> image(new ilKVMemoryImg(1, 3, 1, 1, ilUChar, ilInterleaved));
    // The flag is cleared first so that the check below proves setImage itself raised it.
    t.setChanged(false);
    t.setImage(image);
    EXPECT_FALSE(image);
    EXPECT_TRUE(t.getChanged());
    // The scale of 2 set earlier was remembered and takes effect once there is an image to apply
    // it to.
    EXPECT_EQ(t.getEffectiveScaleX(), 2.0f);
    t.setScale(0.5f);  // ceil(0.5) / 1 and ceil(1.5) / 3
    EXPECT_EQ(t.getEffectiveScaleX(), 1.0f);
    // The height of 3 scales to 1.5 and is rounded up to 2 whole pixels, so the effective scale is
    // 2/3 and differs from the one across. Those 2 pixels also bound the jittered y offsets below.
    EXPECT_FLOAT_EQ(t.getEffectiveScaleY(), 2.0f / 3.0f);
    t.setOffsetJitter(true);
    for (int i = 0; i < 20; ++i) {
        // Starting from -1 makes the test fail if nextOffset leaves an output unwritten, since 0
        // is a valid offset.
        int32_t x = -1;
        int32_t y = -1;
        t.nextOffset(&x, &y);
        EXPECT_EQ(x, 0);  // one pixel wide
        EXPECT_GE(y, 0);
        EXPECT_LT(y, 2);
    }
    t.setOffsetJitter(false);
    EXPECT_EQ(t.getOffsetX(), 0);
    EXPECT_EQ(t.getOffsetY(), 0);
}

// Records every notification's reason.
class StampWatcher : public Observer {
public:
    // The watcher keeps a plain reference and unregisters in its destructor, so it must die before
    // the stamp. Declaring it after the stamp's RefPtr ensures this, as locals are destroyed in
    // reverse order.
    explicit StampWatcher(Stamp& s) : stamp(s) { stamp.addObserver(this); }
    ~StampWatcher() override { stamp.removeObserver(this); }
    // The reason is read at the moment of the call, so a notification that sets no reason of its
    // own records whatever the previous change left behind.
    void update(Observable*) override { reasons.push_back(stamp.GetLastChange()); }
    Stamp& stamp;
    std::vector<int> reasons;
};

TEST(Stamp, DefaultsClampingAndRounding) {
    om::RefPtr<Stamp> s(new Stamp());
    EXPECT_EQ(s->GetRadius(), 5.0f);
    EXPECT_EQ(s->GetFlow(), 1.0f);
    EXPECT_EQ(s->GetSquish(), 1.0f);
    EXPECT_EQ(s->GetSizeLimit(), 511.0f);
    ASSERT_NE(s->GetColorSource(), nullptr);
    om::RefPtr<ilImage> colour = s->GetColorSource()->GetImage(1, 1);
    ilPixel pixel;
    ASSERT_EQ(colour->getPixel(0, 0, 0, pixel), 0);
    EXPECT_EQ(pixel.data[3], 255);
    EXPECT_EQ(pixel.data[0], 0);

    // Rounding also selects the limits. With it on, 0 stays 0 and 600 is cut to the size limit of
    // 511; with it off, 0 is raised to 0.01 and 600 passes through.
    const struct {
        bool round;
        float in;
        float radius;
    } radii[] = {{true, 0.0f, 0.0f}, {false, 0.0f, 0.01f}, {true, 600.0f, 511.0f}, {false, 600.0f, 600.0f},
                 {true, 3.03f, 3.0f}};
    for (const auto& c : radii) {
        s->SetRoundValues(c.round);
        s->SetRadius(c.in);
        EXPECT_EQ(s->GetRadius(), c.radius) << c.in << " round " << c.round;
    }
    s->SetRoundValues(true);
    // Flow is stored in steps of 1/256: 0.123 × 256 = 31.49 becomes 31, and 31/256 = 0.12109375.
    // Values outside 0 to 1 are clamped.
    const std::pair<float, float> flows[] = {{0.123f, 0.12109375f}, {1.5f, 1.0f}, {-1.0f, 0.0f}};
    for (auto [in, out] : flows) {
        s->SetFlow(in);
        EXPECT_EQ(s->GetFlow(), out) << in;
    }
    s->SetSquish(-3.0f);
    EXPECT_EQ(s->GetSquish(), -1.0f);
}

TEST(Stamp, NotificationsAndBatches) {
    om::RefPtr<Stamp> s(new Stamp());
    StampWatcher w(*s);
    s->SetFlow(1.0f);  // unchanged, flag clear
    EXPECT_TRUE(w.reasons.empty());
    s->SetFlows(1.0f, 0.5f, 1);
    // The flow value matches the current one, yet the call clears the flag that SetFlows set, and
    // that alone counts as a change.
    s->SetFlow(1.0f);  // unchanged, but the flag was set
    EXPECT_EQ(w.reasons, (std::vector<int>{8, 8}));
    EXPECT_EQ(s->GetFlowFlag(), 0);

    w.reasons.clear();
    ImagePaintObj* colour = s->GetColorSource();
    s->SetColorSource(colour);  // the same object still notifies
    s->SetProfile(s->GetProfile());  // the same profile does not
    s->SetAngle(10.0f);
    EXPECT_EQ(w.reasons, (std::vector<int>{3, 10}));

    w.reasons.clear();
    s->BeginChanges();
    s->BeginChanges();
    s->SetRadius(9.0f);
    s->SetColor(1.0f, 0.0f, 0.0f, 1.0f);  // at once, lastChange untouched
    s->EndChanges();
    // The begin calls nest, so the first EndChanges releases nothing. The one entry comes from
    // SetColor, which is not held back and shows the reason already stored.
    EXPECT_EQ(w.reasons, (std::vector<int>{10}));
    s->EndChanges();
    // Closing the outermost batch sends a single notification with reason 13 for the radius change
    // it held.
    EXPECT_EQ(w.reasons, (std::vector<int>{10, 13}));
    EXPECT_EQ(s->GetRadius(), 9.0f);
    // A surplus EndChanges must not take the count below zero, or the next BeginChanges would fail
    // to suspend anything.
    s->EndChanges();  // unmatched
    EXPECT_EQ(s->GetSuspendCount(), 0);
    EXPECT_EQ(w.reasons.size(), 2u);

    // A source's change reaches the stamp's observers.
    w.reasons.clear();
    om::RefPtr<ImagePaintObj> shape = paintObject();
    s->SetShapeSource(shape.get());
    shape->notifyObservers();
    // The first 5 comes from setting the source, the second from the stamp passing on the source's
    // own notification.
    EXPECT_EQ(w.reasons, (std::vector<int>{5, 5}));
}

TEST(Stamp, CopiesWatchTheSharedSources) {
    om::RefPtr<ImagePaintObj> shape = paintObject();
    om::RefPtr<Stamp> a(new Stamp());
    a->SetShapeSource(shape.get());
    a->SetRadius(7.0f);
    // Copying must also register the new stamp as an observer of the shared shape. Sharing the
    // pointer alone would leave b unaware of later changes.
    om::RefPtr<Stamp> b(new Stamp(*a));
    EXPECT_EQ(b->GetRadius(), 7.0f);
    EXPECT_EQ(b->GetShapeSource(), shape.get());
    StampWatcher w(*b);
    shape->notifyObservers();
    EXPECT_EQ(w.reasons, (std::vector<int>{5}));
    om::RefPtr<Stamp> c(new Stamp());
    StampWatcher wc(*c);
    *c = *a;
    // Assignment reports once with the batch reason, not once per member, and it keeps the
    // observers already attached to c.
    EXPECT_EQ(wc.reasons, (std::vector<int>{13}));
    EXPECT_EQ(c->GetShapeSource(), shape.get());
}

}  // namespace
