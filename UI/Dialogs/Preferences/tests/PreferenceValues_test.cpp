// The shared value checks as tables of entries with the substitutes and messages they give (the tests run
// under a comma-decimal locale), and the new-canvas values of the live record.
#include <gtest/gtest.h>

#include <QString>

#include "Base/QtText.h"
#include "Session/Documents/StillDocument.h"
#include "UI/Dialogs/Preferences/PreferencesValues.h"
#include "XML/UserPreferences.h"

namespace {

// Builds the expected message from bounds already given in the unit. The numbers go through
// formatLength(), so only the wording of the sentence is fixed here.
QString bounds(double lower, double upper, int unit) {
    return QStringLiteral("A value between %1 and %2 is required. The nearest value was substituted.")
        .arg(omStringToQString(formatLength(lower, unit)), omStringToQString(formatLength(upper, unit)));
}

}  // namespace

TEST(PreferenceChecks, CanvasSidesHoldToSixteenToThirtyThousandRoundedPixels) {
    struct Case {
        double value;
        int unit;
        double resolution;
        int resolutionUnit;
        // -1 means that no other side is given, and then the area is not limited.
        double otherSide;
        bool valid;
        // Compared only for refused values; the zeros in the accepted rows are fillers.
        double substitute;
        double upperBound;  // of the message, in the value's unit
    };
    // A value is converted to pixels and rounded before it is compared. 301 inches at 100 per inch
    // are 30100 pixels, so the substitute is 30000 / 100 = 300. With another side of 5000, the
    // upper bound falls from 30000 to 20000, and exactly 20000 is still accepted.
    const Case cases[] = {
        {10, 0, 100, 0, -1, false, 16, 30000},
        {15, 0, 100, 0, -1, false, 16, 30000},
        {15.6, 0, 100, 0, -1, true, 0, 0},  // rounds to 16
        {16, 0, 100, 0, -1, true, 0, 0},
        {30000, 0, 100, 0, -1, true, 0, 0},
        {30001, 0, 100, 0, -1, false, 30000, 30000},
        {40000, 0, 100, 0, -1, false, 30000, 30000},
        // Inches at 100 pixels per inch: 0.1 inch is 10 pixels, the bounds 0.16 and 300 inches.
        {0.1, 1, 100, 0, -1, false, 0.16, 300},
        {301, 1, 100, 0, -1, false, 300, 300},
        // The other side bounds the area: 100000000 / 5000 = 20000.
        {25000, 0, 100, 0, 5000, false, 20000, 20000},
        {20000, 0, 100, 0, 5000, true, 0, 0},
        // Text that is no number reads as 0.
        {0, 0, 100, 0, -1, false, 16, 30000},
    };
    for (const Case& c : cases) {
        double substitute = 0;
        omString::IString message;
        const bool valid = checkCanvasSideLength(c.value, c.unit, c.resolution, c.resolutionUnit, substitute, message,
                                                 c.otherSide);
        EXPECT_EQ(valid, c.valid) << c.value << " unit " << c.unit;
        if (c.valid) {
            continue;
        }
        // A substitute in inches has been through a division, so a tiny difference is tolerated.
        EXPECT_NEAR(substitute, c.substitute, 1e-9) << c.value;
        // The lower bound is always 16 pixels. Converted to the value's unit it stays 16 for
        // pixels and becomes 0.16 for inches at 100 per inch.
        const double lower = convertLength(16, 0, c.unit, c.resolution, c.resolutionUnit);
        EXPECT_EQ(omStringToQString(message).toStdString(), bounds(lower, c.upperBound, c.unit).toStdString()) << c.value;
    }
    // The units' words and decimals reach the message in the user's locale.
    double substitute = 0;
    omString::IString message;
    // The result is left unused because the table already covers this refusal. Here only the text
    // counts, with its decimal comma and the unit's word.
    checkCanvasSideLength(0.1, 1, 100, 0, substitute, message, -1);
    EXPECT_TRUE(omStringToQString(message).contains(QStringLiteral("0,16 inches"))) << omStringToQString(message).toStdString();
}

TEST(PreferenceChecks, ResolutionOutsideItsRangeTakesTheUnitsDefault) {
    struct Case {
        double value;
        int unit;
        bool valid;
        double substitute;
    };
    // Both ends of the range, 0.001 and 100000, are accepted. Outside it the substitute is the
    // default of the unit and not the nearest bound: 100001 in unit 1 gives 50. A unit number
    // without an entry of its own, such as 7, gets 100 like unit 0.
    const Case cases[] = {
        {0, 0, false, 100},       {0, 1, false, 50},      {0, 2, false, 5},         {0.001, 0, true, 0},
        {100000, 0, true, 0},     {100001, 1, false, 50}, {0.0009, 2, false, 5},    {-3, 7, false, 100},
    };
    for (const Case& c : cases) {
        double substitute = 0;
        omString::IString message;
        EXPECT_EQ(checkCanvasResolution(c.value, c.unit, substitute, message), c.valid) << c.value;
        if (!c.valid) {
            // Compared exactly, since the defaults are whole numbers and no conversion is
            // involved.
            EXPECT_EQ(substitute, c.substitute) << c.value << " unit " << c.unit;
            EXPECT_EQ(omStringToQString(message).toStdString(), "The default value was substituted.");
        }
    }
}

TEST(PreferenceChecks, UndoQueueSizeKeepsOneToAHundred) {
    struct Case {
        uint32_t value;
        bool valid;
        // Checked for accepted values too: it starts at 0 and must still be 0 after them.
        uint32_t substitute;
    };
    // The last case is the largest 32-bit number. It must be taken as far too large and become
    // 100, not be read as a negative number and become 1.
    const Case cases[] = {{0, false, 1}, {1, true, 0}, {100, true, 0}, {101, false, 100}, {4294967295u, false, 100}};
    for (const Case& c : cases) {
        uint32_t substitute = 0;
        omString::IString message;
        EXPECT_EQ(checkUndoQueueSize(c.value, substitute, message), c.valid) << c.value;
        EXPECT_EQ(substitute, c.substitute) << c.value;
        if (!c.valid) {
            EXPECT_EQ(omStringToQString(message).toStdString(),
                      "A value between 1 and 100 is required. The nearest value was substituted.");
        }
    }
}

TEST(PreferenceValues, NewCanvasUnitsTravelAsKeysAndAnUnknownKeyIsMinusOne) {
    TpPreferencesValues values(nullptr);
    *values.newCanvasWidthUnit = u"inch";
    *values.newCanvasHeightUnit = u"furlong";
    *values.newCanvasResolutionUnit = u"pixels/cm";
    // Reading turns each key into its position in the list of units. The width gives 1 for "inch",
    // and the unknown "furlong" gives -1 without disturbing the other units.
    TpNewCanvasDefaults defaults = values.getNewCanvasDefaults();
    EXPECT_EQ(defaults.widthUnit, 1);
    EXPECT_EQ(defaults.heightUnit, -1);
    EXPECT_EQ(defaults.resolutionUnit, 1);

    // The way back turns positions into keys: 3 becomes "mm", and 2 in the resolution's list
    // becomes "pixels/mm". The -1 is written as an empty string, so the unknown key is not kept.
    defaults.fromWindow = false;
    defaults.width = 12.5f;
    defaults.widthUnit = 3;
    defaults.heightUnit = -1;
    defaults.resolutionUnit = 2;
    values.setNewCanvasDefaults(defaults);
    // The results are looked up by name, which shows that the setter wrote to the live preferences
    // and not just to the values object.
    EXPECT_FALSE(omUserPreference::lookupBool(u"New Canvas Size From Window"));
    // 12.5 has an exact float representation, so an exact comparison is sound.
    EXPECT_EQ(omUserPreference::lookupFloat(u"New Canvas Width"), 12.5f);
    EXPECT_EQ(omStringToQString(omUserPreference::lookupString(u"New Canvas Width Unit")).toStdString(), "mm");
    EXPECT_EQ(omStringToQString(omUserPreference::lookupString(u"New Canvas Height Unit")).toStdString(), "");
    EXPECT_EQ(omStringToQString(omUserPreference::lookupString(u"New Canvas Resolution Unit")).toStdString(), "pixels/mm");

    // Without a document, pen mode is the plain preference.
    values.setPenMode(true);
    EXPECT_TRUE(omUserPreference::lookupBool(u"Pen Mode"));
    EXPECT_TRUE(values.isPenMode());
    // Pen mode is a shared preference and is switched off again for the tests that follow.
    values.setPenMode(false);
}
