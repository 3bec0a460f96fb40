// The program's own resources as the program sees them.
#include <string>

#include <gtest/gtest.h>

#include "Platform/WinResourceManager.h"
#include "Base/tests/TestText.h"

namespace {

TEST(ProgramResources, TheEnglishTableParses) {
    omWinResourceManager resources;
    EXPECT_FALSE(resources.stringTable(u"Localizable").empty());
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Invert");
    EXPECT_EQ(units(resources.localizedString(u"Free Membership")), u"Free");
}

}  // namespace
