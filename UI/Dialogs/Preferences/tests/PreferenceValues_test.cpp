// The shared value checks, as tables of entries and the substitutes and messages they give.
#include <gtest/gtest.h>

#include <cmath>

#include "Base/QtText.h"
#include "UI/Dialogs/Preferences/PreferencesValues.h"

TEST(PreferenceChecks, UndoQueueSizeKeepsOneToAHundred) {
    struct Case {
        uint32_t value;
        bool valid;
        uint32_t substitute;
    };
    const Case cases[] = {{0, false, 1}, {1, true, 0}, {100, true, 0}, {101, false, 100}, {4294967295u, false, 100}};
    for (const Case& c : cases) {
        uint32_t substitute = 0;
        omString::IString message;
        EXPECT_EQ(checkUndoQueueSize(c.value, substitute, message), c.valid) << c.value;
        EXPECT_EQ(substitute, c.substitute) << c.value;
        if (!c.valid) {
            EXPECT_EQ(omStringToQString(message),
                      "A value between 1 and 100 is required. The nearest value was substituted.");
        }
    }
}
