// Pen pressure conditioning: the dead zone, the response table, smoothing across samples, the
// environment's defaults and device ranges that cannot make a table.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PaintManager/Strokes/PressureConditioner.h"

namespace {

// Sets or removes one variable for the life of the guard.
struct EnvGuard {
    const char* name;
    EnvGuard(const char* n, const char* value) : name(n) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvGuard() { unsetenv(name); }
};

const PressureDefaults kStandard{};

TEST(PressureConditioner, DefaultShapingOverTheFullRange) {
    PressureConditioner c(0, 1024, kStandard);
    EXPECT_EQ(c.Apply(153), 0.0f);  // p ≈ 0.149: inside the dead zone
    // The top lands on the last-but-one table entry (≈ 0.998) and moves 0.8 of the way there.
    EXPECT_NEAR(c.Apply(1024), 0.798f, 0.001f);
    EXPECT_NEAR(c.Apply(1024), 0.958f, 0.001f);
    // Below the dead zone the output decays by the smoothness and drops to 0 under the threshold.
    EXPECT_NEAR(c.Apply(0), 0.192f, 0.001f);
    EXPECT_EQ(c.Apply(0), 0.0f);

    PressureConditioner mid(0, 1024, kStandard);
    EXPECT_NEAR(mid.Apply(512), 0.124f, 0.001f);
    EXPECT_FLOAT_EQ(mid.GetExponent(), 2.1f);
    // Samples beyond the device range are clamped to it.
    PressureConditioner over(0, 1024, kStandard);
    PressureConditioner top(0, 1024, kStandard);
    EXPECT_EQ(over.Apply(5000), top.Apply(1024));
}

TEST(PressureConditioner, ArgumentsAreHeldToTheirRanges) {
    PressureConditioner c(0, 1024, kStandard);
    c.SetThreshold(0.0f);
    EXPECT_FLOAT_EQ(c.GetThreshold(), 3.0f / 1024.0f);
    c.SetThreshold(1.0f);
    EXPECT_FLOAT_EQ(c.GetThreshold(), 1.0f - 1.0f / 1024.0f);
    c.SetThreshold(-2.0f);  // out of range: the default
    EXPECT_FLOAT_EQ(c.GetThreshold(), 0.15f);
    c.SetHardness(7.0f);
    EXPECT_FLOAT_EQ(c.GetHardness(), 0.5f);
    c.SetHardness(1.0f);
    EXPECT_FLOAT_EQ(c.GetExponent(), 8.1f);
    c.SetSmoothness(3.0f);
    EXPECT_FLOAT_EQ(c.GetSmoothness(), 0.95f);
    c.SetSmoothness(-1.0f);
    EXPECT_FLOAT_EQ(c.GetSmoothness(), 0.0f);
    // Without smoothing a full press reads the table directly.
    EXPECT_GT(c.Apply(1024), 0.99f);
}

TEST(PressureConditioner, DeviceRangesThatCannotMakeATableBecomeTheStandardOne) {
    const struct {
        uint16_t minimum, maximum;
    } cases[] = {{512, 512}, {10, 11}, {10, 13}, {900, 100}};
    for (const auto& r : cases) {
        PressureConditioner c(r.minimum, r.maximum, kStandard);
        PressureConditioner standard(0, 1024, kStandard);
        EXPECT_EQ(c.Apply(512), standard.Apply(512)) << r.minimum << ".." << r.maximum;
        EXPECT_EQ(c.GetMinimumRaw(), 0);
        EXPECT_EQ(c.GetMaximumRaw(), 1024);
    }
    // Four steps is a usable device.
    PressureConditioner small(0, 4, kStandard);
    EXPECT_EQ(small.Apply(0), 0.0f);
    EXPECT_EQ(small.GetMaximumRaw(), 4);
}

TEST(PressureConditioner, EnvironmentOverridesTheDefaults) {
    {
        EnvGuard h("KVD_PRESSURE_HARDNESS", "2");
        EnvGuard t("KVD_PRESSURE_THRESHOLD", "0.3xyz");
        EnvGuard s("KVD_PRESSURE_SMOOTHNESS", "2");
        const PressureDefaults d = PressureDefaults::FromEnvironment();
        EXPECT_FLOAT_EQ(d.hardness, 2.0f);
        EXPECT_FLOAT_EQ(d.threshold, 0.3f);
        PressureConditioner c(0, 1024, d);
        c.Apply(0);
        EXPECT_FLOAT_EQ(c.GetSmoothness(), 0.95f);
        EXPECT_FLOAT_EQ(c.GetExponent(), 32.1f);  // the out-of-range default is used as it is
    }
    {
        EnvGuard h("KVD_PRESSURE_HARDNESS", "soft");
        EnvGuard t("KVD_PRESSURE_THRESHOLD", "nan");
        EnvGuard s("KVD_PRESSURE_SMOOTHNESS", " +0.5");
        const PressureDefaults d = PressureDefaults::FromEnvironment();
        EXPECT_EQ(d.hardness, 0.0f);      // not a number: 0
        EXPECT_EQ(d.threshold, 0.15f);    // not finite: the default stays
        EXPECT_EQ(d.smoothness, 0.5f);    // the decimal point whatever the locale
        PressureConditioner c(0, 1024, d);
        const float first = c.Apply(1024);
        EXPECT_TRUE(first == first);
    }
    {
        EnvGuard t("KVD_PRESSURE_THRESHOLD", "-inf");
        EXPECT_EQ(PressureDefaults::FromEnvironment().threshold, 0.15f);
    }
}

}  // namespace
