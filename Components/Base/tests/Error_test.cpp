#include "Base/Utility/Error.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/String.h"

using nlohmann::json;
using omUtil::Error;

TEST(Error, EmptinessAndEquality) {
    struct Case {
        const char* name;
        Error error;
        bool empty;
        int code;
        std::string message;
        bool equalsDefault;
    };
    std::vector<Case> cases;
    cases.push_back({"default", Error(), true, 0, "", true});
    cases.push_back({"code 0, empty message", Error(0, omString::IString()), true, 0, "", true});
    cases.push_back({"code 0, empty format", Error(0, ""), true, 0, "", true});
    cases.push_back({"code 0, null format", Error(0, static_cast<const char*>(nullptr)), true, 0, "", true});
    cases.push_back({"code 0 with a message", Error(0, "went wrong"), false, 0, "went wrong", false});
    cases.push_back(
        {"code 5, null format", Error(5, static_cast<const char*>(nullptr)), false, 5, "", false});
    cases.push_back(
        {"code 5, null wide format", Error(5, static_cast<const char16_t*>(nullptr)), false, 5, "", false});
    cases.push_back({"message", Error(2, omString::IString(u"Gr\u00FC\u00DFe")), false, 2,
                     "Gr\xC3\xBC\xC3\x9F"
                     "e",
                     false});
    cases.push_back({"json without num", Error(json{{"message", "x"}}), false, 1, "x", false});
    cases.push_back({"json without message", Error(json{{"num", 4}}), false, 4, "", false});
    cases.push_back(
        {"json like the empty error", Error(json{{"num", 0}, {"message", ""}}), false, 0, "", true});
    cases.push_back({"json with another key", Error(json{{"num", 0}, {"message", ""}, {"path", "/x"}}), false,
                     0, "", false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.details() == nullptr, c.empty);
        EXPECT_EQ(c.error.code(), c.code);
        EXPECT_EQ(std::string(c.error.message()), c.message);
        EXPECT_EQ(c.error == Error(), c.equalsDefault);
        EXPECT_EQ(c.error != Error(), !c.equalsDefault);
    }
    EXPECT_EQ(*Error(5, static_cast<const char*>(nullptr)).details(), (json{{"num", 5}, {"message", ""}}));
    EXPECT_TRUE(Error(3, "a") == Error(3, u"a"));
    EXPECT_FALSE(Error(3, "a") == Error(3, "b"));
    EXPECT_FALSE(Error(3, "a") == Error(4, "a"));
}

TEST(Error, FormatsItsMessage) {
    EXPECT_STREQ(Error(7, "cannot open %s (%d)", "a.tif", 13).message(), "cannot open a.tif (13)");
    EXPECT_STREQ(Error(7, u"cannot open %S", u"\u00E9t\u00E9.tif").message(),
                 "cannot open \xC3\xA9t\xC3\xA9.tif");
    const Error wide(1, u"%s|%C", "\xE2\x82\xAC", u'\u00E9');
    EXPECT_STREQ(wide.message(), "\xE2\x82\xAC|\xC3\xA9");
    EXPECT_EQ(wide.code(), 1);
}

TEST(Error, CopiesAreIndependentAndMovesEmptyTheSource) {
    Error original(9, "original");
    Error copy(original);
    (*copy.details())["message"] = "changed";
    EXPECT_STREQ(original.message(), "original");
    EXPECT_STREQ(copy.message(), "changed");

    Error assigned;
    assigned = original;
    EXPECT_TRUE(assigned == original);
    assigned = assigned;
    EXPECT_STREQ(assigned.message(), "original");

    Error moved(std::move(copy));
    EXPECT_EQ(copy.details(), nullptr);
    EXPECT_STREQ(moved.message(), "changed");

    Error empty;
    empty.swap(moved);
    EXPECT_EQ(moved.details(), nullptr);
    EXPECT_EQ(empty.code(), 9);
}

TEST(Error, WrongKindsInDetailsRaiseTheJsonTypeError) {
    EXPECT_THROW(Error(json{{"num", "five"}}).code(), json::type_error);
    EXPECT_THROW(Error(json{{"message", 5}}).message(), json::type_error);
    EXPECT_EQ(Error(json::array({1, 2})).code(), 1);  // not an object: neither key is there
}
