/*
 * Checks the default values of a pen event and how its pixel scale is applied.
 */
#include <gtest/gtest.h>

#include "Canvas/Input/PenEvent.h"

TEST(PenEvent, DefaultIsUprightAtScaleOne) {
    const TpPenEvent e;
    EXPECT_EQ(e.x, 0.0f);
    EXPECT_EQ(e.y, 0.0f);
    EXPECT_EQ(e.pressure, 0.0f);
    EXPECT_EQ(e.rotation, 0.0f);
    EXPECT_EQ(e.altitude, 90.0f);
    EXPECT_EQ(e.azimuth, 0.0f);
    EXPECT_EQ(e.modifiers, 0);
    EXPECT_EQ(e.deviceKind, TpPenDevice::kNone);
    EXPECT_EQ(e.pixelScale, 1.0f);
}

TEST(PenEvent, SettersDivideByThePixelScale) {
    // The constructor stores positions as given, so x stays 3 at scale 2; only the setters divide,
    // 10 / 2 = 5.
    TpPenEvent e(3, 4, 1.0f, 0.0f, 90.0f, 0.0f, 0, TpPenDevice::kMouse, 2.0f);
    EXPECT_EQ(e.x, 3.0f);
    e.setX(10.0f);
    e.setY(-7.0f);
    EXPECT_EQ(e.x, 5.0f);
    EXPECT_EQ(e.y, -3.5f);
}
