// The program's own resources as the program sees them.
#include <string>

#include <gtest/gtest.h>

#include "Platform/WinResourceManager.h"

namespace {

std::u16string units(const omString::IString& text) {
    return std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}

TEST(ProgramResources, TheEnglishTableParses) {
    omWinResourceManager resources;
    EXPECT_FALSE(resources.stringTable(u"Localizable").empty());
    EXPECT_EQ(units(resources.localizedString(u"Select_Invert")), u"Invert");
    EXPECT_EQ(units(resources.localizedString(u"Free Membership")), u"Free");
}

}  // namespace
