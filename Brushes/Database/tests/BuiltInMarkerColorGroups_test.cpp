/*
 * Holds the built-in marker group table to exact expected values and to the marker catalogue it
 * draws its codes from. Each group stores its codes as one text with a comma after every code;
 * groupCodes splits that text and cataloguePosition finds a code's place in the catalogue. The
 * tests rely on table position: 0 to 12 are illustration groups, 13 to 25 the design groups of the
 * same families in the same order, and 26 stands alone without a prefix. Inserting or moving a
 * group therefore breaks several tests at once.
 */
#include "Brushes/Database/BuiltInMarkerColorGroups.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Brushes/Presets/BuiltInMarkerColors.h"

namespace {

// Every run of characters that ends at a comma, in order, as the colour library reads a group.
std::vector<std::string> groupCodes(const MarkerColorGroupRecord& group) {
    std::vector<std::string> codes;
    std::string::size_type start = 0;
    // "A,B," gives A and B and leaves start at 4, the text's size. "A,B" gives only A and leaves
    // start at 2 of 3, which the check after the loop reports. An empty text gives no codes and
    // passes that check, so callers test for emptiness themselves.
    for (std::string::size_type comma; (comma = group.Colors.find(',', start)) != std::string::npos;
         start = comma + 1) {
        codes.push_back(group.Colors.substr(start, comma - start));
    }
    EXPECT_EQ(start, group.Colors.size()) << group.Name << ": text after the last comma";
    return codes;
}

// Position of code in the marker catalogue, or -1.
int cataloguePosition(const std::string& code) {
    // The match is exact, including case, and the first entry wins if a number occurs twice.
    for (int i = 0; i < kBuiltInMarkerColorCount; ++i) {
        if (builtInMarkerColors[i].Number == code) {
            return i;
        }
    }
    return -1;
}

}  // namespace

TEST(BuiltInMarkerColorGroups, RecordsInTableOrder) {
    struct Row {
        const char* name;
        int r, g, b;
        int category;
        std::size_t count;
        const char* last;
    };
    // More rows than the constant allows would not compile; fewer would leave rows with a null
    // name, so the constant and this list change together.
    const Row rows[kBuiltInMarkerColorGroupCount] = {
        {"ILLUSTRATION_V15", 167, 131, 181, 2, 35, "FV2"},     {"ILLUSTRATION_RV25", 241, 97, 125, 2, 30, "FRV1"},
        {"ILLUSTRATION_R35", 232, 87, 100, 2, 30, "R89"},      {"ILLUSTRATION_YR16", 255, 135, 38, 2, 25, "FYR1"},
        {"ILLUSTRATION_Y15", 255, 206, 43, 2, 21, "FY1"},      {"ILLUSTRATION_YG25", 166, 188, 64, 2, 26, "FYG2"},
        {"ILLUSTRATION_G05", 56, 172, 84, 2, 25, "G99"},       {"ILLUSTRATION_BG45", 61, 212, 207, 2, 28, "FBG2"},
        {"ILLUSTRATION_B45", 91, 158, 195, 2, 36, "FB2"},      {"ILLUSTRATION_E44", 154, 127, 96, 2, 28, "E84"},
        {"ILLUSTRATION_E59", 113, 82, 69, 2, 25, "E99"},       {"ILLUSTRATION_C5", 133, 146, 156, 2, 26, "110"},
        {"ILLUSTRATION_T5", 126, 125, 121, 2, 24, "110"},      {"DESIGN_V15", 167, 131, 181, 1, 11, "V09"},
        {"DESIGN_RV25", 241, 97, 125, 1, 15, "RV29"},          {"DESIGN_R35", 232, 87, 100, 1, 15, "R59"},
        {"DESIGN_YR16", 255, 135, 38, 1, 11, "YR09"},          {"DESIGN_Y15", 255, 206, 43, 1, 13, "Y19"},
        {"DESIGN_YG25", 166, 188, 64, 1, 19, "YG99"},          {"DESIGN_G05", 56, 172, 84, 1, 19, "G99"},
        {"DESIGN_BG45", 61, 212, 207, 1, 13, "BG99"},          {"DESIGN_B45", 91, 158, 195, 1, 21, "B39"},
        {"DESIGN_E44", 154, 127, 96, 1, 15, "E44"},            {"DESIGN_E59", 113, 82, 69, 1, 15, "E59"},
        {"DESIGN_C5", 133, 146, 156, 1, 24, "110"},            {"DESIGN_T5", 126, 125, 121, 1, 24, "110"},
        {"CopicInExpress", 0, 0, 0, 0, 36, "100"},
    };
    int count = 0;
    const MarkerColorGroupRecord* groups = builtInMarkerColorGroupRecords(count);
    // Fatal on purpose: count bounds the loop that indexes rows.
    ASSERT_EQ(count, 27);
    // Compares addresses: the function must hand out the table itself, not a copy.
    EXPECT_EQ(groups, builtInMarkerColorGroups);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(groups[i].Name, rows[i].name);
        EXPECT_EQ(groups[i].R, rows[i].r);
        EXPECT_EQ(groups[i].G, rows[i].g);
        EXPECT_EQ(groups[i].B, rows[i].b);
        EXPECT_EQ(groups[i].Category, rows[i].category);
        const std::vector<std::string> codes = groupCodes(groups[i]);
        EXPECT_EQ(codes.size(), rows[i].count);
        // back() on an empty vector is undefined, so an empty group ends the test here.
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), rows[i].last);
    }
    EXPECT_EQ(groupCodes(groups[0]).front(), "BV0000");
    EXPECT_EQ(groupCodes(groups[26]).front(), "BV00");
}

TEST(BuiltInMarkerColorGroups, EveryCodeIsACatalogueColourOnce) {
    for (const MarkerColorGroupRecord& group : builtInMarkerColorGroups) {
        SCOPED_TRACE(group.Name);
        // A fresh set for each group: a code may appear in several groups, but not twice in one.
        std::set<std::string> seen;
        for (const std::string& code : groupCodes(group)) {
            EXPECT_NE(cataloguePosition(code), -1) << code;
            EXPECT_TRUE(seen.insert(code).second) << "twice: " << code;
        }
    }
}

// A named group's colour is the catalogue colour of the code after its prefix.
TEST(BuiltInMarkerColorGroups, GroupColourIsTheCatalogueColourOfItsName) {
    // Stops before group 26, whose name has no underscore: find would give npos, npos + 1 wraps to
    // 0, and the whole name would be looked up as a code.
    for (int i = 0; i < 26; ++i) {
        const MarkerColorGroupRecord& group = builtInMarkerColorGroups[i];
        SCOPED_TRACE(group.Name);
        // "ILLUSTRATION_V15" has its underscore at 12, so the code starts at 13: "V15".
        const std::string code = group.Name.substr(group.Name.find('_') + 1);
        const int position = cataloguePosition(code);
        ASSERT_NE(position, -1);
        const MarkerColorRecord& colour = builtInMarkerColors[position];
        EXPECT_EQ(group.R, colour.R);
        EXPECT_EQ(group.G, colour.G);
        EXPECT_EQ(group.B, colour.B);
        // The illustration and design groups of one family share it.
        EXPECT_EQ(group.Name.find(i < 13 ? "ILLUSTRATION_" : "DESIGN_"), 0u);
        // Pairs 0 with 13 and 12 with 25, in both directions.
        const MarkerColorGroupRecord& twin = builtInMarkerColorGroups[i < 13 ? i + 13 : i - 13];
        EXPECT_EQ(twin.Name.substr(twin.Name.find('_') + 1), code);
    }
}

// The illustration groups are the catalogue itself, in its order: consecutive runs from the first
// colour through 110, then the toner and neutral greys followed by 100 and 110.
TEST(BuiltInMarkerColorGroups, IllustrationGroupsAreWholeFamiliesInCatalogueOrder) {
    // Runs on across group borders, so a gap, a repeat or a swapped pair shows up as a position
    // that differs from next.
    int next = 0;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(builtInMarkerColorGroups[i].Name);
        for (const std::string& code : groupCodes(builtInMarkerColorGroups[i])) {
            EXPECT_EQ(cataloguePosition(code), next) << code;
            ++next;
        }
    }
    // With the counts expected above, next is 335 here, one past 110.
    EXPECT_EQ(builtInMarkerColors[next - 1].Number, "110");
    std::vector<std::string> greys;
    for (int i = next; i < kBuiltInMarkerColorCount; ++i) {
        greys.push_back(builtInMarkerColors[i].Number);
    }
    // These two were already passed in the catalogue walk, so they are appended by hand; 110
    // closes both group 11 and group 12.
    greys.insert(greys.end(), {"100", "110"});
    EXPECT_EQ(groupCodes(builtInMarkerColorGroups[12]), greys);

    // The design groups of the toner and neutral greys repeat the illustration group's codes and colour.
    EXPECT_EQ(builtInMarkerColorGroups[25].Colors, builtInMarkerColorGroups[12].Colors);
    EXPECT_EQ(builtInMarkerColorGroups[25].Category, 1);
    EXPECT_EQ(builtInMarkerColorGroups[12].Category, 2);
}

// A design group is a selection, in its own display order, from its illustration group's family.
TEST(BuiltInMarkerColorGroups, DesignGroupsSelectFromTheirFamily) {
    for (int i = 13; i < 26; ++i) {
        const std::vector<std::string> family = groupCodes(builtInMarkerColorGroups[i - 13]);
        // Only membership is tested, so a set is enough and the order of a design group stays
        // free.
        const std::set<std::string> allowed(family.begin(), family.end());
        SCOPED_TRACE(builtInMarkerColorGroups[i].Name);
        for (const std::string& code : groupCodes(builtInMarkerColorGroups[i])) {
            EXPECT_EQ(allowed.count(code), 1u) << code;
        }
    }
}
