/*
 * Pins down how StrokeSettings and StrokePointData behave as plain values: their defaults, and
 * what copying, assigning and self-assigning carry over. One helper builds settings that differ
 * from the defaults and another compares two settings field by field, so a field left out of a
 * copy shows up as a mismatch. The two members that own something, the shared object and the
 * callback, get their own tests, which watch reference counts and a destruction counter owned by
 * the test.
 */
#include "BrushRendering/StrokeSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "PaintManager/Settings/StrokePointData.h"

namespace {

// Counts its own destruction, so a test sees exactly when the last holder let go.
class SharedThing : public Resource {
public:
    // The counter is borrowed and written by the destructor, so it must outlive the last holder;
    // the tests declare it before any settings object.
    explicit SharedThing(int* destroyed) : destroyed_(destroyed) {}
    ~SharedThing() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// Each value set here must differ from its default, for example spacing 0.25 against 1.0, or a
// copy that skips the field would still compare equal. The shared object and the callback stay
// empty; tests that need them add their own.
StrokeSettings nonDefaultSettings() {
    StrokeSettings s;
    s.spacing = 0.25f;
    s.spacingNoise = 0.5f;
    s.rotationJitter = 12.0f;
    s.flowJitter = 0.3f;
    s.strokeOpacityJitter = 0.2f;
    s.radiusJitter = 0.1f;
    s.maximumRadius = 80.0f;
    s.maximumStrokeOpacity = 0.9f;
    s.minimumStrokeOpacity = 0.4f;
    s.extraScale = 2.0f;
    s.strokeTimerInterval = 10;
    s.interpolate = 0;
    s.markerMode = true;
    s.useStrokeTimer = true;
    s.rotateToStroke = true;
    s.scaleSaturation = true;
    s.stampBlendType = 1;
    s.strokeOpacity = 0.6f;
    s.strokeBlendMode = 33;
    s.autoCleanStrokeTip = false;
    s.tiltFactor = 0.5f;
    return s;
}

// Exact float comparison is right here because a copy does no arithmetic. A new field has to be
// added both here and in nonDefaultSettings to be covered.
void expectSameValues(const StrokeSettings& a, const StrokeSettings& b) {
    EXPECT_EQ(a.spacing, b.spacing);
    EXPECT_EQ(a.spacingNoise, b.spacingNoise);
    EXPECT_EQ(a.rotationJitter, b.rotationJitter);
    EXPECT_EQ(a.flowJitter, b.flowJitter);
    EXPECT_EQ(a.strokeOpacityJitter, b.strokeOpacityJitter);
    EXPECT_EQ(a.radiusJitter, b.radiusJitter);
    EXPECT_EQ(a.maximumRadius, b.maximumRadius);
    EXPECT_EQ(a.maximumStrokeOpacity, b.maximumStrokeOpacity);
    EXPECT_EQ(a.minimumStrokeOpacity, b.minimumStrokeOpacity);
    EXPECT_EQ(a.extraScale, b.extraScale);
    EXPECT_EQ(a.strokeTimerInterval, b.strokeTimerInterval);
    EXPECT_EQ(a.interpolate, b.interpolate);
    // Compares identity: both sides must hold the same object, not an equal one.
    EXPECT_EQ(a.sharedObject.get(), b.sharedObject.get());
    EXPECT_EQ(a.markerMode, b.markerMode);
    EXPECT_EQ(a.useStrokeTimer, b.useStrokeTimer);
    EXPECT_EQ(a.rotateToStroke, b.rotateToStroke);
    EXPECT_EQ(a.scaleSaturation, b.scaleSaturation);
    EXPECT_EQ(a.stampBlendType, b.stampBlendType);
    EXPECT_EQ(a.strokeOpacity, b.strokeOpacity);
    EXPECT_EQ(a.strokeBlendMode, b.strokeBlendMode);
    EXPECT_EQ(a.autoCleanStrokeTip, b.autoCleanStrokeTip);
    EXPECT_EQ(a.tiltFactor, b.tiltFactor);
    // Shows only that both callbacks are set or both empty; what a callback does is tested by
    // calling it.
    EXPECT_EQ(static_cast<bool>(a.strokeCallback), static_cast<bool>(b.strokeCallback));
}

// When a default changes, check nonDefaultSettings too, since its values have to stay different
// from these.
TEST(StrokeSettings, DefaultsAreThoseOfAPlainBrush) {
    const StrokeSettings s;
    EXPECT_EQ(s.spacing, 1.0f);
    EXPECT_EQ(s.spacingNoise, 0.0f);
    EXPECT_EQ(s.rotationJitter, 0.0f);
    EXPECT_EQ(s.flowJitter, 0.0f);
    EXPECT_EQ(s.strokeOpacityJitter, 0.0f);
    EXPECT_FALSE(s.strokeCallback);
    EXPECT_EQ(s.radiusJitter, 0.0f);
    EXPECT_EQ(s.maximumRadius, 32.0f);
    EXPECT_EQ(s.maximumStrokeOpacity, 1.0f);
    EXPECT_EQ(s.minimumStrokeOpacity, 1.0f);
    EXPECT_EQ(s.extraScale, 1.0f);
    EXPECT_EQ(s.strokeTimerInterval, 1000);
    EXPECT_EQ(s.interpolate, 1);
    EXPECT_EQ(s.sharedObject.get(), nullptr);
    EXPECT_FALSE(s.markerMode);
    EXPECT_FALSE(s.useStrokeTimer);
    EXPECT_FALSE(s.rotateToStroke);
    EXPECT_FALSE(s.scaleSaturation);
    EXPECT_EQ(s.stampBlendType, 0);
    EXPECT_EQ(s.strokeOpacity, 1.0f);
    EXPECT_EQ(s.strokeBlendMode, 0);
    EXPECT_TRUE(s.autoCleanStrokeTip);
    EXPECT_EQ(s.tiltFactor, 1.0f);
}

TEST(StrokeSettings, CopyTakesEveryFieldAndKeepsAnEmptyCallbackEmpty) {
    const StrokeSettings original = nonDefaultSettings();
    const StrokeSettings copy(original);
    expectSameValues(copy, original);
    EXPECT_FALSE(copy.strokeCallback);

    // Assignment is separate code from copy construction, and starting from defaults exposes any
    // field it leaves alone.
    StrokeSettings assigned;
    assigned = original;
    expectSameValues(assigned, original);
}

// The count goes 1 for the original, 2 with the copy, 3 with the assigned one, and back to 1 when
// the inner scope ends; the raw pointer may be used only until the outer scope ends.
TEST(StrokeSettings, CopiesRetainTheSharedObjectAndTheLastOneReleasesIt) {
    int destroyed = 0;
    auto* thing = new SharedThing(&destroyed);
    {
        StrokeSettings original;
        original.sharedObject = thing;
        ASSERT_EQ(thing->refCount(), 1);
        {
            const StrokeSettings copy(original);
            EXPECT_EQ(thing->refCount(), 2);
            EXPECT_EQ(copy.sharedObject.get(), thing);
            StrokeSettings assigned;
            assigned = original;
            EXPECT_EQ(thing->refCount(), 3);
        }
        EXPECT_EQ(thing->refCount(), 1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

// The target is the sole holder of the old object, so the assignment itself must destroy it, while
// the new one ends with two holders.
TEST(StrokeSettings, AssignmentReleasesThePreviousSharedObject) {
    int destroyedOld = 0;
    int destroyedNew = 0;
    StrokeSettings target;
    target.sharedObject = new SharedThing(&destroyedOld);
    StrokeSettings source;
    auto* fresh = new SharedThing(&destroyedNew);
    source.sharedObject = fresh;

    target = source;
    EXPECT_EQ(destroyedOld, 1);
    EXPECT_EQ(destroyedNew, 0);
    EXPECT_EQ(fresh->refCount(), 2);
}

// The snapshot holds a second reference, so a reference lost or added by self-assignment shows as
// a count other than 2.
TEST(StrokeSettings, SelfAssignmentChangesNothing) {
    int destroyed = 0;
    StrokeSettings s = nonDefaultSettings();
    auto* thing = new SharedThing(&destroyed);
    s.sharedObject = thing;
    int calls = 0;
    s.strokeCallback = [&calls] { ++calls; };
    const StrokeSettings before(s);

    StrokeSettings& alias = s;
    s = alias;
    expectSameValues(s, before);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(thing->refCount(), 2);  // s and before
    ASSERT_TRUE(s.strokeCallback);
    s.strokeCallback();
    EXPECT_EQ(calls, 1);
}

// The counter's use count runs 1, 2 with the original's callback, 3 with the copy, and 2 again
// after the original is gone.
TEST(StrokeSettings, TheCallbackIsClonedAndOutlivesTheOriginal) {
    auto counter = std::make_shared<int>(0);
    std::unique_ptr<StrokeSettings> original = std::make_unique<StrokeSettings>();
    original->strokeCallback = [counter] { ++*counter; };
    const StrokeSettings copy(*original);
    original.reset();

    ASSERT_TRUE(copy.strokeCallback);
    copy.strokeCallback();
    EXPECT_EQ(*counter, 1);
    EXPECT_EQ(counter.use_count(), 2);  // the test's and the copy's clone
}

// The virtual destructor is checked at compile time; the values and the zero defaults at run time.
TEST(StrokePointData, IsPolymorphicAndCopiesItsThreeValues) {
    static_assert(std::has_virtual_destructor_v<StrokePointData>);
    const StrokePointData point(3.5f, -2.0f, 0.75f);
    const StrokePointData copy(point);
    EXPECT_EQ(copy.x, 3.5f);
    EXPECT_EQ(copy.y, -2.0f);
    EXPECT_EQ(copy.pressure, 0.75f);
    const StrokePointData none;
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.pressure, 0.0f);
}

}  // namespace
