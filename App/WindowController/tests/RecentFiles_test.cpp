// The recent-file list as a table: each row adds paths to a list that starts from the stored entries and
// ends with the entries and the menu names shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/WindowController/RecentFiles.h"
#include "XML/UserPreferences.h"

namespace {

using Paths = std::vector<std::string>;

omString::IString wide(const std::string& s) {
    return omString::IString(s.c_str(), omString::kUTF8Encoding);
}

Paths strings(const std::vector<omString::IString>& list) {
    Paths out;
    for (const omString::IString& s : list)
        out.push_back(s.asUTF8());
    return out;
}

// Spells out the preference key instead of going through the list's own functions, so the test
// also pins the key's form. The fixed 0 before the number suits single digits only.
omString::IString& stored(int number) {
    const std::string key = "Most Recent Used 0" + std::to_string(number);
    return omUserPreference::registerString(wide(key), omString::IString(), 0);
}

struct Row {
    const char* label;
    Paths before;  // entries 1..5 as stored ("" empty)
    Paths added;
    Paths after;   // the list, oldest first
    Paths names;
};

TEST(RecentFiles, OrderLimitsAndNames) {
    const Row rows[] = {
        {"first", {}, {"/a/one.png"}, {"/a/one.png"}, {"one.png"}},
        {"again moves to newest", {"/a/one.png", "/a/two.png", "/a/three.png"}, {"/a/one.png"},
         {"/a/two.png", "/a/three.png", "/a/one.png"}, {"two.png", "three.png", "one.png"}},
        {"sixth drops the oldest", {"/1.tif", "/2.tif", "/3.tif", "/4.tif", "/5.tif"}, {"/6.tif"},
         {"/2.tif", "/3.tif", "/4.tif", "/5.tif", "/6.tif"}, {"2.tif", "3.tif", "4.tif", "5.tif", "6.tif"}},
        {"case tells files apart", {"/a/Pic.png"}, {"/a/pic.png"}, {"/a/Pic.png", "/a/pic.png"},
         {"Pic.png", "pic.png"}},
        {"empty entry hides the rest", {"/x.png", "", "/y.png", "/z.png"}, {}, {"/x.png"}, {"x.png"}},
        {"the next file fills the gap", {"/x.png", "", "/y.png", "/z.png"}, {"/w.png"},
         {"/x.png", "/w.png", "/y.png", "/z.png"}, {"x.png", "w.png", "y.png", "z.png"}},
        {"same names show full paths", {"/one/a.png"}, {"/two/a.png", "/one/b.png"},
         {"/one/a.png", "/two/a.png", "/one/b.png"}, {"/one/a.png", "/two/a.png", "/one/b.png"}},
    };
    // The rows share the same stored preferences, so each one sets its own starting state before
    // adding.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // All five entries are written, and those beyond the row's own list are emptied, so
        // nothing from the row before can show up in the result.
        for (int k = 1; k <= 5; ++k)
            stored(k) = k <= int(row.before.size()) ? wide(row.before[size_t(k - 1)]) : omString::IString();
        for (const std::string& path : row.added)
            recentfiles::add(wide(path));
        EXPECT_EQ(strings(recentfiles::entries()), row.after);
        EXPECT_EQ(strings(recentfiles::names()), row.names);
    }
    recentfiles::clear();
    EXPECT_TRUE(recentfiles::entries().empty());
    // Number 6 is just past the last entry, so the text put in beforehand must survive the call.
    omString::IString path = wide("kept");
    recentfiles::at(6, path);
    EXPECT_EQ(std::string(path.asUTF8()), "kept");
    // Entry 1 is empty after the clear, yet entry 2 can be read: at goes by the number alone and
    // does not stop at the first empty entry as entries does.
    stored(2) = wide("/second.png");
    recentfiles::at(2, path);
    EXPECT_EQ(std::string(path.asUTF8()), "/second.png");
    // Emptied directly, because clear would stop at the empty entry 1 and leave this one stored.
    stored(2) = omString::IString();
}

}  // namespace
